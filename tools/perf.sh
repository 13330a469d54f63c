#!/usr/bin/env bash
# The game against its goals, as one table, with the bare programs measured beside it in the same run, under the same
# kind of display: bench/bare_sdl.cpp (SDL2 + SDL_image rasterising nine SVGs of the game's art, a 1280 x 720
# background and 40 moving sprites) and bench/bare_png.cpp (the same scene from PNGs made at build time: the plain
# floor), each redrawing every vsync, and bare_png --wait (draws only when an event comes).
#   the processor the game takes left open: the menu and an untouched Scene One over 30 s, the menu after two
#   minutes untouched (resting), against the bare programs over the same 30 s;
#   process start to the first presented frame in a window (through the splash, as a player starts the game);
#   peak memory over the whole playthrough in a window, and how flat it stays from scene to scene (three runs);
#   the same playthrough through the real binary (sound on, real time) that also opens the gallery with 60 photos
#   and the grown-ups' corner, with and without its screenshots;
#   the headless playthrough with its screenshots: peak memory and speed against real time;
#   every frame of the playthrough, per scene (p50 / p99 / max), the software renderer's and the window's, and
#   the frames that change scenes, quiet and with one busy process per core beside them; the slowest scene load
#   and game update; the installed, stripped size.
#   bash tools/perf.sh          (BUILD=dir for another build folder, relative or absolute; twelve to sixteen minutes, longer on a busy machine)
# Without a display each program measured for its processor gets an Xvfb of its own (the server's processor time
# counts with it), and the rest runs under one Xvfb (xvfb-run). The real binary's sound goes through SDL's disk
# driver into /dev/null: mixed in real time, heard by nobody.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
build="$(realpath -m "${BUILD:-build}")"
export SDL_AUDIODRIVER=dummy
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 >/dev/null  # all of it: the install below takes the desktop files too

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "installing to a scratch prefix..." >&2
cmake --install "$build" --prefix "$work/prefix" --strip >/dev/null

cat >"$work/perf.py" <<'EOF'
import json, os, shutil, statistics, subprocess, sys, time

build, work, repo, own_x = sys.argv[1:5]
own_x = own_x == "1"  # no display was given: each program measured for its processor gets an Xvfb of its own
game, bare, plain = f"{build}/dollcake", f"{build}/bench/bare_sdl", f"{build}/bench/bare_png"
bench = f"{build}/bench/dollcake_bench"
# The game's preferences, photos and thumbnails stay in the scratch folder.
env = dict(os.environ, XDG_DATA_HOME=f"{work}/data", XDG_PICTURES_DIR=f"{work}/pictures",
           XDG_CACHE_HOME=f"{work}/cache")
# The real binary's sound: mixed and paced in real time by SDL's disk driver, written to /dev/null.
sound = {"SDL_AUDIODRIVER": "disk", "SDL_DISKAUDIOFILE": "/dev/null"}
DEVNULL = subprocess.DEVNULL
loads = {"start": os.getloadavg()[0]}
ncores = os.cpu_count() or 1

def say(what):
    print(what, file=sys.stderr, flush=True)

def cpu_of(pid):
    # user + system seconds of the process, every thread of it
    try:
        f = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(f[11]) + int(f[12])) / os.sysconf("SC_CLK_TCK")

class Display:
    """An Xvfb of the program's own when perf.py owns the display; else the one it was given."""
    def __init__(self):
        self.p, self.env = None, {}
        if not own_x:
            return
        r, w = os.pipe()
        self.p = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x720x24", "-nolisten", "tcp"],
                                  pass_fds=(w,), stdout=DEVNULL, stderr=DEVNULL)
        os.close(w)
        buf = b""
        while not buf.endswith(b"\n"):
            c = os.read(r, 64)
            if not c:
                sys.exit("Xvfb did not start")
            buf += c
        os.close(r)
        self.env = {"DISPLAY": ":" + buf.decode().strip()}
    def cpu(self):
        return cpu_of(self.p.pid) if self.p else 0.0
    def close(self):
        if self.p:
            self.p.terminate()
            self.p.wait()

