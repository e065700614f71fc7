/*
 * Keeps an ordered list of folder paths in `paths`, shows one per row in the scrollable list, and
 * writes it back to preferences->irSearchPaths, joined with ";", only when OK is pressed. Add,
 * remove, move, drag and drop all change `paths` first, then showList rebuilds every row from it.
 * An in-place rename goes the other way: the cell text changes first and renameFinished copies it
 * into `paths`. The list reports user actions as change codes, which changeListenerCallback passes
 * to handleListCode. When services are missing or the skin section is absent, `list` stays null
 * and showList and selectedRows do nothing.
 */
#include "IRSearchPathDialog.h"

#include "TonmiraPreferences.h"
#include "TonmiraServices.h"
#include "Tools/ToolDialogSupport.h"
#include "UI/SLCItem.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELMultiLineLabelComponent.h"
#include "UI/ZelScrollableListCtrl.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"

#include <algorithm>

namespace
{
const char* const kHelpText =
    "IR Search Paths are used in conjunction with Tonmira 3 sessions. The search paths are used to try and "
    "locate "
    "IRs on your computer when you load a session.\n\nFor example, if you download a Tonmira session file "
    "from "
    "Pellmarket that uses 'Varden Cab Pack 1: Brookhollow Sound' you set a search path to the location where "
    "you "
    "installed the cab pack. Tonmira will then be able to automatically locate and load the IRs.";

// acceptsFolder shows this because the stored text uses ';' as its separator, so such a path would
// come back as two rows after splitSearchPaths.
const char* const kSeparatorRefused = "A folder whose path contains ';' cannot be used as a search path.";
} // namespace

IRSearchPathDialog::IRSearchPathDialog(TonmiraServices* services)
    : TonmiraServiceFields(services)
{
    // With no services there is no skin to build from, so the dialog stays empty at size zero.
    if (services == nullptr)
        return;
    initializeSkin();
}

IRSearchPathDialog::~IRSearchPathDialog()
{
    // `list` is null when the skin section was missing; otherwise initializeList registered this
    // dialog with it.
    if (list != nullptr)
        list->removeChangeListener(this);
}

juce::StringArray IRSearchPathDialog::splitSearchPaths(const juce::String& stored)
{
    juce::StringArray pieces;
    // An empty stored text gives no rows, not one empty row.
    if (stored.isEmpty())
        return pieces;
    // n separators give n+1 pieces: "a;;b" gives "a", "", "b" and "a;" gives "a", "".
    int start = 0;
    for (;;)
    {
        const int end = stored.indexOfChar(start, ';');
        if (end < 0)
        {
            pieces.add(stored.substring(start));
            return pieces;
        }
        pieces.add(stored.substring(start, end));
        start = end + 1;
    }
}

void IRSearchPathDialog::loadPrefs()
{
    // Without preferences the list starts empty.
    paths = splitSearchPaths(preferences != nullptr ? preferences->irSearchPaths : juce::String());
    showList();
}

void IRSearchPathDialog::setIRSearchPaths(const juce::StringArray& toStore)
{
    // An empty array joins to "", which splits back to no rows; a single empty path joins to the
    // same text and so also reads back as no rows.
    if (preferences != nullptr)
        preferences->irSearchPaths = toStore.joinIntoString(";");
}

void IRSearchPathDialog::exitModalDialog(juce::Component* component, int result)
{
    ToolDialogs::exitModalDialog(component, result);
}

//==============================================================================
void IRSearchPathDialog::initializeSkin()
{
    // A missing section leaves the dialog without widgets and at size zero.
    const SkinSection section(skin, "IRSearchPathSkin");
    if (!section)
        return;
    width = section.values().integer("width");
    height = section.values().integer("height");

    using namespace ToolDialogs;
    // The OK and Cancel buttons are enabled at full opacity.
    auto enabledButton = [this](std::unique_ptr<ZELDrawableButton>& member) -> MakeWidget {
        // `member` refers to one of this dialog's unique_ptr fields, so capturing it by reference
        // stays valid for as long as the dialog lives.
        return [this, &member](const SkinValues& w) {
            member = makeButton(w, this);
            member->setEnabled(true, true);
            return member.get();
        };
    };
    buildFromSkin(*this, section, background, {
        { "descriptionLabel", labelRow(descriptionLabel, "IR Search Paths") },
        { "helpLabel",
          [this](const SkinValues& w) {
              helpLabel = std::make_unique<ZELMultiLineLabelComponent>(
                  skin, w.integer("positionX"), w.integer("positionY"), w.integer("width"), w.integer("height"),
                  w.name(), w.text("text"), w.colour("backgroundColor"), w.colour("fontColor"), juce::String());
              helpLabel->setText(kHelpText, false);
              return helpLabel.get();
          } },
        { "scrollableList",
          [this](const SkinValues& w) {
              initializeList(w);
              return list.get();
          } },
        { "addPath", buttonRow(addButton, this) },
        { "removePath", buttonRow(removeButton, this) },
        { "movePathUp", buttonRow(upButton, this) },
        { "movePathDown", buttonRow(downButton, this) },
        { "editPath", buttonRow(editButton, this) },
        { "OkayButton", enabledButton(okButton) },
        { "CancelButton", enabledButton(cancelButton) },
    });
    setSize(width, height);
}

