#include "BrowseDialog.h"

#include "IRConversions.h"
#include "IRWavLayout.h"
#include "Panels/IRImportNotification.h"
#include "Panels/SaveExportDialog.h"
#include "TonmiraCommunicator.h"
#include "TonmiraLookAndFeel.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "TonmiraServices.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZelScrollableListCtrl.h"
#include "ZELAlerts.h"
#include "ZELClock.h"
#include "ZELFileChoosers.h"
#include "ZELNameUtilities.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kBufferSamples = 16384;

// Whether a scratchpad is a cab number the device has named: EZ setup addresses scratchpads
// by the cab numbers that follow the user cabs, which only a read of the cab names tells.
bool scratchpadsKnown(const TonmiraCommunicator& communicator)
{
    juce::StringArray names;
    juce::Array<ZELSysexMsg::CAB_INDEX> indexes;
    juce::Array<uint8_t> formats;
    communicator.GetScratchPadCabs(names, indexes, formats);
    return names.size() >= 4 && communicator.isUserCabCountKnown();
}
} // namespace

BrowseDialog::BrowseDialog(TonmiraServices* services, Host* owner)
    : TonmiraServiceFields(services), host(owner), searchWorker(services)
{
    searchWorker.setFinishedCallback([this] {
        workerEnded.store(true);
        triggerAsyncUpdate();
    });
}

BrowseDialog::~BrowseDialog()
{
    // The worker may be reading a file for the search: it finishes that file and stops before
    // anything it could reach goes.
    stopSearch();
    stopTimer(kScanTimer);
    stopTimer(kIdleTrimTimer);
    cancelPendingUpdate();
    // A report still open for an audition writes into the records that go with the parser.
    if (auditionParser != nullptr)
        IRImportNotification::closeAll();
    if (host != nullptr)
        host->removeDeviceListener(this);
    else if (communicator != nullptr)
        communicator->removeChangeListener(this);
    if (waitCursorShown)
        juce::MouseCursor::hideWaitCursor();
    clearSLCItems();
    finishReleasingListings();
}

void BrowseDialog::stopSearch() { searchWorker.stopWorker(); }

void BrowseDialog::initializeClassVariables(juce::Image image)
{
    progress = 1.0;
    searchSeenStopped = false;
    deviceLinkUp = false;
    transferBusy = false;
    auditionSource = std::make_unique<double[]>(kBufferSamples);
    auditionOutput = std::make_unique<double[]>(kBufferSamples);
    auditionWords = std::make_unique<uint32_t[]>(kBufferSamples);
    auditionDump = std::make_unique<uint8_t[]>(kDumpBytes);
    std::fill_n(auditionSource.get(), kBufferSamples, 0.0);
    std::fill_n(auditionOutput.get(), kBufferSamples, 0.0);
    std::fill_n(auditionWords.get(), kBufferSamples, 0u);
    std::fill_n(auditionDump.get(), kDumpBytes, (uint8_t) 0);
    setOpaque(false);
    background = image;
    if (host != nullptr)
        host->addDeviceListener(this);
    else if (communicator != nullptr)
        communicator->addChangeListener(this);
}

