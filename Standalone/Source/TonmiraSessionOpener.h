#pragma once

#include "IRFileParser.h"
#include "TonmiraSession.h"

#include <functional>
#include <memory>
#include <vector>

// Opens a session document into the open session, finding the IR files that moved:
// 1. the document is read and checked; a document that cannot be used changes nothing;
// 2. each slot file that is not where the document says is looked for by its exact name in the
//    IR search folders, in their order: each folder, then its subfolders (the wait cursor
//    shows meanwhile);
// 3. files still missing are reported (the import report's "locating" kind); with "OK" the
//    user is asked for each of them with the file chooser;
// 4. the files are imported, and those that fail are reported (the "session import" kind);
// 5. the session takes the document, each slot with its file as found; a slot whose file was
//    found elsewhere marks the session changed, so that saving it keeps the new places.
// The reports are modal without a loop of their own: start() returns at once and the caller
// hears of the end through its continuation, on the message thread.
class TonmiraSessionOpener
{
public:
    // opened: the session took the document; false when it could not be read (the user was told).
    using Finished = std::function<void(bool opened)>;

    TonmiraSessionOpener(TonmiraSession& session, const juce::File& document,
                         const juce::StringArray& searchFolders, Finished finished);
    ~TonmiraSessionOpener();

    void start();
    // From start() until the continuation has run.
    bool isRunning() const { return running; }

    // For each name, the first file of exactly that name in the folders, each searched before
    // its subfolders, subfolders in name order; a folder reached again through a symbolic link
    // is not searched twice. An invalid file where nothing was found.
    static juce::Array<juce::File> findInFolders(const juce::StringArray& names,
                                                 const juce::StringArray& folders);

private:
    void locateByHand(bool requested);
    void importFiles();
    void apply();
    void finish(bool opened);

    TonmiraSession& session;
    juce::File documentFile;
    juce::StringArray searchFolders;
    Finished finished;

    TonmiraSession::SESSION_DOCUMENT document;
    juce::StringArray documentPaths;               // as the document holds them, one per slot
    juce::StringArray slotPaths;                   // as found, one per slot; empty where nothing was found
    std::vector<std::unique_ptr<IR_DATA>> missing; // the records of the files not found
    juce::Array<int> missingSlots;
    std::unique_ptr<IRFileParser> parser;
    juce::Array<IR_DATA*> recordsBySlot;
    bool relocated = false;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE(TonmiraSessionOpener)
};
