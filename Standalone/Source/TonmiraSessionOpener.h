#pragma once

#include "IRFileParser.h"
#include "TonmiraSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

// Opens a session document into the open session, finding the IR files that moved:
// 1. the document is read and checked; a document that cannot be used changes nothing;
// 2. each slot file of which nothing is left where the document says is looked for by its exact
//    name in the IR search folders, in their order: each folder, then its subfolders. The search
//    runs on a worker of its own while a box ("Open Session", with a Cancel button) and the wait
//    cursor show; the window keeps drawing. Cancel ends the search with what it found so far;
// 3. files still missing are reported (the import report's "locating" kind); with "OK" the
//    user is asked for each of them with the file chooser;
// 4. the files are imported, and those that fail are reported (the "session import" kind); a
//    path where something other than a file stands (a folder, a pipe, a link to nothing) is
//    reported as unreadable, not looked for;
// 5. the session takes the document, each slot with its file as found; a slot whose file was
//    found elsewhere marks the session changed, so that saving it keeps the new places.
// The reports are modal without a loop of their own: start() returns at once and the caller
// hears of the end through its continuation, on the message thread.
//
// Threading: message thread, but for the search of step 2, which runs on a worker of its own.
// The worker hands what it found over under its lock and posts its end as an async update; the
// opener's destructor stops the worker (waiting for the folder in hand) before anything goes.
class TonmiraSessionOpener : private juce::AsyncUpdater
{
public:
    // opened: the session took the document; false when it could not be read (the user was told).
    using Finished = std::function<void(bool opened)>;
    // Whether a search may go on; asked between folders.
    using KeepGoing = std::function<bool()>;
    // The search of the missing files' names in the folders (findInFolders, or a test's own).
    using Search = std::function<juce::Array<juce::File>(const juce::StringArray& names,
                                                         const juce::StringArray& folders, const KeepGoing& keepGoing)>;

    static constexpr const char* kSearchTitle = "Open Session";
    static constexpr const char* kSearchText = "Looking for the session's IR files in the IR search paths...";

    TonmiraSessionOpener(TonmiraSession& session, const juce::File& document,
                         const juce::StringArray& searchFolders, Finished finished, Search search = {});
    ~TonmiraSessionOpener() override;

    void start();
    // From start() until the continuation has run.
    bool isRunning() const { return running; }
    // The box shown while the search runs, or null.
    juce::AlertWindow* getSearchBox() const { return searchBox.get(); }
    bool isSearching() const;
    // Waits until the search's worker has ended (its end then waits in the message queue).
    void waitForSearch();

    // For each name, the first file of exactly that name in the folders, each searched before
    // its subfolders, subfolders in name order; a folder reached again through a symbolic link
    // is not searched twice. An invalid file where nothing was found. The search stops, keeping
    // what it found, once keepGoing (when given) answers false.
    static juce::Array<juce::File> findInFolders(const juce::StringArray& names, const juce::StringArray& folders,
                                                 const KeepGoing& keepGoing = {});

private:
    class SearchWorker;

    void handleAsyncUpdate() override; // the search has ended
    void closeSearchBox();
    void searchEnded(const juce::Array<juce::File>& found);
    void locateByHand(bool requested);
    void importFiles();
    void apply();
    void finish(bool opened);

    TonmiraSession& session;
    juce::File documentFile;
    juce::StringArray searchFolders;
    Finished finished;
    Search search;

    TonmiraSession::SESSION_DOCUMENT document;
    juce::StringArray documentPaths;               // as the document holds them, one per slot
    juce::StringArray slotPaths;                   // as found, one per slot; empty where nothing was found
    juce::Array<int> searchedSlots;                // the slots whose file was looked for
    juce::StringArray searchedNames;
    std::unique_ptr<SearchWorker> worker;
    std::unique_ptr<juce::AlertWindow> searchBox;
    std::vector<std::unique_ptr<IR_DATA>> missing; // the records of the files not found
    juce::Array<int> missingSlots;
    std::unique_ptr<IRFileParser> parser;
    juce::Array<IR_DATA*> recordsBySlot;
    bool relocated = false;
    bool running = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE(TonmiraSessionOpener)
    JUCE_DECLARE_NON_COPYABLE(TonmiraSessionOpener)
};
