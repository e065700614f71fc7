#include <gtest/gtest.h>

// The framework's X11 declarations come with its headers only when asked for first (after the
// test framework, whose names Xlib's macros would take).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "GuiHarness.h"
#include "MessagePump.h"
#include "TonmiraXEventWake.h"
#include "XClicks.h"

namespace
{
class ClickCounter : public juce::Component
{
public:
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    void mouseUp(const juce::MouseEvent&) override { ++releases; }
    int presses = 0, releases = 0;
};
} // namespace

// A reply awaited outside the message loop's X handler (here a plain round trip, as a window
// property read makes) reads a click into Xlib's queue, where the loop's poll() does
// not see it: the wake makes the loop take it.
TEST(TonmiraXEventWakeTest, AnEventReadIntoTheQueueOutsideTheLoopIsHandled)
{
    TonmiraXEventWake wake;
    ClickCounter window;
    window.setBounds(40, 40, 120, 80);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    ASSERT_TRUE(pumpMessagesUntil([&] { return window.isShowing(); }));
    runPendingMessages();

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE(display, nullptr);
    auto* x = juce::X11Symbols::getInstance();
    const auto handle = (::Window)(juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    ASSERT_TRUE(sendClickFromAnotherClient(handle, 30, 30));
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x->xSync(display, False);
        ASSERT_GT(x->xEventsQueued(display, QueuedAlready), 0) << "the click is not in the queue";
    }
    EXPECT_EQ(window.presses, 0);

    // The wake goes out. Xlib's flush reads what has already arrived, so on a quick server it
    // can take the wake's own message into the queue too and leave the socket quiet; the
    // timer's next check then sends another. Either way the loop takes the click.
    EXPECT_TRUE(wake.wakeIfEventsWait());
    EXPECT_TRUE(pumpMessagesUntil([&] { return window.releases == 1; }));
    EXPECT_EQ(window.presses, 1);
}


// The same without asking: the round trip that read the click is a request, after which Xlib
// tells the wake, and the loop's next turn hands the queue to the framework's handler.
TEST(TonmiraXEventWakeTest, AnEventAReplyBroughtInIsHandledOnTheLoopsNextTurn)
{
    TonmiraXEventWake wake;
    int traffic = 0;
    wake.setTrafficListener([&] { ++traffic; });
    ClickCounter window;
    window.setBounds(40, 40, 120, 80);
    window.addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    window.setVisible(true);
    ASSERT_TRUE(pumpMessagesUntil([&] { return window.isShowing(); }));
    runPendingMessages();

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x = juce::X11Symbols::getInstance();
    const auto handle = (::Window)(juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
    ASSERT_TRUE(sendClickFromAnotherClient(handle, 30, 30));
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        x->xSync(display, False);
        ASSERT_GT(x->xEventsQueued(display, QueuedAlready), 0) << "the click is not in the queue";
    }
    traffic = 0;
    EXPECT_TRUE(pumpMessagesUntil([&] { return window.releases == 1; }));
    EXPECT_EQ(window.presses, 1);
    EXPECT_GT(traffic, 0) << "events found in the queue are traffic";
}
