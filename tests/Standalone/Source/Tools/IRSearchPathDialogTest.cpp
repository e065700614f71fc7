/*
 * Drives the IR search path dialog: a list of folders stored in one preference, joined with ";".
 * The list is edited through row selection, the move, remove, edit and add buttons, in-place
 * renaming, file drops and row drags, then stored by OK or dropped by Cancel. SearchPathRig makes
 * folders A to D under the rig's files folder, writes the preference and only then opens the
 * dialog, because the dialog shows what is stored when it opens. names() reads the dialog's path
 * list and rows() reads what the cells show, so checks compare data and display. Paths of the
 * test's folders are cut to their last part, so cases read as letters.
 */
#include "ToolTestRig.h"

#include "Tools/IRSearchPathDialog.h"
#include "UI/ZELMultiLineLabelComponent.h"
#include "UI/ZelScrollableListCtrl.h"

#include <set>

namespace
{
// Command adds a row to the selection in select() and, with 'a', selects an editor's whole text.
const juce::ModifierKeys kCommand = juce::ModifierKeys::commandModifier;

struct SearchPathRig : ToolRig
{
    // The stored list is set before the dialog opens: it shows what is stored.
    explicit SearchPathRig(const juce::StringArray& stored = {})
    {
        for (const auto& name : { "A", "B", "C", "D" })
        {
            folder[name] = files.child(name);
            // The folders exist before the dialog opens, so the checks that need an existing
            // folder find them.
            folder[name].createDirectory();
        }
        // Stored letters become full paths joined with ";". For example, { "A", "B" } becomes
        // "<files>/A;<files>/B".
        prefs().irSearchPaths = paths(stored).joinIntoString(";");
        toolWindow = open(eCmdIrSearchPaths);
        dialog = central.getIRSearchPathDialog();
        driver = std::make_unique<PeerDriver>(*dialog);
    }

    // The names as full paths of the test's folders ("A" -> <files>/A); others as they are.
    juce::StringArray paths(const juce::StringArray& names)
    {
        juce::StringArray out;
        for (const auto& n : names)
            out.add(folder.count(n) != 0 ? folder[n].getFullPathName() : n);
        return out;
    }
    juce::StringArray names()
    {
        juce::StringArray out;
        for (const auto& p : dialog->getPaths())
            out.add(p.startsWith(files.get().getFullPathName()) ? p.fromLastOccurrenceOf("/", false, false) : p);
        return out;
    }
    // What the rows show.
    juce::StringArray rows()
    {
        juce::StringArray out;
        auto& list = *dialog->getList();
        for (int i = 0; i < list.GetNumCells(); ++i)
        {
            juce::String number, name;
            list.GetCell(i)->GetCellText(number, name);
            // The list can hold cells without text beyond the stored paths. Those cells are
            // skipped, so rows() has one entry for each filled row.
            if (list.GetCell(i)->HasText())
                out.add(name.fromLastOccurrenceOf("/", false, false));
        }
        return out;
    }
    std::set<int> selected()
    {
        std::set<int> out;
        auto& list = *dialog->getList();
        for (int i = 0; i < list.GetNumCells(); ++i)
            if (list.GetCell(i)->IsSelected())
                out.insert(i);
        return out;
    }
    juce::Point<int> cellCentre(int row)
    {
        auto* cell = dialog->getList()->GetCell(row);
        // The driver clicks in the dialog's coordinates, so the cell's centre is converted from
        // the cell's own.
        return dialog->getLocalPoint(cell, cell->getLocalBounds().getCentre());
    }
    // Clicks on rows: the first alone, the others with Command, as the user selects several.
    void select(std::initializer_list<int> rowsToSelect)
    {
        bool first = true;
        for (int row : rowsToSelect)
        {
            // The first click is plain and replaces any earlier selection. The later clicks add to
            // it.
            driver->click(cellCentre(row), first ? juce::ModifierKeys() : kCommand);
            runPendingMessages();
            first = false;
        }
    }
    // Opens the row's editor as the user does (a second click on the only selected row), types
    // the text and presses Return.
    void renameRow(int row, const juce::String& text)
    {
        select({ row });
        // The row is already the only one selected, so this second click opens its editor.
        driver->click(cellCentre(row));
        // The click's queued messages are run in several rounds before the editor is checked.
        for (int i = 0; i < 4; ++i)
            runPendingMessages();
        ASSERT_TRUE(dialog->getList()->GetCell(row)->IsEditing());
        driver->key(juce::KeyPress('a', kCommand, 0));
        // Command+A then Delete clears the old path, so the typed text is all that remains. Empty
        // text leaves the editor empty.
        driver->key(juce::KeyPress(juce::KeyPress::deleteKey));
        for (auto c : text)
            driver->key(juce::KeyPress((int) c, {}, c));
        driver->key(juce::KeyPress(juce::KeyPress::returnKey));
        for (int i = 0; i < 4; ++i)
            runPendingMessages();
    }

    std::map<juce::String, juce::File> folder;
    juce::DialogWindow* toolWindow = nullptr;
    IRSearchPathDialog* dialog = nullptr;
    std::unique_ptr<PeerDriver> driver;
};
} // namespace

