#!/bin/sh
# `quillhook options edit FILE` in a real X server (Xvfb): the window opens, Esc leaves FILE
# byte for byte, Enter saves the option set into it beside its other sections.
# Usage: options_edit_xvfb_test.sh QUILLHOOK
set -eu
quillhook=$1
for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (./run installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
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

press() { # key -> exit status of quillhook
  env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY timeout 60 xvfb-run -a sh "$work/press.sh" "$quillhook" "$work/Project.dof" "$1"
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
