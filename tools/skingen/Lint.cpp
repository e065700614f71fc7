// The lint: checks a skin document against the schema table and the package. The readers of
// the skin skip what they do not find, silently, so a misspelt attribute or a wrong entry name
// would only show as a control drawn wrong; here it fails the build instead.

#include "SkinGen.h"

#include "ZELXmlGuard.h"

namespace skingen
{
namespace
{
// The size limit passed to ZELXml_ParseFile for the skin document: 1u << 20 is 1,048,576 bytes.
constexpr size_t kMaxDocumentBytes = 1u << 20;
// An entry whose uncompressed size exceeds 16 << 20 (16,777,216 bytes) is reported as unreadable
// and is never loaded into memory.
constexpr juce::int64 kMaxEntryBytes = 16 << 20;

using Entries = std::map<juce::String, juce::MemoryBlock>;

// Builds the location prefix of an error message: the section always appears, while the widget and
// attribute parts appear only when they are non-empty. For example, where("AlertWindowSkin", "",
// "font", "x.stf") gives: AlertWindowSkin, attribute font="x.stf":
juce::String where(const juce::String& section, const juce::String& widget, const juce::String& attribute,
                   const juce::String& value)
{
    juce::String s = section;
    if (widget.isNotEmpty())
        s << ", Widget \"" << widget << "\"";
    if (attribute.isNotEmpty())
        s << ", attribute " << attribute << "=\"" << value << "\"";
    return s << ": ";
}

// After trimming, accepts an optional leading minus followed by one or more decimal digits. "-12"
// passes, while "-", "" and "+3" fail.
bool isInteger(const juce::String& v)
{
    const auto t = v.trim();
    const auto digits = t.startsWithChar('-') ? t.substring(1) : t;
    return digits.isNotEmpty() && digits.containsOnly("0123456789");
}

bool isDecimal(const juce::String& v)
{
    const auto t = v.trim();
    const auto digits = t.startsWithChar('-') ? t.substring(1) : t;
    // indexOfChar and lastIndexOfChar agree only when there is zero or one dot, so "1.5" and "-2"
    // pass and "1.2.3" fails; a lone "." is rejected explicitly.
    return digits.isNotEmpty() && digits.containsOnly("0123456789.") && digits.indexOfChar('.') == digits.lastIndexOfChar('.')
           && digits != ".";
}

bool isImageEntry(const Entries& entries, const juce::String& name)
{
    // True only when the named entry exists and one of JUCE's image formats recognises its bytes;
    // the stream reads the stored block without copying it.
    const auto found = entries.find(name);
    if (found == entries.end())
        return false;
    juce::MemoryInputStream in(found->second, false);
    return juce::ImageFileFormat::findImageFormatForStream(in) != nullptr;
}

// The problem with one value, or empty.
juce::String checkValue(const Attr& attr, const juce::String& value, const Entries& entries)
{
    // Each case returns an empty string when the value passes and a message when it does not; Text
    // has no rule, so any value passes.
    switch (attr.kind)
    {
        case AttrKind::Colour:
            // Exactly eight hex digits with no prefix, such as "ff2f7fcc"; a six-digit or
            // "#"-prefixed value fails.
            return value.length() == 8 && value.containsOnly("0123456789abcdefABCDEF")
                       ? juce::String()
                       : "a colour is eight hexadecimal digits, ARGB";
        case AttrKind::Image:
            return isImageEntry(entries, value) ? juce::String() : "no image entry of that name in the package";
        case AttrKind::Font:
            // A font value must end in .stf, in any case, and must exist as an entry; unlike an
            // image, its bytes are not inspected.
            return value.endsWithIgnoreCase(".stf") && entries.count(value) != 0
                       ? juce::String()
                       : "no .stf typeface entry of that name in the package";
        case AttrKind::Size:
        case AttrKind::Decimal:
            return isDecimal(value) ? juce::String() : "not a decimal number";
        case AttrKind::Integer:
        // A justification is checked only as an integer.
        case AttrKind::Justification:
            return isInteger(value) ? juce::String() : "not an integer";
        case AttrKind::Boolean:
            return value.trim().containsOnly("01") || value.equalsIgnoreCase("true") || value.equalsIgnoreCase("false")
                       ? juce::String()
                       : "a boolean is 1, 0, true or false";
        case AttrKind::Rectangle:
        {
            juce::StringArray parts;
            // Splits on both commas and spaces and then drops empty tokens, so "0, 0, 40, 20" and
            // "0,0,40,20" each give four parts.
            parts.addTokens(value, ", ", "");
            parts.removeEmptyStrings();
            // Requires exactly four parts, each of them an integer: "1,2,3" fails on the count and
            // "1,2,3,4.5" fails on its last part.
            bool ok = parts.size() == 4;
            for (const auto& p : parts)
                ok = ok && isInteger(p);
            return ok ? juce::String() : "a rectangle is four integers: x, y, width, height";
        }
        case AttrKind::Text:
            break;
    }
    return {};
}

void checkAttributes(const juce::XmlElement& element, const std::vector<Attr>& schema, const juce::String& section,
                     const juce::String& widget, const Entries& entries, juce::StringArray& errors)
{
    // Problems are appended to errors rather than stopping the check, so a single pass reports
    // every bad attribute.
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName(i);
        const auto value = element.getAttributeValue(i);
        // On a Widget, the name attribute selects the schema and is not in it, so it is skipped;
        // sections pass an empty widget, so their own name attributes are still checked.
        if (widget.isNotEmpty() && name == "name")
            continue;
        const Attr* attr = nullptr;
        // The loop does not break, so when a schema lists a name twice, the last entry wins.
        for (const auto& a : schema)
            if (name == a.name)
                attr = &a;
        if (attr == nullptr)
        {
            errors.add(where(section, widget, name, value) + "attribute not in the schema table (misspelt?)");
            continue;
        }
        const auto problem = checkValue(*attr, value, entries);
        if (problem.isNotEmpty())
            errors.add(where(section, widget, name, value) + problem);
        // This check is separate from the value check, so a bad font name and a missing size are
        // both reported. getDoubleAttribute returns 0.0 for an absent size, which also fails.
        if (attr->kind == AttrKind::Font && attr->sizeAttribute != nullptr
            && element.getDoubleAttribute(attr->sizeAttribute, 0.0) <= 0.0)
            errors.add(where(section, widget, name, value) + "a font needs a size above 0 in "
                       + attr->sizeAttribute + " beside it, or its text is invisible");
    }
}

const SkinSection* findSection(const juce::String& tag)
{
    // Matches the exact tag, case-sensitive; table entries with a null tag never match.
    for (const auto& s : allSections())
        if (s.tag != nullptr && tag == s.tag)
            return &s;
    return nullptr;
}

const WidgetSchema* findWidget(const SkinSection& section, const juce::String& name)
{
    // An exact name match wins over the "*" wildcard whatever the table order, which is why the
    // search takes two passes.
    for (const auto& w : section.widgets)
        if (name == w.name)
            return &w;
    for (const auto& w : section.widgets)
        if (juce::String(w.name) == "*")
            return &w;
    return nullptr;
}
} // namespace

