#!/usr/bin/env bash
# The keyboard after every tool window and box has closed, each way it closes (OK, Cancel, Escape,
# its close button): the next key press, Ctrl+N, reaches the main window and asks about the
# session's unsaved changes. The pointer waits outside every window meanwhile: without a window
# manager, keys reach only the window that has the focus (or the one under the pointer when none
# has it). The boxes of the device (EZ setup, the cab list, the capture's slot box) are opened
# against the device emulator. Prints the table: window, how it closed, whether Ctrl+N reached the
# main window; a failure prints the rows so far first.
#   keyboard_focus.sh <Tonmira3> <x11shot> <snapshot folder>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" keyboard-focus

# Every wait is for a condition and shares the test's deadline (a pointer move or a focus that
# waits for X's answer too); only a retry loop waits less before it tries again, twice as long at
# each try. A wait still waiting when the deadline passes fails the test with the table; so does
# a key press that did not reach where it belongs by then, its row recorded as "no".
RESULTS=()
print_table() {
    echo "--- the key press after each window closed: window, how it closed, reached the main window"
    [ "${#RESULTS[@]}" -eq 0 ] && echo "(no window closed yet)"
    [ "${#RESULTS[@]}" -eq 0 ] || printf '%s\n' "${RESULTS[@]}"
}
E2E_REPORT=print_table
record() {  # record <window> <how it closed> <reached>
    RESULTS+=("$(printf '%-30s %-14s %s' "$1" "$2" "$3")")
}

LOG="$WORK/device-log"
LAYOUT="$WORK/layout.txt"
CHOOSER="$WORK/chooser.txt"
: >"$CHOOSER"
export TONMIRA_TEST_DEVICE="model=3,firmware=20,usercabs=16,preset=Focus Test,log=$LOG"
export TONMIRA_TEST_LAYOUT="$LAYOUT"
export TONMIRA_TEST_CHOOSER="$CHOOSER"
DATA="$(cd "$(dirname "$0")/../data/wav" && pwd)"
IR="$DATA/s32_mono_48k.wav"
THREE_CHANNELS="$DATA/s16_3ch_48k.wav"

# The centre of a shown component, from the layout file ("<window title>/<path>"); with a width,
# only a component that wide (the cab list's close button beside the window's own).
centre_of() {  # centre_of <path regex> [width]
    awk -v p="$1" -v w="${2:-}" '{ sub(/\r$/, "") } $5 == 1 && (w == "" || $3 == w) { path = $0; for (i = 1; i <= 5; i++) sub(/^[^ ]+ /, "", path); if (path ~ p) { print int($1 + $3 / 2), int($2 + $4 / 2); exit } }' "$LAYOUT"
}

has_component() { [ -n "$(centre_of "$@")" ]; }
no_component() { [ -z "$(centre_of "$@")" ]; }

click_on() {  # click_on <path regex> [width]
    local at
    centre_found() { at=$(centre_of "$@"); [ -n "$at" ]; }
    e2e_until centre_found "$@" || fail "no '$1' in the layout"
    CLICKED_AT=$at
    # shellcheck disable=SC2086
    e2e_bounded xdotool mousemove --sync $at
    sleep 0.15 # the window sees the pointer arrive before the press
    xdotool click 1
}

# The pointer goes outside every window; keys then go where the keyboard focus is, or nowhere.
# (A move to where the pointer already is would wait for a motion that never comes.)
pointer_away() {
    xdotool mousemove 1595 995
    sleep 0.1
}

# Opens a menu of the menu bar with the keys; the chosen window opens (a stray menu is closed
# and the choice made again, after 3 s, 6, 12...).
open_from_menu() {  # open_from_menu <menu index> <item index, from 1> <title regex>
    # Whatever opened instead is closed again.
    e2e_retry --missed 'xdotool key Escape; sleep 0.5; xdotool key Escape; sleep 0.5' \
        3 choose_from_menu "$1" "$2" -- e2e_shown "$3" || fail "the menu opened no window '$3'"
}
choose_from_menu() {  # choose_from_menu <menu index> <item index, from 1>
    local k
    xdotool mousemove --window "$main" 44 38 click 1
    sleep 0.4
    pointer_away
    for k in $(seq 1 "$1"); do xdotool key Right; sleep 0.1; done
    sleep 0.2
    for k in $(seq 1 "$2"); do xdotool key Down; sleep 0.05; done
    xdotool key Return
}