//==============================================================================
void BrowseDialog::initializeSkin()
{
    const SkinSection section(skin, "BrowserSkin");
    if (!section)
        return;

    // The builders; each widget is shown at once unless said otherwise.
    auto label = [this](std::unique_ptr<ZELLabelComponent>& l, const juce::String& text, bool clickable) {
        return [this, &l, text, clickable](const SkinValues& w) {
            l.reset(CreateLabel(skin, w.element(), w.name()));
            l->setEditable(false, false, false);
            l->setMinimumHorizontalScale(1.0f);
            // The drop-down captions are in their own colour and open their menus.
            if (clickable)
                l->setColour(juce::Label::textColourId, w.colour("fontColor"));
            l->setText(text, juce::dontSendNotification);
            if (clickable)
                l->addMouseListener(this, false);
            addAndMakeVisible(*l);
        };
    };
    auto paintedButton = [this](std::unique_ptr<ZELPaintedButton>& b, bool shown) {
        return [this, &b, shown](const SkinValues& w) {
            b.reset(CreatePaintedButton(skin, w.element(), false));
            b->setName(w.name());
            b->addChangeListener(this);
            if (shown)
                addAndMakeVisible(*b);
            else
                addChildComponent(*b);
        };
    };
    auto imageButton = [this](std::unique_ptr<ZELDrawableButton>& b, bool listened) {
        return [this, &b, listened](const SkinValues& w) {
            b.reset(CreateZelDrawableButton(skin, w.element(), w.name(), nullptr, false));
            if (listened)
                b->addListener(this);
            addAndMakeVisible(*b);
        };
    };

    auto initializeProgressBar = [this](const SkinValues& w) {
        progressBar = std::make_unique<juce::ProgressBar>(progress);
        progressBar->setName(w.name());
        progressBar->setColour(juce::ProgressBar::foregroundColourId, w.colour("foregroundColor"));
        progressBar->setColour(juce::ProgressBar::backgroundColourId, w.colour("backgroundColor"));
        progressBar->setBounds(w.rectangle("bounds"));
        addChildComponent(*progressBar);
        // The search's length is unknown: the full bar draws as busy, with its text and no
        // percentage.
        TonmiraLookAndFeel::setBusyBar(*progressBar, true);
        progressBar->setPercentageDisplay(false);
    };
    auto initializeSearchField = [this](const SkinValues& w) {
        searchField.reset(CreateReadOut(skin, w.element(), w.name(), this));
        if (auto* editor = searchField->getEditor())
            editor->setInputRestrictions(kSearchLength, ZELName_PrintableAsciiCharacters());
        juce::Rectangle<int> textRect;
        searchField->GetTextRect(textRect);
        searchField->SetTextEditorBounds(textRect);
        addAndMakeVisible(*searchField);
    };

    section.read({
        { "instructionsLabel", label(instructionsLabel, kInstructions, false) },
        { "progressBar", initializeProgressBar },
        { "browse", paintedButton(browse, true) },
        { "auditionToLabel", label(auditionToLabel, "Audition to:", true) },
        { "scratchpadDropdown", imageButton(scratchpadDropdown, false) },
        { "scratchpadLabel", label(scratchpadLabel, "Scratch Pad 1", true) },
        { "autoAudition", paintedButton(autoAudition, true) },
        { "cancel", paintedButton(cancel, false) },
        { "autoAuditionQuestion",
          [this, build = imageButton(autoAuditionQuestion, true)](const SkinValues& w) {
              build(w);
              autoAuditionQuestion->setEnabled(true, false);
          } },
        { "clearSearch", imageButton(clearSearchButton, true) },
        { "searchField", initializeSearchField },
        { "closeBrowser", imageButton(closeBrowser, true) },
        { "scrollableList",
          [this](const SkinValues& w) {
              createScrollableList(w);
              scrollableList->setName(w.name());
          } },
    });
    // The widgets carry their skin names, where tests find them.
    for (auto* child : getChildren())
        child->setComponentID(child->getName());
    // No device link until the main window's tick reports one.
    setAutoAuditionEnabled(deviceLinkUp);
}

