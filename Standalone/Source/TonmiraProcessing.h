#pragma once

#include "IRConversions.h"
#include "IRUtilities.h"
#include "IRUtilitiesDsp.h"
#include "TonmiraServices.h"
#include "TonmiraSeriesConvolver.h"
#include "TonmiraSession.h"
#include "ZELSysexMsg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

class CabinetAudioProcessor;

// What the engine reports after a pass.
enum TONMIRA_PROCESSING_CHANGE_CODE : uint32_t
{
    eProcessingPlotReady = 1, // the pass produced a valid mix and both plots scaled
    eProcessingNoPlot = 2,    // no valid mix, no live processor, or a plot failed to scale
};

// The IR engine: runs each slot's processing chain, mixes the eight mixer slots in
// parallel (gain-weighted average) or in series (convolution), plots the mix, packs it
// into device IR dumps and, in Live Mode, hands it to the live-monitoring processor.
//
// Threading: the engine thread (run) sleeps until a mix is requested (requestLiveMix, from any
// thread), then mixes, plots and auditions, and tells the message thread through the change
// broadcaster (an asynchronous change message; the listener reads getChangeCode). The message
// thread calls the rest: slot processing, exports, Live Mode, plot data, the session
// pass-throughs. Workers need no engine: what they share with it (the fades, the IR
// conversions) keeps no state. processingLock guards the mix, its buffers and the slot chain;
// exports copy the mix out under it and work on their own buffers. pendingLock guards the
// request with the pass count, exportLock the packed dumps, liveLock the hand-over to the live
// processor; the flags read on every thread are atomics. Lock order: processing, then live, then the live
// processor's own. The session is read under the session's own lock.
class TonmiraProcessing : public juce::Component,
                          public juce::ChangeListener,
                          public juce::ChangeBroadcaster,
                          public juce::Thread
{
public:
    static constexpr int kIrLength = 16384;
    static constexpr int kMixerSlots = 8;
    static constexpr int kPlotPoints = 400;
    static constexpr int kDumpBytes = 10905;

    TonmiraProcessing();
    ~TonmiraProcessing() override;

    // Wires the engine and, unless told otherwise, starts its thread. processor and
    // services may be null.
    void initializeClassVariables(CabinetAudioProcessor* processor, TonmiraServices* services,
                                  bool startThread = true);
    void startLiveMix();
    // Makes the series convolver's working arrays (about 12 MB, every page touched as they are
    // zeroed) unless they are made already. The engine thread does it as it starts; an engine
    // driven without its thread calls it as part of its own start.
    void prepareSeriesMix();

    // Mix requests and results (any thread).
    void requestLiveMix();
    void updatePendingMixChangeFlag(bool pending);
    bool isMixPending() const noexcept { return pendingMix.load(); }
    // True when no request waits and the last pass that took one has ended (plotted and
    // auditioned).
    bool isIdle() const noexcept { return !pendingMix.load() && passesEnded.load() == passesStarted.load(); }
    uint64_t getPassesEnded() const noexcept { return passesEnded.load(); }
    bool isCurrentIRMixValid() const noexcept { return currentMixValid.load(); }
    TONMIRA_PROCESSING_CHANGE_CODE getChangeCode() const noexcept { return changeCode.load(); }
    void broadcastChangeCode(TONMIRA_PROCESSING_CHANGE_CODE code, bool synchronous);

    // One poll of the engine thread: a pending mix is mixed, plotted and auditioned.
    // Returns whether a pass ran.
    bool processPendingMix();

    // Mixes the session into the mix buffer; true when it produced an IR.
    bool performLiveMix();

    // Slot processing (the caller's thread, under the processing lock).
    void irProcess(int slot);
    void irApplyProcessingMode(double* x, IR_PROCESSING_MODE mode, double dephase);
    void irInvertPhase(double* x);
    void irApplyLowCut(double* x, int slot);
    void irApplyHighCut(double* x, int slot);
    // Both cuts, then the delay in samples (0 to 16383): the 16384 samples of x into the 16384 of
    // out (another array).
    void irApplyCutsAndDelay(const double* x, int slot, int delaySamples, double* out);
    void irAddDelay(double* x, double ms);
    // A delay in ms as a whole number of samples (rounded).
    static int delaySamples(double ms);
    // Scales the first n samples of x to unit energy; false when they are no IR to send: all
    // zero (silence) or not all finite. The mix and the browser's audition go by it.
    static bool normalizeToUsableIr(double* x, int n);
    void removeIR(int slot);

    // Reference spectrum and fade.
    void refIrFFT(double* x, int n);
    void refIrFFT(double* x, int n, double* outRe, double* outIm);
    void windowIrData(double* x, int n) const;
    void windowIrData(const double* src, double* dst, int n) const;
    void getReferenceSpectrum(std::vector<double>& re, std::vector<double>& im);

    // Live Mode (message thread). Off silences the live output; a pass that runs meanwhile
    // does not undo it.
    void setLiveModeEnabled(bool on);
    bool getLiveModeEnabled() const noexcept { return liveMode.load(); }
    // What the export panel and the IR browser tell the user when Live Mode stands in the way
    // of a transfer the user starts.
    static constexpr const char* kLiveModeRefusal =
        "Please disable Live Mode before sending a mix to the connected device or enabling Auto Audition.";
    void setBypassLiveMode(bool bypass, bool remix);
    bool getBypassLiveMode() const noexcept { return bypassLiveMode.load(); }

    // Series or parallel mixing, stored in the session; requests a mix.
    void setSerialMix(bool series);

    // Plot.
    void plotIR(bool valid);
    void formatIRDataForPlot(const double* x, juce::MemoryBlock& out);
    void getNormalizedLogIRData(juce::MemoryBlock& out);
    void getNormalizedIRData(juce::MemoryBlock& out);

    // Audition: nothing unless Live Mode is on.
    void auditionMix(bool valid);

    // Export (message thread): the mix through IRConversions::exportIr, the slot as loaded through
    // IRConversions::packDump. type is an IR_EXPORT_TYPE: 1 to 4 scratchpad 1 to 4, 5 the user cab
    // slot (setUserCabIndex), other values no slot.
    bool createNewIr(int type, const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                     const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, juce::String name);
    bool packUnprocessedIrToSysex(int slot, juce::String name, int type);
    // Copies of the last packed dumps (10905 bytes; a model-3 dump uses the first 10904),
    // taken under the export lock.
    std::vector<uint8_t> getMixedIrSysex() const;
    std::vector<uint8_t> getUnprocessedIrSysex() const;
    // The mix that the last successful createNewIr packed, faded out at 8192 samples (16384
    // samples; empty before any): what an .ir file of that mix holds.
    std::vector<double> getMixedIrSamples() const;
    // Hands the dump to the communicator's Send IR operation (its length by the connected model).
    // What became of a dump handed to the device; the caller tells the user.
    enum class TRANSMIT
    {
        Started, // the communicator took it; Send IR's end code then tells how the transfer went
        NoDump,  // no communicator or no dump: nothing went
        Refused, // another transfer is under way: this one never started
    };
    TRANSMIT transmitSysex(const uint8_t* dump);
    // The dump length for the connected model: 10904 for model 3, 10905 for 6, 7 and 8, else 0.
    static int getDumpLengthForModel(uint8_t model);

    // Device IR words and the IR file writers and checks (TonmiraIrFiles). The writers
    // replace their target in one step; renameIr and renameQuelvarIr rebuild an .ir file
    // from the slot's samples as loaded, and refuse a slot that does not hold that file.
    bool irToUint(double* samples, juce::String name, uint32_t* words);
    bool minPhaseToUint(double* samples, uint32_t* words);
    bool writeIRToDisk(juce::String path, uint8_t* dump, uint8_t model);
    bool writeMinPhaseDataToDisk(juce::String path, uint32_t* words, unsigned long count);
    bool createEncryptedIRFile(juce::String path, juce::String name, double* samples, bool flag);
    bool renameIr(int slot, juce::String name, juce::File& file);
    bool renameSysexIr(juce::String name, juce::File file);
    bool renameQuelvarIr(int slot, juce::String name, juce::File file);
    uint32_t verifySysexFile(juce::MemoryBlock& file);
    bool verifyIrFile(uint32_t* words);

    void setScratchPadIndexSaveExport(int t) noexcept { scratchPadSaveExport.store(t); }
    int getScratchPadIndexSaveExport() const noexcept { return scratchPadSaveExport.load(); }
    void setScratchPadIndexBrowser(int t) noexcept { scratchPadBrowser.store(t); }
    int getScratchPadIndexBrowser() const noexcept { return scratchPadBrowser.load(); }
    void setUserCabIndex(unsigned short index) noexcept { userCabIndex.store(index); }
    unsigned short getUserCabIndex() const noexcept { return userCabIndex.load(); }

    // Session pass-throughs; without a session a setter does nothing and a getter returns
    // the default.
    TonmiraSession* session_GetSession();
    void session_GetPath(int slot, juce::String& out);
    void session_ClearIr(int slot);
    void session_SetLevel(int slot, double dB);
    double session_GetLevel(int slot);
    void session_SetLowCut(int slot, double hz);
    double session_GetLowCut(int slot);
    void session_SetHighCut(int slot, double hz);
    double session_GetHighCut(int slot);
    void session_SetMute(int slot, bool mute);
    void session_SetSolo(int slot, bool solo);
    void session_SetDelay(int slot, double ms);
    double session_GetDelay(int slot);
    void session_SetDephase(int slot, double dephase);
    double session_GetDephase(int slot);
    void session_SetPhase(int slot, bool invert);
    bool session_GetPhase(int slot);
    void session_SetProcessingMode(int slot, IR_PROCESSING_MODE mode);
    IR_PROCESSING_MODE session_GetProcessingMode(int slot);
    bool session_hasMixerIrs();
    // Series mixing (else parallel), as the session holds it.
    bool session_IsSerialMix();

    // A copy of the last valid mix (the source of the plot), for readers on any thread.
    void getCurrentMix(std::vector<double>& out);

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void run() override;

private:
    bool irMix(TonmiraSession& session);
    bool irConvolve(TonmiraSession& session);
    // The series convolver, made here if the engine thread has not made it (under the
    // processing lock).
    TonmiraSeriesConvolver& convolver();
    int outputFormat() const;
    // Set up the slot's cut filter (under the processing lock); false when it passes the IR
    // through.
    bool designLowCut(int slot);
    bool designHighCut(int slot);

    CabinetAudioProcessor* liveProcessor = nullptr;
    TonmiraServices* services = nullptr;
    TonmiraCommunicator* communicator = nullptr;
    TonmiraPreferences* preferences = nullptr;

    std::atomic<bool> bypassLiveMode { false };
    std::atomic<bool> currentMixValid { false };
    std::atomic<bool> liveMode { false };
    std::atomic<bool> pendingMix { false };
    std::atomic<uint64_t> passesStarted { 0 }, passesEnded { 0 };

    // Guarded by the processing lock.
    std::vector<std::vector<double>> work;
    std::vector<double> mix, currentMix, refRe, refIm, chain;
    double gains[kMixerSlots] = {};
    std::unique_ptr<TonmiraSeriesConvolver> seriesConvolver;
    std::vector<double> plotRe, plotIm, plotScratch;
    float plotFrequency[kPlotPoints] = {};
    float plotTime[kPlotPoints] = {};
    TONMIRA_IIRFILTER lowCutFilter, highCutFilter;

    // Guarded by the export lock.
    std::vector<uint8_t> mixedIrDump, unprocessedIrDump;
    std::vector<double> mixedIrSamples;

    std::atomic<unsigned short> userCabIndex { 0 };
    std::atomic<int> scratchPadSaveExport { 1 };
    std::atomic<int> scratchPadBrowser { 1 };

    // Lock order: processing, then live, then the live processor's own.
    juce::CriticalSection pendingLock, processingLock, changeCodeLock, liveLock;
    mutable juce::CriticalSection exportLock;
    std::atomic<TONMIRA_PROCESSING_CHANGE_CODE> changeCode { eProcessingNoPlot };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraProcessing)
};
