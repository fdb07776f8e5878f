#!/usr/bin/env python3
"""The soak: many random key scripts per program, run headless with step traces, each
run checked by check_trace.py.

usage: soak.py BUILD_DIR [--scripts N] [--seed S] [--jobs J] [--program P]
                         [--guided F] [--guide-build DIR] [--computer F] [--keep DIR]
                         [--keep-all DIR] [--timeout SEC]

Script k of a program has the seed S + k; a share F of them (chosen by the seed) is
written guided, played through the build's program so that matches reach the finish
phase and are won, the others blind (--guide-build: the build whose programs play
them, for instance a release build while the runs checked are a sanitizer build's). In the
two-player games a share of the scripts (--computer) types only the handicaps and the
keys that end win displays: the computer plays both players (--computer both) at a
level and with a seed from the script's. Prints a line per program and a total: scripts run,
shots, steps, wins, finish phases entered, new matches by R, ball settings, findings.
Every failing run's script and trace are kept in a folder (--keep, or one it names),
with the command that replays it; the exit status is 1 if there is any finding.
"""

import argparse
import multiprocessing
import os
import random
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, HERE)
import check_trace  # noqa: E402
import gen_keys  # noqa: E402
import guide  # noqa: E402

PROGRAMS = ["qorin3", "dorva", "vuzuvivi"]
FIGURES = ["scripts", "shots", "steps", "wins", "finish", "resets", "settings", "findings"]
PHASES = ["generate", "run", "check"]  # seconds, summed over the scripts


def is_guided(program, seed, share):
    return random.Random("%s-%d-guided?" % (program, seed)).random() < share


def is_computer(program, seed, share):
    return program != "vuzuvivi" and \
        random.Random("%s-%d-computer?" % (program, seed)).random() < share


def computer_match(program, seed):
    """The script and options of a run the computer plays alone: small handicaps, so
    that its matches are won, and one to three win displays."""
    rng = random.Random("%s-%d-computer" % (program, seed))
    lo, hi = (3, 8) if program == "qorin3" else (10, 16)
    num = [10 * rng.randint(lo, hi) for _ in range(2)]
    wins = rng.randint(0, 2)
    text = "# soak: num=%d,%d computer\n\"%d\" Enter \"%d\" Enter\n%s\n" % (
        num[0], num[1], num[0], num[1], " ".join(["x"] * wins))
    return text, ["--computer", "both", "--level", str(rng.randint(1, 5)),
                  "--seed", str(rng.randrange(2 ** 64))]


