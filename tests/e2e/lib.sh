# Helpers of the end-to-end tests: the real application on the X display, driven with xdotool.
# shellcheck shell=bash
#   e2e_init <app> <x11shot> <snapshot dir> <name>: sets APP, SHOT, SNAPS, a fresh HOME, the traps
#   e2e_start [args...]: starts the application in the background; APP_PID
#   e2e_window <title regex> [tenths]: prints the id of the first window with that title
#   e2e_no_window <title regex>: fails when such a window exists
#   e2e_geometry <window>: sets WIDTH, HEIGHT, X, Y
#   e2e_shot <window> <name> [x,y ...]: saves <snapshots>/e2e-<name>.png, prints "x,y #RRGGBB" lines
#   e2e_wait_exit [tenths]: waits for the application to end; EXIT_STATUS
#   e2e_until <tenths> <command...>: polls the command every tenth of a second until it succeeds
#   e2e_start_drag <xdnd_drag> <file> [file ...]: a drag of the files out of another program has
#     started, the left button held; DRAG_PID. e2e_end_drag: waits until that drag is over
#   e2e_drop <xdnd_drag> <x> <y> <ready> <file> [file ...]: drags the files out of another program
#     to the screen point and drops them there; <ready>: a command that holds once the target shows
#     it would take them (its drop highlight), or "-" for a target that shows nothing
#   e2e_colour_at <x> <y>: the colour of one screen point, "#RRGGBB"
#   e2e_above <window> <owner> <what>: fails unless the window stands above its owner on the screen
#   fail <message>: prints the message and the application's output, ends with status 1; first the
#     script's own report, when it names one in E2E_REPORT (a function)
#   E2E_DEADLINE: when set (a value of $SECONDS), a wait of these helpers still waiting then fails
#     the test (e2e_in_time), so that a script ends before CTest's limit, with its report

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
}

e2e_cleanup() {
    local pid
    for pid in ${APP_PIDS:-}; do kill -9 "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}

fail() {
    [ -n "${E2E_REPORT:-}" ] && "$E2E_REPORT"
    echo "FAIL ($NAME): $*"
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

# Fails once E2E_DEADLINE has passed, naming what was being waited for.
e2e_in_time() {  # e2e_in_time <what>
    [ -z "${E2E_DEADLINE:-}" ] || [ "$SECONDS" -lt "$E2E_DEADLINE" ] \
        || fail "out of time (${SECONDS}s): the test's deadline passed while waiting for: $*"
}

e2e_window() {
    local title=$1 tenths=${2:-100} wid="" _
    for _ in $(seq 1 "$tenths"); do
        e2e_in_time "a window '$title'"
        wid=$(xdotool search --onlyvisible --name "$title" 2>/dev/null | head -n 1)
        [ -n "$wid" ] && { echo "$wid"; return 0; }
        sleep 0.1
    done
    return 1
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

e2e_until() {
    local tenths=$1 _
    shift
    for _ in $(seq 1 "$tenths"); do
        e2e_in_time "$*"
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

e2e_wait_exit() {
    local tenths=${1:-100} _
    for _ in $(seq 1 "$tenths"); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$APP_PID" 2>/dev/null; then fail "the application did not end"; fi
    wait "$APP_PID"
    EXIT_STATUS=$?
}

e2e_start_drag() {
    local drag=$1 i _
    shift
    "$drag" 20 20 "$@" >"$WORK/drag.log" 2>&1 &
    DRAG_PID=$!
    APP_PIDS="${APP_PIDS:-} $DRAG_PID"
    e2e_window '^xdnd_drag$' >/dev/null || fail "no drag source window"
    for i in 1 2 3 4 5; do
        xdotool mousemove --sync 50 50 mousedown 1
        for _ in $(seq 1 20); do
            grep -qx started "$WORK/drag.log" && return 0
            sleep 0.1
        done
        xdotool mouseup 1
    done
    fail "the drag did not start: $(cat "$WORK/drag.log")"
}

e2e_end_drag() {
    local _
    for _ in $(seq 1 100); do
        kill -0 "$DRAG_PID" 2>/dev/null || return 0
        sleep 0.1
    done
    fail "the drag did not end: $(cat "$WORK/drag.log")"
}

e2e_above() {
    local seen _
    # A window manager stacks a new window a moment after it maps it.
    for _ in $(seq 1 20); do
        seen=$("$SHOT" --above "$1" "$2") && return 0
        sleep 0.1
    done
    fail "$3 is not above the window it belongs to ($seen)"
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
    local drag=$1 x=$2 y=$3 ready=$4 i _
    shift 4
    for _ in 1 2 3; do
        e2e_start_drag "$drag" "$@"
        if [ "$ready" = - ]; then
            for i in 1 2 3 4 5 6; do
                xdotool mousemove --sync $((x + i % 2)) "$y"
                sleep 0.1
            done
        else
            for i in $(seq 1 100); do
                xdotool mousemove --sync $((x + i % 2)) "$y"
                eval "$ready" && break
                sleep 0.05
            done
            if ! eval "$ready"; then
                xdotool mousemove --sync 1590 990
                sleep 0.3
                xdotool mouseup 1
                e2e_end_drag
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
    local wid=$1 log=${2:-} before=0 _ try opened
    [ -n "$log" ] && before=$(cat "$log/requests.log" 2>/dev/null | wc -l)
    for try in 1 2 3 4; do
        xdotool mousemove --window "$wid" 44 38 click 1
        opened=""
        for _ in $(seq 1 30); do
            [ -n "$(xdotool search --onlyvisible --name '^menu$' 2>/dev/null)" ] && { opened=1; break; }
            sleep 0.1
        done
        [ -n "$opened" ] || continue
        xdotool key Down Return
        [ -n "$log" ] || return 0
        for _ in $(seq 1 50); do
            [ "$(cat "$log/requests.log" 2>/dev/null | wc -l)" -gt "$before" ] && return 0
            sleep 0.1
        done
    done
    return 1
}
