#pragma once

// The main window with its tool dialogs, built from the project's skin in a home of its own; a
// tool opened through its command in its own modal window, driven with real mouse and key events
// through that window's peer, and files dropped on it as the desktop drops them.

#include "../WorkerTestFiles.h"
#include "../WorkerTestIrFiles.h"
#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "MainAppWindow.h"
#include "MessagePump.h"
#include "Panels/IRImportNotification.h"
#include "ScopedTempFolder.h"
#include "ShellTestRig.h"
#include "TonmiraCommandTarget.h"
#include "TonmiraDialog.h"
#include "TonmiraPreferences.h"

#include <gtest/gtest.h>

#include <vector>

// Holds a batch's worker after its file of the index until the test lets it go, or until the
// worker is asked to stop.
struct BatchHold
{
    template <typename Worker>
    void after(Worker& worker, int index)
    {
        worker.setFileFinishedCallback([this, &worker, index](int finished) {
            if (finished != index)
                return;
            reached.signal();
            while (!worker.threadShouldExit() && !resume.wait(1))
            {
            }
        });
    }

    juce::WaitableEvent reached, resume;
};

struct ToolRig
{
    ToolRig() : window(std::make_unique<MainAppWindow>()), central(*window->getCentralComponent())
    {
        runPendingMessages();
    }

    ~ToolRig()
    {
        IRImportNotification::closeAll();
        // A test may have closed the main window as the application does when it quits.
        if (window != nullptr)
            if (auto* open = central.getToolWindow())
                delete open;
        runPendingMessages();
    }

    TonmiraPreferences& prefs() { return *central.getPreferencesFile(); }

    // Runs the command through the bus, as the menu does, and returns the tool's window.
    juce::DialogWindow* open(int commandId)
    {
        central.getTonmiraCommandTarget()->ExecuteCommand(commandId);
        runPendingMessages();
        return central.getToolWindow();
    }

    // The widget of the dialog by its skin name.
    static juce::Component& widget(juce::Component& dialog, const juce::String& name)
    {
        for (auto* child : dialog.getChildren())
            if (child->getComponentID() == name || child->getName() == name)
                return *child;
        ADD_FAILURE() << "no widget " << name;
        return dialog;
    }

    // A click in the middle of the widget, through the window's peer.
    static void click(juce::Component& dialog, const juce::String& name)
    {
        auto& w = widget(dialog, name);
        PeerDriver(dialog).click(dialog.getLocalPoint(&w, w.getLocalBounds().getCentre()));
        runPendingMessages();
    }

    static bool enabled(juce::Component& dialog, const juce::String& name) { return widget(dialog, name).isEnabled(); }

    // Items dropped by the desktop at (x, y) of the dialog.
    static void drop(juce::Component& dialog, const juce::StringArray& items, juce::Point<int> at)
    {
        auto* peer = dialog.getPeer();
        ASSERT_NE(peer, nullptr);
        juce::ComponentPeer::DragInfo info;
        info.files = items;
        info.position = peer->getComponent().getLocalPoint(&dialog, at);
        peer->handleDragMove(info);
        peer->handleDragDrop(info);
        runPendingMessages();
    }

    // Escape to the dialog's window, as the user closes it from the keyboard.
    static void pressEscape(juce::Component& dialog)
    {
        PeerDriver(dialog).key(juce::KeyPress(juce::KeyPress::escapeKey));
        runPendingMessages();
    }

    // The popup menu open now: moves down `steps` items with the arrow key and takes the item.
    static void chooseFromMenu(int steps)
    {
        auto* menu = juce::Component::getCurrentlyModalComponent();
        ASSERT_NE(menu, nullptr) << "no menu open";
        PeerDriver driver(*menu);
        for (int i = 0; i < steps; ++i)
            driver.key(juce::KeyPress(juce::KeyPress::downKey));
        driver.key(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
    }

    std::vector<RecordingAlerts::Shown> alerts() { return rig.alerts.taken(); }

    // Runs the message loop until the dialog's progress bar, which takes its value on a timer of
    // its own, paints the colour somewhere along the middle of its track; false when it has not
    // within the pump's limit.
    static bool barShows(juce::Component& dialog, juce::Colour colour)
    {
        auto& bar = widget(dialog, "progressBar");
        return pumpMessagesUntil(
            [&bar, colour]
            {
                const auto image = paintComponent(bar);
                for (int x = 0; x < image.getWidth(); ++x)
                    if (image.getPixelAt(x, image.getHeight() / 2) == colour)
                        return true;
                return false;
            });
    }

    // Waits for the batch of a batch dialog to end and lets the dialog's poll see it.
    template <typename Dialog>
    static void finishBatch(Dialog& dialog)
    {
        // A worker that stops to wait for an answer (the search found nothing, or outputs exist)
        // is taken up by the poll, which may start it again.
        do
        {
            if (auto* worker = dialog.getWorker())
                worker->waitForThreadToExit(-1);
            dialog.timerCallback(Dialog::eTimerPoll);
        } while (dialog.isTimerRunning(Dialog::eTimerPoll));
    }

    ShellTestRig rig;
    ScopedTempFolder files;
    std::unique_ptr<MainAppWindow> window;
    TonmiraDialog& central;
};