# Ctrl+1 loads the IR into slot 1 (the chooser takes the file), so that the session has unsaved
# changes.
load_ir() {
    echo "$IR" >>"$CHOOSER"
    xdotool key ctrl+1
    e2e_until test ! -s "$CHOOSER" || fail "Ctrl+1 did not reach the main window"
    sleep 0.5
}

# The next key press after a window closed: Ctrl+N, with the pointer away, asks about the
# unsaved changes; Escape then leaves the session as it is. A key that went nowhere until the
# deadline is recorded, and fails the test.
ctrl_n_reaches_main() {  # ctrl_n_reaches_main <window> <how it closed> [what went before]
    pointer_away
    sleep 0.3
    xdotool key ctrl+n
    if ! e2e_until e2e_shown '^Warning$'; then
        record "$1" "$2" "no${3:+ ($3)}"
        fail "a key press after a window closed did not reach where it belongs: Ctrl+N after '$1' closed by $2"
    fi
    record "$1" "$2" "yes${3:+ ($3)}"
    xdotool key Escape
    e2e_until e2e_closed '^Warning$' || fail "the unsaved-changes question did not close with Escape"
    sleep 0.3
}

# What the layout file and the X server say of a window that did not do what was asked.
window_as_seen() {  # window_as_seen <title>
    local w
    echo "--- the layout of '$1'"
    awk -v t="$1" '{ sub(/\r$/, ""); path = $0; for (i = 1; i <= 5; i++) sub(/^[^ ]+ /, "", path); if (path == t || index(path, t "/") == 1) print }' "$LAYOUT"
    for w in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        echo "--- window $w"
        xdotool getwindowgeometry "$w"
    done
}

# Closes the window shown: Escape, a click on its close button or on one of its buttons.
close_by() {  # close_by <title> <how: Escape | close | button name>
    local title=$1 how=$2
    local button="" now=""
    case "$how" in
        Escape) pointer_away; xdotool key Escape ;;
        close) button="^$title/Close\$" ;;
        *) button="^$title/$how\$" ;;
    esac
    [ -z "$button" ] || click_on "$button"
    # On a busy machine the layout can be read before the application has heard that the window
    # manager placed the box, and the click lands beside the button. The wait ends once the
    # window has closed or the layout shows the button elsewhere; only then is the click made
    # again (once the window has had a moment to close all the same). A click at the place the
    # layout still shows was lost, and fails at the deadline.
    button_moved() {
        [ -n "$button" ] || return 1
        now=$(centre_of "$button")
        [ -n "$now" ] && [ "$now" != "$CLICKED_AT" ]
    }
    closed_or_moved() { e2e_closed "^$title\$" || button_moved; }
    if ! e2e_until closed_or_moved; then
        window_as_seen "$title"
        fail "'$title' did not close by $how${button:+ (clicked at $CLICKED_AT)}"
    fi
    if ! e2e_within 2 e2e_closed "^$title\$"; then
        echo "the layout moved the button from $CLICKED_AT to $now: clicked again"
        click_on "$button"
        if ! e2e_until e2e_closed "^$title\$"; then
            window_as_seen "$title"
            fail "'$title' did not close by $how (clicked again at $CLICKED_AT)"
        fi
    fi
    sleep 0.3
}

e2e_start
main=$(e2e_window "^$TITLE\$") || fail "window '$TITLE' not found"
e2e_connect_vantor "$main" "$LOG" || fail "Connect > Vantor asked the device nothing"
e2e_until grep -q "^12 17 00$" "$LOG/requests.log" || fail "the Vantor was not connected: $(cat "$LOG/requests.log")"
load_ir

