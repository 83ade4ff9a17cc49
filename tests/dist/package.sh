#!/usr/bin/env bash
# Makes the Debian package (CPack) into a temporary folder and checks it without installing it:
# its file list and files hold no path of the build or source tree, everything sits under /usr,
# it declares its dependencies (the libraries, the fonts and libGL) and apt can satisfy them,
# and the game unpacked from it plays from another folder.
# Usage: package.sh BUILD_DIR SOURCE_DIR SANITIZED   (SANITIZED: ON for an ASan/UBSan build, whose
# program names its source files in its reports by design; its other files are still checked)
set -euo pipefail
build=$(cd "$1" && pwd -P) source=$(cd "$2" && pwd -P) sanitized=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

(cd "$work" && cpack --config "$build/CPackConfig.cmake" -B "$work/out") >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

dpkg-deb -c "$deb" | awk '{print $6}' >"$work/files"
grep -qx './usr/bin/triad' "$work/files" || fail "the package lacks /usr/bin/triad"
grep -qx './usr/share/triad-ops/scenes/0_MainMenu.json' "$work/files" || fail "the package lacks the content"
outside=$(grep -v '^\./usr/' "$work/files" | grep -vx '\./' || true)
[ -z "$outside" ] || fail "files outside /usr: $outside"
for tree in "$build" "$source" _CPack_Packages; do
  ! grep -F -- "$tree" "$work/files" >&2 || fail "the file list names $tree"
done
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
dpkg-deb -e "$deb" "$work/control"
skip=()
[ "$sanitized" = ON ] && skip=(--exclude=triad)
for tree in "$build" "$source"; do
  hits=$(grep -rlF "${skip[@]}" -- "$tree" "$work/root" "$work/control" || true)
  [ -z "$hits" ] || fail "files naming $tree: $hits"
done

depends=$(dpkg-deb -f "$deb" Depends)
for dep in libsdl2-2.0-0 libbullet fonts-dejavu-core libgl1 libsqlite3-0 libopenal1; do
  grep -q "\\b$dep" <<<"$depends" || fail "Depends lacks $dep: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = triad-ops ] || fail "the package is not named triad-ops"
apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt cannot satisfy the package's dependencies"; }

# The unpacked game finds its content beside itself: the package is whole.
mkdir -p "$work/home" "$work/elsewhere"
(cd "$work/elsewhere" && env -u XDG_DATA_HOME -u XDG_CACHE_HOME -u TRIAD_CACHE_DIR HOME="$work/home" \
  XDG_DATA_DIRS="$work/elsewhere" "$work/root/usr/bin/triad" --headless --scene 0_MainMenu --frames 30) \
  2>"$work/run.err" || { cat "$work/run.err" >&2; fail "the unpacked game does not start"; }
