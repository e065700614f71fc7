#include "Viv2UzaDialog.h"

#include "TonmiraDialog.h"
#include "TonmiraPreferences.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "Viv2UzaThread.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"

namespace
{
const juce::String kSelectFormatText = "    Select an IR format";

// A remembered folder as the preferences hold it; nothing for an empty or relative text.
juce::File folderFromPreference(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
}
} // namespace

Viv2UzaDialog::Viv2UzaDialog(TonmiraDialog* owner)
    : central(owner), errorLogFolder(juce::File::getSpecialLocation(juce::File::userDesktopDirectory))
{
    if (central != nullptr)
    {
        preferences = central->getPreferencesFile();
        skin = central->getTonmiraSkin();
    }
    setOpaque(false);
    loadPrefs();
    initializeSkin();
    setSize(kWidth, kHeight);
}

Viv2UzaDialog::~Viv2UzaDialog() = default;

const juce::Rectangle<int>& Viv2UzaDialog::getSourceDropZone()
{
    static const juce::Rectangle<int> zone(15, 130, 700, 20);
    return zone;
}

const juce::Rectangle<int>& Viv2UzaDialog::getDestDropZone()
{
    static const juce::Rectangle<int> zone(15, 190, 700, 20);
    return zone;
}

void Viv2UzaDialog::loadPrefs()
{
    sourceFolder =
        preferences != nullptr ? folderFromPreference(preferences->viv2UzaSourceDir) : juce::File();
    destFolder = preferences != nullptr ? folderFromPreference(preferences->viv2UzaDestDir) : juce::File();
}

void Viv2UzaDialog::setMRUViv2UzaSourceDir(const juce::File& folder)
{
    if (preferences != nullptr)
        preferences->viv2UzaSourceDir = folder.getFullPathName();
    sourceFolder = folder;
}

void Viv2UzaDialog::setMRUViv2UzaDestDir(const juce::File& folder)
{
    if (preferences != nullptr)
        preferences->viv2UzaDestDir = folder.getFullPathName();
    destFolder = folder;
}

//==============================================================================
void Viv2UzaDialog::initializeSkin()
{
    if (auto* section = ToolDialogs::findSkinSection(skin, "Viv2UzaSkin"))
        ToolDialogs::buildFromSkin(*this, skin, *section, background,
                                   [this](juce::XmlElement& w, const juce::String& name)
                                   { return makeWidget(w, name); });
}

juce::Component* Viv2UzaDialog::makeWidget(juce::XmlElement& w, const juce::String& name)
{
    if (name == "IRFormatSelect")
    {
        // The drop-down's picture: the label over it takes the clicks.
        formatSelect = ToolDialogs::makeButton(skin, w, name, nullptr);
        return formatSelect.get();
    }
    if (name == "IRFormatSelectLabel")
    {
        formatSelectLabel = ToolDialogs::makeLabel(skin, w, name, kSelectFormatText);
        formatSelectLabel->addMouseListener(this, false);
        return formatSelectLabel.get();
    }
    if (name == "minPhaseToggle" || name == "autoTrimToggle")
    {
        auto& toggle = name == "minPhaseToggle" ? minPhaseToggle : autoTrimToggle;
        toggle = ToolDialogs::makeToggle(w, name, w.getStringAttribute("text"));
        toggle->addListener(this);
        return toggle.get();
    }
    if (name == "sourceBrowse" || name == "destBrowse" || name == "convert" || name == "cancel")
    {
        auto& button = name == "sourceBrowse" ? sourceBrowse
                       : name == "destBrowse" ? destBrowse
                       : name == "convert"    ? convert
                                              : cancel;
        button = ToolDialogs::makeButton(skin, w, name, this);
        setButtonEnabled(button.get(), false);
        return button.get();
    }
    if (name == "descriptionLabel")
        return (descriptionLabel =
                    ToolDialogs::makeLabel(skin, w, name, "Convert WAV IRs to Vantor Sysex IRs."))
            .get();
    if (name == "sourceLabel")
        return (sourceLabel = ToolDialogs::makeLabel(skin, w, name, "Source Folder:")).get();
    if (name == "destLabel")
        return (destLabel = ToolDialogs::makeLabel(skin, w, name, "Destination Folder:")).get();
    if (name == "sourceDirTextBox")
        return (sourceDirTextBox = ToolDialogs::makePathBox(w, name)).get();
    if (name == "destDirTextBox")
        return (destDirTextBox = ToolDialogs::makePathBox(w, name)).get();
    if (name == "numConvertedLabel")
        return (numConvertedLabel = ToolDialogs::makeLabel(skin, w, name, {})).get();
    if (name == "progressBar")
        return (progressBar = ToolDialogs::makeProgressBar(w, progress.shown)).get();
    return nullptr;
}

