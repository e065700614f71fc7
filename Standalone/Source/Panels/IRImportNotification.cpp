/*
 * Builds and shows the report after IR files were read for an import, an audition, a session or a
 * locate prompt. compose turns the parsed records and any paths left without a slot into a title,
 * a message listing each failure with its reason, and the names of the stereo records. show puts
 * that into a modal alert, with one channel chooser row per stereo name; when the window closes it
 * writes each chosen channel into the matching valid record, then calls the continuation. Each
 * open window registers itself in a file-level list so closeAll can delete them, and the modal
 * callback checks a SafePointer so a window deleted that way runs nothing. parseAndReport chains
 * parsing, the report and the hand-over of the valid records.
 */
#include "IRImportNotification.h"
#include "TonmiraLookAndFeel.h"

namespace
{
const juce::String kFootnote =
    "\n*To include an Quelvar IR in your mix, please use the .ir file created at the time of Quelvar capture or "
    "conversion.";

// The file name with its extension, without its folder.
juce::String fileNameOf(const juce::String& path) { return path.fromLastOccurrenceOf("/", false, false); }

// A failure is a record that was read from a path and is not valid; null records and records
// without a path are skipped.
bool isFailure(const IR_DATA* record) { return record != nullptr && !record->valid && record->path.isNotEmpty(); }

// The reports open now (message thread only).
juce::Array<IRImportNotification::Window*> g_open;
} // namespace

//==============================================================================
StereoIRChannelChooser::StereoIRChannelChooser(const juce::String& name, const juce::StringArray& items,
                                               int selectedId)
{
    label.setText(name, juce::dontSendNotification);
    // The tooltip gives the whole name, since the label cuts a long one.
    label.setTooltip(name);
    // A long name is cut, never squeezed.
    label.setMinimumHorizontalScale(1.0f);
    label.setBounds(0, 0, kLabelWidth, kHeight);

    // Item IDs start at 1, so Left is 1 and Right is 2, as show reads them back.
    list.addItemList(items, 1);
    list.setSelectedId(selectedId, juce::dontSendNotification);
    list.setJustificationType(juce::Justification::centredLeft);
    list.setBounds(kLabelWidth, 0, kListWidth, kHeight);
    list.setComponentID("channel");

    addAndMakeVisible(label);
    addAndMakeVisible(list);
    setSize(kLabelWidth + kListWidth, kHeight);
}

//==============================================================================
IRImportNotification::Window::Window(const juce::String& title, const juce::String& message)
    : juce::AlertWindow(title, message, juce::MessageBoxIconType::InfoIcon), messageText(message)
{
    // Registered so closeAll and getNumOpen see it; the destructor takes it out again.
    g_open.add(this);
}

IRImportNotification::Window::~Window()
{
    g_open.removeFirstMatchingValue(this);
    // The rows go with the window; the alert must not lay them out once they are gone.
    removeAllChildren();
}

void IRImportNotification::closeAll()
{
    // Each delete runs ~Window, which removes the window from g_open, so the list shrinks and the
    // loop ends.
    while (!g_open.isEmpty())
        delete g_open.getLast();
}

int IRImportNotification::getNumOpen() { return g_open.size(); }

void IRImportNotification::getErrorCodeText(uint32_t code, juce::String& text)
{
    text = IRFileParser::errorText(code);
}

IRImportNotification::Report IRImportNotification::compose(const juce::Array<IR_DATA*>& records,
                                                             IR_IMPORT_NOTIFICATION_TYPE kind,
                                                             const juce::StringArray& notPlaced)
{
    Report report;
    report.title = kind == eImportNotificationAudition ? "Audition Notification" : "Import Notification";

    // The locate prompt counts only file-not-found failures and is shown only when there is at
    // least one; other errors are left out of it.
    if (kind == eImportNotificationLocate)
    {
        juce::String missing;
        for (auto* record : records)
            if (isFailure(record) && record->error == eIrErrorFileNotFound)
            {
                missing << fileNameOf(record->path) << "\n";
                ++report.failures;
            }
        if (report.failures > 0)
            report.message << "The following file(s) could not be located.\n\n" << missing;
        report.message << "\nLocate file(s) manually?";
        report.shown = report.failures > 0;
        return report;
    }

    juce::String lines;
    bool footnote = false;
    for (auto* record : records)
    {
        if (!isFailure(record))
            continue;
        juce::String reason;
        getErrorCodeText(record->error, reason);
        lines << fileNameOf(record->path) << ": " << reason << "\n";
        // The footnote is added once if any failure carries the Quelvar syx error.
        footnote = footnote || record->error == eIrErrorQuelvarSyx;
        ++report.failures;
    }
    // Each path that found no free slot counts as a failure too.
    for (const auto& path : notPlaced)
    {
        lines << fileNameOf(path) << ": " << kNoFreeSlotText << "\n";
        ++report.failures;
    }

    if (report.failures > 0)
    {
        if (kind == eImportNotificationSession)
            report.message << "The following files could not be imported.\n\n";
        else if (kind == eImportNotificationAudition)
            report.message << "The following file(s) could not be auditioned.\n\n";
        else
            report.message << "The following file(s) could not be imported.\n\n";
        report.message << lines;
        if (footnote)
            report.message << kFootnote;
    }

    // Session reports offer no channel choice, so their stereo records are not listed.
    if (kind != eImportNotificationSession)
    {
        // Invalid stereo records are listed as well; show keeps its row numbering in this same
        // order.
        for (auto* record : records)
            if (record != nullptr && record->stereo)
                report.stereoNames.add(record->name);
        if (!report.stereoNames.isEmpty())
        {
            // A failure list above the stereo text is set apart by blank lines.
            if (report.failures > 0)
                report.message << "\n\n\n";
            report.message << (kind == eImportNotificationAudition
                                   ? "A stereo IR has been selected. Use the option below to choose which channel "
                                     "to audition."
                                   : "The following stereo IRs have been selected. Use the options below to choose "
                                     "which channel to import for each IR.");
        }
    }
    report.shown = report.failures > 0 || !report.stereoNames.isEmpty();
    return report;
}