class Watched:
    """A program started for its processor time, measured over windows of seconds since its start."""
    def __init__(self, name, cmd, windows, extra={}):
        self.name, self.windows, self.x = name, windows, Display()
        self.t0 = time.perf_counter()
        self.p = subprocess.Popen(cmd, stdout=DEVNULL, stderr=DEVNULL, env=dict(env, **extra, **self.x.env))
        self.marks, self.shares = {}, []
    def poll(self, now):
        for a, b in self.windows:
            for t in (a, b):
                if t not in self.marks and now - self.t0 >= t:
                    c = cpu_of(self.p.pid)
                    if c is None:
                        sys.exit(f"{self.name} ended before {t} s")
                    self.marks[t] = (now - self.t0, c + self.x.cpu())
        return len(self.marks) == 2 * len(self.windows)
    def finish(self):
        self.p.kill()
        self.p.wait()
        self.x.close()
        for a, b in self.windows:
            (ta, ca), (tb, cb) = self.marks[a], self.marks[b]
            self.shares.append((cb - ca) / (tb - ta))
        return self.shares

def run_all(ws):
    while True:
        now = time.perf_counter()
        done = [w.poll(now) for w in ws]
        for w, d in zip(ws, done):
            if d and w.p.poll() is None and not w.shares:
                w.finish()
        if all(done):
            break
        time.sleep(0.2)
    for w in ws:
        if not w.shares:
            w.finish()

def peak(cmd, extra={}):
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=DEVNULL, text=True, env=dict(env, **extra))
    out = p.stdout.read()
    _, status, ru = os.wait4(p.pid, 0)
    if status != 0:
        sys.exit(" ".join(cmd) + " failed:\n" + out[-2000:])
    return out, time.perf_counter() - t, ru.ru_maxrss / 1024

def first_frame(cmd, extra={}):
    # From starting the process to its "first frame on screen" line, written once its first frame is presented.
    t = time.perf_counter()
    p = subprocess.Popen(cmd, stdout=DEVNULL, stderr=subprocess.PIPE, text=True, env=dict(env, **extra))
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

def counters(filter_, extra={}):
    out, _, mb = peak([bench, f"--benchmark_filter={filter_}", "--benchmark_format=json"], extra)
    bs = json.loads(out)["benchmarks"]
    for b in bs:
        if b.get("error_occurred"):
            sys.exit(b["name"] + ": " + b.get("error_message", ""))
    return bs, mb

def script(name, text):
    path = f"{work}/{name}"
    with open(path, "w") as f:
        f.write(text)
    return path

def session(path, extra={}):
    out, _, _ = peak([game, "--session", path], extra)
    return out

# ---- the path a family takes: 60 photos in the gallery, the grown-ups' corner, then the whole playthrough
say("sixty photos for the gallery...")
session(script("photo.session", "photos player\nstart Scene7\nwait 0.3\ntap Camera_Btn\nwait 1.5\nexpect photos 1\n"))
folder = f"{work}/pictures/Doll Cake"
first = os.listdir(folder)[0]  # doll-cake-<date>-<time>-n1.png: its copies number on from it
for n in range(2, 61):
    shutil.copy(f"{folder}/{first}", f"{folder}/{first.rsplit('-n', 1)[0]}-n{n}.png")
session(script("thumbs.session", "photos player\nstart Gallery\nwait 1\nexpect field Gallery_Ctrl photoCount 60\n"))
playthrough = open(f"{repo}/sessions/full-playthrough.session").read().splitlines()
visit = """# the gallery with its 60 photos, swiped along; then the grown-ups' corner (its gate off)
tap Gallery_Btn
until scene Gallery within 2
wait 1
press 3 0
move -3 0 0.3
release
wait 1.5
back
until scene MainMenu within 2
wait 1
tap GrownUps_Btn
until scene Corner within 2
wait 1
tap Back_Btn
until scene MainMenu within 2
wait 1.6""".splitlines()
at = playthrough.index("tap Play")
family = ["photos player", "pref parentalGate 0"] + playthrough[:at] + visit + playthrough[at:]
family_shots = script("family-shots.session", "\n".join(family) + "\n")
family_plain = script("family.session", "\n".join(l for l in family if not l.startswith("screenshot")) + "\n")

