#include "TonmiraSeriesConvolver.h"

#include "FFT/fft_double.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kN = TonmiraSeriesConvolver::kLength;
constexpr double kPi = 3.14159265358979323846;

bool isSilent(const double* x)
{
    for (int i = 0; i < kN; ++i)
        if (x[i] != 0.0)
            return false;
    return true;
}
} // namespace

TonmiraSeriesConvolver::TonmiraSeriesConvolver()
{
    for (auto& v : fftScratch)
        v.assign(kN, 0.0);
    slotSpectra.assign((size_t) kMaxInputs * 4 * kN, 0.0);
    slotSpectrumInput.assign((size_t) kMaxInputs * kN, 0.0);
    nodeSpectra.assign((size_t) (kMaxInputs / 2) * 4 * kN, 0.0);
    levelTimes.assign((size_t) (kMaxInputs / 2) * kN, 0.0);
    pairMemoTime.assign((size_t) kPairMemoEntries * kN, 0.0);

    // e^(i pi n / 16384), in the sign of the transform's forward direction (positive).
    halfBinRe.resize(kN);
    halfBinIm.resize(kN);
    for (int n = 0; n < kN; ++n)
    {
        halfBinRe[(size_t) n] = std::cos(kPi * n / kN);
        halfBinIm[(size_t) n] = std::sin(kPi * n / kN);
    }
}

void TonmiraSeriesConvolver::reset()
{
    for (auto& valid : slotSpectrumValid)
        valid = false;
    for (auto& g : slotGeneration)
        g = 0;
    for (auto& m : pairMemo)
        m = PAIR_MEMO();
    memoClock = 0;
}

void TonmiraSeriesConvolver::convolve(const double* const* inputs, const int* slots, int count, double* out)
{
    if (count <= 0 || out == nullptr)
        return;
    // A convolution with silence is silence. The transforms would leave their rounding
    // residue instead, which normalised to unit energy would pass for an IR.
    for (int k = 0; k < count; ++k)
        if (isSilent(inputs[k]))
        {
            std::fill(out, out + kN, 0.0);
            return;
        }
    if (count == 1)
    {
        if (inputs[0] != out)
            std::copy(inputs[0], inputs[0] + kN, out);
        return;
    }
    convolveTree(inputs, slots, std::min(count, (int) kMaxInputs), out);
}

// The series mix works on 32768-point spectra of real signals of 16384 samples, which is
// enough for one linear convolution of two of them. A spectrum is kept as its even bins
// followed by its odd bins (4 x 16384 doubles: even re, even im, odd re, odd im): for a
// signal that is zero from 16384 on, the even bins are the 16384-point transform of the
// signal and the odd bins the 16384-point transform of the signal times e^(i pi n / 16384),
// so no 32768-point transform is ever needed. Two real signals share each transform as its
// real and imaginary parts.

// Spectra of a and b (b may be null: zeros) into toA and toB.
void TonmiraSeriesConvolver::forwardPair(const double* a, const double* b, double* toA, double* toB)
{
    // Out of place: the transform's own reordering is cheaper than an in-place one.
    double* __restrict rotRe = fftScratch[2].data();
    double* __restrict rotIm = fftScratch[3].data();
    double* eRe = fftScratch[4].data();
    double* eIm = fftScratch[5].data();
    double* oRe = fftScratch[6].data();
    double* oIm = fftScratch[7].data();
    const double* wRe = halfBinRe.data();
    const double* wIm = halfBinIm.data();
    for (int n = 0; n < kN; ++n)
    {
        const double x = a[n], y = b != nullptr ? b[n] : 0.0;
        rotRe[n] = x * wRe[n] - y * wIm[n];
        rotIm[n] = x * wIm[n] + y * wRe[n];
    }
    fft_double(kN, 0, a, b, eRe, eIm);
    fft_double(kN, 0, rotRe, rotIm, oRe, oIm);

    // Z = A + iB: A = (Z[k] + conj Z[-k]) / 2, B = (Z[k] - conj Z[-k]) / 2i; even bins
    // mirror as k <-> -k (bin 0 onto itself), odd bins as k <-> 16383 - k.
    separatePacked(eRe, eIm, 0, toA, toA + kN, toB, toB != nullptr ? toB + kN : nullptr);
    separatePacked(oRe, oIm, 1, toA + 2 * kN, toA + 3 * kN, toB != nullptr ? toB + 2 * kN : nullptr,
                   toB != nullptr ? toB + 3 * kN : nullptr);
}

