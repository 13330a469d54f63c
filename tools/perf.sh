#!/usr/bin/env bash
# The game against its goals, as one table, with a bare SDL2 + SDL_image program (bench/bare_sdl.cpp: a 1280 x 720
# background and 40 moving sprites from the game's art) measured beside it in the same run, under the same display:
#   process start to the first presented frame in a window (through the splash, as a player starts the game);
#   peak memory over the whole playthrough in a window, and how flat it stays from scene to scene;
#   the headless playthrough with its screenshots: peak memory and speed against real time;
#   every frame of the playthrough, per scene (p50 / p99 / max), the software renderer's and the window's, and
#   the frames that change scenes; the slowest scene load and game update; the installed, stripped size.
#   bash tools/perf.sh          (BUILD=dir for another build folder, relative or absolute; about three minutes)
# Without a display everything runs under one Xvfb (xvfb-run).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
build="$(realpath -m "${BUILD:-build}")"
export SDL_AUDIODRIVER=dummy
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target dollcake dollcake_bench bare_sdl >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "installing to a scratch prefix..." >&2
cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null

cat >"$work/perf.py" <<'EOF'
import json, os, statistics, subprocess, sys, time

build, work, repo = sys.argv[1:4]
game, bare, bench = f"{build}/dollcake", f"{build}/bench/bare_sdl", f"{build}/bench/dollcake_bench"
env = dict(os.environ, XDG_DATA_HOME=f"{work}/data")  # the game's preferences stay in the scratch folder

def peak(cmd):
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, env=env)
    out = p.stdout.read()
    _, status, ru = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit(" ".join(cmd) + " failed:\n" + out[-2000:])
    return out, time.perf_counter() - t, ru.ru_maxrss / 1024

def first_frame(cmd):
    # From starting the process to its "first frame on screen" line, written once its first frame is presented.
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, env=env)
    ms = None
    for line in p.stderr:
        if "first frame on screen" in line:
            ms = (time.perf_counter() - t) * 1000
            break
    p.kill()
    p.wait()
    if ms is None:
        sys.exit(" ".join(cmd) + ": no first frame")
    return ms

def counters(filter_):
    out, _, mb = peak([bench, f"--benchmark_filter={filter_}", "--benchmark_format=json"])
    bs = json.loads(out)["benchmarks"]
    for b in bs:
        if b.get("error_occurred"):
            sys.exit(b["name"] + ": " + b.get("error_message", ""))
    return bs, mb

print("timing the first frame, the game and the bare program in turns...", file=sys.stderr)
starts = {"game": [], "bare": []}
for i in range(6):  # the first of each warms the file cache
    starts["bare"].append(first_frame([bare]))
    starts["game"].append(first_frame([game]))
start = {k: statistics.median(v[1:]) for k, v in starts.items()}

print("the bare program's memory and frames...", file=sys.stderr)
out, _, bare_mb = peak([bare, "--frames", "600", "--no-vsync"])
bare_frames = [float(x) for x in out.split()]

print("the playthrough in a window...", file=sys.stderr)
(win,), win_mb = counters("BM_WholeWindowPlaythrough")
print("the playthrough's software frames and the scene loads...", file=sys.stderr)
soft, _ = counters("BM_WholeSceneLoad|BM_WholePlaythroughFrames")
frames = next(b for b in soft if b["name"].startswith("BM_WholePlaythroughFrames"))
loads = {b["name"].split("/", 1)[1]: b["real_time"] for b in soft if b["name"].startswith("BM_WholeSceneLoad/")}

print("the headless playthrough with its screenshots...", file=sys.stderr)
_, wall, headless_mb = peak([game, "--session", f"{repo}/sessions/full-playthrough.session", "--shots", f"{work}/shots"])
speed = frames["game_seconds"] / wall
size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(f"{work}/prefix") for f in fs) / 1e6

rows = []
def row(what, value, goal, ok):
    rows.append((what, value, goal, "yes" if ok else "NO"))
