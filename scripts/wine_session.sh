# What every Wine test of the Windows builds shares, sourced by them: the skip and failure
# helpers (test_checks.sh), and a session in a fresh Wine prefix under a temporary folder that
# goes away with its server at the end, also when the test is interrupted. Run as a program,
# `bash wine_session.sh template PREFIX` makes the initialised prefix those sessions copy
# (wine_template below; the test wine_prefix_template runs it once per test run).
#
#   wine_require FILE...       fails unless Wine and each FILE are there; with QH_ALLOW_SKIP=1
#                              in the environment it skips instead (exit 77, which ctest
#                              reports as skipped)
#   wine_session               makes $work and the prefix (initialised, no display: Wine opens
#                              no window on the caller's X server); wine_cleanup_hook runs at
#                              the end. With QH_WINE_TEMPLATE set (ctest sets it), the prefix
#                              is a copy of that initialised prefix (wine_template makes it
#                              once per test run), otherwise wineboot makes it
#   fail TEXT, wine_finish     counts a failure; ends with 1 when any was counted
#   wine_restart               restarts the prefix's server, so that registry settings of the
#                              display take effect in the session that starts next
#   wine_stop                  stops the prefix's server and every program of the session
#   winpath PATH               the Windows path of a Linux path (Z:\...)

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo wineserver)
# shellcheck source=test_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/test_checks.sh"

wine_require() {
  local f
  for f in "$@"; do
    [ -f "$f" ] || skip "$f is missing (the win64 build makes it: ./run build)"
  done
  [ -x "$wine" ] || skip "$wine is missing (Debian package wine64)"
}

wine_cleanup_hook() { :; }

wine_session() {
  work=$(mktemp -d)
  export WINEPREFIX="$work/prefix"
  wine_environment
  trap wine_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  if [ -n "${QH_WINE_TEMPLATE:-}" ]; then
    # A copy starts as fresh as a new prefix, for a fifth of wineboot's processor time. Its
    # files name no absolute path of the template (the drive links are relative or /), and the
    # copy, another folder, has a Wine server of its own.
    [ -f "$QH_WINE_TEMPLATE/system.reg" ] ||
      { echo "FAIL: $QH_WINE_TEMPLATE is no Wine prefix (the test wine_prefix_template makes it)"; exit 1; }
    cp -a "$QH_WINE_TEMPLATE" "$WINEPREFIX"
    # Debian's Wine keeps its servers' sockets in a /tmp folder named in the prefix's file
    # "wineserver", one subfolder per prefix by device and inode. Copies would share the folder,
    # and a copy made just after another test's prefix was removed can get that prefix's inode
    # and meet its server's leftovers; without the file, each copy is given a folder of its own.
    rm -f "$WINEPREFIX/wineserver"
  else
    wine_boot
  fi
  # wineboot's own server may still be running; the session's starts once it is gone.
  wine_restart
}

# wine_environment: quiet Wine, no Mono or Gecko installers, no menu entries or file
# associations in the user's home, and no display.
wine_environment() {
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
}

# wine_boot: initialises $WINEPREFIX.
wine_boot() { "$wine" wineboot -i >/dev/null 2>&1; }

# wine_server_start: one server for the whole session. Left to itself, Debian's Wine stops its
# server as soon as the last program ends, and each program of a test would start a whole Wine
# session again (about 1.5 s of processor time each). The session's own background programs
# (services, the desktop) then live as long as the server: they are started here, with nothing
# of the caller's open, so that no later `wine PROGRAM | ...` waits on them for its end of file.
wine_server_start() {
  "$wineserver" -p
  "$wine" cmd /c exit 0 </dev/null >/dev/null 2>&1
}

wine_stop() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}

wine_restart() {
  wine_stop
  wine_server_start
}

wine_cleanup() {
  wine_stop
  wine_cleanup_hook
  rm -rf "$work"
}

winpath() { echo "Z:$(tr / '\\' <<<"$1")"; }

# wine_finish WHAT: the end of a test.
wine_finish() {
  if [ "$failures" -gt 0 ]; then
    echo "$failures $1 check(s) failed"
    exit 1
  fi
  echo "all $1 checks passed"
}

# wine_template PREFIX: makes the initialised Wine prefix that the Wine tests of one test run
# copy (QH_WINE_TEMPLATE), so that wineboot runs once per run instead of once per test. The
# prefix is made anew each time: a prefix of an earlier run may come from another Wine.
wine_template() {
  local template=$1
  wine_require
  wine_environment
  # Built beside and moved into place, so that no test copies a half-made prefix.
  export WINEPREFIX="$template.new"
  rm -rf "$WINEPREFIX" "$template"
  trap 'wine_stop; rm -rf "$WINEPREFIX"' EXIT
  # Its server stopped, so that the registry files are written out before a test copies them.
  wine_boot
  wine_stop
  [ -f "$WINEPREFIX/system.reg" ] || { echo "FAIL: wineboot made no prefix in $WINEPREFIX"; exit 1; }
  mv "$WINEPREFIX" "$template"
  echo "Wine prefix for this test run: $template"
}

# Run as a program rather than sourced.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  if [ "$#" -ne 2 ] || [ "$1" != template ]; then
    echo "usage: bash wine_session.sh template PREFIX" >&2
    exit 2
  fi
  wine_template "$2"
fi
