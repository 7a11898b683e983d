library Tools;

{ Library Tools of the Windows example, loaded by Demo.exe: figures over an order report. Its
  code is C (tools.c), compiled by mingw-w64 into Tools.dll; this project file is the one the
  host opens, and its map file Tools.map joins the line table appended to Demo.exe. }

exports
  Average;

begin
end.
