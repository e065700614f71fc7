#include "fft_double.h"

#include "ZELMultiTarget.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>

// The transform runs as radix-2 decimation in time with the input in bit-reversed order and the
// output in natural order. Pairs of radix-2 passes are fused into radix-4 passes: for a block of
// 4m points whose four quarters a, b, c, d hold the transforms of the preceding passes, with
// v = e^(+-2 pi i / 4m) and j < m,
//   X[j]      = (a + v^2j b) + (v^j c + v^3j d)
//   X[j + 2m] = (a + v^2j b) - (v^j c + v^3j d)
//   X[j + m]  = (a - v^2j b) +- i (v^j c - v^3j d)
//   X[j + 3m] = (a - v^2j b) -+ i (v^j c - v^3j d)
// (upper signs forward). A size with an odd number of bits starts with one plain radix-2 pass.
// The first pass reads the input in bit-reversed order, so no separate reordering pass is made.

#if defined(__GNUC__) || defined(__clang__)
  #define FFT_INLINE inline __attribute__((always_inline))
#else
  #define FFT_INLINE inline
#endif

namespace
{
constexpr double kPi = 3.14159265358979323846264338327950288;

// Twiddle tables for every quarter size m = 2^k up to kMaxTableQuarter: for each m, the
// factors v^j, v^2j, v^3j (forward sign) for j < m, stored back to back from offset m - 1.
constexpr unsigned kMaxTableBits = 12;
constexpr unsigned kMaxTableQuarter = 1u << kMaxTableBits; // blocks of up to 16384 points
static_assert(4 * kMaxTableQuarter == FFT_DOUBLE_MAX_SIZE, "every pass of every size served is tabled");
constexpr unsigned kTableLength = 2 * kMaxTableQuarter - 1;

struct TwiddleTables
{
    double w1r[kTableLength], w1i[kTableLength];
    double w2r[kTableLength], w2i[kTableLength];
    double w3r[kTableLength], w3i[kTableLength];

    TwiddleTables()
    {
        for (unsigned m = 1; m <= kMaxTableQuarter; m *= 2)
        {
            const unsigned base = m - 1;
            for (unsigned j = 0; j < m; ++j)
            {
                const double step = 2.0 * kPi / (4.0 * m);
                w1r[base + j] = std::cos(step * j);
                w1i[base + j] = std::sin(step * j);
                w2r[base + j] = std::cos(step * (2.0 * j));
                w2i[base + j] = std::sin(step * (2.0 * j));
                w3r[base + j] = std::cos(step * (3.0 * j));
                w3i[base + j] = std::sin(step * (3.0 * j));
            }
        }
    }
};

const TwiddleTables& twiddles()
{
    static const TwiddleTables tables;
    return tables;
}

// The rotation e^(+i pi n / N), n < N, of the transforms that give the odd bins of a 2N-point
// spectrum, as the product V[a] T[m] of two small tables with n = a N/8 + m, m < N/8:
// V[a] = e^(i pi a / 8) and T[m] = e^(i pi m / N). A table of N entries would be read from
// memory beyond the caches on every use; these stay in the first-level cache. For each size
// N = 64..FFT_DOUBLE_MAX_SIZE, T takes N/8 entries from offset N/8 - 8. V[0] = 1 and V[4] = i
// are exact, so a quarter of the factors are T's own entries and another quarter T's entries
// swapped; the others differ from the exactly rounded factor by a rounding or two.
constexpr unsigned kHalfBinTableLength = FFT_DOUBLE_MAX_SIZE / 4 - 8;

struct HalfBinTables
{
    double tr[kHalfBinTableLength], ti[kHalfBinTableLength];
    double vr[8], vi[8];

    HalfBinTables()
    {
        for (unsigned n = 64; n <= FFT_DOUBLE_MAX_SIZE; n *= 2)
            for (unsigned m = 0; m < n / 8; ++m)
            {
                tr[n / 8 - 8 + m] = std::cos(kPi * m / n);
                ti[n / 8 - 8 + m] = std::sin(kPi * m / n);
            }
        for (unsigned a = 0; a < 8; ++a)
        {
            vr[a] = a == 4 ? 0.0 : std::cos(kPi * a / 8.0);
            vi[a] = a == 0 ? 0.0 : a == 4 ? 1.0 : std::sin(kPi * a / 8.0);
        }
    }

