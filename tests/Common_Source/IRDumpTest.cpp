/*
 * Tests the IR dump code from end to end: how model, firmware major version, reported user-cab
 * count, destination type and slot give a cab number; how sample words are packed into SysEx and
 * unpacked again; and how damaged dumps are refused. Packed output is compared byte for byte with
 * dumps built by the HandBuiltDumps helpers (cabDumpMessages, rawDumpMessages, join, reseal,
 * message). Refusal tests fill output buffers with a sentinel such as 0x55555555 before each call,
 * so any write before a failure shows up. The one-pass blob checks are held to Walk_Dump_Blob's
 * verdicts, words and cab number, including on a dump with each byte damaged in turn.
 */
#include "HandBuiltDumps.h"

#include <IRUtilities.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Sets only the model and major version, the two fields these tests vary; the other fields stay as
// default-constructed.
ZELSysexMsg::PAYLOAD_QUERY_VERSION versionOf(uint8_t model, uint32_t major)
{
    ZELSysexMsg::PAYLOAD_QUERY_VERSION v;
    v.model = model;
    v.majorVersion = major;
    return v;
}

// Only USER_CAB_COUNT is set. The cases below show models 6 and 7 at firmware 19 placing
// scratchpads after 512 user cabs even when 0 is reported, while model 3 at firmware 20 and model
// 8 at 25 use the reported count.
ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfoWithUserCabs(uint16_t count)
{
    ZELSysexMsg::PAYLOAD_GET_SYSINFO s;
    s.values[ZELSysexMsg::PAYLOAD_GET_SYSINFO::USER_CAB_COUNT] = count;
    return s;
}
} // namespace

TEST(IRDumpTest, CabNumberForEveryModelAndDestination)
{
    struct Case
    {
        uint8_t model;
        uint32_t major;
        uint16_t reportedUserCabs;
        int type;
        uint16_t slot;
        uint32_t expected;
    };
    // Each row is model, firmware major, reported user cabs, type, slot, expected cab. Types 1 to
    // 4 land after the user cabs: model 6 gives 512 + (4 - 1) = 515 for type 4, and model 3 below
    // firmware 20 gives 100 + 3 = 103. Type 5 passes the slot through, even 65535. The other types
    // give the model's largest cab number (16383 or 127). Models 1 and 254 give 0 for every
    // request.
    const Case cases[] = {
        // Models 6 to 8 with 512 user cabs: scratchpads follow the user cabs.
        { 6, 19, 0, 1, 0, 512 }, { 6, 19, 0, 2, 0, 513 }, { 7, 19, 0, 3, 0, 514 }, { 8, 25, 512, 4, 0, 515 },
        { 6, 19, 0, 5, 700, 700 },
        { 8, 25, 512, 0, 0, 16383 }, { 7, 19, 0, 6, 3, 16383 }, { 6, 19, 0, -1, 3, 16383 },
        { 6, 19, 0, 5, 65535, 65535 }, // does not fit: packing refuses it
        // Model 3 below firmware 20: 100 user cabs.
        { 3, 19, 0, 1, 0, 100 }, { 3, 19, 0, 2, 0, 101 }, { 3, 19, 0, 3, 0, 102 }, { 3, 19, 0, 4, 0, 103 },
        { 3, 19, 0, 5, 99, 99 },
        { 3, 19, 0, 5, 300, 300 },   // kept whole, not cut to 44: packing refuses it
        { 3, 19, 0, 7, 0, 127 },
        { 3, 20, 120, 1, 0, 120 },
        // Models without cab IRs.
        { 1, 19, 0, 1, 0, 0 }, { 1, 19, 0, 5, 12, 0 }, { 254, 0, 0, 0, 0, 0 },
    };
    // A single EXPECT covers all rows, so the streamed context is what names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(IR_GetCabNumber(versionOf(c.model, c.major), sysinfoWithUserCabs(c.reportedUserCabs), c.type, c.slot)
                      .value,
                  c.expected)
            << "model " << int(c.model) << " type " << c.type << " slot " << c.slot;
}

TEST(IRDumpTest, DumpSizesAndCabNumberLimitsByModel)
{
    // Models 6 to 8 add one byte to each dump and allow cab numbers up to 16383 instead of 127.
    // The packing tests below check dump sizes against these same two figures.
    for (uint8_t model : std::initializer_list<uint8_t> { 6, 7, 8 })
    {
        EXPECT_EQ(IR_GetDumpSize(model), 10905);
        EXPECT_EQ(IR_GetMaxCabNumber(model), 16383u);
    }
    // Model bytes outside 6 to 8, including 127 and 254, get the smaller size and limit.
    for (uint8_t model : std::initializer_list<uint8_t> { 1, 3, 127, 254 })
    {
        EXPECT_EQ(IR_GetDumpSize(model), 10904);
        EXPECT_EQ(IR_GetMaxCabNumber(model), 127u);
    }
}

