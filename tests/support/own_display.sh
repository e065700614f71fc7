#!/usr/bin/env bash
# Runs a command on an X server of its own. Tests that build windows run side by side; on one
# shared display their windows would take each other's focus and see each other's keys.
# With TONMIRA_WM=openbox the window manager runs on that server too, as on a user's desktop:
# it frames, stacks and focuses the windows.
#
# The command starts once the display is ready: the server has announced its number, a client
# has connected to it and, with openbox, openbox manages the screen. The server never resets
# (-noreset): by default an X server resets when its last client leaves and drops every
# connection still being set up, so a client that connected just as another one left (a
# window manager starting while a probe ends) was turned away although the server was running.
#
# Every wait ends at one deadline, OWN_DISPLAY_SECONDS (60) after the script started. A start
# that fails (the server, the first client or the window manager) is made again, server and all,
# while time is left; when none is, the script says which part failed and why, with the
# server's and the window manager's own messages, and ends with status 1.
# TONMIRA_TEST_STARTED (the time the test started, in seconds since the epoch) is exported for
# the command, so that its own deadline counts the display's start.
set -u
export TONMIRA_TEST_STARTED=$EPOCHSECONDS
deadline=$((SECONDS + ${OWN_DISPLAY_SECONDS:-60}))
logs=$(mktemp -d)
server="" manager="" failure=""

left() { echo $((deadline - SECONDS)); }

case "${TONMIRA_WM:-}" in
    "" | openbox) ;;
    *) echo "own_display: unknown window manager '$TONMIRA_WM'" >&2; exit 1 ;;
esac

stop_display() {
    [ -n "$manager" ] && { kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null; }
    [ -n "$server" ] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; }
    manager="" server=""
}
trap 'stop_display; rm -rf "$logs"' EXIT

# The last lines a part wrote, without the server's notes on the display numbers that other
# servers had taken.
said() {  # said <who> <log>
    local lines
    lines=$(grep -v -E '_XSERVTrans(SocketUNIXCreateListener: \.\.\.SocketCreateListener\(\) failed|MakeAllCOTSServerListeners: server already running)' "$2" 2>/dev/null \
        | tail -n 20)
    [ -z "$lines" ] || printf -- '--- %s said:\n%s\n' "$1" "$lines"
}
messages() {
    said "the X server" "$logs/server.log"
    said openbox "$logs/manager.log"
}

# Polls the command every tenth of a second until it succeeds (0), the deadline passes (1), or
# the process given ends (2).
wait_for() {  # wait_for <pid> <command...>
    local pid=$1
    shift
    while :; do
        "$@" >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || return 2
        [ "$(left)" -gt 0 ] || return 1
        sleep 0.1
    done
}

# One start of the display; sets DISPLAY, or says in $failure what failed.
start_display() {
    local fifo number="" status
    rm -f "$logs/server.log" "$logs/manager.log"
    fifo="$logs/displayfd"
    rm -f "$fifo"
    mkfifo "$fifo"
    # The server picks a free display number and writes it once it takes connections.
    Xvfb -displayfd 5 -noreset -screen 0 1600x1000x24 -nolisten tcp 5>"$fifo" 2>"$logs/server.log" &
    server=$!
    read -r -t "$(($(left) > 0 ? $(left) : 1))" number <"$fifo"
    rm -f "$fifo"
    if [ -z "$number" ]; then
        if kill -0 "$server" 2>/dev/null; then
            failure="the X server announced no display number in time"
        else
            wait "$server"
            failure="the X server ended with status $? before it announced its display number"
        fi
        return 1
    fi
    export DISPLAY=":$number"

    wait_for "$server" xdotool getdisplaygeometry
    status=$?
    if [ "$status" -ne 0 ]; then
        [ "$status" -eq 2 ] && failure="the X server on $DISPLAY ended before a client could connect" \
            || failure="no client could connect to the X server on $DISPLAY in time"
        return 1
    fi

    if [ "${TONMIRA_WM:-}" = openbox ]; then
        local config="$logs/openbox-config"
        mkdir -p "$config"
        # Openbox's own defaults, its menus and session left out.
        XDG_CONFIG_HOME="$config" openbox --sm-disable >"$logs/manager.log" 2>&1 &
        manager=$!
        # It manages the screen once it has set the desktops up.
        wait_for "$manager" xdotool get_num_desktops
        status=$?
        if [ "$status" -ne 0 ]; then
            if [ "$status" -eq 2 ]; then
                wait "$manager"
                failure="openbox on $DISPLAY ended with status $? before it managed the screen"
            else
                failure="openbox on $DISPLAY did not manage the screen in time"
            fi
            return 1
        fi
    fi
    return 0
}

attempt=0
until start_display; do
    attempt=$((attempt + 1))
    if [ "$(left)" -le 0 ]; then
        {
            echo "own_display: the display did not start in ${OWN_DISPLAY_SECONDS:-60} s ($attempt attempts); the last: $failure"
            messages
        } >&2
        exit 1
    fi
    echo "own_display: $failure; starting it again" >&2
    messages >&2
    stop_display
    sleep 0.5
done

"$@"