    const double* re(unsigned n) const { return tr + n / 8 - 8; }
    const double* im(unsigned n) const { return ti + n / 8 - 8; }
};

const HalfBinTables& halfBinTables()
{
    static const HalfBinTables tables;
    return tables;
}

unsigned reverseBitsFast(unsigned x, unsigned numBits)
{
    x = ((x >> 1) & 0x55555555u) | ((x & 0x55555555u) << 1);
    x = ((x >> 2) & 0x33333333u) | ((x & 0x33333333u) << 2);
    x = ((x >> 4) & 0x0F0F0F0Fu) | ((x & 0x0F0F0F0Fu) << 4);
    x = ((x >> 8) & 0x00FF00FFu) | ((x & 0x00FF00FFu) << 8);
    x = (x >> 16) | (x << 16);
    return numBits == 0 ? 0u : x >> (32u - numBits);
}

// Four doubles as one value (the compiler's vector extension; unaligned, may alias doubles).
typedef double Vec4 __attribute__((vector_size(32), aligned(8), may_alias));

#define load4(p) (*reinterpret_cast<const Vec4*>(p))
#define store4(p, v) (*reinterpret_cast<Vec4*>(p) = (v))

#if defined(__clang__)
  #define SHUFFLE4(a, b, i0, i1, i2, i3) __builtin_shufflevector(a, b, i0, i1, i2, i3)
#else
typedef long long Vec4Index __attribute__((vector_size(32)));
  #define SHUFFLE4(a, b, i0, i1, i2, i3) __builtin_shuffle(a, b, Vec4Index { i0, i1, i2, i3 })
#endif

// out[l] := lane l of a, b, c and d.
FFT_INLINE void transpose4(const Vec4& a, const Vec4& b, const Vec4& c, const Vec4& d, Vec4* out)
{
    const Vec4 t0 = SHUFFLE4(a, b, 0, 4, 2, 6), t1 = SHUFFLE4(a, b, 1, 5, 3, 7);
    const Vec4 t2 = SHUFFLE4(c, d, 0, 4, 2, 6), t3 = SHUFFLE4(c, d, 1, 5, 3, 7);
    out[0] = SHUFFLE4(t0, t2, 0, 1, 4, 5);
    out[1] = SHUFFLE4(t1, t3, 0, 1, 4, 5);
    out[2] = SHUFFLE4(t0, t2, 2, 3, 6, 7);
    out[3] = SHUFFLE4(t1, t3, 2, 3, 6, 7);
}

// The first pass reads the input in bit-reversed order. An index of numBits bits is split into
// a (top 3 bits), b (the middle) and c (low 3 bits); its reversal is rev(c), rev(b), rev(a). For
// each b the pass reads the 8 x 8 tile of inputs over a and c (eight runs of eight contiguous
// values), forms the first butterflies over a, and writes eight runs of eight contiguous outputs
// over rev(a), one for each c. Whole cache lines are read and written, so the scattered access
// of a plain bit reversal is avoided. Each run of eight outputs holds two 4-point transforms
// (an even number of bits) or one 8-point transform (an odd number), so every later pass is
// radix 4 on at least four points. Sizes below 64 points take the simple path.
constexpr unsigned kRev3[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };

// How many tiles ahead the first pass asks for the lines it will read and write.
constexpr unsigned kPrefetchAhead = 4;

// With HalfBin the twist is e^(i pi n / N) from the small tables (wr and wi then give T for
// this size), otherwise the arrays wr and wi.
template <bool Forward, bool HasImag, bool Radix4, bool Twist = false, bool Interleaved = false, bool HalfBin = false>
FFT_INLINE void firstPassTiledImpl(unsigned numBits, const double* __restrict ri,
                                     const double* __restrict ii, double* __restrict ro,
                                     double* __restrict io, const double* __restrict wr = nullptr,
                                     const double* __restrict wi = nullptr)
{
    const HalfBinTables* rotation = HalfBin ? &halfBinTables() : nullptr;
    const unsigned midBits = numBits - 6;
    const unsigned aShift = midBits + 3;
    const unsigned tiles = 1u << midBits;
    for (unsigned b = 0; b < tiles; ++b)
    {
        // The lines of the tile kPrefetchAhead on, asked for now: a transform's input and
        // output usually come from beyond the second-level cache (the engine moves through many
        // arrays), and the outputs of a tile lie where the reversed b puts them, which no
        // hardware prefetcher follows.
        if (b + kPrefetchAhead < tiles)
        {
            const unsigned next = b + kPrefetchAhead;
            const unsigned rn = reverseBitsFast(next, midBits);
            for (unsigned a = 0; a < 8; ++a)
            {
                const unsigned base = (a << aShift) | (next << 3);
                if (Interleaved)
                {
                    __builtin_prefetch(ri + 2 * base, 0, 3);
                    __builtin_prefetch(ri + 2 * base + 8, 0, 3);
                }
                else
                {
                    __builtin_prefetch(ri + base, 0, 3);
                    if (HasImag)
                        __builtin_prefetch(ii + base, 0, 3);
                }
                const unsigned out = (a << aShift) | (rn << 3);
                __builtin_prefetch(ro + out, 1, 3);
                __builtin_prefetch(io + out, 1, 3);
            }
        }
        // x[a] holds the eight values over c as two vectors of four.
        Vec4 xr[8][2], xi[8][2];
        for (unsigned a = 0; a < 8; ++a)
        {
            const unsigned base = (a << aShift) | (b << 3);
            if (Interleaved)
            {
                // Sixteen values in a row, real and imaginary parts in turn.
                const double* p = ri + 2 * base;
                const Vec4 v0 = load4(p), v1 = load4(p + 4), v2 = load4(p + 8), v3 = load4(p + 12);
                xr[a][0] = SHUFFLE4(v0, v1, 0, 2, 4, 6);
                xi[a][0] = SHUFFLE4(v0, v1, 1, 3, 5, 7);
                xr[a][1] = SHUFFLE4(v2, v3, 0, 2, 4, 6);
                xi[a][1] = SHUFFLE4(v2, v3, 1, 3, 5, 7);
                continue;
            }
            xr[a][0] = load4(ri + base);
            xr[a][1] = load4(ri + base + 4);
            if (HasImag)
            {
                xi[a][0] = load4(ii + base);
                xi[a][1] = load4(ii + base + 4);
            }
            else
            {
                xi[a][0] = Vec4 { 0.0, 0.0, 0.0, 0.0 };
                xi[a][1] = xi[a][0];
            }
            if (Twist)
            {
                // The input times the twist (w), as it is read.
                for (unsigned h = 0; h < 2; ++h)
                {
                    Vec4 c, sn;
                    if (HalfBin)
                    {
                        // n = base + 4h + lane: a N/8 + m with m = 8b + 4h + lane.
                        // (V[0] = 1 and V[4] = i give T's entries exactly.)
                        const Vec4 tr = load4(wr + (b << 3) + 4 * h), ti = load4(wi + (b << 3) + 4 * h);
                        const double vr = rotation->vr[a], vi = rotation->vi[a];
                        c = vr * tr - vi * ti;
                        sn = vr * ti + vi * tr;
                    }
                    else
                    {
                        c = load4(wr + base + 4 * h);
                        sn = load4(wi + base + 4 * h);
                    }
                    const Vec4 r = xr[a][h];
                    if (HasImag)
                    {
                        const Vec4 i = xi[a][h];
                        xr[a][h] = r * c - i * sn;
                        xi[a][h] = r * sn + i * c;
                    }
                    else
                    {
                        xr[a][h] = r * c;
                        xi[a][h] = r * sn;
                    }
                }
            }
        }

        Vec4 yr[8][2], yi[8][2]; // [rev a], over c
        for (unsigned h = 0; h < 2; ++h)
        {
            if (Radix4)
            {
                for (unsigned g = 0; g < 2; ++g)
                {
                    const Vec4 ar = xr[g][h], br = xr[g + 4][h], cr = xr[g + 2][h], dr = xr[g + 6][h];
                    const Vec4 ai = xi[g][h], bi = xi[g + 4][h], ci = xi[g + 2][h], di = xi[g + 6][h];
                    const Vec4 t0r = ar + br, t0i = ai + bi, t1r = ar - br, t1i = ai - bi;
                    const Vec4 t2r = cr + dr, t2i = ci + di, t3r = cr - dr, t3i = ci - di;
                    yr[4 * g][h] = t0r + t2r;
                    yi[4 * g][h] = t0i + t2i;
                    yr[4 * g + 2][h] = t0r - t2r;
                    yi[4 * g + 2][h] = t0i - t2i;
                    if (Forward)
                    {
                        yr[4 * g + 1][h] = t1r - t3i;
                        yi[4 * g + 1][h] = t1i + t3r;
                        yr[4 * g + 3][h] = t1r + t3i;
                        yi[4 * g + 3][h] = t1i - t3r;
                    }
                    else
                    {
                        yr[4 * g + 1][h] = t1r + t3i;
                        yi[4 * g + 1][h] = t1i - t3r;
                        yr[4 * g + 3][h] = t1r - t3i;
                        yi[4 * g + 3][h] = t1i + t3r;
                    }
                }
            }
            else
            {
                // The 8-point transform of x[0..7]: the 4-point transforms E of the even and O
                // of the odd inputs, then X[k] = E[k] + v^k O[k], X[k + 4] = E[k] - v^k O[k]
                // with v = e^(+-i pi / 4).
                const Vec4 a0r = xr[0][h] + xr[4][h], a0i = xi[0][h] + xi[4][h];
                const Vec4 a1r = xr[0][h] - xr[4][h], a1i = xi[0][h] - xi[4][h];
                const Vec4 b0r = xr[2][h] + xr[6][h], b0i = xi[2][h] + xi[6][h];
                const Vec4 b1r = xr[2][h] - xr[6][h], b1i = xi[2][h] - xi[6][h];
                const Vec4 c0r = xr[1][h] + xr[5][h], c0i = xi[1][h] + xi[5][h];
                const Vec4 c1r = xr[1][h] - xr[5][h], c1i = xi[1][h] - xi[5][h];
                const Vec4 d0r = xr[3][h] + xr[7][h], d0i = xi[3][h] + xi[7][h];
                const Vec4 d1r = xr[3][h] - xr[7][h], d1i = xi[3][h] - xi[7][h];
                // E1 = a1 + i b1, E3 = a1 - i b1 forward (conjugate roots inverse); O alike.
                const Vec4 e0r = a0r + b0r, e0i = a0i + b0i, e2r = a0r - b0r, e2i = a0i - b0i;
                const Vec4 o0r = c0r + d0r, o0i = c0i + d0i, o2r = c0r - d0r, o2i = c0i - d0i;
                Vec4 e1r, e1i, e3r, e3i, o1r, o1i, o3r, o3i;
                if (Forward)
                {
                    e1r = a1r - b1i; e1i = a1i + b1r; e3r = a1r + b1i; e3i = a1i - b1r;
                    o1r = c1r - d1i; o1i = c1i + d1r; o3r = c1r + d1i; o3i = c1i - d1r;
                }
                else
                {
                    e1r = a1r + b1i; e1i = a1i - b1r; e3r = a1r - b1i; e3i = a1i + b1r;
                    o1r = c1r + d1i; o1i = c1i - d1r; o3r = c1r - d1i; o3i = c1i + d1r;
                }
                // v O1, v^2 O2 = +-i O2, v^3 O3.
                constexpr double r2 = 0.70710678118654752440;
                Vec4 t1r, t1i, t2r, t2i, t3r, t3i;
                if (Forward)
                {
                    t1r = (o1r - o1i) * r2; t1i = (o1r + o1i) * r2;
                    t2r = -o2i; t2i = o2r;
                    t3r = -(o3r + o3i) * r2; t3i = (o3r - o3i) * r2;
                }
                else
                {
                    t1r = (o1r + o1i) * r2; t1i = (o1i - o1r) * r2;
                    t2r = o2i; t2i = -o2r;
                    t3r = (o3i - o3r) * r2; t3i = -(o3r + o3i) * r2;
                }
                yr[0][h] = e0r + o0r; yi[0][h] = e0i + o0i;
                yr[4][h] = e0r - o0r; yi[4][h] = e0i - o0i;
                yr[1][h] = e1r + t1r; yi[1][h] = e1i + t1i;
                yr[5][h] = e1r - t1r; yi[5][h] = e1i - t1i;
                yr[2][h] = e2r + t2r; yi[2][h] = e2i + t2i;
                yr[6][h] = e2r - t2r; yi[6][h] = e2i - t2i;
                yr[3][h] = e3r + t3r; yi[3][h] = e3i + t3i;
                yr[7][h] = e3r - t3r; yi[7][h] = e3i - t3i;
            }
        }

        // Transpose 4 x 4 blocks so that each c gets its run of eight outputs over rev(a).
        const unsigned rb = reverseBitsFast(b, midBits);
        for (unsigned h = 0; h < 2; ++h)
        {
            for (unsigned g = 0; g < 2; ++g)
            {
                Vec4 tr[4], ti[4];
                transpose4(yr[4 * g][h], yr[4 * g + 1][h], yr[4 * g + 2][h], yr[4 * g + 3][h], tr);
                transpose4(yi[4 * g][h], yi[4 * g + 1][h], yi[4 * g + 2][h], yi[4 * g + 3][h], ti);
                for (unsigned l = 0; l < 4; ++l)
                {
                    const unsigned base = (kRev3[4 * h + l] << aShift) | (rb << 3) | (4 * g);
                    store4(ro + base, tr[l]);
                    store4(io + base, ti[l]);
                }
            }
        }
    }
}

// The multi-target entry points of the first pass (one body per instruction set).
ZEL_MULTI_TARGET void firstPassTiled(bool forward, bool hasImag, bool radix4, unsigned numBits,
                                      const double* ri, const double* ii, double* ro, double* io)
{
    if (forward)
    {
        if (hasImag)
            radix4 ? firstPassTiledImpl<true, true, true>(numBits, ri, ii, ro, io)
                   : firstPassTiledImpl<true, true, false>(numBits, ri, ii, ro, io);
        else
            radix4 ? firstPassTiledImpl<true, false, true>(numBits, ri, ri, ro, io)
                   : firstPassTiledImpl<true, false, false>(numBits, ri, ri, ro, io);
    }
    else
    {
        if (hasImag)
            radix4 ? firstPassTiledImpl<false, true, true>(numBits, ri, ii, ro, io)
                   : firstPassTiledImpl<false, true, false>(numBits, ri, ii, ro, io);
        else
            radix4 ? firstPassTiledImpl<false, false, true>(numBits, ri, ri, ro, io)
                   : firstPassTiledImpl<false, false, false>(numBits, ri, ri, ro, io);
    }
}

// The forward first pass over interleaved input (real and imaginary parts in turn).
ZEL_MULTI_TARGET void firstPassTiledInterleaved(bool radix4, unsigned numBits, const double* in, double* ro, double* io)
{
    radix4 ? firstPassTiledImpl<true, true, true, false, true>(numBits, in, in, ro, io)
           : firstPassTiledImpl<true, true, false, false, true>(numBits, in, in, ro, io);
}

// The forward first pass with the input twisted (sizes of an even number of bits only use
// the radix-4 start; odd ones the 8-point start).
ZEL_MULTI_TARGET void firstPassTiledTwisted(bool hasImag, bool radix4, unsigned numBits, const double* ri,
                                             const double* ii, const double* wr, const double* wi, double* ro,
                                             double* io)
{
    if (hasImag)
        radix4 ? firstPassTiledImpl<true, true, true, true>(numBits, ri, ii, ro, io, wr, wi)
               : firstPassTiledImpl<true, true, false, true>(numBits, ri, ii, ro, io, wr, wi);
    else
        radix4 ? firstPassTiledImpl<true, false, true, true>(numBits, ri, ri, ro, io, wr, wi)
               : firstPassTiledImpl<true, false, false, true>(numBits, ri, ri, ro, io, wr, wi);
}

// The same with the twist e^(i pi n / N) from the small tables.
ZEL_MULTI_TARGET void firstPassTiledHalfBin(bool hasImag, bool radix4, unsigned numBits, const double* ri,
                                            const double* ii, double* ro, double* io)
{
    const HalfBinTables& t = halfBinTables();
    const double* wr = t.re(1u << numBits);
    const double* wi = t.im(1u << numBits);
    if (hasImag)
        radix4 ? firstPassTiledImpl<true, true, true, true, false, true>(numBits, ri, ii, ro, io, wr, wi)
               : firstPassTiledImpl<true, true, false, true, false, true>(numBits, ri, ii, ro, io, wr, wi);
    else
        radix4 ? firstPassTiledImpl<true, false, true, true, false, true>(numBits, ri, ri, ro, io, wr, wi)
               : firstPassTiledImpl<true, false, false, true, false, true>(numBits, ri, ri, ro, io, wr, wi);
}

// The radix-2 pass that leads an odd number of bits: butterflies of neighbouring points.
void radix2Pass(unsigned n, double* re, double* im)
{
    for (unsigned i = 0; i < n; i += 2)
    {
        const double ar = re[i], ai = im[i], br = re[i + 1], bi = im[i + 1];
        re[i] = ar + br;
        im[i] = ai + bi;
        re[i + 1] = ar - br;
        im[i + 1] = ai - bi;
    }
}

// The first pass for sizes below 64 points.
template <bool Forward, bool HasImag>
void firstPassSmall(unsigned n, unsigned numBits, const double* ri, const double* ii, double* ro,
                    double* io)
{
    for (unsigned i = 0; i < n; ++i)
    {
        const unsigned r = reverseBitsFast(i, numBits);
        ro[i] = ri[r];
        io[i] = HasImag ? ii[r] : 0.0;
    }
    if (numBits % 2 != 0)
        radix2Pass(n, ro, io);
}

// Reorders (re, im) in place into bit-reversed order.
void permuteInPlace(unsigned n, unsigned numBits, double* re, double* im)
{
    for (unsigned i = 0; i < n; ++i)
    {
        const unsigned j = reverseBitsFast(i, numBits);
        if (j > i)
        {
            const double tr = re[i];
            re[i] = re[j];
            re[j] = tr;
            const double ti = im[i];
            im[i] = im[j];
            im[j] = ti;
        }
    }
}

// A radix-4 pass over blocks of 4m points, with the twiddles given as arrays of m factors.
template <bool Forward>
FFT_INLINE void radix4PassImpl(unsigned n, unsigned m, double* __restrict re, double* __restrict im,
                                 const double* __restrict w1r, const double* __restrict w1i,
                                 const double* __restrict w2r, const double* __restrict w2i,
                                 const double* __restrict w3r, const double* __restrict w3i)
{
    for (unsigned b = 0; b < n; b += 4 * m)
    {
        double* ar = re + b;
        double* ai = im + b;
        double* br = ar + m;
        double* bi = ai + m;
        double* cr = br + m;
        double* ci = bi + m;
        double* dr = cr + m;
        double* di = ci + m;
        unsigned j = 0;
        for (; j + 4 <= m; j += 4)
        {
            const Vec4 c1 = load4(w1r + j), c2 = load4(w2r + j), c3 = load4(w3r + j);
            const Vec4 s1 = Forward ? load4(w1i + j) : -load4(w1i + j);
            const Vec4 s2 = Forward ? load4(w2i + j) : -load4(w2i + j);
            const Vec4 s3 = Forward ? load4(w3i + j) : -load4(w3i + j);
            const Vec4 vbr = load4(br + j), vbi = load4(bi + j);
            const Vec4 vcr = load4(cr + j), vci = load4(ci + j);
            const Vec4 vdr = load4(dr + j), vdi = load4(di + j);
            const Vec4 xbr = vbr * c2 - vbi * s2, xbi = vbi * c2 + vbr * s2;
            const Vec4 xcr = vcr * c1 - vci * s1, xci = vci * c1 + vcr * s1;
            const Vec4 xdr = vdr * c3 - vdi * s3, xdi = vdi * c3 + vdr * s3;
            const Vec4 xar = load4(ar + j), xai = load4(ai + j);
            const Vec4 t0r = xar + xbr, t0i = xai + xbi, t1r = xar - xbr, t1i = xai - xbi;
            const Vec4 t2r = xcr + xdr, t2i = xci + xdi, t3r = xcr - xdr, t3i = xci - xdi;
            store4(ar + j, t0r + t2r);
            store4(ai + j, t0i + t2i);
            store4(cr + j, t0r - t2r);
            store4(ci + j, t0i - t2i);
            if (Forward)
            {
                store4(br + j, t1r - t3i);
                store4(bi + j, t1i + t3r);
                store4(dr + j, t1r + t3i);
                store4(di + j, t1i - t3r);
            }
            else
            {
                store4(br + j, t1r + t3i);
                store4(bi + j, t1i - t3r);
                store4(dr + j, t1r - t3i);
                store4(di + j, t1i + t3r);
            }
        }
        for (; j < m; ++j)
        {
            const double s1 = Forward ? w1i[j] : -w1i[j];
            const double s2 = Forward ? w2i[j] : -w2i[j];
            const double s3 = Forward ? w3i[j] : -w3i[j];
            const double xbr = br[j] * w2r[j] - bi[j] * s2, xbi = bi[j] * w2r[j] + br[j] * s2;
            const double xcr = cr[j] * w1r[j] - ci[j] * s1, xci = ci[j] * w1r[j] + cr[j] * s1;
            const double xdr = dr[j] * w3r[j] - di[j] * s3, xdi = di[j] * w3r[j] + dr[j] * s3;
            const double xar = ar[j], xai = ai[j];
            const double t0r = xar + xbr, t0i = xai + xbi, t1r = xar - xbr, t1i = xai - xbi;
            const double t2r = xcr + xdr, t2i = xci + xdi, t3r = xcr - xdr, t3i = xci - xdi;
            ar[j] = t0r + t2r;
            ai[j] = t0i + t2i;
            cr[j] = t0r - t2r;
            ci[j] = t0i - t2i;
            if (Forward)
            {
                br[j] = t1r - t3i;
                bi[j] = t1i + t3r;
                dr[j] = t1r + t3i;
                di[j] = t1i - t3r;
            }
            else
            {
                br[j] = t1r + t3i;
                bi[j] = t1i - t3r;
                dr[j] = t1r - t3i;
                di[j] = t1i + t3r;
            }
        }
    }
}

// The multi-target entry point of the radix-4 pass.
ZEL_MULTI_TARGET void radix4Pass(bool forward, unsigned n, unsigned m, double* re, double* im,
                                  const double* w1r, const double* w1i, const double* w2r,
                                  const double* w2i, const double* w3r, const double* w3i)
{
    if (forward)
        radix4PassImpl<true>(n, m, re, im, w1r, w1i, w2r, w2i, w3r, w3i);
    else
        radix4PassImpl<false>(n, m, re, im, w1r, w1i, w2r, w2i, w3r, w3i);
}

// Every pass after the first, in place on the output. The passes whose blocks fit the first-level
// cache run block by block (each block of kCacheBlock points goes through all of them while it is
// in cache); the larger passes then run over the whole array.
constexpr unsigned kCacheBlock = 1024;

template <bool Forward>
void runPass(unsigned n, unsigned m, double* re, double* im)
{
    const TwiddleTables& t = twiddles();
    const unsigned o = m - 1;
    radix4Pass(Forward, n, m, re, im, t.w1r + o, t.w1i + o, t.w2r + o, t.w2i + o, t.w3r + o, t.w3i + o);
}

// (All but the last pass when allButLast, for sizes above kCacheBlock.)
template <bool Forward>
void laterPasses(unsigned n, unsigned firstQuarter, double* re, double* im, bool allButLast = false)
{
    unsigned m = firstQuarter;
    if (n > kCacheBlock)
    {
        for (unsigned b = 0; b < n; b += kCacheBlock)
            for (unsigned mb = firstQuarter; 4 * mb <= kCacheBlock; mb *= 4)
                runPass<Forward>(kCacheBlock, mb, re + b, im + b);
        while (4 * m <= kCacheBlock)
            m *= 4;
    }
    for (; m < (allButLast ? n / 4 : n); m *= 4)
        runPass<Forward>(n, m, re, im);
}

// The last forward pass (blocks of all n points, m = n/4) with its outputs x twisted and added
// as they are written: out1 := scale Re(e + w x), out2 := -scale Im(e + w x) (out2 may be null).
// With HalfBin w is e^(i pi k / n) from the small tables, otherwise the arrays wRe and wIm.
template <bool Two, bool HalfBin = false>
FFT_INLINE void lastPassTwistAddImpl(unsigned n, const double* __restrict re, const double* __restrict im,
                                     const double* __restrict eRe, const double* __restrict eIm,
                                     const double* __restrict wRe, const double* __restrict wIm, double scale,
                                     double* __restrict out1, double* __restrict out2)
{
    const unsigned m = n / 4;
    const TwiddleTables& t = twiddles();
    const double* w1r = t.w1r + m - 1;
    const double* w1i = t.w1i + m - 1;
    const double* w2r = t.w2r + m - 1;
    const double* w2i = t.w2i + m - 1;
    const double* w3r = t.w3r + m - 1;
    const double* w3i = t.w3i + m - 1;
    const Vec4 s1 = { scale, scale, scale, scale }, s2 = -s1;
    const HalfBinTables* rotation = HalfBin ? &halfBinTables() : nullptr;
    for (unsigned j = 0; j < m; j += 4)
    {
        const Vec4 c1 = load4(w1r + j), c2 = load4(w2r + j), c3 = load4(w3r + j);
        const Vec4 si1 = load4(w1i + j), si2 = load4(w2i + j), si3 = load4(w3i + j);
        const Vec4 vbr = load4(re + m + j), vbi = load4(im + m + j);
        const Vec4 vcr = load4(re + 2 * m + j), vci = load4(im + 2 * m + j);
        const Vec4 vdr = load4(re + 3 * m + j), vdi = load4(im + 3 * m + j);
        const Vec4 xbr = vbr * c2 - vbi * si2, xbi = vbi * c2 + vbr * si2;
        const Vec4 xcr = vcr * c1 - vci * si1, xci = vci * c1 + vcr * si1;
        const Vec4 xdr = vdr * c3 - vdi * si3, xdi = vdi * c3 + vdr * si3;
        const Vec4 xar = load4(re + j), xai = load4(im + j);
        const Vec4 t0r = xar + xbr, t0i = xai + xbi, t1r = xar - xbr, t1i = xai - xbi;
        const Vec4 t2r = xcr + xdr, t2i = xci + xdi, t3r = xcr - xdr, t3i = xci - xdi;
        const Vec4 yr[4] = { t0r + t2r, t1r - t3i, t0r - t2r, t1r + t3i };
        const Vec4 yi[4] = { t0i + t2i, t1i + t3r, t0i - t2i, t1i - t3r };
        for (unsigned q = 0; q < 4; ++q)
        {
            const unsigned k = q * m + j;
            Vec4 wr, wi;
            if (HalfBin)
            {
                // k = a n/8 + r: a = 2q, or 2q + 1 for j in the second half of the quarter.
                const unsigned eighth = m / 2, upper = j >= eighth ? 1u : 0u;
                const unsigned a = 2 * q + upper, r = j - upper * eighth;
                const Vec4 tr = load4(rotation->re(n) + r), ti = load4(rotation->im(n) + r);
                const double vr = rotation->vr[a], vi = rotation->vi[a];
                wr = vr * tr - vi * ti;
                wi = vr * ti + vi * tr;
            }
            else
            {
                wr = load4(wRe + k);
                wi = load4(wIm + k);
            }
            store4(out1 + k, s1 * (load4(eRe + k) + wr * yr[q] - wi * yi[q]));
            if (Two)
                store4(out2 + k, s2 * (load4(eIm + k) + wr * yi[q] + wi * yr[q]));
        }
    }
}

ZEL_MULTI_TARGET void lastPassTwistAdd(unsigned n, const double* re, const double* im, const double* eRe,
                                       const double* eIm, const double* wRe, const double* wIm, double scale,
                                       double* out1, double* out2)
{
    if (wRe == nullptr)
    {
        if (out2 != nullptr)
            lastPassTwistAddImpl<true, true>(n, re, im, eRe, eIm, wRe, wIm, scale, out1, out2);
        else
            lastPassTwistAddImpl<false, true>(n, re, im, eRe, eIm, wRe, wIm, scale, out1, out2);
    }
    else if (out2 != nullptr)
    {
        lastPassTwistAddImpl<true>(n, re, im, eRe, eIm, wRe, wIm, scale, out1, out2);
    }
    else
    {
        lastPassTwistAddImpl<false>(n, re, im, eRe, eIm, wRe, wIm, scale, out1, out2);
    }
}

template <bool Forward>
void transform(unsigned n, unsigned numBits, const double* ri, const double* ii, double* ro,
               double* io)
{
    const bool evenBits = (numBits % 2) == 0;
    if (ri == ro)
    {
        // In place: reorder first, then run the first pass on the output.
        if (ii == nullptr)
            for (unsigned i = 0; i < n; ++i)
                io[i] = 0.0;
        permuteInPlace(n, numBits, ro, io);
        const unsigned m = evenBits ? 1u : 2u;
        if (! evenBits)
            radix2Pass(n, ro, io);
        laterPasses<Forward>(n, m, ro, io);
        return;
    }

    if (numBits < 6)
    {
        if (ii != nullptr)
            firstPassSmall<Forward, true>(n, numBits, ri, ii, ro, io);
        else
            firstPassSmall<Forward, false>(n, numBits, ri, ri, ro, io);
        laterPasses<Forward>(n, evenBits ? 1u : 2u, ro, io);
        return;
    }
    firstPassTiled(Forward, ii != nullptr, evenBits, numBits, ri, ii, ro, io);
    laterPasses<Forward>(n, evenBits ? 4u : 8u, ro, io);
}
} // namespace