TEST(IRDumpTest, KindOfDumpByItsSixthByte)
{
    // Wraps a byte list in a MemoryBlock of exactly that size, so each check sees only the bytes
    // given.
    auto block = [](std::initializer_list<uint8_t> bytes) {
        return juce::MemoryBlock(std::data(bytes), bytes.size());
    };
    // Only six bytes are given. isCabIR accepts this prefix and isRawCabIR refuses it, and the
    // next pair reverses this. So the two tests tell the kinds apart by the bytes at offsets 4 and
    // 5, not by length.
    EXPECT_TRUE(isCabIR(block({ 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x7A })));
    EXPECT_FALSE(isRawCabIR(block({ 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x7A })));
    EXPECT_TRUE(isRawCabIR(block({ 0xF0, 0x00, 0x7D, 0x51, 0x06, 0x67 })));
    EXPECT_FALSE(isCabIR(block({ 0xF0, 0x00, 0x7D, 0x51, 0x06, 0x67 })));
    // Five bytes are too few for either kind, and an empty block is refused.
    EXPECT_FALSE(isCabIR(block({ 0xF0, 0x00, 0x7D, 0x51, 0x03 })));
    EXPECT_FALSE(isRawCabIR(block({ 0xF0, 0x00, 0x7D, 0x51, 0x03 })));
    EXPECT_FALSE(isCabIR(juce::MemoryBlock()));
}

//==============================================================================
namespace
{
using namespace HandBuiltDumps;

// Copies the block into a vector so that byte ranges can be compared and printed when a check
// fails.
std::vector<uint8_t> bytesOf(const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(p, p + block.getSize());
}

// Packs into a fresh block and records a failed pack as a test failure, with its arguments. The
// block is still returned, so the caller's own size or content checks also fail. Defaults are no
// reported user cabs and firmware 19.
juce::MemoryBlock packed(const std::vector<uint32_t>& words, uint8_t model, int type, uint16_t slot,
                         uint16_t reportedUserCabs = 0, uint32_t major = 19)
{
    juce::MemoryBlock out;
    EXPECT_TRUE(IR_PackUintToSysex(words.data(), type, slot, versionOf(model, major),
                                   sysinfoWithUserCabs(reportedUserCabs), out))
        << "model " << int(model) << " type " << type << " slot " << slot;
    return out;
}
} // namespace

TEST(IRDumpTest, PackedDumpsMatchTheDocumentedBytes)
{
    // Start message, model 6, cab 515 (scratchpad 4 after 512 user cabs), 2048 words.
    std::vector<uint32_t> words(2048, 0);
    // Only word 0 is nonzero, so its encoding can be found in the first data message and in the
    // end message.
    words[0] = 0xDEADBEEFu;
    // Type 4 at slot 0 on model 6 is cab 515, as in the cab-number table above.
    const auto model6 = bytesOf(packed(words, 6, 4, 0));
    ASSERT_EQ(model6.size(), 10905u);
    // These 12 bytes are the whole start message. Its cab number takes two bytes, where model 3
    // below firmware 20 uses one, and that accounts for the one-byte difference in dump size.
    EXPECT_EQ(std::vector<uint8_t>(model6.begin(), model6.begin() + 12),
              (std::vector<uint8_t> { 0xF0, 0x00, 0x7D, 0x51, 0x06, 0x7A, 0x04, 0x03, 0x00, 0x10, 0x37, 0xF7 }));

    // End message, model 3, check word 0xDEADBEEF.
    const auto model3 = bytesOf(packed(words, 3, 5, 99));
    // Model 3 gives one byte less, the size IR_GetDumpSize reports for it.
    ASSERT_EQ(model3.size(), 10904u);
    EXPECT_EQ(std::vector<uint8_t>(model3.end() - 13, model3.end()),
              (std::vector<uint8_t> { 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x7C, 0x6F, 0x7D, 0x36, 0x75, 0x0D, 0x7F, 0xF7 }));
    // Its first data message carries the word as five 7-bit groups after the count 32.
    EXPECT_EQ(std::vector<uint8_t>(model3.begin() + 11, model3.begin() + 11 + 13),
              (std::vector<uint8_t> { 0xF0, 0x00, 0x7D, 0x51, 0x03, 0x7B, 0x20, 0x00, 0x6F, 0x7D, 0x36, 0x75, 0x0D }));

    // Model 3, scratchpad 4 below firmware 20: cab 103 in one byte.
    const auto scratch = bytesOf(packed(words, 3, 4, 0));
    // Below firmware 20, model 3 places scratchpad 4 at 100 + 3 = 103, which fits the single cab
    // byte at offset 6. It is followed by the same two bytes that follow the model-6 start's cab
    // number.
    EXPECT_EQ(std::vector<uint8_t>(scratch.begin() + 6, scratch.begin() + 9), (std::vector<uint8_t> { 0x67, 0x00, 0x10 }));
}

