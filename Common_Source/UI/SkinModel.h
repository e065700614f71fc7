#pragma once

// The skin as the widgets see it: its sections by name, and each element of a section (a Widget,
// or the section's own attributes) read as typed values. Every read of a skin attribute goes through
// here, so the attribute forms (a number, a colour, a rectangle, an image or font entry) are read
// one way everywhere.
//
// Absent values take the defaults noted; a malformed number reads as 0 (or the default given), a
// malformed rectangle as an empty one. A skin that does not load never reaches here: SkinManager
// refuses it and says why.
//
// Message thread only, as the SkinManager it reads.

#include "SkinManager.h"

#include <functional>
#include <vector>

// A text's style as a widget element gives it, under a prefix ("field", "label"): <prefix>Font
// (a font entry name), <prefix>FontColor, <prefix>FontSize, <prefix>TextJustify and
// <prefix>TextRect.
struct SkinTextStyle
{
    juce::String font;
    uint32_t colour = 0; // ARGB
    float size = 0.0f;
    int justify = 0;
    juce::Rectangle<int> rect;
};

// One element of the skin document read as typed values. It refers to the element and the skin,
// which must outlive it.
class SkinValues
{
public:
    SkinValues(SkinManager* skin, const juce::XmlElement& element) : m_skin(skin), m_element(&element) {}

    // The skin the images and fonts come from (may be null: then there are none).
    SkinManager* skin() const { return m_skin; }
    // The element, for the widget factories (SkinWidgetFactories.h), which read it through values of
    // their own.
    const juce::XmlElement* element() const { return m_element; }

    // The widget's skin name (its "name" attribute).
    juce::String name() const { return text("name"); }

    // The attribute is there, even with an empty value.
    bool has(const char* attribute) const;
    // The attribute is there with a value that is not empty.
    bool given(const char* attribute) const;

    juce::String text(const char* attribute) const;
    int integer(const char* attribute, int absent = 0) const;
    float decimal(const char* attribute, double absent = 0.0) const;
    bool flag(const char* attribute, bool absent = false) const;
    // Hexadecimal ARGB ("FF4CC38A"). Absent or empty it is 0, transparent black; the second form
    // gives the fallback instead.
    juce::Colour colour(const char* attribute) const;
    juce::Colour colour(const char* attribute, juce::Colour fallback) const;
    // "x y width height"; empty when absent or malformed.
    juce::Rectangle<int> rectangle(const char* attribute) const;
    // (positionX, positionY).
    juce::Point<int> position() const;
    // The text style under the prefix (see SkinTextStyle).
    SkinTextStyle textStyle(const juce::String& prefix) const;

    // The skin's image of the entry the attribute names, with the missing-image fallback (also
    // when the attribute is absent); an invalid image without a skin.
    juce::Image image(const char* attribute) const;
    // The same, but an invalid image when the attribute is absent or empty.
    juce::Image givenImage(const char* attribute) const;

    // The skin font of the entry the attribute names (the missing-font typeface when there is no
    // such entry) at the height, in the style (juce::Font flags; the entry's own by default): see
    // SkinManager::fontInStyle.
    juce::Font font(const char* attribute, float height, int styleFlags = SkinManager::kStyleOfEntry) const;

private:
    SkinManager* m_skin;
    const juce::XmlElement* m_element;
};

// One row of a skin reader: a Widget's skin name and what the reader builds from its values.
struct SkinWidgetRow
{
    juce::String name;
    std::function<void(const SkinValues& widget)> build;
};

// The builder of a row that reads a picture: the image the "icon" attribute names (see
// SkinValues::image) and, when asked, where it stands (positionX, positionY).
std::function<void(const SkinValues& widget)> SkinPictureRow(juce::Image& image, juce::Point<int>* position = nullptr);

// A section of the loaded skin: the child of the document's root with the tag. Empty without a
// skin manager, a loaded skin or such a section.
class SkinSection
{
public:
    SkinSection(SkinManager* skin, const char* tag);

    bool exists() const { return m_element != nullptr; }
    explicit operator bool() const { return exists(); }

    // The section's own attributes; the section must exist.
    SkinValues values() const;

    // Each Widget element of the section, in document order, goes to the first row of its name;
    // a Widget without a row is skipped. Nothing for a section that does not exist.
    void read(const std::vector<SkinWidgetRow>& rows) const;
    // Each Widget element of the section, in document order.
    void forEachWidget(const std::function<void(const SkinValues& widget)>& visit) const;

private:
    SkinManager* m_skin;
    juce::XmlElement* m_element = nullptr;
};
