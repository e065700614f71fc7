#!/usr/bin/env bash
# IR slots and mixer strips in the running application, connected through the Connect menu to
# the device emulator (a Vantor, firmware 20, 100 user cabs): WAV files dropped from another
# program over XDND onto the first slot, the import report that names the file it cannot take and asks
# Left or Right for the stereo one, the slots and strips that come on, mixer settings made with
# the mouse, a slot filled through its hot key and the chooser, and the session saved with
# Ctrl+S holding what the user set.
#   slots_mixer.sh <Tonmira3> <x11shot> <snapshot folder> <xdnd_drag> <syx_inspect>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" slots-mixer
DRAG=$4 INSPECT=$5
LAYOUT="$WORK/layout"
CHOOSER="$WORK/chooser"
: >"$CHOOSER"

# A 16-bit PCM WAV at 48 kHz: a decaying burst, each channel its own.
make_wav() {  # make_wav <file> <channels> <frames>
    local file=$1 ch=$2 frames=$3 i c v bytes data="" size=$(($2 * $3 * 2))
    le32() { printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) $((($1 >> 24) & 255)); }
    le16() { printf '\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)); }
    for ((i = 0; i < frames; i++)); do
        for ((c = 0; c < ch; c++)); do
            v=$(((((i * 7919 + c * 104729 + 13) % 4001) - 2000) * (frames - i) / frames))
            [ "$i" -eq 0 ] && v=$((24000 - c * 3000))
            printf -v bytes '\\x%02x\\x%02x' $((v & 255)) $(((v >> 8) & 255))
            data+=$bytes
        done
    done
    {
        printf 'RIFF'; printf "$(le32 $((36 + size)))"; printf 'WAVEfmt '
        printf "$(le32 16)$(le16 1)$(le16 "$ch")$(le32 48000)$(le32 $((48000 * ch * 2)))$(le16 $((ch * 2)))$(le16 16)"
        printf 'data'; printf "$(le32 "$size")"; printf "$data"
    } >"$file"
}

# The layout file's lines (ended by CR LF).
layout() { tr -d '\r' <"$LAYOUT"; }
layout_written() { [ -s "$LAYOUT" ]; }
# The component's layout line, shown (1) or hidden (0), in "line".
layout_line() {  # layout_line <path suffix> <0|1>
    line=$(layout | grep -E " $2 [^ ].*/$1\$" | head -n 1)
    [ -n "$line" ]
}

# The centre of a named component (a path that ends with the name) in screen coordinates.
centre() {  # centre <path suffix>: sets CX, CY
    local line=""
    e2e_until layout_line "$1" 1 || fail "no component '$1' shown in the layout"
    read -r lx ly lw lh _ <<<"$line"
    CX=$((lx + lw / 2)) CY=$((ly + lh / 2))
}

# A click on the centre found last, half a second after the step before.
click_centre_after_a_pause() {
    sleep 0.5
    e2e_bounded xdotool mousemove --sync "$CX" "$CY" click 1
}

# The colour of one screen point.
colour_at() { e2e_colour_at "$@"; }

# Waits until the component's layout line says it is shown or hidden.
wait_shown() {  # wait_shown <path suffix> <0|1>
    local line
    e2e_until layout_line "$1" "$2" && return 0
    e2e_shot "$wid" slots-failed >/dev/null
    fail "'$1' is not in the state $2"
}

# Drags the files from the helper's window onto a point of an IR slot's drop area and drops them
# there once the slot outlines its drop area.
drop_files() {  # drop_files <slot 1..8> <x> <y> <file...>
    local x=$2 y=$3
    centre "slot$1"
    shift 3
    e2e_drop "$DRAG" "$x" "$y" "[ \"\$(e2e_colour_at $((lx + 1)) $((ly + 20)))\" = '#4AA8FF' ]" "$@"
}

# Answers the next chooser with the line and presses the keys; the application takes the line.
chooser_taken() { [ ! -s "$CHOOSER" ]; }
choose() {  # choose <line> <keys>
    echo "$1" >"$CHOOSER"
    e2e_bounded xdotool windowfocus --sync "$wid" key "$2"
    e2e_until chooser_taken || fail "$2 asked no chooser"
}

