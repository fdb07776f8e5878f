#!/usr/bin/env python3
"""The figures of every match of a trace, counted apart from the programs from the
trace's shot, contact, judged and panel events, against the run's "match" events; the
record's #stats lines and the history's lines against those events.

    check_figures.py TRACE [--record FILE] [--history FILE] [--totals FILE]

The rules it counts by: a shot is a point when the shooter's count went down (by 10 a
point, 20 for a bank shot in dorva); a foul in qorin3 is a contact of the two cue
balls, a miss a count gone up without one; an inning is a turn at the table: it
begins with a player's first shot after the other's, and the winning shot ends the
winner's last one. --totals adds what the matches had (fouls, banks, runs ...) to
the JSON object in FILE, for the test's check that its scripts cover them.
"""
import json
import sys

FINISH = {"qorin3": "cush", "dorva": "gara"}


def new_player():
    return {"points": 0, "innings": 0, "high_run": 0, "shots": 0, "banks": 0, "fouls": 0,
            "misses": 0, "finish": False, "finish_shots": 0}


def count(program, shots):
    """The figures of one match from its shots: (players, winner)."""
    players = [new_player(), new_player()]
    at_table, run, winner = None, 0, None
    for s in shots:
        p = s["shooter"]
        f = players[p]
        if at_table != p:
            f["innings"] += 1
            at_table, run = p, 0
        f["shots"] += 1
        if s["in_finish"]:
            f["finish_shots"] += 1
        pts = s["points"]
        f["points"] += pts
        run += pts
        f["high_run"] = max(f["high_run"], run)
        if pts == 2:
            f["banks"] += 1
        f["fouls"] += s["foul"]
        f["misses"] += s["miss"]
        for q in (0, 1):
            if s["finish_after"][q]:
                players[q]["finish"] = True
        if s["passes"]:
            at_table = None
        if s["win"]:
            winner = p
    return players, winner


def expected_json(program, f):
    j = {"points": f["points"], "innings": f["innings"],
         "average": f["points"] / f["innings"] if f["innings"] else 0.0,
         "high_run": f["high_run"], "shots": f["shots"]}
    if program == "dorva":
        j["banks"] = f["banks"]
    if program == "qorin3":
        j.update({"fouls": f["fouls"], "misses": f["misses"], "finish": f["finish"],
                  "finish_shots": f["finish_shots"]})
    return j


def matches_of(events):
    """Each match as (its shots, its "match" event)."""
    program = None
    out, shots, cur = [], [], None
    for e in events:
        kind = e.get("ev")
        if kind == "shot":
            cur = {"shot": e, "contacts": [], "judged": None, "panel": None}
            shots.append(cur)
        elif kind == "contact" and cur is not None:
            cur["contacts"].append({e["i"], e["j"]})
        elif kind == "judged" and cur is not None:
            cur["judged"] = e
        elif kind == "panel" and cur is not None:
            cur["panel"] = e
        elif kind == "match":
            out.append((shots, e))
            shots, cur = [], None
    if shots:
        raise AssertionError("%d shots after the last match event" % len(shots))
    return out


def shot_outcome(program, raw):
    shot, judged = raw["shot"], raw["judged"]
    p = shot["order"]
    field = FINISH[program]
    s = {"shooter": p, "in_finish": shot[field][p] == 1}
    assert judged is not None, "a shot without its judged event: %s" % json.dumps(shot)
    before, after = shot["score"][p], judged["score"][p]
    foul = program == "qorin3" and {0, 1} in raw["contacts"]
    s["points"] = (before - after) // 10 if after < before else 0
    s["foul"] = int(foul)
    s["miss"] = int(program == "qorin3" and after > before and not foul)
    s["passes"] = judged["order"] != p
    s["win"] = judged["win"] == 1
    # A run that ends in the win display has no panel event for the winning shot, which
    # begins no finish phase.
    panel = raw["panel"] or {}
    s["finish_after"] = [v == 1 for v in panel.get(field, [0, 0])]
    return s


