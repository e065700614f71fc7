/*
 * Each menu table is a run of rows ended by a ZEL_MENU_END row. A row with a command number gives
 * an item and its text, and a ZEL_MENU_SEPARATOR row gives a divider. A ZEL_MENU_SUBMENU_BEGIN row
 * opens a submenu titled by its text, holding every row up to the matching ZEL_MENU_SUBMENU_END.
 * The key table pairs command numbers with a key and a modifier mask, ending at its all-zero row.
 * A command keeps the same number in both tables, so 1002 is Save Session in the menu and
 * Command+S on the keyboard.
 */
#pragma once

#include "UI/ZELPopupMenu.h"
#include "ZELUtilities.h"

// The menus of the menu bar, the one table of a command that no menu shows, and the default
// key bindings. Command is the platform's command key (Ctrl here).

// Titles of the menu bar, by menu index.
inline const STRING_VALUE_LIST g_stringsMenuNames[] = {
    { 0, "Connect" }, { 1, "Session" }, { 2, "Tools" }, { 3, "Settings" }, { 4, "Help" },
    { STRING_VALUE_LIST_END, "" },
};

// Menu 0 by the titles above; the numbers need not run in order, as 1066 and 1100 show, since each
// is a command's own number, not a position.
inline constexpr ZEL_MENU_HELPER g_menuConnect[] = {
    { 1024, "Vantor", "", "File", true, false },
    { 1025, "Corvane", "", "File", true, false },
    { 1066, "Stellix", "", "File", true, false },
    { 1100, "Brevik", "", "File", true, false },
    { ZEL_MENU_SEPARATOR, "", "", "", false, false },
    { 1026, "Disconnect", "", "File", true, false },
    { ZEL_MENU_END, "", "", "", false, false },
};

inline constexpr ZEL_MENU_HELPER g_menuSession[] = {
    { 1000, "New Session", "", "File", true, false },
    { 1001, "Open Session", "", "File", true, false },
    { ZEL_MENU_SEPARATOR, "", "", "", false, false },
    { 1002, "Save Session", "", "File", true, false },
    { 1003, "Save Session As...", "", "File", true, false },
    { ZEL_MENU_END, "", "", "", false, false },
};

inline constexpr ZEL_MENU_HELPER g_menuTools[] = {
    { 1012, "Viv2Uza...", "", "File", true, false },
    { 1016, "IR2Syx...", "", "File", true, false },
    { 1092, "IR Phase Invert...", "", "File", true, false },
    { 1064, "Ref IR Batch...", "", "File", true, false },
    { ZEL_MENU_SEPARATOR, "", "", "", false, false },
    { 1014, "IR Capture...", "", "File", true, false },
    { ZEL_MENU_SEPARATOR, "", "", "", false, false },
    { 1015, "IR Rename...", "", "File", true, false },
    { 1019, "Copy Filename to IR Name...", "", "File", true, false },
    { ZEL_MENU_END, "", "", "", false, false },
};

// Four submenus, each set off by separators; the choice submenus hold one row per choice (two
// formats, three modes), and the last two hold a single Enable row.
inline constexpr ZEL_MENU_HELPER g_menuSettings[] = {
    { 1018, "IR Search Paths...", "", "File", true, false },
    { 1021, "Audio Settings...", "", "File", true, false },
    { ZEL_MENU_SEPARATOR, "", "", "", false, false },
    { ZEL_MENU_SUBMENU_BEGIN, "Output Format", "", "File", true, false },
    { 1022, "Normal", "", "File", true, false },
    { 1023, "Quelvar", "", "File", true, false },
    { ZEL_MENU_SUBMENU_END, "", "", "", false, false },
    { ZEL_MENU_SEPARATOR, "", "", "", false, false },
    { ZEL_MENU_SUBMENU_BEGIN, "Default Processing Mode", "", "File", true, false },
    { 1093, "None", "", "File", true, false },
    { 1094, "Min Phase", "", "File", true, false },
    { 1095, "Auto Trim", "", "File", true, false },
    { ZEL_MENU_SUBMENU_END, "", "", "", false, false },
    { ZEL_MENU_SEPARATOR, "", "", "", false, false },
    { ZEL_MENU_SUBMENU_BEGIN, "Single Solo Mode", "", "File", true, false },
    { 1083, "Enable", "", "File", true, false },
    { ZEL_MENU_SUBMENU_END, "", "", "", false, false },
    { ZEL_MENU_SEPARATOR, "", "", "", false, false },
    { ZEL_MENU_SUBMENU_BEGIN, "Animation", "", "File", true, false },
    { 1082, "Enable", "", "File", true, false },
    { ZEL_MENU_SUBMENU_END, "", "", "", false, false },
    { ZEL_MENU_END, "", "", "", false, false },
};

// Menu 4; command 1013 also has Command+U in the key table below.
inline constexpr ZEL_MENU_HELPER g_menuHelp[] = {
    { 1067, "IR Capture Guide", "", "File", true, false },
    { 1013, "Check for updates...", "", "File", true, false },
    { ZEL_MENU_END, "", "", "", false, false },
};

// No menu shows it; the command target reads its texts.
inline constexpr ZEL_MENU_HELPER g_menuVstTools[] = {
    { 1065, "Where are the tools?", "", "File", true, false },
    { ZEL_MENU_END, "", "", "", false, false },
};

inline constexpr int kHotkeyCommand = juce::ModifierKeys::commandModifier;
// Command and Shift together, as one mask: the bitwise or of both flags.
inline constexpr int kHotkeyCommandShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

// A key may repeat under different modifiers (S for 1002 and 1003); commands 1004 to 1011 have
// keys here but no row in any menu table above.
inline constexpr ZEL_HOTKEY g_hotkeysTonmira[] = {
    { 1000, 'N', kHotkeyCommand },
    { 1001, 'O', kHotkeyCommand },
    { 1002, 'S', kHotkeyCommand },
    { 1003, 'S', kHotkeyCommandShift },
    { 1004, '1', kHotkeyCommand },
    { 1005, '2', kHotkeyCommand },
    { 1006, '3', kHotkeyCommand },
    { 1007, '4', kHotkeyCommand },
    { 1008, '5', kHotkeyCommand },
    { 1009, '6', kHotkeyCommand },
    { 1010, '7', kHotkeyCommand },
    { 1011, '8', kHotkeyCommand },
    { 1014, 'I', kHotkeyCommand },
    { 1013, 'U', kHotkeyCommand },
    { 1015, 'R', kHotkeyCommand },
    { 1082, 'A', kHotkeyCommand },
    { 0, 0, 0 },
};
