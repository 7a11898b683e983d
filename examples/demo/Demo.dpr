program Demo;

{ A small order report. Pricing an item that is not in stock raises an exception a few
  calls deep; nothing handles it, so the run ends by printing the address it was raised at. }

uses
  SysUtils,
  Inventory,
  Pricing,
  Report;

begin
  WriteLn('Order report');
  PrintReport;
end.
