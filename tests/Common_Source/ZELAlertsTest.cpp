#include "MessagePump.h"
#include "ZELAlerts.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The application's own alert windows (no recorder installed): one box at a time, in the order
// they were asked for, a question too.

namespace
{
// The titles of the alert windows open on the screen (shown, and not yet closed by the user).
std::vector<juce::String> boxesShown()
{
    std::vector<juce::String> titles;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i));
            box != nullptr && box->isShowing() && box->isCurrentlyModal(false))
            titles.push_back(box->getName());
    return titles;
}

juce::AlertWindow* boxTitled(const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* box = dynamic_cast<juce::AlertWindow*>(desktop.getComponent(i));
            box != nullptr && box->isShowing() && box->getName() == title && box->isCurrentlyModal(false))
            return box;
    return nullptr;
}

// Does what the user does while the application waits in a box's loop: every few milliseconds
// the next step runs once its box is there.
class User final : private juce::Timer
{
public:
    struct Step
    {
        juce::String box;
        std::function<void(juce::AlertWindow&)> act;
    };

    explicit User(std::vector<Step> s) : steps(std::move(s)) { startTimer(5); }
    ~User() override { stopTimer(); }

    std::vector<std::vector<juce::String>> seen; // the boxes shown when each step acted
    size_t done = 0;

private:
    void timerCallback() override
    {
        if (done == steps.size())
            return stopTimer();
        if (auto* box = boxTitled(steps[done].box))
        {
            seen.push_back(boxesShown());
            steps[done++].act(*box);
        }
    }

    std::vector<Step> steps;
};

void pressOk(juce::AlertWindow& box) { box.triggerButtonClick("OK"); }
} // namespace

TEST(ZELAlertsTest, MessagesComeOneAtATimeInTheOrderAsked)
{
    auto& alerts = ZELAlerts_Get();
    bool firstClosed = false;
    alerts.showMessageAndThen(ZELAlerts::Icon::Info, "First", "one", [&] { firstClosed = true; });
    alerts.showMessage(ZELAlerts::Icon::Warning, "Second", "two");
    ASSERT_TRUE(pumpMessagesUntil([] { return boxTitled("First") != nullptr; }));
    dispatchMessagesFor(50);
    EXPECT_EQ(boxesShown(), std::vector<juce::String> { "First" }) << "the second waits";

    pressOk(*boxTitled("First"));
    ASSERT_TRUE(pumpMessagesUntil([] { return boxTitled("Second") != nullptr; }));
    EXPECT_TRUE(firstClosed);
    EXPECT_EQ(boxesShown(), std::vector<juce::String> { "Second" });
    pressOk(*boxTitled("Second"));
    ASSERT_TRUE(pumpMessagesUntil([] { return boxesShown().empty(); }));
}

// A question asked while a message is open comes once the message has been closed, and a message
// that comes while the question is open waits for its answer.
TEST(ZELAlertsTest, AQuestionWaitsForTheOpenBoxAndMessagesWaitForTheAnswer)
{
    auto& alerts = ZELAlerts_Get();
    alerts.showMessage(ZELAlerts::Icon::Warning, "Open", "already there");
    ASSERT_TRUE(pumpMessagesUntil([] { return boxTitled("Open") != nullptr; }));

    User user({ { "Open", pressOk },
                { "Question",
                  [&alerts](juce::AlertWindow& box) {
                      alerts.showMessage(ZELAlerts::Icon::Warning, "Later", "after the answer");
                      box.triggerButtonClick("Yes");
                  } },
                { "Later", pressOk } });
    ++testDispatchCount;
    const bool answer = alerts.askOkCancel(ZELAlerts::Icon::Question, "Question", "Go on?", "Yes", "No");
    ++testDispatchCount;
    EXPECT_TRUE(answer);
    ASSERT_TRUE(pumpMessagesUntil([&] { return user.done == 3; }));
    using Boxes = std::vector<juce::String>;
    EXPECT_EQ(user.seen, (std::vector<Boxes> { { "Open" }, { "Question" }, { "Later" } }));
    ASSERT_TRUE(pumpMessagesUntil([] { return boxesShown().empty(); }));
}
