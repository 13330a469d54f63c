#!/usr/bin/env bash
# The game in a browser: installs what is missing, builds the web libraries once (into a cache outside the
# clone, tools/web/build-libs.sh), builds the game into build-web/web and serves it on the loopback address.
#   bash tools/web.sh [--build-only] [PORT]     (default port 8080)
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
port=8080
for a in "$@"; do
  case "$a" in
    --build-only) build_only=true ;;
    *) port="$a" ;;
  esac
done
jobs="$(n=$(nproc); echo $((n < 6 ? n : 6)))"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"  # emcc's JavaScript passes need Debian's node modules

bash tools/setup.sh web
# The sound clips are synthesised by a native tool, and the first scene's pictures named by another, made from the
# engine's sources (the native build keeps its tests only where the test libraries are).
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
dpkg-query -W -f='${Status}\n' libgtest-dev libgmock-dev libbenchmark-dev 2>/dev/null |
  grep -c "install ok installed" | grep -qx 3 || opts+=(-DBUILD_TESTING=OFF)
cmake -S . -B build "${opts[@]}" >/dev/null
cmake --build build -j"$jobs" --target sounds first_pictures >/dev/null
libs="$(JOBS=$jobs bash tools/web/build-libs.sh | tail -n1)"
emcmake cmake -S . -B build-web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$libs" \
  -DCMAKE_FIND_ROOT_PATH="$libs" -DDOLLCAKE_SOUNDS_DIR="$PWD/build/generated/sounds" \
  -DDOLLCAKE_FIRST_PICTURES="$PWD/build/tools/first_pictures" >/dev/null
cmake --build build-web -j"$jobs"
echo "web: the game is in build-web/web ($(du -sh build-web/web | cut -f1))"
$build_only && exit 0
echo "web: serving it (loopback only); open the address below, Ctrl-C stops"
exec node tools/web/serve.js build-web/web "$port"
