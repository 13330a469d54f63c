#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a normal build, once in a browser
# (headless Chromium, when it can be installed), once under AddressSanitizer and UndefinedBehaviorSanitizer, and
# the art threads' tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs="$(nproc)"
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
echo "== tests"
ctest --test-dir build -j"$jobs" --output-on-failure

echo "== browser (the web build in headless Chromium)"
if bash tools/setup.sh web; then
  bash tools/web.sh --build-only
  bash tests/web/run.sh
elif apt-cache policy chromium emscripten 2>/dev/null | grep -q "Candidate: (none)"; then
  echo "browser test skipped: Chromium or emscripten cannot be installed on this machine"
else
  exit 1
fi

echo "== build (address and undefined-behaviour sanitizers)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDOLLCAKE_SANITIZE=ON >/dev/null
cmake --build build-asan -j"$jobs"
echo "== tests (sanitizers)"
ctest --test-dir build-asan -j"$jobs" --output-on-failure

echo "== the art threads under ThreadSanitizer (their tests only: the engine, the game and two test files)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLLCAKE_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target dollcake_art_threads
TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tools/tsan.supp" build-tsan/tests/dollcake_art_threads

echo "== fuzzing (short, fixed-seed runs; longer: bash tools/fuzz.sh SECONDS)"
DOLLCAKE_FUZZ_RUNS="${DOLLCAKE_FUZZ_RUNS:-200000}" bash tools/fuzz.sh
