#include "ZELNameUtilities.h"

namespace
{
bool isPrintableAscii(juce::juce_wchar c) { return c >= 0x20 && c <= 0x7E; }
} // namespace

juce::String ZELName_ToPrintableAscii(const juce::String& name)
{
    if (ZELName_IsPrintableAscii(name))
        return name;

    juce::String cleaned;
    cleaned.preallocateBytes(static_cast<size_t>(name.length()) + 1);
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        cleaned += isPrintableAscii(c) ? juce::String::charToString(c) : juce::String("_");
    }
    return cleaned;
}

bool ZELName_IsPrintableAscii(const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isPrintableAscii(*p))
            return false;
    return true;
}
