#include "SkinWidgetFactories.h"

#include "SkinManager.h"
#include "ZELControlSupport.h"

namespace
{
// An attribute is present when its value is not empty.
bool present(const juce::XmlElement& e, const char* name) { return e.getStringAttribute(name).isNotEmpty(); }

juce::String text(const juce::XmlElement& e, const char* name) { return e.getStringAttribute(name); }

int integer(const juce::XmlElement& e, const char* name, int absent = 0) { return e.getIntAttribute(name, absent); }

float decimal(const juce::XmlElement& e, const char* name, double absent = 0.0)
{
    return static_cast<float>(e.getDoubleAttribute(name, absent));
}

bool boolean(const juce::XmlElement& e, const char* name, bool absent) { return e.getBoolAttribute(name, absent); }

uint32_t colour(const juce::XmlElement& e, const char* name) { return SkinColour(e, name).getARGB(); }

uint32_t colourOr(const juce::XmlElement& e, const char* name, uint32_t fallback)
{
    return SkinColour(e, name, juce::Colour(fallback)).getARGB();
}

juce::Rectangle<int> rectangle(const juce::XmlElement& e, const char* name)
{
    return juce::Rectangle<int>::fromString(e.getStringAttribute(name));
}

// The skin's image of the entry the attribute names (with the missing-image fallback), or an
// invalid image when the attribute is absent.
juce::Image image(const SkinManager& skin, const juce::XmlElement& e, const char* name)
{
    if (!present(e, name))
        return {};
    return skin.getImageFromHashcodeAndTest(text(e, name).hashCode64());
}

std::unique_ptr<juce::Drawable> drawable(const SkinManager& skin, const juce::XmlElement& e, const char* name)
{
    if (!present(e, name))
        return nullptr;
    auto d = std::make_unique<juce::DrawableImage>();
    d->setImage(image(skin, e, name));
    return d;
}

// The skin font of the entry the attribute names, looked up even when the attribute is absent
// (the missing-font typeface then).
juce::Font skinFont(const SkinManager& skin, const juce::XmlElement& e, const char* name, float height)
{
    return SkinManager::fontInStyle(&skin, text(e, name), height, SkinManager::kStyleOfEntry);
}
} // namespace

void ReadSkinWidgets(juce::XmlElement& section, const std::vector<SkinWidgetRow>& rows)
{
    for (auto* widget : section.getChildWithTagNameIterator("Widget"))
    {
        const auto name = widget->getStringAttribute("name");
        for (const auto& row : rows)
            if (row.name == name)
            {
                row.build(*widget);
                break;
            }
    }
}

juce::Colour SkinColour(const juce::XmlElement& element, const char* name)
{
    return juce::Colour(static_cast<juce::uint32>(element.getStringAttribute(name).getHexValue64()));
}

juce::Colour SkinColour(const juce::XmlElement& element, const char* name, juce::Colour fallback)
{
    return present(element, name) ? SkinColour(element, name) : fallback;
}

PLOT_ATTRIBUTES ReadPlotAttributes(SkinManager* skin, const juce::XmlElement& e, const char* backgroundAttribute)
{
    PLOT_ATTRIBUTES out;
    if (skin != nullptr)
        out.background = skin->getImageFromHashcodeAndTest(e.getStringAttribute(backgroundAttribute).hashCode64());
    out.positionX = e.getIntAttribute("positionX", 0);
    out.positionY = e.getIntAttribute("positionY", 0);
    out.drawableBounds = juce::Rectangle<int>::fromString(e.getStringAttribute("drawableBounds"));
    out.lineColor = SkinColour(e, "lineColor").getARGB();
    out.lineThickness = (float) e.getDoubleAttribute("lineThickness", 0.0);
    out.centerYZero = e.getBoolAttribute("centerYZero", false);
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

ZELDrawableButton* CreateZelDrawableButton(SkinManager* skin, juce::XmlElement* element, const juce::String& name,
                                           juce::Button::Listener* listener, bool rightClickToo)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const auto& e = *element;

    const auto upImage = image(*skin, e, "upImage");
    auto up = drawable(*skin, e, "upImage");
    auto over = drawable(*skin, e, "overImage");
    auto down = drawable(*skin, e, "downImage");
    auto disabled = drawable(*skin, e, "disabledImage");
    auto upOn = drawable(*skin, e, "upImageOn");
    auto overOn = drawable(*skin, e, "overImageOn");
    auto downOn = drawable(*skin, e, "downImageOn");
    auto disabledOn = drawable(*skin, e, "disabledImageOn");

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
    button->setImages(slots[0], slots[1], slots[2], slots[3], slots[4], slots[5], slots[6], slots[7]);
    if (present(e, "toolTip"))
        button->setTooltip(text(e, "toolTip"));

    int width = integer(e, "width"), height = integer(e, "height");
    if (width == 0)
        width = upImage.isValid() ? upImage.getWidth() : 0;
    if (height == 0)
        height = upImage.isValid() ? upImage.getHeight() : 0;
    button->setBounds(integer(e, "positionX"), integer(e, "positionY"), width, height);

    if (listener != nullptr)
        button->addListener(listener);

    if (present(e, "labelTextRect"))
    {
        const auto rect = rectangle(e, "labelTextRect");
        const int justification = integer(e, "labelTextJustify");
        const float size = decimal(e, "labelFontSize");
        const auto font = skinFont(*skin, e, "labelFont", size);
        const auto normal = colour(e, "labelFontColor");
        button->SetLabelInfo(rect, justification, &font, normal, size);
        button->SetTextColours(normal, colourOr(e, "labelFontColorOver", normal),
                               colourOr(e, "labelFontColorDown", normal));
    }
    button->SetMouseButtonButtonClick(true, rightClickToo);
    return button;
}

