// The image button: its mouse-button filter, its dimming and its caption.

#include "ControlTestRig.h"

#include "UI/SkinWidgetFactories.h"

namespace
{
// Counts buttonClicked calls, so a test can see whether a press reached the listener.
struct ClickCounter : juce::Button::Listener
{
    void buttonClicked(juce::Button*) override { ++clicks; }
    int clicks = 0;
};

// Builds the skinned button from widget XML through the factory, and the caller takes ownership of
// the returned pointer. The rightToo flag, passed last, decides whether the right mouse button may
// press it.
std::unique_ptr<ZELDrawableButton> makeBox(ClickCounter& counter, bool rightToo)
{
    // The XML gives four state images and three caption colours (normal, over, down). The all-zero
    // labelTextRect is what makes the caption fill the whole button, as checked below.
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

        // The third argument makes this a right click. It counts only when rightToo is set, while
        // the left click after it counts either way, so the totals go 0 then 1, or 1 then 2.
        mouse.click({ 40, 12 }, {}, true);
        EXPECT_EQ(counter.clicks, rightToo ? 1 : 0);
        mouse.click({ 40, 12 });
        EXPECT_EQ(counter.clicks, rightToo ? 2 : 1);

        // AllowMouseButton answers from the same setting the clicks obey. The left button is
        // allowed for both values of rightToo.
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

    // The second argument asks for dimming. Disabled with dimming, the alpha is 0.3, and enabling
    // again with it restores 1.0. Disabled without dimming, the alpha stays 1.0.
    button->setEnabled(false, true);
    EXPECT_NEAR(button->getAlpha(), 0.3f, 0.005f);
    EXPECT_FALSE(button->isEnabled());
    button->setEnabled(true, true);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f);
    button->setEnabled(false, false);
    EXPECT_FLOAT_EQ(button->getAlpha(), 1.0f) << "disabled without dimming";
    // The button is enabled again so the hover and press below reach it.
    button->setEnabled(true, false);

    auto* label = button->GetLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getBounds(), button->getLocalBounds()) << "a zero rectangle takes the button's size";
    auto colour = [&] { return label->findColour(juce::Label::textColourId); };
    // The caption starts at labelFontColor from the XML. Hovering switches to labelFontColorOver
    // and pressing to labelFontColorDown. Moving away after the release returns to the normal
    // colour.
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
    // The band (20, 6, 44, 12) lies inside the caption. A pixel brighter than 120 there shows its
    // text was drawn.
    EXPECT_GT(brightest(painted, { 20, 6, 44, 12 }), 120) << "the caption's text is drawn";

    // An update value of 1 puts the button into the down state, and 0 returns it to normal.
    button->UpdateControl(1, 0, {});
    EXPECT_EQ(button->getState(), juce::Button::buttonDown);
    button->UpdateControl(0, 0, {});
    EXPECT_EQ(button->getState(), juce::Button::buttonNormal);
}

// Disabled, however that came about (its own setting or a disabled parent, such as a panel under
// an overlay), the button shows its disabled image at 0.4 over what lies behind it, as every
// disabled control is drawn; asked to dim itself it is drawn at 0.3 and no dimmer.
TEST(ZELDrawableButtonTest, DisabledItShowsItsDisabledImageDimmedHoweverItWasDisabled)
{
    const juce::Colour background(0xff181b1f);
    struct Holder : juce::Component
    {
        explicit Holder(juce::Colour c) : colour(c) {}
        void paint(juce::Graphics& g) override { g.fillAll(colour); }
        juce::Colour colour;
    };
    // Measures how far the brightest pixel in an area rises above the background's strongest
    // channel. For 0xff181b1f that channel is 0x1f, which is 31.
    const auto liftOf = [&](const juce::Image& image, juce::Rectangle<int> area) {
        return brightest(image, area)
               - juce::jmax(int(background.getRed()), int(background.getGreen()), int(background.getBlue()));
    };
    // The disabled image over the background at full opacity: what the dimming scales.
    const auto disabledImage = skinImage("controls/box-disabled.png");
    ASSERT_TRUE(disabledImage.isValid());
    // The disabled image is composited over the background at full opacity. Its lift is the
    // reference the expected opacities scale: for example, a fullLift of 100 at 0.4 expects about
    // 40, within ±3.
    juce::Image full(juce::Image::ARGB, disabledImage.getWidth(), disabledImage.getHeight(), true);
    {
        juce::Graphics g(full);
        g.fillAll(background);
        g.drawImageAt(disabledImage, 0, 0);
    }
    const int fullLift = liftOf(full, full.getBounds());
    // A lift above 40 keeps the 0.3 and 0.4 cases at least 4 levels apart, which is more than the
    // ±3 tolerance.
    ASSERT_GT(fullLift, 40);

    struct Case
    {
        const char* how;
        std::function<void(juce::Component& holder, ZELDrawableButton& button, bool disable)> set;
        float opacity;
    };
    // Disabling the button itself, disabling it without dimming, or disabling its parent all give
    // 0.4. Only an explicit request for dimming gives 0.3.
    const Case cases[] = {
        { "by itself", [](juce::Component&, ZELDrawableButton& b, bool off) { b.setEnabled(!off); }, 0.4f },
        { "by itself, without dimming", [](juce::Component&, ZELDrawableButton& b, bool off) { b.setEnabled(!off, false); },
          0.4f },
        { "by its parent", [](juce::Component& h, ZELDrawableButton&, bool off) { h.setEnabled(!off); }, 0.4f },
        { "with dimming", [](juce::Component&, ZELDrawableButton& b, bool off) { b.setEnabled(!off, true); }, 0.3f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        // Each case gets a fresh window, holder and button, so no enablement or alpha carries over
        // from the previous case.
        TestWindow window;
        Holder holder(background);
        holder.setBounds(0, 0, 200, 100);
        window.add(holder);
        ClickCounter counter;
        auto button = makeBox(counter, false);
        holder.addAndMakeVisible(*button);
        const auto area = button->getBounds();
        // The lift is measured while enabled, so it can be compared after enabling again.
        const int enabledLift = liftOf(paintComponent(holder), area);

        c.set(holder, *button, true);
        const int disabledLift = liftOf(paintComponent(holder), area);
        EXPECT_NEAR(disabledLift, c.opacity * (float) fullLift, 3.0f);
        // The click lands on the button's centre in its own coordinates: the area's centre minus
        // its position.
        PeerDriver(*button).click(area.getCentre() - area.getPosition());
        EXPECT_EQ(counter.clicks, 0) << "a disabled button takes no click";

        c.set(holder, *button, false);
        // The brightness must match exactly when enabled again, so no dimming or alpha may be left
        // over.
        EXPECT_EQ(liftOf(paintComponent(holder), area), enabledLift) << "enabled again, as before";
    }
}
} // namespace
