#!/usr/bin/env python3
"""The recorder's control: a window that turns white and a 1 kHz beep that sounds at the same
instant, every 0.5 s. The beep is placed sample-exactly where the sound server says the stream
will be played (its reported latency), so what a recording shows as beep - flash is the
recorder's own error (plus the X server's and the sound server's, which every player shares).

  sync_control.py SECONDS [X Y [TONE_HZ]]   (DISPLAY and PULSE_SERVER from the environment)
"""
import ctypes, math, os, sys, threading, time

RATE = 48000
CHUNK = 240  # 5 ms
PERIOD = 0.5
BEEP = 0.03

class SampleSpec(ctypes.Structure):
    _fields_ = [("format", ctypes.c_int), ("rate", ctypes.c_uint32), ("channels", ctypes.c_uint8)]

class BufferAttr(ctypes.Structure):
    _fields_ = [(n, ctypes.c_uint32) for n in ("maxlength", "tlength", "prebuf", "minreq", "fragsize")]

def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 8
    left = int(sys.argv[2]) if len(sys.argv) > 3 else 0
    top = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    tone = float(sys.argv[4]) if len(sys.argv) > 4 else 1000.0
    x = ctypes.CDLL("libX11.so.6")
    x.XInitThreads()
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    for f in ("XMapRaised", "XClearWindow", "XStoreName", "XSetWindowBackground", "XFlush", "XSync"):
        getattr(x, f).restype = ctypes.c_int
    x.XMapRaised.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XClearWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
    x.XSetWindowBackground.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    d = x.XOpenDisplay(None)
    w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), left, top, 160, 120, 0, 0, 0x282828)
    x.XStoreName(d, w, b"sync-control")
    x.XMapRaised(d, w)
    x.XSync(d, 0)

    pa = ctypes.CDLL("libpulse-simple.so.0")
    pa.pa_simple_new.restype = ctypes.c_void_p
    pa.pa_simple_new.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_char_p,
                                 ctypes.c_char_p, ctypes.POINTER(SampleSpec), ctypes.c_void_p,
                                 ctypes.POINTER(BufferAttr), ctypes.POINTER(ctypes.c_int)]
    pa.pa_simple_write.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_size_t,
                                   ctypes.POINTER(ctypes.c_int)]
    pa.pa_simple_get_latency.restype = ctypes.c_uint64
    pa.pa_simple_get_latency.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int)]
    sample_format = SampleSpec(3, RATE, 1)  # PA_SAMPLE_S16LE, mono
    attr = BufferAttr(0xFFFFFFFF, CHUNK * 2 * 6, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF)
    err = ctypes.c_int(0)
    s = pa.pa_simple_new(None, b"sync-control", 1, None, b"control", ctypes.byref(sample_format), None,
                         ctypes.byref(attr), ctypes.byref(err))
    if not s:
        print("no sound server", file=sys.stderr)
        return 1
    # Prime the stream so its latency report settles.
    silence = (ctypes.c_int16 * CHUNK)()
    for _ in range(20):
        pa.pa_simple_write(s, silence, CHUNK * 2, ctypes.byref(err))
    start = time.monotonic() + 1.0
    wall = time.time() - time.monotonic()
    if os.environ.get("SYNC_CONTROL_LOG"):
        for k in range(int(seconds / PERIOD)):
            print(f"beep {wall + start + k * PERIOD:.4f}", file=sys.stderr, flush=True)
    flashes = [start + k * PERIOD for k in range(int(seconds / PERIOD))]

    def flash():
        for t in flashes:
            while time.monotonic() < t - 0.002:
                time.sleep(0.001)
            while time.monotonic() < t:
                pass
            x.XSetWindowBackground(d, w, 0xFFFFFF); x.XClearWindow(d, w); x.XSync(d, 0)
            if os.environ.get("SYNC_CONTROL_LOG"):
                print(f"flash {time.time():.4f}", file=sys.stderr, flush=True)
            time.sleep(0.05)
            x.XSetWindowBackground(d, w, 0x282828); x.XClearWindow(d, w); x.XFlush(d)

    thread = threading.Thread(target=flash)
    thread.start()
    end = flashes[-1] + 0.5
    buf = (ctypes.c_int16 * CHUNK)()
    while time.monotonic() < end:
        now = time.monotonic()
        heard_at = now + pa.pa_simple_get_latency(s, ctypes.byref(err)) / 1e6
        for i in range(CHUNK):
            t = heard_at + i / RATE
            k = round((t - start) / PERIOD)
            within = t - (start + k * PERIOD)
            buf[i] = int(26000 * math.sin(2 * math.pi * tone * within)) if 0 <= within < BEEP and 0 <= k < len(flashes) else 0
        pa.pa_simple_write(s, buf, CHUNK * 2, ctypes.byref(err))
    thread.join()
    return 0

if __name__ == "__main__":
    sys.exit(main())
