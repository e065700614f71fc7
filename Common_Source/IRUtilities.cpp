/*
 * Moves an IR between three shapes: samples in memory, the device's block of 32-bit words, and the
 * bytes of an .ir file or of a sysex cab dump. In the device block, words 0 to 7 hold the name,
 * packed four bytes to a word with the first byte low. The top byte of word 7 is the format byte,
 * and the samples follow from word 8 as float bit patterns. An .ir file is a header (name, sample
 * count, banner, flag) followed by enciphered sample words, all written little-endian. Dumps are
 * built and checked by the message catalogue's functions, so this file only routes words and the
 * cab number to them.
 */
#include "IRUtilities.h"

#include "Devices/Vantor/VantorCabNumbers.h"
#include "ZELFileUtilities.h"
#include "ZELNameUtilities.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// The static_assert ties the banner's length, without its terminating zero, to the header field
// that holds it, so writing and matching the banner cover the same bytes.
constexpr char k_irFileBanner[] = "Orvane Audio Systems Tonmira 3 IR enciphered";
static_assert(sizeof(k_irFileBanner) - 1 == IR_FILE_BANNER_CHARS, "the banner fills words 17 to 27");

// Each sample travels as the bit pattern of its float value; memcpy reinterprets the bytes without
// breaking aliasing rules.
uint32_t floatBits(double sample)
{
    const auto f = static_cast<float>(sample);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The inverse of floatBits; the float is widened back to double without loss.
double floatFromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return static_cast<double>(f);
}

// Bytes packed four to a word, the first in the low byte.
void packBytes(const uint8_t* bytes, int numBytes, uint32_t* words)
{
    // Only whole words are written: numBytes is rounded down to a multiple of 4, so 30 bytes would
    // fill 7 words and drop the last 2.
    for (int w = 0; w < numBytes / 4; ++w)
        words[w] = static_cast<uint32_t>(bytes[4 * w]) | (static_cast<uint32_t>(bytes[4 * w + 1]) << 8)
                   | (static_cast<uint32_t>(bytes[4 * w + 2]) << 16) | (static_cast<uint32_t>(bytes[4 * w + 3]) << 24);
}

void unpackBytes(const uint32_t* words, int numBytes, uint8_t* bytes)
{
    // Byte i comes from word i / 4 at shift 8 (i % 4); for example, byte 6 is bits 16 to 23 of
    // word 1.
    for (int i = 0; i < numBytes; ++i)
        bytes[i] = static_cast<uint8_t>(words[i / 4] >> (8 * (i % 4)));
}

// Text of 8-bit characters up to the first zero byte.
juce::String textFromBytes(const uint8_t* bytes, int numBytes)
{
    juce::String text;
    // Each byte becomes the character with the same code point, so bytes above 127 come out as
    // non-ASCII characters rather than being dropped.
    for (int i = 0; i < numBytes && bytes[i] != 0; ++i)
        text += juce::String::charToString(static_cast<juce::juce_wchar>(bytes[i]));
    return text;
}

uint32_t readLittleEndianWord(const juce::MemoryBlock& block, int wordIndex)
{
    // Nothing is checked here: the caller must make sure the block holds 4 (wordIndex + 1) bytes.
    return juce::ByteOrder::littleEndianInt(static_cast<const char*>(block.getData()) + 4 * wordIndex);
}
} // namespace

//==============================================================================
juce::String padIrName(juce::String name, bool irFile)
{
    // An empty name is returned as it is, so it packs as all fill bytes instead of all spaces.
    if (name.isEmpty())
        return name;
    const int width = irFile ? IR_FILE_NAME_CHARS : 32;
    // A name already as wide as the field, or wider, comes back unchanged; it is cut later where
    // its bytes are written. For a device name "Cab", 29 spaces are appended.
    const int missing = width - name.length();
    return missing > 0 ? name + juce::String::repeatedString(" ", missing) : name;
}

bool openFile(juce::File file, juce::MemoryBlock& block)
{
    // The load is bounded by IR_FILE_MAX_BYTES, and any result other than eZELFileLoadOk counts as
    // failure.
    return ZELFile_LoadWhole(file, block, IR_FILE_MAX_BYTES) == eZELFileLoadOk;
}

