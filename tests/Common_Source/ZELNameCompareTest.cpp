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
} // namespace

// The browser's fast natural order is the framework's natural order: on the cases where the
// rule has a turn (digit runs with and without leading zeros, whitespace at either end or on
// one side, case, punctuation against letters, one name a prefix of the other, characters
// beyond ASCII) and on many random names built from those parts.
TEST(ZELNameCompareTest, SameOrderAsTheFrameworksNaturalOrder)
{
    const char* cases[] = { "", " ", "a", "A", "b", "Cab 2.wav", "Cab 10.wav", "cab 2.WAV", "Cab 02.wav", "Cab 002.wav",
                            "Cab 0.wav", "Cab 00.wav", "Cab2.wav", "Cab  2.wav", " Cab 2.wav", "Cab 2 .wav", "Cab 2",
                            "Cab 2a", "Cab 2_b", "Cab_2", "Cab-2", "Cab 12 34", "Cab 12 4", "Cab 1.5", "Cab 1.10",
                            "V30 4x12 SM57 cap edge.wav", "v30 4X12 sm57 CAP edge.wav", "Z", "_", "~", "9", "10",
                            "0010", "010", "x\ty", "x y", "Ünïcödé 2.wav", "Ünïcödé 10.wav", "Cab 2.wav\n" };
    for (const char* a : cases)
        for (const char* b : cases)
            expectSameOrder(juce::String::fromUTF8(a), juce::String::fromUTF8(b));

    std::mt19937 rng(17);
    const char* parts[] = { "Cab", "cab", " ", "  ", "0", "00", "1", "12", "007", "9", "x", "X", ".", "_", "-", "wav", "\t" };
    auto randomName = [&] {
        juce::String s;
        const int n = (int) (rng() % 6);
        for (int i = 0; i < n; ++i)
            s << parts[rng() % (sizeof(parts) / sizeof(parts[0]))];
        return s;
    };
    for (int i = 0; i < 20000; ++i)
        expectSameOrder(randomName(), randomName());
}
