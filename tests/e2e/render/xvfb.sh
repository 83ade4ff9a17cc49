#!/bin/sh
# Runs a windowed program on a virtual 1280x720 display; exits 77 (skipped) without xvfb-run.
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing: skipped"; exit 77; }
exec xvfb-run -a -s "-screen 0 1280x720x24" "$@"
