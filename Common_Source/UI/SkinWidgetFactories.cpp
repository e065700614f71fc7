/*
 * Turns Widget elements of the skin document into concrete controls. Each Create function reads
 * the element's attributes through a SkinValues, builds the control with new and hands it back to
 * the caller without a parent; a null skin or element gives null. Knobs and plots take two steps:
 * a Read function fills a plain layout struct, and the matching create function builds from it, so
 * the layout can be read once and used again. Fonts are passed by address to locals, so each
 * control must copy what it needs before the factory returns.
 */
#include "SkinWidgetFactories.h"

#include "SkinModel.h"
#include "ZELControlSupport.h"

namespace
{
// An image of the entry the attribute names for a DrawableButton, or null when it names none.
std::unique_ptr<juce::Drawable> drawable(const SkinValues& e, const char* name)
{
    // A null result, rather than an empty drawable, is what lets the slot table below fall back
    // from one state's image to another's.
    if (!e.given(name))
        return nullptr;
    auto d = std::make_unique<juce::DrawableImage>();
    // A name that is given but has no entry in the package still yields a drawable, holding the
    // missing-image picture.
    d->setImage(e.image(name));
    return d;
}
} // namespace

PLOT_ATTRIBUTES ReadPlotAttributes(const SkinValues& e, const char* backgroundAttribute)
{
    PLOT_ATTRIBUTES out;
    // image rather than givenImage: an absent background still goes through the manager's lookup
    // and its missing-image fallback.
    out.background = e.image(backgroundAttribute);
    out.positionX = e.integer("positionX");
    out.positionY = e.integer("positionY");
    out.drawableBounds = e.rectangle("drawableBounds");
    out.lineColor = e.colour("lineColor").getARGB();
    out.lineThickness = e.decimal("lineThickness");
    out.centerYZero = e.flag("centerYZero");
    return out;
}

ZELGraphComponent* CreatePlot(const PLOT_ATTRIBUTES& a, const juce::String& name)
{
    auto* plot = new ZELGraphComponent(a.background, a.drawableBounds, a.lineColor, a.lineThickness, a.centerYZero);
    plot->setName(name);
    plot->setTopLeftPosition(a.positionX, a.positionY);
    plot->SetScalingFactor(1.0, false);
    return plot;
}

ZELDrawableButton* CreateZelDrawableButton(SkinManager* skin, const juce::XmlElement* element, const juce::String& name,
                                           juce::Button::Listener* listener, bool rightClickToo)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const SkinValues e(skin, *element);

    // Read apart from the drawables only to size the button; it is invalid when upImage is absent
    // or empty.
    const auto upImage = e.givenImage("upImage");
    auto up = drawable(e, "upImage");
    auto over = drawable(e, "overImage");
    auto down = drawable(e, "downImage");
    auto disabled = drawable(e, "disabledImage");
    auto upOn = drawable(e, "upImageOn");
    auto overOn = drawable(e, "overImageOn");
    auto downOn = drawable(e, "downImageOn");
    auto disabledOn = drawable(e, "disabledImageOn");

    // The off images stand in for the on ones, the down image for the disabled one.
    const juce::Drawable* slots[8] = { up.get(),
                                       over.get(),
                                       down.get(),
                                       disabled != nullptr ? disabled.get() : down.get(),
                                       upOn != nullptr ? upOn.get() : up.get(),
                                       overOn != nullptr ? overOn.get() : over.get(),
                                       downOn != nullptr ? downOn.get() : down.get(),
                                       disabledOn.get() };

    auto* button = new ZELDrawableButton(name, juce::DrawableButton::ImageStretched);
    // The up, over, down and other drawables are destroyed when this function returns, so
    // setImages must take copies of them, as juce::DrawableButton does.
    button->setImages(slots[0], slots[1], slots[2], slots[3], slots[4], slots[5], slots[6], slots[7]);
    if (e.given("toolTip"))
        button->setTooltip(e.text("toolTip"));

    // A width or height of 0, absent or written as 0, takes the up image's size instead: no width
    // and a 40x20 upImage give a width of 40; with no upImage as well, it stays 0.
    int width = e.integer("width"), height = e.integer("height");
    if (width == 0)
        width = upImage.isValid() ? upImage.getWidth() : 0;
    if (height == 0)
        height = upImage.isValid() ? upImage.getHeight() : 0;
    button->setBounds(e.integer("positionX"), e.integer("positionY"), width, height);

    if (listener != nullptr)
        button->addListener(listener);

    // The label is set only when labelTextRect is given; the over and down colours fall back to
    // labelFontColor, so a skin giving only "FFFFFFFF" gets white text in all three states.
    if (e.given("labelTextRect"))
    {
        const auto rect = e.rectangle("labelTextRect");
        const int justification = e.integer("labelTextJustify");
        const float size = e.decimal("labelFontSize");
        const auto font = e.font("labelFont", size);
        const auto normal = e.colour("labelFontColor").getARGB();
        button->SetLabelInfo(rect, justification, &font, normal, size);
        button->SetTextColours(normal, e.colour("labelFontColorOver", juce::Colour(normal)).getARGB(),
                               e.colour("labelFontColorDown", juce::Colour(normal)).getARGB());
    }
    button->SetMouseButtonButtonClick(true, rightClickToo);
    return button;
}

