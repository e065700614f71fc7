#include "IRUtilities.h"

#include "ZELFileUtilities.h"
#include "ZELNameUtilities.h"

#include <cstring>

namespace
{
constexpr char k_irFileBanner[] = "Orvane Audio Systems Tonmira 3 IR enciphered";
static_assert(sizeof(k_irFileBanner) - 1 == IR_FILE_BANNER_CHARS, "the banner fills words 17 to 27");

uint32_t floatBits(double sample)
{
    const auto f = static_cast<float>(sample);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

double floatFromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return static_cast<double>(f);
}

// Bytes packed four to a word, the first in the low byte.
void packBytes(const uint8_t* bytes, int numBytes, uint32_t* words)
{
    for (int w = 0; w < numBytes / 4; ++w)
        words[w] = static_cast<uint32_t>(bytes[4 * w]) | (static_cast<uint32_t>(bytes[4 * w + 1]) << 8)
                   | (static_cast<uint32_t>(bytes[4 * w + 2]) << 16) | (static_cast<uint32_t>(bytes[4 * w + 3]) << 24);
}

void unpackBytes(const uint32_t* words, int numBytes, uint8_t* bytes)
{
    for (int i = 0; i < numBytes; ++i)
        bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
}

// Text of 8-bit characters up to the first zero byte.
juce::String textFromBytes(const uint8_t* bytes, int numBytes)
{
    juce::String text;
    for (int i = 0; i < numBytes && bytes[i] != 0; ++i)
        text += juce::String::charToString(static_cast<juce::juce_wchar>(bytes[i]));
    return text;
}

uint32_t readLittleEndianWord(const juce::MemoryBlock& block, int wordIndex)
{
    return juce::ByteOrder::littleEndianInt(static_cast<const char*>(block.getData()) + 4 * wordIndex);
}
} // namespace

//==============================================================================
juce::String padIrName(juce::String name, bool irFile)
{
    if (name.isEmpty())
        return name;
    const int width = irFile ? IR_FILE_NAME_CHARS : 32;
    const int missing = width - name.length();
    return missing > 0 ? name + juce::String::repeatedString(" ", missing) : name;
}

bool openFile(juce::File file, juce::MemoryBlock& block)
{
    return ZELFile_LoadWhole(file, block, IR_FILE_MAX_BYTES) == eZELFileLoadOk;
}

void IR_NameToBytes(const juce::String& name, uint8_t* bytes, int count, uint8_t fill)
{
    const auto clean = ZELName_ToPrintableAscii(name.substring(0, count));
    int i = 0;
    for (auto p = clean.getCharPointer(); i < count && ! p.isEmpty(); ++p)
        bytes[i++] = static_cast<uint8_t>(*p);
    for (; i < count; ++i)
        bytes[i] = fill;
}

//==============================================================================
bool IR_ConvertFloatingPtToUint(const double* samples, const juce::String& name, uint32_t* words)
{
    if (samples == nullptr || words == nullptr)
        return false;
    if (! IR_SetNameInUint(words, name))
        return false;
    words[7] = (words[7] & 0x00FFFFFFu) | (static_cast<uint32_t>(IR_FORMAT_STANDARD) << 24);
    for (int i = 0; i < IR_DEVICE_IR_SAMPLES; ++i)
        words[8 + i] = floatBits(samples[i]);
    return true;
}

bool IR_ConvertUintToFloatingPt(const uint32_t* words, double* samples)
{
    if (words == nullptr || samples == nullptr)
        return false;
    const bool floats = ((words[7] >> 24) & 0x80u) != 0;
    for (int i = 0; i < IR_DEVICE_IR_SAMPLES; ++i)
        samples[i] = floats ? floatFromBits(words[8 + i])
                            : static_cast<double>(static_cast<int32_t>(words[8 + i])) * (1.0 / 2147483648.0);
    for (int i = IR_DEVICE_IR_SAMPLES; i < IR_SAMPLE_BUFFER_LENGTH; ++i)
        samples[i] = 0.0;
    return true;
}

bool IR_ConvertFloatingPtMinPhaseDataToUint(const double* samples, uint32_t* words)
{
    if (samples == nullptr || words == nullptr)
        return false;
    for (int i = 0; i < IR_RAW_BLOCK_WORDS; ++i)
        words[i] = floatBits(samples[i]);
    return true;
}

bool IR_ConvertUintDataToFloatingPt(const uint32_t* words, double* samples)
{
    if (words == nullptr || samples == nullptr)
        return false;
    for (int i = 0; i < IR_RAW_BLOCK_WORDS; ++i)
        samples[i] = floatFromBits(words[i]);
    return true;
}

