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
"$MAKE_FOLDER" "$IRS" "$GOLDEN" 5000 || fail "the IR folder could not be written"
printf '%s\n%s\n' "$IRS" "$IRS" >"$WORK/answers" # a second time for a press that is repeated
export TONMIRA_TEST_LAYOUT="$LAYOUT" TONMIRA_TEST_CHOOSER="$WORK/answers"
# 16 user cabs after the 4 factory cabs: scratchpads 1 to 4 are cabs 20 to 23.
export TONMIRA_TEST_DEVICE="model=3,usercabs=16,preset=Clean Room ,log=$LOG"

# The line of the layout for a component whose path ends in /<name>: "x y width height shown".
where() { grep -E "/$1\$" "$LAYOUT" 2>/dev/null | head -n 1 | cut -d' ' -f1-5; }
shown() { [ "$(where "$1" | cut -d' ' -f5)" = 1 ]; }
# All of them shown in one reading of the layout (it is rewritten in one step).
all_shown() {
    local seen name
    seen=$(cat "$LAYOUT" 2>/dev/null)
    for name in "$@"; do
        [ "$(grep -E "/$name\$" <<<"$seen" | head -n 1 | cut -d' ' -f5)" = 1 ] || return 1
    done
}
# What the layout says of the browser and the views, for a failure's message.
layout_now() { grep -E "BrowserBox( |/(browse|progressBar|cancel|autoAudition)$)|/(mixerButton|browserButton)$" "$LAYOUT" | cut -d' ' -f5- | tr '\n' '|'; }
requests() { tail -n "${1:-8}" "$LOG/requests.log" 2>/dev/null | tr '\n' '|'; }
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
entries_are() { [ "$(grep -cE '/cell[0-9]+$' "$LAYOUT" 2>/dev/null)" -eq "$1" ]; }
dumps_sent() { grep -c '^7A ' "$LOG/requests.log" 2>/dev/null; }
not_shown() { ! shown "$1"; }
# Presses the component again while what it should do has not happened: the first press can
# come before the application takes clicks there (a view fading in, a drag ending). A press is
# made again after 8 s, then after twice as long each time.
press_until() {  # press_until <name> <command...>
    e2e_retry 8 click "$1" -- "${@:2}"
}
# The colour of a component's top left corner, inside it.
corner_colour() {
    local x y
    read -r x y _ <<<"$(where "$1")"
    "$SHOT" root "$WORK/probe.png" "$((x + 3)),$((y + 3))" | cut -d' ' -f2
}
# Entries 1 and 2 selected and entry 3 not: the first two share the selection's colour.
first_two_selected() {
    local a b c x y w
    # The pointer off the entries, whose colour changes under it.
    read -r x y w _ <<<"$(where BrowserBox/scrollableList)"
    xdotool mousemove $((x + w - 10)) $((y + 10))
    sleep 0.1
    a=$(corner_colour cell1) b=$(corner_colour cell2) c=$(corner_colour cell3)
    [ -n "$a" ] && [ "$a" = "$b" ] && [ "$b" != "$c" ]
}
# The transfer that put the last dump in place ends with the device's last acknowledgement,
# a moment after the dump is stored; the list takes no clicks until then. Ended once the device
# has been sent nothing for a second by the clock (a busy machine can stretch a transfer to
# seconds).
transfer_ended() {
    local last=-1 now since=0
    while :; do
        now=$(wc -l <"$LOG/requests.log" 2>/dev/null || echo 0)
        [ "$now" = "$last" ] || { last=$now since=$(e2e_ms); }
        [ $(($(e2e_ms) - since)) -ge 1000 ] && return 0
        e2e_time_left || break
        sleep 0.1
    done
    fail "the device is still being sent messages: $(requests 4 | cut -c1-200)"
}
has_line() { grep -qE "$2" "$1" 2>/dev/null; }

# 1. Connect (Connect > Vantor) and open the browser.
e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window '$TITLE' not found"

e2e_until shown browserButton || fail "no layout of the main window"
e2e_connect_vantor "$wid" "$LOG" || fail "Connect > Vantor asked the device nothing"
# Connected once the scratchpads' names have been read (cab 23, the fourth).
e2e_until has_line "$LOG/requests.log" '^12 17 00$' || fail "not connected: $(cat "$LOG/requests.log" 2>/dev/null)"
press_until browserButton shown BrowserBox/browse || fail "the browser view did not open"
e2e_until shown BrowserBox/autoAudition || fail "no Auto-Audition button"
sleep 0.5 # the view's fade

# 2. Browse: the chooser answers with the folder; the bar runs while the archive is read. A quick
# search can end between two writings of the layout: its 14 entries show that it ran.
searching_or_found() { all_shown BrowserBox/progressBar BrowserBox/cancel || entries_are 14; }
press_until BrowserBox/browse searching_or_found \
    || fail "no progress bar with its Cancel button, and no entries: $(layout_now)"
e2e_shot "$wid" browser-searching >/dev/null
shown BrowserBox/progressBar || echo "note: the search ended before its screenshot was taken"
e2e_until not_shown BrowserBox/progressBar || fail "the search did not end"
e2e_until entries_are 14 || fail "$(grep -cE '/cell[0-9]+$' "$LAYOUT") entries, not 14"
shown BrowserBox/instructionsLabel || fail "the instructions did not come back"
e2e_shot "$wid" browser-found >/dev/null

