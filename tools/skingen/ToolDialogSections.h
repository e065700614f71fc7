#pragma once

// What the tool dialogs' sections share (SectionToolDialogImages.cpp): their window
// backgrounds, their text buttons and the attributes of their framework widgets.

#include "SkinGen.h"

namespace skingen::tooldialogs
{
// A tool dialog's picture: the card colour with the header band of headerHeight on top, and a
// hairline across at each of the ys.
juce::Image background(int width, int height, int headerHeight, std::initializer_list<int> hairlines = {});

// A paper sheet for a list at the rectangle, drawn into an existing background: the sheet's
// hairline frame one pixel outside it.
void listSheet(juce::Image& background, juce::Rectangle<int> list);

// Adds the four faces (up, over, down, disabled) of a text button as
// "tools/<name>-<face>.png": plain, or primary in the accent.
void addTextButton(Package& package, const juce::String& name, const juce::String& label, int width,
                   int height, bool primary);

// The framework's toggle button: text, toggleRect, focusedOutlineColour, buttonColor (its tick
// box), textColor, tickColor, toolTip.
std::vector<Attr> toggleAttributes();
// A display-only text field: bounds, backgroundColor, fontColor, outlineColor.
std::vector<Attr> pathBoxAttributes();
// The framework's progress bar: bounds, foregroundColor, backgroundColor.
std::vector<Attr> progressBarAttributes();

// The Widget schemas of a batch tool's window (the form the batch tools share): its picture, its
// header label, the output format drop-down when it has one, each path field's caption, box and
// Browse button, the progress bar, the count and the action and Cancel buttons.
struct PathField
{
    const char* label;
    const char* box;
    const char* browse;
};
std::vector<WidgetSchema> batchToolWidgets(bool format, std::initializer_list<PathField> fields, const char* action,
                                           const char* count);
} // namespace skingen::tooldialogs
