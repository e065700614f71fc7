#!/usr/bin/env bash
# A whole IR capture with the real application against the device emulator
# (TONMIRA_TEST_DEVICE): Ctrl+I opens "IR Capture"; the device label connects a Vantor; Quelvar
# and Mic + DI are chosen and a name typed; TEST, then CAPTURE while the device answers busy for
# a while (the overlay, then the plot with "NOT SAVED"); SAVE AS FILE writes the .syx and the .ir;
# SEND TO USER CAB stores the capture in slot 7 under the name typed; a second capture loses the
# device (SIGUSR1) and says so once.
#   ir_capture.sh <Tonmira3> <x11shot> <snapshot folder> <syx_inspect>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" ir-capture
INSPECT=$4

LOG="$WORK/device-log"
LAYOUT="$WORK/layout.txt"
CHOOSER="$WORK/chooser.txt"
OUT="$WORK/out"
mkdir -p "$OUT"
: >"$CHOOSER"
# The capture the device makes (SIGUSR1 unplugs the emulated device).
FIXTURE="$WORK/fixture.syx"
python3 "$(dirname "$0")/capture_fixture.py" "$FIXTURE" || fail "no fixture"
"$INSPECT" "$FIXTURE" >"$WORK/fixture.txt" || fail "the fixture is no device IR dump"
export TONMIRA_TEST_DEVICE="model=3,firmware=20,usercabs=100,capture=$FIXTURE,capturebusy=150,log=$LOG"
export TONMIRA_TEST_LAYOUT="$LAYOUT"
export TONMIRA_TEST_CHOOSER="$CHOOSER"

has_line() {  # has_line <file> <line regex>
    grep -qE "$2" "$1" 2>/dev/null
}

wait_for_line() {  # wait_for_line <file> <line regex>
    e2e_until has_line "$1" "$2"
}

# Whether the layout shows the component of the capture window.
in_layout() {  # in_layout <path below the window title>
    tr -d "\r" 2>/dev/null <"$LAYOUT" | grep -qE " 1 IR Capture/$1\$"
}

# The centre of a shown component of the capture window, in screen coordinates.
centre() {  # centre <path below the window title>
    local line
    e2e_until in_layout "$1"
    line=$(tr -d "\r" 2>/dev/null <"$LAYOUT" | grep -E " 1 IR Capture/$1\$" | tail -n 1)
    [ -n "$line" ] || fail "no '$1' in the layout"
    echo "$line" | awk '{ printf "%d %d", $1 + $3 / 2, $2 + $4 / 2 }'
}

click() {  # click <component path>
    local xy
    # centre runs in a subshell: its failure is printed here, and the script ends.
    xy=$(centre "$1") || { echo "$xy"; exit 1; }
    # shellcheck disable=SC2086
    xdotool mousemove $xy click 1
    sleep 0.3
}

# Clicks until the device is sent the request: a control opens only once the device has
# finished what it was doing, which a busy machine may not have done by the first click. The
# click is made again after 3 s, then 6, 12... until the deadline.
click_until() {  # click_until <component path> <request regex>
    e2e_retry 3 click "$1" -- has_line "$LOG/requests.log" "$2"
}

# Opens a drop-down's menu and chooses with the keys, until the device is sent the request (made
# again after 3 s, then 6, 12...).
choose_until() {  # choose_until <label path> <request regex> <keys...>
    local label=$1 line=$2
    shift 2
    e2e_retry 3 click_and_press "$label" "$@" -- has_line "$LOG/requests.log" "$line"
}
click_and_press() {  # click_and_press <component path> <keys...>
    click "$1"
    sleep 0.3
    xdotool key "${@:2}"
}

e2e_start
main=$(e2e_window "^$TITLE\$") || fail "window '$TITLE' not found"

# 1. Ctrl+I opens the dialog (the key goes to the window once it has the focus: a click on the
# title gives it). Made again after 3 s, then 6, 12...
wid=""
capture_window() { wid=$(xdotool search --onlyvisible --name "^IR Capture\$" 2>/dev/null | head -n 1); [ -n "$wid" ]; }
ctrl_i_in_main() {
    xdotool mousemove --window "$main" 600 12 click 1
    sleep 0.3
    xdotool key ctrl+i
}
e2e_retry 3 ctrl_i_in_main -- capture_window || fail "Ctrl+I opened no 'IR Capture' window"

# 2. The device label's menu: Vantor. Connected once the cab names have been read.
choose_until deviceSelectLabel "^00$" Down Return || fail "the device menu connected nothing"
wait_for_line "$LOG/requests.log" "^12 6B 00$" || fail "the Vantor was not connected: $(cat "$LOG/requests.log")"
sleep 0.3
e2e_shot "$wid" ir-capture-connected >/dev/null

# 3. Quelvar, then Mic + DI: the device is told mode 0 with method 16.
choose_until IRCaptureModeLabel "^40 07 00$" Down Return || fail "the mode was not sent"
choose_until IRCaptureMethodSelectLabel "^40 07 10$" Down Down Return || fail "Mic + DI was not sent"
click capturedIRNameLabel
xdotool type --delay 30 "E2E Cap"
xdotool key Return
sleep 0.3
e2e_shot "$wid" ir-capture-named >/dev/null

