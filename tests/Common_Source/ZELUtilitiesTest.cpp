/*
 * Checks small helpers: lookups in a value-and-string table ended by a marker row, a byte XOR
 * checksum and a 32-bit word XOR checksum, and a test for text made only of digits with an
 * optional sign and point. It also checks numbered labels whose width follows the count, splitting
 * text into runs of one character class, and the folder getDocumentPath reports. Each test
 * compares literal inputs with expected outputs, and the tests share no state.
 */
#include "ZELUtilities.h"

#include <gtest/gtest.h>

namespace
{
// Values 1 and 7 both map to "dB", so a string lookup shows which row wins. Row 0 maps to an empty
// string, the same text that a missed value lookup returns.
const STRING_VALUE_LIST kUnits[] = {
    { 0, "" }, { 1, "dB" }, { 2, "Hz" }, { 7, "dB" }, { STRING_VALUE_LIST_END, nullptr },
};
} // namespace

TEST(StringValueListTest, LookupsTakeTheFirstExactMatch)
{
    EXPECT_EQ(GetStringByValue(kUnits, 2), "Hz");
    EXPECT_EQ(GetStringByValue(kUnits, 5), "");
    EXPECT_EQ(GetStringByValue(kUnits, -1), "") << "the end marker is no row";
    EXPECT_EQ(GetStringByValue(nullptr, 1), "");
    EXPECT_EQ(GetValueByString(kUnits, "dB"), 1u);
    // The match is case-sensitive, so "db" finds nothing. A miss or a null table gives 0xFFFFFFFF.
    EXPECT_EQ(GetValueByString(kUnits, "db"), 0xFFFFFFFFu);
    EXPECT_EQ(GetValueByString(nullptr, "dB"), 0xFFFFFFFFu);
}

TEST(ChecksumTest, ByteAndWordXor)
{
    const uint8_t bytes[] = { 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x3E, 0x02 };
    // The seven bytes XOR to 0xE3, and only the low seven bits are kept, giving 0x63. Likewise a
    // lone 0xFF gives 0x7F. A zero length or a null pointer gives 0.
    EXPECT_EQ(CalculateChecksum(bytes, sizeof(bytes)), 0x63);
    EXPECT_EQ(CalculateChecksum(bytes, 0), 0);
    EXPECT_EQ(CalculateChecksum(nullptr, 5), 0);
    const uint8_t high[] = { 0xFF };
    EXPECT_EQ(CalculateChecksum(high, 1), 0x7F);

    const uint32_t words[] = { 0xDEAD0000u, 0x0000BEEFu, 0x12345678u, 0x12345678u };
    // 0xDEAD0000 XOR 0x0000BEEF is 0xDEADBEEF, and the two equal words cancel each other out.
    EXPECT_EQ(CalculateChecksumDWord(words, 4), 0xDEADBEEFu);
    EXPECT_EQ(CalculateChecksumDWord(nullptr, 4), 0u);
}

TEST(NumericTextTest, DigitsSignsAndPoints)
{
    struct Case
    {
        const char* text;
        bool sign, point, expected;
    };
    // A sign passes only as the first character and only when allowed. A point passes at most once
    // and only when allowed. The empty string is never numeric, while leading zeros and a leading
    // point are accepted.
    const Case cases[] = {
        { "-12", false, false, false }, { "-12", true, false, true }, { "1-2", true, false, false },
        { "1.5.2", false, true, false }, { "1.5", false, true, true }, { "1.5", false, false, false },
        { "", true, true, false },       { "+7", true, false, true },  { "12a", true, true, false },
        { ".5", false, true, true },     { "007", false, false, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(stringOnlyContainsNumeric(c.text, c.sign, c.point), c.expected)
            << c.text << " sign=" << c.sign << " point=" << c.point;
}

TEST(FormattedNumberTest, WidthFollowsTheCount)
{
    struct Case
    {
        int first, count;
        const char* prefix;
        bool zeroFill;
        std::vector<std::string> expected;
    };
    // With zero fill, numbers are padded to the digit count of the count: ten labels take two
    // digits, nine take one. Without zero fill, 8 to 10 grow from one digit to two. A count of
    // zero or below adds nothing.
    const Case cases[] = {
        { 1, 4, "S", true, { "S1", "S2", "S3", "S4" } },
        { 1, 10, "", true, { "01", "02", "03", "04", "05", "06", "07", "08", "09", "10" } },
        { 1, 9, "", true, { "1", "2", "3", "4", "5", "6", "7", "8", "9" } },
        { 8, 3, "U", false, { "U8", "U9", "U10" } },
        { 1, 0, "U", true, {} },
        { 1, -3, "U", true, {} },
    };
    for (const auto& c : cases)
    {
        juce::StringArray out;
        // The function appends, so this entry must still be at index 0 afterwards.
        out.add("kept");
        CreateFormattedNumberArray(c.first, c.count, c.prefix, "", c.zeroFill, out);
        ASSERT_EQ(out.size(), static_cast<int>(c.expected.size()) + 1) << c.count;
        EXPECT_EQ(out[0], "kept");
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(out[static_cast<int>(i) + 1], juce::String(c.expected[i]));
    }

    juce::StringArray users;
    // 100 labels get three digits, and the two-blank suffix follows each number.
    CreateFormattedNumberArray(1, 100, "U", "  ", true, users);
    ASSERT_EQ(users.size(), 100);
    EXPECT_EQ(users[0], "U001  ");
    EXPECT_EQ(users[99], "U100  ");

    juce::StringArray many;
    CreateFormattedNumberArray(1, 512, "U", "", true, many);
    EXPECT_EQ(many[511], "U512");
    EXPECT_EQ(many[4], "U005");
}

TEST(TokenizeTest, RunsOfOneCharacterClass)
{
    struct Case
    {
        juce::String text;
        std::vector<juce::String> tokens;
    };
    // A run is letters, digits or blanks, while punctuation here stands as its own token. Empty
    // text gives one empty token, and the accented letter stays with the letters before it.
    const Case cases[] = {
        { "V30-A", { "V", "30", "-", "A" } },
        { "", { "" } },
        { "4X12  V30", { "4", "X", "12", "  ", "V", "30" } },
        { "MARSHALL'S", { "MARSHALL", "'", "S" } },
        { "W/ V30", { "W", "/", " ", "V", "30" } },
        { "AB\x01" "C", { "AB\x01" "C" } }, // a control character joins the run before it
        { juce::String("ab") + juce::String::charToString(0xE9) + "1",
          { juce::String("ab") + juce::String::charToString(0xE9), "1" } },
    };
    for (const auto& c : cases)
    {
        juce::StringArray out;
        TokenizeString(c.text, out);
        ASSERT_EQ(out.size(), static_cast<int>(c.tokens.size())) << c.text;
        for (size_t i = 0; i < c.tokens.size(); ++i)
            EXPECT_EQ(out[static_cast<int>(i)], c.tokens[i]) << c.text;
    }
}

TEST(DocumentPathTest, IsTheExecutablesFolder)
{
    // The document path must be an existing folder that contains the running executable.
    const juce::File folder(getDocumentPath());
    EXPECT_TRUE(folder.isDirectory());
    EXPECT_TRUE(juce::File::getSpecialLocation(juce::File::currentExecutableFile).isAChildOf(folder));
}
