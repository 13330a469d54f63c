#!/usr/bin/env bash
# Every scene at every step, side by side: runs the full playthrough headless at 16:9, 20:9, 4:3 and portrait and
# lays each run's screenshots out on one sheet.   bash tools/contact-sheet.sh [OUT_DIR] (default: sheets/)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-sheets}
build=${BUILD:-build}
mkdir -p "$out"
tool="$out/.shotsheet"
g++ -O2 -std=c++20 tools/shotsheet.cpp -o "$tool" $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf)
for shape in "16x9 1280 720" "20x9 1600 720" "4x3 960 720" "portrait 720 1280"; do
    set -- $shape
    name=$1 w=$2 h=$3
    dir="$out/$name"
    rm -rf "$dir" && mkdir -p "$dir"
    { echo "screen $w $h"; cat sessions/full-playthrough.session; } > "$dir/playthrough.session"
    SDL_AUDIODRIVER=dummy "$build/dollcake" --session "$dir/playthrough.session" --shots "$dir" | tail -1
    "$tool" "$out/sheet-$name.png" --width $(( w >= h ? 320 : 180 )) --cols $(( w >= h ? 6 : 9 )) "$dir"/pt-*.png
done
