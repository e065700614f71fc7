#include "TonmiraProcessing.h"

#include "AudioProcessors/CabinetAudioProcessor.h"
#include "FFT/fft_double.h"
#include "IRCipher.h"
#include "IRUtilitiesDsp.h"
#include "TonmiraEngineDsp.h"
#include "TonmiraPreferences.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kN = TonmiraProcessing::kIrLength;
constexpr int kSeriesLength = 2 * kN; // a linear convolution of two 16384-sample IRs fits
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
    stopThread(100);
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
        for (auto* v : { &seriesRe, &seriesIm, &seriesRe2, &seriesIm2 })
            v->assign(kSeriesLength, 0.0);
        for (auto* v : { &seriesEvenRe, &seriesEvenIm, &seriesOddRe, &seriesOddIm })
            v->assign(kN, 0.0);

        // Twiddles of the 32768-point step, in the sign of the 16384-point transform's
        // forward direction (read from the transform itself).
        std::vector<double> probeRe(kN, 0.0), outRe(kN), outIm(kN);
        probeRe[1] = 1.0;
        fft_double(kN, 0, probeRe.data(), nullptr, outRe.data(), outIm.data());
        const double sign = outIm[1] < 0.0 ? -1.0 : 1.0;
        twiddleRe.resize(kN);
        twiddleIm.resize(kN);
        for (int k = 0; k < kN; ++k)
        {
            twiddleRe[(size_t) k] = std::cos(2.0 * kPi * k / kSeriesLength);
            twiddleIm[(size_t) k] = sign * std::sin(2.0 * kPi * k / kSeriesLength);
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
    bool pending;
    {
        const juce::ScopedLock sl(pendingLock);
        pending = pendingMix.load();
    }
    if (!pending)
        return false;

    const bool valid = performLiveMix();
    plotIR(valid);
    if (liveMode.load())
        auditionMix(bypassLiveMode.load() ? false : valid);

    // Cleared after the pass: requests made meanwhile are absorbed by it.
    updatePendingMixChangeFlag(false);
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
        ++count;
    }

    if (count == 0)
    {
        std::fill(mix.begin(), mix.end(), 0.0);
        return false;
    }

    if (count > 1)
        seriesConvolve(count);
    std::copy(work[0].begin(), work[0].end(), mix.begin());
    ir_normalize(mix.data(), kN);
    return true;
}

// The 32768-point forward transform from two 16384-point ones (one radix-2 step).
void TonmiraProcessing::fft32768(double* re, double* im)
{
    for (int m = 0; m < kN; ++m)
    {
        seriesEvenRe[(size_t) m] = re[2 * m];
        seriesEvenIm[(size_t) m] = im[2 * m];
        seriesOddRe[(size_t) m] = re[2 * m + 1];
        seriesOddIm[(size_t) m] = im[2 * m + 1];
    }
    // Out of place: the halves' transforms land in the two halves of the output.
    fft_double(kN, 0, seriesEvenRe.data(), seriesEvenIm.data(), re, im);
    fft_double(kN, 0, seriesOddRe.data(), seriesOddIm.data(), re + kN, im + kN);
    for (int k = 0; k < kN; ++k)
    {
        const double wr = twiddleRe[(size_t) k], wi = twiddleIm[(size_t) k];
        const double orr = re[k + kN], oi = im[k + kN];
        const double tr = wr * orr - wi * oi;
        const double ti = wr * oi + wi * orr;
        const double er = re[k], ei = im[k];
        re[k] = er + tr;
        im[k] = ei + ti;
        re[k + kN] = er - tr;
        im[k + kN] = ei - ti;
    }
}

