/*
 * Runs the session document's commands on the message thread. New and Open first check that no
 * opening is under way and that unsaved changes were saved or given up. Open then hands its work
 * to a TonmiraSessionOpener, whose continuation records the folder and tells the owner. Save and
 * Save As both end in saveSessionTo, which marks the session saved only when writing succeeds.
 */
#include "TonmiraSessionCommands.h"

#include "TonmiraServices.h"
#include "TonmiraPreferences.h"
#include "TonmiraSession.h"
#include "TonmiraSessionOpener.h"
#include "Tools/IRSearchPathDialog.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELFileUtilities.h"

namespace
{
constexpr const char* kSessionPattern = "*.cls";
} // namespace

TonmiraSessionCommands::TonmiraSessionCommands(TonmiraSession& s, TonmiraPreferences& p, Owner& o)
    : session(s), preferences(p), owner(o)
{
}

TonmiraSessionCommands::~TonmiraSessionCommands()
{
    // Reset first, so that a continuation running while the opener goes finds the weak pointer
    // expired and does nothing.
    self.reset();
    sessionOpener.reset();
}

bool TonmiraSessionCommands::isOpening() const { return sessionOpener != nullptr && sessionOpener->isRunning(); }

bool TonmiraSessionCommands::saveChangesIfWanted()
{
    if (!session.hasSessionBeenModified())
        return true;
    const auto answer = ZELAlerts_Get().askYesNoCancel(
        ZELAlerts::Icon::Warning, "Warning", "The session has unsaved changes. Would you like to save them first?",
        "Save", "Don't Save", "Cancel");
    if (answer == ZELAlerts::Answer::Cancel)
        return false;
    if (answer == ZELAlerts::Answer::No)
        return true;
    saveSession(eCmdSaveSession);
    // The save may be cancelled in its chooser or fail; the session is then still modified, and
    // false stops New or Open.
    return !session.hasSessionBeenModified();
}

void TonmiraSessionCommands::newSession()
{
    // While a document is being opened, a second New or Open is refused until its continuation has
    // run.
    if (isOpening() || !saveChangesIfWanted())
        return;
    session.newSession();
    owner.sessionReplaced();
}

void TonmiraSessionCommands::loadSession()
{
    if (isOpening() || !saveChangesIfWanted())
        return;
    juce::File file;
    if (!ZELFileChooser_OpenFile("Load Session", juce::File(preferences.saveDirSession), kSessionPattern, file))
        return;
    // Kept before the document is read, so the folder is remembered even when the document turns
    // out unusable.
    preferences.saveDirSession = file.getParentDirectory().getFullPathName();

    // Files that moved are looked for in the IR search paths; the reports on the others come
    // before the session changes.
    std::weak_ptr<TonmiraSessionCommands*> room = self;
    sessionOpener = std::make_unique<TonmiraSessionOpener>(
        session, file, IRSearchPathDialog::splitSearchPaths(preferences.irSearchPaths), [room, file](bool opened) {
            const auto r = room.lock();
            // Null means these commands are gone; not opened means the document could not be read,
            // and the user was told already.
            if (r == nullptr || !opened)
                return;
            (*r)->preferences.lastSessionFolder = file.getParentDirectory().getFullPathName();
            (*r)->owner.sessionReplaced();
        });
    sessionOpener->start();
}

void TonmiraSessionCommands::saveSession(int commandId)
{
    const auto current = session.getFile();
    // A session never saved has no file of its own yet: Save is Save As.
    if (commandId == eCmdSaveSession && current.existsAsFile())
    {
        saveSessionTo(current);
        return;
    }
    juce::String name;
    session.getSessionName(name);
    const auto start = ZELFile_ChildOf(juce::File(preferences.saveDirSession), juce::File::createLegalFileName(name) + ".cls");
    juce::File file;
    if (!ZELFileChooser_SaveFile("Save Session", start, kSessionPattern, file))
        return;
    // "Mix" becomes "Mix.cls", and "Mix.txt" becomes "Mix.cls" too, since the other extension is
    // replaced.
    if (!file.hasFileExtension(".cls"))
        file = file.withFileExtension(".cls");
    preferences.saveDirSession = file.getParentDirectory().getFullPathName();
    saveSessionTo(file);
}

bool TonmiraSessionCommands::saveSessionTo(const juce::File& file)
{
    const auto result = session.saveDocument(file);
    if (result.failed())
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", result.getErrorMessage());
        return false;
    }
    // Reached only after a successful write: a failed save keeps the old file and the modified
    // flag, so saveChangesIfWanted answers false.
    session.setFile(file);
    session.setChangedFlag(false);
    session.setLastDocumentOpened(file);
    preferences.lastSessionFolder = file.getParentDirectory().getFullPathName();
    owner.sessionSaved();
    return true;
}
