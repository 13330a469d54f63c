#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: once in a normal build (the window tests under
# Xvfb), once in a browser (headless Chromium, when it can be installed), once under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the art threads' tests under ThreadSanitizer; then builds as packagers do and
# makes and checks the Debian package.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
jobs="$(nproc)"
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# Warnings are errors here (and in CI), never in a user's or a packager's build.
echo "== build"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLLCAKE_WERROR=ON -DBUILD_TESTING=ON >/dev/null
cmake --build build -j"$jobs"
# A screen wider than the window, so that going full screen changes the size.
xvfb=(xvfb-run -a -s "-screen 0 1920x1080x24")
echo "== tests (the window tests on an Xvfb display)"
"${xvfb[@]}" ctest --test-dir build -j"$jobs" --output-on-failure
if "${xvfb[@]}" build/tests/dollcake_tests --gtest_filter='Window.*:Drawless.*' | grep -F "[  SKIPPED ]"; then
  echo "window tests were skipped on the Xvfb display"
  exit 1
fi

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
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DDOLLCAKE_SANITIZE=ON -DDOLLCAKE_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
echo "== tests (sanitizers)"
ctest --test-dir build-asan -j"$jobs" --output-on-failure

echo "== the art threads under ThreadSanitizer (their tests only: the engine, the game and two test files)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLLCAKE_TSAN=ON >/dev/null
cmake --build build-tsan -j"$jobs" --target dollcake_art_threads
TSAN_OPTIONS="halt_on_error=1:suppressions=$PWD/tools/tsan.supp" build-tsan/tests/dollcake_art_threads

echo "== fuzzing (short, fixed-seed runs; longer: bash tools/fuzz.sh SECONDS)"
DOLLCAKE_FUZZ_RUNS="${DOLLCAKE_FUZZ_RUNS:-200000}" bash tools/fuzz.sh

echo "== a packager's build: Release, no test libraries, the compiler's warnings as warnings"
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build build-release -j"$jobs" --target dollcake
build-release/dollcake --session sessions/full-playthrough.session --shots build-release/shots | tail -1
echo "== Debian package (lintian, the desktop entry and the metainfo validated, a session from the package)"
bash tools/package.sh build-deb
