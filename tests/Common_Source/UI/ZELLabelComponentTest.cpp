// The skinned label: its dimming, hover colours, editor limits, width and click report.

#include "ControlTestRig.h"

#include "UI/ZELLabelComponent.h"

namespace
{
std::unique_ptr<ZELLabelComponent> makeLabel(const juce::String& text)
{
    // The label is 160×20 at (10, 10), using the skin font at 13 in white, which is why the
    // brightest text pixel reads 255.
    return std::make_unique<ZELLabelComponent>(&controlSkin(), 10, 10, 160, 20, "name", text, "fonts/TonmiraSans.stf",
                                               13.0f, 0xffffffff, juce::Justification::centredLeft);
}

TEST(ZELLabelComponentTest, ADisabledLabelDrawsAtHalfStrengthUnlessAlphaIsOff)
{
    TestWindow window;
    // Wide glyphs make sure the first 80 px contain fully lit text pixels.
    auto label = makeLabel("WWWWWW");
    window.add(*label);
    const auto area = juce::Rectangle<int>(0, 0, 80, 20);
    const int enabled = brightest(paintComponent(*label), area);
    EXPECT_EQ(enabled, 255);
    label->setEnabled(false);
    // Disabled, the label draws at half alpha, so 255 becomes about 128. UseAlpha(false) turns
    // this off and gives full strength again.
    EXPECT_NEAR(brightest(paintComponent(*label), area), 128, 2);
    label->UseAlpha(false);
    EXPECT_EQ(brightest(paintComponent(*label), area), 255);
}

TEST(ZELLabelComponentTest, TheMouseOverPairShowsOnlyOverAnEnabledLabel)
{
    TestWindow window;
    auto label = makeLabel("G12M R121 2in");
    // The last colour is the hover background. The transparent one is what the label returns to
    // after the mouse leaves.
    label->SetExtendedColors(0xffe4e7eb, 0x00000000, 0xffe4e7eb, 0x00000000, 0xffffffff, 0xff30363d);
    window.add(*label);
    PeerDriver mouse(*label);
    auto background = [&] { return label->findColour(juce::Label::backgroundColourId); };

    mouse.move({ 20, 10 });
    EXPECT_EQ(background(), juce::Colour(0xff30363du));
    // A pixel past the end of the text shows the hover background is painted across the label, not
    // only read back.
    EXPECT_EQ(pixelOf(*label, 150, 10), juce::Colour(0xff30363du));
    label->setEnabled(false);
    EXPECT_EQ(background(), juce::Colour(0xff30363du)) << "disabled while hovered keeps the pair until exit";
    mouse.move({ 300, 300 });
    EXPECT_EQ(background(), juce::Colour(0x00000000u));
    mouse.move({ 20, 10 });
    EXPECT_EQ(background(), juce::Colour(0x00000000u)) << "hovering a disabled label changes nothing";
}

TEST(ZELLabelComponentTest, InputRestrictionsApplyToEditorsOpenedAfterwards)
{
    TestWindow window;
    auto label = makeLabel("name");
    label->setEditable(true);
    window.add(*label);

    // With a limit of 3 and only "ab" allowed, "abcab" loses the c and is cut at three characters,
    // giving "aba".
    label->setInputRestrictions(3, "ab");
    label->showEditor();
    auto* editor = label->getCurrentTextEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText({});
    editor->insertTextAtCaret("abcab");
    EXPECT_EQ(editor->getText(), "aba");

    // A length of 0 set while the editor is open does not reach it, so the extra "b" is still
    // refused.
    label->setInputRestrictions(0, "ab");
    editor->insertTextAtCaret("b");
    EXPECT_EQ(editor->getText(), "aba") << "the open editor keeps its limits";
    label->hideEditor(true);

    // A newly opened editor takes the current setting. With a length of 0 it applies neither
    // limit, so text with other characters goes in whole.
    label->showEditor();
    editor = label->getCurrentTextEditor();
    editor->setText({});
    editor->insertTextAtCaret("free text 123");
    EXPECT_EQ(editor->getText(), "free text 123");
    label->hideEditor(true);
}

TEST(ZELLabelComponentTest, ResizingToTheTextAddsThreeSpacesAndKeepsTheHeight)
{
    auto label = makeLabel({});
    // Empty text sizes the label to three spaces, and that width is kept as the padding measured
    // below.
    label->ResizeWidthToText();
    const int spaces = label->getWidth();
    EXPECT_GT(spaces, 0) << "an empty label is as wide as three spaces";
    label->setText("V30 SM57 cap edge", juce::dontSendNotification);
    label->ResizeWidthToText();
    // The new width is the text's width plus the same three-space padding, within 1 px. The height
    // stays at 20.
    EXPECT_NEAR(label->getWidth(), label->GetLabelFont().getStringWidthFloat("V30 SM57 cap edge") + static_cast<float>(spaces), 1.0);
    EXPECT_EQ(label->getHeight(), 20);
}

TEST(ZELLabelComponentTest, AClickIsReportedOnlyWhenAllowedAndEnabled)
{
    TestWindow window;
    auto label = makeLabel("click me");
    window.add(*label);
    ChangeSpy spy(*label);
    PeerDriver mouse(*label);

    // Clicks are reported only after AllowBroadcoast(true) and only while enabled. An allowed
    // click arrives as code 1.
    mouse.click({ 20, 10 });
    runPendingMessages();
    EXPECT_TRUE(spy.codes().empty()) << "not allowed";
    label->AllowBroadcoast(true);
    mouse.click({ 20, 10 });
    runPendingMessages();
    EXPECT_EQ(spy.codes(), std::vector<int>({ 1 }));
    spy.clear();
    label->setEnabled(false);
    mouse.click({ 20, 10 });
    runPendingMessages();
    EXPECT_TRUE(spy.codes().empty()) << "disabled";
}

TEST(ZELLabelComponentTest, TheNewIrNameIsTheTextPaddedTo32)
{
    auto label = makeLabel("V30 SM57");
    // The 8-character text is padded with 24 spaces to 32 characters. Empty text gives an empty
    // name rather than 32 spaces, and so does a null label.
    EXPECT_EQ(getNewIrName(label.get()), juce::String("V30 SM57") + juce::String::repeatedString(" ", 24));
    label->setText({}, juce::dontSendNotification);
    EXPECT_EQ(getNewIrName(label.get()), "");
    EXPECT_EQ(getNewIrName(nullptr), "");

    // Without a skin, or without a font name, the label uses the default font at the size.
    ZELLabelComponent plain(nullptr, 0, 0, 10, 10, "n", "t", "fonts/TonmiraSans.stf", 15.0f, 0xffffffff, 36);
    EXPECT_EQ(plain.GetLabelFont().getTypefaceName(), juce::Font().getTypefaceName());
    // The default typeface is used, but the height of 15 is kept.
    EXPECT_EQ(plain.GetLabelFont().getHeight(), 15.0f);
}
} // namespace
