# Helpers of the end-to-end tests: the real application on the X display, driven with xdotool.
# shellcheck shell=bash
#   e2e_init <app> <x11shot> <snapshot dir> <name>: sets APP, SHOT, SNAPS, a fresh HOME, the traps
#     and E2E_DEADLINE
#   e2e_start [args...]: starts the application in the background; APP_PID
#   e2e_window <title regex>: prints the id of the first shown window with that title
#   e2e_shown <title regex>, e2e_closed <title regex>: whether such a window is shown, or none is;
#     e2e_gone <title regex>: whether no such window exists, shown or not
#   e2e_no_window <title regex>: fails when such a window exists
#   e2e_geometry <window>: sets WIDTH, HEIGHT, X, Y
#   e2e_shot <window> <name> [x,y ...]: saves <snapshots>/e2e-<name>.png, prints "x,y #RRGGBB" lines
#   e2e_wait_exit: waits for the application to end; EXIT_STATUS
#   e2e_until <command...>: polls the command every tenth of a second until it succeeds;
#     e2e_until_fast, every twentieth, for a state that lasts a moment or a step that must come
#     within the device link's time for a reply
#   e2e_within <seconds> <command...>: the same for at most that span
#   e2e_retry [--missed <command line>] <seconds> <action...> -- <condition...>: makes a step that
#     a busy machine may lose (a click, a key, a drag) until the condition holds: after each try it
#     waits the span for it, then (after the missed command, run with eval) tries again with twice
#     the span; at the deadline returns 1
#   e2e_time_left: succeeds while the deadline has not passed (the condition of a retry loop)
#   e2e_bounded <command...>: runs a command that waits on the X server (xdotool's --sync), ended
#     at the deadline
#   e2e_start_drag <xdnd_drag> <file> [file ...]: a drag of the files out of another program has
#     started, the left button held; DRAG_PID. e2e_end_drag: waits until that drag is over
#   e2e_drop <xdnd_drag> <x> <y> <ready> <file> [file ...]: drags the files out of another program
#     to the screen point and drops them there; <ready>: a command that holds once the target shows
#     it would take them (its drop highlight), or "-" for a target that shows nothing
#   e2e_colour_at <x> <y>: the colour of one screen point, "#RRGGBB"
#   e2e_above <window> <owner> <what>: fails unless the window stands above its owner on the screen
#   fail <message>: prints the message and the application's output, ends with status 1; first the
#     script's own report, when it names one in E2E_REPORT (a function)
#
# Every wait ends at the test's deadline, E2E_DEADLINE (a value of $SECONDS), not after a count of
# tries: a wait met sooner returns at once, as it did; one still waiting then returns 1 and its
# caller fails naming what it waited for. The deadline is the test's CTest limit (E2E_LIMIT, set
# where the test is registered; 300 s for a script run by hand), counted from the test's start
# (TONMIRA_TEST_STARTED, set by own_display.sh before the display starts), less E2E_ROOM (25 s)
# for the failure's report. Fixed pauses (sleep) that check that something does not happen during
# a span keep their span.

TITLE='Orvane Audio Systems - Tonmira 3'

e2e_init() {
    APP=$1 SHOT=$2 SNAPS=$3 NAME=$4
    [ -n "${DISPLAY:-}" ] || { echo "no display"; exit 1; }
    mkdir -p "$SNAPS"
    WORK=$(mktemp -d)
    export HOME="$WORK/home"
    mkdir -p "$HOME"
    SETTINGS="$HOME/.config/Application Support/Orvane Audio/Tonmira 3/Tonmira 3.settings"
    trap 'e2e_cleanup' EXIT
    local started=${TONMIRA_TEST_STARTED:-$EPOCHSECONDS}
    E2E_DEADLINE=$((SECONDS + ${E2E_LIMIT:-300} - ${E2E_ROOM:-25} - (EPOCHSECONDS - started)))
}

e2e_cleanup() {
    local pid
    for pid in ${APP_PIDS:-}; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}

