#!/usr/bin/env bash
# Performance against the goals, as one table: process start to the first menu frame, each scene's load, each
# making scene's busiest frame (game update, and the software renderer at 1280 x 720) over the full playthrough,
# peak resident memory over the full playthrough, and the installed size.
#   bash tools/perf.sh            (BUILD=dir for another build folder; takes about two minutes)
# The first menu frame is timed in a window: under Xvfb (xvfb-run) when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD:-build}"
export SDL_AUDIODRIVER=dummy
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target dollcake dollcake_bench >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cat >"$work/perf.py" <<'EOF'
import json, os, resource, statistics, subprocess, sys, time

def first_frame(game, session, out, *extra):
    # Wall time from starting the process to its exit after the first menu frame (exit included: an upper
    # bound). The median of several starts, after one to warm the file cache.
    times = []
    for i in range(8):
        t = time.perf_counter()
        r = subprocess.run([game, "--session", session, *extra], capture_output=True, text=True)
        times.append((time.perf_counter() - t) * 1000)
        if r.returncode != 0:
            sys.exit("first frame: " + r.stdout + r.stderr)
    json.dump({"ms": statistics.median(times[1:])}, open(out, "w"))

def peak_memory(game, session, shots, out):
    r = subprocess.run([game, "--session", session, "--shots", shots], capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("playthrough: " + r.stdout + r.stderr)
    json.dump({"kib": resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss}, open(out, "w"))

def size(prefix):
    return sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(prefix) for f in fs)

def table(bench, first, firstHeadless, peak, prefix, stripped):
    b = json.load(open(bench))["benchmarks"]
    loads = {x["name"].split("/", 1)[1]: x["real_time"] for x in b if x["name"].startswith("BM_WholeSceneLoad/")}
    frames = next(x for x in b if x["name"].startswith("BM_WholePlaythroughFrames"))
    if frames.get("error_occurred"):
        sys.exit("playthrough frames: " + frames.get("error_message", ""))
    rows = []
    def row(what, value, unit, goal):
        ok = "yes" if value < goal else "NO"
        rows.append((what, f"{value:.3f} {unit}" if value < 1 else f"{value:.1f} {unit}", f"< {goal:g} {unit}", ok))
    row("process start to first menu frame, in a window", json.load(open(first))["ms"], "ms", 300)
    row("same, headless software picture written to PNG", json.load(open(firstHeadless))["ms"], "ms", 300)
    for scene, ms in loads.items():
        row(f"load {scene}", ms, "ms", 100)
    for scene in [s for s in loads if s.startswith("Scene")]:
        c = lambda k: frames.get(f"{scene}.{k}", float("nan"))
        row(f"{scene} busiest update (p99 {c('update_p99_ms'):.3f} ms)", c("update_max_ms"), "ms", 0.2)
        row(f"{scene} busiest software frame 1280x720 (p99 {c('render_p99_ms'):.1f} ms)", c("render_max_ms"), "ms", 8)
        row(f"{scene} first picture, nothing rasterised (load goal)", c("first_picture_ms"), "ms", 100)
    row("peak resident memory, full playthrough", json.load(open(peak))["kib"] / 1024, "MB", 150)
    row("installed size (cmake --install)", size(prefix) / 1e6, "MB", 15)
    row("installed size (cmake --install --strip)", size(stripped) / 1e6, "MB", 15)
    w = [max(len(r[i]) for r in rows + [("measure", "value", "goal", "met")]) for i in range(4)]
    line = lambda r: "| " + " | ".join(r[i].ljust(w[i]) for i in range(4)) + " |"
    print(line(("measure", "value", "goal", "met")))
    print("|" + "|".join("-" * (x + 2) for x in w) + "|")
    for r in rows:
        print(line(r))

{"first-frame": first_frame, "peak-memory": peak_memory, "table": table}[sys.argv[1]](*sys.argv[2:])
EOF

echo "measuring scene loads and the playthrough's frames..." >&2
"$build/bench/dollcake_bench" --benchmark_filter='BM_Whole' --benchmark_format=json >"$work/bench.json"
echo "installing to scratch prefixes..." >&2
cmake --install "$build" --prefix "$work/prefix" >/dev/null
cmake --install "$build" --prefix "$work/prefix-stripped" --strip >/dev/null
printf 'start MainMenu\nframes 1\n' >"$work/menu.session"
printf 'start MainMenu\nframes 1\nscreenshot menu.png\n' >"$work/menu-picture.session"
echo "timing the first menu frame..." >&2
xvfb=()
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then xvfb=(xvfb-run -a -s "-screen 0 1280x720x24"); fi
"${xvfb[@]}" python3 "$work/perf.py" first-frame "$PWD/$build/dollcake" "$work/menu.session" "$work/first.json" \
  --window
python3 "$work/perf.py" first-frame "$PWD/$build/dollcake" "$work/menu-picture.session" "$work/first-headless.json" \
  --shots "$work"
echo "playing the full playthrough for its peak memory..." >&2
python3 "$work/perf.py" peak-memory "$PWD/$build/dollcake" sessions/full-playthrough.session "$work/shots" \
  "$work/peak.json"
python3 "$work/perf.py" table "$work/bench.json" "$work/first.json" "$work/first-headless.json" "$work/peak.json" \
  "$work/prefix" \
  "$work/prefix-stripped"
