#!/usr/bin/env python3
"""Runs generated key scripts through this machine's build and a build for another
machine, and requires the same trace (with every step), text screen and exit status.

usage: compare.py KIND NATIVE_BUILD FOREIGN_BUILD [--scripts N] [--seed S] [--jobs J]
                  [--program P]

KIND is arm64 (run under qemu-aarch64) or wasm (run under node). The scripts come from
the soak's generator, written blind from their seeds (S, S+1, ...), N for each program,
the adapters taken in turn. Prints one line a program and exits 1 on any difference,
naming the script, the file and the first line that differs.
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "soak"))
import gen_keys  # noqa: E402

PROGRAMS = ["qorin3", "dorva", "vuzuvivi"]
ADAPTERS = ["vga", "ega", "ega64", "egamono", "herc"]


def runner(kind, build, program):
    if kind == "arm64":
        return ["qemu-aarch64", os.path.join(build, "bin", program)]
    # Node 20's fetch does not take a file path: the module reads its file without it.
    return ["node", "--no-experimental-fetch", os.path.join(build, "bin", program + ".js")]


def run(cmd, keys, adapter, out):
    trace, text = out + ".jsonl", out + ".txt"
    args = ["--headless", "--adapter", adapter, "--keys", keys, "--trace", trace,
            "--trace-steps", "--text-screen", text]
    p = subprocess.run(cmd + args, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, timeout=600)
    return p.returncode, p.stdout, trace, text


def first_difference(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        la, lb = fa.read().split(b"\n"), fb.read().split(b"\n")
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return "line %d: %s | %s" % (i + 1, x[:200].decode(errors="replace"),
                                         y[:200].decode(errors="replace"))
    return "lengths %d and %d lines" % (len(la), len(lb))


def compare_one(kind, native, foreign, program, seed, adapter, work):
    _, shots = gen_keys.plan(program, seed, False)
    keys = os.path.join(work, "%s-%d.keys" % (program, seed))
    with open(keys, "w") as f:
        f.write(gen_keys.blind(program, seed, shots, adapter))
    base = os.path.join(work, "%s-%d" % (program, seed))
    want = run([os.path.join(native, "bin", program)], keys, adapter, base + "-native")
    got = run(runner(kind, foreign, program), keys, adapter, base + "-" + kind)
    name = "%s seed %d (%s)" % (program, seed, adapter)
    if got[0] != want[0]:
        return "%s: status %d, this machine's %d: %s" % (name, got[0], want[0],
                                                         got[1][-300:].decode(errors="replace"))
    for what, i in (("trace", 2), ("text screen", 3)):
        with open(want[i], "rb") as fa, open(got[i], "rb") as fb:
            if fa.read() != fb.read():
                return "%s: the %s differs, %s" % (name, what, first_difference(want[i], got[i]))
    return None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("kind", choices=["arm64", "wasm"])
    ap.add_argument("native")
    ap.add_argument("foreign")
    ap.add_argument("--scripts", type=int, default=10)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--program", choices=PROGRAMS, action="append")
    a = ap.parse_args()
    failed = False
    start = time.time()
    with tempfile.TemporaryDirectory() as work:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            for program in a.program or PROGRAMS:
                jobs = [pool.submit(compare_one, a.kind, a.native, a.foreign, program,
                                    a.seed + i, ADAPTERS[i % len(ADAPTERS)], work)
                        for i in range(a.scripts)]
                faults = [f for f in (j.result() for j in jobs) if f]
                print("%s: %s, %d scripts, %d identical" % (a.kind, program, a.scripts,
                                                            a.scripts - len(faults)))
                for f in faults[:5]:
                    print("  " + f)
                failed = failed or bool(faults)
    print("%s: %s (%.0f s)" % (a.kind, "DIFFERENCES" if failed else
                               "every trace and text screen the same as this machine's",
                               time.time() - start))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
