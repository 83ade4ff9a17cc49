#!/usr/bin/env python3
"""A player's window run recorded with --record replays headless the same.

Under Xvfb, with real X input events (xdotool) only: from the main menu, clicks on Play, the
sniper mode, Select, level 1 and Start (where the game draws them); the level-start ad closed with
Escape, the story answered with O, the film skipped with Return; in play Q takes the rifle, the
right button zooms,
the captured mouse turns the view onto each soldier and the left button fires, for the kills;
Escape pauses (and closes the pause's ad) and Escape resumes; the level ends; SIGTERM closes the
run. The recording then replays headless: the same design, progression and scene events at the
same frames, and the same store at the end.

The window run takes a script that only watches it (notes every fifth of a second); this driver
follows the notes and the ads SDK's events in the live events file.

Usage: record_level.py TRIAD CONTENT ACCEPT_SCRIPT   (DISPLAY set: run it under xvfb-run)
"""
import json
import math
import os
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

from replayed_events import design_events

TRIAD, CONTENT, ACCEPT = sys.argv[1:4]
NOTE_EVERY = 0.2
RUN_SECONDS = 600
ENEMIES = ["Guard1", "Guard2", "Patrol3", "Patrol4"]
MENU = [("play", "/Canvas/Menu/Play"), ("mode", "/Canvas/Modes/Page1/Sniper"), ("select", "/Canvas/Select"),
        ("level", "/Canvas/SniperLevels/Grid/Level1"), ("start", "/Canvas/Start")]


class Failed(Exception):
    pass


def watch_script():
    notes = [(n, f"at {p}") for n, p in MENU] + [
        ("story", "active /GamePlay/StoryCanvas/Story1"), ("skip", "active /GamePlay/CutSceneCanvas/Skip"),
        ("player", "active /Player"), ("pause", "active /GamePlay/Canvas/Popups/Pause"),
        ("won", "active /GamePlay/Canvas/Popups/LevelComplete"), ("lost", "active /GamePlay/Canvas/Popups/LevelFailed"),
        ("ts", "timescale"), ("cursor", "cursor"), ("yaw", '"/Main Camera#CameraHandler.yaw"'),
        ("zoom", '"/Main Camera#CameraHandler.isZoom"'), ("rifle", "active /Player/SniperRifle"),
        ("hud", "/GamePlay/Canvas#Canvas.enabled"), ("zoomButton", '"/GamePlay/Canvas/ZoomButton#Button.interactable"'), ("eye", '"/Main Camera#Transform.position"')]
    for e in ENEMIES:
        notes += [(e, f"active /Level1/Enemies/{e}"), (e + ".at", f"/Level1/Enemies/{e}#Transform.position")]
    lines, t = [], 0.5
    while t < RUN_SECONDS:
        lines += [f"at {t:.2f} note {n} {w}" for n, w in notes]
        t += NOTE_EVERY
    return "\n".join(lines) + "\n"


