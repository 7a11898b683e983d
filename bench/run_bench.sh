#!/usr/bin/env bash
# Benchmark of the line-table builder: `quillhook append` on a generated map of about 160 MB
# against the floor program, which only reads the map (through a small reused block, the
# fastest way) and appends as many bytes as the table has from a small buffer. Prints both
# times, the ratio, peak memory and the spread of the runs (the machine's noise), with the goals:
#   ratio <= 1.2              (wall time of quillhook / wall time of the floor, best of 11 each)
#   peak <= map+10%           (peak resident memory of quillhook: the table is never whole in memory)
# For comparison it also times the strictest floor, which extends the file over the table's
# zero runs instead of writing them, as quillhook does: against it the ratio shows what the
# parse itself costs.
# Then the map scan alone (MB/s of map, goal 1 GB/s), load and index of the appended table (aim
# 0.1 s) and lookups through the index; `quillhook lookup` of one address and `symbolize` of a
# 100-line log, each timed alternately with its floor, qh-bench-floor-read (bench/paired.sh: the
# median ratio, its spread, aim 1.2), after a check that the floor gives quillhook's answers; and
# `symbolize` per line after start-up at 1k, 10k, 200k and 1M lines, from a file and from a pipe
# that pauses (aim 0.5 us). Last, the small figures with their goals: start-up (--help) and
# append of a 2.5 MB map, each best of 31.
# QH_BENCH_PART=read runs only the read side: the table is appended once, untimed, and the
# figures of qh-bench-scan, lookup and symbolize follow.
# Uses the release build in build/bin (./run bench builds it first) and GNU time for memory.
set -euo pipefail
ROOT=${ROOT:-$(cd "$(dirname "$0")/.." && pwd)}
BIN=${QH_BIN:-$ROOT/build/bin}
MEGABYTES=${QH_BENCH_MB:-160}
RUNS=${QH_BENCH_RUNS:-11}
PART=${QH_BENCH_PART:-all}
case "$PART" in all|read) ;; *) echo "run_bench: QH_BENCH_PART must be all or read, not $PART" >&2; exit 1 ;; esac
GNU_TIME=/usr/bin/time

for tool in quillhook qh-gen-map qh-bench-floor qh-bench-scan; do
  [ -x "$BIN/$tool" ] || { echo "run_bench: $BIN/$tool is missing; run ./run build first" >&2; exit 1; }
