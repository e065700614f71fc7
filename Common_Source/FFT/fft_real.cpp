#include "fft_real.h"

#include "fft_real_bins.h"

#include "fft_double.h"
#include "ZELMultiTarget.h"
#include "ZELVec4.h"

#include <cmath>
#include <cstdio>

// With M = n/2, e[m] = x[2m], o[m] = x[2m + 1], z = e + i o and Z its M-point transform, the
// transforms E and O of e and o are E[k] = (Z[k] + conj Z[M - k]) / 2 and
// O[k] = (Z[k] - conj Z[M - k]) / 2i, and X[k] = E[k] + W^k O[k] with W = e^(+2 pi i / n).
// Since E and O are Hermitian, bin M - k follows from the same E and O: X[M - k] is the
// conjugate of E[k] - W^k O[k]. The inverse finds E[k] = (X[k] + conj X[M - k]) / 2 and
// O[k] = W^-k (X[k] - conj X[M - k]) / 2, forms Z = E + i O and transforms it back.

namespace
{
constexpr double kPi = 3.14159265358979323846264338327950288;
constexpr unsigned kMaxTableSize = FFT_DOUBLE_MAX_SIZE;
static_assert(FFT_REAL_TWIDDLES::kSize == kMaxTableSize, "the table serves every size");

struct SplitTwiddles : FFT_REAL_TWIDDLES
{
    SplitTwiddles()
    {
        for (unsigned k = 0; k < kLength; ++k)
        {
            const double a = 2.0 * kPi * k / kSize;
            c[k] = std::cos(a);
            s[k] = std::sin(a);
        }
    }
};

using fftreal::separateBins;

// The factors W^k, k < n/4, of each smaller size n = 8 .. kMaxTableSize/2 in a row of their own
// (every (kMaxTableSize/n)-th entry of the table), so that the separating pass reads them four
// at a time at every size. Copies: the values are the table's.
struct SizedTwiddles
{
    static constexpr unsigned kTotal = kMaxTableSize / 4; // sum of n/4 over the sizes, and slack
    double c[kTotal], s[kTotal];
    unsigned offset[15] = {};

    explicit SizedTwiddles(const FFT_REAL_TWIDDLES& t)
    {
        unsigned at = 0;
        for (unsigned bits = 3; (1u << bits) < kMaxTableSize; ++bits)
        {
            const unsigned n = 1u << bits, stride = kMaxTableSize / n;
            offset[bits] = at;
            for (unsigned k = 0; k < n / 4; ++k)
            {
                c[at + k] = t.c[k * stride];
                s[at + k] = t.s[k * stride];
            }
            at += n / 4;
        }
    }
};

// The separating pass over the bin pairs (k, m - k), 0 < k < m/2, of a transform of size
// n = 2m, with W^k the table's entry k times stride. Bins k and m - k lie in the two halves of
// each array, so four pairs at a time are four lanes read forwards and four read backwards.
template <bool Inverse>
inline __attribute__((always_inline)) void separateImpl(unsigned m, double* re, double* im, const double* c,
                                                        const double* s, unsigned stride)
{
    const unsigned h = m / 2;
    unsigned k = 1;
    if (stride == 1)
    {
        for (; k + 4 <= h; k += 4)
        {
            const unsigned j = m - k - 3; // bins m - k - 3 .. m - k
            const auto out = separateBins<Inverse, ZELVec4>(zelvec::load(re + k), zelvec::load(im + k),
                                                            zelvec::reverse(zelvec::load(re + j)),
                                                            zelvec::reverse(zelvec::load(im + j)),
                                                            zelvec::load(c + k), zelvec::load(s + k));
            zelvec::store(re + k, out.lr);
            zelvec::store(im + k, out.li);
            zelvec::store(re + j, zelvec::reverse(out.hr));
            zelvec::store(im + j, zelvec::reverse(out.hi));
        }
    }
    for (; k < h; ++k)
    {
        const auto out = separateBins<Inverse, double>(re[k], im[k], re[m - k], im[m - k], c[k * stride], s[k * stride]);
        re[k] = out.lr;
        im[k] = out.li;
        re[m - k] = out.hr;
        im[m - k] = out.hi;
    }
}

// Runs the separating pass with the factors W^k of size n: c[k * stride], s[k * stride].
ZEL_MULTI_TARGET void separateForSize(bool inverse, unsigned n, double* re, double* im, const double* c,
                                      const double* s, unsigned stride)
{
    if (inverse)
        separateImpl<true>(n / 2, re, im, c, s, stride);
    else
        separateImpl<false>(n / 2, re, im, c, s, stride);
}

// zr[j] := in[2j], zi[j] := in[2j + 1], and back.
ZEL_MULTI_TARGET void pack(unsigned m, const double* in, double* zr, double* zi)
{
    unsigned j = 0;
    for (; j + 4 <= m; j += 4)
    {
        ZELVec4 even, odd;
        zelvec::deinterleave(zelvec::load(in + 2 * j), zelvec::load(in + 2 * j + 4), even, odd);
        zelvec::store(zr + j, even);
        zelvec::store(zi + j, odd);
    }
    for (; j < m; ++j)
    {
        zr[j] = in[2 * j];
        zi[j] = in[2 * j + 1];
    }
}


bool checkArguments(unsigned n, const void* a, const char* aName, const void* b, const char* bName,
                    const void* c, const char* cName, const void* work)
{
    if (! IsPowerOfTwo(n) || n > kMaxTableSize)
    {
        std::fprintf(stderr, "Error in fft_real():  NumSamples=%u is not a power of two from 2 to %u\n", n,
                     kMaxTableSize);
        return false;
    }
    const void* pointers[4] = { a, b, c, work };
    const char* names[4] = { aName, bName, cName, "Work" };
    for (int i = 0; i < 4; ++i)
    {
        if (pointers[i] == nullptr)
        {
            std::fprintf(stderr, "Error in fft_real():  %s == NULL\n", names[i]);
            return false;
        }
    }
    return true;
}
} // namespace