juce::StringArray lintSkin(const juce::XmlElement& document, const Entries& entries)
{
    // Collects every problem instead of stopping at the first one; an empty result means the
    // document passes.
    juce::StringArray errors;
    if (document.getTagName() != "SKIN")
        errors.add("root element <" + document.getTagName() + ">: must be <SKIN>");
    // The root's attributes are listed here because the root has no SkinSection in the table.
    const juce::StringArray rootAttributes { "name", "skin", "skinEngineVersion" };
    for (int i = 0; i < document.getNumAttributes(); ++i)
        if (!rootAttributes.contains(document.getAttributeName(i)))
            errors.add(where("SKIN", {}, document.getAttributeName(i), document.getAttributeValue(i))
                       + "the root holds only name, skin and skinEngineVersion");
    if (document.getStringAttribute("name").isEmpty())
        errors.add(where("SKIN", {}, "name", document.getStringAttribute("name")) + "the skin needs a name");
    const auto package = document.getStringAttribute("skin");
    if (package != kPackageName)
        errors.add(where("SKIN", {}, "skin", package) + "must name the package, " + kPackageName);
    const auto version = document.getStringAttribute("skinEngineVersion");
    // The version is compared as a number, so "3" and "3.0" match alike; isDecimal first rules out
    // text that getDoubleValue would read only in part.
    if (!isDecimal(version) || version.getDoubleValue() != juce::String(kEngineVersion).getDoubleValue())
        errors.add(where("SKIN", {}, "skinEngineVersion", version) + "must be " + kEngineVersion);

    // A repeated section is reported, but its contents are still checked.
    juce::StringArray seen;
    for (const auto* element : document.getChildIterator())
    {
        const auto tag = element->getTagName();
        const auto* section = findSection(tag);
        if (section == nullptr)
        {
            errors.add(tag + ": section not in the schema table");
            continue;
        }
        if (seen.contains(tag, true))
            errors.add(tag + ": appears twice; the readers take only the first");
        seen.add(tag);
        checkAttributes(*element, section->attributes, tag, {}, entries, errors);
        // A section's children must all be Widget elements; any other child is reported and
        // skipped.
        for (const auto* child : element->getChildIterator())
        {
            if (child->getTagName() != "Widget")
            {
                errors.add(tag + ", <" + child->getTagName() + ">: a section holds only Widget elements");
                continue;
            }
            // A Widget without a name attribute gets an empty name, which only a "*" schema entry
            // can match.
            const auto name = child->getStringAttribute("name");
            const auto* widget = findWidget(*section, name);
            if (widget == nullptr)
            {
                errors.add(where(tag, name, "name", name) + "no Widget of that name in the schema table");
                continue;
            }
            checkAttributes(*child, widget->attributes, tag, name, entries, errors);
        }
    }
    return errors;
}

