#!/usr/bin/env bash
# The hint and the computer under a limit on threads (ulimit -u, as nobody when run as
# root, whom the limit does not bind otherwise): the search goes on with the threads it
# could make, or on the program's own thread alone, and the run ends as without a limit.
# Each run is in a child process with a time bound: a run that hangs fails the test.
#   tests/scripts/thread_limit_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/headless_lib.sh" "${1:-}" thread_limit_test.sh

as=()
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "skip: no setpriv"; exit 0; }
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chmod 755 "$work"
fi

# limited NAME LIMIT PROG ARGS...: a headless run under `ulimit -u LIMIT`, its trace on
# standard output into NAME.jsonl; it must end with status 0 within the time bound.
limited() {
    local name=$1 limit=$2 prog=$3
    shift 3
    set +e
    timeout -k 5 120 "${as[@]}" bash -c 'ulimit -u "$0"; exec "$@"' "$limit" \
        "$build/bin/$prog" --headless --trace - "$@" >"$name.jsonl" 2>"$name.err"
    status=$?
    set -e
    [ $status -ne 124 ] && [ $status -ne 137 ] || fail "$name: hung under ulimit -u $limit"
    [ $status -eq 0 ] || fail "$name: status $status: $(cat "$name.err")"
    "$py" - "$name.jsonl" <<'PY' || fail "$name: the trace"
import json, sys
evs = [json.loads(l) for l in open(sys.argv[1])]
comp = [e for e in evs if e["ev"] == "computer"]
assert comp, "no computer event"
assert any(e["ev"] == "shot" for e in evs), "no shot"
assert evs[-1] == {"ev": "end", "status": 0}, evs[-1]
PY
}

printf 'F2 Tab\n' >f2.keys
printf '"30" Enter "30" Enter Tab Esc\n' >person.keys
chmod 644 f2.keys person.keys
# 1: no thread but the program's own; 3: a few made, then refused.
for limit in 1 3; do
    limited hint-$limit "$limit" vuzuvivi --keys f2.keys
    limited computer-$limit "$limit" qorin3 --keys person.keys --computer 2 --level 1 --seed 3
done
echo "ok: the hint and the computer play on under a limit on threads"
