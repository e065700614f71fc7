#!/usr/bin/env bash
# Runs a command on an X server of its own. Tests that build windows run side by side; on one
# shared display their windows would take each other's focus and see each other's keys.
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
"$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
