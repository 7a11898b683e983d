#!/bin/sh
# `quillhook options edit FILE` in a real X server (Xvfb): the window opens, Esc leaves FILE
# byte for byte, Enter saves the option set into it beside its other sections, Enter on the
# focused Add button opens the entry dialog instead. Without a display to show the dialog on
# (none named, no X server at DISPLAY, a platform Qt does not have) it says so, exit 1, FILE
# untouched: Qt would otherwise end the process (abort, exit 134).
# Usage: options_edit_xvfb_test.sh QUILLHOOK
set -eu
quillhook=$1
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (./run installs it)"; exit 1; }
done
work=$(mktemp -d)
xvfb=
cleanup() {
  [ -z "$xvfb" ] || { kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
printf '[Compiler]\r\nD=1\r\n' >"$work/Project.dof"
cp "$work/Project.dof" "$work/before.dof"

# Runs the dialog on FILE, then for each TITLE KEYS pair waits for the window TITLE, presses KEYS
# in it and, for a window other than the options dialog, waits until it is gone; prints the
# exit status.
cat >"$work/press.sh" <<'INNER'
set -u
"$1" options edit "$2" >"$2.out" 2>&1 &
pid=$!
shift 2
while [ $# -ge 2 ]; do
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
  if [ -z "$window" ]; then kill "$pid" 2>/dev/null; wait "$pid"; echo "no window \"$1\""; exit 0; fi
  xdotool windowfocus --sync "$window"
  # shellcheck disable=SC2086
  xdotool key $2
  if [ "$1" != "Errantscribe Options" ]; then
    for _ in $(seq 1 100); do xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || break; sleep 0.1; done
  fi
  shift 2
done
status=0
wait "$pid" || status=$?
echo "$status"
INNER

# An X server of our own, on a display number it picks itself (-displayfd), so that tests
# running at the same time never race for one; without key repeat (-r), so that a key held
# on a loaded machine reaches nothing after its case.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -r 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 300); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
display=":$(cat "$work/display")"

options="Errantscribe Options"
entry="Exception Type and Message"
press() { # TITLE KEYS... -> exit status of quillhook
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" timeout 60 sh "$work/press.sh" "$quillhook" "$work/Project.dof" "$@"
}
unchanged() { # CASE
  cmp -s "$work/before.dof" "$work/Project.dof" || { echo "FAIL: $1 changed the file"; exit 1; }
}

status=$(press "$options" Escape)
[ "$status" = 1 ] && grep -q '^cancelled' "$work/Project.dof.out" ||
  { echo "FAIL: Esc: exit status $status, expected 1 and 'cancelled'"; cat "$work/Project.dof.out"; exit 1; }
unchanged Esc

# From the page tabs, where the focus starts: the list, the check box, Add.
status=$(press "$options" "Tab Tab Tab Return" "$entry" Escape "$options" Escape)
[ "$status" = 1 ] && grep -q '^cancelled' "$work/Project.dof.out" ||
  { echo "FAIL: Enter on Add: exit status $status, expected the entry dialog, then 1 by Esc"; cat "$work/Project.dof.out"; exit 1; }
unchanged "Enter on Add"

# No display to show the dialog on: CASE, the settings, what the message starts with.
no_display() {
  case_name=$1 settings=$2 expected=$3
  status=0
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM $settings timeout 60 "$quillhook" options edit "$work/Project.dof" \
    >"$work/out" 2>&1 || status=$?
  [ "$status" = 1 ] && [ "$(wc -l <"$work/out")" = 1 ] && [ "$(cut -c "1-${#expected}" "$work/out")" = "$expected" ] ||
    { echo "FAIL: $case_name: exit status $status, expected 1 and one line starting \"$expected\":"; cat "$work/out"; exit 1; }
  unchanged "$case_name"
}
no_display "no display named" "" \
  "quillhook: options edit: no display to show the dialog on (DISPLAY is not set)"
# A display number no X server of this machine has.
free=1000
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done
no_display "no X server at DISPLAY" "DISPLAY=:$free" \
  "quillhook: options edit: no display to show the dialog on (DISPLAY=:$free; Qt: could not connect to display :$free"
no_display "a platform Qt does not have" "QT_QPA_PLATFORM=nowhere" \
  "quillhook: options edit: no display to show the dialog on (QT_QPA_PLATFORM=nowhere; Qt: Could not find the Qt platform plugin \"nowhere\""

status=$(press "$options" Return)
[ "$status" = 0 ] || { echo "FAIL: Enter: exit status $status, expected 0"; cat "$work/Project.dof.out"; exit 1; }
grep -q '^\[Errantscribe\]' "$work/Project.dof" || { echo "FAIL: Enter saved no [Errantscribe] section"; exit 1; }
head -c "$(wc -c <"$work/before.dof")" "$work/Project.dof" | cmp -s - "$work/before.dof" || { echo "FAIL: Enter changed the other section"; exit 1; }
echo "PASS: Esc left the file as it was, Enter on Add opened the entry dialog, no display was said so, Enter saved the option set"
