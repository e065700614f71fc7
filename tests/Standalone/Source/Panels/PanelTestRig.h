#pragma once

// The main window with its IR slots and mixer strips, built from the project's skin in a home of
// its own, with the engine's thread running; the commands the panels send are recorded, IR files
// are written into a folder of the test's own, and files are dropped through the window's peer
// as the desktop drops them.

#include "../WorkerTestFiles.h"
#include "../WorkerTestIrFiles.h"
#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "MainAppWindow.h"
#include "MessagePump.h"
#include "Panels/IRImportNotification.h"
#include "Panels/MixDialog.h"
#include "Panels/SelectDialog.h"
#include "ScopedTempFolder.h"
#include "ShellTestRig.h"
#include "TonmiraDialog.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"

#include <gtest/gtest.h>

#include <vector>

struct PanelRig
{
    PanelRig()
        : window(std::make_unique<MainAppWindow>()), central(*window->getCentralComponent()),
          select(*central.getSelectDialog()), mix(*central.getMixDialog()), session(*central.getSession()),
          engine(*central.getTonmiraProcessing())
    {
        central.getTonmiraCommandTarget()->setCommandObserver([this](int id) { commands.push_back(id); });
        // The heartbeat's first tick sets the panels' enabled states (a disabled button shows its
        // disabled image); it comes from a timer, which a loaded machine may hold back past the
        // messages posted so far.
        EXPECT_TRUE(pumpMessagesUntil([this] { return window->getTickCount() > 0; }, 60000))
            << "the main window's heartbeat never ticked";
        runPendingMessages();
    }

    ~PanelRig()
    {
        IRImportNotification::closeAll();
        central.getTonmiraCommandTarget()->setCommandObserver(nullptr);
    }

    // ---- files
    juce::File wav(const juce::String& name, int channels = 1, int frames = 2400, double rate = 48000.0,
                   int bits = 24)
    {
        const auto file = files.child(name);
        std::vector<std::vector<float>> data;
        for (int c = 0; c < channels; ++c)
            data.push_back(WorkerTestFiles::decayingIr(frames, 0.8f - 0.1f * (float) c));
        EXPECT_TRUE(WorkerTestFiles::writeWav(file, data, rate, bits)) << name;
        return file;
    }
    juce::File bytes(const juce::String& name, const std::vector<uint8_t>& content)
    {
        const auto file = files.child(name);
        EXPECT_TRUE(WorkerTestFiles::writeBytes(file, content)) << name;
        return file;
    }
    juce::File syx(const juce::String& name, const juce::String& irName, uint8_t model = 3, bool quelvar = false)
    {
        return bytes(name, WorkerTestIrFiles::cabDump(model, irName, quelvar));
    }
    static juce::StringArray paths(std::initializer_list<juce::File> list)
    {
        juce::StringArray out;
        for (const auto& f : list)
            out.add(f.getFullPathName());
        return out;
    }

    // ---- the panels
    TonmiraSlotComponent& slot(int i) { return *select.getSlot(i); }
    TonmiraMixerSlotComponent& strip(int i) { return *mix.getStrip(i); }
    juce::String shownName(int i) { return slot(i).getNameLabel()->getText(); }
    juce::String sessionPath(int i)
    {
        juce::String path;
        session.getPath(i, path);
        return path;
    }
    juce::Point<int> inPeer(juce::Component& c, juce::Point<int> p)
    {
        return window->getLocalPoint(&c, p);
    }

    // Files dropped by the desktop at (x, y) of slot i, through the window's peer.
    void drop(int i, const juce::StringArray& dropped, juce::Point<int> at)
    {
        juce::ComponentPeer::DragInfo info;
        info.files = dropped;
        info.position = inPeer(slot(i), at);
        auto* peer = window->getPeer();
        ASSERT_NE(peer, nullptr);
        peer->handleDragMove(info);
        peer->handleDragDrop(info);
        runPendingMessages();
    }

    // ---- the report
    IRImportNotification::Window* report() const
    {
        return dynamic_cast<IRImportNotification::Window*>(juce::Component::getCurrentlyModalComponent());
    }
    void closeReport()
    {
        auto* r = report();
        ASSERT_NE(r, nullptr);
        for (auto* child : r->getChildren())
            if (auto* b = dynamic_cast<juce::Button*>(child); b != nullptr && b->getButtonText() == "OK")
            {
                PeerDriver(*b).click(b->getLocalBounds().getCentre());
                runPendingMessages();
                return;
            }
        FAIL() << "no OK button";
    }

    std::vector<int> takeCommands()
    {
        auto out = commands;
        commands.clear();
        return out;
    }

    ShellTestRig rig;
    ScopedTempFolder files;
    std::unique_ptr<MainAppWindow> window;
    TonmiraDialog& central;
    SelectDialog& select;
    MixDialog& mix;
    TonmiraSession& session;
    TonmiraProcessing& engine;
    std::vector<int> commands;
};
