#!/usr/bin/env python3
"""The live preview measured as a viewer sees it: a 30 fps clip with a white flash and a 1 kHz
beep at the same instants every 0.5 s and a frame-number code band, played in Vantro and in
ffplay under the same Xvfb and the same null-sink PulseAudio (48 kHz); one ffmpeg records the
window (x11grab, 120 fps) and the sink's monitor on one clock. Prints new frames per second,
skipped frames, beep-flash offsets (mean / sd / worst), still stretches, first motion after play.

  live_preview.py [--runs N] [--players vantro,ffplay] [--vantro PATH] [--seconds S]
                  [--stroke slow|fast|none] [--sink-latency MS] [--client-latency MS]
                  [--fps 30|60] [--size WxH]

--client-latency asks the players' sound streams for a buffer that large (PULSE_LATENCY_MSEC).
"""
import argparse, math, os, shutil, signal, statistics, struct, subprocess, sys, tempfile, time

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
    """Grey is all the analysis reads: one plane to encode keeps the recorder's own load on the
    cores small beside the player it measures."""
    def __init__(self, env, display, geom, path):
        x, y, w, h = geom
        w, h = w // 2 * 2, h // 2 * 2
        self.path = path
        self.proc = subprocess.Popen(
            ["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-copyts", "-thread_queue_size", "1024",
             "-f", "x11grab", "-framerate", str(GRAB_FPS), "-video_size", f"{w}x{h}",
             "-i", f"{display}+{x},{y}", "-thread_queue_size", "1024", "-f", "pulse", "-fragment_size", "1920",
             "-i", "vantro_null.monitor", "-fps_mode", "passthrough", "-pix_fmt", "gray",
             "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0",
             "-c:a", "pcm_s16le", path], env=env, stdin=subprocess.DEVNULL)
        self.started = 0.0  # the recording carries wall-clock times (-copyts)
        time.sleep(0.6)

    def stop(self):
        self.proc.send_signal(signal.SIGINT)
        self.proc.wait(timeout=20)

