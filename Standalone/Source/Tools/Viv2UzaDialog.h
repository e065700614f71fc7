#pragma once

#include "TonmiraProcessing.h"
#include "Tools/FolderBatchDialog.h"
#include "Viv2UzaThread.h"

#include <memory>

// The batch converter's window: the user picks an output format, optionally Min Phase or Auto
// Trim, a source folder and a destination folder (with the choosers or by dropping them on
// their fields), and presses Convert. Every .wav file under the source folder becomes device
// IR .syx files under the destination folder, converted by the Viv2Uza worker while the
// dialog shows its progress; Cancel stops it before the next file.
//
// Built from the skin section "Viv2UzaSkin" with the form of the batch tools (BatchToolForm).
// The central component keeps the dialog from its first use on, so the folders, the format and
// the toggles stay from one showing to the next.
class Viv2UzaDialog : public FolderBatchDialog<Viv2UzaThread>
{
public:
    static constexpr int kWidth = 700, kHeight = 300;
    enum
    {
        eFieldSource = 0,
        eFieldDest = 1
    };

    explicit Viv2UzaDialog(TonmiraServices* services);
    ~Viv2UzaDialog() override;

    void loadPrefs() { form.loadPrefs(); }
    void setMRUViv2UzaSourceDir(const juce::File& folder) { form.remember(eFieldSource, folder); }
    void setMRUViv2UzaDestDir(const juce::File& folder) { form.remember(eFieldDest, folder); }

    IR_PROCESSING_MODE getIrProcessingMode() const;
    void updateButtonEnabledStatus(bool busy) { form.updateButtonEnabledStatus(busy); }
    void handleToggleButton(juce::ToggleButton* toggle);
    void showIRFormatMenu() { form.showFormatMenu(); }
    // The choice of the format menu (1 Standard, 2 Quelvar); 0 changes nothing.
    void formatChosen(int format) { form.formatChosen(format); }
    void convertIrs();

    // The folder a drop at (x, y) of the dialog would set: the source zone, the destination
    // zone, or neither.
    static const juce::Rectangle<int>& getSourceDropZone();
    static const juce::Rectangle<int>& getDestDropZone();

    // What the dialog holds, for its owner and its tests.
    TONMIRA_OUTPUT_FORMAT_ID getOutputFormat() const { return (TONMIRA_OUTPUT_FORMAT_ID) form.getOutputFormat(); }
    const juce::File& getSourceFolder() const { return form.getStart(eFieldSource); }
    const juce::File& getDestFolder() const { return form.getStart(eFieldDest); }
    bool isSourceChosen() const { return form.isChosen(eFieldSource); }
    bool isDestChosen() const { return form.isChosen(eFieldDest); }
    juce::String getConvertedText() const { return form.getCountText(); }
    juce::String getFormatText() const { return form.getFormatText(); }
    juce::File getErrorLogFile() const { return errorLogFolder.getChildFile("Tonmira-Viv2Uza-Batch-Errors.log"); }

private:
    std::vector<ToolDialogs::WidgetRow> ownWidgetRows() override;
    bool ownButtonClicked(juce::Button* button) override;
    void startTool() override { convertIrs(); }

    std::unique_ptr<juce::ToggleButton> minPhaseToggle, autoTrimToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Viv2UzaDialog)
};
