// The two-image toggle button driven with real mouse and key events.

#include "ControlTestRig.h"

#include "UI/ZELToggleButton.h"

namespace
{
// A check box with a caption to its right: image 16 x 16 at (0, 0) of a 140 x 16 control.
std::unique_ptr<ZELToggleButton> makeCheckBox()
{
    juce::Rectangle<int> control(10, 10, 140, 16);
    auto button = std::make_unique<ZELToggleButton>(control, 0, 0, skinImage("controls/check-off.png"),
                                                    skinImage("controls/check-on.png"));
    const juce::Font font(13.0f);
    button->SetLabelInfo({ 22, 0, 0, 16 }, juce::Justification::centredLeft, &font, 0xffe4e7eb, 13.0f, "Don't show");
    button->setWantsKeyboardFocus(true);
    return button;
}

// The image is 16 x 16 at the control's top left and the caption starts 22 px in, so a click at x
// 80 lands on the caption and one at (8, 8) lands on the image's centre.
TEST(ZELToggleButtonTest, AClickOnTheImageFlipsButOneOnTheCaptionOnlyTakesTheFocus)
{
    Placed<ZELToggleButton> placed(makeCheckBox());
    auto& button = placed.control;
    auto& spy = placed.spy;
    auto& mouse = placed.mouse;

    mouse.click({ 80, 8 });
    runPendingMessages();
    EXPECT_FALSE(button->GetButtonState());
    // The check box wants keyboard focus, so the caption click still gives it the focus, and that
    // focus is the single code the spy hears while the state stays off.
    EXPECT_EQ(spy.codes(), std::vector<int>({ 1 })) << "only the focus the click gave";
    // ExecuteToggle on an enabled button reports the call as handled even though, with these
    // arguments, the state is left off; compare the disabled case further down, where it returns
    // false.
    EXPECT_TRUE(button->ExecuteToggle(false, false, false)) << "handled, though nothing happened";

    spy.clear();
    mouse.click({ 8, 8 });
    runPendingMessages();
    EXPECT_TRUE(button->GetButtonState());
    EXPECT_EQ(spy.codes(), std::vector<int>({ 2 }));
    EXPECT_EQ(button->GetValue(), 1);

    spy.clear();
    // The extra argument makes this a right click: it sends no code and leaves the state on.
    mouse.click({ 8, 8 }, {}, true);
    runPendingMessages();
    EXPECT_TRUE(button->GetButtonState()) << "a right click asks for the modifier menu, which no one offers";
    EXPECT_TRUE(spy.codes().empty());
}

TEST(ZELToggleButtonTest, ADoubleClickFlipsThenAsksForTheDefaultUnlessAModifierKeyIsHeld)
{
    Placed<ZELToggleButton> placed(makeCheckBox());
    auto& button = placed.control;
    // Without focus a click adds no focus code, so the spy hears only what the clicks themselves
    // send.
    button->setWantsKeyboardFocus(false);
    auto& spy = placed.spy;
    auto& mouse = placed.mouse;

    for (auto modifiers : { juce::ModifierKeys(), juce::ModifierKeys(juce::ModifierKeys::shiftModifier) })
    {
        SCOPED_TRACE(modifiers.isShiftDown() ? "with Shift" : "no modifier");
        button->SetButtonState(false, false);
        spy.clear();
        // Moving the mouse clock on by a second keeps the previous pass's clicks from pairing with
        // this pass's first click as a double click.
        mouse.advance(1000);
        mouse.press({ 8, 8 }, modifiers);
        mouse.release({ 8, 8 }, modifiers);
        runPendingMessages();
        mouse.press({ 8, 8 }, modifiers);
        mouse.release({ 8, 8 }, modifiers);
        runPendingMessages();
        // With Shift held, both clicks flip the state, off then on then off, and each sends code
        // 2; without Shift, the second click of the pair sends code 9 instead and the state stays
        // on.
        if (modifiers.isShiftDown())
        {
            EXPECT_EQ(spy.codes(), std::vector<int>({ 2, 2 }));
            EXPECT_FALSE(button->GetButtonState()) << "flipped back";
        }
        else
        {
            EXPECT_EQ(spy.codes(), std::vector<int>({ 2, 9 }));
            EXPECT_TRUE(button->GetButtonState()) << "the second click does not flip";
        }
    }
}

TEST(ZELToggleButtonTest, KeysMoveTowardsTheOtherStateAndLeaveTheRestToTheParent)
{
    TestWindow window;
    auto button = makeCheckBox();
    window.add(*button);
    PeerDriver driver(*button);
    button->grabKeyboardFocus();
    // The spy is attached after the focus is taken, so the focus code is not recorded.
    ChangeSpy spy(*button);

    const struct
    {
        int key;
        bool on, consumed, after;
    } cases[] = {
        { juce::KeyPress::upKey, false, true, true },    { juce::KeyPress::upKey, true, false, true },
        { juce::KeyPress::downKey, true, true, false },  { juce::KeyPress::downKey, false, false, false },
        { juce::KeyPress::returnKey, false, true, true }, { juce::KeyPress::spaceKey, true, true, false },
        { 'M', false, false, false },                     { 'm', true, false, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::KeyPress(c.key).getTextDescription() + (c.on ? " on" : " off"));
        button->SetButtonState(c.on, false);
        // Only codes below 128 carry themselves as the character, so 'M' and 'm' type a letter
        // while the arrow keys carry none.
        EXPECT_EQ(driver.key(juce::KeyPress(c.key, {}, juce::juce_wchar(c.key < 128 ? c.key : 0))), c.consumed);
        EXPECT_EQ(button->GetButtonState(), c.after);
    }

    // After this call, only Return still toggles: Up and Space are no longer consumed, as the next
    // three checks show.
    button->AllowKeyboardToggle(false, false, true);
    button->SetButtonState(false, false);
    EXPECT_FALSE(driver.key(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_FALSE(driver.key(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::returnKey)));

    runPendingMessages();
    spy.clear();
    // Return has just turned the button on, so setting it on again changes nothing and sends no
    // code.
    button->SetButtonState(true, true);
    runPendingMessages();
    EXPECT_TRUE(spy.codes().empty()) << "the same state sends nothing";
    // UpdateControl with a value of 0 turns the button off without sending any code.
    button->UpdateControl(0, 0, {});
    runPendingMessages();
    EXPECT_TRUE(spy.codes().empty());
    EXPECT_FALSE(button->GetButtonState());
}

TEST(ZELToggleButtonTest, ADisabledButtonIgnoresEverythingAndIsDrawnDimmed)
{
    Placed<ZELToggleButton> placed(makeCheckBox());
    auto& button = placed.control;
    auto& spy = placed.spy;
    auto& mouse = placed.mouse;
    button->setEnabled(false);
    // Disabling the button dims it to 60 % opacity; enabling it restores full opacity.
    EXPECT_FLOAT_EQ(button->getAlpha(), 0.6f);
    mouse.click({ 8, 8 });
    EXPECT_FALSE(button->ExecuteToggle(true, false, false));
    EXPECT_FALSE(button->keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    runPendingMessages();
    EXPECT_FALSE(button->GetButtonState());
    EXPECT_TRUE(spy.codes().empty());
    button->setEnabled(true);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
}

TEST(ZELToggleButtonTest, TheImageShowsTheStateAndTheCaptionColourFollowsTheMouse)
{
    TestWindow window;
    auto button = makeCheckBox();
    // The four colours are checked below as off, over, down and on, in that order.
    button->SetTextColours(0xff9ba4ae, 0xffffffff, 0xff4aa8ff, 0xffe4e7eb);
    window.add(*button);
    PeerDriver mouse(*button);

    // Each state is compared with the skin image's own pixel at the image's centre.
    const auto off = skinImage("controls/check-off.png").getPixelAt(8, 8);
    const auto on = skinImage("controls/check-on.png").getPixelAt(8, 8);
    EXPECT_EQ(pixelOf(*button, 8, 8), off);
    button->SetButtonState(true, false);
    EXPECT_EQ(pixelOf(*button, 8, 8), on);

    const auto& caption = button->GetCaption(0);
    EXPECT_EQ(button->CaptionColour(caption), juce::Colour(0xffe4e7ebu)) << "on";
    mouse.move({ 60, 8 });
    // The button is still on, yet while the mouse is over the caption, the over colour wins.
    EXPECT_EQ(button->CaptionColour(caption), juce::Colour(0xffffffffu)) << "over";
    mouse.press({ 60, 8 });
    EXPECT_EQ(button->CaptionColour(caption), juce::Colour(0xff4aa8ffu)) << "down";
    mouse.release({ 60, 8 });
    // The mouse leaves the button first, so that no hover colour masks the off colour.
    mouse.move({ 300, 300 });
    button->SetButtonState(false, false);
    EXPECT_EQ(button->CaptionColour(caption), juce::Colour(0xff9ba4aeu)) << "off";
}
} // namespace
