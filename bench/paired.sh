# Sourced by the benchmark scripts: times a command against its floor program, the two in
# turn (ours, floor, ours, floor ...) so that a busy moment of the machine weighs on both, and
# prints one line:
#   LABEL: ours 34.4 ms, floor 20.9 ms, ratio 1.65 (pairs 1.52-1.90), aim <= 1.2: NOT met
# The times are each side's median of RUNS runs; the ratio is the median of the pair-by-pair
# ratios, with their least and greatest beside it (the machine's noise). Wall time from the
# start of the process to its end, measured by the shell's own clock: no timing program is
# started with either side.
#
# paired LABEL AIM -- OURS... -- FLOOR...
#   AIM: the greatest ratio that meets the aim, or - for a figure without one.
#   PAIRED_RUNS: runs of each side (default 11); PAIRED_PREPARE: shell text run before each
#   run of either side, untimed (a fresh copy of a file, say); PAIRED_INPUT: a file given to
#   both sides on standard input; output of both sides is discarded, a failure ends the bench.
#   After the call PAIRED_OURS_US, PAIRED_FLOOR_US and PAIRED_RATIO hold the figures.


paired_run() { # COMMAND...: prints the wall microseconds of one run
  if [ -n "${PAIRED_PREPARE:-}" ]; then eval "$PAIRED_PREPARE"; fi
  local start end
  start=${EPOCHREALTIME/./}
  "$@" < "${PAIRED_INPUT:-/dev/null}" > /dev/null 2> "${TMPDIR:-/tmp}/paired.err.$$" || {
    echo "paired: failed: $*" >&2; cat "${TMPDIR:-/tmp}/paired.err.$$" >&2; exit 1; }
  end=${EPOCHREALTIME/./}
  echo $(( end - start ))
}

paired() {
  local label=$1 aim=$2
  shift 2
  [ "${1:-}" = -- ] || { echo "paired: usage: paired LABEL AIM -- OURS... -- FLOOR..." >&2; exit 1; }
  shift
  local ours=() floor=()
  while [ $# -gt 0 ] && [ "$1" != -- ]; do ours+=("$1"); shift; done
  [ "${1:-}" = -- ] || { echo "paired: $label: no floor command" >&2; exit 1; }
  shift
  floor=("$@")
  local runs=${PAIRED_RUNS:-11} ours_times=() floor_times=() i
  # One run of each, not counted: the page cache and the dynamic loader's caches.
  paired_run "${ours[@]}" > /dev/null
  paired_run "${floor[@]}" > /dev/null
  for ((i = 0; i < runs; i++)); do
    ours_times+=("$(paired_run "${ours[@]}")")
    floor_times+=("$(paired_run "${floor[@]}")")
  done
  rm -f "${TMPDIR:-/tmp}/paired.err.$$"
  local line
  line=$(awk -v label="$label" -v aim="$aim" -v ours="${ours_times[*]}" -v floor="${floor_times[*]}" '
    function median(a, n,   i, j, t) {
      for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
      return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
    }
    function shown(us) { return us >= 100000 ? sprintf("%.3f s", us / 1e6) : sprintf("%.1f ms", us / 1000) }
    BEGIN {
      n = split(ours, o, " "); split(floor, f, " ")
      lo = 0; hi = 0
      for (i = 1; i <= n; i++) {
        r[i] = o[i] / (f[i] > 0 ? f[i] : 1)
        if (i == 1 || r[i] < lo) lo = r[i]
        if (i == 1 || r[i] > hi) hi = r[i]
      }
      ratio = median(r, n); om = median(o, n); fm = median(f, n)
      printf "%s: ours %s, floor %s, ratio %.2f (pairs %.2f-%.2f)", label, shown(om), shown(fm), ratio, lo, hi
      if (aim != "-") printf ", aim <= %s: %s", aim, ratio <= aim + 0 ? "met" : "NOT met"
      printf "\t%d %d %.4f\n", om, fm, ratio
    }')
  echo "${line%%$'\t'*}"
  read -r PAIRED_OURS_US PAIRED_FLOOR_US PAIRED_RATIO <<< "${line#*$'\t'}"
}
