#include "IR2SyxDialog.h"

#include "TonmiraCommunicator.h"
#include "TonmiraDialog.h"

namespace
{
BatchToolForm::LAYOUT ir2SyxLayout()
{
    BatchToolForm::LAYOUT layout;
    layout.section = "IR2SyxSkin";
    layout.description = "Convert .syx and .ir IRs to Vantor Sysex IRs.";
    layout.fields = {
        BatchToolForm::sourceField(IR2SyxThread::kPatterns, &TonmiraPreferences::ir2SyxSourceDir),
        BatchToolForm::destField(IR2SyxThread::kPatterns, &TonmiraPreferences::ir2SyxDestDir),
    };
    return layout;
}
} // namespace

IR2SyxDialog::IR2SyxDialog(TonmiraDialog* owner) : BatchToolDialog(owner, ir2SyxLayout(), "converted")
{
    buildForm(kWidth, kHeight);
}

IR2SyxDialog::~IR2SyxDialog() = default;

void IR2SyxDialog::startTool()
{
    const auto source = form.getChoice(0), dest = form.getChoice(1);
    if (!collectFiles(IR2SyxThread::kPatterns, true, "The SOURCE directory does not contain any .syx or .ir files.",
                      dest.getChildFile(ToolBatchThread::kDumpFolder)))
        return;
    bool replace = false;
    const auto outputsOf = [](const juce::File& in, const juce::File& out, const juce::File& f)
    { return juce::Array<juce::File> { IR2SyxThread::outputFileFor(in, out, f) }; };
    if (!askToReplaceOutputs(kTitle, outputsOf, source, dest, replace))
        return;

    // The device the dumps are for is the one connected as the batch starts.
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    TonmiraCommunicator::recordsForFiles(central != nullptr ? central->getTonmiraCommunicator() : nullptr, version,
                                         sysinfo);
    launch(std::make_unique<IR2SyxThread>(central, fileList, source, dest, &progress.shared,
                                          (TONMIRA_OUTPUT_FORMAT_ID) form.getOutputFormat(), version, sysinfo),
           replace);
}
