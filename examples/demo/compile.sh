#!/bin/sh
# The project's compile command: compiles Demo.dpr with Free Pascal into Demo.exe, with DWARF
# line information, then writes Demo.map, a detailed map in the host linker's layout, from that
# line information. Run in the project's folder; the first argument is the map writer.
# Like the host's compiler, it leaves Demo.exe alone when no source changed since it was built.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: compile.sh DWARF2MAP [MAP-WRITER-OPTIONS...]" >&2
  exit 2
fi
dwarf2map=$1
shift

# The sources are compared by content, not by time stamp: file times have a coarse granularity,
# and an edit saved within the same tick as the last link would otherwise go unseen.
mkdir -p units
sources=$(cat ./*.dpr ./*.pas | cksum)
if [ -f Demo.exe ] && [ -f units/sources.sum ] && [ "$(cat units/sources.sum)" = "$sources" ]; then
  echo "compile: Demo.exe is up to date"
  exit 0
fi
rm -f units/sources.sum
# -g -gw2: DWARF line information, which the map is made from. No -gl: the program itself then
# prints bare addresses for an unhandled exception, and the appended line table names the line.
# -B: every unit of the project is rebuilt, so no edit hides behind a time stamp in whole seconds.
fpc -B -Mdelphi -g -gw2 -O- -vew -FUunits -oDemo.exe Demo.dpr
"$dwarf2map" "$@" Demo.exe Demo.map
printf '%s\n' "$sources" > units/sources.sum
