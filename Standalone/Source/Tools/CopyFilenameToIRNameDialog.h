#pragma once

#include "CopyFilenameToIRNameThread.h"
#include "TonmiraServices.h"
#include "Tools/WorkerToolDialog.h"

#include <memory>

class SkinManager;
class TonmiraPreferences;
class TonmiraServices;
class ZELDrawableButton;
class ZELLabelComponent;

// The batch that gives every device IR dump (.syx) and .ir file under a folder its own file
// name as IR name. The user chooses or drops the folder and presses Rename; the copy-file-name
// worker searches the folder (the bar busy, Cancel at hand) and rewrites the files while the
// dialog shows its progress, then the number renamed ("Cancelled: N of M IRs renamed." when the
// user stopped it) and, in a message, every file that was left unchanged and every folder that
// could not be read, and why.
//
// Built from the skin section "CopyFileNameToIRNameSkin", once, at start-up; the folder stays
// from one showing to the next. Closing the window stops a running batch.
class CopyFilenameToIRNameDialog : public WorkerToolDialog<CopyFilenameToIRNameThread>, private TonmiraServiceFields
{
public:
    static constexpr int kWidth = 700, kHeight = 200;
    static constexpr const char* kPatterns = "*.syx;*.ir";

    explicit CopyFilenameToIRNameDialog(TonmiraServices* services);
    ~CopyFilenameToIRNameDialog() override;

    void loadPrefs();
    void renameIrs();

    static const juce::Rectangle<int>& getDropZone();

    const juce::File& getSourceFolder() const { return sourceFolder; }
    bool isSourceChosen() const { return sourceChosen; }
    // The files of the last batch, once its search has made them.
    const juce::Array<juce::File>& getFileList() const { return fileList; }
    juce::String getRenamedText() const;

    void mouseDown(const juce::MouseEvent&) override {}
    void buttonClicked(juce::Button* button) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    juce::Rectangle<int> dropZoneAt(juce::Point<int> at) const override;

private:
    void takeFolder(const juce::File& folder);
    void updateButtonEnabledStatus(bool busy);
    void batchEnded(CopyFilenameToIRNameThread& ended, bool tellUser) override;
    bool takePause(CopyFilenameToIRNameThread& paused) override;

    juce::File sourceFolder;
    bool sourceChosen = false;
    juce::Array<juce::File> fileList;

    std::unique_ptr<ZELDrawableButton> background;
    std::unique_ptr<ZELDrawableButton> sourceBrowse, renameButton, cancelButton, helpButton;
    std::unique_ptr<ZELLabelComponent> descriptionLabel, sourceLabel, numRenamedLabel;
    std::unique_ptr<juce::TextEditor> sourceDirTextBox;
    std::unique_ptr<juce::ProgressBar> progressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CopyFilenameToIRNameDialog)
};
