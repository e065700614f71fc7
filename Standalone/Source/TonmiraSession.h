#pragma once

#include "IRFileParser.h"
#include "TonmiraServices.h"

#include <juce_gui_extra/juce_gui_extra.h>

// Slot number: 0 to 7 the mixer slots, 8 the reference IR.
enum IR_INDEX : uint32_t
{
    eIrIndexFirst = 0,
    eIrIndexReference = 8,
    eIrIndexCount = 9,
};

// Which of a slot's sample buffers.
enum IR_BUFF_INDEX : uint32_t
{
    eIrBuffLoaded = 0,     // the samples as loaded
    eIrBuffNormalised = 1, // faded and energy-normalised: the input of the slot's chain
    eIrBuffProcessed = 2,  // the output of the chain, read by the mix
    eIrBuffCount = 3,
};

enum IR_PROCESSING_MODE : uint32_t
{
    eIrModeNone = 1,
    eIrModeMinPhase = 2,
    eIrModeAutoTrim = 3,
};

// One slot of the open session.
struct SESSION_IR
{
    static constexpr int kBufferSize = 16384;

    uint32_t index = 0;
    juce::String path; // empty: the slot is empty
    juce::String name;
    bool highResolution = false;
    bool nameEditable = false;
    double level = 0.0;      // dB
    double delay = 0.0;      // ms
    double lowCut = 20.0;    // Hz; 20 means no low cut
    double highCut = 20000.0; // Hz; 20000 means no high cut
    double dephase = 0.0;
    bool mute = false;
    bool solo = false;
    bool phaseInvert = false;
    uint32_t processingMode = eIrModeNone;
    uint32_t channel = 1;
    bool rawDump = false;
    uint32_t sampleCount = 0;
    double buffers[eIrBuffCount][kBufferSize] = {};
};

// The open document: nine IR slots with their mixer settings, guarded by one re-entrant
// lock, saved to and loaded from ".cls" files. Every change is reported on the command bus.
//
// Threading: the message thread changes it (the panels, the commands, New and Open) and runs the
// slot chain; the engine thread reads it while it mixes. Every accessor takes the lock, and
// copyIrBuff and writeIrBuff move a slot's samples under it, so a reader never sees a slot half
// changed; raw buffer pointers (getIrBuff, getSessionIrs) are only safe while getLock() is held.
// A command it runs from another thread goes to the message thread (the command bus posts it).
class TonmiraSession : public juce::FileBasedDocument
{
public:
    static constexpr int kMaxSlots = eIrIndexCount;
    static constexpr int kDocumentFormatVersion = 1;
    static constexpr juce::int64 kMaxDocumentBytes = 1024 * 1024;
    static constexpr double kMaxDephase = 10.0; // the dephase knob's range is 0 to 10

    // services may be null: no commands run, the default processing mode is 1.
    explicit TonmiraSession(TonmiraServices* services);
    ~TonmiraSession() override;

    void newSession();
    void initSessionIrs();

    // juce::FileBasedDocument
    juce::String getDocumentTitle() override;
    juce::Result loadDocument(const juce::File& file) override;
    juce::Result saveDocument(const juce::File& file) override;
    juce::File getLastDocumentOpened() override;
    void setLastDocumentOpened(const juce::File& file) override;

    // Paths of the slots that could not be refilled by the last loadDocument.
    juce::StringArray getLastLoadFailures() const;

    // A session document on its way in: the parsed root and its element for each slot.
    struct SESSION_DOCUMENT
    {
        std::unique_ptr<juce::XmlElement> root;
        const juce::XmlElement* slots[kMaxSlots] = {};
    };

    // Opening a document in steps, for a caller that finds moved files and asks the user in
    // between: read and check it (the open session does not change), then apply it with each
    // slot's file as the caller found it and its imported record (null for none). A slot whose
    // record is missing or not valid stays empty and is listed in getLastLoadFailures().
    juce::Result readDocument(const juce::File& file, SESSION_DOCUMENT& document);
    // The file path of each slot as the document holds it (9 entries, empty for none).
    static juce::StringArray getDocumentPaths(const SESSION_DOCUMENT& document);
    void applyDocument(const juce::File& file, SESSION_DOCUMENT& document, const juce::StringArray& slotPaths,
                       const juce::Array<IR_DATA*>& recordsBySlot);

