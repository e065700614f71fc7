#!/usr/bin/env bash
# The main window as a new user meets it: it opens with its exact title and size and no error
# box, a clicked button's tip stays hidden while the pointer rests where it clicked, its menus
# open, a menu title lights no longer than the pointer rests on it, the capture
# guide without a web browser is told, its keys work, the close button quits with status 0 and
# leaves the settings file at its exact path, and the next start comes back at the stored place.
#   main_window.sh <Tonmira3> <x11shot> <snapshot folder>
set -u
source "$(dirname "$0")/lib.sh"
e2e_init "$1" "$2" "$3" main-window

# 1. Start, with no web browser to be found (the guide in 7 is opened with none).
PATH="$WORK/no-browser" e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window '$TITLE' not found"
e2e_geometry "$wid"
[ "$WIDTH" -eq 1026 ] && [ "$HEIGHT" -eq 674 ] || fail "window is ${WIDTH}x${HEIGHT}, not 1026x674"
[ "$(xdotool search --onlyvisible --name "^$TITLE\$" | wc -l)" -eq 1 ] || fail "more than one main window"
e2e_no_window '^Error$'

# 2. Probes: the title bar's gradient and close button, the menu bar on the top band, the
# window body and the mix mode buttons (the content starts below the 26-pixel title bar).
probes=$(e2e_shot "$wid" start 600,2 600,24 1008,13 400,38 632,326 470,112 534,112)
expect_probe() {  # expect_probe "<x,y>" "#RRGGBB" what
    echo "$probes" | grep -q "^$1 $2\$" || fail "$3 at $1: $(echo "$probes" | grep "^$1 "), not $2"
}
expect_probe 600,2 "#24282E" "title bar, top"
expect_probe 600,24 "#1A1D21" "title bar, bottom"
expect_probe 1008,13 "#9BA4AE" "close button"
expect_probe 400,38 "#1F2328" "menu bar on the top band"
expect_probe 632,326 "#101215" "window body"
expect_probe 470,112 "#24405C" "Parallel, lit"
expect_probe 534,112 "#272C32" "Series, off"

# 2b. A tip shows once the pointer rests on Clear all. Clicked, the tip goes and stays away while
# the pointer rests where it pressed, whatever the window does under it, for more than twice the
# tip's delay (0.7 s); moved a pixel, the pointer brings it back after the delay.
tip_shown() { e2e_shown '^tooltip$'; }
tip_hidden() { ! tip_shown; }
xdotool mousemove --window "$wid" 226 112
e2e_until tip_shown || fail "no tip shows on Clear all"
e2e_shot root tip-on-clear-all >/dev/null
xdotool click 1
e2e_until tip_hidden || fail "the tip of Clear all stays after the click"
# Hidden for 2 s by the clock, looked at every tenth of a second.
rest_end=$(($(e2e_ms) + 2000))
while [ "$(e2e_ms)" -lt "$rest_end" ]; do
    tip_hidden || fail "the tip of Clear all came back while the pointer rested where it clicked"
    sleep 0.1
done
xdotool mousemove --window "$wid" 228 112
e2e_until tip_shown || fail "the tip of Clear all did not show again once the pointer moved"
xdotool mousemove --window "$wid" 632 326
e2e_until tip_hidden || fail "the tip of Clear all stays with the pointer on the window body"

# 3. Every menu: a click on the first title opens it, the Right key the next one. Each menu's
# popup lies under its title, and the one before it has closed.
menu_x=(21 97 165 212 288)   # a point inside each popup, beside its title's left end
# Menu k open at "at", and the one before closed at "before" (it goes a moment later on a busy
# machine); what the screen showed in "seen".
menu_shown() {
    seen=$(e2e_shot root "menu-$k" "$at" $before)
    echo "$seen" | grep -q "^$at #181B1F\$" \
        && { [ -z "$before" ] || ! echo "$seen" | grep -q "^$before #181B1F\$"; }
}
xdotool mousemove --window "$wid" 44 38 click 1
for k in 0 1 2 3 4; do
    [ "$k" -gt 0 ] && xdotool key Right
    at="$((X + menu_x[k])),$((Y + 70))"
    before=""
    [ "$k" -gt 0 ] && before="$((X + menu_x[k - 1])),$((Y + 70))"
    e2e_until menu_shown
    echo "$seen" | grep -q "^$at #181B1F\$" || fail "menu $k is not open: $seen"
    [ -z "$before" ] || ! echo "$seen" | grep -q "^$before #181B1F\$" || fail "menu $((k - 1)) stayed open"
done
xdotool key Escape

menu_open() { e2e_shown '^menu$'; }

