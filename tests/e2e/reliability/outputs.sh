#!/usr/bin/env bash
# The files a run writes never destroy what it reads: an --events, --screenshot or --record file
# that is one of the run's inputs (the store, the script, the settings, a scene file, anything in
# the content folder) or another output is refused with exit code 2 before anything is written,
# and the input is left byte for byte. A write that fails (/dev/full, a full disk) exits 2 naming
# the file, leaving the file that was there before as it was.
# Usage: outputs.sh TRIAD CONTENT
set -uo pipefail
triad=$1 content=$2
work=$(mktemp -d)
mnt=
trap '[ -n "$mnt" ] && umount "$mnt" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "$*" >&2; [ -f "$work/err" ] && cat "$work/err" >&2; exit 1; }
cp -r "$content" "$work/content"
c="$work/content"
data="$work/data"
printf 'at 0.1 expect scene 0_MainMenu\n' >"$work/run.script"
cp "$c/scenes/0_MainMenu.json" "$work/menu.json"
# A store with progress in it, to be kept.
printf 'at 0 pref SniperLevel 4\n' >"$work/pref.script"
"$triad" --headless --content "$c" --scene 0_MainMenu --script "$work/pref.script" --data-dir "$data" 2>"$work/err" ||
  fail "could not make the store"
store_sum=$(sha1sum <"$data/prefs.db")

# expect_refused OPTION TARGET: the run exits 2, names TARGET, and TARGET is unchanged.
expect_refused() {
  local option=$1 target=$2 before after
  before=$(sha1sum <"$target")
  "$triad" --headless --content "$c" --scene "$work/menu.json" --script "$work/run.script" --data-dir "$data" \
    --settings "$c/settings.json" "$option" "$target" 2>"$work/err"
  local rc=$?
  [ $rc -eq 2 ] || fail "$option $target: exit code $rc, expected 2"
  grep -qF -- "$target" "$work/err" || fail "$option $target: the message does not name the file"
  after=$(sha1sum <"$target")
  [ "$before" = "$after" ] || fail "$option $target: the file was changed"
  [ ! -e "$target.part" ] || fail "$option $target: a part file was left"
}
for target in "$data/prefs.db" "$work/run.script" "$c/settings.json" "$work/menu.json" "$c/input/axes.json" \
              "$c/templates/ui_full_rect.json" "$data/analytics.jsonl"; do
  expect_refused --events "$target"
done
# The screenshot and the recording are checked before any window opens.
for option in --screenshot --record; do
  "$triad" --content "$c" --scene 0_MainMenu --data-dir "$data" "$option" "$data/prefs.db" 2>"$work/err"
  [ $? -eq 2 ] || fail "$option on the store: exit code not 2"
  grep -qF "prefs.db" "$work/err" || fail "$option on the store: no message naming it"
done
# Two outputs on one file, and outputs that are folders.
"$triad" --content "$c" --scene 0_MainMenu --data-dir "$data" --events "$work/x.out" --screenshot "$work/x.out" 2>"$work/err"
[ $? -eq 2 ] || fail "events and screenshot on one file: exit code not 2"
mkdir "$work/folder.png"
"$triad" --content "$c" --scene 0_MainMenu --data-dir "$data" --screenshot "$work/folder.png" 2>"$work/err"
[ $? -eq 2 ] || fail "a folder as the screenshot: exit code not 2"
[ "$(sha1sum <"$data/prefs.db")" = "$store_sum" ] || fail "the store changed"

# A failed write: /dev/full, and a disk that fills mid-run (the old events file stays whole).
"$triad" --headless --content "$c" --scene 0_MainMenu --frames 30 --data-dir "$data" --events /dev/full 2>"$work/err"
[ $? -eq 2 ] || fail "/dev/full: exit code not 2"
grep -qF "/dev/full" "$work/err" || fail "/dev/full: no message naming it"
mnt="$work/small"
mkdir "$mnt"
if mount -t tmpfs -o size=96k tmpfs "$mnt" 2>/dev/null; then
  printf '{"old": true}\n' >"$mnt/events.jsonl"
  head -c 60000 /dev/zero >"$mnt/filler"
  # An expectation a frame, each one an events line: more than the disk has room for.
  for i in $(seq 0 599); do echo "at $(awk "BEGIN{print $i/60}") expect scene 0_MainMenu"; done >"$work/many.script"
  "$triad" --headless --content "$c" --scene 0_MainMenu --data-dir "$work/data2" \
    --events "$mnt/events.jsonl" --script "$work/many.script" 2>"$work/err"
  rc=$?
  [ $rc -eq 2 ] || fail "full disk: exit code $rc, expected 2"
  grep -qF "$mnt/events.jsonl" "$work/err" || fail "full disk: no message naming the file"
  [ "$(cat "$mnt/events.jsonl")" = '{"old": true}' ] || fail "full disk: the earlier events file was not kept"
  [ ! -e "$mnt/events.jsonl.part" ] || fail "full disk: the part file was left"
else
  echo "no tmpfs mount here: the full-disk case is not run"
fi
exit 0