bool IsPowerOfTwo(unsigned n)
{
    return n >= 2 && (n & (n - 1)) == 0;
}

unsigned NumberOfBitsNeeded(unsigned n)
{
    if (n == 0)
        return 0;
    unsigned bits = 0;
    while ((n & (1u << bits)) == 0)
        ++bits;
    return bits;
}

unsigned ReverseBits(unsigned index, unsigned numBits)
{
    unsigned rev = 0;
    for (unsigned i = 0; i < numBits && i < 32; ++i)
    {
        rev = (rev << 1) | (index & 1u);
        index >>= 1;
    }
    return rev;
}

bool CheckPointer(const void* p, const char* name)
{
    if (p != nullptr)
        return true;
    std::fprintf(stderr, "Error in fft_double():  %s == NULL\n", name);
    return false;
}

namespace
{
// The transforms that always start with the tiled first pass take 64 points and more.
bool CheckTiledSize(unsigned numSamples, const char* function)
{
    if (IsPowerOfTwo(numSamples) && numSamples >= 64 && numSamples <= FFT_DOUBLE_MAX_SIZE)
        return true;
    std::fprintf(stderr, "Error in %s():  NumSamples=%u is not a power of two from 64 to %u\n", function, numSamples,
                 FFT_DOUBLE_MAX_SIZE);
    return false;
}

// True when a and b are two arrays and none of `reads` (null ones aside) is either of them;
// otherwise false, with "Error in <function>():  <problem>" on the standard error stream.
bool CheckApart(std::initializer_list<const double*> reads, const double* a, const double* b, const char* function,
                const char* problem)
{
    bool apart = a != b;
    for (const double* r : reads)
        apart = apart && (r == nullptr || (r != a && r != b));
    if (! apart)
        std::fprintf(stderr, "Error in %s():  %s\n", function, problem);
    return apart;
}
} // namespace

