#!/usr/bin/env python3
"""A person at a desk, in each mode's level 1, with real X input events (xdotool) on the game's
window under Xvfb: the level-start ad closed with Escape, the sniper's story answered with O and its
film skipped with Return; in play the pointer is captured and its motion turns the view; Escape
pauses (the pointer freed: its motion turns nothing), the pause's ad closes with Escape and the
pause popup is there again after it, Escape resumes (the pointer captured again). With the mouse
set to touch-style, a click on the pause button opens the pause popup, in the tank without firing.

The game runs a script of notes (field values, the time scale, the pointer's capture) every
quarter second into its live events file; this driver follows them and acts.

Usage: desktop.py TRIAD CONTENT ACCEPT_SCRIPT   (DISPLAY set: run it under xvfb-run)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

TRIAD, CONTENT, ACCEPT = sys.argv[1:4]
NOTE_EVERY = 0.25
RUN_SECONDS = 75

MODES = {
    "sniper": {"card": "Page1/Sniper", "levels": "SniperLevels", "scene": "SniperMode",
               "look": "/Main Camera#CameraHandler.yaw"},
    "infantry": {"card": "Page1/Infantry", "levels": "InfantoryLevels", "scene": "InfantoryMode",
                 "look": "/Main Camera#CameraHandler.yaw"},
    "tank": {"card": "Page2/Tank", "levels": "TankLevels", "scene": "TankMode",
             "look": "/PlayerTank/Turret#Transform.localEulerAngles"},
}
# Where the pause button is drawn in a 1280x720 window (pixels from the top-left).
PAUSE_AT = (1210, 64)

failures = []


def fail(what):
    failures.append(what)
    print("desktop: FAIL " + what, flush=True)


def script_for(mode):
    m = MODES[mode]
    lines = ["at 0.5 click /Canvas/Menu/Play",
             "at 1.2 click /Canvas/Right" if m["card"].startswith("Page2") else "",
             f"at 1.6 click /Canvas/Modes/{m['card']}",
             "at 2.0 click /Canvas/Select",
             f"at 3.0 click /Canvas/{m['levels']}/Grid/Level1",
             "at 3.5 click /Canvas/Start"]
    t = 4.0
    while t < RUN_SECONDS:
        for name, what in (("look", m["look"]), ("cursor", "cursor"), ("ts", "timescale"),
                           ("pause", "active /GamePlay/Canvas/Popups/Pause"),
                           ("story", "active /GamePlay/StoryCanvas/Story1"),
                           ("skip", "active /GamePlay/CutSceneCanvas/Skip"),
                           ("player", "active /Player"),
                           ("ammo", "/GamePlay/Canvas/TankHUD/Ammo#Text.text")):
            lines.append(f'at {t:.2f} note {name} "{what}"' if what.startswith("/") else f"at {t:.2f} note {name} {what}")
        t += NOTE_EVERY
    return "\n".join(lines) + "\n"


class Game:
    def __init__(self, mode, work, touch):
        self.events = os.path.join(work, f"{mode}-{'touch' if touch else 'aim'}.jsonl")
        script = os.path.join(work, f"{mode}.script")
        with open(script, "w") as f:
            f.write(script_for(mode))
        args = [TRIAD, "--content", CONTENT, "--scene", "0_MainMenu", "--script", script,
                "--data-dir", os.path.join(work, "data"), "--events", self.events, "--seconds", str(RUN_SECONDS)]
        if touch:
            args += ["--set", "controls.mouseMode=touch"]
        self.err = open(self.events + ".err", "w")
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=self.err)
        self.pos = 0
        self.notes = {}
        self.window = None

    def poll(self):
        # A running game writes its events into the part file, renamed into place at the end.
        path = self.events + ".part" if os.path.exists(self.events + ".part") else self.events
        try:
            with open(path) as f:
                f.seek(self.pos)
                data = f.read()
        except FileNotFoundError:
            return []
        end = data.rfind("\n") + 1
        self.pos += end
        out = []
        for line in data[:end].splitlines():
            e = json.loads(line)
            out.append(e)
            if e["kind"] == "note":
                self.notes[e["name"]] = e["value"]
        return out

    def wait(self, pred, timeout, what):
        """Waits for an event (pred on events) or a state (pred on the notes)."""
        end = time.time() + timeout
        while time.time() < end:
            for e in self.poll():
                if pred(e, self.notes):
                    return True
            if self.proc.poll() is not None:
                break
            time.sleep(0.05)
        fail(f"{what} (notes: {self.notes})")
        return False

    def settle(self, seconds=1.0):
        """Lets a few notes come in after an action."""
        time.sleep(seconds)
        self.poll()

    def focus(self):
        if not self.window:
            ids = subprocess.run(["xdotool", "search", "--name", "Triad Ops"], capture_output=True, text=True).stdout.split()
            self.window = ids[0] if ids else None
        if self.window:
            subprocess.run(["xdotool", "windowfocus", "--sync", self.window])

    def x(self, *args):
        self.focus()
        subprocess.run(["xdotool", *args], check=True)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
        self.err.close()


def ad_event(call):
    return lambda e, n: e["kind"] == "adsdk" and e.get("call") == call and e.get("format") == "interstitial"


def close_ad_with_escape(g, what):
    if not g.wait(ad_event("OnAdOpening"), 30, f"{what}: the interstitial opens"):
        return False
    time.sleep(1.4)  # its close button is offered after a second
    g.x("key", "Escape")
    return g.wait(ad_event("OnAdClosed"), 5, f"{what}: Escape closes the interstitial")


def into_level(g, mode):
    if not close_ad_with_escape(g, f"{mode}: the level-start ad"):
        return False
    if mode == "sniper":
        if not g.wait(lambda e, n: n.get("story") is True, 20, "sniper: the story dialog"):
            return False
        g.x("key", "o")
        if not g.wait(lambda e, n: n.get("story") is False and n.get("skip") is True, 15, "sniper: the film with its Skip"):
            return False
        g.settle(0.5)
        g.x("key", "Return")
        if not g.wait(lambda e, n: n.get("skip") is False and n.get("player") is True, 5, "sniper: Return skips the film"):
            return False
    return g.wait(lambda e, n: n.get("ts") == 1 and n.get("pause") is False and n.get("look") is not None, 30,
                  f"{mode}: the level in play")


def turned(before, after):
    if isinstance(before, list):
        before, after = before[1], after[1]  # the turret's heading
    return abs(((after - before) + 180) % 360 - 180) > 1


def aim_run(mode, work):
    g = Game(mode, work, touch=False)
    try:
        if not into_level(g, mode):
            return
        if not g.wait(lambda e, n: n.get("cursor") == "captured", 5, f"{mode}: the pointer captured in play"):
            return
        g.settle(0.5)
        before = g.notes["look"]
        g.x("mousemove_relative", "--", "240", "0")
        g.settle()
        if not turned(before, g.notes["look"]):
            fail(f"{mode}: captured mouse motion turns the view ({before} -> {g.notes['look']})")

        g.x("key", "Escape")
        if not g.wait(lambda e, n: n.get("pause") is True and n.get("ts") == 0 and n.get("cursor") == "free", 5,
                      f"{mode}: Escape pauses and frees the pointer"):
            return
        if not close_ad_with_escape(g, f"{mode}: the pause's ad"):
            return
        g.settle(0.6)
        if not (g.notes.get("pause") is True and g.notes.get("ts") == 0 and g.notes.get("cursor") == "free"):
            fail(f"{mode}: after the pause's ad the pause popup, its time scale 0 and the free pointer are back ({g.notes})")
        before = g.notes["look"]
        g.x("mousemove_relative", "--", "240", "40")
        g.settle()
        if turned(before, g.notes["look"]):
            fail(f"{mode}: a free pointer's motion turns nothing ({before} -> {g.notes['look']})")

        g.x("key", "Escape")
        g.wait(lambda e, n: n.get("pause") is False and n.get("ts") == 1 and n.get("cursor") == "captured", 5,
               f"{mode}: Escape resumes and captures the pointer again")
    finally:
        g.stop()


def touch_run(mode, work):
    g = Game(mode, work, touch=True)
    try:
        if not into_level(g, mode):
            return
        g.settle(1.0)
        if g.notes.get("cursor") != "free":
            fail(f"{mode}: touch-style leaves the pointer free in play")
        ammo = g.notes.get("ammo")
        g.x("mousemove", "--window", g.window, str(PAUSE_AT[0]), str(PAUSE_AT[1]))
        g.settle(0.3)
        g.x("click", "1")
        if g.wait(lambda e, n: n.get("pause") is True, 5, f"{mode}: a click on the pause button opens the pause popup"):
            g.settle(0.5)
            if mode == "tank" and g.notes.get("ammo") != ammo:
                fail(f"tank: the click on pause fired the gun (ammo {ammo} -> {g.notes.get('ammo')})")
    finally:
        g.stop()


def main():
    for tool in ("xdotool",):
        if not shutil.which(tool):
            print(f"{tool} is missing: skipped")
            return 77
    work = tempfile.mkdtemp(prefix="triad-desktop-")
    try:
        # The first start's panels answered once; the tank's training done, so its level 1 has
        # the pause button from the start.
        with open(os.path.join(work, "seed.script"), "w") as f:
            f.write(open(ACCEPT).read() + "at 0.5 pref TankTutorial 1\n")
        subprocess.run([TRIAD, "--headless", "--content", CONTENT, "--scene", "0_MainMenu", "--script",
                        os.path.join(work, "seed.script"), "--data-dir", os.path.join(work, "data")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for mode in MODES:
            print(f"desktop: {mode}, mouse aiming", flush=True)
            aim_run(mode, work)
            print(f"desktop: {mode}, touch-style mouse", flush=True)
            touch_run(mode, work)
        if failures:
            print(f"desktop: {len(failures)} failed; the runs' events are in {work}")
            return 1
        print("desktop: every check passed")
        shutil.rmtree(work)
        return 0
    except BaseException:
        print(f"desktop: the runs' events are in {work}")
        raise


if __name__ == "__main__":
    sys.exit(main())