void TonmiraSeriesConvolver::separatePacked(const double* __restrict zRe, const double* __restrict zIm, int odd,
                                       double* __restrict aRe, double* __restrict aIm, double* __restrict bRe,
                                       double* __restrict bIm)
{
    const int mirror = odd != 0 ? kN - 1 : kN;
    const int first = odd != 0 ? 0 : 1;
    if (odd == 0)
    {
        aRe[0] = zRe[0];
        aIm[0] = 0.0;
        if (bRe != nullptr)
        {
            bRe[0] = zIm[0];
            bIm[0] = 0.0;
        }
    }
    if (bRe == nullptr)
    {
        for (int k = first; k < kN; ++k)
        {
            aRe[k] = 0.5 * (zRe[k] + zRe[mirror - k]);
            aIm[k] = 0.5 * (zIm[k] - zIm[mirror - k]);
        }
        return;
    }
    for (int k = first; k < kN; ++k)
    {
        const double r = zRe[k], i = zIm[k], mr = zRe[mirror - k], mi = zIm[mirror - k];
        aRe[k] = 0.5 * (r + mr);
        aIm[k] = 0.5 * (i - mi);
        bRe[k] = 0.5 * (i + mi);
        bIm[k] = -0.5 * (r - mr);
    }
}

// The first 16384 samples of the linear convolutions whose spectra are p1 q1 and p2 q2 (a null
// q: p is the product itself; a null p2: one convolution only), by one transform pair of
// Y = P1 Q1 + i P2 Q2. The inverse runs as the forward transform of conj Y, conjugated back
// and scaled in the last pass.
void TonmiraSeriesConvolver::inversePair(const double* p1, const double* q1, const double* p2, const double* q2,
                                    double* out1, double* out2)
{
    for (int half = 0; half < 2; ++half)
    {
        double* __restrict yRe = fftScratch[2 * half].data();
        double* __restrict yIm = fftScratch[2 * half + 1].data(); // holds -Im Y
        const double* aRe = p1 + 2 * half * kN;
        const double* aIm = aRe + kN;
        if (q1 != nullptr)
        {
            const double* bRe = q1 + 2 * half * kN;
            const double* bIm = bRe + kN;
            for (int k = 0; k < kN; ++k)
            {
                yRe[k] = aRe[k] * bRe[k] - aIm[k] * bIm[k];
                yIm[k] = -(aRe[k] * bIm[k] + aIm[k] * bRe[k]);
            }
        }
        else
        {
            for (int k = 0; k < kN; ++k)
            {
                yRe[k] = aRe[k];
                yIm[k] = -aIm[k];
            }
        }
        if (p2 == nullptr)
            continue;
        const double* cRe = p2 + 2 * half * kN;
        const double* cIm = cRe + kN;
        if (q2 != nullptr)
        {
            const double* dRe = q2 + 2 * half * kN;
            const double* dIm = dRe + kN;
            for (int k = 0; k < kN; ++k)
            {
                // + i (C D)
                yRe[k] -= cRe[k] * dIm[k] + cIm[k] * dRe[k];
                yIm[k] -= cRe[k] * dRe[k] - cIm[k] * dIm[k];
            }
        }
        else
        {
            for (int k = 0; k < kN; ++k)
            {
                yRe[k] -= cIm[k];
                yIm[k] -= cRe[k];
            }
        }
    }
    const double* eRe = fftScratch[4].data();
    const double* eIm = fftScratch[5].data();
    const double* oRe = fftScratch[6].data();
    const double* oIm = fftScratch[7].data();
    fft_double(kN, 0, fftScratch[0].data(), fftScratch[1].data(), fftScratch[4].data(), fftScratch[5].data());
    fft_double(kN, 0, fftScratch[2].data(), fftScratch[3].data(), fftScratch[6].data(), fftScratch[7].data());

    // With e = conj(E) / 16384 and o = conj(O) / 16384 the inverses of the even and odd
    // bins: y[n] = (e[n] + e^(-i pi n / 16384) o[n]) / 2 for n < 16384.
    const double* wRe = halfBinRe.data();
    const double* wIm = halfBinIm.data();
    const double scale = 0.5 / kN;
    for (int n = 0; n < kN; ++n)
        out1[n] = scale * (eRe[n] + wRe[n] * oRe[n] - wIm[n] * oIm[n]);
    if (out2 != nullptr)
        for (int n = 0; n < kN; ++n)
            out2[n] = -scale * (eIm[n] + wRe[n] * oIm[n] + wIm[n] * oRe[n]);
}

