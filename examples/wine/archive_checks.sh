# What a Windows user tries first with the release archive, sourced by wine_loop_test.sh once
# the archive is unpacked under C:\Program Files\ ($install; bin FILE is its Windows path):
# the README for Windows users, quillhook.exe --help, an options set/show round trip, and
# libpath.exe adding and removing a folder from a .bat file, written as the README shows it.

readme="$install/README.txt"
if [ ! -f "$readme" ]; then
  fail "archive: no README.txt"
elif grep -q $'[^\r]$' "$readme" || [ "$(tail -c 2 "$readme" | od -An -tx1 | tr -d ' ')" != 0d0a ]; then
  fail "archive: README.txt has a line not ended by CR LF"
fi

help=$(run "$(bin quillhook.exe)" --help) || fail "archive: quillhook.exe --help failed: $help"
expect "archive: quillhook.exe --help" "$help" '^Usage: quillhook'

mkdir -p "$WINEPREFIX/drive_c/Work"
report=$(run "$(bin quillhook.exe)" options set 'C:\Work\Demo.dof' "Send Email=on" --ignore "EAbort=stop") ||
  fail "archive: options set failed: $report"
report=$(run "$(bin quillhook.exe)" options show 'C:\Work\Demo.dof') || fail "archive: options show failed: $report"
expect "archive: options round trip" "$report" '^Send Email = true$'
expect "archive: options round trip" "$report" '^T0 = "EAbort"$'
expect "archive: options round trip" "$report" '^M0 = "stop"$'

# libpath changes nothing until the IDE's key for the version exists; the IDE makes it.
"$wine" reg add 'HKCU\Software\Borland\Delphi\5.0\Library' /v 'Search Path' /d 'A' /f >/dev/null 2>&1 ||
  fail "archive: reg add"
search_path() {
  "$wine" reg query 'HKCU\Software\Borland\Delphi\5.0\Library' /v 'Search Path' 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *Search Path *REG_[A-Z_]* *//p'
}
libpath_bat() { # OPERATION: runs libpath.exe from a .bat file, as the README shows it
  printf '"%s" "D:\\My Lib" ^| 5.0 %s\r\n' "$(bin libpath.exe)" "$1" >"$WINEPREFIX/drive_c/Work/libpath.bat"
  run cmd /c 'C:\Work\libpath.bat' >/dev/null || fail "archive: libpath.bat $1 failed"
}
libpath_bat +
[ "$(search_path)" = 'A;D:\My Lib' ] || fail "archive: libpath + gave \"$(search_path)\", not \"A;D:\\My Lib\""
libpath_bat -
[ "$(search_path)" = 'A' ] || fail "archive: libpath - gave \"$(search_path)\", not \"A\""