def main(argv):
    trace = argv[1]
    opts = dict(zip(argv[2::2], argv[3::2]))
    events = [json.loads(line) for line in open(trace)]
    display = next(e for e in events if e.get("ev") == "display")
    shots = [e for e in events if e.get("ev") == "shot"]
    program = "dorva" if shots and len(shots[0]["balls"]) == 3 else "qorin3"
    if "gara" in json.dumps(events[:50]):
        program = "dorva"
    matches = matches_of(events)
    totals = {"matches": 0, "won": 0, "reset": 0, "run_end": 0, "fouls": 0, "misses": 0,
              "banks": 0, "best_run": 0, "finish_shots": 0, "won_by_run": 0}
    for k, (raw, ev) in enumerate(matches):
        where = "%s: match %d" % (trace, k + 1)
        assert ev["n"] == k + 1, "%s: numbered %r" % (where, ev["n"])
        outcomes = [shot_outcome(program, r) for r in raw]
        players, winner = count(program, outcomes)
        if winner is not None:
            how = "won"
        else:
            how = "run_end" if k == len(matches) - 1 else "reset"
        assert ev["how"] == how, "%s: ended %r, counted %r" % (where, ev["how"], how)
        assert ev["winner"] == winner, "%s: winner %r, counted %r" % (where, ev["winner"], winner)
        assert ev["shots"] == len(raw), "%s: %r shots, counted %d" % (where, ev["shots"], len(raw))
        want = [expected_json(program, f) for f in players]
        assert ev["players"] == want, "%s:\n  the program: %s\n  counted:     %s" % (
            where, ev["players"], want)
        totals["matches"] += 1
        totals[how] += 1
        for f in players:
            for key in ("fouls", "misses", "banks", "finish_shots"):
                totals[key] += f[key]
            totals["best_run"] = max(totals["best_run"], f["high_run"])
        if winner is not None and len(outcomes) > 1 and outcomes[-2]["shooter"] == winner \
                and outcomes[-2]["points"] > 0:
            totals["won_by_run"] += 1
    if "--record" in opts:
        stats = [l.split()[1:] for l in open(opts["--record"]) if l.startswith("#stats ")]
        assert len(stats) == len(matches), "%d #stats lines for %d matches" % (len(stats),
                                                                               len(matches))
        for words, (_, ev) in zip(stats, matches):
            got = dict(w.split("=", 1) for w in words)
            pl = ev["players"]
            want = {"match": str(ev["n"]), "end": ev["how"],
                    "winner": "none" if ev["winner"] is None else str(ev["winner"] + 1),
                    "shots": str(ev["shots"])}
            for key in pl[0]:
                if key == "shots":
                    continue
                if key == "average":
                    want[key] = ",".join("%.3f" % f[key] for f in pl)
                elif key == "finish":
                    want[key] = ",".join(str(int(f[key])) for f in pl)
                else:
                    want[key] = ",".join(str(f[key]) for f in pl)
            assert got == want, "#stats %s, the event gives %s" % (got, want)
    if "--history" in opts:
        lines = [json.loads(l) for l in open(opts["--history"])]
        won = [ev for _, ev in matches if ev["how"] == "won"]
        assert len(lines) == len(won), "%d history lines for %d matches won" % (len(lines),
                                                                               len(won))
        for h, ev in zip(lines, won):
            assert h["program"] == program and h["figures"] == ev["players"] \
                and h["winner"] == ev["winner"] and h["shots"] == ev["shots"], (h, ev)
            if "--record" in opts:
                assert h["record"].endswith("/" + opts["--record"].split("/")[-1]), h
    if "--totals" in opts:
        path = opts["--totals"]
        try:
            sums = json.load(open(path))
        except (OSError, ValueError):
            sums = {}
        for key, v in totals.items():
            sums[key] = max(sums.get(key, 0), v) if key == "best_run" else sums.get(key, 0) + v
        json.dump(sums, open(path, "w"))
    print("%s: %d matches, figures as counted" % (trace, len(matches)))


if __name__ == "__main__":
    main(sys.argv)
