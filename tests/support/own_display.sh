#!/usr/bin/env bash
# Runs a command on an X server of its own. Tests that build windows run side by side; on one
# shared display their windows would take each other's focus and see each other's keys.
# With TONMIRA_WM=openbox the window manager runs on that server too, as on a user's desktop:
# it frames, stacks and focuses the windows (the command starts once it manages the screen).
set -u
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp 5>"$fifo" 2>/dev/null &
server=$!
number=""
read -r -t 20 number <"$fifo"
rm -f "$fifo"
if [ -z "$number" ]; then
    echo "own_display: the X server did not start" >&2
    kill "$server" 2>/dev/null
    exit 1
fi
export DISPLAY=":$number"
manager=""
case "${TONMIRA_WM:-}" in
    "") ;;
    openbox)
        config=$(mktemp -d)
        # Openbox's own defaults, its menus and session left out.
        XDG_CONFIG_HOME="$config" openbox --sm-disable >/dev/null 2>&1 &
        manager=$!
        # It manages the screen once it has set the desktops up.
        for _ in $(seq 1 100); do
            xdotool get_num_desktops >/dev/null 2>&1 && break
            kill -0 "$manager" 2>/dev/null || break
            sleep 0.1
        done
        if ! xdotool get_num_desktops >/dev/null 2>&1; then
            echo "own_display: openbox did not start" >&2
            kill "$manager" "$server" 2>/dev/null
            exit 1
        fi
        ;;
    *)
        echo "own_display: unknown window manager '$TONMIRA_WM'" >&2
        kill "$server" 2>/dev/null
        exit 1
        ;;
esac
"$@"
status=$?
[ -n "$manager" ] && { kill "$manager" 2>/dev/null; wait "$manager" 2>/dev/null; rm -rf "$config"; }
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
