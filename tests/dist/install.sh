#!/usr/bin/env bash
# Installs the game into a temporary prefix and plays the installed copy from another folder, as
# a player with a fresh home would: the layout (program, the whole content, desktop entry, icons,
# man page with every option), a menu script and an autoplay level, saved progress in the
# player's data folder and caches in the cache folder (nothing written beside the program or in
# the working directory), and where a copy or a link of the program finds its content.
# Usage: install.sh BUILD_DIR CONTENT MENU_SCRIPT PNG_PROBE
set -euo pipefail
build=$1 content=$2 script=$3 probe=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# ---- the layout
for f in bin/triad share/applications/triad-ops.desktop share/man/man6/triad.6.gz; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/triad" ] || fail "bin/triad is not executable"
[ "$(ls "$prefix/bin")" = triad ] || fail "bin/ holds more than the game: $(ls "$prefix/bin" | tr '\n' ' ')"
diff -r "$content" "$prefix/share/triad-ops" >&2 || fail "share/triad-ops differs from the content folder"

# The desktop entry is valid and names the installed program and icon.
desktop-file-validate "$prefix/share/applications/triad-ops.desktop" >&2 || fail "the desktop entry is not valid"
grep -qx 'Exec=triad' "$prefix/share/applications/triad-ops.desktop" || fail "the desktop entry does not start bin/triad"
grep -qx 'Icon=triad-ops' "$prefix/share/applications/triad-ops.desktop" || fail "the desktop entry names another icon"
for size in 32 48 64 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/triad-ops.png
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  got=$(python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n" and d[12:16]==b"IHDR"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$icon") ||
    fail "$icon is not a PNG"
  [ "$got" = "${size}x${size}" ] || fail "$icon is $got"
done
# The big icon is drawn, not blank: the reticle's red centre, transparent (black) corners.
"$probe" "$prefix/share/icons/hicolor/256x256/apps/triad-ops.png" 128 133 204 36 26 30 1 1 0 0 0 0 >&2 ||
  fail "the icon is not the one drawn"

# The man page renders without warnings and describes every option the program takes.
man_text=$(MANWIDTH=100 man --warnings -l "$prefix/share/man/man6/triad.6.gz" 2>"$work/man.warn") || fail "man cannot show the page"
[ ! -s "$work/man.warn" ] || { cat "$work/man.warn" >&2; fail "the man page has warnings"; }
"$prefix/bin/triad" --help >"$work/help" || fail "triad --help failed"
for opt in $(grep -oE '(^| )--[a-z][a-z-]*' "$work/help" | tr -d ' ' | sort -u); do
  grep -qF -- "$opt" <<<"$man_text" || fail "the man page does not describe $opt"
done

# ---- the installed game, started from another folder by a player with a fresh home; no XDG
# folder holds the content, so it is the copy beside the program that is played.
home=$work/home elsewhere=$work/elsewhere
mkdir -p "$home" "$elsewhere" "$work/no-data"
play() {
  (cd "$elsewhere" && env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u TRIAD_CACHE_DIR HOME="$home" \
    XDG_DATA_DIRS="$work/no-data" "$@")
}
find "$prefix" -printf '%P %s %T@\n' | sort >"$work/prefix.before"

play "$prefix/bin/triad" --headless --scene 0_MainMenu --script "$script" --seed 7 --events "$work/menu.jsonl" \
  2>"$work/menu.err" || { cat "$work/menu.err" >&2; fail "the menu script failed"; }
grep -q '"kind":"expect"' "$work/menu.jsonl" || fail "the menu script checked nothing"
data=$home/.local/share/triad-ops
[ -f "$data/prefs.db" ] || fail "no saved progress in the player's data folder ($data)"
[ "$(sqlite3 "$data/prefs.db" "SELECT value FROM prefs WHERE key='Policy'")" = 1 ] ||
  fail "the accepted policy is not saved in $data/prefs.db"
[ -n "$(ls -A "$home/.cache/triad-ops" 2>/dev/null)" ] || fail "no generated assets in the cache folder ($home/.cache/triad-ops)"

play "$prefix/bin/triad" --autoplay --headless --mode 2 --level 1 --seed 1 --data-dir "$work/autoplay-data" \
  >"$work/table" 2>"$work/autoplay.err" || { cat "$work/table" "$work/autoplay.err" >&2; fail "autoplay failed"; }
grep -Eq '^infantry +1 +won ' "$work/table" || { cat "$work/table" >&2; fail "infantry level 1 was not won"; }

[ -z "$(ls -A "$elsewhere")" ] || fail "the game wrote into the working directory: $(ls -A "$elsewhere")"
find "$prefix" -printf '%P %s %T@\n' | sort >"$work/prefix.after"
diff "$work/prefix.before" "$work/prefix.after" >&2 || fail "the game changed its installed files"

# ---- where the program finds its content
mkdir -p "$work/link" "$work/loose/bin"
ln -s "$prefix/bin/triad" "$work/link/triad"
cp -p "$prefix/bin/triad" "$work/loose/bin/triad"
# A link to the program finds the content beside the program it points to.
play "$work/link/triad" --headless --scene 0_MainMenu --frames 3 2>"$work/link.err" ||
  { cat "$work/link.err" >&2; fail "a link to the program does not find its content"; }
# A copy with no content beside it finds it in an XDG data folder.
play env XDG_DATA_DIRS="$work/no-data:$prefix/share" "$work/loose/bin/triad" --headless --scene 0_MainMenu --frames 3 \
  2>"$work/loose.err" || { cat "$work/loose.err" >&2; fail "a copy does not find the content in XDG_DATA_DIRS"; }
# Without either it stops with exit 2, naming where it looked; the working directory, also when
# named by a relative XDG entry, is not one of those places.
mkdir -p "$elsewhere/triad-ops/scenes"
rc=0
play env XDG_DATA_DIRS=".:triad-ops" "$work/loose/bin/triad" --headless --scene 0_MainMenu --frames 3 \
  2>"$work/none.err" || rc=$?
[ "$rc" = 2 ] || { cat "$work/none.err" >&2; fail "no content: exit $rc, not 2"; }
for where in "content folder" "$work/loose/share/triad-ops" "$home/.local/share/triad-ops" "--content"; do
  grep -qF -- "$where" "$work/none.err" || { cat "$work/none.err" >&2; fail "the error does not name $where"; }
done