VantorReadout* CreateReadOut(SkinManager* skin, juce::XmlElement* element, const juce::String& name,
                             juce::ChangeListener* listener)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const auto& e = *element;

    const auto background = image(*skin, e, "background");
    const auto overlay = image(*skin, e, "overlay");
    const auto overlayBounds = rectangle(e, "overlayBounds");
    const float fontSize = decimal(e, "fontSize");
    const auto font = skinFont(*skin, e, "font", fontSize);
    auto* readout = new VantorReadout(integer(e, "positionX"), integer(e, "positionY"), integer(e, "width"),
                                      integer(e, "height"), name, background, &font, fontSize, colour(e, "fontColor"),
                                      integer(e, "textJustify"), rectangle(e, "textRect"));
    if (listener != nullptr)
        readout->addChangeListener(listener);
    if (present(e, "toolTip"))
        readout->setTooltip(text(e, "toolTip"));
    if (overlay.isValid())
        readout->SetOverlayImage(overlay, overlayBounds);
    readout->SetMinHorizontalScaling(decimal(e, "minHorzScaling", 1.0));
    return readout;
}

void ReadRotaryKnob(SkinManager* skin, juce::XmlElement* element, CONTROL_LAYOUT_KNOB& layout)
{
    layout.valid = false;
    if (skin == nullptr || element == nullptr)
        return;
    const auto& e = *element;

    layout.control = { 0, 0, integer(e, "controlWidth"), integer(e, "controlHeight") };
    layout.background = image(*skin, e, "background");
    layout.knobTop = image(*skin, e, "knobTop");
    layout.knobPlacementX = integer(e, "knobPlacementX");
    layout.knobPlacementY = integer(e, "knobPlacementY");
    layout.knobTopOffsetX = integer(e, "knobTopOffsetX");
    layout.knobTopOffsetY = integer(e, "knobTopOffsetY");
    layout.fieldBackground = image(*skin, e, "fieldBackground");
    layout.field = { integer(e, "fieldPositionX"), integer(e, "fieldPositionY"), 0, 0 };
    layout.fieldFont = text(e, "fieldFont");
    layout.fieldFontColor = colour(e, "fieldFontColor");
    layout.fieldFontSize = decimal(e, "fieldFontSize");
    layout.fieldTextJustify = integer(e, "fieldTextJustify");
    layout.fieldTextRect = rectangle(e, "fieldTextRect");
    layout.labelFont = text(e, "labelFont");
    layout.labelFontColor = colour(e, "labelFontColor");
    layout.labelFontSize = decimal(e, "labelFontSize");
    layout.labelTextJustify = integer(e, "labelTextJustify");
    layout.labelTextRect = rectangle(e, "labelTextRect");
    layout.valid = true;
}