# A click on the OK button of the import report (its bottom middle).
click_ok() {  # click_ok <window>
    e2e_geometry "$1"
    e2e_bounded xdotool mousemove --sync $((X + WIDTH / 2)) $((Y + HEIGHT - 30)) click 1
}

# Closes an import report with a click on its OK button.
close_report() {  # close_report <window>
    # A pop-up menu of the report still closing takes the first click.
    e2e_until e2e_closed '^menu$' || fail "a menu stays open over the import report"
    # A click lost on a busy machine is made again, waiting twice as long each time.
    e2e_retry 2 click_ok "$1" -- e2e_gone '^Import Notification$' && return 0
    e2e_shot root slots-failed >/dev/null
    fail "OK left the report open ($WIDTH x $HEIGHT at $X,$Y)"
}

mkdir -p "$WORK/irs"
make_wav "$WORK/irs/mono cab.wav" 1 1024
make_wav "$WORK/irs/stereo cab.wav" 2 1024
make_wav "$WORK/irs/surround.wav" 6 256
make_wav "$WORK/irs/third cab.wav" 1 512

export TONMIRA_TEST_LAYOUT="$LAYOUT" TONMIRA_TEST_CHOOSER="$CHOOSER"
# The dump's message 30 is answered only on SIGUSR2: the transfer waits half-way while Send is
# looked at.
export TONMIRA_TEST_DEVICE="model=3,firmware=20,usercabs=100,late=20,fault=hold@30,log=$WORK/device"
e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window '$TITLE' not found"
e2e_until layout_written || fail "the application wrote no layout"
e2e_shot "$wid" slots-start >/dev/null

# 0. Connect > Vantor, chosen with a click on the menu's title and the keys; the title bar's
# icon turns green once the device has answered.
e2e_connect_vantor "$wid" "$WORK/device" || fail "Connect > Vantor asked the device nothing"
icon_green() {
    icon=$("$SHOT" "$wid" "$WORK/probe.png" 16,13 | sed -n 's/^16,13 //p')
    [ "$icon" = "#4CC38A" ]
}
e2e_until icon_green || fail "not connected (icon $icon): $(cat "$WORK/device/requests.log" 2>/dev/null)"
e2e_shot "$wid" slots-connected >/dev/null

# 1. Three files dropped on the first slot: the report names the 6-channel file and asks for a
# channel of the stereo one.
centre "slot1/IRName"
# A drop that the target did not take (the source's last word came too late) is made again,
# waiting 10 s for the report, then twice as long each time.
report=""
report_shown() { report=$(xdotool search --onlyvisible --name '^Import Notification$' 2>/dev/null | head -n 1); [ -n "$report" ]; }
e2e_retry --missed 'kill "$DRAG_PID" 2>/dev/null' \
    10 drop_files 1 "$CX" "$CY" "$WORK/irs/mono cab.wav" "$WORK/irs/stereo cab.wav" "$WORK/irs/surround.wav" \
    -- report_shown || fail "no import report after the drop"
channel_row() { layout | grep -q "/row1/channel\$"; }
e2e_until channel_row || fail "no component 'row1/channel' in the layout"
e2e_shot "$report" slots-import-report >/dev/null
# The stereo file's channel: Right, picked from its list with the keys once the list shows. A
# click lost on a busy machine is made again after 3 s, then after twice as long each time.
centre "row1/channel"
e2e_retry 3 e2e_bounded xdotool mousemove --sync "$CX" "$CY" click 1 -- e2e_shown '^menu$' || fail "the channel list did not open"
sleep 0.3
xdotool key Down Return
sleep 0.2
e2e_shot "$report" slots-import-report-right >/dev/null
close_report "$report"

