#!/usr/bin/env bash
# The file tools as a user meets them, with the device emulator behind the MIDI ports: each tool
# opened from its menu with the keys (IR Rename with Command+R), folders and files dropped on them
# from another program over XDND (a search path and the session's files given through the
# chooser), the results checked on disk, and a screenshot of each dialog. A dump Viv2Uza wrote,
# dropped on slot 1 and sent to Scratch Pad 1 with the Normal output format, reaches the device
# word for word; a session whose WAV moved into a search folder opens whole.
#   tools.sh <Tonmira3> <x11shot> <snapshot folder> <syx_inspect> <xdnd_drag>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" tools
INSPECT=$4 DRAG=$5

CHOOSER="$WORK/chooser"
LAYOUT="$WORK/layout"
: >"$CHOOSER"
export TONMIRA_TEST_CHOOSER="$CHOOSER" TONMIRA_TEST_LAYOUT="$LAYOUT" TONMIRA_TEST_DEVICE="model=3,log=$WORK/device"

# A 48 kHz 24-bit WAV of the channel count, an impulse with a short decay in each channel.
make_wav() {  # make_wav <file> <channels>
    python3 - "$1" "$2" <<'EOF'
import struct, sys, wave
path, channels = sys.argv[1], int(sys.argv[2])
frames = bytearray()
for n in range(512):
    v = int(8000000 * (0.7 ** n)) if n < 40 else 0
    for c in range(channels):
        frames += struct.pack('<i', v if c == 0 else -v)[:3]
w = wave.open(path, 'wb')
w.setnchannels(channels); w.setsampwidth(3); w.setframerate(48000)
w.writeframes(bytes(frames)); w.close()
EOF
}


# The centre of a named component in screen coordinates, from the layout file ("x y").
centre_of() {  # centre_of <path regex>
    awk -v p="$1" '{ sub(/\r$/, "") } $5 == 1 { path = $0; for (i = 1; i <= 5; i++) sub(/^[^ ]+ /, "", path); if (path ~ p) { print int($1 + $3 / 2), int($2 + $4 / 2); exit } }' "$LAYOUT"
}

click_on() {  # click_on <path regex>
    local at
    at=$(wait_for_centre "$1") || die "no component '$1' in the layout: $(cat "$LAYOUT")"
    # shellcheck disable=SC2086
    xdotool mousemove --sync $at
    sleep 0.15 # the window sees the pointer arrive before the press
    xdotool click 1
    sleep 0.4 # the click's work is done before the next event
}

# Clicks the component until the condition holds (a click can be lost while the pointer
# arrives); fails after a few tries.
click_until() {  # click_until <path regex> <command...>
    local target=$1 _
    shift
    for _ in 1 2 3 4 5; do
        click_on "$target"
        e2e_until 20 "$@" && return 0
    done
    return 1
}

# Presses the keys in the main window until the condition holds.
keys_until() {  # keys_until <keys> <command...>
    local keys=$1 _
    shift
    for _ in 1 2 3 4 5; do
        xdotool windowfocus --sync "$main" 2>/dev/null || true
        xdotool key "$keys"
        e2e_until 20 "$@" && return 0
    done
    return 1
}

# The screen rectangle of a named component ("x y width height").
rect_of() {  # rect_of <path regex>
    awk -v p="$1" '{ sub(/\r$/, "") } $5 == 1 { path = $0; for (i = 1; i <= 5; i++) sub(/^[^ ]+ /, "", path); if (path ~ p) { print $1, $2, $3, $4; exit } }' "$LAYOUT"
}

# Whether a path box shows a text: its left half, a little above and below the middle, holds more
# than the one colour of the empty box.
shows_text() {  # shows_text <path regex>
    local bx by bw bh x y points=()
    read -r bx by bw bh <<<"$(rect_of "$1")"
    [ -n "${bh:-}" ] || return 1
    for y in $((by + bh / 2 - 3)) $((by + bh / 2)) $((by + bh / 2 + 3)); do
        for ((x = bx + 6; x < bx + bw / 2; x++)); do points+=("$x,$y"); done
    done
    [ "$("$SHOT" root "$WORK/probe.png" "${points[@]}" | cut -d' ' -f2 | sort -u | wc -l)" -gt 1 ]
}

