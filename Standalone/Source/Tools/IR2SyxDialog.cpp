/*
 * Sets up the IR2Syx batch dialog. An anonymous helper builds the form layout for the skin
 * section, with source and destination folder fields bound to preferences, and the constructor
 * passes that layout to the folder-batch base. describe() and startTool() both ask the
 * communicator which device the dumps are for, so the text shown and the thread launched agree on
 * the model. startTool reads the two folders and the output format from the form and launches an
 * IR2SyxThread with them.
 */
#include "IR2SyxDialog.h"

#include "TonmiraCommunicator.h"
#include "TonmiraDeviceModels.h"

namespace
{
BatchToolForm::LAYOUT ir2SyxLayout()
{
    BatchToolForm::LAYOUT layout;
    layout.section = "IR2SyxSkin";
    layout.description = "Convert .syx and .ir IRs to Stellix Sysex IRs.";
    layout.fields = {
        BatchToolForm::sourceField(IR2SyxThread::kPatterns, &TonmiraPreferences::ir2SyxSourceDir),
        BatchToolForm::destField(IR2SyxThread::kPatterns, &TonmiraPreferences::ir2SyxDestDir),
    };
    return layout;
}
} // namespace

IR2SyxDialog::IR2SyxDialog(TonmiraServices* owner) : FolderBatchDialog(owner, ir2SyxLayout(), "converted")
{
    buildForm(kWidth, kHeight);
}

IR2SyxDialog::~IR2SyxDialog() = default;

juce::String IR2SyxDialog::describe() const
{
    // The dumps are for the device connected as the batch starts, else for a Stellix.
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    TonmiraCommunicator::recordsForFiles(services != nullptr ? services->getTonmiraCommunicator() : nullptr, version,
                                         sysinfo);
    return "Convert .syx and .ir IRs to " + TonmiraDeviceModels::nameOf(version.model) + " Sysex IRs.";
}

void IR2SyxDialog::startTool()
{
    // Choices 0 and 1 follow the order of the fields in ir2SyxLayout: source first, then
    // destination.
    const auto source = form.getChoice(0), dest = form.getChoice(1);
    // The device the dumps are for is the one connected as the batch starts.
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    TonmiraCommunicator::recordsForFiles(services != nullptr ? services->getTonmiraCommunicator() : nullptr, version,
                                         sysinfo);
    launch(std::make_unique<IR2SyxThread>(juce::Array<juce::File>(), source, dest, &progress.shared,
                                          (TONMIRA_OUTPUT_FORMAT_ID) form.getOutputFormat(), version, sysinfo),
           { {}, IR2SyxThread::kPatterns, true, dest.getChildFile(ToolBatchThread::kDumpFolder) },
           "The SOURCE directory does not contain any .syx or .ir files.", kTitle);
}
