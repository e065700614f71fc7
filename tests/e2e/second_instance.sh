#!/usr/bin/env bash
# One running copy per user: a second start with the same home ends within 2 s without a window
# and the first copy warns; with another home a second copy runs beside the first.
#   second_instance.sh <Tonmira3> <x11shot> <snapshot folder>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" second-instance

e2e_start
first=$APP_PID
wid=$(e2e_window "^$TITLE\$") || fail "first window not found"

# Within 2 s by the clock; the wait itself lasts until the deadline.
start=$(e2e_ms)
e2e_start
e2e_wait_exit
elapsed=$(($(e2e_ms) - start))
[ "$EXIT_STATUS" -eq 0 ] || fail "the second copy ended with status $EXIT_STATUS"
[ "$elapsed" -lt 2000 ] || fail "the second copy took $elapsed ms to end"
[ "$(xdotool search --onlyvisible --name "^$TITLE\$" | wc -l)" -eq 1 ] || fail "a second main window opened"

warning=$(e2e_window '^Tonmira 3$') || fail "no warning in the first copy"
e2e_shot "$warning" second-instance-warning >/dev/null
e2e_bounded xdotool windowfocus --sync "$warning" 2>/dev/null || true
xdotool key --window "$warning" Return
e2e_until e2e_gone '^Tonmira 3$'
e2e_no_window '^Tonmira 3$'

# Another user (another home) runs a copy of its own.
APP_PID=$first
other="$WORK/other-home"
mkdir -p "$other"
HOME="$other" "$APP" >>"$WORK/app.log" 2>&1 &
second=$!
APP_PIDS="$APP_PIDS $second"
two_windows() { [ "$(xdotool search --onlyvisible --name "^$TITLE\$" 2>/dev/null | wc -l)" -eq 2 ]; }
e2e_until two_windows
[ "$(xdotool search --onlyvisible --name "^$TITLE\$" | wc -l)" -eq 2 ] || fail "the copy with another home did not open"
kill -TERM "$second"
other_ended() { ! kill -0 "$second" 2>/dev/null; }
e2e_until other_ended || fail "the other copy did not end"
wait "$second" || fail "the other copy ended with status $?"
kill -TERM "$first"
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
echo "second instance: passed"
