# shellcheck shell=bash
# Shared by the window tests (tests/scripts/window_*_test.sh), sourced by them: a
# private Xvfb, the programs started in it with their real SDL window, keys typed as
# real X key events with xdotool, and the checks on what the window shows and what a
# run leaves behind. Call win_init BUILD_DIR first.
#
# Keys are written as tokens, each giving the window's keys and the headless key script
# of the same keys:
#   KEY[*N]     a key by its key-script name (Enter Tab Esc Space Backspace Left Right Up
#               Down Home End PgUp PgDn Ins Del, or one lower-case letter or digit)
#   S-KEY[*N]   the same with the left Shift held; S-J is Shift and the J key (the
#               capital, as the keyboard types it)
#   a KEY token marked !, as in !Left*3: typed while the balls roll; the rolling balls
#               must take the keys, and lose them (after wait:launch, before the rest)
#   text:ABC    characters typed one after the other
#   XKEY=KEY    the X key XKEY typed in the window, KEY in the key script; XKEY= for a
#               key that gives no key code (alt+Return, the full screen switch)
#   wait:EVENT  the window waits for the next EVENT of the trace (display, launch, rest...);
#               nothing in the key script
#   burst       the keys up to the next wait: or text: token (15 at most) are typed at
#               once, without a pause between them: they wait in the keyboard buffer
# The window types a few keys at a time and waits until the program has read them all
# (the pace log counts every key read): never more than the 15 keys the keyboard buffer
# holds are ahead of the program, however loaded the machine is.

win_py=/usr/bin/python3 # the system's, which has python3-xlib

win_init() {
    build=$(cd "${1:?usage: BUILD_DIR}" && pwd)
    repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    helpers=$repo/tests/window
    if ! command -v Xvfb >/dev/null 2>&1; then
        echo "SKIP: Xvfb is not installed"
        exit 0
    fi
    command -v xdotool >/dev/null 2>&1 || { echo "FAIL: xdotool is not installed"; exit 1; }
    "$win_py" -c 'import Xlib' 2>/dev/null || { echo "FAIL: python3-xlib is not installed"; exit 1; }
    local p
    for p in qorin3 dorva vuzuvivi; do
        [ -x "$build/bin/$p" ] || { echo "FAIL: $build/bin/$p is missing"; exit 1; }
    done

    work=$(mktemp -d)
    # The programs keep the user's data (the history of matches) in folders of the
    # test's own, never the user's.
    mkdir -p "$work/home" "$work/data"
    export HOME=$work/home XDG_DATA_HOME=$work/data
    xvfb_pid=""
    game_pid=""
    cur=""
    trap win_cleanup EXIT

    # Xvfb picks a free display itself and writes its number when it is ready. Its
    # autorepeat is put out of reach: a key held down by a stalled xdotool must not
    # become several.
    Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -ardelay 60000 -arinterval 60000 \
        3>"$work/display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    local _
    for _ in $(seq 300); do
        [ -s "$work/display" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
        sleep 0.1
    done
    [ -s "$work/display" ] || fail "Xvfb did not start in time"
    DISPLAY=":$(head -1 "$work/display")"
    export DISPLAY
    unset WAYLAND_DISPLAY
    export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
    # Without a graphics card the program draws with SDL's own renderer. With one,
    # Xvfb's OpenGL is still Mesa's software one, which leaves allocations behind in
    # libraries it unloads where the leak checker of a sanitized build cannot place
    # them: use SDL's own renderer there too.
    if [ -e /dev/dri ]; then
        export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
    fi
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$repo/tests/lsan.supp:print_suppressions=0}
}

