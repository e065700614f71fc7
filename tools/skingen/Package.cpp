/*
 * Holds the skin's generated files in memory, writes them out as one zip, and assembles the skin
 * document from the per-section XML sources. Painters add images as PNG bytes through addImage,
 * which goes through addFile. Typefaces are kept in a map of their own, so that font() can give
 * painters juce::Fonts in the skin's own faces while they paint. zip() writes every entry with one
 * fixed time stamp and one compression level. assembleDocument builds the SKIN root and appends
 * one child for each tagged section of allSections(), and it reports missing, malformed,
 * mismatched or unlisted source files into errors.
 */
#include "SkinGen.h"

#include "ZELXmlGuard.h"

namespace skingen
{
namespace
{
// Level 9 is the strongest deflate setting that juce::ZipFile::Builder accepts (0 to 9).
constexpr int kCompressionLevel = 9;
// Each section source is parsed with a limit of 1u << 20 bytes, which is 1,048,576.
constexpr size_t kMaxSourceBytes = 1u << 20;

// One time stamp for every entry. The zip stores local clock fields, so the time is made from
// local fields too: the same bytes in every time zone.
juce::Time entryTime() { return juce::Time(2024, 0, 1, 12, 0, 0, 0, true); }
} // namespace

// Joins two schema lists with a's attributes first; a is taken by value, so the caller's list is
// left unchanged.
std::vector<Attr> operator+(std::vector<Attr> a, const std::vector<Attr>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void Package::addFile(const juce::String& entryName, const juce::MemoryBlock& data)
{
    // Each entry name is meant to be added only once: a debug build asserts on a repeat, and a
    // release build overwrites the earlier data.
    jassert(!has(entryName));
    m_entries[entryName] = data;
}

void Package::addImage(const juce::String& entryName, const juce::Image& image)
{
    juce::MemoryOutputStream out;
    // Images are stored as PNG bytes, which the lint's image-format check can recognise.
    juce::PNGImageFormat().writeImageToStream(image, out);
    addFile(entryName, out.getMemoryBlock());
}

void Package::addTypeface(const juce::String& entryName, juce::Typeface::Ptr typeface)
{
    // Assigning replaces any typeface already stored under that name; nothing is added to the zip
    // entries here.
    m_typefaces[entryName] = typeface;
}

juce::Typeface::Ptr Package::typeface(const juce::String& entryName) const
{
    const auto found = m_typefaces.find(entryName);
    // Returns null for an unknown name, which font() asserts against.
    return found != m_typefaces.end() ? found->second : nullptr;
}

juce::Font Package::font(float height, int styleFlags) const
{
    const bool bold = (styleFlags & juce::Font::bold) != 0;
    const bool italic = (styleFlags & juce::Font::italic) != 0;
    // The bold and italic bits choose one of the four typeface entry names; any other style bits
    // are ignored.
    const char* name = bold ? (italic ? kBoldItalicFont : kBoldFont) : (italic ? kItalicFont : kRegularFont);
    auto tf = typeface(name);
    jassert(tf != nullptr);
    juce::Font f(tf);
    f.setHeight(height);
    return f;
}

juce::MemoryBlock Package::zip() const
{
    juce::ZipFile::Builder builder;
    for (const auto& [name, data] : m_entries)
        builder.addEntry(new juce::MemoryInputStream(data, true), kCompressionLevel, name, entryTime());
    juce::MemoryOutputStream out;
    builder.writeToStream(out, nullptr);
    return out.getMemoryBlock();
}

std::unique_ptr<juce::XmlElement> assembleDocument(const juce::File& sourceFolder, juce::StringArray& errors)
{
    auto root = std::make_unique<juce::XmlElement>("SKIN");
    root->setAttribute("name", kSkinDisplayName);
    root->setAttribute("skin", kPackageName);
    root->setAttribute("skinEngineVersion", kEngineVersion);

    // Collects the file names of every source the table expects, so that .xml files no section
    // claims can be flagged afterwards.
    juce::StringArray expected;
    for (const auto& section : allSections())
    {
        // Sections with a null tag have no source file and add no element to the document.
        if (section.tag == nullptr)
            continue;
        const auto file = sourceFolder.getChildFile(juce::String(section.tag) + ".xml");
        expected.add(file.getFileName());
        ZEL_XML_CHECK_RESULT why = eZELXmlOk;
        auto element = ZELXml_ParseFile(file, kMaxSourceBytes, &why);
        if (element == nullptr)
        {
            errors.add(file.getFullPathName() + ": missing or not a well-formed XML document");
            continue;
        }
        // A file is accepted only when its root tag equals the section's tag; on a mismatch the
        // file is reported and left out.
        if (element->getTagName() != section.tag)
        {
            errors.add(file.getFullPathName() + ": holds <" + element->getTagName() + ">, expected <" + section.tag
                       + ">");
            continue;
        }
        // release() hands ownership of the element to the root.
        root->addChildElement(element.release());
    }
    // A source file without its entry in the section table would silently be left out.
    for (const auto& file : sourceFolder.findChildFiles(juce::File::findFiles, false, "*.xml"))
        if (!expected.contains(file.getFileName()))
            errors.add(file.getFullPathName() + ": no section of that name in the generator's section table");
    // The root is returned even when errors were reported, and it then holds only the sections
    // that passed.
    return root;
}

juce::String documentText(const juce::XmlElement& document)
{
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";
    format.lineWrapLength = 100;
    return document.toString(format);
}
} // namespace skingen
