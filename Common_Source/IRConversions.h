#pragma once

#include "ZELSysexMsg.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// Format of every export.
enum TONMIRA_OUTPUT_FORMAT_ID : uint32_t
{
    eOutputFormatStandard = 1, // 2040 float samples, format byte 0x80
    eOutputFormatQuelvar = 2,  // 1024 samples, then 1016 low-passed samples decimated by 8; enciphered, 0xA0
};

// The conversions an IR goes through on its way to the device, shared by the IR engine (the mix
// and the slots) and the batch tools' workers: the export of an IR to a device IR dump in either
// format, the Quelvar conversion, and the correction of an IR by the spectrum of a reference IR.
// Every buffer is an IR of kIrLength samples unless said otherwise.
//
// Threading: plain functions of their arguments. They keep nothing between calls and share no
// state (the fade window, the Kaiser taps and the transform's tables they read are made once and
// then only read), so any number of threads may call them at once, each on its own buffers.
namespace IRConversions
{
constexpr int kIrLength = 16384;

// The export of one IR (kIrLength samples, not changed): faded out at 8192 samples, converted to
// the format (eOutputFormatStandard: the device IR's 2040 samples, ending in a fade when the IR
// goes on after them; eOutputFormatQuelvar: calcQuelvarData, enciphered), then packed by packDump
// into dump. faded, when given, receives the IR faded at 8192 samples (what an .ir file of it
// holds). False, with dump not packed, for a null IR or one that cannot be packed.
bool exportIr(const double* ir, int format, int type, uint16_t userCabSlot,
              const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo,
              const juce::String& name, std::vector<uint8_t>& dump, std::vector<double>* faded = nullptr);

// Packs samples already in the format (their first 2040 go) with the name into the device IR dump
// for the version record's model and the destination: type is an IR_EXPORT_TYPE (1 to 4
// scratchpad 1 to 4, 5 the user cab slot userCabSlot, other values no slot). A Quelvar IR is
// enciphered. dump gets IR_DUMP_MAX_BYTES bytes (a model-3 dump uses the first 10904). False when
// the destination does not fit the model's dump.
bool packDump(const double* samples, const juce::String& name, int format, int type, uint16_t userCabSlot,
              const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo,
              std::vector<uint8_t>& dump);

// The Quelvar conversion of x in place: its first 1024 samples, then the rest (faded in over
// samples 960 to 1023) low-passed by the Kaiser filter and taken at every 8th sample from sample
// 64 on, 1016 of them; zero after. False for null x.
bool calcQuelvarData(double* x);

// out[i] = sum over j <= i of in[j] * K[i - j] for i < n + 1024, K the Kaiser taps: in holds
// n + 1024 samples (zero from n), out n + 1024. The convolution calcQuelvarData takes samples of.
void directConvolve(const double* in, int n, double* out);

// Divides the IR's spectrum by the reference spectrum (kIrLength bins each of refRe and refIm),
// regularised where the reference is weak. False, with x unchanged, when the reference is silent
// or the result is not finite.
bool applyReferenceIr(double* x, const double* refRe, const double* refIm);

// The correction a slot gets while a reference IR is loaded in slot 8 (and the Ref IR Batch
// gives each of its IRs): divided by the reference spectrum, then brought back to unit energy.
// False, with x unchanged, where applyReferenceIr refuses.
bool correctByReference(double* x, const double* refRe, const double* refIm);
} // namespace IRConversions