TEST(IRDumpTest, PackingEqualsTheHandBuiltDumpForEveryModelAndDestination)
{
    struct Destination
    {
        int type;
        uint16_t slot;
    };
    // Slots 0 and 42 under type 5 test the pass-through. Type 0 tests the fallback to the largest
    // cab number, and model 1 (in the loop) tests cab 0.
    const Destination destinations[] = { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 5, 0 }, { 5, 42 }, { 0, 0 } };
    for (uint8_t model : std::initializer_list<uint8_t> { 3, 6, 7, 8, 1 })
        for (const auto& d : destinations)
        {
            // The second argument differs for each model and type, so no two pairs pack the same
            // words.
            const auto words = sampleWords(0x80, model * 100u + static_cast<uint32_t>(d.type));
            // The cab number is computed from the same inputs given to packing, so the hand-built
            // reference carries the same cab.
            const auto cab = IR_GetCabNumber(versionOf(model, 19), sysinfoWithUserCabs(0), d.type, d.slot).value;
            const auto dump = packed(words, model, d.type, d.slot);
            EXPECT_EQ(dump, join(cabDumpMessages(model, cab, words))) << "model " << int(model) << " type " << d.type;
            // Models 1 and 3 give 10904 bytes and models 6 to 8 give 10905, matching
            // IR_GetDumpSize.
            EXPECT_EQ(dump.getSize(), model == 3 || model == 1 ? 10904u : 10905u);

            std::vector<uint32_t> back(2048, 0);
            // Pre-set to 0xFFFF, so a cab number the unpack never writes cannot match.
            uint16_t backCab = 0xFFFF;
            // Unpacking must give back both the words and the cab number, which closes the round
            // trip.
            EXPECT_EQ(IR_UnpackSysexDump(dump, back.data(), &backCab), eIRDumpOk);
            EXPECT_EQ(back, words);
            EXPECT_EQ(backCab, cab);
        }
}

TEST(IRDumpTest, SamplesSurviveWordsDumpAndBackExactlyForEveryModelAndDestination)
{
    std::vector<double> samples(2048, 0.0);
    // Samples are rounded through float, so the conversion to words and back can be exact. The
    // last eight stay 0.0, and the exact comparison below covers them too.
    for (size_t i = 0; i < 2040; ++i)
        samples[i] = static_cast<double>(static_cast<float>(std::cos(0.37 * static_cast<double>(i)) / (1.0 + 0.01 * static_cast<double>(i))));

    for (uint8_t model : std::initializer_list<uint8_t> { 3, 6, 7, 8 })
        for (int type = 1; type <= 5; ++type)
        {
            std::vector<uint32_t> words(2048);
            ASSERT_TRUE(IR_ConvertFloatingPtToUint(samples.data(), "Trip", words.data()));
            // Recorded before packing because packing for any model must leave the connected model
            // unchanged.
            const uint8_t before = ZELSysexMsg::ConnectedModel();
            // Models 6 to 8 are packed at firmware 25 with 512 reported user cabs. Type 5 passes
            // slot 77 through, and types 1 to 4 land after the user cabs.
            const auto dump = model == 3 ? packed(words, model, type, 77) : packed(words, model, type, 77, 512, 25);
            EXPECT_EQ(ZELSysexMsg::ConnectedModel(), before) << "packing leaves the connected model alone";

            std::vector<uint32_t> wordsBack(2048);
            // A null cab pointer: the cab number is not requested here.
            ASSERT_TRUE(IR_UnpackSysexToUint(dump, wordsBack.data(), nullptr));
            // Pre-filled with 1.0, so an entry the conversion never writes cannot match the zero
            // tail of samples.
            std::vector<double> back(2048, 1.0);
            ASSERT_TRUE(IR_ConvertUintToFloatingPt(wordsBack.data(), back.data()));
            EXPECT_EQ(back, samples) << "model " << int(model) << " type " << type;
            juce::String name;
            // The name given to the float-to-word conversion must be readable from the packed
            // dump.
            ASSERT_TRUE(IR_ParseNameFromSysex(dump, name));
            EXPECT_EQ(name, "Trip");
        }
}

TEST(IRDumpTest, CabNumbersThatDoNotFitAreRefusedNotCut)
{
    const auto words = sampleWords(0x80, 1);
    struct Case
    {
        uint8_t model;
        uint32_t major;
        uint16_t reportedUserCabs;
        int type;
        uint16_t slot;
    };
    // Each row needs a cab number beyond the model's limit. For model 3: slots 128 and 300 exceed
    // 127, and 200 user cabs put scratchpad 1 at 200. For models 6 and 8: slot 16384 exceeds
    // 16383, and 16383 user cabs put scratchpad 2 at 16384.
    const Case cases[] = {
        { 3, 19, 0, 5, 300 },    // would have become cab 44
        { 3, 19, 0, 5, 128 },
        { 3, 20, 200, 1, 0 },    // scratchpads past 127
        { 6, 19, 0, 5, 16384 },
        { 8, 25, 16383, 2, 0 },
    };
    for (const auto& c : cases)
    {
        // Filled with 0xAA, so the following check proves that a refused pack writes none of the
        // IR_DUMP_MAX_BYTES bytes.
        std::vector<uint8_t> out(IR_DUMP_MAX_BYTES, 0xAA);
        EXPECT_FALSE(IR_PackUintToSysex(words.data(), c.type, c.slot, versionOf(c.model, c.major),
                                        sysinfoWithUserCabs(c.reportedUserCabs), out.data()))
            << "model " << int(c.model) << " type " << c.type << " slot " << c.slot;
        EXPECT_EQ(out, std::vector<uint8_t>(IR_DUMP_MAX_BYTES, 0xAA));
    }
    // The largest numbers that fit still pack.
    EXPECT_EQ(packed(words, 3, 5, 127).getSize(), 10904u);
    // 127 and 16383 are the limits from IR_GetMaxCabNumber, and they still pack at full size.
    EXPECT_EQ(packed(words, 6, 5, 16383).getSize(), 10905u);

    std::vector<uint8_t> out(IR_DUMP_MAX_BYTES);
    // A null word array or a null output pointer is refused as well.
    EXPECT_FALSE(IR_PackUintToSysex(nullptr, 5, 1, versionOf(3, 19), sysinfoWithUserCabs(0), out.data()));
    EXPECT_FALSE(IR_PackUintToSysex(words.data(), 5, 1, versionOf(3, 19), sysinfoWithUserCabs(0),
                                    static_cast<uint8_t*>(nullptr)));
}