    // Slot accessors; an index outside 0 to 8 changes nothing, and every setter marks
    // the session modified. Names are kept as shown: control characters become '_'.
    void getPath(int index, juce::String& out);
    void setName(int index, const juce::String& name);
    void getName(int index, juce::String& out);
    void setLevel(int index, double dB);
    double getLevel(int index);
    void setLowCut(int index, double hz);
    double getLowCut(int index);
    void setHighCut(int index, double hz);
    double getHighCut(int index);
    void setMute(int index, bool mute);
    bool getMute(int index);
    void setSolo(int index, bool solo);
    bool getSolo(int index);
    void setPhase(int index, bool invert);
    bool getPhase(int index);
    void setIrProcessingMode(int index, IR_PROCESSING_MODE mode);
    IR_PROCESSING_MODE getIrProcessingMode(int index);
    void setDelay(int index, double ms);
    double getDelay(int index);
    void setDephase(int index, double dephase);
    double getDephase(int index);
    uint32_t getChannel(int index);
    double* getIrBuff(int index, IR_BUFF_INDEX buffer);
    bool isQuelvar(int index);
    bool isNameEditable(int index);
    bool isRawSyx(int index);
    uint32_t getNumSamples(int index);

    // Copies a slot's buffer out of (or into) the session under the lock, so that a
    // reader on another thread never sees a slot half loaded or cleared. n is clamped to
    // the buffer size; false for an index or buffer out of range or a null pointer.
    bool copyIrBuff(int index, IR_BUFF_INDEX buffer, double* dst, int n);
    bool writeIrBuff(int index, IR_BUFF_INDEX buffer, const double* src, int n);

    bool isSliderSoloed();
    uint32_t getNumLoadedIrs();
    bool hasMixerIrs();
    bool isRefIrEnabled();
    bool isSerialMix();
    void setSerialMix(bool series);
    double getSliderValueDecimal(int slot, bool soloCheck);
    static double convertDecimalValueToPercent(double dB);
    void setDefaultIrProcessingMode();
    void getSessionName(juce::String& out);
    bool hasSessionBeenModified();
    bool hasIRMixBeenModified();
    SESSION_IR* getSessionIrs() { return slots; }
    static int getSessionIrsMaxCount() { return kMaxSlots; }

    // Fills slots firstSlot, firstSlot + 1, ... from the records in order; a null or
    // invalid record leaves its slot unchanged, records past slot 8 are ignored.
    void loadIrs(juce::Array<IR_DATA*> irs, int firstSlot);

    // What loading makes of a slot's samples (16384) with the record's sample count: the
    // chain's input, faded at the IR's end (at most 8192 samples) and brought to unit energy;
    // for the reference slot, faded once more at its end before the engine takes its spectrum.
    // Thread-free: the Ref IR Batch tool prepares its IRs and its reference with them.
    static void prepareChainInput(double* x, uint32_t sampleCount);
    static void prepareReferenceInput(double* x, uint32_t sampleCount);
    void clearSessionIr(int index);

    void handleSessionModification();
    void setSessionModifiedFlag(bool modified);
    void clearSessionModifiedFlag();
    void setIRMixModifiedFlag(bool modified);
    void clearIRMixModifiedFlag();

    juce::CriticalSection& getLock() { return lock; }

private:
    juce::Result parseDocument(const juce::File& file, SESSION_DOCUMENT& document);
    juce::Result checkDocument(const juce::File& file, SESSION_DOCUMENT& document);
    void applySlotSettings(int index, const juce::XmlElement& element, bool holdsFile);

    static bool isValidIndex(int index) { return index >= 0 && index < kMaxSlots; }
    uint32_t defaultProcessingMode() const;
    void resetMixerSettings(SESSION_IR& slot) const;
    void resetSlot(int index);
    void runCommand(int commandId);
    void fillSlot(int index, const IR_DATA& record);

    std::unique_ptr<juce::XmlElement> sessionXml;
    bool seriesMix = false;
    SESSION_IR slots[kMaxSlots];
    juce::File defaultDocumentFile;
    juce::String sessionName { "New Session" };
    bool modified = false;
    bool irMixModified = false;
    juce::CriticalSection lock;
    juce::StringArray lastLoadFailures;

    TonmiraServices* services = nullptr;
    TonmiraPreferences* preferences = nullptr;
    TonmiraCommandBus* commandTarget = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraSession)
};
