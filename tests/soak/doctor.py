#!/usr/bin/env python3
"""Does the soak see faults? Takes the runs of a soak (pairs NAME.keys and NAME.jsonl in
a folder, all passing), doctors their traces, one fault at a time, as a faulty program
would have written them, and runs check_trace.py on each doctored trace: every fault
must be reported, with the finding that names it.

usage: doctor.py FOLDER

The faults: a ball put off the playing area, a score moved by a wrong amount or by one
the rules never allow, a shot without its rest, a turn kept that passes, a contact
rewritten, a shot counter skipping, a step missing, a ball still rolling at rest, a
ball's image left where the ball never stood, a click cut short, no end event, a bad
exit status, no judgement, a shot not starting where the balls stopped, a new match off
the opening, handicaps out of range, a massé below handicap 200, an aim the keys do not
give, a count the script does not give, a contact in the wrong step, a ball set by hand
off the pixel grid or past the cushion line; and where the runs have them, the beep of
the finish phase and the tones of a win missing, and no new match after a win.
Exits with 1 if a fault goes unreported or a fault that every soak can show finds no
place to be put.
"""

import glob
import json
import os
import pickle
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, HERE)
import check_trace  # noqa: E402


def shots_of(events):
    return [k for k, e in enumerate(events) if e.get("ev") == "shot"]


def first(events, kind, start=0):
    for k in range(start, len(events)):
        if events[k].get("ev") == kind:
            return k
    return None


def shot_span(events, k):
    """The events of the shot starting at index k: (k, index of its rest)."""
    return k, first(events, "rest", k)


def cue_contacts(events, k):
    """Indexes of the contacts of the shooter's cue ball in the shot at k."""
    cue = events[k]["cue"]
    _, r = shot_span(events, k)
    return [m for m in range(k, r) if events[m].get("ev") == "contact"
            and cue in (events[m]["i"], events[m]["j"])]


# Each fault: (name, finding text, program kind, function(events, header) -> doctored
# (events, header, status) or None where it finds no place).

def ball_outside(ev, h):
    for k, e in enumerate(ev):
        if e.get("ev") == "step" and e["t"] > 3:
            e["b"][0][0] = 468801 if e["b"][0][0] >= 0 else -468801
            return ev, h, 0
    return None


def ball_outside_y(ev, h):
    for k, e in enumerate(ev):
        if e.get("ev") == "step" and e["t"] > 3:
            e["b"][-1][1] = -208001
            return ev, h, 0
    return None


def judged_of_last_shot(ev):
    ks = shots_of(ev)
    if not ks:
        return None, None
    k = ks[-1]
    return k, first(ev, "judged", k)


def score_wrong(ev, h):
    """The last shot's score 10 more, the panel agreeing: only the contacts tell."""
    k, j = judged_of_last_shot(ev)
    if j is None:
        return None
    p = ev[k]["order"]
    ev[j]["score"][p] += 10
    pn = first(ev, "panel", j)
    ev[pn]["score"][p] += 10
    if ev[pn]["text"][p].lstrip("-").isdigit():
        ev[pn]["text"][p] = str(ev[pn]["score"][p])
    return ev, h, 0


def score_not_allowed(ev, h):
    k, j = judged_of_last_shot(ev)
    if j is None:
        return None
    ev[j]["score"][ev[k]["order"]] = ev[k]["score"][ev[k]["order"]] + 30
    return ev, h, 0


def rest_missing(ev, h):
    ks = shots_of(ev)
    if len(ks) < 2:
        return None
    r = first(ev, "rest", ks[0])
    del ev[r]
    return ev, h, 0


def turn_kept(ev, h):
    """The last shot that passes the turn keeps it instead."""
    for k in reversed(shots_of(ev)):
        j = first(ev, "judged", k)
        if j is not None and ev[j]["order"] != ev[k]["order"] and not ev[j]["win"]:
            ev[j]["order"] = ev[k]["order"]
            return ev, h, 0
    return None


