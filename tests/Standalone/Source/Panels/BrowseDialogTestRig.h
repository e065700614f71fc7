#pragma once

// What the IR browser's tests share: the main window as the user sees it, with the browser
// view shown, a mouse and keyboard on it, and folder trees made in the test.

#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "MainAppWindow.h"
#include "MessagePump.h"
#include "Panels/BrowseDialog.h"
#include "Panels/MixDialog.h"
#include "Panels/SaveExportDialog.h"
#include "Panels/SelectDialog.h"
#include "Panels/TonmiraSlotComponent.h"
#include "ScopedTempFolder.h"
#include "ShellTestRig.h"
#include "TonmiraDialog.h"
#include "TonmiraPreferences.h"
#include "UI/ScrollableListCell.h"
#include "UI/VantorReadout.h"
#include "UI/ZELPaintedButton.h"
#include "UI/ZelScrollableListCtrl.h"
#include "../WorkerTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

struct BrowserRig
{
    BrowserRig()
        : window(std::make_unique<MainAppWindow>()),
          central(*window->getCentralComponent()),
          browser(*central.getBrowseDialog()),
          mouse(central)
    {
        runPendingMessages();
    }

    ~BrowserRig()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runPendingMessages();
    }

    // The browser view, once its fade has ended.
    void showBrowser()
    {
        central.toggleMixerBrowser(false);
        pumpMessagesUntil([this] { return browser.isVisible() && browser.getAlpha() == 1.0f; });
    }

    template <typename T = juce::Component>
    T& widget(const char* name)
    {
        auto* c = dynamic_cast<T*>(browser.getWidget(name));
        if (c == nullptr)
            throw std::runtime_error(std::string("no browser widget ") + name);
        return *c;
    }
    ZelScrollableListCtrl& list() { return *browser.getList(); }

    juce::Point<int> centreOf(juce::Component& c) { return central.getLocalPoint(&c, c.getLocalBounds().getCentre()); }
    void click(juce::Component& c)
    {
        mouse.click(centreOf(c));
        runPendingMessages();
    }
    void click(const char* name) { click(widget(name)); }
    void key(const juce::KeyPress& k)
    {
        mouse.key(k);
        runPendingMessages();
    }
    void type(const juce::String& text)
    {
        for (auto c : text)
            mouse.key(juce::KeyPress(c, 0, c));
        runPendingMessages();
    }

    // Searches the folder as the user does: Browse, the folder chosen, the search waited for
    // and collected by the browser's own timer.
    void browseTo(const juce::File& folder)
    {
        rig.choosers.addAnswer(folder);
        click("browse");
        ASSERT_TRUE(pumpMessagesUntil([this] { return !browser.isSearching(); }, 20000));
    }

    // The entries the list shows (cells with text), with their tooltips.
    juce::StringArray shownNames()
    {
        juce::StringArray names;
        for (int i = 0; i < list().GetNumCells(); ++i)
            if (auto* cell = list().GetCell(i); cell != nullptr && cell->HasText())
            {
                juce::String number, name;
                cell->GetCellText(number, name);
                names.add(name);
            }
        return names;
    }
    juce::StringArray shownTooltips()
    {
        juce::StringArray tips;
        for (int i = 0; i < list().GetNumCells(); ++i)
            if (auto* cell = list().GetCell(i); cell != nullptr && cell->HasText())
                tips.add(cell->getTooltip());
        return tips;
    }
    int indexOf(const juce::String& name)
    {
        return shownNames().indexOf(name);
    }
    void clickEntry(const juce::String& name, juce::ModifierKeys modifiers = {})
    {
        auto* cell = list().GetCell(indexOf(name));
        ASSERT_NE(cell, nullptr) << name;
        list().ScrollCellIntoView(indexOf(name));
        mouse.click(centreOf(*cell), modifiers);
        runPendingMessages();
    }

    ShellTestRig rig;
    std::unique_ptr<MainAppWindow> window;
    TonmiraDialog& central;
    BrowseDialog& browser;
    PeerDriver mouse;
    ScopedTempFolder tmp;
};
