unit Pricing;

{ Prices the lines of an order. }

interface

function LineTotal(const Item: string; Quantity: Integer): Currency;

implementation

uses
  Inventory;

function LineTotal(const Item: string; Quantity: Integer): Currency;
var
  Price: Currency;
begin
  Price := UnitPriceOf(Item);
  Result := Price * Quantity;
end;

end.