bool IR_ParseNameFromUint(const uint32_t* words, juce::String& name)
{
    if (words == nullptr)
        return false;
    uint8_t bytes[32];
    unpackBytes(words, 32, bytes);
    bytes[31] = 0;
    name = textFromBytes(bytes, 32).trim();
    return true;
}

bool IR_ParseFormatFromUint(const uint32_t* words, uint8_t& format)
{
    if (words == nullptr)
        return false;
    format = static_cast<uint8_t>(words[7] >> 24);
    return true;
}

bool IR_SetNameInUint(uint32_t* words, const juce::String& name)
{
    if (words == nullptr)
        return false;
    uint8_t bytes[32];
    IR_NameToBytes(name, bytes, IR_DEVICE_IR_NAME_CHARS, ' ');
    bytes[31] = static_cast<uint8_t>(words[7] >> 24);
    packBytes(bytes, 32, words);
    return true;
}

//==============================================================================
const char* IR_GetIrFileBanner() { return k_irFileBanner; }

bool IR_IrFileBannerMatches(const uint32_t* words)
{
    if (words == nullptr)
        return false;
    uint8_t bytes[IR_FILE_BANNER_CHARS];
    unpackBytes(words + IR_FILE_BANNER_WORD, IR_FILE_BANNER_CHARS, bytes);
    return std::memcmp(bytes, k_irFileBanner, IR_FILE_BANNER_CHARS) == 0;
}

bool IR_ParseNameFromIR(const juce::MemoryBlock& file, juce::String& name)
{
    if (file.getSize() < static_cast<size_t>(IR_FILE_NAME_CHARS))
        return false;
    // The name words hold the bytes in file order, so the first 64 bytes are the name.
    name = textFromBytes(static_cast<const uint8_t*>(file.getData()), IR_FILE_NAME_CHARS).trimEnd();
    return true;
}

bool IR_EncodeIrFile(const juce::String& name, const double* samples, bool flag, juce::MemoryBlock& file)
{
    if (samples == nullptr)
        return false;

    juce::HeapBlock<uint32_t> words(IR_FILE_WORDS, true);
    if (words == nullptr)
        return false;

    uint8_t nameBytes[IR_FILE_NAME_CHARS];
    IR_NameToBytes(padIrName(name, true), nameBytes, IR_FILE_NAME_CHARS, 0);
    packBytes(nameBytes, IR_FILE_NAME_CHARS, words);
    words[IR_FILE_COUNT_WORD] = IR_FILE_SAMPLE_COUNT;
    packBytes(reinterpret_cast<const uint8_t*>(k_irFileBanner), IR_FILE_BANNER_CHARS, words + IR_FILE_BANNER_WORD);
    words[IR_FILE_FLAG_WORD] = flag ? 1u : 0u;

    IR_ConvertFloatingPtMinPhaseDataToUint(samples, words + IR_FILE_SAMPLE_WORD);
    IR_Encrypt_Data(words + IR_FILE_SAMPLE_WORD);

    juce::MemoryBlock bytes(static_cast<size_t>(IR_FILE_BYTES), false);
    auto* out = static_cast<char*>(bytes.getData());
    for (int w = 0; w < IR_FILE_WORDS; ++w)
        IR_WriteLittleEndianWord(words[w], out + 4 * w);
    file.swapWith(bytes);
    return true;
}

IR_FILE_READ_RESULT IR_DecodeIrFile(const juce::MemoryBlock& file, juce::String& name, double* samples)
{
    if (samples == nullptr)
        return eIRFileReadBadArguments;
    if (file.getSize() < static_cast<size_t>(IR_FILE_MIN_BYTES))
        return eIRFileReadTooShort;
    if (file.getSize() > static_cast<size_t>(IR_FILE_BYTES))
        return eIRFileReadTooLong;

    uint32_t header[IR_FILE_HEADER_WORDS];
    for (int w = 0; w < IR_FILE_HEADER_WORDS; ++w)
        header[w] = readLittleEndianWord(file, w);
    if (! IR_IrFileBannerMatches(header))
        return eIRFileReadBadBanner;
    if (header[IR_FILE_COUNT_WORD] != static_cast<uint32_t>(IR_FILE_SAMPLE_COUNT))
        return eIRFileReadBadCount;

    juce::HeapBlock<uint32_t> data(IR_FILE_SAMPLE_COUNT);
    for (int i = 0; i < IR_FILE_SAMPLE_COUNT; ++i)
        data[i] = readLittleEndianWord(file, IR_FILE_SAMPLE_WORD + i);
    IR_Decrypt_Data(data);

    juce::String parsedName;
    IR_ParseNameFromIR(file, parsedName);
    IR_ConvertUintDataToFloatingPt(data, samples);
    name = parsedName;
    return eIRFileReadOk;
}