namespace
{
// The twisted transform with the twist arrays, or the half-bin rotation when halfBin.
bool twistedTransform(const char* function, bool halfBin, unsigned numSamples, const double* realIn,
                      const double* imagIn, const double* twistRe, const double* twistIm, double* realOut,
                      double* imagOut)
{
    if (! CheckTiledSize(numSamples, function))
        return false;
    if (! CheckPointer(realIn, "RealIn") || (! halfBin && (! CheckPointer(twistRe, "TwistRe") || ! CheckPointer(twistIm, "TwistIm")))
        || ! CheckPointer(realOut, "RealOut") || ! CheckPointer(imagOut, "ImagOut"))
        return false;
    // The first pass reads every input before it writes the tile it came from, but another
    // tile's writes may land on this tile's inputs: the output must be other arrays.
    if (! CheckApart({ realIn, imagIn, twistRe, twistIm }, realOut, imagOut, function,
                     "the output arrays overlap the input"))
        return false;

    const unsigned numBits = NumberOfBitsNeeded(numSamples);
    const bool evenBits = (numBits % 2) == 0;
    if (halfBin)
        firstPassTiledHalfBin(imagIn != nullptr, evenBits, numBits, realIn, imagIn, realOut, imagOut);
    else
        firstPassTiledTwisted(imagIn != nullptr, evenBits, numBits, realIn, imagIn, twistRe, twistIm, realOut, imagOut);
    laterPasses<true>(numSamples, evenBits ? 4u : 8u, realOut, imagOut);
    return true;
}
} // namespace

