/*
 * Checks three static helpers of SaveExportDialog without building the dialog itself: the filename
 * cleaner against a table of inputs, ending the modal dialog window that encloses a given
 * component, and the warning raised when an IR cannot be packed. Alerts are caught by a
 * RecordingAlerts object, and modal results are read only after the message loop has run.
 */
#include "GuiHarness.h"
#include "Panels/SaveExportDialog.h"
#include "TestSeams.h"

#include <gtest/gtest.h>

TEST(SaveExportDialogHelpersTest, ValidFilenameDropsExactlyTheNineCharactersFileSystemsRefuse)
{
    const struct
    {
        const char* in;
        const char* out;
    } cases[] = {
        { "V30 SM57 cap edge-mix", "V30 SM57 cap edge-mix" },
        { "a\\b/c:d*e?f\"g<h>i|j", "abcdefghij" },
        { "\\/:*?\"<>|", "" },
        { "", "" },
        { "  dots..and spaces stay. ", "  dots..and spaces stay. " },
        { "~!@#$%^&()_+-=[]{};',`", "~!@#$%^&()_+-=[]{};',`" },
        { "Mix: 4x12 <bright> | 50/50", "Mix 4x12 bright  5050" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SaveExportDialog::getValidFilename(c.in), juce::String(c.out)) << c.in;
}

TEST(SaveExportDialogHelpersTest, ExitModalDialogEndsTheDialogWindowAroundTheComponentOnly)
{
    juce::Component innerComponent; // outlives the window, which only deletes its content
    auto* inner = &innerComponent;
    // The last argument keeps the window off the desktop, so the test needs no peer; modal state
    // is still tracked.
    juce::DialogWindow window("Box", juce::Colours::grey, true, false);
    auto* content = new juce::Component();
    content->addAndMakeVisible(inner);
    content->setSize(200, 100);
    window.setContentOwned(content, true);
    window.setVisible(true);

    int result = -1;
    // The callback stores the code the modal state ends with, so result stays -1 until something
    // ends it.
    window.enterModalState(false, juce::ModalCallbackFunction::create([&result](int r) { result = r; }));
    ASSERT_TRUE(window.isCurrentlyModal());

    // A component that lies in no dialog window, and none at all, change nothing.
    juce::Component outside;
    SaveExportDialog::exitModalDialog(&outside, 5);
    SaveExportDialog::exitModalDialog(nullptr, 5);
    // Modal callbacks arrive through the message loop, so pending messages must run before result
    // is read.
    runPendingMessages();
    EXPECT_TRUE(window.isCurrentlyModal());
    EXPECT_EQ(result, -1);

    // A component deep inside ends it with its result.
    SaveExportDialog::exitModalDialog(inner, 7);
    runPendingMessages();
    EXPECT_FALSE(window.isCurrentlyModal());
    EXPECT_EQ(result, 7);

    // The window itself counts as inside.
    result = -1;
    // The first call ended the modal state, so it is entered again before the window is ended
    // directly.
    window.enterModalState(false, juce::ModalCallbackFunction::create([&result](int r) { result = r; }));
    SaveExportDialog::exitModalDialog(&window, 3);
    runPendingMessages();
    EXPECT_EQ(result, 3);
}

TEST(SaveExportDialogHelpersTest, APackingFailureIsToldInTheErrorBox)
{
    // Captures alerts instead of showing them; taken() hands back what was recorded.
    RecordingAlerts alerts;
    SaveExportDialog::showIrNotPrepared();
    const auto shown = alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "The IR could not be prepared for sending.");
}
