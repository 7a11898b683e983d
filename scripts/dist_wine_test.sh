#!/usr/bin/env bash
# The x86_64 release archive as a Windows user gets it: made from WIN64_OUTPUT_DIR by the script
# ./run dist uses, then unpacked into a fresh Wine prefix under C:\Program Files\ and run from
# there by the Wine loop test (examples/wine/wine_loop_test.sh with the archive).
# Usage: dist_wine_test.sh WIN64_OUTPUT_DIR DWARF2MAP
set -euo pipefail
out=$1
dwarf2map=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=dist.sh
source "$here/dist.sh"
archives=$(mktemp -d)
trap 'rm -rf "$archives"' EXIT
zip=$(dist_archive win64 "$out" "$archives")
bash "$here/../examples/wine/wine_loop_test.sh" "$out" "$dwarf2map" "$zip"