TEST(IRDumpTest, CorruptCabDumpsAreRefusedWithTheirReasonAndNothingWritten)
{
    const auto words = sampleWords(0x80, 7);
    // The reference dump has 66 messages: index 0 is the start, 1 to 64 carry 32 words each, and
    // 65 is the end. The cases below use these indices.
    const auto good = cabDumpMessages(6, 515, words);

    auto without = [&](size_t index) {
        auto m = good;
        m.erase(m.begin() + static_cast<long>(index));
        // Drops one message and joins the rest into one block.
        return join(m);
    };
    auto withMessage = [&](size_t index, const std::vector<uint8_t>& extra) {
        auto m = good;
        // Inserts a copy of a message before the given index.
        m.insert(m.begin() + static_cast<long>(index), extra);
        return join(m);
    };
    // Sets one byte of one message. With resealed set, reseal makes that message's own checksum
    // agree again, so the damage can surface only at the dump-wide check word. Compare the two
    // flipped-bit cases.
    auto changed = [&](size_t index, size_t byte, uint8_t value, bool resealed) {
        auto m = good;
        m[index][byte] = value;
        if (resealed)
            reseal(m[index]);
        return join(m);
    };
    // Takes the first size bytes of the whole dump.
    auto prefix = [&](size_t size) { return juce::MemoryBlock(join(good).getData(), size); };
    const auto whole = join(good);
    auto strayAfter = whole;
    strayAfter.append("\x00", 1);
    juce::MemoryBlock strayBefore("\x01", 1);
    strayBefore.append(whole.getData(), whole.getSize());
    std::vector<uint8_t> startWith2047 = { 0x04, 0x03 };
    // A start body that declares 2047 words. Added after the real start, it counts as a second
    // start. In place of the real start, it gives a bad word count.
    putGroups(startWith2047, 2047, 2);

    struct Case
    {
        const char* what;
        juce::MemoryBlock dump;
        IR_DUMP_RESULT expected;
    };
    // Reasons are ranked. Too little to frame is NotADump, and a broken message is BadMessage
    // before any count of starts, words or ends is made. A sound message in the wrong place is
    // UnexpectedMessage, and word content is checked last through the check word.
    const Case cases[] = {
        { "empty", juce::MemoryBlock(), eIRDumpEmpty },
        { "5 bytes", prefix(5), eIRDumpNotADump },
        { "111 bytes", prefix(111), eIRDumpBadMessage },
        { "not SysEx at all", juce::MemoryBlock("RIFF....WAVEfmt ", 16), eIRDumpNotADump },
        { "cut in the middle", prefix(whole.getSize() / 2 + 7), eIRDumpBadMessage },
        { "missing end message", without(65), eIRDumpMissingEnd },
        { "missing start message", without(0), eIRDumpMissingStart },
        { "missing one data message", without(30), eIRDumpMissingWords },
        { "one data message too many", withMessage(30, good[30]), eIRDumpTooManyWords },
        { "two start messages", withMessage(1, good[0]), eIRDumpRepeatedStart },
        { "two end messages", withMessage(66, good[65]), eIRDumpRepeatedEnd },
        { "data after the end", withMessage(66, good[5]), eIRDumpUnexpectedMessage },
        { "flipped data bit", changed(10, 20, good[10][20] ^ 0x01, false), eIRDumpBadMessage },
        { "flipped bit, checksum fixed", changed(10, 20, good[10][20] ^ 0x01, true), eIRDumpBadCheckWord },
        { "bad check word", changed(65, 6, good[65][6] ^ 0x01, true), eIRDumpBadCheckWord },
        { "data word count 31", changed(3, 6, 31, true), eIRDumpBadWordCount },
        { "start declares 2047 words", withMessage(1, message(6, 0x7A, startWith2047)), eIRDumpRepeatedStart },
        { "start declares 2047 words alone",
          [&] { auto m = good; m[0] = message(6, 0x7A, startWith2047); return join(m); }(), eIRDumpBadWordCount },
        { "one message of another model", changed(20, 4, 3, true), eIRDumpBadMessage },
        { "whole dump of another kind in the middle", withMessage(2, message(6, 0x64, { 0x7A, 0x00 })),
          eIRDumpUnexpectedMessage },
        { "stray byte after", strayAfter, eIRDumpBadMessage },
        { "stray byte before", strayBefore, eIRDumpNotADump },
        { "raw dump", join(rawDumpMessages(6, std::vector<uint32_t>(8192, 5))), eIRDumpUnexpectedMessage },
    };
    for (const auto& c : cases)
    {
        // Both outputs start as sentinels, so the checks after the call prove a refused dump
        // writes neither words nor cab number.
        std::vector<uint32_t> out(2048, 0x55555555u);
        uint16_t cab = 0x5555;
        EXPECT_EQ(IR_UnpackSysexDump(c.dump, out.data(), &cab), c.expected) << c.what;
        EXPECT_EQ(out, std::vector<uint32_t>(2048, 0x55555555u)) << c.what;
        EXPECT_EQ(cab, 0x5555) << c.what;

        // Rename runs the same check on a copy, and a refusal must leave the copy's bytes
        // unchanged.
        auto renamed = c.dump;
        EXPECT_FALSE(IR_Rename(renamed, "New name")) << c.what;
        EXPECT_EQ(bytesOf(renamed), bytesOf(c.dump)) << c.what << ": a failed rename leaves the block alone";

        // The catalogue's blob check is the same rule: same verdict, same reason.
        if (c.dump.getSize() >= 6)
        {
            // Reads the model byte from offset 4 of the dump itself, so the blob check is asked
            // about the model the dump claims. The size guard above keeps this read inside the
            // block.
            const auto model = static_cast<const uint8_t*>(c.dump.getData())[4];
            // Only word 0 is set as a sentinel. It must survive every refusal.
            auto payload = std::make_unique<ZELSysexMsg::PAYLOAD_CAB_DUMP>();
            payload->words[0] = 0x55555555u;
            EXPECT_EQ(ZELSysexMsg::Check_Cab_Dump_Blob(c.dump.getData(), c.dump.getSize(), model, payload.get()),
                      c.expected)
                << c.what;
            // The boolean form must reject every case that the result form refuses.
            EXPECT_FALSE(ZELSysexMsg::Verify_Cab_Dump_Blob(c.dump.getData(), c.dump.getSize(), model, payload.get()))
                << c.what;
            EXPECT_EQ(payload->words[0], 0x55555555u) << c.what;
        }
    }
    // With null outputs, a whole dump is still accepted, and nothing is written.
    EXPECT_EQ(IR_UnpackSysexDump(whole, nullptr, nullptr), eIRDumpOk);
    EXPECT_TRUE(ZELSysexMsg::Verify_Cab_Dump_Blob(whole.getData(), whole.getSize(), 6, nullptr));
    // Checked for another model, or for a model byte no SysEx message can carry, a good
    // dump is not a dump at all.
    EXPECT_EQ(ZELSysexMsg::Check_Cab_Dump_Blob(whole.getData(), whole.getSize(), 3, nullptr), eIRDumpNotADump);
    auto highModel = whole;
    // Sets the model byte to a value with the high bit set.
    static_cast<uint8_t*>(highModel.getData())[4] = 0x86;
    EXPECT_EQ(IR_UnpackSysexDump(highModel, nullptr, nullptr), eIRDumpNotADump);
}

