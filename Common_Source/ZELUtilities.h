#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// A value-to-text table: rows of a 32-bit value and a text, ended by a row whose value is
// STRING_VALUE_LIST_END. Lookups take the first matching row.
struct STRING_VALUE_LIST
{
    uint32_t value;
    const char* text;
};

constexpr uint32_t STRING_VALUE_LIST_END = 0xFFFFFFFFu;

// Text of the first row holding the value; empty when none does or the table is null.
juce::String GetStringByValue(const STRING_VALUE_LIST* table, int value);

// Value of the first row whose text equals the argument exactly (case-sensitive);
// 0xFFFFFFFF when none does or the table is null.
uint32_t GetValueByString(const STRING_VALUE_LIST* table, const juce::String& text);

// XOR of count bytes, masked to 7 bits: the SysEx checksum. 0 for a null pointer.
uint8_t CalculateChecksum(const uint8_t* bytes, size_t count);

// XOR of count 32-bit words: the check word of a device IR dump. 0 for a null pointer.
uint32_t CalculateChecksumDWord(const uint32_t* words, size_t count);

// Folder of the running executable; "." when it cannot be found.
juce::String getDocumentPath();

// True when the text is not empty and holds only decimal digits, optionally one leading
// sign and (anywhere) one decimal point.
bool stringOnlyContainsNumeric(const juce::String& text, bool allowSign, bool allowDecimalPoint);

// Appends count entries prefix + (first + i) + suffix. With zero filling the number is
// padded on the left to trunc(log10(count)) + 1 digits: the width follows the count.
void CreateFormattedNumberArray(int first, int count, const juce::String& prefix,
                                const juce::String& suffix, bool zeroFill, juce::StringArray& out);

// Appends the maximal runs of letters, digits, white space and punctuation of the text.
// A character of none of these classes joins the run before it. An empty text gives one
// empty token.
void TokenizeString(const juce::String& text, juce::StringArray& out);