bool fft_double_twisted(unsigned numSamples, const double* realIn, const double* imagIn, const double* twistRe,
                        const double* twistIm, double* realOut, double* imagOut)
{
    return twistedTransform("fft_double_twisted", false, numSamples, realIn, imagIn, twistRe, twistIm, realOut,
                            imagOut);
}

bool fft_double_half_bin_twisted(unsigned numSamples, const double* realIn, const double* imagIn, double* realOut,
                                 double* imagOut)
{
    return twistedTransform("fft_double_half_bin_twisted", true, numSamples, realIn, imagIn, nullptr, nullptr,
                            realOut, imagOut);
}

bool fft_double_interleaved(unsigned numSamples, const double* in, double* realOut, double* imagOut)
{
    if (! CheckTiledSize(numSamples, "fft_double_interleaved"))
        return false;
    if (! CheckPointer(in, "In") || ! CheckPointer(realOut, "RealOut") || ! CheckPointer(imagOut, "ImagOut"))
        return false;
    // As for the twisted transform, the outputs may not overlap the input (2 numSamples values).
    const auto overlaps = [&](const double* out) {
        const auto o = reinterpret_cast<std::uintptr_t>(out), i = reinterpret_cast<std::uintptr_t>(in);
        return o + numSamples * sizeof(double) > i && o < i + 2 * (std::uintptr_t) numSamples * sizeof(double);
    };
    if (realOut == imagOut || overlaps(realOut) || overlaps(imagOut))
    {
        std::fprintf(stderr, "Error in fft_double_interleaved():  the output arrays overlap the input\n");
        return false;
    }

    const unsigned numBits = NumberOfBitsNeeded(numSamples);
    const bool evenBits = (numBits % 2) == 0;
    firstPassTiledInterleaved(evenBits, numBits, in, realOut, imagOut);
    laterPasses<true>(numSamples, evenBits ? 4u : 8u, realOut, imagOut);
    return true;
}