# ---- processor time left open, side by side; the real binary's family path runs meanwhile (memory only)
say("the processor left open: the menu for 155 s, Scene One and the bare programs for 35 s, side by side;")
say("  meanwhile the family's playthrough in real time, twice (with and without screenshots), for its memory...")
untouched = script("untouched.session", "start Scene1\nwait 60\n")
watched = {
    "menu": Watched("the menu", [game], [(5, 35), (125, 155)], sound),
    "scene1": Watched("Scene One", [game, "--session", untouched, "--window"], [(5, 35)], sound),
    "bare": Watched("bare_sdl", [bare], [(5, 35)]),
    "plain": Watched("bare_png", [plain], [(5, 35)]),
    "wait": Watched("bare_png --wait", [plain, "--wait"], [(5, 35)]),
}
family_runs = {}
for key, path, shots in (("shots", family_shots, True), ("plain", family_plain, False)):
    x = Display()
    cmd = [game, "--session", path, "--window"] + (["--shots", f"{work}/family-shots"] if shots else [])
    t = time.perf_counter()
    family_runs[key] = (x, subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=DEVNULL, text=True,
                                            env=dict(env, **sound, **x.env)), t)
run_all(list(watched.values()))
loads["processor"] = os.getloadavg()[0]
cpu = {k: w.shares for k, w in watched.items()}
say("timing the first frame, the game and the bare programs in turns...")
starts = {"game": [], "bare": [], "plain": []}
for i in range(6):  # the first of each warms the file cache
    starts["plain"].append(first_frame([plain]))
    starts["bare"].append(first_frame([bare]))
    starts["game"].append(first_frame([game], sound))
start = {k: statistics.median(v[1:]) for k, v in starts.items()}

say("the bare programs' memory and frames...")
out, _, bare_mb = peak([bare, "--frames", "600", "--no-vsync"])
bare_frames = [float(x) for x in out.split()]
_, _, plain_mb = peak([plain, "--frames", "600", "--no-vsync"])

# While the family's playthrough plays on: two runs of the window playthrough for their memory alone.
say("the playthrough in a window, for its memory: two runs...")
wins = []
for _ in range(2):
    (w,), mb = counters("BM_WholeWindowPlaythrough")
    wins.append((mb, w))
say("waiting for the family's playthrough...")
family_mb = {}
for key, (x, p, t) in family_runs.items():
    out = p.stdout.read()
    _, status, ru = os.wait4(p.pid, 0)
    x.close()
    if status != 0:
        sys.exit(f"the family's playthrough ({key}) failed:\n" + out[-2000:])
    family_mb[key] = (ru.ru_maxrss / 1024, time.perf_counter() - t)

say("the playthrough in a window, alone: its frames and memory...")
(win,), win_mb = counters("BM_WholeWindowPlaythrough")
wins.insert(0, (win_mb, win))
say("the playthrough's software frames and the scene loads...")
soft, _ = counters("BM_WholeSceneLoad|BM_WholePlaythroughFrames")
frames = next(b for b in soft if b["name"].startswith("BM_WholePlaythroughFrames"))
scene_loads = {b["name"].split("/", 1)[1]: b["real_time"] for b in soft if b["name"].startswith("BM_WholeSceneLoad/")}

say("the headless playthrough with its screenshots...")
_, wall, headless_mb = peak([game, "--session", f"{repo}/sessions/full-playthrough.session", "--shots", f"{work}/shots"])
speed = frames["game_seconds"] / wall
size = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(f"{work}/prefix") for f in fs) / 1e6