def analyse(path, fps, region=None, control_box=None):
    """Frames of the recording: (time, code, white). Beeps: onset times."""
    probe = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=width,height", "-of", "csv=p=0", path], capture_output=True,
                           text=True).stdout.strip().split(",")
    w, h = int(probe[0]), int(probe[1])
    raw = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-map", "0:v", "-fps_mode", "passthrough",
                          "-f", "rawvideo", "-pix_fmt", "gray", "-"], capture_output=True).stdout
    times = subprocess.run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                            "frame=pts_time", "-of", "csv=p=0", path], capture_output=True,
                           text=True).stdout.split()
    times = [float(t.strip(",")) for t in times if t.strip(",") not in ("", "N/A")]
    size = w * h
    frames = [raw[i * size:(i + 1) * size] for i in range(len(raw) // size)]
    n = min(len(frames), len(times))
    control = []
    if control_box:
        cx, cy = control_box
        control = [(times[i], 0, frames[i][cy * w + cx] > 160) for i in range(n)]
    rw = region[2] if region else w
    # The picture is where the flashes turn white: pixels white in a few grabs but not in most
    # (a flash lasts one frame in fifteen); the background never changes.
    later = [i for i in range(n) if times[i] > times[0] + 1.5] or list(range(n))
    xs, ys = [], []
    for y in range(0, h, 3):
        for x in range(0, rw, 3):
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
    lit = [x for x in range(0, rw) if sum(1 for i in later if frames[i][row + x] > 128) > 0.95 * len(later)]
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
    return out, control

def samples_of(path):
    pcm = subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-map", "0:a",
                          "-ac", "1", "-ar", str(RATE), "-f", "s16le", "-"],
                         capture_output=True).stdout
    samples = struct.unpack(f"<{len(pcm) // 2}h", pcm[:len(pcm) // 2 * 2])
    start = float(subprocess.run(["ffprobe", "-v", "error", "-select_streams", "a:0",
                                  "-show_entries", "stream=start_time", "-of", "csv=p=0", path],
                                 capture_output=True, text=True).stdout.strip().strip(",") or 0)
    return samples, start

def beeps_of(path, tone=1000.0, audio=None):
    """Onsets of the tone: its level in 2 ms windows (a whole number of periods of both tones, so
    the other one does not leak in), every 1 ms, crossing a third of its loudest after 0.1 s
    without it (at 3x the beeps are 10 ms long and 167 ms apart)."""
    samples, start = audio or samples_of(path)
    n, hop = 96, 48
    coeff = 2 * math.cos(2 * math.pi * tone / RATE)
    levels = []
    for i in range(0, len(samples) - n, hop):
        s1 = s2 = 0.0
        for v in samples[i:i + n]:
            s1, s2 = v + coeff * s1 - s2, s1
        levels.append(s1 * s1 + s2 * s2 - coeff * s1 * s2)
    if not levels:
        return []
    top = max(levels)
    onsets, last = [], -1.0
    for j, level in enumerate(levels):
        if level > top / 3:
            t = start + j * hop / RATE
            if t - last > 0.1:
                onsets.append(t)
            last = t
    return onsets

def figures(grabs, beeps, fps, t_from, t_to, pair_window=0.2):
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
    offs, at = [], []
    for f in flashes:
        near = [b for b in beeps if abs(b - f) < pair_window]
        if near:
            b = min(near, key=lambda b: abs(b - f))
            offs.append((b - f) * 1000)
            at.append(f)
    return {"fps": fpsm, "skips": skips, "offsets": offs, "at": at,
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

CONTROL_TONE = 3000.0
SUMMARY = []

def write_summary(path):
    """key=value lines for a test to read."""
    with open(path, "w") as f:
        for name, fig, cal in SUMMARY:
            o = fig["offsets"]
            f.write(f"{name}.fps={fig['fps']:.2f}\n{name}.skips={fig['skips']}\n")
            f.write(f"{name}.pairs={len(o)}\n{name}.still_max_ms={fig['still_max']:.1f}\n")
            if o:
                f.write(f"{name}.offset_mean_ms={statistics.mean(o):.2f}\n")
                f.write(f"{name}.offset_sd_ms={statistics.pstdev(o) if len(o) > 1 else 0:.2f}\n")
                f.write(f"{name}.offset_worst_ms={max(o, key=abs):.2f}\n")
                n = fig.get("nearest_offsets", [])
                if len(n) > 1:
                    f.write(f"{name}.offset_sd_nearest_control_ms={statistics.pstdev(n):.2f}\n")
            if cal:
                f.write(f"{name}.recorder_ms={cal[0]:.2f}\n{name}.recorder_sd_ms={cal[1]:.2f}\n")
CONTROL_W, CONTROL_H = 160, 120

def start_control(servers, tmp, geom, seconds):
    """The control window beside the player's, on the same recording; its beep is 3 kHz."""
    x, y, w, h = geom
    env = dict(servers.env, SYNC_CONTROL_LOG="1")
    return subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                             "LivePreviewControl.py"), str(seconds), str(x + w + 8), str(y),
                             str(CONTROL_TONE)], env=env,
                            stderr=open(os.path.join(tmp, "control.log"), "w"))