void BrowseDialog::createScrollableList(const SkinValues& e)
{
    const float numbersSize = e.decimal("numbersFontSize");
    const float namesSize = e.decimal("namesFontSize");
    auto font = [&e](const char* attribute, float size) -> std::optional<juce::Font> {
        if (!e.given(attribute))
            return std::nullopt;
        return e.font(attribute, size, juce::Font::plain);
    };
    const auto numberFont = font("fontNumber", numbersSize);
    const auto nameFont = font("fontPresetName", namesSize);
    const auto boldFont = font("fontBold", namesSize);
    const auto italicFont = font("fontItalic", namesSize);
    const auto italicBoldFont = font("fontItalicBold", namesSize);
    auto pointer = [](const std::optional<juce::Font>& f) { return f ? &*f : nullptr; };

    const int cellHeight = e.integer("cellHeight");
    const int cellWidth = e.integer("cellWidth");
    const int spacer = e.integer("columnWidthSpacer");
    const auto bounds = e.rectangle("viewportRect");
    const auto blue = juce::Colours::blue.getARGB();
    auto colourOr = [&e](const char* attribute, juce::uint32 fallback) {
        return e.colour(attribute, juce::Colour(fallback)).getARGB();
    };
    const auto mouseOver = colourOr("mouseOverColor", blue);
    const auto selection = colourOr("selectionColor", blue);
    const auto overlapping = colourOr("overlappingColor", blue);
    const auto numbers = colourOr("numbersColor", juce::Colours::grey.getARGB());
    const auto icon = e.image("imageLike");

    scrollableList = std::make_unique<ZelScrollableListCtrl>(bounds.getX(), bounds.getY(), bounds.getWidth(),
                                                             bounds.getHeight());
    scrollableList->setName("scrollableList");
    scrollableList->SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedRows, kListRows);
    scrollableList->SetCellSize(cellWidth, cellHeight);
    scrollableList->SetColumnWidthSpacer(spacer);
    scrollableList->SetIcon(icon);
    scrollableList->SetNumberFont(pointer(numberFont), numbersSize, numbers);
    scrollableList->SetNameFont(pointer(nameFont), pointer(boldFont), pointer(italicFont), pointer(italicBoldFont),
                                namesSize, juce::Colours::black.getARGB());
    scrollableList->SetColours(mouseOver, selection, overlapping);
    // Entries go onto the IR slots, which lie in the central component's other view.
    scrollableList->EnableDragAndDrop(true, "Tonmira 3 Browser", false);
    scrollableList->EnableMultipleSelection(true);
    scrollableList->EnableInplaceEditing(false);
    scrollableList->SendCodeSelectionTagged(false);
    scrollableList->addChangeListener(this);
    addAndMakeVisible(*scrollableList);
}

//==============================================================================
void BrowseDialog::setAutoAuditionEnabled(bool up)
{
    // A search keeps Auto-Audition disabled until its results are in.
    if (autoAudition != nullptr)
        autoAudition->setEnabled(up && !isSearching());
    if (auditionToLabel != nullptr)
        auditionToLabel->setEnabled(up);
    if (scratchpadDropdown != nullptr)
        scratchpadDropdown->setEnabled(up, true);
    if (scratchpadLabel != nullptr)
        scratchpadLabel->setEnabled(up);
    deviceLinkUp = up;
}

void BrowseDialog::setSendIRState(bool busy)
{
    // A disabled list gives its keyboard focus away; it gets it back when the transfer ends,
    // so the arrow keys go on auditioning.
    if (busy && !transferBusy && scrollableList != nullptr)
        listHadFocus = scrollableList->hasKeyboardFocus(true);
    const bool wasBusy = transferBusy;
    transferBusy = busy;
    if (scrollableList != nullptr)
        scrollableList->setEnabled(!busy && !isSearching());
    if (wasBusy && !busy && listHadFocus)
    {
        listHadFocus = false;
        focusList();
    }
    if (busy && !waitCursorShown)
        juce::MouseCursor::showWaitCursor();
    else if (!busy && waitCursorShown && !isSearching())
        juce::MouseCursor::hideWaitCursor();
    waitCursorShown = busy || (waitCursorShown && isSearching());
}

void BrowseDialog::updateScratchpadLocation()
{
    if (scratchpadLabel != nullptr)
        scratchpadLabel->setText(
            "Scratch Pad " + juce::String(processing != nullptr ? processing->getScratchPadIndexBrowser() : 0),
            juce::dontSendNotification);
}

void BrowseDialog::getSelectedCells(juce::Array<ScrollableListCell*>& cells) const
{
    cells.clearQuick();
    if (scrollableList != nullptr)
        scrollableList->GetSelectedCells(cells);
}

juce::StringArray BrowseDialog::getSelectedPaths() const
{
    juce::StringArray paths;
    if (scrollableList == nullptr)
        return paths;
    juce::Array<int> selected;
    scrollableList->GetSelectedIndices(selected);
    for (const int index : selected)
        if (const auto path = scrollableList->GetCellTooltip(index); path.isNotEmpty())
            paths.add(path);
    return paths;
}

bool BrowseDialog::isAutoAuditionOn() const
{
    return autoAudition != nullptr && autoAudition->GetToggleState() == ZELPaintedButton::eToggleOn;
}

