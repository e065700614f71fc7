// Each factory against the properties of the control it builds from a Widget snippet.

#include "ControlTestRig.h"

#include "UI/SkinWidgetFactories.h"

#include <functional>

namespace
{
// Returns the picture a drawable shows when it is a juce::DrawableImage, and an invalid image for
// any other drawable type or for null, since dynamic_cast yields null in both cases.
juce::Image drawnImage(const juce::Drawable* drawable)
{
    // The dynamic_cast filters out drawables that are not images, so the caller can compare the
    // result without knowing the drawable's concrete type.
    const auto* image = dynamic_cast<const juce::DrawableImage*>(drawable);
    return image != nullptr ? image->getImage() : juce::Image();
}

// Which skin image a drawable shows; "" for no drawable, "?" for an image not among these.
juce::String entryOf(const juce::Drawable* drawable)
{
    // A null drawable maps to an empty name, so an empty slot adds nothing between the separators
    // when the names are joined. Eight empty slots joined with " " give seven spaces.
    if (drawable == nullptr)
        return {};
    // juce::Image equality compares the shared internal image, not the pixels. A match therefore
    // needs the button to hold the same image object that skinImage returns for that name.
    const auto image = drawnImage(drawable);
    for (auto name : { "controls/help-up.png", "controls/help-over.png", "controls/help-down.png",
                       "controls/help-disabled.png", "controls/help-up-on.png", "controls/help-over-on.png",
                       "controls/help-down-on.png", "controls/help-disabled-on.png" })
        if (image == skinImage(name))
            return juce::String(name).fromLastOccurrenceOf("/", false, false).upToFirstOccurrenceOf(".", false, false);
    // Reached for a valid image outside the eight help images, or for a drawable that is not an
    // image, whose invalid image matches none of them.
    return "?";
}

// The eight slots of a drawable button as the framework shows them: normal, over, down (off
// state), the image shown while disabled (the disabled image, or the normal one where there is
// none; dimmed either way), then the same with the button on.
juce::StringArray slots(ZELDrawableButton& button)
{
    // Collects four names per toggle state, so it always returns eight entries: off then on.
    juce::StringArray out;
    for (bool on : { false, true })
    {
        // dontSendNotification changes the state without sending a change message to listeners.
        button.setToggleState(on, juce::dontSendNotification);
        // The button is enabled before the three getters are read, so the normal, over and down
        // names are taken while it is enabled.
        button.setEnabled(true);
        out.add(entryOf(button.getNormalImage()));
        out.add(entryOf(button.getOverImage()));
        out.add(entryOf(button.getDownImage()));
        // Disabling makes the button choose which of its drawable children to show. That child is
        // found below rather than read from a getter.
        button.setEnabled(false);
        const juce::Drawable* shown = nullptr;
        // Keeps the last visible drawable child. If none is visible, the slot name stays empty.
        for (auto* child : button.getChildren())
            if (auto* d = dynamic_cast<juce::Drawable*>(child); d != nullptr && d->isVisible())
                shown = d;
        if (shown != nullptr)
        {
            // Only checked when some drawable is shown, so a button without images passes this
            // step without an alpha check.
            EXPECT_FLOAT_EQ(shown->getAlpha(), 0.4f) << "a disabled button is drawn dimmed";
        }
        out.add(entryOf(shown));
    }
    // Restores enabled and off after the probe, so the bounds and label checks that follow see the
    // button in its starting state.
    button.setEnabled(true);
    button.setToggleState(false, juce::dontSendNotification);
    return out;
}

// Two adjacent raw literals joined into one attribute list. The space before the closing quote of
// the first literal keeps overImage and downImage apart.
constexpr const char* kHelpSet = R"(upImage="controls/help-up.png" overImage="controls/help-over.png" )"
                                 R"(downImage="controls/help-down.png")";

// Each case builds a button and compares the eight slot names, read in the order given by slots(),
// with the bounds it takes from its images or its size attributes.
TEST(SkinWidgetFactoriesTest, DrawableButtonsFillTheirEightSlotsSizeAndCaptionFromTheElement)
{
    // The same skin serves every case, so each image path resolves to the same shared image that
    // entryOf compares against.
    auto& skin = controlSkin();
    const struct
    {
        const char* what;
        juce::String xml;
        const char* slots;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { "the off images stand in for the on ones, the down image for the disabled one",
          juce::String("<Widget ") + kHelpSet + " positionX='5' positionY='6'/>",
          "help-up help-over help-down help-down help-up help-over help-down help-up", { 5, 6, 20, 20 } },
        { "every slot named",
          juce::String("<Widget ") + kHelpSet
              + " disabledImage='controls/help-disabled.png' upImageOn='controls/help-up-on.png'"
                " overImageOn='controls/help-over-on.png' downImageOn='controls/help-down-on.png'"
                " disabledImageOn='controls/help-disabled-on.png' width='30' height='24'/>",
          "help-up help-over help-down help-disabled help-up-on help-over-on help-down-on help-disabled-on",
          { 0, 0, 30, 24 } },
        { "an up image alone leaves the others to the framework, which shows the up image",
          "<Widget upImage='controls/help-up.png' height='12'/>",
          "help-up help-up help-up help-up help-up help-up help-up help-up", { 0, 0, 20, 12 } },
        { "without images the size stays 0", "<Widget positionX='3'/>", "       ", { 3, 0, 0, 0 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto element = widgetXml(c.xml);
        // The last argument differs between the two calls (true here, false below). The rest of
        // the test only shows its link to which mouse buttons are allowed.
        std::unique_ptr<ZELDrawableButton> button(CreateZelDrawableButton(&skin, element.get(), "b", nullptr, true));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), "b");
        // In the first case the fourth and eighth names show what stands in for the missing
        // disabled images: help-down for the off state and help-up for the on state.
        EXPECT_EQ(slots(*button).joinIntoString(" "), c.slots);
        // The 20 by 20 size in the first and third cases comes from the help images. Without
        // images, as in the last case, only the position is applied.
        EXPECT_EQ(button->getBounds(), c.bounds);
        EXPECT_EQ(button->GetLabel(), nullptr);
    }

    // A caption only with its rectangle; the over and down colours default to the normal one.
    auto withFont = widgetXml(juce::String("<Widget ") + kHelpSet + " labelFont='fonts/TonmiraSans.stf'/>");
    std::unique_ptr<ZELDrawableButton> noCaption(CreateZelDrawableButton(&skin, withFont.get(), "b", nullptr, false));
    // labelFont alone does not produce a caption: a label exists only when labelTextRect is also
    // given.
    EXPECT_EQ(noCaption->GetLabel(), nullptr);
    // Observed with false as the last factory argument: left clicks are allowed and right clicks
    // are not.
    EXPECT_TRUE(noCaption->IsLeftButtonAllowed());
    EXPECT_FALSE(noCaption->IsRightButtonAllowed());

    auto captioned = widgetXml(juce::String("<Widget ") + kHelpSet
                               + " labelTextRect='2 3 0 10' labelTextJustify='33' labelFont='fonts/TonmiraSans.stf'"
                                 " labelFontSize='12' labelFontColor='FF112233' labelFontColorDown='FF445566'/>");
    std::unique_ptr<ZELDrawableButton> button(CreateZelDrawableButton(&skin, captioned.get(), "b", nullptr, true));
    ASSERT_NE(button->GetLabel(), nullptr);
    // Given width 0 is replaced by the button's 20, so the rectangle 2 3 0 10 becomes (2, 3, 20,
    // 10). The height of 10 is kept as given.
    EXPECT_EQ(button->GetLabel()->getBounds(), juce::Rectangle<int>(2, 3, 20, 10)) << "width 0 takes the button's";
    EXPECT_EQ(button->GetLabel()->getJustificationType(), juce::Justification::centredLeft);
    EXPECT_EQ(button->GetLabel()->getFont().getTypefaceName(), "Tonmira Sans");
    EXPECT_EQ(button->GetLabel()->getFont().getHeight(), 12.0f);
    EXPECT_EQ(button->GetTextColour(0), juce::Colour(0xff112233u));
    // Index 1 was given no colour, so it takes the normal FF112233. Index 2 takes the FF445566
    // from labelFontColorDown.
    EXPECT_EQ(button->GetTextColour(1), juce::Colour(0xff112233u));
    EXPECT_EQ(button->GetTextColour(2), juce::Colour(0xff445566u));
}

TEST(SkinWidgetFactoriesTest, LabelsTakeFontColoursAndTheExtendedPairsFromTheElement)
{
    auto& skin = controlSkin();
    auto plain = widgetXml("<Widget font='fonts/TonmiraSans-Bold.stf' fontSize='13' fontColor='FFE4E7EB'"
                           " positionX='4' positionY='5' width='120' height='20' textJustify='34' text='Hello'"
                           " backgroundColor='FF181B1F' useAlpha='0' alpha='0.5'/>");
    // The name argument becomes the component name, and text sets the label's starting text.
    std::unique_ptr<ZELLabelComponent> label(CreateLabel(&skin, plain.get(), "caption"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getName(), "caption");
    EXPECT_EQ(label->getText(), "Hello");
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(4, 5, 120, 20));
    EXPECT_EQ(label->getJustificationType(), juce::Justification::centredRight);
    EXPECT_EQ(label->GetLabelFont().getTypefaceStyle(), "Bold");
    EXPECT_EQ(label->GetLabelFont().getHeight(), 13.0f);
    EXPECT_EQ(label->findColour(juce::Label::textColourId), juce::Colour(0xffe4e7ebu));
    EXPECT_EQ(label->findColour(juce::Label::backgroundColourId), juce::Colour(0xff181b1fu));
    // No squeeze attribute is given, so 0.7 is the value the factory applies on its own.
    EXPECT_FLOAT_EQ(label->getMinimumHorizontalScale(), 0.7f) << "the default squeeze";
    // The alpha attribute takes effect even though useAlpha is 0. The tolerance allows for the
    // alpha being stored with limited precision.
    EXPECT_NEAR(label->getAlpha(), 0.5f, 0.005f);
    EXPECT_FALSE(label->HasExtendedColors());

    const struct
    {
        const char* what;
        const char* attributes;
        // The order of the six colours in GetExtendedColors: normal, selected and mouse-over, each
        // as text then background.
        std::array<uint32_t, 6> colours; // normal text, bg, selected text, bg, over text, bg
        uint32_t textNow;
    } cases[] = {
        { "only the mouse-over text colour: the text is invisible until hovered", "mouseOverTextColor='FF8CC8FF'",
          { 0, 0, 0, 0, 0xff8cc8ff, 0 }, 0 },
        { "the normal pair is the default of the others",
          "fontColor='FFFF0000' normalTextColor='FFE4E7EB' normalBgColor='FF181B1F' mouseOverBgColor='FF30363D'",
          { 0xffe4e7eb, 0xff181b1f, 0xffe4e7eb, 0xff181b1f, 0xffe4e7eb, 0xff30363d }, 0xffe4e7eb },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto element = widgetXml(juce::String("<Widget ") + c.attributes + "/>");
        std::unique_ptr<ZELLabelComponent> extended(CreateLabel(&skin, element.get(), "l"));
        EXPECT_TRUE(extended->HasExtendedColors());
        EXPECT_EQ(extended->GetExtendedColors(), c.colours);
        // getARGB gives the packed 32-bit value, so it compares directly with the expected number,
        // including 0 for transparent.
        EXPECT_EQ(extended->findColour(juce::Label::textColourId).getARGB(), c.textNow);
    }

    // Without a font name the label draws in the framework's default font at the size.
    auto noFont = widgetXml("<Widget fontSize='17'/>");
    std::unique_ptr<ZELLabelComponent> fallback(CreateLabel(&skin, noFont.get(), "l"));
    // Compared with a default-constructed juce::Font, so the test holds whatever the platform's
    // default typeface is.
    EXPECT_EQ(fallback->GetLabelFont().getTypefaceName(), juce::Font().getTypefaceName());
    EXPECT_EQ(fallback->GetLabelFont().getHeight(), 17.0f);
}

TEST(SkinWidgetFactoriesTest, ToggleButtonsTakeTheirSizeFromTheOffImageAndCaptionsOnlyWithAFont)
{
    auto& skin = controlSkin();
    auto plain = widgetXml("<Widget positionX='7' positionY='8' imageOn='controls/check-on.png'"
                           " imageOff='controls/check-off.png'/>");
    // The component name is fixed by the factory, since no name argument exists. With true as the
    // last argument the button wants keyboard focus; with false, as in the captioned case below,
    // it does not.
    std::unique_ptr<ZELToggleButton> check(CreateToggleButton(&skin, plain.get(), true));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->getName(), "ZELToggleButton");
    // Position from positionX and positionY; the 16 by 16 size from the off image.
    EXPECT_EQ(check->getBounds(), juce::Rectangle<int>(7, 8, 16, 16));
    EXPECT_EQ(check->GetImageRect(), juce::Rectangle<int>(0, 0, 16, 16));
    EXPECT_TRUE(check->getWantsKeyboardFocus());

