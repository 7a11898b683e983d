#!/usr/bin/env bash
# quillhook export checked by a real consumer, sentry-cli (pinned in package.json here, installed
# by ./run with npm ci): the Windows example built by mingw-w64 as the program (x86-64, its map
# written by dwarf2map with publics) and a DLL project built beside it (i686), exported to a
# symbol store; every file written must be usable to sentry-cli with a symbol table and line
# information, carry the code id sentry-cli reads from the module itself and the debug id made
# from it, be found by that code id (`debug-files find`), and list the module's sources.
# Usage: export_sentry_test.sh QUILLHOOK DWARF2MAP SENTRY_CLI. A missing piece fails the test;
# with QH_ALLOW_SKIP=1 it skips instead (exit 77).
set -euo pipefail
quillhook=$1
dwarf2map=$2
sentry=$3
here=$(cd "$(dirname "$0")" && pwd)
example=$here/../../../examples/wine

# shellcheck source=../../../scripts/test_checks.sh
source "$here/../../../scripts/test_checks.sh"

[ -x "$sentry" ] || skip "sentry-cli is missing at $sentry (./run installs it: npm ci in $(dirname "$0"))"
for tool in x86_64-w64-mingw32-gcc i686-w64-mingw32-gcc objdump node; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done
# sentry-cli looks for nothing outside, and reports nothing.
export SENTRY_LOG_LEVEL=error SENTRY_DISABLE_UPDATE_CHECK=1 SENTRYCLI_SKIP_DOWNLOAD=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# The example as it builds (its program links against its own Tools.dll); the DLL project
# exported below is then built over it, for i686.
cp "$example"/*.dpr "$example"/*.c "$example"/*.h "$example"/compile.sh .
sh compile.sh "$dwarf2map" >/dev/null
cat >tools.c <<'C'
/* A DLL project's code: two functions, lines a crash report can name. */
__declspec(dllexport) int Twice(int value) {
  int result = value * 2;
  return result;
}

__declspec(dllexport) int Thrice(int value) {
  int result = value * 3;
  return result;
}
C
printf 'library Tools;\r\nbegin\r\nend.\r\n' >Tools.dpr
i686-w64-mingw32-gcc -g -O0 -shared -o Tools.dll tools.c
"$dwarf2map" Tools.dll Tools.map >/dev/null

"$quillhook" export Demo.exe --dll Tools.dpr --format breakpad --output store >export.out
cat export.out

# A JSON field of sentry-cli's output: json FILE-OF-JSON EXPRESSION (on the parsed value `j`).
json() { node -e 'const j = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8")); console.log(eval(process.argv[2]))' "$1" "$2"; }

check_module() { # MODULE-FILE ARCH SOURCE...
  local module=$1 arch=$2
  shift 2
  "$sentry" debug-files check --json "$module" >module.json || true
  local code_id
  code_id=$(json module.json 'j.variants[0].code_id')
  [ -n "$code_id" ] && [ "$code_id" != undefined ] || { fail "$module: sentry-cli reads no code id"; return; }
  # The debug id: the code id read as a PDB 2.0 id (signature, age), as sentry-cli shows one.
  local id=${code_id:0:8}
  id=${id^^}${code_id:8}
  local sym=store/$module/$id/$module.sym
  [ -f "$sym" ] || { fail "$module: no $sym (store: $(find store -type f))"; return; }
  grep -qxF "wrote $sym: $(grep -c '^FUNC ' "$sym") functions, $(grep -cv '^[A-Z]' "$sym") line records, $(grep -c '^FILE ' "$sym") source files" export.out ||
    fail "$module: export's report does not match $sym"
  "$sentry" debug-files check --json "$sym" >sym.json || true
  local got
  for got in \
    "is_usable=$(json sym.json 'j.is_usable')=true" \
    "features=$(json sym.json 'j.features')=symtab, debug" \
    "type=$(json sym.json 'j.type')=breakpad" \
    "code_id=$(json sym.json 'j.variants[0].code_id')=$code_id" \
    "debug_id=$(json sym.json 'j.variants[0].debug_id')=${id:0:8}-${id:8}" \
    "arch=$(json sym.json 'j.variants[0].arch')=$arch"; do
    local name=${got%%=*} rest=${got#*=}
    [ "${rest%=*}" = "${rest#*=}" ] || fail "$sym: $name is \"${rest%=*}\", not \"${rest#*=}\""
  done
  "$sentry" debug-files check "$sym" | grep -q 'Usable: yes' || fail "$sym: not usable to sentry-cli"
  # The executable and the symbol file match in the consumer: looking for the module by the code
  # id that sentry-cli reads from it finds the symbol file.
  "$sentry" debug-files find --no-well-known --no-cwd --path store "$code_id" 2>/dev/null >find.out || true
  grep -qF "$sym" find.out || fail "$module: debug-files find $code_id does not find $sym: $(cat find.out)"
  "$sentry" debug-files print-sources "$sym" >sources.out || fail "$sym: print-sources failed"
  local source
  for source in "$@"; do
    grep -qE "^ +$source\$" sources.out || fail "$sym: print-sources does not list $source: $(cat sources.out)"
  done
  echo "ok: $sym (code id $code_id, $(grep -c '^FUNC ' "$sym") functions)"
}

check_module Demo.exe x86_64 demo.c pricing.c
check_module Tools.dll x86 tools.c

# A build of one module goes to standard output, the same text.
"$quillhook" export Demo.exe --format breakpad >Demo.sym
cmp -s Demo.sym store/Demo.exe/*/Demo.exe.sym || fail "the file on standard output differs from the one in the store"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "export_sentry_test: all checks passed"