done
[ -x "$GNU_TIME" ] || { echo "run_bench: $GNU_TIME is missing (Debian package time)" >&2; exit 1; }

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
  # Runs alternate between quillhook and the floor, so that a busy moment of the machine (other
  # writers filling the page cache) does not weigh on one side only; each side keeps its least
  # wall time and its greatest peak memory.
  QH_US=0 QH_KB=0 QH_MAX=0 FLOOR_US=0 FLOOR_KB=0 FLOOR_MAX=0 STRICT_US=0 STRICT_KB=0 STRICT_MAX=0
  keep() { # VAR_US VAR_KB VAR_MAX "us kb": least time, greatest time, greatest memory
    local us kb
    read -r us kb <<< "$4"
    if [ "${!1}" -eq 0 ] || [ "$us" -lt "${!1}" ]; then printf -v "$1" %s "$us"; fi
    if [ "$kb" -gt "${!2}" ]; then printf -v "$2" %s "$kb"; fi
    if [ "$us" -gt "${!3}" ]; then printf -v "$3" %s "$us"; fi
  }
  for run in $(seq "$RUNS"); do
    keep QH_US QH_KB QH_MAX "$(run_once "$BIN/quillhook" append "$WORK/Bench.exe")"
    if [ "$run" -eq 1 ]; then
      head -n 1 "$WORK/out"
      TABLE_BYTES=$(( $(stat -c %s "$WORK/Bench.exe") - EXE_BYTES ))
      cp "$WORK/Bench.exe" "$WORK/Tabled.exe"
      # The table's zero runs: the leading filler and 40 bytes per delta code (entries after the
      # first of each section), from the modules that `dump` lists.
      ZERO_BYTES=$("$BIN/quillhook" dump "$WORK/Tabled.exe" | awk '
        /^module / { for (i = 1; i <= NF; i++) { if ($i ~ /^section/) s = $(i - 1); if ($i == "entries,") e = $(i - 1) }; d += e - s }
        END { printf "%d", 84992 + 40 * d }')
    fi
    keep FLOOR_US FLOOR_KB FLOOR_MAX "$(run_once "$BIN/qh-bench-floor" "$WORK/Bench.map" "$WORK/Bench.exe" "$TABLE_BYTES")"
    keep STRICT_US STRICT_KB STRICT_MAX "$(run_once "$BIN/qh-bench-floor" "$WORK/Bench.map" "$WORK/Bench.exe" "$TABLE_BYTES" "$ZERO_BYTES")"
  done

  awk -v map="$MAP_BYTES" -v table="$TABLE_BYTES" -v zeros="$ZERO_BYTES" -v qh_us="$QH_US" -v qh_kb="$QH_KB" -v qh_max="$QH_MAX" \
      -v floor_us="$FLOOR_US" -v floor_kb="$FLOOR_KB" -v floor_max="$FLOOR_MAX" \
      -v strict_us="$STRICT_US" -v strict_kb="$STRICT_KB" -v strict_max="$STRICT_MAX" -v runs="$RUNS" 'BEGIN {
    mb = 1000 * 1000
    ratio = qh_us / floor_us
    peak = qh_kb * 1024
    budget = map * 1.10
    printf "map %.1f MB, table %.1f MB (%.1f MB of it zero runs)\n", map / mb, table / mb, zeros / mb
    printf "quillhook append: %.3f s (best of %d, spread %.0f%%), %.1f MB/s of map, peak %.1f MB\n", qh_us / 1e6, runs, 100 * (qh_max - qh_us) / qh_us, map / mb / (qh_us / 1e6), peak / mb
    printf "floor:            %.3f s (best of %d, spread %.0f%%), %.1f MB/s of map, peak %.1f MB\n", floor_us / 1e6, runs, 100 * (floor_max - floor_us) / floor_us, map / mb / (floor_us / 1e6), floor_kb * 1024 / mb
    printf "ratio %.2f; goal ratio <= 1.2: %s\n", ratio, ratio <= 1.2 ? "met" : "NOT met"
    printf "strictest floor, extending over the zero runs: %.3f s (best of %d, spread %.0f%%); ratio to it %.2f (the parse)\n", strict_us / 1e6, runs, 100 * (strict_max - strict_us) / strict_us, qh_us / strict_us
    printf "peak %.1f MB vs map %.1f MB (+10%% = %.1f MB); goal peak <= map+10%%: %s\n", peak / mb, map / mb, budget / mb, peak <= budget ? "met" : "NOT met"
  }'
fi

"$BIN/qh-bench-scan" "$WORK/Bench.map" "$WORK/Tabled.exe"

# A log of a million lines, each with one address of the table's range.
awk 'BEGIN { srand(11); for (i = 0; i < 1000000; i++) printf "Exception at 0001:%08X in thread %d\n", int(rand() * 16777216), i % 7 }' > "$WORK/log.txt"
for lines in 1 100 1000 10000 200000; do head -n "$lines" "$WORK/log.txt" > "$WORK/log$lines.txt"; done
cp "$WORK/log.txt" "$WORK/log1000000.txt"

# The read side against its floor, qh-bench-floor-read (bench/floor_read.cpp): one pass over the
# first module's records that skips by the lengths of their codes what lies above every address
# asked. It is written from the table's layout alone; its answers must be quillhook's.
FLOOR_READ=$BIN/qh-bench-floor-read
for tool in "$FLOOR_READ" "$BIN/qh-bench-feed"; do
  [ -x "$tool" ] || { echo "run_bench: $tool is missing; run ./run build first" >&2; exit 1; }
done
LOOKUP_ADDRESS=00800000
ours_answer=$("$BIN/quillhook" lookup "$WORK/Tabled.exe" "0001:$LOOKUP_ADDRESS")
floor_answer=$("$FLOOR_READ" lookup "$WORK/Tabled.exe" "$LOOKUP_ADDRESS")
if [ "${ours_answer##* }" != "$floor_answer" ]; then
  echo "run_bench: the floor and quillhook differ on $LOOKUP_ADDRESS: floor $floor_answer, quillhook $ours_answer" >&2
  exit 1
