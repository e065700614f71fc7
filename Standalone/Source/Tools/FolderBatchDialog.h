#pragma once

#include "TonmiraServices.h"
#include "TonmiraPreferences.h"
#include "ToolBatchThread.h"
#include "Tools/BatchToolForm.h"
#include "Tools/WorkerToolDialog.h"
#include "Tools/ToolDialogSupport.h"
#include "UI/ZELDrawableButton.h"
#include "ZELFileUtilities.h"
#include "ZELAlerts.h"

#include <functional>
#include <memory>

// The window of a batch tool that converts a folder of IR files (Viv2Uza, IR2Syx, IR Phase Invert,
// Ref IR Batch): a WorkerToolDialog with what these four share beyond running a worker: the form
// (BatchToolForm), the file list of the last batch, the count
// line with the log of the files that failed, the file in hand on the progress bar, and Cancel.
// A tool gives the form's layout and starts its worker when the action button is pressed.
//
// Worker is a ToolBatchThread: it counts the IRs it wrote and the files it could not do, and names
// its error log.
template <typename Worker>
class FolderBatchDialog : public WorkerToolDialog<Worker>
{
public:
    // Progress back to 0 and the count emptied; before every showing.
    void clear()
    {
        this->progress.reset();
        form.clearCount();
        form.setDescription(describe());
    }

    BatchToolForm& getForm() { return form; }
    // The files of the last batch (its worker's list), once the search has made it.
    const juce::Array<juce::File>& getFileList() const
    {
        static const juce::Array<juce::File> none;
        const auto* last = this->getWorker();
        return last != nullptr && last->getPhase() != ToolBatchThread::Phase::searching ? last->getFiles() : none;
    }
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
    FolderBatchDialog(TonmiraServices* owner, BatchToolForm::LAYOUT layout, const juce::String& countVerb)
        : services(owner),
          preferences(owner != nullptr ? owner->getPreferencesFile() : nullptr),
          skin(owner != nullptr ? owner->getTonmiraSkin() : nullptr),
          form(*this, *this, std::move(layout), preferences, skin, this->progress.shown),
          verb(countVerb),
          errorLogFolder(juce::File::getSpecialLocation(juce::File::userDesktopDirectory))
    {
        this->setOpaque(false);
    }

    // Builds the widgets from the skin, the tool's own first (ownWidgetRows), at the size given.
    // Called by the tool's constructor, once its own members exist.
    void buildForm(int width, int height)
    {
        form.build(ownWidgetRows(), background);
        this->setSize(width, height);
    }

    virtual std::vector<ToolDialogs::WidgetRow> ownWidgetRows() { return {}; }
    // A click on a control of the tool's own; true when it was one.
    virtual bool ownButtonClicked(juce::Button*) { return false; }
    // The action button: the tool checks what it needs and starts its batch (launch).
    virtual void startTool() = 0;

    // The header's text; the tools that write for the connected device name it.
    virtual juce::String describe() const { return form.getDescription(); }

    // Starts the batch: the worker searches the source folder (field 0) for the files that
    // match, works out their outputs and converts them. Files inside search.excluded (the folder
    // the batch writes into, when it lies in the source tree) are what an earlier batch wrote and
    // are left out, so that running a tool again gives the same files, not copies of copies one
    // folder deeper. When the search finds nothing, the "Error" box with noneText; when outputs
    // exist, the question (titled title) before anything is replaced.
    void launch(std::unique_ptr<Worker> next, ToolBatchThread::SEARCH search, const juce::String& noneText,
                const juce::String& title)
    {
        form.clearCount();
        form.setDescription(describe());
        form.updateButtonEnabledStatus(true);
        this->prepareBatch();
        noFilesText = noneText;
        toolTitle = title;
        if (search.folder == juce::File())
            search.folder = form.getStart(0);
        next->setSearch(std::move(search));
        next->setErrorLogFolder(errorLogFolder);
        this->startBatch(std::move(next));
    }

    bool takePause(Worker& paused) override
    {
        using Phase = ToolBatchThread::Phase;
        const auto phase = paused.getPhase();
        if (phase != Phase::foundNothing && phase != Phase::askReplace)
            return false;
        // The timers wait while the question is open: it runs a modal loop.
        this->pauseTimers();
        // A window that has closed asks and tells nothing. It may also close while the question
        // is open: then nothing starts, whatever the answer.
        bool replace = false;
        if (phase == Phase::askReplace && this->isShowing()
            && BatchToolForm::askToReplace(toolTitle, paused.getExistingOutputs(), replace) && this->isShowing())
        {
            paused.setReplaceExisting(true);
            this->resumeBatch();
            return true;
        }
        // Nothing ran: no count of an earlier batch stays as if it were this one's.
        this->endWithoutOutcome();
        form.clearCount();
        form.updateButtonEnabledStatus(false);
        if (phase == Phase::foundNothing && this->isShowing())
            ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", noFilesText);
        return true;
    }

    void progressShown(Worker& running) override
    {
        // The list is whole once the files are taken (the file in hand is -1 before).
        form.showFileInHand(running.getFileInHand(), running.getFiles());
    }

    void batchEnded(Worker& ended, bool tellUser) override
    {
        using Phase = ToolBatchThread::Phase;
        form.showFileInHand(-1, {});
        const auto phase = ended.getPhase();
        // Ended before the first file otherwise (waiting for an answer): nothing was done.
        if (phase != Phase::finished && phase != Phase::cancelled && phase != Phase::stopped
            && phase != Phase::searchCancelled)
            form.clearCount();
        else
            form.showCount({ ended.getNumIrsConverted(), ended.getNumIrsExpected(),
                             phase == Phase::cancelled         ? BatchToolForm::Ending::cancelled
                             : phase == Phase::stopped         ? BatchToolForm::Ending::stopped
                             : phase == Phase::searchCancelled ? BatchToolForm::Ending::cancelledWhileSearching
                                                               : BatchToolForm::Ending::finished,
                             ended.getNumFilesNotConverted(), ended.getNumFoldersNotRead(),
                             ended.wroteErrorLog() ? ended.getErrorLogFile() : juce::File() },
                           verb);
        form.updateButtonEnabledStatus(false);
        if (tellUser)
            ended.showPendingAlerts();
    }

    TonmiraServices* services = nullptr;
    TonmiraPreferences* preferences = nullptr;
    SkinManager* skin = nullptr;
    BatchToolForm form;
    juce::String verb;
    juce::String noFilesText, toolTitle;
    juce::File errorLogFolder;
    std::unique_ptr<ZELDrawableButton> background;
};
