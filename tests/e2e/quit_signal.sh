#!/usr/bin/env bash
# SIGTERM takes the close button's way out: exit status 0 and the settings written.
#   quit_signal.sh <Tonmira3> <x11shot> <snapshot folder>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" quit-signal

e2e_start
e2e_window "^$TITLE\$" >/dev/null || fail "window not found"
kill -TERM "$APP_PID"
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after SIGTERM"
[ -f "$SETTINGS" ] && [ "$(settings_count)" -eq 35 ] || fail "the settings were not written"
echo "quit signal: passed"
