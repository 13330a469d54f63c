#!/usr/bin/env bash
# Installs the Debian packages the game needs. Runs `apt-get update` once, and only when something is missing;
# installs only what is missing.
#   bash tools/setup.sh         what building and playing need (tools/play.sh)
#   bash tools/setup.sh test    also what the tests need: GoogleTest, the benchmark library, Xvfb, clang for the
#                               fuzzers, the Debian packaging tools and the review tools (tools/test.sh,
#                               tools/package.sh, tools/contact-sheet.sh)
#   bash tools/setup.sh web     also what the browser build and its test need (emscripten, Chromium, node)
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libpng-dev libvorbis-dev libstb-dev nlohmann-json3-dev
  fonts-dejavu-core gettext
)

case "${1:-}" in
  test)
    packages+=(git libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils clang libclang-rt-14-dev)
    # The contact sheet's labels (tools/contact-sheet.sh).
    packages+=(libsdl2-ttf-dev)
    # The Debian package, its lintian check and the desktop entry's and the metainfo's validators.
    packages+=(debhelper dpkg-dev fakeroot lintian appstream desktop-file-utils)
    ;;
  web)
    # dpkg-dev unpacks the libraries' Debian sources; Chromium runs the browser test, Firefox ESR and WebKitGTK's
    # browser (driven by its WebDriver, under Xvfb) the playthrough and the app's checks too, Firefox's sound on a
    # sound server of the test's own (pulseaudio); fonttools cuts the page's font and librsvg2-bin makes its PNG
    # icons.
    packages+=(emscripten nodejs dpkg-dev ninja-build chromium firefox-esr webkit2gtk-driver pulseaudio fonttools
               librsvg2-bin xvfb xauth)
    command -v npm >/dev/null 2>&1 || packages+=(npm)
    ;;
  "") ;;
  *) echo "usage: bash tools/setup.sh [test|web]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