juce::Component* BrowseDialog::getWidget(const juce::String& name) const
{
    for (auto* c : getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

//==============================================================================
void BrowseDialog::browseForDirectory()
{
    if (host == nullptr || preferences == nullptr)
        return;
    juce::File folder;
    if (!ZELFileChooser_ChooseFolder("Select a folder.", juce::File(preferences->browseDir), folder))
        return;
    preferences->browseDir = folder.getFullPathName();
    populateBrowser(folder);
}

void BrowseDialog::populateBrowser(const juce::File& folder)
{
    // A search still running (a second Browse before the first was collected) ends first.
    stopSearch();
    // The browser is busy again: the pages a replaced listing left free stay for this one.
    stopTimer(kIdleTrimTimer);
    if (!waitCursorShown)
        juce::MouseCursor::showWaitCursor();
    waitCursorShown = true;
    toggleProgressBar(true);
    setProgressText("Processing...");
    // The worker measures the names for the list as it sorts them.
    searchMeasure = scrollableList != nullptr ? scrollableList->GetNameWidths() : nullptr;
    searchWorker.setSearchData(folder, searchMeasure);
    runThread();
    startTimer(kScanTimer, kScanPollMs);
}

void BrowseDialog::runThread()
{
    searchSeenStopped = false;
    if (scrollableList != nullptr)
        scrollableList->setEnabled(false);
    if (browse != nullptr)
        browse->setEnabled(false);
    if (autoAudition != nullptr)
        autoAudition->setEnabled(false);
    workerEnded.store(false);
    searchWorker.startWorker();
}

void BrowseDialog::toggleProgressBar(bool show)
{
    if (instructionsLabel != nullptr)
        instructionsLabel->setVisible(!show);
    if (progressBar != nullptr)
        progressBar->setVisible(show);
    if (cancel != nullptr)
        cancel->setVisible(show);
}

void BrowseDialog::setProgressText(const juce::String& text)
{
    progressText = text;
    if (progressBar != nullptr)
        progressBar->setTextToDisplay(text);
}

void BrowseDialog::timerCallback(int timerId)
{
    if (timerId == kIdleTrimTimer)
    {
        trimWhenIdle();
        return;
    }
    if (timerId != kScanTimer)
        return;
    if (searchWorker.isThreadRunning())
    {
        juce::String name;
        searchWorker.getCurrentFilename(name);
        setProgressText(name);
    }
    else if (!searchSeenStopped)
    {
        searchSeenStopped = true;
        setProgressText("Processing...");
    }
    else
    {
        stopTimer(kScanTimer);
        takeSearchResults();
    }
}

void BrowseDialog::handleAsyncUpdate()
{
    // The worker has ended (or is returning from its last call): the results are taken now
    // rather than at the timer's next ticks. A search started since then is left running.
    if (!isSearching() || !workerEnded.load() || !searchWorker.waitForThreadToExit(1000))
        return;
    stopTimer(kScanTimer);
    takeSearchResults();
}

void BrowseDialog::takeSearchResults()
{
    // The listing shown until now is freed once the new one is shown, away from this thread.
    auto last = std::move(files);
    files.clear();
    filesMeasuredWith.reset();
    clearSearch();
    // The worker's listing, handed over as it stands.
    searchWorker.takeFiles(files);
    filesMeasuredWith = searchMeasure;
    displayBrowserData({});
    // The pages the old listing leaves free go back to the system at once only when the new one
    // is much shorter; else they wait for the browser to be idle, and a listing of the same size
    // takes them again meanwhile.
    const auto trim = SLC_TrimOnReplacing(last.size(), files.size());
    if (trim == SLC_TRIM::whenIdle)
        trimOwed = true;
    else if (trim == SLC_TRIM::now)
        trimOwed = false;
    releaseInBackground(std::move(last), trim == SLC_TRIM::now);
    if (trimOwed)
    {
        listingTakenMs = ZELClock_Get().nowMs();
        startTimer(kIdleTrimTimer, kIdleTrimMs);
    }
    else
    {
        stopTimer(kIdleTrimTimer);
    }
    toggleProgressBar(false);
    if (waitCursorShown && !transferBusy)
    {
        juce::MouseCursor::hideWaitCursor();
        waitCursorShown = false;
    }
    if (scrollableList != nullptr)
        scrollableList->setEnabled(!transferBusy);
    if (browse != nullptr)
        browse->setEnabled(true);
    if (autoAudition != nullptr)
        autoAudition->setEnabled(deviceLinkUp);
}

void BrowseDialog::clearSLCItems()
{
    SLC_ReleaseFiles(files);
    filesMeasuredWith.reset();
}

void BrowseDialog::releaseInBackground(std::vector<SLC_FILE_ITEM>&& listing, bool trimHeap)
{
    if (listing.empty() && !trimHeap)
        return;
    finishReleasingListings();
    // The names are shared with the list's entries only through their reference counts.
    releaser = std::thread([last = std::move(listing), trimHeap]() mutable {
        if (trimHeap)
            SLC_ReleaseFilesToTheSystem(last);
        else
            SLC_ReleaseFiles(last);
    });
}

void BrowseDialog::trimWhenIdle()
{
    stopTimer(kIdleTrimTimer);
    if (!trimOwed)
        return;
    const auto idle = ZELClock_Elapsed(listingTakenMs, ZELClock_Get().nowMs());
    if (idle < static_cast<uint32_t>(kIdleTrimMs))
    {
        startTimer(kIdleTrimTimer, kIdleTrimMs - static_cast<int>(idle));
        return;
    }
    trimOwed = false;
    releaseInBackground({}, true);
}

//==============================================================================
void BrowseDialog::displayBrowserData(const juce::String& text)
{
    if (scrollableList == nullptr)
        return;
    if (text.isEmpty())
    {
        scrollableList->DisplayFiles(files, filesMeasuredWith.get());
        return;
    }
    std::vector<SLC_FILE_ITEM> shown;
    for (const auto& file : files)
        if (file.name.containsIgnoreCase(text))
            shown.push_back(file);
    scrollableList->DisplayFiles(shown, filesMeasuredWith.get());
}

void BrowseDialog::clearSearch()
{
    if (searchField != nullptr)
        searchField->setValue({});
    if (!files.empty())
        displayBrowserData({});
}

void BrowseDialog::handleSearchField()
{
    const auto code = searchField->getChangeCode();
    if (code == eParamTypedValue)
    {
        displayBrowserData(searchField->getValue());
        if (clearSearchButton != nullptr)
            clearSearchButton->setVisible(true);
    }
    else if (code == eParamFocused)
    {
        if (clearSearchButton != nullptr)
            clearSearchButton->setVisible(false);
        return;
    }
    else if (clearSearchButton != nullptr)
    {
        clearSearchButton->setVisible(true);
    }
    focusList();
}

void BrowseDialog::focusList()
{
    if (scrollableList != nullptr && scrollableList->isShowing() && scrollableList->isEnabled())
        scrollableList->grabKeyboardFocus();
}

//==============================================================================
void BrowseDialog::handleListMessage()
{
    const auto code = scrollableList->GetChangeCode();
    if (code == eListChosen)
        handleListSelection(true);
    else if (code == eListSelectionChanged)
        handleListSelection(false);
    focusList();
}

bool BrowseDialog::canAudition() const
{
    return ZELSysexMsg::ConnectedModel() != ZELSysexMsg::MODEL_NONE && deviceLinkUp && communicator != nullptr
           && communicator->isModelSet();
}

void BrowseDialog::handleListSelection(bool explicitChoice)
{
    if (processing == nullptr)
        return;
    // A change of selection auditions only with Auto-Audition on; Return and a double-click
    // always do.
    if (!explicitChoice && !isAutoAuditionOn())
        return;
    if (processing->getLiveModeEnabled())
    {
        // Auto-Audition goes off, so the message is shown once, not at every move.
        if (!explicitChoice && autoAudition != nullptr)
            autoAudition->SetToggleState(ZELPaintedButton::eToggleOff);
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, TonmiraProcessing::kLiveModeRefusal);
        return;
    }
    if (!canAudition() || auditionParser != nullptr)
        return;

    // The first selected entry (the lowest list index) is auditioned.
    auto* first = scrollableList != nullptr ? scrollableList->GetFirstSelectedCell() : nullptr;
    if (first == nullptr)
        return;
    auditionIR(first->getTooltip());
}

void BrowseDialog::auditionIR(const juce::String& path)
{
    if (auditionSource == nullptr || auditionOutput == nullptr || auditionWords == nullptr || auditionDump == nullptr)
        return;

    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo {};
    if (communicator != nullptr)
    {
        communicator->getDeviceInfo(version);
        communicator->getSystemInfo(sysinfo);
    }
    const int mode = preferences != nullptr ? preferences->defaultProcessingMode : (int) eIrModeNone;
    const int format = preferences != nullptr ? preferences->outputFormat : 0;

    auditionParser = std::make_unique<IRFileParser>(juce::StringArray(path));
    auditionParser->parseFiles();
    juce::Array<IR_DATA*> records;
    auditionParser->getIrData(records);

    // The report tells why a file cannot be auditioned and asks for the channel of a stereo
    // file; the audition goes on once it is closed.
    juce::Component::SafePointer<BrowseDialog> self(this);
    IRImportNotification::show(records, eImportNotificationAudition, [self, mode, format, version, sysinfo](bool) {
        if (self != nullptr)
            self->finishAudition(mode, format, version, sysinfo);
    });
}

void BrowseDialog::finishAudition(int mode, int format, const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                  const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo)
{
    const std::unique_ptr<IRFileParser> parser = std::move(auditionParser);
    if (parser == nullptr)
        return;
    juce::Array<IR_DATA*> records;
    parser->getIrData(records);
    if (records.size() != 1 || records.getFirst() == nullptr || !records.getFirst()->valid)
        return;
    // The device may have gone while the report was open.
    if (!canAudition())
        return;

    const auto& record = *records.getFirst();
    const double* samples = record.channel == 2 ? record.right : record.left;
    if (std::all_of(samples, samples + IR_DATA::kBufferSize, [](double x) { return x == 0.0; }))
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error",
                                    silentIrText(juce::File(record.path).getFileName()));
        return;
    }
    const int scratchpad = processing != nullptr ? processing->getScratchPadIndexBrowser() : 1;
    if (!prepareAudition(record, mode, format, scratchpad, version, sysinfo))
    {
        SaveExportDialog::showIrNotPrepared();
        return;
    }
    // Busy from now on, not from the communicator's start code a tick later: a move of the
    // selection meanwhile would ask for a second transfer the communicator refuses.
    if (processing != nullptr && SaveExportDialog::transmitToDevice(*processing, auditionDump.get()))
        setSendIRState(true);
}

