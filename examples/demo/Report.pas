unit Report;

{ Prints an order, one line per item, then its total. }

interface

procedure PrintReport;

implementation

uses
  SysUtils, Pricing;

type
  TOrderLine = record
    Item: string;
    Quantity: Integer;
  end;

const
  Order: array[0..2] of TOrderLine = (
    (Item: 'Bolt'; Quantity: 40),
    (Item: 'Nut'; Quantity: 40),
    (Item: 'Hinge'; Quantity: 2));

procedure PrintLine(const Line: TOrderLine; var Total: Currency);
var
  Amount: Currency;
begin
  Amount := LineTotal(Line.Item, Line.Quantity);
  WriteLn(Format('  %-8s %4d %8s', [Line.Item, Line.Quantity, CurrToStrF(Amount, ffFixed, 2)]));
  Total := Total + Amount;
end;

procedure PrintReport;
var
  I: Integer;
  Total: Currency;
begin
  Total := 0;
  for I := Low(Order) to High(Order) do
    PrintLine(Order[I], Total);
  WriteLn(Format('  Total         %8s', [CurrToStrF(Total, ffFixed, 2)]));
end;

end.
