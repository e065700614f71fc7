// The skin's typefaces: DejaVu Sans converted into the framework's custom-typeface format,
// printable ASCII and Latin-1, with the application's own marks at three code points; and a small
// icon typeface that holds only the marks that buttons show as their whole label.

#include "SkinGen.h"

#include <cmath>

namespace skingen
{
namespace
{
// Code points that the application's texts use as symbols, not as the Latin-1 letters.
constexpr juce::juce_wchar kSendMark = 199;
constexpr juce::juce_wchar kQuelvarMark = 209;
constexpr juce::juce_wchar kEzSetupArrow = 214;

// The package holds no oblique, so the italic is the upright outlines leaning by this angle.
constexpr float kItalicShearDegrees = 12.0f;

// Glyph outlines are normalised to a font height of 1 (ascent plus descent) with the origin on
// the baseline and y growing downwards; DejaVu Sans's capitals are this tall.
constexpr float kCapHeight = 0.626f;

juce::AffineTransform italicShear()
{
    return juce::AffineTransform::shear(-std::tan(juce::degreesToRadians(kItalicShearDegrees)), 0.0f);
}

// A typeface that hands out another one's outlines leaning over, so that the framework's own
// glyph copier can take the italic from it like any other typeface.
class ShearedTypeface final : public juce::Typeface
{
public:
    explicit ShearedTypeface(juce::Typeface::Ptr upright)
        : juce::Typeface(upright->getName(), "Italic"), source(upright)
    {
    }

