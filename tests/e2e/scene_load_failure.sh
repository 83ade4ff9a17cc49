#!/usr/bin/env bash
# A scene that fails to load during play: the main menu's Play button loads a damaged
# 1_ModeSelection. Headless, the run ends with exit code 2 and the message names the file; in a
# window (under Xvfb) the main menu plays on and the error shows in a banner at the top, and the
# run still ends with exit code 2 (it did not go as asked). Either way the analytics session ends
# and the progress store closes intact.
# Usage: scene_load_failure.sh headless|window TRIAD CONTENT [PNG_PROBE]
# Exits 77 (skipped) for the window where xvfb-run is missing.
set -uo pipefail
mode=$1 triad=$2 content=$3 probe=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$content" "$work/content"
echo '{"objects": [{"name": "A", "components": [{"type": "NoSuchComponent"}]}]}' \
  >"$work/content/scenes/1_ModeSelection.json"
cat >"$work/play.script" <<SCRIPT
at 1.0 click /Canvas/Policy/Accept
at 1.3 click /Canvas/Consent/Agree
at 2.0 click /Canvas/Menu/Play
at 2.5 expect scene 0_MainMenu
SCRIPT
# Screenshots are for the window only (a headless run refuses them).
[ "$mode" = headless ] || echo "at 2.5 shot $work/shot.png" >>"$work/play.script"
fail() { echo "$*" >&2; cat "$work/err" >&2; exit 1; }

if [ "$mode" = headless ]; then
  "$triad" --headless --content "$work/content" --scene 0_MainMenu --script "$work/play.script" \
    --data-dir "$work/data" 2>"$work/err"
  rc=$?
  [ "$rc" -eq 2 ] || fail "exit code $rc, expected 2"
  grep -qF "1_ModeSelection.json at objects[0].components[0]: unknown component type" "$work/err" ||
    fail "stderr does not name the damaged scene"
else
  command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing: skipped"; exit 77; }
  "$(dirname "$0")/../support/on-display" 1280x720 "$triad" --content "$work/content" --scene 0_MainMenu \
    --script "$work/play.script" --data-dir "$work/data" 2>"$work/err"
  rc=$?
  [ "$rc" -eq 2 ] || fail "exit code $rc, expected 2 (the menu plays on, but the load failed)"
  grep -qF "cannot load scene 1_ModeSelection: " "$work/err" || fail "the error is not in the log"
  # The banner's dark red at its right end, where no text reaches; the menu below it.
  "$probe" "$work/shot.png" 1275 4 140 0 0 6 || fail "no error banner on screen"
fi

tail -n 1 "$work/data/analytics.jsonl" | grep -q '"session_end"' || fail "the analytics session did not end"
[ "$(sqlite3 "$work/data/prefs.db" 'PRAGMA integrity_check;')" = ok ] || fail "the store is damaged"
[ ! -e "$work/data/prefs.db-wal" ] || [ ! -s "$work/data/prefs.db-wal" ] || fail "the store was left open"
