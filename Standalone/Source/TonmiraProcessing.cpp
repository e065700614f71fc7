#include "TonmiraProcessing.h"

#include "AudioProcessors/CabinetAudioProcessor.h"
#include "FFT/fft_double.h"
#include "FFT/fft_real.h"
#include "FFT/fft_real_bins.h"
#include "IRUtilitiesDsp.h"
#include "TonmiraCommunicator.h"
#include "TonmiraPreferences.h"
#include "ZELAlerts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int kN = TonmiraProcessing::kIrLength;
constexpr double kSampleRate = 48000.0;

bool allFinite(const double* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            return false;
    return true;
}

bool isSilent(const double* x, int n)
{
    for (int i = 0; i < n; ++i)
        if (x[i] != 0.0)
            return false;
    return true;
}


// Where the plot's points, log-spaced from 20 Hz to 20 kHz, fall between the bins of the mix's
// transform: between bins lo and hi (the same bin when a point falls on one), at t from lo.
struct PLOT_GRID
{
    int lo[TonmiraProcessing::kPlotPoints], hi[TonmiraProcessing::kPlotPoints];
    double t[TonmiraProcessing::kPlotPoints];

    PLOT_GRID()
    {
        const double binWidth = kSampleRate / kN;
        for (int i = 0; i < TonmiraProcessing::kPlotPoints; ++i)
        {
            const double f = 20.0 * std::pow(1000.0, i / (double) (TonmiraProcessing::kPlotPoints - 1));
            const double p = f / binWidth;
            lo[i] = (int) p;
            hi[i] = (int) std::ceil(p);
            t[i] = p - lo[i];
        }
    }
};

const PLOT_GRID& plotGrid()
{
    static const PLOT_GRID grid;
    return grid;
}

// The power of bin k (0 <= k < 8192) of the 16384-point transform of a real signal, from the
// 8192-point transform (re, im) of the signal packed two samples at a time: bins k and
// 8192 - k follow from Z[k] and Z[8192 - k] (fft_real_bins.h).
double packedBinPower(const double* re, const double* im, int k)
{
    constexpr int m = kN / 2;
    const FFT_REAL_TWIDDLES& w = fft_real_twiddles();
    const int j = k <= m / 2 ? k : m - k;
    const int mirror = j == 0 ? 0 : m - j; // Z[8192] is Z[0]
    const auto x = fftreal::separateBins<false, double>(re[j], im[j], re[mirror], im[mirror], w.c[j], w.s[j]);
    return j == k ? x.lr * x.lr + x.li * x.li : x.hr * x.hr + x.hi * x.hi;
}
} // namespace

// Every sample finite and not all zero: a finite, positive energy answers both (a sample that is
// not finite leaves the energy infinite or not a number, and scaled by 1 / sqrt(energy) no sample
// that was not zero becomes zero), so only a signal whose every square is zero is looked at sample
// by sample. One too loud to square is refused: it was scaled to silence.
bool TonmiraProcessing::normalizeToUsableIr(double* x, int n)
{
    const double energy = ir_normalize(x, n);
    return energy == 0.0 ? !isSilent(x, n) : std::isfinite(energy);
}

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
    if (liveProcessor != nullptr)
        liveProcessor->setOutputMuted(true); // Live Mode starts off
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
        for (auto* v : { &mix, &currentMix, &refRe, &refIm, &chain, &plotScratch })
            v->assign(kN, 0.0);
        // Bins 0 to 8192 of the plot's real-input transform.
        plotRe.assign(kN / 2 + 1, 0.0);
        plotIm.assign(kN / 2 + 1, 0.0);
        // The series convolver's arrays (about 12 MB, each page touched as they are zeroed) are
        // made by the engine thread as it starts, beside the rest of the start-up
        // (prepareSeriesMix); without the thread, by the first series mix unless the caller
        // prepares them.
        if (seriesConvolver != nullptr)
            seriesConvolver->reset();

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
    // The thread sleeps until asked: the request starts a pass at once.
    notify();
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

void TonmiraProcessing::prepareSeriesMix()
{
    {
        const juce::ScopedLock sl(processingLock);
        if (seriesConvolver != nullptr)
            return;
    }
    // Made without the lock, which the message thread may want meanwhile.
    auto made = std::make_unique<TonmiraSeriesConvolver>();
    const juce::ScopedLock sl(processingLock);
    if (seriesConvolver == nullptr)
        seriesConvolver = std::move(made);
}