# 6. Tools > Viv2Uza... chosen with the keys while the pointer rests on the title; the pointer
# goes into the tool window, Escape closes it, and the pointer rests on the window body: no
# title stays lit (the bar's band at the left end of Tools, not the accent #24405C).
e2e_until e2e_closed '^menu$' || fail "the menus did not close"
xdotool mousemove --window "$wid" 173 38 click 1
e2e_until menu_open || fail "the Tools menu did not open"
xdotool key Down Return
tool=$(e2e_window '^Viv2Uza$') || fail "Tools > Viv2Uza... opened no window"
sleep 0.5 # past the flash of the title whose command ran
xdotool mousemove --window "$tool" 200 100
sleep 0.3
xdotool key Escape
e2e_until e2e_closed '^Viv2Uza$' || fail "Viv2Uza did not close with Escape"
xdotool mousemove --window "$wid" 632 326
sleep 0.5
seen=$(e2e_shot "$wid" menu-bar-after-tool-window 150,30)
echo "$seen" | grep -q "^150,30 #1F2328\$" || fail "a title of the menu bar stays lit after its tool window closed: $seen"

# 7. Help > IR Capture Guide with no web browser: a box says so and names the guide (its text
# is checked by IRCaptureDialogTest), and the shell that looked for a browser has been reaped.
# (The framework's own start-up asks gsettings for the desktop's scale and theme, and leaves it
# unreaped when it answers late: only the shell is looked for.)
xdotool mousemove --window "$wid" 295 38 click 1
e2e_until menu_open || fail "the Help menu did not open"
xdotool key Down Return
box=$(e2e_window '^Error$') || fail "Help > IR Capture Guide without a browser told nothing"
e2e_shot "$box" no-browser-for-the-guide >/dev/null
zombies=$(ps -o pid=,stat=,comm= --ppid "$APP_PID" | awk '$2 ~ /^Z/ && $3 == "sh"')
[ -z "$zombies" ] || fail "the application leaves the shell unreaped: $zombies"
# Return is typed as a keyboard types it, into the box once it has the focus: a key sent to the
# box's window out of band (key --window) was seen to reach the application after the click that
# follows on a busy machine, and closed the About box that click opened. A press is made again
# after a second (two, four... on a busy machine).
press_on_last() {  # press_on_last <title regex> <command...>: the command, with %w the last such window
    local title=$1 span=1 w
    shift
    while w=$(xdotool search --name "$title" 2>/dev/null | tail -n 1); [ -n "$w" ]; do
        e2e_time_left || return 1
        e2e_bounded "${@//%w/$w}" 2>/dev/null || true
        e2e_within "$span" e2e_gone "$title"
        span=$((span * 2))
    done
}
press_on_last '^Error$' xdotool windowfocus --sync %w key Return || fail "the Error box did not close with Return"
e2e_no_window '^Error$'

# 5. The About box opens from the wordmark and closes with Escape.
xdotool mousemove --window "$wid" 962 38 click 1
about=$(e2e_window '^About Tonmira$') || fail "no About box"
e2e_above "$about" "$wid" "the About box"
e2e_shot "$about" about >/dev/null
# The box's window is looked up again before each press: the one found first can be replaced
# while the box settles, and a key sent to a window that went fails.
press_on_last '^About Tonmira$' xdotool key --window %w Escape || fail "the About box did not close with Escape"
e2e_no_window '^About Tonmira$'

# 4. Command+A switches the animation off.
e2e_bounded xdotool windowfocus --sync "$wid" 2>/dev/null || true
xdotool key --window "$wid" ctrl+a

# 7. The close button (right-most in the title bar) quits; the settings are written.
xdotool mousemove --window "$wid" $((WIDTH - 18)) 13 click 1
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS"
[ -f "$SETTINGS" ] || fail "no settings file at $SETTINGS"
[ "$(settings_count)" -eq 35 ] || fail "$(settings_count) keys in the settings file, not 35"
[ "$(settings_value ENABLE_ANIMATION)" = 0 ] || fail "ENABLE_ANIMATION is '$(settings_value ENABLE_ANIMATION)'"
state=$(settings_value MAIN_WINDOW_STATE)
case "$state" in "$X $Y 1026 674"*) ;; *) fail "window state '$state', the window was at $X $Y" ;; esac

# 8. A restart comes back at the stored place, after the place is moved on.
sed -i "s/<VALUE name=\"MAIN_WINDOW_STATE\" val=\"[^\"]*\"/<VALUE name=\"MAIN_WINDOW_STATE\" val=\"100 80 1026 674\"/" "$SETTINGS"
e2e_start
wid=$(e2e_window "^$TITLE\$") || fail "window not found on the restart"
e2e_geometry "$wid"
[ "$X $Y" = "100 80" ] || fail "restarted at $X $Y, not at 100 80"
e2e_shot "$wid" restart >/dev/null
kill -TERM "$APP_PID"
e2e_wait_exit
[ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS after the restart"
echo "main window: passed"
