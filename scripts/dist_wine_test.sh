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

# Each archive's README.txt names the folder it is in (quillhook-VERSION-ARCH), never the other
# archive's; the win64 archive's is checked as unpacked, the win32 one's as dist.sh writes it.
version=$(dist_version)
(cd "$archives" && cmake -E tar xf "$zip")
unpacked="$archives/quillhook-$version-win64/README.txt"
[ -f "$unpacked" ] || { echo "dist_wine_test: the archive has no quillhook-$version-win64/README.txt" >&2; exit 1; }
for arch in win64 win32; do
  other=win32
  [ "$arch" = win64 ] || other=win64
  readme=$archives/README-$arch.txt
  if [ "$arch" = win64 ]; then cp "$unpacked" "$readme"; else dist_readme win32 "$version" >"$readme"; fi
  if ! grep -q "quillhook-$version-$arch\\\\" "$readme"; then
    echo "dist_wine_test: the $arch archive's README.txt does not name its folder quillhook-$version-$arch" >&2
    exit 1
  fi
  if grep -n -- "-$other" "$readme" >&2; then
    echo "dist_wine_test: the $arch archive's README.txt names the $other folder (above)" >&2
    exit 1
  fi
done
bash "$here/../examples/wine/wine_loop_test.sh" "$out" "$dwarf2map" "$zip"
