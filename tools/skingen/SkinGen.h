#pragma once

// Shared declarations of the skin generator: the palette, the schema the lint checks, the
// package being built and the table of skin sections. See Main.cpp for how to add to it.

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

namespace skingen
{
// ---------------------------------------------------------------- palette
// One palette for the whole skin: dark surfaces, one accent for active states, and light
// "paper" where the framework draws fixed dark text.
namespace palette
{
constexpr juce::uint32 bg0 = 0xff101215;        // window
constexpr juce::uint32 bg1 = 0xff181b1f;        // cards, rows, popups
constexpr juce::uint32 bg2 = 0xff1f2328;        // top band, card headers
constexpr juce::uint32 drawer = 0xff131619;
constexpr juce::uint32 well = 0xff0b0d0f;       // plots, readouts, grooves
constexpr juce::uint32 ctl = 0xff272c32;        // control fills
constexpr juce::uint32 ctlHover = 0xff30363d;
constexpr juce::uint32 ctlDown = 0xff1c2024;
constexpr juce::uint32 line = 0xff2a2f36;       // hairlines
constexpr juce::uint32 lineStrong = 0xff3b424b; // control borders
constexpr juce::uint32 lineHover = 0xff4c545e;
constexpr juce::uint32 text1 = 0xffe4e7eb;
constexpr juce::uint32 text2 = 0xff9ba4ae;
constexpr juce::uint32 text3 = 0xff858e98;
constexpr juce::uint32 accent = 0xff4aa8ff;
constexpr juce::uint32 accentFill = 0xff24405c;
constexpr juce::uint32 accentText = 0xff8cc8ff;
constexpr juce::uint32 onAccent = 0xff0b1520;
constexpr juce::uint32 success = 0xff4cc38a;
constexpr juce::uint32 warning = 0xfff2b33d;
constexpr juce::uint32 warningFill = 0xff4a4230;
constexpr juce::uint32 error = 0xfff0605a;
constexpr juce::uint32 paper = 0xffe6eaee;
constexpr juce::uint32 paper2 = 0xffd6dce2;
constexpr juce::uint32 paperLine = 0xffa7b0ba;
constexpr juce::uint32 ink = 0xff111418;
constexpr juce::uint32 ink2 = 0xff4e5864;
constexpr juce::uint32 paperSel = 0xffb9d9fa;
constexpr juce::uint32 titleTop = 0xff262a30;
constexpr juce::uint32 titleBottom = 0xff1a1d21;
} // namespace palette

// ---------------------------------------------------------------- schema
// What kind of value an attribute holds; the lint checks the text against it.
enum class AttrKind
{
    Colour,        // eight hexadecimal digits, ARGB
    Image,         // the entry name of an image in the package
    Font,          // the entry name of a ".stf" typeface; its height is the attribute named beside it
    Size,          // a decimal number of pixels
    Integer,
    Decimal,
    Boolean,
    Text,
    Rectangle,     // x, y, width, height
    Justification, // juce::Justification flags as an integer
};

struct Attr
{
    const char* name;
    AttrKind kind;
    const char* sizeAttribute = nullptr; // Font only: the attribute on the same element with its height
};

// The attributes of the Widget elements of one name ("*" for any name) in a section.
struct WidgetSchema
{
    const char* name;
    std::vector<Attr> attributes;
};

// One part of the skin: a section of the document (with its committed source skin/<tag>.xml)
// and the images it paints into the package. A part without a tag only paints images.
class Package;
struct SkinSection
{
    const char* tag;                      // section element name, or nullptr
    std::vector<Attr> attributes;         // on the section element
    std::vector<WidgetSchema> widgets;    // on its Widget children
    void (*paint)(Package&) = nullptr;    // adds the section's images
};

// Every part of the skin, in document order (Sections.cpp).
const std::vector<SkinSection>& allSections();

// Joins attribute lists (for sections that share groups of attributes).
std::vector<Attr> operator+(std::vector<Attr> a, const std::vector<Attr>& b);

// ---------------------------------------------------------------- the package
// Names of what every skin of this generator holds.
constexpr const char* kDocumentName = "TM_v3.tovip";
constexpr const char* kPackageName = "TM_v3_assets.zip";
constexpr const char* kSkinDisplayName = "Tonmira 3";
constexpr const char* kEngineVersion = "3.0";
constexpr const char* kFontFamily = "Tonmira Sans";
constexpr const char* kRegularFont = "fonts/TonmiraSans.stf";
constexpr const char* kBoldFont = "fonts/TonmiraSans-Bold.stf";
constexpr const char* kItalicFont = "fonts/TonmiraSans-Italic.stf";
constexpr const char* kBoldItalicFont = "fonts/TonmiraSans-BoldItalic.stf";
constexpr const char* kIconFamily = "Tonmira Icons";
constexpr const char* kIconFont = "fonts/TonmiraIcons.stf"; // the marks that icon buttons show
constexpr const char* kFontLicenceEntry = "fonts/LICENSE-DejaVu.txt";

// The entries of the asset package, sorted by name, and the skin's typefaces for painting text
// into images.
class Package
{
public:
    // Adds an entry; a second entry of the same name is an error of the generator itself.
    void addFile(const juce::String& entryName, const juce::MemoryBlock& data);
    void addImage(const juce::String& entryName, const juce::Image& image); // stored as PNG

    const std::map<juce::String, juce::MemoryBlock>& entries() const { return m_entries; }
    bool has(const juce::String& entryName) const { return m_entries.count(entryName) != 0; }

    // Typefaces made by the font step, by entry name.
    void addTypeface(const juce::String& entryName, juce::Typeface::Ptr typeface);
    juce::Typeface::Ptr typeface(const juce::String& entryName) const;

    // A font of the skin for painting: regular, bold, italic or both.
    juce::Font font(float height, int styleFlags = juce::Font::plain) const;

    // The zip, byte-identical for identical entries: entries sorted by name, one fixed time
    // stamp, one compression level.
    juce::MemoryBlock zip() const;

private:
    std::map<juce::String, juce::MemoryBlock> m_entries;
    std::map<juce::String, juce::Typeface::Ptr> m_typefaces;
};

// Converts the DejaVu fonts in the folder into the skin's typefaces and adds them, the
// missing-font fallback and the licence text. False (with a message) when a font is missing.
bool addFonts(Package& package, const juce::File& fontFolder, const juce::File& licenceFile, juce::String& error);

// Reads skin/<tag>.xml of every section into one SKIN document. Errors name the file.
std::unique_ptr<juce::XmlElement> assembleDocument(const juce::File& sourceFolder, juce::StringArray& errors);

// Text of the document as written to the .tovip file.
juce::String documentText(const juce::XmlElement& document);

// The lint: every problem of the document against the schema table and the package, one
// message each naming section, widget, attribute and value. Empty when the skin is sound.
juce::StringArray lintSkin(const juce::XmlElement& document, const std::map<juce::String, juce::MemoryBlock>& entries);

// Reads a built skin (document and the package it names) and lints it.
juce::StringArray lintSkinFiles(const juce::File& document);

// Every image of the package with its entry name, and a sample line of each font.
juce::Image contactSheet(const Package& package);

// The whole skin: fonts, images, document. False with the errors when a source is wrong.
struct BuiltSkin
{
    Package package;
    std::unique_ptr<juce::XmlElement> document;
};
bool buildSkin(const juce::File& sourceFolder, const juce::File& fontFolder, BuiltSkin& out, juce::StringArray& errors);
} // namespace skingen
