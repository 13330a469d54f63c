#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
# Without the test libraries (a player's machine) only the game is configured; a developer's build keeps its tests.
installed="$(dpkg-query -W -f='${Status}\n' libgtest-dev libgmock-dev libbenchmark-dev 2>/dev/null | grep -c "install ok installed" || true)"
if [ "$installed" != 3 ]; then
  opts+=(-DBUILD_TESTING=OFF)
fi
cmake -S . -B build "${opts[@]}" >/dev/null
cmake --build build -j"$(nproc)" --target dollcake
exec ./build/dollcake "$@"
