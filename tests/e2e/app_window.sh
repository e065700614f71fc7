#!/usr/bin/env bash
# Starts the built application on the current display, finds its window by its exact title,
# checks its size, closes it through its own close button and expects a clean exit.
set -u
app="$1"
title='Orvane Audio Systems - Tonmira 3'

if [ -z "${DISPLAY:-}" ]; then echo "no display"; exit 1; fi
home=$(mktemp -d); trap 'rm -rf "$home"' EXIT
HOME="$home" "$app" >"$home/app.log" 2>&1 &
pid=$!

wid=""
for _ in $(seq 1 200); do
    wid=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && break
    kill -0 "$pid" 2>/dev/null || { echo "application exited before showing its window"; cat "$home/app.log"; exit 1; }
    sleep 0.1
done
[ -n "$wid" ] || { echo "window '$title' not found"; kill "$pid"; exit 1; }

eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window $wid: ${WIDTH}x${HEIGHT}"
# Content area 1026 x 648 plus the window's own title bar and a thin border.
if [ "$WIDTH" -lt 1026 ] || [ "$WIDTH" -gt 1040 ] || [ "$HEIGHT" -lt 660 ] || [ "$HEIGHT" -gt 720 ]; then
    echo "unexpected window size ${WIDTH}x${HEIGHT}"; kill "$pid"; exit 1
fi

# The close button is the right-most title-bar button.
xdotool mousemove --window "$wid" $((WIDTH - 16)) 12 click 1

for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then echo "application did not quit"; kill -9 "$pid"; exit 1; fi
wait "$pid"; status=$?
echo "exit status $status"
[ "$status" -eq 0 ] || { cat "$home/app.log"; exit 1; }
