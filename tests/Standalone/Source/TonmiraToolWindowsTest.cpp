// The tool-windows room of the main window: one tool window at a time, the window's closing
// reported once it has gone, the batch tools made on first use, and everything it opened taken
// away at the end of the window's life, and the menu bar as a tool window leaves it. The tools
// themselves are tested in Tools/.

#include "Tools/ToolTestRig.h"

#include "MessagePump.h"
#include "TonmiraToolWindows.h"
#include "Tools/IRRenameDialog.h"
#include "Tools/QuelvarDialog.h"
#include "Tools/Viv2UzaDialog.h"
#include "XClicks.h"

#include <X11/keysym.h>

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

// A title of the menu bar lights only while the pointer is on it and the bar can take its
// click. A tool window chosen from the menu with the keys, the pointer resting on the title:
// the pointer goes into the tool window, and the window closes with the pointer elsewhere. No
// title is lit meanwhile or afterwards, and the bar still lights the title the pointer moves
// to. The pointer is moved on the X server, as the user's mouse moves it.
TEST(TonmiraToolWindowsTest, NoMenuTitleStaysLitAfterAToolWindowCloses)
{
    ToolRig r;
    auto* bar = dynamic_cast<juce::MenuBarComponent*>(r.central.findChildWithID("menuBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->getNumChildComponents(), 5) << "one child per title";
    const juce::Colour lit(0xff24405c); // the accent fill behind a lit title
    const auto title = [&](int index) { return bar->getChildComponent(index)->getBounds(); };
    const auto isLit = [&](int index) {
        const auto image = bar->createComponentSnapshot(bar->getLocalBounds());
        return image.getPixelAt(title(index).getX() + 2, 2) == lit;
    };
    const auto pointTo = [](juce::Component& c, juce::Point<int> at) {
        auto* peer = c.getPeer();
        const auto inWindow = peer->getComponent().getLocalPoint(&c, at);
        return movePointerFromAnotherClient((unsigned long) (juce::pointer_sized_int) peer->getNativeHandle(),
                                            inWindow.x, inWindow.y);
    };
    const auto underPointer = [](juce::Component& c) {
        auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        return under != nullptr && (under == &c || c.isParentOf(under));
    };
    constexpr int tools = 2, settings = 3;

    ASSERT_TRUE(pointTo(*bar, title(tools).getCentre()));
    ASSERT_TRUE(pumpMessagesUntil([&] { return isLit(tools); })) << "the title under the pointer";

    // Tools > Viv2Uza..., as the menu runs it.
    juce::ApplicationCommandTarget::InvocationInfo info(eCmdViv2Uza);
    info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromMenu;
    ASSERT_TRUE(r.central.getCommandManager()->invoke(info, false));
    runPendingMessages();
    auto* tool = r.central.getToolWindow();
    ASSERT_NE(tool, nullptr);
    ASSERT_TRUE(pointTo(*tool, tool->getLocalBounds().getCentre()));
    ASSERT_TRUE(pumpMessagesUntil([&] { return underPointer(*tool); }));
    saveImageSnapshot(bar->createComponentSnapshot(bar->getLocalBounds()), "menu-bar-under-a-tool-window");
    EXPECT_FALSE(isLit(tools)) << "lit under the tool window";

    // Escape closes it.
    ASSERT_TRUE(sendKeyFromAnotherClient((unsigned long) (juce::pointer_sized_int) tool->getPeer()->getNativeHandle(),
                                         XK_Escape));
    ASSERT_TRUE(pumpMessagesUntil([&] { return r.central.getToolWindow() == nullptr; }));
    runPendingMessages();
    saveImageSnapshot(bar->createComponentSnapshot(bar->getLocalBounds()), "menu-bar-after-a-tool-window");
    EXPECT_FALSE(underPointer(*bar));
    EXPECT_FALSE(isLit(tools)) << "the title stays lit after the tool window closed";

    ASSERT_TRUE(pointTo(*bar, title(settings).getCentre()));
    EXPECT_TRUE(pumpMessagesUntil([&] { return isLit(settings); })) << "the bar follows the pointer no more";
    EXPECT_FALSE(isLit(tools));
}
