/*
 * Checks the cab-name prettifier. ReformatString rewrites a juce::String in place, and
 * MatchesStringExclusionList picks which uppercase words keep their case: "ODS 2x12" stays as it
 * is, while "MESA" becomes "Mesa".
 */
#include "Devices/Vantor/VantorCabNames.h"

#include <gtest/gtest.h>

TEST(CabNamePrettifierTest, RewritesDeviceNames)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // Each row pairs an input with its expected rewrite. For example, the trailing zero of STERE0
    // comes out as Stereo, the X in 4X12 is lowercased only between digits, and DB becomes dB.
    const Case cases[] = {
        { "4X12 V30 EIGTH", "4x12 V30 Eighth" },
        { "ZEL STERE0 1960A", "ZEL Stereo 1960A" },
        { "MESA 4X12 OS", "Mesa 4x12 Os" },
        { "MARSHALL'S 1ST", "Marshall's 1st" },
        { "W/ V30", "w/ V30" },
        { "100US 3DB", "100US 3dB" },
        { "us 2ND", "Us 2nd" },
        { "Ods 2x12", "Ods 2x12" },
        { "ODS 2x12", "ODS 2x12" },
        { "QUELVAR JMPRE", "Quelvar JMPre" },
        { "A X 12", "A X 12" },  // X needs digits on both sides
        { "1 x 2", "1 X 2" },    // the neighbours are spaces, not digits
        { "3rd db", "3rd dB" },
        { "", "" },
        { "   ", "   " },
    };
    for (const auto& c : cases)
    {
        juce::String name(c.in);
        // The string is edited in place, so the result is read back from name.
        ReformatString(name);
        EXPECT_EQ(name, juce::String(c.out)) << c.in;
    }
}

TEST(CabNamePrettifierTest, ExclusionListIsExactAndComplete)
{
    EXPECT_TRUE(MatchesStringExclusionList("ODS"));
    // Matching is exact and case-sensitive, so only the all-uppercase form is listed.
    EXPECT_FALSE(MatchesStringExclusionList("Ods"));
    EXPECT_TRUE(MatchesStringExclusionList("XTC"));
    EXPECT_TRUE(MatchesStringExclusionList("AA"));
    EXPECT_FALSE(MatchesStringExclusionList(""));
    // Each entry must be non-null, non-empty and all uppercase, because an exact match against
    // mixed case could never succeed.
    for (const char* abbreviation : g_exclusionList)
    {
        ASSERT_NE(abbreviation, nullptr);
        EXPECT_TRUE(juce::String(abbreviation).isNotEmpty());
        EXPECT_EQ(juce::String(abbreviation), juce::String(abbreviation).toUpperCase());
    }
}