void IRImportNotification::parseAndReport(const juce::StringArray& paths, int room,
                                          std::function<void(const juce::Array<IR_DATA*>& valid)> then)
{
    // Shared so the records outlive this call: the callback below holds the parser until the
    // report closes.
    auto parser = std::make_shared<IRFileParser>(paths);
    const int parsed = parser->parseFilesUntilValid(room);
    // With 5 paths of which parsed is 3, paths[3] and paths[4] are reported as having no free
    // slot.
    juce::StringArray notPlaced;
    for (int i = parsed; i < paths.size(); ++i)
        notPlaced.add(paths[i]);
    juce::Array<IR_DATA*> records;
    parser->getIrData(records);

    // Nothing loads before the report has been closed; the parser keeps the records till then.
    show(records, eImportNotificationImport, notPlaced, [parser, records, then = std::move(then)](bool) {
        // Filtered after the window closed, so the channel choices are already in the records.
        juce::Array<IR_DATA*> valid;
        for (auto* record : records)
            if (record != nullptr && record->valid)
                valid.add(record);
        if (then != nullptr)
            then(valid);
    });
}

void IRImportNotification::show(const juce::Array<IR_DATA*>& records, IR_IMPORT_NOTIFICATION_TYPE kind,
                                const juce::StringArray& notPlaced, Continuation then)
{
    // Any kind numbered above eImportNotificationAudition is reported as an import.
    if (kind > eImportNotificationAudition)
        kind = eImportNotificationImport;
    const auto report = compose(records, kind, notPlaced);
    // Nothing to show: the continuation runs at once with false.
    if (!report.shown)
    {
        if (then != nullptr)
            then(false);
        return;
    }

    auto window = std::make_unique<Window>(report.title, report.message);
    // The rows' labels take the alert's text colour so they match the message.
    const auto ink = window->findColour(juce::AlertWindow::textColourId);
    for (const auto& name : report.stereoNames)
    {
        // Each row starts on Left (ID 1); the rows get the IDs row1, row2 and so on.
        auto* row = window->rows.add(new StereoIRChannelChooser(name, { "Left", "Right" }, 1));
        row->setComponentID("row" + juce::String(window->rows.size()));
        row->getLabel().setColour(juce::Label::textColourId, ink);
        window->addCustomComponent(row);
    }
    if (!report.stereoNames.isEmpty())
        window->addTextBlock({});

    // Only the locate prompt asks a question: OK gives 1, Cancel 0.
    if (kind == eImportNotificationLocate)
    {
        window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey));
        window->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    }
    else
    {
        // Escape closes the report as OK does: the choices shown are the ones taken.
        window->addButton("OK", 1, juce::KeyPress(juce::KeyPress::returnKey),
                          juce::KeyPress(juce::KeyPress::escapeKey));
    }

    // The records that receive a choice, each paired with its row.
    juce::Array<std::pair<IR_DATA*, int>> choices;
    if (kind != eImportNotificationLocate && kind != eImportNotificationSession)
    {
        // The row counter advances for every stereo record, valid or not, so each choice points at
        // the row compose listed it in, even when invalid records are skipped.
        int row = 0;
        for (auto* record : records)
            if (record != nullptr && record->stereo)
            {
                if (record->valid)
                    choices.add({ record, row });
                ++row;
            }
    }

    // The window belongs to this callback; closeAll() may delete it first, and then nothing
    // more happens.
    TonmiraLookAndFeel::placeBoxWindow(*window);
    // The window is handed from the unique_ptr to a SafePointer; the callback takes ownership
    // back.
    juce::Component::SafePointer<Window> shown(window.release());
    shown->enterModalState(true, juce::ModalCallbackFunction::create([shown, choices, kind, then](int result) {
                               if (shown == nullptr)
                                   return;
                               std::unique_ptr<Window> owned(shown.getComponent());
                               for (const auto& [record, row] : choices)
                                   if (auto* chooser = owned->getRow(row))
                                       record->channel = chooser->getSelection() == 2 ? 2u : 1u;
                               // The window is deleted before the continuation, so it no longer
                               // counts among the open ones there.
                               owned.reset();
                               if (then != nullptr)
                                   then(kind == eImportNotificationLocate && result == 1);
                           }),
                           false);
}
