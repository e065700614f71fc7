#pragma once

#include "IRPhaseInvertThread.h"
#include "Tools/FolderBatchDialog.h"

// The IR Phase Invert window: the user picks a source folder and a destination folder and presses
// Invert; every WAV file, device dump and .ir file under the source folder gets a copy with its
// samples negated at the same place under the destination folder (IRPhaseInvertThread). The
// source files are never written: the same folder for both is refused. It asks once before it
// replaces files that exist.
//
// Built from the skin section "IRPhaseInvertSkin" with the form of the batch tools; the central
// component keeps it from its first use on, so the folders stay between showings.
class IRPhaseInvertDialog : public FolderBatchDialog<IRPhaseInvertThread>
{
public:
    static constexpr int kWidth = 700, kHeight = 260;
    static constexpr const char* kTitle = "IR Phase Invert";
    static constexpr const char* kSameFolderText =
        "The source and destination folders are the same. IR Phase Invert writes a copy of each IR and never "
        "changes the files it reads: please choose another destination folder.";

    explicit IRPhaseInvertDialog(TonmiraServices* services);
    ~IRPhaseInvertDialog() override;

    juce::File getErrorLogFile() const { return errorLogFolder.getChildFile(IRPhaseInvertThread::kLogFileName); }

    // True when the two name the same folder, through links as well.
    static bool isSameFolder(const juce::File& a, const juce::File& b);

private:
    void startTool() override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IRPhaseInvertDialog)
};