    auto noOff = widgetXml("<Widget positionX='7' positionY='8' imageOn='controls/check-on.png'/>");
    std::unique_ptr<ZELToggleButton> nowhere(CreateToggleButton(&skin, noOff.get(), false));
    // Without an off image the bounds are empty and sit at the origin, even though a position is
    // given. The image rectangle still takes the on image's size.
    EXPECT_EQ(nowhere->getBounds(), juce::Rectangle<int>()) << "an empty control rectangle sits at the origin";
    EXPECT_EQ(nowhere->GetImageRect(), juce::Rectangle<int>(0, 0, 16, 16)) << "the on image's size";

    // ctrlBounds sets the control rectangle directly. The button picture sits at positionBtnX and
    // positionBtnY inside it.
    auto captioned = widgetXml("<Widget ctrlBounds='10 10 140 16' positionBtnX='0' positionBtnY='0'"
                               " imageOn='controls/check-on.png' imageOff='controls/check-off.png'"
                               " labelFont='fonts/TonmiraSans.stf' labelFontSize='13' labelFontColor='FFE4E7EB'"
                               " labelTextRect='22 0 0 16' labelTextJustify='33' text=\"Don't show\""
                               " labelFontColorOn='FFFFFFFF' labelFontColorOver='FF8CC8FF'/>");
    std::unique_ptr<ZELToggleButton> withCaption(CreateToggleButtonWithLabel(&skin, captioned.get(), false));
    ASSERT_NE(withCaption, nullptr);
    EXPECT_EQ(withCaption->getBounds(), juce::Rectangle<int>(10, 10, 140, 16));
    const auto& caption = withCaption->GetCaption(0);
    EXPECT_EQ(caption.text, "Don't show");
    // Width 0 in labelTextRect becomes the control's width of 140, so the caption starts at x 22
    // and keeps the full width of 140.
    EXPECT_EQ(caption.rect, juce::Rectangle<int>(22, 0, 140, 16));
    EXPECT_EQ(caption.font.getTypefaceName(), "Tonmira Sans");
    EXPECT_TRUE(caption.useStateColours);
    EXPECT_EQ(caption.onColour, juce::Colour(0xffffffffu));
    // Only labelFontColorOn and labelFontColorOver are given. The off colour therefore falls back
    // to the on colour, FFFFFFFF.
    EXPECT_EQ(caption.offColour, juce::Colour(0xffffffffu)) << "the on colour is the default of the others";
    EXPECT_EQ(caption.overColour, juce::Colour(0xff8cc8ffu));
    EXPECT_TRUE(withCaption->GetCaption(1).useStateColours) << "the second caption shares the state colours";
    EXPECT_FALSE(withCaption->getWantsKeyboardFocus());

