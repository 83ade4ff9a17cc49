#!/usr/bin/env bash
# The settings end to end: changed from the main menu in one run, then, on the same data folder
# (a restart), found in force in a level and changed again from its pause popup; and rebinding
# with keys only, and the pad's back button and the touch editor with a pad, on data folders of
# their own.
# Usage: settings.sh TRIAD CONTENT DIR
set -euo pipefail
triad=$1 content=$2 dir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run() {
  local scene=$1 script=$2 data=${3:-data}
  if ! "$triad" --headless --content "$content" --scene "$scene" --script "$dir/$script" --seed 7 \
      --data-dir "$work/$data" --events "$work/$script.jsonl" 2>"$work/err"; then
    echo "$script failed:" >&2; cat "$work/err" >&2
    grep '"ok":false' "$work/$script.jsonl" >&2 || true
    exit 1
  fi
  grep -q '"kind":"expect"' "$work/$script.jsonl" || { echo "$script checked nothing" >&2; exit 1; }
}
run 0_MainMenu from_menu.script
run InfantoryMode from_pause.script
run 0_MainMenu keys.script keys-data
run 0_MainMenu pad.script pad-data
