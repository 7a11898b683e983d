#!/bin/sh
# The Windows example's compile command: compiles the C units with mingw-w64 into Demo.exe,
# with DWARF line information, then writes Demo.map, a detailed map in the host linker's
# layout, from that line information. Run in the project's folder; the first argument is the
# map writer. As a Pascal compiler links the units a program's uses clause names, the runtime
# unit's stand-in errantscribe.c is linked in only while Demo.dpr names Errantscribe.
# Like the host's compiler, it leaves Demo.exe alone when no source changed since it was built.
set -eu
if [ $# -lt 1 ]; then
  echo "usage: compile.sh DWARF2MAP [MAP-WRITER-OPTIONS...]" >&2
  exit 2
fi
dwarf2map=$1
shift
PATH=/usr/local/bin:/usr/bin:/bin
# The tools' own messages, which the map writer reads, untranslated whatever the locale of the
# Windows side (the Wine tests run it under Russian too).
export LC_ALL=C
export PATH

units="demo.c pricing.c"
if grep -qi 'errantscribe' Demo.dpr; then units="errantscribe.c $units"; fi
# Sources compared by content, not by time stamp (see the Pascal example's compile.sh).
sources=$(cat Demo.dpr demo.h $units | cksum)
if [ -f Demo.exe ] && [ -f sources.sum ] && [ "$(cat sources.sum)" = "$sources" ]; then
  echo "compile: Demo.exe is up to date"
  exit 0
fi
rm -f sources.sum
# -g: DWARF line information, which the map is made from; -O0: one line, one place.
x86_64-w64-mingw32-gcc -g -O0 -Wall -o Demo.exe $units
"$dwarf2map" "$@" Demo.exe Demo.map
printf '%s\n' "$sources" > sources.sum
