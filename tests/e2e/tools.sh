#!/usr/bin/env bash
# The file tools as a user meets them, with the device emulator behind the MIDI ports: each tool
# opened from its menu with the keys (IR Rename with Command+R), folders and files dropped on them
# from another program over XDND (a search path and the session's files given through the
# chooser), the results checked on disk, and a screenshot of each dialog. A dump Viv2Uza wrote,
# dropped on slot 1 and sent to Scratch Pad 1 with the Normal output format, reaches the device
# word for word; a session whose WAV moved into a search folder opens whole. The three batch tools
# IR2Syx, IR Phase Invert and Ref IR Batch each convert a small tree to its end (screenshots idle
# and done) and a large one until Cancel (screenshot running).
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
    e2e_bounded xdotool mousemove --sync $at
    sleep 0.15 # the window sees the pointer arrive before the press
    xdotool click 1
    sleep 0.4 # the click's work is done before the next event
}

# Clicks the component until the condition holds (a click can be lost while the pointer
# arrives): a click is made again after 2 s, then 4, 8... until the deadline.
click_until() {  # click_until <path regex> <command...>
    e2e_retry 2 click_on "$1" -- "${@:2}"
}

# Presses the keys in the main window until the condition holds (again after 2 s, 4, 8...).
keys_until() {  # keys_until <keys> <command...>
    e2e_retry 2 press_in_main "$1" -- "${@:2}"
}
press_in_main() {  # press_in_main <keys>
    e2e_bounded xdotool windowfocus --sync "$main" 2>/dev/null || true
    xdotool key "$1"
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
# holds (a drop the target did not take is made again after 2 s, 4, 8...). <ready> as e2e_drop's.
drop_until() {  # drop_until <path regex> <ready> <condition> <file...>
    local target=$1 ready=$2 taken=$3 at
    shift 3
    at=$(wait_for_centre "$target") || die "no component '$target' in the layout: $(cat "$LAYOUT")"
    # shellcheck disable=SC2086
    e2e_retry 2 e2e_drop "$DRAG" $at "$ready" "$@" -- eval "$taken" && return 0
    die "'$target' did not take $*"
}

# Prints the centre of the component once the layout lists it.
wait_for_centre() {  # wait_for_centre <path regex>
    local at
    centre_found() { at=$(centre_of "$1"); [ -n "$at" ]; }
    e2e_until centre_found "$1" || return 1
    echo "$at"
}

# Opens a menu of the menu bar with the keys: a click on the first title, Right to the menu,
# Down to the item, Return.
menu_item() {  # menu_item <menu index> <item index, from 1>
    local k
    e2e_bounded xdotool windowfocus --sync "$main" 2>/dev/null || true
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
# The item is chosen again after 2 s, 4, 8...
open_from_menu() {  # open_from_menu <menu index> <item index> <title regex>
    e2e_retry --missed 'xdotool key Escape' 2 menu_item "$1" "$2" -- e2e_shown "$3" && return 0
    die "the menu opened no window '$3'"
}

answer() { printf '%s\n' "$@" >>"$CHOOSER"; }

# Clicks the button that opens a chooser, which takes the answer; a click lost while a menu
# closes is repeated (after 2 s, 4, 8...).
choose() {  # choose <answer> <path regex of the button>
    answer "$1"
    e2e_retry 2 click_on "$2" -- test ! -s "$CHOOSER" && return 0
    die "the chooser of '$2' was not opened"
}

escape_in() {  # escape_in <window id>
    e2e_bounded xdotool windowfocus --sync "$1" 2>/dev/null || true
    xdotool key Escape
}

# Escape in the window until it closes (pressed again after 2 s, 4, 8...).
close_window() {  # close_window <window id> <title regex>
    e2e_retry 2 escape_in "$1" -- e2e_closed "$2" && return 0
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
viv=$(e2e_window '^Viv2Uza$') || die "no Viv2Uza window"
e2e_above "$viv" "$main" "Viv2Uza"
click_on '^Viv2Uza/IRFormatSelectLabel$'
sleep 0.3
xdotool key Down Down Return   # the menu lists Quelvar, then Standard
drop_until '^Viv2Uza/sourceDirTextBox$' - "shows_text '^Viv2Uza/sourceDirTextBox\$'" "$src"
drop_until '^Viv2Uza/destDirTextBox$' - "shows_text '^Viv2Uza/destDirTextBox\$'" "$dest"
sleep 0.2
some_dump() { [ -n "$(find "$dest" -name '*.syx')" ]; }
click_until '^Viv2Uza/convert$' some_dump || die "Convert did not start"
count_dumps() { [ "$(find "$dest" -name '*.syx' | wc -l)" -eq 4 ]; }
e2e_until count_dumps || die "Viv2Uza wrote $(find "$dest" -name '*.syx' | wc -l) dumps, not 4"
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
# Connect > Vantor, chosen again after 10 s, 20, 40...
e2e_retry --missed 'xdotool key Escape' 10 menu_item 0 1 -- connected || die "not connected: $(cat "$WORK/device/requests.log" 2>/dev/null)"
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
e2e_bounded xdotool mousemove --sync $at
sleep 0.15
xdotool click --repeat 2 --delay 80 1
stored="$WORK/device/scratchpad-1.syx"
e2e_until test -f "$stored" || die "nothing reached Scratch Pad 1"
words() { "$INSPECT" "$1" | sed -n '/^words$/,$p'; }
[ "$(words "$stored")" = "$(words "$sent")" ] || die "Scratch Pad 1 does not hold the file's words"
e2e_shot "$main" sent-to-scratchpad >/dev/null

# The batch tools' common steps. A button looks enabled when the middle of its row holds a bright
# colour (the text of a plain button, the fill of the primary one; a dimmed button has neither).
looks_enabled() {  # looks_enabled <path regex>
    local bx by bw bh x points=()
    read -r bx by bw bh <<<"$(rect_of "$1")"
    [ -n "${bh:-}" ] || return 1
    for ((x = bx + 8; x < bx + bw - 8; x++)); do points+=("$x,$((by + bh / 2))"); done
    local _ colour
    while read -r _ colour; do
        [ $((16#${colour:1:2})) -gt 176 ] || [ $((16#${colour:3:2})) -gt 176 ] || [ $((16#${colour:5:2})) -gt 176 ] && return 0
    done < <("$SHOT" root "$WORK/probe.png" "${points[@]}")
    return 1
}

# Many small mono WAV files (a batch that runs long enough to be seen and cancelled).
make_bulk() {  # make_bulk <folder> <count>
    python3 - "$1" "$2" <<'EOF2'
import os, struct, sys, wave
folder, count = sys.argv[1], int(sys.argv[2])
os.makedirs(folder, exist_ok=True)
frames = b''.join(struct.pack('<h', int(20000 * (0.9 ** n)) if n < 60 else 0) for n in range(1500))
for i in range(count):
    w = wave.open(os.path.join(folder, 'bulk%04d.wav' % i), 'wb')
    w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
    w.writeframes(frames); w.close()
EOF2
}

# Opens the tool from the Tools menu; with a format, Standard.
open_tool() {  # open_tool <item> <title> <format yes|no>
    open_from_menu 2 "$1" "^$2\$"
    tool=$(e2e_window "^$2\$") || die "no $2 window"
    if [ "$3" = yes ]; then
        click_on "^$2/IRFormatSelectLabel\$"
        sleep 0.3
        xdotool key Down Down Return
        sleep 0.3
    fi
}

# What a box shows, as the colours along the middle of its text (to see that it changed).
box_look() {  # box_look <path regex>
    local bx by bw bh x points=()
    read -r bx by bw bh <<<"$(rect_of "$1")"
    for ((x = bx + 4; x < bx + bw - 4; x += 2)); do points+=("$x,$((by + bh / 2))"); done
    "$SHOT" root "$WORK/probe.png" "${points[@]}" | cut -d' ' -f2 | tr -d '\n'
}

# Drops the folder (or file) on the box until the box shows something other than before.
drop_folder() {  # drop_folder <title> <box> <folder or file>
    local before
    before=$(box_look "^$1/$2\$")
    drop_until "^$1/$2\$" - "shows_text '^$1/$2\$' && [ \"\$(box_look '^$1/$2\$')\" != '$before' ]" "$3"
}

# Whether a file matching the name lies under the folder.
has_output() {  # has_output <folder> <name pattern>
    [ -n "$(find "$1" -name "$2" -print -quit 2>/dev/null)" ]
}

# A batch of many files: running (only Cancel enabled; screenshot), then, once its first output
# is on disk, Cancel: the action button comes back, some files but not all were written, and each
# is whole (checked by the caller). Cancel works from the first moment, while the batch still
# searches its source folder too; a Cancel that came then would rightly write nothing.
run_and_cancel() {  # run_and_cancel <title> <action> <shot name> <output folder> <output name pattern>
    local action="^$1/$2\$" cancel="^$1/cancel\$"
    click_until "$action" looks_enabled "$cancel" || die "$1 did not start"
    e2e_shot "$tool" "$3-running" >/dev/null
    e2e_until has_output "$4" "$5" || die "$1 wrote nothing"
    click_until "$cancel" looks_enabled "$action" || die "Cancel did not stop $1"
}

# 1c. IR2Syx, connected as a Vantor: Standard; Viv2Uza's Stellix dumps and a subfolder become
# Vantor dumps (10904 bytes) with the same name and the same samples, word for word.
irs="$WORK/ir2syx-in" irsOut="$WORK/ir2syx-out"
mkdir -p "$irs/sub" "$irsOut"
cp "$dest/SYX/Room A_L.syx" "$irs/"
cp "$dest/SYX/sub/Room B_R.syx" "$irs/sub/"
open_tool 2 IR2Syx yes
drop_folder IR2Syx sourceDirTextBox "$irs"
drop_folder IR2Syx destDirTextBox "$irsOut"
e2e_shot "$tool" ir2syx-idle >/dev/null
two_dumps() { [ "$(find "$irsOut" -name '*.syx' | wc -l)" -eq 2 ] && looks_enabled '^IR2Syx/convert$'; }
click_until '^IR2Syx/convert$' two_dumps || die "IR2Syx wrote $(find "$irsOut" -name '*.syx' | wc -l) dumps, not 2"
sleep 0.7 # the dialog's poll shows the count
e2e_shot "$tool" ir2syx-done >/dev/null
for pair in "Room A_L.syx:SYX/Room A_L.syx" "sub/Room B_R.syx:SYX/sub/Room B_R.syx"; do
    from="$irs/${pair%%:*}" to="$irsOut/${pair#*:}"
    [ "$(stat -c %s "$to")" -eq 10904 ] || die "$to is $(stat -c %s "$to") bytes"
    "$INSPECT" "$to" | grep -qx 'model 3' || die "$to is no Vantor dump"
    [ "$("$INSPECT" "$to" | grep '^name')" = "$("$INSPECT" "$from" | grep '^name')" ] || die "$to has another name"
    [ "$(words "$to" | tail -n +3)" = "$(words "$from" | tail -n +3)" ] || die "$to has other samples than $from"
done
bulk="$WORK/bulk-syx"
python3 -c 'import os, shutil, sys
os.makedirs(sys.argv[2])
for i in range(1500): shutil.copyfile(sys.argv[1], "%s/d%d.syx" % (sys.argv[2], i))' "$irs/Room A_L.syx" "$bulk"
drop_folder IR2Syx sourceDirTextBox "$bulk"
run_and_cancel IR2Syx convert ir2syx "$irsOut/SYX" 'd*.syx'
n=$(find "$irsOut/SYX" -name 'd*.syx' | wc -l)
[ "$n" -gt 0 ] && [ "$n" -lt 1500 ] || die "the cancelled IR2Syx batch wrote $n of 1500 dumps"
# Each dump written is whole (its size; the last one unpacked), and no temporary file is left.
[ "$(find "$irsOut/SYX" -name 'd*.syx' ! -size 10904c | wc -l)" -eq 0 ] || die "a dump of the cancelled batch is not whole"
[ "$(find "$irsOut" -name '.*' | wc -l)" -eq 0 ] || die "a temporary file was left: $(find "$irsOut" -name '.*')"
"$INSPECT" "$(ls -t "$irsOut"/SYX/d*.syx | head -n 1)" >/dev/null || die "the last dump written is not whole"
close_window "$tool" '^IR2Syx$'

# 1d. IR Phase Invert: WAV files and dumps get copies of the same format with their samples negated.
inv="$WORK/invert-in" invOut="$WORK/invert-out"
mkdir -p "$inv/sub" "$invOut"
make_wav "$inv/Mono.wav" 1
make_wav "$inv/sub/Stereo.wav" 2
cp "$irs/Room A_L.syx" "$inv/sub/"
open_tool 3 'IR Phase Invert' no
drop_folder 'IR Phase Invert' sourceDirTextBox "$inv"
drop_folder 'IR Phase Invert' destDirTextBox "$invOut"
e2e_shot "$tool" irphaseinvert-idle >/dev/null
three_copies() { [ "$(find "$invOut" -type f | wc -l)" -eq 3 ] && looks_enabled '^IR Phase Invert/invert$'; }
click_until '^IR Phase Invert/invert$' three_copies || die "IR Phase Invert wrote $(find "$invOut" -type f | wc -l) files, not 3"
sleep 0.7
e2e_shot "$tool" irphaseinvert-done >/dev/null
python3 - "$inv" "$invOut" <<'EOF2' || die "an inverted WAV is not the negated source"
import sys, wave
for name in ('Mono.wav', 'sub/Stereo.wav'):
    a, b = wave.open(sys.argv[1] + '/' + name), wave.open(sys.argv[2] + '/' + name)
    assert a.getparams() == b.getparams(), name
    x, y = a.readframes(a.getnframes()), b.readframes(b.getnframes())
    for i in range(0, len(x), 3):
        u = int.from_bytes(x[i:i + 3], 'little', signed=True)
        v = int.from_bytes(y[i:i + 3], 'little', signed=True)
        assert v == min(-u, 2 ** 23 - 1), (name, i)
EOF2
# The words with the sign bit of every sample word flipped (the lines after "words" and the name's).
negated() { python3 -c 'import sys
lines = sys.stdin.read().splitlines()
flip = lambda w: "%08X" % (int(w, 16) ^ 0x80000000)
print("\n".join(lines[:2] + [" ".join(flip(w) for w in l.split()) for l in lines[2:]]))'; }
from="$irs/Room A_L.syx" to="$invOut/sub/Room A_L.syx"
[ "$("$INSPECT" "$to" | sed -n '1,4p')" = "$("$INSPECT" "$from" | sed -n '1,4p')" ] || die "$to lost its model, cab, name or format"
[ "$(words "$to")" = "$(words "$from" | negated)" ] || die "$to does not hold the negated samples of $from"
# The copies are quick to make: the batch is long enough for the Cancel to come first even when
# the machine is slow to deliver it.
bulkWav="$WORK/bulk-wav" bulkInv="$WORK/bulk-wav-invert" invOut2="$WORK/invert-out2"
mkdir -p "$invOut2"
make_bulk "$bulkWav" 1500
make_bulk "$bulkInv" 6000
drop_folder 'IR Phase Invert' sourceDirTextBox "$bulkInv"
drop_folder 'IR Phase Invert' destDirTextBox "$invOut2"
run_and_cancel 'IR Phase Invert' invert irphaseinvert "$invOut2" '*.wav'
n=$(find "$invOut2" -name '*.wav' | wc -l)
[ "$n" -gt 0 ] && [ "$n" -lt 6000 ] || die "the cancelled IR Phase Invert batch wrote $n of 6000 copies"
[ "$(find "$invOut2" -type f -size -3044c | wc -l)" -eq 0 ] || die "a copy is shorter than its source"
close_window "$tool" '^IR Phase Invert$'

# 1e. Ref IR Batch: a silent reference is refused; with a reference WAV each IR becomes a Stellix
# dump per channel, named after its file.
ref="$WORK/amp.wav" silentRef="$WORK/silent.wav" refOut="$WORK/refbatch-out"
make_wav "$ref" 1
python3 - "$silentRef" <<'EOF2'
import sys, wave
w = wave.open(sys.argv[1], 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(48000)
w.writeframes(bytes(2000)); w.close()
EOF2
mkdir -p "$refOut"
open_tool 4 'Ref IR Batch' yes
drop_folder 'Ref IR Batch' sourceDirTextBox "$inv"
refused() { e2e_shown '^Error$'; }
drop_until '^Ref IR Batch/refIrTextBox$' - refused "$silentRef"
e2e_shot root refirbatch-silent >/dev/null
xdotool key Return
e2e_until e2e_closed '^Error$' || die "the refusal did not close"
drop_folder 'Ref IR Batch' refIrTextBox "$ref"
drop_folder 'Ref IR Batch' destDirTextBox "$refOut"
e2e_shot "$tool" refirbatch-idle >/dev/null
four_dumps() { [ "$(find "$refOut" -name '*.syx' | wc -l)" -eq 4 ] && looks_enabled '^Ref IR Batch/convert$'; }
click_until '^Ref IR Batch/convert$' four_dumps || die "Ref IR Batch wrote $(find "$refOut" -name '*.syx' | wc -l) dumps, not 4"
sleep 0.7
e2e_shot "$tool" refirbatch-done >/dev/null
for f in "SYX/Mono.syx" "SYX/sub/Stereo_L.syx" "SYX/sub/Stereo_R.syx" "SYX/sub/Room A_L.syx"; do
    [ -f "$refOut/$f" ] || die "no $f: $(find "$refOut")"
    [ "$(stat -c %s "$refOut/$f")" -eq 10905 ] || die "$f is $(stat -c %s "$refOut/$f") bytes"
    "$INSPECT" "$refOut/$f" | grep -qx "name $(basename "$f" .syx)" || die "$f: $("$INSPECT" "$refOut/$f" | grep '^name')"
done
drop_folder 'Ref IR Batch' sourceDirTextBox "$bulkWav"
run_and_cancel 'Ref IR Batch' convert refirbatch "$refOut/SYX" 'bulk*.syx'
n=$(find "$refOut/SYX" -name 'bulk*.syx' | wc -l)
[ "$n" -gt 0 ] && [ "$n" -lt 1500 ] || die "the cancelled Ref IR Batch wrote $n of 1500 dumps"
close_window "$tool" '^Ref IR Batch$'

# 2. IR Rename (Command+R): the dump dropped on the file's box, the name typed, the file renamed
# with it.
one=$(find "$dest/SYX" -maxdepth 1 -name '*.syx' | head -n 1)
keys_until ctrl+r e2e_shown '^IR Rename$' || die "Command+R opened no IR Rename window"
ren=$(e2e_window '^IR Rename$') || die "no IR Rename window"
e2e_above "$ren" "$main" "IR Rename"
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
copy=$(e2e_window '^Copy Filename to IR Name$') || die "no copy window"
e2e_above "$copy" "$main" "Copy Filename to IR Name"
drop_until '^Copy Filename to IR Name/sourceDirTextBox$' - "shows_text '^Copy Filename to IR Name/sourceDirTextBox\$'" "$dest"
sleep 0.2
listed() { e2e_shown '^Warning$'; }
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
sp=$(e2e_window '^IR Search Paths$') || die "no IR Search Paths window"
e2e_above "$sp" "$main" "IR Search Paths"
choose "$paths" '^IR Search Paths/addPath$'
# The pointer off the button, so that its tooltip does not stand over the shot.
xdotool mousemove --window "$sp" 200 460
sleep 0.2
e2e_shot "$sp" ir-search-paths >/dev/null
click_until '^IR Search Paths/OkayButton$' e2e_closed '^IR Search Paths$' || die "OK did not close the search paths"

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
click_until "^$TITLE/QuelvarIcon\$" e2e_shown '^Tonmira 3 Quelvar Information$' || die "the mark opened no box"
qv=$(e2e_window '^Tonmira 3 Quelvar Information$') || die "no Quelvar box"
e2e_above "$qv" "$main" "the Quelvar box"
e2e_shot "$qv" quelvar >/dev/null
close_window "$qv" '^Tonmira 3 Quelvar Information$'

kill -TERM "$APP_PID"
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ "$(settings_value IR_SEARCH_PATHS)" = "$paths" ] || fail "IR_SEARCH_PATHS is '$(settings_value IR_SEARCH_PATHS)'"
echo "tools: passed"
