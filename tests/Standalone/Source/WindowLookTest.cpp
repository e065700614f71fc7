// The windows around the main window as the user sees them: every tool window and box painted
// whole (title bar, frame and content) from the project's skin, probed at named points and saved
// under build/test-snapshots/ as window-<name>.png.

#include "Tools/ToolTestRig.h"

#include "MainAppWindow.h"
#include "TonmiraLookAndFeel.h"
#include "Tools/QuelvarDialog.h"
#include "Tools/ToolDialogSupport.h"
#include "SkinTestSupport.h"
#include "UI/SkinManager.h"
#include "WindowProbes.h"
#include "XClicks.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace WindowProbes;

namespace
{
struct ToolWindowCase
{
    const char* name;
    const char* title;
    std::function<juce::DialogWindow*(ToolRig&)> open;
};

std::vector<ToolWindowCase> toolWindowCases()
{
    const auto byCommand = [](int id) { return [id](ToolRig& rig) { return rig.open(id); }; };
    return {
        { "viv2uza", "Viv2Uza", byCommand(eCmdViv2Uza) },
        { "ir2syx", "IR2Syx", byCommand(eCmdIr2Syx) },
        { "ir-phase-invert", "IR Phase Invert", byCommand(eCmdIrPhaseInvert) },
        { "ref-ir-batch", "Ref IR Batch", byCommand(eCmdRefIrBatch) },
        { "ir-rename", "IR Rename", byCommand(eCmdIrRename) },
        { "copy-filename", "Copy Filename to IR Name", byCommand(eCmdCopyFilenameToIrName) },
        { "ir-search-paths", "IR Search Paths", byCommand(eCmdIrSearchPaths) },
        { "ir-capture", "IR Capture", byCommand(eCmdIrCapture) },
        { "quelvar", "Tonmira 3 Quelvar Information",
          [](ToolRig& rig) {
              rig.central.showQuelvarInfoBox();
              runPendingMessages();
              return rig.central.getQuelvarBox() != nullptr ? rig.central.getQuelvarBox()->getWindow() : nullptr;
          } },
        { "audio-settings", "Audio Settings",
          [](ToolRig& rig) {
              rig.central.getTonmiraCommandTarget()->ExecuteCommand(eCmdAudioSettings);
              runPendingMessages();
              for (int k = 0; k < juce::TopLevelWindow::getNumTopLevelWindows(); ++k)
                  if (auto* d = dynamic_cast<juce::DialogWindow*>(juce::TopLevelWindow::getTopLevelWindow(k)))
                      if (d->getName() == "Audio Settings")
                          return d;
              return (juce::DialogWindow*) nullptr;
          } },
    };
}
} // namespace

// Every tool window: the skin's title bar with its name and a close button, a 1-pixel frame,
// exactly its content below it (no band of the framework's grey under the content), nothing of
// the framework's grey or white anywhere, and Escape as well as the close button close it.
TEST(WindowLookTest, ToolWindowsAreTheirContentUnderTheSkinsTitleBarInThePalette)
{
    for (const auto& c : toolWindowCases())
    {
        SCOPED_TRACE(c.name);
        for (const bool byEscape : { false, true })
        {
            ToolRig rig;
            juce::Component::SafePointer<juce::DialogWindow> window(c.open(rig));
            ASSERT_NE(window.getComponent(), nullptr);
            auto* content = window->getContentComponent();
            ASSERT_NE(content, nullptr);
            auto* close = window->getCloseButton();
            ASSERT_NE(close, nullptr);
            if (!byEscape)
            {
                expectToolWindow(*window, c.name, c.title);
                PeerDriver(*close).click(close->getLocalBounds().getCentre());
            }
            else
                ToolRig::pressEscape(*content);
            runPendingMessages();
            EXPECT_TRUE(window == nullptr || !window->isShowing()) << (byEscape ? "Escape" : "the close button");
        }
    }
}

