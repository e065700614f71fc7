/*
 * Shared form of the batch tool windows: it builds its widgets from the skin after the dialog's
 * own rows, and keeps one CHOICE per layout field (the chooser's start from the preferences, the
 * chosen file, its path box and Browse button) at the same index as layout.fields. Clicks, drops
 * and format picks go through takeChoice or formatChosen, which end in updateButtonEnabledStatus,
 * so the buttons follow whether every field is chosen and a format is picked. It also words the
 * count line, the file in hand on the progress bar and the replace question. build must run before
 * any widget exists; until then the widget members are null and each method checks for that.
 */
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
    // Sized before loadPrefs, which writes choices[i] for each field, so field i and choice i stay
    // paired everywhere below.
    choices.resize(layout.fields.size());
    loadPrefs();
}

void BatchToolForm::loadPrefs()
{
    for (size_t i = 0; i < layout.fields.size(); ++i)
    {
        // A remembered place only serves as the chooser's start until the user picks.
        const auto& field = layout.fields[i];
        // preference is a pointer to a string member of TonmiraPreferences; with no preferences
        // object or no such member the path is empty.
        const auto path =
            preferences != nullptr && field.preference != nullptr ? preferences->*(field.preference) : juce::String();
        choices[i].start = TonmiraPreferences::rememberedFolder(path, {});
    }
}

void BatchToolForm::remember(int index, const juce::File& place)
{
    // index must be a field's index; the place becomes both the stored preference and the next
    // chooser's start.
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
    // Positional: label, box and Browse widget names, caption, false for a folder field rather
    // than a file, chooser title, patterns, preference, drop zone. An empty drop zone falls back
    // to the path box's bounds in getDropZone.
    return { "sourceLabel", "sourceDirTextBox", "sourceBrowse", "Source Folder:", false, "Select a source folder.",
             patterns, preference, dropZone };
}

BatchToolForm::FIELD BatchToolForm::destField(const juce::String& patterns, juce::String TonmiraPreferences::*preference,
                                              juce::Rectangle<int> dropZone)
{
    return { "destLabel", "destDirTextBox", "destBrowse", "Destination Folder:", false, "Select a destination folder.",
             patterns, preference, dropZone };
}

void BatchToolForm::build(const std::vector<ToolDialogs::WidgetRow>& own,
                          std::unique_ptr<ZELDrawableButton>& background)
{
    // The dialog's own rows first: a widget the dialog makes is not the form's.
    auto rows = own;
    for (auto& row : widgetRows())
        rows.push_back(std::move(row));
    // own is copied so that the form's rows can be appended after it.
    ToolDialogs::buildFromSkin(dialog, SkinSection(skin, layout.section), background, rows);
    // With a format drop-down, every button stays disabled until formatChosen. Without one, this
    // turns the Browse buttons on at once; the action button stays off because nothing is chosen
    // yet.
    if (!layout.hasFormat)
        updateButtonEnabledStatus(false);
}

std::vector<ToolDialogs::WidgetRow> BatchToolForm::widgetRows()
{
    using namespace ToolDialogs;
    // The action, Cancel and Browse buttons start disabled.
    auto disabledButton = [this](std::unique_ptr<ZELDrawableButton>& member) -> MakeWidget {
        return [this, &member](const SkinValues& w) {
            member = makeButton(w, &listener);
            setButtonEnabled(member.get(), false);
            return member.get();
        };
    };
    std::vector<WidgetRow> rows;
    if (layout.hasFormat)
    {
        // The drop-down's picture: the label over it takes the clicks.
        rows.push_back({ "IRFormatSelect", buttonRow(formatSelect, nullptr) });
        rows.push_back({ "IRFormatSelectLabel", [this](const SkinValues& w) {
                            formatSelectLabel = makeLabel(w, kSelectFormatText);
                            // The dialog hears clicks on the label and hands them to mouseDown,
                            // which opens the format menu.
                            formatSelectLabel->addMouseListener(&dialog, false);
                            return formatSelectLabel.get();
                        } });
    }
    rows.push_back({ layout.action, disabledButton(action) });
    rows.push_back({ "cancel", disabledButton(cancel) });
    rows.push_back({ "descriptionLabel", labelRow(descriptionLabel, layout.description) });
    rows.push_back({ layout.count, labelRow(countLabel, {}) });
    rows.push_back({ "progressBar", progressBarRow(progressBar, progress) });
    for (size_t i = 0; i < layout.fields.size(); ++i)
    {
        const auto& field = layout.fields[i];
        auto& choice = choices[i];
        rows.push_back({ field.label, labelRow(choice.label, field.caption) });
        // The placeholder text follows the field's kind, file or folder.
        rows.push_back({ field.box, pathBoxRow(choice.box, field.file ? kNoFileChosen : kNoFolderChosen) });
        rows.push_back({ field.browse, disabledButton(choice.browse) });
    }
    return rows;
}

void BatchToolForm::setButtonEnabled(ZELDrawableButton* button, bool enabled)
{
    if (button != nullptr)
        button->setEnabled(enabled, true);
}

//==============================================================================
void BatchToolForm::updateButtonEnabledStatus(bool busy)
{
    // Busy: only Cancel works, so neither a second batch nor a new choice can start while the
    // worker runs.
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
        // Only when every field is chosen are action and Cancel swapped; otherwise both keep their
        // state. With no fields, all_of is true and the action is enabled at once.
        if (std::all_of(choices.begin(), choices.end(), [](const CHOICE& c) { return c.chosen; }))
        {
            setButtonEnabled(action.get(), true);
            setButtonEnabled(cancel.get(), false);
        }
        // Browsing waits for a format: an outputFormat of 0 means none has been picked yet.
        if (!layout.hasFormat || outputFormat != 0)
            for (auto& choice : choices)
                setButtonEnabled(choice.browse.get(), true);
    }
    // Called for both states so a tool can follow its own widgets.
    if (onBusy != nullptr)
        onBusy(busy);
}

