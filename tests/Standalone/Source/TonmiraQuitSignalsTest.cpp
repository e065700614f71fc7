/*
 * Checks that TonmiraQuitSignals passes SIGTERM and SIGINT to its callback on the message thread,
 * not inside the signal handler. It also checks that two signals raised before the loop runs give
 * one call, that a bare loop wake gives none, and that the default disposition is back once the
 * object goes out of scope.
 */
#include "GuiHarness.h"
#include "MessagePump.h"
#include "TonmiraQuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

TEST(TonmiraQuitSignalsTest, QuitSignalsArriveOnTheMessageThread)
{
    std::vector<int> received;
    // Starts true and is ANDed on every call, so a single call off the message thread leaves it
    // false.
    bool onMessageThread = true;
    {
        TonmiraQuitSignals signals([&](int s) {
            onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
            received.push_back(s);
        });
        ASSERT_TRUE(signals.isInstalled());

        for (int s : { SIGTERM, SIGINT })
        {
            const auto before = received.size();
            ASSERT_EQ(std::raise(s), 0);
            // raise runs the handler before it returns, so an unchanged count shows the callback
            // was deferred to the loop.
            EXPECT_EQ(received.size(), before) << "nothing runs inside the handler";
            ASSERT_TRUE(pumpMessagesUntil([&] { return received.size() == before + 1; })) << s;
            EXPECT_EQ(received.back(), s);
        }

        // Two signals before the loop runs make one request.
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_EQ(std::raise(SIGTERM), 0);
        ASSERT_TRUE(pumpMessagesUntil([&] { return received.size() == 3; }));
        // An extra pass after reaching 3 shows the second SIGTERM brings no late fourth call.
        runPendingMessages();
        EXPECT_EQ(received.size(), 3u);

        // A wake of the loop asks nothing, alone or after a signal.
        signals.wakeMessageLoop();
        runPendingMessages();
        runPendingMessages();
        EXPECT_EQ(received.size(), 3u);
        ASSERT_EQ(std::raise(SIGINT), 0);
        signals.wakeMessageLoop();
        ASSERT_TRUE(pumpMessagesUntil([&] { return received.size() == 4; }));
        EXPECT_EQ(received.back(), SIGINT);
        runPendingMessages();
        EXPECT_EQ(received.size(), 4u);
    }
    EXPECT_TRUE(onMessageThread);

    // Removed again: the default dispositions are back.
    struct sigaction current {};
    // A null new action only reads SIGTERM's current disposition and leaves it unchanged.
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}
