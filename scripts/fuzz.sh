#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for SECONDS each (default 60): those named in
# fuzz_targets.txt beside bin/, which the build writes; a target named there but not built is
# an error. Seeds are the files of testdata/ beside the target's source (for the line-table
# targets, inputs made from linetable/testdata) and of testdata/NAME/ there, which keeps the
# small inputs that earlier runs found to widen coverage. Crash inputs go to artifacts/ beside bin/. Exits non-zero when any target
# found a fault. QH_FUZZ_BIN names another bin folder (a developer's own fuzz build);
# QH_FUZZ_ONLY names the targets to run (blank-separated; default all); QH_FUZZ_CORPUS names a
# folder that keeps each target's corpus between runs (long runs in rounds; default a
# temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
case $seconds in
  ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
bin=${QH_FUZZ_BIN:-build/fuzz/bin}
artifacts=$bin/../artifacts
[ -d "$bin" ] || { echo "fuzz.sh: $bin not found; build the fuzz preset first (./run fuzz)" >&2; exit 2; }
list=$bin/../fuzz_targets.txt
[ -f "$list" ] || { echo "fuzz.sh: $list not found; build the fuzz preset first (./run fuzz)" >&2; exit 2; }
mkdir -p "$artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Seeds of the line-table targets: their inputs carry a leading mode byte.
seed_linetable() { # target corpus
  local data=linetable/testdata
  case $1 in
    map_reader_fuzz)
      { printf '\000'; cat "$data/small.map"; } >"$2/small-v5"
      { printf '\001'; cat "$data/small.map"; } >"$2/small-v3" ;;
    table_reader_fuzz)
      # The records of the reference table, without the executable's 2 bytes, the leading
      # filler and the trailer; mode 1 puts those back around them.
      local size
      size=$(wc -c <"$data/small_tabled.exe")
      { printf '\001'; tail -c +$((2 + 84992 + 1)) "$data/small_tabled.exe" | head -c $((size - 2 - 84992 - 8)); } >"$2/small-records"
      { printf '\000'; tail -c 64 "$data/small_tabled.exe"; } >"$2/small-tail" ;;
  esac
}

status=0
while read -r name; do
  [ -n "$name" ] || continue
  if [ -n "${QH_FUZZ_ONLY:-}" ] && [[ " $QH_FUZZ_ONLY " != *" $name "* ]]; then
    continue
  fi
  target=$bin/$name
  [ -x "$target" ] || { echo "fuzz.sh: $target was not built" >&2; exit 2; }
  corpus="${QH_FUZZ_CORPUS:-$work}/$name"
  mkdir -p "$corpus"
  source=$(find . -path ./build -prune -o -name "$name.cpp" -print | head -n 1)
  [ -n "$source" ] || { echo "fuzz.sh: no source $name.cpp for $name" >&2; exit 2; }
  seeds=$(dirname "$source")/testdata
  if [ "$name" = map_reader_fuzz ] || [ "$name" = table_reader_fuzz ]; then
    seed_linetable "$name" "$corpus"
  elif [ -d "$seeds" ]; then
    find "$seeds" -maxdepth 1 -type f -size -64k -exec cp {} "$corpus/" \;
  fi
  # Inputs earlier runs found that widen coverage, kept per target.
  [ -d "$seeds/$name" ] && cp "$seeds/$name"/* "$corpus/"
  if [ -z "$(ls -A "$corpus")" ]; then
    echo "fuzz.sh: no seeds for $name (testdata/ beside $source)" >&2
    exit 2
  fi
  echo "fuzz.sh: $name for ${seconds}s"
  if ! "$target" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
      -artifact_prefix="$artifacts/$name-" "$corpus" >"$work/$name.log" 2>&1; then
    status=1
    echo "fuzz.sh: $name FOUND A FAULT; input in $artifacts/, log follows" >&2
    tail -n 60 "$work/$name.log" >&2
  else
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$work/$name.log" | sed "s/^/  /"
  fi
done <"$list"
exit "$status"
