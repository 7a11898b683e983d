#!/usr/bin/env bash
# The two dialogs with the Win32 backend, as Wine draws them on an X server (Xvfb). First the
# x86_64 build's qh-dialogs.exe opens each dialog on a given page or state, the test takes a
# picture of the window and closes it with a real key press: Esc commits nothing, Enter
# commits; the question before a removal is answered No by Enter (its default) and Yes by Y.
# Then the Windows host's options command: quillhook-host.exe loads Quillhook5.dll and shows the
# package's options dialog as another package would; Esc leaves the option set, the project and
# DefProj.dof as they were, Enter commits and marks the project modified, Alt+C is Cancel, and
# "Default" checked (by the host's scripted user) writes DefProj.dof. The host's scripted user
# also clicks Add, and the entry dialog it opens is answered by keys (Esc adds nothing, a typed
# type and Enter adds it), and the DLL page's add button, whose file dialog Esc closes. Enter
# on a focused button presses that button (Add reached by Tab opens the entry dialog; Cancel in
# the entry dialog, then drawn as the default button in OK's place, cancels).
# Wine runs as a virtual desktop, so it draws the windows' frames and title bars itself.
#
# Keys go where a person's would, through the X server's test extension to the focused X
# window (always one of Wine's: no other client draws on this server), and Wine hands them to
# the Win32 window that is active and has the focus. So each key waits until its window is
# that one: qh-dialogs.exe says so itself (Wine may leave the X focus on the X window of a
# message box's owner when it activates the box right after the owner); for the host's
# windows, the X focus on the window's title shows that Wine activated it. Nothing is carried
# from one case to the next: the X server repeats no key, and each case ends with its
# program and its windows gone (see gone below); the cases share one Wine server and desktop,
# and a case after Alt+C shows that no key stays down into the next one.
#
# Usage: wine_dialogs_test.sh WIN64_OUTPUT_DIR [PICTURES_DIR]. The pictures are taken in the
# test's temporary folder and checked there; with PICTURES_DIR they are also kept there
# (win32-*.png; `... build/win64 docs` refreshes the pictures of docs/windows.md). Exit code 77 (skipped)
# when the win64 build, Wine, Xvfb, xdotool or ImageMagick is missing.
set -euo pipefail

out=$1
pictures=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../../scripts/wine_session.sh
source "$here/../../scripts/wine_session.sh"
installed=(quillhook-host.exe Quillhook5.dll qhoptionscaller5.dll libqhplatform.dll libqhforms.dll libqhtoolintf.dll
           quillhook.exe)
wine_require "$out/tests/qh-dialogs.exe" "${installed[@]/#/$out/bin/}"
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

# An X server of our own, on a display number it picks itself. Without key repeat (-r, kept by
# -noreset when the last client leaves): on a loaded machine a press whose release the server
# reads more than its repeat delay later repeated, into the next case's window (y's typed into
# the entry dialog; with the question box, No by a repeated Return).
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -r -noreset 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")"

"$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
"$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 800x600 /f >/dev/null 2>&1
wine_restart

mkdir -p "$work/app"
cp "$out/tests/qh-dialogs.exe" "$out/bin/libqhplatform.dll" "$out/bin/libqhforms.dll" "$out/bin/libqhtoolintf.dll" "$work/app/"
cp "$here/testdata/example_options.ini" "$work/options.ini"
options=$(winpath "$work/options.ini")
[ -n "$pictures" ] && mkdir -p "$pictures"

options_title="Errantscribe Options"
entry_title="Exception Type and Message"
any_title="^($options_title|$entry_title|Warning\\.|Open DLL)\$"

