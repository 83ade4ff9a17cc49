#!/usr/bin/env bash
# A mode's level 1 from the first start with the keyboard alone: the bot plays it from an empty
# data folder through keys only (the menus and the privacy dialogs by Tab and Return, the HUD by
# its keys, the aim by the look keys) and writes what it pressed as a script; that script, played
# headless from another empty data folder, must open level 2 of the mode. The script is checked
# to hold nothing but key presses. The ad network has no fill in both runs: no key closes an ad
# yet, and the level would go on under it headless.
# Usage: keys_only.sh TRIAD CONTENT MODE UNLOCK_KEY SEED   (MODE 1..3, UNLOCK_KEY e.g. SniperLevel)
set -euo pipefail
triad=$1 content=$2 mode=$3 unlock=$4 seed=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
noads=(--set adNetwork.fillRate=0)
if ! "$triad" --autoplay --keys-only --headless --content "$content" --mode "$mode" --level 1 --seed "$seed" \
    --data-dir "$work/bot" --record-keys "$work/keys.script" "${noads[@]}" >"$work/table" 2>"$work/err"; then
  echo "the keyboard-only bot did not win:" >&2
  cat "$work/table" "$work/err" >&2
  exit 1
fi
if grep -v '^#' "$work/keys.script" | grep -Ev '^at [0-9.e+-]+ key [A-Za-z0-9]+ (down|up)$' | grep -q .; then
  echo "the recorded script holds more than keys:" >&2
  grep -v '^#' "$work/keys.script" | grep -Ev '^at [0-9.e+-]+ key [A-Za-z0-9]+ (down|up)$' | head >&2
  exit 1
fi
if grep -Eq ' key Mouse[0-9] ' "$work/keys.script"; then echo "the script presses a mouse button" >&2; exit 1; fi
# The bot stops pressing keys when the level is won; the unlock is stored a few seconds on.
last=$(tail -n 1 "$work/keys.script" | cut -d' ' -f2)
echo "at $(awk -v t="$last" 'BEGIN { printf "%.3f", t + 8 }') expect pref $unlock 2" >>"$work/keys.script"
if ! "$triad" --headless --content "$content" --scene 0_MainMenu --script "$work/keys.script" --seed "$seed" \
    --data-dir "$work/replay" --events "$work/events.jsonl" "${noads[@]}" 2>"$work/replay-err"; then
  echo "the keys-only script did not win the level:" >&2
  cat "$work/replay-err" >&2
  grep '"ok":false' "$work/events.jsonl" >&2 || true
  exit 1
fi
grep -q '"kind":"expect","line":[0-9]*,"ok":true' "$work/events.jsonl" || { echo "no expectation was checked" >&2; exit 1; }
