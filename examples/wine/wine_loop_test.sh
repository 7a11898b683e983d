#!/usr/bin/env bash
# The whole loop on Windows, under Wine, with the x86_64 Windows build installed the way a
# Windows user installs it (the host program, a package build and the two DLLs they share, in
# one folder): the Windows host puts RootDir into Wine's registry, the version-5 package
# registers (the default project options get their two keys), the host compiles the Windows
# example (mingw-w64, with line information; its map written by the example's map writer),
# the package edits the uses clause before and appends the line table after; the program's
# exception address then resolves with quillhook.exe lookup to the raising line. A message box
# of the package is shown by the real MessageBoxA and answered by the host. Logging off takes
# the unit out again, byte for byte.
#
# The project lies in a folder whose name is not ASCII: QH_LOOP_FOLDER, by default "Š" (0x8A in
# Windows-1252, a byte that mingw's std::filesystem reads as another character than the ANSI
# calls do), under the locale QH_LOOP_LOCALE (by default C.UTF-8, which gives Wine the ANSI code
# page 1252). Under another code page (QH_LOOP_LOCALE=ru_RU.UTF-8 gives 1251) with a folder named
# in it, QH_LOOP_PART=first runs the first part alone: the builds with logging on and the lookup.
#
# With ARCHIVE (a release archive, scripts/dist.sh), the installation is that archive unpacked
# under C:\Program Files\ of the fresh prefix, and every program runs from there by its Windows
# path, not from the build; first the archive's own checks: its README has CR LF line ends,
# quillhook.exe --help, an options set/show round trip, and libpath.exe adding and removing a
# folder from a .bat file as the README shows it.
# Usage: wine_loop_test.sh WIN64_OUTPUT_DIR DWARF2MAP [ARCHIVE]. Exit code 77 (skipped) when the
# win64 build, Wine or mingw-w64 is missing.
set -euo pipefail

out=$1
dwarf2map=$2
archive=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/wine_session.sh
source "$here/../../scripts/wine_session.sh"
installed=(quillhook-host.exe Quillhook5.dll libqhplatform.dll libqhtoolintf.dll libqhforms.dll quillhook.exe)
if [ -n "$archive" ]; then
  wine_require "$archive" "$out/tests/unix_run.exe"
else
  wine_require "${installed[@]/#/$out/bin/}" "$out/tests/unix_run.exe"
fi
# Wine takes its ANSI code page from the locale: QH_LOOP_LOCALE, by default C.UTF-8 (1252); a
# locale named must exist (./run makes ru_RU.UTF-8 with localedef).
export LANG=${QH_LOOP_LOCALE:-C.UTF-8}
unset LC_ALL LC_CTYPE
if [ "${LANG%%.*}" != C ]; then
  locale -a | grep -qix "${LANG%%.*}\.utf-\?8" || skip "the locale $LANG is missing (./run makes it with localedef)"
fi
command -v x86_64-w64-mingw32-gcc >/dev/null || skip "x86_64-w64-mingw32-gcc is missing (Debian package mingw-w64)"
command -v objdump >/dev/null || skip "objdump is missing (Debian package binutils)"