fail() {
    [ -n "${E2E_REPORT:-}" ] && "$E2E_REPORT"
    echo "FAIL ($NAME): $*"
    e2e_time_left || echo "(at ${SECONDS}s: the test's deadline, ${E2E_DEADLINE}s, had passed)"
    echo "--- windows on the display"
    xdotool search --name '.' 2>/dev/null | while read -r w; do echo "$w '$(xdotool getwindowname "$w" 2>/dev/null)'"; done
    [ -f "$WORK/app.log" ] && { echo "--- application output"; cat "$WORK/app.log"; }
    exit 1
}

e2e_start() {
    "$APP" "$@" >>"$WORK/app.log" 2>&1 &
    APP_PID=$!
    APP_PIDS="${APP_PIDS:-} $APP_PID"
}

e2e_time_left() { [ "$SECONDS" -lt "$E2E_DEADLINE" ]; }

# The seconds left until the deadline, at least 1.
e2e_left() {
    local left=$((E2E_DEADLINE - SECONDS))
    echo $((left > 0 ? left : 1))
}

e2e_bounded() { timeout "$(e2e_left)" "$@"; }

# Milliseconds on the clock.
e2e_ms() {
    local t=${EPOCHREALTIME//[!0-9]/}
    echo $((10#$t / 1000))
}

e2e_until() {
    while :; do
        "$@" && return 0
        e2e_time_left || return 1
        sleep "${E2E_POLL:-0.1}"
    done
}

e2e_until_fast() { E2E_POLL=0.05 e2e_until "$@"; }

e2e_within() {
    local end
    end=$(($(e2e_ms) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')))
    shift
    while :; do
        "$@" && return 0
        e2e_time_left && [ "$(e2e_ms)" -lt "$end" ] || return 1
        sleep 0.1
    done
}

e2e_retry() {
    local _e2e_missed="" _e2e_span _e2e_action=()
    [ "$1" = --missed ] && { _e2e_missed=$2; shift 2; }
    _e2e_span=$1
    shift
    while [ "$1" != -- ]; do
        _e2e_action+=("$1")
        shift
    done
    shift
    while e2e_time_left; do
        "${_e2e_action[@]}"
        e2e_within "$_e2e_span" "$@" && return 0
        [ -z "$_e2e_missed" ] || eval "$_e2e_missed"
        _e2e_span=$(awk -v s="$_e2e_span" 'BEGIN { print s * 2 }')
    done
    return 1
}

e2e_shown() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }
e2e_closed() { ! e2e_shown "$1"; }
e2e_gone() { [ -z "$(xdotool search --name "$1" 2>/dev/null)" ]; }

e2e_window() {
    local wid=""
    while :; do
        wid=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        [ -n "$wid" ] && { echo "$wid"; return 0; }
        e2e_time_left || return 1
        sleep 0.1
    done
}

e2e_no_window() {
    [ -z "$(xdotool search --name "$1" 2>/dev/null)" ] || fail "a window '$1' is open"
}

e2e_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
}

e2e_shot() {
    local wid=$1 name=$2
    shift 2
    "$SHOT" "$wid" "$SNAPS/e2e-$name.png" "$@" || fail "cannot read window $wid"
}

_e2e_app_running() { kill -0 "$APP_PID" 2>/dev/null; }
_e2e_app_ended() { ! _e2e_app_running; }

e2e_wait_exit() {
    e2e_until _e2e_app_ended || fail "the application did not end"
    wait "$APP_PID"
    EXIT_STATUS=$?
}

# The button goes down on the source's window until the source says the drag started; a press
# lost on a busy machine is made again, waiting twice as long each time.
e2e_start_drag() {
    local drag=$1
    shift
    "$drag" 20 20 "$@" >"$WORK/drag.log" 2>&1 &
    DRAG_PID=$!
    APP_PIDS="${APP_PIDS:-} $DRAG_PID"
    e2e_window '^xdnd_drag$' >/dev/null || fail "no drag source window"
    _e2e_drag_started() { grep -qx started "$WORK/drag.log"; }
    e2e_retry --missed 'xdotool mouseup 1' 2 e2e_bounded xdotool mousemove --sync 50 50 mousedown 1 \
        -- _e2e_drag_started || fail "the drag did not start: $(cat "$WORK/drag.log")"
}

_e2e_drag_ended() { ! kill -0 "$DRAG_PID" 2>/dev/null; }

e2e_end_drag() {
    e2e_until _e2e_drag_ended || fail "the drag did not end: $(cat "$WORK/drag.log")"
}

# A window manager stacks a new window a moment after it maps it.
e2e_above() {
    local seen
    _e2e_above() { seen=$("$SHOT" --above "$1" "$2"); }
    e2e_until _e2e_above "$1" "$2" || fail "$3 is not above the window it belongs to ($seen)"
}

e2e_colour_at() {
    "$SHOT" root "$WORK/probe.png" "$1,$2" | sed -n "s/^$1,$2 //p"
}

# The source tells the target of a move only once the target has answered its last one, and the
# target reads the files only after its first answer: the pointer is nudged a pixel to and fro
# until the target is ready (or, for a target that shows nothing, a few times), ending on the
# point, and the button is released once the target's last answer can have reached the source.
# A drag whose target never got ready goes down on the bare screen, and is made again.
e2e_drop() {
    local drag=$1 x=$2 y=$3 ready=$4 i span=5
    shift 4
    while e2e_time_left; do
        e2e_start_drag "$drag" "$@"
        if [ "$ready" = - ]; then
            for i in 1 2 3 4 5 6; do
                e2e_bounded xdotool mousemove --sync $((x + i % 2)) "$y"
                sleep 0.1
            done
        else
            # Nudged for at most the span; then the drag goes down on the bare screen and is made
            # again, with twice the span.
            local end=$(($(e2e_ms) + span * 1000))
            for ((i = 1; ; i++)); do
                e2e_bounded xdotool mousemove --sync $((x + i % 2)) "$y"
                eval "$ready" && break
                e2e_time_left && [ "$(e2e_ms)" -lt "$end" ] || break
                sleep 0.05
            done
            if ! eval "$ready"; then
                e2e_bounded xdotool mousemove --sync 1590 990
                sleep 0.3
                xdotool mouseup 1
                e2e_end_drag
                span=$((span * 2))
                continue
            fi
        fi
        sleep 0.3
        xdotool mouseup 1
        e2e_end_drag
        return 0
    done
    fail "the target at $x,$y never showed that it would take $*"
}

# The number of settings keys in the settings file, and one value.
settings_count() { grep -c '<VALUE ' "$SETTINGS"; }
settings_value() { sed -n "s/.*<VALUE name=\"$1\" val=\"\([^\"]*\)\".*/\1/p" "$SETTINGS"; }

# Connect > Vantor: a click on the menu bar's first title, then Down and Return once its menu is
# open. With the emulator's log folder, waits until the device has been sent something new; a
# click or a key lost on a busy machine is tried again. Fails (status 1) when nothing came of it.
e2e_connect_vantor() {  # e2e_connect_vantor <window> [emulator log folder]
    local wid=$1 log=${2:-} before=0 span=1
    [ -n "$log" ] && before=$(cat "$log/requests.log" 2>/dev/null | wc -l)
    _e2e_sent() { [ "$(cat "$log/requests.log" 2>/dev/null | wc -l)" -gt "$before" ]; }
    # The menu's wait and the device's start at 3 s and 5 s, twice as long at each try.
    while e2e_time_left; do
        xdotool mousemove --window "$wid" 44 38 click 1
        if e2e_within $((3 * span)) e2e_shown '^menu$'; then
            xdotool key Down Return
            [ -n "$log" ] || return 0
            e2e_within $((5 * span)) _e2e_sent && return 0
        fi
        span=$((span * 2))
    done
    return 1
}