say(f"the playthrough in a window and on the software renderer, with {ncores} busy processes beside them...")
busy = [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(ncores)]
try:
    time.sleep(2)
    xw = Display()
    pw = subprocess.Popen([bench, "--benchmark_filter=BM_WholeWindowPlaythrough", "--benchmark_format=json"],
                          stdout=subprocess.PIPE, stderr=DEVNULL, text=True, env=dict(env, **xw.env))
    ps = subprocess.Popen([bench, "--benchmark_filter=BM_WholePlaythroughFrames", "--benchmark_format=json"],
                          stdout=subprocess.PIPE, stderr=DEVNULL, text=True, env=dict(env, DOLLCAKE_BENCH_ONCE="1"))
    loaded_win = json.loads(pw.communicate()[0])["benchmarks"][0]
    loads["busy"] = os.getloadavg()[0]
    loaded_soft = json.loads(ps.communicate()[0])["benchmarks"][0]
    xw.close()
finally:
    for b in busy:
        b.kill()
        b.wait()
for b in (loaded_win, loaded_soft):
    if b.get("error_occurred"):
        sys.exit(b["name"] + " under load: " + b.get("error_message", ""))

rows = []
def row(what, value, goal, ok):
    rows.append((what, value, goal, "yes" if ok else "NO"))

# ---- left open
loop = cpu["plain"][0]
def share(v):
    return f"{v * 100:.0f} % of a core"
row("bare programs left open 30 s (processor, with their X server): bare_png, bare_sdl, bare_png --wait",
    f"{share(cpu['plain'][0])}, {share(cpu['bare'][0])}, {share(cpu['wait'][0])}", "(the floors)", True)
for key, what, v in (("menu", "the menu left open, 5 to 35 s after start", cpu["menu"][0]),
                     ("scene1", "Scene One untouched (session in a window), 5 to 35 s", cpu["scene1"][0])):
    row(f"{what}: processor against bare_png", f"{share(v)}: {v / loop:.2f}x", "<= 0.5x bare_png", v / loop <= 0.5)
rest = cpu["menu"][1]
row("resting: the menu 125 to 155 s after start, untouched, against bare_png", f"{share(rest)}: {rest / loop:.3f}x",
    "<= 0.05x bare_png", rest / loop <= 0.05)

ratio = start["game"] / start["bare"]
row("process start to first presented frame, in a window (through the splash)",
    f"{start['game']:.0f} ms; bare_sdl {start['bare']:.0f} ms: {ratio:.2f}x", "<= 1.1x bare_sdl", ratio <= 1.1)
plain_ratio = start["game"] / start["plain"]
row("process start to first presented frame, against the plain floor",
    f"{start['game']:.0f} ms; bare_png {start['plain']:.0f} ms: {plain_ratio:.2f}x", "<= 1.1x bare_png",
    plain_ratio <= 1.1)
row("peak memory in a window, whole playthrough", f"{win_mb:.0f} MB; bare {bare_mb:.0f} MB", "<= bare + 25 MB",
    win_mb <= bare_mb + 25)
fam, fam_shots = family_mb["plain"][0], family_mb["shots"][0]
row("peak memory, real binary: gallery (60 photos), corner, whole playthrough",
    f"{fam:.0f} MB; bare_png {plain_mb:.0f} MB, bare_sdl {bare_mb:.0f} MB", "<= bare_png + 20 MB",
    fam <= plain_mb + 20)
row("the same with its screenshots taken", f"{fam_shots:.0f} MB; bare_png {plain_mb:.0f} MB", "<= bare_png + 30 MB",
    fam_shots <= plain_mb + 30)
entries = {k.split(".")[0]: v for k, v in win.items() if k.endswith(".entry_rss_mb")}
row("resident memory as scenes are entered, in a window (last visits)",
    f"{min(entries.values()):.0f} to {max(entries.values()):.0f} MB", "(for scale)", True)