# Drops the files from another program on the centre of a named component until the condition
# holds (a drop the target did not take is made again). <ready> as e2e_drop's.
drop_until() {  # drop_until <path regex> <ready> <condition> <file...>
    local target=$1 ready=$2 taken=$3 at _
    shift 3
    at=$(wait_for_centre "$target") || die "no component '$target' in the layout: $(cat "$LAYOUT")"
    for _ in 1 2 3; do
        # shellcheck disable=SC2086
        e2e_drop "$DRAG" $at "$ready" "$@"
        e2e_until 20 eval "$taken" && return 0
    done
    die "'$target' did not take $*"
}

wait_for_centre() {
    local _ at
    for _ in $(seq 1 50); do
        at=$(centre_of "$1")
        [ -n "$at" ] && { echo "$at"; return 0; }
        sleep 0.1
    done
    return 1
}

# Opens a menu of the menu bar with the keys: a click on the first title, Right to the menu,
# Down to the item, Return.
menu_item() {  # menu_item <menu index> <item index, from 1>
    local k
    xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool mousemove --window "$main" 44 38 click 1
    sleep 0.3
    for k in $(seq 1 "$1"); do xdotool key Right; done
    sleep 0.2
    for k in $(seq 1 "$2"); do xdotool key Down; done
    xdotool key Return
}

# Fails with a picture of the whole screen.
die() {
    "$SHOT" root "$SNAPS/e2e-tools-failed.png" >/dev/null 2>&1
    fail "$@"
}

# Opens the menu item until the window of the title shows; a menu left open is closed first.
open_from_menu() {  # open_from_menu <menu index> <item index> <title regex>
    local _
    for _ in 1 2 3; do
        menu_item "$1" "$2"
        e2e_until 20 shown "$3" && return 0
        xdotool key Escape
    done
    die "the menu opened no window '$3'"
}

answer() { printf '%s\n' "$@" >>"$CHOOSER"; }

# Clicks the button that opens a chooser, which takes the answer; a click lost while a menu
# closes is repeated.
choose() {  # choose <answer> <path regex of the button>
    local _
    answer "$1"
    for _ in 1 2 3 4 5; do
        click_on "$2"
        e2e_until 20 test ! -s "$CHOOSER" && return 0
    done
    die "the chooser of '$2' was not opened"
}