juce::String BrowseDialog::silentIrText(const juce::String& fileName)
{
    return "The IR \"" + fileName + "\" is silent: all of its samples are zero, so there is nothing to audition.";
}

int BrowseDialog::fadeLengthOf(const IR_DATA& record)
{
    if (record.fileType != eIrFileWav)
        return (int) record.sampleCount;
    if (record.fileLength >= (uint32_t) IRFileParser::kImportSamples)
        return (int) record.sampleCount;
    // The file's frames at its own rate, as the samples the importer made of them at 48 kHz.
    double rate = IRFileParser::kSampleRate;
    if (auto stream = juce::File(record.path).createInputStream(); stream != nullptr && stream->openedOk())
    {
        const auto layout = IR_ReadWavLayout(*stream, stream->getTotalLength());
        if (layout.kind == IR_WAV_LAYOUT::eWavReadable && layout.sampleRate > 0.0)
            rate = layout.sampleRate;
    }
    const auto length = (int) std::ceil((double) record.fileLength * IRFileParser::kSampleRate / rate);
    return juce::jlimit(0, IRFileParser::kImportSamples, length);
}

bool BrowseDialog::prepareAudition(const IR_DATA& record, int mode, int format, int scratchpad,
                                   const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                   const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo)
{
    double* source = auditionSource.get();
    double* output = auditionOutput.get();
    uint32_t* words = auditionWords.get();
    if (source == nullptr || output == nullptr || words == nullptr || auditionDump == nullptr)
        return false;

    std::copy_n(record.channel == 2 ? record.right : record.left, kBufferSamples, source);
    if (record.fileType == eIrFileWav && processing != nullptr)
        processing->windowIrData(source, fadeLengthOf(record));
    // A silent file is no IR to audition, as a silent mix is none to send.
    if (!TonmiraProcessing::normalizeToUsableIr(source, (int) record.sampleCount))
        return false;
    if (mode == eIrModeMinPhase)
        ir_min_phase(source, 0.0, kBufferSamples);
    else if (mode == eIrModeAutoTrim)
        ir_auto_trim(source, kBufferSamples);

    bool ok = true;
    if (format == eOutputFormatQuelvar)
    {
        ok = processing != nullptr;
        if (ok)
        {
            processing->windowIrData(source, output, IRFileParser::kImportSamples);
            ok = IRConversions::calcQuelvarData(output);
        }
    }
    else
    {
        std::copy_n(source, kBufferSamples, output);
    }
    // A sample that is not a number would reach the device as one.
    for (int i = 0; ok && i < IR_DEVICE_IR_SAMPLES; ++i)
        ok = std::isfinite(output[i]);

    if (ok)
    {
        std::fill_n(words, kBufferSamples, 0u);
        ok = IR_ConvertFloatingPtToUint(output, record.name, words);
    }
    if (ok)
    {
        if (format == eOutputFormatQuelvar)
            IR_Encrypt_Uint_Buffer(words);
        ok = IR_PackUintToSysex(words, scratchpad, 0, version, sysinfo, auditionDump.get());
    }
    return ok;
}