//==============================================================================
void BatchToolForm::showFormatMenu()
{
    if (formatMenu == nullptr)
    {
        // Built once and reused; item ids are the format values, 1 Standard and 2 Quelvar.
        formatMenu = std::make_unique<juce::PopupMenu>();
        formatMenu->addItem(2, "Quelvar");
        formatMenu->addItem(1, "Standard");
    }
    ZELPopupMenu_TickOnly(*formatMenu, outputFormat);
    // The menu answers asynchronously; the callback only acts while the dialog still exists.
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
    // Any other result, such as 0 when the menu is dismissed, leaves the format and buttons
    // unchanged.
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
    // The label is disabled while busy, so the menu cannot change the format mid-batch.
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
    // A Browse click is handled here and still returns none, so the dialog does nothing more for
    // it.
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
    // A cancelled chooser returns nothing or an empty file; the field keeps its previous choice.
    if (chosen.isEmpty() || chosen.getFirst() == juce::File())
        return;
    takeChoice(index, chosen.getFirst());
}

void BatchToolForm::takeChoice(int index, const juce::File& chosen)
{
    // A veto leaves the field, its preference and its box untouched.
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
    // No zone highlights before a format is picked, matching filesDropped's refusal.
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
    // Before build the box is null and the zone is empty, so nothing matches.
    return box != nullptr ? box->getBounds() : juce::Rectangle<int>();
}

void BatchToolForm::filesDropped(const juce::StringArray& files, int x, int y)
{
    if (layout.hasFormat && outputFormat == 0)
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, {}, kNoFormatText);
        return;
    }
    // hit stays -1 when the drop lands outside every zone.
    int hit = -1;
    for (size_t i = 0; i < choices.size() && hit < 0; ++i)
        if (getDropZone((int) i).contains(x, y))
            hit = (int) i;
    const bool wantsFile = hit >= 0 && layout.fields[(size_t) hit].file;

    // The drop is classified once and read two ways: a file field wants exactly one file, any
    // other place wants exactly one folder.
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
    // Outside a file field, anything but a single folder gets its explanation, even a drop outside
    // every zone.
    if (drop != ToolDialogs::FolderDrop::folder)
    {
        ToolDialogs::explainFolderDrop(drop);
        return;
    }
    // A single folder dropped outside every zone, or on a disabled field, is ignored without a
    // message.
    if (hit >= 0)
    {
        const auto& browse = choices[(size_t) hit].browse;
        if (browse != nullptr && browse->isEnabled())
            takeChoice(hit, juce::File(files[0]));
    }
}

//==============================================================================
juce::String BatchToolForm::countText(const OUTCOME& outcome, const juce::String& verb)
{
    if (outcome.ending == Ending::cancelledWhileSearching)
        return ToolDialogs::searchCancelledText(verb, outcome.foldersNotRead > 0 ? outcome.log : juce::File());
    juce::String text;
    // Example with verb "converted": finished with 12 gives "12 IRs converted."; cancelled after 5
    // of 12 gives "Cancelled: 5 of 12 IRs converted."; any other ending reads "Stopped: ".
    if (outcome.ending == Ending::finished)
        text << outcome.written << " IRs " << verb << ".";
    else
        text << (outcome.ending == Ending::cancelled ? "Cancelled: " : "Stopped: ") << outcome.written << " of "
             << outcome.expected << " IRs " << verb << ".";
    // What failed is named in the log only: say where it is, when the batch could write it.
    const auto where = outcome.log != juce::File() ? "; see " + outcome.log.getFullPathName() + "." : juce::String(".");
    // Unread folders take precedence over failed files. With 2 files not done and no log written,
    // the line gains " Some files were not converted."
    if (outcome.foldersNotRead > 0)
        text << " Some files or folders were not " << verb << where;
    else if (outcome.filesNotDone > 0)
        text << " Some files were not " << verb << where;
    return text;
}

void BatchToolForm::showCount(const OUTCOME& outcome, const juce::String& verb)
{
    if (countLabel != nullptr)
        countLabel->setText(countText(outcome, verb), juce::dontSendNotification);
}

void BatchToolForm::setDescription(const juce::String& text)
{
    // Kept in the layout as well, so the text is there when the widgets are built.
    layout.description = text;
    if (descriptionLabel != nullptr)
        descriptionLabel->setText(text, juce::dontSendNotification);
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
    // Out-of-range indexes mean no file in hand. fileShown skips redrawing when the index has not
    // changed since the last progress tick.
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
            existing.addIfNotAlreadyThere(f);
    // Nothing existing means nothing to replace: replace is false and the batch may start anyway.
    replace = false;
    if (existing.isEmpty())
        return true;
    // One file is named in full; several give the count and the first, for example "3 files
    // already exist and would be replaced, among them ...".
    const auto text = existing.size() == 1
                          ? "\"" + existing[0].getFullPathName() + "\" already exists and would be replaced."
                          : juce::String(existing.size()) + " files already exist and would be replaced, among them \""
                                + existing[0].getFullPathName() + "\".";
    // Replace gives true both ways; Cancel gives false, so the caller does not start the batch.
    replace = ZELAlerts_Get().askOkCancel(ZELAlerts::Icon::Warning, tool, "Replace existing files?\n\n" + text,
                                          "Replace", "Cancel");
    return replace;
}
