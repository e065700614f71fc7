// The mixer's level slider: "OFF" at the bottom of the range, dB otherwise, "----" while the
// strip is off, and the wheel kept from the panel while enabled.

#include "ControlTestRig.h"
#include "FakeServices.h"

#include "TonmiraSliderComponent.h"

namespace
{
// The level slider of the look: 312 x 24 with its units, 288 x 24 without; track 236 x 24,
// thumb 12 x 20, travel 0..224, readout field 68 x 24 at (244, 0).
std::unique_ptr<TonmiraSliderComponent> makeLevelSlider(TonmiraServices* services)
{
    // The first rectangle is the slider's bounds while units are shown and the second while they
    // are not; the cases below check that the width switches between 312 and 288.
    auto slider = std::make_unique<TonmiraSliderComponent>(
        services, juce::Rectangle<int>(0, 0, 312, 24), juce::Rectangle<int>(0, 0, 288, 24), 0, 0, 0, 2, 0, 224, juce::String(),
        false, skinImage("controls/slider-track.png"), skinImage("controls/slider-thumb.png"),
        skinImage("controls/slider-thumb.png"));
    const auto font = SkinManager::fontInStyle(&controlSkin(), "fonts/TonmiraSans.stf", 13.0f);
    // The readout field sits at x 244. Its text is drawn right-aligned inside a 6-pixel inset 56
    // pixels wide, so it lands at x 250 to 306 of the slider, which is the region the screenshot
    // check below samples.
    slider->SetReadoutInfo({ 244, 0, 0, 0 }, skinImage("controls/field-68x24.png"), &font, 13.0f, 0xffe4e7eb,
                           juce::Justification::centredRight, { 6, 0, 56, 24 });
    return slider;
}

TEST(TonmiraSliderComponentTest, TheBottomOfTheRangeReadsOffWithoutUnitsAndAnyOtherLevelInDecibels)
{
    FakeServices services;
    services.skin = &controlSkin();
    auto slider = makeLevelSlider(&services);
    EXPECT_EQ(slider->getSkin(), &controlSkin());
    EXPECT_EQ(slider->getCommandTarget(), &services.bus);
    EXPECT_EQ(slider->getIrIndex(), TonmiraSliderComponent::kNoIrIndex);
    EXPECT_FALSE(slider->getWantsKeyboardFocus());

    // Each case sets a readout text and checks the shown string, the parsed direct value and the
    // resulting width. The last row repeats the first to prove the width returns from 312 to 288.
    const struct
    {
        const char* text;
        const char* shown;
        float direct;
        int width;
    } cases[] = {
        { "-68.00", "OFF", -68.0f, 288 },
        { "-67.50", "-67.50 dB", -67.5f, 312 },
        { "0.00", "0.00 dB", 0.0f, 312 },
        { "-68.00", "OFF", -68.0f, 288 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        slider->SetReadoutText(c.text);
        EXPECT_EQ(slider->GetReadout()->getValue(), c.shown);
        EXPECT_FLOAT_EQ(slider->GetValueDirect(), c.direct);
        EXPECT_EQ(slider->getWidth(), c.width);
    }

    // Disabling replaces only the shown text. After "OFF" no units are set, so it reads "----".
    // After "-4.50" the units are kept and it reads "---- dB".
    slider->setEnabled(false);
    EXPECT_EQ(slider->GetReadout()->getValue(), "----");
    EXPECT_FLOAT_EQ(slider->GetValueDirect(), -68.0f) << "the direct value stays";
    slider->setEnabled(true);
    slider->SetReadoutText("-4.50");
    slider->setEnabled(false);
    EXPECT_EQ(slider->GetReadout()->getValue(), "---- dB") << "the units follow while they are set";
    EXPECT_FALSE(slider->isEnabled());
}

TEST(TonmiraSliderComponentTest, TheLevelSliderKeepsTheWheelWhileEnabledAndPopupClicksSendNothing)
{
    struct WheelRecorder : juce::Component
    {
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++received; }
        int received = 0;
    };
    TestWindow window(400, 100);
    WheelRecorder strip;
    strip.setBounds(0, 0, 400, 100);
    window.add(strip);
    auto slider = makeLevelSlider(nullptr);
    slider->SetReadoutText("-4.50");
    strip.addAndMakeVisible(*slider);
    ChangeSpy spy(*slider);
    PeerDriver mouse(*slider);

    // A wheel turn over an enabled slider is consumed there and never reaches the parent strip. It
    // produces one change with code 5.
    mouse.wheel({ 100, 12 }, 0.2f);
    runPendingMessages();
    EXPECT_EQ(strip.received, 0);
    EXPECT_EQ(spy.codes(), std::vector<int>({ 5 }));

    spy.clear();
    // The final true argument makes this a popup-menu click, which must send no change.
    mouse.click({ 100, 12 }, {}, true);
    runPendingMessages();
    EXPECT_TRUE(spy.codes().empty()) << "a popup-menu click";

    // Once the slider is disabled, the same wheel turn falls through to the parent, so the strip's
    // count goes from 0 to 1.
    slider->setEnabled(false);
    mouse.wheel({ 100, 12 }, 0.2f);
    EXPECT_EQ(strip.received, 1);

    // The level's screenshot: the dB text right-aligned in its field.
    slider->setEnabled(true);
    slider->setIrIndex(eIrIndexFirst);
    EXPECT_EQ(slider->getIrIndex(), eIrIndexFirst);
    // The sampled region is the readout's text area from above (x 250, 56 wide), trimmed
    // vertically. A pixel brighter than 180 there shows the light readout colour was painted.
    EXPECT_GT(brightest(paintComponent(*slider), { 250, 4, 56, 16 }), 180);
}
} // namespace
