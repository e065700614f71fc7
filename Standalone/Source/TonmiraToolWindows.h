#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CopyFilenameToIRNameDialog;
class IR2SyxDialog;
class IRCaptureDialog;
class IRPhaseInvertDialog;
class IRRenameDialog;
class IRSearchPathDialog;
class QuelvarDialog;
class RefIrBatchDialog;
class TonmiraServices;
class Viv2UzaDialog;

// The tool windows of the central component: it owns the tool dialogs, opens each modally in a
// window of its own without a modal loop (one window at a time), knows the window that is open and
// the Quelvar box, and closes them. Closing a batch tool's window stops its batch after the file in
// hand.
//
// The dialogs are built with the services, which they read the preferences, the skin and the
// engine through; the room reads the skin there too (the dialogs are built only once it is
// loaded) and asks its host for the component the tool windows are centred on.
class TonmiraToolWindows
{
public:
    // What the room needs of the window that owns it.
    class Host
    {
    public:
        virtual ~Host() = default;
        // What the tool windows are centred on: the main window, or the owner while it has none.
        virtual juce::Component& getToolWindowCentre() = 0;
    };

    TonmiraToolWindows(TonmiraServices& services, Host& host);
    ~TonmiraToolWindows();

    // The tool dialogs that live as long as the window (after the skin is read).
    void initializeToolDialogs();

    // The tool dialogs (commands 1012, 1015, 1016, 1018, 1019, 1064, 1092): each returns at once.
    void showViv2UzaDialog();
    void showIR2SyxDialog();
    void showIRPhaseInvertDialog();
    void showBatchCompensationDialog();
    void showIRRenameDialog();
    void showIRSearchPathDialog();
    void showCopyFilenameToIRNameDialog();
    // The capture dialog (owned by the central component) in the tool window, "IR Capture".
    void showIRCaptureDialog(IRCaptureDialog& dialog);
    void showQuelvarInfoBox();

    // Opens a dialog in the tool window; afterClosing runs once the window has gone. Nothing while
    // a tool window is open.
    void presentToolDialog(juce::Component& dialog, const juce::String& title, std::function<void(int)> afterClosing);

    // The batch tools finish the file in hand and stop.
    void stopBatches();
    // Closes an open tool window and Quelvar box, for the end of the window's life.
    void closeToolDialogs();
    // The dialogs go too (after closeToolDialogs), before the services they use.
    void releaseToolDialogs();

    // The tool dialogs as built (the batch tools on first use), the open tool window, the open
    // Quelvar box; null when there is none.
    Viv2UzaDialog* getViv2UzaDialog() const { return viv2UzaDialog.get(); }
    IR2SyxDialog* getIR2SyxDialog() const { return ir2SyxDialog.get(); }
    IRPhaseInvertDialog* getIRPhaseInvertDialog() const { return irPhaseInvertDialog.get(); }
    RefIrBatchDialog* getBatchCompensationDialog() const { return refIrBatchDialog.get(); }
    IRRenameDialog* getIRRenameDialog() const { return irRenameDialog.get(); }
    CopyFilenameToIRNameDialog* getCopyFilenameToIRNameDialog() const { return copyFilenameDialog.get(); }
    IRSearchPathDialog* getIRSearchPathDialog() const { return irSearchPathDialog.get(); }
    juce::DialogWindow* getToolWindow() const { return toolWindow.getComponent(); }
    QuelvarDialog* getQuelvarBox() const { return quelvarBox.get(); }

private:
    bool isSkinLoaded() const;
    // A batch tool's dialog, made on first use and kept: emptied of its last count and shown; the
    // window closed while a batch runs stops it after the file in hand.
    template <typename Dialog>
    void showBatchTool(std::unique_ptr<Dialog> TonmiraToolWindows::*dialog, const juce::String& title);

    TonmiraServices& services;
    Host& host;
    std::unique_ptr<Viv2UzaDialog> viv2UzaDialog;
    std::unique_ptr<IR2SyxDialog> ir2SyxDialog;
    std::unique_ptr<IRPhaseInvertDialog> irPhaseInvertDialog;
    std::unique_ptr<RefIrBatchDialog> refIrBatchDialog;
    std::unique_ptr<IRRenameDialog> irRenameDialog;
    std::unique_ptr<CopyFilenameToIRNameDialog> copyFilenameDialog;
    std::unique_ptr<IRSearchPathDialog> irSearchPathDialog;
    std::unique_ptr<QuelvarDialog> quelvarBox;
    juce::Component::SafePointer<juce::DialogWindow> toolWindow;
    // The windows' callbacks hold a weak copy: they do nothing once the room has gone.
    std::shared_ptr<TonmiraToolWindows*> self = std::make_shared<TonmiraToolWindows*>(this);

    JUCE_DECLARE_NON_COPYABLE(TonmiraToolWindows)
};
