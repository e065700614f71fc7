/*
 * Owns the tool dialogs and shows one at a time in a window from ToolDialogs::launch, centred on
 * the host's component; toolWindow, a SafePointer, blocks a second request until that window has
 * gone. The rename, search-path and copy-filename dialogs are built together once the skin is
 * loaded. The four batch tools are built on their first show through a pointer to their member.
 * Every closing callback holds a weak copy of self, so teardown resets self first, then closes the
 * windows, then frees the dialogs.
 */
#include "TonmiraToolWindows.h"

#include "TonmiraServices.h"
#include "Tools/CopyFilenameToIRNameDialog.h"
#include "Tools/IR2SyxDialog.h"
#include "Tools/IRCaptureDialog.h"
#include "Tools/IRPhaseInvertDialog.h"
#include "Tools/IRRenameDialog.h"
#include "Tools/IRSearchPathDialog.h"
#include "Tools/QuelvarDialog.h"
#include "Tools/RefIrBatchDialog.h"
#include "Tools/ToolDialogSupport.h"
#include "Tools/Viv2UzaDialog.h"
#include "UI/SkinManager.h"

TonmiraToolWindows::TonmiraToolWindows(TonmiraServices& s, Host& h) : services(s), host(h) {}

TonmiraToolWindows::~TonmiraToolWindows()
{
    // From here on any closing callback, including the Quelvar box's, finds the room expired and
    // returns before touching members that are being destroyed.
    self.reset();
    // The window is deleted before the dialogs it may be showing are released.
    closeToolDialogs();
    releaseToolDialogs();
}

bool TonmiraToolWindows::isSkinLoaded() const
{
    auto* skin = services.getTonmiraSkin();
    return skin != nullptr && skin->isSkinLoaded();
}

void TonmiraToolWindows::initializeToolDialogs()
{
    // Without a skin the three pointers stay null, and their show methods then return without
    // showing anything.
    if (!isSkinLoaded())
        return;
    if (irRenameDialog == nullptr)
        irRenameDialog = std::make_unique<IRRenameDialog>(&services);
    if (irSearchPathDialog == nullptr)
    {
        irSearchPathDialog = std::make_unique<IRSearchPathDialog>(&services);
        // Reading the stored paths now fills the list before the first show, which reads them
        // again.
        irSearchPathDialog->loadPrefs();
    }
    if (copyFilenameDialog == nullptr)
        copyFilenameDialog = std::make_unique<CopyFilenameToIRNameDialog>(&services);
}

void TonmiraToolWindows::presentToolDialog(juce::Component& dialog, const juce::String& title,
                                           std::function<void(int)> afterClosing)
{
    // One tool at a time: the window is modal, so a second request can only come from code.
    if (toolWindow != nullptr)
        return;
    juce::DialogWindow::LaunchOptions options;
    ToolDialogs::fillLaunchOptions(options, title, dialog, &host.getToolWindowCentre());
    // Only the weak copy is captured: a window that closes after the room is gone never runs
    // afterClosing, which may capture this.
    std::weak_ptr<TonmiraToolWindows*> room = self;
    toolWindow = ToolDialogs::launch(options,
                                     [room, afterClosing](int result)
                                     {
                                         if (room.expired())
                                             return;
                                         if (afterClosing != nullptr)
                                             afterClosing(result);
                                     });
}

void TonmiraToolWindows::closeToolDialogs()
{
    // The SafePointer reads null once the window has closed by itself, so a window that is already
    // gone is not deleted twice.
    if (auto* window = toolWindow.getComponent())
        delete window;
    quelvarBox.reset();
}

void TonmiraToolWindows::releaseToolDialogs()
{
    viv2UzaDialog.reset();
    ir2SyxDialog.reset();
    irPhaseInvertDialog.reset();
    refIrBatchDialog.reset();
    irRenameDialog.reset();
    copyFilenameDialog.reset();
    irSearchPathDialog.reset();
}

