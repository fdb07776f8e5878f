#!/usr/bin/env bash
# vuzuvivi in a real SDL window under Xvfb, keys typed as X key events with xdotool, on
# the VGA, EGA and Hercules screens: the ball setting mode (R and Del, Space to the next
# ball, the movement keys with and without Shift, a command key to leave it, Tab to
# shoot from it), aiming, the force gauge, the spin, the massé, keys typed while the
# balls roll. Each run ends with the close request in a control: the window shows the
# headless run's final screen, and the screenshot and trace are the headless run's. The
# close request while the balls roll ends the program too, with status 0 and nothing
# left behind. Skips (status 0) only where Xvfb is not installed.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_vuzuvivi_test.sh BUILD_DIR}"

# F leaves the setting mode for the force gauge, Tab shoots from it at once; the third
# shot rolls while keys are typed, and they are lost. Ends in the ball setting mode.
play_case vga vuzuvivi 1 --adapter vga -- \
    wait:display \
    r Right*3 S-Down Space Down*2 Left Space Space S-Up Up f Right*8 Tab wait:rest \
    Del Space Left*2 Tab wait:rest \
    g S-Left Right Down f Right*10 Tab wait:launch '!Left' wait:rest \
    r Space Up

# Ends in the aiming.
play_case ega vuzuvivi 2 --adapter ega -- \
    wait:display \
    s Left Left f Right*3 Tab wait:rest \
    r Space S-Right*3 PgUp Down Tab wait:rest \
    d Up

# The first keys go in one burst as soon as the window is there, while the program
# sets the graphics up: they wait in the keyboard buffer. Ends in the force gauge.
play_case herc vuzuvivi 1 --adapter herc -- \
    burst r Space Space Space Left*2 Space Down g Up Up S-Right Home Right Tab wait:rest \
    f Left

close_roll_case roll vuzuvivi -- wait:display f Right*20 Tab