void TonmiraProcessing::run()
{
    juce::FloatVectorOperations::disableDenormalisedNumberSupport(true);
    prepareSeriesMix();
    while (!threadShouldExit())
    {
        // A request made while a pass runs has notified the thread: the wait then returns at
        // once and the next pass takes it.
        processPendingMix();
        wait(-1);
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
        passesStarted.fetch_add(1);
        pendingMix.store(false);
    }

    const bool valid = performLiveMix();
    plotIR(valid);
    // The audition itself looks at the Live Mode flag, under the lock the switch takes.
    auditionMix(bypassLiveMode.load() ? false : valid);
    passesEnded.fetch_add(1);
    return true;
}

//==============================================================================
bool TonmiraProcessing::performLiveMix()
{
    const juce::ScopedLock sl(processingLock);
    if (work.empty())
        return false;

    TonmiraSession* session = services != nullptr ? services->getSession() : nullptr;
    // Nothing that is not a number reaches the plot, the device or the live filter; and
    // silence (a series mix with a silent slot, slots that cancel out) is no IR to send. The
    // series mix checks this as it scales the mix.
    bool ok = false;
    if (session == nullptr)
        std::fill(mix.begin(), mix.end(), 0.0);
    else if (session->isSerialMix())
        ok = irConvolve(*session);
    else
        ok = irMix(*session) && allFinite(mix.data(), kN) && !isSilent(mix.data(), kN);

    // A good mix becomes the current one, and the current one's array takes the next mix.
    if (ok)
        std::swap(mix, currentMix);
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

TonmiraSeriesConvolver& TonmiraProcessing::convolver()
{
    if (seriesConvolver == nullptr)
        seriesConvolver = std::make_unique<TonmiraSeriesConvolver>();
    return *seriesConvolver;
}

bool TonmiraProcessing::irConvolve(TonmiraSession& session)
{
    auto& series = convolver();
    const bool anySolo = session.isSliderSoloed();
    int slots[kMixerSlots] = {};
    int count = 0;
    for (int slot = 0; slot < kMixerSlots; ++slot)
    {
        if (session.getSliderValueDecimal(slot, anySolo) < 0.0)
            continue;
        // Straight into the convolver's own input arrays, which it keeps without a copy.
        double* w = series.stagingInput(count);
        if (!session.copyIrBuff(slot, eIrBuffProcessed, w, kN))
            continue;
        const int samples = (int) session.getNumSamples(slot);
        if (samples < 8192)
            windowIrData(w, samples);
        slots[count++] = slot;
    }

    if (count == 0)
    {
        std::fill(mix.begin(), mix.end(), 0.0);
        return false;
    }

    const double* inputs[kMixerSlots] = {};
    for (int k = 0; k < count; ++k)
        inputs[k] = series.stagingInput(k);
    series.convolve(inputs, slots, count, mix.data());
    return normalizeToUsableIr(mix.data(), kN);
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
    const bool reference = session->isRefIrEnabled();
    const IR_PROCESSING_MODE mode = session->getIrProcessingMode(slot);
    const double dephase = session->getDephase(slot);
    if (!reference && mode == eIrModeMinPhase)
    {
        // Minimum phase reads the slot's IR where the session keeps it, under its lock.
        const juce::ScopedLock sessionLock(session->getLock());
        const double* in = session->getIrBuff(slot, eIrBuffNormalised);
        if (in == nullptr || !ir_min_phase_into(in, x, dephase, kN))
            return;
    }
    else
    {
        if (!session->copyIrBuff(slot, eIrBuffNormalised, x, kN))
            return;
        if (reference)
            IRConversions::correctByReference(x, refRe.data(), refIm.data());
        irApplyProcessingMode(x, mode, dephase);
    }
    if (session->getPhase(slot))
        irInvertPhase(x);

    // The cuts write their output straight to its delayed place in the session.
    const double delay = session->getDelay(slot);
    const int d = delay > 0.0 ? delaySamples(delay) : 0;
    const juce::ScopedLock sessionLock(session->getLock());
    double* out = session->getIrBuff(slot, eIrBuffProcessed);
    if (out == nullptr)
        return;
    if (d >= kN)
        std::fill(out, out + kN, 0.0);
    else
        irApplyCutsAndDelay(x, slot, d, out);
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

namespace
{
// Designs one of the engine's cut filters for hz; at the end of its range (exactly passHz, 20 Hz
// or 20000 Hz) the filter passes the IR through, and this returns false.
bool designCut(TONMIRA_IIRFILTER& filter, double hz, double passHz, uint32_t type)
{
    filter.frequency = hz;
    filter.type = hz == passHz ? 0u : type;
    IR_initIIRStereo(&filter);
    return filter.type != 0;
}
} // namespace

// The cut filters' records are the engine's: they change under the processing lock only.
bool TonmiraProcessing::designLowCut(int slot)
{
    return designCut(lowCutFilter, session_GetLowCut(slot), 20.0, (uint32_t) eIIRHighPass);
}

bool TonmiraProcessing::designHighCut(int slot)
{
    return designCut(highCutFilter, session_GetHighCut(slot), 20000.0, (uint32_t) eIIRLowPass);
}

// Each runs its filter over x from a zero state.
void TonmiraProcessing::irApplyLowCut(double* x, int slot)
{
    const juce::ScopedLock sl(processingLock);
    if (designLowCut(slot))
        IR_iirFilt(&lowCutFilter, x, x, kN);
}

void TonmiraProcessing::irApplyHighCut(double* x, int slot)
{
    const juce::ScopedLock sl(processingLock);
    if (designHighCut(slot))
        IR_iirFilt(&highCutFilter, x, x, kN);
}

// Both cuts in one pass over the IR, the low cut first (the same as irApplyLowCut followed
// by irApplyHighCut, to rounding), writing to out + delay the outputs that stay inside the 16384
// samples: a zero-state filter's output delayed is its output for the delayed input.
void TonmiraProcessing::irApplyCutsAndDelay(const double* x, int slot, int d, double* out)
{
    const juce::ScopedLock sl(processingLock);
    const bool low = designLowCut(slot), high = designHighCut(slot);
    std::fill(out, out + d, 0.0);
    const int n = kN - d;
    if (low && high)
        IR_iirFiltCascade(&lowCutFilter, &highCutFilter, x, out + d, n);
    else if (low)
        IR_iirFilt(&lowCutFilter, x, out + d, n);
    else if (high)
        IR_iirFilt(&highCutFilter, x, out + d, n);
    else
        std::copy(x, x + n, out + d);
}

int TonmiraProcessing::delaySamples(double ms)
{
    return (int) (kSampleRate * (ms * 0.001) + 0.5);
}

void TonmiraProcessing::irAddDelay(double* x, double ms)
{
    const int d = delaySamples(ms);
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
// Off means silent: the processor's own mute, whatever the cab stage was left at. The flag
// and the processor change under the live lock, inside which an audition checks the flag, so
// a pass already under way cannot undo a switch-off.
void TonmiraProcessing::setLiveModeEnabled(bool on)
{
    {
        const juce::ScopedLock sl(liveLock);
        liveMode.store(on);
        if (liveProcessor != nullptr)
        {
            liveProcessor->setParameter(CabinetAudioProcessor::eParamVolumeLevel, on ? 0.9f : 0.0f);
            liveProcessor->setOutputMuted(!on);
        }
    }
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
// A bin's power in dB, as the plot shows it; a silent bin reads as -300 dB rather than minus
// infinity.
static double powerDb(double power)
{
    return 10.0 * std::log10(std::max(power, 1e-30));
}

void TonmiraProcessing::formatIRDataForPlot(const double* x, juce::MemoryBlock& out)
{
    // The transform's scratch belongs to the engine.
    const juce::ScopedLock sl(processingLock);
    out.setSize(sizeof(double) * (size_t) (kN / 2), true);
    auto* db = static_cast<double*>(out.getData());
    if (x == nullptr || plotRe.empty())
        return;

    fft_real_forward(kN, x, plotRe.data(), plotIm.data(), plotScratch.data());
    for (int k = 0; k < kN / 2; ++k)
        db[k] = powerDb(plotRe[(size_t) k] * plotRe[(size_t) k] + plotIm[(size_t) k] * plotIm[(size_t) k]);
}

void TonmiraProcessing::plotIR(bool valid)
{
    if (liveProcessor == nullptr || !valid)
    {
        broadcastChangeCode(eProcessingNoPlot, false);
        return;
    }

    const juce::ScopedLock sl(processingLock);
    // The spectrum in dB as formatIRDataForPlot gives it, taken only at the bins the plot's
    // 400 points fall between: the packed half-size transform of the mix, and from it those
    // bins alone. Neighbouring points at the low end share their bins.
    fft_double_interleaved(kN / 2, currentMix.data(), plotRe.data(), plotIm.data());
    int dbBin[2] = { -1, -1 };
    double dbValue[2] = {};
    const auto binDb = [&](int k) {
        for (int c = 0; c < 2; ++c)
            if (dbBin[c] == k)
                return dbValue[c];
        dbBin[0] = dbBin[1];
        dbValue[0] = dbValue[1];
        dbBin[1] = k;
        dbValue[1] = powerDb(packedBinPower(plotRe.data(), plotIm.data(), k));
        return dbValue[1];
    };

    double logResponse[kPlotPoints], timeResponse[kPlotPoints];
    const PLOT_GRID& grid = plotGrid();
    for (int i = 0; i < kPlotPoints; ++i)
    {
        const double lo = binDb(grid.lo[i]);
        logResponse[i] = linearInterpolate(lo, binDb(grid.hi[i]), grid.t[i]);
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
    const juce::ScopedLock live(liveLock);
    if (liveProcessor == nullptr || !liveMode.load())
        return;
    if (valid)
    {
        liveProcessor->LoadCabIr(currentMix.data(), kN);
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
        case ZELSysexMsg::MODEL_VANTOR: return 10904;
        case ZELSysexMsg::MODEL_CORVANE:
        case ZELSysexMsg::MODEL_STELLIX:
        case ZELSysexMsg::MODEL_BREVIK: return 10905;
        default: return 0;
    }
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
        std::copy(currentMix.begin(), currentMix.end(), samples.begin());
    }

    std::vector<uint8_t> dump;
    std::vector<double> faded;
    if (!IRConversions::exportIr(samples.data(), format, type, userCabIndex.load(), version, sysinfo, name, dump,
                                 &faded))
        return false;

    const juce::ScopedLock sl(exportLock);
    std::copy(dump.begin(), dump.end(), mixedIrDump.begin());
    mixedIrSamples = std::move(faded);
    return true;
}

std::vector<double> TonmiraProcessing::getMixedIrSamples() const
{
    const juce::ScopedLock sl(exportLock);
    return mixedIrSamples;
}

bool TonmiraProcessing::packUnprocessedIrToSysex(int slot, juce::String name, int type)
{
    const int format = outputFormat();
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    TonmiraCommunicator::recordsForDevice(communicator, version, sysinfo);

    TonmiraSession* session = session_GetSession();
    std::vector<double> raw(kN, 0.0), samples(kN, 0.0);
    if (session == nullptr || slot < 0 || slot > 8 || !session->copyIrBuff(slot, eIrBuffLoaded, raw.data(), kN))
        return false;

    if (format != eOutputFormatQuelvar)
    {
        // As loaded, but an IR longer than the device keeps ends in a fade, not a click.
        samples = raw;
        IR_FadeForDeviceIr(samples.data(), kN);
    }
    else
    {
        windowIrData(raw.data(), samples.data(), 8192);
        ir_normalize(samples.data(), 8192);
        IRConversions::calcQuelvarData(samples.data());
    }

    std::vector<uint8_t> dump;
    if (!IRConversions::packDump(samples.data(), padIrName(name, false), format, type, userCabIndex.load(), version,
                                 sysinfo, dump))
        return false;

    const juce::ScopedLock sl(exportLock);
    std::copy(dump.begin(), dump.end(), unprocessedIrDump.begin());
    return true;
}

std::vector<uint8_t> TonmiraProcessing::getMixedIrSysex() const
{
    const juce::ScopedLock sl(exportLock);
    return mixedIrDump;
}

std::vector<uint8_t> TonmiraProcessing::getUnprocessedIrSysex() const
{
    const juce::ScopedLock sl(exportLock);
    return unprocessedIrDump;
}

TonmiraProcessing::TRANSMIT TonmiraProcessing::transmitSysex(const uint8_t* dump)
{
    if (communicator == nullptr || dump == nullptr)
        return TRANSMIT::NoDump;
    return communicator->sendSysexIR(dump, getDumpLengthForModel(ZELSysexMsg::ConnectedModel())) ? TRANSMIT::Started
                                                                                                   : TRANSMIT::Refused;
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

double TonmiraProcessing::session_GetLevel(int slot)
{
    auto* s = session_GetSession();
    return s != nullptr ? s->getLevel(slot) : 0.0;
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

bool TonmiraProcessing::session_IsSerialMix()
{
    auto* s = session_GetSession();
    return s != nullptr && s->isSerialMix();
}
