#!/usr/bin/env bash
# Benchmark of the line-table builder and its readers, each figure against its floor program:
# the least work any program must do for the same job (bench/paired.sh: ours and the floor
# alternated, median ratio with the pairs' spread, met or NOT met). Write side:
#   quillhook append, 160 MB map   vs qh-bench-floor (reads the map, writes the table's bytes)  aim <= 1.2
#     and vs the strictest floor (extends the file over the table's zero runs)                  aim <= 2
#   quillhook append, 2.5 MB map   vs qh-bench-floor                                            aim <= 1.2
#   quillhook --help               vs qh-bench-bare (a bare C program)                          aim <= 1.5
# and, in separate runs under GNU time, the peak memory of append and of verify on the large
# map against the map's size plus 10%.
# Then the read side: the map scan alone (MB/s of map, goal 1 GB/s), load and index of the
# appended table (aim 0.1 s) and lookups through the index; `quillhook lookup` of one address
# and `symbolize` of a 100-line log, each against qh-bench-floor-read (aim 1.2), after a check
# that the floor gives quillhook's answers; and `symbolize` per line after start-up at 1k, 10k,
# 200k and 1M lines, from a file and from a pipe that pauses (aim 0.5 us).
# QH_BENCH_PART=read runs only the read side: the table is appended once, untimed, and the
# figures of qh-bench-scan, lookup and symbolize follow.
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

# The figures swing with what else runs: say how busy the machine was.
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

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
