// The central component's tool dialogs: built once the skin is read (the Viv2Uza dialog on first
// use), each shown modally in a window of its own without a modal loop, and the Quelvar box.

#include "TonmiraDialog.h"

#include "MainAppWindow.h"
#include "Tools/CopyFilenameToIRNameDialog.h"
#include "Tools/IR2SyxDialog.h"
#include "Tools/IRPhaseInvertDialog.h"
#include "Tools/IRRenameDialog.h"
#include "Tools/RefIrBatchDialog.h"
#include "Tools/IRSearchPathDialog.h"
#include "Tools/QuelvarDialog.h"
#include "Tools/ToolDialogSupport.h"
#include "Tools/Viv2UzaDialog.h"
#include "UI/SkinManager.h"

// Builds the rename, search-path and copy-filename dialogs once a skin is loaded. A dialog already
// built is kept, so a later call only builds what is still missing. The batch tools are built on
// first use in showBatchTool instead.
void TonmiraDialog::initializeToolDialogs()
{
    if (skinManager == nullptr || !skinManager->isSkinLoaded())
        return;
    if (irRenameDialog == nullptr)
        irRenameDialog = std::make_unique<IRRenameDialog>(this);
    if (irSearchPathDialog == nullptr)
    {
        irSearchPathDialog = std::make_unique<IRSearchPathDialog>(this);
        // The stored paths are read as soon as the dialog exists, and again each time it is shown.
        irSearchPathDialog->loadPrefs();
    }
    if (copyFilenameDialog == nullptr)
        copyFilenameDialog = std::make_unique<CopyFilenameToIRNameDialog>(this);
}

void TonmiraDialog::presentToolDialog(juce::Component& dialog, const juce::String& title,
                                      std::function<void(int)> afterClosing)
{
    // One tool at a time: the window is modal, so a second request can only come from code.
    if (toolWindow != nullptr)
        return;
    juce::Component* centreAround = getMainWindow();
    if (centreAround == nullptr)
        centreAround = this;
    juce::DialogWindow::LaunchOptions options;
    ToolDialogs::fillLaunchOptions(options, title, dialog, centreAround);
    // The close callback holds a SafePointer, so a close that arrives after this component is gone
    // does nothing and afterClosing is not run.
    juce::Component::SafePointer<TonmiraDialog> self(this);
    toolWindow = ToolDialogs::launch(options,
                                     [self, afterClosing](int result)
                                     {
                                         if (self == nullptr)
                                             return;
                                         if (afterClosing != nullptr)
                                             afterClosing(result);
                                     });
}

void TonmiraDialog::closeToolDialogs()
{
    // Only the window and the Quelvar box are destroyed; the tool dialogs stay owned by their own
    // members.
    if (auto* window = toolWindow.getComponent())
        delete window;
    quelvarBox.reset();
}

// The member pointer lets one template serve each batch dialog. It builds the dialog on first use,
// clears it on each showing, and stops a batch still running when the window closes. Nothing
// happens until a skin is loaded.
template <typename Dialog>
void TonmiraDialog::showBatchTool(std::unique_ptr<Dialog> TonmiraDialog::*member, const juce::String& title)
{
    if (skinManager == nullptr || !skinManager->isSkinLoaded())
        return;
    auto& dialog = this->*member;
    if (dialog == nullptr)
        dialog = std::make_unique<Dialog>(this);
    // Each showing starts from a cleared dialog, so results of the previous run are not shown
    // again.
    dialog->clear();
    juce::Component::SafePointer<TonmiraDialog> self(this);
    presentToolDialog(*dialog, title,
                      [self, member](int)
                      {
                          // Closed while converting: the batch stops after the file in hand.
                          if (self == nullptr)
                              return;
                          // The member is read again through self at close time, so a dialog reset
                          // in the meantime is seen as null and skipped.
                          auto& open = (*self).*member;
                          if (open != nullptr && open->isProcessing())
                              open->stopProcessing();
                      });
}

void TonmiraDialog::showViv2UzaDialog()
{
    showBatchTool(&TonmiraDialog::viv2UzaDialog, "Viv2Uza");
}

void TonmiraDialog::showIR2SyxDialog()
{
    showBatchTool(&TonmiraDialog::ir2SyxDialog, IR2SyxDialog::kTitle);
}

void TonmiraDialog::showIRPhaseInvertDialog()
{
    showBatchTool(&TonmiraDialog::irPhaseInvertDialog, IRPhaseInvertDialog::kTitle);
}

void TonmiraDialog::showBatchCompensationDialog()
{
    showBatchTool(&TonmiraDialog::refIrBatchDialog, RefIrBatchDialog::kTitle);
}

void TonmiraDialog::showIRRenameDialog()
{
    // Shown only if initializeToolDialogs built it; with no skin loaded the request does nothing.
    if (irRenameDialog != nullptr)
        presentToolDialog(*irRenameDialog, "IR Rename", nullptr);
}

void TonmiraDialog::showIRSearchPathDialog()
{
    if (irSearchPathDialog == nullptr)
        return;
    // What the list shows is what is stored: edits left by a Cancel are gone.
    irSearchPathDialog->loadPrefs();
    presentToolDialog(*irSearchPathDialog, "IR Search Paths", nullptr);
}

void TonmiraDialog::showCopyFilenameToIRNameDialog()
{
    if (copyFilenameDialog == nullptr)
        return;
    juce::Component::SafePointer<TonmiraDialog> self(this);
    presentToolDialog(*copyFilenameDialog, "Copy Filename to IR Name",
                      [self](int)
                      {
                          // As with the batch tools, a copy still running when the window closes
                          // is stopped.
                          if (self != nullptr && self->copyFilenameDialog != nullptr &&
                              self->copyFilenameDialog->isProcessing())
                              self->copyFilenameDialog->stopProcessing();
                      });
}

void TonmiraDialog::showQuelvarInfoBox()
{
    // One box at a time: a second request while it is up does nothing. It is not shown through
    // presentToolDialog, so the toolWindow guard does not apply to it.
    if (quelvarBox != nullptr)
        return;
    juce::Component::SafePointer<TonmiraDialog> self(this);
    // The close callback clears quelvarBox so the next request builds a new box; through the
    // SafePointer it does nothing once this component is gone.
    quelvarBox = std::make_unique<QuelvarDialog>(this,
                                                 [self](int)
                                                 {
                                                     if (self != nullptr)
                                                         self->quelvarBox.reset();
                                                 });
}