// The spectrum of a * b (a and b real, 16384 samples) straight from the transform of a + i b:
// with Z = A + iB and Zc[k] = conj Z[-k], A B = (Z^2 - Zc^2) / 4i.
void TonmiraSeriesConvolver::forwardProduct(const double* a, const double* b, double* product)
{
    double* __restrict rotRe = fftScratch[2].data();
    double* __restrict rotIm = fftScratch[3].data();
    double* e[2] = { fftScratch[4].data(), fftScratch[5].data() };
    double* o[2] = { fftScratch[6].data(), fftScratch[7].data() };
    const double* wRe = halfBinRe.data();
    const double* wIm = halfBinIm.data();
    for (int n = 0; n < kN; ++n)
    {
        const double x = a[n], y = b[n];
        rotRe[n] = x * wRe[n] - y * wIm[n];
        rotIm[n] = x * wIm[n] + y * wRe[n];
    }
    fft_double(kN, 0, a, b, e[0], e[1]);
    fft_double(kN, 0, rotRe, rotIm, o[0], o[1]);

    // Even bins mirror as k <-> -k (bin 0 onto itself), odd bins as k <-> 16383 - k.
    productFromPacked(e[0], e[1], 0, product, product + kN);
    productFromPacked(o[0], o[1], 1, product + 2 * kN, product + 3 * kN);
}

// (Z[k]^2 - conj(Z[m])^2) / 4i with m = mirror - k (mod 16384).
void TonmiraSeriesConvolver::productFromPacked(const double* __restrict zRe, const double* __restrict zIm, int odd,
                                          double* __restrict pRe, double* __restrict pIm)
{
    auto bin = [&](int k, int m) {
        const double zr = zRe[k], zi = zIm[k];
        const double cr = zRe[m], ci = -zIm[m];
        const double qr = (zr * zr - zi * zi) - (cr * cr - ci * ci);
        const double qi = 2.0 * (zr * zi - cr * ci);
        pRe[k] = 0.25 * qi;
        pIm[k] = -0.25 * qr;
    };
    const int mirror = odd != 0 ? kN - 1 : kN;
    int k = 0;
    if (odd == 0)
        bin(k++, 0);
    for (; k < kN; ++k)
        bin(k, mirror - k);
}