juce::StringArray lintSkinFiles(const juce::File& documentFile)
{
    // If the document fails to parse, or the package fails to open, a single error is returned at
    // once, because nothing else can be checked without them.
    auto document = ZELXml_ParseFile(documentFile, kMaxDocumentBytes);
    if (document == nullptr)
        return { documentFile.getFullPathName() + ": missing or not a well-formed XML document" };
    // The package is located through the document's own skin attribute, relative to the document's
    // folder.
    const auto packageFile = documentFile.getParentDirectory().getChildFile(document->getStringAttribute("skin"));
    juce::ZipFile zip(packageFile);
    // A count of zero entries covers both a file that is not a zip and an empty archive.
    if (!packageFile.existsAsFile() || zip.getNumEntries() == 0)
        return { packageFile.getFullPathName() + ": the package is missing, empty or not a zip archive" };
    Entries entries;
    juce::StringArray errors;
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry(i);
        std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
        // The size is tested before reading, so an oversized entry is never loaded; a failing
        // entry is reported by its index, and any reference to it then also fails as missing.
        if (entry == nullptr || in == nullptr || entry->uncompressedSize > kMaxEntryBytes)
        {
            errors.add(packageFile.getFileName() + ": entry " + juce::String(i) + " cannot be read");
            continue;
        }
        juce::MemoryBlock data;
        in->readIntoMemoryBlock(data);
        // Keys are the paths stored in the zip, such as "alert/info.png", and document values are
        // looked up against them.
        entries[entry->filename] = data;
    }
    errors.addArray(lintSkin(*document, entries));
    return errors;
}
} // namespace skingen