VantorReadout* CreateReadOut(SkinManager* skin, const juce::XmlElement* element, const juce::String& name,
                             juce::ChangeListener* listener)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const SkinValues e(skin, *element);

    // Both are invalid when not given, and the overlay is applied only when valid, so a readout
    // without one keeps its plain background.
    const auto background = e.givenImage("background");
    const auto overlay = e.givenImage("overlay");
    const auto overlayBounds = e.rectangle("overlayBounds");
    const float fontSize = e.decimal("fontSize");
    const auto font = e.font("font", fontSize);
    auto* readout = new VantorReadout(e.integer("positionX"), e.integer("positionY"), e.integer("width"),
                                      e.integer("height"), name, background, &font, fontSize, e.colour("fontColor").getARGB(),
                                      e.integer("textJustify"), e.rectangle("textRect"));
    if (listener != nullptr)
        readout->addChangeListener(listener);
    if (e.given("toolTip"))
        readout->setTooltip(e.text("toolTip"));
    if (overlay.isValid())
        readout->SetOverlayImage(overlay, overlayBounds);
    // When minHorzScaling is absent, 1.0 is used.
    readout->SetMinHorizontalScaling(e.decimal("minHorzScaling", 1.0));
    return readout;
}

void ReadRotaryKnob(SkinManager* skin, const juce::XmlElement* element, CONTROL_LAYOUT_KNOB& layout)
{
    // Cleared first, so a call with a null skin or element leaves the layout marked unusable for
    // createRotaryKnob.
    layout.valid = false;
    if (skin == nullptr || element == nullptr)
        return;
    const SkinValues e(skin, *element);

    // The control has its origin at 0,0 and only its size from the skin; the field below has only
    // a position and a zero size.
    layout.control = { 0, 0, e.integer("controlWidth"), e.integer("controlHeight") };
    layout.background = e.givenImage("background");
    layout.knobTop = e.givenImage("knobTop");
    layout.knobPlacementX = e.integer("knobPlacementX");
    layout.knobPlacementY = e.integer("knobPlacementY");
    layout.knobTopOffsetX = e.integer("knobTopOffsetX");
    layout.knobTopOffsetY = e.integer("knobTopOffsetY");
    layout.fieldBackground = e.givenImage("fieldBackground");
    layout.field = { e.integer("fieldPositionX"), e.integer("fieldPositionY"), 0, 0 };
    layout.fieldText = e.textStyle("field");
    layout.labelText = e.textStyle("label");
    layout.valid = true;
}

