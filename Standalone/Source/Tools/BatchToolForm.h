#pragma once

#include "TonmiraPreferences.h"
#include "Tools/ToolDialogSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class SkinManager;
class ZELDrawableButton;
class ZELLabelComponent;

// What the windows of the batch tools (Viv2Uza, IR2Syx, IR Phase Invert, Ref IR Batch) share, so
// that they look and work alike: the output format drop-down, the path fields (a folder, or one
// file, with its caption, its display-only box, its Browse button and its drop zone, remembered in
// a preference key), the action and Cancel buttons, the progress bar with the file in hand, the
// count line, and the rules that enable them:
//  - while a batch runs only Cancel is enabled;
//  - otherwise the format drop-down is; the Browse buttons once a format is chosen (at once for a
//    tool without formats); the action button, with Cancel disabled, once every field is chosen;
//    controls that no rule names keep their state.
// A field takes a folder (or its file) from its chooser, which starts at the remembered place and
// stores the choice back, or dropped on its zone while its Browse button is enabled.
//
// The form builds its widgets into the dialog from the dialog's skin section and handles their
// clicks, the format menu and the drops; the dialog keeps what is its own (the batch).
class BatchToolForm
{
public:
    struct FIELD
    {
        const char* label;          // skin names of the caption, the box and the Browse button
        const char* box;
        const char* browse;
        juce::String caption;       // "Source Folder:"
        bool file = false;          // one file rather than a folder
        juce::String chooserTitle;  // "Select a source folder."
        juce::String patterns;      // the chooser's patterns
        juce::String TonmiraPreferences::*preference = nullptr; // where the choice is remembered
        juce::Rectangle<int> dropZone; // empty: the box's bounds
    };

    // The source and destination folder fields every batch tool has (captions "Source Folder:" and
    // "Destination Folder:", choosers "Select a source folder." and "Select a destination folder.").
    static FIELD sourceField(const juce::String& patterns, juce::String TonmiraPreferences::*preference,
                             juce::Rectangle<int> dropZone = {});
    static FIELD destField(const juce::String& patterns, juce::String TonmiraPreferences::*preference,
                           juce::Rectangle<int> dropZone = {});

    // What a tool puts in the form: its skin section, header text, fields and buttons.
    struct LAYOUT
    {
        const char* section;           // "Viv2UzaSkin"
        juce::String description;      // the header's text
        bool hasFormat = true;         // the output format drop-down
        std::vector<FIELD> fields;
        const char* action = "convert"; // skin name of the button that starts the batch
        const char* count = "numConvertedLabel";
    };

    static constexpr const char* kSelectFormatText = "    Select an IR format";
    static constexpr const char* kNoFormatText =
        "Please select an output format before selecting source and destination folders.";

    // progress: the value the progress bar shows (the batch dialog's); the dialog listens to the
    // buttons and the format label's mouse and hands them to the form.
    BatchToolForm(juce::Component& dialog, juce::Button::Listener& listener, LAYOUT layout,
                  TonmiraPreferences* preferences, SkinManager* skin, double& progress);
    ~BatchToolForm();

    // Builds the widgets of the section: the dialog's own rows (own) first, then the form's.
    // background takes the dialog's picture.
    void build(const std::vector<ToolDialogs::WidgetRow>& own, std::unique_ptr<ZELDrawableButton>& background);

    // What a click was: the action button, Cancel, or something the form has dealt with itself.
    enum class Click
    {
        none,
        action,
        cancel
    };
    Click buttonClicked(juce::Button* button);
    void mouseDown(const juce::MouseEvent& e);
    void filesDropped(const juce::StringArray& files, int x, int y);

    // The enable rules; the dialog's own controls follow busy through onBusy.
    void updateButtonEnabledStatus(bool busy);
    std::function<void(bool busy)> onBusy;
    // Asked before a field takes a file or folder; false keeps the field as it was (the dialog has
    // told the user why).
    std::function<bool(int field, const juce::File& chosen)> acceptChoice;

