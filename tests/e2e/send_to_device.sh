#!/usr/bin/env bash
# Sending the mix to the device emulator (TONMIRA_TEST_DEVICE) from the real application: two
# WAVs dropped from another program over XDND, the mix named "E2E Mix" and sent to user cab U005
# through the cab list, the progress bar part-way through a transfer whose replies come 30 ms
# late, "Transfer complete!" and the EDITED LED dark at the end; the dump the device stored
# carries the words and the name of a "Save Mix to File" of the same mix (both read with
# syx_inspect). Then, with the device failing message 30 of the first dump, a send to Scratch Pad 2
# brings one "Error" box, no bubble, and the LED stays lit.
#   send_to_device.sh <Tonmira3> <x11shot> <snapshot folder> <xdnd_drag> <syx_inspect>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" send-to-device
DRAG=$4 INSPECT=$5

# Places in the window (the 26-pixel title bar included; the content is 1026 x 648).
SLOT1=140,146            # slot 1's name
MIX_NAME=829,146             # the mix's name, in the Mix Output panel
LED=945,112              # the EDITED LED
SEND_SCRATCHPAD=815,570  # "Send Mix to Scratchpad"; at 670 the button without its text
SEND_USER_CAB=815,602    # "Send Mix to User Cab..."
USER_CAB_FILL=670,602
SCRATCHPAD_FILL=670,570
ENABLED="#272C32"         # the plain button's fill while enabled
ENABLED_PRIMARY="#4AA8FF" # the accented one's
SAVE_FILE=815,642        # "Save Mix to File"
SCRATCHPAD_LABEL=772,538 # "Scratch Pad 1", opens the scratchpad menu
SHEET=500,400            # the cab list's light sheet, right of the user cabs
U005=205,181             # U005: the fifth row of the list's first column
BAR_10=322,70            # the progress bar (288..624 at y 62..78) at 10 % and at 90 %
BAR_90=590,70
BAR_FILL="#4AA8FF"
BUBBLE="#4CC38A"
LED_LIT="#F2B33D"
LED_DARK="#272C32"

# Clicks at a place of the window.
click_at() {  # click_at <x,y> [repeat]
    xdotool mousemove --window "$wid" "${1%,*}" "${1#*,}" click --repeat "${2:-1}" --delay 80 1
}

# The colour at a place of the window.
colour_at() {  # colour_at <x,y> <snapshot name>
    e2e_shot "$wid" "$2" "$1" | sed -n "s/^$1 //p"
}

# Whether the place shows the colour (or, with "!", any other); what it shows in "seen".
colour_is() {  # colour_is <x,y> [!]<#RRGGBB> <snapshot name>
    local want=$2
    seen=$(colour_at "$1" "$3")
    if [ "${want#!}" != "$want" ]; then [ "$seen" != "${want#!}" ]
    else [ "$seen" = "$want" ]; fi
}

# Waits until the place shows the colour (or, with "!", any other); prints what it shows else.
wait_colour() {  # wait_colour <x,y> [!]<#RRGGBB> <snapshot name>
    local seen=""
    e2e_until colour_is "$@" && return 0
    echo "$seen"
    return 1
}

# A mono 16-bit WAV at 48 kHz of 2048 samples of noise.
make_wav() {  # make_wav <file>
    local bytes=4096
    le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
    {
        printf "RIFF$(le32 $((36 + bytes)))WAVEfmt $(le32 16)\\x01\\x00\\x01\\x00$(le32 48000)$(le32 96000)\\x02\\x00\\x10\\x00data$(le32 $bytes)"
        head -c "$bytes" /dev/urandom
    } >"$1"
}

# Connect > Vantor: the menu bar's first title, its first item; the title bar's icon turns green.
connect_vantor() {
    e2e_connect_vantor "$wid" "$LOG" || fail "Connect > Vantor asked the device nothing"
    wait_colour 16,13 "#4CC38A" "$1" >/dev/null || fail "the device did not connect"
}

# Ends the application (quitting is tested on its own; here the session's question would come).
end_application() {
    kill -KILL "$APP_PID"
    wait "$APP_PID" 2>/dev/null
}

file_written() { [ -s "$1" ]; }
wait_for_file() {  # wait_for_file <file>
    e2e_until file_written "$1"
}

one="$WORK/cab one.wav" two="$WORK/cab two.wav"
make_wav "$one"
make_wav "$two"
CHOOSER="$WORK/chooser.txt"
: >"$CHOOSER"
export TONMIRA_TEST_CHOOSER="$CHOOSER"

# 1. A Vantor with 100 user cabs whose every reply comes 30 ms late.
LOG="$WORK/device"
export TONMIRA_TEST_DEVICE="model=3,firmware=20.1,usercabs=100,late=30,log=$LOG"
e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window '$TITLE' not found"
e2e_geometry "$wid"
connect_vantor send-connected

