#!/usr/bin/python3
"""What a screen reader finds in the running vantro, through AT-SPI.

Run inside a D-Bus session of its own (dbus-run-session) with DISPLAY set: starts the
accessibility bus, starts vantro on CLIP, finds its window on the bus, lists every control shown
in it (role, name, place on the desktop), then presses Tab TABS times and records the control
each press focused, as the focus events name it. Prints one JSON object; the caller judges it.
"""
import argparse
import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

CONTROL_ROLES = {
    Atspi.Role.PUSH_BUTTON, Atspi.Role.TOGGLE_BUTTON, Atspi.Role.SLIDER, Atspi.Role.PAGE_TAB,
    Atspi.Role.LIST_ITEM, Atspi.Role.LINK, Atspi.Role.CHECK_BOX, Atspi.Role.RADIO_BUTTON,
}
# How long one Tab may take to be announced, on a loaded machine.
FOCUS_WAIT_MS = 8000


def extents(node):
    e = node.get_extents(Atspi.CoordType.SCREEN)
    return [e.x, e.y, e.width, e.height]


def describe(node):
    return {"role": node.get_role_name(), "name": node.get_name() or "", "rect": extents(node)}


def find_window(app_name, window_name, seconds):
    end = time.time() + seconds
    while time.time() < end:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is None or (app.get_name() or "").lower() != app_name.lower():
                continue
            for j in range(app.get_child_count()):
                window = app.get_child_at_index(j)
                if window is not None and window_name in (window.get_name() or ""):
                    return window
        time.sleep(0.3)
    return None


def shown_controls(node, found, depth=0):
    if depth > 60:
        return
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is None or not child.get_state_set().contains(Atspi.StateType.SHOWING):
            continue
        if child.get_role() in CONTROL_ROLES:
            found.append(describe(child))
        shown_controls(child, found, depth + 1)


def stop(process):
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(5)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--vantro", required=True)
    parser.add_argument("--clip", required=True)
    parser.add_argument("--tabs", type=int, default=4)
    args = parser.parse_args()

    bus = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Qt speaks to the accessibility bus from the start, as with a screen reader running.
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    app = None
    try:
        time.sleep(0.5)
        app = subprocess.Popen([args.vantro, "--open", args.clip], env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        clip_name = os.path.basename(args.clip)
        window = find_window("Vantro", clip_name, 60)
        if window is None:
            print(json.dumps({"error": "no window showing " + clip_name + " on the bus"}))
            return 1
        # The editor is laid out once its save button shows.
        controls = []
        end = time.time() + 30
        while time.time() < end:
            controls = []
            shown_controls(window, controls)
            if any(c["name"] == "Save" for c in controls):
                break
            time.sleep(0.3)
        result = {"window": extents(window), "controls": controls, "focus": []}

        # Without a window manager nothing gives the window the keyboard: give it as one would.
        for wid in subprocess.run(["xdotool", "search", "--onlyvisible", "--name", clip_name],
                                  capture_output=True, text=True).stdout.split():
            subprocess.run(["xdotool", "windowfocus", "--sync", wid], check=False)

        loop = GLib.MainLoop()
        state = {"left": args.tabs, "timer": 0}

        def press():
            if state["left"] == 0:
                loop.quit()
                return False
            state["left"] -= 1
            result["focus"].append(None)
            subprocess.run(["xdotool", "key", "--clearmodifiers", "Tab"], check=False)
            state["timer"] = GLib.timeout_add(FOCUS_WAIT_MS, press)
            return False

        def on_focus(event):
            if event.detail1 != 1 or not result["focus"] or result["focus"][-1] is not None:
                return
            result["focus"][-1] = describe(event.source)
            GLib.source_remove(state["timer"])
            state["timer"] = GLib.timeout_add(300, press)

        listener = Atspi.EventListener.new(on_focus)
        listener.register("object:state-changed:focused")
        GLib.timeout_add(500, press)
        loop.run()
        listener.deregister("object:state-changed:focused")
        print(json.dumps(result))
        return 0
    finally:
        if app is not None:
            stop(app)
        stop(bus)


if __name__ == "__main__":
    sys.exit(main())
