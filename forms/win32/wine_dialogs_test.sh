#!/usr/bin/env bash
# The two dialogs with the Win32 backend, as Wine draws them on an X server (Xvfb). First the
# Windows host's options command: quillhook-host.exe loads Quillhook5.dll and shows the
# package's options dialog as another package would; Esc leaves the option set, the project and
# DefProj.dof as they were, Enter commits and marks the project modified, and "Default" checked
# (by the host's scripted user) writes DefProj.dof. Then the x86_64 build's qh-dialogs.exe opens
# each dialog on a given page or state, the test takes a picture of the window and closes it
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
installed=(quillhook-host.exe Quillhook5.dll qhoptionscaller5.dll libqhplatform.dll libqhforms.dll libqhtoolintf.dll)
wine_require "$out" tests/qh-dialogs.exe "${installed[@]/#/bin/}"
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

# After the qh-dialogs.exe cases, so that their windows and key presses meet the desktop as
# it was when they were written.
# The Windows host, installed in one folder as the README lays it out.
mkdir -p "$work/host"
for f in "${installed[@]}"; do cp "$out/bin/$f" "$work/host/"; done
printf 'program Demo;\r\nbegin\r\nend.\r\n' >"$work/Demo.dpr"
host=("$work/host/quillhook-host.exe" --package 5 --root "$(winpath "$work/root")" options
      --project "$(winpath "$work/Demo.dpr")")

# host_options CASE KEY: runs the host's options command, presses KEY once the dialog is drawn
# and leaves the report in $report, the exit status in $status.
host_options() {
  local name=$1 key=$2 pid drawn=
  : >"$work/report"
  "$wine" "${host[@]}" >"$work/report" 2>&1 </dev/null &
  pid=$!
  # The desktop is one colour until the dialog is drawn on it.
  for _ in $(seq 1 300); do
    if tr -d "\r" <"$work/report" | grep -q " open$" && [ "$(import -window root png:- | identify -format %k -)" -ge 8 ]; then
      drawn=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  [ -n "$drawn" ] || fail "$name: the host's dialog was not drawn ($(tr '\n' ' ' <"$work/report"))"
  sleep 0.5  # the first paint
  timeout 20 xdotool search --sync --name 'Wine desktop' windowfocus --sync key "$key" ||
    fail "$name: no Wine desktop to press $key in"
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill "$pid" 2>/dev/null && fail "$name: $key did not close the host's dialog"
  status=0
  wait "$pid" || status=$?
  report=$(tr -d '\r' <"$work/report")
}

# reported CASE LINE: the report holds LINE.
reported() { grep -Fxq -- "$2" <<<"$report" || fail "$1: no line \"$2\" in this report:
$report"; }

# Registers once, so that DefProj.dof holds what Register adds before the dialog cases.
"$wine" "${host[@]}" --press cancel >/dev/null 2>&1 </dev/null || true
defaults="$work/root/Bin/DefProj.dof"
[ -f "$defaults" ] || fail "host: no $defaults after a run"
cp "$defaults" "$work/defaults.before"
host_options "host options, Esc" Escape
[ "$status" = 1 ] || fail "host options, Esc: exit status $status, not 1"
reported "host options, Esc" "options dialog closed with Cancel"
reported "host options, Esc" "  option set unchanged"
reported "host options, Esc" "  project source not marked modified"
reported "host options, Esc" "  default project options unchanged"
cmp -s "$defaults" "$work/defaults.before" || fail "host options, Esc: DefProj.dof changed"
host_options "host options, Enter" Return
[ "$status" = 0 ] || fail "host options, Enter: exit status $status, not 0
$report"
reported "host options, Enter" "options dialog closed with OK"
reported "host options, Enter" "  project source marked modified"
reported "host options, Enter" "  default project options unchanged"
# "Default" checked: OK writes the option set into DefProj.dof, after the host's own lines.
report=$("$wine" "${host[@]}" --click Default --click SaveAll --press ok </dev/null 2>&1 | tr -d '\r') || true
reported "host options, Default" "  default project options written:"
grep -q '^\[Compiler\]' "$defaults" || fail "host options, Default: DefProj.dof lost the host's lines"

wine_finish "dialog"
