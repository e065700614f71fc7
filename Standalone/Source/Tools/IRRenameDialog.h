#pragma once

#include "TonmiraServices.h"
#include "Tools/WorkerToolDialog.h"
#include "UI/SkinBubbleStyle.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class SkinManager;
class TonmiraPreferences;
class TonmiraServices;
class ZELDrawableButton;
class ZELLabelComponent;

// Rewrites the IR name stored inside one IR file, a device IR dump (.syx) or one of the
// system's .ir files, and can give the file the new name too. The user picks the file with the
// chooser or drops it on the file field, edits the name in place and presses OK.
//
// A file is replaced in one step and only with a whole new content: a failed write leaves it
// byte-identical. The name rewrite and the file rename each say when they fail, and the file
// is not moved after a failed rewrite. A file changed on disk since it was loaded is read again
// before the name goes into it. Built from the skin section "IRRenameSkin", once, at start-up.
class IRRenameDialog : public ToolDialogComponent,
                       public juce::Button::Listener,
                       public juce::Label::Listener,
                       private TonmiraServiceFields
{
public:
    explicit IRRenameDialog(TonmiraServices* services);
    ~IRRenameDialog() override;

    // Loads an IR file as the current one (the text box, the name and its editor follow): false,
    // with the dialog as it was, for a file that cannot be read or is not a .syx dump or .ir file
    // (extensions in lower case) that checks out.
    bool loadFile(const juce::File& file);
    // The OK button's work: the name into the file, then the file's own rename when asked.
    void performRename();

    // Whether a file name typed for the rename may be used in the file's folder: trimmed, not
    // empty, not hidden, no separator or character file systems refuse.
    static bool isUsableFileName(const juce::String& trimmedName);

    const juce::File& getCurrentFile() const { return currentFile; }
    const juce::String& getIrName() const { return irName; }
    bool isNameEdited() const { return nameEdited; }
    ZELLabelComponent* getNameLabel() const { return irNameLabel.get(); }
    ZELDrawableButton* getOkButton() const { return okButton.get(); }
    juce::ToggleButton* getRenameFileToggle() const { return renameFileToggle.get(); }
    juce::TextEditor* getFileTextBox() const { return fileTextBox.get(); }
    juce::BubbleMessageComponent& getBubble() { return bubble; }
    const juce::Rectangle<int>& getDropZone() const { return dropZone; }

    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    juce::Rectangle<int> dropZoneAt(juce::Point<int> at) const override;

private:
    void initializeSkin();
    void chooseFile();
    void showLoadedFile();
    // Reads the current file again when it changed since it was loaded; false when it no longer
    // loads.
    bool refreshFromDisk();
    bool renameIrInFile();
    // Where the file goes by the name typed; false for a name that cannot be used or that another
    // file has.
    bool findRenameTarget(juce::File& target) const;
    bool moveFileTo(const juce::File& target);
    static bool readIrFile(const juce::File& file, juce::MemoryBlock& content, juce::String& name);


    juce::File browseStart;
    juce::BubbleMessageComponent bubble{150};
    BUBBLE_MSG bubbleStyle;
    juce::Rectangle<int> dropZone;
    int width = 0, height = 0;

    std::unique_ptr<ZELDrawableButton> background;
    std::unique_ptr<ZELLabelComponent> descriptionLabel, irNameInfoLabel, irNameLabel;
    std::unique_ptr<ZELDrawableButton> browseButton, okButton;
    std::unique_ptr<juce::TextEditor> fileTextBox;
    std::unique_ptr<juce::ToggleButton> renameFileToggle;

    juce::File currentFile;
    juce::MemoryBlock fileContent;
    juce::String irName;
    bool nameEdited = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IRRenameDialog)
};
