#pragma once

// Conversion of imported IRs to 48000 Hz: a windowed-sinc interpolator read from a table of
// 2048 fractional phases of 64 taps each.
//
// The import's table is built once per process (resample_importTable) and only read afterwards;
// resample keeps no state between calls, so callers on different threads share only that
// table. Any other table is built by its owner (calc_interpcoeffs).
//
// Converting a rate r to 48000 Hz, the input position advances by 1 - shift = r / 48000 input
// samples per output sample (shift = 1 - r / 48000). When the input is faster than the output
// (r above 48000) the kernel is stretched by r / 48000: it spans 64 output samples, so its
// cut-off scales with min(1, 48000 / r) and nothing above the output's band folds back into it.
// Inputs outside the given input are taken as silence, at both ends.

constexpr int RESAMPLER_PHASES = 2048;
constexpr int RESAMPLER_TAPS = 64;
constexpr double RESAMPLER_OUTPUT_RATE = 48000.0;

enum RESAMPLER_WINDOW_TYPE
{
    eResamplerWindowHann = 0,
    eResamplerWindowHamming = 1,
    eResamplerWindowBlackman = 2,
};

// The interpolation table, [phase][tap]: phase p stands for the fractional position p / 2048;
// the taps of each phase sum to 1. About 1 MB: allocate it on the heap.
struct INTERP_TABLE
{
    double coeffs[RESAMPLER_PHASES][RESAMPLER_TAPS];
};

// The import's table (Blackman window, cut-off 0.8), built once per process on first use
// (thread-safe) and shared by every importer.
const INTERP_TABLE& resample_importTable();

// Fills the table with a sinc low pass of the given cut-off (a fraction of the slower side's
// Nyquist frequency) under the window type (RESAMPLER_WINDOW_TYPE), centred on tap 32 - phase.
// Every caller uses the Blackman window with cut-off 0.8. An unknown window type gives a table
// of zeros.
void calc_interpcoeffs(double cutoff, int windowType, INTERP_TABLE& table);

// The shift that converts rate to 48000 Hz: 1 - rate / 48000.
double resample_shiftForRate(double rate);

// How many input samples can contribute to numOutput outputs at the shift: enough for the last
// output's whole kernel. Reading this many frames of a file and passing them as the input
// gives every output its full kernel up to the file's end.
int resample_inputFramesNeeded(double shift, int numOutput);

// Writes numOutput outputs from numInput input samples. Returns false, writing nothing, for null
// buffers, a negative count or a shift of 1 or more (a rate that does not advance).
bool resample(const double* input, int numInput, double* output, int numOutput, double shift,
              const INTERP_TABLE& table);

// The same with n input samples for n outputs.
bool resample(const double* input, double* output, double shift, int n, const INTERP_TABLE& table);
