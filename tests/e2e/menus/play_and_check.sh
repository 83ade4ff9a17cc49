#!/usr/bin/env bash
# Plays a menu script headless on a fresh data folder and checks the run: exit code 0, and the
# menus' design events and opened links, in order, exactly as the expected file lists them
# ("design ID" and "url ADDRESS" lines). Usage: play_and_check.sh TRIAD CONTENT SCRIPT EXPECTED
set -euo pipefail
triad=$1 content=$2 script=$3 expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$triad" --headless --content "$content" --scene 0_MainMenu --script "$script" --seed 7 \
    --data-dir "$work/data" --events "$work/events.jsonl" 2>"$work/err"; then
  echo "the run failed:" >&2; cat "$work/err" >&2
  grep '"ok":false' "$work/events.jsonl" >&2 || true
  exit 1
fi
# Keys come in alphabetical order in every event line.
sed -nE 's/.*"address":"([^"]*)".*"kind":"url".*/url \1/p; s/.*"id":"([^"]*)".*"kind":"design".*/design \1/p' \
  "$work/events.jsonl" | grep -E '^(url |design (MainMenu|ModeSelection|LevelSelection):)' >"$work/got" || true
if ! diff -u "$expected" "$work/got" >&2; then
  echo "the menus' events differ from $expected" >&2
  exit 1
fi
grep -q '"kind":"expect"' "$work/events.jsonl" || { echo "no expectation was checked" >&2; exit 1; }
