#!/usr/bin/env python3
"""The live preview measured as a viewer sees it: a 30 fps clip with a white flash and a 1 kHz
beep at the same instants every 0.5 s and a frame-number code band, played in Vantro and in
ffplay under the same Xvfb and the same null-sink PulseAudio (48 kHz); one ffmpeg records the
window (x11grab, 120 fps) and the sink's monitor on one clock. Prints new frames per second,
skipped frames, beep-flash offsets (mean / sd / worst), still stretches, first motion after play.

  live_preview.py [--runs N] [--players vantro,ffplay] [--vantro PATH] [--seconds S]
                  [--stroke slow|fast|none] [--sink-latency MS] [--fps 30|60] [--size WxH]
"""
import argparse, os, shutil, signal, statistics, struct, subprocess, sys, tempfile, time

RATE = 48000
GRAB_FPS = 120
BITS = 10

def sh(cmd, **kw):
    return subprocess.run(cmd, shell=True, check=True, **kw)

def make_clip(path, seconds, fps, size):
    """A band across the middle carries the frame number in BITS cells between two white guard
    cells (the middle survives the preview's zoom); the rest is white on every flash frame."""
    w, h = size
    k = "floor((X-0.2*W)*12/(0.6*W))"
    bit = f"255*mod(floor(N/pow(2,{k}-1)),2)"
    lum = (f"if(between(Y,0.42*H,0.58*H),if(between(X,0.2*W,0.8*W-1),"
           f"if(eq({k},0)+eq({k},11),255,{bit}),0),"
           f"if(eq(mod(N,{fps // 2}),0),255,40))")
    beep = "if(lt(mod(t,0.5),0.03),0.8*sin(2*PI*1000*t),0)"
    sh(f"ffmpeg -nostdin -loglevel error -y -f lavfi -i \"color=c=black:s={w}x{h}:r={fps}:d={seconds},"
       f"format=gray,geq=lum='{lum}'\" -f lavfi -i \"aevalsrc='{beep}':s={RATE}:d={seconds}\" "
       f"-c:v libx264 -preset veryfast -pix_fmt yuv420p -g {fps // 2} -c:a aac -shortest \"{path}\"")

class Servers:
    def __init__(self, tmp, sink_latency):
        self.tmp = tmp
        for n in range(150, 250):
            if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
                break
        self.display = f":{n}"
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], stderr=subprocess.DEVNULL)
        for _ in range(250):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                break
            time.sleep(0.02)
        runtime = os.path.join(tmp, "pulse")
        os.makedirs(runtime, exist_ok=True)
        self.socket = os.path.join(tmp, "pulse-native")
        self.env = dict(os.environ, PULSE_RUNTIME_PATH=runtime, PULSE_STATE_PATH=runtime,
                        DISPLAY=self.display)
        latency = f" latency_msec={sink_latency}" if sink_latency else ""
        subprocess.run("pulseaudio --daemonize=yes --use-pid-file=yes -n --exit-idle-time=-1 "
                       "--log-target=stderr --log-level=error "
                       f"--load='module-null-sink sink_name=vantro_null rate={RATE}{latency}' "
                       f"--load='module-native-protocol-unix auth-anonymous=1 socket={self.socket}'",
                       shell=True, env=self.env, stderr=subprocess.DEVNULL)
        self.env["PULSE_SERVER"] = "unix:" + self.socket
        for _ in range(100):
            if subprocess.run("pactl info", shell=True, env=self.env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.05)
        subprocess.run("pactl set-default-sink vantro_null", shell=True, env=self.env)

    def close(self):
        subprocess.run("pactl exit", shell=True, env=self.env, stderr=subprocess.DEVNULL)
        self.xvfb.terminate()
        self.xvfb.wait()

def xdo(env, args):
    return subprocess.run("xdotool " + args, shell=True, env=env, capture_output=True,
                          text=True).stdout.strip()

def find_window(env, name, timeout):
    end = time.time() + timeout
    while time.time() < end:
        out = xdo(env, f"search --onlyvisible --name '{name}'")
        if out:
            return out.split()[0]
        time.sleep(0.2)
    return ""

