#!/usr/bin/env bash
# Make the README's screenshots with the headless runner:
#   tools/make_screenshots.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to docs/images)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build}/bin
out=${2:-$here/docs/images}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

shoot() {  # NAME PROGRAM [ARGS...] < SCRIPT
    local name=$1 prog=$2
    shift 2
    cat > "$tmp/$name.keys"
    "$bin/$prog" --headless --keys "$tmp/$name.keys" --screenshot "$out/$name.png" "$@"
}

# The table as it opens, the aiming guide drawn from player 1's cue ball.
shoot qorin3-table qorin3 <<'KEYS'
"120" Enter "200" Enter Left*2 Up
KEYS
# The same table on the Hercules and EGA monochrome displays.
shoot qorin3-herc qorin3 --adapter herc <<'KEYS'
"120" Enter "200" Enter Left*2 Up
KEYS
shoot qorin3-ega qorin3 --adapter ega <<'KEYS'
"120" Enter "200" Enter Left*2 Up
KEYS
# A match under way: a few shots played, player 2 aiming with a spin set.
shoot qorin3-match qorin3 <<'KEYS'
"120" Enter "200" Enter
Up*3 Tab             # player 1
Down*4 Left*6 f Right*8 Tab
d Left*5 s Left Down*2 d
KEYS
# The three-cushion match at its opening.
shoot dorva-table dorva <<'KEYS'
"150" Enter "300" Enter Up*2 Left
KEYS
# The practice table after a shot, a ball being placed by hand.
shoot vuzuvivi-setting vuzuvivi <<'KEYS'
Left*4 Up Tab r Space Space Left*3 Up*2
KEYS
echo "screenshots written to $out" >&2