// A window manager may report another size for a window while it frames, places or unmaps it,
// down to the smallest a window may have, and the content follows the window. A tool window
// opened again after that is as it was the first time: the content kept by its owner is at its
// own size, and the window is sized to it, its controls inside.
TEST(WindowLookTest, AToolWindowOpenedAgainAfterTheWindowManagerResizedTheLastIsTheSameSize)
{
    for (const auto& c : toolWindowCases())
    {
        SCOPED_TRACE(c.name);
        ToolRig rig;
        juce::Component::SafePointer<juce::DialogWindow> first(c.open(rig));
        ASSERT_NE(first.getComponent(), nullptr);
        ASSERT_NE(first->getContentComponent(), nullptr);
        const auto windowSize = first->getLocalBounds();
        const auto contentSize = first->getContentComponent()->getLocalBounds();
        first->setSize(128, 128);
        ToolRig::pressEscape(*first->getContentComponent());
        runPendingMessages();
        ASSERT_TRUE(first == nullptr || !first->isShowing());

        juce::Component::SafePointer<juce::DialogWindow> again(c.open(rig));
        ASSERT_NE(again.getComponent(), nullptr);
        ASSERT_NE(again->getContentComponent(), nullptr);
        EXPECT_EQ(again->getLocalBounds(), windowSize);
        EXPECT_EQ(again->getContentComponent()->getLocalBounds(), contentSize);
    }
}

// Alert boxes: a title on every box (the application's name on a box the caller left
// untitled), the title and text over the box's full width so that a text that fits on one line
// is not broken, paper with a 1-pixel border and corners of radius 6 showing the window colour.
TEST(WindowLookTest, AlertBoxesHaveATitleABorderRoundCornersAndFullWidthText)
{
    ShellTestRig rig;
    MainAppWindow window;
    auto& lookAndFeel = *window.getCentralComponent()->getLookAndFeel();
    struct Case
    {
        const char* name;
        juce::String title;
        juce::String message;
        juce::MessageBoxIconType icon;
        juce::String shownTitle;
    };
    const Case cases[] = {
        { "help", {}, "Drag a WAV or .syx file onto a slot, or press Browse... to choose one.",
          juce::MessageBoxIconType::InfoIcon, "Tonmira 3" },
        { "refusal", {}, "Please drop only one folder.", juce::MessageBoxIconType::WarningIcon, "Tonmira 3" },
        { "error", "Error", "The requested device could not be found.", juce::MessageBoxIconType::WarningIcon,
          "Error" },
        { "update", "Check for updates", "This build of Tonmira 3 cannot check for updates.",
          juce::MessageBoxIconType::InfoIcon, "Check for updates" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<juce::AlertWindow> alert(
            lookAndFeel.createAlertWindow(c.title, c.message, "OK", {}, {}, c.icon, 1, nullptr));
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getName(), c.shownTitle);
        alert->setVisible(true);
        const auto image = alert->createComponentSnapshot(alert->getLocalBounds(), true, 1.0f);
        saveImageSnapshot(image, juce::String("window-alert-") + c.name);
        const int w = image.getWidth(), h = image.getHeight();
        const juce::Colour kWindow(0xff101215);
        EXPECT_EQ(image.getPixelAt(0, 0), kWindow) << "a round corner shows the window behind";
        EXPECT_EQ(image.getPixelAt(w - 1, h - 1), kWindow);
        EXPECT_TRUE(near(image.getPixelAt(w / 2, 0), juce::Colour(0xffa7b0ba), 8)) << "the border";
        EXPECT_TRUE(near(image.getPixelAt(0, h / 2), juce::Colour(0xffa7b0ba), 8));
        EXPECT_EQ(image.getPixelAt(6, h / 2), juce::Colour(0xffe6eaee)) << "paper inside";
        EXPECT_EQ(countPixels(image, kWhite), 0);
        EXPECT_EQ(countPixels(image, kFrameworkGrey), 0);

        // The rows that hold ink below the icon's top: the title's line and one line of text,
        // not a narrow column of three.
        const int textLeft = 42, textRight = w - 10;
        int lines = 0;
        bool inLine = false;
        for (int y = 8; y < h - 44; ++y)
        {
            bool ink = false;
            for (int x = textLeft; x < textRight && !ink; ++x)
                ink = image.getPixelAt(x, y).getBrightness() < 0.45f;
            if (ink && !inLine)
                ++lines;
            inLine = ink;
        }
        EXPECT_EQ(lines, 2) << "the title and the text, each on one line";
    }
}

