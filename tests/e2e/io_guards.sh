#!/usr/bin/env bash
# The run's files: an events file that is also the script, or a FIFO, is refused before anything
# is written;
# an events file inside a data folder that does not exist yet is made with it; text that is not
# UTF-8 (a script's bytes, a data folder's name) is written as valid UTF-8.
# Usage: io_guards.sh TRIAD CONTENT SCENE
set -uo pipefail
triad=$1 content=$2 scene=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; exit 1; }
run() { "$triad" --headless --content "$content" --scene "$scene" "$@"; }

# 1. --events X --script X
printf 'at 0.1 expect active /Nothing false\n' >"$work/same.script"
cp "$work/same.script" "$work/same.orig"
run --script "$work/same.script" --events "$work/same.script" --data-dir "$work/d1" 2>"$work/err1"
[ $? -eq 2 ] || fail "same file: exit code $?, expected 2"
grep -qF -- "also the --script file" "$work/err1" || { cat "$work/err1" >&2; fail "same file: no clear message"; }
cmp -s "$work/same.script" "$work/same.orig" || fail "same file: the script was overwritten"

# 1b. a FIFO as the events file: refused at once, never waited on
mkfifo "$work/events.fifo"
timeout 20 "$triad" --headless --content "$content" --scene "$scene" --frames 1 --events "$work/events.fifo" \
  --data-dir "$work/d1" 2>"$work/err1b"
code=$?
[ $code -eq 2 ] || fail "fifo: exit code $code, expected 2"
grep -qF -- "not a regular file" "$work/err1b" || { cat "$work/err1b" >&2; fail "fifo: no clear message"; }

# 2. --events inside a data folder made by this run
run --script "$work/same.orig" --data-dir "$work/new/data" --events "$work/new/data/run/events.jsonl" 2>"$work/err2" ||
  { cat "$work/err2" >&2; fail "new folder: the run failed"; }
[ -s "$work/new/data/run/events.jsonl" ] || fail "new folder: no events written"

# 3. bytes that are not UTF-8 in a script line and in the data folder's name
bad=$(printf 'data\xff')
printf 'at 0.1 expect active /No\xffThing false\n' >"$work/bytes.script"
run --script "$work/bytes.script" --data-dir "$work/$bad" --events "$work/bytes.jsonl" --verbose 2>"$work/err3" ||
  { cat "$work/err3" >&2; fail "bytes: the run failed"; }
iconv -f UTF-8 -t UTF-8 "$work/bytes.jsonl" >/dev/null || fail "bytes: the events file is not valid UTF-8"
grep -q "No$(printf '\xef\xbf\xbd')Thing" "$work/bytes.jsonl" || fail "bytes: the bad byte was not replaced by U+FFFD"
exit 0