TonmiraRotaryKnob* createRotaryKnob(SkinManager* skin, const CONTROL_LAYOUT_KNOB& layout, bool wantsKeyboardFocus)
{
    if (skin == nullptr || !layout.valid)
        return nullptr;
    auto* knob = new TonmiraRotaryKnob(layout.control, layout.background, layout.knobTop, layout.knobPlacementX,
                                       layout.knobPlacementY, layout.knobTopOffsetX, layout.knobTopOffsetY);
    const auto captionFont = SkinManager::fontInStyle(skin, layout.labelFont, layout.labelFontSize, SkinManager::kStyleOfEntry);
    const auto readoutFont = SkinManager::fontInStyle(skin, layout.fieldFont, layout.fieldFontSize, SkinManager::kStyleOfEntry);
    knob->SetLabelInfo(layout.labelTextRect, layout.labelTextJustify, &captionFont, layout.labelFontColor,
                       layout.labelFontSize);
    knob->SetReadoutInfo(layout.field, layout.fieldBackground, &readoutFont, layout.fieldFontSize,
                         layout.fieldFontColor, layout.fieldTextJustify, layout.fieldTextRect, 1.0f);
    knob->setWantsKeyboardFocus(wantsKeyboardFocus);
    return knob;
}

ZELLedComponent* CreateSkinLED(SkinManager* skin, juce::XmlElement* element, const juce::String& name)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const auto& e = *element;

    const auto on = image(*skin, e, "imageOn");
    const auto off = image(*skin, e, "imageOff");
    auto* led = new ZELLedComponent(integer(e, "positionX"), integer(e, "positionY"), name, on, off);
    if (present(e, "toolTip"))
        led->setTooltip(text(e, "toolTip"));
    return led;
}

ZELOverlay* CreateOverlay(SkinManager* skin, juce::XmlElement* element, const juce::String& name)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const auto& e = *element;

    if (!present(e, "image"))
        return new ZELOverlay(colour(e, "color"), integer(e, "height"), integer(e, "width"));
    return new ZELOverlay(skin, name, image(*skin, e, "image"), integer(e, "positionX"), integer(e, "positionY"),
                          text(e, "font"), colour(e, "fontColor"), decimal(e, "fontSize"), integer(e, "textPositionX"),
                          integer(e, "textPositionY"), integer(e, "textWidth"), integer(e, "textHeight"),
                          integer(e, "textJustify"));
}

ZELLabelComponent* CreateLabel(SkinManager* skin, juce::XmlElement* element, const juce::String& name)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const auto& e = *element;

    const auto textColour = present(e, "normalTextColor") ? colour(e, "normalTextColor") : colour(e, "fontColor");
    auto* label = new ZELLabelComponent(skin, integer(e, "positionX"), integer(e, "positionY"), integer(e, "width"),
                                        integer(e, "height"), name, {}, text(e, "font"), decimal(e, "fontSize"),
                                        textColour, integer(e, "textJustify"));
    if (present(e, "backgroundColor"))
        label->setColour(juce::Label::backgroundColourId, juce::Colour(colour(e, "backgroundColor")));
    label->setText(text(e, "text"), juce::dontSendNotification);
    label->setMinimumHorizontalScale(decimal(e, "minHorzScale", 0.7));
    label->UseAlpha(boolean(e, "useAlpha", true));
    label->setAlpha(decimal(e, "alpha", 1.0));

    const char* extended[] = { "normalTextColor", "selectedTextColor", "mouseOverTextColor",
                               "normalBgColor",   "selectedBgColor",   "mouseOverBgColor" };
    bool anyExtended = false;
    for (auto* attribute : extended)
        anyExtended = anyExtended || present(e, attribute);
    if (anyExtended)
    {
        const auto normalText = colour(e, "normalTextColor");
        const auto normalBackground = colour(e, "normalBgColor");
        label->SetExtendedColors(normalText, normalBackground, colourOr(e, "selectedTextColor", normalText),
                                 colourOr(e, "selectedBgColor", normalBackground),
                                 colourOr(e, "mouseOverTextColor", normalText),
                                 colourOr(e, "mouseOverBgColor", normalBackground));
    }
    return label;
}

ZELToggleButton* CreateToggleButton(SkinManager* skin, juce::XmlElement* element, bool wantsKeyboardFocus)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const auto& e = *element;

    const int x = integer(e, "positionX"), y = integer(e, "positionY");
    const auto on = image(*skin, e, "imageOn");
    const auto off = image(*skin, e, "imageOff");
    auto control = off.getBounds().withPosition(x, y);
    auto* button = new ZELToggleButton(control, 0, 0, off, on);
    button->setWantsKeyboardFocus(wantsKeyboardFocus);
    return button;
}

