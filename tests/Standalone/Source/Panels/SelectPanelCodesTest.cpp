// The select panel against the communicator's codes and the link: whether the Send buttons of
// the slots that hold an IR may come on at the heartbeat's next tick, and what ends a transfer
// shows. The panel hears each code as the central component hands it on; a tick is the link
// state the heartbeat hands it every 10 ms.

#include "PanelTestRig.h"

namespace
{
constexpr int kError = 1, kQueryStart = 4, kQueryEnd = 5, kSendStart = 6, kSendEnd = 7, kNamesStart = 34,
              kNamesEnd = 35;
constexpr int kLinkLost = -1; // not a code: the heartbeat finds the link down once

bool sendOn(PanelRig& r, int slot) { return r.slot(slot).getSendButton()->isEnabled(); }
} // namespace

TEST(SelectPanelCodesTest, SendStaysOffWhileTheLinkIsBusyAndComesBackWhenTheOperationEnds)
{
    struct Case
    {
        const char* what;
        std::vector<int> codes;
        bool sendAfterTick;
    };
    const Case cases[] = {
        { "idle", {}, true },
        { "a transfer under way", { kSendStart }, false },
        { "a transfer ended", { kSendStart, kSendEnd }, true },
        { "a device query under way", { kQueryStart }, false },
        { "a device query ended", { kQueryStart, kQueryEnd }, true },
        { "a cab-name refresh under way", { kNamesStart }, false },
        { "a cab-name refresh ended", { kNamesStart, kNamesEnd }, true },
        { "a refresh that timed out (code 1, never 35)", { kNamesStart, kError }, true },
        { "a transfer that failed with code 1", { kSendStart, kError }, true },
        { "a refresh cut by a lost link", { kNamesStart, kLinkLost }, true },
        { "a transfer inside a refresh", { kNamesStart, kSendStart, kSendEnd }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        PanelRig r;
        r.window->holdHeartbeat(); // the test is the heartbeat
        r.drop(0, { r.wav("a.wav").getFullPathName(), r.wav("b.wav").getFullPathName() }, { 10, 10 });
        r.central.updateMidiConnection(true);
        ASSERT_TRUE(sendOn(r, 0));
        for (int code : c.codes)
        {
            if (code == kLinkLost)
                r.central.updateMidiConnection(false);
            else
                r.select.communicatorCode(code);
            // Every tick in between tries to switch Send on again.
            r.central.updateMidiConnection(true);
        }
        r.central.updateMidiConnection(true);
        EXPECT_EQ(sendOn(r, 0), c.sendAfterTick);
        EXPECT_EQ(sendOn(r, 1), c.sendAfterTick);
        EXPECT_FALSE(sendOn(r, 2)) << "an empty slot never sends";
    }
}

TEST(SelectPanelCodesTest, ATransferThatDidNotCompleteShowsNoBubbleAndForgetsItsButton)
{
    PanelRig r;
    r.window->holdHeartbeat();
    r.drop(0, { r.wav("a.wav").getFullPathName() }, { 10, 10 });
    r.central.updateMidiConnection(true);
    auto& send = *r.slot(0).getSendButton();
    ASSERT_TRUE(send.isEnabled());
    PeerDriver(send).click(send.getLocalBounds().getCentre());
    runPendingMessages();
    ASSERT_EQ(r.slot(0).getBubbleAnchor(), &send);

    // No transfer has completed: the end of one is not told as a success.
    r.select.communicatorCode(kSendStart);
    r.select.communicatorCode(kSendEnd);
    EXPECT_FALSE(r.slot(0).getBubble().isVisible());
    EXPECT_EQ(r.slot(0).getBubbleAnchor(), nullptr);
    EXPECT_TRUE(send.isEnabled());

    // A bubble asked for later finds no button to show under.
    r.select.showBubbleMessage("Transfer complete!");
    EXPECT_FALSE(r.slot(0).getBubble().isVisible());
}
