#!/usr/bin/env bash
# Plays a scene twice through the headless runner with the same script and seed; the two event
# files must be identical. Usage: replay.sh TRIAD CONTENT SCENE SCRIPT [more triad options]
set -euo pipefail
triad=$1 content=$2 scene=$3 script=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for run in 1 2; do
  "$triad" --headless --content "$content" --scene "$scene" --script "$script" --seed 7 \
    --data-dir "$work/data$run" --events "$work/events$run.jsonl" "$@"
done
if ! cmp -s "$work/events1.jsonl" "$work/events2.jsonl"; then
  echo "the two runs differ:" >&2
  diff "$work/events1.jsonl" "$work/events2.jsonl" | head -20 >&2
  exit 1
fi
grep -q '"kind":"expect"' "$work/events1.jsonl" || { echo "no expectation was checked" >&2; exit 1; }