def contact_rewritten(ev, h):
    """A contact of the cue ball rewritten as one with another ball, where the rules
    then judge the shot otherwise."""
    import rules
    prog = ev[0]["prog"]
    for k in shots_of(ev):
        cue = ev[k]["cue"]
        _, r = shot_span(ev, k)
        inside = [e for e in ev[k:r] if e.get("ev") in ("contact", "cushion")]
        was = rules.verdict(prog, inside, cue)
        for m in cue_contacts(ev, k):
            e = ev[m]
            for other in range(rules.BALLS[prog]):
                if other in (e["i"], e["j"]):
                    continue
                keep = (e["i"], e["j"])
                if e["i"] == cue:
                    e["j"] = other
                else:
                    e["i"] = other
                if rules.verdict(prog, inside, cue)[0] != was[0]:
                    return ev, h, 0
                e["i"], e["j"] = keep
    return None


def counter_skips(ev, h):
    ks = shots_of(ev)
    if len(ks) < 2:
        return None
    for k in ks[1:]:
        ev[k]["n"] += 1
    return ev, h, 0


def step_missing(ev, h):
    for k, e in enumerate(ev):
        if e.get("ev") == "step" and e["t"] == 10:
            del ev[k]
            return ev, h, 0
    return None


def still_rolling(ev, h):
    """A ball left rolling after the last step, with no contact in that step."""
    for r, e in enumerate(ev):
        if e.get("ev") == "rest" and ev[r - 1].get("ev") == "step":
            if ev[r - 2].get("ev") == "step":
                ev[r - 1]["b"][0][2] = 40
                return ev, h, 0
    return None


def drawn_elsewhere(ev, h):
    """A ball's image left one unit off every place the ball was drawn at."""
    r = first(ev, "rest")
    if r is None:
        return None
    ev[r]["b"][0][2] += 1
    return ev, h, 0


def click_cut(ev, h):
    """A click of a hard contact one tone short."""
    for k, e in enumerate(ev):
        if e.get("ev") == "tone" and e["hz"] == 110 and e["ms"] == 2:
            del ev[k]
            return ev, h, 0
    return None


def no_end(ev, h):
    return ev[:-1], h, 0


def bad_status(ev, h):
    return ev, h, 134


def judged_missing(ev, h):
    j = first(ev, "judged")
    if j is None:
        return None
    del ev[j]
    return ev, h, 0


def shot_moved(ev, h):
    """A shot whose balls are not where the last one left them (no new match)."""
    ks = shots_of(ev)
    for a, b in zip(ks, ks[1:]):
        r = first(ev, "rest", a)
        if r is not None and r < b and ev[b]["balls"] == [x[:2] for x in ev[r]["b"]]:
            ev[b]["balls"][0][0] += 1
            return ev, h, 0
    return None


def reset_off_opening(ev, h):
    """A new match by R whose balls are not on the opening."""
    import rules
    for k in shots_of(ev)[1:]:
        prog = ev[0]["prog"]
        if ev[k]["balls"] == rules.OPENING[prog] and "num" in ev[k]:
            prev = [m for m in shots_of(ev) if m < k][-1]
            j = first(ev, "judged", prev)
            if j is not None and not ev[j]["win"]:
                ev[k]["balls"][2][1] += 1
                return ev, h, 0
    return None


def handicap_range(ev, h):
    ks = shots_of(ev)
    if not ks or "num" not in ev[ks[0]]:
        return None
    low = 29 if ev[0]["prog"] == "qorin3" else 99
    for k in ks:
        ev[k]["num"][1] = low
    return ev, h, 0


def masse_gated(ev, h):
    for k in shots_of(ev):
        s = ev[k]
        if "num" in s and s["num"][s["order"]] < 200:
            s["macci"] = 1
            return ev, h, 0
    return None


def aim_differs(ev, h):
    ks = shots_of(ev)
    if not ks or "shot_settings" not in h:
        return None
    s = ev[ks[-1]]
    s["cx"] += 1 if s["cx"] < ev[0]["recxf"] else -1
    return ev, h, 0


def count_differs(ev, h):
    if "shots" not in h:
        return None
    h = dict(h)
    h["shots"] = str(int(h["shots"]) + 1)
    return ev, h, 0