void IR_NameToBytes(const juce::String& name, uint8_t* bytes, int count, uint8_t fill)
{
    // The name is cut to count characters before being made printable ASCII. For count 31 and
    // "Cab", the bytes are C, a, b and then 28 fill bytes.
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
    // The format byte first: the name is written around it, and nothing of the caller's
    // words is read.
    words[7] = static_cast<uint32_t>(IR_FORMAT_STANDARD) << 24;
    if (! IR_SetNameInUint(words, name))
        return false;
    // samples must hold at least IR_DEVICE_IR_SAMPLES values, which go from word 8 on.
    for (int i = 0; i < IR_DEVICE_IR_SAMPLES; ++i)
        words[8 + i] = floatBits(samples[i]);
    return true;
}

void IR_FadeForDeviceIr(double* x, int n)
{
    // An IR that ends within the device's length loses nothing, so it is left as it is.
    if (x == nullptr || n <= IR_DEVICE_IR_SAMPLES)
        return;
    bool cut = false;
    // The fade is applied only when some sample past the device's length is nonzero, that is, when
    // cutting there would end the IR abruptly.
    for (int i = IR_DEVICE_IR_SAMPLES; i < n && ! cut; ++i)
        cut = x[i] != 0.0;
    if (! cut)
        return;
    const double* w = IR_getFadeWindow();
    // The window covers the last IR_FADE_LENGTH samples before IR_DEVICE_IR_SAMPLES; the samples
    // after them are not touched.
    for (int i = 0; i < IR_FADE_LENGTH; ++i)
        x[IR_DEVICE_IR_SAMPLES - IR_FADE_LENGTH + i] *= w[i];
}

bool IR_ConvertUintToFloatingPt(const uint32_t* words, double* samples)
{
    if (words == nullptr || samples == nullptr)
        return false;
    // The top bit of the format byte chooses how the words are read: as float bits, or as signed
    // 32-bit fixed point scaled by 2^-31, where 0x40000000 reads as 0.5.
    const bool floats = ((words[7] >> 24) & 0x80u) != 0;
    for (int i = 0; i < IR_DEVICE_IR_SAMPLES; ++i)
        samples[i] = floats ? floatFromBits(words[8 + i])
                            : static_cast<double>(static_cast<int32_t>(words[8 + i])) * (1.0 / 2147483648.0);
    // samples must hold IR_SAMPLE_BUFFER_LENGTH values; everything past the device's samples is
    // cleared.
    for (int i = IR_DEVICE_IR_SAMPLES; i < IR_SAMPLE_BUFFER_LENGTH; ++i)
        samples[i] = 0.0;
    return true;
}

bool IR_ConvertFloatingPtMinPhaseDataToUint(const double* samples, uint32_t* words)
{
    if (samples == nullptr || words == nullptr)
        return false;
    // A raw block has no header: IR_RAW_BLOCK_WORDS float words, one per sample.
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
    // Byte 31 is the format byte, so it is zeroed to end the text there; trim then removes the
    // padding spaces.
    bytes[31] = 0;
    name = textFromBytes(bytes, 32).trim();
    return true;
}

bool IR_ParseFormatFromUint(const uint32_t* words, uint8_t& format)
{
    if (words == nullptr)
        return false;
    // The format byte is the top byte of word 7, the last byte of the name field.
    format = static_cast<uint8_t>(words[7] >> 24);
    return true;
}