# 2. The first two slots hold the mono file and the stereo file's right channel (the saved
# session below says so); their strips come on, the strips of the empty slots stay off.
sleep 1
e2e_shot "$wid" slots-loaded >/dev/null
for k in 1 2; do
    centre "slider$k/muteButton"
    on=$(colour_at $((lx + 3)) $((ly + 3)))
    centre "slider$((k + 2))/muteButton"
    off=$(colour_at $((lx + 3)) $((ly + 3)))
    [ "$on" != "$off" ] || fail "strip $k looks like the empty strip $((k + 2)) ($on)"
done
# Send: the plain button's fill where a filled slot's is on, the dimmed fill where it is off.
send_as_expected() {
    seen=$(colour_at $((lx + 3)) $((ly + 3)))
    if [ $k -le 2 ]; then [ "$seen" = "#272C32" ]; else [ "$seen" != "#272C32" ]; fi
}
for k in 1 2 3 4; do
    centre "slot$k/Send"
    e2e_until send_as_expected
    if [ $k -le 2 ]; then
        [ "$seen" = "#272C32" ] || fail "slot $k's Send is off ($seen)"
    else
        [ "$seen" != "#272C32" ] || fail "the empty slot $k's Send is on"
    fi
done

# 3. The first strip's level dragged by its thumb to the far left ("OFF"), the second strip
# muted, the first strip's drawer opened and its low cut stepped up once with the wheel.
centre "slider1/slider"
e2e_bounded xdotool mousemove --sync $((lx + 159)) "$CY" mousedown 1
for dx in 120 80 40 0 -40; do e2e_bounded xdotool mousemove --sync $((lx + dx)) "$CY"; sleep 0.05; done
xdotool mouseup 1
centre "slider2/muteButton"
e2e_bounded xdotool mousemove --sync "$CX" "$CY" click 1
centre "slider1/toolsButtonClosed"
# A click lost on a busy machine is made again, waiting 2 s for the drawer, then twice as long.
drawer_open() { layout | grep -qE " 1 [^ ].*/slider1/toolsButtonOpen\$"; }
e2e_retry 2 click_centre_after_a_pause -- drawer_open
wait_shown "slider1/toolsButtonOpen" 1
sleep 0.5 # the drawer's animation
centre "slider1/lowCutKnob"
e2e_bounded xdotool mousemove --sync "$CX" "$CY" click 4
sleep 0.3
e2e_shot "$wid" slots-mixed >/dev/null

# 4. Ctrl+S on a session never saved asks where: the chooser's script answers.
choose "$WORK/mixed.cls" ctrl+s
written() { [ -s "$1" ]; }
e2e_until written "$WORK/mixed.cls" || fail "Ctrl+S wrote no session"

# One attribute of a slot in a session document.
slot_attr() {  # slot_attr <file> <index> <attribute>
    tr '\n' ' ' <"$1" | sed 's/<SLOT /\n<SLOT /g' | grep "^<SLOT index=\"$2\"" \
        | sed -n "s/.* $3=\"\([^\"]*\)\".*/\1/p"
}
expect_attr() {  # expect_attr <file> <index> <attribute> <value>
    local v
    v=$(slot_attr "$1" "$2" "$3")
    [ "$v" = "$4" ] || fail "slot $2 of $(basename "$1"): $3 is '$v', not '$4'"
}
expect_attr "$WORK/mixed.cls" 0 name "mono cab.wav"
expect_attr "$WORK/mixed.cls" 0 level -68
expect_attr "$WORK/mixed.cls" 0 lowCut 21
expect_attr "$WORK/mixed.cls" 0 mute 0
expect_attr "$WORK/mixed.cls" 1 name "R-stereo cab.wav"
expect_attr "$WORK/mixed.cls" 1 channel 2
expect_attr "$WORK/mixed.cls" 1 mute 1
expect_attr "$WORK/mixed.cls" 1 level 0
for k in 2 3 4 5 6 7; do expect_attr "$WORK/mixed.cls" "$k" path ""; done

