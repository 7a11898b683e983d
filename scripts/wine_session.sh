# What every Wine test of the Windows builds shares, sourced by them: the skip and failure
# helpers, and a session in a fresh Wine prefix under a temporary folder that goes away with
# its server at the end, also when the test is interrupted.
#
#   wine_require FILE...       fails unless Wine and each FILE are there; with QH_ALLOW_SKIP=1
#                              in the environment it skips instead (exit 77, which ctest
#                              reports as skipped)
#   wine_session               makes $work and the prefix (initialised, no display: Wine opens
#                              no window on the caller's X server); wine_cleanup_hook runs at
#                              the end
#   fail TEXT, wine_finish     counts a failure; ends with 1 when any was counted
#   wine_restart               stops the prefix's server, so that registry settings of the
#                              display take effect in the session that starts next
#   winpath PATH               the Windows path of a Linux path (Z:\...)

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver || echo wineserver)
failures=0

# A missing piece fails the test: a test that cannot run has not passed. A person who knows
# what is missing may let it skip with QH_ALLOW_SKIP=1 (./run and CI never set it).
skip() {
  if [ "${QH_ALLOW_SKIP:-0}" = 1 ]; then
    echo "skipped: $*"
    exit 77
  fi
  echo "FAIL: $* (QH_ALLOW_SKIP=1 lets it skip instead)"
  exit 1
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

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
  # No Mono or Gecko installers, no menu entries or file associations in the user's home.
  export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  trap wine_cleanup EXIT
  trap 'exit 1' INT TERM HUP
  "$wine" wineboot -i >/dev/null 2>&1
}

wine_restart() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
}

wine_cleanup() {
  wine_restart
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