# expect WHAT TEXT PATTERN: TEXT holds a line matching the extended regular expression.
expect() { grep -Eq -- "$3" <<<"$2" || fail "$1: no line matching /$3/ in this report:
$2"; }

wine_session
run() { "$wine" "$@" </dev/null 2>&1 | tr -d '\r'; }

# The installation: one folder, as the README tells a Windows user to lay it out, or the
# archive's folder under C:\Program Files. bin FILE is how a program there is started.
if [ -n "$archive" ]; then
  folder=$(basename "$archive" .zip)
  (cd "$WINEPREFIX/drive_c/Program Files" && cmake -E tar xf "$archive")
  install="$WINEPREFIX/drive_c/Program Files/$folder"
  [ -d "$install" ] || { echo "FAIL: $archive holds no folder $folder"; exit 1; }
  bin() { echo "C:\\Program Files\\$folder\\$1"; }
else
  install="$work/Quillhook"
  mkdir -p "$install"
  for f in "${installed[@]}"; do cp "$out/bin/$f" "$install/"; done
  bin() { echo "$install/$1"; }
fi
# Each file loads with Windows' own DLLs and the installation's, nothing else (no compiler run time).
for f in "$install"/*.exe "$install"/*.dll; do
  dlls=$(x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p' | sort | tr '\n' ' ')
  for dll in $dlls; do
    case ${dll^^} in
      KERNEL32.DLL | MSVCRT.DLL | USER32.DLL | ADVAPI32.DLL | GDI32.DLL | COMCTL32.DLL | COMDLG32.DLL) ;;
      *) [ -f "$install/$dll" ] ||
           fail "$(basename "$f") imports $dll, which neither Windows nor the installation folder provides" ;;
    esac
  done
done

if [ -n "$archive" ]; then
  # shellcheck source=archive_checks.sh
  source "$here/archive_checks.sh"
fi

# Windows without an X server: Wine's null display driver still creates the message boxes.
"$wine" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
wine_restart

project="$work/${QH_LOOP_FOLDER:-Š}"
cp -R "$here" "$project"
rm -f "$project/wine_loop_test.sh" "$project/wine_dll_trace_test.sh" "$project/unix_run.cpp"
cd "$project"
cp Demo.dpr "$work/Demo.dpr.original"
cp "$out/tests/unix_run.exe" "$work/unix_run.exe"
host=("$(bin quillhook-host.exe)" --package 5 --root "$(winpath "$work/root")")
compile="\"$(winpath "$work/unix_run.exe")\" /bin/sh compile.sh \"$dwarf2map\""

# Logging on, twice: the unit goes in, the table is appended once.
report=$(run "${host[@]}" --log on --times 2 build Demo.dpr --compile "$compile") ||
  fail "the host failed: $report"
echo "$report"
expect "registration" "$report" '^Register: 1 notifier handed to the host$'
# The folder's name as the host read it in its ANSI code page, and wrote it as UTF-8.
expect "project folder" "$report" "^  \\(in Z:.*\\\\$(basename "$project")\\)\$"
expect "default options" "$report" '^    \+D=1$'
expect "default options" "$report" '^    \+MapFile=3$'
expect "uses clause" "$report" '^    \+  Errantscribe,$'
expect "line table" "$report" '^  line table appended to Demo.exe: 1 module,'
expect "second build" "$report" 'was not relinked: no second line table'
options=$(tr -d '\r' <"$work/root/Bin/DefProj.dof")
grep -qx 'D=1' <<<"$options" && grep -qx 'MapFile=3' <<<"$options" || fail "DefProj.dof: $options"
grep -q $'^  Errantscribe,\r$' Demo.dpr || fail "Demo.dpr does not name the unit after the build"
[ -z "$(run reg query 'HKLM\SOFTWARE\Borland\Delphi\5.0' /v RootDir 2>/dev/null | grep RootDir)" ] ||
  fail "RootDir is still in the registry after the host ended"

# The program's exception, resolved through the appended table to the raising line.
set +e
program=$(run Demo.exe)
status=$?
set -e
echo "$program"
[ "$status" -eq 217 ] || fail "Demo.exe ended with $status, not the runtime unit's 217"
address=$(sed -n 's/^An unhandled exception occurred at \(\$[0-9A-F]*\).*/\1/p' <<<"$program")
if [ -z "$address" ]; then
  fail "Demo.exe reported no unhandled exception"
else
  lookup=$(run "$(bin quillhook.exe)" lookup Demo.exe "$address") || fail "lookup: $lookup"
  echo "$lookup"
  line=$(grep -n 'raises here' pricing.c | cut -d: -f1)
  [ "$lookup" = "$address: Demo.dpr pricing.c:$line" ] || fail "lookup gave \"$lookup\", not pricing.c:$line"
fi

if [ "${QH_LOOP_PART:-all}" = first ]; then
  wine_finish "Wine loop (first part, in $(basename "$project"), $LANG)"
  exit 0
fi

# A compile that leaves no map: the package's warning box, shown by MessageBoxA, is read and
# closed by the host.
printf 'program NoMap;\r\n\r\nuses\r\n  Pricing;\r\n\r\nbegin\r\nend.\r\n' >NoMap.dpr
report=$(run "${host[@]}" --log on build NoMap.dpr --compile 'echo MZ> NoMap.exe') || fail "the host failed: $report"
expect "warning box" "$report" '^  \+-- warning box "Warning\."$'
expect "warning box" "$report" '^  \| The options "Debug Information" or "Map File = Detailed" are not active\.$'
expect "warning box" "$report" '^  \+-- \[OK\]$'
expect "warning box" "$report" '^  warning 0 shown: The options "Debug Information" or "Map File = Detailed" are not active\. '
expect "warning box" "$report" '^    .*NoMap\.map: '
expect "warning box" "$report" '^  NoMap\.exe unchanged, no line table$'

# Logging off: the unit goes out again, byte for byte.
report=$(run "${host[@]}" --log off build Demo.dpr --compile "$compile") || fail "the host failed: $report"
expect "logging off" "$report" '^    -  Errantscribe,$'
cmp -s Demo.dpr "$work/Demo.dpr.original" || fail "Demo.dpr differs from the original after logging off"

wine_finish "Wine loop"