TEST(IRSearchPathDialogTest, MovesUpAndDownStopAtTheEdgesAndKeepTheSelection)
{
    struct Case
    {
        const char* what;
        std::initializer_list<int> rows;
        const char* button;
        juce::StringArray after;
        std::set<int> selectedAfter;
    };
    // A move that would push a selected row past an edge moves nothing at all and keeps the
    // selection. "rows 2 and 3 up" selects indices 1 and 2: A B C D becomes B C A D, and the
    // selection moves with them to {0, 1}.
    const Case cases[] = {
        { "first row up", { 0 }, "movePathUp", { "A", "B", "C", "D" }, { 0 } },
        { "rows 2 and 3 up", { 1, 2 }, "movePathUp", { "B", "C", "A", "D" }, { 0, 1 } },
        { "last row down", { 3 }, "movePathDown", { "A", "B", "C", "D" }, { 3 } },
        { "rows 2 and 3 down", { 1, 2 }, "movePathDown", { "A", "D", "B", "C" }, { 2, 3 } },
        { "rows 1 and 2 up: stops at once", { 0, 1 }, "movePathUp", { "A", "B", "C", "D" }, { 0, 1 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case gets a new rig, so no case starts from another's moves.
        SearchPathRig r({ "A", "B", "C", "D" });
        ASSERT_NE(r.toolWindow, nullptr);
        EXPECT_EQ(r.toolWindow->getName(), "IR Search Paths");
        EXPECT_EQ(r.rows(), juce::StringArray({ "A", "B", "C", "D" }));
        r.select(c.rows);
        r.click(*r.dialog, c.button);
        EXPECT_EQ(r.names(), c.after);
        EXPECT_EQ(r.rows(), c.after);
        EXPECT_EQ(r.selected(), c.selectedAfter);
    }
}

TEST(IRSearchPathDialogTest, RemoveEditAndAddWorkOnTheSelectedRows)
{
    // Row 2 is the second "A". Removing it also removes row 0: A B A C becomes B C.
    SearchPathRig r({ "A", "B", "A", "C" });
    // Remove takes every row of the same folder.
    r.select({ 2 });
    r.click(*r.dialog, "removePath");
    EXPECT_EQ(r.names(), juce::StringArray({ "B", "C" }));
    EXPECT_EQ(r.rows(), juce::StringArray({ "B", "C" }));

    // Editing two rows asks twice, each time at the row's folder; a cancel keeps that row.
    r.select({ 0, 1 });
    r.rig.choosers.addAnswer(r.folder["D"]);
    r.rig.choosers.addCancel();
    r.click(*r.dialog, "editPath");
    auto asked = r.rig.choosers.asked();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].kind, ZELFileChoosers::Kind::Folder);
    EXPECT_EQ(asked[0].title, "Choose folder...");
    EXPECT_EQ(asked[0].start, r.folder["B"]);
    EXPECT_EQ(asked[1].start, r.folder["C"]);
    EXPECT_EQ(r.names(), juce::StringArray({ "D", "C" }));
    EXPECT_EQ(r.rows(), juce::StringArray({ "D", "C" }));

    // Add: a folder listed already is not added twice; the chooser's folder is remembered.
    r.rig.choosers.addAnswer(r.folder["C"]);
    r.click(*r.dialog, "addPath");
    r.rig.choosers.addAnswer(r.folder["A"]);
    r.click(*r.dialog, "addPath");
    EXPECT_EQ(r.names(), juce::StringArray({ "D", "C", "A" }));
    EXPECT_EQ(r.prefs().irSearchPathBrowseDir, r.folder["A"].getFullPathName());
    asked = r.rig.choosers.asked();
    EXPECT_EQ(asked.back().title, "Choose folder...");
    EXPECT_EQ(asked.back().start, r.folder["C"]) << "the folder added last";

    // A folder whose path holds the list's separator cannot be stored.
    const auto odd = r.files.child("odd;name");
    odd.createDirectory();
    r.rig.choosers.addAnswer(odd);
    r.click(*r.dialog, "addPath");
    const auto shown = r.alerts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].message, "A folder whose path contains ';' cannot be used as a search path.");
    EXPECT_EQ(r.names(), juce::StringArray({ "D", "C", "A" }));
    saveSnapshot(*r.dialog, "tools-irsearchpaths");
}