ZELToggleButton* CreateToggleButtonWithLabel(SkinManager* skin, juce::XmlElement* element, bool wantsKeyboardFocus)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const auto& e = *element;

    auto control = rectangle(e, "ctrlBounds");
    const int imageX = integer(e, "positionBtnX"), imageY = integer(e, "positionBtnY");
    const auto on = image(*skin, e, "imageOn");
    const auto off = image(*skin, e, "imageOff");
    auto* button = new ZELToggleButton(control, imageX, imageY, off, on);

    if (present(e, "labelFont"))
    {
        const auto colourValue = colour(e, "labelFontColor");
        const float size = decimal(e, "labelFontSize");
        const auto rect = rectangle(e, "labelTextRect");
        const int justification = integer(e, "labelTextJustify");
        const auto caption = text(e, "text");
        const auto font = skinFont(*skin, e, "labelFont", size);
        button->SetLabelInfo(rect, justification, &font, colourValue, size, caption);
    }

    if (present(e, "labelFontColorOn") || present(e, "labelFontColorOff") || present(e, "labelFontColorOver")
        || present(e, "labelFontColorDown"))
    {
        const auto onColour = colour(e, "labelFontColorOn");
        button->SetTextColours(colourOr(e, "labelFontColorOff", onColour), colourOr(e, "labelFontColorOver", onColour),
                               colourOr(e, "labelFontColorDown", onColour), onColour);
    }
    button->setWantsKeyboardFocus(wantsKeyboardFocus);
    return button;
}

ZELPaintedButton* CreatePaintedButton(SkinManager* skin, juce::XmlElement* element, bool wantsKeyboardFocus)
{
    if (skin == nullptr || element == nullptr)
        return nullptr;
    const auto& e = *element;

    // Each over or down colour defaults to its normal colour when that is present; any over
    // colour present turns the over look on.
    struct Triple
    {
        uint32_t normal, over, down;
    };
    bool overLook = false;
    auto triple = [&](const char* normalName, const char* overName, const char* downName) {
        const auto normal = colour(e, normalName);
        overLook = overLook || present(e, overName);
        return Triple { normal, colourOr(e, overName, normal), colourOr(e, downName, normal) };
    };

    const auto toolTip = text(e, "toolTip");
    const int x = integer(e, "positionX"), y = integer(e, "positionY");
    const int width = integer(e, "width"), height = integer(e, "height");
    const bool toggleMode = boolean(e, "toggleMode", false);
    const float cornerSize = decimal(e, "buttonCornerSize");
    const float borderThickness = decimal(e, "borderThickness");
    const auto border = triple("borderNormalColor", "borderOverColor", "borderDownColor");
    const bool normalGradient = boolean(e, "fillNormalGradient", false);
    const bool downGradient = boolean(e, "fillDownGradient", false);
    const bool overGradient = boolean(e, "fillOverGradient", false);
    const auto fill1 = triple("fillNormalColor1", "fillOverColor1", "fillDownColor1");
    const auto fill2 = triple("fillNormalColor2", "fillOverColor2", "fillDownColor2");
    const auto label = triple("labelNormalColor", "labelOverColor", "labelDownColor");
    const auto labelText = text(e, "labelText");
    const float fontSize = decimal(e, "labelFontSize");
    const auto primary = present(e, "labelFont") ? skinFont(*skin, e, "labelFont", fontSize) : juce::Font(fontSize);
    const auto secondary = present(e, "labelFontSecondary") ? skinFont(*skin, e, "labelFontSecondary", fontSize)
                                                            : juce::Font(fontSize);
    const int justification = present(e, "labelJustify") ? text(e, "labelJustify").getIntValue()
                                                         : int(juce::Justification::centred);
    const bool useOpacity = boolean(e, "useOpacity", false);
    const float opacityNormal = decimal(e, "opacityNormal"), opacityDown = decimal(e, "opacityDown");
    const bool useAlpha = boolean(e, "useAlpha", false);
    const float alphaEnabled = decimal(e, "alphaEnabled"), alphaDisabled = decimal(e, "alphaDisabled");
    const bool focusRect = boolean(e, "useFocusRect", false);

    // The order matters: the plain-fill setters switch off gradients that the gradient setters
    // switch on again.
    auto* button = new ZELPaintedButton(x, y, width, height);
    button->SetToggleMode(toggleMode);
    button->SetOpacity(useOpacity, opacityNormal, opacityDown);
    button->SetAlpha(useAlpha, alphaEnabled, alphaDisabled);
    button->SetCornerSize(cornerSize);
    button->SetBorderThickness(borderThickness);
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
    jassert(button != nullptr);
    if (button == nullptr)
        return;
    button->setEnabled(enabled);
    button->SetToggleState(state);
}
