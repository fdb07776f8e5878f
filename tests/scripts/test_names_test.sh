#!/usr/bin/env bash
# Every test the suite lists has a short name that is the same in every build: each
# parameterized case is named by its generator, and no printed parameter (an address, a
# dump of bytes) is part of a name.
#   tests/scripts/test_names_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:?usage: test_names_test.sh BUILD_DIR}" && pwd)
names=$(cd "$build" && ctest -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ "$(wc -l <<<"$names")" -gt 100 ] || { echo "FAIL: only $(wc -l <<<"$names") tests listed"; exit 1; }
bad=$(grep -vE '^[A-Za-z0-9_./-]{1,100}$' <<<"$names" || true)
if [ -n "$bad" ]; then
    echo "FAIL: test names with other characters than letters, digits and _ . / -, or over 100:"
    cut -c1-160 <<<"$bad"
    exit 1
fi
echo "ok: $(wc -l <<<"$names") test names, all short and free of printed parameters"
