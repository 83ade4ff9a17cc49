"""What a replay of a recorded run must give again: the design, progression and scene events of an
events file, in order, without their real-time stamps."""
import json


def design_events(path):
    out = []
    for line in open(path, encoding="utf-8"):
        e = json.loads(line)
        if e.get("kind") in ("design", "progression", "scene"):
            e.pop("t", None)
            out.append(e)
    return out