def record_with_control(servers, tmp, geom, name, seconds):
    x, y, w, h = geom
    control = start_control(servers, tmp, geom, seconds)
    find_window(servers.env, "sync-control", 10)
    rect = (x, y, w + 8 + CONTROL_W, max(h, CONTROL_H))
    rec = Recording(servers.env, servers.display, rect, os.path.join(tmp, f"rec-{name}.mkv"))
    return rec, control, (w + 8 + CONTROL_W // 2, CONTROL_H // 2), (0, 0, w, h)

def run_vantro(args, servers, tmp, clip, stroke):
    # Settings and drafts of this run alone: a later run must not reopen this one's strokes.
    home = tempfile.mkdtemp(dir=tmp, prefix="home-")
    config = os.path.join(home, "config", "Vantro")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Vantro.conf"), "w") as f:
        # Slowed stretches show the source frames themselves: an in-between picture's code band
        # names no source frame.
        f.write("[General]\nwasShowedHelpView=true\nwasShowedOnboardingKey=true\n"
                'smoothSlowMotion="[\\"off\\"]"\n')
    env = dict(player_env(args, servers), QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               XDG_DATA_HOME=os.path.join(home, "data"), XDG_RUNTIME_DIR=tmp,
               VANTRO_EXPORT_DIR=tmp)
    cmd = [args.vantro, "--open", clip]
    if args.cores:
        cmd = ["taskset", "-c", args.cores] + cmd
    app = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL,
                           stderr=open(os.path.join(tmp, "vantro.log"), "w"))
    win = find_window(env, os.path.basename(clip), 20)
    if not win:
        app.kill(); return None
    time.sleep(1.5)
    total = args.seconds + (4.0 if stroke != "none" else 0) + 2
    rec, control, cbox, region = record_with_control(servers, tmp, geometry(env, win), "vantro", total)
    at = lambda x, y: f"mousemove --window {win} {x} {y} "
    marks = {}
    if stroke == "fast":
        xdo(env, at(269, 728) + "click 1")  # past the dial's right end: 3x
    elif stroke == "slow":
        xdo(env, at(121, 728) + "click 1")  # past its left end: 0.3x
    time.sleep(0.5)
    marks["play"] = time.time()
    cpu_from = cpu_seconds(app.pid)
    xdo(env, at(26, 524) + "click 1")
    time.sleep(args.seconds)
    marks["cpu_per_s"] = (cpu_seconds(app.pid) - cpu_from) / (time.time() - marks["play"])
    if stroke != "none":
        marks["press"] = time.time()
        xdo(env, at(195, 684) + "mousedown 1")
        time.sleep(3.0)
        marks["release"] = time.time()
        xdo(env, "mouseup 1")
        time.sleep(1.0)
    cpu = cpu_seconds(app.pid)
    rec.stop()
    control.kill(); control.wait()
    app.terminate(); app.wait(timeout=10)
    return rec.path, marks, cpu, cbox, region

