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

//==============================================================================
TonmiraMenuBar::TonmiraMenuBar(juce::MenuBarModel* barModel) : juce::MenuBarComponent(barModel)
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

TonmiraMenuBar::~TonmiraMenuBar() { juce::Desktop::getInstance().removeFocusChangeListener(this); }

void TonmiraMenuBar::globalFocusChanged(juce::Component*) { followPointer(); }

void TonmiraMenuBar::followPointer()
{
    auto& desktop = juce::Desktop::getInstance();
    auto source = desktop.getMainMouseSource();
    const auto screen = source.getScreenPosition();
    // The window in front at the pointer decides, not this window alone: a tool window may lie
    // over the bar.
    auto* under = desktop.findComponentAt(screen.roundToInt());
    const bool onBar = under != nullptr && (under == this || isParentOf(under))
                       && !isCurrentlyBlockedByAnotherModalComponent();
    // The bar finds the title under a position it is told of as the mouse leaves it; a position
    // outside the bar lights none.
    const auto position = onBar ? getLocalPoint(nullptr, screen) : juce::Point<float>(-1.0f, -1.0f);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent moved(source, position, juce::ModifierKeys::currentModifiers,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                 juce::MouseInputSource::defaultTiltY, this, this, now, position, now, 0, false);
    juce::MenuBarComponent::mouseExit(moved);
    // Drawn again whether or not the title changed: the look follows whether the bar is blocked.
    repaint();
}