bool fft_double(unsigned numSamples, int inverse, const double* realIn, const double* imagIn,
                double* realOut, double* imagOut)
{
    if (! IsPowerOfTwo(numSamples))
    {
        std::fprintf(stderr, "Error in fft():  NumSamples=%u is not power of two\n", numSamples);
        return false;
    }
    if (numSamples > FFT_DOUBLE_MAX_SIZE)
    {
        std::fprintf(stderr, "Error in fft():  NumSamples=%u is above %u\n", numSamples, FFT_DOUBLE_MAX_SIZE);
        return false;
    }
    if (! CheckPointer(realIn, "RealIn") || ! CheckPointer(realOut, "RealOut")
        || ! CheckPointer(imagOut, "ImagOut"))
        return false;

    const bool inPlace = realIn == realOut;
    const bool crossed = realIn == imagOut || realOut == imagOut
                         || (imagIn != nullptr && (imagIn == realOut || (inPlace != (imagIn == imagOut))));
    if (crossed)
    {
        std::fprintf(stderr, "Error in fft_double():  the output arrays overlap the input\n");
        return false;
    }

    const unsigned numBits = NumberOfBitsNeeded(numSamples);
    if (inverse == 0)
    {
        transform<true>(numSamples, numBits, realIn, imagIn, realOut, imagOut);
    }
    else
    {
        transform<false>(numSamples, numBits, realIn, imagIn, realOut, imagOut);
        const double scale = 1.0 / numSamples; // exact: numSamples is a power of two
        for (unsigned i = 0; i < numSamples; ++i)
        {
            realOut[i] *= scale;
            imagOut[i] *= scale;
        }
    }
    return true;
}

