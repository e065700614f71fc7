/*
 * Runs the reference-IR batch tool on the shared batch form, with three fields: source folder,
 * reference IR and destination folder. A chosen reference is screened by acceptReference through
 * the form's acceptChoice hook. It is screened again in startTool just before the worker is made.
 * Both checks go through makeReference and referenceRefusal, so the user sees the same refusal
 * text either time. acceptReference stores the channel and whether the file is stereo, and
 * describeChoice reads them to label the reference's path box.
 */
#include "RefIrBatchDialog.h"

namespace
{
BatchToolForm::LAYOUT refIrBatchLayout()
{
    BatchToolForm::LAYOUT layout;
    layout.section = "RefIRBatchSkin";
    layout.description = "Correct IRs with a reference IR and convert them to Stellix Sysex IRs.";
    // The reference row is written out in full rather than by a helper. It takes the same file
    // patterns as the source and destination rows and remembers its own folder in
    // batchCompRefIrDir.
    layout.fields = {
        BatchToolForm::sourceField(RefIrBatchThread::kPatterns, &TonmiraPreferences::batchCompSourceDir),
        { "refIrLabel", "refIrTextBox", "refIrBrowse", "Reference IR:", true, "Select a reference IR.",
          RefIrBatchThread::kPatterns, &TonmiraPreferences::batchCompRefIrDir, {} },
        BatchToolForm::destField(RefIrBatchThread::kPatterns, &TonmiraPreferences::batchCompDestDir),
    };
    return layout;
}
} // namespace

RefIrBatchDialog::RefIrBatchDialog(TonmiraServices* owner) : FolderBatchDialog(owner, refIrBatchLayout(), "converted")
{
    // Only the reference field is screened; a choice in any other field is accepted as it is.
    form.acceptChoice = [this](int field, const juce::File& chosen)
    { return field != eFieldReference || acceptReference(chosen); };
    // The box says which channel of a stereo reference is in use.
    form.describeChoice = [this](int field, const juce::File& chosen)
    {
        auto text = chosen.getFullPathName();
        // A mono reference shows only its path; a stereo one gets its channel added, e.g. channel
        // 2 appends "  (right channel)".
        if (field == eFieldReference && referenceStereo)
            text << (referenceChannel == 1 ? "  (left channel)" : "  (right channel)");
        return text;
    };
    buildForm(kWidth, kHeight);
}

RefIrBatchDialog::~RefIrBatchDialog() = default;

juce::String RefIrBatchDialog::referenceRefusal(RefIrBatchThread::ReferenceResult result, const juce::File& file)
{
    using R = RefIrBatchThread::ReferenceResult;
    // ok yields the empty string, which the callers test with isNotEmpty. unreadable, and any
    // value the switch does not name, falls through to the cannot-be-read text.
    switch (result)
    {
        case R::ok: return {};
        case R::silent:
            return "The reference IR \"" + file.getFileName()
                   + "\" is silent: all of its samples are zero, so there is nothing to correct the IRs by. "
                     "Please choose another reference IR.";
        case R::unreadable: break;
    }
    return "The reference IR \"" + file.getFileName()
           + "\" cannot be read. Please choose a WAV, .syx or .ir IR file that Tonmira can load.";
}

bool RefIrBatchDialog::acceptReference(const juce::File& file)
{
    RefIrBatchThread::REFERENCE spectrum;
    bool stereo = false;
    // The first read uses channel 1 and is the only one that asks whether the file is stereo. An
    // unreadable file is refused at once, without asking for a channel.
    auto result = RefIrBatchThread::makeReference(file, 1, spectrum, &stereo);
    int channel = 1;
    if (stereo && result != RefIrBatchThread::ReferenceResult::unreadable)
    {
        const auto answer = ZELAlerts_Get().askYesNoCancel(
            ZELAlerts::Icon::Question, kTitle,
            "\"" + file.getFileName() + "\" is a stereo file. Which of its channels is the reference IR?", "Left",
            "Right", "Cancel");
        if (answer == ZELAlerts::Answer::Cancel)
            return false;
        // The first button, "Left", answers Yes and gives channel 1, and "Right" gives channel 2.
        // The reference is then read again, so a silent right channel is refused even when the
        // left one is not.
        channel = answer == ZELAlerts::Answer::Yes ? 1 : 2;
        result = RefIrBatchThread::makeReference(file, channel, spectrum);
    }
    if (const auto refusal = referenceRefusal(result, file); refusal.isNotEmpty())
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", refusal);
        return false;
    }
    // The stored channel and stereo flag change only on success, so a refused choice leaves the
    // previous reference's values in place.
    referenceChannel = channel;
    referenceStereo = stereo;
    return true;
}

void RefIrBatchDialog::startTool()
{
    // The reference is read again: it may have changed on disk since it was chosen.
    const auto referenceFile = form.getChoice(eFieldReference);
    RefIrBatchThread::REFERENCE spectrum;
    // The channel picked when the file was chosen is used, without asking again.
    const auto result = RefIrBatchThread::makeReference(referenceFile, referenceChannel, spectrum);
    if (const auto refusal = referenceRefusal(result, referenceFile); refusal.isNotEmpty())
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", refusal);
        return;
    }
    const auto source = form.getChoice(eFieldSource), dest = form.getChoice(eFieldDest);
    // The spectrum is moved into the worker and is not used here afterwards.
    launch(std::make_unique<RefIrBatchThread>(juce::Array<juce::File>(), source, dest, &progress.shared,
                                              (TONMIRA_OUTPUT_FORMAT_ID) form.getOutputFormat(), std::move(spectrum)),
           { {}, RefIrBatchThread::kPatterns, true, dest.getChildFile(ToolBatchThread::kDumpFolder) },
           "The SOURCE directory does not contain any .wav, .syx or .ir files.", kTitle);
}
