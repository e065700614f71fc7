#include "TonmiraMenuBarModel.h"

#include "TonmiraLookAndFeel.h"
#include "TonmiraMenus.h"

TonmiraMenuBarModel::~TonmiraMenuBarModel() = default;

void TonmiraMenuBarModel::UpdateMenu(int index)
{
    std::unique_ptr<juce::PopupMenu> menu;
    switch (index)
    {
        case 0: menu = ZELPopupMenu_Create(g_menuConnect, commandManager); break;
        case 1: menu = ZELPopupMenu_Create(g_menuSession, commandManager); break;
        case 2: menu = ZELPopupMenu_Create(g_menuTools, commandManager); break;
        case 3: menu = ZELPopupMenu_Create(g_menuSettings, commandManager); break;
        case 4: menu = ZELPopupMenu_Create(g_menuHelp, commandManager); break;
        default: return;
    }
    menus[index] = std::move(menu);
}

void TonmiraMenuBarModel::UpdateAllMenus()
{
    for (int k = 0; k < kMenuCount; ++k)
        UpdateMenu(k);
}

void TonmiraMenuBarModel::GetMenuComponentBounds(juce::Rectangle<int>& bounds) const
{
    if (tonmiraLookAndFeel != nullptr)
        tonmiraLookAndFeel->GetMenuBarBounds(bounds);
}

juce::StringArray TonmiraMenuBarModel::getMenuBarNames()
{
    juce::StringArray names;
    for (const auto* row = g_stringsMenuNames; row->value != STRING_VALUE_LIST_END; ++row)
        names.add(row->text);
    return names;
}

juce::PopupMenu TonmiraMenuBarModel::getMenuForIndex(int index, const juce::String& name)
{
    if (name.isEmpty() || index < 0 || index >= kMenuCount || menus[index] == nullptr)
        return emptyMenu;
    return *menus[index];
}

void TonmiraMenuBarModel::menuItemSelected(int, int) {}