const FFT_REAL_TWIDDLES& fft_real_twiddles()
{
    static const SplitTwiddles tables;
    return tables;
}

namespace
{
// The separating pass of size n with the factors in a row of their own where there is one.
void separateForSize(bool inverse, unsigned n, double* re, double* im)
{
    const FFT_REAL_TWIDDLES& t = fft_real_twiddles();
    const unsigned stride = kMaxTableSize / n;
    if (stride == 1 || n < 8)
    {
        separateForSize(inverse, n, re, im, t.c, t.s, stride);
        return;
    }
    static const SizedTwiddles sized(t);
    const unsigned o = sized.offset[NumberOfBitsNeeded(n)];
    separateForSize(inverse, n, re, im, sized.c + o, sized.s + o, 1);
}
} // namespace

ZEL_MULTI_TARGET void fft_real_unpack(unsigned m, const double* re, const double* im, double reScale, double imScale,
                                      double* out)
{
    const ZELVec4 sr = zelvec::splat(reScale), si = zelvec::splat(imScale);
    unsigned j = 0;
    for (; j + 4 <= m; j += 4)
    {
        ZELVec4 a, b;
        zelvec::interleave(zelvec::load(re + j) * sr, zelvec::load(im + j) * si, a, b);
        zelvec::store(out + 2 * j, a);
        zelvec::store(out + 2 * j + 4, b);
    }
    for (; j < m; ++j)
    {
        out[2 * j] = reScale * re[j];
        out[2 * j + 1] = imScale * im[j];
    }
}

bool fft_real_forward(unsigned numSamples, const double* in, double* re, double* im, double* work)
{
    if (! checkArguments(numSamples, in, "In", re, "RealOut", im, "ImagOut", work))
        return false;
    return fft_real_forward_split(numSamples, in, re, im, work, work + numSamples / 2);
}

bool fft_real_forward_split(unsigned numSamples, const double* in, double* re, double* im, double* workRe,
                            double* workIm)
{
    if (! checkArguments(numSamples, in, "In", re, "RealOut", im, "ImagOut", workRe)
        || ! CheckPointer(workIm, "WorkIm"))
        return false;
    const unsigned n = numSamples, m = n / 2;
    if (n == 2)
    {
        const double a = in[0], b = in[1];
        re[0] = a + b;
        re[1] = a - b;
        im[0] = im[1] = 0.0;
        return true;
    }

    // Out of place: the transform reads its input in bit-reversed order in one tiled pass.
    double* zr = workRe;
    double* zi = workIm;
    pack(m, in, zr, zi);
    fft_double(m, 0, zr, zi, re, im);

    const double z0r = re[0], z0i = im[0];
    re[0] = z0r + z0i;
    im[0] = 0.0;
    re[m] = z0r - z0i;
    im[m] = 0.0;
    // Bin m/2 is Z[m/2] itself (W^(m/2) = i); it stays where it is.
    separateForSize(false, n, re, im);
    return true;
}

bool fft_real_inverse(unsigned numSamples, double* re, double* im, double* out, double* work)
{
    if (! checkArguments(numSamples, re, "RealIn", im, "ImagIn", out, "Out", work))
        return false;
    return fft_real_inverse_split(numSamples, re, im, out, work, work + numSamples / 2);
}

bool fft_real_inverse_split(unsigned numSamples, double* re, double* im, double* out, double* workRe,
                            double* workIm)
{
    if (! checkArguments(numSamples, re, "RealIn", im, "ImagIn", out, "Out", workRe)
        || ! CheckPointer(workIm, "WorkIm"))
        return false;
    const unsigned n = numSamples, m = n / 2;
    if (n == 2)
    {
        out[0] = 0.5 * (re[0] + re[1]);
        out[1] = 0.5 * (re[0] - re[1]);
        return true;
    }

    const double x0 = re[0], xm = re[m];
    re[0] = 0.5 * (x0 + xm);
    im[0] = 0.5 * (x0 - xm);
    // Bin m/2 gives Z[m/2] unchanged.
    separateForSize(true, n, re, im);
    double* zr = workRe;
    double* zi = workIm;
    fft_double(m, 1, re, im, zr, zi);
    fft_real_unpack(m, zr, zi, 1.0, 1.0, out);
    return true;
}
