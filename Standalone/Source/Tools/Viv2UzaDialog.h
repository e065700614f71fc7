#pragma once

#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "Tools/ToolBatchDialog.h"
#include "Viv2UzaThread.h"

#include <memory>

class SkinManager;
class TonmiraDialog;
class TonmiraPreferences;
class ZELDrawableButton;
class ZELLabelComponent;

// The batch converter's window: the user picks an output format, optionally Min Phase or Auto
// Trim, a source folder and a destination folder (with the choosers or by dropping them on
// their fields), and presses Convert. Every .wav file under the source folder becomes device
// IR .syx files under the destination folder, converted by the Viv2Uza worker while the
// dialog shows its progress; Cancel stops it before the next file.
//
// Built from the skin section "Viv2UzaSkin". The central component keeps the dialog from its
// first use on, so the folders, the format and the toggles stay from one showing to the next.
class Viv2UzaDialog : public ToolBatchDialog<Viv2UzaThread>
{
public:
    static constexpr int kWidth = 700, kHeight = 300;

    explicit Viv2UzaDialog(TonmiraDialog* central);
    ~Viv2UzaDialog() override;

    void loadPrefs();
    void setMRUViv2UzaSourceDir(const juce::File& folder);
    void setMRUViv2UzaDestDir(const juce::File& folder);

    // Progress back to 0 and the converted count emptied; before every showing.
    void clear();

    IR_PROCESSING_MODE getIrProcessingMode() const;
    void updateButtonEnabledStatus(bool busy);
    void handleToggleButton(juce::ToggleButton* toggle);
    void showIRFormatMenu();
    // The choice of the format menu (1 Standard, 2 Quelvar); 0 changes nothing.
    void formatChosen(int format);
    void convertIrs();

    // The folder a drop at (x, y) of the dialog would set: the source zone, the destination
    // zone, or neither.
    static const juce::Rectangle<int>& getSourceDropZone();
    static const juce::Rectangle<int>& getDestDropZone();

    // What the dialog holds, for its owner and its tests.
    TONMIRA_OUTPUT_FORMAT_ID getOutputFormat() const { return outputFormat; }
    const juce::File& getSourceFolder() const { return sourceFolder; }
    const juce::File& getDestFolder() const { return destFolder; }
    bool isSourceChosen() const { return sourceChosen; }
    bool isDestChosen() const { return destChosen; }
    const juce::Array<juce::File>& getFileList() const { return fileList; }
    juce::String getConvertedText() const;
    juce::String getFormatText() const;
    // Where the worker logs the files it could not convert (the desktop unless a test moves it).
    void setErrorLogFolder(const juce::File& folder) { errorLogFolder = folder; }
    juce::File getErrorLogFile() const;

    void mouseDown(const juce::MouseEvent& e) override;
    void buttonClicked(juce::Button* button) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    void initializeSkin();
    juce::Component* makeWidget(juce::XmlElement& widget, const juce::String& name);
    void chooseFolder(bool source);
    void takeFolder(bool source, const juce::File& folder);
    void batchEnded(Viv2UzaThread& ended, bool tellUser) override;
    static void setButtonEnabled(ZELDrawableButton* button, bool enabled);

    TonmiraDialog* central = nullptr;
    TonmiraPreferences* preferences = nullptr;
    SkinManager* skin = nullptr;

    juce::File sourceFolder, destFolder;
    bool sourceChosen = false, destChosen = false;
    TONMIRA_OUTPUT_FORMAT_ID outputFormat{};
    juce::Array<juce::File> fileList;
    std::unique_ptr<juce::PopupMenu> formatMenu;
    juce::File errorLogFolder;

    std::unique_ptr<ZELDrawableButton> background;
    std::unique_ptr<ZELDrawableButton> formatSelect;
    std::unique_ptr<ZELLabelComponent> formatSelectLabel;
    std::unique_ptr<juce::ToggleButton> minPhaseToggle, autoTrimToggle;
    std::unique_ptr<ZELDrawableButton> sourceBrowse, destBrowse, convert, cancel;
    std::unique_ptr<ZELLabelComponent> descriptionLabel, sourceLabel, destLabel, numConvertedLabel;
    std::unique_ptr<juce::TextEditor> sourceDirTextBox, destDirTextBox;
    std::unique_ptr<juce::ProgressBar> progressBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Viv2UzaDialog)
};
