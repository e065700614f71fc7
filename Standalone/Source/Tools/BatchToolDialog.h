#pragma once

#include "TonmiraDialog.h"
#include "TonmiraPreferences.h"
#include "Tools/BatchToolForm.h"
#include "Tools/ToolBatchDialog.h"
#include "Tools/ToolDialogSupport.h"
#include "UI/ZELDrawableButton.h"
#include "ZELFileUtilities.h"
#include "ZELAlerts.h"

#include <functional>
#include <memory>

// The window of a batch tool that converts a folder of IR files (Viv2Uza, IR2Syx, IR Phase Invert,
// Ref IR Batch): the form they share (BatchToolForm), the file list of the last batch, the count
// line with the log of the files that failed, the file in hand on the progress bar, and Cancel.
// A tool gives the form's layout and starts its worker when the action button is pressed.
//
// Worker is a ToolBatchThread: it counts the IRs it wrote and the files it could not do, and names
// its error log.
template <typename Worker>
class BatchToolDialog : public ToolBatchDialog<Worker>
{
public:
    // Progress back to 0 and the count emptied; before every showing.
    void clear()
    {
        this->progress.reset();
        form.clearCount();
    }

    BatchToolForm& getForm() { return form; }
    const juce::Array<juce::File>& getFileList() const { return fileList; }
    juce::String getCountText() const { return form.getCountText(); }

    // Where the workers log the files they could not do (the desktop unless a test moves it).
    void setErrorLogFolder(const juce::File& folder) { errorLogFolder = folder; }
    const juce::File& getErrorLogFolder() const { return errorLogFolder; }

    void mouseDown(const juce::MouseEvent& e) override { form.mouseDown(e); }
    void filesDropped(const juce::StringArray& files, int x, int y) override
    {
        this->endDropHighlight();
        form.filesDropped(files, x, y);
    }
    juce::Rectangle<int> dropZoneAt(juce::Point<int> at) const override { return form.dropZoneAt(at); }

    void buttonClicked(juce::Button* button) override
    {
        if (button == nullptr || ownButtonClicked(button))
            return;
        switch (form.buttonClicked(button))
        {
            case BatchToolForm::Click::action: startTool(); break;
            case BatchToolForm::Click::cancel:
                if (this->isProcessing())
                    this->getWorker()->setRunFlag(false);
                break;
            case BatchToolForm::Click::none: break;
        }
    }

protected:
    BatchToolDialog(TonmiraDialog* owner, BatchToolForm::LAYOUT layout, const juce::String& countVerb)
        : central(owner),
          preferences(owner != nullptr ? owner->getPreferencesFile() : nullptr),
          skin(owner != nullptr ? owner->getTonmiraSkin() : nullptr),
          form(*this, *this, std::move(layout), preferences, skin, this->progress.shown),
          verb(countVerb),
          errorLogFolder(juce::File::getSpecialLocation(juce::File::userDesktopDirectory))
    {
        this->setOpaque(false);
    }

    // Builds the widgets from the skin, the tool's own first (makeOwnWidget), at the size given.
    // Called by the tool's constructor, once its own members exist.
    void buildForm(int width, int height)
    {
        form.build([this](juce::XmlElement& w, const juce::String& name) { return makeOwnWidget(w, name); },
                   background);
        this->setSize(width, height);
    }

    virtual juce::Component* makeOwnWidget(juce::XmlElement&, const juce::String&) { return nullptr; }
    // A click on a control of the tool's own; true when it was one.
    virtual bool ownButtonClicked(juce::Button*) { return false; }
    // The action button: the tool checks what it needs and starts its batch (launch).
    virtual void startTool() = 0;

    // The files of the source folder (field 0) that match the patterns, in any case; false, with
    // the "Error" box, when there are none. Files inside outputFolder (the folder the batch writes
    // into, when it lies in the source tree) are what an earlier batch wrote and are left out, so
    // that running a tool again gives the same files, not copies of copies one folder deeper.
    bool collectFiles(const juce::String& patterns, bool ignoreCase, const juce::String& noneText,
                      const juce::File& outputFolder = {})
    {
        fileList = ToolDialogs::findFilesUnder(form.getStart(0), patterns, ignoreCase);
        if (outputFolder != juce::File())
        {
            const auto outputs = ZELFile_Resolved(outputFolder);
            fileList.removeIf([&outputs](const juce::File& f) { return ZELFile_Resolved(f).isAChildOf(outputs); });
        }
        if (!fileList.isEmpty())
            return true;
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", noneText);
        return false;
    }

    // Asks once when any output of the file list exists (outputsOf gives the outputs of one source
    // from the source and destination folders); false when the user would rather not start.
    // replace says whether existing files may be replaced.
    bool askToReplaceOutputs(const juce::String& title,
                             const std::function<juce::Array<juce::File>(const juce::File&, const juce::File&,
                                                                         const juce::File&)>& outputsOf,
                             const juce::File& source, const juce::File& dest, bool& replace)
    {
        juce::Array<juce::File> outputs;
        for (const auto& f : fileList)
            outputs.addArray(outputsOf(source, dest, f));
        return BatchToolForm::askToReplace(title, outputs, replace);
    }

    // Starts the worker of the batch: the count emptied, only Cancel enabled.
    void launch(std::unique_ptr<Worker> next, bool replaceExisting = true)
    {
        form.clearCount();
        form.updateButtonEnabledStatus(true);
        this->prepareBatch();
        next->setErrorLogFolder(errorLogFolder);
        next->setReplaceExisting(replaceExisting);
        this->startBatch(std::move(next));
    }

    void progressShown(Worker& running) override { form.showFileInHand(running.getFileInHand(), fileList); }

    void batchEnded(Worker& ended, bool tellUser) override
    {
        form.showFileInHand(-1, fileList);
        form.showCount(ended.getNumIrsConverted(), verb, ended.getNumFilesNotConverted(), ended.getErrorLogFile());
        form.updateButtonEnabledStatus(false);
        if (tellUser)
            ended.showPendingAlerts();
    }

    TonmiraDialog* central = nullptr;
    TonmiraPreferences* preferences = nullptr;
    SkinManager* skin = nullptr;
    BatchToolForm form;
    juce::String verb;
    juce::Array<juce::File> fileList;
    juce::File errorLogFolder;
    std::unique_ptr<ZELDrawableButton> background;
};
