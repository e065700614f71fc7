#include "TonmiraSessionOpener.h"

#include "Panels/IRImportNotification.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELFileUtilities.h"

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
                  int& left, std::set<juce::String>& visited)
{
    if (left == 0 || !visited.insert(resolvedPath(folder)).second)
        return;
    for (int i = 0; i < names.size(); ++i)
    {
        if (found[i] != juce::File() || names[i].isEmpty())
            continue;
        const auto candidate = folder.getChildFile(names[i]);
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
        searchFolder(subfolder, names, found, left, visited);
}

// The file name of a path as a session document holds it.
juce::String fileNameOf(const juce::String& path)
{
    return path.fromLastOccurrenceOf("/", false, false);
}

bool isWhereItWas(const juce::String& path)
{
    return juce::File::isAbsolutePath(path) && ZELFile_IsRegularFile(juce::File(path));
}
} // namespace

TonmiraSessionOpener::TonmiraSessionOpener(TonmiraSession& s, const juce::File& file,
                                           const juce::StringArray& folders, Finished f)
    : session(s), documentFile(file), searchFolders(folders), finished(std::move(f))
{
}

TonmiraSessionOpener::~TonmiraSessionOpener() = default;

juce::Array<juce::File> TonmiraSessionOpener::findInFolders(const juce::StringArray& names,
                                                            const juce::StringArray& folders)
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
        std::set<juce::String> visited;
        searchFolder(juce::File(path), names, found, left, visited);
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
    juce::StringArray names;
    juce::Array<int> slots;
    for (int k = 0; k < documentPaths.size(); ++k)
        if (documentPaths[k].isNotEmpty() && !isWhereItWas(documentPaths[k]))
        {
            names.add(fileNameOf(documentPaths[k]));
            slots.add(k);
            slotPaths.set(k, {});
        }

    if (!names.isEmpty() && !searchFolders.isEmpty())
    {
        juce::MouseCursor::showWaitCursor();
        const auto found = findInFolders(names, searchFolders);
        juce::MouseCursor::hideWaitCursor();
        for (int i = 0; i < slots.size(); ++i)
            if (found[i] != juce::File())
            {
                slotPaths.set(slots[i], found[i].getFullPathName());
                relocated = true;
            }
    }

    juce::Array<IR_DATA*> records;
    for (int i = 0; i < slots.size(); ++i)
    {
        if (slotPaths[slots[i]].isNotEmpty())
            continue;
        auto record = std::make_unique<IR_DATA>();
        record->path = documentPaths[slots[i]];
        record->name = fileNameOf(record->path);
        record->error = eIrErrorFileNotFound;
        records.add(record.get());
        missing.push_back(std::move(record));
        missingSlots.add(slots[i]);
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
        recordsBySlot.add(path.isNotEmpty() ? parsed[next++] : nullptr);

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
