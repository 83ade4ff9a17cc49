#!/usr/bin/env bash
# Runs triad and checks its exit code and that stderr holds a text.
# Usage: expect_exit.sh CODE TEXT TRIAD [triad options]
set -uo pipefail
want=$1 text=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$@" --data-dir "$work/data" 2>"$work/err"
got=$?
if [ "$got" -ne "$want" ]; then
  echo "exit code $got, expected $want" >&2; cat "$work/err" >&2; exit 1
fi
grep -qF -- "$text" "$work/err" || { echo "stderr lacks: $text" >&2; cat "$work/err" >&2; exit 1; }