# focused TITLE: waits (up to 20 s) until the X input focus is on the window titled TITLE.
focused() {
  local _
  for _ in $(seq 1 200); do
    [ "$(xdotool getwindowfocus getwindowname 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# act CASE TITLE ACTION...: once the window TITLE has the X focus, xdotool's ACTION (key KEY...,
# type TEXT) without a window, so through the test extension to the focused window.
act() {
  local name=$1 title=$2
  shift 2
  if ! focused "$title"; then
    fail "$name: \"$title\" never had the keyboard focus (it went to \"$(xdotool getwindowfocus getwindowname 2>&1)\")"
    return 1
  fi
  xdotool "$@" || fail "$name: xdotool $* failed"
}

# gone CASE PID: PID ends (up to 10 s) and none of the dialogs' windows is left, so that the
# next case starts on an empty desktop; kills PID when it does not end.
gone() {
  local name=$1 pid=$2 _
  for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  if kill "$pid" 2>/dev/null; then
    fail "$name: the program did not end after the last key"
    wait "$pid" 2>/dev/null || true
  else
    for _ in $(seq 1 100); do xdotool search --name "$any_title" >/dev/null 2>&1 || break; sleep 0.1; done
    if xdotool search --name "$any_title" >/dev/null 2>&1; then
      fail "$name: a window is still there after its program ended: $(xdotool search --name "$any_title" getwindowname %@)"
    fi
  fi
}

# start CASE OUTPUT PROGRAM ARGS...: runs PROGRAM under Wine in the background, its output in
# OUTPUT, its process id in $started, and waits until it has printed something. A program that
# Wine ends before it printed anything (seen about once in twenty runs right after a new Wine
# server, with status 1) is started once more, on a new server, and the test says so.
start() {
  local name=$1 output=$2 try _
  shift 2
  for try in 1 2; do
    : >"$output"
    "$wine" "$@" >"$output" 2>&1 </dev/null &
    started=$!
    for _ in $(seq 1 300); do
      [ -s "$output" ] && return 0
      kill -0 "$started" 2>/dev/null || break
      sleep 0.1
    done
    [ -s "$output" ] && return 0
    kill -0 "$started" 2>/dev/null && return 0  # still running: the case's own checks say what is wrong
    wait "$started" 2>/dev/null || echo "note: $name: Wine ended the program before it printed anything (status $?)"
    [ "$try" = 2 ] || { echo "note: $name: starting it once more"; wine_restart; }
  done
}

# picture CASE GEOMETRY FILE [check]: the screen inside GEOMETRY once it is drawn (many colours)
# and has stopped changing, in $work/FILE, and in $pictures when given (not for a picture taken
# only to be checked).
picture() {
  local name=$1 geometry=$2 file=$3 only=${4:-} _
  : >"$work/last.rgb"
  for _ in $(seq 1 50); do
    import -window root -crop "$geometry" +repage -depth 8 "rgb:$work/now.rgb"
    if cmp -s "$work/now.rgb" "$work/last.rgb"; then
      convert -size "${geometry%%+*}" -depth 8 "rgb:$work/now.rgb" "$work/$file"
      [ "$(identify -format %k "$work/$file")" -ge 8 ] && break
    fi
    mv "$work/now.rgb" "$work/last.rgb"
    sleep 0.1
  done
  [ -f "$work/$file" ] && [ "$(identify -format %k "$work/$file")" -ge 8 ] || {
    fail "$name: the picture shows no dialog"
    return
  }
  [ -z "$pictures" ] || [ "$only" = check ] || cp "$work/$file" "$pictures/$file"
}

# show CASE PICTURE KEY ARGS...: runs qh-dialogs.exe ARGS, takes a picture of the window it
# tells (PICTURE "-" for none), presses KEY in it, and leaves the program's last line in $result.
show() {
  local name=$1 file=$2 key=$3 geometry pid
  shift 3
  result=
  start "$name" "$work/out" "$work/app/qh-dialogs.exe" "$@"
  pid=$started
  # The program tells where the window is once it is active, from inside its modal loop.
  for _ in $(seq 1 300); do grep -q '^window' "$work/out" && break; sleep 0.1; done
  geometry=$(tr -d '\r' <"$work/out" | awk '/^window/ { print $4 "x" $5 "+" $2 "+" $3 }')
  if [ -z "$geometry" ]; then
    fail "$name: the dialog did not open ($(tr '\n' ' ' <"$work/out"))"
  else
    [ "$file" = - ] || picture "$name" "$geometry" "$file"
    # KEY may be several keys, pressed in turn.
    # shellcheck disable=SC2086
    xdotool key $key || fail "$name: xdotool key $key failed"
  fi
  gone "$name" "$pid"
  wait "$pid" 2>/dev/null || fail "$name: qh-dialogs ended with $?"
  result=$(grep '^result' "$work/out" | tr -d '\r') || true
}

# expect CASE WANTED: the program's last line.
expect() { [ "$result" = "$2" ] || fail "$1: \"$result\", not \"$2\""; }

show "options, Esc" win32-options-exceptions.png Escape options "$options" 0
expect "options, Esc" "result Cancel; committed Errors Number 100"
# The keyboard alone changes pages: the page keys from anywhere, both ways round, and the page
# tabs, the first tab stop, by Right once Tab has gone round to them again.
show "page keys" - "Tab ctrl+Tab ctrl+Tab ctrl+shift+Tab ctrl+Next ctrl+Next ctrl+Prior ctrl+Prior ctrl+Prior ctrl+Prior Escape" \
  options "$options" 0
grep -qx 'page 3' <(tr -d '\r' <"$work/out") || fail "page keys: $(tr '\n' ' ' <"$work/out")"
show "page tabs, a tab stop" - "Tab Tab shift+Tab shift+Tab Right Escape" options "$options" 0
grep -qx 'page 1' <(tr -d '\r' <"$work/out") || fail "page tabs, a tab stop: $(tr '\n' ' ' <"$work/out")"
# Tab leaves the message memo for the next control (Enter there is a new line): from the
# page tabs, Address, Object, Message, Send E-mail, whose box Space ticks, and Enter commits.
show "the memo passes Tab on" - "Tab Tab Tab Tab space Return" options "$options" 2
grep -qx 'send e-mail 1' <(tr -d '\r' <"$work/out") || fail "the memo passes Tab on: $(tr '\n' ' ' <"$work/out")"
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
show "entry dialog, Alt+C" - alt+c entry EConvertError
expect "entry dialog, Alt+C" "result Cancel; type EConvertError"
# The cases share one Wine server and desktop, so nothing of a case's keys may outlive it: an
# Alt still down after Alt+C would make this c Alt+C (Cancel), and the text would stay as it was.
show "keys after Alt+C, no Alt left" - "End c Return" entry EConvertError
expect "keys after Alt+C, no Alt left" "result OK; type EConvertErrorc"

# line PATTERN: waits (up to 30 s) until qh-dialogs.exe has printed a line matching PATTERN.
line() {
  local _
  for _ in $(seq 1 300); do tr -d '\r' <"$work/out" | grep -q "$1" && return 0; sleep 0.1; done
  return 1
}

# framed PICTURE BUTTON: 1 when BUTTON (its "button" line in $work/out) is drawn with the
# default button's frame in $work/PICTURE, a picture of the window of the "window" line; 0 when
# not. The frame is a dark line round the button, where a plain button's top edge is white.
framed() {
  local bx by bw wx wy
  read -r bx by bw _ < <(tr -d '\r' <"$work/out" | awk -v name="$2" '$1 == "button" && $2 == name { print $3, $4, $5, $6 }')
  read -r wx wy < <(tr -d '\r' <"$work/out" | awk '/^window/ { print $2, $3 }')
  convert "$work/$1" -format "%[fx:p{$((bx - wx + bw / 2)),$((by - wy))}.intensity < 0.8]" info:
}

# The entry dialog draws OK, its default button, framed as the default one while the focus is in
# the type field; Tab on to Cancel makes Cancel the framed one, and Enter there presses Cancel.
c="entry dialog, the default button's look"
start "$c" "$work/out" "$work/app/qh-dialogs.exe" entry EConvertError
pid=$started
if line '^window' && line '^focus ExceptionType'; then
  geometry=$(tr -d '\r' <"$work/out" | awk '/^window/ { print $4 "x" $5 "+" $2 "+" $3 }')
  picture "$c" "$geometry" win32-entry-type-focused.png check
  [ "$(framed win32-entry-type-focused.png OK) $(framed win32-entry-type-focused.png Cancel)" = "1 0" ] ||
    fail "$c: with the type field focused, OK is not the one button drawn as the default (see win32-entry-type-focused.png)"
  xdotool key Tab Tab Tab
  if line '^focus Cancel'; then
    picture "$c" "$geometry" win32-entry-cancel-focused.png check
    [ "$(framed win32-entry-cancel-focused.png OK) $(framed win32-entry-cancel-focused.png Cancel)" = "0 1" ] ||
      fail "$c: with Cancel focused, Cancel is not the one button drawn as the default (see win32-entry-cancel-focused.png)"
  else
    fail "$c: Tab Tab Tab did not reach Cancel ($(tr '\r\n' '  ' <"$work/out"))"
  fi
  xdotool key Return
else
  fail "$c: the dialog did not open ($(tr '\n' ' ' <"$work/out"))"
fi
gone "$c" "$pid"
wait "$pid" 2>/dev/null || fail "$c: qh-dialogs ended with $?"
result=$(grep '^result' "$work/out" | tr -d '\r') || true
expect "$c: Enter on the focused Cancel" "result Cancel; type EConvertError"

# child CASE OPENER OPEN KEY FOCUS: a person opens a child window of the options dialog on
# OPENER, by OPEN: "mouse" (a click on a button, a double click on the grid's first entry) or
# the keys to press (the dialog starts with the focus on the page tabs); closes it with KEY;
# and the keyboard focus is on FOCUS again: where it was before, as in Windows' own dialogs
# (a click on a flat button takes no focus, so the page tabs keep it), never on no control.
child() {
  local name=$1 opener=$2 open=$3 key=$4 want=$5 pid clicks=1
  start "$name" "$work/out" "$work/app/qh-dialogs.exe" child "$options" "$opener"
  pid=$started
  [ "$opener" = Exceptions ] && clicks=2
  if ! line '^window'; then
    fail "$name: the dialog did not open ($(tr '\n' ' ' <"$work/out"))"
  else
    if [ "$open" = mouse ]; then
      # shellcheck disable=SC2046
      xdotool mousemove $(tr -d '\r' <"$work/out" | awk '/^opener/ { print $2, $3 }') click --repeat "$clicks" 1 ||
        fail "$name: xdotool could not click"
    else
      # shellcheck disable=SC2086
      xdotool key $open || fail "$name: xdotool key $open failed"
    fi
    if ! line '^child'; then
      fail "$name: no child window opened ($(tr '\n' ' ' <"$work/out"))"
    else
      xdotool key "$key"
      line '^focus after' || fail "$name: the dialog was not active again ($(tr '\n' ' ' <"$work/out"))"
    fi
    xdotool key Escape
  fi
  gone "$name" "$pid"
  wait "$pid" 2>/dev/null || fail "$name: qh-dialogs ended with $?"
  grep -qx "focus after $want" <(tr -d '\r' <"$work/out") || fail "$name: $(tr '\r\n' '  ' <"$work/out")"
}
# A click on a page's tab after the arrow keys changed pages from the tabs shows that page.
c="page tabs, arrows then a click"
start "$c" "$work/out" "$work/app/qh-dialogs.exe" options "$options" 0
pid=$started
if line '^window'; then
  xdotool key Right Right
  # shellcheck disable=SC2046
  xdotool mousemove $(tr -d '\r' <"$work/out" | awk '/^tab 1 / { print $3, $4 }') click 1
  sleep 0.5
  xdotool key Escape
else
  fail "$c: the dialog did not open ($(tr '\n' ' ' <"$work/out"))"
fi
gone "$c" "$pid"
wait "$pid" 2>/dev/null || fail "$c: qh-dialogs ended with $?"
grep -qx 'page 1' <(tr -d '\r' <"$work/out") || fail "$c: $(tr '\r\n' '  ' <"$work/out")"

child "focus back after the entry dialog (Add)" Add mouse Escape Big
child "focus back after the entry dialog (double click)" Exceptions mouse Escape Exceptions
child "focus back after the file dialog" Add2 mouse Escape Big
child "focus back after the question" Sub mouse n Big
# The keyboard alone: Tab from the page tabs to the list, the check box, Add (Remove), Space.
child "focus back after the entry dialog, from the keyboard" Add "Tab Tab Tab space" Escape Add
# Enter on the focused Add opens the entry dialog, as Space does, instead of closing the options
# dialog with OK (the default button).
child "Tab to Add, Enter opens the entry dialog" Add "Tab Tab Tab Return" Escape Add
child "focus back after the question, from the keyboard" Sub "Tab Tab Tab Tab space" n Sub

# The Windows host, installed in one folder as docs/windows.md lays it out.
mkdir -p "$work/host"
for f in "${installed[@]}"; do cp "$out/bin/$f" "$work/host/"; done
printf 'program Demo;\r\nbegin\r\nend.\r\n' >"$work/Demo.dpr"
host=("$work/host/quillhook-host.exe" --package 5 --root "$(winpath "$work/root")" options
      --project "$(winpath "$work/Demo.dpr")")

# host_options CASE [--click NAME]... -- TITLE ACTION [-- TITLE ACTION]...: runs the host's
# options command with the clicks, does each ACTION (xdotool words) in the window TITLE, and
# leaves the report in $report, the exit status in $status.
host_options() {
  local name=$1 pid clicks=() step=()
  shift
  while [ "$1" != -- ]; do clicks+=("$1"); shift; done
  shift
  start "$name" "$work/report" "${host[@]}" "${clicks[@]}"
  pid=$started
  while [ $# -gt 0 ]; do
    step=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do step+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    act "$name" "${step[@]}" || break
  done
  gone "$name" "$pid"
  status=0
  wait "$pid" || status=$?
  report=$(tr -d '\r' <"$work/report")
}

# reported CASE LINE...: the report holds each LINE.
reported() {
  local name=$1 line
  shift
  for line in "$@"; do
    grep -Fxq -- "$line" <<<"$report" || fail "$name: no line \"$line\" in this report:
$report"
  done
}

# Registers once, so that DefProj.dof holds what Register adds before the dialog cases.
"$wine" "${host[@]}" --press cancel >/dev/null 2>&1 </dev/null || true
defaults="$work/root/Bin/DefProj.dof"
[ -f "$defaults" ] || fail "host: no $defaults after a run"
cp "$defaults" "$work/defaults.before"
unchanged=("  option set unchanged" "  default project options unchanged")

c="host options, Esc"
host_options "$c" -- "$options_title" key Escape
[ "$status" = 1 ] || fail "$c: exit status $status, not 1"
reported "$c" "options dialog closed with Cancel" "${unchanged[@]}" "  project source not marked modified"
cmp -s "$defaults" "$work/defaults.before" || fail "$c: DefProj.dof changed"

c="host options, Alt+C"
host_options "$c" -- "$options_title" key alt+c
[ "$status" = 1 ] || fail "$c: exit status $status, not 1"
reported "$c" "options dialog closed with Cancel" "${unchanged[@]}"

c="host options, Enter"
host_options "$c" -- "$options_title" key Return
[ "$status" = 0 ] || fail "$c: exit status $status, not 0
$report"
reported "$c" "options dialog closed with OK" "${unchanged[@]}" "  project source marked modified"

# The entry dialog, as the options dialog opens it for Add; a person types and leaves.
c="host entry dialog, Esc"
host_options "$c" --click Add -- "$entry_title" type EHostEntry -- "$entry_title" key Escape \
  -- "$options_title" key Return
[ "$status" = 0 ] || fail "$c: exit status $status, not 0"
reported "$c" "options dialog closed with OK" "${unchanged[@]}"

c="host entry dialog, Enter"
host_options "$c" --click Add -- "$entry_title" type EHostEntry -- "$entry_title" key Return \
  -- "$options_title" key Return
[ "$status" = 0 ] || fail "$c: exit status $status, not 0"
reported "$c" "options dialog closed with OK" "  option set committed:" "  default project options unchanged"
grep -Eq '^ +\+T[0-9]+=EHostEntry$' <<<"$report" || fail "$c: EHostEntry not committed:
$report"

# The DLL page's add button opens the file dialog, whose title the focus check reads; Esc
# there adds nothing.
c="host file dialog, Esc"
host_options "$c" --click Add2 -- "Open DLL" key Escape -- "$options_title" key Return
[ "$status" = 0 ] || fail "$c: exit status $status, not 0"
reported "$c" "options dialog closed with OK" "${unchanged[@]}"

# "Default" checked: OK writes the option set into DefProj.dof, after the host's own lines.
report=$("$wine" "${host[@]}" --click Default --click SaveAll --press ok </dev/null 2>&1 | tr -d '\r') || true
reported "host options, Default" "  default project options written:"
grep -q '^\[Compiler\]' "$defaults" || fail "host options, Default: DefProj.dof lost the host's lines"

# The options command shows the dialog of the package actually loaded: a --package-file of
# build 4 takes qhoptionscaller4.dll whatever --package says (qhoptionscaller5.dll would bring
# Quillhook5.dll into the process, and OK would commit into that package's option set), and a
# package file of another name is refused.
mkdir -p "$work/packages"
cp "$out/bin/Quillhook4.dll" "$out/bin/libqhplatform.dll" "$out/bin/libqhforms.dll" "$out/bin/libqhtoolintf.dll" \
  "$work/packages/"
cp "$out/bin/qhoptionscaller4.dll" "$work/host/"
cp "$out/bin/Quillhook4.dll" "$work/packages/Renamed.dll"
package_file() {
  "$wine" "$work/host/quillhook-host.exe" --package 5 --package-file "$(winpath "$work/packages/$1")" \
    --root "$(winpath "$work/root")" options --click SaveAll --press ok </dev/null 2>&1 | tr -d '\r'
}
c="host options, --package-file of build 4"
status=0
report=$(package_file Quillhook4.dll) || status=$?
[ "$status" = 0 ] || fail "$c: exit status $status, not 0
$report"
grep -Eq '^ +\+Save All=1$' <<<"$report" || fail "$c: the loaded package's option set did not get the click:
$report"
c="host options, --package-file of another name"
status=0
report=$(package_file Renamed.dll) || status=$?
[ "$status" = 3 ] || fail "$c: exit status $status, not 3"
grep -q 'Renamed.dll: the options command needs a package file named Quillhook5.dll' <<<"$report" ||
  fail "$c: no error naming the file:
$report"

# quillhook.exe options edit FILE: the options dialog as a Win32 window. Esc leaves FILE byte for
# byte (exit 1); Enter saves the option set into it beside its other section (exit 0); no
# display and a FILE that cannot be read are said so, with exit 1, and no window.
printf '[Compiler]\r\nD=1\r\n' >"$work/Edit.dof"
cp "$work/Edit.dof" "$work/Edit.before"
edit=("$work/host/quillhook.exe" options edit "$(winpath "$work/Edit.dof")")
# edit_with CASE KEY: quillhook.exe options edit on the file, KEY pressed in its window; the
# exit status in $status, the output in $report.
edit_with() {
  local pid
  start "$1" "$work/report" "${edit[@]}"
  pid=$started
  act "$1" "$options_title" key "$2" || true
  gone "$1" "$pid"
  status=0
  wait "$pid" || status=$?
  report=$(tr -d '\r' <"$work/report")
}

c="options edit, Esc"
edit_with "$c" Escape
[ "$status" = 1 ] || fail "$c: exit status $status, not 1: $report"
grep -q '^cancelled' <<<"$report" || fail "$c: no 'cancelled' in $report"
cmp -s "$work/Edit.dof" "$work/Edit.before" || fail "$c: the file changed"

c="options edit, Enter"
edit_with "$c" Return
[ "$status" = 0 ] || fail "$c: exit status $status, not 0: $report"
grep -q '^\[Errantscribe\]' "$work/Edit.dof" || fail "$c: no [Errantscribe] section saved"
head -c "$(wc -c <"$work/Edit.before")" "$work/Edit.dof" | cmp -s - "$work/Edit.before" ||
  fail "$c: the [Compiler] section changed"

# Without a display Wine makes no window and gives no reason: said so, exit 1, FILE untouched.
c="options edit, no display"
cp "$work/Edit.dof" "$work/Edit.before"
status=0
report=$(env -u DISPLAY "$wine" "${edit[@]}" </dev/null 2>&1 | tr -d '\r') || status=$?
[ "$status" = 1 ] || fail "$c: exit status $status, not 1: $report"
[ "$report" = "quillhook: options edit: no display to show the dialog on (Windows made no window for OptionsForm and gave no reason)" ] ||
  fail "$c: $report"
cmp -s "$work/Edit.dof" "$work/Edit.before" || fail "$c: the file changed"

c="options edit, a folder for FILE"
status=0
report=$("$wine" "$work/host/quillhook.exe" options edit "$(winpath "$work")" </dev/null 2>&1 | tr -d '\r') || status=$?
[ "$status" = 1 ] && [ -n "$report" ] || fail "$c: exit status $status, not 1 with a message: $report"

wine_finish "dialog"
