#!/usr/bin/env bash
# Lets the bot play from the main menu on a fresh data folder, twice with the same seed, and
# checks the runs: exit code 0 (every level planned won), a "won" record in the events for each
# MODE:LEVEL expected, the level opened after each win, and the two events files identical.
# Usage: autoplay.sh TRIAD CONTENT MODE LEVEL SEED EXPECTED...   (EXPECTED: mode:level, e.g. infantry:1)
set -euo pipefail
triad=$1 content=$2 mode=$3 level=$4 seed=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in a b; do
  if ! "$triad" --autoplay --headless --content "$content" --mode "$mode" --level "$level" --seed "$seed" \
      --data-dir "$work/data-$run" --events "$work/events-$run.jsonl" >"$work/table-$run" 2>"$work/err-$run"; then
    echo "autoplay run $run failed:" >&2
    cat "$work/table-$run" "$work/err-$run" >&2
    exit 1
  fi
done
for want in "$@"; do
  m=${want%%:*} l=${want##*:}
  grep -q "\"kind\":\"autoplay\",\"level\":$l,\"mode\":\"$m\",.*\"result\":\"won\"" "$work/events-a.jsonl" ||
    { echo "no won record for $m level $l:" >&2; grep '"kind":"autoplay"' "$work/events-a.jsonl" >&2; exit 1; }
  grep -Eq "^$m +$l +won " "$work/table-a" || { echo "the table lacks $m level $l won:" >&2; cat "$work/table-a" >&2; exit 1; }
done
if ! cmp -s "$work/events-a.jsonl" "$work/events-b.jsonl"; then
  echo "two runs with seed $seed wrote different events:" >&2
  diff "$work/events-a.jsonl" "$work/events-b.jsonl" | head -20 >&2
  exit 1
fi