void IRSearchPathDialog::initializeList(const SkinValues& w)
{
    const auto bounds = w.rectangle("bounds");
    // The drop zone is exactly the list's bounds, so filesDropped and dropZoneAt react only over
    // the list.
    dropZone = bounds;
    numbersFontSize = w.decimal("numbersFontSize");
    namesFontSize = w.decimal("namesFontSize");
    // Returns nullptr when the skin lacks the attribute, and the list then receives a null font
    // pointer; the fonts live in members because the list is only handed raw pointers.
    auto font = [&w](const char* attribute, float size) -> std::unique_ptr<juce::Font>
    {
        if (!w.given(attribute))
            return nullptr;
        return std::make_unique<juce::Font>(w.font(attribute, size, juce::Font::plain));
    };
    numberFont = font("fontNumber", numbersFontSize);
    nameFont = font("fontPresetName", namesFontSize);
    nameFontBold = font("fontBold", namesFontSize);
    nameFontItalic = font("fontItalic", namesFontSize);
    nameFontItalicBold = font("fontItalicBold", namesFontSize);
    auto colour = [&w](const char* attribute)
    { return w.colour(attribute).getARGB(); };

    list = std::make_unique<ZelScrollableListCtrl>(bounds.getX(), bounds.getY(), bounds.getWidth(),
                                                   bounds.getHeight());
    list->setComponentID("scrollableList");
    // A single fixed column, so each row is one path.
    list->SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedColumns, 1);
    list->SetCellSize(w.integer("cellWidth"), w.integer("cellHeight"));
    list->SetColumnWidthSpacer(w.integer("columnWidthSpacer"));
    list->SetNumberFont(numberFont.get(), numbersFontSize, colour("numbersColor"));
    // Row names are always drawn in opaque black; the skin sets only the numbers' colour.
    list->SetNameFont(nameFont.get(), nameFontBold.get(), nameFontItalic.get(), nameFontItalicBold.get(),
                      namesFontSize, 0xff000000u);
    list->SetColours(colour("mouseOverColor"), colour("selectionColor"), colour("overlappingColor"));
    // The sheet's paper from the skin; white when the skin gives none.
    list->SetBackgroundColor(true, w.has("backgroundColor") ? colour("backgroundColor") : 0xffffffffu);
    list->setSelectedCellOutlineColor(colour("outlineColor"));
    list->EnableMultipleSelection(true);
    list->EnableInplaceEditing(true);
    list->SendCodeSelectionTagged(false);
    // Rows can be dragged into a new order, and folders dropped anywhere on the list.
    list->EnableDragAndDrop(true, kDragName, true);
    list->addChangeListener(this);
}

//==============================================================================
void IRSearchPathDialog::showList(const juce::Array<int>& selectRows)
{
    if (list == nullptr)
        return;
    // One SLC_ITEM per path, whose name and tooltip are both the full path; DisplayItems receives
    // pointers into this local vector.
    std::vector<SLC_ITEM> items((size_t)paths.size());
    juce::Array<SLC_ITEM*> pointers;
    for (int i = 0; i < paths.size(); ++i)
    {
        auto& item = items[(size_t)i];
        item.name = paths[i];
        item.tooltip = paths[i];
        // A plain drag moves rows onto a row; with Command they land before or after it.
        item.dragActions[0] = true;
        item.dragActions[1] = false;
        item.dragActions[2] = true;
        item.allowDropInsertion = true;
        pointers.add(&item);
    }
    list->DisplayItems(pointers);
    // Selection is applied by row index after the rows are displayed, so the indices must refer to
    // the new order of `paths`.
    for (int row : selectRows)
        list->SetCellSelectionState(row, true, false, true);
}

juce::Array<int> IRSearchPathDialog::selectedRows() const
{
    juce::Array<int> rows;
    if (list == nullptr)
        return rows;
    juce::Array<ScrollableListCell*> cells;
    list->GetSelectedCells(cells);
    // Cells whose index falls outside `paths` are dropped, so callers can index `paths` with every
    // row returned.
    for (auto* cell : cells)
        if (const int row = list->GetCellIndex(cell); row >= 0 && row < paths.size())
            rows.add(row);
    return rows;
}

