/*
 * Builds the attribute lists that the lint checks Widget elements against, one function per kind
 * of widget. Each call returns a fresh vector by value, so a section can append its own attributes
 * with operator+ without touching another section's list. Every Font entry names, through its
 * third field, the attribute on the same element that holds its height; the lint reads the height
 * from there. The functions share no state and can be called in any order.
 */
#include "WidgetSchemas.h"

namespace skingen
{
// Eight images: the four faces (up, over, down, disabled) for the off state, then the same four
// with the suffix "On" for the on state. The label font takes its height from labelFontSize, and
// its text colour changes only for over and down.
std::vector<Attr> drawableButtonAttributes()
{
    return {
        { "upImage", AttrKind::Image },
        { "overImage", AttrKind::Image },
        { "downImage", AttrKind::Image },
        { "disabledImage", AttrKind::Image },
        { "upImageOn", AttrKind::Image },
        { "overImageOn", AttrKind::Image },
        { "downImageOn", AttrKind::Image },
        { "disabledImageOn", AttrKind::Image },
        { "toolTip", AttrKind::Text },
        { "positionX", AttrKind::Integer },
        { "positionY", AttrKind::Integer },
        { "width", AttrKind::Integer },
        { "height", AttrKind::Integer },
        { "labelTextRect", AttrKind::Rectangle },
        { "labelTextJustify", AttrKind::Justification },
        { "labelFont", AttrKind::Font, "labelFontSize" },
        { "labelFontSize", AttrKind::Size },
        { "labelFontColor", AttrKind::Colour },
        { "labelFontColorOver", AttrKind::Colour },
        { "labelFontColorDown", AttrKind::Colour },
    };
}

// Each of the three states (normal, over, down) has its own border colour, two fill colours and a
// gradient flag, and a label colour. labelFont and labelFontSecondary both name labelFontSize, so
// both typefaces are painted at the same height. Opacity and alpha are Decimal, so a value such as
// 0.5 passes where an Integer attribute would not.
std::vector<Attr> paintedButtonAttributes()
{
    return {
        { "toolTip", AttrKind::Text },
        { "positionX", AttrKind::Integer },
        { "positionY", AttrKind::Integer },
        { "width", AttrKind::Integer },
        { "height", AttrKind::Integer },
        { "toggleMode", AttrKind::Boolean },
        { "buttonCornerSize", AttrKind::Size },
        { "borderThickness", AttrKind::Size },
        { "borderNormalColor", AttrKind::Colour },
        { "borderOverColor", AttrKind::Colour },
        { "borderDownColor", AttrKind::Colour },
        { "fillNormalGradient", AttrKind::Boolean },
        { "fillDownGradient", AttrKind::Boolean },
        { "fillOverGradient", AttrKind::Boolean },
        { "fillNormalColor1", AttrKind::Colour },
        { "fillOverColor1", AttrKind::Colour },
        { "fillDownColor1", AttrKind::Colour },
        { "fillNormalColor2", AttrKind::Colour },
        { "fillOverColor2", AttrKind::Colour },
        { "fillDownColor2", AttrKind::Colour },
        { "labelNormalColor", AttrKind::Colour },
        { "labelOverColor", AttrKind::Colour },
        { "labelDownColor", AttrKind::Colour },
        { "labelText", AttrKind::Text },
        { "labelFont", AttrKind::Font, "labelFontSize" },
        { "labelFontSecondary", AttrKind::Font, "labelFontSize" },
        { "labelJustify", AttrKind::Justification },
        { "labelFontSize", AttrKind::Size },
        { "useOpacity", AttrKind::Boolean },
        { "opacityNormal", AttrKind::Decimal },
        { "opacityDown", AttrKind::Decimal },
        { "useAlpha", AttrKind::Boolean },
        { "alphaEnabled", AttrKind::Decimal },
        { "alphaDisabled", AttrKind::Decimal },
        { "useFocusRect", AttrKind::Boolean },
    };
}

// A single font with its height in fontSize. Apart from the plain fontColor and backgroundColor,
// there are separate text and background colours for the normal, selected and mouse-over states,
// and an alpha value used together with useAlpha.
std::vector<Attr> labelAttributes()
{
    return {
        { "font", AttrKind::Font, "fontSize" },
        { "fontColor", AttrKind::Colour },
        { "fontSize", AttrKind::Size },
        { "backgroundColor", AttrKind::Colour },
        { "positionX", AttrKind::Integer },
        { "positionY", AttrKind::Integer },
        { "width", AttrKind::Integer },
        { "height", AttrKind::Integer },
        { "textJustify", AttrKind::Justification },
        { "text", AttrKind::Text },
        { "minHorzScale", AttrKind::Decimal },
        { "normalTextColor", AttrKind::Colour },
        { "selectedTextColor", AttrKind::Colour },
        { "mouseOverTextColor", AttrKind::Colour },
        { "normalBgColor", AttrKind::Colour },
        { "selectedBgColor", AttrKind::Colour },
        { "mouseOverBgColor", AttrKind::Colour },
        { "useAlpha", AttrKind::Boolean },
        { "alpha", AttrKind::Decimal },
    };
}

// Only the two images and a position; there is no width or height attribute.
std::vector<Attr> ledAttributes()
{
    return {
        { "imageOn", AttrKind::Image },
        { "imageOff", AttrKind::Image },
        { "positionX", AttrKind::Integer },
        { "positionY", AttrKind::Integer },
        { "toolTip", AttrKind::Text },
    };
}

// The text area is given as four separate Integer attributes (textPositionX, textPositionY,
// textWidth, textHeight) rather than as one Rectangle, so each is checked as a plain number.
std::vector<Attr> overlayAttributes()
{
    return {
        { "image", AttrKind::Image },
        { "positionX", AttrKind::Integer },
        { "positionY", AttrKind::Integer },
        { "font", AttrKind::Font, "fontSize" },
        { "fontColor", AttrKind::Colour },
        { "fontSize", AttrKind::Size },
        { "textPositionX", AttrKind::Integer },
        { "textPositionY", AttrKind::Integer },
        { "textWidth", AttrKind::Integer },
        { "textHeight", AttrKind::Integer },
        { "textJustify", AttrKind::Justification },
        { "width", AttrKind::Integer },
        { "height", AttrKind::Integer },
        { "color", AttrKind::Colour },
    };
}

// The smallest button list: a place and an on and an off image, with no label and no tooltip.
std::vector<Attr> toggleButtonAttributes()
{
    return {
        { "positionX", AttrKind::Integer },
        { "positionY", AttrKind::Integer },
        { "imageOn", AttrKind::Image },
        { "imageOff", AttrKind::Image },
    };
}

// The whole control's area is one Rectangle (ctrlBounds), while the button inside it is placed by
// two Integers, positionBtnX and positionBtnY. There are label colours for on, off, over and down
// as well as the base labelFontColor.
std::vector<Attr> toggleButtonWithLabelAttributes()
{
    return {
        { "ctrlBounds", AttrKind::Rectangle },
        { "positionBtnX", AttrKind::Integer },
        { "positionBtnY", AttrKind::Integer },
        { "imageOn", AttrKind::Image },
        { "imageOff", AttrKind::Image },
        { "labelFont", AttrKind::Font, "labelFontSize" },
        { "labelFontColor", AttrKind::Colour },
        { "labelFontSize", AttrKind::Size },
        { "labelTextRect", AttrKind::Rectangle },
        { "labelTextJustify", AttrKind::Justification },
        { "text", AttrKind::Text },
        { "labelFontColorOn", AttrKind::Colour },
        { "labelFontColorOff", AttrKind::Colour },
        { "labelFontColorOver", AttrKind::Colour },
        { "labelFontColorDown", AttrKind::Colour },
    };
}

// The text area, textRect, and the overlay's area, overlayBounds, are Rectangles, that is four
// values: x, y, width and height.
std::vector<Attr> readOutAttributes()
{
    return {
        { "background", AttrKind::Image },
        { "overlay", AttrKind::Image },
        { "overlayBounds", AttrKind::Rectangle },
        { "font", AttrKind::Font, "fontSize" },
        { "fontColor", AttrKind::Colour },
        { "textRect", AttrKind::Rectangle },
        { "fontSize", AttrKind::Size },
        { "width", AttrKind::Integer },
        { "height", AttrKind::Integer },
        { "positionX", AttrKind::Integer },
        { "positionY", AttrKind::Integer },
        { "textJustify", AttrKind::Justification },
        { "minHorzScaling", AttrKind::Decimal },
        { "toolTip", AttrKind::Text },
    };
}

// The knob uses two fonts with separate heights: fieldFont is measured by fieldFontSize and
// labelFont by labelFontSize. So, for example, a field at 12 pixels and a label at 10 are each
// checked against their own Size attribute.
std::vector<Attr> rotaryKnobAttributes()
{
    return {
        { "controlWidth", AttrKind::Integer },
        { "controlHeight", AttrKind::Integer },
        { "background", AttrKind::Image },
        { "knobTop", AttrKind::Image },
        { "knobPlacementX", AttrKind::Integer },
        { "knobPlacementY", AttrKind::Integer },
        { "knobTopOffsetX", AttrKind::Integer },
        { "knobTopOffsetY", AttrKind::Integer },
        { "fieldBackground", AttrKind::Image },
        { "fieldPositionX", AttrKind::Integer },
        { "fieldPositionY", AttrKind::Integer },
        { "fieldFont", AttrKind::Font, "fieldFontSize" },
        { "fieldFontColor", AttrKind::Colour },
        { "fieldFontSize", AttrKind::Size },
        { "fieldTextJustify", AttrKind::Justification },
        { "fieldTextRect", AttrKind::Rectangle },
        { "labelFont", AttrKind::Font, "labelFontSize" },
        { "labelFontColor", AttrKind::Colour },
        { "labelFontSize", AttrKind::Size },
        { "labelTextJustify", AttrKind::Justification },
        { "labelTextRect", AttrKind::Rectangle },
    };
}

// An image is given by its package entry name in icon, and placed by two Integers.
std::vector<Attr> imageAttributes()
{
    return { { "icon", AttrKind::Image }, { "positionX", AttrKind::Integer }, { "positionY", AttrKind::Integer } };
}

// Here fontBold is a Boolean flag, unlike in gridListAttributes, where an attribute of the same
// name is a Font entry.
std::vector<Attr> bubbleMessageAttributes()
{
    return {
        { "font", AttrKind::Font, "fontSize" },
        { "fontSize", AttrKind::Size },
        { "fontBold", AttrKind::Boolean },
        { "fontColor", AttrKind::Colour },
        { "backgroundColor", AttrKind::Colour },
        { "bubblePopTime", AttrKind::Integer },
    };
}

// The height attributes come before the fonts that name them; the link is made by the name string,
// not by the position in the list. fontNumber takes its height from numbersFontSize, and the four
// name fonts (regular, bold, italic, bold italic) all share namesFontSize.
std::vector<Attr> gridListAttributes()
{
    return {
        { "numbersFontSize", AttrKind::Size },
        { "namesFontSize", AttrKind::Size },
        { "fontNumber", AttrKind::Font, "numbersFontSize" },
        { "fontPresetName", AttrKind::Font, "namesFontSize" },
        { "fontBold", AttrKind::Font, "namesFontSize" },
        { "fontItalic", AttrKind::Font, "namesFontSize" },
        { "fontItalicBold", AttrKind::Font, "namesFontSize" },
        { "cellHeight", AttrKind::Integer },
        { "cellWidth", AttrKind::Integer },
        { "columnWidthSpacer", AttrKind::Integer },
        { "mouseOverColor", AttrKind::Colour },
        { "selectionColor", AttrKind::Colour },
        { "overlappingColor", AttrKind::Colour },
        { "numbersColor", AttrKind::Colour },
    };
}
} // namespace skingen
