#!/usr/bin/env bash
# Without its skin the application says why, and ends with status 1 once that has been read.
#   missing_skin.sh <Tonmira3> <x11shot> <snapshot folder>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" missing-skin

# The application alone, without the Skin folder beside it.
mkdir -p "$WORK/bin"
cp "$APP" "$WORK/bin/"
APP="$WORK/bin/$(basename "$APP")"
e2e_start
alert=$(e2e_window '^Failed to open file') || fail "no alert about the skin"
e2e_shot "$alert" missing-skin-alert >/dev/null
sleep 0.5
kill -0 "$APP_PID" 2>/dev/null || fail "the application ended before the alert was read"
e2e_bounded xdotool windowfocus --sync "$alert" 2>/dev/null || true
xdotool key --window "$alert" Return
e2e_wait_exit
[ "$EXIT_STATUS" -eq 1 ] || fail "exit status $EXIT_STATUS, not 1"
echo "missing skin: passed"
