// The tool-windows room of the main window: one tool window at a time, the window's closing
// reported once it has gone, the batch tools made on first use, and everything it opened taken
// away at the end of the window's life. The tools themselves are tested in Tools/.

#include "Tools/ToolTestRig.h"

#include "TonmiraToolWindows.h"
#include "Tools/IRRenameDialog.h"
#include "Tools/QuelvarDialog.h"
#include "Tools/Viv2UzaDialog.h"

TEST(TonmiraToolWindowsTest, OneToolWindowAtATimeAndItsClosingIsToldOnceItHasGone)
{
    ToolRig r;
    auto& room = r.central.getToolWindows();
    juce::Component first, second;
    first.setSize(200, 100);
    second.setSize(200, 100);
    std::vector<int> closed;
    room.presentToolDialog(first, "First", [&](int result) { closed.push_back(result); });
    runPendingMessages();
    auto* window = room.getToolWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getName(), "First");
    EXPECT_TRUE(window->isCurrentlyModal());
    EXPECT_EQ(r.central.getToolWindow(), window);

    // A second request while the window is open changes nothing.
    room.presentToolDialog(second, "Second", [&](int result) { closed.push_back(100 + result); });
    runPendingMessages();
    EXPECT_EQ(room.getToolWindow(), window);
    EXPECT_EQ(second.getParentComponent(), nullptr);

    window->exitModalState(3);
    runPendingMessages();
    EXPECT_EQ(room.getToolWindow(), nullptr);
    EXPECT_EQ(closed, std::vector<int> { 3 });

    // Then the next one opens.
    room.presentToolDialog(second, "Second", nullptr);
    runPendingMessages();
    ASSERT_NE(room.getToolWindow(), nullptr);
    EXPECT_EQ(room.getToolWindow()->getName(), "Second");
}

TEST(TonmiraToolWindowsTest, BatchToolsAreMadeOnFirstUseAndKept)
{
    ToolRig r;
    auto& room = r.central.getToolWindows();
    EXPECT_EQ(room.getViv2UzaDialog(), nullptr);
    EXPECT_NE(room.getIRRenameDialog(), nullptr) << "made with the skin";
    room.showViv2UzaDialog();
    runPendingMessages();
    auto* made = room.getViv2UzaDialog();
    ASSERT_NE(made, nullptr);
    ASSERT_NE(room.getToolWindow(), nullptr);
    EXPECT_EQ(room.getToolWindow()->getName(), "Viv2Uza");
    room.getToolWindow()->exitModalState(0);
    runPendingMessages();
    room.showViv2UzaDialog();
    runPendingMessages();
    EXPECT_EQ(room.getViv2UzaDialog(), made);
}

TEST(TonmiraToolWindowsTest, ClosingTakesTheWindowAndTheQuelvarBoxAndReleasingTheDialogs)
{
    ToolRig r;
    auto& room = r.central.getToolWindows();
    room.showIRRenameDialog();
    room.showQuelvarInfoBox();
    runPendingMessages();
    ASSERT_NE(room.getToolWindow(), nullptr);
    auto* box = room.getQuelvarBox();
    ASSERT_NE(box, nullptr);
    room.showQuelvarInfoBox();
    EXPECT_EQ(room.getQuelvarBox(), box) << "one box at a time";

    room.closeToolDialogs();
    runPendingMessages();
    EXPECT_EQ(room.getToolWindow(), nullptr);
    EXPECT_EQ(room.getQuelvarBox(), nullptr);
    EXPECT_NE(room.getIRRenameDialog(), nullptr) << "the dialogs stay until released";

    room.releaseToolDialogs();
    EXPECT_EQ(room.getIRRenameDialog(), nullptr);
    EXPECT_EQ(room.getIRSearchPathDialog(), nullptr);
    EXPECT_EQ(room.getCopyFilenameToIRNameDialog(), nullptr);
    // Without dialogs nothing opens.
    room.showIRRenameDialog();
    room.showIRSearchPathDialog();
    room.showCopyFilenameToIRNameDialog();
    runPendingMessages();
    EXPECT_EQ(room.getToolWindow(), nullptr);
}
