#!/usr/bin/env bash
# dorva in a real SDL window under Xvfb, keys typed as X key events with xdotool, on
# the VGA, EGA and Hercules screens: the handicap entry (with a refused number), aiming
# with and without Shift (the Shift+J capital too), the force gauge, the spin, the
# massé (open from handicap 200), keys typed while the balls roll, a new match. Each
# run ends with the close request in a control: the window shows the headless run's
# final screen, and the screenshot and trace are the headless run's. The close request
# on the text screen and while the balls roll ends the program too, with status 0 and
# nothing left behind. Skips (status 0) only where Xvfb is not installed.
set -euo pipefail
source "$(dirname "$0")/../window/lib.sh"
win_init "${1:?usage: window_dorva_test.sh BUILD_DIR}"

# 50 is below the handicaps dorva takes: asked again. The second shot rolls long: the
# keys typed meanwhile are lost. Ends in the force gauge.
play_case vga dorva 1 --adapter vga -- \
    text:50 Enter text:200 Enter text:250 Enter wait:display \
    S-J j S-K Home Right*8 PgUp Right S-Up g Left*2 S-Right Up Tab wait:rest \
    d S-L Left f Right*12 Tab wait:launch '!Up*3' wait:rest \
    f Left Left

# Player 1 at 100 has no massé; player 2 at 200 plays one. Ends in the spin control.
play_case ega dorva 2 --adapter ega -- \
    text:100 Enter text:200 Enter wait:display \
    Right*2 g f Right*5 Tab wait:rest \
    Left S-Down Home Right*3 Ins Left Down S-Left S-Down Tab wait:rest \
    s Down Down

# The keypad's arrows aim (Num Lock off; with Shift they are its digits), the right
# Shift is a Shift too; R starts a new match; ends in the massé control.
play_case herc dorva 1 --adapter herc -- \
    text:300 Enter text:300 Enter wait:display \
    KP_Up=Up Up shift+KP_Left=S-KP4 Shift_R+Right=S-Right s S-Right f Right*2 Enter wait:rest \
    r g Down Shift_R+Left=S-Left S-Left Down

close_text_case text dorva text:150 Enter text:2
close_roll_case roll dorva -- text:120 Enter text:200 Enter wait:display f Right*20 Tab
