#include "BatchToolForm.h"

#include "Tools/ToolDialogSupport.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELPopupMenu.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"

BatchToolForm::BatchToolForm(juce::Component& d, juce::Button::Listener& l, LAYOUT s, TonmiraPreferences* prefs,
                             SkinManager* skinManager, double& progressValue)
    : dialog(d), listener(l), layout(std::move(s)), preferences(prefs), skin(skinManager), progress(progressValue)
{
    choices.resize(layout.fields.size());
    loadPrefs();
}

void BatchToolForm::loadPrefs()
{
    for (size_t i = 0; i < layout.fields.size(); ++i)
    {
        // A remembered place only serves as the chooser's start until the user picks.
        const auto& field = layout.fields[i];
        const auto path =
            preferences != nullptr && field.preference != nullptr ? preferences->*(field.preference) : juce::String();
        choices[i].start = TonmiraPreferences::rememberedFolder(path, {});
    }
}

void BatchToolForm::remember(int index, const juce::File& place)
{
    const auto& field = layout.fields[(size_t) index];
    if (preferences != nullptr && field.preference != nullptr)
        preferences->*(field.preference) = place.getFullPathName();
    choices[(size_t) index].start = place;
}

BatchToolForm::~BatchToolForm() = default;

BatchToolForm::FIELD BatchToolForm::sourceField(const juce::String& patterns,
                                                juce::String TonmiraPreferences::*preference,
                                                juce::Rectangle<int> dropZone)
{
    return { "sourceLabel", "sourceDirTextBox", "sourceBrowse", "Source Folder:", false, "Select a source folder.",
             patterns, preference, dropZone };
}

BatchToolForm::FIELD BatchToolForm::destField(const juce::String& patterns, juce::String TonmiraPreferences::*preference,
                                              juce::Rectangle<int> dropZone)
{
    return { "destLabel", "destDirTextBox", "destBrowse", "Destination Folder:", false, "Select a destination folder.",
             patterns, preference, dropZone };
}

void BatchToolForm::build(const std::function<juce::Component*(juce::XmlElement&, const juce::String&)>& makeOwn,
                          std::unique_ptr<ZELDrawableButton>& background)
{
    if (auto* section = ToolDialogs::findSkinSection(skin, layout.section))
        ToolDialogs::buildFromSkin(dialog, skin, *section, background,
                                   [this, &makeOwn](juce::XmlElement& w, const juce::String& name)
                                   {
                                       if (auto* own = makeOwn != nullptr ? makeOwn(w, name) : nullptr)
                                           return own;
                                       return makeWidget(w, name);
                                   });
    if (!layout.hasFormat)
        updateButtonEnabledStatus(false);
}

juce::Component* BatchToolForm::makeWidget(juce::XmlElement& w, const juce::String& name)
{
    if (layout.hasFormat && name == "IRFormatSelect")
    {
        // The drop-down's picture: the label over it takes the clicks.
        formatSelect = ToolDialogs::makeButton(skin, w, name, nullptr);
        return formatSelect.get();
    }
    if (layout.hasFormat && name == "IRFormatSelectLabel")
    {
        formatSelectLabel = ToolDialogs::makeLabel(skin, w, name, kSelectFormatText);
        formatSelectLabel->addMouseListener(&dialog, false);
        return formatSelectLabel.get();
    }
    if (name == layout.action || name == "cancel")
    {
        auto& button = name == "cancel" ? cancel : action;
        button = ToolDialogs::makeButton(skin, w, name, &listener);
        setButtonEnabled(button.get(), false);
        return button.get();
    }
    if (name == "descriptionLabel")
        return (descriptionLabel = ToolDialogs::makeLabel(skin, w, name, layout.description)).get();
    if (name == layout.count)
        return (countLabel = ToolDialogs::makeLabel(skin, w, name, {})).get();
    if (name == "progressBar")
        return (progressBar = ToolDialogs::makeProgressBar(w, progress)).get();

    for (size_t i = 0; i < layout.fields.size(); ++i)
    {
        const auto& field = layout.fields[i];
        auto& choice = choices[i];
        if (name == field.label)
            return (choice.label = ToolDialogs::makeLabel(skin, w, name, field.caption)).get();
        if (name == field.box)
            return (choice.box = ToolDialogs::makePathBox(w, name)).get();
        if (name == field.browse)
        {
            choice.browse = ToolDialogs::makeButton(skin, w, name, &listener);
            setButtonEnabled(choice.browse.get(), false);
            return choice.browse.get();
        }
    }
    return nullptr;
}