fi
for lines in 100 200000; do
  "$BIN/quillhook" symbolize "$WORK/Tabled.exe" < "$WORK/log$lines.txt" > "$WORK/ours.out"
  "$FLOOR_READ" symbolize "$WORK/Tabled.exe" < "$WORK/log$lines.txt" > "$WORK/floor.out"
  cmp -s "$WORK/ours.out" "$WORK/floor.out" || {
    echo "run_bench: the floor and quillhook symbolize the $lines-line log differently:" >&2
    diff "$WORK/ours.out" "$WORK/floor.out" | head -n 5 >&2
    exit 1
  }
done
source "$ROOT/bench/paired.sh"
PAIRED_RUNS=${QH_BENCH_PAIRED_RUNS:-21}
PAIRED_RUNS=$PAIRED_RUNS paired "quillhook lookup, one address, bench table" 1.2 \
  -- "$BIN/quillhook" lookup "$WORK/Tabled.exe" "0001:$LOOKUP_ADDRESS" -- "$FLOOR_READ" lookup "$WORK/Tabled.exe" "$LOOKUP_ADDRESS"
PAIRED_RUNS=$PAIRED_RUNS PAIRED_INPUT=$WORK/log100.txt paired "quillhook symbolize, 100-line log, bench table" 1.2 \
  -- "$BIN/quillhook" symbolize "$WORK/Tabled.exe" -- "$FLOOR_READ" symbolize "$WORK/Tabled.exe"

# symbolize per line after start-up: runs of the N-line log alternate with runs of the 1-line log
# (the start-up: the program, the table mapped, the module found and one pass), and the
# difference of their medians over N is the cost of a line. From a file (wall time), and through
# a pipe whose writer pauses 20 ms after each fifth of the log (qh-bench-feed): there the
# processor time quillhook used (user and system), which the pauses and the wake-ups after them
# do not inflate, and which counts work done while the writer paused.
PER_LINE_RUNS=${QH_BENCH_PER_LINE_RUNS:-5}
median() { tr ' ' '\n' | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
per_line() { # HOW LINES: prints one line, HOW being file or pipe
  local how=$1 lines=$2 i start end wall cpu n_times=() one_times=() log us
  for ((i = 0; i < PER_LINE_RUNS; i++)); do
    for log in "$lines" 1; do
      if [ "$how" = file ]; then
        start=${EPOCHREALTIME/./}
        "$BIN/quillhook" symbolize "$WORK/Tabled.exe" < "$WORK/log$log.txt" > /dev/null
        end=${EPOCHREALTIME/./}
        us=$(( end - start ))
      else
        read -r wall cpu <<< "$("$BIN/qh-bench-feed" "$WORK/log$log.txt" 5 20 -- "$BIN/quillhook" symbolize "$WORK/Tabled.exe")"
        us=$cpu
      fi
      if [ "$log" = 1 ]; then one_times+=("$us"); else n_times+=("$us"); fi
    done
  done
  awk -v how="$how" -v lines="$lines" -v n="$(echo "${n_times[*]}" | median)" -v one="$(echo "${one_times[*]}" | median)" 'BEGIN {
    us = (n - one) / lines
    printf "quillhook symbolize, %d lines %s: %.3f s %s (1 line: %.1f ms), %.2f us per line after start-up; aim <= 0.5 us: %s\n",
      lines, how == "file" ? "from a file" : "through a pausing pipe", n / 1e6, how == "file" ? "wall" : "processor time",
      one / 1000, us, us <= 0.5 ? "met" : "NOT met"
  }'
}
for lines in 1000 10000 200000 1000000; do
  per_line file "$lines"
  per_line pipe "$lines"
done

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
if [ "$PART" = all ]; then
  best_of "quillhook --help" 3 6 "$BIN/quillhook" --help
  "$BIN/qh-gen-map" "$WORK/Small.map" 2.5 > /dev/null
  PREPARE='cp "$WORK/Bench.orig" "$WORK/Small.exe"' \
    best_of "quillhook append, $(awk -v b="$(stat -c %s "$WORK/Small.map")" 'BEGIN { printf "%.1f", b / 1e6 }') MB map" 10 - \
    "$BIN/quillhook" append "$WORK/Small.exe"
fi

