unit Errantscribe;

{ Stands in for the exception-logging runtime unit, which is not part of this project: the
  add-in only has to get this name into the program's uses clause. It says that it was linked in. }

interface

implementation

initialization
  WriteLn('Errantscribe: linked in');
end.
