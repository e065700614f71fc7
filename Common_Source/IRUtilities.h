#pragma once

#include "IRCipher.h"
#include "IRUtilitiesDsp.h"
#include "ZELSysexMsg.h"

#include <juce_core/juce_core.h>

#include <cstdint>

// Device IRs, raw blocks and the system's own .ir file image.
//
// A device IR is 2048 32-bit words: words 0 to 7 hold 32 name bytes packed little-endian
// (byte i in bits 8*(i%4) of word i/4), of which bytes 0 to 30 are the name padded with
// spaces and byte 31 is the format byte; words 8 to 2047 hold 2040 samples.
// A raw block is 8192 words, each the bit pattern of a single-precision sample.

constexpr int IR_DEVICE_IR_SAMPLES = 2040;
constexpr int IR_DEVICE_IR_NAME_CHARS = 31;
constexpr int IR_SAMPLE_BUFFER_LENGTH = 2048; // samples a device IR fills (2040, then zeros)

// Files loaded whole (.syx dumps, .ir files) are refused above this size: the largest real
// one, a raw capture dump, is about 44 KB.
constexpr juce::int64 IR_FILE_MAX_BYTES = 256 * 1024;

// One 32-bit word as four bytes, low byte first.
inline void IR_WriteLittleEndianWord(uint32_t word, void* dest)
{
    auto* d = static_cast<uint8_t*>(dest);
    d[0] = static_cast<uint8_t>(word);
    d[1] = static_cast<uint8_t>(word >> 8);
    d[2] = static_cast<uint8_t>(word >> 16);
    d[3] = static_cast<uint8_t>(word >> 24);
}

//==============================================================================
// Names

// The name padded with single spaces to 64 characters (irFile true, the .ir header) or 32
// (false, a device IR); an empty name stays empty and a longer name is not cut.
juce::String padIrName(juce::String name, bool irFile);

// Loads a whole file of at most IR_FILE_MAX_BYTES into the block; false when it does not
// exist, is not a regular file, is too large or cannot be read (the block is then untouched).
bool openFile(juce::File file, juce::MemoryBlock& block);

// Writes the name's characters 0 to count-1 as printable ASCII bytes (see
// ZELName_ToPrintableAscii); positions past the name's end are filled with fill.
void IR_NameToBytes(const juce::String& name, uint8_t* bytes, int count, uint8_t fill);

//==============================================================================
// Device IR words

// Builds a device IR: the name (space-padded, first 31 characters, printable ASCII) with
// format byte 0x80, then samples 0 to 2039 as single-precision floats.
bool IR_ConvertFloatingPtToUint(const double* samples, const juce::String& name, uint32_t* words);

// A Standard device IR keeps samples 0 to 2039 of an IR. When x (n samples) holds anything
// after them, samples 1976 to 2039 are faded out with the import's fade window, so the IR
// ends in a fade rather than a click; an IR that ends in time is left as it is.
void IR_FadeForDeviceIr(double* x, int n);

// Reads the 2040 samples of a device IR by its format byte (bit 0x80 set: floats, clear:
// signed 32-bit integers scaled by 2^-31) into samples 0 to 2039; samples 2040 to 2047 := 0.
bool IR_ConvertUintToFloatingPt(const uint32_t* words, double* samples);

// Raw blocks: 8192 samples to and from single-precision bit patterns.
bool IR_ConvertFloatingPtMinPhaseDataToUint(const double* samples, uint32_t* words);
bool IR_ConvertUintDataToFloatingPt(const uint32_t* words, double* samples);

// The name of a device IR: bytes 0 to 30 up to the first zero, trimmed at both ends.
bool IR_ParseNameFromUint(const uint32_t* words, juce::String& name);

// The format byte of a device IR (the top byte of word 7).
bool IR_ParseFormatFromUint(const uint32_t* words, uint8_t& format);

// Rewrites words 0 to 7 with a new name (first 31 characters, space-padded, printable
// ASCII), keeping the format byte; the samples are not touched.
bool IR_SetNameInUint(uint32_t* words, const juce::String& name);

//==============================================================================
// The .ir file: 8365 little-endian words.
//   words 0-15 the name (64 bytes), 16 the sample count 8192, 17-27 the banner,
//   28 the flag word, 29-43 zero, 44-8235 the 8192 enciphered sample words, 8236-8364 zero.

constexpr int IR_FILE_WORDS = 8365;
constexpr int IR_FILE_BYTES = IR_FILE_WORDS * 4;
constexpr int IR_FILE_NAME_CHARS = 64;
constexpr int IR_FILE_COUNT_WORD = 16;
constexpr int IR_FILE_BANNER_WORD = 17;
constexpr int IR_FILE_BANNER_CHARS = 44;
constexpr int IR_FILE_FLAG_WORD = 28;
constexpr int IR_FILE_HEADER_WORDS = 28;          // name, count and banner
constexpr int IR_FILE_SAMPLE_WORD = 44;
constexpr int IR_FILE_SAMPLE_COUNT = 8192;
constexpr int IR_FILE_MIN_BYTES = (IR_FILE_SAMPLE_WORD + IR_FILE_SAMPLE_COUNT) * 4; // through the samples

// The fixed text of words 17 to 27 of every .ir file.
const char* IR_GetIrFileBanner();

