#pragma once

#include "BrowseDialogThread.h"
#include "IRFileParser.h"
#include "TonmiraDeviceListener.h"
#include "TonmiraServices.h"
#include "ZELSysexMsg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <thread>

class ScrollableListCell;
class SkinManager;
class SkinValues;
class TonmiraCommunicator;
class TonmiraPreferences;
class TonmiraProcessing;
class TonmiraServices;
class VantorReadout;
class ZELDrawableButton;
class ZELLabelComponent;
class ZELPaintedButton;
class ZelScrollableListCtrl;

// The IR browser: the panel of the main window's browser view. The user picks a folder, a
// worker searches it and its sub-folders for IR files in the background, and the list shows
// what it found, sorted by name, with a search field above it, as soon as the worker ends (it
// posts its end; the 100 ms timer only shows the file in hand meanwhile). Entries are dragged onto the IR
// slots, or auditioned on one of the device's scratchpads: read, prepared with the default
// processing mode, packed as a device IR dump and sent. Return and a double-click audition
// the selected entry; with Auto-Audition on, so does every move of the selection. When the
// device has read its current preset (whoever asked), the browser opens the EZ setup.
//
// Threading: message thread, but for two helpers. The search worker (BrowseDialogThread) scans
// on its own thread; at its end it sets workerEnded (atomic) and posts an async update, and the
// message thread takes the files once the thread has stopped. A replaced listing is freed on a
// short-lived thread of its own (releaser) that owns it outright; it is joined before the next one
// and at the end. The same thread gives the heap's free pages back to the system when the listing
// rule says so (SLC_TrimOnReplacing), or once the browser has been idle (timer 1, a one-shot).
class BrowseDialog : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ChangeListener,
                     public juce::MultiTimer,
                     private juce::AsyncUpdater,
                     public TonmiraDeviceListener,
                     private TonmiraServiceFields
{
public:
    static constexpr int kScanTimer = 0;
    static constexpr int kScanPollMs = 100;
    // The pages a long listing or its search left free on the heap go back to the system once no
    // folder has been searched for this long (ZELClock): timer 1 fires once, when that time is up.
    static constexpr int kIdleTrimTimer = 1;
    static constexpr int kIdleTrimMs = 10000;
    static constexpr int kListRows = 21;
    static constexpr int kSearchLength = 31;
    static constexpr int kDumpBytes = 10905;

    static constexpr const char* kInstructions = "Drag and drop IRs from this browser to the Mixer Slots";
    static constexpr const char* kAutoAuditionHelp =
        "Enable Auto-Audition to send IRs to one of four Vantor Scratch Pad locations with a single click.\n\n"
        "Note that the Output Format setting does not apply when auditioning IRs from the Browser. IRs are "
        "auditioned 'as-is' with only the Default Processing Mode applied.";
    // Why a file whose samples are all zero is not auditioned.
    static juce::String silentIrText(const juce::String& fileName);

    // What the browser needs of the window that holds it, beside the services.
    class Host : public TonmiraDeviceListeners
    {
    public:
        // Whether EZ setup may open of itself (the user has not asked it not to).
        virtual bool shouldAutoShowEasySetup() const = 0;
        // The current preset's cabs from the device's record, then the EZ-setup dialog over the
        // window.
        virtual void updateSmartCabData() = 0;
        virtual void showEasyCabSetup() = 0;
        // The mixer view (true) or the browser view.
        virtual void toggleMixerBrowser(bool showMixer) = 0;
        // The scratchpad menu at the label; the choice goes to the engine for the requester.
        virtual void showScratchpadMenu(ZELLabelComponent* label, juce::Component* requester) = 0;
    };

    // Without a host (benchmarks and tools): the services alone, the communicator's change
    // messages heard directly; no view switch and no EZ setup.
    explicit BrowseDialog(TonmiraServices* services, Host* host = nullptr);
    ~BrowseDialog() override;

    // Start-up, in this order: the constructor, initializeClassVariables, then initializeSkin
    // once the other panels exist.
    void initializeClassVariables(juce::Image background);
    void initializeSkin();

    // The device link as the main window's tick reports it.
    void setAutoAuditionEnabled(bool linkUp);
    // A transfer (Send IR or Load Preset) runs: the list is disabled and the wait cursor shown.
    void setSendIRState(bool busy);
    // The scratchpad label shows the engine's browser scratchpad.
    void updateScratchpadLocation();
    // The list's selected cells, in list order; each cell's tooltip is its file's path.
    void getSelectedCells(juce::Array<ScrollableListCell*>& cells) const;
    // The paths of the selected entries, in list order: what a drag from the list carries.
    // Read from the list's entries, so that a list of thousands need not make a cell for each.
    juce::StringArray getSelectedPaths() const;

    // Stops a search that runs: the worker finishes the file in hand and ends. Safe to call
    // more than once; the destructor calls it before anything else goes.
    void stopSearch();

    // Searching a folder.
    void browseForDirectory();
    void populateBrowser(const juce::File& folder);
    // The list shows the items whose name contains the text, in any letter case (all for an
    // empty text).
    void displayBrowserData(const juce::String& text);
    void clearSearch();

    // Auditioning.
    void handleListSelection(bool explicitChoice);
    void auditionIR(const juce::String& path);
    // Prepares the record's IR for the device in the audition buffers (source, output, words,
    // dump): fade, unit energy, the processing mode, the format, the name and the scratchpad.
    // False when it cannot be packed, or would carry a sample that is not a number.
    bool prepareAudition(const IR_DATA& record, int mode, int format, int scratchpad,
                         const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                         const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo);
    // Where the fade of a record falls: its length at 48 kHz for a WAV file shorter than an
    // imported IR, else its sample count.
    static int fadeLengthOf(const IR_DATA& record);

    // Reading back, for the central component and for tests.
    ZelScrollableListCtrl* getList() const { return scrollableList.get(); }
    BrowseDialogThread& getSearchWorker() { return searchWorker; }
    bool isSearching() const { return isTimerRunning(kScanTimer); }
    bool isTransferBusy() const { return transferBusy; }
    bool isDeviceLinkUp() const { return deviceLinkUp; }
    int getNumItems() const { return static_cast<int>(files.size()); }
    // Waits until the listing a search replaced has been freed (it is freed away from the message
    // thread): what the browser then holds is what it keeps.
    void finishReleasingListings()
    {
        if (releaser.joinable())
            releaser.join();
    }
    bool isAutoAuditionOn() const;
    juce::Component* getWidget(const juce::String& name) const;
    juce::ProgressBar* getProgressBar() const { return progressBar.get(); }
    const juce::String& getProgressText() const { return progressText; }
    VantorReadout* getSearchField() const { return searchField.get(); }
    const double* getAuditionSource() const { return auditionSource.get(); }
    const double* getAuditionOutput() const { return auditionOutput.get(); }
    const uint32_t* getAuditionWords() const { return auditionWords.get(); }
    const uint8_t* getAuditionDump() const { return auditionDump.get(); }

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void timerCallback(int timerId) override;
    // The communicator's codes, each once, from the central component (or, standing on the
    // services alone, as the communicator broadcasts them).
    void communicatorCode(int code) override;

private:
    // The worker's end, posted from its thread.
    void handleAsyncUpdate() override;
    void createScrollableList(const SkinValues& element);
    void toggleProgressBar(bool show);
    void runThread();
    void takeSearchResults();
    void clearSLCItems();
    // Releases a listing that is no longer shown on a thread of its own (after the last one),
    // then, when asked, gives the heap's free pages back to the system.
    void releaseInBackground(std::vector<SLC_FILE_ITEM>&& listing, bool trimHeap);
    // Timer 1: the heap is trimmed when the browser has been idle for kIdleTrimMs since the last
    // listing was taken, else the timer is set again for the time that is left.
    void trimWhenIdle();
    void handleSearchField();
    void handleListMessage();
    void handleAutoAudition();
    // Code 37: the preset's cabs are known; the EZ setup opens once the scratchpads are too.
    void handlePresetLoaded();
    void showEasySetup();
    void finishAudition(int mode, int format, const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                        const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo);
    // A device that is asked for, connected and verified.
    bool canAudition() const;
    void setProgressText(const juce::String& text);
    void focusList();

    Host* host = nullptr;

    juce::Image background;
    std::unique_ptr<ZELLabelComponent> instructionsLabel, auditionToLabel, scratchpadLabel;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<ZELPaintedButton> browse, cancel, autoAudition;
    std::unique_ptr<ZELDrawableButton> autoAuditionQuestion, scratchpadDropdown, clearSearchButton, closeBrowser;
    std::unique_ptr<VantorReadout> searchField;
    std::unique_ptr<ZelScrollableListCtrl> scrollableList;

    // The files of the last search, sorted by name: each file's name, the path of its folder
    // (shared by the folder's files) and its value.
    std::vector<SLC_FILE_ITEM> files;
    // The measure the worker took the files' name widths with, and the one given to the search
    // under way.
    std::shared_ptr<const ZELAsciiWidths> filesMeasuredWith, searchMeasure;
    // Frees the listing a new search replaced: 100,000 names take a few milliseconds to free,
    // which the new list is not kept waiting for. Joined before the next one and at the end.
    std::thread releaser;
    // A long listing was replaced, or a long folder searched, and the pages left free on the heap
    // are still kept: they go back once the browser has been idle (timer 1), from the time the
    // last listing was taken.
    bool trimOwed = false;
    uint32_t listingTakenMs = 0;
    BrowseDialogThread searchWorker;
    double progress = 1.0;
    juce::String progressText;
    bool searchSeenStopped = false;
    // The worker has ended the search it was started for (set on its thread).
    std::atomic<bool> workerEnded { false };
    bool deviceLinkUp = false;
    bool transferBusy = false;
    bool waitCursorShown = false;
    bool listHadFocus = false;
    // Load Preset ended before the scratchpads were known: the cab names are read first, and
    // the EZ setup opens when that ends.
    bool easySetupAfterCabNames = false;

    // The audition buffers, allocated once and reused by every audition.
    std::unique_ptr<double[]> auditionSource, auditionOutput;
    std::unique_ptr<uint32_t[]> auditionWords;
    std::unique_ptr<uint8_t[]> auditionDump;
    // The file being auditioned while its report is open; its records live with it.
    std::unique_ptr<IRFileParser> auditionParser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseDialog)
};
