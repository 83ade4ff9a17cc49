#!/usr/bin/env bash
# A window run recorded with --record (real X input from xdotool under Xvfb: the mouse held and
# swept over an infantry level, P to pause and P again, then a stop by SIGTERM) replays headless
# from the recording alone: the same design, progression and scene events at the same frames, and
# the same store at the end. Usage: record_replay.sh TRIAD CONTENT (exits 77 without Xvfb/xdotool)
set -uo pipefail
triad=$1 content=$2
if [ -z "${RECORD_INNER:-}" ]; then
  command -v xvfb-run >/dev/null 2>&1 && command -v xdotool >/dev/null 2>&1 ||
    { echo "xvfb-run or xdotool is missing: skipped"; exit 77; }
  RECORD_INNER=1 exec "$(dirname "$0")/../../support/on-display" 1280x720 "$0" "$@"
fi
work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "$*" >&2; cat "$work/werr" "$work/rerr" 2>/dev/null | grep -v "ALSA\|AL lib" >&2; exit 1; }
printf '%s\n' 'at 0 pref Policy 1' 'at 0 pref Consent 1' 'at 0 pref CutScene 1' 'at 0 pref InfantoryLevel 2' \
  'at 0 pref InfantorylevelConditions 1' >"$work/seed.script"
"$triad" --headless --content "$content" --scene 0_MainMenu --script "$work/seed.script" --data-dir "$work/window" ||
  fail "could not seed the store"

"$triad" --content "$content" --scene InfantoryMode --data-dir "$work/window" --events "$work/window.jsonl" \
  --record "$work/run.script" --set display.vsync=false 2>"$work/werr" &
pid=$!
win=
for _ in $(seq 200); do
  win=$(xdotool search --name "Triad Ops" 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "the window did not open"
sleep 2
xdotool mousemove --window "$win" 640 360 mousedown 1
for _ in $(seq 25); do xdotool mousemove_relative -- 10 0; sleep 0.1; done
xdotool mouseup 1
xdotool key --window "$win" p
sleep 1.5
xdotool key --window "$win" p
sleep 0.5
xdotool key --window "$win" --delay 100 w w w
sleep 1
kill -TERM "$pid"
wait "$pid"
rc=$?
pid=
[ $rc -eq 143 ] || fail "the window run: exit code $rc, expected 143 (stopped by SIGTERM)"
[ -s "$work/run.script" ] || fail "no recording"
grep -q '^at [0-9.e-]* input button down 1 ' "$work/run.script" || fail "the recording has no mouse press"
grep -q '^at [0-9.e-]* input key down ' "$work/run.script" || fail "the recording has no key press"

"$triad" --headless --content "$content" --script "$work/run.script" --data-dir "$work/replay" \
  --events "$work/replay.jsonl" 2>"$work/rerr" || fail "the replay failed"
# A replay starts from the store the recording did: it refuses a folder holding another.
"$triad" --headless --content "$content" --script "$work/run.script" --data-dir "$work/window" 2>"$work/rerr2"
[ $? -eq 2 ] || fail "a replay over a store with values was not refused"

PYTHONPATH="$(dirname "$0")" python3 - "$work/window.jsonl" "$work/replay.jsonl" <<'PY' || fail "the replay differs"
import sys
from replayed_events import design_events
window, replay = design_events(sys.argv[1]), design_events(sys.argv[2])
if not any(e.get("id", "").endswith("Pause:1") for e in window):
    sys.exit("the window run did not pause")
if window != replay:
    for a, b in zip(window, replay):
        if a != b:
            print("window:", a, "\nreplay:", b, file=sys.stderr)
            break
    sys.exit(f"{len(window)} events in the window, {len(replay)} in the replay")
PY
dump() { sqlite3 "$1/prefs.db" 'SELECT key, value FROM prefs ORDER BY key'; }
[ "$(dump "$work/window")" = "$(dump "$work/replay")" ] || fail "the stores differ"
exit 0
