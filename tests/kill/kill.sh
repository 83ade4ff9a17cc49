#!/usr/bin/env bash
# Kill test: a headless main-menu run that writes the prefs store on every frame (a counter through
# the script's `pref` verb, and the "Rate" button's own write) is killed with SIGKILL at a random
# moment, RUNS times. After each kill the store must pass PRAGMA integrity_check, hold the old or a
# new value of every key (the counter never goes back, never holds a value no run wrote), and the
# next run must open it without setting it aside as damaged.
# Usage: kill.sh TRIAD CONTENT [RUNS [WINDOW_MS [SEED]]]   (kills fall 20 ms to WINDOW_MS after start)
set -uo pipefail
triad=$1 content=$2 runs=${3:-50} window=${4:-600} seed=${5:-$RANDOM}
RANDOM=$seed
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "kill test (seed $seed): $*" >&2; exit 1; }
command -v sqlite3 >/dev/null || fail "sqlite3 is not installed (scripts/setup installs it)"

data=$work/data
mkdir -p "$data"
# Keys the run never writes: they must come through every kill exactly as they are.
sqlite3 "$data/prefs.db" "PRAGMA journal_mode=WAL;
  CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER);
  INSERT INTO prefs VALUES ('SniperLevel', 3), ('InfantoryLevel', 2), ('TankLevel', 5),
    ('Policy', 1), ('Consent', 1), ('ConsentSet', 1), ('Rate', 0), ('Counter', 0);" >/dev/null ||
  fail "could not seed the store"
expected="Consent|1
ConsentSet|1
InfantoryLevel|2
Policy|1
SniperLevel|3
TankLevel|5"

counter=0 written=0
for run in $(seq 1 "$runs"); do
  # Run r writes r*100000+1, +2, ... one a frame, and clicks "Rate" now and then: a value found
  # after the kill is either the one before the run or one this run wrote.
  awk -v base=$(( run * 100000 )) 'BEGIN {
    for (i = 1; i <= 20000; i++) {
      printf "at %.4f pref Counter %d\n", i / 60, base + i
      if (i % 7 == 0) printf "at %.4f click /Canvas/Menu/Rate\n", i / 60
    } }' >"$work/writes.script"
  delay=$(( 20 + RANDOM % (window - 20) ))
  "$triad" --headless --content "$content" --scene 0_MainMenu --script "$work/writes.script" \
    --data-dir "$data" --frames 100000000 >/dev/null 2>"$work/err" &
  pid=$!
  # Half of the kills wait for the run's first write (a slow sanitizer start-up would otherwise
  # swallow the window); the others may land before the store is even open.
  if (( run % 2 )); then
    for _ in $(seq 1 200); do
      [ "$(sqlite3 "$data/prefs.db" "SELECT value FROM prefs WHERE key = 'Counter';" 2>/dev/null)" != "$counter" ] && break
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
  fi
  sleep "$(printf '%d.%03d' $(( delay / 1000 )) $(( delay % 1000 )))"
  where="run $run (killed after $delay ms)"
  if ! kill -KILL "$pid" 2>/dev/null; then
    wait "$pid"
    code=$?
    cat "$work/err" >&2
    fail "$where: the run ended by itself (exit $code) before the kill"
  fi
  wait "$pid" 2>/dev/null
  if grep -qi "error\|damaged\|Sanitizer" "$work/err"; then
    cat "$work/err" >&2
    fail "$where: the run reported a problem"
  fi
  ls "$data" | grep -q damaged && fail "$where: the store was set aside as damaged"
  check=$(sqlite3 "$data/prefs.db" "PRAGMA integrity_check;") || fail "$where: the store does not open"
  [ "$check" = "ok" ] || fail "$where: integrity check: $check"
  kept=$(sqlite3 "$data/prefs.db" "SELECT key, value FROM prefs WHERE key NOT IN ('Rate', 'Counter') ORDER BY key;")
  [ "$kept" = "$expected" ] || fail "$where: keys changed: $kept"
  rate=$(sqlite3 "$data/prefs.db" "SELECT value FROM prefs WHERE key = 'Rate';")
  [ "$rate" = 0 ] || [ "$rate" = 1 ] || fail "$where: Rate is \"$rate\", neither old nor new"
  now=$(sqlite3 "$data/prefs.db" "SELECT value FROM prefs WHERE key = 'Counter';")
  if [ "$now" != "$counter" ] && { [ "$now" -le $(( run * 100000 )) ] || [ "$now" -gt $(( run * 100000 + 20000 )) ]; }; then
    fail "$where: Counter is $now, neither the old $counter nor a value the run wrote"
  fi
  [ "$now" != "$counter" ] && written=$(( written + 1 ))
  counter=$now
  # Now and then the game's own write starts from the old value again.
  (( RANDOM % 2 )) && sqlite3 "$data/prefs.db" "UPDATE prefs SET value = 0 WHERE key = 'Rate';" >/dev/null
done
# Most kills must land while the run writes, or the test tests nothing.
(( ${written:-0} * 2 >= runs )) || fail "only ${written:-0} of $runs kills came after a write: widen WINDOW_MS"
echo "kill test: $runs runs killed, ${written:-0} of them mid-writes, store intact (seed $seed)"
