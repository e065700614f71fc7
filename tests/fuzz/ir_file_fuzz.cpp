// The system's own .ir files on arbitrary bytes, through every reader: the importer, the
// browser's and the rename tools' banner check, the name readers and the copy-file-name rename.
// No input may crash or read out of bounds, and
// - a file that imports has the header's name and 8192 finite samples with nothing after them;
//   given in the clear, the samples are the input's words, and written again by the engine's
//   writer they decode to the same samples;
// - a file that does not import is refused with a code and shown by its file name;
// - renaming it in place changes its first 64 bytes only.
//
// Each input is read twice: as the file's bytes, and as a file whose sample words are the
// input's own (the input's words 44 to 8235 enciphered as the writer does, the input made up
// to a whole file with zeros), so that the fuzzer reaches past the cipher into the samples.

#include <CopyFilenameToIRNameThread.h>
#include <FuzzSupport.h>
#include <IRCipher.h>
#include <IRFileParser.h>
#include <TonmiraIrFiles.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using fuzz::check;

uint32_t wordAt(const juce::MemoryBlock& block, int w)
{
    return juce::ByteOrder::littleEndianInt(static_cast<const char*>(block.getData()) + 4 * w);
}

// The input as an .ir file whose samples it gives in the clear.
juce::MemoryBlock enciphered(const uint8_t* data, size_t size)
{
    juce::MemoryBlock file(data, size);
    if (file.getSize() < (size_t) IR_FILE_BYTES)
        file.setSize((size_t) IR_FILE_BYTES, true);
    std::vector<uint32_t> words(IR_FILE_SAMPLE_COUNT);
    for (int i = 0; i < IR_FILE_SAMPLE_COUNT; ++i)
        words[(size_t) i] = wordAt(file, IR_FILE_SAMPLE_WORD + i);
    IR_Encrypt_Data(words.data());
    for (int i = 0; i < IR_FILE_SAMPLE_COUNT; ++i)
        IR_WriteLittleEndianWord(words[(size_t) i], static_cast<char*>(file.getData()) + 4 * (IR_FILE_SAMPLE_WORD + i));
    return file;
}

void readOne(const juce::MemoryBlock& bytes, const uint8_t* clearSamples)
{
    static const juce::File file = fuzz::scratchFolder().getChildFile("Cab Name.ir");
    static auto record = std::make_unique<IR_DATA>();
    static IRFileParser parser { juce::StringArray() };
    check(ZELFile_ReplaceContents(file, bytes) == eZELFileWriteOk);

    IRFileParser::initializeIRData(record.get());
    parser.parseIrFile(file, record.get());
    const bool banner = TonmiraIrFiles::verifyIrFile(bytes);
    if (! record->valid)
    {
        check(record->error != eIrErrorNone && record->name == file.getFileName());
        for (int i = 0; i < IR_DATA::kBufferSize; ++i)
            check(record->left[i] == 0.0);
    }
    else
    {
        check(banner && record->error == eIrErrorNone && record->sampleCount == 8192 && record->channelCount == 1);
        check(record->highResolution && ! record->stereo);
        juce::String header;
        check(IR_ParseNameFromIR(bytes, header) && record->name == header);
        for (int i = 0; i < IR_DATA::kBufferSize; ++i)
            check(std::isfinite(record->left[i]) && (i < 8192 || record->left[i] == 0.0) && record->right[i] == 0.0);
    }
    if (record->valid && clearSamples != nullptr)
    {
        // The samples are the input's words, read as floats.
        for (int i = 0; i < 8192; ++i)
        {
            const uint32_t bits = juce::ByteOrder::littleEndianInt(clearSamples + 4 * i);
            float f;
            std::memcpy(&f, &bits, 4);
            check(record->left[i] == (double) f);
        }

        // Written again by the engine, it reads back the same.
        juce::MemoryBlock rewritten;
        check(IR_EncodeIrFile(record->name, record->left, false, rewritten));
        std::vector<double> again(IR_DATA::kBufferSize);
        juce::String name;
        check(IR_DecodeIrFile(rewritten, name, again.data()) == eIRFileReadOk);
        check(std::memcmp(again.data(), record->left, 8192 * sizeof(double)) == 0);
    }

    // Copy Filename to IR Name renames the system's own files in place, and no others.
    auto renamed = bytes;
    juce::String whyNot;
    const bool took = CopyFilenameToIRNameThread::renameImage(file, renamed, whyNot);
    check(took == banner);
    check(renamed.getSize() == bytes.getSize());
    const size_t unchangedFrom = took ? (size_t) IR_FILE_NAME_CHARS : 0;
    check(bytes.getSize() <= unchangedFrom
          || std::memcmp(static_cast<const char*>(renamed.getData()) + unchangedFrom,
                         static_cast<const char*>(bytes.getData()) + unchangedFrom, bytes.getSize() - unchangedFrom)
                 == 0);
    if (took)
    {
        juce::String name;
        check(IR_ParseNameFromIR(renamed, name) && name == "Cab Name");
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    readOne(juce::MemoryBlock(data, size), nullptr);
    const auto clear = enciphered(data, size);
    std::vector<uint8_t> clearSamples(IR_FILE_SAMPLE_COUNT * 4, 0);
    for (size_t i = 0; i < clearSamples.size() && 4 * IR_FILE_SAMPLE_WORD + i < size; ++i)
        clearSamples[i] = data[4 * IR_FILE_SAMPLE_WORD + i];
    readOne(clear, clearSamples.data());
    return 0;
}