def setting_off_grid(ev, h):
    import rules
    before = [list(b) for b in rules.OPENING["vuzuvivi"]]
    for e in ev:
        if e.get("ev") == "rest":
            before = [b[:2] for b in e["b"]]
        elif e.get("ev") == "setting":
            for i, b in enumerate(e["b"]):
                if b != before[i]:
                    b[0] += 1
                    return ev, h, 0
            before = [list(b) for b in e["b"]]
    return None


def setting_past_edge(ev, h):
    for e in ev:
        if e.get("ev") == "setting":
            e["b"][3][0] = 468802
            return ev, h, 0
    return None


def contact_late(ev, h):
    for e in ev:
        if e.get("ev") == "contact":
            e["t"] += 1
            return ev, h, 0
    return None


def step_ball_missing(ev, h):
    """A step that leaves out the last ball."""
    for e in ev:
        if e.get("ev") == "step" and e["t"] > 3:
            del e["b"][-1]
            return ev, h, 0
    return None


def cushion_of_no_ball(ev, h):
    import rules
    for e in ev:
        if e.get("ev") == "cushion":
            e["ball"] = rules.BALLS[ev[0]["prog"]]
            return ev, h, 0
    return None


def step_not_json(ev, h):
    """A step whose t is written with a leading zero: no JSON number."""
    text = check_trace.dumps(ev)
    at = text.find(b'"ev":"step","t":1')
    if at < 0:
        return None
    return text.replace(b'"ev":"step","t":1', b'"ev":"step","t":01', 1), h, 0


def finish_beep_missing(ev, h):
    for k, e in enumerate(ev):
        if e.get("ev") == "tone" and e["hz"] == 500 and e["ms"] == 250:
            del ev[k]
            return ev, h, 0
    return None


def win_tone_missing(ev, h):
    for k, e in enumerate(ev):
        if e.get("ev") == "judged" and e["win"] == 1:
            if ev[k - 1].get("ev") == "tone":
                del ev[k - 1]
                return ev, h, 0
    return None


def no_new_match_after_win(ev, h):
    for k, e in enumerate(ev):
        if e.get("ev") == "judged" and e["win"] == 1:
            n = first(ev, "shot", k)
            if n is not None:
                ev[n]["score"][0] -= 10
                return ev, h, 0
    return None


