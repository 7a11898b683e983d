#!/usr/bin/env bash
# Runs the x86_64 Windows build of libpath under Wine against Wine's registry: values are
# prepared with Wine's reg tool (or, byte for byte, with the test helper), libpath.exe is
# started with exact raw command lines, and the value's type and bytes are read back.
# Usage: wine_test.sh LIBPATH_EXE HELPER_EXE. Exit code 77 (skipped) when they are not built.
set -euo pipefail

exe=$1
helper=$2
# shellcheck source=../../scripts/wine_session.sh
source "$(dirname "$0")/../../scripts/wine_session.sh"
wine_require "$exe" "$helper"
wine_session

# The program is a GUI-subsystem one that needs no DLL but the system's own.
objdump=x86_64-w64-mingw32-objdump
if command -v "$objdump" >/dev/null; then
  headers=$("$objdump" -p "$exe")
  grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "libpath.exe is not a GUI-subsystem program"
  dlls=$(sed -n 's/^\s*DLL Name: //p' <<<"$headers" | tr 'a-z' 'A-Z' | sort | tr '\n' ' ')
  [ "$dlls" = "ADVAPI32.DLL KERNEL32.DLL MSVCRT.DLL " ] || fail "libpath.exe imports unexpected DLLs: $dlls"
fi

# libpath.exe sits in a folder with a blank in its name, as programs often do on Windows.
mkdir -p "$work/My Tools"
cp "$exe" "$work/My Tools/libpath.exe"
cp "$helper" "$work/helper.exe"
exe_win=$(winpath "$work/My Tools/libpath.exe")

hex() { printf '%s' "$1" | od -An -v -tx1 | tr -d ' \n'; }
hex_or_dash() { local h; h=$(hex "$1"); echo "${h:--}"; }
helper() { "$wine" "$work/helper.exe" "$@" | tr -d '\r'; }

lib() { echo "Software\\Borland\\Delphi\\$1\\Library"; }
name_of() { if [ "$1" = 3.0 ]; then echo SearchPath; else echo "Search Path"; fi; }

# prepare VERSION TYPE TEXT: the value as Wine's reg tool writes it (text and a zero byte).
prepare() {
  "$wine" reg add "HKCU\\$(lib "$1")" /v "$(name_of "$1")" /t "$2" /d "$3" /f >/dev/null 2>&1 ||
    fail "reg add $1 $2 $3"
}
# prepare_bytes VERSION TYPE HEXDATA: exactly these bytes.
prepare_bytes() {
  helper set "$(hex "$(lib "$1")")" "$(hex_or_dash "$(name_of "$1")")" "$2" "${3:--}" >/dev/null ||
    fail "helper set $1"
}

# run_libpath CASE RAW_COMMAND_LINE: runs libpath.exe and expects exit code 0.
run_libpath() {
  local out
  out=$(helper run "$exe_win" "$(hex "$2")")
  [ "$out" = "exit=0" ] || fail "$1: libpath ended with \"$out\""
}

# expect CASE VERSION TYPE TEXT: the value holds TEXT and one zero byte, with type TYPE.
expect() {
  local want got
  want="type=$3 data=$(printf '%s\0' "$4" | od -An -v -tx1 | tr -d ' \n')"
  got=$(helper get "$(hex "$(lib "$2")")" "$(hex_or_dash "$(name_of "$2")")")
  [ "$got" = "$want" ] || fail "$1: expected \"$want\", found \"$got\""
}
# expect_state CASE VERSION STATE: "no key" or "no value".
expect_state() {
  local got
  got=$(helper get "$(hex "$(lib "$2")")" "$(hex_or_dash "$(name_of "$2")")")
  [ "$got" = "$3" ] || fail "$1: expected \"$3\", found \"$got\""
}

SZ=1
EXPAND_SZ=2
tab=$'\t'
long="D:\\$(printf 'x%.0s' {1..300})"

# check CASE VERSION TYPE BEFORE COMMAND_LINE AFTER: the value of VERSION is prepared with
# reg add as TYPE (REG_SZ or REG_EXPAND_SZ) and text BEFORE ("=" leaves it as the last case
# left it), libpath runs with the raw COMMAND_LINE, and the value then holds AFTER.
check() {
  local type=$SZ
  [ "$3" = REG_EXPAND_SZ ] && type=$EXPAND_SZ
  [ "$4" = "=" ] || prepare "$2" "$3" "$4"
  run_libpath "$1" "$5"
  expect "$1" "$2" "$type" "$6"
}

check "blanks and tabs between unquoted words" 5.0 REG_SZ 'A;B' \
  "libpath.exe  D:\\My${tab} ${tab}Lib | 5.0 +" 'A;B;D:\My Lib'
check "quoted program name, quoted folder, quoted bar, expandable type" 5.0 REG_EXPAND_SZ '%DELPHI%\Lib' \
  "\"C:\\My Tools\\libpath.exe\" \"C:\\Program  Files\\Lib\"${tab}\"|\" 5.0 +" '%DELPHI%\Lib;C:\Program  Files\Lib'
check "empty quote pairs yield no argument" 5.0 REG_SZ 'A' \
  'libpath.exe "" D:\Z "" | 5.0 + ignored' 'A;D:\Z'
check "folder that only begins a longer entry is added" 5.0 REG_SZ 'A;D:\Lib\Src' \
  'libpath.exe D:\Lib | 5.0 +' 'A;D:\Lib\Src;D:\Lib'
check "folder already there" 5.0 REG_SZ = \
  'libpath.exe D:\Lib | 5.0 +' 'A;D:\Lib\Src;D:\Lib'
check "remove the first entry" 5.0 REG_SZ 'D:\X;A;B' 'libpath.exe D:\X | 5.0 -' 'A;B'
check "version 3.0 uses SearchPath" 3.0 REG_SZ 'A;B;C' 'libpath.exe B | 3.0 -' 'A;C'
check "a bar glued to a word is no separator" 5.0 REG_SZ 'A' 'libpath.exe D:\X| 5.0 +' 'A'
check "other operation" 5.0 REG_SZ = 'libpath.exe D:\X | 5.0 add' 'A'
check "argument longer than 256 characters" 5.0 REG_SZ = "libpath.exe \"$long\" | 5.0 +" "A;$long"
check "add, then remove" 5.0 REG_SZ 'A;B' 'libpath.exe D:\Round Trip | 5.0 +' 'A;B;D:\Round Trip'
check "gives the value back" 5.0 REG_SZ = 'libpath.exe D:\Round Trip | 5.0 -' 'A;B'

c="data without a terminating zero"
prepare_bytes 5.0 $SZ "$(hex 'A;B')"
run_libpath "$c" 'libpath.exe C | 5.0 +'
expect "$c" 5.0 $SZ 'A;B;C'

c="value with no data"
prepare_bytes 5.0 $SZ ""
run_libpath "$c" 'libpath.exe C | 5.0 +'
expect "$c" 5.0 $SZ ';C'

check "no separator argument" 5.0 REG_SZ = 'libpath.exe D:\X 5.0 +' ';C'

c="missing key"
run_libpath "$c" 'libpath.exe D:\X | 9.9 +'
expect_state "$c" 9.9 "no key"

c="missing value"
"$wine" reg add "HKCU\\$(lib 4.0)" /f >/dev/null 2>&1 || fail "reg add key 4.0"
run_libpath "$c" 'libpath.exe D:\X | 4.0 +'
expect_state "$c" 4.0 "no value"

wine_finish "Wine"
