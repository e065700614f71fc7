// Text fields and progress bars that keep no timer running while they have nothing to show.

#include "GuiHarness.h"
#include "MessagePump.h"
#include "UI/ZELCaretComponent.h"
#include "UI/ZELProgressBar.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct CaretLook : juce::LookAndFeel_V4
{
    juce::CaretComponent* createCaretComponent(juce::Component* owner) override { return new ZELCaretComponent(owner); }
};

// The desktop's own mouse timer runs while anything watches every mouse event on the desktop.
bool desktopMouseTimerRuns() { return ((juce::Timer&) juce::Desktop::getInstance()).isTimerRunning(); }

ZELCaretComponent* caretOf(juce::Component& c)
{
    for (auto* child : c.getChildren())
    {
        if (auto* caret = dynamic_cast<ZELCaretComponent*>(child))
            return caret;
        if (auto* caret = caretOf(*child))
            return caret;
    }
    return nullptr;
}

struct Fields : juce::Component
{
    Fields()
    {
        setLookAndFeel(&look);
        for (auto* e : { &a, &b })
        {
            e->setLookAndFeel(&look);
            addAndMakeVisible(*e);
        }
        a.setBounds(10, 10, 200, 24);
        b.setBounds(10, 50, 200, 24);
        setBounds(100, 100, 240, 100);
        addToDesktop(0);
        setVisible(true);
    }
    ~Fields() override
    {
        a.setLookAndFeel(nullptr);
        b.setLookAndFeel(nullptr);
        setLookAndFeel(nullptr);
    }
    CaretLook look;
    juce::TextEditor a { "a" }, b { "b" };
};
} // namespace

TEST(ZELCaretComponentTest, OnlyTheFocusedFieldBlinksAndNoFieldWatchesTheDesktop)
{
    ASSERT_FALSE(desktopMouseTimerRuns());
    // The look is set after the fields are built, as a window's look reaches its fields: each
    // field's caret is made again by it.
    Fields f;
    auto* caretA = caretOf(f.a);
    auto* caretB = caretOf(f.b);
    ASSERT_NE(caretA, nullptr);
    ASSERT_NE(caretB, nullptr);
    EXPECT_FALSE(desktopMouseTimerRuns()) << "a text field still watches every click on the desktop";
    EXPECT_FALSE(caretA->isBlinking());
    EXPECT_FALSE(caretB->isBlinking());
    EXPECT_FALSE(caretA->isVisible());

    ASSERT_TRUE(pumpMessagesUntil([&] { return f.isShowing(); }));
    PeerDriver(f.a).click(f.a.getLocalBounds().getCentre());
    ASSERT_TRUE(f.a.hasKeyboardFocus(false));
    EXPECT_TRUE(caretA->isBlinking());
    EXPECT_TRUE(caretA->isVisible());
    EXPECT_FALSE(caretB->isBlinking());

    // Typing works as ever, and keeps the caret shown.
    PeerDriver driver(f.a);
    for (const char ch : std::string("level"))
        driver.key(juce::KeyPress((int) ch, juce::ModifierKeys(), (juce::juce_wchar) ch));
    EXPECT_EQ(f.a.getText(), "level");
    EXPECT_TRUE(caretA->isVisible());

    f.b.grabKeyboardFocus();
    EXPECT_FALSE(caretA->isBlinking());
    EXPECT_FALSE(caretA->isVisible());
    EXPECT_TRUE(caretB->isBlinking());

    // A modal window in front: the caret of the field behind it hides at its next blink.
    juce::Component modal;
    modal.setBounds(0, 0, 10, 10);
    modal.addToDesktop(0);
    modal.setVisible(true);
    modal.enterModalState(false);
    ASSERT_TRUE(pumpMessagesUntil([&] { return !caretB->isVisible(); }));
    modal.exitModalState(0);

    f.b.giveAwayKeyboardFocus();
    EXPECT_FALSE(caretB->isBlinking());
    EXPECT_FALSE(desktopMouseTimerRuns());
}

TEST(ZELProgressBarTest, TheBarFollowsItsValueOnlyWhileItIsOnScreen)
{
    double value = 0.25;
    juce::Component window;
    window.setBounds(100, 100, 200, 60);
    ZELProgressBar bar(value);
    bar.setBounds(10, 10, 180, 20);
    window.addAndMakeVisible(bar);
    EXPECT_FALSE(bar.isFollowing()) << "visible in a window that is not on the desktop";

    window.addToDesktop(0);
    EXPECT_FALSE(bar.isFollowing()) << "on the desktop, but hidden";
    window.setVisible(true);
    EXPECT_TRUE(bar.isFollowing());
    bar.setVisible(false);
    EXPECT_FALSE(bar.isFollowing());
    bar.setVisible(true);
    EXPECT_TRUE(bar.isFollowing());

    window.setVisible(false);
    EXPECT_FALSE(bar.isFollowing());
    window.setVisible(true);
    EXPECT_TRUE(bar.isFollowing());

    // Taken out of its window into another that is showing, and out of that one.
    juce::Component parent;

    parent.setBounds(300, 100, 220, 80);
    parent.addToDesktop(0);
    parent.setVisible(true);
    parent.addAndMakeVisible(bar);
    EXPECT_TRUE(bar.isFollowing());
    parent.removeChildComponent(&bar);
    EXPECT_FALSE(bar.isFollowing());
}