TonmiraRotaryKnob* createRotaryKnob(SkinManager* skin, const CONTROL_LAYOUT_KNOB& layout, bool wantsKeyboardFocus)
{
    // An invalid layout, one that ReadRotaryKnob never filled, gives null; kStyleOfEntry keeps
    // each font entry's own style.
    if (skin == nullptr || !layout.valid)
        return nullptr;
    auto* knob = new TonmiraRotaryKnob(layout.control, layout.background, layout.knobTop, layout.knobPlacementX,
                                       layout.knobPlacementY, layout.knobTopOffsetX, layout.knobTopOffsetY);
    const auto& caption = layout.labelText;
    const auto& readout = layout.fieldText;
    const auto captionFont = SkinManager::fontInStyle(skin, caption.font, caption.size, SkinManager::kStyleOfEntry);
    const auto readoutFont = SkinManager::fontInStyle(skin, readout.font, readout.size, SkinManager::kStyleOfEntry);
    knob->SetLabelInfo(caption.rect, caption.justify, &captionFont, caption.colour, caption.size);
    knob->SetReadoutInfo(layout.field, layout.fieldBackground, &readoutFont, readout.size, readout.colour,
                         readout.justify, readout.rect, 1.0f);
    knob->setWantsKeyboardFocus(wantsKeyboardFocus);
    return knob;
}

ZELLedComponent* CreateSkinLED(SkinManager* skin, const juce::XmlElement* element, const juce::String& name)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const SkinValues e(skin, *element);

    const auto on = e.givenImage("imageOn");
    const auto off = e.givenImage("imageOff");
    auto* led = new ZELLedComponent(e.integer("positionX"), e.integer("positionY"), name, on, off);
    if (e.given("toolTip"))
        led->setTooltip(e.text("toolTip"));
    return led;
}

ZELOverlay* CreateOverlay(SkinManager* skin, const juce::XmlElement* element, const juce::String& name)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const SkinValues e(skin, *element);

    // Without an image the overlay is a plain coloured area built from the colour, height and
    // width; with one, the font goes on as an entry name with the skin, for the overlay to resolve
    // itself.
    if (!e.given("image"))
        return new ZELOverlay(e.colour("color").getARGB(), e.integer("height"), e.integer("width"));
    return new ZELOverlay(skin, name, e.givenImage("image"), e.integer("positionX"), e.integer("positionY"),
                          e.text("font"), e.colour("fontColor").getARGB(), e.decimal("fontSize"), e.integer("textPositionX"),
                          e.integer("textPositionY"), e.integer("textWidth"), e.integer("textHeight"),
                          e.integer("textJustify"));
}

ZELLabelComponent* CreateLabel(SkinManager* skin, const juce::XmlElement* element, const juce::String& name)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const SkinValues e(skin, *element);

    // normalTextColor, when given, wins over fontColor for the label's text.
    const auto textColour = e.given("normalTextColor") ? e.colour("normalTextColor").getARGB() : e.colour("fontColor").getARGB();
    auto* label = new ZELLabelComponent(skin, e.integer("positionX"), e.integer("positionY"), e.integer("width"),
                                        e.integer("height"), name, {}, e.text("font"), e.decimal("fontSize"),
                                        textColour, e.integer("textJustify"));
    if (e.given("backgroundColor"))
        label->setColour(juce::Label::backgroundColourId, juce::Colour(e.colour("backgroundColor").getARGB()));
    label->setText(e.text("text"), juce::dontSendNotification);
    // The defaults are 0.7 for the minimum scale, true for useAlpha and 1.0 for alpha.
    label->setMinimumHorizontalScale(e.decimal("minHorzScale", 0.7));
    label->UseAlpha(e.flag("useAlpha", true));
    label->setAlpha(e.decimal("alpha", 1.0));

    const char* extended[] = { "normalTextColor", "selectedTextColor", "mouseOverTextColor",
                               "normalBgColor",   "selectedBgColor",   "mouseOverBgColor" };
    // Any one of the six colours turns on the extended set. With only normalTextColor="FFFFFFFF",
    // the normal background reads 0 (transparent black), the selected and mouse-over text fall
    // back to white, and their backgrounds to that transparent black.
    bool anyExtended = false;
    for (auto* attribute : extended)
        anyExtended = anyExtended || e.given(attribute);
    if (anyExtended)
    {
        const auto normalText = e.colour("normalTextColor").getARGB();
        const auto normalBackground = e.colour("normalBgColor").getARGB();
        label->SetExtendedColors(normalText, normalBackground, e.colour("selectedTextColor", juce::Colour(normalText)).getARGB(),
                                 e.colour("selectedBgColor", juce::Colour(normalBackground)).getARGB(),
                                 e.colour("mouseOverTextColor", juce::Colour(normalText)).getARGB(),
                                 e.colour("mouseOverBgColor", juce::Colour(normalBackground)).getARGB());
    }
    return label;
}