// A window manager that frames a box may report a passing place or an earlier size for its window
// (the screen's corner; the size before the box's buttons were added) and never report the one
// it then gives. The box asks again for its own, so that it shows where and as large as it was
// laid out; once it has the keyboard focus, a place the window manager gives it (the user moving
// it) is its own.
TEST(WindowLookTest, ABoxShowsAtItsOwnPlaceAndSizeWhateverItsWindowWasToldBeforeItShowed)
{
    ShellTestRig rig;
    MainAppWindow window;
    auto& lookAndFeel = *window.getCentralComponent()->getLookAndFeel();
    struct Case
    {
        const char* name;
        std::function<XWindowPlace(const XWindowPlace&)> told;
    };
    const Case cases[] = {
        { "the screen's corner", [](XWindowPlace p) { return XWindowPlace { 0, 0, p.width, p.height }; } },
        { "an earlier size", [](XWindowPlace p) { return XWindowPlace { p.x, p.y + 24, p.width, p.height - 48 }; } },
        { "both", [](XWindowPlace p) { return XWindowPlace { 0, 0, p.width, p.height - 48 }; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<juce::AlertWindow> box(lookAndFeel.createAlertWindow(
            "Warning", "Do you want to save the changes to this session?", "Save", "Don't Save", "Cancel",
            juce::MessageBoxIconType::WarningIcon, 3, nullptr));
        ASSERT_NE(box, nullptr);
        auto* peer = box->getPeer();
        ASSERT_NE(peer, nullptr);
        const auto handle = (unsigned long) (juce::pointer_sized_int) peer->getNativeHandle();
        const auto own = box->getScreenBounds();
        const XWindowPlace ownPlace { own.getX(), own.getY(), own.getWidth(), own.getHeight() };
        XWindowPlace now;
        ASSERT_TRUE(windowPlaceFromAnotherClient(handle, now));
        ASSERT_EQ(now, ownPlace) << "the window is made at the box's place and size";

        const auto told = c.told(ownPlace);
        ASSERT_TRUE(moveWindowFromAnotherClient(handle, told.x, told.y, told.width, told.height));
        // The box hears of it, and its window comes back.
        EXPECT_TRUE(pumpMessagesUntil([&] {
            return windowPlaceFromAnotherClient(handle, now) && now == ownPlace && box->getScreenBounds() == own;
        }, 10000)) << "the window is at " << now.x << "," << now.y << " " << now.width << "x" << now.height;

        box->setVisible(true);
        box->toFront(true);
        ASSERT_TRUE(pumpMessagesUntil([&] { return box->hasKeyboardFocus(true); }));
        runPendingMessages();
        EXPECT_TRUE(windowPlaceFromAnotherClient(handle, now) && now == ownPlace);

        // Shown and focused, the box goes where its window is moved.
        const XWindowPlace moved { ownPlace.x + 40, ownPlace.y + 30, ownPlace.width, ownPlace.height };
        ASSERT_TRUE(moveWindowFromAnotherClient(handle, moved.x, moved.y, moved.width, moved.height));
        EXPECT_TRUE(pumpMessagesUntil([&] { return box->getScreenBounds().getPosition() == juce::Point<int>(moved.x, moved.y); }));
        runPendingMessages();
        EXPECT_TRUE(windowPlaceFromAnotherClient(handle, now) && now == moved) << "the box stays where it was moved";
    }
}

// The capture window's diagram: every box's text stands inside its frame with room to spare
// (at least 4 pixels from the frame's inner edge), "Flat power amp" taking two lines.
TEST(WindowLookTest, TheCaptureDiagramsTextsArePaddedInTheirBoxes)
{
    SkinManager skin;
    ASSERT_TRUE(loadBuiltSkin(skin));
    const auto diagram = skin.getImageFromHashcodeAndTest(juce::String("capture/diagram-mic-only.png").hashCode64());
    ASSERT_TRUE(diagram.isValid());
    saveImageSnapshot(diagram, "capture-diagram-mic-only");
    // The amplifier's box, as the diagram places it.
    const juce::Rectangle<int> amp(150, 12, 92, 40);
    int textLeft = amp.getRight(), textRight = amp.getX();
    for (int y = amp.getY() + 2; y < amp.getBottom() - 2; ++y)
        for (int x = amp.getX() + 2; x < amp.getRight() - 2; ++x)
            if (diagram.getPixelAt(x, y).getBrightness() > 0.6f)
            {
                textLeft = std::min(textLeft, x);
                textRight = std::max(textRight, x);
            }
    ASSERT_LT(textLeft, textRight) << "the box holds text";
    EXPECT_GE(textLeft - amp.getX(), 5) << "padding on the left";
    EXPECT_GE(amp.getRight() - 1 - textRight, 5) << "padding on the right";
}

// The path fields of the batch tools say what they want while nothing is chosen: a placeholder
// in ink2 on their paper, which gives way to the chosen path in the field's own ink.
TEST(WindowLookTest, EmptyPathFieldsOfTheBatchToolsShowAPlaceholder)
{
    const juce::Colour kPaper(0xffe6eaee), kInk2(0xff4e5864);
    struct Case
    {
        const char* title;
        int command;
        std::vector<const char*> folderBoxes, fileBoxes;
    };
    const Case cases[] = {
        { "Viv2Uza", eCmdViv2Uza, { "sourceDirTextBox", "destDirTextBox" }, {} },
        { "IR2Syx", eCmdIr2Syx, { "sourceDirTextBox", "destDirTextBox" }, {} },
        { "IR Phase Invert", eCmdIrPhaseInvert, { "sourceDirTextBox", "destDirTextBox" }, {} },
        { "Ref IR Batch", eCmdRefIrBatch, { "sourceDirTextBox", "destDirTextBox" }, { "refIrTextBox" } },
        { "Copy Filename to IR Name", eCmdCopyFilenameToIrName, { "sourceDirTextBox" }, {} },
    };
    // The darkest pixel inside the box (the text's own colour where it covers a pixel whole) and
    // how many pixels are marked well away from the paper.
    struct Ink
    {
        juce::Colour darkest = juce::Colours::white;
        int marked = 0;
    };
    const auto inkOf = [&](const juce::Image& image, juce::Rectangle<int> box) {
        Ink ink;
        for (int y = box.getY() + 2; y < box.getBottom() - 2; ++y)
            for (int x = box.getX() + 2; x < box.getRight() - 2; ++x)
            {
                const auto c = image.getPixelAt(x, y);
                ink.marked += near(c, kPaper, 40) ? 0 : 1;
                if (c.getPerceivedBrightness() < ink.darkest.getPerceivedBrightness())
                    ink.darkest = c;
            }
        return ink;
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        ToolRig rig;
        auto* window = rig.open(c.command);
        ASSERT_NE(window, nullptr);
        auto& dialog = *window->getContentComponent();
        std::vector<std::pair<const char*, bool>> boxes;
        for (const auto* box : c.folderBoxes)
            boxes.push_back({ box, true });
        for (const auto* box : c.fileBoxes)
            boxes.push_back({ box, false });
        for (const auto& [name, folder] : boxes)
        {
            SCOPED_TRACE(name);
            auto* box = dynamic_cast<juce::TextEditor*>(&ToolRig::widget(dialog, name));
            ASSERT_NE(box, nullptr);
            ASSERT_TRUE(box->isEmpty());
            const auto area = dialog.getLocalArea(box, box->getLocalBounds());
            auto image = paintComponent(dialog);
            const auto empty = inkOf(image, area);
            EXPECT_GT(empty.marked, 100) << "the placeholder is drawn";
            EXPECT_TRUE(near(empty.darkest, kInk2, 10)) << "in ink2: " << empty.darkest.toDisplayString(false);
            EXPECT_EQ(box->getTextToShowWhenEmpty(), folder ? "Choose a folder with Browse... or drop one here"
                                                            : "Choose a file with Browse... or drop one here");

            box->setText(rig.files.get().getFullPathName(), false);
            image = paintComponent(dialog);
            const auto chosen = inkOf(image, area);
            EXPECT_GT(chosen.marked, 100);
            EXPECT_GT(contrast(chosen.darkest, kPaper), contrast(kInk2, kPaper) + 2.0)
                << "the path in the field's ink, darker than the placeholder: " << chosen.darkest.toDisplayString(false);
            box->clear();
        }
        saveImageSnapshot(paintComponent(dialog), "placeholder-" + juce::String(c.title).replace(" ", "-").toLowerCase());
    }
}