bool IR_SetNameInUint(uint32_t* words, const juce::String& name)
{
    if (words == nullptr)
        return false;
    uint8_t bytes[32];
    IR_NameToBytes(name, bytes, IR_DEVICE_IR_NAME_CHARS, ' ');
    // Byte 31 keeps the current format byte, so renaming never changes the format. This is why
    // IR_ConvertFloatingPtToUint sets word 7 before it writes the name.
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
    // The banner is compared byte for byte after unpacking, in the same byte order as
    // IR_EncodeIrFile packed it.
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

    // The words start zeroed, so any header word not written below is zero in the file.
    juce::HeapBlock<uint32_t> words(IR_FILE_WORDS, true);
    if (words == nullptr)
        return false;

    uint8_t nameBytes[IR_FILE_NAME_CHARS];
    // A non-empty name is padded with spaces to the full field, so the zero fill appears only for
    // an empty name, which becomes all zero bytes.
    IR_NameToBytes(padIrName(name, true), nameBytes, IR_FILE_NAME_CHARS, 0);
    packBytes(nameBytes, IR_FILE_NAME_CHARS, words);
    words[IR_FILE_COUNT_WORD] = IR_FILE_SAMPLE_COUNT;
    packBytes(reinterpret_cast<const uint8_t*>(k_irFileBanner), IR_FILE_BANNER_CHARS, words + IR_FILE_BANNER_WORD);
    words[IR_FILE_FLAG_WORD] = flag ? 1u : 0u;

    IR_ConvertFloatingPtMinPhaseDataToUint(samples, words + IR_FILE_SAMPLE_WORD);
    // The samples are converted and then enciphered; IR_DecodeIrFile undoes this in the reverse
    // order.
    IR_Encrypt_Data(words + IR_FILE_SAMPLE_WORD);

    juce::MemoryBlock bytes(static_cast<size_t>(IR_FILE_BYTES), false);
    auto* out = static_cast<char*>(bytes.getData());
    for (int w = 0; w < IR_FILE_WORDS; ++w)
        IR_WriteLittleEndianWord(words[w], out + 4 * w);
    // The caller's block is replaced only here, after every word has been written.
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
    // The banner and the count are checked before any sample word is read.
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
    // name and samples are written only after every check has passed, so on any failure the
    // caller's buffers are unchanged.
    IR_ParseNameFromIR(file, parsedName);
    IR_ConvertUintDataToFloatingPt(data, samples);
    name = parsedName;
    return eIRFileReadOk;
}

//==============================================================================
namespace
{
uint8_t byteAt(const juce::MemoryBlock& block, size_t index)
{
    return static_cast<const uint8_t*>(block.getData())[index];
}
} // namespace

int IR_GetDumpSize(uint8_t model) { return static_cast<int>(ZELSysexMsg::CabDumpSize(model)); }

uint32_t IR_GetMaxCabNumber(uint8_t model) { return ZELSysexMsg::MaxCabNumber(model); }

ZELSysexMsg::CAB_NUMBER IR_GetCabNumber(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                        const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, int type,
                                        uint16_t userCabSlot)
{
    // A model without cab IRs always gets cab number 0, whatever the type.
    if (! HasCabIRs(version.model))
        return ZELSysexMsg::CAB_NUMBER(0);
    // Scratchpads 1 to 4 are passed as indices 0 to 3; only this case reads sysinfo.
    if (type >= eIRExportScratchpad1 && type <= eIRExportScratchpad4)
        return GetScratchPadCabNumber(version, &sysinfo, type - eIRExportScratchpad1);
    if (type == eIRExportUserCab)
        return ZELSysexMsg::CAB_NUMBER(userCabSlot);
    // Any other type falls back to the model's highest cab number.
    return ZELSysexMsg::CAB_NUMBER(IR_GetMaxCabNumber(version.model));
}

bool isCabIR(const juce::MemoryBlock& block)
{
    // Byte 5 of the message tells a cab IR start apart from a raw IR start; a block of fewer than
    // 6 bytes is neither.
    return block.getSize() >= 6 && byteAt(block, 5) == SYSEX_CABIR_START;
}

bool isRawCabIR(const juce::MemoryBlock& block)
{
    return block.getSize() >= 6 && byteAt(block, 5) == SYSEX_RAWIR_START;
}

//==============================================================================
// The rule of a whole dump lives in the message catalogue; here the dump's model is its own
// byte 4.
IR_DUMP_RESULT IR_UnpackSysexDump(const juce::MemoryBlock& dump, uint32_t* words, uint16_t* cabNumber)
{
    if (dump.getSize() == 0)
        return eIRDumpEmpty;
    uint8_t model = 0;
    if (! ParseModelFromSysex(dump, model))
        return eIRDumpNotADump;
    // With no destination given, the dump is only checked.
    if (words == nullptr && cabNumber == nullptr)
        return ZELSysexMsg::Check_Cab_Dump_Blob(dump.getData(), dump.getSize(), model, nullptr);

    auto unpacked = std::make_unique<ZELSysexMsg::PAYLOAD_CAB_DUMP>();
    const auto result = ZELSysexMsg::Check_Cab_Dump_Blob(dump.getData(), dump.getSize(), model, unpacked.get());
    // The destinations are written only when the check passes, so on failure they keep their old
    // contents. The cab number is narrowed to 16 bits.
    if (result == eIRDumpOk)
    {
        if (words != nullptr)
            std::copy(std::begin(unpacked->words), std::end(unpacked->words), words);
        if (cabNumber != nullptr)
            *cabNumber = static_cast<uint16_t>(unpacked->cabNumber.value);
    }
    return result;
}