void BatchToolForm::setButtonEnabled(ZELDrawableButton* button, bool enabled)
{
    if (button != nullptr)
        button->setEnabled(enabled, true);
}

//==============================================================================
void BatchToolForm::updateButtonEnabledStatus(bool busy)
{
    if (busy)
    {
        setButtonEnabled(action.get(), false);
        for (auto& choice : choices)
            setButtonEnabled(choice.browse.get(), false);
        setButtonEnabled(cancel.get(), true);
        if (formatSelectLabel != nullptr)
            formatSelectLabel->setEnabled(false);
    }
    else
    {
        if (formatSelectLabel != nullptr)
            formatSelectLabel->setEnabled(true);
        if (std::all_of(choices.begin(), choices.end(), [](const CHOICE& c) { return c.chosen; }))
        {
            setButtonEnabled(action.get(), true);
            setButtonEnabled(cancel.get(), false);
        }
        if (!layout.hasFormat || outputFormat != 0)
            for (auto& choice : choices)
                setButtonEnabled(choice.browse.get(), true);
    }
    if (onBusy != nullptr)
        onBusy(busy);
}

//==============================================================================
void BatchToolForm::showFormatMenu()
{
    if (formatMenu == nullptr)
    {
        formatMenu = std::make_unique<juce::PopupMenu>();
        formatMenu->addItem(2, "Quelvar");
        formatMenu->addItem(1, "Standard");
    }
    ZELPopupMenu_TickOnly(*formatMenu, outputFormat);
    juce::Component::SafePointer<juce::Component> alive(&dialog);
    auto options = juce::PopupMenu::Options();
    if (formatSelectLabel != nullptr)
        options = options.withTargetComponent(formatSelectLabel.get());
    formatMenu->showMenuAsync(options,
                              [this, alive](int result)
                              {
                                  if (alive != nullptr)
                                      formatChosen(result);
                              });
}

void BatchToolForm::formatChosen(int format)
{
    if (format != 1 && format != 2)
        return;
    outputFormat = format;
    if (formatSelectLabel != nullptr)
        formatSelectLabel->setText(format == 1 ? "Standard" : "Quelvar", juce::dontSendNotification);
    updateButtonEnabledStatus(false);
}

juce::String BatchToolForm::getFormatText() const
{
    return formatSelectLabel != nullptr ? formatSelectLabel->getText() : juce::String();
}

void BatchToolForm::mouseDown(const juce::MouseEvent& e)
{
    if (formatSelectLabel != nullptr && e.eventComponent == formatSelectLabel.get() && formatSelectLabel->isEnabled())
        showFormatMenu();
}

//==============================================================================
BatchToolForm::Click BatchToolForm::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return Click::none;
    if (button == action.get())
        return Click::action;
    if (button == cancel.get())
        return Click::cancel;
    for (size_t i = 0; i < choices.size(); ++i)
        if (button == choices[i].browse.get())
            chooseFor((int) i);
    return Click::none;
}

void BatchToolForm::chooseFor(int index)
{
    const auto& field = layout.fields[(size_t) index];
    ZELFileChoosers::Request request;
    request.kind = field.file ? ZELFileChoosers::Kind::Open : ZELFileChoosers::Kind::Folder;
    request.title = field.chooserTitle;
    request.start = choices[(size_t) index].start;
    request.patterns = field.patterns;
    const auto chosen = ZELFileChoosers_Get().choose(request);
    if (chosen.isEmpty() || chosen.getFirst() == juce::File())
        return;
    takeChoice(index, chosen.getFirst());
}

void BatchToolForm::takeChoice(int index, const juce::File& chosen)
{
    if (acceptChoice != nullptr && !acceptChoice(index, chosen))
        return;
    auto& choice = choices[(size_t) index];
    remember(index, chosen);
    choice.file = chosen;
    choice.chosen = true;
    if (choice.box != nullptr)
        choice.box->setText(describeChoice != nullptr ? describeChoice(index, chosen) : chosen.getFullPathName(),
                            juce::dontSendNotification);
    updateButtonEnabledStatus(false);
}