// True when words 17 to 27 hold the banner; the caller guarantees 28 readable words.
bool IR_IrFileBannerMatches(const uint32_t* words);

// Reads the 64-character name at the start of an .ir file: bytes up to the first zero,
// trailing white space removed; false for a block shorter than 64 bytes.
bool IR_ParseNameFromIR(const juce::MemoryBlock& file, juce::String& name);

// Builds the bytes of an .ir file from 8192 samples. Returns false for null samples.
bool IR_EncodeIrFile(const juce::String& name, const double* samples, bool flag, juce::MemoryBlock& file);

enum IR_FILE_READ_RESULT
{
    eIRFileReadOk = 0,
    eIRFileReadTooShort,      // shorter than its header and samples
    eIRFileReadTooLong,       // longer than an .ir file can be
    eIRFileReadBadBanner,     // not one of the system's .ir files
    eIRFileReadBadCount,      // the sample count is not 8192
    eIRFileReadBadArguments,
};

// Reads an .ir file: checks size, banner and count, then deciphers the 8192 samples into
// samples (room for 8192) and the name into name. Outputs are written only on success.
IR_FILE_READ_RESULT IR_DecodeIrFile(const juce::MemoryBlock& file, juce::String& name, double* samples);

//==============================================================================
// Device IR dumps: CABIR_START, 64 CABIR_DATA of 32 words, CABIR_END with the XOR of the
// 2048 words. Raw capture dumps: RAWIR_START, 256 RAWIR_DATA, RAWIR_END.

// Where an IR goes on the device.
enum IR_EXPORT_TYPE : int
{
    eIRExportNone = 0,
    eIRExportScratchpad1 = 1,
    eIRExportScratchpad2 = 2,
    eIRExportScratchpad3 = 3,
    eIRExportScratchpad4 = 4,
    eIRExportUserCab = 5,
};

// Room a packed dump needs (the longest, models 6 to 8).
constexpr int IR_DUMP_MAX_BYTES = static_cast<int>(ZELSysexMsg::CAB_DUMP_MAX_SIZE);

// Bytes of a cab IR dump for a model: 10905 for models 6, 7 and 8, 10904 for every other
// (the catalogue's ZELSysexMsg::CabDumpSize).
int IR_GetDumpSize(uint8_t model);

// Largest cab number the dump start of a model can carry: 16383 for models 6, 7 and 8
// (two 7-bit bytes), 127 for every other (ZELSysexMsg::MaxCabNumber).
uint32_t IR_GetMaxCabNumber(uint8_t model);

// The cab number a dump carries for a destination: scratchpad k is the scratchpad offset
// plus k - 1 (16 bits), a user cab slot is its own number, any other type the field's
// largest value (no slot); 0 for a model that holds no cab IRs. The result is not cut to
// the field: packing refuses a number above IR_GetMaxCabNumber.
ZELSysexMsg::CAB_NUMBER IR_GetCabNumber(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                        const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, int type,
                                        uint16_t userCabSlot);

// The kind of a dump by its byte 5: 0x7A a cab IR dump, 0x67 a raw dump; false for a block
// shorter than 6 bytes.
bool isCabIR(const juce::MemoryBlock& block);
bool isRawCabIR(const juce::MemoryBlock& block);

// Checks a cab IR dump message by message and delivers its 2048 words and cab number.
// A dump is accepted only whole: its start message declaring 2048 words, 64 data messages
// of 32 words, and its end message with the XOR of the words, every message framed for the
// dump's model with a valid checksum and nothing around them. words (room for 2048) and
// cabNumber may be null; they are written only on success.
IR_DUMP_RESULT IR_UnpackSysexDump(const juce::MemoryBlock& dump, uint32_t* words, uint16_t* cabNumber);

// The same for a raw capture dump of 8192 words (room for 8192, may be null).
IR_DUMP_RESULT IR_UnpackRawSysexDump(const juce::MemoryBlock& dump, uint32_t* words);

// The checks above, as true on success.
bool IR_UnpackSysexToUint(const juce::MemoryBlock& dump, uint32_t* words, uint16_t* cabNumber);
bool IR_UnpackRawSysexToUint(const juce::MemoryBlock& dump, uint32_t* words);

// Packs 2048 words into the cab IR dump for the version record's model and the destination
// (type, user cab slot; see IR_GetCabNumber) into out (room for IR_DUMP_MAX_BYTES; the
// dump is IR_GetDumpSize(model) bytes). False, out untouched, for null words or a cab
// number that does not fit the model's start message. The connected model is not changed.
bool IR_PackUintToSysex(const uint32_t* words, int type, uint16_t userCabSlot,
                        const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                        const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, uint8_t* out);
bool IR_PackUintToSysex(const uint32_t* words, int type, uint16_t userCabSlot,
                        const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                        const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, juce::MemoryBlock& out);

// The IR name inside a cab IR dump; false when the dump does not check out.
bool IR_ParseNameFromSysex(const juce::MemoryBlock& dump, juce::String& name);

// Rewrites the IR name inside a cab IR dump in place: format byte, cab number, samples and
// model kept, every message rebuilt with its checksum. The block is unchanged on failure
// (a dump that does not check out, or a cab number its model cannot carry).
bool IR_Rename(juce::MemoryBlock& dump, const juce::String& name);
