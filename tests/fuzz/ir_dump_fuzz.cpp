// Dump unpacking, renaming and IR file checks on arbitrary bytes: no crash, no read or
// write out of bounds, and whatever unpacks renames into a dump that unpacks the same.
//
// The first byte picks what the rest is: 0 to 127 the bytes of a file as they come; 128
// and up a well-formed dump for a model, packed from the input, with a few of its bytes
// overwritten, so that the walk reaches every message and the check word.

#include <FuzzSupport.h>
#include <Devices/Vantor/VantorCabNumbers.h>
#include <IRUtilities.h>
#include <TonmiraIrFiles.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using fuzz::check;

juce::MemoryBlock damagedDump(const uint8_t* data, size_t size)
{
    static const uint8_t models[] = { 3, 6, 7, 8, 1 };
    const uint8_t model = models[data[0] % 5];
    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS, 0);
    for (size_t i = 0; i < IR_DEVICE_IR_WORDS * 4 && 1 + i < size; ++i)
        words[i / 4] |= static_cast<uint32_t>(data[1 + i]) << (8 * (i % 4));

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = model;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    juce::MemoryBlock dump;
    if (! IR_PackUintToSysex(words.data(), eIRExportUserCab, static_cast<uint16_t>(data[0] >> 3), version, sysinfo, dump))
        return {};

    // Trailing input bytes as (position, value) pairs to overwrite.
    const size_t tail = size > 9 ? 9 : size;
    for (size_t i = size - tail; i + 2 < size; i += 3)
    {
        const size_t position = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) * 7 % dump.getSize();
        dump[position] = static_cast<char>(data[i + 2]);
    }
    return dump;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto block = data[0] < 128 ? juce::MemoryBlock(data + 1, size - 1) : damagedDump(data, size);

    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS);
    uint16_t cab = 0;
    const bool unpacked = IR_UnpackSysexToUint(block, words.data(), &cab);

    std::vector<uint32_t> raw(IR_RAW_BLOCK_WORDS);
    IR_UnpackRawSysexToUint(block, raw.data());

    // The check tries a one-pass reading of a dump laid out whole before it walks the
    // messages: both give the same verdict and the same words.
    if (block.getSize() >= 5)
    {
        const auto model = static_cast<const uint8_t*>(block.getData())[4];
        std::vector<uint32_t> walked(IR_RAW_BLOCK_WORDS, 0);
        uint32_t walkedCab = 0;
        auto cabDump = std::make_unique<ZELSysexMsg::PAYLOAD_CAB_DUMP>();
        const auto cabResult = ZELSysexMsg::Check_Cab_Dump_Blob(block.getData(), block.getSize(), model, cabDump.get());
        check(cabResult == ZELSysexMsg::Walk_Dump_Blob(false, block.getData(), block.getSize(), model, walked.data(), &walkedCab));
        check(cabResult != eIRDumpOk
              || (std::memcmp(cabDump->words, walked.data(), sizeof(cabDump->words)) == 0 && cabDump->cabNumber.value == walkedCab));
        uint32_t formatWord = 0;
        check(ZELSysexMsg::Check_Cab_Dump_Blob_Word(block.getData(), block.getSize(), model, 7, formatWord) == cabResult);
        check(cabResult != eIRDumpOk || formatWord == walked[7]);

        auto rawDump = std::make_unique<ZELSysexMsg::PAYLOAD_RAWIR_DUMP>();
        const auto rawResult = ZELSysexMsg::Check_RawIR_Dump_Blob(block.getData(), block.getSize(), model, rawDump.get());
        check(rawResult == ZELSysexMsg::Walk_Dump_Blob(true, block.getData(), block.getSize(), model, walked.data(), nullptr));
        check(rawResult != eIRDumpOk || std::memcmp(rawDump->words, walked.data(), sizeof(rawDump->words)) == 0);
    }

    auto renamed = block;
    const bool wasRenamed = IR_Rename(renamed, "Fuzzed name");
    check(unpacked == wasRenamed);
    if (wasRenamed)
    {
        std::vector<uint32_t> again(IR_DEVICE_IR_WORDS);
        uint16_t cabAgain = 0;
        check(IR_UnpackSysexToUint(renamed, again.data(), &cabAgain));
        check((again[7] >> 24) == (words[7] >> 24));
        check(cabAgain == (HasCabIRs(static_cast<uint8_t>(block[4])) ? cab : 0));
        check(std::memcmp(again.data() + 8, words.data() + 8, 4 * (IR_DEVICE_IR_WORDS - 8)) == 0);
    }
    else
    {
        check(renamed.getSize() == block.getSize()
              && (block.getSize() == 0 || std::memcmp(renamed.getData(), block.getData(), block.getSize()) == 0));
    }

    juce::String name;
    check(IR_ParseNameFromSysex(block, name) == unpacked);
    IR_ParseNameFromIR(block, name);

    const auto kind = TonmiraIrFiles::verifySysexFile(block);
    check(kind <= TonmiraIrFiles::eSysexFileQuelvar);
    TonmiraIrFiles::verifyIrFile(block);

    std::vector<double> samples(IR_FILE_SAMPLE_COUNT);
    IR_DecodeIrFile(block, name, samples.data());
    return 0;
}