juce::Rectangle<int> BatchToolForm::dropZoneAt(juce::Point<int> at) const
{
    if (layout.hasFormat && outputFormat == 0)
        return {};
    for (size_t i = 0; i < choices.size(); ++i)
        if (const auto zone = getDropZone((int) i); zone.contains(at))
        {
            const auto& browse = choices[i].browse;
            return browse != nullptr && browse->isEnabled() ? zone : juce::Rectangle<int>();
        }
    return {};
}

juce::Rectangle<int> BatchToolForm::getDropZone(int index) const
{
    const auto& zone = layout.fields[(size_t) index].dropZone;
    if (!zone.isEmpty())
        return zone;
    const auto& box = choices[(size_t) index].box;
    return box != nullptr ? box->getBounds() : juce::Rectangle<int>();
}

void BatchToolForm::filesDropped(const juce::StringArray& files, int x, int y)
{
    if (layout.hasFormat && outputFormat == 0)
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, kNoFormatText);
        return;
    }
    int hit = -1;
    for (size_t i = 0; i < choices.size() && hit < 0; ++i)
        if (getDropZone((int) i).contains(x, y))
            hit = (int) i;
    const bool wantsFile = hit >= 0 && layout.fields[(size_t) hit].file;

    const auto drop = ToolDialogs::classifyFolderDrop(files);
    if (wantsFile)
    {
        // The zone of a single file: the folder rules the other way round.
        if (drop == ToolDialogs::FolderDrop::severalItems)
            ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, "Please drop only one file.");
        else if (drop == ToolDialogs::FolderDrop::folder)
            ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, "Please select a file instead of a folder.");
        else if (drop == ToolDialogs::FolderDrop::file)
        {
            const auto& browse = choices[(size_t) hit].browse;
            if (browse != nullptr && browse->isEnabled())
                takeChoice(hit, juce::File(files[0]));
        }
        return;
    }
    if (drop != ToolDialogs::FolderDrop::folder)
    {
        ToolDialogs::explainFolderDrop(drop);
        return;
    }
    if (hit >= 0)
    {
        const auto& browse = choices[(size_t) hit].browse;
        if (browse != nullptr && browse->isEnabled())
            takeChoice(hit, juce::File(files[0]));
    }
}

//==============================================================================
void BatchToolForm::showCount(int count, const juce::String& verb, int filesNotDone, const juce::File& log)
{
    juce::String text = juce::String(count) + " IRs " + verb + ".";
    // The files that failed are named in the log only: say where it is.
    if (filesNotDone > 0)
        text << " Some files were not " << verb << "; see " << log.getFullPathName() << ".";
    if (countLabel != nullptr)
        countLabel->setText(text, juce::dontSendNotification);
}

void BatchToolForm::clearCount()
{
    if (countLabel != nullptr)
        countLabel->setText({}, juce::dontSendNotification);
}

juce::String BatchToolForm::getCountText() const
{
    return countLabel != nullptr ? countLabel->getText() : juce::String();
}

void BatchToolForm::showFileInHand(int index, const juce::Array<juce::File>& files)
{
    if (index < 0 || index >= files.size())
        index = -1;
    if (progressBar == nullptr || index == fileShown)
        return;
    fileShown = index;
    if (index < 0)
        progressBar->setPercentageDisplay(true);
    else
        progressBar->setTextToDisplay(files[index].getFileName() + "  (" + juce::String(index + 1) + " of "
                                      + juce::String(files.size()) + ")");
}

bool BatchToolForm::askToReplace(const juce::String& tool, const juce::Array<juce::File>& outputs, bool& replace)
{
    juce::Array<juce::File> existing;
    for (const auto& f : outputs)
        if (f.exists())
            existing.add(f);
    replace = false;
    if (existing.isEmpty())
        return true;
    const auto text = existing.size() == 1
                          ? "\"" + existing[0].getFullPathName() + "\" already exists and would be replaced."
                          : juce::String(existing.size()) + " files already exist and would be replaced, among them \""
                                + existing[0].getFullPathName() + "\".";
    replace = ZELAlerts_Get().askOkCancel(ZELAlerts::Icon::Warning, tool, "Replace existing files?\n\n" + text,
                                          "Replace", "Cancel");
    return replace;
}
