#!/usr/bin/env bash
# The desktop scheme with real X input events in each mode's level 1 (desktop.py says what is
# checked). Exits 77 (skipped) where xvfb-run, xdotool or python3 is missing.
# Usage: desktop.sh TRIAD CONTENT ACCEPT_SCRIPT
set -euo pipefail
for tool in xvfb-run xdotool python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
done
exec "$(dirname "$0")/../../support/on-display" 1280x720 python3 "$(dirname "$0")/desktop.py" "$@"
