#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>
#include <memory>

// Menus and default key bindings are declared as static tables of plain records and turned
// into framework objects by the readers below. A menu table also carries, per command, the
// texts that the command manager shows.

// One menu entry.
struct ZEL_MENU_HELPER
{
    int32_t id;             // a command id or one of the markers below
    char text[64];          // the item's text; for a submenu start the submenu's title
    char description[256];  // the command's description for the command manager
    char category[64];      // the command's category for the command manager
    bool enabled;           // used when the menu is built without a command manager
    bool ticked;            // likewise
};

constexpr int32_t ZEL_MENU_SEPARATOR = 0x7FFFFFFF;
constexpr int32_t ZEL_MENU_END = 0x7FFFFFFE;          // end of the table (also closes an open submenu)
constexpr int32_t ZEL_MENU_SUBMENU_BEGIN = 0x7FFFFFFD;
constexpr int32_t ZEL_MENU_SUBMENU_END = 0x7FFFFFFC;

// True for the four marker ids.
constexpr bool ZELPopupMenu_IsMarker(int32_t id) { return id >= ZEL_MENU_SUBMENU_END; }

// One default key binding; a record with command id 0 ends the table. The modifier flags
// are the framework's (juce::ModifierKeys): Command is ModifierKeys::commandModifier.
struct ZEL_HOTKEY
{
    int32_t commandId;
    int32_t keyCode;   // the framework's key code; letters and digits are their upper-case ASCII codes
    int32_t modifiers;
};

// The readers take the table's length and never read past it, so a table whose last marker
// closes a submenu, or one that lacks its end marker, is read safely: whatever submenus are
// still open when the entries run out are attached to their parents. A null table gives
// null (or false); the array forms below pass the length for you.

// Appends the table's items to the menu. With a command manager every entry is a command
// item (enabled state, tick and key from the command's current info); without one a plain
// item with the table's own flags.
void ZELPopupMenu_Append(juce::PopupMenu* menu, const ZEL_MENU_HELPER* table, size_t count,
                         juce::ApplicationCommandManager* commandManager);

// A new menu built from the table (the caller owns it).
std::unique_ptr<juce::PopupMenu> ZELPopupMenu_Create(const ZEL_MENU_HELPER* table, size_t count,
                                                     juce::ApplicationCommandManager* commandManager);

// Adds every command id of the table, in table order, that is not in the array yet (markers
// skipped), up to the end marker. The array is not cleared first. False for a null argument.
bool ZELPopupMenu_GetAllIds(const ZEL_MENU_HELPER* table, size_t count, juce::Array<int>* ids);

// The texts of the first entry with that id, up to the end marker; false, leaving the strings
// untouched, when no entry has it or the table is null.
bool ZELPopupMenu_GetStrings(const ZEL_MENU_HELPER* table, size_t count, int id, juce::String& text,
                             juce::String& description, juce::String& category);

// The key press of the first record with that command id, up to the record with id 0; false,
// leaving keyPress untouched, when none matches or the table is null.
bool ZELHotKey_GetKeyPress(const ZEL_HOTKEY* table, size_t count, int commandId, juce::KeyPress& keyPress);

// Ticks the item of that id and no other (submenus included), so that a drop-down shows its
// current value; an id no item has clears every tick.
void ZELPopupMenu_TickOnly(juce::PopupMenu& menu, int itemId);

template <size_t N>
std::unique_ptr<juce::PopupMenu> ZELPopupMenu_Create(const ZEL_MENU_HELPER (&table)[N],
                                                     juce::ApplicationCommandManager* commandManager)
{
    return ZELPopupMenu_Create(table, N, commandManager);
}

template <size_t N>
void ZELPopupMenu_Append(juce::PopupMenu* menu, const ZEL_MENU_HELPER (&table)[N],
                         juce::ApplicationCommandManager* commandManager)
{
    ZELPopupMenu_Append(menu, table, N, commandManager);
}

template <size_t N>
bool ZELPopupMenu_GetAllIds(const ZEL_MENU_HELPER (&table)[N], juce::Array<int>* ids)
{
    return ZELPopupMenu_GetAllIds(table, N, ids);
}

template <size_t N>
bool ZELPopupMenu_GetStrings(const ZEL_MENU_HELPER (&table)[N], int id, juce::String& text,
                             juce::String& description, juce::String& category)
{
    return ZELPopupMenu_GetStrings(table, N, id, text, description, category);
}

template <size_t N>
bool ZELHotKey_GetKeyPress(const ZEL_HOTKEY (&table)[N], int commandId, juce::KeyPress& keyPress)
{
    return ZELHotKey_GetKeyPress(table, N, commandId, keyPress);
}
