# The skip and failure helpers of the project's test scripts, sourced by them (wine_session.sh
# for the Wine tests, and scripts of other tests that need a program from outside).
#
#   skip TEXT     a missing piece fails the test: a test that cannot run has not passed. A
#                 person who knows what is missing may let it skip with QH_ALLOW_SKIP=1 (exit
#                 77, which ctest reports as skipped; ./run and CI never set it)
#   fail TEXT     counts a failure in $failures and goes on

failures=0

skip() {
  if [ "${QH_ALLOW_SKIP:-0}" = 1 ]; then
    echo "skipped: $*"
    exit 77
  fi
  echo "FAIL: $* (QH_ALLOW_SKIP=1 lets it skip instead)"
  exit 1
}

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