def one(job):
    """Generate, run and check one script. Returns (program, seed, stats, findings,
    keys path, trace path, command)."""
    program, seed, build, guide_build, work, guided, timeout, keep_all, computer = job
    base = os.path.join(work, "%s-%d" % (program, seed))
    keys, trace = base + ".keys", base + ".jsonl"
    adapter, shots = gen_keys.plan(program, seed, guided)
    started = time.perf_counter()
    extra = []
    try:
        if computer:
            text, extra = computer_match(program, seed)
        elif guided:
            text = guide.guided(program, seed, shots, adapter, guide_build)
        else:
            text = gen_keys.blind(program, seed, shots, adapter)
    except Exception as e:  # a generator fault is a finding too
        return program, seed, {}, ["generator: %r" % e], None, None, ""
    with open(keys, "w") as f:
        f.write(text)
    generated = time.perf_counter()
    cmd = [os.path.join(build, "bin", program), "--headless", "--adapter", adapter,
           "--keys", keys, "--trace", trace, "--trace-steps"] + extra
    status, err, late = guide.play(cmd, timeout)
    ran = time.perf_counter()
    findings = []
    if late:
        findings.append("the run took more than %d s" % timeout)
    if err.strip():
        findings.append("standard error: " + err.strip()[-1500:])
    found, stats = check_trace.check(trace, status, program, check_trace.read_header(keys))
    findings += found
    stats = dict(stats, generate=generated - started, run=ran - generated,
                 check=time.perf_counter() - ran)
    if not findings and not keep_all:
        os.remove(keys)
        if os.path.exists(trace):
            os.remove(trace)
    return program, seed, stats, findings, keys, trace, cmd


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build")
    ap.add_argument("--scripts", type=int, default=20, help="scripts per program")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--program", choices=PROGRAMS, action="append",
                    help="only this program (may be given more than once)")
    ap.add_argument("--guided", type=float, default=0.25,
                    help="share of the scripts played through the program (0 to 1)")
    ap.add_argument("--guide-build", help="the build that plays the guided shots "
                    "(default: BUILD_DIR)")
    ap.add_argument("--computer", type=float, default=0.1,
                    help="share of the two-player scripts the computer plays alone (0 to 1)")
    ap.add_argument("--keep", help="folder for the failing runs (default: a new one)")
    ap.add_argument("--timeout", type=int, default=600, help="seconds a run may take")
    ap.add_argument("--keep-all", help="keep every script and trace in this folder")
    args = ap.parse_args()

    build = os.path.abspath(args.build)
    guide_build = os.path.abspath(args.guide_build or args.build)
    programs = args.program or PROGRAMS
    for p in programs:
        for b in {build, guide_build}:
            if not os.access(os.path.join(b, "bin", p), os.X_OK):
                print("soak: no program %s in %s/bin" % (p, b))
                return 2
    if args.keep_all:
        work = os.path.abspath(args.keep_all)
        os.makedirs(work, exist_ok=True)
    else:
        work = tempfile.mkdtemp(prefix="soak-")
    jobs = []
    for p in programs:
        for k in range(args.scripts):
            seed = args.seed + k
            computer = is_computer(p, seed, args.computer)
            jobs.append((p, seed, build, guide_build, work,
                         is_guided(p, seed, args.guided) and not computer, args.timeout,
                         bool(args.keep_all), computer))
    # the guided ones take longest: start them first
    jobs.sort(key=lambda j: not j[5])
    started = time.time()
    totals = {p: dict.fromkeys(FIGURES + PHASES, 0) for p in programs}
    failed = []
    shown = started
    done = 0
    with multiprocessing.Pool(max(1, args.jobs)) as pool:
        for program, seed, stats, findings, keys, trace, cmd in pool.imap_unordered(one, jobs):
            done += 1
            if time.time() - shown > 60:
                shown = time.time()
                print("soak: %d of %d scripts, %d with findings, %.0f s"
                      % (done, len(jobs), len(failed), shown - started), file=sys.stderr,
                      flush=True)
            t = totals[program]
            t["scripts"] += 1
            for key in FIGURES[1:-1] + PHASES:
                t[key] += stats.get(key, 0)
            if findings:
                t["findings"] += 1
                failed.append((program, seed, findings, keys, trace, cmd))
    keep = report_failures(failed, args.keep, work)
    if not args.keep_all:
        shutil.rmtree(work, ignore_errors=True)
    wall = time.time() - started
    total = dict.fromkeys(FIGURES + PHASES, 0)
    for p in programs:
        print(line(p, totals[p]))
        for key in FIGURES + PHASES:
            total[key] += totals[p][key]
    print(line("total", total) + ", %.0f s" % wall)
    n = max(1, total["scripts"])
    print("soak time a script: generate %.3f s, run %.3f s, check %.3f s (each job's own time); "
          "%.3f s of wall time with %d jobs" % (total["generate"] / n, total["run"] / n,
                                               total["check"] / n, wall / n, args.jobs))
    if failed:
        print("soak: %d failing runs kept in %s" % (len(failed), keep))
        return 1
    return 0


def line(name, t):
    return ("soak %-8s: %d scripts, %d shots, %d steps, %d wins, %d finish phases, "
            "%d new matches by R, %d ball settings, %d with findings"
            % (name, t["scripts"], t["shots"], t["steps"], t["wins"], t["finish"],
               t["resets"], t["settings"], t["findings"]))


def report_failures(failed, keep, work):
    if not failed:
        return None
    keep = os.path.abspath(keep) if keep else tempfile.mkdtemp(prefix="soak-findings-")
    os.makedirs(keep, exist_ok=True)
    for program, seed, findings, keys, trace, cmd in sorted(failed)[:50]:
        print("FINDING %s seed %d:" % (program, seed))
        for f in findings[:8]:
            print("  " + f)
        if not keys:
            continue
        kept = []
        for path in (keys, trace):
            if path and os.path.exists(path):
                shutil.copy(path, keep)
                kept.append(os.path.join(keep, os.path.basename(path)))
        if cmd:
            cmd = [c if c not in (keys, trace) else os.path.join(keep, os.path.basename(c))
                   for c in cmd]
            print("  replay: " + " ".join(cmd))
            print("  check:  /usr/bin/python3 %s %s --script %s"
                  % (os.path.join(HERE, "check_trace.py"), cmd[cmd.index("--trace") + 1],
                     cmd[cmd.index("--keys") + 1]))
    return keep


if __name__ == "__main__":
    sys.exit(main())