rises = [w["revisit_rss_rise_mb"] for _, w in wins]
row("a visit made again (same scene, same way on): growth since the first, in a window, three runs",
    " / ".join(f"{r:.1f}" for r in rises) + " MB", "<= 5 MB in 3 of 3", all(r <= 5 for r in rises))
row("any visit of a scene against its first, in a window, three runs",
    " / ".join(f"{w['scene_revisit_rss_rise_mb']:.1f}" for _, w in wins) + " MB", "(for scale)", True)
row("headless playthrough with its screenshots, peak memory", f"{headless_mb:.1f} MB", "<= 60 MB", headless_mb <= 60)
row("headless playthrough with its screenshots, speed", f"{speed:.0f}x real time ({wall:.2f} s)", ">= 100x", speed >= 100)
row("bare program, frames without vsync (p50/p99/max)", "/".join(f"{x:.1f}" for x in bare_frames) + " ms", "(for scale)", True)
scenes = [s for s in scene_loads if s in {k.split(".")[0] for k in win if "." in k}]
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

# ---- under load: the worst of every scene
def worst(b, key, skip_splash):
    vals = {k.split(".")[0]: v for k, v in b.items() if k.endswith("." + key)}
    if skip_splash:
        vals.pop("Splash", None)
    s = max(vals, key=vals.get)
    return vals[s], s
for label, b, ordinary, entering in (("in a window", loaded_win, "frame_max_ms", "change_ms"),
                                     ("software renderer", loaded_soft, "render_max_ms", "first_picture_ms")):
    v, s = worst(b, ordinary, False)
    row(f"{ncores} busy processes beside it, {label}: slowest ordinary frame ({s})", f"{v:.1f} ms", "<= 16 ms", v <= 16)
    v, s = worst(b, entering, True)
    row(f"{ncores} busy processes beside it, {label}: slowest entering frame ({s})", f"{v:.1f} ms", "<= 33 ms", v <= 33)

slowest = max(scene_loads, key=scene_loads.get)
row(f"slowest scene load ({slowest})", f"{scene_loads[slowest]:.1f} ms", "(within the entering frame)", True)
upd = max((frames[k], k.split(".")[0]) for k in frames if k.endswith(".update_max_ms"))
row(f"busiest game update ({upd[1]})", f"{upd[0]:.3f} ms", "<= 0.2 ms", upd[0] <= 0.2)
row("installed, stripped (cmake --install --strip)", f"{size:.2f} MB", "<= 5 MB", size <= 5)

w = [max(len(r[i]) for r in rows + [("measure", "value", "goal", "met")]) for i in range(4)]
line = lambda r: "| " + " | ".join(r[i].ljust(w[i]) for i in range(4)) + " |"
print(line(("measure", "value", "goal", "met")))
print("|" + "|".join("-" * (x + 2) for x in w) + "|")
for r in rows:
    print(line(r))
print()
print(f"Machine: {ncores} cores; load average (1 min) {loads['start']:.1f} at the start, {loads['processor']:.1f} after "
      f"the processor rows, {loads['busy']:.1f} with the busy processes.")
print("Real binary (sound on through SDL's disk driver, real time, vsync): the processor rows, the start rows and the "
      f"family's playthrough (it took {family_mb['plain'][1]:.0f} s, beside the processor rows, the start rows and the "
      "first two window runs). The other "
      "window rows are bench/whole_bench.cpp's: sound off, frames back to back without vsync or waiting for real time, "
      "except while a scene waits for its art (those frames come at 60 a second, as a player's would). The software "
      "renderer's rows draw every frame whole, without a window, and hold a scene for its art as a window does.")
EOF

own_x=0
xvfb=()
if [[ -z "${DISPLAY:-}" ]] && command -v xvfb-run >/dev/null; then
  xvfb=(xvfb-run -a -s "-screen 0 1280x720x24")
  own_x=1
fi
"${xvfb[@]}" python3 "$work/perf.py" "$build" "$work" "$PWD" "$own_x"
