/*
 * Tests for SysexStreamParser, which splits a byte stream of SysEx frames into messages at each
 * frame header that matches the chosen model. Each test loads a stream with SetSysexStream, pulls
 * messages one by one with GetNextMessage, and compares their bytes with frames built by
 * frameByHand. The counters GetTotalNumberOfMessages, GetStreamIndex and GetMessageHeaderCount are
 * checked after loading or after stepping. The split helper gathers every message of a stream, so
 * each expected split can be written as a plain list of frames.
 */
#include "SysexBytes.h"
#include "SysexStreamParser.h"

#include <gtest/gtest.h>

namespace
{
// Joins the byte vectors in list order into one stream; an empty list gives an empty vector.
std::vector<uint8_t> concat(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Loads the stream into a fresh parser and collects every message it yields. The cap of 1000 ends
// the loop if the parser never reports the end, so a stuck parser fails the comparison instead of
// hanging the run.
std::vector<std::vector<uint8_t>> split(const std::vector<uint8_t>& stream, uint8_t model)
{
    SysexStreamParser parser;
    EXPECT_TRUE(parser.SetSysexStream(stream.data(), stream.size(), model));
    std::vector<std::vector<uint8_t>> out;
    juce::MidiMessage msg;
    while (parser.GetNextMessage(msg) && out.size() < 1000)
        out.push_back(bytesOf(msg));
    return out;
}

// Two model-3 frames with different function bytes and payload lengths, and a model-6 frame with
// an empty payload, used as building blocks for the streams below.
const auto kA = frameByHand(3, 0x7A, { 0x05, 0x00, 0x10 });
const auto kB = frameByHand(3, 0x7C, { 0x01, 0x02, 0x03, 0x04, 0x05 });
const auto kC = frameByHand(6, 0x08, {});
} // namespace

TEST(SysexStreamParserTest, SplitsBackToBackMessages)
{
    const auto stream = concat({ kA, kB, kA });
    SysexStreamParser parser;
    ASSERT_TRUE(parser.SetSysexStream(stream.data(), stream.size(), 3));
    EXPECT_EQ(parser.GetTotalNumberOfMessages(), 3u);
    EXPECT_EQ(parser.GetSysexStreamSize(), stream.size());

    juce::MidiMessage msg;
    ASSERT_TRUE(parser.GetNextMessage(msg));
    EXPECT_EQ(bytesOf(msg), kA);
    // After each message the index sits just past it, so after the first message it equals the
    // first frame's length.
    EXPECT_EQ(parser.GetStreamIndex(), kA.size());
    ASSERT_TRUE(parser.GetNextMessage(msg));
    EXPECT_EQ(bytesOf(msg), kB);
    ASSERT_TRUE(parser.GetNextMessage(msg));
    EXPECT_EQ(bytesOf(msg), kA);
    EXPECT_EQ(parser.GetStreamIndex(), stream.size());
    EXPECT_FALSE(parser.GetNextMessage(msg));

    // Rewinding starts the walk again from the first message without reloading the stream.
    parser.ResetStreamIndex();
    ASSERT_TRUE(parser.GetNextMessage(msg));
    EXPECT_EQ(bytesOf(msg), kA);
}

TEST(SysexStreamParserTest, PatternsByModel)
{
    const auto mixed = concat({ kA, kC, kB });
    struct Case
    {
        uint8_t model;
        std::vector<std::vector<uint8_t>> expected;
    };
    // Models 254 and 255 split at every frame whatever its model byte, while model 7 matches no
    // header in this stream and yields nothing.
    const Case cases[] = {
        { 3, { concat({ kA, kC }), kB } }, // kC does not begin a model-3 message: it runs on
        { 6, { concat({ kC, kB }) } },      // nothing before the first model-6 header is taken
        { 254, { kA, kC, kB } },
        { 255, { kA, kC, kB } },
        { 7, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(split(mixed, c.model), c.expected) << int(c.model);

    SysexStreamParser parser;
    ASSERT_TRUE(parser.SetSysexStream(mixed.data(), mixed.size(), 7));
    // With no header matched, the message count is zero as well as the split being empty.
    EXPECT_EQ(parser.GetTotalNumberOfMessages(), 0u);
}

TEST(SysexStreamParserTest, EdgesOfTheStream)
{
    // A single message; a last message without its F7; an F7 inside a message that is not
    // followed by a header; a header cut off at the end.
    auto cut = kB;
    // Drops the last byte of the frame, its closing F7.
    cut.pop_back();
    auto inner = frameByHand(3, 0x7B, { 0x01, 0x02 });
    inner.insert(inner.begin() + 7, 0xF7); // an F7 not followed by a header does not end it
    const std::vector<uint8_t> partialHeader = { 0xF0, 0x00, 0x7D, 0x51 };

    EXPECT_EQ(split(kA, 3), std::vector<std::vector<uint8_t>>({ kA }));
    EXPECT_EQ(split(concat({ kA, cut }), 3), std::vector<std::vector<uint8_t>>({ kA, cut }));
    EXPECT_EQ(split(concat({ inner, kA }), 3), std::vector<std::vector<uint8_t>>({ inner, kA }));
    // A header cut short at the end does not start a message; its four bytes stay on the end of
    // the message before it.
    EXPECT_EQ(split(concat({ kA, partialHeader }), 3),
              std::vector<std::vector<uint8_t>>({ concat({ kA, partialHeader }) }));

    SysexStreamParser parser;
    const auto s = concat({ kA, partialHeader });
    ASSERT_TRUE(parser.SetSysexStream(s.data(), s.size(), 3));
    EXPECT_EQ(parser.GetTotalNumberOfMessages(), 1u) << "a match that runs past the end does not count";
    // The partial header is not counted as a header either.
    EXPECT_EQ(parser.GetMessageHeaderCount(), 1u);
}

TEST(SysexStreamParserTest, LeadingBytesDoNotRepeatAMessage)
{
    // Junk longer than the message before it: each message is taken once.
    const std::vector<uint8_t> junk(40, 0x11);
    // Forty junk bytes come before the first model-6 header; each of the two frames must still
    // come back exactly once.
    const auto stream = concat({ junk, kC, kC });
    EXPECT_EQ(split(stream, 6), std::vector<std::vector<uint8_t>>({ kC, kC }));
}

TEST(SysexStreamParserTest, NullAndEmptyStreams)
{
    SysexStreamParser parser;
    // A null pointer is refused even with a nonzero size, and the parser stays empty.
    EXPECT_FALSE(parser.SetSysexStream(nullptr, 10, 3));
    juce::MidiMessage msg;
    EXPECT_FALSE(parser.GetNextMessage(msg));
    EXPECT_EQ(parser.GetTotalNumberOfMessages(), 0u);

    const uint8_t none = 0;
    // A zero-length stream is accepted but yields no message.
    ASSERT_TRUE(parser.SetSysexStream(&none, 0, 3));
    EXPECT_FALSE(parser.GetNextMessage(msg));
    EXPECT_EQ(parser.GetSysexStreamSize(), 0u);

    ASSERT_TRUE(parser.SetSysexStream(kA.data(), kA.size(), 3));
    EXPECT_FALSE(parser.SetSysexStream(nullptr, 0, 6));
    EXPECT_EQ(parser.GetTotalNumberOfMessages(), 1u) << "a refused stream changes nothing";
}
