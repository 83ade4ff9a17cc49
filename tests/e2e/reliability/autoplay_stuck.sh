#!/usr/bin/env bash
# A menu the bot cannot pass (a level selection whose outline list is empty: the chosen level
# never shows as chosen) ends the autoplay run with "stuck" and exit code 1 after the menu
# timeout, instead of clicking for ever. Usage: autoplay_stuck.sh TRIAD CONTENT
set -uo pipefail
triad=$1 content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$content" "$work/content"
python3 - "$work/content/scenes/2_LevelSelection.json" <<'PY'
import json, sys
path = sys.argv[1]
scene = json.load(open(path))
def walk(o):
    if isinstance(o, dict):
        if "infantoryOutlines" in o:
            o["infantoryOutlines"] = []
        for v in o.values():
            walk(v)
    elif isinstance(o, list):
        for v in o:
            walk(v)
walk(scene)
json.dump(scene, open(path, "w"))
PY
timeout 120 "$triad" --autoplay --headless --content "$work/content" --mode 2 --level 1 --seed 1 \
  --data-dir "$work/data" >"$work/out" 2>"$work/err"
rc=$?
[ "$rc" -ne 124 ] || { echo "the bot was still clicking after 120 s" >&2; exit 1; }
[ "$rc" -eq 1 ] || { echo "exit code $rc, expected 1" >&2; cat "$work/err" >&2; exit 1; }
grep -q "stuck" "$work/out" || { echo "the table does not say stuck" >&2; cat "$work/out" >&2; exit 1; }
exit 0
