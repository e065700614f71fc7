/*
 * Sets up the IR Phase Invert window on the shared folder batch form: a source and a destination
 * folder, each remembered in the preferences, and an invert action. Pressing it refuses the same
 * folder for both, then hands the two folders to an IRPhaseInvertThread, with a message of its own
 * for a source that holds no IRs.
 */
#include "IRPhaseInvertDialog.h"

namespace
{
BatchToolForm::LAYOUT phaseInvertLayout()
{
    BatchToolForm::LAYOUT layout;
    layout.section = "IRPhaseInvertSkin";
    layout.description = "Invert the phase of WAV, .syx and .ir IRs.";
    layout.hasFormat = false;
    layout.fields = {
        BatchToolForm::sourceField(IRPhaseInvertThread::kPatterns, &TonmiraPreferences::irPhaseInvertSourceDir),
        BatchToolForm::destField(IRPhaseInvertThread::kPatterns, &TonmiraPreferences::irPhaseInvertDestDir),
    };
    layout.action = "invert";
    layout.count = "numInvertedLabel";
    return layout;
}
} // namespace

IRPhaseInvertDialog::IRPhaseInvertDialog(TonmiraServices* owner) : FolderBatchDialog(owner, phaseInvertLayout(), "inverted")
{
    buildForm(kWidth, kHeight);
}

IRPhaseInvertDialog::~IRPhaseInvertDialog() = default;

bool IRPhaseInvertDialog::isSameFolder(const juce::File& a, const juce::File& b)
{
    return ToolBatchThread::isSameFile(a, b);
}

void IRPhaseInvertDialog::startTool()
{
    const auto source = form.getChoice(0), dest = form.getChoice(1);
    if (isSameFolder(source, dest))
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kSameFolderText);
        return;
    }
    // The thread gets no preselected files, only the two folders; the launch settings repeat its
    // file patterns and the destination.
    launch(std::make_unique<IRPhaseInvertThread>(juce::Array<juce::File>(), source, dest, &progress.shared),
           { {}, IRPhaseInvertThread::kPatterns, true, dest },
           "The SOURCE directory does not contain any .wav, .syx or .ir files.", kTitle);
}
