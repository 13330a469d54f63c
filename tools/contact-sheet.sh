#!/usr/bin/env bash
# Every scene at every step, side by side: runs the full playthrough headless at 16:9, 20:9, 4:3 and portrait, and
# Scene Two's oven moment by moment, and lays each shape's screenshots out on one sheet.
#   bash tools/contact-sheet.sh [OUT_DIR] (default: sheets/)
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
out=${1:-sheets}
build=${BUILD:-build}
mkdir -p "$out"
tool="$out/.shotsheet"
g++ -O2 -std=c++20 tools/shotsheet.cpp -o "$tool" $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf)
# Scene Two's oven at every moment the mold is in it or on its way: open, gliding in, shut, baked, open again, the
# bounce forward, out.
oven='start Scene2
frames 2
drag Bowl 1.2 1.0 0.5
until missing Bowl within 4
wait 2.1
tap open_btn
until frame oven oven-zoom within 1
wait 0.1
screenshot ov-1-open.png
press -3.759 -0.9143
move 0.6 0.3 0.5
release
wait 0.2
screenshot ov-2-gliding-in.png
until frame oven oven within 1.5
wait 0.1
screenshot ov-3-shut.png
until button open_btn enabled within 8
tap open_btn
until frame oven oven-zoom within 1
screenshot ov-4-open-again.png
wait 0.25
screenshot ov-5-bounce.png
wait 0.4
screenshot ov-6-forward.png
drag mold -1.5 -0.4 0.5
wait 0.3
screenshot ov-7-out.png'
for shape in "16x9 1280 720" "20x9 1600 720" "4x3 960 720" "portrait 720 1280"; do
    set -- $shape
    name=$1 w=$2 h=$3
    dir="$out/$name"
    rm -rf "$dir" && mkdir -p "$dir"
    { echo "screen $w $h"; cat sessions/full-playthrough.session; } > "$dir/playthrough.session"
    SDL_AUDIODRIVER=dummy "$build/dollcake" --session "$dir/playthrough.session" --shots "$dir" | tail -1
    { echo "screen $w $h"; echo "$oven"; } > "$dir/oven.session"
    SDL_AUDIODRIVER=dummy "$build/dollcake" --session "$dir/oven.session" --shots "$dir" | tail -1
    "$tool" "$out/sheet-$name.png" --width $(( w >= h ? 320 : 180 )) --cols $(( w >= h ? 6 : 9 )) "$dir"/pt-*.png \
        $(ls "$dir"/ov-*.png | sort -V)
done
