#!/usr/bin/env bash
# SIGTERM takes the close button's way out: exit status 0 and the settings written. With a device
# connected and unsaved changes, the device's mute is released first, then the question is asked,
# and Return quits with status 0. A device that never answered is not waited for.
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

# 2. The emulated Vantor, its replies 30 ms late, and a slot filled through Ctrl+1 and the chooser.
LOG="$WORK/device-log"
CHOOSER="$WORK/chooser"
# A mono 16-bit WAV at 48 kHz: an impulse and three zeros.
printf 'RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00\x80\xbb\x00\x00\x00\x77\x01\x00\x02\x00\x10\x00data\x08\x00\x00\x00\x00\x40\x00\x00\x00\x00\x00\x00' \
    >"$WORK/impulse.wav"
: >"$CHOOSER"
export TONMIRA_TEST_DEVICE="model=3,late=30,log=$LOG" TONMIRA_TEST_CHOOSER="$CHOOSER"
e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window not found with the device"
e2e_connect_vantor "$wid" "$LOG" || fail "Connect > Vantor asked the device nothing"
e2e_until grep -qx "12 7F 7F" "$LOG/requests.log" 2>/dev/null
grep -qx "12 7F 7F" "$LOG/requests.log" || fail "the device was not connected"
echo "$WORK/impulse.wav" >"$CHOOSER"
e2e_bounded xdotool windowfocus --sync "$wid" key ctrl+1
chooser_read() { ! [ -s "$CHOOSER" ]; }
e2e_until chooser_read
[ -s "$CHOOSER" ] && fail "Ctrl+1 asked no chooser"
sleep 1 # the slot takes the file

kill -TERM "$APP_PID"
e2e_window '^Warning$' >/dev/null || fail "no question about the unsaved changes"
grep -qx "3E 01" "$LOG/requests.log" || fail "the question came before the mute release"
xdotool key Return
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after SIGTERM with a device"

# 3. A device on the ports that never answers (every reply a minute late): it is still being asked
# who it is when the quit comes; nothing is released and the quit does not wait for it.
LOG="$WORK/silent-log"
export TONMIRA_TEST_DEVICE="model=3,late=60000,log=$LOG"
e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window not found with the silent device"
e2e_connect_vantor "$wid" "$LOG" || fail "Connect > Vantor asked the silent device nothing"
grep -q '^00' "$LOG/requests.log" || fail "the silent device was not asked who it is"
# At once: within 3 s of the signal by the clock.
term_ms=$(e2e_ms)
kill -TERM "$APP_PID"
e2e_wait_exit
took=$(($(e2e_ms) - term_ms))
[ "$took" -le 3000 ] || fail "SIGTERM with a silent device took $took ms to end the application, more than 3 s"
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after SIGTERM with a silent device"
grep -q '^3E' "$LOG/requests.log" && fail "the mute of a device that never answered was released"
echo "quit signal: passed"