    auto fontless = widgetXml("<Widget ctrlBounds='0 0 140 16' imageOff='controls/check-off.png' text='Hidden'/>");
    std::unique_ptr<ZELToggleButton> silent(CreateToggleButtonWithLabel(&skin, fontless.get(), false));
    // Without labelFont the text attribute is not used, and state colours stay off.
    EXPECT_TRUE(silent->GetCaption(0).text.isEmpty()) << "no caption without labelFont";
    EXPECT_FALSE(silent->GetCaption(0).useStateColours);
}

TEST(SkinWidgetFactoriesTest, PaintedButtonsReadTheirLooksInOrderSoGradientsSurviveThePlainFills)
{
    auto& skin = controlSkin();
    using PB = ZELPaintedButton;
    const struct
    {
        const char* what;
        const char* attributes;
        // Each case supplies its own checks as a callable. The loop below can then apply the
        // shared checks (not null, wants focus) once, before running them.
        std::function<void(PB&)> check;
    } cases[] = {
        { "defaults", "",
          [](PB& b) {
              EXPECT_EQ(b.GetLabelText(), "");
              EXPECT_EQ(b.GetJustification(), juce::Justification::centred);
              EXPECT_FALSE(b.IsOverLookOn());
              EXPECT_FALSE(b.IsToggleMode());
              // With no border attribute given the colour is 0, meaning a fully transparent ARGB.
              EXPECT_EQ(b.GetBorderColor(PB::eLookNormal), 0u);
              EXPECT_EQ(b.GetLabelFont().getTypefaceName(), juce::Font().getTypefaceName());
          } },
        { "gradients are switched on after the plain fills",
          "fillNormalGradient='1' fillNormalColor1='FF000001' fillNormalColor2='FF000002' fillDownGradient='true'"
          " fillDownColor1='FF000003'",
          [](PB& b) {
              EXPECT_TRUE(b.GetFill(PB::eLookNormal).gradient);
              EXPECT_EQ(b.GetFill(PB::eLookNormal).colour2, 0xff000002u);
              EXPECT_TRUE(b.GetFill(PB::eLookDown).gradient);
              EXPECT_EQ(b.GetFill(PB::eLookDown).colour1, 0xff000003u);
              // fillDownColor2 is not given, so the down fill reuses the normal fill's second
              // colour, FF000002.
              EXPECT_EQ(b.GetFill(PB::eLookDown).colour2, 0xff000002u) << "the normal bottom is the default";
              EXPECT_FALSE(b.GetFill(PB::eLookOver).gradient);
              // Gradient and fill attributes for the normal and down looks do not turn the over
              // look on.
              EXPECT_FALSE(b.IsOverLookOn());
          } },
        { "labelJustify is read as text", "labelJustify='33'",
          [](PB& b) { EXPECT_EQ(b.GetJustification(), juce::Justification::centredLeft); } },
        { "borderOverColor alone turns the over look on with zero fill and label",
          "borderOverColor='FF4C545E'",
          [](PB& b) {
              EXPECT_TRUE(b.IsOverLookOn());
              EXPECT_EQ(b.GetBorderColor(PB::eLookOver), 0xff4c545eu);
              // Turning the over look on through its border alone leaves its fill and label
              // colours at 0. They are not copied from the normal look here.
              EXPECT_EQ(b.GetFill(PB::eLookOver).colour1, 0u);
              EXPECT_EQ(b.GetLabelColor(PB::eLookOver), 0u);
          } },
        { "the over look takes the normal colours it is not given",
          "fillOverColor1='FF30363D' borderNormalColor='FF3B424B' labelNormalColor='FFE4E7EB'",
          [](PB& b) {
              EXPECT_EQ(b.GetBorderColor(PB::eLookOver), 0xff3b424bu);
              // The down look also takes the normal border colour when it is not given one.
              EXPECT_EQ(b.GetBorderColor(PB::eLookDown), 0xff3b424bu);
              EXPECT_EQ(b.GetLabelColor(PB::eLookOver), 0xffe4e7ebu);
              EXPECT_EQ(b.GetFill(PB::eLookOver).colour1, 0xff30363du);
          } },
        { "the rest of the element",
          "toolTip='Tip' positionX='1' positionY='2' width='96' height='24' toggleMode='1' buttonCornerSize='4'"
          " borderThickness='1' labelText='LIVE MODE' labelFont='fonts/TonmiraSans-Bold.stf' labelFontSize='12'"
          " useFocusRect='1' useAlpha='1' alphaEnabled='1' alphaDisabled='0.4'",
          [](PB& b) {
              EXPECT_EQ(b.getTooltip(), "Tip");
              EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(1, 2, 96, 24));
              EXPECT_TRUE(b.IsToggleMode());
              EXPECT_EQ(b.GetCornerSize(), 4.0f);
              EXPECT_EQ(b.GetBorderThickness(), 1.0f);
              EXPECT_EQ(b.GetLabelText(), "LIVE MODE");
              EXPECT_EQ(b.GetLabelFont().getTypefaceStyle(), "Bold");
              EXPECT_EQ(b.GetFontHeight(), 12.0f);
              EXPECT_TRUE(b.IsFocusRectEnabled());
              // alphaDisabled 0.4 takes effect once the button is disabled. The tolerance allows
              // for the stored alpha's limited precision.
              b.setEnabled(false);
              EXPECT_NEAR(b.getAlpha(), 0.4f, 0.005f);
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto element = widgetXml(juce::String("<Widget ") + c.attributes + "/>");
        std::unique_ptr<PB> button(CreatePaintedButton(&skin, element.get(), true));
        ASSERT_NE(button, nullptr);
        // Every case is built with true as the last argument and wants keyboard focus.
        EXPECT_TRUE(button->getWantsKeyboardFocus());
        c.check(*button);
    }

    std::unique_ptr<PB> button(CreatePaintedButton(&skin, widgetXml("<Widget toggleMode='1'/>").get(), false));
    // Disables the button and sets its toggle state in one call. Both effects are checked below.
    setEnabledZELPaintedButton(button.get(), false, PB::eToggleOn);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(button->GetToggleState(), PB::eToggleOn);
}

TEST(SkinWidgetFactoriesTest, LedsAndOverlaysTakeTheirSizeFromTheirImages)
{
    auto& skin = controlSkin();
    auto ledXml = widgetXml("<Widget imageOn='controls/led-on.png' imageOff='controls/led-off.png' positionX='300'"
                            " positionY='9' toolTip='Edited since it was sent'/>");
    std::unique_ptr<ZELLedComponent> led(CreateSkinLED(&skin, ledXml.get(), "editLed"));
    ASSERT_NE(led, nullptr);
    EXPECT_EQ(led->GetName(), "editLed");
    // The name argument is kept in the LED's own GetName, while the component name from getName
    // stays empty.
    EXPECT_EQ(led->getName(), "") << "the LED keeps the name to itself";
    // The 10 by 10 size comes from the LED images; the position comes from positionX and
    // positionY.
    EXPECT_EQ(led->getBounds(), juce::Rectangle<int>(300, 9, 10, 10));
    EXPECT_EQ(led->getTooltip(), "Edited since it was sent");

    auto imageXml = widgetXml("<Widget image='controls/badge.png' positionX='12' positionY='34'"
                              " font='fonts/TonmiraSans-Bold.stf' fontColor='FFF2B33D' fontSize='11'"
                              " textPositionX='0' textPositionY='0' textWidth='176' textHeight='20'"
                              " textJustify='36'/>");
    std::unique_ptr<ZELOverlay> badge(CreateOverlay(&skin, imageXml.get(), "bypassed"));
    ASSERT_NE(badge, nullptr);
    EXPECT_TRUE(badge->IsImageOverlay());
    EXPECT_EQ(badge->getName(), "bypassed");
    // The image overlay keeps positionX and positionY. The expected 176 by 20 size equals
    // textWidth and textHeight.
    EXPECT_EQ(badge->getBounds(), juce::Rectangle<int>(12, 34, 176, 20));
    EXPECT_EQ(badge->GetFont()->getTypefaceStyle(), "Bold");
    EXPECT_EQ(badge->GetFont()->getHeight(), 11.0f);

    auto colourXml = widgetXml("<Widget positionX='12' positionY='34' width='336' height='64' color='B2181B1F'/>");
    std::unique_ptr<ZELOverlay> scrim(CreateOverlay(&skin, colourXml.get(), "enableStateOverlay"));
    ASSERT_NE(scrim, nullptr);
    EXPECT_FALSE(scrim->IsImageOverlay());
    // Unlike the image overlay, the name argument is not applied to a colour overlay.
    EXPECT_EQ(scrim->getName(), "") << "a colour overlay has no name";
    EXPECT_EQ(scrim->getBounds(), juce::Rectangle<int>(0, 0, 336, 64)) << "and ignores the position";
    // The pixel at (5, 5) must equal the colour attribute exactly, alpha B2 included, so the whole
    // rectangle is filled with it.
    EXPECT_EQ(pixelOf(*scrim, 5, 5), juce::Colour(0xb2181b1fu));
}

TEST(SkinWidgetFactoriesTest, ReadoutsTakeTheirSizeFromTheBackgroundAndHearTheirListener)
{
    auto& skin = controlSkin();
    // Counts how many change callbacks reach the listener passed to the factory.
    struct Listener : juce::ChangeListener
    {
        void changeListenerCallback(juce::ChangeBroadcaster*) override { ++calls; }
        int calls = 0;
    } listener;

    auto element = widgetXml("<Widget background='controls/field-68x24.png' font='fonts/TonmiraSans.stf'"
                             " fontColor='FFE4E7EB' fontSize='13' textRect='6 0 56 24' positionX='244' positionY='0'"
                             " textJustify='34' toolTip='Level'/>");
    std::unique_ptr<VantorReadout> readout(CreateReadOut(&skin, element.get(), "level", &listener));
    ASSERT_NE(readout, nullptr);
    EXPECT_EQ(readout->getName(), "level");
    // The 68 by 24 size comes from the background image; the position comes from positionX and
    // positionY.
    EXPECT_EQ(readout->getBounds(), juce::Rectangle<int>(244, 0, 68, 24));
    juce::Rectangle<int> textRect;
    readout->GetTextRect(textRect);
    EXPECT_EQ(textRect, juce::Rectangle<int>(6, 0, 56, 24));
    EXPECT_EQ(readout->GetFont().getTypefaceName(), "Tonmira Sans");
    EXPECT_FLOAT_EQ(readout->GetMinHorizontalScaling(), 1.0f) << "no squeeze unless asked";
    EXPECT_EQ(readout->getTooltip(), "Level");
    readout->broadcastChangeCode(eParamFocused);
    // The count is read only after the pending messages run, which allows the code to be delivered
    // through the message queue.
    runPendingMessages();
    EXPECT_EQ(listener.calls, 1);

    auto squeezed = widgetXml("<Widget width='50' height='16' textRect='0 0 0 0' minHorzScaling='0.8'"
                              " overlay='controls/led-on.png' overlayBounds='2 2 10 10'/>");
    // With no background image, width and height give the size. The position defaults to 0, 0.
    std::unique_ptr<VantorReadout> plain(CreateReadOut(&skin, squeezed.get(), "r", nullptr));
    EXPECT_EQ(plain->getBounds(), juce::Rectangle<int>(0, 0, 50, 16));
    plain->GetTextRect(textRect);
    EXPECT_EQ(textRect, juce::Rectangle<int>(0, 0, 50, 16)) << "an empty text rectangle takes the readout's size";
    EXPECT_FLOAT_EQ(plain->GetMinHorizontalScaling(), 0.8f);
    // The overlay is placed at (2, 2), so readout pixel (7, 7) falls on overlay pixel (5, 5). This
    // holds because the 10 by 10 bounds match the LED image's own 10 by 10 size, so nothing is
    // scaled.
    EXPECT_EQ(pixelOf(*plain, 7, 7), skinImage("controls/led-on.png").getPixelAt(5, 5)) << "the overlay, drawn last";
}

// Every factory returns null when either the skin or the element is null.
TEST(SkinWidgetFactoriesTest, ANullElementOrSkinGivesNoControl)
{
    auto& skin = controlSkin();
    auto element = widgetXml("<Widget upImage='controls/help-up.png'/>");
    EXPECT_EQ(CreateZelDrawableButton(nullptr, element.get(), "b", nullptr, true), nullptr);
    EXPECT_EQ(CreateZelDrawableButton(&skin, nullptr, "b", nullptr, true), nullptr);
    EXPECT_EQ(CreateLabel(nullptr, element.get(), "l"), nullptr);
    EXPECT_EQ(CreateLabel(&skin, nullptr, "l"), nullptr);
    EXPECT_EQ(CreateToggleButton(nullptr, element.get(), false), nullptr);
    EXPECT_EQ(CreateToggleButton(&skin, nullptr, false), nullptr);
    EXPECT_EQ(CreateToggleButtonWithLabel(nullptr, element.get(), false), nullptr);
    EXPECT_EQ(CreateToggleButtonWithLabel(&skin, nullptr, false), nullptr);
    EXPECT_EQ(CreatePaintedButton(nullptr, element.get(), false), nullptr);
    EXPECT_EQ(CreatePaintedButton(&skin, nullptr, false), nullptr);
    EXPECT_EQ(CreateSkinLED(nullptr, element.get(), "l"), nullptr);
    EXPECT_EQ(CreateSkinLED(&skin, nullptr, "l"), nullptr);
    EXPECT_EQ(CreateOverlay(nullptr, element.get(), "o"), nullptr);
    EXPECT_EQ(CreateOverlay(&skin, nullptr, "o"), nullptr);
    EXPECT_EQ(CreateReadOut(nullptr, element.get(), "r", nullptr), nullptr);
    EXPECT_EQ(CreateReadOut(&skin, nullptr, "r", nullptr), nullptr);
}

TEST(SkinWidgetFactoriesTest, MissingImagesShowTheSkinsMissingImagePicture)
{
    auto element = widgetXml("<Widget imageOff='controls/no-such.png'/>");
    std::unique_ptr<ZELToggleButton> button(CreateToggleButton(&controlSkin(), element.get(), false));
    // An image path that does not resolve leaves the button sized to the skin's missing-image
    // picture.
    EXPECT_EQ(button->getBounds(), skinImage("missing_image_release.png").getBounds());
}
} // namespace