    float getAscent() const override { return source->getAscent(); }
    float getDescent() const override { return source->getDescent(); }
    float getHeightToPointsFactor() const override { return source->getHeightToPointsFactor(); }
    float getStringWidth(const juce::String& text) override { return source->getStringWidth(text); }
    void getGlyphPositions(const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& offsets) override
    {
        source->getGlyphPositions(text, glyphs, offsets);
    }
    bool getOutlineForGlyph(int glyph, juce::Path& path) override
    {
        if (!source->getOutlineForGlyph(glyph, path))
            return false;
        path.applyTransform(italicShear());
        return true;
    }

private:
    juce::Typeface::Ptr source;
};

// The Send mark: a notched arrow head pointing right.
juce::Path sendMark(float& advance)
{
    const float s = kCapHeight;
    const float cx = 0.06f + 0.45f * s, cy = -0.5f * s;
    juce::Path p;
    p.startNewSubPath(cx + 0.5f * s, cy);
    p.lineTo(cx - 0.45f * s, cy - 0.42f * s);
    p.lineTo(cx - 0.2f * s, cy);
    p.lineTo(cx - 0.45f * s, cy + 0.42f * s);
    p.closeSubPath();
    advance = cx + 0.5f * s + 0.08f;
    return p;
}

// The Quelvar mark: a small diamond set high, like a trade mark.
juce::Path quelvarMark(float& advance)
{
    const float h = 0.16f, w = 0.8f * h;
    const float cx = 0.05f + w, cy = -(kCapHeight - h);
    juce::Path p;
    p.startNewSubPath(cx, cy - h);
    p.lineTo(cx + w, cy);
    p.lineTo(cx, cy + h);
    p.lineTo(cx - w, cy);
    p.closeSubPath();
    advance = cx + w + 0.05f;
    return p;
}

// The EZ-setup arrow: a shaft and an open head, stroked.
juce::Path ezSetupArrow(bool bold, float& advance)
{
    const float s = kCapHeight;
    const float stroke = bold ? 0.11f : 0.08f;
    const float cx = 0.06f + 0.4f * s + 0.5f * stroke, cy = -0.5f * s;
    juce::Path centre;
    centre.startNewSubPath(cx - 0.4f * s, cy);
    centre.lineTo(cx + 0.35f * s, cy);
    centre.startNewSubPath(cx + 0.05f * s, cy - 0.3f * s);
    centre.lineTo(cx + 0.38f * s, cy);
    centre.lineTo(cx + 0.05f * s, cy + 0.3f * s);
    juce::Path outline;
    juce::PathStrokeType(stroke, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath(outline, centre);
    advance = cx + 0.38f * s + 0.5f * stroke + 0.06f;
    return outline;
}

juce::Typeface::Ptr loadTrueType(const juce::File& file, juce::MemoryBlock& keep)
{
    if (!file.loadFileAsData(keep) || keep.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor(keep.getData(), keep.getSize());
}

// Copies printable ASCII and Latin-1 from the source and draws the marks in. The marks lean
// with the italic like every other glyph.
juce::ReferenceCountedObjectPtr<juce::CustomTypeface> convert(juce::Typeface& source, bool bold, bool italic)
{
    juce::ReferenceCountedObjectPtr<juce::CustomTypeface> out(new juce::CustomTypeface());
    out->setCharacteristics(kFontFamily, source.getAscent(), bold, italic, '?');
    out->addGlyphsFromOtherTypeface(source, 32, 127 - 32);
    const std::pair<int, int> latin1[] = { { 160, kSendMark }, { kSendMark + 1, kQuelvarMark },
                                           { kQuelvarMark + 1, kEzSetupArrow }, { kEzSetupArrow + 1, 256 } };
    for (const auto& [first, end] : latin1)
        out->addGlyphsFromOtherTypeface(source, juce::juce_wchar(first), end - first);

    const auto transform = italic ? italicShear() : juce::AffineTransform();
    float advance = 0.0f;
    auto send = sendMark(advance);
    send.applyTransform(transform);
    out->addGlyph(kSendMark, send, advance);
    auto quelvar = quelvarMark(advance);
    quelvar.applyTransform(transform);
    out->addGlyph(kQuelvarMark, quelvar, advance);
    auto arrow = ezSetupArrow(bold, advance);
    arrow.applyTransform(transform);
    out->addGlyph(kEzSetupArrow, arrow, advance);
    return out;
}

// The icon typeface: the glyphs are the generator's own paths, at the code points the application
// gives its icon buttons as their label text. The Send button's label is 199.
juce::ReferenceCountedObjectPtr<juce::CustomTypeface> iconTypeface(const juce::Typeface& metrics)
{
    juce::ReferenceCountedObjectPtr<juce::CustomTypeface> out(new juce::CustomTypeface());
    out->setCharacteristics(kIconFamily, metrics.getAscent(), false, false, ' ');
    out->addGlyph(' ', juce::Path(), 0.3f);
    float advance = 0.0f;
    const auto send = sendMark(advance);
    out->addGlyph(kSendMark, send, advance);
    return out;
}

juce::MemoryBlock serialise(juce::CustomTypeface& typeface)
{
    juce::MemoryOutputStream out;
    typeface.writeToStream(out);
    return out.getMemoryBlock();
}
} // namespace

bool addFonts(Package& package, const juce::File& fontFolder, const juce::File& licenceFile, juce::String& error)
{
    juce::MemoryBlock regularData, boldData;
    auto regular = loadTrueType(fontFolder.getChildFile("DejaVuSans.ttf"), regularData);
    auto bold = loadTrueType(fontFolder.getChildFile("DejaVuSans-Bold.ttf"), boldData);
    if (regular == nullptr || bold == nullptr)
    {
        error = "DejaVuSans.ttf and DejaVuSans-Bold.ttf not found in " + fontFolder.getFullPathName()
                + " (Debian package fonts-dejavu-core)";
        return false;
    }
    juce::MemoryBlock licence;
    if (!licenceFile.loadFileAsData(licence))
    {
        error = "font licence text not found: " + licenceFile.getFullPathName();
        return false;
    }

    ShearedTypeface regularLeaning(regular), boldLeaning(bold);
    const struct
    {
        const char* entry;
        juce::Typeface* source;
        bool bold, italic;
    } faces[] = { { kRegularFont, regular.get(), false, false },
                  { kBoldFont, bold.get(), true, false },
                  { kItalicFont, &regularLeaning, false, true },
                  { kBoldItalicFont, &boldLeaning, true, true } };
    for (const auto& face : faces)
    {
        auto typeface = convert(*face.source, face.bold, face.italic);
        const auto bytes = serialise(*typeface);
        package.addFile(face.entry, bytes);
        // The typeface painted with is the one read back from the bytes the package holds.
        juce::MemoryInputStream in(bytes, false);
        package.addTypeface(face.entry, new juce::CustomTypeface(in));
    }
    {
        auto icons = iconTypeface(*regular);
        const auto bytes = serialise(*icons);
        package.addFile(kIconFont, bytes);
        juce::MemoryInputStream in(bytes, false);
        package.addTypeface(kIconFont, new juce::CustomTypeface(in));
    }
    // The fallback of every font name the package lacks is the regular face.
    package.addFile("_missing_font.stf", package.entries().at(kRegularFont));
    package.addFile(kFontLicenceEntry, licence);
    return true;
}
} // namespace skingen
