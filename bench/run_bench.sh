#!/usr/bin/env bash
# Benchmark of the line-table builder and its readers, each figure against its floor program:
# the least work any program must do for the same job. Write side (bench/paired.sh: ours and
# the floor alternated, median ratio with the pairs' spread, met or NOT met):
#   quillhook append, 160 MB map   vs qh-bench-floor (reads the map, writes the table's bytes)  aim <= 1.2
#     and vs the strictest floor (extends the file over the table's zero runs)                  aim <= 2
#   quillhook append, 2.5 MB map   vs qh-bench-floor                                            aim <= 1.2
#   quillhook --help               vs qh-bench-bare (a bare C program)                          aim <= 1.5
# and, in separate runs under GNU time, the peak memory of append and of verify on the large
# map against the map's size plus 10%.
# Then the read side: the map scan alone (MB/s of map, goal 1 GB/s), lookups on the appended
# table (goal at most 1 us per address after loading), `quillhook symbolize` on a log of a
# million lines, and lookup of one address and symbolize of a 100-line log on the bench table.
# QH_BENCH_PART=read runs only the read side: the table is appended once, untimed, and the
# figures of qh-bench-scan, symbolize and the small lookup and symbolize follow.
# Uses the release build in build/bin (./run bench builds it first) and GNU time for memory.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/.." && pwd)}
BIN=${QH_BIN:-$ROOT/build/bin}
MEGABYTES=${QH_BENCH_MB:-160}
RUNS=${QH_BENCH_RUNS:-11}
SMALL_PAIRED_RUNS=${QH_BENCH_SMALL_PAIRED_RUNS:-31}
PART=${QH_BENCH_PART:-all}
case "$PART" in all|read) ;; *) echo "run_bench: QH_BENCH_PART must be all or read, not $PART" >&2; exit 1 ;; esac
GNU_TIME=/usr/bin/time

for tool in quillhook qh-gen-map qh-bench-floor qh-bench-bare qh-bench-scan; do
  [ -x "$BIN/$tool" ] || { echo "run_bench: $BIN/$tool is missing; run ./run build first" >&2; exit 1; }
done
[ -x "$GNU_TIME" ] || { echo "run_bench: $GNU_TIME is missing (Debian package time)" >&2; exit 1; }

# shellcheck source=bench/paired.sh
source "$ROOT/bench/paired.sh"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/qh-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT

# Bench.exe: 2 MB of bytes that do not end with the magic; its map lies beside it.
"$BIN/qh-gen-map" "$WORK/Bench.map" "$MEGABYTES"
head -c 2000000 /dev/zero | tr '\0' '\220' > "$WORK/Bench.orig"
MAP_BYTES=$(stat -c %s "$WORK/Bench.map")
EXE_BYTES=$(stat -c %s "$WORK/Bench.orig")

now_ns() { date +%s%N; }
# The figures swing with what else runs: say how busy the machine was.
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

# run_once LABEL COMMAND...: runs on a fresh copy of the executable; prints "seconds kilobytes".
run_once() {
  cp "$WORK/Bench.orig" "$WORK/Bench.exe"
  local start end
  start=$(now_ns)
  "$GNU_TIME" -f %M -o "$WORK/rss" "$@" > "$WORK/out" 2>&1 || {
    echo "run_bench: failed: $*" >&2; cat "$WORK/out" >&2; exit 1; }
  end=$(now_ns)
  echo "$(( (end - start) / 1000 )) $(tail -n 1 "$WORK/rss")"
}

if [ "$PART" = read ]; then
  cp "$WORK/Bench.orig" "$WORK/Bench.exe"
  "$BIN/quillhook" append "$WORK/Bench.exe" | head -n 1
  cp "$WORK/Bench.exe" "$WORK/Tabled.exe"