void TonmiraToolWindows::stopBatches()
{
    // A batch dialog stays null until its first show, so tools never opened are skipped.
    if (viv2UzaDialog != nullptr)
        viv2UzaDialog->stopProcessing();
    if (ir2SyxDialog != nullptr)
        ir2SyxDialog->stopProcessing();
    if (irPhaseInvertDialog != nullptr)
        irPhaseInvertDialog->stopProcessing();
    if (refIrBatchDialog != nullptr)
        refIrBatchDialog->stopProcessing();
    if (copyFilenameDialog != nullptr)
        copyFilenameDialog->stopProcessing();
}

// The pointer to member lets one body build and keep each tool's dialog. For example,
// showIR2SyxDialog passes &ir2SyxDialog, so the first call fills that field and later calls reuse
// it.
template <typename Dialog>
void TonmiraToolWindows::showBatchTool(std::unique_ptr<Dialog> TonmiraToolWindows::*member, const juce::String& title)
{
    if (!isSkinLoaded())
        return;
    auto& dialog = this->*member;
    if (dialog == nullptr)
        dialog = std::make_unique<Dialog>(&services);
    // The dialog is emptied of its last count before it is shown again.
    dialog->clear();
    presentToolDialog(*dialog, title,
                      [this, member](int)
                      {
                          // Closed while searching or converting: the batch stops after the file
                          // in hand. Closed while it waits for the answer to the replace question:
                          // it does not start, and nothing more is asked.
                          if (auto& open = this->*member; open != nullptr)
                              open->stopProcessing();
                      });
}

void TonmiraToolWindows::showViv2UzaDialog() { showBatchTool(&TonmiraToolWindows::viv2UzaDialog, "Viv2Uza"); }

void TonmiraToolWindows::showIR2SyxDialog() { showBatchTool(&TonmiraToolWindows::ir2SyxDialog, IR2SyxDialog::kTitle); }

void TonmiraToolWindows::showIRPhaseInvertDialog()
{
    showBatchTool(&TonmiraToolWindows::irPhaseInvertDialog, IRPhaseInvertDialog::kTitle);
}

void TonmiraToolWindows::showBatchCompensationDialog()
{
    showBatchTool(&TonmiraToolWindows::refIrBatchDialog, RefIrBatchDialog::kTitle);
}

void TonmiraToolWindows::showIRRenameDialog()
{
    // The dialog exists only if initializeToolDialogs ran with a loaded skin.
    if (irRenameDialog != nullptr)
        presentToolDialog(*irRenameDialog, "IR Rename", nullptr);
}

void TonmiraToolWindows::showIRSearchPathDialog()
{
    if (irSearchPathDialog == nullptr)
        return;
    // What the list shows is what is stored: edits left by a Cancel are gone.
    irSearchPathDialog->loadPrefs();
    presentToolDialog(*irSearchPathDialog, "IR Search Paths", nullptr);
}

void TonmiraToolWindows::showCopyFilenameToIRNameDialog()
{
    if (copyFilenameDialog == nullptr)
        return;
    presentToolDialog(*copyFilenameDialog, "Copy Filename to IR Name",
                      [this](int)
                      {
                          // The dialog is stopped only if its batch is running when the window
                          // closes.
                          if (copyFilenameDialog != nullptr && copyFilenameDialog->isProcessing())
                              copyFilenameDialog->stopProcessing();
                      });
}

void TonmiraToolWindows::showIRCaptureDialog(IRCaptureDialog& dialog)
{
    // The dialog is owned by the caller, so nothing is built here and no skin is checked.
    presentToolDialog(dialog, "IR Capture", nullptr);
    // The state of the link as it is now, not as it was when the dialog was last shown.
    dialog.updateButtonEnabledStatus();
}

void TonmiraToolWindows::showQuelvarInfoBox()
{
    // A second request while a box is open does nothing.
    if (quelvarBox != nullptr)
        return;
    std::weak_ptr<TonmiraToolWindows*> room = self;
    quelvarBox = std::make_unique<QuelvarDialog>(&services,
                                                 [room](int)
                                                 {
                                                     // The box's own close empties quelvarBox, so the
                                                     // next call builds a new box; if the room has gone,
                                                     // lock fails and nothing is touched.
                                                     if (auto r = room.lock())
                                                         (*r)->quelvarBox.reset();
                                                 });
}
