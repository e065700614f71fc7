#include "IRUtilities.h"

#include "Devices/Vantor/VantorCabNumbers.h"
#include "SysexStreamParser.h"
#include "ZELFileUtilities.h"
#include "ZELNameUtilities.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
    if (! HasCabIRs(version.model))
        return ZELSysexMsg::CAB_NUMBER(0);
    if (type >= eIRExportScratchpad1 && type <= eIRExportScratchpad4)
        return GetScratchPadCabNumber(version, &sysinfo, type - eIRExportScratchpad1);
    if (type == eIRExportUserCab)
        return ZELSysexMsg::CAB_NUMBER(userCabSlot);
    return ZELSysexMsg::CAB_NUMBER(IR_GetMaxCabNumber(version.model));
}

bool isCabIR(const juce::MemoryBlock& block)
{
    return block.getSize() >= 6 && byteAt(block, 5) == SYSEX_CABIR_START;
}

bool isRawCabIR(const juce::MemoryBlock& block)
{
    return block.getSize() >= 6 && byteAt(block, 5) == SYSEX_RAWIR_START;
}

//==============================================================================
namespace
{
// The messages of one kind of dump and how to read them (the catalogue's parsers).
struct DUMP_KIND
{
    uint8_t start, data, end;
    uint32_t words;
};
constexpr DUMP_KIND k_cabDump { SYSEX_CABIR_START, SYSEX_CABIR_DATA, SYSEX_CABIR_END, IR_DEVICE_IR_WORDS };
constexpr DUMP_KIND k_rawDump { SYSEX_RAWIR_START, SYSEX_RAWIR_DATA, SYSEX_RAWIR_END, IR_RAW_BLOCK_WORDS };

size_t startMessageSize(const DUMP_KIND& kind, uint8_t model)
{
    return (kind.start == SYSEX_CABIR_START && ZELSysexMsg::HasTwoByteCabNumber(model)) ? 12u : 11u;
}

bool readStart(const DUMP_KIND& kind, const juce::MidiMessage& msg, uint32_t& cab, uint32_t& count)
{
    if (kind.start == SYSEX_CABIR_START)
    {
        ZELSysexMsg::PAYLOAD_CABIR_START start;
        if (! ZELSysexMsg::Parse_Sysex_Cabir_Start(&msg, &start))
            return false;
        cab = start.cabNumber.value;
        count = start.sampleCount;
        return true;
    }
    ZELSysexMsg::PAYLOAD_RAWIR_START start;
    if (! ZELSysexMsg::Parse_Sysex_RawIR_Start(&msg, &start))
        return false;
    cab = 0;
    count = start.second;
    return true;
}

// The 32 words of a data message; false when its word count is not 32.
bool readData(const DUMP_KIND& kind, const juce::MidiMessage& msg, uint32_t* words)
{
    if (kind.data == SYSEX_CABIR_DATA)
    {
        ZELSysexMsg::PAYLOAD_CABIR_DATA data;
        if (! ZELSysexMsg::Parse_Sysex_Cabir_Data(&msg, &data))
            return false;
        std::copy(std::begin(data.words), std::end(data.words), words);
        return true;
    }
    ZELSysexMsg::PAYLOAD_RAWIR_DATA data;
    if (! ZELSysexMsg::Parse_Sysex_RawIR_Data(&msg, &data))
        return false;
    std::copy(std::begin(data.words), std::end(data.words), words);
    return true;
}

bool readEnd(const DUMP_KIND& kind, const juce::MidiMessage& msg, uint32_t& checkWord)
{
    if (kind.end == SYSEX_CABIR_END)
    {
        ZELSysexMsg::PAYLOAD_CABIR_END end;
        if (! ZELSysexMsg::Parse_Sysex_Cabir_End(&msg, &end))
            return false;
        checkWord = end.checkWord;
        return true;
    }
    ZELSysexMsg::PAYLOAD_RAWIR_END end;
    if (! ZELSysexMsg::Parse_Sysex_RawIR_End(&msg, &end))
        return false;
    checkWord = end.checkWord;
    return true;
}

// Walks a dump message by message and says exactly why it is refused.
IR_DUMP_RESULT unpackDump(const DUMP_KIND& kind, const juce::MemoryBlock& dump, uint32_t* wordsOut,
                          uint16_t* cabOut)
{
    if (dump.getSize() == 0)
        return eIRDumpEmpty;
    uint8_t model = 0;
    if (! ParseModelFromSysex(dump, model))
        return eIRDumpNotADump;

    SysexStreamParser parser;
    if (! parser.SetSysexStream(static_cast<const uint8_t*>(dump.getData()), dump.getSize(), model))
        return eIRDumpNotADump;

    std::vector<uint32_t> words;
    words.reserve(kind.words);
    bool seenStart = false, seenEnd = false;
    uint32_t cab = 0, declared = 0;
    size_t consumed = 0;

    for (;;)
    {
        // A fresh message each time: assigning over a long message would not free it.
        juce::MidiMessage msg;
        if (! parser.GetNextMessage(msg))
            break;

        const auto* bytes = SysExHelper_Bytes(msg);
        const auto size = SysExHelper_Size(msg);
        if (parser.GetStreamIndex() != consumed + size)
            return eIRDumpStrayBytes;
        consumed += size;

        if (! SysExHelper_IsValidFrame(bytes, size) || bytes[4] != model)
            return eIRDumpBadMessage;

        const auto function = bytes[5];
        if (seenEnd)
            return function == kind.end ? eIRDumpRepeatedEnd : eIRDumpUnexpectedMessage;

        if (function == kind.start)
        {
            if (seenStart)
                return eIRDumpRepeatedStart;
            if (size != startMessageSize(kind, model) || ! readStart(kind, msg, cab, declared))
                return eIRDumpBadMessage;
            if (declared != kind.words)
                return eIRDumpBadWordCount;
            seenStart = true;
        }
        else if (function == kind.data)
        {
            if (! seenStart)
                return eIRDumpMissingStart;
            if (size != ZELSysexMsg::DATA_MESSAGE_SIZE)
                return eIRDumpBadMessage;
            uint32_t data[ZELSysexMsg::WORDS_PER_DATA_MESSAGE];
            if (! readData(kind, msg, data))
                return eIRDumpBadWordCount;
            // Room is checked before a word is taken.
            if (words.size() + ZELSysexMsg::WORDS_PER_DATA_MESSAGE > declared)
                return eIRDumpTooManyWords;
            words.insert(words.end(), std::begin(data), std::end(data));
        }
        else if (function == kind.end)
        {
            if (! seenStart)
                return eIRDumpMissingStart;
            uint32_t checkWord = 0;
            if (size != ZELSysexMsg::END_MESSAGE_SIZE || ! readEnd(kind, msg, checkWord))
                return eIRDumpBadMessage;
            if (words.size() != declared)
                return eIRDumpMissingWords;
            if (CalculateChecksumDWord(words.data(), words.size()) != checkWord)
                return eIRDumpBadCheckWord;
            seenEnd = true;
        }
        else
        {
            return eIRDumpUnexpectedMessage;
        }
    }

    if (consumed != dump.getSize())
        return eIRDumpStrayBytes;
    if (! seenStart)
        return eIRDumpMissingStart;
    if (! seenEnd)
        return eIRDumpMissingEnd;

    if (wordsOut != nullptr)
        std::copy(words.begin(), words.end(), wordsOut);
    if (cabOut != nullptr)
        *cabOut = static_cast<uint16_t>(cab);
    return eIRDumpOk;
}
} // namespace

IR_DUMP_RESULT IR_UnpackSysexDump(const juce::MemoryBlock& dump, uint32_t* words, uint16_t* cabNumber)
{
    return unpackDump(k_cabDump, dump, words, cabNumber);
}

IR_DUMP_RESULT IR_UnpackRawSysexDump(const juce::MemoryBlock& dump, uint32_t* words)
{
    return unpackDump(k_rawDump, dump, words, nullptr);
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
    if (! ParseModelFromSysex(dump, model))
        return false;

    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS);
    uint16_t cab = 0;
    if (! IR_UnpackSysexToUint(dump, words.data(), &cab))
        return false;
    IR_SetNameInUint(words.data(), padIrName(name, false));

    // The dump's own model and cab number, as a user cab slot.
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = model;
    const ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    return IR_PackUintToSysex(words.data(), eIRExportUserCab, cab, version, sysinfo, dump);
}
