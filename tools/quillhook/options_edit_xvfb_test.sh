#!/bin/sh
# `quillhook options edit FILE` in a real X server (Xvfb): the window opens, Esc leaves FILE
# byte for byte, Enter saves the option set into it beside its other sections.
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

# Runs the dialog on FILE, presses KEY in it once it is shown, and prints the exit status.
cat >"$work/press.sh" <<'INNER'
set -u
"$1" options edit "$2" >"$2.out" 2>&1 &
pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Errantscribe Options$' | head -n 1)
if [ -z "$window" ]; then kill "$pid"; echo "no window"; exit 0; fi
xdotool windowfocus --sync "$window"
xdotool key "$3"
status=0
wait "$pid" || status=$?
echo "$status"
INNER

# An X server of our own, on a display number it picks itself (-displayfd), so that tests
# running at the same time never race for one; without key repeat (-r), so that a key held
# on a loaded machine reaches nothing after its case.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -r 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "FAIL: Xvfb did not start"; exit 1; }
display=":$(cat "$work/display")"

press() { # key -> exit status of quillhook
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY DISPLAY="$display" timeout 60 sh "$work/press.sh" "$quillhook" "$work/Project.dof" "$1"
}

status=$(press Escape)
[ "$status" = 1 ] && grep -q '^cancelled' "$work/Project.dof.out" ||
  { echo "FAIL: Esc: exit status $status, expected 1 and 'cancelled'"; cat "$work/Project.dof.out"; exit 1; }
cmp -s "$work/before.dof" "$work/Project.dof" || { echo "FAIL: Esc changed the file"; exit 1; }

status=$(press Return)
[ "$status" = 0 ] || { echo "FAIL: Enter: exit status $status, expected 0"; cat "$work/Project.dof.out"; exit 1; }
grep -q '^\[Errantscribe\]' "$work/Project.dof" || { echo "FAIL: Enter saved no [Errantscribe] section"; exit 1; }
head -c "$(wc -c <"$work/before.dof")" "$work/Project.dof" | cmp -s - "$work/before.dof" || { echo "FAIL: Enter changed the other section"; exit 1; }
echo "PASS: Esc left the file as it was, Enter saved the option set"