else
  # The table's size and its zero runs (the leading filler and 40 bytes per delta code: entries
  # after the first of each section), from one untimed append and the modules `dump` lists.
  cp "$WORK/Bench.orig" "$WORK/Bench.exe"
  "$BIN/quillhook" append "$WORK/Bench.exe" | head -n 1
  TABLE_BYTES=$(( $(stat -c %s "$WORK/Bench.exe") - EXE_BYTES ))
  cp "$WORK/Bench.exe" "$WORK/Tabled.exe"
  ZERO_BYTES=$("$BIN/quillhook" dump "$WORK/Tabled.exe" | awk '
    /^module / { for (i = 2; i <= NF; i++) { if ($i ~ /^sections?,$/) s = $(i - 1); if ($i ~ /^entr(y|ies),$/) e = $(i - 1) }; d += e - s }
    END { printf "%d", 84992 + 40 * d }')
  awk -v map="$MAP_BYTES" -v table="$TABLE_BYTES" -v zeros="$ZERO_BYTES" 'BEGIN {
    printf "map %.1f MB, table %.1f MB (%.1f MB of it zero runs)\n", map / 1e6, table / 1e6, zeros / 1e6 }'

  PAIRED_RUNS=$RUNS PAIRED_PREPARE='cp "$WORK/Bench.orig" "$WORK/Bench.exe"' \
    paired "quillhook append, $(awk -v b="$MAP_BYTES" 'BEGIN { printf "%.0f", b / 1e6 }') MB map" 1.2 \
    -- "$BIN/quillhook" append "$WORK/Bench.exe" \
    -- "$BIN/qh-bench-floor" "$WORK/Bench.map" "$WORK/Bench.exe" "$TABLE_BYTES"
  # Against the floor that writes no zero run: what the parse itself costs.
  PAIRED_RUNS=$RUNS PAIRED_PREPARE='cp "$WORK/Bench.orig" "$WORK/Bench.exe"' \
    paired "quillhook append vs the strictest floor (zero runs extended over)" 2 \
    -- "$BIN/quillhook" append "$WORK/Bench.exe" \
    -- "$BIN/qh-bench-floor" "$WORK/Bench.map" "$WORK/Bench.exe" "$TABLE_BYTES" "$ZERO_BYTES"

  "$BIN/qh-gen-map" "$WORK/Small.map" 2.5 > /dev/null
  cp "$WORK/Bench.orig" "$WORK/Small.exe"
  "$BIN/quillhook" append "$WORK/Small.exe" > /dev/null
  SMALL_TABLE=$(( $(stat -c %s "$WORK/Small.exe") - EXE_BYTES ))
  PAIRED_RUNS=$SMALL_PAIRED_RUNS PAIRED_PREPARE='cp "$WORK/Bench.orig" "$WORK/Small.exe"' \
    paired "quillhook append, $(awk -v b="$(stat -c %s "$WORK/Small.map")" 'BEGIN { printf "%.1f", b / 1e6 }') MB map" 1.2 \
    -- "$BIN/quillhook" append "$WORK/Small.exe" \
    -- "$BIN/qh-bench-floor" "$WORK/Small.map" "$WORK/Small.exe" "$SMALL_TABLE"

  PAIRED_RUNS=$SMALL_PAIRED_RUNS paired "quillhook --help (start-up)" 1.5 \
    -- "$BIN/quillhook" --help -- "$BIN/qh-bench-bare"

  # Peak memory, in runs of their own (GNU time's start would weigh on the times above): the
  # append keeps only the records, verify compares a section at a time; neither may need more
  # than the map's size plus 10%.
  peak_vs_map() { # LABEL COMMAND...
    local label=$1 kb
    shift
    "$GNU_TIME" -f %M -o "$WORK/rss" "$@" > "$WORK/out" 2>&1 || {
      echo "run_bench: failed: $*" >&2; cat "$WORK/out" >&2; exit 1; }
    kb=$(tail -n 1 "$WORK/rss")
    awk -v label="$label" -v kb="$kb" -v map="$MAP_BYTES" 'BEGIN {
      peak = kb * 1024; budget = map * 1.10
      printf "%s: peak %.1f MB vs map %.1f MB (+10%% = %.1f MB); aim peak <= map+10%%: %s\n",
        label, peak / 1e6, map / 1e6, budget / 1e6, peak <= budget ? "met" : "NOT met" }'
  }
  cp "$WORK/Bench.orig" "$WORK/Bench.exe"
  peak_vs_map "quillhook append" "$BIN/quillhook" append "$WORK/Bench.exe"
  peak_vs_map "quillhook verify" "$BIN/quillhook" verify "$WORK/Bench.exe"
