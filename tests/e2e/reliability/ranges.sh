#!/usr/bin/env bash
# Numbers of the game's own components outside what they can mean are refused at load, naming the
# file and the field: a health of 0 or less, hit points of -100, negative enemy totals and counts,
# negative speeds, a position beyond a float's range. Usage: ranges.sh TRIAD CONTENT
set -uo pipefail
triad=$1 content=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
n=0
while IFS='|' read -r component field value; do
  n=$((n + 1))
  printf '{"objects": [{"name": "A", "components": [{"type": "%s", "%s": %s}]}]}\n' "$component" "$field" "$value" \
    >"$work/s$n.json"
  "$triad" --headless --content "$content" --scene "$work/s$n.json" --frames 1 --data-dir "$work/data" 2>"$work/err"
  rc=$?
  if [ $rc -ne 2 ] || ! grep -qF "s$n.json at objects[0].components[0].$field" "$work/err"; then
    echo "$component.$field = $value: exit code $rc, expected 2 naming the field" >&2
    cat "$work/err" >&2
    exit 1
  fi
done <<'CASES'
Health|maxHealth|0
Health|maxHealth|-5
Health|currentHealth|-1
DamageReceiver|HP|-100
TankHealthController|maxhealth|0
Game_Controller|TotalEnemy|-1
EnemySpawner|totalEnemy|-3
EnemySpawner|enemyCount|-1
Tank|TankSpeed|-2
CharacterMovement|walkSpeed|-1
CASES
printf '{"objects": [{"name": "A", "position": [1e39, 0, 0]}]}\n' >"$work/far.json"
"$triad" --headless --content "$content" --scene "$work/far.json" --frames 1 --data-dir "$work/data" 2>"$work/err"
[ $? -eq 2 ] && grep -qF "far.json at objects[0].position" "$work/err" || { echo "1e39 taken as a position" >&2; exit 1; }
exit 0
