program Demo;

{ The Windows example: a small order report. Its code is C (pricing.c, demo.c), compiled by
  mingw-w64; this program file is the project the host opens, and its uses clause decides
  whether the runtime unit is linked in. }

uses
  Pricing,
  Report;

begin
end.
