#pragma once

#include <cstdint>

// The numerical routines of the IR engine: energy normalisation, the minimum-phase transform
// with its spectral smoothing (dephase), auto-trim, the first-order low and high cuts, plot
// scaling, the fade that ends every IR, the reference spectrum and the low-pass filter of the
// Quelvar conversion. Free functions on caller-owned buffers of doubles at 48000 Hz; every IR
// buffer holds IR_DSP_BUFFER_LENGTH samples. None of them keeps state between calls.

constexpr int IR_DSP_BUFFER_LENGTH = 16384;
constexpr int IR_DSP_IMPORT_LENGTH = 8192; // the longest IR an import carries
constexpr double IR_DSP_SAMPLE_RATE = 48000.0;

//==============================================================================
// First-order low and high cuts

// Raw coefficients of a first-order section: H(z) = (b0 + b1 z^-1) / (a0 + a1 z^-1).
// a2 and b2 are not used by the first-order designs.
struct FILTERCOEFFS
{
    double a0 = 1.0, a1 = 0.0, a2 = 0.0, b0 = 1.0, b1 = 0.0, b2 = 0.0;
};

enum TONMIRA_IIRFILTER_TYPE : uint32_t
{
    eIIRLowPass = 1,
    eIIRHighPass = 2,
    // any other value: pass-through
};

// One filter of the engine: for each of two channels the normalised coefficients
// (b0/a0, b1/a0, -a1/a0, a0), the cut-off in Hz and the type (TONMIRA_IIRFILTER_TYPE).
struct TONMIRA_IIRFILTER
{
    double coeffs[2][4] = { { 1.0, 0.0, 0.0, 1.0 }, { 1.0, 0.0, 0.0, 1.0 } };
    double frequency = 1000.0;
    uint32_t type = 0;
};

// Bilinear designs at 48000 Hz with K = tan(pi f / 48000): the low pass has unity gain at 0 Hz,
// the high pass at 24000 Hz.
void IR_IIRlpf(FILTERCOEFFS* c, double frequency);
void IR_IIRhpf(FILTERCOEFFS* c, double frequency);
void IR_nullEQ(FILTERCOEFFS* c);

// out[0..3] := b0/a0, b1/a0, -a1/a0, a0.
void IR_setIIRCoeffs(const FILTERCOEFFS* c, double* out);

// Channel 0's coefficients from first, channel 1's from second.
void IR_setIIR(TONMIRA_IIRFILTER* filter, const FILTERCOEFFS* first, const FILTERCOEFFS* second);

// Designs by the filter's type and frequency: low pass, high pass, or pass-through.
void IR_calcIIR(const TONMIRA_IIRFILTER* filter, FILTERCOEFFS* c);

// IR_calcIIR into one set of coefficients and IR_setIIR with it for both channels.
void IR_initIIRStereo(TONMIRA_IIRFILTER* filter);

// Filters n samples with channel 0's coefficients (transposed direct form II, state from 0 on
// every call). in and out may be the same array.
void IR_iirFilt(const TONMIRA_IIRFILTER* filter, const double* in, double* out, int n);

// Filters n samples with first's channel 0 coefficients and then with second's, in one pass:
// the same as IR_iirFilt with first followed by IR_iirFilt with second, to rounding. in and out
// may be the same array.
void IR_iirFiltCascade(const TONMIRA_IIRFILTER* first, const TONMIRA_IIRFILTER* second, const double* in,
                       double* out, int n);

//==============================================================================
// Normalisation, minimum phase, auto-trim

// Scales x[0..n-1] to unit energy; a buffer of zero energy is left unchanged. Returns the energy
// found (the sum of squares before scaling), 0 for a null buffer.
double ir_normalize(double* x, int n);

// Replaces the 16384 samples of x (n must be 16384, the working buffer's length) by their
// minimum-phase version through the folded real cepstrum of the 16384-point spectrum; when
// amount is above 0 the magnitude is smoothed first (ir_smooth). Returns false, doing nothing,
// for a null x or any other n. A silent input stays finite. The working arrays belong to the
// calling thread: they are allocated on its first call and reused.
bool ir_min_phase(double* x, double amount, int n);

// The same from in into out (16384 samples each; they may be the same array): in is read only
// at the start, out written only at the end.
bool ir_min_phase_into(const double* in, double* out, double amount, int n);

// Smooths the magnitude of the minimum-phase spectrum that ir_min_phase holds on the calling
// thread (bins 0..8192 of a spectrum with that magnitude; a = the dephase amount; n = 16384)
// and rebuilds it as a minimum-phase spectrum. Called only from ir_min_phase.
void ir_smooth(double amount, int n);

// Moves the IR's onset to sample 0. x holds 16384 samples; the first n are searched. The new
// start is the loudest sample at or below 1% of the peak that comes before the first sample
// above it (earliest on ties), so nothing louder than 1% of the peak is ever cut. Nothing
// changes when sample 0 is already above 1% of the peak or the buffer is silent.
void ir_auto_trim(double* x, int n);

inline double linearInterpolate(double a, double b, double t)
{
    return a * (1.0 - t) + b * t;
}

//==============================================================================
// Plot scaling (single precision)

// Maps an IR into [lo, hi] for a time plot: symmetric about 0 with 10% headroom above the
// largest magnitude; all zeros give zeros. False when an output is not a number (the outputs
// are written all the same).
bool normalizeGraphData(int n, const double* in, float* out, float lo, float hi);

// Maps a response in dB into [lo, hi] for a frequency plot: the top is 6 dB above the largest
// value, the range 40 dB; values further down (silent bins at minus infinity included) are held
// at lo. When no value is above 0 every output is -1.0. False when an output is not a number.
bool normalizeFrequencyGraphData(int n, const double* in, float* out, float lo, float hi);

//==============================================================================
// Fade and reference spectrum

constexpr int IR_FADE_LENGTH = 64;

// The fade window: w[i] = 0.5 + 0.5 cos(i pi / 64) for i = 0..63 (w[0] = 1).
const double* IR_getFadeWindow();

// Fades an IR out at its length: m = min(n, 8192); samples m-64..m-1 are multiplied by the
// fade window and samples m..16383 set to 0. x holds 16384 samples.
void windowIrData(double* x, int n);

// The same into dst after copying the first n samples of src (src is not changed).
void windowIrData(const double* src, double* dst, int n);

// The spectrum of a reference IR: when n is below 16384, fades x in place at n (samples n-64
// to n-1); then the forward FFT of the 16384 samples of x (zero imaginary input) into re and
// im (16384 doubles each). False when an argument is null.
bool refIrFFT(double* x, int n, double* re, double* im);

//==============================================================================
// Low-pass filter of the Quelvar conversion

constexpr int KAISER_WINDOW_TAPS = 1025;

// The 1025 taps: a windowed sinc with cut-off 2800 Hz at 48000 Hz (fc = 7/120 cycles per
// sample) under a Kaiser window with beta 13, centred on tap 512 and scaled to sum to 1.
// Computed once per process on first use.
const double* kaiser_window();