    // The header's text.
    void setDescription(const juce::String& text);
    juce::String getDescription() const { return layout.description; }

    void showFormatMenu();
    // The choice of the format menu (1 Standard, 2 Quelvar); 0 changes nothing.
    void formatChosen(int format);
    int getOutputFormat() const { return outputFormat; }
    // The format menu once it has been opened (null before), the format chosen ticked.
    const juce::PopupMenu* getFormatMenu() const { return formatMenu.get(); }
    juce::String getFormatText() const;

    // The remembered places from the preferences again (the choosers' starts; nothing is chosen).
    void loadPrefs();
    // Stores the place in the field's preference key and as its chooser's start.
    void remember(int field, const juce::File& place);
    void takeChoice(int field, const juce::File& chosen);
    // What a field's box shows of its choice: its full path unless the dialog says more.
    std::function<juce::String(int field, const juce::File& chosen)> describeChoice;
    const juce::File& getChoice(int field) const { return choices[(size_t) field].file; }
    bool isChosen(int field) const { return choices[(size_t) field].chosen; }
    // Where the field's chooser starts: the remembered place (the preference), or the choice.
    const juce::File& getStart(int field) const { return choices[(size_t) field].start; }
    juce::Rectangle<int> getDropZone(int field) const;
    // The zone a drop at the point would land in (its field's Browse enabled), or nothing.
    juce::Rectangle<int> dropZoneAt(juce::Point<int> at) const;

    // How a batch ended: every file taken, cancelled by the user (before any file, while it
    // searched the source folder), or stopped by a destination that could not be written.
    enum class Ending
    {
        finished,
        cancelled,
        stopped,
        cancelledWhileSearching
    };
    struct OUTCOME
    {
        int written = 0, expected = 0;
        Ending ending = Ending::finished;
        int filesNotDone = 0, foldersNotRead = 0;
        juce::File log; // none when the batch wrote no line to it
    };
    // The count line: "<written> IRs <verb>." ("Cancelled: <written> of <expected> IRs <verb>.",
    // "Stopped: ...", ToolDialogs::searchCancelledText), then, when files failed or folders could
    // not be read, that they were not, and where the log is when the batch wrote it.
    void showCount(const OUTCOME& outcome, const juce::String& verb);
    static juce::String countText(const OUTCOME& outcome, const juce::String& verb);
    void clearCount();
    juce::String getCountText() const;
    // The file in hand on the progress bar, with its place in the batch; none shows the share done.
    void showFileInHand(int index, const juce::Array<juce::File>& files);

    // Asks once before a batch replaces files: none of the outputs exists (replace false), or the
    // user agreed (true); false when the user would rather not start the batch. A file named
    // more than once among the outputs counts once.
    static bool askToReplace(const juce::String& tool, const juce::Array<juce::File>& outputs, bool& replace);

private:
    std::vector<ToolDialogs::WidgetRow> widgetRows();
    void chooseFor(int field);
    static void setButtonEnabled(ZELDrawableButton* button, bool enabled);

    struct CHOICE
    {
        juce::File start, file;
        bool chosen = false;
        std::unique_ptr<ZELLabelComponent> label;
        std::unique_ptr<juce::TextEditor> box;
        std::unique_ptr<ZELDrawableButton> browse;
    };

    juce::Component& dialog;
    juce::Button::Listener& listener;
    LAYOUT layout;
    TonmiraPreferences* preferences = nullptr;
    SkinManager* skin = nullptr;
    double& progress;

    int outputFormat = 0;
    int fileShown = -1;
    std::vector<CHOICE> choices;
    std::unique_ptr<juce::PopupMenu> formatMenu;

    std::unique_ptr<ZELDrawableButton> formatSelect, action, cancel;
    std::unique_ptr<ZELLabelComponent> formatSelectLabel, descriptionLabel, countLabel;
    std::unique_ptr<juce::ProgressBar> progressBar;

    JUCE_DECLARE_NON_COPYABLE(BatchToolForm)
};
