/*
 * Implements the typed reads of skin elements and the section lookup. A SkinSection finds its
 * element once, at construction, and read or forEachWidget wraps each Widget child in a SkinValues
 * that shares the section's skin pointer. Every typed read goes back to the element's attribute
 * getters, and image and font reads go on to the SkinManager, so the element and the manager must
 * both outlive any values in use.
 */
#include "SkinModel.h"

#include "SkinManager.h"

bool SkinValues::has(const char* attribute) const { return m_element->hasAttribute(attribute); }

bool SkinValues::given(const char* attribute) const { return text(attribute).isNotEmpty(); }

juce::String SkinValues::text(const char* attribute) const { return m_element->getStringAttribute(attribute); }

int SkinValues::integer(const char* attribute, int absent) const { return m_element->getIntAttribute(attribute, absent); }

float SkinValues::decimal(const char* attribute, double absent) const
{
    return static_cast<float>(m_element->getDoubleAttribute(attribute, absent));
}

bool SkinValues::flag(const char* attribute, bool absent) const { return m_element->getBoolAttribute(attribute, absent); }

// The 64-bit hex value is cast to 32 bits, so only the last eight hex digits count: "FF4CC38A"
// gives alpha 0xFF, red 0x4C, green 0xC3, blue 0x8A.
juce::Colour SkinValues::colour(const char* attribute) const
{
    return juce::Colour(static_cast<juce::uint32>(text(attribute).getHexValue64()));
}

juce::Colour SkinValues::colour(const char* attribute, juce::Colour fallback) const
{
    return given(attribute) ? colour(attribute) : fallback;
}

juce::Rectangle<int> SkinValues::rectangle(const char* attribute) const
{
    return juce::Rectangle<int>::fromString(text(attribute));
}

juce::Point<int> SkinValues::position() const { return { integer("positionX"), integer("positionY") }; }

// Each key is the prefix plus a fixed suffix, so the prefix "field" reads fieldFont,
// fieldFontColor, fieldFontSize, fieldTextJustify and fieldTextRect; absent keys read as 0 or
// empty through the typed getters.
SkinTextStyle SkinValues::textStyle(const juce::String& prefix) const
{
    const auto attribute = [&prefix](const char* suffix) { return prefix + suffix; };
    SkinTextStyle style;
    style.font = text(attribute("Font").toRawUTF8());
    style.colour = colour(attribute("FontColor").toRawUTF8()).getARGB();
    style.size = decimal(attribute("FontSize").toRawUTF8());
    style.justify = integer(attribute("TextJustify").toRawUTF8());
    style.rect = rectangle(attribute("TextRect").toRawUTF8());
    return style;
}

juce::Image SkinValues::image(const char* attribute) const
{
    return m_skin != nullptr ? m_skin->getImageFromHashcodeAndTest(text(attribute).hashCode64()) : juce::Image();
}

juce::Image SkinValues::givenImage(const char* attribute) const { return given(attribute) ? image(attribute) : juce::Image(); }

juce::Font SkinValues::font(const char* attribute, float height, int styleFlags) const
{
    return SkinManager::fontInStyle(m_skin, text(attribute), height, styleFlags);
}

// The builder keeps a reference to the image and the raw position pointer, so both must outlive
// every call of it; when several Widgets share the row's name, each later one overwrites what the
// earlier ones set.
std::function<void(const SkinValues& widget)> SkinPictureRow(juce::Image& image, juce::Point<int>* position)
{
    return [&image, position](const SkinValues& widget) {
        image = widget.image("icon");
        if (position != nullptr)
            *position = widget.position();
    };
}

//==============================================================================
SkinSection::SkinSection(SkinManager* skin, const char* tag) : m_skin(skin)
{
    if (skin != nullptr && skin->isSkinLoaded() && skin->getSkinXML() != nullptr)
        m_element = skin->getSkinXML()->getChildByName(tag);
}

SkinValues SkinSection::values() const
{
    jassert(exists());
    return { m_skin, *m_element };
}

void SkinSection::read(const std::vector<SkinWidgetRow>& rows) const
{
    // The return ends the row search for this widget only, so a name listed in two rows runs just
    // the first builder, and the scan goes on to the next Widget.
    forEachWidget([&rows](const SkinValues& widget) {
        const auto name = widget.name();
        for (const auto& row : rows)
            if (row.name == name)
            {
                row.build(widget);
                return;
            }
    });
}

void SkinSection::forEachWidget(const std::function<void(const SkinValues& widget)>& visit) const
{
    if (m_element == nullptr)
        return;
    for (auto* widget : m_element->getChildWithTagNameIterator("Widget"))
        visit({ m_skin, *widget });
}
