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
#include "WindowFocus.h"
#include "../WorkerTestFiles.h"
#include "DeviceEmulator.h"
#include "Panels/IRImportNotification.h"
#include "TonmiraCommunicator.h"
#include "TonmiraProcessing.h"
#include "ZELMidiProcessing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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
        EXPECT_TRUE(settleWindowFocus(*window)) << "the X server did not give the main window the keyboard focus";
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

// The device, the main window and the link between them, as a connected session has them.
struct AuditionRig
{
    // prepare: what the device is told before the application meets it (a preset, faults).
    explicit AuditionRig(uint8_t model = 3, const std::function<void(DeviceEmulator&)>& prepare = {}) : emu(model)
    {
        emu.setThreadedDelivery(true);
        if (prepare)
            prepare(emu);
        ZELSysexMsg::g_deviceId = model;
        midi = ZELMidiProcessing::getInstance();
        const juce::String port = model == 8 ? "Brevik MIDI" : "VANTOR MIDI";
        midi->openMidiIn(port);
        midi->openMidiOut(port);
        midi->startProcessing(true, true);
        comm = r.central.getTonmiraCommunicator();
        comm->setRequestedDevice(model); // as the Connect menu asks for it
        // The main window's heartbeat finds the ports open, identifies the device and checks
        // it; the central component then reads its cab names, and the browser hears the link.
        EXPECT_TRUE(runUntil([this] {
            return r.central.isDeviceVerified() && r.browser.isDeviceLinkUp() && !comm->isStateMachineExecuting();
        }));
        EXPECT_TRUE(comm->isModelSet());
        r.showBrowser();
        // Standard IRs as read, unless a test says otherwise (the settings' defaults are
        // Quelvar and minimum phase).
        r.central.getPreferencesFile()->outputFormat = 1;
        r.central.getPreferencesFile()->defaultProcessingMode = 1;
    }

    ~AuditionRig()
    {
        runUntil([this] { return !comm->isStateMachineExecuting(); }, 5000);
        IRImportNotification::closeAll();
        midi->closeMidi();
        ZELSysexMsg::g_deviceId = 254;
    }

    bool linkUp() const
    {
        bool in = false, out = false;
        midi->QueryMidiConnections(in, out);
        return in && out;
    }

    // The main window's heartbeat for the communicator, and the message loop around it.
    bool runUntil(const std::function<bool()>& done, int timeoutMs = 20000)
    {
        return pumpMessagesUntil(
            [&] {
                comm->processLoop(!linkUp());
                return done();
            },
            timeoutMs);
    }

    // Waits until the device has been sent that many IR dumps in all, and the last has ended.
    bool waitForTransfers(int dumps)
    {
        return runUntil([&] {
            return emu.receivedCount(kDumpStart) >= dumps && !comm->isStateMachineExecuting()
                   && !r.browser.isTransferBusy();
        });
    }
    static constexpr uint8_t kDumpStart = 0x7A;
    // The request of the preset's name, one of those that read a preset.
    static constexpr uint8_t kPresetName = 0x0F;
    static constexpr uint8_t kParamSet = 0x02;

    // The user cab count of the emulator plus k - 1: where scratchpad k lies.
    uint32_t scratchpadCab(int k) const { return (uint32_t) (emu.getUserCabCount() + k - 1); }

    std::vector<float> sentSamples(int scratchpad)
    {
        std::vector<float> out;
        if (auto dump = emu.storedDump(scratchpadCab(scratchpad)))
            for (int i = 0; i < 2040; ++i)
            {
                float f;
                std::memcpy(&f, &dump->words[(size_t) (8 + i)], sizeof(f));
                out.push_back(f);
            }
        return out;
    }

    void auditionByReturn(const juce::String& name)
    {
        r.clickEntry(name);
        r.key(juce::KeyPress(juce::KeyPress::returnKey));
    }

    // Auditions the entry by Return and waits until its dump has gone out. The count is taken
    // before the key: the device's thread may take the dump's first message at once.
    bool auditionByReturnAndWait(const juce::String& name)
    {
        const int before = emu.receivedCount(kDumpStart);
        auditionByReturn(name);
        return waitForTransfers(before + 1);
    }

    DeviceEmulator emu;
    BrowserRig r;
    ZELMidiProcessing* midi = nullptr;
    TonmiraCommunicator* comm = nullptr;
};
