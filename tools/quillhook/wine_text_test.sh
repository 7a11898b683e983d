#!/usr/bin/env bash
# quillhook.exe with text and paths beyond ASCII, under Wine's ANSI code page 1252: a path that
# code page cannot spell (Cyrillic) opens, by the program's UTF-8 code page; a value typed on the
# command line is stored in Windows-1252 as the IDE writes it; what it prints reaches a console
# as characters and a pipe as UTF-8, reports and errors alike; a folder given as FILE, and a
# folder that does not exist, are named as such.
# Usage: wine_text_test.sh WIN64_OUTPUT_DIR. Exit code 77 (skipped) when the build or Wine is missing.
set -euo pipefail
out=$1
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/wine_session.sh
source "$here/../../scripts/wine_session.sh"
wine_require "$out/bin/quillhook.exe" "$out/bin/libqhplatform.dll" "$out/bin/libqhforms.dll" "$out/bin/libqhtoolintf.dll"
command -v script >/dev/null || skip "script is missing (Debian package bsdutils)"
export LANG=C.UTF-8
unset LC_ALL LC_CTYPE

wine_session
quillhook=$(winpath "$out/bin/quillhook.exe")
# Through a pipe: standard output and error together, CR LF line ends taken off.
piped() { "$wine" "$quillhook" "$@" </dev/null 2>&1 | tr -d '\r'; }
# On Wine's console (a pseudo-terminal, wide enough that no line wraps): its cursor sequences
# and CRs taken off.
console() {
  local line="" arg
  for arg in "$wine" "$quillhook" "$@"; do line+=" $(printf '%q' "$arg")"; done
  script -qec "stty cols 400; $line" /dev/null </dev/null | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' | tr -d '\r'
}
# check WHAT TEXT EXPECTED-LINE: TEXT holds the line.
check() { grep -qxF -- "$3" <<<"$2" || fail "$1: no line \"$3\" in:
$2"; }

mkdir "$work/Проект" "$work/Müller"
folder=$(winpath "$work/Проект")
dof="$folder\\Ü.dof"

# A Cyrillic folder under 1252, and a typed value stored in Windows-1252.
text=$(piped options set "$dof" "Email Object=Grüße" "Email Address=Привет") || fail "options set: $text"
grep -q $'^Email Object=Gr\xFC\xDFe\r$' "$work/Проект/Ü.dof" ||
  fail "Email Object is not stored as Windows-1252 Gr\\xFC\\xDFe: $(grep -a 'Email Object' "$work/Проект/Ü.dof" | od -c)"
grep -q $'^Email Address=Привет\r$' "$work/Проект/Ü.dof" ||
  fail "Email Address, which Windows-1252 cannot spell, is not stored as UTF-8"

check "show into a pipe" "$(piped options show "$dof")" 'Email Object = "Grüße"'
check "show into a pipe" "$(piped options show "$dof")" 'Email Address = "Привет"'
check "show on a console" "$(console options show "$dof")" 'Email Object = "Grüße"'
check "show on a console" "$(console options show "$dof")" 'Email Address = "Привет"'

# A path the code page cannot spell reaches the file: it has no line table (exit 2), not "??????".
check "lookup of a Cyrillic path" "$(piped lookup "$dof" 0x10)" \
  "quillhook: $dof: has no line table (it does not end with the magic 0x0004C27B)"

# Errors as characters too, and a folder named as such, on a console and into a pipe.
muller=$(winpath "$work/Müller")
check "show of a folder, console" "$(console options show "$muller")" \
  "quillhook: $muller: cannot be opened: a folder, not a regular file"
check "show of a folder, pipe" "$(piped options show "$muller")" \
  "quillhook: $muller: cannot be opened: a folder, not a regular file"
check "set of a folder" "$(piped options set "$muller" Activate=1)" "quillhook: $muller: is a folder, not an option file"
check "set into a missing folder" "$(piped options set "$muller\\gone\\x.dof" Activate=1)" \
  "quillhook: $muller\\gone\\x.dof: the folder $muller\\gone\\ does not exist"
set +e
"$wine" "$quillhook" options set "$muller" Activate=1 </dev/null >/dev/null 2>&1
status=$?
set -e
[ "$status" -eq 1 ] || fail "options set of a folder ended with $status, not 1"

wine_finish "Windows text"
