#!/usr/bin/env bash
# The game's arithmetic stays exact on every machine: no source file or build file
# names the hardware extended type or its root, or asks for fast-math or host-specific
# code. core/ext.h (which makes the choice) and tests/ext/ (its differential check
# against the hardware) are the only places that name them.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cd "$here"
# The type by name or by its literals (1.5L, 2e9L).
pattern='long[[:space:]]+double|\bsqrtl\b|[0-9]\.[0-9]*([eE][-+]?[0-9]+)?[lL]\b|[0-9][eE][-+]?[0-9]+[lL]\b'
pattern+='|-ffast-math|-Ofast|-march=native'
found=$(find . \( -path ./.git -o -name 'build*' -o -name node_modules \) -prune -o -type f \
            \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.cc' -o -name '*.c' \
               -o -name 'CMakeLists.txt' -o -name '*.cmake' -o -name '*.sh' -o -name '*.py' \
               -o -path './.ci/*' \) -print |
        grep -vE '^\./(core/ext\.h|tests/ext/|tests/scripts/guard_test\.sh$)' |
        xargs -r grep -nE "$pattern" || true)
if [ -n "$found" ]; then
    echo "guard: exact arithmetic broken here:"
    echo "$found"
    exit 1
fi
echo "guard: no long double, sqrtl, fast-math or -march=native outside core/ext.h and tests/ext/"
