#!/usr/bin/env bash
# Plays a scene in a window on a virtual display, takes a screenshot and probes it.
# Usage: window_shot.sh TRIAD PROBE CONTENT SCENE [X Y R G B TOLERANCE]...
# Exits 77 (skipped) where xvfb-run is missing.
set -euo pipefail
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing: skipped"; exit 77; }
triad=$1 probe=$2 content=$3 scene=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$(dirname "$0")/../support/on-display" 1280x720 "$triad" --content "$content" --scene "$scene" \
  --data-dir "$work/data" --screenshot "$work/shot.png" --frames 5 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
"$probe" "$work/shot.png" "$@"
