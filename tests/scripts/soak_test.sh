#!/usr/bin/env bash
# The short soak: random key scripts for the three programs (tests/soak/gen_keys.py), run
# headless with step traces and checked on them (tests/soak/check_trace.py): every shot
# ends, no ball leaves the table, every score and turn as the rules give them from the
# shot's contacts and cushions. Then faults are put into those traces one at a time
# (tests/soak/doctor.py), and the check must report each.
#   tests/scripts/soak_test.sh BUILD_DIR
# Failing runs are kept in BUILD_DIR/soak-findings, with the command to replay them.
set -euo pipefail
build=$(cd "${1:?usage: soak_test.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
soak=$here/tests/soak
py=/usr/bin/python3
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT

# Three blind scripts a program, two at a time.
"$py" "$soak/soak.py" "$build" --scripts 3 --seed 7100 --guided 0 --computer 0 --jobs 2 \
    --keep-all "$runs/all" --keep "$build/soak-findings"

# A match of each two-player game that the computer plays alone, at a level from the seed:
# in the release build (under the sanitizers its searches take a minute and more, and the
# search's own tests run there).
if ! grep -qs '^BILLIARD_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    "$py" "$soak/soak.py" "$build" --scripts 1 --seed 7300 --computer 1 --jobs 2 \
        --program qorin3 --program dorva --keep "$build/soak-findings"
fi

# One match played through the program; with this seed it reaches the finish phase and
# a win, where the faults of the beep and of the win display are put.
keys=$runs/all/qorin3-guided-11.keys
"$py" "$soak/gen_keys.py" qorin3 11 --build "$build" --shots 14 --adapter vga -o "$keys"
status=0
"$build/bin/qorin3" --headless --keys "$keys" --trace "${keys%.keys}.jsonl" --trace-steps ||
    status=$?
if ! "$py" "$soak/check_trace.py" "${keys%.keys}.jsonl" --status "$status" --script "$keys"; then
    mkdir -p "$build/soak-findings"
    cp "$keys" "${keys%.keys}.jsonl" "$build/soak-findings/"
    echo "soak: the guided run is kept in $build/soak-findings"
    exit 1
fi
# Without a win and a shot after it the doctor has no place for the faults of the win:
# the guide has changed, and another seed is wanted here.
if ! awk '/"ev":"judged".*"win":1/ { won = 1 } won && /"ev":"shot"/ { found = 1 }
          END { exit !found }' "${keys%.keys}.jsonl"; then
    echo "soak: the guided match of seed 11 no longer reaches a win with a shot after it"
    exit 1
fi

"$py" "$soak/doctor.py" "$runs/all"