bool IRSearchPathDialog::acceptsFolder(const juce::String& path)
{
    // Any text without ';' passes, including an empty one; existence is checked elsewhere.
    if (!path.containsChar(';'))
        return true;
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kSeparatorRefused);
    return false;
}

void IRSearchPathDialog::addPath(const std::optional<juce::String>& given)
{
    juce::String path;
    // A given path is used exactly as passed; addDroppedFolders is the caller that checks it is an
    // existing folder.
    if (given.has_value())
        path = *given;
    else
    {
        const auto start = preferences != nullptr
                               ? TonmiraPreferences::rememberedFolder(preferences->irSearchPathBrowseDir, {})
                               : juce::File();
        juce::File chosen;
        // A cancelled chooser changes nothing.
        if (!ZELFileChooser_ChooseFolder("Choose folder...", start, chosen))
            return;
        path = chosen.getFullPathName();
        // The browse folder is remembered even when the path is then rejected below as a duplicate
        // or for its ';'.
        if (preferences != nullptr)
            preferences->irSearchPathBrowseDir = path;
    }
    // Duplicates are ignored silently by exact, case-sensitive string comparison, and the list is
    // not rebuilt in that case.
    if (paths.contains(path) || !acceptsFolder(path))
        return;
    paths.add(path);
    showList();
}

void IRSearchPathDialog::removeSelectedPaths()
{
    const auto rows = selectedRows();
    if (rows.isEmpty())
        return;
    // Strings are collected before anything is removed, because removing by index would shift the
    // rows still to be removed.
    juce::StringArray removed;
    for (int row : rows)
        removed.add(paths[row]);
    // Every row that shows a removed folder goes, also rows not selected.
    for (const auto& path : removed)
        paths.removeString(path);
    showList();
}

void IRSearchPathDialog::moveSelectedPaths(bool up)
{
    auto rows = selectedRows();
    if (rows.isEmpty())
        return;
    // For a downward move the order is reversed, so with rows listed top to bottom the lowest one
    // moves first and the others follow into the space it leaves.
    if (!up)
        std::reverse(rows.begin(), rows.end());
    // Rows move one place each, in turn, until one of them meets the edge of the list; the
    // rows selected before stay selected at their new places.
    juce::Array<int> places = rows;
    // Example: paths A,B,C,D with rows 1,2 moving up. B swaps with A, then C swaps with A, giving
    // B,C,A,D with rows 0,1 selected. With rows 0,2 the first step hits the edge and nothing moves
    // at all.
    for (int k = 0; k < rows.size(); ++k)
    {
        const int from = places[k];
        const int to = up ? from - 1 : from + 1;
        if (to < 0 || to >= paths.size())
            break;
        paths.getReference(from).swapWith(paths.getReference(to));
        // A selected row that the swap pushed aside keeps its place entry in step with the row's
        // new position.
        for (auto& place : places)
            if (place == to)
                place = from;
        places.set(k, to);
    }
    showList(places);
}

void IRSearchPathDialog::editSelectedPaths()
{
    const auto rows = selectedRows();
    for (int row : rows)
    {
        const juce::String shown = paths[row];
        // The chooser opens at the row's folder only when that folder is an absolute path.
        const auto start = juce::File::isAbsolutePath(shown) ? juce::File(shown) : juce::File();
        juce::File chosen;
        // Cancelling skips only this row; the chooser then opens for the next selected row.
        if (!ZELFileChooser_ChooseFolder("Choose folder...", start, chosen))
            continue;
        const auto path = chosen.getFullPathName();
        if (!acceptsFolder(path))
            continue;
        // The cell is updated directly instead of through showList, which keeps the current
        // selection.
        paths.set(row, path);
        if (auto* cell = list != nullptr ? list->GetCell(row) : nullptr)
            cell->SetCellText({}, path);
    }
}

void IRSearchPathDialog::addDroppedFolders(const juce::StringArray& items)
{
    auto sorted = items;
    // The folders are added in case-sensitive sorted order, whatever order they were dropped in.
    sorted.sort(false);
    for (const auto& item : sorted)
        if (juce::File::isAbsolutePath(item) && juce::File(item).isDirectory())
            addPath(juce::File(item).getFullPathName());
}

//==============================================================================
void IRSearchPathDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == addButton.get())
        addPath();
    else if (button == removeButton.get())
        removeSelectedPaths();
    else if (button == upButton.get())
        moveSelectedPaths(true);
    else if (button == downButton.get())
        moveSelectedPaths(false);
    else if (button == editButton.get())
        editSelectedPaths();
    else if (button == okButton.get())
    {
        // Only OK stores the paths. Cancel leaves the stored text alone, but `paths` keeps its
        // edits until the next loadPrefs.
        setIRSearchPaths(paths);
        exitModalDialog(this, 1);
    }
    else if (button == cancelButton.get())
        exitModalDialog(this, 0);
}

