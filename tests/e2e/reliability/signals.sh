#!/usr/bin/env bash
# A headless run stopped by SIGTERM, SIGINT, SIGHUP or SIGQUIT ends through the normal way out:
# exit code 128 + the signal, the analytics session ended, the store closed (no journal left),
# the events file in place and, for autoplay, the table printed. A second signal while the first
# is being handled ends the run at once. Usage: signals.sh TRIAD CONTENT
set -uo pipefail
triad=$1 content=$2
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "$*" >&2; cat "$work/err" 2>/dev/null >&2; exit 1; }
# started DIR: waits until the run in the background has written its first scene event.
started() {
  for _ in $(seq 200); do
    grep -q '"kind":"scene"' "$1/events.jsonl.part" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
n=0
for sig in TERM INT HUP QUIT; do
  n=$((n + 1))
  d="$work/run$n"
  mkdir -p "$d"
  # Non-interactive shells start background jobs with SIGINT ignored; a setsid child does not.
  # Paced at real time, so the level is still being played when the signal comes.
  setsid "$triad" --autoplay --headless --speed 1 --content "$content" --mode 2 --level 1 --data-dir "$d/data" \
    --events "$d/events.jsonl" >"$d/out" 2>"$work/err" &
  pid=$!
  started "$d" || fail "SIG$sig: the run did not start"
  sleep 0.3
  kill -s "$sig" "$pid"
  wait "$pid"
  rc=$?
  pid=
  num=$(kill -l "$sig")
  [ $rc -eq $((128 + num)) ] || fail "SIG$sig: exit code $rc, expected $((128 + num))"
  tail -n 1 "$d/data/analytics.jsonl" | grep -q '"session_end"' || fail "SIG$sig: the session did not end"
  [ ! -s "$d/data/prefs.db-wal" ] || fail "SIG$sig: the store was left open"
  [ -s "$d/events.jsonl" ] && [ ! -e "$d/events.jsonl.part" ] || fail "SIG$sig: the events file is not in place"
  grep -q "levels won" "$d/out" || fail "SIG$sig: no autoplay table"
done

# The second signal. The run's standard output is a pipe already full, so the way out after the
# first signal stays stuck printing the autoplay table; only the second can end it.
for pair in TERM:TERM INT:HUP; do
  first=${pair%:*} second=${pair#*:}
  n=$((n + 1))
  d="$work/run$n"
  mkdir -p "$d"
  mkfifo "$d/out"
  exec 3<>"$d/out"
  dd if=/dev/zero of="$d/out" bs=4096 count=4096 oflag=nonblock 2>/dev/null
  setsid "$triad" --autoplay --headless --speed 1 --content "$content" --mode 2 --level 1 --data-dir "$d/data" \
    --events "$d/events.jsonl" >"$d/out" 2>"$work/err" &
  pid=$!
  started "$d" || fail "SIG$first, SIG$second: the run did not start"
  kill -s "$first" "$pid"
  sleep 1
  kill -0 "$pid" 2>/dev/null || fail "SIG$first, SIG$second: the run ended before its table was printed"
  kill -s "$second" "$pid"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "SIG$first, SIG$second: the second signal did not end the run"
  wait "$pid"
  rc=$?
  pid=
  exec 3>&-
  num=$(kill -l "$second")
  [ $rc -eq $((128 + num)) ] || fail "SIG$first, SIG$second: exit code $rc, expected $((128 + num))"
  # At once, not through the normal way out (which a signal breaking the stuck write could reach).
  ! grep -q '"session_end"' "$d/data/analytics.jsonl" || fail "SIG$first, SIG$second: the run went on to its end"
  # Ended at once, the store stays sound: the next run opens it without setting it aside.
  "$triad" --headless --content "$content" --scene 0_MainMenu --frames 2 --data-dir "$d/data" 2>"$work/err" ||
    fail "SIG$first, SIG$second: the store does not open after the run"
  ! ls "$d/data" | grep -q damaged || fail "SIG$first, SIG$second: the store was set aside"
done
exit 0
