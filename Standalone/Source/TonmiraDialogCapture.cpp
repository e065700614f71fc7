// The central component's side of the IR capture dialog: making it, presenting it and its guide.

#include "TonmiraDialog.h"

#include "Tools/IRCaptureDialog.h"
#include "UI/ZELLabelComponent.h"

void TonmiraDialog::initializeIRCapture()
{
    if (irCaptureDialog != nullptr)
        return;
    irCaptureDialog = std::make_unique<IRCaptureDialog>(irCaptureImage, this, static_cast<IRCaptureDialog::Host*>(this));
    // Until a device menu is opened elsewhere, the dialog's labels show the device and the link.
    deviceConnection->setLabels(irCaptureDialog->getDeviceLabel(), irCaptureDialog->getConnectionLabel());
    addDeviceListener(irCaptureDialog.get());
}

void TonmiraDialog::closeIRCapture()
{
    // Its window, when open, has gone with the other tool windows.
    if (irCaptureDialog != nullptr)
        removeDeviceListener(irCaptureDialog.get());
    irCaptureDialog.reset();
}

void TonmiraDialog::showIRCaptureDialog()
{
    if (irCaptureDialog == nullptr)
        return;
    toolWindows.showIRCaptureDialog(*irCaptureDialog);
}

void TonmiraDialog::launchIRCaptureGuide() { IRCaptureDialog::launchGuide(); }

