#pragma once

// Transforms of real signals through one complex fft_double of half the size.
//
// A real signal's spectrum is Hermitian (X[n - k] is the conjugate of X[k]), so bins 0..n/2
// hold all of it. The n real samples are packed as n/2 complex ones (even samples in the real
// part, odd samples in the imaginary part), transformed at half the size, and separated into
// the half spectrum by one pass over the bins; the inverse runs the same steps backwards. The
// sign and scaling are those of fft_double: the forward transform has the positive exponent
// and no scaling, the inverse scales by 1/n.
//
// Nothing is allocated: the caller gives n doubles of working space (work), which must not
// overlap the other arrays. The twiddle factors of the separating pass come from a table built once
// per process on first use (thread-safe). Sizes up to FFT_DOUBLE_MAX_SIZE (16384) are served.

/** Forward transform of the n real samples in[0..n-1]: writes bins 0..n/2 of fft_double's
    forward transform to re[0..n/2] and im[0..n/2] (im[0] and im[n/2] are exactly 0). re and im
    each hold n/2 + 1 values and must not overlap in or each other; in is left unchanged.

    Returns false, with a message on the standard error stream, when n is not a power of two from
    2 to 16384 or a pointer is null. */
bool fft_real_forward(unsigned numSamples, const double* in, double* re, double* im, double* work);

/** Inverse transform of the Hermitian spectrum whose bins 0..n/2 are (re, im): writes the n real
    samples of fft_double's inverse transform (scaled by 1/n) to out[0..n-1]. The imaginary
    parts of bins 0 and n/2 are ignored, as taking the real part of a full complex inverse
    would. re and im (n/2 + 1 values each) are used as working space and left changed; out
    (n values) must not overlap them.

    Returns false, with a message on the standard error stream, when n is not a power of two from
    2 to 16384 or a pointer is null. */
bool fft_real_inverse(unsigned numSamples, double* re, double* im, double* out, double* work);

/** The same transforms with the working space as two arrays of n/2 doubles each, which the
    caller can place apart in the cache (see ZELFftArena); the one-array forms above split
    their work array in two halves. */
bool fft_real_forward_split(unsigned numSamples, const double* in, double* re, double* im, double* workRe,
                            double* workIm);
bool fft_real_inverse_split(unsigned numSamples, double* re, double* im, double* out, double* workRe,
                            double* workIm);