namespace
{
// The twist-add transform with the twist arrays, or the half-bin rotation when halfBin.
bool twistAddTransform(const char* function, bool halfBin, unsigned numSamples, const double* realIn,
                       const double* imagIn, double* workRe, double* workIm, const double* eRe, const double* eIm,
                       const double* twistRe, const double* twistIm, double scale, double* out1, double* out2)
{
    if (! IsPowerOfTwo(numSamples) || numSamples <= 1024 || numSamples > FFT_DOUBLE_MAX_SIZE)
    {
        std::fprintf(stderr, "Error in %s():  NumSamples=%u is not a power of two from 2048 to %u\n", function,
                     numSamples, FFT_DOUBLE_MAX_SIZE);
        return false;
    }
    if (! CheckPointer(realIn, "RealIn") || ! CheckPointer(workRe, "WorkRe") || ! CheckPointer(workIm, "WorkIm")
        || ! CheckPointer(eRe, "ERe") || ! CheckPointer(eIm, "EIm")
        || (! halfBin && (! CheckPointer(twistRe, "TwistRe") || ! CheckPointer(twistIm, "TwistIm")))
        || ! CheckPointer(out1, "Out1"))
        return false;
    // The working arrays are written while every other array is still read; the outputs are
    // written in the last pass, after the working arrays are read.
    if (! CheckApart({ realIn, imagIn, eRe, eIm, twistRe, twistIm, out1, out2 }, workRe, workIm, function,
                     "the working arrays overlap another array"))
        return false;

    const unsigned numBits = NumberOfBitsNeeded(numSamples);
    const bool evenBits = (numBits % 2) == 0;
    firstPassTiled(true, imagIn != nullptr, evenBits, numBits, realIn, imagIn, workRe, workIm);
    laterPasses<true>(numSamples, evenBits ? 4u : 8u, workRe, workIm, true);
    // Null twist arrays select the half-bin rotation.
    lastPassTwistAdd(numSamples, workRe, workIm, eRe, eIm, halfBin ? nullptr : twistRe, halfBin ? nullptr : twistIm,
                     scale, out1, out2);
    return true;
}
} // namespace

bool fft_double_twist_add(unsigned numSamples, const double* realIn, const double* imagIn, double* workRe,
                          double* workIm, const double* eRe, const double* eIm, const double* twistRe,
                          const double* twistIm, double scale, double* out1, double* out2)
{
    return twistAddTransform("fft_double_twist_add", false, numSamples, realIn, imagIn, workRe, workIm, eRe, eIm,
                             twistRe, twistIm, scale, out1, out2);
}

bool fft_double_half_bin_twist_add(unsigned numSamples, const double* realIn, const double* imagIn, double* workRe,
                                   double* workIm, const double* eRe, const double* eIm, double scale, double* out1,
                                   double* out2)
{
    return twistAddTransform("fft_double_half_bin_twist_add", true, numSamples, realIn, imagIn, workRe, workIm, eRe,
                             eIm, nullptr, nullptr, scale, out1, out2);
}