TWO, PRACTICE, ANY = "two", "practice", "any"
FAULTS = [
    ("ball off the playing area (x)", "off the playing area", TWO, ball_outside, True),
    ("ball off the playing area (y)", "off the playing area", ANY, ball_outside_y, True),
    ("score moved by a wrong amount", "contacts and cushions give", TWO, score_wrong, True),
    ("score moved by 30", "never allow", TWO, score_not_allowed, True),
    ("a shot without its rest", "never comes to rest", ANY, rest_missing, True),
    ("the turn kept", "the rules give player", TWO, turn_kept, True),
    ("a contact rewritten", "contacts and cushions give", TWO, contact_rewritten, True),
    ("the shot counter skips", "shot counter", ANY, counter_skips, True),
    ("a step missing", "was due", ANY, step_missing, True),
    ("a ball rolling at rest", "still moves", ANY, still_rolling, True),
    ("a ball drawn where it never stood", "never stood", ANY, drawn_elsewhere, True),
    ("a click one tone short", "clicks", ANY, click_cut, True),
    ("no end event", "end event", ANY, no_end, True),
    ("exit status 134", "exit status", ANY, bad_status, True),
    ("no judgement", "no judged event", TWO, judged_missing, True),
    ("a shot off the last rest", "shot starts from", TWO, shot_moved, True),
    ("a new match off the opening", "shot starts from", TWO, reset_off_opening, True),
    ("a handicap out of range", "out of range", TWO, handicap_range, True),
    ("a massé below handicap 200", "a massé for player", TWO, masse_gated, False),
    ("an aim the keys do not give", "the keys give", ANY, aim_differs, True),
    ("a shot count the script does not give", "shots in the trace", ANY, count_differs, True),
    ("a contact a step late", "during step", ANY, contact_late, True),
    ("a step with a ball missing", "with 3 balls", PRACTICE, step_ball_missing, True),
    ("a cushion event of no ball", "cushion event", ANY, cushion_of_no_ball, True),
    ("a step number that is no JSON", "trace:", ANY, step_not_json, True),
    ("a ball set off the pixel grid", "no pixel of the cloth", PRACTICE, setting_off_grid, True),
    ("a ball set past the cushion line", "no pixel of the cloth", PRACTICE, setting_past_edge,
     True),
    ("the finish phase without its beep", "the finish phase gives", TWO, finish_beep_missing,
     False),
    ("a win without all its tones", "tones after the rest", TWO, win_tone_missing, False),
    ("no new match after a win", "after the win no new match", TWO, no_new_match_after_win,
     False),
]


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    runs = []
    for keys in sorted(glob.glob(os.path.join(sys.argv[1], "*.keys"))):
        trace = keys[:-5] + ".jsonl"
        if not os.path.exists(trace):
            continue
        header = check_trace.read_header(keys)
        found, _ = check_trace.check(trace, 0, None, header)
        if found:
            print("doctor: %s does not pass as it is: %s" % (trace, found[0]))
            return 1
        with open(trace) as f:
            events = [json.loads(line) for line in f if line.strip()]
        runs.append((keys, events[0].get("prog"), pickle.dumps(events), header))
    runs.sort(key=lambda r: len(r[2]))  # the shortest runs first: quicker to check
    status = 0
    put = caught = 0
    cli = None
    for name, text, kind, fault, always in FAULTS:
        done = set()  # each fault once in a run of each program that has a place for it
        for keys, prog, events, header in runs:
            if prog in done or (kind == TWO and prog == "vuzuvivi") or (
                    kind == PRACTICE and prog != "vuzuvivi"):
                continue
            out = fault(pickle.loads(events), header)  # a fresh copy each time
            if out is None:
                continue
            done.add(prog)
            put += 1
            ev, h, st = out
            if isinstance(ev, bytes):
                found, _ = check_trace.check_text(ev, st, None, h)
            else:
                found, _ = check_trace.check_events(ev, st, None, h)
            hit = any(text in f for f in found)
            print("doctor: %-40s %s (%s)" % (name, "caught" if hit else "NOT CAUGHT",
                                             os.path.basename(keys)))
            if not hit:
                print("  check_trace found: %s" % (found[:3],))
                status = 1
            caught += hit
            cli = cli or (keys, out, text)
        if not done:
            print("doctor: %-40s no run to put it in" % name)
            if always:
                status = 1
    print("doctor: %d faults put in, %d caught" % (put, caught))
    if cli and not check_cli(*cli):
        status = 1
    return status


def check_cli(keys, out, text):
    """The command line of check_trace.py on a doctored run: exit status 1 and the
    finding on standard output."""
    tmp = tempfile.mkdtemp(prefix="soak-doctor-")
    try:
        events, header, status = out
        path = os.path.join(tmp, "doctored.jsonl")
        with open(path, "wb") as f:  # spaced out: read line by line, not in arrays
            f.write(events if isinstance(events, bytes) else
                    "".join(json.dumps(e) + "\n" for e in events).encode())
        script = os.path.join(tmp, "doctored.keys")
        write_script(keys, header, script)
        res = subprocess.run([sys.executable, os.path.join(HERE, "check_trace.py"), path,
                              "--status", str(status), "--script", script],
                             capture_output=True, text=True)
        ok = res.returncode == 1 and text in res.stdout
        print("doctor: check_trace.py on a doctored trace: exit status %d%s"
              % (res.returncode, "" if ok else ", output: " + res.stdout[:300]))
        return ok
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


def write_script(keys, header, out):
    """The script with its "# soak:" line made from header (the shot comments stay)."""
    items = " ".join("%s=%s" % (k, v) for k, v in header.items() if k != "shot_settings")
    with open(keys) as f, open(out, "w") as g:
        for line in f:
            g.write("# soak: %s\n" % items if line.startswith("# soak:") else line)


if __name__ == "__main__":
    sys.exit(main())
