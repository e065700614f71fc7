// The image button: its mouse-button filter, its dimming and its caption.

#include "ControlTestRig.h"

#include "UI/SkinWidgetFactories.h"

namespace
{
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked(juce::Button*) override { ++clicks; }
    int clicks = 0;
};

std::unique_ptr<ZELDrawableButton> makeBox(ClickCounter& counter, bool rightToo)
{
    auto element = widgetXml(
        "<Widget upImage='controls/box-up.png' overImage='controls/box-over.png' downImage='controls/box-down.png'"
        " disabledImage='controls/box-disabled.png' positionX='20' positionY='20' labelTextRect='0 0 0 0'"
        " labelTextJustify='36' labelFont='fonts/TonmiraSans.stf' labelFontSize='13' labelFontColor='FF9BA4AE'"
        " labelFontColorOver='FFE4E7EB' labelFontColorDown='FF4AA8FF'/>");
    return std::unique_ptr<ZELDrawableButton>(
        CreateZelDrawableButton(&controlSkin(), element.get(), "Browse", &counter, rightToo));
}

TEST(ZELDrawableButtonTest, OnlyTheAllowedMouseButtonsPressIt)
{
    for (bool rightToo : { false, true })
    {
        SCOPED_TRACE(rightToo ? "right button allowed" : "left button only");
        TestWindow window;
        ClickCounter counter;
        auto button = makeBox(counter, rightToo);
        window.add(*button);
        PeerDriver mouse(*button);

        mouse.click({ 40, 12 }, {}, true);
        EXPECT_EQ(counter.clicks, rightToo ? 1 : 0);
        mouse.click({ 40, 12 });
        EXPECT_EQ(counter.clicks, rightToo ? 2 : 1);

        EXPECT_TRUE(button->AllowMouseButton(juce::ModifierKeys::leftButtonModifier));
        EXPECT_EQ(button->AllowMouseButton(juce::ModifierKeys::rightButtonModifier), rightToo);
    }
}

TEST(ZELDrawableButtonTest, DimmingIsAskedForAndTheCaptionColourFollowsTheMouse)
{
    TestWindow window;
    ClickCounter counter;
    auto button = makeBox(counter, false);
    button->SetLabelText("Browse...");
    window.add(*button);
    PeerDriver mouse(*button);

    button->setEnabled(false, true);
    EXPECT_NEAR(button->getAlpha(), 0.3f, 0.005f);
    EXPECT_FALSE(button->isEnabled());
    button->setEnabled(true, true);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
    button->setEnabled(false, false);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f) << "disabled without dimming";
    button->setEnabled(true, false);

    auto* label = button->GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getBounds(), button->getLocalBounds()) << "a zero rectangle takes the button's size";
    auto colour = [&] { return label->findColour(juce::Label::textColourId); };
    EXPECT_EQ(colour(), juce::Colour(0xff9ba4aeu));
    mouse.move({ 40, 12 });
    EXPECT_EQ(colour(), juce::Colour(0xffe4e7ebu));
    mouse.press({ 40, 12 });
    EXPECT_EQ(colour(), juce::Colour(0xff4aa8ffu));
    mouse.release({ 40, 12 });
    mouse.move({ 300, 300 });
    EXPECT_EQ(colour(), juce::Colour(0xff9ba4aeu));

    // The caption lies over the image and lets the clicks through to the button.
    EXPECT_EQ(counter.clicks, 1) << "the press and release above";
    mouse.click({ 40, 12 });
    EXPECT_EQ(counter.clicks, 2);
    const auto painted = paintComponent(*button);
    EXPECT_GT(brightest(painted, { 20, 6, 44, 12 }), 120) << "the caption's text is drawn";

    button->UpdateControl(1, 0, {});
    EXPECT_EQ(button->getState(), juce::Button::buttonDown);
    button->UpdateControl(0, 0, {});
    EXPECT_EQ(button->getState(), juce::Button::buttonNormal);
}
} // namespace