TEST(IRDumpTest, RawDumpsUnpackWholeOrNotAtAll)
{
    std::vector<uint32_t> words(8192);
    // Multiplying by the index and XOR-ing with a fixed pattern gives neighbouring words different
    // values in all four bytes.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint32_t>(i * 40503u) ^ 0x3F000000u;
    const auto good = rawDumpMessages(8, words);

    std::vector<uint32_t> out(8192, 0);
    EXPECT_EQ(IR_UnpackRawSysexDump(join(good), out.data()), eIRDumpOk);
    EXPECT_EQ(out, words);

    auto noEnd = good;
    noEnd.pop_back();
    auto badCheck = good;
    // Changes a byte inside the end message and reseals it, so only the check word is wrong.
    badCheck.back()[7] ^= 0x01;
    reseal(badCheck.back());
    auto missingData = good;
    // Removing message 100 leaves a dump that is framed correctly but one data message short.
    missingData.erase(missingData.begin() + 100);

    struct Case
    {
        const char* what;
        juce::MemoryBlock dump;
        IR_DUMP_RESULT expected;
    };
    const Case cases[] = {
        { "missing end", join(noEnd), eIRDumpMissingEnd },
        { "bad check word", join(badCheck), eIRDumpBadCheckWord },
        { "missing data", join(missingData), eIRDumpMissingWords },
        { "cab dump", join(cabDumpMessages(8, 3, sampleWords(0x80, 1))), eIRDumpUnexpectedMessage },
        { "empty", juce::MemoryBlock(), eIRDumpEmpty },
    };
    for (const auto& c : cases)
    {
        // Filled with 9, so the comparison after the call proves each refusal writes no words.
        std::vector<uint32_t> untouched(8192, 9);
        EXPECT_EQ(IR_UnpackRawSysexDump(c.dump, untouched.data()), c.expected) << c.what;
        EXPECT_EQ(untouched, std::vector<uint32_t>(8192, 9)) << c.what;
    }
    // The boolean form reports the same verdicts, and it accepts a null output for a whole dump.
    EXPECT_FALSE(IR_UnpackRawSysexToUint(join(noEnd), nullptr));
    EXPECT_TRUE(IR_UnpackRawSysexToUint(join(good), nullptr));
}

