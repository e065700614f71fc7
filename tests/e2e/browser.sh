#!/usr/bin/env bash
# The IR browser against the device emulator (TONMIRA_TEST_DEVICE, a Vantor): connect and open
# the browser; search a folder of 12 WAVs, a good and a broken dump, a valid and a foreign .ir
# and a subfolder of broken dumps (photographed while the bar runs), 14 entries; a search and
# Return audition one file on scratchpad 1; Auto-Audition reads the preset and opens the EZ setup
# (photographed), whose OK points Cab 1 at scratchpad 2; the Down key auditions the next entry;
# two entries dragged onto slot 1 fill slots 1 and 2.
#   browser.sh <Tonmira3> <x11shot> <snapshot folder> <browser_folder> <a valid .ir file>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" browser
MAKE_FOLDER=$4 GOLDEN=$5

LAYOUT="$WORK/layout.txt"
LOG="$WORK/device-log"
IRS="$WORK/IR folder"
"$MAKE_FOLDER" "$IRS" "$GOLDEN" 1500 || fail "the IR folder could not be written"
echo "$IRS" >"$WORK/answers"
export TONMIRA_TEST_LAYOUT="$LAYOUT" TONMIRA_TEST_CHOOSER="$WORK/answers"
# 16 user cabs after the 4 factory cabs: scratchpads 1 to 4 are cabs 20 to 23.
export TONMIRA_TEST_DEVICE="model=3,usercabs=16,preset=Clean Room ,log=$LOG"

# The line of the layout for a component whose path ends in /<name>: "x y width height shown".
where() { grep -E "/$1\$" "$LAYOUT" 2>/dev/null | head -n 1 | cut -d' ' -f1-5; }
shown() { [ "$(where "$1" | cut -d' ' -f5)" = 1 ]; }
centre() {  # centre <name>: "x y" on the screen
    local x y w h
    read -r x y w h _ <<<"$(where "$1")"
    [ -n "${h:-}" ] || fail "no component $1 in the layout"
    echo "$((x + w / 2)) $((y + h / 2))"
}
click() {  # click <name> [modifier]
    local at
    at=$(centre "$1")
    if [ -n "${2:-}" ]; then
        xdotool keydown "$2" mousemove $at click 1 keyup "$2"
    else
        xdotool mousemove $at click 1
    fi
}
until_true() {  # until_true <tenths> <command...>
    local tenths=$1 _
    shift
    for _ in $(seq 1 "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
entries_are() { [ "$(grep -cE '/cell[0-9]+$' "$LAYOUT" 2>/dev/null)" -eq "$1" ]; }
dumps_sent() { grep -c '^7A ' "$LOG/requests.log" 2>/dev/null; }
dumps_are() { [ "$(dumps_sent)" -eq "$1" ]; }
not_shown() { ! shown "$1"; }
has_line() { grep -qE "$2" "$1" 2>/dev/null; }

# 1. Connect (Connect > Vantor) and open the browser.
e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window '$TITLE' not found"

until_true 50 shown browserButton || fail "no layout of the main window"
xdotool mousemove --window "$wid" 44 38 click 1
sleep 0.3
xdotool key Down Return
# Connected once the scratchpads' names have been read (cab 23, the fourth).
until_true 100 has_line "$LOG/requests.log" '^12 17 00$' || fail "not connected: $(cat "$LOG/requests.log" 2>/dev/null)"
click browserButton
until_true 50 shown BrowserBox/browse || fail "the browser view did not open"
until_true 50 shown BrowserBox/autoAudition || fail "no Auto-Audition button"

# 2. Browse: the chooser answers with the folder; the bar runs while the archive is read.
click BrowserBox/browse
until_true 50 shown BrowserBox/progressBar || fail "no progress bar"
e2e_shot "$wid" browser-searching >/dev/null
shown BrowserBox/cancel || fail "no Cancel button beside the bar"
until_true 300 not_shown BrowserBox/progressBar || fail "the search did not end"
until_true 20 entries_are 14 || fail "$(grep -cE '/cell[0-9]+$' "$LAYOUT") entries, not 14"
shown BrowserBox/instructionsLabel || fail "the instructions did not come back"
e2e_shot "$wid" browser-found >/dev/null

# 3. A search, then Return on its one entry: scratchpad 1 holds the file's IR under its name.
click BrowserBox/searchField
sleep 0.2
xdotool type --delay 20 "cAB 7"
xdotool key Return
until_true 20 entries_are 1 || fail "the search shows $(grep -cE '/cell[0-9]+$' "$LAYOUT") entries, not 1"
click cell1
xdotool key Return
until_true 100 has_line "$LOG/stored.log" '^scratchpad-1 Cab 7\.wav$' || fail "scratchpad 1: $(cat "$LOG/stored.log" 2>/dev/null)"
dumps_are 1 || fail "$(dumps_sent) dumps sent, not 1"

# 4. Auto-Audition on: the preset is read and the EZ setup opens.
click BrowserBox/autoAudition
until_true 100 shown CabEasySetupDialog/btnOK || fail "the EZ setup did not open"
sleep 0.3
e2e_shot "$wid" browser-easy-setup >/dev/null
click CabEasySetupDialog/btnScratchpad1
sleep 0.4
xdotool key Down Down Return
sleep 0.3
click CabEasySetupDialog/btnOK
until_true 30 not_shown CabEasySetupDialog/btnOK || fail "the EZ setup stayed open"
# Cab 1's cab (parameter 0 of effect 108) := 21, scratchpad 2 after the 20 cabs listed.
until_true 100 has_line "$LOG/requests.log" '^02 6C 00 00 00 15 ' \
    || fail "Cab 1 was not pointed at scratchpad 2: $(tail -n 5 "$LOG/requests.log")"

# 5. Down, with the whole list shown again: the first entry is auditioned.
click BrowserBox/clearSearch
until_true 20 entries_are 14 || fail "the search was not cleared"
xdotool key Down
until_true 100 dumps_are 2 || fail "$(dumps_sent) dumps sent after Down, not 2"
until_true 100 has_line "$LOG/stored.log" '^scratchpad-1 Cab 1\.wav$' || fail "scratchpad 1: $(cat "$LOG/stored.log")"

# 6. Two entries dragged onto slot 1 fill slots 1 and 2.
click BrowserBox/autoAudition
click cell1
click cell2 shift
read -r fx fy <<<"$(centre cell2)"
read -r tx ty <<<"$(centre slot1/IRName)"
xdotool mousemove "$fx" "$fy" mousedown 1
for step in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $((fx + (tx - fx) * step / 8)) $((fy + (ty - fy) * step / 8))
    sleep 0.05
done
sleep 0.2
xdotool mouseup 1
click mixerButton
until_true 50 not_shown BrowserBox || fail "the mixer view did not come back"
until_true 50 not_shown 'MixerBox/slider2/enableStateOverlay' || fail "slot 2 was not filled"
not_shown 'MixerBox/slider1/enableStateOverlay' || fail "slot 1 was not filled"
shown 'MixerBox/slider3/enableStateOverlay' || fail "slot 3 was filled"
sleep 0.5 # the drag image's fade
e2e_shot "$wid" browser-dragged >/dev/null
e2e_no_window '^Error$'
kill -0 "$APP_PID" 2>/dev/null || fail "the application ended"
echo "browser: passed"