def geometry(env, window):
    out = xdo(env, f"getwindowgeometry --shell {window}")
    g = dict(line.split("=") for line in out.splitlines() if "=" in line)
    return int(g["X"]), int(g["Y"]), int(g["WIDTH"]), int(g["HEIGHT"])

class Recording:
    def __init__(self, env, display, geom, path):
        x, y, w, h = geom
        w, h = w // 2 * 2, h // 2 * 2
        self.path = path
        self.proc = subprocess.Popen(
            ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-copyts", "-thread_queue_size", "1024",
             "-f", "x11grab", "-framerate", str(GRAB_FPS), "-video_size", f"{w}x{h}",
             "-i", f"{display}+{x},{y}", "-thread_queue_size", "1024", "-f", "pulse", "-fragment_size", "1920",
             "-i", "vantro_null.monitor", "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0",
             "-c:a", "pcm_s16le", path], env=env, stdin=subprocess.DEVNULL)
        self.started = 0.0  # the recording carries wall-clock times (-copyts)
        time.sleep(0.6)

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait(timeout=20)

def analyse(path, fps, control=False):
    """Frames of the recording: (time, code, white). Beeps: onset times."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height", "-of", "csv=p=0", path], capture_output=True,
                           text=True).stdout.strip().split(",")
    w, h = int(probe[0]), int(probe[1])
    raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-map", "0:v",
                          "-f", "rawvideo", "-pix_fmt", "gray", "-"], capture_output=True).stdout
    times = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "frame=pts_time", "-of", "csv=p=0", path], capture_output=True,
                           text=True).stdout.split()
    times = [float(t.strip(",")) for t in times if t.strip(",") not in ("", "N/A")]
    size = w * h
    frames = [raw[i * size:(i + 1) * size] for i in range(len(raw) // size)]
    n = min(len(frames), len(times))
    if control:
        out = [(times[i], 0, frames[i][(h // 2) * w + w // 2] > 160) for i in range(n)]
        return out, beeps_of(path)
    # The picture is where the flashes turn white: pixels white in a few grabs but not in most
    # (a flash lasts one frame in fifteen); the background never changes.
    later = [i for i in range(n) if times[i] > times[0] + 1.5] or list(range(n))
    xs, ys = [], []
    for y in range(0, h, 3):
        for x in range(0, w, 3):
            white = sum(1 for i in later[::2] if frames[i][y * w + x] > 200)
            if 0.01 < white / len(later[::2]) < 0.35:
                xs.append(x); ys.append(y)
    if not xs:
        return None
    # Rows and columns where most samples flash (the playhead and the timeline change too, but
    # over a few pixels only).
    def dense(values):
        counts = {}
        for v in values:
            counts[v] = counts.get(v, 0) + 1
        top = max(counts.values())
        keep = [v for v, c in counts.items() if c > top / 2]
        return min(keep), max(keep)
    y0, y1 = dense(ys)
    x0, x1 = dense([x for x, y in zip(xs, ys) if y0 <= y <= y1])
    pw, ph = x1 - x0 + 1, y1 - y0 + 1
    band_y = y0 + ph // 2
    flash_y = y0 + ph // 5
    # The band's guard cells are white in every grab; its bit cells now and then; the rest of its
    # row never.
    row = band_y * w
    lit = [x for x in range(0, w) if sum(1 for i in later if frames[i][row + x] > 128) > 0.95 * len(later)]
    if not lit:
        return None
    bx0, bx1 = min(lit), max(lit)
    cell = (bx1 - bx0 + 1) / 12
    if os.environ.get("LIVE_PREVIEW_DEBUG"):
        print("picture", x0, y0, pw, ph, "band row", band_y, "cells", bx0, bx1, file=sys.stderr)
    out = []
    for i in range(n):
        f = frames[i]
        code = 0
        for b in range(BITS):
            cx = int(bx0 + (b + 1.5) * cell)
            v = (f[row + cx] + f[row + cx - 2] + f[row + cx + 2]) / 3
            if v > 128:
                code |= 1 << b
        out.append((times[i], code, f[flash_y * w + x0 + pw // 2] > 160))
    return out, beeps_of(path)

def beeps_of(path):
    pcm = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-map", "0:a",
                          "-ac", "1", "-ar", str(RATE), "-f", "s16le", "-"],
                         capture_output=True).stdout
    samples = struct.unpack(f"<{len(pcm) // 2}h", pcm[:len(pcm) // 2 * 2])
    audio_start = float(subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0",
                                        "-show_entries", "stream=start_time", "-of", "csv=p=0",
                                        path], capture_output=True, text=True).stdout.strip() or 0)
    beeps = []
    i, hop = 0, 48
    last = -1.0
    while i + hop < len(samples):
        e = max(abs(s) for s in samples[i:i + hop])
        if e > 3000:
            t = audio_start + i / RATE
            # the first sample above threshold within this hop
            for k in range(i, i + hop):
                if abs(samples[k]) > 3000:
                    t = audio_start + k / RATE
                    break
            if t - last > 0.2:
                beeps.append(t)
            last = t
        i += hop
    return beeps

def figures(grabs, beeps, fps, t_from, t_to):
    g = [x for x in grabs if t_from <= x[0] <= t_to]
    changes, skips, stills = [], 0, []
    prev = None
    last_change = None
    for t, code, white in g:
        if prev is None:
            prev, last_change = code, t
            continue
        if code != prev:
            step = (code - prev) % (1 << BITS)
            if step > 1:
                skips += step - 1
            changes.append(t)
            stills.append(t - last_change)
            last_change = t
            prev = code
    dur = (g[-1][0] - g[0][0]) if len(g) > 1 else 0
    fpsm = len(changes) / dur if dur > 0 else 0
    flashes = []
    wasw = False
    for t, code, white in g:
        if white and not wasw:
            flashes.append(t)
        wasw = white
    offs = []
    for f in flashes:
        near = [b for b in beeps if abs(b - f) < 0.2]
        if near:
            b = min(near, key=lambda b: abs(b - f))
            offs.append((b - f) * 1000)
    return {"fps": fpsm, "skips": skips, "offsets": offs,
            "still_max": max(stills) * 1000 if stills else 0}

def fmt(fig):
    o = fig["offsets"]
    if o:
        worst = max(o, key=abs)
        sd = statistics.pstdev(o) if len(o) > 1 else 0
        off = f"{statistics.mean(o):+6.1f} / {sd:4.1f} / {worst:+6.1f} ms (n={len(o)})"
    else:
        off = "no flash/beep pairs"
    return f"{fig['fps']:5.1f} frames/s, {fig['skips']:3d} skipped, offset {off}, longest still {fig['still_max']:.0f} ms"

def run_vantro(args, servers, tmp, clip, stroke):
    config = os.path.join(tmp, "config", "Vantro")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Vantro.conf"), "w") as f:
        f.write("[General]\nwasShowedHelpView=true\nwasShowedOnboardingKey=true\n")
    env = dict(servers.env, QT_QPA_PLATFORM="xcb", XDG_CONFIG_HOME=os.path.join(tmp, "config"),
               XDG_RUNTIME_DIR=tmp, VANTRO_EXPORT_DIR=tmp)
    cmd = [args.vantro, "--open", clip]
    if args.cores:
        cmd = ["taskset", "-c", args.cores] + cmd
    app = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(tmp, "vantro.log"), "w"))
    win = find_window(env, os.path.basename(clip), 20)
    if not win:
        app.kill(); return None
    time.sleep(1.5)
    rec = Recording(env, servers.display, geometry(env, win), os.path.join(tmp, "rec-vantro.mkv"))
    at = lambda x, y: f"mousemove --window {win} {x} {y} "
    marks = {}
    if stroke == "fast":
        xdo(env, at(269, 728) + "click 1")  # past the dial's right end: 3x
    elif stroke == "slow":
        xdo(env, at(121, 728) + "click 1")
    time.sleep(0.3)
    marks["play"] = time.time() - rec.started
    xdo(env, at(26, 524) + "click 1")
    time.sleep(args.seconds / 2 if stroke != "none" else args.seconds)
    if stroke != "none":
        marks["press"] = time.time() - rec.started
        xdo(env, at(195, 684) + "mousedown 1")
        time.sleep(2.5)
        marks["release"] = time.time() - rec.started
        xdo(env, "mouseup 1")
        time.sleep(1.0)
    cpu = cpu_seconds(app.pid)
    rec.stop()
    app.terminate(); app.wait(timeout=10)
    return rec.path, marks, cpu

def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            parts = f.read().rsplit(")", 1)[1].split()
        return (int(parts[11]) + int(parts[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0

def run_ffplay(args, servers, tmp, clip):
    env = dict(servers.env)
    cmd = ["ffplay", "-loglevel", "error", "-x", "780", "-y", "440", "-window_title", "ffplay-clip", clip]
    if args.cores:
        cmd = ["taskset", "-c", args.cores] + cmd
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    win = find_window(env, "ffplay-clip", 10)
    if not win:
        p.kill(); return None
    rec = Recording(env, servers.display, geometry(env, win), os.path.join(tmp, "rec-ffplay.mkv"))
    time.sleep(args.seconds)
    cpu = cpu_seconds(p.pid)
    rec.stop()
    p.terminate(); p.wait(timeout=10)
    return rec.path, {"play": 0}, cpu

def run_control(args, servers, tmp):
    env = dict(servers.env)
    p = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                          "sync_control.py"), str(args.seconds)], env=env)
    win = find_window(env, "sync-control", 10)
    if not win:
        p.kill(); return None
    rec = Recording(env, servers.display, geometry(env, win), os.path.join(tmp, "rec-control.mkv"))
    p.wait(timeout=args.seconds + 20)
    rec.stop()
    return rec.path, {"play": 0}, 0

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--players", default="vantro,ffplay")
    ap.add_argument("--vantro", default=os.path.join(os.path.dirname(__file__), "../../build/ci/src/App/vantro"))
    ap.add_argument("--seconds", type=float, default=6)
    ap.add_argument("--stroke", default="none")
    ap.add_argument("--sink-latency", type=int, default=0)
    ap.add_argument("--fps", type=int, default=30)
    ap.add_argument("--size", default="640x360")
    ap.add_argument("--cores", default="")
    ap.add_argument("--keep", action="store_true")
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="live-preview-")
    size = tuple(int(v) for v in args.size.split("x"))
    clip = os.path.join(tmp, "clip.mp4")
    make_clip(clip, 30, args.fps, size)
    servers = Servers(tmp, args.sink_latency)
    try:
        for run in range(args.runs):
            for player in args.players.split(","):
                if player == "vantro":
                    r = run_vantro(args, servers, tmp, clip, args.stroke)
                elif player == "control":
                    r = run_control(args, servers, tmp)
                else:
                    r = run_ffplay(args, servers, tmp, clip)
                if not r:
                    print(player, "did not start"); continue
                path, marks, cpu = r
                res = analyse(path, args.fps, control=player == "control")
                if not res:
                    print(player, "picture not found in the recording"); continue
                grabs, beeps = res
                first = next((t for t, c, w in grabs if t > marks.get("play", 0) and c != grabs[0][1]), None)
                t0 = (first if first is not None else marks.get("play", 0)) + 0.5
                if "press" in marks:
                    print(f"{player:7s} run {run}: 1x     ", fmt(figures(grabs, beeps, args.fps, t0, marks["press"])))
                    print(f"{player:7s} run {run}: stroke ", fmt(figures(grabs, beeps, args.fps, marks["press"] + 0.3, marks["release"])))
                else:
                    print(f"{player:7s} run {run}: 1x     ", fmt(figures(grabs, beeps, args.fps, t0, t0 + args.seconds - 1.2)))
                if player == "vantro" and first is not None:
                    print(f"          play to first motion {1000 * (first - marks['play']):.0f} ms; cpu {cpu:.2f} s")
                else:
                    print(f"          cpu {cpu:.2f} s")
    finally:
        servers.close()
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)
        else:
            print("kept", tmp)

if __name__ == "__main__":
    main()
