#!/usr/bin/env bash
# Golden records: the committed records of tests/records, matches the computer plays
# against itself at fixed seeds (both programs, low, middle and high levels, several
# screens) and hints on the practice table, must play to their hashes headless. Played
# again with --record, each gives its own record again line for line (every shot's hash,
# the keys typed, the match's figures), so that a change to the ball model or the rules
# shows as the first shot that differs, named. In the release build each is also
# searched again (--search-again), so that a change to the search shows as the first
# shot whose keys the computer or the hint now types otherwise, named; the sanitizer
# build plays them only, the searches taking minutes there.
# A change that is meant makes them anew:
#   tests/scripts/golden_records_test.sh BUILD_DIR [--update_expected]
set -euo pipefail
source "$(dirname "$0")/headless_lib.sh" "${1:-}" golden_records_test.sh
records=$here/tests/records
update=0
[ "${2:-}" = "--update_expected" ] && update=1
sanitized=0
grep -qs '^BILLIARD_SANITIZE:BOOL=ON' "$build/CMakeCache.txt" && sanitized=1

# NAME|PROG|KEYS|ARGS: each record and the run that made it.
cases='qorin3-level1|qorin3|"30" Enter "30" Enter|--computer both --level 1 --seed 6 --adapter egamono
qorin3-level5|qorin3|"30" Enter "30" Enter|--computer both --level 5 --seed 1 --adapter herc
qorin3-level11|qorin3|"200" Enter "200" Enter|--computer both --level 11 --seed 2
dorva-level2|dorva|"100" Enter "100" Enter|--computer both --level 2 --seed 2
dorva-level6|dorva|"100" Enter "100" Enter|--computer both --level 6 --seed 1 --adapter ega
dorva-level10|dorva|"100" Enter "100" Enter|--computer both --level 10 --seed 1
vuzuvivi-hints|vuzuvivi|F2 Tab S-F2 Tab Left*3 f Right*6 Tab F2 F2 Tab S-F2 Right*2 Tab F2 Esc|--seed 3'

# A record without its version: a new version of the programs plays the same records.
unversioned() { sed '1s/ version=[^ ]*$//' "$1"; }

checked=0
while IFS='|' read -r name prog keys args; do
    rec=$records/$name.rec
    read -r -a words <<<"$args"
    if [ $update -eq 1 ]; then
        echo "$keys" >"$name.keys"
        run "$name" "$prog" --keys "$name.keys" "${words[@]}" --record "$name.rec"
        [ $status -eq 0 ] && [ ! -s "$name.err" ] || fail "$name: status $status: $(cat "$name.err")"
        mkdir -p "$records"
        cp "$name.rec" "$rec"
        echo "made $rec: $(grep -c '^#hash ' "$rec") shots"
        continue
    fi
    [ -f "$rec" ] || fail "$name: no record $rec (make it with --update_expected)"
    # The header says the run that made it.
    level=3 computer=none seed=
    for ((k = 0; k < ${#words[@]}; k += 2)); do
        case ${words[k]} in
            --level) level=${words[k + 1]} ;;
            --computer) computer=${words[k + 1]} ;;
            --seed) seed=${words[k + 1]} ;;
        esac
    done
    head -1 "$rec" | grep -Eq "^#record v2 program=$prog adapter=[a-z0-9]+ computer=$computer level=$level seed=$seed version=" ||
        fail "$name: its header is not of the run in this table: $(head -1 "$rec")"
    shots=$(grep -c '^#hash ' "$rec")
    [ "$shots" -ge 3 ] || fail "$name: $shots shots"
    # Played: every shot as its hash, and the same record again.
    run "$name" "$prog" --keys "$rec" --record "$name.rec" --trace "$name.jsonl"
    said=$(grep -v ' was recorded by version ' "$name.err" || true)
    [ $status -eq 0 ] && [ -z "$said" ] || fail "$name: status $status: $said"
    diff <(unversioned "$rec") <(unversioned "$name.rec") >"$name.diff" ||
        fail "$name: the record played again differs from it: $(head -6 "$name.diff")"
    [ "$(grep -c '"ev":"shot"' "$name.jsonl")" -ge "$shots" ] || fail "$name: not every shot was played"
    # Searched again: the keys the search types are the record's.
    if [ $sanitized -eq 0 ]; then
        run "$name.search" "$prog" --keys "$rec" --search-again
        said=$(grep -v ' was recorded by version ' "$name.search.err" || true)
        [ $status -eq 0 ] && [ -z "$said" ] || fail "$name: searched again, status $status: $said"
    fi
    checked=$((checked + 1))
done <<<"$cases"
[ $update -eq 1 ] && exit 0
# Every record kept is one of the table's.
for rec in "$records"/*.rec; do
    grep -q "^$(basename "$rec" .rec)|" <<<"$cases" || fail "$rec is in no case of this test"
done
searched="searched again"
[ $sanitized -eq 1 ] && searched="not searched again under the sanitizers"
echo "ok: $checked golden records play to their hashes and record themselves again; $searched"
