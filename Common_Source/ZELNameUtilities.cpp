#include "ZELNameUtilities.h"

#include <algorithm>
#include <cstring>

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

juce::String ZELName_PrintableAsciiCharacters()
{
    juce::String characters;
    for (juce::juce_wchar c = 0x20; c <= 0x7E; ++c)
        characters += juce::String::charToString(c);
    return characters;
}

bool ZELName_IsPrintableAscii(const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isPrintableAscii(*p))
            return false;
    return true;
}

namespace
{
// Character classes of ASCII, as the C library's wide-character functions give them.
bool asciiSpace(unsigned c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool asciiDigit(unsigned c)
{
    return c >= '0' && c <= '9';
}

bool asciiAlnum(unsigned c)
{
    return asciiDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

unsigned asciiUpper(unsigned c)
{
    return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c;
}

// Two runs of digits that both start here. A run with a leading zero compares digit by digit
// from the left (a fraction-like order); otherwise the longer run is the larger number and
// runs of one length compare by their first differing digit.
int compareDigitRuns(const unsigned char*& a, const unsigned char*& b)
{
    const bool fromLeft = *a == '0' || *b == '0';
    for (int bias = 0;;)
    {
        const unsigned c1 = *a, c2 = *b;
        const bool d1 = asciiDigit(c1), d2 = asciiDigit(c2);
        if (! d1 && ! d2)
            return bias;
        if (! d1)
            return -1;
        if (! d2)
            return 1;
        if (fromLeft)
        {
            if (c1 != c2)
                return c1 < c2 ? -1 : 1;
        }
        else if (c1 != c2 && bias == 0)
        {
            bias = c1 < c2 ? -1 : 1;
        }
        ++a;
        ++b;
    }
}
} // namespace

int ZELName_CompareNatural(const juce::String& a, const juce::String& b)
{
    const auto* s1 = reinterpret_cast<const unsigned char*>(a.getCharPointer().getAddress());
    const auto* s2 = reinterpret_cast<const unsigned char*>(b.getCharPointer().getAddress());
    // A character beyond ASCII (whose classes this rule does not know) hands the whole
    // comparison to compareNatural; up to there both rules take the same steps. Digit runs
    // read ahead only over digits, which are ASCII.
    auto beyondAscii = [](unsigned c) { return c >= 0x80; };

    for (bool first = true;; first = false)
    {
        if (beyondAscii(*s1) || beyondAscii(*s2))
            return a.compareNatural(b);
        const bool space1 = asciiSpace(*s1), space2 = asciiSpace(*s2);
        // Past the start, whitespace on one side only decides, unless a name has ended.
        if (! first && space1 != space2)
        {
            if (*s1 == 0)
                return -1;
            if (*s2 == 0)
                return 1;
            return space2 ? 1 : -1;
        }
        while (asciiSpace(*s1))
            ++s1;
        while (asciiSpace(*s2))
            ++s2;
        if (beyondAscii(*s1) || beyondAscii(*s2))
            return a.compareNatural(b);

        if (asciiDigit(*s1) && asciiDigit(*s2))
        {
            // The runs are compared from where they start; when they are equal, the loop goes
            // on from the same places, character by character.
            const auto* r1 = s1;
            const auto* r2 = s2;
            if (const int result = compareDigitRuns(r1, r2))
                return result;
        }

        unsigned c1 = *s1, c2 = *s2;
        if (c1 != 0)
            ++s1;
        if (c2 != 0)
            ++s2;
        if (c1 != c2)
        {
            c1 = asciiUpper(c1);
            c2 = asciiUpper(c2);
        }
        if (c1 == c2)
        {
            if (c1 == 0)
                return 0;
            continue;
        }
        const bool alnum1 = asciiAlnum(c1), alnum2 = asciiAlnum(c2);
        if (alnum2 && ! alnum1)
            return -1;
        if (alnum1 && ! alnum2)
            return 1;
        return c1 < c2 ? -1 : 1;
    }
}

namespace
{
// The bytes of a natural-order key, in the order of the rule's classes: a name's end (no
// byte) < a whitespace run < other punctuation < digit runs (those with a leading zero
// first) < letters.
constexpr unsigned char kKeySpace = 0x01;
constexpr unsigned char kKeyPunctuation = 0x02; // + the character (below 0x80)
constexpr unsigned char kKeyZeroRun = 0x90;     // then its digits and kKeyRunEnd
constexpr unsigned char kKeyNumberRun = 0x91;   // then its length (4 bytes) and its digits
constexpr unsigned char kKeyRunEnd = 0x9F;
constexpr unsigned char kKeyDigit = 0xA0;       // + the digit
constexpr unsigned char kKeyLetter = 0xC0;      // + the upper-case letter - 'A'
} // namespace

bool ZELName_NaturalKey(const juce::String& name, std::string& key)
{
    key.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(name.getCharPointer().getAddress());
    // Whitespace before the first character counts for nothing; a run of it elsewhere is one.
    while (asciiSpace(*s))
        ++s;
    while (*s != 0)
    {
        const unsigned c = *s;
        if (c >= 0x80)
        {
            key.clear();
            return false;
        }
        if (asciiSpace(c))
        {
            key.push_back(static_cast<char>(kKeySpace));
            while (asciiSpace(*s))
                ++s;
            continue;
        }
        if (asciiDigit(c))
        {
            // A run with a leading zero compares digit by digit from the left, its end before
            // any digit; any other run by its length first, then by its digits.
            const auto* run = s;
            while (asciiDigit(*s))
                ++s;
            const auto length = static_cast<uint32_t>(s - run);
            if (c == '0')
            {
                key.push_back(static_cast<char>(kKeyZeroRun));
                for (auto* d = run; d != s; ++d)
                    key.push_back(static_cast<char>(kKeyDigit + (*d - '0')));
                key.push_back(static_cast<char>(kKeyRunEnd));
            }
            else
            {
                key.push_back(static_cast<char>(kKeyNumberRun));
                for (int shift = 24; shift >= 0; shift -= 8)
                    key.push_back(static_cast<char>((length >> shift) & 0xFF));
                for (auto* d = run; d != s; ++d)
                    key.push_back(static_cast<char>(kKeyDigit + (*d - '0')));
            }
            continue;
        }
        if (asciiAlnum(c))
            key.push_back(static_cast<char>(kKeyLetter + (asciiUpper(c) - 'A')));
        else
            key.push_back(static_cast<char>(kKeyPunctuation + c));
        ++s;
    }
    return true;
}

int ZELName_CompareNaturalKeys(std::string_view a, std::string_view b)
{
    const size_t common = std::min(a.size(), b.size());
    if (const int result = std::memcmp(a.data(), b.data(), common))
        return result < 0 ? -1 : 1;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