// Convolves the inputs into out, keeping the first 16384 samples. Later samples of a
// convolution never feed its earlier ones, so cutting each partial product to 16384 samples
// gives exactly the first 16384 samples of the whole chain; the partial products pair up as
// a tree. Each slot's spectrum is kept until its IR changes, so a mixer change transforms no
// slot again.
void TonmiraSeriesConvolver::convolveTree(const double* const* inputs, const int* slots, int slotsCount, double* out)
{
    int count = slotsCount;
    const size_t spectrumDoubles = 4 * (size_t) kN;
    auto slotSpectrum = [&](int slot) { return slotSpectra.data() + (size_t) slot * spectrumDoubles; };
    auto slotInput = [&](int slot) { return slotSpectrumInput.data() + (size_t) slot * (size_t) kN; };
    // The products of the later levels. A level reads all its inputs before it writes, and
    // an input it passes on unpaired lies past the products it writes.
    auto levelTime = [&](int j) { return levelTimes.data() + (size_t) j * (size_t) kN; };

    // Spectra of the slots whose IR changed, two per transform pair.
    int stale[kMaxInputs] = {};
    int staleCount = 0;
    for (int k = 0; k < count; ++k)
    {
        const int slot = slots[k];
        const double* w = inputs[k];
        // Bitwise: the same bits give the same spectrum.
        if (slotSpectrumValid[slot] && std::memcmp(w, slotInput(slot), sizeof(double) * (size_t) kN) == 0)
            continue;
        std::copy(w, w + kN, slotInput(slot));
        stale[staleCount++] = slot;
    }
    for (int i = 0; i < staleCount; i += 2)
    {
        const bool two = i + 1 < staleCount;
        forwardPair(slotInput(stale[i]), two ? slotInput(stale[i + 1]) : nullptr, slotSpectrum(stale[i]),
                    two ? slotSpectrum(stale[i + 1]) : nullptr);
        slotSpectrumValid[stale[i]] = true;
        ++slotGeneration[stale[i]];
        if (two)
        {
            slotSpectrumValid[stale[i + 1]] = true;
            ++slotGeneration[stale[i + 1]];
        }
    }

    // First level: the products of neighbouring slots, from their kept spectra, back to
    // 16384 samples two per transform pair. A product of two slots whose spectra have not
    // changed since it was made is kept too. An unpaired slot passes as its IR.
    const double* times[kMaxInputs] = {};
    const int products = count / 2;
    bool entryTaken[kPairMemoEntries] = {};
    int missed[kMaxInputs / 2] = {}, missedEntry[kMaxInputs / 2] = {};
    int misses = 0;
    for (int j = 0; j < products; ++j)
    {
        const int a = slots[2 * j], b = slots[2 * j + 1];
        int hit = -1;
        for (int e = 0; e < kPairMemoEntries && hit < 0; ++e)
            if (pairMemo[e].slotA == a && pairMemo[e].slotB == b && pairMemo[e].generationA == slotGeneration[a]
                && pairMemo[e].generationB == slotGeneration[b])
                hit = e;
        if (hit >= 0)
        {
            entryTaken[hit] = true;
            times[j] = pairMemoTime.data() + (size_t) hit * (size_t) kN;
        }
        else
        {
            missed[misses++] = j;
        }
    }
    // Missed products go to entries no product of this pass uses, oldest first.
    for (int i = 0; i < misses; ++i)
    {
        int entry = -1;
        for (int e = 0; e < kPairMemoEntries; ++e)
            if (!entryTaken[e] && (entry < 0 || pairMemo[e].lastUse < pairMemo[entry].lastUse))
                entry = e;
        entryTaken[entry] = true;
        missedEntry[i] = entry;
        const int j = missed[i];
        pairMemo[entry] = { slots[2 * j], slots[2 * j + 1], slotGeneration[slots[2 * j]],
                            slotGeneration[slots[2 * j + 1]], 0 };
        times[j] = pairMemoTime.data() + (size_t) entry * (size_t) kN;
    }
    for (int i = 0; i < misses; i += 2)
    {
        const bool two = i + 1 < misses;
        const int j1 = missed[i], j2 = two ? missed[i + 1] : 0;
        inversePair(slotSpectrum(slots[2 * j1]), slotSpectrum(slots[2 * j1 + 1]),
                    two ? slotSpectrum(slots[2 * j2]) : nullptr, two ? slotSpectrum(slots[2 * j2 + 1]) : nullptr,
                    pairMemoTime.data() + (size_t) missedEntry[i] * (size_t) kN,
                    two ? pairMemoTime.data() + (size_t) missedEntry[i + 1] * (size_t) kN : nullptr);
    }
    ++memoClock;
    for (int e = 0; e < kPairMemoEntries; ++e)
        if (entryTaken[e])
            pairMemo[e].lastUse = memoClock;
    count = products;
    if ((slotsCount & 1) != 0)
        times[count++] = slotInput(slots[slotsCount - 1]);

    // Further levels: each pair's product spectrum from one transform pair, then back to
    // 16384 samples two per transform pair.
    while (count > 1)
    {
        const int levelProducts = count / 2;
        double* spectra = nodeSpectra.data();
        for (int j = 0; j < levelProducts; ++j)
            forwardProduct(times[2 * j], times[2 * j + 1], spectra + (size_t) j * spectrumDoubles);
        const double* passed = (count & 1) != 0 ? times[count - 1] : nullptr;
        for (int j = 0; j < levelProducts; j += 2)
        {
            const bool two = j + 1 < levelProducts;
            inversePair(spectra + (size_t) j * spectrumDoubles, nullptr,
                        two ? spectra + (size_t) (j + 1) * spectrumDoubles : nullptr, nullptr, levelTime(j),
                        two ? levelTime(j + 1) : nullptr);
        }
        for (int j = 0; j < levelProducts; ++j)
            times[j] = levelTime(j);
        count = levelProducts;
        if (passed != nullptr)
            times[count++] = passed;
    }
    if (times[0] != out)
        std::copy(times[0], times[0] + kN, out);
}
