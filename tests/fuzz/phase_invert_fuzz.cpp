// IR Phase Invert's own rewriters on arbitrary bytes: the WAV copy (its header corrected as the
// importer reads it), the device dump rebuilt around its negated words (a raw capture dump keeping
// its start message) and the .ir file deciphered, negated and enciphered again. The first byte
// picks the kind (0 a .wav, 1 a .syx, 2 an .ir file); the rest is the file. No input may crash or
// read out of bounds, and
// - an input the tool does not take is left as it was;
// - a WAV file is taken exactly when the importer takes it;
// - every copy is read by the importer as the source is (valid or refused with the same code),
//   with the same name and the source's samples negated;
// - every copy is whole: inverted twice, it comes back byte for byte.

#include <FuzzSupport.h>
#include <IRFileParser.h>
#include <IRPhaseInvertThread.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
using fuzz::check;

// How far the importer's reading of a negated sample may lie from the negated reading: integer
// samples at the most negative value become the most positive one, a step of one, which the
// resampler may spread over a few output samples.
constexpr double kClampTolerance = 4.0 / 128.0;

// The importer's reading of the bytes as the file, by its kind (one parser for the run: it builds
// its resampler's table once).
void parse(const juce::File& file, const juce::MemoryBlock& bytes, IR_DATA& record)
{
    static IRFileParser parser { juce::StringArray() };
    check(file.replaceWithData(bytes.getData(), bytes.getSize()));
    IRFileParser::initializeIRData(&record);
    switch (IRFileParser::determineFileType(file))
    {
        case eIrFileWav: parser.parseWavFile(file, &record); break;
        case eIrFileSyx: parser.parseSysexFile(file, &record); break;
        default: parser.parseIrFile(file, &record); break;
    }
}

void expectReadAlike(const juce::File& file, const juce::MemoryBlock& source, const juce::MemoryBlock& copy)
{
    static auto was = std::make_unique<IR_DATA>();
    static auto now = std::make_unique<IR_DATA>();
    parse(file, source, *was);
    parse(file, copy, *now);
    check(now->valid == was->valid && now->error == was->error && now->name == was->name);
    if (! now->valid)
        return;
    check(now->stereo == was->stereo && now->channelCount == was->channelCount && now->fileLength == was->fileLength);
    for (int i = 0; i < IR_DATA::kBufferSize; ++i)
        for (const auto& [a, b] : { std::pair { was->left[i], now->left[i] }, std::pair { was->right[i], now->right[i] } })
            if (std::isfinite(a) && std::isfinite(b))
                check(std::abs(a + b) <= kClampTolerance * std::max(1.0, std::abs(a)));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const names[] = { "Cab.wav", "Cab.syx", "Cab.ir" };
    const auto file = fuzz::scratchFolder().getChildFile(names[data[0] % 3]);
    const juce::MemoryBlock source(data + 1, size - 1);

    auto copy = source;
    const bool taken = IRPhaseInvertThread::invertImage(file, copy);
    if (IRFileParser::determineFileType(file) == eIrFileWav)
    {
        static auto record = std::make_unique<IR_DATA>();
        parse(file, source, *record);
        check(taken == record->valid);
    }
    if (! taken)
    {
        check(copy == source);
        return 0;
    }
    expectReadAlike(file, source, copy);

    auto twice = copy;
    check(IRPhaseInvertThread::invertImage(file, twice));
    check(IRPhaseInvertThread::invertImage(file, twice));
    check(twice == copy);
    return 0;
}