win_cleanup() {
    [ -n "$game_pid" ] && kill -9 "$game_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}

fail() {
    echo "FAIL: $*"
    local f
    for f in "$work"/*.err; do
        [ -s "$f" ] && { echo "--- $f"; tail -20 "$f"; }
    done
    exit 1
}

# --- the keys ---

# The X key name of a key-script key name (a capital letter: its key, typed with Shift).
xkey_of() {
    case $1 in
        Enter) echo Return ;;
        Esc) echo Escape ;;
        Space) echo space ;;
        Backspace) echo BackSpace ;;
        PgUp) echo Prior ;;
        PgDn) echo Next ;;
        Ins) echo Insert ;;
        Del) echo Delete ;;
        Tab | Left | Right | Up | Down | Home | End | [a-z0-9]) echo "$1" ;;
        [A-Z]) echo "${1,,}" ;;
        *) return 1 ;;
    esac
}

# tok_split TOKEN: sets t_key, t_count, t_shift, t_busy for a KEY token.
tok_split() {
    local s=$1
    t_busy=""
    t_shift=""
    t_count=1
    if [[ $s == !?* ]]; then
        t_busy=yes
        s=${s#!}
    fi
    if [[ $s == S-?* ]]; then
        t_shift=yes
        s=${s#S-}
    fi
    if [[ $s =~ ^(.+)\*([0-9]+)$ ]]; then
        s=${BASH_REMATCH[1]}
        t_count=${BASH_REMATCH[2]}
    fi
    t_key=$s
}

# The headless key script of TOKEN...
script_of() {
    local tok
    for tok in "$@"; do
        case $tok in
            wait:* | burst) ;;
            text:*) printf '"%s"\n' "${tok#text:}" ;;
            *=*) [ -n "${tok#*=}" ] && printf '%s\n' "${tok#*=}" ;;
            *) printf '%s\n' "$tok" ;;
        esac
    done
    return 0
}

keys_read() {
    local n
    n=$(grep -c '^K' "$work/$cur.pace" 2>/dev/null) || n=0
    echo "$n"
}

# wait_keys N: the program has read N keys in all.
wait_keys() {
    local _ n=0
    for _ in $(seq 600); do
        n=$(keys_read)
        [ "$n" -ge "$1" ] && break
        kill -0 "$game_pid" 2>/dev/null || fail "$cur: the program ended early"
        sleep 0.05
    done
    [ "$n" -ge "$1" ] || fail "$cur: the program read $n keys, $1 were typed"
    [ "$n" -eq "$1" ] || fail "$cur: the program read $n keys, only $1 were typed"
}

events() {
    local n
    n=$(grep -c "\"ev\":\"$1\"" "$cur_dir/trace.jsonl" 2>/dev/null) || n=0
    echo "$n"
}

# wait_event EVENT: the trace has one EVENT more than when it was last waited for.
wait_event() {
    local want=$((${seen[$1]:-0} + 1)) _ n=0
    for _ in $(seq 600); do
        n=$(events "$1")
        [ "$n" -ge "$want" ] && break
        kill -0 "$game_pid" 2>/dev/null || fail "$cur: the program ended early"
        sleep 0.05
    done
    [ "$n" -ge "$want" ] || fail "$cur: no \"$1\" event in the trace (number $want)"
    seen[$1]=$want
}

pending=()
burst=""
flush_keys() {
    [ ${#pending[@]} -gt 0 ] || { burst="" && return 0; }
    local delay=40
    [ -n "$burst" ] && delay=0
    timeout 30 xdotool key --delay "$delay" "${pending[@]}" || fail "$cur: xdotool cannot type"
    typed=$((typed + ${#pending[@]}))
    pending=()
    burst=""
    wait_keys "$typed"
}

# pend XKEY: one more key to type; a few at a time, or a burst at once.
pend() {
    pending+=("$1")
    if [ -n "$burst" ]; then
        [ ${#pending[@]} -le 15 ] || fail "a burst of more keys than the keyboard buffer holds"
    elif [ ${#pending[@]} -ge 8 ]; then
        flush_keys
    fi
}

# type_tokens TOKEN...: the keys typed in the window of the current run.
type_tokens() {
    local tok x i rests
    for tok in "$@"; do
        case $tok in
            burst)
                flush_keys
                burst=yes
                ;;
            wait:*)
                flush_keys
                wait_event "${tok#wait:}"
                ;;
            text:*)
                flush_keys
                timeout 30 xdotool type --delay 40 "${tok#text:}" || fail "$cur: xdotool cannot type"
                typed=$((typed + ${#tok} - 5))
                wait_keys "$typed"
                ;;
            *=*)
                [ -n "${tok#*=}" ] || typed=$((typed - 1))
                pend "${tok%%=*}"
                ;;
            *)
                tok_split "$tok"
                x=$(xkey_of "$t_key") || fail "bad key token $tok"
                # A capital in a key script has shift state 0, but the window types it
                # with Shift held: it is written S-J.
                [[ $t_key == [A-Z] && -z $t_shift ]] && fail "write S-$t_key for a capital"
                [ -n "$t_shift" ] && x=shift+$x
                if [ -n "$t_busy" ]; then
                    # The keys go in while the balls roll: the rolling balls take them,
                    # so they are read before the rest comes.
                    flush_keys
                    rests=$(events rest)
                    for ((i = 0; i < t_count; i++)); do pending+=("$x"); done
                    flush_keys
                    [ "$(events rest)" -eq "$rests" ] ||
                        fail "$cur: the balls stopped before the keys typed while they roll were read"
                else
                    for ((i = 0; i < t_count; i++)); do pend "$x"; done
                fi
                ;;
        esac
    done
    flush_keys
}

# --- the runs ---

# start_game NAME PROG ARGS...: PROG in the window, in a working directory of its own
# ($work/NAME) with its trace and final screenshot there; sets game_pid and win. The
# window is the one titled PROG, or whose title matches $win_title where set (a title
# that shows a notice from the start).
start_game() {
    cur=$1
    local prog=$2
    shift 2
    cur_dir=$work/$cur
    mkdir "$cur_dir"
    typed=0
    pending=()
    burst=""
    unset seen
    declare -gA seen=()
    (cd "$cur_dir" && BILLIARD_PACE_LOG="$work/$cur.pace" exec "$build/bin/$prog" \
        --trace "$cur_dir/trace.jsonl" --screenshot "$cur_dir/shot.png" "$@" \
        >"$work/$cur.out" 2>"$work/$cur.err") &
    game_pid=$!
    win=$(timeout 30 xdotool search --sync --onlyvisible --all --pid "$game_pid" --name "${win_title:-^$prog\$}" |
        head -1) || true
    [ -n "$win" ] || fail "$cur: no window appeared"
    timeout 10 xdotool windowfocus --sync "$win" || fail "$cur: cannot focus the window"
}

# split_args ARGS -- TOKEN...: the program's options into the caller's `args`, the key
# tokens into its `tokens`.
split_args() {
    while [ "$1" != "--" ]; do
        args+=("$1")
        shift
    done
    shift
    tokens=("$@")
}

# run_headless NAME PROG ARGS -- TOKEN...: the same keys in a headless run; its
# screenshot and trace are $work/NAME.headless.png and .jsonl.
run_headless() {
    local name=$1 prog=$2
    shift 2
    local args=() tokens=()
    split_args "$@"
    script_of "${tokens[@]}" >"$work/$name.keys"
    (cd "$work" && timeout 120 "$build/bin/$prog" --headless --keys "$name.keys" "${args[@]}" \
        --trace "$name.headless.jsonl" --screenshot "$name.headless.png" \
        >"$name.headless.out" 2>"$name.headless.err") || fail "$name: the headless run failed"
}

# wait_exit WHAT: the program ends within 60 s, with status $want_status (0 unless set).
wait_exit() {
    local status="" _
    for _ in $(seq 600); do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            set +e
            wait "$game_pid"
            status=$?
            set -e
            break
        fi
        sleep 0.1
    done
    [ -n "$status" ] || fail "$cur: still running 60 s after $1"
    game_pid=""
    [ "$status" -eq "${want_status:-0}" ] ||
        fail "$cur: exit status $status after $1, not ${want_status:-0}"
}

# close_window: send the close request a desktop sends; the program must end with
# status $want_status (0 unless set) and leave nothing behind.
close_window() {
    local pid=$game_pid
    timeout 10 "$win_py" "$helpers/xwin.py" close "$win" || fail "$cur: cannot send the close request"
    wait_exit "the close request"
    check_clean "$pid" "$@"
}

# check_clean PID FILE...: no process of the run is left, the run's working directory
# holds the trace, the screenshot and FILE... and nothing else, and the trace ends with
# the "end" event of status $want_status (0 unless set).
check_clean() {
    local pid=$1
    shift
    ! kill -0 "$pid" 2>/dev/null || fail "$cur: process $pid is still there"
    local left
    left=$(pgrep -f -- "$cur_dir/" || true)
    [ -z "$left" ] || fail "$cur: processes left behind: $left"
    local want have
    want=$(printf '%s\n' shot.png trace.jsonl "$@" | sort | tr '\n' ' ')
    have=$(cd "$cur_dir" && ls -A | sort | tr '\n' ' ')
    [ "$have" = "$want" ] || fail "$cur: the working directory holds '$have', not '$want'"
    [ "$(tail -1 "$cur_dir/trace.jsonl")" = "{\"ev\":\"end\",\"status\":${want_status:-0}}" ] ||
        fail "$cur: the trace does not end with the end event of status ${want_status:-0}"
}

# Pointer play: the window's point over the middle of the picture's pixel (X, Y) at the
# window scale $scale; and mouse ACTION...: xdotool's mouse commands on the window, each
# point a picture pixel: move X Y, down B, up B, click B.
at() { echo "$((X = $1 * scale + scale / 2)) $((Y = $2 * scale + scale / 2))"; }
mouse() {
    local cmd=()
    while [ $# -gt 0 ]; do
        case $1 in
            move)
                read -r X Y <<<"$(at "$2" "$3")"
                cmd+=(mousemove --window "$win" "$X" "$Y")
                shift 3
                ;;
            down | up) cmd+=("mouse$1" "$2") && shift 2 ;;
            click) cmd+=(click "$2") && shift 2 ;;
            *) fail "bad mouse action $1" ;;
        esac
    done
    timeout 30 xdotool "${cmd[@]}" || fail "$cur: xdotool cannot use the mouse"
    sleep 0.05
}

grab() { timeout 30 "$win_py" "$helpers/xwin.py" grab "$win" "$1"; }

# check_shows PNG SCALE: the window shows that screen at that scale (retried while the
# window may still be catching up with the program).
check_shows() {
    local _
    for _ in $(seq 40); do
        grab "$work/$cur.grab.png" || fail "$cur: cannot read the window"
        "$win_py" "$helpers/pngcmp.py" shows "$1" "$work/$cur.grab.png" "$2" \
            2>"$work/$cur.shows.log" && return 0
        sleep 0.25
    done
    fail "$cur: the window does not show the headless screen: $(cat "$work/$cur.shows.log")"
}

# check_same_run NAME: the window's screenshot and trace are the headless run's.
check_same_run() {
    "$win_py" "$helpers/pngcmp.py" same "$cur_dir/shot.png" "$work/$1.headless.png" ||
        fail "$1: the window's screenshot differs from the headless one"
    "$win_py" "$helpers/tracecmp.py" "$cur_dir/trace.jsonl" "$work/$1.headless.jsonl" ||
        fail "$1: the window's trace differs from the headless one"
}

# play_case NAME PROG SCALE ARGS -- TOKEN...: the keys typed in the window at that
# scale, then the close: the window showed the headless run's final screen, the
# screenshot and trace are the headless run's, and nothing is left behind.
play_case() {
    local name=$1 prog=$2 scale=$3
    shift 3
    local args=() tokens=()
    split_args "$@"
    run_headless "$name" "$prog" "${args[@]}" -- "${tokens[@]}"
    start_game "$name" "$prog" --scale "$scale" "${args[@]}"
    type_tokens "${tokens[@]}"
    check_shows "$work/$name.headless.png" "$scale"
    close_window
    check_same_run "$name"
    echo "ok: $name: the window showed the headless screen; closed with status 0"
}

# close_text_case NAME PROG TOKEN...: the close request on the text screen, after the
# keys: status 0, nothing left, and the headless run's text screen.
close_text_case() {
    local name=$1 prog=$2
    shift 2
    run_headless "$name" "$prog" -- "$@"
    start_game "$name" "$prog" --scale 1
    type_tokens "$@"
    close_window
    [ "$(events display)" -eq 0 ] || fail "$name: the graphics had started"
    check_same_run "$name"
    echo "ok: $name: closed on the text screen with status 0"
}

# close_roll_case NAME PROG ARGS -- TOKEN...: the keys end with a strong shot: the
# close request, sent once the cue ball has met its first cushion, while the balls
# still roll, ends the program with status 0, leaving nothing.
close_roll_case() {
    local name=$1 prog=$2
    shift 2
    local args=() tokens=()
    split_args "$@"
    start_game "$name" "$prog" --scale 1 "${args[@]}"
    local rests_before
    type_tokens "${tokens[@]}"
    rests_before=$(events rest)
    wait_event cushion
    close_window
    [ "$(events rest)" -eq "$rests_before" ] || fail "$name: the balls had stopped before the close"
    echo "ok: $name: closed while the balls roll with status 0"
}
