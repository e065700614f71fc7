#include "IRPhaseInvertThread.h"

#include "IRCipher.h"
#include "IRFileParser.h"
#include "IRUtilities.h"
#include "IRWavLayout.h"
#include "ZELFileUtilities.h"
#include "ZELSysexMsg.h"

#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kSignBit = 0x80000000u;

// Negates a little-endian two's complement integer of the given bytes in place; the most negative
// value, which has no opposite, becomes the most positive.
void negateInteger(uint8_t* p, int bytes)
{
    int64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= (int64_t) p[i] << (8 * i);
    const int bits = 8 * bytes;
    if (v & ((int64_t) 1 << (bits - 1)))
        v -= (int64_t) 1 << bits;
    const int64_t most = ((int64_t) 1 << (bits - 1)) - 1;
    v = std::min(-v, most);
    for (int i = 0; i < bytes; ++i)
        p[i] = (uint8_t) (v >> (8 * i));
}

uint64_t readSize(const juce::MemoryBlock& data, juce::int64 at, int bytes)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= (uint64_t) (uint8_t) data[(size_t) (at + i)] << (8 * i);
    return v;
}

void writeSize(juce::MemoryBlock& data, juce::int64 at, int bytes, uint64_t value)
{
    for (int i = 0; i < bytes; ++i)
        data[(size_t) (at + i)] = (char) (uint8_t) (value >> (8 * i));
}

// Whether the importer takes the WAV file of these bytes; why gets its reason when it does not.
bool importerTakes(const juce::File& file, const juce::MemoryBlock& data, juce::String* why)
{
    IRFileParser parser{ juce::StringArray() };
    auto record = std::make_unique<IR_DATA>();
    IRFileParser::initializeIRData(record.get());
    parser.parseWavImage(file, data, record.get());
    if (!record->valid && why != nullptr)
        *why = IRFileParser::errorText(record->error);
    return record->valid;
}

// The samples of a WAV file's data chunk (the first, the one the importer reads), in place.
// 8-bit samples are unsigned around 128.
// The copy's header says what the copy holds: the sizes the importer corrects when it reads
// the file (a recorder that was not finalised) are corrected in it too, and a recording cut
// short keeps the whole frames it holds.
bool invertWav(juce::MemoryBlock& data)
{
    juce::MemoryInputStream in(data, false);
    const auto layout = IR_ReadWavLayout(in, (juce::int64) data.getSize());
    if (layout.kind != IR_WAV_LAYOUT::eWavReadable || layout.channels < 1 || layout.bytesPerFrame <= 0)
        return false;
    const int bytes = layout.bitsPerSample / 8;
    const auto length = (juce::int64) layout.frames * layout.bytesPerFrame;
    if (layout.dataStart < 0 || layout.dataStart + length > (juce::int64) data.getSize())
        return false;

    for (const auto& patch : layout.patches)
    {
        if (patch.offset < 0 || patch.offset + patch.size > (juce::int64) data.getSize())
            return false;
        std::memcpy(static_cast<uint8_t*>(data.getData()) + patch.offset, patch.bytes, (size_t) patch.size);
    }
    if (layout.dataCut)
    {
        if (layout.dataSizeAt < 0 || layout.dataSizeAt + layout.sizeBytes > layout.dataStart)
            return false;
        // A chunk of an odd size is followed by a pad byte.
        data.setSize((size_t) (layout.dataStart + length + (length & 1)), true);
        if ((length & 1) != 0)
            data[(size_t) (layout.dataStart + length)] = 0;
        writeSize(data, layout.dataSizeAt, layout.sizeBytes, (uint64_t) length);
    }
    if (layout.riffSizeAt >= 0 && layout.riffSizeAt + layout.sizeBytes <= layout.dataStart)
    {
        const auto fileSize = (uint64_t) data.getSize();
        if (layout.dataCut || readSize(data, layout.riffSizeAt, layout.sizeBytes) + 8 > fileSize)
            writeSize(data, layout.riffSizeAt, layout.sizeBytes, fileSize - 8);
    }

    auto* p = static_cast<uint8_t*>(data.getData()) + layout.dataStart;
    for (juce::int64 i = 0; i < length; i += bytes, p += bytes)
    {
        if (layout.floatingPoint)
            p[bytes - 1] ^= 0x80; // the sign bit of a little-endian float or double
        else if (bytes == 1)
            *p = (uint8_t) std::min(256 - (int) *p, 255);
        else
            negateInteger(p, bytes);
    }
    return true;
}

// The 2040 samples of a device IR, by its format byte.
void invertDeviceIr(std::vector<uint32_t>& words)
{
    const auto format = (uint8_t) (words[7] >> 24);
    const bool quelvar = format == IR_FORMAT_QUELVAR;
    if (quelvar)
        IR_Decrypt_Uint_Buffer(words.data());
    for (size_t i = 8; i < words.size(); ++i)
    {
        if (quelvar || (format & 0x80) != 0)
        {
            words[i] ^= kSignBit;
        }
        else
        {
            uint8_t b[4];
            IR_WriteLittleEndianWord(words[i], b);
            negateInteger(b, 4);
            words[i] = (uint32_t) b[0] | ((uint32_t) b[1] << 8) | ((uint32_t) b[2] << 16) | ((uint32_t) b[3] << 24);
        }
    }
    if (quelvar)
        IR_Encrypt_Uint_Buffer(words.data());
}

