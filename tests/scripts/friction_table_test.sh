#!/usr/bin/env bash
# The friction table of the unit tests (tests/test_friction_table.cpp) is the reference
# model's: its rows are what tests/reference/friction_table.py computes now.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
exec /usr/bin/python3 "$here/tests/reference/friction_table.py" \
    --check "$here/tests/test_friction_table.cpp"
