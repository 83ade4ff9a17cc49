#!/usr/bin/env bash
# The display settings in a window on a virtual display without a window manager: at half
# resolution the 3D view still fills the window under a sharp HUD; full screen on takes the
# display's size and off gives the window its own size back.
# Usage: window.sh TRIAD PROBE CONTENT DIR FIXTURE. Exits 77 (skipped) where xvfb-run is missing.
set -euo pipefail
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing: skipped"; exit 77; }
triad=$1 probe=$2 content=$3 dir=$4 fixture=$5
work=$(mktemp -d)
display="$(dirname "$0")/../../support/on-display"
trap 'rm -rf "$work"' EXIT
size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $3*256+$4 "x" $7*256+$8}'; }

"$display" 1280x720 "$triad" --content "$content" --scene "$fixture" --data-dir "$work/data" \
  --set display.resolutionScale=0.5 --screenshot "$work/half.png" --frames 5 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
"$probe" "$work/half.png" 1040 590 0 0 255 10 100 44 217 25 25 20

# The policy accepted first (headless), then the display page in a window twice the size.
"$triad" --headless --content "$content" --scene 0_MainMenu --script "$dir/accept.script" \
  --data-dir "$work/data" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
sed "s|OUT|$work|g" "$dir/fullscreen.script" >"$work/fullscreen.script"
"$display" 1600x900 "$triad" --content "$content" --scene 0_MainMenu \
  --script "$work/fullscreen.script" --data-dir "$work/data" 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
on=$(size "$work/on.png") off=$(size "$work/off.png")
[ "$on" = 1600x900 ] || { echo "full screen is $on, not the display's 1600x900" >&2; exit 1; }
[ "$off" = 1280x720 ] || { echo "back in a window it is $off, not 1280x720" >&2; exit 1; }
