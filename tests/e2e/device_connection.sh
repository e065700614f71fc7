#!/usr/bin/env bash
# Connecting to a device from the Connect menu, against the device emulator
# (TONMIRA_TEST_DEVICE): the title bar reaches "Connected!", the device is asked who it is, its
# version, its system information and its cab names; closing the window releases the device's
# mute last and ends with status 0. Old firmware is refused and the device disconnected; without
# the emulator the system's MIDI ports find no device; a malformed emulator value ends at once.
#   device_connection.sh <Tonmira3> <x11shot> <snapshot folder>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" device-connection

ICON=16,13  # the middle of the title bar's connection icon
CONNECTED="#4CC38A"

icon_colour() {  # icon_colour <window> <snapshot name>
    e2e_shot "$1" "$2" "$ICON" | sed -n "s/^$ICON //p"
}

# Connect > Vantor with the mouse and the keys: the menu bar's first title, its first item
# (with the emulator, until it has been asked something).
choose_vantor() {
    e2e_connect_vantor "$1" ${TONMIRA_TEST_DEVICE:+"$LOG"} || fail "Connect > Vantor asked the device nothing"
}

# Starts the application and chooses Connect > Vantor; sets wid.
start_and_choose_vantor() {  # start_and_choose_vantor <what>
    e2e_start
    wid=$(e2e_window "^$TITLE\$") || fail "window not found $1"
    choose_vantor "$wid"
}

# A box with that title opens; it is photographed, Return closes it, and it goes.
expect_box() {  # expect_box <title regex> <snapshot name>
    e2e_window "$1" >/dev/null || fail "no box '$1'"
    e2e_shot root "$2" >/dev/null
    xdotool key Return
    e2e_until e2e_gone "$1"
    e2e_no_window "$1"
}

has_line() {  # has_line <file> <line>
    grep -qx "$2" "$1" 2>/dev/null
}

wait_for_line() {  # wait_for_line <file> <line>
    e2e_until has_line "$1" "$2"
}

# 1. A malformed value: one line on stderr, status 2, no window. (Ended at the deadline should it
# not end by itself: status 124.)
TONMIRA_TEST_DEVICE="model=9" e2e_bounded "$APP" >"$WORK/out.txt" 2>"$WORK/err.txt"
status=$?
[ "$status" -eq 2 ] || fail "a malformed TONMIRA_TEST_DEVICE ended with status $status, not 2"
[ "$(wc -l <"$WORK/err.txt")" -eq 1 ] || fail "stderr: $(cat "$WORK/err.txt")"
grep -q "^TONMIRA_TEST_DEVICE: model='9'" "$WORK/err.txt" || fail "stderr: $(cat "$WORK/err.txt")"
e2e_no_window "^$TITLE\$"

# 2. A Vantor on firmware 20.1 with 512 user cabs.
LOG="$WORK/device-log"
export TONMIRA_TEST_DEVICE="model=3,firmware=20.1,usercabs=512,log=$LOG"
e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window '$TITLE' not found"
[ "$(icon_colour "$wid" device-start)" != "$CONNECTED" ] || fail "connected before a device was chosen"
start_ms=$(e2e_ms)
choose_vantor "$wid"
# Looked at every twentieth of a second, for the time printed below.
shows_connected() { seen=$(icon_colour "$wid" device-connected); [ "$seen" = "$CONNECTED" ]; }
e2e_until_fast shows_connected || fail "the title bar does not show Connected! (icon $seen)"
echo "connected $(($(e2e_ms) - start_ms)) ms after the menu choice (upper bound, screenshots included)"
e2e_no_window '^Error$'

# Who are you, your version, your system information (then the editor's goodbye of the query),
# every cab name, and each scratchpad's: cabs 516 to 519, after the 4 factory and 512 user cabs
# (low seven bits first).
wait_for_line "$LOG/requests.log" "12 07 04" || fail "the scratchpad names were not read: $(cat "$LOG/requests.log")"
head -n 5 "$LOG/requests.log" | tr '\n' '|' | grep -qx "00|08|47|42|12 7F 7F|" \
    || fail "requests: $(head -n 5 "$LOG/requests.log" | tr '\n' '|')"
[ "$(grep -c '^00$' "$LOG/requests.log")" -eq 1 ] || fail "who-am-I asked more than once"
[ "$(grep -c '^08$' "$LOG/requests.log")" -eq 1 ] || fail "the version asked more than once"

# Closing the window releases the mute last and quits with status 0.
e2e_geometry "$wid"
xdotool mousemove --window "$wid" $((WIDTH - 18)) 13 click 1
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ "$(tail -n 1 "$LOG/requests.log")" = "3E 01" ] || fail "last request: $(tail -n 1 "$LOG/requests.log")"

# 3. Firmware 12: refused with the firmware box; after Return the device is not connected.
export TONMIRA_TEST_DEVICE="model=3,firmware=12.4,log=$LOG"
start_and_choose_vantor "with firmware 12"
expect_box '^Incompatible firmware$' device-old-firmware
wait_for_line "$LOG/requests.log" "42" || fail "the refused device was not disconnected"
[ "$(icon_colour "$wid" device-old-firmware-after)" != "$CONNECTED" ] || fail "connected with firmware 12"
grep -qx "3E 01" "$LOG/requests.log" || fail "the refused device's mute was not released"
kill -TERM "$APP_PID"
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS with firmware 12"
[ "$(tail -n 1 "$LOG/requests.log")" = "42" ] || fail "a request after the disconnect: $(tail -n 1 "$LOG/requests.log")"

# 4. Without the emulator the system's ports find no device: one "Error" box, and the
# application carries on.
unset TONMIRA_TEST_DEVICE
start_and_choose_vantor "without the emulator"
expect_box '^Error$' device-not-found
sleep 1.5 # no second attempt, no second box
e2e_no_window '^Error$'
kill -0 "$APP_PID" 2>/dev/null || fail "the application ended"
kill -TERM "$APP_PID"
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS without the emulator"
echo "device connection: passed"