# 4. TEST, then CAPTURE: the overlay while the device is busy, then the plot and "NOT SAVED".
click_until test "^40 01 00$" || fail "TEST sent nothing"
click_until capture "^40 02 00$" || fail "the capture did not start"
wait_for_line "$LOG/requests.log" "^40 06 00$" || fail "the device was not asked whether it has finished"
e2e_shot "$wid" ir-capture-overlay >/dev/null
tr -d "\r" 2>/dev/null <"$LAYOUT" | grep -qE " 1 IR Capture/irCaptureOverlay$" || fail "no overlay during the capture"
wait_for_line "$LOG/requests.log" "^40 05 00$" || fail "the capture did not end"
e2e_until in_layout unsavedIRLabel
tr -d "\r" 2>/dev/null <"$LAYOUT" | grep -qE " 1 IR Capture/unsavedIRLabel$" || fail "no NOT SAVED after the capture"
sleep 0.3
e2e_shot "$wid" ir-capture-plot >/dev/null

# 5. SAVE AS FILE: two files, the .syx the fixture's.
echo "$OUT/Capture One.syx" >>"$CHOOSER"
click_until saveAsFile "^40 04 00$" || fail "SAVE AS FILE asked the device for nothing"
both_written() { [ -f "$OUT/Capture One.syx" ] && [ -f "$OUT/Capture One.ir" ]; }
e2e_until both_written
[ -f "$OUT/Capture One.syx" ] || fail "no .syx written"
[ -f "$OUT/Capture One.ir" ] || fail "no .ir written"
[ "$(ls "$OUT" | wc -l)" -eq 2 ] || fail "files: $(ls "$OUT")"
"$INSPECT" "$OUT/Capture One.syx" >"$WORK/inspect.txt" || fail "syx_inspect refused the file"
grep -qx "name E2E Fixture" "$WORK/inspect.txt" || fail "$(head -n 4 "$WORK/inspect.txt")"
# The words of the capture are the fixture's.
cmp -s <(sed -n '/^words$/,$p' "$WORK/inspect.txt") <(sed -n '/^words$/,$p' "$WORK/fixture.txt") \
    || fail "the saved words are not the fixture's"
sleep 0.3
e2e_shot "$wid" ir-capture-saved >/dev/null

# 6. SEND TO USER CAB, slot 7: the device stores the capture in user cab 7 (slot 6 from 0). (The
# bubble of the save goes first: a click would only close it.)
sleep 2.2
box=""
slot_box() { box=$(xdotool search --onlyvisible --name "^Tonmira 3\$" 2>/dev/null | head -n 1); [ -n "$box" ]; }
e2e_retry 3 click sendToUserCab -- slot_box || fail "no slot box"
xy=$(tr -d "\r" 2>/dev/null <"$LAYOUT" | grep -E " 1 Tonmira 3/CabSlotSelectComponent/spinControl\$" | tail -n 1 | awk '{ printf "%d %d", $1 + 20, $2 + $4 / 2 }')
[ -n "$xy" ] || fail "no slot field in the layout: $(grep "Tonmira 3/" "$LAYOUT" | grep -v Orvane)"
# shellcheck disable=SC2086
xdotool mousemove $xy click 1
sleep 0.3
xdotool key ctrl+a BackSpace 7
sleep 0.2
e2e_shot "$box" ir-capture-slot-box >/dev/null
xy=$(tr -d "\r" 2>/dev/null <"$LAYOUT" | grep -E " 1 Tonmira 3/CabSlotSelectComponent/SendButton\$" | tail -n 1 | awk '{ printf "%d %d", $1 + $3 / 2, $2 + $4 / 2 }')
# shellcheck disable=SC2086
xdotool mousemove $xy click 1
e2e_until test -f "$LOG/usercab-007.syx"
[ -f "$LOG/usercab-007.syx" ] || fail "the capture was not stored in user cab 7: $(ls "$LOG")"
grep -qx "40 03 00" "$LOG/requests.log" || fail "no save to user cab requested"
# Stored under the name typed in the window, as the device stores it; the words are the capture's.
"$INSPECT" "$LOG/usercab-007.syx" >"$WORK/stored.txt" || fail "syx_inspect refused the stored capture"
grep -qx "name E2E Cap" "$WORK/stored.txt" || fail "the stored capture: $(head -n 4 "$WORK/stored.txt")"
grep -qx "usercab-007 E2E Cap" "$LOG/stored.log" || fail "stored.log: $(cat "$LOG/stored.log")"
cmp -s <(sed -n '/^words$/,$p' "$WORK/stored.txt" | sed -n '3,$p') <(sed -n '/^words$/,$p' "$WORK/fixture.txt" | sed -n '3,$p') \
    || fail "the stored words are not the fixture's"
sleep 0.3
e2e_shot "$wid" ir-capture-sent >/dev/null
e2e_no_window '^Error$'

# 7. A second capture, and the device goes: one alert. The click is made again after half a
# second, then one, two...
second_capture() { [ "$(grep -c "^40 02 00$" "$LOG/requests.log")" -ge 2 ]; }
e2e_retry 0.5 click capture -- second_capture || fail "the second capture did not start"
kill -USR1 "$APP_PID"
e2e_window '^Error$' >/dev/null || fail "no alert after the device went"
sleep 1.5
[ "$(xdotool search --name '^Error$' 2>/dev/null | wc -l)" -eq 1 ] || fail "more than one alert"
e2e_shot root ir-capture-lost >/dev/null
xdotool key Return
sleep 0.5
e2e_no_window '^Error$'

kill -TERM "$APP_PID"
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
echo "ir capture: passed"