# 5. Ctrl+3 opens slot 3's chooser (and Ctrl+8 slot 8's): a cancel changes nothing, a chosen
# file fills the slot; a file it cannot read is reported and the slot stays empty.
choose cancel ctrl+3
# Ctrl+8 too, although X11 reports it as the character it types (DEL) rather than as the key.
choose cancel ctrl+8
printf 'F0 00' >"$WORK/irs/tiny.syx"
choose "$WORK/irs/tiny.syx" ctrl+3
report=$(e2e_window '^Import Notification$') || fail "no report for a 5-byte file"
e2e_shot "$report" slots-import-report-tiny >/dev/null
close_report "$report"
choose "$WORK/irs/third cab.wav" ctrl+3
sleep 0.5
[ -z "$(xdotool search --name '^Import Notification$' 2>/dev/null)" ] || fail "a report for a valid mono file"
choose "$WORK/again.cls" ctrl+shift+s
e2e_until written "$WORK/again.cls" || fail "Ctrl+Shift+S wrote no session"
expect_attr "$WORK/again.cls" 2 name "third cab.wav"
expect_attr "$WORK/again.cls" 3 path ""
e2e_shot "$wid" slots-third >/dev/null

# 6. Slot 2's Send: the cab names are read and listed, U005 is double-clicked (the list ignores
# clicks in its first 500 ms); while the dump goes out every Send is off, then "Transfer
# complete!" shows and the device holds slot 2's IR, named after its file without the extension.
centre "slot2/Send"
e2e_geometry "$wid"
# A click lost on a busy machine is made again, waiting 4 s for the list, then twice as long.
cab_list_open() { [ "$(colour_at $((X + 500)) $((Y + 400)))" = "#E6EAEE" ]; }
e2e_retry 4 click_centre_after_a_pause -- cab_list_open
[ "$(colour_at $((X + 500)) $((Y + 400)))" = "#E6EAEE" ] || { e2e_shot "$wid" slots-failed >/dev/null; fail "the cab list did not open ($CX,$CY)"; }
e2e_shot "$wid" slots-cab-list >/dev/null
sleep 0.6
e2e_bounded xdotool mousemove --sync $((X + 205)) $((Y + 181)) click --repeat 2 --delay 80 1
centre "slot1/Send"
dump_started() { [ -s "$WORK/device/requests.log" ] && grep -q '^7B ' "$WORK/device/requests.log"; }
e2e_until_fast dump_started || fail "no dump reached the device"
# Message 30 (the start and 29 data messages) has reached the device, which holds its reply:
# look, then let go before the link's three seconds for a reply run out.
dump_at_30() { [ "$(grep -c '^7B ' "$WORK/device/requests.log")" -ge 29 ]; }
e2e_until_fast dump_at_30 || fail "the dump did not reach its message 30"
seen=$(colour_at $((lx + 3)) $((ly + 3)))
[ -f "$WORK/device/usercab-005.syx" ] && fail "the dump was stored while its message 30 was held"
kill -USR2 "$APP_PID"
e2e_shot "$wid" slots-sending >/dev/null
[ "$seen" != "#272C32" ] || fail "slot 1's Send is on during the transfer"
stored() { [ -f "$WORK/device/usercab-005.syx" ]; }
e2e_until stored || fail "the device stored nothing in U005: $(ls "$WORK/device")"
centre "slot2/Send"
# The bubble shows for 2 s: looked for every tenth of a second.
bubble=""
bubble_shown() { [ "$(colour_at $((lx + lw + 40)) "$CY")" = "#4CC38A" ]; }
e2e_until bubble_shown && bubble=1
e2e_shot "$wid" slots-sent >/dev/null
[ -n "$bubble" ] || fail "no \"Transfer complete!\" at slot 2's Send"
dump=$("$INSPECT" "$WORK/device/usercab-005.syx") || fail "the stored dump: $dump"
echo "$dump" | grep -qx "name stereo cab" || fail "the device's dump: $(echo "$dump" | head -n 4)"
echo "$dump" | grep -qx "cab 4" || fail "the device's dump: $(echo "$dump" | head -n 4)"
centre "slot1/Send"
send_on() { [ "$(colour_at $((lx + 3)) $((ly + 3)))" = "#272C32" ]; }
e2e_until send_on || fail "slot 1's Send stays off after the transfer"
e2e_no_window '^Error$'
echo ok
