/*
 * Runs the batch that renames IRs in a folder. The constructor restores the remembered source
 * folder and builds the widgets from the skin section. A folder picked in the chooser or dropped
 * on the fixed zone goes through takeFolder, which remembers it, shows it and enables Rename.
 * renameIrs disables everything but Cancel and hands a new worker to startBatch. takePause handles
 * a search that found nothing, and batchEnded turns the worker's phase and counts into the count
 * line before enabling the controls again.
 */
#include "CopyFilenameToIRNameDialog.h"

#include "CopyFilenameToIRNameThread.h"
#include "TonmiraPreferences.h"
#include "TonmiraServices.h"
#include "Tools/BatchToolForm.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"

namespace
{
// Shown by the help button as an info message.
const char* const kHelpText = "Copy Filename To IR Name is a batch renaming utility. Click the BROWSE... "
                              "button to select a source folder "
                              "containing .syx and/or .ir IRs. Then click the RENAME button to rename all "
                              "the IRs in the folder using the IR's "
                              "filename as the new IR name.";
} // namespace

CopyFilenameToIRNameDialog::CopyFilenameToIRNameDialog(TonmiraServices* services)
    : TonmiraServiceFields(services)
{
    setOpaque(false);
    // The folder is restored before building so the first Browse starts there, while sourceChosen
    // stays false, so Rename waits for an explicit choice.
    loadPrefs();
    // The Browse and help buttons start enabled, the others once a folder is chosen.
    auto button = [this](std::unique_ptr<ZELDrawableButton>& member, bool enabled) -> ToolDialogs::MakeWidget {
        // The factory captures the member by reference so that buildFromSkin fills the dialog's
        // own pointer when it reaches that skin row, and captures enabled by value because the
        // outer lambda's argument is gone by then.
        return [this, &member, enabled](const SkinValues& w) {
            member = ToolDialogs::makeButton(w, this);
            member->setEnabled(enabled, true);
            return member.get();
        };
    };
    using namespace ToolDialogs;
    buildFromSkin(*this, SkinSection(skin, "CopyFileNameToIRNameSkin"), background, {
        { "sourceBrowse", button(sourceBrowse, true) },
        { "rename", button(renameButton, false) },
        { "cancel", button(cancelButton, false) },
        { "question", button(helpButton, true) },
        { "descriptionLabel", labelRow(descriptionLabel, "Copy Filename to IR Name") },
        { "sourceLabel", labelRow(sourceLabel, "Source Folder:") },
        { "numRenamedLabel", labelRow(numRenamedLabel, {}) },
        { "sourceDirTextBox", pathBoxRow(sourceDirTextBox, kNoFolderChosen) },
        { "progressBar", progressBarRow(progressBar, progress.shown) },
    });
    setSize(kWidth, kHeight);
}

CopyFilenameToIRNameDialog::~CopyFilenameToIRNameDialog() = default;

const juce::Rectangle<int>& CopyFilenameToIRNameDialog::getDropZone()
{
    // Fixed in dialog coordinates: x 15 to 714, y 70 to 89, so a drop at (20, 80) lands and one at
    // (20, 95) does not.
    static const juce::Rectangle<int> zone(15, 70, 700, 20);
    return zone;
}

void CopyFilenameToIRNameDialog::loadPrefs()
{
    // With no preferences the path is empty, so rememberedFolder has nothing to recall.
    const auto path = preferences != nullptr ? preferences->copyFilenameToIrNameSourceDir : juce::String();
    sourceFolder = TonmiraPreferences::rememberedFolder(path, {});
}

juce::String CopyFilenameToIRNameDialog::getRenamedText() const
{
    return numRenamedLabel != nullptr ? numRenamedLabel->getText() : juce::String();
}

void CopyFilenameToIRNameDialog::updateButtonEnabledStatus(bool busy)
{
    // A button that was never built stays null and is skipped.
    auto set = [](ZELDrawableButton* button, bool enabled)
    {
        if (button != nullptr)
            button->setEnabled(enabled, true);
    };
    set(sourceBrowse.get(), !busy);
    set(renameButton.get(), !busy && sourceChosen);
    set(cancelButton.get(), busy);
}

//==============================================================================
void CopyFilenameToIRNameDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == helpButton.get())
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Info, {}, kHelpText);
    else if (button == sourceBrowse.get())
    {
        juce::File chosen;
        // The chooser starts at the current folder; when it returns false the folder and buttons
        // stay as they were.
        if (ZELFileChooser_ChooseFolder("Select a source folder.", sourceFolder, chosen))
            takeFolder(chosen);
    }
    else if (button == renameButton.get())
        renameIrs();
    else if (button == cancelButton.get())
    {
        // With no batch running Cancel does nothing; otherwise it only lowers the worker's run
        // flag, and the count arrives later through batchEnded.
        if (isProcessing())
            getWorker()->setRunFlag(false);
    }
}