# The tool windows, from their menus (menu index, item), each way they close.
tools=(
    "2 1 Viv2Uza|Escape close"
    "2 2 IR2Syx|Escape close"
    "2 3 IR Phase Invert|Escape close"
    "2 4 Ref IR Batch|Escape close"
    "2 5 IR Capture|Escape close"
    "2 6 IR Rename|Escape close"
    "2 7 Copy Filename to IR Name|Escape close"
    "3 1 IR Search Paths|OkayButton CancelButton Escape close"
    "3 2 Audio Settings|Escape close"
)
for tool in "${tools[@]}"; do
    read -r menu item title <<<"${tool%%|*}"
    for how in ${tool#*|}; do
        open_from_menu "$menu" "$item" "^$title\$"
        close_by "$title" "$how"
        ctrl_n_reaches_main "$title" "$how"
    done
done

# The About box and the Quelvar box: what opens each in the main window (the wordmark, the
# Quelvar label), its title, each way it closes.
boxes=(
    "TonmiraAbout|About Tonmira|okButton Escape close"
    "QuelvarLabel|Tonmira 3 Quelvar Information|OkayButton Escape close"
)
for box in "${boxes[@]}"; do
    IFS='|' read -r opener title closings <<<"$box"
    for how in $closings; do
        click_on "^$TITLE/$opener\$"
        e2e_until e2e_shown "^$title\$" || fail "'$opener' opened no '$title'"
        close_by "$title" "$how"
        ctrl_n_reaches_main "$title" "$how"
    done
done

# A message box (Help > Check for updates...) and the import report of a file that cannot be
# loaded (a three-channel WAV, on slot 2).
for how in OK Escape; do
    open_from_menu 4 2 '^Tonmira 3$'
    close_by "Tonmira 3" "$how"
    ctrl_n_reaches_main "message box" "$how"
done
for how in OK Escape; do
    echo "$THREE_CHANNELS" >>"$CHOOSER"
    pointer_away
    xdotool key ctrl+2
    e2e_until e2e_shown '^Import Notification$' || fail "Ctrl+2 showed no import report"
    close_by "Import Notification" "$how"
    ctrl_n_reaches_main "import report" "$how"
done

# The unsaved-changes question itself. Save asks where first (the chooser is cancelled, so the
# new session does not come); Don't Save goes on to a new session, after which Ctrl+1 loads the
# IR again, the key press that shows where the keyboard went.
for how in Save Cancel Escape; do
    pointer_away
    xdotool key ctrl+n
    e2e_until e2e_shown '^Warning$' || fail "Ctrl+N asked nothing"
    [ "$how" = Save ] && echo cancel >>"$CHOOSER"
    close_by "Warning" "$how"
    ctrl_n_reaches_main "unsaved-changes question" "$how"
done
pointer_away
xdotool key ctrl+n
e2e_until e2e_shown '^Warning$' || fail "Ctrl+N asked nothing"
close_by "Warning" "Don't Save"
# A new session: no question any more, and Ctrl+1 fills slot 1 again.
pointer_away
xdotool key ctrl+n
sleep 1
e2e_shown '^Warning$' && fail "Don't Save did not go on to a new session"
echo "$IR" >>"$CHOOSER"
xdotool key ctrl+1
if ! e2e_until test ! -s "$CHOOSER"; then
    record "unsaved-changes question" "Don't Save" "no (Ctrl+1, as New went on)"
    fail "a key press after a window closed did not reach where it belongs: Ctrl+1 after Don't Save"
fi
record "unsaved-changes question" "Don't Save" "yes (Ctrl+1, as New went on)"
sleep 0.5

# The device's boxes in the main window: the EZ setup of the current preset (the Mix Output
# panel's EZ Setup) and the cab list of "Send Mix to User Cab...".
for how in btnOK btnCancel Escape; do
    click_on "^$TITLE/SaveExportBox/easyCabButton\$"
    e2e_until has_component "^$TITLE/CabEasySetupDialog/btnOK\$" || fail "no EZ setup"
    if [ "$how" = Escape ]; then
        pointer_away
        xdotool key Escape
    else
        click_on "^$TITLE/CabEasySetupDialog/$how\$"
    fi
    e2e_until no_component "^$TITLE/CabEasySetupDialog/btnOK\$" || fail "the EZ setup did not close by $how"
    ctrl_n_reaches_main "EZ setup" "$how"
done
for how in CancelBtn Escape close; do
    click_on "^$TITLE/SaveExportBox/sendToUserCab\$"
    e2e_until has_component "^$TITLE/CancelBtn\$" || fail "no cab list"
    case "$how" in
        Escape) pointer_away; xdotool key Escape ;;
        close) click_on "^$TITLE/Close\$" 20 ;;
        *) click_on "^$TITLE/$how\$" ;;
    esac
    e2e_until no_component "^$TITLE/CancelBtn\$" || fail "the cab list did not close by $how"
    ctrl_n_reaches_main "cab list" "$how"