//==============================================================================
void BrowseDialog::handleAutoAudition()
{
    if (autoAudition == nullptr)
        return;
    if (processing != nullptr && processing->getLiveModeEnabled())
    {
        autoAudition->SetToggleState(ZELPaintedButton::eToggleOff);
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, TonmiraProcessing::kLiveModeRefusal);
        return;
    }
    // The preset is read so that the EZ setup can point its cabs at the scratchpads the
    // auditions go to (it opens at the end of the read).
    if (isAutoAuditionOn() && host != nullptr && host->shouldAutoShowEasySetup() && communicator != nullptr)
        communicator->loadPresetData();
}

void BrowseDialog::communicatorCode(int code)
{
    switch (code)
    {
        case eTonmiraCodeCommError:
            if (transferBusy)
                setSendIRState(false);
            easySetupAfterCabNames = false;
            break;
        case eTonmiraCodeSendIRStart:
        case eTonmiraCodeLoadPresetStart: setSendIRState(true); break;
        case eTonmiraCodeSendIREnd: setSendIRState(false); break;
        case eTonmiraCodeLoadPresetEnd:
            setSendIRState(false);
            handlePresetLoaded();
            break;
        case eTonmiraCodeRefreshCabNamesEnd:
            if (easySetupAfterCabNames)
            {
                easySetupAfterCabNames = false;
                showEasySetup();
            }
            break;
        default: break;
    }
}