void CopyFilenameToIRNameDialog::takeFolder(const juce::File& folder)
{
    sourceFolder = folder;
    if (preferences != nullptr)
        preferences->copyFilenameToIrNameSourceDir = folder.getFullPathName();
    if (sourceDirTextBox != nullptr)
        sourceDirTextBox->setText(folder.getFullPathName(), juce::sendNotification);
    sourceChosen = true;
    // Passing false is sound because a choice only comes in while Browse is enabled, which is
    // never during a batch.
    updateButtonEnabledStatus(false);
}

juce::Rectangle<int> CopyFilenameToIRNameDialog::dropZoneAt(juce::Point<int> at) const
{
    // A drop is only highlighted while Browse is enabled, so nothing highlights during a batch.
    return getDropZone().contains(at) && sourceBrowse != nullptr && sourceBrowse->isEnabled() ? getDropZone()
                                                                                             : juce::Rectangle<int>();
}

void CopyFilenameToIRNameDialog::filesDropped(const juce::StringArray& files, int x, int y)
{
    endDropHighlight();
    // Anything other than a single folder is explained to the user, even when it lands outside the
    // zone or during a batch.
    const auto drop = ToolDialogs::classifyFolderDrop(files);
    if (drop != ToolDialogs::FolderDrop::folder)
    {
        ToolDialogs::explainFolderDrop(drop);
        return;
    }
    if (getDropZone().contains(x, y) && sourceBrowse != nullptr && sourceBrowse->isEnabled())
        takeFolder(juce::File(files[0]));
}

//==============================================================================
void CopyFilenameToIRNameDialog::renameIrs()
{
    // The worker searches the folder, then renames what it found. Names in any case, so that the
    // files left alone because of their extension's case are named to the user too.
    fileList.clear();
    if (numRenamedLabel != nullptr)
        numRenamedLabel->setText({}, juce::dontSendNotification);
    updateButtonEnabledStatus(true);
    prepareBatch();
    // The worker starts with an empty list and builds it by searching sourceFolder for kPatterns,
    // writing progress into the shared value.
    auto next = std::make_unique<CopyFilenameToIRNameThread>(juce::Array<juce::File>(), sourceFolder, &progress.shared);
    next->setSearch(kPatterns);
    startBatch(std::move(next));
}

bool CopyFilenameToIRNameDialog::takePause(CopyFilenameToIRNameThread& paused)
{
    // Any other phase returns false, which leaves the paused worker to the base class.
    if (paused.getPhase() != CopyFilenameToIRNameThread::Phase::foundNothing)
        return false;
    // Nothing to rename: nothing started, and the user is told so once the worker has stopped.
    endWithoutOutcome();
    updateButtonEnabledStatus(false);
    // A window that is no longer showing gets no message.
    if (isShowing())
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error",
                                    "The SOURCE directory does not contain any .syx or .ir files.");
    return true;
}

void CopyFilenameToIRNameDialog::batchEnded(CopyFilenameToIRNameThread& ended, bool tellUser)
{
    using Phase = CopyFilenameToIRNameThread::Phase;
    const auto phase = ended.getPhase();
    // After a cancelled search fileList stays as renameIrs cleared it.
    if (phase != Phase::searchCancelled)
        fileList = ended.getFiles();
    if (numRenamedLabel != nullptr)
    {
        juce::String text;
        if (phase == Phase::searchCancelled)
            text = ToolDialogs::searchCancelledText("renamed");
        else if (phase == Phase::finished || phase == Phase::stopped || phase == Phase::cancelled)
        {
            // A failed write has its own box; the count says what was renamed before it.
            BatchToolForm::OUTCOME outcome;
            outcome.written = ended.getNumIrsRenamed();
            outcome.expected = ended.getNumFiles();
            // A stopped batch counts as finished here, so the line reads, for example, "3 IRs
            // renamed." and the failed write comes from showPendingAlerts.
            outcome.ending = phase == Phase::cancelled ? BatchToolForm::Ending::cancelled : BatchToolForm::Ending::finished;
            text = BatchToolForm::countText(outcome, "renamed");
        }
        // Any other phase gives empty text, so no earlier count lingers.
        numRenamedLabel->setText(text, juce::dontSendNotification);
    }
    updateButtonEnabledStatus(false);
    // The files left unchanged, and a write that failed, after the count.
    if (tellUser)
        ended.showPendingAlerts();
}