namespace
{
// What a dump check answers: the verdict, and the words and cab number it handed out.
struct DumpAnswer
{
    // Verdict from whichever path answered.
    IR_DUMP_RESULT result;
    // 8192 words for raw dumps and 2048 for cab dumps, pre-filled with 0x55555555.
    std::vector<uint32_t> words;
    // Stays 0x5555 when nothing writes it. This always holds for raw dumps, where neither path is
    // given a cab pointer.
    uint32_t cab;
};

DumpAnswer answerOf(bool raw, const juce::MemoryBlock& dump, uint8_t model, bool walkOnly)
{
    // Both paths start from the same sentinels, so their answers compare equal only if they wrote
    // the same values, or wrote nothing.
    DumpAnswer a { eIRDumpOk, std::vector<uint32_t>(raw ? 8192 : 2048, 0x55555555u), 0x5555 };
    if (walkOnly)
    {
        // With walkOnly, Walk_Dump_Blob writes straight into the answer. Raw dumps get a null cab
        // pointer.
        a.result = ZELSysexMsg::Walk_Dump_Blob(raw, dump.getData(), dump.getSize(), model, a.words.data(),
                                               raw ? nullptr : &a.cab);
        return a;
    }
    if (raw)
    {
        // The payload is heap-allocated and filled with the same sentinel as the walk's vector, so
        // unwritten words compare equal.
        auto out = std::make_unique<ZELSysexMsg::PAYLOAD_RAWIR_DUMP>();
        std::fill(std::begin(out->words), std::end(out->words), 0x55555555u);
        a.result = ZELSysexMsg::Check_RawIR_Dump_Blob(dump.getData(), dump.getSize(), model, out.get());
        a.words.assign(std::begin(out->words), std::end(out->words));
        return a;
    }
    auto out = std::make_unique<ZELSysexMsg::PAYLOAD_CAB_DUMP>();
    std::fill(std::begin(out->words), std::end(out->words), 0x55555555u);
    // Set to the same 0x5555 default, so a check that never writes the cab agrees with the walk.
    out->cabNumber = ZELSysexMsg::CAB_NUMBER(0x5555);
    a.result = ZELSysexMsg::Check_Cab_Dump_Blob(dump.getData(), dump.getSize(), model, out.get());
    a.words.assign(std::begin(out->words), std::end(out->words));
    a.cab = out->cabNumber.value;
    return a;
}

// The check that the browser and the importer use against the rule's walk alone: the same
// verdict, the same words and cab number, the same word 7 when only that is asked, and the
// same verdict when nothing is asked.
::testing::AssertionResult answersAsTheWalk(bool raw, const juce::MemoryBlock& dump, uint8_t model)
{
    // The checked answer uses the payload structs, and the walked answer uses Walk_Dump_Blob.
    const auto checked = answerOf(raw, dump, model, false);
    const auto walked = answerOf(raw, dump, model, true);
    if (checked.result != walked.result)
        return ::testing::AssertionFailure() << "verdict " << checked.result << ", the walk's " << walked.result;
    if (checked.words != walked.words || checked.cab != walked.cab)
        return ::testing::AssertionFailure() << "other words or cab number than the walk's";
    // Asks again with no payload. The verdict must not depend on whether words are requested.
    const auto unasked = raw ? ZELSysexMsg::Check_RawIR_Dump_Blob(dump.getData(), dump.getSize(), model, nullptr)
                             : ZELSysexMsg::Check_Cab_Dump_Blob(dump.getData(), dump.getSize(), model, nullptr);
    if (unasked != walked.result)
        return ::testing::AssertionFailure() << "verdict " << unasked << " without words, the walk's " << walked.result;
    if (!raw)
    {
        uint32_t word = 0x55555555u;
        // Asks for word 7 alone. On success it must equal the walk's word 7. On refusal it must
        // stay at its sentinel.
        const auto one = ZELSysexMsg::Check_Cab_Dump_Blob_Word(dump.getData(), dump.getSize(), model, 7, word);
        if (one != walked.result || word != (one == eIRDumpOk ? walked.words[7] : 0x55555555u))
            return ::testing::AssertionFailure() << "word 7 read otherwise than the walk reads it";
    }
    return ::testing::AssertionSuccess();
}

// Returns a copy with one byte replaced. The index must lie inside the block.
juce::MemoryBlock withByte(const juce::MemoryBlock& dump, size_t at, uint8_t value)
{
    auto copy = dump;
    static_cast<uint8_t*>(copy.getData())[at] = value;
    return copy;
}

// Returns a copy with the given bits of one byte inverted.
juce::MemoryBlock flipped(const juce::MemoryBlock& dump, size_t at, uint8_t bits)
{
    return withByte(dump, at, static_cast<uint8_t>(static_cast<const uint8_t*>(dump.getData())[at] ^ bits));
}
} // namespace

