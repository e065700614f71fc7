#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TonmiraLookAndFeel;

// The model of the menu bar drawn inside the main window: Connect, Session, Tools, Settings
// and Help, each built from its table as command items of the command target. Choosing an
// item or pressing its key makes the command manager run the command; the model runs nothing.
// The menus are rebuilt whenever a tick they show may have changed.
class TonmiraMenuBarModel : public juce::MenuBarModel
{
public:
    static constexpr int kMenuCount = 5;

    TonmiraMenuBarModel() = default;
    ~TonmiraMenuBarModel() override;

    void setCommandManager(juce::ApplicationCommandManager* newManager) { commandManager = newManager; }
    void setTonmiraLookAndFeel(TonmiraLookAndFeel* lookAndFeel) { tonmiraLookAndFeel = lookAndFeel; }

    // Builds menu 0 to 4 afresh from its table with the commands' current state; other
    // indexes do nothing.
    void UpdateMenu(int index);
    void UpdateAllMenus();

    // The menu bar's place in the window, as the skin gives it; unchanged without a look.
    void GetMenuComponentBounds(juce::Rectangle<int>& bounds) const;

    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex(int index, const juce::String& name) override;
    void menuItemSelected(int itemId, int menuIndex) override;

private:
    std::unique_ptr<juce::PopupMenu> menus[kMenuCount];
    juce::PopupMenu emptyMenu;
    juce::ApplicationCommandManager* commandManager = nullptr;
    TonmiraLookAndFeel* tonmiraLookAndFeel = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraMenuBarModel)
};

// The menu bar itself: the framework's, which lights the title under the pointer. It learns
// that the pointer has left a title only from the title's own mouse events, and a modal window
// (a box, a tool window) holds those back: a title under the pointer when such a window opened
// would stay lit after it closed, the pointer long gone. So whenever the keyboard focus moves,
// as it does when a box or a window opens or closes, the bar looks again where the pointer is:
// a title stays lit only while the pointer is really on it and nothing modal stands over the bar
// (the look lights no title under the pointer while the bar is blocked).
class TonmiraMenuBar : public juce::MenuBarComponent, private juce::FocusChangeListener
{
public:
    explicit TonmiraMenuBar(juce::MenuBarModel* barModel);
    ~TonmiraMenuBar() override;

    // Lights the title the pointer is on, if the bar can take its click, and no other.
    void followPointer();

private:
    void globalFocusChanged(juce::Component*) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraMenuBar)
};
