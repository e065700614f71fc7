#pragma once

#include "IRFileParser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// What a report is about; it decides the title, the wording and the buttons.
enum IR_IMPORT_NOTIFICATION_TYPE : uint32_t
{
    eImportNotificationLocate = 0,   // files of a session that are missing: locate them by hand?
    eImportNotificationSession = 1,  // files of a session that could not be imported
    eImportNotificationImport = 2,   // files loaded into slots: the failures, and a channel per stereo file
    eImportNotificationAudition = 3, // a file auditioned from the IR browser: the same, worded for it
};

// One row of a report: the IR's name and a drop-down list of its channels.
class StereoIRChannelChooser : public juce::Component
{
public:
    static constexpr int kLabelWidth = 400, kListWidth = 70, kHeight = 25;

    StereoIRChannelChooser(const juce::String& name, const juce::StringArray& items, int selectedId);

    // The id of the chosen item: 1 for the first ("Left"), 2 for the second ("Right"); 0 for none.
    int getSelection() const { return list.getSelectedId(); }

    juce::Label& getLabel() { return label; }
    juce::ComboBox& getList() { return list; }

private:
    juce::Label label;
    juce::ComboBox list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StereoIRChannelChooser)
};

// The report on a batch of IR files just parsed into IR_DATA records: every file that failed,
// with the reason, and a Left/Right choice for every stereo file.
//
// The report never runs a modal loop of its own. show() returns at once; the window is modal
// for the rest of the application until the user closes it, and only then does the caller's
// continuation run, on the message thread, with the channel choices already written into the
// records. When there is nothing to report no window opens and the continuation runs before
// show() returns. The records belong to the caller and must outlive the continuation.
class IRImportNotification
{
public:
    // A composed report: what the window says and which rows it has.
    struct Report
    {
        juce::String title;
        juce::String message;
        juce::StringArray stereoNames; // one row each, in record order
        int failures = 0;              // files listed with a reason (kind 0: files to locate)
        bool shown = false;            // a window opens for it
    };

    // The continuation: for kind 0 whether the user asked to locate the files ("OK").
    using Continuation = std::function<void(bool locateRequested)>;

    // Opens the report of the records. notPlaced lists files that found no free slot; they are
    // named after the failures of the records, each as "No free slot for this file.".
    static void show(const juce::Array<IR_DATA*>& records, IR_IMPORT_NOTIFICATION_TYPE kind,
                     const juce::StringArray& notPlaced, Continuation then);
    static void show(const juce::Array<IR_DATA*>& records, IR_IMPORT_NOTIFICATION_TYPE kind, Continuation then)
    {
        show(records, kind, {}, std::move(then));
    }

    // Loading files into slots, from a first one on: the files are read in order until `room` of
    // them are valid (the others are not read and the report names them as finding no free
    // slot), the report opens (kind eImportNotificationImport), and once it has been closed the
    // valid records go to then, in order. The records live until then returns.
    static void parseAndReport(const juce::StringArray& paths, int room,
                               std::function<void(const juce::Array<IR_DATA*>& valid)> then);

    // The report that show() would open, without opening it.
    static Report compose(const juce::Array<IR_DATA*>& records, IR_IMPORT_NOTIFICATION_TYPE kind,
                          const juce::StringArray& notPlaced = {});

    // The reason shown for an import error; "Unknown error." for a code without a text.
    static void getErrorCodeText(uint32_t code, juce::String& text);

    // The window of an open report, for whoever needs to find it among the desktop's windows.
    class Window : public juce::AlertWindow
    {
    public:
        Window(const juce::String& title, const juce::String& message);
        ~Window() override;
        const juce::String& getMessageText() const { return messageText; }
        int getNumRows() const { return rows.size(); }
        StereoIRChannelChooser* getRow(int index) const { return rows[index]; }

    private:
        friend class IRImportNotification;
        juce::String messageText;
        juce::OwnedArray<StereoIRChannelChooser> rows;
    };

    // Closes every open report without running its continuation, for an owner that goes
    // while a report is still open (the central component's destructor).
    static void closeAll();
    static int getNumOpen();

    static constexpr const char* kNoFreeSlotText = "No free slot for this file.";
};
