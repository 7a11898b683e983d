#!/usr/bin/env bash
# Runs the x86_64 Windows build of the option-file helper under Wine: what SaveLogOptions writes
# must read the same through the Windows private-profile functions (a message with line breaks:
# its first line), and a section that those functions write key by key, as SaveLogOptions would,
# must load to the option set written. Files: new ones, a real project options file, and a
# section of an earlier, longer list. Then the lock of a save, with quillhook.exe: a file of the
# user's named like a lock file ("a.dof.lock") stays byte for byte, and a save waits while
# another process holds the lock, says so once, and saves after it is let go.
# Usage: option_file_wine_test.sh HELPER_EXE DLL_FOLDER. Exit code 77 (skipped) when not built.
set -euo pipefail

helper=$1
dlls=$2
testdata=$(cd "$(dirname "$0")/testdata" && pwd)
# shellcheck source=../scripts/wine_session.sh
source "$(dirname "$0")/../scripts/wine_session.sh"
# The helper links the option set's library, which the Windows builds compile as one unit: it
# takes in the dialogs' code too, and so the forms and host-interface DLLs.
helper_dlls=("$dlls/libqhplatform.dll" "$dlls/libqhforms.dll" "$dlls/libqhtoolintf.dll")
quillhook=$(cd "$dlls" && pwd)/quillhook.exe
wine_require "$helper" "${helper_dlls[@]}" "$quillhook"
wine_session

cp "$helper" "$work/helper.exe"
cp "${helper_dlls[@]}" "$work/"

printf '[Compiler]\r\nD=1\r\n[Errantscribe]\r\nCount=5\r\nT0=a\r\nM0=\r\nT4=e\r\nM4=old\r\n' >"$work/longer.dof"
cp "$testdata/bratpidd_Project1.dof" "$work/host.dof"
win() { winpath "$work/$1"; }
# Files another program wrote, read by ours and by Windows: variants of a file ours saved,
# a UTF-8 byte-order mark; values that end in 0x1A or start with a form feed, a zero byte in a
# value; a header "[Errantscribe]x]", whose name ends at the last ']' and so is another section.
variants() {
  # With the mark, Windows takes the text as UTF-8 and converts it to the ANSI code page (the
  # file's Windows-1252 bytes would come back as '?'); ours keeps the bytes. ASCII reads the same.
  { printf '\357\273\277'; LC_ALL=C perl -pe 's/[\x80-\xFF]/x/g' "$work/base.ini"; } >"$work/bom.ini"
  perl -pe 's/^(Email Address=).*\r$/$1v\x1A\r/; s/^(Email Object=).*\r$/$1\fw\r/; s/^(DLL0=).*\r$/$1a\x00b\r/' \
    "$work/base.ini" >"$work/bytes.ini"
  { printf '[Errantscribe]x]\r\nActivate=7\r\nDLL Count=0\r\n'; cat "$work/base.ini"; } >"$work/header.ini"
}

"$wine" "$work/helper.exe" save "$(win base.ini)" 2>&1 | tr -d '\r' || fail "the helper could not save"
variants

steps=(
  # Ours written, Windows reading: a new file and a real project options file.
  save "$(win ours.ini)" compare "$(win ours.ini)"
  save "$(win host.dof)" compare "$(win host.dof)"
  # Files another program wrote.
  compare "$(win bom.ini)" compare "$(win bytes.ini)" compare "$(win header.ini)"
  # Windows written, ours reading: a new file, and over a section of a longer list (erased first).
  write-windows "$(win windows.ini)" write-windows "$(win longer.dof)"
  # Ours over what Windows wrote, read by Windows again.
  save "$(win windows.ini)" compare "$(win windows.ini)"
)
"$wine" "$work/helper.exe" "${steps[@]}" 2>&1 | tr -d '\r' || fail "the helper reported a difference"
grep -q '^T4=' "$work/longer.dof" && fail "the Windows-side write left T4 of the longer list"

# wait_for FILE TEXT: until FILE holds TEXT (false after a minute).
wait_for() {
  local i
  for ((i = 0; i < 300; i++)); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.2
  done
  return 1
}
set_option() { # OUTPUT_NAME WORDS...: quillhook options set a.dof WORDS, in $work
  local out=$1
  shift
  (cd "$work" && "$wine" "$quillhook" options set a.dof "$@" >"$work/$out.out" 2>"$work/$out.err")
}

printf 'my notes\r\n\001\377' >"$work/a.dof.lock"
cp "$work/a.dof.lock" "$work/mine.orig"
set_option first Activate=0 || fail "options set a.dof: $(cat "$work/first.err")"
cmp -s "$work/a.dof.lock" "$work/mine.orig" || fail "the save of a.dof changed or deleted the user's a.dof.lock"
grep -q $'^Activate=0\r$' "$work/a.dof" || fail "options set a.dof did not save Activate=0"

mkfifo "$work/hold.in"
"$wine" "$work/helper.exe" hold "$(win a.dof)" <"$work/hold.in" >"$work/hold.out" 2>&1 &
holder=$!
exec 3>"$work/hold.in"
wait_for "$work/hold.out" '^held' || fail "the helper did not take the lock: $(cat "$work/hold.out")"
set_option second Activate=1 &
setter=$!
waiting='quillhook: a.dof: waiting for another save of this file to finish'
wait_for "$work/second.err" "$waiting" || fail "set did not say that it waits: $(cat "$work/second.err")"
grep -q $'^Activate=0\r$' "$work/a.dof" || fail "set saved while another process held the lock"
echo >&3
exec 3>&-
wait "$holder" || fail "the helper failed: $(cat "$work/hold.out")"
wait "$setter" || fail "set failed after the lock was let go: $(cat "$work/second.err")"
[ "$(grep -c "$waiting" "$work/second.err")" = 1 ] || fail "set said more than once that it waits"
grep -q $'^Activate=1\r$' "$work/a.dof" || fail "set did not save after the lock was let go"
cmp -s "$work/a.dof.lock" "$work/mine.orig" || fail "a save of a.dof changed or deleted the user's a.dof.lock"

wine_finish "Wine"