TEST(IRSearchPathDialogTest, ARowRenamedInPlaceTakesOnlyAnExistingFolder)
{
    struct Case
    {
        const char* what;
        // typed is joined under the files folder to form a full path. Row 1 starts as B, and every
        // refused case leaves it as B.
        juce::String typed;   // below the test's folder; empty: nothing typed
        juce::String message; // empty: none
        juce::String rowAfter;
    };
    const Case cases[] = {
        { "an existing folder", "D", {}, "D" },
        { "a missing folder", "D/missing", "The selected folder does not exist.", "B" },
        { "an empty text", {}, {}, "B" },
        { "a folder with the separator", "odd;x", "A folder whose path contains ';' cannot be used as a search path.",
          "B" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SearchPathRig r({ "A", "B" });
        // "odd;x" exists, so that case fails on the separator and not on a missing folder.
        r.files.child("odd;x").createDirectory();
        r.renameRow(1, c.typed.isEmpty() ? juce::String() : r.files.child(c.typed).getFullPathName());
        const auto shown = r.alerts();
        if (c.message.isEmpty())
            EXPECT_TRUE(shown.empty());
        else
        {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].title, "Error");
            EXPECT_EQ(shown[0].message, c.message);
        }
        // The two-argument StringArray is { "A", rowAfter }, so row 0 must stay untouched.
        EXPECT_EQ(r.rows(), juce::StringArray("A", c.rowAfter));
        EXPECT_EQ(r.names(), juce::StringArray("A", c.rowAfter));
    }
}

TEST(IRSearchPathDialogTest, DroppedFoldersAreAddedInOrderAndRowsCanBeDragged)
{
    SearchPathRig r({ "B" });
    const auto file = r.files.child("a file.wav");
    ASSERT_TRUE(file.create().wasOk());
    // On a row and below the rows: folders sorted, files and folders listed already left out.
    r.drop(*r.dialog, { r.folder["D"].getFullPathName(), file.getFullPathName(), r.folder["A"].getFullPathName() },
           r.cellCentre(0));
    EXPECT_EQ(r.names(), juce::StringArray({ "B", "A", "D" }));
    // The drop lands 4 pixels above the drop zone's bottom. B is listed already and skipped, so
    // only C is appended.
    r.drop(*r.dialog, { r.folder["C"].getFullPathName(), r.folder["B"].getFullPathName() },
           r.dialog->getDropZone().getCentre().withY(r.dialog->getDropZone().getBottom() - 4));
    EXPECT_EQ(r.names(), juce::StringArray({ "B", "A", "D", "C" }));
    // Outside the list nothing is taken.
    r.drop(*r.dialog, { r.files.child("gone").getFullPathName(), r.files.get().getFullPathName() }, { 8, 420 });
    EXPECT_EQ(r.names(), juce::StringArray({ "B", "A", "D", "C" }));

    // A row dragged onto another takes its place.
    r.select({ 0 });
    auto& driver = *r.driver;
    const auto from = r.cellCentre(0);
    driver.advance(1000);
    // The press, a 3-pixel move, moves onto row 2 and the release there form the drag that the
    // check below expects.
    driver.press(from);
    runPendingMessages();
    driver.dragTo(from + juce::Point<int>(0, 3));
    driver.dragTo(r.cellCentre(2));
    driver.dragTo(r.cellCentre(2) + juce::Point<int>(1, 0));
    driver.release(r.cellCentre(2) + juce::Point<int>(1, 0));
    for (int i = 0; i < 4; ++i)
        runPendingMessages();
    // Before the drag the rows are B A D C. B dropped on row 2 gives A D B C, and the selection
    // follows B to row 2.
    EXPECT_EQ(r.names(), juce::StringArray({ "A", "D", "B", "C" }));
    EXPECT_EQ(r.selected(), std::set<int>({ 2 }));
}

TEST(IRSearchPathDialogTest, OkStoresTheRowsAndCancelLeavesTheStoredList)
{
    SearchPathRig r({ "A", "B" });
    EXPECT_EQ(r.dialog->getHelpLabel()->getText(),
              "IR Search Paths are used in conjunction with Tonmira 3 sessions. The search paths are used to try and "
              "locate IRs on your computer when you load a session.\n\nFor example, if you download a Tonmira session "
              "file from Pellmarket that uses 'Varden Cab Pack 1: Brookhollow Sound' you set a search path to the "
              "location where you installed the cab pack. Tonmira will then be able to automatically locate and load "
              "the IRs.");
    const auto stored = r.prefs().irSearchPaths;

    // Cancel: the preference stays, and the next showing shows it, not the edits.
    r.rig.choosers.addAnswer(r.folder["C"]);
    r.click(*r.dialog, "addPath");
    r.click(*r.dialog, "CancelButton");
    EXPECT_EQ(r.central.getToolWindow(), nullptr);
    EXPECT_EQ(r.prefs().irSearchPaths, stored);
    r.open(eCmdIrSearchPaths);
    EXPECT_EQ(r.rows(), juce::StringArray({ "A", "B" }));

    // OK stores the rows in their order, joined with ";".
    r.select({ 1 });
    r.click(*r.dialog, "movePathUp");
    r.click(*r.dialog, "OkayButton");
    EXPECT_EQ(r.central.getToolWindow(), nullptr);
    EXPECT_EQ(r.prefs().irSearchPaths, r.paths({ "B", "A" }).joinIntoString(";"));

    // A stored list with two separators in a row has an empty row between its neighbours.
    EXPECT_EQ(IRSearchPathDialog::splitSearchPaths("x;;y"), juce::StringArray({ "x", "", "y" }));
    EXPECT_TRUE(IRSearchPathDialog::splitSearchPaths("").isEmpty());
}
