#include "ZELXmlGuard.h"

#include "ZELFileUtilities.h"

namespace
{
// Length of the UTF-8 sequence at p (1 to 4), or 0 when it is malformed or cut off.
size_t utf8SequenceLength(const unsigned char* p, size_t available)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    size_t length = 0;
    unsigned int lowest = 0;
    unsigned int code = 0;
    if ((c & 0xE0) == 0xC0) { length = 2; lowest = 0x80; code = c & 0x1Fu; }
    else if ((c & 0xF0) == 0xE0) { length = 3; lowest = 0x800; code = c & 0x0Fu; }
    else if ((c & 0xF8) == 0xF0) { length = 4; lowest = 0x10000; code = c & 0x07u; }
    else return 0;
    if (available < length)
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[k] & 0x3Fu);
    }
    if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

bool startsWith(const char* p, const char* end, const char* text)
{
    for (; *text != 0; ++p, ++text)
        if (p >= end || *p != *text)
            return false;
    return true;
}

// Skips to just past the terminator, or to the end.
const char* skipPast(const char* p, const char* end, const char* terminator)
{
    const size_t n = std::strlen(terminator);
    for (; p + n <= end; ++p)
        if (std::memcmp(p, terminator, n) == 0)
            return p + n;
    return end;
}

bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The characters of a tag or attribute name, as the parser reads them (ASCII only here: a
// name with other characters is refused rather than read two ways).
bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
           || c == ':' || c == '.';
}

// The first character of a name: a letter, '_' or ':'.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

