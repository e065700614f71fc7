/*
 * Helpers for lookup tables, checksums, the executable's folder, numeric strings, numbered labels
 * and splitting text by ASCII character class. The two table lookups walk a STRING_VALUE_LIST
 * until its end-marker row, which the table must contain. CalculateChecksum folds bytes with XOR
 * into a 7-bit value, and CalculateChecksumDWord folds whole 32-bit words the same way. No
 * function keeps state between calls.
 */
#include "ZELUtilities.h"

#include <cctype>
#include <cmath>

juce::String GetStringByValue(const STRING_VALUE_LIST* table, int value)
{
    if (table == nullptr)
        return {};
    // The value is converted to uint32_t before comparing, so a negative value is compared as its
    // unsigned wrap.
    for (const auto* row = table; row->value != STRING_VALUE_LIST_END; ++row)
        if (row->value == static_cast<uint32_t>(value))
            return juce::String(row->text);
    return {};
}

uint32_t GetValueByString(const STRING_VALUE_LIST* table, const juce::String& text)
{
    if (table == nullptr)
        return STRING_VALUE_LIST_END;
    for (const auto* row = table; row->value != STRING_VALUE_LIST_END; ++row)
        if (text == juce::String(row->text))
            return row->value;
    // STRING_VALUE_LIST_END doubles as the not-found result, for a null table or an unknown text.
    return STRING_VALUE_LIST_END;
}

uint8_t CalculateChecksum(const uint8_t* bytes, size_t count)
{
    if (bytes == nullptr)
        return 0;
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum ^= bytes[i];
    // The mask keeps the result within 7 bits: bytes 0x81 and 0x0F give 0x8E, returned as 0x0E.
    return static_cast<uint8_t>(sum & 0x7F);
}

uint32_t CalculateChecksumDWord(const uint32_t* words, size_t count)
{
    if (words == nullptr)
        return 0;
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum ^= words[i];
    return sum;
}

juce::String getDocumentPath()
{
    const auto path = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                          .getParentDirectory()
                          .getFullPathName();
    // An empty path falls back to ".".
    return path.isEmpty() ? juce::String(".") : path;
}

bool stringOnlyContainsNumeric(const juce::String& text, bool allowSign, bool allowDecimalPoint)
{
    if (text.isEmpty())
        return false;
    bool pointSeen = false;
    int index = 0;
    for (auto p = text.getCharPointer(); !p.isEmpty(); ++index)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        if (c >= '0' && c <= '9')
            continue;
        // A sign counts only as the first character, so "-5" passes and "5-" fails; a lone "-" or
        // "." also passes, since no digit is required.
        if (allowSign && index == 0 && (c == '+' || c == '-'))
            continue;
        if (allowDecimalPoint && c == '.' && !pointSeen)
        {
            pointSeen = true;
            continue;
        }
        return false;
    }
    return true;
}

void CreateFormattedNumberArray(int first, int count, const juce::String& prefix, const juce::String& suffix,
                                bool zeroFill, juce::StringArray& out)
{
    if (count < 1)
        return;
    // The width is the digit count of count, not of the largest number: first 1 and count 12 give
    // width 2, so "01" to "12". paddedLeft never shortens, so first 95 with count 10 still writes
    // "104".
    const int width = static_cast<int>(std::trunc(std::log10(static_cast<float>(count)))) + 1;
    for (int i = 0; i < count; ++i)
    {
        // Adding in 64 bits keeps first + i from overflowing near the int limit.
        const juce::String number(static_cast<juce::int64>(first) + i);
        out.add(prefix + (zeroFill ? number.paddedLeft('0', width) : number) + suffix);
    }
}

namespace
{
enum class CharClass
{
    none,
    letter,
    digit,
    space,
    punct
};

// The C library's classes in the "C" locale: nothing beyond ASCII belongs to a class.
CharClass classify(juce::juce_wchar c)
{
    if (c < 0 || c > 0x7F)
        return CharClass::none;
    const int ch = static_cast<int>(c);
    if (std::isalpha(ch))
        return CharClass::letter;
    if (std::isdigit(ch))
        return CharClass::digit;
    if (std::isspace(ch))
        return CharClass::space;
    if (std::ispunct(ch))
        return CharClass::punct;
    return CharClass::none;
}
} // namespace

void TokenizeString(const juce::String& text, juce::StringArray& out)
{
    // Empty text still yields one empty token.
    if (text.isEmpty())
    {
        out.add({});
        return;
    }
    juce::String token;
    CharClass tokenClass = CharClass::none;
    bool started = false;
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const juce::juce_wchar c = p.getAndAdvance();
        const CharClass cls = classify(c);
        // A character of no class joins the current token whatever its class, and a class change
        // starts a new one: "ab12 c" gives "ab", "12", " ", "c".
        if (started && (cls == CharClass::none || cls == tokenClass))
        {
            token += juce::String::charToString(c);
            continue;
        }
        if (started)
            out.add(token);
        token = juce::String::charToString(c);
        tokenClass = cls;
        started = true;
    }
    out.add(token);
}
