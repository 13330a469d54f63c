#!/usr/bin/env bash
# Builds the Debian package from a throwaway copy of the sources (dpkg-buildpackage writes beside the source folder,
# so nothing lands beside the clone), then checks it: lintian, the desktop entry and the metainfo validated, and a
# whole session played by the unpacked package with the copy it was built from gone, its window carrying the
# desktop entry's class and an icon.
#   bash tools/package.sh [OUT_DIR]     the .deb is kept in OUT_DIR (default build-deb/); JOBS=N to build on N cores
# Built without its tests (DEB_BUILD_OPTIONS=nocheck): tools/test.sh runs them on the normal build.
set -euo pipefail
cd "$(dirname "$0")/.."
out="$(realpath -m "${1:-build-deb}")"
work="$(mktemp -d "${TMPDIR:-/tmp}/dollcake-deb-XXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src" "$out"

echo "package: copying the sources"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # What is tracked or new, as it is now in the work tree (uncommitted changes too); nothing ignored.
  git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -xf - -C "$work/src"
else
  tar --exclude='./build*' -cf - . | tar -xf - -C "$work/src"
fi

echo "package: dpkg-buildpackage"
(cd "$work/src" && DEB_BUILD_OPTIONS="nocheck parallel=${JOBS:-$(nproc)}" \
  dpkg-buildpackage -b -us -uc >"$work/build.log" 2>&1) || { tail -40 "$work/build.log"; exit 1; }
deb="$(ls "$work"/dollcake_*.deb)"
cp "$deb" "$out/"
echo "package: $out/$(basename "$deb")"

echo "package: lintian"
lintian --fail-on error,warning --info "$deb"

echo "package: the desktop entry and the metainfo"
root="$work/root"
dpkg-deb -x "$deb" "$root"
id="$(basename "$(ls "$root"/usr/share/applications/*.desktop)" .desktop)"
desktop-file-validate "$root/usr/share/applications/$id.desktop"
appstreamcli validate --no-net --strict --pedantic "$root/usr/share/metainfo/$id.metainfo.xml"

echo "package: a whole session from the unpacked package, the sources gone"
rm -rf "$work/src"
# The package's font is a link to fonts-dejavu-core's, a dependency: put it where that package would.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
mkdir -p "$root$(dirname "$font")" && cp "$font" "$root$font"
game="$root/usr/games/dollcake"
data="$root/usr/share/games/dollcake"
(cd / && env -u DOLLCAKE_DATA SDL_AUDIODRIVER=dummy "$game" \
  --session "$data/sessions/full-playthrough.session" --shots "$work/shots") | tail -1 | tee "$work/session.txt"
grep -q " passed, 0 failed" "$work/session.txt"

echo "package: the window's class and icon"
cat >"$work/window.sh" <<'SCRIPT'
"$1" & pid=$!
for _ in $(seq 1 100); do xprop -name "Doll Cake" WM_CLASS >/dev/null 2>&1 && break; sleep 0.1; done
xprop -name "Doll Cake" WM_CLASS _NET_WM_ICON | head -2 | cut -c1-80
kill "$pid"
SCRIPT
want="$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/$id.desktop")"
props="$(cd / && env -u DOLLCAKE_DATA SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1280x720x24" \
  bash "$work/window.sh" "$game" 2>/dev/null)"
echo "$props"
grep -qF "WM_CLASS(STRING) = \"$want\", \"$want\"" <<<"$props" || { echo "the window's class is not $want"; exit 1; }
grep -q "Icon (" <<<"$props" || { echo "the window has no icon"; exit 1; }
echo "package: ok"