juce::Rectangle<int> IRSearchPathDialog::dropZoneAt(juce::Point<int> at) const
{
    // An empty rectangle outside the list, so no drop zone is reported there.
    return dropZone.contains(at) ? dropZone : juce::Rectangle<int>();
}

void IRSearchPathDialog::filesDropped(const juce::StringArray& files, int x, int y)
{
    // The highlight ends even for a drop outside the zone.
    endDropHighlight();
    if (dropZone.contains(x, y))
        addDroppedFolders(files);
}

void IRSearchPathDialog::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (list == nullptr || source != list.get())
        return;
    const int code = (int)list->GetChangeCode();
    handleListCode(code);
    // The list keeps the keyboard focus, except while a row's editor is open.
    if (!(code == eListRenameRequested && list->GetSelectedCellCount() == 1) && list->isShowing())
        list->grabKeyboardFocus();
}

void IRSearchPathDialog::handleListCode(int code)
{
    switch (code)
    {
    case eListRenameRequested:
        renameStarted();
        break;
    case eListRenamed:
        renameFinished();
        break;
    case eListFilesOnCell:
        // Folders dropped on a cell are appended like any other drop; the cell does not decide
        // where they go.
        if (auto* cell = list->GetCell(list->GetDropIndex()))
            addDroppedFolders(cell->GetDroppedFiles());
        break;
    case eListFilesOnList:
        addDroppedFolders(list->GetDroppedFiles());
        break;
    case eListDroppedPlain:
    case eListDroppedCommand:
        moveDraggedRows(code);
        break;
    default:
        break;
    }
}

void IRSearchPathDialog::renameStarted()
{
    if (list->GetSelectedCellCount() != 1)
        return;
    auto* cell = list->GetFirstSelectedCell();
    juce::String number;
    // The number column is read and ignored; only the path text is kept for restoring.
    cell->GetCellText(number, textBeforeEditing);
    // Remembered so that renameFinished restores this text only when the same row finishes
    // editing.
    rowBeingEdited = list->GetCellIndex(cell);
    cell->EditInPlace();
}

void IRSearchPathDialog::renameFinished()
{
    if (list->GetSelectedCellCount() != 1)
        return;
    auto* cell = list->GetFirstSelectedCell();
    const int row = list->GetCellIndex(cell);
    if (row < 0 || row >= paths.size())
        return;
    juce::String number, text;
    cell->GetCellText(number, text);
    // If another row finishes editing, the row's stored path is used instead of the remembered
    // text.
    const auto before = row == rowBeingEdited ? textBeforeEditing : paths[row];
    rowBeingEdited = -1;
    if (text.isEmpty())
    {
        // Nothing typed: the row shows its folder again.
        cell->SetCellText(number, before);
        return;
    }
    // The typed text must be an absolute path to an existing folder; anything else is refused and
    // the old text is put back.
    if (!juce::File::isAbsolutePath(text) || !juce::File(text).isDirectory())
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", "The selected folder does not exist.");
        cell->SetCellText(number, before);
        return;
    }
    if (!acceptsFolder(text))
    {
        cell->SetCellText(number, before);
        return;
    }
    // The cell already shows the new text, so only `paths` needs updating.
    paths.set(row, text);
}

void IRSearchPathDialog::moveDraggedRows(int code)
{
    // Only a drop the list reports as internal reorders rows; folders dropped from outside arrive
    // with the files codes.
    if (!list->IsInternalDrop())
        return;
    const auto dragged = list->GetDraggedIndices();
    const int target = list->GetDropIndex();
    // Dropping onto one of the dragged rows does nothing.
    if (dragged.isEmpty() || target < 0 || target >= paths.size() || dragged.contains(target))
        return;
    // A plain drop always counts as onto the target row.
    const auto insertion = code == eListDroppedCommand ? list->GetDropInsertion() : eCellInsertOnto;

    juce::StringArray moving, staying;
    int below = 0; // dragged rows above the target
    for (int i = 0; i < paths.size(); ++i)
    {
        if (dragged.contains(i))
        {
            moving.add(paths[i]);
            below += i < target ? 1 : 0;
        }
        else
            staying.add(paths[i]);
    }
    // Onto a row: the rows take its place, coming from above they land after it, from below
    // before it.
    int at = target - below;
    if (insertion == eCellInsertAfter || (insertion == eCellInsertOnto && below > 0))
        ++at;
    juce::Array<int> places;
    for (int k = 0; k < moving.size(); ++k)
    {
        // The moved rows keep their original relative order and stay next to each other.
        staying.insert(at + k, moving[k]);
        places.add(at + k);
    }
    paths = staying;
    // The moved rows come out selected at their new places.
    showList(places);
}
