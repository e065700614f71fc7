#include "ZELNameUtilities.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
int sign(int v)
{
    return (v > 0) - (v < 0);
}

void expectSameOrder(const juce::String& a, const juce::String& b)
{
    ASSERT_EQ(sign(ZELName_CompareNatural(a, b)), sign(a.compareNatural(b))) << a << " | " << b;
    ASSERT_EQ(sign(ZELName_CompareNatural(b, a)), sign(b.compareNatural(a))) << b << " | " << a;
}

// The cases where the rule has a turn: digit runs with and without leading zeros, whitespace
// at either end or on one side, case, punctuation against letters, one name a prefix of the
// other, characters beyond ASCII.
const char* const k_cases[] = { "", " ", "a", "A", "b", "Cab 2.wav", "Cab 10.wav", "cab 2.WAV", "Cab 02.wav", "Cab 002.wav",
                                "Cab 0.wav", "Cab 00.wav", "Cab2.wav", "Cab  2.wav", " Cab 2.wav", "Cab 2 .wav", "Cab 2",
                                "Cab 2a", "Cab 2_b", "Cab_2", "Cab-2", "Cab 12 34", "Cab 12 4", "Cab 1.5", "Cab 1.10",
                                "V30 4x12 SM57 cap edge.wav", "v30 4X12 sm57 CAP edge.wav", "Z", "_", "~", "9", "10",
                                "0010", "010", "x\ty", "x y", "Ünïcödé 2.wav", "Ünïcödé 10.wav", "Cab 2.wav\n" };

// Random names built from those parts.
struct RandomNames
{
    juce::String operator()()
    {
        static const char* const parts[] = { "Cab", "cab", " ", "  ", "0", "00", "1", "12", "007", "9",
                                             "x", "X", ".", "_", "-", "wav", "\t" };
        juce::String s;
        const int n = (int) (rng() % 6);
        for (int i = 0; i < n; ++i)
            s << parts[rng() % (sizeof(parts) / sizeof(parts[0]))];
        return s;
    }
    std::mt19937 rng { 17 };
};
} // namespace

// The browser's fast natural order is the framework's natural order, on the corner cases and
// on many random names.
TEST(ZELNameCompareTest, SameOrderAsTheFrameworksNaturalOrder)
{
    for (const char* a : k_cases)
        for (const char* b : k_cases)
            expectSameOrder(juce::String::fromUTF8(a), juce::String::fromUTF8(b));

    RandomNames randomName;
    for (int i = 0; i < 20000; ++i)
        expectSameOrder(randomName(), randomName());
}

// The sort keys the folder scan computes once per name order ASCII names as the comparison
// does; a name with characters beyond ASCII gets no key.
TEST(ZELNameCompareTest, SortKeysOrderAsTheComparison)
{
    auto expectKeyOrder = [](const juce::String& a, const juce::String& b) {
        std::string keyA, keyB;
        const bool asciiA = ZELName_NaturalKey(a, keyA), asciiB = ZELName_NaturalKey(b, keyB);
        ASSERT_EQ(asciiA, a.getNumBytesAsUTF8() == static_cast<size_t>(a.length())) << a;
        ASSERT_EQ(asciiB, b.getNumBytesAsUTF8() == static_cast<size_t>(b.length())) << b;
        if (asciiA && asciiB)
        {
            ASSERT_EQ(sign(ZELName_CompareNaturalKeys(keyA, keyB)), sign(ZELName_CompareNatural(a, b))) << a << " | " << b;
        }
    };
    for (const char* a : k_cases)
        for (const char* b : k_cases)
            expectKeyOrder(juce::String::fromUTF8(a), juce::String::fromUTF8(b));

    // Longer runs and more punctuation than the parts above, where a key's layout could slip.
    const char* extra[] = { "0", "00", "000", "01", "001", "0100", "1", "9", "10", "99", "100", "123456789012", "1000000",
                            "!", "#", "~", "\x7f", "\x01", " ", "\t", "\r\n", "a", "Z", "z", "[", "`", "{", "@" };
    std::mt19937 rng(29);
    RandomNames randomName;
    auto mixed = [&] {
        juce::String s;
        const int n = (int) (rng() % 7);
        for (int i = 0; i < n; ++i)
            s << ((rng() % 2) ? juce::String(extra[rng() % (sizeof(extra) / sizeof(extra[0]))]) : randomName());
        return s;
    };
    for (int i = 0; i < 40000; ++i)
        expectKeyOrder(mixed(), mixed());
}