TEST(IRDumpTest, TheOnePassCheckOfAWholeDumpAnswersAsTheWalkDoes)
{
    // Words whose top 7-bit group uses bits the word drops, and a check word over them.
    auto words = sampleWords(0x80, 11);
    // Cab 9000 is above 127, so the start message needs its two-byte cab number.
    const auto good = cabDumpMessages(6, 9000, words);
    const auto whole = join(good);

    // A word changed with its message resealed and the check word mended: whole again, with
    // other words. A high bit set inside a word's bytes keeps the message's checksum, and the
    // words read the same: the walk takes it.
    auto changedWord = good;
    // Message 12 is data message 11, since message 0 is the start. After an 8-byte head each word
    // takes 5 bytes, so this is 7-bit group 2 of word 3 in that message. That is word 11 * 32 + 3,
    // shifted by 7 * 2 = 14 bits below.
    changedWord[12][8 + 5 * 3 + 2] ^= 0x15;
    reseal(changedWord[12]);
    {
        auto w = words;
        w[11 * 32 + 3] ^= 0x15u << 14;
        // Rebuilds only the end message, from the changed words, so its check word matches them
        // again.
        changedWord.back() = dataAndEnd(6, 0x7B, 0x7C, w).back();
    }
    auto highInWord = good;
    highInWord[7][40] |= 0x80;
    auto highTopGroup = good;
    // Group 4 of word 6 holds only the top 4 bits of a 32-bit word (4 * 7 + 4 = 32), so 0x70 sets
    // bits the word does not have.
    highTopGroup[30][8 + 5 * 6 + 4] |= 0x70;
    reseal(highTopGroup[30]);
    auto countWithHighBit = good;
    // Sets the high bit of the word-count byte without resealing.
    countWithHighBit[5][6] |= 0x80;
    auto startOfOtherModel = good;
    // Only the start's model byte changes, and the message is resealed, so the start is sound but
    // names model 7.
    startOfOtherModel[0][4] = 7;
    reseal(startOfOtherModel[0]);
    auto swapped = good;
    std::swap(swapped[3], swapped[4]);
    auto endEarly = good;
    // Swapping the end with the last data message puts the end before all the words have arrived.
    std::swap(endEarly[64], endEarly[65]);
    auto oneByteCab = join(cabDumpMessages(3, 100, words));
    auto quelvar = join(cabDumpMessages(7, 1, sampleWords(IR_FORMAT_QUELVAR, 2)));
    std::vector<uint32_t> rawWords(8192);
    for (size_t i = 0; i < rawWords.size(); ++i)
        rawWords[i] = static_cast<uint32_t>(i * 2654435761u);
    const auto rawWhole = join(rawDumpMessages(8, rawWords));
    auto rawCut = rawWhole;
    // Removing the last byte leaves the final raw message without its last byte.
    rawCut.setSize(rawCut.getSize() - 1);

    struct Case
    {
        const char* what;
        bool raw;
        uint8_t model;
        juce::MemoryBlock dump;
        IR_DUMP_RESULT expected;
    };
    // Offsets come from the framing: a 12-byte cab start, then 170-byte data messages (8-byte
    // head, 32 words of 5 bytes, then 2 more bytes). So 12 + 170 + 168 is the byte after the words
    // in the second data message, and 12 + 8 + 10 lies inside word 2 of the first. Raw dumps have
    // an 11-byte start.
    const Case cases[] = {
        { "whole", false, 6, whole, eIRDumpOk },
        { "whole, one-byte cab number", false, 3, oneByteCab, eIRDumpOk },
        { "whole, Quelvar format", false, 7, quelvar, eIRDumpOk },
        { "whole, a word changed and sealed again", false, 6, join(changedWord), eIRDumpOk },
        { "a high bit inside a word", false, 6, join(highInWord), eIRDumpOk },
        { "a top group with the bits a word drops", false, 6, join(highTopGroup), eIRDumpOk },
        { "a word count with a high bit", false, 6, join(countWithHighBit), eIRDumpOk },
        { "checked for another model", false, 7, whole, eIRDumpNotADump },
        { "start framed for another model", false, 6, join(startOfOtherModel), eIRDumpNotADump },
        { "two data messages swapped (the check word cannot tell)", false, 6, join(swapped), eIRDumpOk },
        { "end before the last data", false, 6, join(endEarly), eIRDumpMissingWords },
        { "a data byte changed", false, 6, flipped(whole, 500, 0x01), eIRDumpBadMessage },
        { "a checksum byte changed", false, 6, flipped(whole, 12 + 170 + 168, 0x01), eIRDumpBadMessage },
        { "an end byte in a word", false, 6, withByte(whole, 12 + 8 + 10, 0xF7), eIRDumpBadMessage },
        { "the check word changed", false, 6, join([&] { auto m = good; m.back()[8] ^= 0x01; reseal(m.back()); return m; }()),
          eIRDumpBadCheckWord },
        { "raw, whole", true, 8, rawWhole, eIRDumpOk },
        { "raw, one byte short", true, 8, rawCut, eIRDumpBadMessage },
        { "raw, a high bit inside a word", true, 8, flipped(rawWhole, 11 + 170 * 200 + 99, 0x80), eIRDumpOk },
        { "raw, checked as a cab dump", false, 8, rawWhole, eIRDumpUnexpectedMessage },
        { "cab, checked as a raw dump", true, 6, whole, eIRDumpUnexpectedMessage },
    };
    for (const auto& c : cases)
    {
        // The walk must give the listed verdict, and the one-pass checks must agree with it.
        EXPECT_EQ(answerOf(c.raw, c.dump, c.model, true).result, c.expected) << c.what;
        EXPECT_TRUE(answersAsTheWalk(c.raw, c.dump, c.model)) << c.what;
    }

    // Every byte of a whole dump damaged in the ways a file or a link damages it: a bit
    // flipped, the high bit flipped; an end or start byte in its place throughout the first
    // messages and the last, and at every third byte between them.
    const auto* bytes = static_cast<const uint8_t*>(whole.getData());
    for (size_t at = 0; at < whole.getSize(); ++at)
    {
        std::vector<uint8_t> values { static_cast<uint8_t>(bytes[at] ^ 0x01), static_cast<uint8_t>(bytes[at] ^ 0x80) };
        // End and start bytes are placed in the first 400 bytes, in the last 200, and at every
        // third byte between them. Bit flips are applied at every byte.
        if (at < 400 || at + 200 > whole.getSize() || at % 3 == 0)
            values.insert(values.end(), { uint8_t(0xF7), uint8_t(0xF0) });
        for (const auto value : values)
            ASSERT_TRUE(answersAsTheWalk(false, withByte(whole, at, value), 6)) << "byte " << at << " set to " << int(value);
    }
    // Cut, or grown by a byte, at every message boundary and inside the first messages.
    for (size_t size = 0; size <= whole.getSize() + 1; size += (size < 400 || size + 200 > whole.getSize()) ? size_t(1) : size_t(97))
    {
        juce::MemoryBlock resized(whole.getData(), std::min(size, whole.getSize()));
        // One size past the whole dump appends an extra end byte.
        if (size > whole.getSize())
            resized.append("\xF7", 1);
        ASSERT_TRUE(answersAsTheWalk(false, resized, 6)) << size << " bytes";
    }
    const auto* raw = static_cast<const uint8_t*>(rawWhole.getData());
    // XOR-ing with 0x41 changes a low bit and bit 6 of every seventh raw byte.
    for (size_t at = 0; at < rawWhole.getSize(); at += 7)
        ASSERT_TRUE(answersAsTheWalk(true, withByte(rawWhole, at, static_cast<uint8_t>(raw[at] ^ 0x41)), 8)) << "raw byte " << at;
}

