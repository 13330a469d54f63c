#!/usr/bin/env bash
# Fuzzes the scene-data loader, the session-script parser and the preference reader with libFuzzer, each for
# SECONDS (default 60), seeded from the repo's own files. Crashes land in build-fuzz/crashes/<target>/; keep
# each one (after fixing it) in tests/fuzz-regressions/<target>/, where the test suite replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
# CI passes a number of runs instead (DOLLCAKE_FUZZ_RUNS): with a fixed seed the same inputs are tried every
# time, so a green build stays green until the code changes.
budget=(-max_total_time="$seconds")
if [ -n "${DOLLCAKE_FUZZ_RUNS:-}" ]; then
  budget=(-runs="$DOLLCAKE_FUZZ_RUNS" -seed=1)
fi
bash tools/setup.sh test
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOLLCAKE_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_scene fuzz_session fuzz_prefs sounds
export SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
status=0
for t in scene session prefs; do
  corpus="build-fuzz/corpus/$t"
  crashes="build-fuzz/crashes/$t"
  mkdir -p "$corpus" "$crashes"
  case $t in
    scene) cp scenes-data/*.json tests/fuzz-regressions/scene/* "$corpus"/ 2>/dev/null || true ;;
    session) cp sessions/*.session tests/sessions/*/*.session tests/fuzz-regressions/session/* "$corpus"/ 2>/dev/null || true ;;
    prefs) printf 'dollcake-prefs 1\nads=1\nGDPR=0\nend\n' > "$corpus/seed"; cp tests/fuzz-regressions/prefs/* "$corpus"/ 2>/dev/null || true ;;
  esac
  runs=("${budget[@]}")
  # A scene load is a hundred times the work of a parse: fewer runs for the same time.
  if [ -n "${DOLLCAKE_FUZZ_RUNS:-}" ] && [ "$t" = scene ]; then runs=(-runs="$((DOLLCAKE_FUZZ_RUNS / 5))" -seed=1); fi
  echo "== fuzz_$t (${runs[*]})"
  if ! "build-fuzz/fuzz/fuzz_$t" "$corpus" "${runs[@]}" -artifact_prefix="$crashes/" \
      -max_len=65536 -print_final_stats=1 2> "build-fuzz/fuzz_$t.log"; then
    echo "fuzz_$t found a crash:"; tail -30 "build-fuzz/fuzz_$t.log"; status=1
  else
    grep -E "stat::number_of_executed_units|Done" "build-fuzz/fuzz_$t.log" | tail -2
  fi
done
exit $status