juce::String Viv2UzaDialog::getConvertedText() const
{
    return numConvertedLabel != nullptr ? numConvertedLabel->getText() : juce::String();
}

juce::String Viv2UzaDialog::getFormatText() const
{
    return formatSelectLabel != nullptr ? formatSelectLabel->getText() : juce::String();
}

juce::File Viv2UzaDialog::getErrorLogFile() const
{
    return errorLogFolder.getChildFile("Tonmira-Viv2Uza-Batch-Errors.log");
}

void Viv2UzaDialog::setButtonEnabled(ZELDrawableButton* button, bool enabled)
{
    if (button != nullptr)
        button->setEnabled(enabled, true);
}

//==============================================================================
void Viv2UzaDialog::clear()
{
    progress.reset();
    if (numConvertedLabel != nullptr)
        numConvertedLabel->setText({}, juce::dontSendNotification);
}

IR_PROCESSING_MODE Viv2UzaDialog::getIrProcessingMode() const
{
    if (minPhaseToggle != nullptr && minPhaseToggle->getToggleState())
        return eIrModeMinPhase;
    if (autoTrimToggle != nullptr && autoTrimToggle->getToggleState())
        return eIrModeAutoTrim;
    return eIrModeNone;
}

void Viv2UzaDialog::updateButtonEnabledStatus(bool busy)
{
    if (busy)
    {
        setButtonEnabled(convert.get(), false);
        setButtonEnabled(sourceBrowse.get(), false);
        setButtonEnabled(destBrowse.get(), false);
        setButtonEnabled(cancel.get(), true);
        for (juce::Component* c : std::initializer_list<juce::Component*>{
                 formatSelectLabel.get(), minPhaseToggle.get(), autoTrimToggle.get()})
            if (c != nullptr)
                c->setEnabled(false);
        return;
    }

    for (juce::Component* c : std::initializer_list<juce::Component*>{
             formatSelectLabel.get(), minPhaseToggle.get(), autoTrimToggle.get()})
        if (c != nullptr)
            c->setEnabled(true);
    if (sourceChosen && destChosen)
    {
        setButtonEnabled(convert.get(), true);
        setButtonEnabled(cancel.get(), false);
    }
    if (outputFormat != 0)
    {
        setButtonEnabled(sourceBrowse.get(), true);
        setButtonEnabled(destBrowse.get(), true);
    }
}

void Viv2UzaDialog::handleToggleButton(juce::ToggleButton* toggle)
{
    if (minPhaseToggle == nullptr || autoTrimToggle == nullptr)
        return;
    if (minPhaseToggle->getToggleState() && autoTrimToggle->getToggleState())
    {
        auto* other = toggle == minPhaseToggle.get() ? autoTrimToggle.get() : minPhaseToggle.get();
        other->setToggleState(false, juce::dontSendNotification);
    }
}

void Viv2UzaDialog::showIRFormatMenu()
{
    if (formatMenu == nullptr)
    {
        formatMenu = std::make_unique<juce::PopupMenu>();
        formatMenu->addItem((int)eOutputFormatQuelvar, "Quelvar");
        formatMenu->addItem((int)eOutputFormatStandard, "Standard");
    }
    juce::Component::SafePointer<Viv2UzaDialog> self(this);
    auto options = juce::PopupMenu::Options();
    if (formatSelectLabel != nullptr)
        options = options.withTargetComponent(formatSelectLabel.get());
    formatMenu->showMenuAsync(options,
                              [self](int result)
                              {
                                  if (self != nullptr)
                                      self->formatChosen(result);
                              });
}

void Viv2UzaDialog::formatChosen(int format)
{
    if (format != (int)eOutputFormatStandard && format != (int)eOutputFormatQuelvar)
        return;
    outputFormat = (TONMIRA_OUTPUT_FORMAT_ID)format;
    if (formatSelectLabel != nullptr)
        formatSelectLabel->setText(format == (int)eOutputFormatStandard ? "Standard" : "Quelvar",
                                   juce::dontSendNotification);
    updateButtonEnabledStatus(false);
}