// Spectrum of the linear convolution of two real 16384-sample IRs, both transformed at
// once as the real and imaginary parts of one input.
void TonmiraProcessing::pairSpectrumProduct(const double* a, const double* b, double* pRe, double* pIm)
{
    double* zr = seriesRe.data();
    double* zi = seriesIm.data();
    std::copy(a, a + kN, zr);
    std::fill(zr + kN, zr + kSeriesLength, 0.0);
    std::copy(b, b + kN, zi);
    std::fill(zi + kN, zi + kSeriesLength, 0.0);
    fft32768(zr, zi);

    for (int k = 0; k < kSeriesLength; ++k)
    {
        const int c = (kSeriesLength - k) & (kSeriesLength - 1);
        const double cr = zr[c], ci = -zi[c]; // conj(Z[-k])
        const double ar = 0.5 * (zr[k] + cr), ai = 0.5 * (zi[k] + ci);
        const double br = 0.5 * (zi[k] - ci), bi = -0.5 * (zr[k] - cr);
        pRe[k] = ar * br - ai * bi;
        pIm[k] = ar * bi + ai * br;
    }
}

// Convolves work buffers 0..count-1 into work buffer 0, keeping the first 16384 samples.
// Later samples of a convolution never feed its earlier ones, so cutting each partial
// product to 16384 samples gives exactly the first 16384 samples of the whole chain; the
// partial products pair up as a tree, two real results per inverse transform.
void TonmiraProcessing::seriesConvolve(int count)
{
    std::vector<double> aRe(kSeriesLength), aIm(kSeriesLength), bRe(kSeriesLength), bIm(kSeriesLength);
    while (count > 1)
    {
        int out = 0, i = 0;
        while (i + 1 < count)
        {
            const bool two = i + 3 < count;
            pairSpectrumProduct(work[(size_t) i].data(), work[(size_t) i + 1].data(), aRe.data(), aIm.data());
            if (two)
                pairSpectrumProduct(work[(size_t) i + 2].data(), work[(size_t) i + 3].data(), bRe.data(), bIm.data());

            // Inverse of P1 + i P2 by the forward transform of its conjugate.
            double* zr = seriesRe.data();
            double* zi = seriesIm.data();
            for (int k = 0; k < kSeriesLength; ++k)
            {
                zr[k] = aRe[(size_t) k] - (two ? bIm[(size_t) k] : 0.0);
                zi[k] = -(aIm[(size_t) k] + (two ? bRe[(size_t) k] : 0.0));
            }
            fft32768(zr, zi);
            const double scale = 1.0 / kSeriesLength;
            auto& first = work[(size_t) out];
            for (int n = 0; n < kN; ++n)
                first[(size_t) n] = zr[n] * scale;
            if (two)
            {
                auto& second = work[(size_t) out + 1];
                for (int n = 0; n < kN; ++n)
                    second[(size_t) n] = -zi[n] * scale;
            }
            out += two ? 2 : 1;
            i += two ? 4 : 2;
        }
        if (i < count)
        {
            if (out != i)
                work[(size_t) out] = work[(size_t) i];
            ++out;
        }
        count = out;
    }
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
    out.setSize(sizeof(double) * (size_t) (kN / 2), false);
    auto* db = static_cast<double*>(out.getData());
    fft_double(kN, 0, x, nullptr, plotRe.data(), plotIm.data());
    for (int k = 0; k < kN / 2; ++k)
    {
        // A silent bin reads as -300 dB rather than minus infinity.
        const double p = std::max(plotRe[(size_t) k] * plotRe[(size_t) k] + plotIm[(size_t) k] * plotIm[(size_t) k], 1e-30);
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
    mixedIrDump = std::move(dump);
    return true;
}

bool TonmiraProcessing::packUnprocessedIrToSysex(int slot, juce::String name, int type)
{
    const int format = outputFormat();
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    if (communicator != nullptr)
        TonmiraEngineDsp::deviceRecords(communicator, version, sysinfo);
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
    unprocessedIrDump = std::move(dump);
    return true;
}

void TonmiraProcessing::transmitSysex(const uint8_t* dump)
{
    if (communicator == nullptr || dump == nullptr)
        return;
    TonmiraEngineDsp::sendIr(communicator, dump, getDumpLengthForModel(ZELSysexMsg::g_deviceId.load()));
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
