#!/usr/bin/env bash
# Every command the pages show still works as written. The pages are README.md and docs/*.md;
# their transcripts, fenced blocks whose lines start with "$ ", are this test's input. Before each
# such block the page says where it runs, in an HTML comment on the line right above the fence:
#
#   <!-- docs-test: FIXTURE -->            run it in a fresh copy of FIXTURE (tests/docs_fixtures.sh
#                                          lists them: maps, appended, pe, demo, demo-sources,
#                                          windows-example, empty); exit codes and output checked
#   <!-- docs-test: FIXTURE, output varies with ... -->
#                                          the same, exit codes only (ids, time stamps of a link)
#   <!-- docs-test: not run: WHY -->       not run here, for the reason given
#
# A transcript block without such a mark fails the test, as does a mark above no transcript.
#
# How a block runs: its "$ " lines, in order, in one bash (so `cd` and `$?` carry from one to the
# next) with standard input from /dev/null, `quillhook` and `quillhook-host` on PATH as the built
# programs. Each command must exit 0, except one followed by `$ echo $?`, whose shown output then
# says what it exits with. The lines after a command up to the next "$ " are what it prints,
# standard output and error together: compared line by line, with trailing CRs and trailing empty
# lines left out; "..." in a line stands for any text, and a line of "..." alone for any number
# of lines. The demo's addresses are those of Debian 12's Free Pascal (3.2.2).
#
# Not run here: the Windows transcripts (cmd.exe, .bat files, PowerShell, the `> ` prompts of the
# Windows example's walk-through), which are no "$ " lines; the Wine tests run them (the DLL trace
# of docs/crash-reports.md is example_wine_dll_trace; the Windows users' README.txt,
# scripts/windows_readme.txt, is run by windows_archive_wine). A missing compiler or tool that a
# fixture needs fails the test; QH_ALLOW_SKIP=1 lets it skip instead (exit 77).
#
# Usage: docs_commands_test.sh QUILLHOOK QUILLHOOK-HOST PACKAGE DWARF2MAP SOURCE-ROOT
set -uo pipefail
if [ $# -ne 5 ]; then
  echo "usage: $0 QUILLHOOK QUILLHOOK-HOST PACKAGE DWARF2MAP SOURCE-ROOT" >&2
  exit 64
fi
quillhook=$1 host=$2 package=$3 dwarf2map=$4 root=$5
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../scripts/test_checks.sh
source "$root/scripts/test_checks.sh"
# shellcheck source=docs_fixtures.sh
source "$here/docs_fixtures.sh"

for program in "$quillhook" "$host" "$package" "$dwarf2map"; do
  [ -e "$program" ] || { echo "FAIL: $program is missing; build it first"; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/docs-commands.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/fixtures" "$work/runs"
ln -s "$quillhook" "$work/bin/quillhook"
ln -s "$host" "$work/bin/quillhook-host"

# --- Reading the pages -------------------------------------------------------------------------
# Each block to run becomes a folder $work/blocks/N holding: where (PAGE:LINE of its fence),
# fixture, mode (all or exit-codes), and per command K: K.cmd (the text after "$ "), K.line
# (its line in the page) and K.expected (the lines shown after it).

blocks=0 not_run=0
pages=("$root/README.md" "$root"/docs/*.md)

fence_re='^([[:space:]]*)```'
mark_re='^[[:space:]]*<!--[[:space:]]*docs-test:[[:space:]]*(.*[^[:space:]])[[:space:]]*-->[[:space:]]*$'

read_page() { # PAGE
  local page=$1 name=${1#"$root"/} number=0 line
  local in_fence=0 indent='' mark='' mark_line=0 pending_mark='' pending_line=0
  local dir='' commands=0 fence_line=0
  while IFS= read -r line || [ -n "$line" ]; do
    number=$((number + 1))
    if [ "$in_fence" = 0 ]; then
      if [[ $line =~ $fence_re ]]; then
        in_fence=1 indent=${BASH_REMATCH[1]} fence_line=$number
        mark=$pending_mark mark_line=$pending_line pending_mark=''
        commands=0
        dir=$work/blocks/$((blocks + 1))
        rm -rf "$dir" && mkdir -p "$dir"
        continue
      fi
      if [ -n "$pending_mark" ]; then
        fail "$name:$pending_line: the docs-test mark is not right above a fenced block"
        pending_mark=''
      fi
      if [[ $line =~ $mark_re ]]; then
        pending_mark=${BASH_REMATCH[1]} pending_line=$number
      fi
      continue
    fi
    # In a fence.
    line=${line#"$indent"}
    if [[ $line == '```'* ]]; then
      in_fence=0
      if [ "$commands" = 0 ]; then
        [ -z "$mark" ] || fail "$name:$mark_line: a docs-test mark above a block with no \"\$ \" lines"
      elif [ -z "$mark" ]; then
        fail "$name:$fence_line: a transcript without a mark: put <!-- docs-test: FIXTURE --> (or <!-- docs-test: not run: WHY -->) on the line above its fence"
      elif [[ $mark == "not run"* ]]; then
        not_run=$((not_run + 1))
      else
        local fixture=${mark%%[ ,;]*}
        if ! fixture_known "$fixture"; then
          fail "$name:$mark_line: no fixture named \"$fixture\" (tests/docs_fixtures.sh lists them)"
        else
          blocks=$((blocks + 1))
          echo "$name:$fence_line" >"$dir/where"
          echo "$fixture" >"$dir/fixture"
          if [[ $mark == *"output varies"* ]]; then echo exit-codes >"$dir/mode"; else echo all >"$dir/mode"; fi
          echo "$commands" >"$dir/count"
          continue
        fi
      fi
      rm -rf "$dir"
      continue
    fi
    if [[ $line == '$ '* ]]; then
      commands=$((commands + 1))
      printf '%s\n' "${line#'$ '}" >"$dir/$commands.cmd"
      echo "$number" >"$dir/$commands.line"
      : >"$dir/$commands.expected"
    elif [ "$commands" -gt 0 ]; then
      printf '%s\n' "$line" >>"$dir/$commands.expected"
    fi
  done <"$page"
  [ "$in_fence" = 0 ] || fail "$name:$fence_line: a fenced block that does not end"
}

for page in "${pages[@]}"; do read_page "$page"; done
[ "$blocks" -gt 0 ] || { echo "FAIL: no transcript to run in ${pages[*]}"; exit 1; }

# --- The fixtures ------------------------------------------------------------------------------

fixtures=$(cat "$work"/blocks/*/fixture | sort -u)
for fixture in $fixtures; do
  for program in $(fixture_needs "$fixture"); do
    command -v "$program" >/dev/null || skip "$program is missing, which the fixture $fixture needs (./run installs it)"
  done
done
declare -A fixture_ok
for fixture in $fixtures; do
  mkdir "$work/fixtures/$fixture"
  if make_fixture "$fixture" "$work/fixtures/$fixture" >"$work/fixtures/$fixture.log" 2>&1; then
    fixture_ok[$fixture]=1
  else
    fail "the fixture $fixture could not be made:"
    sed 's/^/    | /' "$work/fixtures/$fixture.log"
  fi
done

# --- Running the blocks ------------------------------------------------------------------------

# Whether the actual line $2 matches the shown line $1, in which "..." stands for any text.
line_matches() {
  [[ $1 == *...* ]] || { [ "$1" = "$2" ]; return; }
  local rest=$1 piece glob=''
  while :; do
    piece=${rest%%...*}
    piece=${piece//\\/\\\\} piece=${piece//\*/\\*} piece=${piece//\?/\\?} piece=${piece//\[/\\[}
    glob+=$piece
    [[ $rest == *...* ]] || break
    glob+='*'
    rest=${rest#*...}
  done
  # shellcheck disable=SC2053 # the right side is a pattern
  [[ $2 == $glob ]]
}

# Whether actual[$2...] matches expected[$1...]; a line of "..." alone takes any number of lines.
lines_match() {
  local e=$1 a=$2 k
  while [ "$e" -lt "${#expected[@]}" ]; do
    if [[ ${expected[e]} =~ ^[[:space:]]*\.\.\.$ ]]; then
      for ((k = a; k <= ${#actual[@]}; k++)); do lines_match $((e + 1)) "$k" && return 0; done
      return 1
    fi
    [ "$a" -lt "${#actual[@]}" ] && line_matches "${expected[e]}" "${actual[a]}" || return 1
    e=$((e + 1)) a=$((a + 1))
  done
  [ "$a" -eq "${#actual[@]}" ]
}

# The lines of file $2 into array $1, without trailing CRs and trailing empty lines.
read_lines() {
  local -n into=$1
  mapfile -t into <"$2"
  into=("${into[@]%$'\r'}")
  while [ "${#into[@]}" -gt 0 ] && [ -z "${into[-1]}" ]; do unset 'into[-1]'; done
}

show() { sed 's/^/    | /' "$1"; }

# The first line of file $2 into variable $1 (without a process for it).
get() { IFS= read -r "$1" <"$2" || true; }

commands_run=0
for ((n = 1; n <= blocks; n++)); do
  dir=$work/blocks/$n
  get where "$dir/where"
  get fixture "$dir/fixture"
  get mode "$dir/mode"
  get count "$dir/count"
  page=${where%:*}
  if [ -z "${fixture_ok[$fixture]:-}" ]; then
    fail "$where: not run, as the fixture $fixture could not be made"
    continue
  fi
  folder=$work/runs/$n
  cp -R "$work/fixtures/$fixture" "$folder"
  script=$dir/script.sh
  {
    printf 'cd %q || exit 1\nexec </dev/null\n' "$folder"
    for ((k = 1; k <= count; k++)); do
      get command_text "$dir/$k.cmd"
      printf '{\n%s\n} >%q 2>&1\n' "$command_text" "$dir/$k.out"
      # shellcheck disable=SC2016 # written for the block's shell
      printf '__rc=$?; echo "$__rc" >%q; (exit "$__rc")\n' "$dir/$k.rc"
    done
  } >"$script"
  PATH="$work/bin:$PATH" timeout 60 bash "$script" >"$dir/script.out" 2>&1
  for ((k = 1; k <= count; k++)); do
    get command_text "$dir/$k.cmd"
    get line "$dir/$k.line"
    at="$page:$line: \$ $command_text"
    # The exit code that `echo $?` shows is that of the command above it: name that one too.
    if [ "$command_text" = 'echo $?' ] && [ "$k" -gt 1 ]; then
      get previous "$dir/$((k - 1)).cmd"
      get previous_line "$dir/$((k - 1)).line"
      at+=" (the exit code of line $previous_line: \$ $previous)"
    fi
    if [ ! -f "$dir/$k.rc" ]; then
      fail "$at: did not run (the block ended before it, or took over 60 s)"
      [ ! -s "$dir/script.out" ] || show "$dir/script.out"
      break
    fi
    commands_run=$((commands_run + 1))
    get rc "$dir/$k.rc"
    next=''
    [ "$k" -ge "$count" ] || get next "$dir/$((k + 1)).cmd"
    if [ "$next" = 'echo $?' ]; then want_zero=0; else want_zero=1; fi
    if [ "$want_zero" = 1 ] && [ "$rc" != 0 ]; then
      fail "$at"
      echo "  exited with $rc, where the page shows a success; what came out:"
      show "$dir/$k.out"
      continue
    fi
    [ "$mode" = all ] || continue
    read_lines expected "$dir/$k.expected"
    read_lines actual "$dir/$k.out"
    if ! lines_match 0 0; then
      fail "$at"
      echo "  the page shows:"
      show "$dir/$k.expected"
      echo "  what came out (exit $rc):"
      show "$dir/$k.out"
    fi
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "docs_commands: $commands_run commands in $blocks transcripts ran as the pages show them ($not_run marked not run here)"
