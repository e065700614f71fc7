// The painted button driven with real mouse and key events, and its looks probed in paint.

#include "ControlTestRig.h"

#include "UI/ZELPaintedButton.h"

namespace
{
// The normal and down fills are passed to SetFillColors. The over fill takes effect only through
// SetOverColors in the toggle test.
constexpr uint32_t kNormalFill = 0xff24405c, kOverFill = 0xff30363d, kDownFill = 0xff1c2024;

std::unique_ptr<ZELPaintedButton> makeButton(bool toggleMode)
{
    // A 96×24 button with a 4 px corner and a 1 px border. The caption is left empty so the
    // sampled fill pixels stay clear of text.
    auto button = std::make_unique<ZELPaintedButton>(10, 10, 96, 24);
    button->SetToggleMode(toggleMode);
    button->SetCornerSize(4.0f);
    button->SetBorderThickness(1.0f);
    button->SetBorderColors(0xff4aa8ff, 0xff3b424b);
    button->SetFillColors(kNormalFill, kDownFill);
    button->SetLabelColors(0xff8cc8ff, 0xff9ba4ae);
    button->SetLabelText({});
    return button;
}

// The fill colour at the middle of the button's left part, clear of the label.
juce::Colour fillOf(ZELPaintedButton& button) { return pixelOf(button, 6, 12); }

TEST(ZELPaintedButtonTest, AReleaseInsidePressesAndTheDownLookEndsWithTheFlash)
{
    // Placed puts the control in a window with a ChangeSpy and a mouse driver.
    Placed<ZELPaintedButton> placed(makeButton(false));
    auto& button = placed.control;
    auto& spy = placed.spy;
    auto& mouse = placed.mouse;

    // The down fill shows as soon as the button is pressed.
    mouse.press({ 20, 12 });
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(fillOf(*button), juce::Colour(kDownFill));
    mouse.release({ 20, 12 });
    // Read before the message loop runs: the flash is 100 ms of real time, which a loaded
    // machine can spend in the loop.
    EXPECT_TRUE(button->IsPressed()) << "the down look stays for the flash";
    EXPECT_TRUE(button->isTimerRunning());
    runPendingMessages();
    // A release inside sends one code, 2.
    EXPECT_EQ(spy.codes(), std::vector<int>({ 2 }));
    // The flash ends (if the timer has not ended it already).
    button->timerCallback();
    EXPECT_FALSE(button->IsPressed());
    EXPECT_FALSE(button->isTimerRunning());

    spy.clear();
    // A press inside and a release outside send nothing, and the down look ends with no flash.
    mouse.press({ 20, 12 });
    mouse.release({ 200, 12 });
    runPendingMessages();
    EXPECT_TRUE(spy.codes().empty()) << "a release outside sends nothing";
    EXPECT_FALSE(button->IsPressed()) << "and ends the down look at once";

    // The third argument makes this a right click, and it sends the same code as a left click.
    mouse.click({ 20, 12 }, {}, true);
    runPendingMessages();
    EXPECT_EQ(spy.codes(), std::vector<int>({ 2 })) << "the right button presses it too";
}

TEST(ZELPaintedButtonTest, InToggleModeStateOneShowsTheNormalColoursAndStateZeroTheDownColours)
{
    Placed<ZELPaintedButton> placed(makeButton(true));
    auto& button = placed.control;
    auto& spy = placed.spy;
    auto& mouse = placed.mouse;

    // In toggle mode a new button is in state 0, which shows the down fill.
    EXPECT_EQ(fillOf(*button), juce::Colour(kDownFill)) << "state 0";
    mouse.click({ 20, 12 });
    runPendingMessages();
    EXPECT_EQ(button->GetToggleState(), ZELPaintedButton::eToggleOn);
    EXPECT_EQ(spy.codes(), std::vector<int>({ 2 }));
    // Moving away shows the state's own look without hover.
    mouse.move({ 300, 300 });
    EXPECT_EQ(fillOf(*button), juce::Colour(kNormalFill)) << "state 1, even while the press flash runs";

    // Once over colours are set, hovering shows the over fill in either toggle state.
    button->SetOverColors(0xff4c545e, kOverFill, 0xffe4e7eb);
    mouse.move({ 20, 12 });
    EXPECT_EQ(fillOf(*button), juce::Colour(kOverFill)) << "the over look replaces both states";
    mouse.move({ 300, 300 });

    spy.clear();
    // Setting the state directly broadcasts nothing, but the look follows the new state.
    button->SetToggleState(ZELPaintedButton::eToggleOff);
    runPendingMessages();
    EXPECT_TRUE(spy.codes().empty()) << "setting the state sends nothing";
    EXPECT_EQ(fillOf(*button), juce::Colour(kDownFill));

    // With opacity the normal look shows the states by the opacity of the fill alone.
    button->SetOpacity(true, 1.0f, 0.0f);
    float opacity = 0.0f;
    EXPECT_EQ(button->CurrentLook(opacity), ZELPaintedButton::eLookNormal);
    EXPECT_EQ(opacity, 1.0f);
    button->SetToggleState(ZELPaintedButton::eToggleOn);
    EXPECT_EQ(button->CurrentLook(opacity), ZELPaintedButton::eLookNormal);
    EXPECT_EQ(opacity, 0.0f);
    // With the fill fully transparent, the sampled pixel shows the first border colour underneath
    // it.
    EXPECT_EQ(fillOf(*button), juce::Colour(0xff4aa8ffu)) << "the fill fully transparent shows the border under it";
}

TEST(ZELPaintedButtonTest, ReturnAndSpacePressTheFocusedButtonWithoutAFlashAndADisabledButtonIgnoresAll)
{
    Placed<ZELPaintedButton> placed(makeButton(true));
    auto& button = placed.control;
    button->setWantsKeyboardFocus(true);
    button->EnableFocusRect(true);
    auto& spy = placed.spy;
    auto& driver = placed.mouse;
    button->grabKeyboardFocus();

    // Return and Space are both used, and the letter key is not.
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::returnKey)));
    EXPECT_TRUE(driver.key(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_FALSE(driver.key(juce::KeyPress('a')));
    runPendingMessages();
    // The two key presses flip the state twice, back to off. Their two asynchronous broadcasts
    // reach the owner as one callback with code 2.
    EXPECT_EQ(spy.count(), 1u) << "two presses before the loop ran reach the owner once";
    EXPECT_EQ(spy.last(), 2);
    EXPECT_EQ(button->GetToggleState(), ZELPaintedButton::eToggleOff) << "flipped twice";
    EXPECT_FALSE(button->IsPressed()) << "keys show no flash";
    // The focus ring: the fill contrasted, a hairline one pixel inside the border.
    const auto ringed = pixelOf(*button, 48, 2);
    button->EnableFocusRect(false);
    EXPECT_GT(ringed.getBrightness(), pixelOf(*button, 48, 2).getBrightness() + 0.1f);

    spy.clear();
    // Disabled, the button ignores both the mouse click and Return: no code is sent and the state
    // stays off.
    button->setEnabled(false);
    PeerDriver mouse(*button);
    mouse.click({ 20, 12 });
    // Return is sent through the window's driver, and false shows a disabled button does not use
    // the key.
    EXPECT_FALSE(driver.key(juce::KeyPress(juce::KeyPress::returnKey)));
    runPendingMessages();
    EXPECT_TRUE(spy.codes().empty());
    EXPECT_EQ(button->GetToggleState(), ZELPaintedButton::eToggleOff);
}

TEST(ZELPaintedButtonTest, GradientsRunFromTopToBottomAndAlphaFollowsEnablementOnlyWhenAsked)
{
    TestWindow window;
    auto button = makeButton(false);
    // With a black-to-white gradient, the pixel near the top (y 3) is darker than the one near the
    // bottom (y 20).
    button->SetNormalGradient(0xff000000, 0xffffffff);
    window.add(*button);
    EXPECT_LT(pixelOf(*button, 6, 3).getBrightness(), pixelOf(*button, 6, 20).getBrightness());
    button->SetFillColors(kNormalFill, kDownFill);
    // Setting flat fill colours replaces the gradient for the normal look.
    EXPECT_FALSE(button->GetFill(ZELPaintedButton::eLookNormal).gradient);

    // The button is at 1.0 while enabled and 0.4 while disabled. These values apply only once the
    // enablement changes.
    button->SetAlpha(true, 1.0f, 0.4f);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f) << "no effect until the enablement changes";
    button->setEnabled(false);
    EXPECT_FLOAT_EQ(button->getAlpha(), 0.4f);
    button->setEnabled(true);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
}
} // namespace