TEST(IRDumpTest, RenameRewritesOnlyTheNameAndKeepsFormatCabNumberAndSamples)
{
    struct Case
    {
        uint8_t model;
        uint32_t cab;
        uint8_t format;
    };
    // Formats 0x80, 0xA0 and 0x00 cover both cab-number widths, with cab 0 on model 7.
    const Case cases[] = { { 3, 101, 0x80 }, { 6, 515, 0xA0 }, { 8, 16000, 0xA0 }, { 7, 0, 0x00 } };
    for (const auto& c : cases)
    {
        const auto words = sampleWords(c.format, c.cab);
        auto dump = join(cabDumpMessages(c.model, c.cab, words));
        // The name includes é, written as two UTF-8 bytes. The expected name has a single
        // underscore in its place.
        ASSERT_TRUE(IR_Rename(dump, juce::String(juce::CharPointer_UTF8("Renamed \xc3\xa9 cab"))));

        auto expectedWords = words;
        // 13 name characters padded with spaces to 31 give 32 bytes with the terminating NUL,
        // which fill words 0 to 7.
        const char name[] = "Renamed _ cab                  ";
        // Each word takes four name bytes with the first byte in the lowest 8 bits.
        for (int i = 0; i < 8; ++i)
            expectedWords[static_cast<size_t>(i)] = static_cast<uint8_t>(name[4 * i])
                                                    | static_cast<uint32_t>(static_cast<uint8_t>(name[4 * i + 1])) << 8
                                                    | static_cast<uint32_t>(static_cast<uint8_t>(name[4 * i + 2])) << 16
                                                    | static_cast<uint32_t>(static_cast<uint8_t>(name[4 * i + 3])) << 24;
        // The top byte of word 7 would be the NUL. Rename keeps the format byte there instead.
        expectedWords[7] = (expectedWords[7] & 0x00FFFFFFu) | (static_cast<uint32_t>(c.format) << 24);
        EXPECT_EQ(dump, join(cabDumpMessages(c.model, c.cab, expectedWords))) << "model " << int(c.model);

        juce::String readBack;
        ASSERT_TRUE(IR_ParseNameFromSysex(dump, readBack));
        // The name read back has no trailing spaces.
        EXPECT_EQ(readBack, "Renamed _ cab");
    }
}
