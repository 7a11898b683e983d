# Sourced by the Wine tests. Checks that the files of the Windows build they name exist and that
# Wine is installed (exit 77, skipped, when not), then starts a fresh prefix in a temporary
# folder $work, removed with the prefix's server stopped when the test ends. Sets $wine.
# Usage: source scripts/wine_prefix.sh FILE...
for needed in "$@"; do
  if [ ! -f "$needed" ]; then
    echo "skipped: $needed is missing (the win64 build makes it: ./run build)"
    exit 77
  fi
done
wine=/usr/lib/wine/wine64
if [ ! -x "$wine" ]; then
  echo "skipped: $wine is missing (Debian package wine64)"
  exit 77
fi
wineserver=/usr/lib/wine/wineserver64
[ -x "$wineserver" ] || wineserver=$(command -v wineserver)

work=$(mktemp -d)
# No Mono or Gecko installers, and no menu entries or file associations in the user's home.
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  "$wineserver" -k 2>/dev/null || true
  "$wineserver" -w 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
"$wine" wineboot -i >/dev/null 2>&1