ZELToggleButton* CreateToggleButton(SkinManager* skin, const juce::XmlElement* element, bool wantsKeyboardFocus)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const SkinValues e(skin, *element);

    const int x = e.integer("positionX"), y = e.integer("positionY");
    const auto on = e.givenImage("imageOn");
    const auto off = e.givenImage("imageOff");
    // The control takes the off image's size at the position; with no imageOff the image is
    // invalid and the size is 0 by 0.
    auto control = off.getBounds().withPosition(x, y);
    auto* button = new ZELToggleButton(control, 0, 0, off, on);
    button->setWantsKeyboardFocus(wantsKeyboardFocus);
    return button;
}

ZELToggleButton* CreateToggleButtonWithLabel(SkinManager* skin, const juce::XmlElement* element, bool wantsKeyboardFocus)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const SkinValues e(skin, *element);

    // Here the control's bounds come from ctrlBounds, and positionBtnX/Y place the image within
    // it.
    auto control = e.rectangle("ctrlBounds");
    const int imageX = e.integer("positionBtnX"), imageY = e.integer("positionBtnY");
    const auto on = e.givenImage("imageOn");
    const auto off = e.givenImage("imageOff");
    auto* button = new ZELToggleButton(control, imageX, imageY, off, on);

    if (e.given("labelFont"))
    {
        const auto colourValue = e.colour("labelFontColor").getARGB();
        const float size = e.decimal("labelFontSize");
        const auto rect = e.rectangle("labelTextRect");
        const int justification = e.integer("labelTextJustify");
        const auto caption = e.text("text");
        const auto font = e.font("labelFont", size);
        button->SetLabelInfo(rect, justification, &font, colourValue, size, caption);
    }

    // labelFontColorOn is the base colour: the off, over and down colours each fall back to it,
    // and it is itself 0 when absent, though another of the four is given.
    if (e.given("labelFontColorOn") || e.given("labelFontColorOff") || e.given("labelFontColorOver")
        || e.given("labelFontColorDown"))
    {
        const auto onColour = e.colour("labelFontColorOn").getARGB();
        button->SetTextColours(e.colour("labelFontColorOff", juce::Colour(onColour)).getARGB(), e.colour("labelFontColorOver", juce::Colour(onColour)).getARGB(),
                               e.colour("labelFontColorDown", juce::Colour(onColour)).getARGB(), onColour);
    }
    button->setWantsKeyboardFocus(wantsKeyboardFocus);
    return button;
}