shown() { [ -n "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }
closed() { [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }

close_window() {  # close_window <window id> <title regex>
    local _
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$1" 2>/dev/null || true
        xdotool key Escape
        e2e_until 20 closed "$2" && return 0
    done
    die "'$2' did not close with Escape"
}

e2e_start
main=$(e2e_window "^$TITLE\$") || die "window '$TITLE' not found"

# 1. Viv2Uza: Standard, both folders dropped on their boxes, Convert: two stereo files give four
# whole dumps.
src="$WORK/wavs" dest="$WORK/converted"
mkdir -p "$src/sub" "$dest"
make_wav "$src/Room A.wav" 2
make_wav "$src/sub/Room B.wav" 2
open_from_menu 2 1 '^Viv2Uza$'
viv=$(e2e_window '^Viv2Uza$' 50) || die "no Viv2Uza window"
click_on '^Viv2Uza/IRFormatSelectLabel$'
sleep 0.3
xdotool key Down Down Return   # the menu lists Quelvar, then Standard
drop_until '^Viv2Uza/sourceDirTextBox$' - "shows_text '^Viv2Uza/sourceDirTextBox\$'" "$src"
drop_until '^Viv2Uza/destDirTextBox$' - "shows_text '^Viv2Uza/destDirTextBox\$'" "$dest"
sleep 0.2
some_dump() { [ -n "$(find "$dest" -name '*.syx')" ]; }
click_until '^Viv2Uza/convert$' some_dump || die "Convert did not start"
count_dumps() { [ "$(find "$dest" -name '*.syx' | wc -l)" -eq 4 ]; }
e2e_until 100 count_dumps || die "Viv2Uza wrote $(find "$dest" -name '*.syx' | wc -l) dumps, not 4"
sleep 0.7 # the dialog's poll shows the count
e2e_shot "$viv" viv2uza >/dev/null
for f in $(find "$dest" -name '*.syx' | tr ' ' '?'); do
    f=$(echo "$f" | tr '?' ' ')
    [ "$(stat -c %s "$f")" -eq 10905 ] || die "$f is $(stat -c %s "$f") bytes"
    "$INSPECT" "$f" | grep -qx 'format 80' || die "$f is no standard dump"
done
[ -f "$dest/SYX/Room A_L.syx" ] && [ -n "$(find "$dest/SYX/sub" -name "*.syx")" ] || die "the output does not mirror the source tree: $(find "$dest")"
close_window "$viv" '^Viv2Uza$'

# 1b. Connected as a Vantor with the Normal output format, one dump of the batch dropped on slot 1
# (once the slot outlines its drop area) and sent to Scratch Pad 1 reaches the device word for word.
connected() { grep -q '^12 17 00$' "$WORK/device/requests.log" 2>/dev/null; } # the scratchpads' names read
for _ in 1 2 3; do
    menu_item 0 1 # Connect > Vantor
    e2e_until 100 connected && break
    xdotool key Escape
done
connected || die "not connected: $(cat "$WORK/device/requests.log" 2>/dev/null)"
menu_item 3 3 # Settings > Output Format > Normal
xdotool key Right Return
sent="$dest/SYX/sub/Room B_R.syx"
read -r sx sy _ <<<"$(rect_of "^$TITLE/SelectorBox/slot1\$")"
outlined="[ \"\$(e2e_colour_at $((sx + 1)) $((sy + 20)))\" = '#4AA8FF' ]"
loaded() { shows_text "^$TITLE/SelectorBox/slot1/IRName\$"; }
drop_until "^$TITLE/SelectorBox/slot1/IRName\$" "$outlined" loaded "$sent"
list_open() { centre_of "^$TITLE/cell17\$" | grep -q .; }
click_until "^$TITLE/SelectorBox/slot1/Send\$" list_open || die "Send opened no cab list"
at=$(centre_of "^$TITLE/cell17\$") # S001, after the 16 user cabs
# shellcheck disable=SC2086
xdotool mousemove --sync $at
sleep 0.15
xdotool click --repeat 2 --delay 80 1
stored="$WORK/device/scratchpad-1.syx"
e2e_until 200 test -f "$stored" || die "nothing reached Scratch Pad 1"
words() { "$INSPECT" "$1" | sed -n '/^words$/,$p'; }
[ "$(words "$stored")" = "$(words "$sent")" ] || die "Scratch Pad 1 does not hold the file's words"
e2e_shot "$main" sent-to-scratchpad >/dev/null

# 2. IR Rename (Command+R): the dump dropped on the file's box, the name typed, the file renamed
# with it.
one=$(find "$dest/SYX" -maxdepth 1 -name '*.syx' | head -n 1)
keys_until ctrl+r shown '^IR Rename$' || die "Command+R opened no IR Rename window"
ren=$(e2e_window '^IR Rename$' 50) || die "no IR Rename window"
drop_until '^IR Rename/fileTextBox$' - "shows_text '^IR Rename/fileTextBox\$'" "$one"
# The name's editor opens with the file (a click on the name opens it too); typing replaces the name.
click_on '^IR Rename/irNameLabel$'
xdotool key ctrl+a
sleep 0.2
xdotool key BackSpace
sleep 0.2
xdotool type --delay 30 "Renamed IR"
sleep 0.2
e2e_shot "$ren" ir-rename-editing >/dev/null
xdotool key Return
click_on '^IR Rename/renameFileToggle$'
renamed="$(dirname "$one")/Renamed IR.syx"
click_until '^IR Rename/OkayButton$' test -f "$renamed" || die "no file '$renamed'"
[ ! -e "$one" ] || die "'$one' is still there"
"$INSPECT" "$renamed" | grep -qx 'name Renamed IR' || die "inner name: $("$INSPECT" "$renamed" | grep '^name')"
e2e_shot "$ren" ir-rename >/dev/null
close_window "$ren" '^IR Rename$'

# 3. Copy Filename to IR Name: the folder dropped on its box, Rename; a capitalised extension is
# listed.
cp "$renamed" "$dest/Upper Case.SYX"
before=$(md5sum <"$dest/Upper Case.SYX")
open_from_menu 2 7 '^Copy Filename to IR Name$'
copy=$(e2e_window '^Copy Filename to IR Name$' 50) || die "no copy window"
drop_until '^Copy Filename to IR Name/sourceDirTextBox$' - "shows_text '^Copy Filename to IR Name/sourceDirTextBox\$'" "$dest"
sleep 0.2
listed() { [ -n "$(xdotool search --onlyvisible --name '^Warning$' 2>/dev/null)" ]; }
click_until '^Copy Filename to IR Name/rename$' listed || die "no list of the files left unchanged"
sleep 0.3
e2e_shot root copy-done >/dev/null
for f in $(find "$dest" -name '*.syx' | tr ' ' '?'); do
    f=$(echo "$f" | tr '?' ' ')
    stem=$(basename "$f" .syx)
    "$INSPECT" "$f" | grep -qx "name $stem" || die "$f holds $("$INSPECT" "$f" | grep '^name')"
done
[ "$(md5sum <"$dest/Upper Case.SYX")" = "$before" ] || die "the .SYX file was changed"
xdotool key Return # closes the list of files left unchanged
sleep 0.3
close_window "$copy" '^Copy Filename to IR Name$'

# 4. IR Search Paths (Settings menu): a folder added with the chooser, and OK.
paths="$WORK/search"
mkdir -p "$paths/deep"
open_from_menu 3 1 '^IR Search Paths$'
sp=$(e2e_window '^IR Search Paths$' 50) || die "no IR Search Paths window"
choose "$paths" '^IR Search Paths/addPath$'
sleep 0.2
e2e_shot "$sp" ir-search-paths >/dev/null
click_until '^IR Search Paths/OkayButton$' closed '^IR Search Paths$' || die "OK did not close the search paths"

# 5. A session whose WAV moved into a search folder opens whole: saved again, it names the file
# where the search found it.
irs="$WORK/session-irs" doc="$WORK/moved.cls"
mkdir -p "$irs"
make_wav "$irs/Cab One.wav" 1
choose "$irs/Cab One.wav" "^$TITLE/SelectorBox/slot1/Browse\$"
answer "$doc"
keys_until ctrl+s test -f "$doc" || die "the session was not saved"
grep -q "Cab One.wav" "$doc" || die "the session does not hold the slot's file: $(cat "$doc")"
mv "$irs/Cab One.wav" "$paths/deep/Cab One.wav"
answer "$doc"
keys_until ctrl+o test ! -s "$CHOOSER" || die "Open Session did not ask for the document"
sleep 0.5
[ "$(xdotool search --onlyvisible --name '.' 2>/dev/null | wc -l)" -eq 1 ] || die "a window besides the main one opened"
e2e_shot "$main" session-found >/dev/null
holds_found() { grep -q "$paths/deep/Cab One.wav" "$doc"; }
keys_until ctrl+s holds_found || die "the reopened session does not hold the found file: $(cat "$doc")"

# 5. The Quelvar mark opens the box; Escape closes it.
click_until "^$TITLE/QuelvarIcon\$" shown '^Tonmira 3 Quelvar Information$' || die "the mark opened no box"
qv=$(e2e_window '^Tonmira 3 Quelvar Information$' 50) || die "no Quelvar box"
e2e_shot "$qv" quelvar >/dev/null
close_window "$qv" '^Tonmira 3 Quelvar Information$'

kill -TERM "$APP_PID"
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ "$(settings_value IR_SEARCH_PATHS)" = "$paths" ] || fail "IR_SEARCH_PATHS is '$(settings_value IR_SEARCH_PATHS)'"
echo "tools: passed"