fi

"$BIN/qh-bench-scan" "$WORK/Bench.map" "$WORK/Tabled.exe"

# A log of a million lines, each with one address of the table's range.
awk 'BEGIN { srand(11); for (i = 0; i < 1000000; i++) printf "Exception at 0001:%08X in thread %d\n", int(rand() * 16777216), i % 7 }' > "$WORK/log.txt"
start=$(now_ns)
"$GNU_TIME" -f %M -o "$WORK/rss" "$BIN/quillhook" symbolize "$WORK/Tabled.exe" < "$WORK/log.txt" > "$WORK/log.out"
end=$(now_ns)
awk -v us="$(( (end - start) / 1000 ))" -v lines="$(wc -l < "$WORK/log.out")" -v kb="$(tail -n 1 "$WORK/rss")" 'BEGIN {
  printf "quillhook symbolize: %d lines in %.3f s (%.2f us per line, table load included), peak %.1f MB\n", lines, us / 1e6, us / lines, kb * 1024 / 1e6
}'

# Start-up, small maps, few addresses: where people and build servers wait on most programs.
# Each figure is the best of SMALL_RUNS runs with the greatest peak memory of them, its goal
# beside it. The floor for start-up is qh-bench-floor printing its usage: a bare C++ program.
SMALL_RUNS=${QH_BENCH_SMALL_RUNS:-31}
best_of() { # LABEL GOAL_MS GOAL_MB COMMAND...: best wall time and peak memory of SMALL_RUNS runs
  local label=$1 goal_ms=$2 goal_mb=$3 best=0 peak=0 us kb
  shift 3
  for _ in $(seq "$SMALL_RUNS"); do
    if [ -n "${PREPARE:-}" ]; then eval "$PREPARE"; fi
    read -r us kb <<< "$(run_once "$@")"
    if [ "$best" -eq 0 ] || [ "$us" -lt "$best" ]; then best=$us; fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  awk -v label="$label" -v us="$best" -v kb="$peak" -v goal_ms="$goal_ms" -v goal_mb="$goal_mb" -v runs="$SMALL_RUNS" 'BEGIN {
    ms = us / 1000; mb = kb * 1024 / 1e6
    printf "%s: %.1f ms (best of %d), peak %.1f MB", label, ms, runs, mb
    if (goal_ms == "-") { printf "\n"; exit }
    printf "; goal <= %s ms%s: %s\n", goal_ms, goal_mb == "-" ? "" : " and " goal_mb " MB",
      (ms <= goal_ms + 0 && (goal_mb == "-" || mb <= goal_mb + 0)) ? "met" : "NOT met"
  }'
}
# Both times include starting GNU time itself.
best_of "floor (a bare C++ program: qh-bench-floor --help)" - - "$BIN/qh-bench-floor" --help

best_of "quillhook lookup, one address, bench table" 30 32 "$BIN/quillhook" lookup "$WORK/Tabled.exe" 0001:00800000
head -n 100 "$WORK/log.txt" > "$WORK/log100.txt"
# Through a shell for the redirection; the floor line above shows what a start costs.
best_of "quillhook symbolize, 100-line log, bench table" 30 32 sh -c "exec \"$BIN/quillhook\" symbolize \"$WORK/Tabled.exe\" < \"$WORK/log100.txt\""
