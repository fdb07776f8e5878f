#!/usr/bin/env bash
# The headless programs built for another machine (KIND: arm64 under qemu-aarch64, wasm
# under node) give the same trace, with every step, the same text screen and the same
# exit status as BUILD's on ten generated key scripts a program, the adapters in turn.
# The build for the other machine is BUILD/foreign-KIND, made with BUILD's tools.
set -euo pipefail
kind=${1:?usage: foreign_test.sh KIND BUILD_DIR}
build=$(cd "${2:?usage: foreign_test.sh KIND BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")/../.." && pwd)
exec "$here/scripts/foreign.sh" compare "$kind" 10 "$build" -- --seed 1 --jobs "$(nproc)"
