#!/usr/bin/env bash
# Files dragged from another program over XDND onto a grid list: a drop on an entry reaches the
# list as code 6 with the entry's index, a drop below the entries as code 7 with index -1, and
# the paths arrive as they were sent, a space in a name included.
#   gridlist_drop.sh <gridlist_host> <x11shot> <snapshot folder> <xdnd_drag>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" gridlist-drop
DRAG=$4

e2e_start
host=$(e2e_window '^Grid list host$') || fail "no host window"
e2e_geometry "$host"
one="$WORK/one.wav"
two="$WORK/two words.syx"
touch "$one" "$two"

# Drags the two files from the helper's window to (x, y) of the host window and drops them.
drop_at() {
    local x=$(($X + $1)) y=$(($Y + $2)) pid _
    "$DRAG" 20 20 "$one" "$two" >>"$WORK/drag.log" 2>&1 &
    pid=$!
    APP_PIDS="$APP_PIDS $pid"
    e2e_window '^xdnd_drag$' >/dev/null || fail "no drag source window"
    xdotool mousemove --sync 50 50 mousedown 1
    sleep 0.3
    xdotool mousemove --sync $((x - 20)) $((y - 5))
    sleep 0.2
    xdotool mousemove --sync "$x" "$y"
    sleep 0.3
    xdotool mouseup 1
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the drag did not end: $(cat "$WORK/drag.log")"
}

# Waits for the host to print the line.
expect_line() {
    local _
    for _ in $(seq 1 50); do
        grep -qxF "$1" "$WORK/app.log" && return 0
        sleep 0.1
    done
    fail "the list did not report '$1'"
}

# On "Entry 2": cells start at y = 10 + 1 + 20 i in the window.
drop_at 150 61
expect_line "code 6 index 2 files $one|$two"
# Below the five entries.
drop_at 150 170
expect_line "code 7 index -1 files $one|$two"
e2e_shot "$host" gridlist-after-drops >/dev/null
[ "$(grep -c '^code ' "$WORK/app.log")" -eq 2 ] || fail "other codes: $(cat "$WORK/app.log")"
echo "ok"
