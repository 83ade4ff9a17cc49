#!/usr/bin/env bash
# A sniper level played from the main menu with real X input, recorded and replayed headless
# (record_level.py says what is checked). Exits 77 (skipped) where xvfb-run, xdotool, python3 or
# sqlite3 for python is missing. Usage: record_level.sh TRIAD CONTENT ACCEPT_SCRIPT
set -euo pipefail
for tool in xvfb-run xdotool python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing: skipped"; exit 77; }
done
python3 -c 'import sqlite3' 2>/dev/null || { echo "python3's sqlite3 is missing: skipped"; exit 77; }
exec "$(dirname "$0")/../../support/on-display" 1280x720 python3 "$(dirname "$0")/record_level.py" "$@"
