#include "TonmiraSessionOpener.h"
#include "TonmiraLookAndFeel.h"

#include "Panels/IRImportNotification.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELFileUtilities.h"

#include "TonmiraWorkerThread.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <set>

namespace
{
// The folder's path with every symbolic link resolved, so that a folder reached twice is known.
juce::String resolvedPath(const juce::File& folder)
{
    char buffer[PATH_MAX];
    if (::realpath(folder.getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::String::fromUTF8(buffer);
    return folder.getFullPathName();
}

void searchFolder(const juce::File& folder, const juce::StringArray& names, juce::Array<juce::File>& found,
                  int& left, std::set<juce::String>& visited, const TonmiraSessionOpener::KeepGoing& keepGoing)
{
    if (left == 0 || (keepGoing && !keepGoing()) || !visited.insert(resolvedPath(folder)).second)
        return;
    for (int i = 0; i < names.size(); ++i)
    {
        if (found[i] != juce::File() || names[i].isEmpty())
            continue;
        const auto candidate = ZELFile_ChildOf(folder, names[i]);
        if (ZELFile_IsRegularFile(candidate))
        {
            found.set(i, candidate);
            --left;
        }
    }
    if (left == 0)
        return;
    auto subfolders =
        folder.findChildFiles(juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::yes);
    subfolders.sort();
    for (const auto& subfolder : subfolders)
        searchFolder(subfolder, names, found, left, visited, keepGoing);
}

// The file name of a path as a session document holds it.
juce::String fileNameOf(const juce::String& path)
{
    return path.fromLastOccurrenceOf("/", false, false);
}

// Nothing at all stands at the path, not even a link: the file moved, and is looked for. Where
// something stands that is not a file (a folder, a pipe, a link to nothing), it is reported as
// unreadable instead.
bool isGone(const juce::String& path)
{
    struct stat info;
    return !juce::File::isAbsolutePath(path) || ::lstat(path.toRawUTF8(), &info) != 0;
}
} // namespace

// Runs the search of the missing files off the message thread and tells the opener at its end.
class TonmiraSessionOpener::SearchWorker : public TonmiraWorkerThread
{
public:
    SearchWorker(TonmiraSessionOpener& o, Search s, juce::StringArray n, juce::StringArray f)
        : TonmiraWorkerThread("Session file search"), opener(o), search(std::move(s)), names(std::move(n)),
          folders(std::move(f))
    {
    }
    ~SearchWorker() override { stopWorker(); }

    void run() override
    {
        auto result = search(names, folders, [this] { return shouldContinue(); });
        {
            const juce::ScopedLock sl(lock);
            found = std::move(result);
        }
        // The opener outlives the thread: its destructor stops the worker first.
        opener.triggerAsyncUpdate();
    }

    juce::Array<juce::File> takeFound()
    {
        const juce::ScopedLock sl(lock);
        return found;
    }

private:
    TonmiraSessionOpener& opener;
    Search search;
    juce::StringArray names, folders;
    juce::CriticalSection lock;
    juce::Array<juce::File> found;
};

TonmiraSessionOpener::TonmiraSessionOpener(TonmiraSession& s, const juce::File& file,
                                           const juce::StringArray& folders, Finished f, Search searchIn)
    : session(s), documentFile(file), searchFolders(folders), finished(std::move(f)), search(std::move(searchIn))
{
    if (!search)
        search = [](const juce::StringArray& n, const juce::StringArray& d, const KeepGoing& k) {
            return findInFolders(n, d, k);
        };
}

TonmiraSessionOpener::~TonmiraSessionOpener()
{
    worker.reset();
    cancelPendingUpdate();
    closeSearchBox();
}

bool TonmiraSessionOpener::isSearching() const { return worker != nullptr; }

void TonmiraSessionOpener::waitForSearch()
{
    if (worker != nullptr)
        worker->waitForThreadToExit(-1);
}

juce::Array<juce::File> TonmiraSessionOpener::findInFolders(const juce::StringArray& names,
                                                            const juce::StringArray& folders,
                                                            const KeepGoing& keepGoing)
{
    juce::Array<juce::File> found;
    found.resize(names.size());
    int left = 0;
    for (const auto& name : names)
        left += name.isNotEmpty() ? 1 : 0;
    for (const auto& path : folders)
    {
        if (left == 0)
            break;
        if (!juce::File::isAbsolutePath(path) || !juce::File(path).isDirectory())
            continue;
        if (keepGoing && !keepGoing())
            break;
        std::set<juce::String> visited;
        searchFolder(juce::File(path), names, found, left, visited, keepGoing);
    }
    return found;
}

void TonmiraSessionOpener::start()
{
    running = true;
    const auto result = session.readDocument(documentFile, document);
    if (result.failed())
    {
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", result.getErrorMessage());
        finish(false);
        return;
    }

    documentPaths = TonmiraSession::getDocumentPaths(document);
    slotPaths = documentPaths;
    for (int k = 0; k < documentPaths.size(); ++k)
        if (documentPaths[k].isNotEmpty() && isGone(documentPaths[k]))
        {
            searchedNames.add(fileNameOf(documentPaths[k]));
            searchedSlots.add(k);
            slotPaths.set(k, {});
        }

    if (searchedNames.isEmpty() || searchFolders.isEmpty())
    {
        searchEnded({});
        return;
    }
    // The folders may be large: the search runs on a worker, and the user may end it.
    juce::MouseCursor::showWaitCursor();
    searchBox = std::make_unique<juce::AlertWindow>(kSearchTitle, kSearchText, juce::MessageBoxIconType::NoIcon);
    searchBox->addButton("Cancel", 0, juce::KeyPress(juce::KeyPress::escapeKey));
    TonmiraLookAndFeel::placeBoxWindow(*searchBox);
    worker = std::make_unique<SearchWorker>(*this, search, searchedNames, searchFolders);
    worker->startWorker();
    juce::WeakReference<TonmiraSessionOpener> self(this);
    searchBox->enterModalState(true, juce::ModalCallbackFunction::create([self](int) {
                                   // Cancel or Escape; the end of the search closes the box itself.
                                   if (self != nullptr && self->worker != nullptr)
                                       self->worker->setRunFlag(false);
                               }),
                               false);
}

void TonmiraSessionOpener::handleAsyncUpdate()
{
    if (worker == nullptr)
        return;
    worker->waitForThreadToExit(-1);
    const auto found = worker->takeFound();
    worker.reset();
    juce::MouseCursor::hideWaitCursor();
    closeSearchBox();
    searchEnded(found);
}

void TonmiraSessionOpener::closeSearchBox()
{
    if (searchBox == nullptr)
        return;
    // Closed by the opener: the box's callback must not take this for a Cancel.
    auto box = std::move(searchBox);
    box->exitModalState(0);
}

void TonmiraSessionOpener::searchEnded(const juce::Array<juce::File>& found)
{
    for (int i = 0; i < searchedSlots.size(); ++i)
        if (found[i] != juce::File())
        {
            slotPaths.set(searchedSlots[i], found[i].getFullPathName());
            relocated = true;
        }

    juce::Array<IR_DATA*> records;
    for (int i = 0; i < searchedSlots.size(); ++i)
    {
        const int slot = searchedSlots[i];
        if (slotPaths[slot].isNotEmpty())
            continue;
        auto record = std::make_unique<IR_DATA>();
        record->path = documentPaths[slot];
        record->name = fileNameOf(record->path);
        record->error = eIrErrorFileNotFound;
        records.add(record.get());
        missing.push_back(std::move(record));
        missingSlots.add(slot);
    }
    IRImportNotification::show(records, eImportNotificationLocate,
                               [this](bool locateRequested) { locateByHand(locateRequested); });
}

void TonmiraSessionOpener::locateByHand(bool requested)
{
    if (requested)
        for (int slot : missingSlots)
        {
            juce::File chosen;
            if (ZELFileChooser_OpenFile("Locate " + fileNameOf(documentPaths[slot]),
                                        documentFile.getParentDirectory(), "*.syx;*.wav;*.ir", chosen))
            {
                slotPaths.set(slot, chosen.getFullPathName());
                relocated = true;
            }
        }
    importFiles();
}

void TonmiraSessionOpener::importFiles()
{
    juce::StringArray present;
    for (const auto& path : slotPaths)
        if (path.isNotEmpty())
            present.add(path);
    parser = std::make_unique<IRFileParser>(present);
    parser->parseFiles();
    juce::Array<IR_DATA*> parsed;
    parser->getIrData(parsed);
    int next = 0;
    for (const auto& path : slotPaths)
    {
        auto* record = path.isNotEmpty() ? parsed[next++] : nullptr;
        // Something stands where the file was, but it is no file: it cannot be read.
        if (record != nullptr && !record->valid && record->error == eIrErrorFileNotFound && !isGone(path))
        {
            record->error = eIrErrorUnreadable;
            record->name = fileNameOf(path);
        }
        recordsBySlot.add(record);
    }

    // The files found that could not be imported; those found nowhere were reported already.
    IRImportNotification::show(parsed, eImportNotificationSession, [this](bool) { apply(); });
}

void TonmiraSessionOpener::apply()
{
    session.applyDocument(documentFile, document, slotPaths, recordsBySlot);
    session.setFile(documentFile);
    session.setChangedFlag(false);
    session.setLastDocumentOpened(documentFile);
    // Saved again, the session keeps the files where they were found.
    if (relocated)
        session.handleSessionModification();
    finish(true);
}

void TonmiraSessionOpener::finish(bool opened)
{
    running = false;
    // The caller may delete the opener from here: nothing of it is used afterwards.
    if (auto then = finished)
        then(opened);
}