// An entity reference at p ('&'): one of the five the parser knows or a character number.
// Entities of a document type are refused: the parser reads markup out of their text
// without any bound on its nesting.
bool isKnownEntity(const char* p, const char* end)
{
    for (const char* name : { "&amp;", "&lt;", "&gt;", "&quot;", "&apos;" })
        if (startsWith(p, end, name))
            return true;
    if (!startsWith(p, end, "&#"))
        return false;
    p += 2;
    const bool hex = p < end && (*p == 'x' || *p == 'X');
    if (hex)
        ++p;
    const char* digits = p;
    while (p < end && ((*p >= '0' && *p <= '9') || (hex && ((*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F')))))
        ++p;
    return p > digits && p < end && *p == ';';
}

// Steps over a quoted attribute value from its opening quote; null when it does not close or
// holds an entity the parser would have to look up.
const char* skipQuotedValue(const char* p, const char* end)
{
    const char quote = *p;
    for (++p; p < end && *p != quote; ++p)
        if (*p == '&' && !isKnownEntity(p, end))
            return nullptr;
    return p < end ? p + 1 : nullptr;
}

// Walks the markup once, the way the parser will read it, and refuses what the parser
// cannot take: a processing instruction after the declaration, nesting deeper than the cap,
// and anything that would make the parser read the text differently from this walk (a start
// tag that is not a name followed by name="value" pairs, markup after the root's start that
// is not an element, a comment or a CDATA section, an entity of a document type). Comments,
// CDATA sections and quoted attribute values are stepped over whole, so a '<' or '>' inside
// them does not count.
ZEL_XML_CHECK_RESULT scanMarkup(const char* p, const char* end)
{
    // An optional byte-order mark, white space, then an optional declaration.
    if (startsWith(p, end, "\xEF\xBB\xBF"))
        p += 3;
    while (p < end && isSpace(*p))
        ++p;
    if (startsWith(p, end, "<?xml") && p + 5 < end && (isSpace(p[5]) || p[5] == '?'))
        p = skipPast(p + 5, end, "?>");

    int depth = 0;
    bool inRoot = false;
    while (p < end)
    {
        if (*p == '&' && inRoot)
        {
            if (!isKnownEntity(p, end))
                return eZELXmlNotWellFormed;
            ++p;
            continue;
        }
        if (*p != '<')
        {
            ++p;
            continue;
        }
        if (startsWith(p, end, "<?"))
            return eZELXmlProcessingInstruction;
        if (startsWith(p, end, "<!--"))
        {
            p = skipPast(p + 4, end, "-->");
            continue;
        }
        if (startsWith(p, end, "<![CDATA["))
        {
            p = skipPast(p + 9, end, "]]>");
            continue;
        }
        if (startsWith(p, end, "<!"))
        {
            // A document type belongs before the root element.
            if (inRoot)
                return eZELXmlNotWellFormed;
            int brackets = 0;
            for (p += 2; p < end; ++p)
            {
                if (*p == '[') ++brackets;
                else if (*p == ']') --brackets;
                else if (*p == '>' && brackets <= 0) { ++p; break; }
            }
            continue;
        }
        if (startsWith(p, end, "</"))
        {
            p = skipPast(p + 2, end, ">");
            if (depth > 0)
                --depth;
            continue;
        }

        // A start tag: a name, then name="value" pairs, then "/>" or ">".
        ++p;
        if (p >= end || !isNameStart(*p))
            return eZELXmlNotWellFormed;
        while (p < end && isNameChar(*p))
            ++p;
        inRoot = true;
        bool selfClosing = false;
        for (;;)
        {
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end)
                return eZELXmlNotWellFormed;
            if (*p == '>')
            {
                ++p;
                break;
            }
            if (*p == '/' && p + 1 < end && p[1] == '>')
            {
                p += 2;
                selfClosing = true;
                break;
            }
            if (!isNameStart(*p))
                return eZELXmlNotWellFormed;
            while (p < end && isNameChar(*p))
                ++p;
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end || *p != '=')
                return eZELXmlNotWellFormed;
            ++p;
            while (p < end && isSpace(*p))
                ++p;
            if (p >= end || (*p != '"' && *p != '\''))
                return eZELXmlNotWellFormed;
            p = skipQuotedValue(p, end);
            if (p == nullptr)
                return eZELXmlNotWellFormed;
        }
        if (!selfClosing && ++depth > kZELXmlMaxNestingDepth)
            return eZELXmlTooDeep;
    }
    return eZELXmlOk;
}
} // namespace

bool ZELXml_IsWellFormedUtf8(const void* data, size_t numBytes)
{
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < numBytes)
    {
        const size_t n = utf8SequenceLength(p + i, numBytes - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

ZEL_XML_CHECK_RESULT ZELXml_Check(const void* data, size_t numBytes, size_t maxBytes)
{
    if (data == nullptr || numBytes == 0)
        return eZELXmlEmpty;
    if (numBytes > maxBytes)
        return eZELXmlTooLarge;
    if (!ZELXml_IsWellFormedUtf8(data, numBytes))
        return eZELXmlBadUtf8;
    const auto* text = static_cast<const char*>(data);
    // A zero byte ends the text for the parser; what follows it is never read.
    const auto* end = static_cast<const char*>(std::memchr(text, 0, numBytes));
    return scanMarkup(text, end != nullptr ? end : text + numBytes);
}

std::unique_ptr<juce::XmlElement> ZELXml_Parse(const void* data, size_t numBytes, size_t maxBytes,
                                               ZEL_XML_CHECK_RESULT* result)
{
    ZEL_XML_CHECK_RESULT check = ZELXml_Check(data, numBytes, maxBytes);
    std::unique_ptr<juce::XmlElement> root;
    if (check == eZELXmlOk)
    {
        root = juce::parseXML(juce::String::fromUTF8(static_cast<const char*>(data), (int) numBytes));
        if (root == nullptr)
            check = eZELXmlNotWellFormed;
    }
    if (result != nullptr)
        *result = check;
    return root;
}

std::unique_ptr<juce::XmlElement> ZELXml_Parse(const juce::MemoryBlock& bytes, size_t maxBytes,
                                               ZEL_XML_CHECK_RESULT* result)
{
    return ZELXml_Parse(bytes.getData(), bytes.getSize(), maxBytes, result);
}

std::unique_ptr<juce::XmlElement> ZELXml_ParseFile(const juce::File& file, size_t maxBytes,
                                                   ZEL_XML_CHECK_RESULT* result)
{
    juce::MemoryBlock bytes;
    const ZEL_FILE_LOAD_RESULT load = ZELFile_LoadWhole(file, bytes, (juce::int64) maxBytes);
    if (load != eZELFileLoadOk)
    {
        if (result != nullptr)
            *result = load == eZELFileLoadTooLarge ? eZELXmlTooLarge : eZELXmlEmpty;
        return nullptr;
    }
    return ZELXml_Parse(bytes, maxBytes, result);
}