# 2. The two WAVs dropped on slot 1 from another program; the drop is tried again until the
# mix can be sent, waiting 3 s for it, then twice as long each time.
e2e_retry 3 e2e_drop "$DRAG" $((X + ${SLOT1%,*})) $((Y + ${SLOT1#*,})) - "$one" "$two" \
    -- colour_is "$USER_CAB_FILL" "$ENABLED" "send-dropped"
e2e_shot "$wid" send-loaded >/dev/null
seen=$(colour_at "$LED" send-led-lit)
[ "$seen" = "$LED_LIT" ] || fail "the EDITED LED is not lit after loading ($seen)"

# The mix is named "E2E Mix": a click opens the name's editor with its text selected.
click_at "$MIX_NAME"
sleep 0.3
xdotool type --delay 30 "E2E Mix"
xdotool key Return
sleep 0.3

# 3. Send Mix to User Cab: the cab names are read and listed; U005 is double-clicked after
# 600 ms (the list ignores clicks in its first 500 ms).
seen=$(wait_colour "$USER_CAB_FILL" "$ENABLED" send-ready) || fail "Send Mix to User Cab stays off ($seen)"
click_at "$SEND_USER_CAB"
seen=$(wait_colour "$SHEET" "#E6EAEE" send-cab-list) || fail "the cab list did not open (sheet $seen)"
sleep 0.6
click_at "$U005" 2

# 4. Part-way through the transfer the bar is between 10 % and 90 % full. Looked for until the
# bubble at the button shows, in the same screenshot: the transfer is over then.
part_way=""
bar_part_way() {
    echo "$probes" | grep -q "^$BAR_10 $BAR_FILL\$" && ! echo "$probes" | grep -q "^$BAR_90 $BAR_FILL\$"
}
part_way_or_over() {
    probes=$(e2e_shot "$wid" send-part-way "$BAR_10" "$BAR_90" 760,556 870,556 760,566 870,566)
    bar_part_way || echo "$probes" | grep -q " $BUBBLE\$"
}
e2e_until_fast part_way_or_over
bar_part_way && part_way=1
[ -n "$part_way" ] || fail "no screenshot showed the bar part-way: $probes"

# 5. "Transfer complete!" in the bubble at the button, and the LED dark.
bubble=""
bubble_shown() {
    probes=$(e2e_shot "$wid" send-complete 760,556 870,556 760,566 870,566)
    echo "$probes" | grep -q " $BUBBLE\$"
}
e2e_until_fast bubble_shown && bubble=1
[ -n "$bubble" ] || fail "no bubble: $probes"
seen=$(colour_at "$LED" send-led-dark)
[ "$seen" = "$LED_DARK" ] || fail "the EDITED LED is not dark ($seen)"
wait_for_file "$LOG/usercab-005.syx" || fail "the device stored nothing in U005: $(ls "$LOG")"
e2e_no_window '^Error$'

# The same mix saved to a file: the same words and name as the device's dump.
echo "$WORK/saved mix.syx" >"$CHOOSER"
sleep 2.2 # the bubble has gone
click_at "$SAVE_FILE"
wait_for_file "$WORK/saved mix.ir" || fail "Save Mix to File wrote no .ir"
device=$("$INSPECT" "$LOG/usercab-005.syx") || fail "the stored dump: $device"
saved=$("$INSPECT" "$WORK/saved mix.syx") || fail "the saved file: $saved"
echo "$device" | grep -qx "name E2E Mix" || fail "the device's dump: $device"
echo "$device" | grep -qx "cab 4" || fail "the device's dump: $device"
[ "$(echo "$device" | grep -v '^cab ')" = "$(echo "$saved" | grep -v '^cab ')" ] \
    || fail "the device holds $device, the file $saved"
end_application

# 6. The device fails message 30 of the first dump: a send to Scratch Pad 2 brings one "Error" box
# and no bubble; the LED stays lit. The WAV comes from slot 1's chooser (Ctrl+1).
LOG="$WORK/device-failing"
export TONMIRA_TEST_DEVICE="model=3,firmware=20.1,usercabs=100,fault=status@30,log=$LOG"
echo "$one" >"$CHOOSER"
e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window '$TITLE' not found on the second start"
connect_vantor send-failing-connected
xdotool key --window "$wid" ctrl+1
seen=$(wait_colour "$SCRATCHPAD_FILL" "$ENABLED_PRIMARY" send-failing-ready) || fail "Send Mix to Scratchpad stays off ($seen)"
click_at "$SCRATCHPAD_LABEL"
sleep 0.3
xdotool key Down Down Return
sleep 0.3
click_at "$SEND_SCRATCHPAD"
e2e_window '^Error$' >/dev/null || fail "no Error box"
e2e_shot root send-failed >/dev/null
probes=$(e2e_shot "$wid" send-failed-panel 760,524 870,524 760,534 870,534 "$LED")
echo "$probes" | grep -q " $BUBBLE\$" && fail "a bubble after a failed transfer"
echo "$probes" | grep -q "^$LED $LED_LIT\$" || fail "the EDITED LED went dark: $probes"
[ "$(xdotool search --name '^Error$' | wc -l)" -eq 1 ] || fail "more than one Error box"
xdotool key Return
[ ! -e "$LOG/scratchpad-2.syx" ] || fail "the failed dump was stored"
# The dump went to scratchpad 2: cab 101, after the 100 user cabs (one byte on a Vantor).
grep -q '^7A 65 00 10$' "$LOG/requests.log" || fail "no dump was started for scratchpad 2: $(grep '^7A' "$LOG/requests.log")"
end_application
echo "send to device: passed"
