#pragma once

// Radix-2 complex FFT of doubles on split real and imaginary arrays.
//
// Sign and scaling: the forward transform is X[k] = sum x[n] e^(+2 pi i n k / N) (positive
// exponent, no scaling); the inverse is x[n] = (1/N) sum X[k] e^(-2 pi i n k / N). The two are
// each other's inverse, which is all that power spectra, the minimum-phase transform and the
// reference correction rely on.
//
// The transform allocates nothing and works in the caller's arrays. Its twiddle factors come
// from tables built once per process on first use (thread-safe). It serves sizes up to
// FFT_DOUBLE_MAX_SIZE, the length of the engine's working buffers.

/** The largest size the transform serves. */
constexpr unsigned FFT_DOUBLE_MAX_SIZE = 16384;

/** True when n is at least 2 and a power of two. */
bool IsPowerOfTwo(unsigned n);

/** The number of trailing zero bits of n (log2 n for a power of two); n must be at least 2. */
unsigned NumberOfBitsNeeded(unsigned n);

/** index with its lowest numBits bits in reverse order (bits above numBits are dropped). */
unsigned ReverseBits(unsigned index, unsigned numBits);

/** Writes "Error in fft_double():  <name> == NULL" to the standard error stream and returns
    false when p is null; true otherwise. Never ends the process. */
bool CheckPointer(const void* p, const char* name);

/** Transforms (realIn, imagIn) into (realOut, imagOut), forward when inverse is 0, inverse
    otherwise. imagIn may be null and then stands for zeros. The output may be the same arrays
    as the input (in place); an output array may not be the other part of the input.

    Returns false, with a message on the standard error stream and the outputs untouched, when
    numSamples is not a power of two from 2 to FFT_DOUBLE_MAX_SIZE or when realIn, realOut or
    imagOut is null or the arrays cross over. */
bool fft_double(unsigned numSamples, int inverse, const double* realIn, const double* imagIn,
                double* realOut, double* imagOut);

/** The forward transform of the input times a twist, sample by sample: of
    (realIn[n] + i imagIn[n]) (twistRe[n] + i twistIm[n]), with the product taken as the first
    pass reads the input rather than in a pass of its own. imagIn may be null (zeros). Out of
    place only: the outputs may not be any of the inputs.

    Returns false, with a message on the standard error stream and the outputs untouched, when
    numSamples is not a power of two from 64 to FFT_DOUBLE_MAX_SIZE, a pointer other than imagIn
    is null or the outputs overlap an input. */
bool fft_double_twisted(unsigned numSamples, const double* realIn, const double* imagIn, const double* twistRe,
                        const double* twistIm, double* realOut, double* imagOut);

/** fft_double_twisted with the twist e^(+i pi n / numSamples): the odd bins X[2k + 1] of the
    2 numSamples-point forward transform of the input followed by numSamples zeros. The twist
    comes from small tables held in the cache instead of arrays of numSamples values; a factor
    may differ from the exactly rounded one by a rounding or two. Refuses what
    fft_double_twisted refuses. */
bool fft_double_half_bin_twisted(unsigned numSamples, const double* realIn, const double* imagIn, double* realOut,
                                 double* imagOut);

/** The forward transform of numSamples complex values stored interleaved, in[2n] the real and
    in[2n + 1] the imaginary part of value n (the transform of a real signal of 2 numSamples
    samples packed two at a time, with no pass of its own to split the parts). Out of place
    only: the outputs may not overlap the input.

    Returns false, with a message on the standard error stream and the outputs untouched, when
    numSamples is not a power of two from 64 to FFT_DOUBLE_MAX_SIZE, a pointer is null or the
    outputs overlap the input or each other. */
bool fft_double_interleaved(unsigned numSamples, const double* in, double* realOut, double* imagOut);

/** The forward transform X of (realIn, imagIn), twisted and added to another spectrum E in its
    last pass, as that pass writes its outputs: out1[k] := scale Re(E[k] + W[k] X[k]) and, when
    out2 is not null, out2[k] := -scale Im(E[k] + W[k] X[k]), with W = (twistRe, twistIm).
    imagIn may be null (zeros). workRe and workIm (numSamples each) hold the earlier passes and
    may not be any other array; an output may be one of the other inputs.

    Returns false, with a message on the standard error stream and the outputs untouched, when
    numSamples is not a power of two from 2048 to FFT_DOUBLE_MAX_SIZE, a pointer other than
    imagIn and out2 is null or a working array is another array. */
bool fft_double_twist_add(unsigned numSamples, const double* realIn, const double* imagIn, double* workRe,
                          double* workIm, const double* eRe, const double* eIm, const double* twistRe,
                          const double* twistIm, double scale, double* out1, double* out2);

/** fft_double_twist_add with W[k] = e^(+i pi k / numSamples), from the same small tables as
    fft_double_half_bin_twisted. Refuses what fft_double_twist_add refuses. */
bool fft_double_half_bin_twist_add(unsigned numSamples, const double* realIn, const double* imagIn, double* workRe,
                                   double* workIm, const double* eRe, const double* eIm, double scale, double* out1,
                                   double* out2);