void BrowseDialog::handlePresetLoaded()
{
    if (host == nullptr || communicator == nullptr)
        return;
    // The dialog's OK addresses the scratchpads by the cab numbers after the device's own; until
    // the device has named them those numbers are not known, and OK would be refused.
    if (scratchpadsKnown(*communicator))
        showEasySetup();
    else
        easySetupAfterCabNames = communicator->refreshCabNames();
}

void BrowseDialog::showEasySetup()
{
    if (host == nullptr)
        return;
    host->updateSmartCabData();
    host->showEasyCabSetup();
}

//==============================================================================
void BrowseDialog::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;
    if (browse != nullptr && source == browse.get())
        browseForDirectory();
    else if (cancel != nullptr && source == cancel.get())
        searchWorker.setRunFlag(false);
    else if (autoAudition != nullptr && source == autoAudition.get())
        handleAutoAudition();
    else if (searchField != nullptr && source == searchField.get())
        handleSearchField();
    else if (scrollableList != nullptr && source == scrollableList.get())
        handleListMessage();
    else if (communicator != nullptr && source == communicator)
        communicatorCode(communicator->getChangeMessage());
}

void BrowseDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == clearSearchButton.get())
    {
        clearSearch();
        focusList();
    }
    else if (button == autoAuditionQuestion.get())
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Info, {}, kAutoAuditionHelp);
    else if (button == closeBrowser.get() && host != nullptr)
        host->toggleMixerBrowser(true);
}

void BrowseDialog::mouseDown(const juce::MouseEvent& e)
{
    if (scratchpadLabel != nullptr && e.eventComponent == scratchpadLabel.get() && deviceLinkUp && host != nullptr)
        host->showScratchpadMenu(scratchpadLabel.get(), this);
}

void BrowseDialog::paint(juce::Graphics& g)
{
    if (background.isValid())
        g.drawImageAt(background, 0, 0);
}
