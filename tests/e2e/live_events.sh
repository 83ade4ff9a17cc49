#!/usr/bin/env bash
# The events file fills while the game runs (not only at exit: in its part file, renamed into
# place when the run ends), and a window run without --seed takes its seed from the clock.
# Usage: live_events.sh TRIAD CONTENT. Exits 77 (skipped) after the headless half where
# xvfb-run is missing.
set -euo pipefail
triad=$1 content=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# A long headless run: its first lines must show up while it still runs.
"$triad" --headless --content "$content" --scene 0_MainMenu --seconds 100000 \
  --data-dir "$work/data" --events "$work/events.jsonl" 2>/dev/null &
pid=$!
for _ in $(seq 100); do
  grep -q '"kind":"scene"' "$work/events.jsonl.part" 2>/dev/null && break
  kill -0 "$pid" 2>/dev/null || { echo "the run ended early" >&2; exit 1; }
  sleep 0.1
done
grep -q '"kind":"scene"' "$work/events.jsonl.part" || { echo "no event written while the game runs" >&2; exit 1; }
kill -0 "$pid" 2>/dev/null || { echo "the run ended before the check" >&2; exit 1; }
# Stopped, the run ends as it would have: the file in place, the session's end in it.
kill "$pid"; wait "$pid" 2>/dev/null || true; pid=
[ ! -e "$work/events.jsonl.part" ] || { echo "the part file was left behind" >&2; exit 1; }
grep -q '"kind":"scene"' "$work/events.jsonl" || { echo "a stopped run's events are not in place" >&2; exit 1; }
tail -n 1 "$work/data/analytics.jsonl" | grep -q '"session_end"' || { echo "a stopped run did not end its session" >&2; exit 1; }
[ ! -s "$work/data/prefs.db-wal" ] || { echo "a stopped run left the store open" >&2; exit 1; }

# The window half cannot run without xvfb-run: the test then counts as skipped, not passed.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing: the seed check is skipped"; exit 77; }
seed() {
  "$(dirname "$0")/../support/on-display" 640x480 "$triad" --content "$content" --scene 0_MainMenu --frames 2 \
    --data-dir "$work/data$1" 2>&1 | sed -nE 's/.*random seed ([0-9]+) \(from the clock.*/\1/p'
}
a=$(seed 1); b=$(seed 2)
[ -n "$a" ] || { echo "a window run logs no clock seed" >&2; exit 1; }
[ "$a" != "$b" ] || { echo "two window launches took the same seed $a" >&2; exit 1; }
