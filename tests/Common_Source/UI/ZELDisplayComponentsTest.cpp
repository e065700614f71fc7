// The LED, the overlay and the multi-line label.

#include "ControlTestRig.h"

#include "UI/ZELLedComponent.h"
#include "UI/ZELMultiLineLabelComponent.h"
#include "UI/ZELOverlay.h"

namespace
{
// The LED follows only its own enabled flag: enabled draws the on image and disabled the off
// image. Each is checked by sampling pixel (5, 5) against the matching source image.
TEST(ZELDisplayComponentsTest, TheLedShowsItsOnImageWhileEnabledAndItsOffImageWhileDisabled)
{
    const auto on = skinImage("controls/led-on.png"), off = skinImage("controls/led-off.png");
    ZELLedComponent led(0, 0, "editLed", on, off);
    EXPECT_EQ(pixelOf(led, 5, 5), on.getPixelAt(5, 5));
    led.setEnabled(false);
    EXPECT_EQ(pixelOf(led, 5, 5), off.getPixelAt(5, 5));

    // Its own setting is what it shows: a disabled parent (a panel under an overlay) neither
    // puts it out nor lights it, and what changed meanwhile shows.
    juce::Component panel;
    panel.addAndMakeVisible(led);
    // Each pass sets the LED, disables the parent and flips the LED underneath it, then enables
    // the parent again. The false, true, false order means both directions of the flip happen
    // while the parent is disabled.
    for (const bool lit : { false, true, false })
    {
        SCOPED_TRACE(lit ? "lit" : "dark");
        led.setEnabled(lit);
        panel.setEnabled(false);
        EXPECT_EQ(pixelOf(led, 5, 5), (lit ? on : off).getPixelAt(5, 5)) << "under a disabled parent";
        led.setEnabled(!lit);
        EXPECT_EQ(pixelOf(led, 5, 5), (lit ? off : on).getPixelAt(5, 5)) << "set while the parent is disabled";
        panel.setEnabled(true);
        EXPECT_EQ(pixelOf(led, 5, 5), (lit ? off : on).getPixelAt(5, 5)) << "the parent enabled again";
    }
    panel.removeChildComponent(&led);

    // With an invalid off image, the disabled LED paints nothing over its area, so the sampled
    // alpha stays 0.
    ZELLedComponent dark(0, 0, "dark", on, juce::Image());
    dark.setEnabled(false);
    EXPECT_EQ(pixelOf(dark, 5, 5).getAlpha(), 0) << "no off image draws nothing";
    // The size comes from the on image. An invalid one gives a 0×0 component at the given position
    // (3, 4), even though the off image is valid.
    ZELLedComponent empty(3, 4, "empty", juce::Image(), off);
    EXPECT_EQ(empty.getBounds(), juce::Rectangle<int>(3, 4, 0, 0));
}

TEST(ZELDisplayComponentsTest, AColourOverlayTakesHeightBeforeWidthAndTheClicksOfWhatLiesUnder)
{
    TestWindow window;
    juce::TextButton under("under");
    under.setBounds(10, 10, 100, 20);
    window.add(under);
    int clicks = 0;
    under.onClick = [&] { ++clicks; };

    // The height is passed before the width: 20 and 100 give bounds 100 wide and 20 high. The
    // colour is fully transparent.
    ZELOverlay overlay(0x00000000, 20, 100);
    EXPECT_EQ(overlay.getBounds(), juce::Rectangle<int>(0, 0, 100, 20));
    overlay.setTopLeftPosition(10, 10);
    window.add(overlay);
    PeerDriver mouse(window);
    // The window point (50, 20) lies inside the button (10..110 by 10..30) and inside the overlay
    // placed over it at (10, 10).
    mouse.click({ 50, 20 });
    EXPECT_EQ(clicks, 0) << "even a fully transparent overlay holds the clicks";
    // Once hidden, the overlay no longer catches the mouse, so the same click reaches the button
    // and the count becomes 1.
    overlay.setVisible(false);
    mouse.click({ 50, 20 });
    EXPECT_EQ(clicks, 1);
}

TEST(ZELDisplayComponentsTest, AnImageOverlayDrawsItsTextInTheSkinFontOrTheDefaultFont)
{
    const auto badge = skinImage("controls/badge.png");
    auto& skin = controlSkin();
    ZELOverlay overlay(&skin, "bypassed", badge, 5, 6, "fonts/TonmiraSans-Bold.stf", 0xfff2b33d, 11.0f, 0, 0, 176,
                       20, juce::Justification::centred);
    // The position comes from the 5 and 6 arguments. The size follows the image: noImage below
    // gets 0×0 despite its 10×10 text rectangle.
    EXPECT_EQ(overlay.getBounds(), juce::Rectangle<int>(5, 6, 176, 20));
    // A band in the middle of the badge. Drawing the text there must raise the brightest channel
    // by more than 60 over the bare image.
    const juce::Rectangle<int> middle(60, 4, 56, 12);
    const int bare = brightest(paintComponent(overlay), middle);
    overlay.setText("PROCESSING BYPASSED");
    EXPECT_GT(brightest(paintComponent(overlay), middle), bare + 60) << "the text over the image";

    // A font name given without a skin falls back to the default font instead of failing.
    ZELOverlay noSkin(nullptr, "n", badge, 0, 0, "fonts/TonmiraSans-Bold.stf", 0xffffffff, 11.0f, 0, 0, 176, 20, 36);
    // A font object is still made without a skin. It has the default typeface but keeps the
    // requested height of 11.
    ASSERT_NE(noSkin.GetFont(), nullptr);
    EXPECT_EQ(noSkin.GetFont()->getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ(noSkin.GetFont()->getHeight(), 11.0f);
    noSkin.setText("TEXT");
    EXPECT_GT(brightest(paintComponent(noSkin), middle), bare + 60);

    // An invalid image gives 0×0 bounds at (7, 8), and the 10×10 text rectangle does not change
    // that.
    ZELOverlay noImage(&skin, "n", juce::Image(), 7, 8, {}, 0xffffffff, 11.0f, 0, 0, 10, 10, 36);
    EXPECT_EQ(noImage.getBounds(), juce::Rectangle<int>(7, 8, 0, 0));
}

TEST(ZELDisplayComponentsTest, TheMultiLineLabelWrapsItsTextAndIgnoresClicks)
{
    TestWindow window;
    const juce::String text = "Quelvar IRs keep the whole resolution of the source. Send them only to devices "
                              "whose firmware reads them.";
    ZELMultiLineLabelComponent label(&controlSkin(), 10, 10, 200, 80, "info", text, juce::Colour(0xff181b1f),
                                     juce::Colour(0xffe4e7eb), "fonts/TonmiraSans.stf");
    window.add(label);
    EXPECT_EQ(label.getName(), "info");
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(10, 10, 200, 80));
    EXPECT_TRUE(label.isReadOnly());
    EXPECT_TRUE(label.isMultiLine());
    // The font name is resolved through the skin to the "Tonmira Sans" typeface. No size is
    // passed, so the height stays that of the default font.
    EXPECT_EQ(label.GetLabelFont().getTypefaceName(), "Tonmira Sans");
    EXPECT_EQ(label.GetLabelFont().getHeight(), juce::Font().getHeight());
    // At 200 px wide the two sentences cannot fit on one line. A text height above two line
    // heights shows they wrapped.
    EXPECT_GT(label.getTextHeight(), 2 * label.GetLabelFont().getHeight()) << "wrapped onto several lines";

    // The caret starts at 0. A click, a drag and a double-click would normally move it or select
    // text, so an unmoved caret, no highlight and unchanged text show the mouse is ignored.
    label.setCaretPosition(0);
    PeerDriver mouse(label);
    mouse.click({ 100, 10 });
    mouse.drag({ 10, 10 }, { 150, 30 });
    mouse.doubleClick({ 60, 10 });
    EXPECT_EQ(label.getCaretPosition(), 0);
    EXPECT_TRUE(label.getHighlightedRegion().isEmpty());
    EXPECT_EQ(label.getText(), text);

    ZELMultiLineLabelComponent plain(nullptr, 0, 0, 100, 40, "n", "t", juce::Colours::black, juce::Colours::white,
                                     "fonts/TonmiraSans.stf");
    // Without a skin the font name cannot be resolved, so the label falls back to the default
    // typeface.
    EXPECT_EQ(plain.GetLabelFont().getTypefaceName(), juce::Font().getTypefaceName());
}
} // namespace
