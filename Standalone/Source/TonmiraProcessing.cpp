#include "TonmiraProcessing.h"

#include "AudioProcessors/CabinetAudioProcessor.h"
#include "FFT/fft_double.h"
#include "IRCipher.h"
#include "IRUtilitiesDsp.h"
#include "TonmiraCommunicator.h"
#include "TonmiraPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kN = TonmiraProcessing::kIrLength;
constexpr double kSampleRate = 48000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr int kQuelvarHead = 1024;
constexpr int kQuelvarDecimation = 8;
constexpr int kQuelvarKept = 1016;

// Reference bins weaker than this, relative to the strongest, are not boosted further
// (-60 dB): a reference with nulls in its spectrum gives a bounded correction.
constexpr double kReferenceFloor = 1e-6;

bool allFinite(const double* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}
} // namespace

TonmiraProcessing::TonmiraProcessing() : juce::Thread("TonmiraProcessing") {}

TonmiraProcessing::~TonmiraProcessing()
{
    // Waits for a pass under way to end: a thread stopped by force would leave the
    // processing lock held and the mix half-written.
    stopThread(-1);
}

void TonmiraProcessing::initializeClassVariables(CabinetAudioProcessor* processor, TonmiraServices* servicesIn,
                                                 bool startThreadNow)
{
    bypassLiveMode.store(false);
    currentMixValid.store(false);
    liveMode.store(false);
    userCabIndex.store(0);
    scratchPadSaveExport.store(1);
    scratchPadBrowser.store(1);

    liveProcessor = processor;
    services = servicesIn;
    if (services != nullptr)
    {
        communicator = services->getTonmiraCommunicator();
        preferences = services->getPreferencesFile();
    }

    {
        const juce::ScopedLock sl(processingLock);
        work.assign(9, std::vector<double>(kN, 0.0));
        for (auto& g : gains)
            g = 0.0;
        for (auto* v : { &mix, &currentMix, &auditionCopy, &refRe, &refIm, &chain, &chainScratch, &plotRe, &plotIm })
            v->assign(kN, 0.0);
        for (auto& v : fftScratch)
            v.assign(kN, 0.0);
        slotSpectra.assign((size_t) kMixerSlots * 4 * kN, 0.0);
        slotSpectrumInput.assign((size_t) kMixerSlots * kN, 0.0);
        nodeSpectra.assign((size_t) (kMixerSlots / 4) * 4 * kN, 0.0);
        for (auto& valid : slotSpectrumValid)
            valid = false;
        for (auto& g : slotGeneration)
            g = 0;
        for (auto& m : pairMemo)
            m = PAIR_MEMO();
        pairMemoTime.assign((size_t) kPairMemoEntries * kN, 0.0);
        memoClock = 0;

        // e^(i pi n / 16384), in the sign of the transform's forward direction (positive).
        halfBinRe.resize(kN);
        halfBinIm.resize(kN);
        for (int n = 0; n < kN; ++n)
        {
            halfBinRe[(size_t) n] = std::cos(kPi * n / kN);
            halfBinIm[(size_t) n] = std::sin(kPi * n / kN);
        }

        lowCutFilter = TONMIRA_IIRFILTER();
        highCutFilter = TONMIRA_IIRFILTER();
    }
    {
        const juce::ScopedLock sl(exportLock);
        mixedIrDump.assign(kDumpBytes, 0);
        unprocessedIrDump.assign(kDumpBytes, 0);
    }
    updatePendingMixChangeFlag(false);
    if (startThreadNow)
        startLiveMix();
}

void TonmiraProcessing::startLiveMix()
{
    startThread();
}

//==============================================================================
void TonmiraProcessing::requestLiveMix()
{
    updatePendingMixChangeFlag(true);
}

void TonmiraProcessing::updatePendingMixChangeFlag(bool pending)
{
    const juce::ScopedLock sl(pendingLock);
    pendingMix.store(pending);
}

void TonmiraProcessing::broadcastChangeCode(TONMIRA_PROCESSING_CHANGE_CODE code, bool synchronous)
{
    {
        const juce::ScopedLock sl(changeCodeLock);
        changeCode.store(code);
    }
    if (synchronous)
        sendSynchronousChangeMessage();
    else
        sendChangeMessage();
}

void TonmiraProcessing::changeListenerCallback(juce::ChangeBroadcaster*) {}