IR_DUMP_RESULT IR_UnpackRawSysexDump(const juce::MemoryBlock& dump, uint32_t* words)
{
    if (dump.getSize() == 0)
        return eIRDumpEmpty;
    uint8_t model = 0;
    if (! ParseModelFromSysex(dump, model))
        return eIRDumpNotADump;
    if (words == nullptr)
        return ZELSysexMsg::Check_RawIR_Dump_Blob(dump.getData(), dump.getSize(), model, nullptr);

    auto unpacked = std::make_unique<ZELSysexMsg::PAYLOAD_RAWIR_DUMP>();
    const auto result = ZELSysexMsg::Check_RawIR_Dump_Blob(dump.getData(), dump.getSize(), model, unpacked.get());
    if (result == eIRDumpOk)
        std::copy(std::begin(unpacked->words), std::end(unpacked->words), words);
    return result;
}

bool IR_UnpackSysexToUint(const juce::MemoryBlock& dump, uint32_t* words, uint16_t* cabNumber)
{
    return IR_UnpackSysexDump(dump, words, cabNumber) == eIRDumpOk;
}

bool IR_UnpackRawSysexToUint(const juce::MemoryBlock& dump, uint32_t* words)
{
    return IR_UnpackRawSysexDump(dump, words) == eIRDumpOk;
}

bool IR_PackUintToSysex(const uint32_t* words, int type, uint16_t userCabSlot,
                        const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                        const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, juce::MemoryBlock& out)
{
    // The builders take the dump's model, so the connected model is never changed, and
    // refuse a cab number that does not fit the start message.
    juce::MemoryBlock dump;
    // A dump whose size differs from the model's dump size is refused, and out is replaced only on
    // success.
    if (words == nullptr
        || ! ZELSysexMsg::Create_Sysex_Cab_Dump(words, IR_GetCabNumber(version, sysinfo, type, userCabSlot), version.model,
                                                dump)
        || dump.getSize() != static_cast<size_t>(IR_GetDumpSize(version.model)))
        return false;
    out.swapWith(dump);
    return true;
}

bool IR_PackUintToSysex(const uint32_t* words, int type, uint16_t userCabSlot,
                        const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                        const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, uint8_t* out)
{
    juce::MemoryBlock dump;
    // out must have room for IR_GetDumpSize(version.model) bytes.
    if (out == nullptr || ! IR_PackUintToSysex(words, type, userCabSlot, version, sysinfo, dump))
        return false;
    std::memcpy(out, dump.getData(), dump.getSize());
    return true;
}

bool IR_ParseNameFromSysex(const juce::MemoryBlock& dump, juce::String& name)
{
    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS);
    if (! IR_UnpackSysexToUint(dump, words.data(), nullptr))
        return false;
    return IR_ParseNameFromUint(words.data(), name);
}

bool IR_Rename(juce::MemoryBlock& dump, const juce::String& name)
{
    uint8_t model = 0;
    // The model is read from the dump itself so the dump can be repacked for the same model.
    if (! ParseModelFromSysex(dump, model))
        return false;

    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS);
    uint16_t cab = 0;
    if (! IR_UnpackSysexToUint(dump, words.data(), &cab))
        return false;
    // The name is padded to 32 characters; IR_SetNameInUint keeps 31 of them and leaves the format
    // byte as it was.
    IR_SetNameInUint(words.data(), padIrName(name, false));

    // The dump's own model and cab number, as a user cab slot.
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = model;
    const ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    // As a user cab slot the cab number passes through unchanged and the default sysinfo is never
    // read; dump is replaced only when packing succeeds.
    return IR_PackUintToSysex(words.data(), eIRExportUserCab, cab, version, sysinfo, dump);
}
