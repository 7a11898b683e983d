#!/usr/bin/env bash
# The whole job on the bundled example, run by `./run demo` after a release build: the stand-in
# host loads the add-in, compiles the example with Free Pascal (logging on), the add-in puts the
# runtime unit into the uses clause and appends the line table; the program's unhandled
# exception is then resolved to its source line through that table. A second compile with
# nothing changed appends no second table; a compile with logging off takes the unit out again.
# Works in a copy of the example in a temporary folder; the repository stays clean.
set -euo pipefail

ROOT=${ROOT:-$(cd "$(dirname "$0")/.." && pwd)}
OUT=${QH_DEMO_OUTPUT:-$ROOT/build}
HOST=$OUT/bin/quillhook-host
QUILLHOOK=$OUT/bin/quillhook
DWARF2MAP=$OUT/examples/dwarf2map
for tool in "$HOST" "$QUILLHOOK" "$DWARF2MAP"; do
  if [ ! -x "$tool" ]; then
    echo "demo: $tool is missing; build first (./run build)" >&2
    exit 1
  fi
done
for tool in fpc objdump; do
  command -v "$tool" >/dev/null || { echo "demo: $tool is not installed (./run installs it)" >&2; exit 1; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/quillhook-demo.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cp -R "$ROOT/examples/demo" "$WORK/demo"
cd "$WORK/demo"
cp Demo.dpr "$WORK/Demo.dpr.original"

COMPILE="sh compile.sh $(printf '%q' "$DWARF2MAP")"
HOST_ARGS=(--package 5 --root "$WORK/host-root")

if [ -t 1 ]; then BOLD=$'\033[1m' PLAIN=$'\033[0m'; else BOLD='' PLAIN=''; fi
step() { printf '\n%s### %s%s\n' "$BOLD" "$*" "$PLAIN"; }
uses_clause() { sed -n '/^uses/,/;/p' Demo.dpr | tr -d '\r' | sed 's/^/    /'; }

step "The example: $(ls *.dpr *.pas | tr '\n' ' ')in $WORK/demo"
echo "  uses clause of Demo.dpr before:"
uses_clause

step "Compile through the stand-in host with logging on, twice (the second time nothing changed)"
"$HOST" "${HOST_ARGS[@]}" --log on --times 2 build Demo.dpr --compile "$COMPILE"

step "The uses clause after"
uses_clause

step "The line table at the end of Demo.exe"
"$QUILLHOOK" dump Demo.exe

step "Run Demo.exe"
set +e
RUN_OUTPUT=$(./Demo.exe 2>&1)
RUN_STATUS=$?
set -e
printf '%s\n' "$RUN_OUTPUT" | sed 's/^/    /'
echo "  (exit status $RUN_STATUS)"
ADDRESS=$(printf '%s\n' "$RUN_OUTPUT" | sed -n 's/^An unhandled exception occurred at \(\$[0-9A-Fa-f]*\).*/\1/p' | head -n 1)
if [ -z "$ADDRESS" ]; then
  echo "demo: Demo.exe reported no unhandled exception" >&2
  exit 1
fi

step "Where was it raised? quillhook lookup Demo.exe '$ADDRESS'"
LOOKUP=$("$QUILLHOOK" lookup Demo.exe "$ADDRESS")
echo "    $LOOKUP"
# "ADDRESS: MODULE FILE:LINE"
LOCATION=${LOOKUP##* }
FILE=${LOCATION%:*}
LINE=${LOCATION##*:}
if [ -f "$FILE" ] && [ "$LINE" -gt 0 ] 2>/dev/null; then
  echo "  $FILE, line $LINE:"
  sed -n "$((LINE > 2 ? LINE - 2 : 1)),$((LINE + 1))p" "$FILE" | tr -d '\r' |
    awk -v first=$((LINE > 2 ? LINE - 2 : 1)) -v line="$LINE" \
      '{ n = first + NR - 1; printf "  %s %4d  %s\n", (n == line ? ">>" : "  "), n, $0 }'
fi

step "The whole stack trace: quillhook symbolize --frames Demo.exe < the run's output"
# After the address it was raised at, each frame is a return address, just after its call:
# --frames looks each one up a byte before it, so that it names the calling line.
printf '%s\n' "$RUN_OUTPUT" | "$QUILLHOOK" symbolize --frames Demo.exe | sed 's/^/    /'
echo "  without --frames, the return addresses name the line after each call:"
printf '%s\n' "$RUN_OUTPUT" | sed -n '/^  \$/p' | "$QUILLHOOK" symbolize Demo.exe | sed 's/^/    /'

step "For tools: quillhook lookup --json Demo.exe '$ADDRESS'"
JSON=$("$QUILLHOOK" lookup --json Demo.exe "$ADDRESS")
echo "    $JSON"
# The offset from the program's load address, as a debugger ("Demo+0x...") or the Windows event
# log ("Fault offset") gives it.
RVA=$(printf '%s\n' "$JSON" | sed -n 's/.*"rva":\([0-9]*\).*/\1/p')
if [ -z "$RVA" ]; then
  echo "demo: lookup --json gave no rva" >&2
  exit 1
fi
OFFSET=$(printf 'Demo+0x%x' "$RVA")
step "The same place as a crash report names it, by module and offset: quillhook lookup Demo.exe $OFFSET"
echo "    $("$QUILLHOOK" lookup Demo.exe "$OFFSET")"

step "Compile with logging off: the unit goes out of the uses clause again"
"$HOST" "${HOST_ARGS[@]}" --log off build Demo.dpr --compile "$COMPILE"
echo "  uses clause after:"
uses_clause
if cmp -s Demo.dpr "$WORK/Demo.dpr.original"; then
  echo "  Demo.dpr is byte for byte as it was before the first compile."
else
  echo "demo: Demo.dpr differs from the original after logging was switched off" >&2
  exit 1
fi
