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

# Waits for the line in the log.
wait_line() {  # wait_line <file> <line>
    e2e_until grep -qxF "$2" "$1"
}

# Drags the two files from the helper's window to (x, y) of the host window and drops them
# there once the host says that <where> would take them.
drop_at() {  # drop_at <x> <y> <where>
    e2e_drop "$DRAG" $((X + $1)) $((Y + $2)) "grep -qxF '$3' '$WORK/app.log'" "$one" "$two"
}

# Waits for the host to print the line.
expect_line() {
    wait_line "$WORK/app.log" "$1" || fail "the list did not report '$1'"
}

# On "Entry 2": cells start at y = 10 + 1 + 20 i in the window.
drop_at 150 61 "over cell 2"
expect_line "code 6 index 2 files $one|$two"
# Below the five entries.
drop_at 150 170 "over list"
expect_line "code 7 index -1 files $one|$two"
e2e_shot "$host" gridlist-after-drops >/dev/null
[ "$(grep -c '^code ' "$WORK/app.log")" -eq 2 ] || fail "other codes: $(cat "$WORK/app.log")"
echo "ok"
