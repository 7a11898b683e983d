#!/usr/bin/env bash
# A fault inside a DLL that Windows loaded at another address than its header asks for, from the
# report a Windows user gets to source lines, under Wine with the x86_64 command line. The
# Windows example is built as a build server would (quillhook.exe uses on, the example's compile
# command, quillhook.exe append Demo.exe --dll Tools.dpr), in a folder whose name is not ASCII.
# `Demo.exe summary` faults in Tools.dll, which prefers Demo.exe's image base and so is
# relocated, and the runtime unit's stand-in prints the event log's faulting module and offset,
# each module's load address and the stack trace. The test checks that report against the
# modules' headers, then resolves it: `quillhook.exe lookup Demo.exe Tools.dll+OFFSET` to the
# line marked "raises here" in tools.c, and `quillhook.exe symbolize --frames --base
# Tools.dll=LOAD-ADDRESS Demo.exe` over the whole report to that line and the calls marked "a
# frame of the trace" in tools.c and demo.c, leaving Wine's own frames and every other line alone.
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
[ -n "$fault" ] || { fail "no event-log line for a division by zero in Tools.dll"; wine_finish "DLL trace"; }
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

# image_base FILE: the image base its PE header asks for.
image_base() { echo $((16#$(x86_64-w64-mingw32-objdump -p "$1" | sed -En 's/^ImageBase[[:space:]]+([0-9a-fA-F]+)$/\1/p'))); }
[ "${base[Tools.dll]}" -ne "$(image_base Tools.dll)" ] ||
  fail "Tools.dll was loaded at its header's image base; the test needs it relocated"
first=0x${frames[0]}
[ $((fault)) -eq $((first - ${base[Tools.dll]})) ] ||
  fail "the fault offset $fault is not the first frame 0x${frames[0]} less Tools.dll's load address"

# The lines the first four frames name: where it was raised, then each call, innermost first.
expected=()
for file in tools.c demo.c; do
  while read -r line; do expected+=("$file:$line"); done < <(grep -n 'raises here\|a frame of the trace' "$file" | cut -d: -f1)
done
[ "${#expected[@]}" -eq 4 ] || fail "the markers in tools.c and demo.c give ${#expected[@]} lines, not 4"

# The event log's fault offset, as it gives it and shortened, with the module's file name and
# without its extension.
short=$(printf '0x%x' $((fault)))
for address in "Tools.dll+$fault" "Tools+$short"; do
  answer=$(quillhook lookup Demo.exe "$address") || fail "lookup $address: $answer"
  [ "$answer" = "$address: Tools.dpr ${expected[0]}" ] || fail "lookup $address gave \"$answer\", not ${expected[0]}"
done

# The whole report through symbolize --frames with the modules' load addresses: each frame in
# Tools.dll or Demo.exe gains its line (the first four the marked ones), every other line (the
# frames in Wine's own modules, the fault and module lines) stays as it is.
bases=(--base "Tools.dll=$(printf '0x%x' "${base[Tools.dll]}")")
[ "${base[Demo.exe]}" -eq "$(image_base Demo.exe)" ] || bases+=(--base "Demo.exe=$(printf '0x%x' "${base[Demo.exe]}")")
printf '%s\n' "$program" >report.txt
annotated=$("$wine" "$out/bin/quillhook.exe" symbolize --frames "${bases[@]}" Demo.exe <report.txt 2>&1 | tr -d '\r') ||
  fail "symbolize: $annotated"
echo "$annotated"
mapfile -t before <report.txt
mapfile -t after <<<"$annotated"
[ "${#after[@]}" -eq "${#before[@]}" ] || fail "symbolize gave ${#after[@]} lines for ${#before[@]}"
# in_modules ADDRESS: whether it lies in Demo.exe or Tools.dll, as the module lines give them.
in_modules() {
  local name
  for name in Demo.exe Tools.dll; do
    [ "$1" -lt "${base[$name]}" ] || [ "$1" -ge $((base[$name] + size[$name])) ] || return 0
  done
  return 1
}
frame=0
outside=0
for i in "${!before[@]}"; do
  line=${before[$i]}
  got=${after[$i]:-}
  if [[ ! $line =~ ^\ \ at\ 0x([0-9A-F]{16})$ ]]; then
    [ "$got" = "$line" ] || fail "symbolize changed \"$line\" into \"$got\""
    continue
  fi
  if ! in_modules $((16#${BASH_REMATCH[1]})); then
    [ "$frame" -ge 4 ] || fail "frame $frame (${line#  at }) lies in neither Tools.dll nor Demo.exe, not at ${expected[$frame]}"
    [ "$got" = "$line" ] || fail "frame $frame, outside Tools.dll and Demo.exe, became \"$got\""
    outside=$((outside + 1))
  elif [ "$frame" -lt 4 ]; then
    [ "$got" = "$line (${expected[$frame]})" ] || fail "frame $frame: \"$got\", not at ${expected[$frame]}"
  else
    [[ $got =~ ^"$line"\ \([^\ ]+:[0-9]+\)$ ]] || fail "frame $frame: \"$got\" has no line"
  fi
  frame=$((frame + 1))
done
[ "$outside" -gt 0 ] || fail "no frame outside Demo.exe and Tools.dll: the walk stopped early"

wine_finish "DLL trace"
