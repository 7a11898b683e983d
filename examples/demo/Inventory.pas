unit Inventory;

{ The stock list: what each item costs. }

interface

uses
  SysUtils;

type
  EUnknownItem = class(Exception);

function UnitPriceOf(const Item: string): Currency;

implementation

type
  TStockItem = record
    Name: string;
    Price: Currency;
  end;

const
  Stock: array[0..2] of TStockItem = (
    (Name: 'Nut'; Price: 0.10),
    (Name: 'Bolt'; Price: 0.25),
    (Name: 'Washer'; Price: 0.05));

function FindItem(const Item: string): Integer;
begin
  for Result := Low(Stock) to High(Stock) do
    if SameText(Stock[Result].Name, Item) then
      Exit;
  raise EUnknownItem.CreateFmt('No item "%s" in stock', [Item]);
end;

function UnitPriceOf(const Item: string): Currency;
begin
  Result := Stock[FindItem(Item)].Price;
end;

end.