done

# The capture's slot box, over the IR Capture window: once it has closed, the capture window has
# the keyboard (Escape closes it), then the main window.
pointer_away
xdotool key ctrl+i
e2e_until e2e_shown '^IR Capture$' || fail "Ctrl+I opened no IR Capture window"
# The label's menu is opened and the item chosen with the keys until the device is sent the
# request (again after 3 s, 6, 12...).
choose_in_capture() {  # choose_in_capture <label> <request regex> <keys...>
    local label=$1 line=$2
    shift 2
    e2e_retry 3 click_and_press "^IR Capture/$label\$" "$@" -- grep -qE "$line" "$LOG/requests.log" && return 0
    echo "--- the last requests the device was sent"
    tail -n 8 "$LOG/requests.log"
    echo "--- the IR Capture window's controls (x y width height shown path)"
    grep ' IR Capture/' "$LAYOUT" | head -n 40
    fail "'$label' sent nothing"
}
click_and_press() {  # click_and_press <path regex> <keys...>
    click_on "$1"
    sleep 0.3
    xdotool key "${@:2}"
}
choose_in_capture IRCaptureModeLabel "^40 07 00$" Down Return
choose_in_capture IRCaptureMethodSelectLabel "^40 07 00$" Down Return
click_on "^IR Capture/capturedIRNameLabel\$"
xdotool type --delay 30 "Focus"
xdotool key Return
# Capture is clicked until the device is told to start (again after 3 s, 6, 12...).
e2e_retry 3 click_on "^IR Capture/capture\$" -- grep -qE "^40 02 00$" "$LOG/requests.log"
e2e_until grep -qE "^40 05 00$" "$LOG/requests.log" || fail "the capture did not end"
for how in CabSlotSelectComponent/CancelButton Escape close CabSlotSelectComponent/SendButton; do
    # The slot box is asked for again after 3 s, 6, 12...
    e2e_retry 3 click_on "^IR Capture/sendToUserCab\$" -- e2e_shown '^Tonmira 3$' || fail "no slot box"
    close_by "Tonmira 3" "$how"
    # The capture window has the keyboard: Escape closes it.
    pointer_away
    xdotool key Escape
    if ! e2e_until e2e_closed '^IR Capture$'; then
        record "capture's slot box" "${how##*/}" "not tried (Escape reached IR Capture: no)"
        fail "a key press after a window closed did not reach where it belongs: Escape after the capture's slot box closed by ${how##*/}"
    fi
    ctrl_n_reaches_main "capture's slot box" "${how##*/}" "Escape reached IR Capture: yes"
    pointer_away
    xdotool key ctrl+i
    e2e_until e2e_shown '^IR Capture$' || fail "Ctrl+I opened no IR Capture window"
done
close_by "IR Capture" Escape

print_table
echo "keyboard focus: passed (${SECONDS}s)"