class Game:
    def __init__(self, work):
        self.events = os.path.join(work, "window.jsonl")
        script = os.path.join(work, "watch.script")
        with open(script, "w") as f:
            f.write(watch_script())
        self.err = open(os.path.join(work, "window.err"), "w")
        self.proc = subprocess.Popen(
            [TRIAD, "--content", CONTENT, "--scene", "0_MainMenu", "--data-dir", os.path.join(work, "window"),
             "--events", self.events, "--record", os.path.join(work, "run.script"), "--script", script,
             "--set", "display.vsync=false"], stdout=subprocess.DEVNULL, stderr=self.err)
        self.pos = 0
        self.notes = {}
        self.stamp = 0  # notes rounds seen, so a wait can ask for a fresh one
        self.t = 0.0  # the game's real time at its latest event
        self.window = None
        self.ads = []

    def poll(self):
        path = self.events + ".part" if os.path.exists(self.events + ".part") else self.events
        try:
            with open(path, encoding="utf-8") as f:
                f.seek(self.pos)
                data = f.read()
        except FileNotFoundError:
            return
        end = data.rfind("\n") + 1
        self.pos += len(data[:end].encode("utf-8"))
        for line in data[:end].splitlines():
            e = json.loads(line)
            self.t = max(self.t, e.get("t", 0))
            if e["kind"] == "note":
                self.notes[e["name"]] = e["value"]
                if e["name"] == "ts":
                    self.stamp += 1
            elif e["kind"] == "adsdk" and e.get("format") == "interstitial":
                self.ads.append(e.get("call"))

    def wait(self, pred, timeout, what):
        end = time.time() + timeout
        while time.time() < end:
            self.poll()
            if pred(self.notes):
                return
            if self.proc.poll() is not None:
                raise Failed(f"{what}: the game ended (exit code {self.proc.returncode})")
            time.sleep(0.05)
        raise Failed(f"{what} (notes: { {k: v for k, v in self.notes.items() if k not in ('eye',)} })")

    def fresh(self, rounds=2):
        """Waits for notes taken after now."""
        want = self.stamp + rounds
        self.wait(lambda n: self.stamp >= want, 20, "fresh notes")

    def find_window(self):
        if not self.window:
            ids = subprocess.run(["xdotool", "search", "--name", "Triad Ops"], capture_output=True, text=True).stdout.split()
            self.window = ids[0] if ids else None
        if not self.window:
            raise Failed("no window named Triad Ops")
        return self.window

    def x(self, *args):
        subprocess.run(["xdotool", "windowfocus", "--sync", self.find_window()], stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", *args], check=True)

    def click_at(self, name):
        self.wait(lambda n: n.get(name) is not None, 60, f"the menu's {name} button shown")
        self.fresh()
        x, y = self.notes[name]
        self.x("mousemove", "--window", self.find_window(), str(x), str(y))
        time.sleep(0.2)
        self.x("click", "1")

    def close_ad(self, what):
        """Closes an interstitial that opened, with Escape once its close button is offered."""
        self.wait(lambda n: "OnAdOpening" in self.ads, 30, f"{what}: the interstitial opens")
        time.sleep(1.5)
        self.x("key", "Escape")
        self.wait(lambda n: "OnAdClosed" in self.ads, 10, f"{what}: Escape closes the interstitial")
        self.ads.clear()


def angle(a):
    return (a + 180) % 360 - 180


def aim_and_fire(g, enemy):
    """Turns the view onto the enemy with the captured mouse and fires; true on a locked shot."""
    gain = None  # degrees of yaw a pixel of motion gives
    for _ in range(12):
        g.fresh()
        n = g.notes
        if n.get(enemy) is not True or not n.get(enemy + ".at") or n.get("yaw") is None:
            return False
        ex, _, ez = n[enemy + ".at"]
        cx, _, cz = n["eye"]
        off = angle(math.degrees(math.atan2(ex - cx, ez - cz)) - n["yaw"])
        if abs(off) < 0.6:
            break
        step = 40 if gain is None else max(-400, min(400, round(off / gain)))
        if gain is None and off < 0:
            step = -step
        before = n["yaw"]
        g.x("mousemove_relative", "--", str(step), "0")
        g.fresh()
        moved = angle(g.notes["yaw"] - before)
        if abs(moved) > 0.05:
            gain = moved / step
    time.sleep(0.25)  # a frame or two on the soldier: the rifle locks onto it
    g.x("click", "1")
    try:
        g.wait(lambda n: n.get("ts") is not None and n["ts"] < 0.5, 3, f"{enemy}: the locked shot's slow motion")
    except Failed:
        return False
    # The shot ends back in play: the HUD shown again after the view of the impact.
    g.wait(lambda n: (n.get("ts") == 1 and n.get("hud") is True and n.get("cursor") == "captured")
           or n.get("won") or n.get("lost"), 60, f"{enemy}: the shot ends")
    g.fresh()
    return True


def play(work):
    g = Game(work)
    kills = 0
    try:
        for name, _ in MENU:
            g.click_at(name)
        g.close_ad("the level-start ad")
        g.wait(lambda n: n.get("story") is True, 30, "the story dialog")
        g.x("key", "o")
        g.wait(lambda n: n.get("story") is False and n.get("skip") is True, 20, "the film with its Skip")
        time.sleep(0.5)
        g.x("key", "Return")
        g.wait(lambda n: n.get("skip") is False and n.get("player") is True and n.get("ts") == 1
               and n.get("cursor") == "captured" and n.get("yaw") is not None, 30, "the level in play, the pointer captured")
        time.sleep(1.0)
        g.x("key", "q")  # the sniper rifle
        # The switch holds the rifle's buttons for a second.
        g.wait(lambda n: n.get("rifle") is True and n.get("zoomButton") is True, 10, "Q takes the sniper rifle")
        g.x("click", "3")  # the right button: its scope
        g.wait(lambda n: n.get("zoom") is True, 10, "the right button zooms")
        paused = False
        deadline = time.time() + 300  # patrols walk: a missed one is aimed at again
        while time.time() < deadline:
            for enemy in ENEMIES:
                if g.notes.get(enemy) is True and aim_and_fire(g, enemy):
                    g.fresh()
                if g.notes.get("won") or g.notes.get("lost"):
                    break
                kills = sum(1 for e in ENEMIES if g.notes.get(e) is False)
                if kills >= 2 and not paused:
                    g.poll()
                    g.ads.clear()
                    g.x("key", "Escape")
                    g.wait(lambda n: n.get("pause") is True and n.get("ts") == 0, 10, "Escape pauses")
                    # The pause offers its ad half a second later on the game's clock, when one
                    # is loaded.
                    paused_at = g.t
                    g.wait(lambda n: g.t >= paused_at + 2, 30, "the game's clock runs on in the pause")
                    if "OnAdOpening" in g.ads:
                        g.close_ad("the pause's ad")
                        g.wait(lambda n: n.get("pause") is True, 10, "the pause popup back after its ad")
                    g.x("key", "Escape")
                    g.wait(lambda n: n.get("pause") is False and n.get("ts") == 1 and n.get("cursor") == "captured",
                           10, "Escape resumes")
                    paused = True
                    if not g.notes.get("zoom"):
                        g.x("click", "3")
            if g.notes.get("won") or g.notes.get("lost") or all(g.notes.get(e) is False for e in ENEMIES):
                break
        kills = sum(1 for e in ENEMIES if g.notes.get(e) is False)
        if kills < 2:
            raise Failed(f"only {kills} kills by mouse aim")
        if not paused:
            raise Failed("the level was not paused")
        g.wait(lambda n: n.get("won") is True or n.get("lost") is True, 30, "the level ends")
        time.sleep(1.0)
    finally:
        if g.proc.poll() is None:
            g.proc.send_signal(signal.SIGTERM)
            try:
                g.proc.wait(30)
            except subprocess.TimeoutExpired:
                g.proc.kill()
                g.proc.wait()
        g.err.close()
    if g.proc.returncode != 128 + signal.SIGTERM:
        raise Failed(f"the window run: exit code {g.proc.returncode}, expected {128 + signal.SIGTERM}")
    return kills


def store(folder):
    db = sqlite3.connect(f"file:{os.path.join(folder, 'prefs.db')}?mode=ro", uri=True)
    try:
        return db.execute("SELECT key, value FROM prefs ORDER BY key").fetchall()
    finally:
        db.close()


def main():
    if not shutil.which("xdotool"):
        print("xdotool is missing: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="triad-record-")
    try:
        subprocess.run([TRIAD, "--headless", "--content", CONTENT, "--scene", "0_MainMenu", "--script", ACCEPT,
                        "--data-dir", os.path.join(work, "window")], check=True, stdout=subprocess.DEVNULL)
        kills = play(work)
        replay = subprocess.run([TRIAD, "--headless", "--content", CONTENT, "--script", os.path.join(work, "run.script"),
                                 "--data-dir", os.path.join(work, "replay"), "--events",
                                 os.path.join(work, "replay.jsonl")], stderr=subprocess.PIPE, text=True)
        if replay.returncode != 0:
            raise Failed(f"the replay: exit code {replay.returncode}\n{replay.stderr}")
        window, again = design_events(os.path.join(work, "window.jsonl")), design_events(os.path.join(work, "replay.jsonl"))
        for want in ("SniperModeLevelSelected", "GamePlay:Pause", "GamePlay:Resume"):
            if not any(want in e.get("id", "") for e in window):
                raise Failed(f"the window run has no design event {want}")
        ends = [e for e in window if e["kind"] == "progression" and e.get("status") in ("complete", "fail")]
        if not ends:
            raise Failed("the window run's level did not end in a progression event")
        if window != again:
            for a, b in zip(window, again):
                if a != b:
                    print("window:", a, "\nreplay:", b, file=sys.stderr)
                    break
            raise Failed(f"the replay differs: {len(window)} events in the window, {len(again)} in the replay")
        if store(os.path.join(work, "window")) != store(os.path.join(work, "replay")):
            raise Failed("the stores differ")
        print(f"record: {kills} kills, {len(window)} design, progression and scene events replayed the same")
        shutil.rmtree(work)
        return 0
    except Failed as f:
        print(f"record: FAIL {f}; the runs are in {work}", file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
