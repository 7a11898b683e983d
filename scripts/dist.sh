#!/usr/bin/env bash
# The release archives, from the Windows builds: dist/quillhook-VERSION-win64.zip (x86_64, from
# build/win64) and dist/quillhook-VERSION-win32.zip (i686, from build/win32), each one folder
# quillhook-VERSION-ARCH/ with what a Windows user copies, and dist/SHA256SUMS beside them.
# VERSION is the project's one version number, project(quillhook VERSION ...) in CMakeLists.txt.
#
# Every program and DLL of an archive is checked for what it imports: each DLL that is not part
# of Windows must be in the archive too, or the script fails and names it.
#
#   scripts/dist.sh [OUT_DIR]                   both archives and SHA256SUMS (default OUT_DIR: dist)
#   source scripts/dist.sh; dist_archive ARCH OUTPUT_DIR OUT_DIR
#                                               one archive from a build's output folder (its bin/);
#                                               prints the archive's path (the archive test uses it)
set -euo pipefail

dist_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What an archive holds, from the build's bin/ folder, beside README.txt.
dist_files=(
  quillhook.exe libpath.exe
  Quillhook5.dll Quillhook4.dll Quillhook3.dll
  libqhplatform.dll libqhforms.dll libqhtoolintf.dll
  quillhook-host.exe qhoptionscaller5.dll qhoptionscaller4.dll qhoptionscaller3.dll
)

# Windows' own DLLs, which every Windows has (compared without case).
dist_windows_dlls=" kernel32.dll user32.dll gdi32.dll advapi32.dll comctl32.dll comdlg32.dll msvcrt.dll shell32.dll ole32.dll "

dist_version() {
  sed -n 's/^project(quillhook VERSION \([0-9.]*\).*/\1/p' "$dist_root/CMakeLists.txt"
}

# dist_check_imports FOLDER OBJDUMP: every DLL a file in FOLDER imports is Windows' own or in FOLDER.
dist_check_imports() {
  local folder=$1 objdump=$2 file dll missing=0
  for file in "$folder"/*.exe "$folder"/*.dll; do
    while read -r dll; do
      [[ "$dist_windows_dlls" == *" ${dll,,} "* ]] && continue
      if [ ! -f "$folder/$dll" ]; then
        echo "dist: $(basename "$file") imports $dll, which is neither Windows' own nor in the archive" >&2
        missing=1
      fi
    done < <("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p')
  done
  return "$missing"
}

# dist_readme ARCH VERSION: the README.txt of that archive on standard output, naming its own
# folder (quillhook-VERSION-ARCH); plain text with CR LF line ends, for Notepad.
dist_readme() {
  sed -e "s/@VERSION@/$2/g" -e "s/@ARCH@/$1/g" -e 's/$/\r/' "$dist_root/scripts/windows_readme.txt"
}

# dist_archive ARCH OUTPUT_DIR OUT_DIR: OUT_DIR/quillhook-VERSION-ARCH.zip from OUTPUT_DIR/bin.
dist_archive() {
  local arch=$1 output=$2 out=$3 version name stage f objdump
  version=$(dist_version)
  [ -n "$version" ] || { echo "dist: no project(quillhook VERSION ...) in CMakeLists.txt" >&2; return 1; }
  case "$arch" in
    win64) objdump=x86_64-w64-mingw32-objdump ;;
    win32) objdump=i686-w64-mingw32-objdump ;;
    *) echo "dist: no such architecture: $arch" >&2; return 1 ;;
  esac
  name=quillhook-$version-$arch
  mkdir -p "$out"
  out=$(cd "$out" && pwd)
  stage=$(mktemp -d)
  mkdir "$stage/$name"
  for f in "${dist_files[@]}"; do
    [ -f "$output/bin/$f" ] || { echo "dist: $output/bin/$f is missing (the $arch build makes it)" >&2; rm -rf "$stage"; return 1; }
    cp "$output/bin/$f" "$stage/$name/"
  done
  dist_readme "$arch" "$version" >"$stage/$name/README.txt"
  if ! dist_check_imports "$stage/$name" "$objdump"; then rm -rf "$stage"; return 1; fi
  rm -f "$out/$name.zip"
  (cd "$stage" && cmake -E tar cf "$out/$name.zip" --format=zip "$name")
  rm -rf "$stage"
  echo "$out/$name.zip"
}

dist_main() {
  local out=${1:-$dist_root/dist} arch archives=()
  for arch in win64 win32; do archives+=("$(dist_archive "$arch" "$dist_root/build/$arch" "$out")"); done
  (cd "$out" && sha256sum "${archives[@]##*/}" >SHA256SUMS)
  printf '%s\n' "${archives[@]}" "$out/SHA256SUMS"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then dist_main "$@"; fi
