#pragma once

#include "IR2SyxThread.h"
#include "Tools/FolderBatchDialog.h"

// The IR2Syx window: the user picks an output format (Standard or Quelvar), a source folder and a
// destination folder, and presses Convert; every device dump and .ir file under the source folder
// becomes a dump in that format under "SYX" in the destination folder (IR2SyxThread), for the
// connected device, else for a Stellix, as Save Mix to File decides. It asks once before it
// replaces files that exist.
//
// Built from the skin section "IR2SyxSkin" with the form of the batch tools; the central
// component keeps it from its first use on, so folders and format stay between showings.
class IR2SyxDialog : public FolderBatchDialog<IR2SyxThread>
{
public:
    static constexpr int kWidth = 700, kHeight = 300;
    static constexpr const char* kTitle = "IR2Syx";

    explicit IR2SyxDialog(TonmiraServices* services);
    ~IR2SyxDialog() override;

    // What the dialog holds, for its owner and its tests.
    juce::File getErrorLogFile() const { return errorLogFolder.getChildFile(IR2SyxThread::kLogFileName); }

private:
    void startTool() override;
    juce::String describe() const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IR2SyxDialog)
};
