#pragma once

// The widget factories: each turns one skin Widget element into one configured control. The
// caller reads its section as a table (SkinSection::read), hands the element of a row's values
// (SkinValues::element) to the factory for that kind of control, owns what comes back, adds it to
// its panel and, where the factory does not, connects its listeners. Every factory returns null, reading nothing, when the
// element or the skin is null; the caller skips that control. No factory adds the control to a
// parent or makes it visible.
//
// The attribute names below are the widget schema of the skin, read through the skin model
// (SkinModel.h). Absent values take the defaults noted; a missing image gives the skin's
// missing-image picture, a missing font the skin's missing-font typeface, a malformed number 0.

#include "SkinModel.h"
#include "ZELDrawableButton.h"
#include "ZELGraphComponent.h"
#include "ZELLabelComponent.h"
#include "ZELLedComponent.h"
#include "ZELOverlay.h"
#include "ZELPaintedButton.h"
#include "ZELToggleButton.h"
#include "TonmiraRotaryKnob.h"
#include "VantorReadout.h"

#include <functional>
#include <vector>

// An IR plot's description (the export panel's, the capture dialog's): the background image
// the attribute of the given name names (each panel names its own), positionX, positionY,
// drawableBounds, lineColor, lineThickness, centerYZero. Without a skin the background stays
// empty.
PLOT_ATTRIBUTES ReadPlotAttributes(const SkinValues& e, const char* backgroundAttribute);

// The plot a description gives: named, at its place, at unit scale.
ZELGraphComponent* CreatePlot(const PLOT_ATTRIBUTES& attributes, const juce::String& name);

// One rotary knob's layout, which the panels declare, ReadRotaryKnob fills from a Widget element
// and createRotaryKnob turns into a knob. Rectangles, images and strings start empty.
struct CONTROL_LAYOUT_KNOB
{
    bool valid = false;
    juce::Rectangle<int> control;          // (0, 0, controlWidth, controlHeight)
    juce::Image background;                // the face
    juce::Image knobTop;                   // the pointer, which rotates about its centre
    int knobPlacementX = 0, knobPlacementY = 0; // the face's place in the knob
    int knobTopOffsetX = 0, knobTopOffsetY = 0; // the pointer's place in the knob
    juce::Image fieldBackground;           // the readout's background
    juce::Rectangle<int> field;            // (fieldPositionX, fieldPositionY, 0, 0): the readout's place
    SkinTextStyle fieldText;               // the readout's text
    SkinTextStyle labelText;               // the caption
};

// An image button. Images upImage, overImage, downImage, disabledImage and their "On" forms
// (the up, over and down images also serve the on state, the down image the disabled one);
// toolTip; positionX, positionY; width, height (0: the up image's); a caption only with
// labelTextRect: labelTextJustify, labelFont, labelFontSize, labelFontColor, labelFontColorOver,
// labelFontColorDown. The listener is added when given; the right button presses it only with
// rightClickToo.
ZELDrawableButton* CreateZelDrawableButton(SkinManager* skin, const juce::XmlElement* element, const juce::String& name,
                                           juce::Button::Listener* listener, bool rightClickToo);

// A two-image LED: imageOn (shown while enabled), imageOff (while disabled), positionX,
// positionY, toolTip. The name is kept by the LED.
ZELLedComponent* CreateSkinLED(SkinManager* skin, const juce::XmlElement* element, const juce::String& name);

// An overlay. With image: the image at positionX, positionY and a text in font, fontColor,
// fontSize within textPositionX, textPositionY, textWidth, textHeight, textJustify. Without it:
// a plain rectangle of width x height in color, unnamed, at (0, 0) until its owner places it.
ZELOverlay* CreateOverlay(SkinManager* skin, const juce::XmlElement* element, const juce::String& name);

// A value readout: background, overlay and overlayBounds, font, fontColor, textRect, fontSize,
// width and height (0: the background's), positionX, positionY, textJustify, minHorzScaling
// (1.0), toolTip. The listener, when given, hears its change codes.
VantorReadout* CreateReadOut(SkinManager* skin, const juce::XmlElement* element, const juce::String& name,
                             juce::ChangeListener* listener);

// Fills the layout from the element: controlWidth, controlHeight, background, knobTop,
// knobPlacementX, knobPlacementY, knobTopOffsetX, knobTopOffsetY, fieldBackground,
// fieldPositionX, fieldPositionY, fieldFont, fieldFontColor, fieldFontSize, fieldTextJustify,
// fieldTextRect, labelFont, labelFontColor, labelFontSize, labelTextJustify, labelTextRect.
// Without a skin or an element the layout is only marked invalid.
void ReadRotaryKnob(SkinManager* skin, const juce::XmlElement* element, CONTROL_LAYOUT_KNOB& layout);

// A knob from a valid layout, with its caption and readout styled; null for an invalid layout
// or no skin.
TonmiraRotaryKnob* createRotaryKnob(SkinManager* skin, const CONTROL_LAYOUT_KNOB& layout, bool wantsKeyboardFocus);

// A text label: font, fontColor, fontSize, backgroundColor, positionX, positionY, width, height,
// textJustify, text, minHorzScale (0.7), the extended colours normalTextColor,
// selectedTextColor, mouseOverTextColor, normalBgColor, selectedBgColor, mouseOverBgColor,
// useAlpha (true), alpha (1.0).
ZELLabelComponent* CreateLabel(SkinManager* skin, const juce::XmlElement* element, const juce::String& name);

// A two-image on/off button at positionX, positionY with imageOn and imageOff; its size is the
// off image's.
ZELToggleButton* CreateToggleButton(SkinManager* skin, const juce::XmlElement* element, bool wantsKeyboardFocus);

// A two-image on/off button with a caption: ctrlBounds, positionBtnX, positionBtnY, imageOn,
// imageOff; a caption only with labelFont: labelFontColor, labelFontSize, labelTextRect,
// labelTextJustify, text; state colours labelFontColorOn (also the default of the next three),
// labelFontColorOff, labelFontColorOver, labelFontColorDown.
ZELToggleButton* CreateToggleButtonWithLabel(SkinManager* skin, const juce::XmlElement* element, bool wantsKeyboardFocus);

// A painted button: toolTip, positionX, positionY, width, height, toggleMode, buttonCornerSize,
// borderThickness, border, fill and label colours of the normal, over and down looks
// (border...Color, fill...Color1/2, label...Color, each over and down colour defaulting to the
// normal one; any over colour turns the over look on), fillNormalGradient, fillDownGradient,
// fillOverGradient, labelText, labelFont, labelFontSecondary, labelJustify (36), labelFontSize,
// useOpacity, opacityNormal, opacityDown, useAlpha, alphaEnabled, alphaDisabled, useFocusRect.
ZELPaintedButton* CreatePaintedButton(SkinManager* skin, const juce::XmlElement* element, bool wantsKeyboardFocus);

// Enables or disables the button, then sets its toggle state. The button must not be null.
void setEnabledZELPaintedButton(ZELPaintedButton* button, bool enabled, ZELPaintedButton::ToggleState state);
