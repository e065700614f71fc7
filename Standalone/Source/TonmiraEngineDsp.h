#pragma once

#include "IRUtilities.h"
#include "ZELSysexMsg.h"

#include <cstdint>

class TonmiraCommunicator;

// What the processing engine calls of the shared DSP routines, the dump packer and the
// communicator, in one place. Each forwards to the shared code where that exists.

namespace TonmiraEngineDsp
{
constexpr int kIrLength = 16384;
constexpr int kKaiserTaps = 1025;

// fft_double: forward when inverse is 0 (positive exponent), inverse scaled by 1/n.
bool fft(unsigned n, int inverse, const double* re, const double* im, double* outRe, double* outIm);

// Unit energy over n samples; a silent buffer is left as it is.
void normalize(double* x, int n);

// Minimum phase (smoothed by amount when above 0) and auto-trim of a 16384-sample IR.
bool minPhase(double* x, double amount, int n);
void autoTrim(double* x, int n);

// First-order cut from a zero state over n samples: type 1 low pass, 2 high pass, other
// pass-through; in and out may be the same array.
void firstOrderCut(int type, double hz, const double* in, double* out, int n);

// Plot scalers into [lo, hi]; false when an output is not a number.
bool normalizeGraphData(int n, const double* in, float* out, float lo, float hi);
bool normalizeFrequencyGraphData(int n, const double* in, float* out, float lo, float hi);

// The low-pass filter of the Quelvar conversion: 1025 taps that sum to 1.
const double* kaiserTable();

// The 66-message cab IR dump of 2048 device IR words for the model of the version record.
bool packUintToSysex(const uint32_t* words, int type, uint16_t userCab,
                     const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo,
                     uint8_t* out);

// The communicator's device records, and its Send IR operation.
void deviceRecords(TonmiraCommunicator* c, ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                   ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo);
void sendIr(TonmiraCommunicator* c, const uint8_t* dump, int length);
} // namespace TonmiraEngineDsp
