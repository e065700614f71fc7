#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The one gate in front of the framework's XML parser. Every reader of an XML document
// (session documents, the skin, the preferences) hands its bytes to ZELXml_Parse instead
// of calling juce::parseXML itself.
//
// The parser is only safe on text it was written for: it reads past the end of a text
// that breaks off inside a multi-byte UTF-8 character, loops for ever on a processing
// instruction inside the body, and recurses once per nesting level (also into the markup of
// a document type's entity), so a deep document overflows the stack. The gate refuses all of
// these before the parser sees them. Its walk reads the markup as the parser will, and it
// refuses what the two could read differently: a start tag that is not a name followed by
// name="value" pairs, a document type or other "<!" markup inside the root, an entity other
// than the parser's own five and character numbers.

// Deeper than any document this system writes or reads by a wide margin, and far below
// what the parser's recursion can take on a secondary thread's stack.
constexpr int kZELXmlMaxNestingDepth = 256;

enum ZEL_XML_CHECK_RESULT
{
    eZELXmlOk = 0,
    eZELXmlEmpty,                   // no bytes at all
    eZELXmlTooLarge,                // larger than the caller's limit
    eZELXmlBadUtf8,                 // not well-formed UTF-8
    eZELXmlProcessingInstruction,   // a "<?" after the XML declaration
    eZELXmlTooDeep,                 // elements nested deeper than kZELXmlMaxNestingDepth
    eZELXmlNotWellFormed,           // malformed markup, or the parser found no document element
};

// Checks raw document bytes against the rules above, without parsing them.
ZEL_XML_CHECK_RESULT ZELXml_Check(const void* data, size_t numBytes, size_t maxBytes);

// Checks, then parses. Returns null (and the reason, when asked) for a refused document.
std::unique_ptr<juce::XmlElement> ZELXml_Parse(const void* data, size_t numBytes, size_t maxBytes,
                                               ZEL_XML_CHECK_RESULT* result = nullptr);
std::unique_ptr<juce::XmlElement> ZELXml_Parse(const juce::MemoryBlock& bytes, size_t maxBytes,
                                               ZEL_XML_CHECK_RESULT* result = nullptr);

// Loads a whole regular file of at most maxBytes bytes, checks and parses it.
std::unique_ptr<juce::XmlElement> ZELXml_ParseFile(const juce::File& file, size_t maxBytes,
                                                   ZEL_XML_CHECK_RESULT* result = nullptr);

// True when the bytes are well-formed UTF-8 (shortest forms, no surrogates, nothing past
// U+10FFFF, no character cut off at the end). An empty run is well-formed.
bool ZELXml_IsWellFormedUtf8(const void* data, size_t numBytes);