// The bytes of the block's first message (through its F7), or 0 when there is none.
size_t firstMessageSize(const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const uint8_t*>(block.getData());
    for (size_t i = 0; i < block.getSize(); ++i)
        if (p[i] == 0xF7)
            return i + 1;
    return 0;
}

bool invertDump(juce::MemoryBlock& data)
{
    if (data.getSize() < 6)
        return false;
    const auto model = (uint8_t) data[4];
    juce::MemoryBlock inverted;
    if (isCabIR(data))
    {
        std::vector<uint32_t> words((size_t) ZELSysexMsg::CAB_IR_WORDS, 0u);
        uint16_t cab = 0;
        if (!IR_UnpackSysexToUint(data, words.data(), &cab))
            return false;
        invertDeviceIr(words);
        if (!ZELSysexMsg::Create_Sysex_Cab_Dump(words.data(), ZELSysexMsg::CAB_NUMBER(cab), model, inverted))
            return false;
    }
    else if (isRawCabIR(data))
    {
        std::vector<uint32_t> words((size_t) ZELSysexMsg::RAW_IR_WORDS, 0u);
        if (!IR_UnpackRawSysexToUint(data, words.data()))
            return false;
        for (auto& w : words)
            w ^= kSignBit;
        juce::MemoryBlock rebuilt;
        if (!ZELSysexMsg::Create_Sysex_RawIR_Dump(words.data(), model, rebuilt))
            return false;
        // The start message stays as the source has it; the data and end messages follow.
        const auto start = firstMessageSize(data), rebuiltStart = firstMessageSize(rebuilt);
        inverted.append(data.getData(), start);
        inverted.append(static_cast<const uint8_t*>(rebuilt.getData()) + rebuiltStart, rebuilt.getSize() - rebuiltStart);
        if (!IR_UnpackRawSysexToUint(inverted, nullptr))
            return false;
    }
    else
    {
        return false;
    }
    data = inverted;
    return true;
}

// The 8192 sample words of an .ir file of this system, deciphered, negated and enciphered again.
bool invertIrFile(juce::MemoryBlock& data)
{
    juce::String name;
    std::vector<double> samples((size_t) IR_FILE_SAMPLE_COUNT);
    if (IR_DecodeIrFile(data, name, samples.data()) != eIRFileReadOk)
        return false;
    std::vector<uint32_t> words((size_t) IR_FILE_SAMPLE_COUNT);
    auto* bytes = static_cast<uint8_t*>(data.getData()) + IR_FILE_SAMPLE_WORD * 4;
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = (uint32_t) bytes[4 * i] | ((uint32_t) bytes[4 * i + 1] << 8) | ((uint32_t) bytes[4 * i + 2] << 16)
                   | ((uint32_t) bytes[4 * i + 3] << 24);
    IR_Decrypt_Data(words.data());
    for (auto& w : words)
        w ^= kSignBit;
    IR_Encrypt_Data(words.data());
    for (size_t i = 0; i < words.size(); ++i)
        IR_WriteLittleEndianWord(words[i], bytes + 4 * i);
    return true;
}
} // namespace

IRPhaseInvertThread::IRPhaseInvertThread(juce::Array<juce::File> fileList, const juce::File& inRoot,
                                         const juce::File& outRoot, std::atomic<double>* progressValue)
    : ToolBatchThread("IR Phase Invert Thread", kLogFileName, fileList, fileList.size(), inRoot, outRoot,
                      progressValue)
{
}

IRPhaseInvertThread::~IRPhaseInvertThread()
{
    stopWorker();
}

juce::File IRPhaseInvertThread::outputFileFor(const juce::File& inRoot, const juce::File& outRoot,
                                              const juce::File& source)
{
    return mirroredPath(inRoot, outRoot, source, {}, source.getFileName());
}

bool IRPhaseInvertThread::invertImage(const juce::File& file, juce::MemoryBlock& data, juce::String* why)
{
    juce::MemoryBlock copy(data);
    bool ok = false;
    if (file.hasFileExtension("wav"))
        ok = importerTakes(file, data, why) && invertWav(copy);
    else if (file.hasFileExtension("syx"))
        ok = invertDump(copy);
    else if (file.hasFileExtension("ir"))
        ok = invertIrFile(copy);
    if (ok)
        data = copy;
    return ok;
}

void IRPhaseInvertThread::processFile(int, const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto target = outputFileFor(inputRoot, outputRoot, file);
    juce::MemoryBlock data;
    if (skipOutputWrittenBefore(target, file))
    {
        countFileNotConverted();
        return;
    }
    if (const auto load = ZELFile_LoadWhole(file, data, sizeCapFor(file)); load != eZELFileLoadOk)
    {
        refuseFile(file, reasonOf(load, file));
        countFileNotConverted();
        return;
    }
    juce::String why;
    if (!invertImage(file, data, &why))
    {
        // The importer's reason as the import report gives it, in the line: "File data cannot
        // be read." becomes "(file data cannot be read)".
        if (why.isNotEmpty())
            why = " (" + why.substring(0, 1).toLowerCase() + why.substring(1).trimCharactersAtEnd(".") + ")";
        LogErrorMessage("Invalid IR file" + why + ": " + path);
        countFileNotConverted();
        return;
    }
    if (writeOutput(target, data.getData(), data.getSize(), file, "Error writing the inverted file to disk.")
        == WriteResult::written)
        countIrWritten();
    else
        countFileNotConverted();
}
