#!/usr/bin/env bash
# Makes the initialised Wine prefix that the Wine tests of one test run copy (QH_WINE_TEMPLATE,
# scripts/wine_session.sh), so that wineboot runs once per run instead of once per test. The
# prefix is made anew each time: a prefix of an earlier run may come from another Wine.
# Usage: wine_template.sh PREFIX
set -euo pipefail
template=$1
# shellcheck source=wine_session.sh
source "$(dirname "$0")/wine_session.sh"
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