ratio = start["game"] / start["bare"]
row("process start to first presented frame, in a window (through the splash)",
    f"{start['game']:.0f} ms; bare {start['bare']:.0f} ms: {ratio:.2f}x", "<= 1.1x bare", ratio <= 1.1)
row("peak memory in a window, whole playthrough", f"{win_mb:.0f} MB; bare {bare_mb:.0f} MB", "<= bare + 25 MB",
    win_mb <= bare_mb + 25)
entries = {k.split(".")[0]: v for k, v in win.items() if k.endswith(".entry_rss_mb")}
row("resident memory as scenes are entered, in a window (last visits)",
    f"{min(entries.values()):.0f} to {max(entries.values()):.0f} MB", "(for scale)", True)
row("a visit made again (same scene, same way on): growth since the first, in a window",
    f"{win['revisit_rss_rise_mb']:.1f} MB", "flat: <= 5 MB", win["revisit_rss_rise_mb"] <= 5)
row("any visit of a scene against its first, in a window", f"{win['scene_revisit_rss_rise_mb']:.1f} MB", "(for scale)", True)
row("headless playthrough with its screenshots, peak memory", f"{headless_mb:.1f} MB", "<= 60 MB", headless_mb <= 60)
row("headless playthrough with its screenshots, speed", f"{speed:.0f}x real time ({wall:.2f} s)", ">= 100x", speed >= 100)
row("bare program, frames without vsync (p50/p99/max)", "/".join(f"{x:.1f}" for x in bare_frames) + " ms", "(for scale)", True)
scenes = [s for s in loads if s in {k.split(".")[0] for k in win if "." in k}]
for scene in scenes:
    g = lambda k: win.get(f"{scene}.{k}", float("nan"))
    row(f"{scene}: frames in a window (p50/p99/max)", f"{g('frame_p50_ms'):.1f}/{g('frame_p99_ms'):.1f}/{g('frame_max_ms'):.1f} ms",
        "<= 16 ms", g("frame_max_ms") <= 16)
    if scene != "Splash":
        row(f"{scene}: the frame it is entered in, in a window", f"{g('change_ms'):.1f} ms", "<= 33 ms", g("change_ms") <= 33)
for scene in scenes:
    f = lambda k: frames.get(f"{scene}.{k}", float("nan"))
    row(f"{scene}: software frames 1280x720 (p50/p99/max)", f"{f('render_p50_ms'):.1f}/{f('render_p99_ms'):.1f}/{f('render_max_ms'):.1f} ms",
        "<= 16 ms", f("render_max_ms") <= 16)
    if scene != "Splash":
        row(f"{scene}: software, the frame it is entered in", f"{f('first_picture_ms'):.1f} ms", "<= 33 ms", f("first_picture_ms") <= 33)
slowest = max(loads, key=loads.get)
row(f"slowest scene load ({slowest})", f"{loads[slowest]:.1f} ms", "(within the entering frame)", True)
upd = max((frames[k], k.split(".")[0]) for k in frames if k.endswith(".update_max_ms"))
row(f"busiest game update ({upd[1]})", f"{upd[0]:.3f} ms", "<= 0.2 ms", upd[0] <= 0.2)
row("installed, stripped (cmake --install --strip)", f"{size:.2f} MB", "<= 5 MB", size <= 5)

w = [max(len(r[i]) for r in rows + [("measure", "value", "goal", "met")]) for i in range(4)]
line = lambda r: "| " + " | ".join(r[i].ljust(w[i]) for i in range(4)) + " |"
print(line(("measure", "value", "goal", "met")))
print("|" + "|".join("-" * (x + 2) for x in w) + "|")
for r in rows:
    print(line(r))
EOF

xvfb=()
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then xvfb=(xvfb-run -a -s "-screen 0 1280x720x24"); fi
"${xvfb[@]}" python3 "$work/perf.py" "$build" "$work" "$PWD"
