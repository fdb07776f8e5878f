#!/usr/bin/env bash
# The reference model: the ball physics written a second time, independently, in Python
# (tests/reference/physics_ref.py), replayed against the three programs' step traces on
# random key scripts. Every launch, step, ball contact, cushion contact and rest must agree.
#   tests/scripts/reference_test.sh BUILD_DIR [check_traces.py options]
set -euo pipefail
build=$(cd "${1:?usage: reference_test.sh BUILD_DIR [options]}" && pwd)
shift
here=$(cd "$(dirname "$0")/../.." && pwd)
exec /usr/bin/python3 "$here/tests/reference/check_traces.py" "$build" "$@"