def cpu_seconds(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            parts = f.read().rsplit(")", 1)[1].split()
        return (int(parts[11]) + int(parts[12])) / os.sysconf("SC_CLK_TCK")
    except OSError:
        return 0

def player_env(args, servers):
    """The players' environment (the control keeps the servers' own)."""
    env = dict(servers.env)
    if args.client_latency:
        env["PULSE_LATENCY_MSEC"] = str(args.client_latency)
    return env

def run_ffplay(args, servers, tmp, clip):
    env = player_env(args, servers)
    cmd = ["ffplay", "-loglevel", "error", "-x", "390", "-y", "220", "-window_title",
           "ffplay-clip", clip]
    if args.cores:
        cmd = ["taskset", "-c", args.cores] + cmd
    p = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    win = find_window(env, "ffplay-clip", 10)
    if not win:
        p.kill(); return None
    marks = {"play": time.time()}
    rec, control, cbox, region = record_with_control(servers, tmp, geometry(env, win), "ffplay",
                                                     args.seconds + 2)
    cpu_from, cpu_at = cpu_seconds(p.pid), time.time()
    time.sleep(args.seconds)
    marks["cpu_per_s"] = (cpu_seconds(p.pid) - cpu_from) / (time.time() - cpu_at)
    cpu = cpu_seconds(p.pid)
    rec.stop()
    control.kill(); control.wait()
    p.terminate(); p.wait(timeout=10)
    return rec.path, marks, cpu, cbox, region

CONTROL_SPAN = 2.0

def calibrated(player_fig, control_fig, nearest=False):
    """Each of the player's offsets less the control's offsets around it (the median of those
    within CONTROL_SPAN s): what the recorder adds (its two inputs' clocks, the X server's and the
    sound server's delays) drifts slowly and is common to both, and drops out, while the control's
    own paint now and then a grab late is not added to the player's. With `nearest`, less the
    single nearest control offset instead."""
    c, cat = control_fig["offsets"], control_fig["at"]
    if not c:
        return player_fig, None
    fixed = []
    for o, t in zip(player_fig["offsets"], player_fig["at"]):
        near = [v for v, ct in zip(c, cat) if abs(ct - t) <= CONTROL_SPAN]
        if nearest or not near:
            j = min(range(len(cat)), key=lambda k: abs(cat[k] - t))
            fixed.append(o - c[j])
        else:
            fixed.append(o - statistics.median(near))
    fig = dict(player_fig, offsets=fixed)
    return fig, (statistics.mean(c), statistics.pstdev(c) if len(c) > 1 else 0.0, len(c))

def report(player, run, label, grabs, control, beeps, cbeeps, fps, t_from, t_to, window=0.2):
    raw = figures(grabs, beeps, fps, t_from, t_to, window)
    control_fig = figures(control, cbeeps, fps, t_from, t_to)
    fig, cal = calibrated(raw, control_fig)
    fig["nearest_offsets"] = calibrated(raw, control_fig, nearest=True)[0]["offsets"]
    note = (f"  [recorder {cal[0]:+.1f} ms, control sd {cal[1]:.1f} ms, n={cal[2]}]" if cal
            else "  [no control pairs]")
    print(f"{player:7s} run {run}: {label:7s}", fmt(fig) + note, flush=True)
    SUMMARY.append((f"{player}.{label}", fig, cal))
    if os.environ.get("LIVE_PREVIEW_DEBUG"):
        print("   offsets", [round(o, 1) for o in fig["offsets"]], file=sys.stderr)
    return fig

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=1)
    ap.add_argument("--players", default="vantro,ffplay")
    ap.add_argument("--vantro", default=os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                     "../../build/ci/src/App/vantro"))
    ap.add_argument("--seconds", type=float, default=6)
    ap.add_argument("--stroke", default="none", choices=["none", "slow", "fast"])
    ap.add_argument("--sink-latency", type=int, default=0)
    ap.add_argument("--client-latency", type=int, default=0)
    ap.add_argument("--fps", type=int, default=30)
    ap.add_argument("--size", default="640x360")
    ap.add_argument("--cores", default="")
    ap.add_argument("--keep", action="store_true")
    ap.add_argument("--summary", default="")
    args = ap.parse_args()
    tmp = tempfile.mkdtemp(prefix="live-preview-")
    size = tuple(int(v) for v in args.size.split("x"))
    clip = os.path.join(tmp, "clip.mp4")
    make_clip(clip, max(12, int(args.seconds) + 10), args.fps, size)
    servers = Servers(tmp, args.sink_latency)
    try:
        for run in range(args.runs):
            for player in args.players.split(","):
                r = (run_vantro(args, servers, tmp, clip, args.stroke) if player == "vantro"
                     else run_ffplay(args, servers, tmp, clip))
                if not r:
                    print(player, "did not start"); continue
                path, marks, cpu, cbox, region = r
                res = analyse(path, args.fps, region, cbox)
                if not res:
                    print(player, "picture not found in the recording"); continue
                grabs, control = res
                audio = samples_of(path)
                beeps, cbeeps = beeps_of(path, 1000.0, audio), beeps_of(path, CONTROL_TONE, audio)
                first = next((t for t, c, w in grabs if t > marks["play"] and c != grabs[0][1]), None)
                t0 = (first if first is not None else marks["play"]) + 2.0
                end = marks.get("press", t0 + args.seconds - 1.0)
                report(player, run, "1x", grabs, control, beeps, cbeeps, args.fps, t0, end)
                if "press" in marks:
                    report(player, run, "stroke", grabs, control, beeps, cbeeps, args.fps,
                           marks["press"] + 0.4, marks["release"],
                           0.08 if args.stroke == "fast" else 0.2)
                    press_change = stroke_latency(grabs, marks["press"], args.fps)
                    print(f"          press to new picture {press_change}", flush=True)
                if player == "vantro" and first is not None:
                    print(f"          play to first motion {1000 * (first - marks['play']):.0f} ms;"
                          f" cpu {cpu:.2f} s, while playing {marks['cpu_per_s']:.2f} s/s",
                          flush=True)
                else:
                    print(f"          cpu {cpu:.2f} s, while playing {marks['cpu_per_s']:.2f} s/s",
                          flush=True)
        if args.summary:
            write_summary(args.summary)
    finally:
        servers.close()
        if not args.keep:
            shutil.rmtree(tmp, ignore_errors=True)
        else:
            print("kept", tmp)

def stroke_latency(grabs, press, fps):
    """From the press to the first code step that differs from the 1x step of one frame."""
    prev = None
    for t, code, white in grabs:
        if t < press:
            prev = code
            continue
        if prev is not None and code != prev:
            step = (code - prev) % (1 << BITS)
            if step != 1:
                return f"{1000 * (t - press):.0f} ms (first step {step})"
            prev = code
    return "not seen"

if __name__ == "__main__":
    main()
