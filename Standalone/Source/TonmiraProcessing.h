#pragma once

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

// Format of every export.
enum TONMIRA_OUTPUT_FORMAT_ID : uint32_t
{
    eOutputFormatStandard = 1, // 2040 float samples, format byte 0x80
    eOutputFormatQuelvar = 2,  // 1024 samples, then 1016 low-passed samples decimated by 8; enciphered, 0xA0
};

// The IR engine: runs each slot's processing chain, mixes the eight mixer slots in
// parallel (gain-weighted average) or in series (convolution), plots the mix, packs it
// into device IR dumps and, in Live Mode, hands it to the live-monitoring processor.
//
// A thread of its own sleeps until a mix is requested, then mixes, plots and auditions. The
// processing lock guards the mix and its buffers; exports copy the mix out under it and work on
// their own buffers.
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
    static constexpr int kExportWords = 2048;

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
    // Divides the IR's spectrum by the reference spectrum, regularised where the reference
    // is weak. False, with x unchanged, when the reference is silent or the result is not
    // finite.
    bool applyReferenceIr(double* x, const double* refRe, const double* refIm);
    // The correction a slot gets while a reference IR is loaded in slot 8 (and the Ref IR Batch
    // tool gives each of its IRs): divided by the reference spectrum, then brought back to unit
    // energy. False, with x unchanged, where applyReferenceIr refuses. Any thread: it uses no
    // state of the engine.
    bool correctByReference(double* x, const double* refRe, const double* refIm);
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

    // Export (message thread, or a worker for the conversion). type is an IR_EXPORT_TYPE:
    // 1 to 4 scratchpad 1 to 4, 5 the user cab slot, other values no slot.
    bool createNewIr(int type, const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                     const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, juce::String name);
    // The export of one IR (16384 samples, not changed): faded out at 8192 samples, converted to
    // the format (1 Standard: the device IR's 2040 samples, ending in a fade when the IR goes on
    // after them; 2 Quelvar), then packed for the version record's model and the destination
    // into dump. faded, when given, receives the IR faded at 8192 samples (what an .ir file of it
    // holds). What the export of the mix does to the mix; any thread.
    bool exportIr(const double* ir, int format, int type, const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                  const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo, const juce::String& name,
                  std::vector<uint8_t>& dump, std::vector<double>* faded = nullptr);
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
    bool irToSysex(int type, uint32_t* words, uint8_t* out,
                   const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo);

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

    // The Quelvar conversion of a 16384-sample buffer in place; safe on any thread.
    bool calcQuelvarData(double* x);
    // out[i] = sum over j <= i of in[j] * K[i - j] for i < n + 1024; in holds n + 1024
    // samples (zero from n), out n + 1024.
    static void directConvolve(const double* in, int n, double* out);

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
    bool packDump(const double* samples, const juce::String& name, int format, int type,
                  const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo,
                  std::vector<uint8_t>& dump);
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
