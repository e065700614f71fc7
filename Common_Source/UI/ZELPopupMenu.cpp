/*
 * Turns static menu and hot-key tables into framework objects and looks up their texts and keys.
 * ZELPopupMenu_Append walks the table once, keeping a stack of submenus under construction and
 * attaching each one to its parent when it closes. The lookup functions scan linearly, stop at the
 * count or at the table's end record, and return the first match.
 */
#include "ZELPopupMenu.h"

#include <cstring>
#include <vector>

namespace
{
// A text field of a record: up to its first NUL, never past the field's end.
template <size_t N>
juce::String fieldText(const char (&field)[N])
{
    // memchr keeps the search inside the field, so a field with no NUL yields all N bytes, e.g.
    // all 64 of a full text field.
    const auto* end = static_cast<const char*>(std::memchr(field, 0, N));
    return juce::String::fromUTF8(field, end != nullptr ? (int) (end - field) : (int) N);
}
} // namespace

void ZELPopupMenu_Append(juce::PopupMenu* menu, const ZEL_MENU_HELPER* table, size_t count,
                         juce::ApplicationCommandManager* commandManager)
{
    if (menu == nullptr || table == nullptr)
        return;

    // The menu under construction is the top of the stack; each open submenu keeps its title.
    struct OPEN_SUBMENU
    {
        juce::PopupMenu menu;
        juce::String title;
    };
    std::vector<OPEN_SUBMENU> open;
    auto current = [&]() -> juce::PopupMenu& { return open.empty() ? *menu : open.back().menu; };
    auto closeSubmenu = [&]
    {
        // The submenu is moved out and popped before current() is called, so current() names its
        // parent. Example: BEGIN A, item 1, BEGIN B, item 2, SUBMENU_END, SUBMENU_END, item 3
        // builds A holding 1 and B(2), then 3 at top level.
        auto done = std::move(open.back());
        open.pop_back();
        current().addSubMenu(done.title, done.menu, true);
    };

    for (size_t k = 0; k < count; ++k)
    {
        const auto& entry = table[k];
        if (entry.id == ZEL_MENU_END || entry.id == ZEL_MENU_SUBMENU_END)
        {
            // At top level either end marker stops reading, so a stray submenu end also ends the
            // table.
            if (open.empty())
                return;
            closeSubmenu();
        }
        else if (entry.id == ZEL_MENU_SEPARATOR)
            current().addSeparator();
        else if (entry.id == ZEL_MENU_SUBMENU_BEGIN)
            open.push_back({ {}, fieldText(entry.text) });
        else if (commandManager != nullptr)
            current().addCommandItem(commandManager, entry.id, fieldText(entry.text));
        else
            current().addItem(entry.id, fieldText(entry.text), entry.enabled, entry.ticked);
    }

    // The entries ran out before the table returned to the top level.
    while (!open.empty())
        closeSubmenu();
}

std::unique_ptr<juce::PopupMenu> ZELPopupMenu_Create(const ZEL_MENU_HELPER* table, size_t count,
                                                     juce::ApplicationCommandManager* commandManager)
{
    if (table == nullptr)
        return nullptr;
    auto menu = std::make_unique<juce::PopupMenu>();
    ZELPopupMenu_Append(menu.get(), table, count, commandManager);
    return menu;
}

bool ZELPopupMenu_GetAllIds(const ZEL_MENU_HELPER* table, size_t count, juce::Array<int>* ids)
{
    if (table == nullptr || ids == nullptr)
        return false;
    // Only ZEL_MENU_END stops the scan; separators and submenu markers are skipped by
    // ZELPopupMenu_IsMarker, and a repeated id is added once.
    for (size_t k = 0; k < count && table[k].id != ZEL_MENU_END; ++k)
        if (!ZELPopupMenu_IsMarker(table[k].id))
            ids->addIfNotAlreadyThere(table[k].id);
    return true;
}

bool ZELPopupMenu_GetStrings(const ZEL_MENU_HELPER* table, size_t count, int id, juce::String& text,
                             juce::String& description, juce::String& category)
{
    if (table == nullptr)
        return false;
    for (size_t k = 0; k < count && table[k].id != ZEL_MENU_END; ++k)
    {
        if (table[k].id != id)
            continue;
        text = fieldText(table[k].text);
        description = fieldText(table[k].description);
        category = fieldText(table[k].category);
        return true;
    }
    return false;
}

bool ZELHotKey_GetKeyPress(const ZEL_HOTKEY* table, size_t count, int commandId, juce::KeyPress& keyPress)
{
    if (table == nullptr)
        return false;
    for (size_t k = 0; k < count && table[k].commandId != 0; ++k)
    {
        if (table[k].commandId != commandId)
            continue;
        // The text character is left 0, so the key press is defined by key code and modifiers
        // alone.
        keyPress = juce::KeyPress(table[k].keyCode, juce::ModifierKeys(table[k].modifiers), 0);
        return true;
    }
    return false;
}

void ZELPopupMenu_TickOnly(juce::PopupMenu& menu, int itemId)
{
    // The iterator's true flag descends into submenus; separators and submenu headers keep their
    // tick state.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        auto& item = it.getItem();
        if (!item.isSeparator && item.subMenu == nullptr)
            item.isTicked = item.itemID == itemId;
    }
}
