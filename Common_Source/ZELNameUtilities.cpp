#include "ZELNameUtilities.h"

namespace
{
bool isPrintableAscii(juce::juce_wchar c) { return c >= 0x20 && c <= 0x7E; }
bool isControl(juce::juce_wchar c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

juce::String replaceEach(const juce::String& name, bool (*keep)(juce::juce_wchar))
{
    juce::String cleaned;
    cleaned.preallocateBytes(name.getNumBytesAsUTF8() + 1);
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        cleaned += keep(c) ? juce::String::charToString(c) : juce::String("_");
    }
    return cleaned;
}

bool isShown(juce::juce_wchar c) { return ! isControl(c); }
} // namespace

juce::juce_wchar ZELName_PrintableAsciiChar(juce::juce_wchar c) { return isPrintableAscii(c) ? c : '_'; }

juce::String ZELName_ToPrintableAscii(const juce::String& name)
{
    if (ZELName_IsPrintableAscii(name))
        return name;
    return replaceEach(name, isPrintableAscii);
}

juce::String ZELName_ForDisplay(const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (isControl(*p))
            return replaceEach(name, isShown);
    return name;
}

bool ZELName_IsPrintableAscii(const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isPrintableAscii(*p))
            return false;
    return true;
}