void TonmiraProcessing::run()
{
    juce::FloatVectorOperations::disableDenormalisedNumberSupport(true);
    while (!threadShouldExit())
    {
        processPendingMix();
        wait(10);
    }
}

bool TonmiraProcessing::processPendingMix()
{
    // The request is taken as the pass starts: any number of requests before it collapse
    // into this pass, and one made while it runs (after it has read the session) asks for
    // the next pass rather than being lost.
    {
        const juce::ScopedLock sl(pendingLock);
        if (!pendingMix.load())
            return false;
        pendingMix.store(false);
    }

    const bool valid = performLiveMix();
    plotIR(valid);
    if (liveMode.load())
        auditionMix(bypassLiveMode.load() ? false : valid);
    return true;
}

//==============================================================================
bool TonmiraProcessing::performLiveMix()
{
    const juce::ScopedLock sl(processingLock);
    if (work.empty())
        return false;

    TonmiraSession* session = services != nullptr ? services->getSession() : nullptr;
    bool ok = false;
    if (session != nullptr)
        ok = session->isSerialMix() ? irConvolve(*session) : irMix(*session);
    else
        std::fill(mix.begin(), mix.end(), 0.0);

    // Nothing that is not a number reaches the plot, the device or the live filter.
    if (ok && !allFinite(mix.data(), kN))
        ok = false;

    if (ok)
    {
        std::copy(mix.begin(), mix.end(), currentMix.begin());
        std::copy(mix.begin(), mix.end(), auditionCopy.begin());
    }
    currentMixValid.store(ok);
    return ok;
}

bool TonmiraProcessing::irMix(TonmiraSession& session)
{
    for (auto& g : gains)
        g = 0.0;

    const bool anySolo = session.isSliderSoloed();
    int count = 0;
    for (int slot = 0; slot < kMixerSlots; ++slot)
    {
        const double gain = session.getSliderValueDecimal(slot, anySolo);
        if (gain < 0.0)
            continue;
        if (!session.copyIrBuff(slot, eIrBuffProcessed, work[(size_t) count].data(), kN))
            continue;
        gains[count++] = gain;
    }

    double sum = 0.0;
    for (int k = 0; k < count; ++k)
        sum += gains[k];
    if (!(sum > 0.0))
    {
        std::fill(mix.begin(), mix.end(), 0.0);
        return false;
    }

    const double scale = 1.0 / sum;
    for (int n = 0; n < kN; ++n)
    {
        double acc = 0.0;
        for (int k = 0; k < count; ++k)
            acc += work[(size_t) k][(size_t) n] * gains[k];
        mix[(size_t) n] = acc * scale;
    }
    return true;
}

bool TonmiraProcessing::irConvolve(TonmiraSession& session)
{
    const bool anySolo = session.isSliderSoloed();
    int slots[kMixerSlots] = {};
    int count = 0;
    for (int slot = 0; slot < kMixerSlots; ++slot)
    {
        if (session.getSliderValueDecimal(slot, anySolo) < 0.0)
            continue;
        auto& w = work[(size_t) count];
        if (!session.copyIrBuff(slot, eIrBuffProcessed, w.data(), kN))
            continue;
        const int samples = (int) session.getNumSamples(slot);
        if (samples < 8192)
            windowIrData(w.data(), samples);
        slots[count++] = slot;
    }

    if (count == 0)
    {
        std::fill(mix.begin(), mix.end(), 0.0);
        return false;
    }

    if (count > 1)
        seriesConvolve(slots, count);
    std::copy(work[0].begin(), work[0].end(), mix.begin());
    ir_normalize(mix.data(), kN);
    return true;
}

// The series mix works on 32768-point spectra of real signals of 16384 samples, which is
// enough for one linear convolution of two of them. A spectrum is kept as its even bins
// followed by its odd bins (4 x 16384 doubles: even re, even im, odd re, odd im): for a
// signal that is zero from 16384 on, the even bins are the 16384-point transform of the
// signal and the odd bins the 16384-point transform of the signal times e^(i pi n / 16384),
// so no 32768-point transform is ever needed. Two real signals share each transform as its
// real and imaginary parts.

// Spectra of a and b (b may be null: zeros) into toA and toB.
void TonmiraProcessing::forwardPair(const double* a, const double* b, double* toA, double* toB)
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

