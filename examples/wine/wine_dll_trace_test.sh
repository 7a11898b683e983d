#!/usr/bin/env bash
# A fault inside a DLL that Windows loaded at another address than its header asks for, from the
# report a Windows user gets to source lines, under Wine with the x86_64 command line: the
# Windows example is built as a build server would (quillhook.exe uses on, the example's compile
# command, quillhook.exe append Demo.exe --dll Tools.dpr), in a folder whose name is not ASCII;
# `Demo.exe summary` faults in Tools.dll, which prefers Demo.exe's image base and so is
# relocated, and the runtime unit's stand-in prints the event log's faulting module and offset,
# each module's load address and the stack trace. The test checks that report against the
# modules' headers and resolves its fault offset and each frame in Tools.dll and Demo.exe
# through the appended line table to the lines marked in tools.c and demo.c.
# Usage: wine_dll_trace_test.sh WIN64_OUTPUT_DIR DWARF2MAP. Exit code 77 (skipped) when the
# win64 build, Wine or mingw-w64 is missing and QH_ALLOW_SKIP=1.
set -euo pipefail

# Absolute: the test runs its steps in the project's folder.
out=$(realpath -m "$1")
dwarf2map=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/wine_session.sh
source "$here/../../scripts/wine_session.sh"
wine_require "$out/bin/quillhook.exe" "$out/bin/libqhplatform.dll" "$out/bin/libqhforms.dll" \
  "$out/bin/libqhtoolintf.dll" "$dwarf2map"
command -v x86_64-w64-mingw32-gcc >/dev/null || skip "x86_64-w64-mingw32-gcc is missing (Debian package mingw-w64)"
command -v x86_64-w64-mingw32-objdump >/dev/null || skip "x86_64-w64-mingw32-objdump is missing (Debian package mingw-w64)"

wine_session
run() { "$wine" "$@" </dev/null 2>&1 | tr -d '\r'; }
quillhook() { run "$out/bin/quillhook.exe" "$@"; }

project="$work/Projekt-Ü"
mkdir "$project"
(cd "$here" && cp Demo.dpr demo.c demo.h pricing.c errantscribe.c compile.sh Tools.dpr tools.c tools.h "$project/")
cd "$project"

# The build server's steps: the runtime unit into the uses clause, the compile, the table.
report=$(quillhook uses on Demo.dpr) || fail "uses on: $report"
grep -qi '^  Errantscribe,' Demo.dpr || fail "Demo.dpr does not name Errantscribe after uses on: $report"
report=$(sh compile.sh "$dwarf2map" 2>&1) || { echo "$report"; fail "compile.sh failed"; wine_finish "DLL trace"; }
report=$(quillhook append Demo.exe --dll Tools.dpr) || fail "append: $report"
echo "$report"
grep -q '^Demo.exe: appended a line table of .*: 2 modules,' <<<"$report" || fail "append: not 2 modules: $report"

set +e
program=$(run Demo.exe summary)
status=$?
set -e
echo "$program"
[ "$status" -eq 217 ] || fail "Demo.exe summary ended with $status, not the runtime unit's 217"

# The report: "Faulting module name: Tools.dll, Exception code: 0xc0000094, Fault offset: 0x...",
# "  0x<load address> NAME, SIZE bytes" a module, "  at 0x<address>" a frame.
fault=$(sed -En 's/^Faulting module name: Tools\.dll, Exception code: 0xc0000094, Fault offset: (0x[0-9a-f]+)$/\1/p' <<<"$program")
[ -n "$fault" ] || fail "no event-log line for a division by zero in Tools.dll"
declare -A base size
while read -r address name bytes; do
  base[$name]=$((16#$address))
  size[$name]=$bytes
done < <(sed -En 's/^  0x([0-9A-F]{16}) (.*), ([0-9]+) bytes$/\1 \2 \3/p' <<<"$program")
mapfile -t frames < <(sed -En 's/^  at 0x([0-9A-F]{16})$/\1/p' <<<"$program")
for name in Demo.exe Tools.dll; do
  [ -n "${base[$name]:-}" ] || { fail "no module line for $name"; wine_finish "DLL trace"; }
done
[ "${#frames[@]}" -gt 0 ] || { fail "no stack trace"; wine_finish "DLL trace"; }

# header FILE FIELD: a field of the PE header (ImageBase) as a number.
header() { echo $((16#$(x86_64-w64-mingw32-objdump -p "$1" | sed -En "s/^$2[[:space:]]+([0-9a-fA-F]+)$/\1/p"))); }
# text_rva FILE: the relative address of the code section, where the map's segment 0001 starts.
text_rva() {
  local vma
  vma=$(x86_64-w64-mingw32-objdump -h "$1" | awk '$2 == ".text" { print $4 }')
  echo $((16#$vma - $(header "$1" ImageBase)))
}
[ "${base[Tools.dll]}" -ne "$(header Tools.dll ImageBase)" ] ||
  fail "Tools.dll was loaded at its header's image base; the test needs it relocated"
[ $((fault)) -eq $((16#${frames[0]} - base[Tools.dll])) ] ||
  fail "the fault offset $fault is not the first frame 0x${frames[0]} less Tools.dll's load address"

# module_of ADDRESS: Demo.exe or Tools.dll when the address lies in it, nothing otherwise.
module_of() {
  local name
  for name in Demo.exe Tools.dll; do
    if [ "$1" -ge "${base[$name]}" ] && [ "$1" -lt $((base[$name] + size[$name])) ]; then echo "$name"; fi
  done
}
# The lines the first four frames name: where it was raised, then each call, innermost first.
expected=()
for file in tools.c demo.c; do
  while read -r line; do expected+=("$file:$line"); done < <(grep -n 'raises here\|a frame of the trace' "$file" | cut -d: -f1)
done
[ "${#expected[@]}" -eq 4 ] || fail "the markers in tools.c and demo.c give ${#expected[@]} lines, not 4"

# Each frame in Tools.dll or Demo.exe, as an offset in its module's code section (a return
# address one byte before, inside its call), looked up in its module of the table; the frames
# in neither are Wine's own (ntdll, kernel32) and must be there too.
outside=0
for i in "${!frames[@]}"; do
  address=$((16#${frames[$i]}))
  name=$(module_of "$address")
  if [ -z "$name" ]; then
    [ "$i" -ge 4 ] || fail "frame $i (0x${frames[$i]}) lies in neither Tools.dll nor Demo.exe, not at ${expected[$i]}"
    outside=$((outside + 1))
    continue
  fi
  offset=$((address - base[$name] - $(text_rva "$name") - (i > 0 ? 1 : 0)))
  module=${name%.*}.dpr
  answer=$(quillhook lookup Demo.exe --module "$module" "$(printf '0x%x' "$offset")") ||
    fail "frame $i (0x${frames[$i]}, $name): $answer"
  if [ "$i" -lt 4 ]; then
    [ "$answer" = "$(printf '0x%x' "$offset"): $module ${expected[$i]}" ] ||
      fail "frame $i (0x${frames[$i]}, $name) gave \"$answer\", not ${expected[$i]}"
  fi
done
[ "$outside" -gt 0 ] || fail "no frame outside Demo.exe and Tools.dll: the walk stopped early"

wine_finish "DLL trace"