void Viv2UzaDialog::mouseDown(const juce::MouseEvent& e)
{
    if (formatSelectLabel != nullptr && e.eventComponent == formatSelectLabel.get() &&
        formatSelectLabel->isEnabled())
        showIRFormatMenu();
}

//==============================================================================
void Viv2UzaDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == minPhaseToggle.get() || button == autoTrimToggle.get())
        handleToggleButton(static_cast<juce::ToggleButton*>(button));
    else if (button == sourceBrowse.get())
        chooseFolder(true);
    else if (button == destBrowse.get())
        chooseFolder(false);
    else if (button == convert.get())
        convertIrs();
    else if (button == cancel.get())
    {
        if (isProcessing())
            getWorker()->setRunFlag(false);
    }
}

void Viv2UzaDialog::chooseFolder(bool source)
{
    ZELFileChoosers::Request request;
    request.kind = ZELFileChoosers::Kind::Folder;
    request.title = source ? "Select a source folder." : "Select a destination folder.";
    request.start = source ? sourceFolder : destFolder;
    request.patterns = "*.wav";
    const auto chosen = ZELFileChoosers_Get().choose(request);
    if (chosen.isEmpty() || chosen.getFirst() == juce::File())
        return;
    takeFolder(source, chosen.getFirst());
}

void Viv2UzaDialog::takeFolder(bool source, const juce::File& folder)
{
    if (source)
    {
        setMRUViv2UzaSourceDir(folder);
        if (sourceDirTextBox != nullptr)
            sourceDirTextBox->setText(folder.getFullPathName(), juce::dontSendNotification);
        sourceChosen = true;
    }
    else
    {
        setMRUViv2UzaDestDir(folder);
        if (destDirTextBox != nullptr)
            destDirTextBox->setText(folder.getFullPathName(), juce::dontSendNotification);
        destChosen = true;
    }
    updateButtonEnabledStatus(false);
}

void Viv2UzaDialog::filesDropped(const juce::StringArray& files, int x, int y)
{
    if (outputFormat == 0)
    {
        ZELAlerts_Get().showMessage(
            ZELAlerts::Icon::Warning, {},
            "Please select an output format before selecting source and destination folders.");
        return;
    }
    const auto drop = ToolDialogs::classifyFolderDrop(files);
    if (drop != ToolDialogs::FolderDrop::folder)
    {
        ToolDialogs::explainFolderDrop(drop);
        return;
    }
    const juce::File folder(files[0]);
    const juce::Point<int> at(x, y);
    if (getSourceDropZone().contains(at) && sourceBrowse != nullptr && sourceBrowse->isEnabled())
        takeFolder(true, folder);
    else if (getDestDropZone().contains(at) && destBrowse != nullptr && destBrowse->isEnabled())
        takeFolder(false, folder);
}

//==============================================================================
void Viv2UzaDialog::convertIrs()
{
    fileList = ToolDialogs::findFilesUnder(sourceFolder, "*.wav");
    if (fileList.isEmpty())
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error",
                                    "The SOURCE directory does not contain any .wav files.");
        return;
    }

    if (numConvertedLabel != nullptr)
        numConvertedLabel->setText({}, juce::dontSendNotification);
    updateButtonEnabledStatus(true);
    const auto mode = getIrProcessingMode();

    prepareBatch();
    auto next = std::make_unique<Viv2UzaThread>(central, fileList, fileList.size(), sourceFolder, destFolder,
                                                &progress.shared, mode, outputFormat);
    next->setErrorLogFolder(errorLogFolder);
    startBatch(std::move(next));
}

void Viv2UzaDialog::batchEnded(Viv2UzaThread& ended, bool tellUser)
{
    juce::String text = juce::String(ended.getNumIrsConverted()) + " IRs converted.";
    // The files that failed are named in the log only: say where it is.
    if (ended.getNumFilesNotConverted() > 0)
        text << " Some files were not converted; see " << ended.getErrorLogFile().getFullPathName() << ".";
    if (numConvertedLabel != nullptr)
        numConvertedLabel->setText(text, juce::dontSendNotification);

    setButtonEnabled(convert.get(), true);
    setButtonEnabled(sourceBrowse.get(), true);
    setButtonEnabled(destBrowse.get(), true);
    setButtonEnabled(cancel.get(), false);
    for (juce::Component* c : std::initializer_list<juce::Component*>{
             formatSelectLabel.get(), minPhaseToggle.get(), autoTrimToggle.get()})
        if (c != nullptr)
            c->setEnabled(true);

    if (tellUser)
        ended.showPendingAlerts();
}