void TonmiraProcessing::separatePacked(const double* __restrict zRe, const double* __restrict zIm, int odd,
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
void TonmiraProcessing::inversePair(const double* p1, const double* q1, const double* p2, const double* q2,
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
void TonmiraProcessing::forwardProduct(const double* a, const double* b, double* product)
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
void TonmiraProcessing::productFromPacked(const double* __restrict zRe, const double* __restrict zIm, int odd,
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

// Convolves the work buffers 0..count-1 (from the given mixer slots) into work buffer 0,
// keeping the first 16384 samples. Later samples of a convolution never feed its earlier
// ones, so cutting each partial product to 16384 samples gives exactly the first 16384
// samples of the whole chain; the partial products pair up as a tree. Each slot's spectrum
// is kept until its IR changes, so a mixer change transforms no slot again.
void TonmiraProcessing::seriesConvolve(const int* slots, int slotsCount)
{
    int count = slotsCount;
    const size_t spectrumDoubles = 4 * (size_t) kN;
    auto slotSpectrum = [&](int slot) { return slotSpectra.data() + (size_t) slot * spectrumDoubles; };
    auto slotInput = [&](int slot) { return slotSpectrumInput.data() + (size_t) slot * (size_t) kN; };

    // Spectra of the slots whose IR changed, two per transform pair.
    int stale[kMixerSlots] = {};
    int staleCount = 0;
    for (int k = 0; k < count; ++k)
    {
        const int slot = slots[k];
        const double* w = work[(size_t) k].data();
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
    const double* times[kMixerSlots] = {};
    const int products = count / 2;
    bool entryTaken[kPairMemoEntries] = {};
    int missed[kMixerSlots / 2] = {}, missedEntry[kMixerSlots / 2] = {};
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
                        two ? spectra + (size_t) (j + 1) * spectrumDoubles : nullptr, nullptr, work[(size_t) j].data(),
                        two ? work[(size_t) j + 1].data() : nullptr);
        }
        for (int j = 0; j < levelProducts; ++j)
            times[j] = work[(size_t) j].data();
        count = levelProducts;
        if (passed != nullptr)
            times[count++] = passed;
    }
    if (times[0] != work[0].data())
        std::copy(times[0], times[0] + kN, work[0].begin());
}

//==============================================================================
void TonmiraProcessing::irProcess(int slot)
{
    const juce::ScopedLock sl(processingLock);
    TonmiraSession* session = services != nullptr ? services->getSession() : nullptr;
    if (session == nullptr || chain.empty())
        return;

    juce::String path;
    session->getPath(slot, path);
    if (path.isEmpty())
        return;

    double* x = chain.data();
    if (!session->copyIrBuff(slot, eIrBuffNormalised, x, kN))
        return;

    if (session->isRefIrEnabled() && applyReferenceIr(x, refRe.data(), refIm.data()))
        ir_normalize(x, kN);

    irApplyProcessingMode(x, session->getIrProcessingMode(slot), session->getDephase(slot));
    if (session->getPhase(slot))
        irInvertPhase(x);
    irApplyLowCut(x, slot);
    irApplyHighCut(x, slot);
    const double delay = session->getDelay(slot);
    if (delay > 0.0)
        irAddDelay(x, delay);

    session->writeIrBuff(slot, eIrBuffProcessed, x, kN);
}

void TonmiraProcessing::irApplyProcessingMode(double* x, IR_PROCESSING_MODE mode, double dephase)
{
    if (mode == eIrModeMinPhase)
        ir_min_phase(x, dephase, kN);
    else if (mode == eIrModeAutoTrim)
        ir_auto_trim(x, kN);
}

void TonmiraProcessing::irInvertPhase(double* x)
{
    for (int i = 0; i < kN; ++i)
        x[i] = -x[i];
}

// Runs one of the engine's cut filters over x from a zero state; at the end of its range
// (exactly 20 Hz or 20000 Hz) the filter passes the IR through.
void TonmiraProcessing::applyCut(TONMIRA_IIRFILTER& filter, double hz, uint32_t type, double* x)
{
    filter.frequency = hz;
    filter.type = type;
    IR_initIIRStereo(&filter);
    std::copy(x, x + kN, chainScratch.begin());
    std::fill(x, x + kN, 0.0);
    IR_iirFilt(&filter, chainScratch.data(), x, kN);
}

void TonmiraProcessing::irApplyLowCut(double* x, int slot)
{
    const double hz = session_GetLowCut(slot);
    applyCut(lowCutFilter, hz, hz == 20.0 ? 0u : (uint32_t) eIIRHighPass, x);
}

void TonmiraProcessing::irApplyHighCut(double* x, int slot)
{
    const double hz = session_GetHighCut(slot);
    applyCut(highCutFilter, hz, hz == 20000.0 ? 0u : (uint32_t) eIIRLowPass, x);
}

void TonmiraProcessing::irAddDelay(double* x, double ms)
{
    const int d = (int) (kSampleRate * (ms * 0.001) + 0.5);
    if (d <= 0)
        return;
    if (d >= kN)
    {
        std::fill(x, x + kN, 0.0);
        return;
    }
    std::copy_backward(x, x + kN - d, x + kN);
    std::fill(x, x + d, 0.0);
}

bool TonmiraProcessing::applyReferenceIr(double* x, const double* rRe, const double* rIm)
{
    std::vector<double> xr(kN), xi(kN);
    if (!fft_double(kN, 0, x, nullptr, xr.data(), xi.data()))
        return false;

    double peak = 0.0;
    for (int k = 0; k < kN; ++k)
        peak = std::max(peak, rRe[k] * rRe[k] + rIm[k] * rIm[k]);
    if (!(peak > 0.0) || !std::isfinite(peak))
        return false;

    // Y = X conj(R) / (|R|^2 + floor): 1 / R wherever the reference is well above the floor.
    const double floor = kReferenceFloor * peak;
    for (int k = 0; k < kN; ++k)
    {
        const double d = rRe[k] * rRe[k] + rIm[k] * rIm[k] + floor;
        const double invRe = rRe[k] / d, invIm = -rIm[k] / d;
        const double yr = invRe * xr[(size_t) k] - invIm * xi[(size_t) k];
        const double yi = invRe * xi[(size_t) k] + invIm * xr[(size_t) k];
        xr[(size_t) k] = yr;
        xi[(size_t) k] = yi;
    }

    std::vector<double> yr(kN), yi(kN);
    if (!fft_double(kN, 1, xr.data(), xi.data(), yr.data(), yi.data()) || !allFinite(yr.data(), kN))
        return false;
    std::copy(yr.begin(), yr.end(), x);
    return true;
}

void TonmiraProcessing::removeIR(int slot)
{
    const juce::ScopedLock sl(processingLock);
    if (slot >= 0 && slot < (int) work.size())
        work[(size_t) slot][0] = 0.0;
}

//==============================================================================
void TonmiraProcessing::refIrFFT(double* x, int n)
{
    const juce::ScopedLock sl(processingLock);
    if (refRe.empty())
        return;
    refIrFFT(x, n, refRe.data(), refIm.data());
}

void TonmiraProcessing::refIrFFT(double* x, int n, double* outRe, double* outIm)
{
    ::refIrFFT(x, n, outRe, outIm);
}

void TonmiraProcessing::getReferenceSpectrum(std::vector<double>& re, std::vector<double>& im)
{
    const juce::ScopedLock sl(processingLock);
    re = refRe;
    im = refIm;
}

void TonmiraProcessing::windowIrData(double* x, int n) const
{
    ::windowIrData(x, n);
}

void TonmiraProcessing::windowIrData(const double* src, double* dst, int n) const
{
    ::windowIrData(src, dst, n);
}

//==============================================================================
void TonmiraProcessing::setLiveModeEnabled(bool on)
{
    liveMode.store(on);
    if (liveProcessor != nullptr)
        liveProcessor->setParameter(CabinetAudioProcessor::eParamVolumeLevel, on ? 0.9f : 0.0f);
    // The mix reaches the live filter at once, not at the next edit.
    if (on)
        requestLiveMix();
}

void TonmiraProcessing::setBypassLiveMode(bool bypass, bool remix)
{
    bypassLiveMode.store(bypass);
    if (remix)
        requestLiveMix();
}

void TonmiraProcessing::setSerialMix(bool series)
{
    if (auto* s = session_GetSession())
    {
        s->setSerialMix(series);
        requestLiveMix();
    }
}

//==============================================================================
void TonmiraProcessing::formatIRDataForPlot(const double* x, juce::MemoryBlock& out)
{
    // The transform's scratch belongs to the engine.
    const juce::ScopedLock sl(processingLock);
    out.setSize(sizeof(double) * (size_t) (kN / 2), true);
    auto* db = static_cast<double*>(out.getData());
    if (x == nullptr || plotRe.empty())
        return;

    // The real input's transform from one of half the size: z[m] = x[2m] + i x[2m + 1],
    // X[k] = (Z[k] + conj Z[-k]) / 2 + e^(2 pi i k / 16384) (Z[k] - conj Z[-k]) / 2i.
    constexpr int h = kN / 2;
    double* zRe = plotRe.data();
    double* zIm = plotIm.data();
    for (int m = 0; m < h; ++m)
    {
        zRe[m] = x[2 * m];
        zIm[m] = x[2 * m + 1];
    }
    double* re = zRe + h;
    double* im = zIm + h;
    fft_double(h, 0, zRe, zIm, re, im);
    for (int k = 0; k < h; ++k)
    {
        const int c = (h - k) & (h - 1);
        const double er = 0.5 * (re[k] + re[c]), ei = 0.5 * (im[k] - im[c]);
        const double orr = 0.5 * (im[k] + im[c]), oi = -0.5 * (re[k] - re[c]);
        const double wr = halfBinRe[(size_t) (2 * k)], wi = halfBinIm[(size_t) (2 * k)];
        const double xr = er + wr * orr - wi * oi;
        const double xi = ei + wr * oi + wi * orr;
        // A silent bin reads as -300 dB rather than minus infinity.
        const double p = std::max(xr * xr + xi * xi, 1e-30);
        db[k] = 10.0 * std::log10(p);
    }
}

void TonmiraProcessing::plotIR(bool valid)
{
    if (liveProcessor == nullptr || !valid)
    {
        broadcastChangeCode(eProcessingNoPlot, false);
        return;
    }

    const juce::ScopedLock sl(processingLock);
    juce::MemoryBlock spectrum;
    formatIRDataForPlot(currentMix.data(), spectrum);
    const auto* db = static_cast<const double*>(spectrum.getData());

    double logResponse[kPlotPoints], timeResponse[kPlotPoints];
    const double binWidth = kSampleRate / kN;
    for (int i = 0; i < kPlotPoints; ++i)
    {
        const double f = 20.0 * std::pow(1000.0, i / (double) (kPlotPoints - 1));
        const double p = f / binWidth;
        const int lo = (int) p;
        const int hi = (int) std::ceil(p);
        logResponse[i] = linearInterpolate(db[lo], db[hi], p - lo);
        timeResponse[i] = currentMix[(size_t) i];
    }
    const bool ok1 = ::normalizeFrequencyGraphData(kPlotPoints, logResponse, plotFrequency, -1.0f, 1.0f);
    const bool ok2 = ::normalizeGraphData(kPlotPoints, timeResponse, plotTime, -1.0f, 1.0f);
    broadcastChangeCode(ok1 && ok2 ? eProcessingPlotReady : eProcessingNoPlot, false);
}

void TonmiraProcessing::getNormalizedLogIRData(juce::MemoryBlock& out)
{
    const juce::ScopedLock sl(processingLock);
    out.replaceAll(plotFrequency, sizeof(plotFrequency));
}

void TonmiraProcessing::getNormalizedIRData(juce::MemoryBlock& out)
{
    const juce::ScopedLock sl(processingLock);
    out.replaceAll(plotTime, sizeof(plotTime));
}

void TonmiraProcessing::getCurrentMix(std::vector<double>& out)
{
    const juce::ScopedLock sl(processingLock);
    out = currentMix;
}

//==============================================================================
void TonmiraProcessing::auditionMix(bool valid)
{
    const juce::ScopedLock sl(processingLock);
    if (liveProcessor == nullptr)
        return;
    if (valid)
    {
        liveProcessor->LoadCabIr(auditionCopy.data(), kN);
        liveProcessor->setParameter(CabinetAudioProcessor::eParamVolumeLevel, 0.9f);
        liveProcessor->setParameter(CabinetAudioProcessor::eParamCabinetEnable, 1.0f);
    }
    else
    {
        liveProcessor->setParameter(CabinetAudioProcessor::eParamCabinetEnable, 0.0f);
    }
}

//==============================================================================
int TonmiraProcessing::outputFormat() const
{
    return preferences != nullptr ? preferences->outputFormat : 0;
}

int TonmiraProcessing::getDumpLengthForModel(uint8_t model)
{
    switch (model)
    {
        case 3: return 10904;
        case 6:
        case 7:
        case 8: return 10905;
        default: return 0;
    }
}

bool TonmiraProcessing::irToSysex(int type, uint32_t* words, uint8_t* out,
                                  const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                  const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo)
{
    return IR_PackUintToSysex(words, type, userCabIndex.load(), version, sysinfo, out);
}

bool TonmiraProcessing::packDump(const double* samples, const juce::String& name, int format, int type,
                                 const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                 const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, std::vector<uint8_t>& dump)
{
    uint32_t words[kExportWords] = {};
    if (!IR_ConvertFloatingPtToUint(samples, name, words))
        return false;
    if (format == eOutputFormatQuelvar)
        IR_Encrypt_Uint_Buffer(words);
    dump.assign(kDumpBytes, 0);
    return irToSysex(type, words, dump.data(), version, sysinfo);
}

bool TonmiraProcessing::createNewIr(int type, const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                    const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, juce::String name)
{
    const int format = outputFormat();

    // The mix is copied out under the processing lock; the rest works on this call's own
    // buffers, so the engine thread may remix meanwhile.
    std::vector<double> samples(kN);
    {
        const juce::ScopedLock sl(processingLock);
        if (!performLiveMix())
            return false;
        std::copy(mix.begin(), mix.end(), samples.begin());
    }

    windowIrData(samples.data(), 8192);
    if (format == eOutputFormatQuelvar)
        calcQuelvarData(samples.data());

    std::vector<uint8_t> dump;
    if (!packDump(samples.data(), name, format, type, version, sysinfo, dump))
        return false;

    const juce::ScopedLock sl(exportLock);
    std::copy(dump.begin(), dump.end(), mixedIrDump.begin());
    return true;
}

bool TonmiraProcessing::packUnprocessedIrToSysex(int slot, juce::String name, int type)
{
    const int format = outputFormat();
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    if (communicator != nullptr)
    {
        communicator->getDeviceInfo(version);
        communicator->getSystemInfo(sysinfo);
    }
    else
    {
        version.model = ZELSysexMsg::g_deviceId.load();
    }

    TonmiraSession* session = session_GetSession();
    std::vector<double> raw(kN, 0.0), samples(kN, 0.0);
    if (session == nullptr || slot < 0 || slot > 8 || !session->copyIrBuff(slot, eIrBuffLoaded, raw.data(), kN))
        return false;

    if (format != eOutputFormatQuelvar)
    {
        std::copy(raw.begin(), raw.begin() + kExportWords, samples.begin());
    }
    else
    {
        windowIrData(raw.data(), samples.data(), 8192);
        ir_normalize(samples.data(), 8192);
        calcQuelvarData(samples.data());
    }

    std::vector<uint8_t> dump;
    if (!packDump(samples.data(), padIrName(name, false), format, type, version, sysinfo, dump))
        return false;

    const juce::ScopedLock sl(exportLock);
    std::copy(dump.begin(), dump.end(), unprocessedIrDump.begin());
    return true;
}

void TonmiraProcessing::transmitSysex(const uint8_t* dump)
{
    if (communicator == nullptr || dump == nullptr)
        return;
    communicator->sendSysexIR(dump, getDumpLengthForModel(ZELSysexMsg::g_deviceId.load()));
}

//==============================================================================
void TonmiraProcessing::directConvolve(const double* in, int n, double* out)
{
    const double* k = kaiser_window();
    const int outputs = n + KAISER_WINDOW_TAPS - 1;
    for (int i = 0; i < outputs; ++i)
    {
        double acc = 0.0;
        const int first = std::max(0, i - (KAISER_WINDOW_TAPS - 1));
        for (int j = first; j <= i; ++j)
            acc += in[j] * k[i - j];
        out[i] = acc;
    }
}

bool TonmiraProcessing::calcQuelvarData(double* x)
{
    if (x == nullptr)
        return false;
    const double* k = kaiser_window();

    // The residual after the faded head: 0 before 960, fading in to 1024, then the IR.
    std::vector<double> residual((size_t) kN + KAISER_WINDOW_TAPS, 0.0);
    const double* w = IR_getFadeWindow();
    for (int i = 0; i < IR_FADE_LENGTH; ++i)
    {
        const int n = kQuelvarHead - IR_FADE_LENGTH + i;
        residual[(size_t) n] = x[n] - x[n] * w[i];
    }
    std::copy(x + kQuelvarHead, x + kN, residual.begin() + kQuelvarHead);

    // Only the kept outputs of the low-passed residual: centred sample 8j, j = 8..1023,
    // that is convolution output 8j + 512.
    double kept[kQuelvarKept];
    for (int i = 0; i < kQuelvarKept; ++i)
    {
        const int c = kQuelvarDecimation * (i + kQuelvarDecimation) + (KAISER_WINDOW_TAPS - 1) / 2;
        const int first = std::max(0, c - (KAISER_WINDOW_TAPS - 1));
        const int last = std::min(c, kN - 1);
        double acc = 0.0;
        for (int m = first; m <= last; ++m)
            acc += residual[(size_t) m] * k[c - m];
        kept[i] = acc;
    }

    std::fill(x + kQuelvarHead, x + kN, 0.0);
    std::copy(kept, kept + kQuelvarKept, x + kQuelvarHead);
    return true;
}

//==============================================================================
TonmiraSession* TonmiraProcessing::session_GetSession()
{
    return services != nullptr ? services->getSession() : nullptr;
}

void TonmiraProcessing::session_GetPath(int slot, juce::String& out)
{
    out.clear();
    if (auto* s = session_GetSession())
        s->getPath(slot, out);
}

void TonmiraProcessing::session_ClearIr(int slot)
{
    if (auto* s = session_GetSession())
        s->clearSessionIr(slot);
}

void TonmiraProcessing::session_SetLevel(int slot, double dB)
{
    if (auto* s = session_GetSession())
        s->setLevel(slot, dB);
}

void TonmiraProcessing::session_SetLowCut(int slot, double hz)
{
    if (auto* s = session_GetSession())
        s->setLowCut(slot, hz);
}

double TonmiraProcessing::session_GetLowCut(int slot)
{
    auto* s = session_GetSession();
    return s != nullptr ? s->getLowCut(slot) : 0.0;
}

void TonmiraProcessing::session_SetHighCut(int slot, double hz)
{
    if (auto* s = session_GetSession())
        s->setHighCut(slot, hz);
}

double TonmiraProcessing::session_GetHighCut(int slot)
{
    auto* s = session_GetSession();
    return s != nullptr ? s->getHighCut(slot) : 0.0;
}

void TonmiraProcessing::session_SetMute(int slot, bool mute)
{
    if (auto* s = session_GetSession())
        s->setMute(slot, mute);
}

void TonmiraProcessing::session_SetSolo(int slot, bool solo)
{
    if (auto* s = session_GetSession())
        s->setSolo(slot, solo);
}

void TonmiraProcessing::session_SetDelay(int slot, double ms)
{
    if (auto* s = session_GetSession())
        s->setDelay(slot, ms);
}

double TonmiraProcessing::session_GetDelay(int slot)
{
    auto* s = session_GetSession();
    return s != nullptr ? s->getDelay(slot) : 0.0;
}

void TonmiraProcessing::session_SetDephase(int slot, double dephase)
{
    if (auto* s = session_GetSession())
        s->setDephase(slot, dephase);
}

double TonmiraProcessing::session_GetDephase(int slot)
{
    auto* s = session_GetSession();
    return s != nullptr ? s->getDephase(slot) : 0.0;
}

void TonmiraProcessing::session_SetPhase(int slot, bool invert)
{
    if (auto* s = session_GetSession())
        s->setPhase(slot, invert);
}

bool TonmiraProcessing::session_GetPhase(int slot)
{
    auto* s = session_GetSession();
    return s != nullptr && s->getPhase(slot);
}

void TonmiraProcessing::session_SetProcessingMode(int slot, IR_PROCESSING_MODE mode)
{
    if (auto* s = session_GetSession())
        s->setIrProcessingMode(slot, mode);
}

IR_PROCESSING_MODE TonmiraProcessing::session_GetProcessingMode(int slot)
{
    auto* s = session_GetSession();
    return s != nullptr ? s->getIrProcessingMode(slot) : eIrModeNone;
}

bool TonmiraProcessing::session_hasMixerIrs()
{
    auto* s = session_GetSession();
    return s != nullptr && s->hasMixerIrs();
}
