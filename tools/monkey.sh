#!/usr/bin/env bash
# A long monkey run: random taps, drags, holds, the back key and the pause buttons on the real game.
#   bash tools/monkey.sh [FRAMES] [SEED] [--asan]
# FRAMES per seed (default 20,000,000, about 3.9 days of play at 60 fps), shared out over every scene; three
# seeds starting at SEED (default: a new one each run, printed). --asan runs it in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
frames="${1:-20000000}"
seed="${2:-$(( $(date +%s) % 1000000 ))}"
build=build
opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [[ "${3:-}" == "--asan" ]]; then
  build=build-asan
  opts=(-DCMAKE_BUILD_TYPE=Debug -DDOLLCAKE_SANITIZE=ON)
fi
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B "$build" "${opts[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target dollcake_tests >/dev/null
echo "monkey: $frames frames per seed, seeds from $seed (repeat: bash tools/monkey.sh $frames $seed${3:+ $3})"
DOLLCAKE_MONKEY_FRAMES="$frames" DOLLCAKE_MONKEY_SEED="$seed" \
  "$build/tests/dollcake_tests" --gtest_filter='*wholeMonkey*'
