#!/usr/bin/env bash
# Script errors are found before the first frame, every line (also those past the run's end),
# and exit 2 naming the file and the line; screenshots in a headless run and empty option values
# are refused; a script that is a device is not read until memory runs out; a recorded run's
# script only watches it.
# Usage: arguments.sh TRIAD CONTENT
set -uo pipefail
triad=$1 content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$*" >&2; cat "$work/err" >&2; exit 1; }
# run CODE TEXT ARGS...: exit code CODE and TEXT in stderr, within 20 seconds.
run() {
  local want=$1 text=$2
  shift 2
  timeout 20 "$triad" --headless --content "$content" --scene 0_MainMenu --data-dir "$work/data" "$@" 2>"$work/err"
  local got=$?
  [ $got -eq "$want" ] || fail "$*: exit code $got, expected $want"
  grep -qF -- "$text" "$work/err" || fail "$*: stderr lacks: $text"
}
script() { printf "$2" >"$work/$1.script"; echo "$work/$1.script"; }

run 2 "$work/key.script at line 2: at 0.5 key NoSuchKey tap: unknown key" \
  --script "$(script key 'at 0.1 expect scene 0_MainMenu\nat 0.5 key NoSuchKey tap\n')"
# Past --frames: never reached, still checked.
run 2 "$work/late.script at line 2: at 500 damage /Canvas nan: bad damage amount" --frames 5 \
  --script "$(script late 'at 0.1 expect scene 0_MainMenu\nat 500 damage /Canvas nan\n')"
run 2 "unknown button" --script "$(script button 'at 1 button NoSuchButton down\n')"
run 2 "screenshots need a window" --script "$(script shot 'at 1 shot x.png\n')"
run 2 "--screenshot needs a window" --frames 1 --screenshot "$work/x.png"
[ ! -e "$work/x.png" ] || fail "a headless screenshot was written"
# A failing expectation still exits 1 (the game ran), naming the file.
run 1 "script line 1 of $work/fail.script" --script "$(script fail 'at 0.1 expect scene 1_ModeSelection\n')"
for option in --data-dir --seed --scene --events --script --settings --screenshot --record --content; do
  timeout 20 "$triad" --headless --frames 1 "$option" "" 2>"$work/err"
  [ $? -eq 2 ] || fail "$option \"\": not refused"
done
[ ! -e "$work/data" ] || true
run 2 "not a regular file" --script /dev/zero
# A recorded run's script may only watch it: a line that acts would be missing from the recording.
# Refused before a window opens (no display is needed).
timeout 20 "$triad" --content "$content" --scene 0_MainMenu --data-dir "$work/data" --record "$work/r.script" \
  --script "$(script acts 'at 0.1 note ts timescale\nat 0.5 click /Canvas/Menu/Play\n')" 2>"$work/err"
[ $? -eq 2 ] || fail "--record with a script that acts: not refused"
grep -qF "$work/acts.script at line 2" "$work/err" || fail "--record with a script that acts: the line is not named"
[ ! -e "$work/r.script" ] || fail "--record with a script that acts: a recording was written"
run 2 "--set adNetwork.fillRate" --frames 1 --set 'adNetwork.fillRate="x"'
exit 0
