#!/bin/sh
# The Windows example's compile command: compiles the C units with mingw-w64 into Demo.exe and
# the library project Tools.dpr's into Tools.dll, which Demo.exe loads, each with DWARF line
# information, then writes Demo.map and Tools.map, detailed maps in the host linker's layout,
# from that line information. Run in the project's folder; the first argument is the map
# writer. As a Pascal compiler links the units a program's uses clause names, the runtime
# unit's stand-in errantscribe.c is linked in only while Demo.dpr names Errantscribe.
# Like the host's compiler, it leaves Demo.exe alone when no source changed since it was built.
#
# Tools.dll prefers the same image base as Demo.exe, so Windows must load it at another
# address and apply its relocations: the offsets of its faults and frames then differ from
# what its header's image base gives, as they do for a DLL in the field.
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
sources=$(cat Demo.dpr demo.h Tools.dpr tools.h tools.c $units | cksum)
if [ -f Demo.exe ] && [ -f Tools.dll ] && [ -f sources.sum ] && [ "$(cat sources.sum)" = "$sources" ]; then
  echo "compile: Demo.exe is up to date"
  exit 0
fi
rm -f sources.sum
image_base=0x140000000
# -g: DWARF line information, which the maps are made from; -O0: one line, one place.
x86_64-w64-mingw32-gcc -g -O0 -Wall -shared -Wl,--image-base=$image_base -o Tools.dll tools.c
"$dwarf2map" "$@" Tools.dll Tools.map
x86_64-w64-mingw32-gcc -g -O0 -Wall -Wl,--image-base=$image_base -o Demo.exe $units Tools.dll
"$dwarf2map" "$@" Demo.exe Demo.map
printf '%s\n' "$sources" > sources.sum
