#pragma once

#include "TonmiraServices.h"
#include "Tools/WorkerToolDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

class SkinManager;
class SkinValues;
class TonmiraPreferences;
class TonmiraServices;
class ZELDrawableButton;
class ZELLabelComponent;
class ZELMultiLineLabelComponent;
class ZelScrollableListCtrl;

// The editor of the IR search paths: the ordered folders in which an opened session looks for
// IR files that are no longer where the session says. One folder a row in a grid list; add
// (chooser or dropped folders), remove, move up and down (or drag rows), edit with the chooser
// or rename a row in place. OK stores the list in IR_SEARCH_PATHS, Cancel leaves it alone; the
// list is read afresh from the preference at every showing.
//
// The stored list joins the folders with ";", so a folder whose path holds ";" is refused.
// Built from the skin section "IRSearchPathSkin", once, at start-up. It runs as the content of
// a modal dialog window and ends it with 1 (OK) or 0 (Cancel).
class IRSearchPathDialog : public ToolDialogComponent,
                           public juce::ChangeListener,
                           public juce::Button::Listener,
                           private TonmiraServiceFields
{
public:
    static constexpr const char* kDragName = "Tonmira 3 Search Paths";

    explicit IRSearchPathDialog(TonmiraServices* services);
    ~IRSearchPathDialog() override;

    // Replaces the rows with the folders stored in IR_SEARCH_PATHS.
    void loadPrefs();
    // Stores the folders, joined with ";", in IR_SEARCH_PATHS.
    void setIRSearchPaths(const juce::StringArray& paths);
    static void exitModalDialog(juce::Component* component, int result);

    // The folders of a stored IR_SEARCH_PATHS text, in order, empty pieces included.
    static juce::StringArray splitSearchPaths(const juce::String& stored);

    // The operations of the buttons and of drops, also for tests.
    void addPath(const std::optional<juce::String>& given = std::nullopt);
    void removeSelectedPaths();
    void moveSelectedPaths(bool up);
    void editSelectedPaths();
    void addDroppedFolders(const juce::StringArray& items);

    const juce::StringArray& getPaths() const { return paths; }
    ZelScrollableListCtrl* getList() const { return list.get(); }
    const juce::Rectangle<int>& getDropZone() const { return dropZone; }
    ZELMultiLineLabelComponent* getHelpLabel() const { return helpLabel.get(); }

    void buttonClicked(juce::Button* button) override;
    // The list's codes.
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    juce::Rectangle<int> dropZoneAt(juce::Point<int> at) const override;

private:
    void initializeSkin();
    void initializeList(const SkinValues& widget);
    // Rebuilds the rows from the paths, then selects the rows given.
    void showList(const juce::Array<int>& selectRows = {});
    juce::Array<int> selectedRows() const;
    // False, after telling the user, for a folder the stored list could not hold.
    static bool acceptsFolder(const juce::String& path);
    void handleListCode(int code);
    void renameStarted();
    void renameFinished();
    void moveDraggedRows(int code);


    juce::Rectangle<int> dropZone;
    int width = 0, height = 0;

    std::unique_ptr<ZELDrawableButton> background;
    std::unique_ptr<ZELLabelComponent> descriptionLabel;
    std::unique_ptr<ZELMultiLineLabelComponent> helpLabel;
    std::unique_ptr<ZELDrawableButton> addButton, removeButton, upButton, downButton, editButton, okButton,
        cancelButton;
    std::unique_ptr<ZelScrollableListCtrl> list;
    std::unique_ptr<juce::Font> numberFont, nameFont, nameFontBold, nameFontItalic, nameFontItalicBold;
    float numbersFontSize = 0.0f, namesFontSize = 0.0f;

    juce::StringArray paths;
    juce::String textBeforeEditing;
    int rowBeingEdited = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IRSearchPathDialog)
};