# 3. A search, then Return on its one entry: scratchpad 1 holds the file's IR under its name.
# The search is typed again after 5 s, then after twice as long each time.
search_cab_7() {
    click BrowserBox/searchField
    sleep 0.5 # the field's editor opens
    xdotool key BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
    xdotool type --delay 20 "cAB 7"
    xdotool key Return
}
e2e_retry 5 search_cab_7 -- entries_are 1 || fail "the search shows $(grep -cE '/cell[0-9]+$' "$LAYOUT") entries, not 1"
sent=$(dumps_sent)
more_dumps() { [ "$(dumps_sent)" -gt "$sent" ]; }
# Pressed again only when no transfer started (a second one would still run at step 4): the
# press is given 5 s, then twice as long each time.
return_on_first() { click cell1; xdotool key Return; }
e2e_retry 5 return_on_first -- more_dumps
e2e_until has_line "$LOG/stored.log" '^scratchpad-1 Cab 7\.wav$' || fail "scratchpad 1: $(cat "$LOG/stored.log" 2>/dev/null)"
transfer_ended

# 4. Auto-Audition on: the preset is read and the EZ setup opens.
preset_read() { has_line "$LOG/requests.log" '^0F$'; }
# A press that did not take is repeated once the one before has had time to act: 5 s, then
# twice as long each time.
e2e_retry 5 click BrowserBox/autoAudition -- preset_read
e2e_until shown CabEasySetupDialog/btnOK || fail "the EZ setup did not open; requests: $(requests 4 | cut -c1-200)"
sleep 0.3
e2e_shot "$wid" browser-easy-setup >/dev/null
# The row's menu opens below its button (the colour there changes); its second item.
read -r bx by bw bh _ <<<"$(where CabEasySetupDialog/btnScratchpad1)"
below="$((bx + 4)),$((by + bh + 12))"
probe_below() { "$SHOT" root "$WORK/probe.png" "$below" | cut -d' ' -f2; }
closed_colour=$(probe_below)
menu_open() { [ "$(probe_below)" != "$closed_colour" ]; }
menu_closed() { ! menu_open; }
# The keys are given 8 s to close the menu, then twice as long each time; keys that came before
# the menu took them leave it open: it is closed and opened again.
second_item() {
    press_until CabEasySetupDialog/btnScratchpad1 menu_open || fail "the scratchpad menu did not open"
    sleep 0.2
    xdotool key Down Down Return
}
e2e_retry --missed 'xdotool key Escape; e2e_until menu_closed' 8 second_item -- menu_closed || fail "the scratchpad menu stayed open"
press_until CabEasySetupDialog/btnOK not_shown CabEasySetupDialog/btnOK || fail "the EZ setup stayed open"
# Cab 1's cab (parameter 0 of effect 108) := 21, scratchpad 2 after the 20 cabs listed.
e2e_until has_line "$LOG/requests.log" '^02 6C 00 00 00 15 ' \
    || fail "Cab 1 was not pointed at scratchpad 2: $(tail -n 5 "$LOG/requests.log")"

# 5. Down, with the whole list shown again: the first entry is auditioned.
press_until BrowserBox/clearSearch entries_are 14 || fail "the search was not cleared"
sent=$(dumps_sent)
# Down again after 10 s without a dump, then after twice as long each time.
e2e_retry 10 xdotool key Down -- more_dumps || fail "no dump sent after Down"
e2e_until has_line "$LOG/stored.log" '^scratchpad-1 Cab 1\.wav$' || fail "scratchpad 1: $(cat "$LOG/stored.log")"
transfer_ended

# 6. Two entries dragged onto slot 1 fill slots 1 and 2 (with the default output format, a
# loaded slot shows the Quelvar mark).
click BrowserBox/autoAudition
# Clicked again after a second without the selection, then after twice as long each time.
select_first_two() { click cell1; click cell2 shift; sleep 0.2; }
e2e_retry 1 select_first_two -- first_two_selected || fail "entries 1 and 2 could not be selected"
read -r fx fy <<<"$(centre cell2)"
read -r tx ty <<<"$(centre slot1/IRName)"
# Dragged again after 8 s without slot 2 filled, then after twice as long each time.
drag_to_slot1() {
    local step
    xdotool mousemove "$fx" "$fy" mousedown 1
    for step in 1 2 3 4 5 6 7 8; do
        xdotool mousemove $((fx + (tx - fx) * step / 8)) $((fy + (ty - fy) * step / 8))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
}
e2e_retry 8 drag_to_slot1 -- shown slot2/QuelvarIcon || fail "slot 2 was not filled by the drag: $(layout_now)"
press_until mixerButton not_shown BrowserBox || fail "the mixer view did not come back: $(layout_now)"
e2e_until not_shown 'MixerBox/slider2/enableStateOverlay' || fail "slot 2 was not filled"
not_shown 'MixerBox/slider1/enableStateOverlay' || fail "slot 1 was not filled"
shown 'MixerBox/slider3/enableStateOverlay' || fail "slot 3 was filled"
sleep 0.5 # the drag image's fade
e2e_shot "$wid" browser-dragged >/dev/null
e2e_no_window '^Error$'
kill -0 "$APP_PID" 2>/dev/null || fail "the application ended"
echo "browser: passed"
