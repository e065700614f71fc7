#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The colours of what the look-and-feel draws without a skin widget of its own (window frames,
// tooltips, scroll bars, progress bars, drop highlights, typed text): the skin's palette, so the
// framework's own defaults (light grey, white) never show.
namespace TonmiraPalette
{
constexpr juce::uint32 bg0 = 0xff101215;        // window
constexpr juce::uint32 bg1 = 0xff181b1f;        // cards, rows, popups, tooltips
constexpr juce::uint32 bg2 = 0xff1f2328;        // top band, card headers
constexpr juce::uint32 well = 0xff0b0d0f;       // plots, readouts, grooves
constexpr juce::uint32 ctl = 0xff272c32;        // control fills
constexpr juce::uint32 ctlHover = 0xff30363d;
constexpr juce::uint32 line = 0xff2a2f36;       // hairlines
constexpr juce::uint32 lineStrong = 0xff3b424b; // borders, scroll-bar thumbs
constexpr juce::uint32 lineHover = 0xff4c545e;
constexpr juce::uint32 text1 = 0xffe4e7eb;
constexpr juce::uint32 text2 = 0xff9ba4ae;
constexpr juce::uint32 text3 = 0xff858e98;      // hints and placeholders on dark
constexpr juce::uint32 accent = 0xff4aa8ff;
constexpr juce::uint32 accentFill = 0xff24405c;
constexpr juce::uint32 onAccent = 0xff0b1520;
constexpr juce::uint32 paper = 0xffe6eaee;      // light fields, lists, alerts
constexpr juce::uint32 paper2 = 0xffd6dce2;
constexpr juce::uint32 paperLine = 0xffa7b0ba;
constexpr juce::uint32 ink = 0xff111418;        // text on paper
constexpr juce::uint32 ink2 = 0xff4e5864;       // numbers and placeholders on paper
constexpr juce::uint32 paperSel = 0xffb9d9fa;   // selection on paper
constexpr juce::uint32 paperSel2 = 0xff9cc8f5;  // drag-over on paper

inline juce::Colour colour(juce::uint32 argb) { return juce::Colour(argb); }

// What typing looks like everywhere: a square paper field with ink text and the paper
// selection; a name adds a 2-pixel accent outline while it has the focus.
inline void styleTypingField(juce::TextEditor& field, bool name)
{
    field.setColour(juce::TextEditor::backgroundColourId, colour(paper));
    field.setColour(juce::TextEditor::textColourId, colour(ink));
    field.setColour(juce::TextEditor::highlightColourId, colour(paperSel));
    field.setColour(juce::TextEditor::highlightedTextColourId, colour(ink));
    field.setColour(juce::TextEditor::outlineColourId, colour(paperLine));
    field.setColour(juce::TextEditor::focusedOutlineColourId, colour(name ? accent : paperLine));
    field.setColour(juce::CaretComponent::caretColourId, colour(ink));
}

// The same for the editor that a label opens: the label hands these colours to it.
inline void styleTypingLabel(juce::Label& label, bool name)
{
    label.setColour(juce::Label::backgroundWhenEditingColourId, colour(paper));
    label.setColour(juce::Label::textWhenEditingColourId, colour(ink));
    label.setColour(juce::Label::outlineWhenEditingColourId, colour(name ? accent : paperLine));
    label.setColour(juce::TextEditor::highlightColourId, colour(paperSel));
    label.setColour(juce::TextEditor::highlightedTextColourId, colour(ink));
    label.setColour(juce::TextEditor::focusedOutlineColourId, colour(name ? accent : paperLine));
    label.setColour(juce::CaretComponent::caretColourId, colour(ink));
}
} // namespace TonmiraPalette