ZELPaintedButton* CreatePaintedButton(SkinManager* skin, const juce::XmlElement* element, bool wantsKeyboardFocus)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const SkinValues e(skin, *element);

    // Each over or down colour defaults to its normal colour when that is present; any over
    // colour present turns the over look on.
    struct Triple
    {
        uint32_t normal, over, down;
    };
    bool overLook = false;
    // Reads one normal, over, down colour set and notes whether its over colour is given. With
    // fillNormalColor1="FF202020" and no fillDownColor1, the down fill is FF202020 too; any of the
    // four over names given turns overLook on.
    auto triple = [&](const char* normalName, const char* overName, const char* downName) {
        const auto normal = e.colour(normalName).getARGB();
        overLook = overLook || e.given(overName);
        return Triple { normal, e.colour(overName, juce::Colour(normal)).getARGB(), e.colour(downName, juce::Colour(normal)).getARGB() };
    };

    const auto toolTip = e.text("toolTip");
    const int x = e.integer("positionX"), y = e.integer("positionY");
    const int width = e.integer("width"), height = e.integer("height");
    const bool toggleMode = e.flag("toggleMode", false);
    const float cornerSize = e.decimal("buttonCornerSize");
    const float borderThickness = e.decimal("borderThickness");
    const auto border = triple("borderNormalColor", "borderOverColor", "borderDownColor");
    const bool normalGradient = e.flag("fillNormalGradient", false);
    const bool downGradient = e.flag("fillDownGradient", false);
    const bool overGradient = e.flag("fillOverGradient", false);
    const auto fill1 = triple("fillNormalColor1", "fillOverColor1", "fillDownColor1");
    const auto fill2 = triple("fillNormalColor2", "fillOverColor2", "fillDownColor2");
    const auto label = triple("labelNormalColor", "labelOverColor", "labelDownColor");
    const auto labelText = e.text("labelText");
    const float fontSize = e.decimal("labelFontSize");
    // Without labelFont, or without labelFontSecondary, the framework's default font at the label
    // size is used.
    const auto primary = e.given("labelFont") ? e.font("labelFont", fontSize) : juce::Font(fontSize);
    const auto secondary = e.given("labelFontSecondary") ? e.font("labelFontSecondary", fontSize)
                                                            : juce::Font(fontSize);
    // labelJustify is taken as a raw juce::Justification flag value; when absent the label is
    // centred.
    const int justification = e.given("labelJustify") ? e.text("labelJustify").getIntValue()
                                                         : int(juce::Justification::centred);
    const bool useOpacity = e.flag("useOpacity", false);
    const float opacityNormal = e.decimal("opacityNormal"), opacityDown = e.decimal("opacityDown");
    const bool useAlpha = e.flag("useAlpha", false);
    const float alphaEnabled = e.decimal("alphaEnabled"), alphaDisabled = e.decimal("alphaDisabled");
    const bool focusRect = e.flag("useFocusRect", false);

    // The order matters: the plain-fill setters switch off gradients that the gradient setters
    // switch on again.
    auto* button = new ZELPaintedButton(x, y, width, height);
    button->SetToggleMode(toggleMode);
    button->SetOpacity(useOpacity, opacityNormal, opacityDown);
    button->SetAlpha(useAlpha, alphaEnabled, alphaDisabled);
    button->SetCornerSize(cornerSize);
    button->SetBorderThickness(borderThickness);
    // Only the normal and down colours go here; the over colours reach the button through
    // SetOverColors, and the second fill colours only through the gradients.
    button->SetBorderColors(border.normal, border.down);
    button->SetFillColors(fill1.normal, fill1.down);
    button->SetLabelColors(label.normal, label.down);
    button->SetLabelFont(&primary, fontSize, justification);
    button->SetLabelFontPrimary(&primary);
    button->SetLabelFontSecondary(&secondary);
    button->SetLabelText(labelText);
    if (overLook)
        button->SetOverColors(border.over, fill1.over, label.over);
    if (normalGradient)
        button->SetNormalGradient(fill1.normal, fill2.normal);
    if (downGradient)
        button->SetDownGradient(fill1.down, fill2.down);
    if (overGradient)
        button->SetOverGradient(fill1.over, fill2.over);
    button->EnableFocusRect(focusRect);
    if (toolTip.isNotEmpty())
        button->setTooltip(toolTip);
    button->setWantsKeyboardFocus(wantsKeyboardFocus);
    return button;
}

void setEnabledZELPaintedButton(ZELPaintedButton* button, bool enabled, ZELPaintedButton::ToggleState state)
{
    // Asserts in debug builds; in release a null button is ignored.
    jassert(button != nullptr);
    if (button == nullptr)
        return;
    button->setEnabled(enabled);
    button->SetToggleState(state);
}
