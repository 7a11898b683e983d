#!/usr/bin/env bash
# The two dialogs with the Win32 backend, as Wine draws them on an X server (Xvfb): the x86_64
# build's qh-dialogs.exe opens each dialog, the test takes a picture of the window and closes it
# with a real key press: Esc commits nothing, Enter commits; the question before a removal is
# answered No by Enter (its default) and Yes by Y. Wine runs as a virtual desktop, so
# it draws the windows' frames and title bars itself.
# Usage: wine_dialogs_test.sh WIN64_OUTPUT_DIR [PICTURES_DIR]. With PICTURES_DIR the pictures
# are kept there (win32-*.png, as under docs/). Exit code 77 (skipped) when the win64 build,
# Wine, Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

out=$1
pictures=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/wine_session.sh
source "$here/../../scripts/wine_session.sh"
wine_require "$out" tests/qh-dialogs.exe bin/libqhplatform.dll bin/libqhforms.dll bin/libqhtoolintf.dll
for tool in Xvfb xdotool import convert identify; do
  command -v "$tool" >/dev/null || skip "$tool is missing (Debian packages xvfb, xdotool, imagemagick)"
done

wine_session
xvfb=
wine_cleanup_hook() {
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
  fi
}

# An X server of our own, on a display number it picks itself.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

"$wine" wineboot -i >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f >/dev/null 2>&1
wine_restart

mkdir -p "$work/app"
cp "$out/tests/qh-dialogs.exe" "$out/bin/libqhplatform.dll" "$out/bin/libqhforms.dll" "$out/bin/libqhtoolintf.dll" "$work/app/"
cp "$here/testdata/example_options.ini" "$work/options.ini"
options=$(winpath "$work/options.ini")

# show CASE PICTURE KEY ARGS...: opens a dialog, takes its picture (PICTURE "-" for none),
# presses KEY, and leaves what the program printed in $result.
show() {
  local name=$1 picture=$2 key=$3 geometry pid
  shift 3
  : >"$work/out"
  "$wine" "$work/app/qh-dialogs.exe" "$@" >"$work/out" 2>&1 </dev/null &
  pid=$!
  for _ in $(seq 1 300); do grep -q '^window' "$work/out" && break; sleep 0.1; done
  geometry=$(tr -d '\r' <"$work/out" | awk '/^window/ { print $4 "x" $5 "+" $2 "+" $3 }')
  if [ -z "$geometry" ]; then
    fail "$name: the dialog did not open ($(tr '\n' ' ' <"$work/out"))"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    result=
    return
  fi
  sleep 0.5  # the first paint
  if [ "$picture" != - ]; then
    import -window root -crop "$geometry" +repage "$work/$picture"
    # A window drawn, not an empty rectangle: many colours.
    [ "$(identify -format %k "$work/$picture")" -ge 8 ] || fail "$name: the picture shows no dialog"
    [ -n "$pictures" ] && cp "$work/$picture" "$pictures/$picture"
  fi
  timeout 20 xdotool search --sync --name 'Wine desktop' windowfocus --sync key "$key" ||
    fail "$name: no Wine desktop to press $key in"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null && fail "$name: $key did not close the dialog"
  wait "$pid" || fail "$name: qh-dialogs ended with $?"
  result=$(grep '^result' "$work/out" | tr -d '\r')
}

# expect CASE WANTED: the program's last line.
expect() { [ "$result" = "$2" ] || fail "$1: \"$result\", not \"$2\""; }

[ -n "$pictures" ] && mkdir -p "$pictures"
show "options, Esc" win32-options-exceptions.png Escape options "$options" 0
expect "options, Esc" "result Cancel; committed Errors Number 100"
show "DLL page" win32-options-dll.png Escape options "$options" 1
show "e-mail page" win32-options-email.png Escape options "$options" 2
show "log-file page, count changed, Esc" - Escape options "$options" 3 321
expect "log-file page, count changed, Esc" "result Cancel; committed Errors Number 100"
show "log-file page, count changed, Enter" win32-options-logfile.png Return options "$options" 3 123
expect "log-file page, count changed, Enter" "result OK; committed Errors Number 123"
# The question before a removal: a Yes/No box owned by the dialog, No the default.
show "question, Enter" win32-question.png Return remove "$options"
expect "question, Enter" "result OK; committed exception types 3"
grep -q '^question owned by the dialog: yes' "$work/out" || fail "question: not owned by the options dialog"
show "question, Y" - y remove "$options"
expect "question, Y" "result OK; committed exception types 2"
show "entry dialog, Enter" win32-entry-dialog.png Return entry EConvertError
expect "entry dialog, Enter" "result OK; type EConvertError"
show "entry dialog, Esc" - Escape entry EConvertError
expect "entry dialog, Esc" "result Cancel; type EConvertError"

wine_finish "dialog"
