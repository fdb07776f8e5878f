#!/usr/bin/env bash
# qorin3 in a real SDL window under Xvfb, keys typed as X key events with xdotool, on
# the VGA, EGA and Hercules screens: the handicap entry (with a refused number and a
# Backspace), aiming with and without Shift, the force gauge, the spin, the massé (open
# from handicap 200, shut below it), keys typed while the balls roll, a new match. Each
# run ends with the close request in a control: the window shows the headless run's
# final screen, and the screenshot and trace are the headless run's. The close request
# on the text screen and while the balls roll ends the program too, with status 0 and
# nothing left behind. Skips (status 0) only where Xvfb is not installed.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_qorin3_test.sh BUILD_DIR}"

# Alt+Enter switches full screen (twice: back again) and is no game key. The second
# shot rolls long: the keys typed meanwhile are lost. Ends in the force gauge.
play_case vga qorin3 2 --adapter vga -- \
    text:20 Enter text:9 Backspace text:200 Enter text:200 Enter wait:display \
    Left Left Up S-Right KP_Left=Left alt+Return= text:jkli alt+Return= \
    f Right*6 Left s Down S-Left Left g Right Down S-Up S-Left Down Tab wait:rest \
    d Up Up f Right*3 Enter wait:launch '!Left' '!d' wait:rest \
    PgUp Left Home Right Right

# Player 1 at 30 has no massé: G and Ins stay in the aiming. Player 2 at 500 has it.
# Ends in the spin control.
play_case ega qorin3 1 --adapter ega -- \
    text:30 Enter text:500 Enter wait:display \
    g Left*3 Ins Down Home Right*10 Tab wait:rest \
    PgDn Down*2 Ins Right Right S-Down S-Right Tab wait:rest \
    PgUp S-Up Up

# The last Enter of the handicaps and the first table keys go in one burst, while the
# program sets the graphics up: they wait in the keyboard buffer. R starts a new match;
# ends in the massé control.
play_case herc qorin3 2 --adapter herc -- \
    text:200 Enter text:100 burst Enter Down*2 S-Down f Right*4 Tab wait:rest \
    r Up g Left Up S-Right S-Right

close_text_case text qorin3 text:12
close_roll_case roll qorin3 -- text:120 Enter text:200 Enter wait:display f Right*20 Tab
