#include "fft_real.h"

#include "fft_double.h"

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
constexpr unsigned kTableLength = kMaxTableSize / 4 + 1;

// cos and sin of 2 pi k / 16384 for k up to a quarter turn; a size n below 16384 takes every
// (16384 / n)-th entry.
struct SplitTwiddles
{
    double c[kTableLength], s[kTableLength];

    SplitTwiddles()
    {
        for (unsigned k = 0; k < kTableLength; ++k)
        {
            const double a = 2.0 * kPi * k / kMaxTableSize;
            c[k] = std::cos(a);
            s[k] = std::sin(a);
        }
    }
};

const SplitTwiddles& splitTwiddles()
{
    static const SplitTwiddles tables;
    return tables;
}

// The separating pass over the bin pairs (k, m - k), 0 < k < m/2; twiddle(k, c, s) gives W^k.
// The two halves of each array are distinct pointers, so the pass vectorises.
template <bool Inverse, typename TwiddleAt>
void separate(unsigned m, double* re, double* im, TwiddleAt twiddle)
{
    const unsigned h = m / 2;
    double* __restrict lr = re;
    double* __restrict li = im;
    double* __restrict hr = re + h; // bin m - k is hr[h - k]
    double* __restrict hi = im + h;
    for (unsigned k = 1; k < h; ++k)
    {
        const unsigned j = h - k;
        double ck, sk;
        twiddle(k, ck, sk);
        if (! Inverse)
        {
            const double ar = lr[k], ai = li[k], br = hr[j], bi = hi[j];
            const double er = 0.5 * (ar + br), ei = 0.5 * (ai - bi);
            const double orr = 0.5 * (ai + bi), oi = 0.5 * (br - ar);
            const double tr = ck * orr - sk * oi, ti = ck * oi + sk * orr;
            lr[k] = er + tr;
            li[k] = ei + ti;
            hr[j] = er - tr;
            hi[j] = ti - ei;
        }
        else
        {
            const double pr = lr[k], pi = li[k], qr = hr[j], qi = hi[j];
            const double er = 0.5 * (pr + qr), ei = 0.5 * (pi - qi);
            const double dr = pr - qr, di = pi + qi;
            const double orr = 0.5 * (dr * ck + di * sk), oi = 0.5 * (di * ck - dr * sk);
            lr[k] = er - oi;
            li[k] = ei + orr;
            hr[j] = er + oi;
            hi[j] = orr - ei;
        }
    }
}

// Runs the separating pass with the factors W^k of size n, from the table.
template <bool Inverse>
void separateForSize(unsigned n, double* re, double* im)
{
    const double* c = splitTwiddles().c;
    const double* s = splitTwiddles().s;
    const unsigned stride = kMaxTableSize / n;
    if (stride == 1)
        separate<Inverse>(n / 2, re, im, [c, s](unsigned k, double& ck, double& sk) {
            ck = c[k];
            sk = s[k];
        });
    else
        separate<Inverse>(n / 2, re, im, [c, s, stride](unsigned k, double& ck, double& sk) {
            ck = c[k * stride];
            sk = s[k * stride];
        });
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

bool fft_real_forward(unsigned numSamples, const double* in, double* re, double* im, double* work)
{
    if (! checkArguments(numSamples, in, "In", re, "RealOut", im, "ImagOut", work))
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
    double* zr = work;
    double* zi = work + m;
    for (unsigned j = 0; j < m; ++j)
    {
        zr[j] = in[2 * j];
        zi[j] = in[2 * j + 1];
    }
    fft_double(m, 0, zr, zi, re, im);

    const double z0r = re[0], z0i = im[0];
    re[0] = z0r + z0i;
    im[0] = 0.0;
    re[m] = z0r - z0i;
    im[m] = 0.0;
    // Bin m/2 is Z[m/2] itself (W^(m/2) = i); it stays where it is.
    separateForSize<false>(n, re, im);
    return true;
}

bool fft_real_inverse(unsigned numSamples, double* re, double* im, double* out, double* work)
{
    if (! checkArguments(numSamples, re, "RealIn", im, "ImagIn", out, "Out", work))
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
    separateForSize<true>(n, re, im);
    double* zr = work;
    double* zi = work + m;
    fft_double(m, 1, re, im, zr, zi);
    for (unsigned j = 0; j < m; ++j)
    {
        out[2 * j] = zr[j];
        out[2 * j + 1] = zi[j];
    }
    return true;
}
