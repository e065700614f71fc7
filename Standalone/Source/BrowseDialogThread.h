#pragma once

#include "TonmiraWorkerThread.h"
#include "UI/SLCItem.h"
#include "UI/ZELTextWidths.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TonmiraServices;
class TonmiraProcessing;

// The IR browser's folder scan: walks one folder and its sub-folders for IR files, keeps
// the ones the program can use and holds them sorted by name until the browser takes them,
// as grid-list items (getSLCItems) or as a file listing that shares each folder's path among
// its files (takeFiles).
//
// Each scan: setSearchData, startWorker, poll isThreadRunning and getCurrentFilename,
// then getSLCItems or takeFiles once the thread has stopped. Files accumulate across scans
// until taken.
//
// Threading: the browser calls everything on the message thread; run() scans on the worker.
// searchDataLock guards the folder and the measure of the next scan, itemLock the files held,
// fileNameLock the name handed to getCurrentFilename (the atomic fileNameWanted asks for one).
// The scan holds both locks while it runs. The finished callback and the file-examined callback
// run on the worker. The file checks it uses (TonmiraIrFiles) keep no state.
class BrowseDialogThread : public TonmiraWorkerThread
{
public:
    // Without central component there is no engine and every scan finds nothing.
    explicit BrowseDialogThread(TonmiraServices* dialog);
    ~BrowseDialogThread() override;

    // Deletes every file still held.
    void clearSLCItems();

    // The folder of the next scan, and the measure of the names in the font of the list that
    // will show them (null: the names are left unmeasured, SLC_FILE_ITEM::nameWidth -1).
    void setSearchData(const juce::File& folder, std::shared_ptr<const ZELAsciiWidths> nameWidths = nullptr);

    void run() override;

    // Called on the worker thread when a scan has ended (after its locks are released), so
    // that the owner takes the items at once instead of at its next poll.
    void setFinishedCallback(std::function<void()> callback) { finished = std::move(callback); }

    // Empties the block and loads the whole file into it; false when it cannot be read or
    // is larger than any IR file the scan could list.
    static bool loadFile(const juce::File& file, juce::MemoryBlock& data);

    // Appends an item for every held file to out (the caller takes ownership) and empties the
    // worker's list: the file's name, its path as the tooltip, its value (the count of files
    // its scan kept before it). Call only while the thread is not running.
    void getSLCItems(juce::Array<SLC_ITEM*>& out);
    // The same as a file listing, handed over without a copy when out is empty.
    void takeFiles(std::vector<SLC_FILE_ITEM>& out);

    // The name of a file the scan has examined since the last call (the first file it examined
    // after it), for the progress text; once a scan has ended, the last file it examined. The
    // scan hands a name over only when asked for one, so that a file costs it no lock.
    void getCurrentFilename(juce::String& out) const;

    // Whether a file of the walk is one the browser can use (the extension is compared
    // with its letter case). Files are read whole only for ".syx" and ".ir".
    bool isUsableIrFile(const juce::File& file) const;
    // The same for a file the caller already knows to be a regular file or not.
    bool isUsableIrFile(const juce::File& file, bool regularFile) const;

    // Called on the worker thread after each file it examined. For tests that cancel at a
    // chosen point.
    void setFileExaminedCallback(std::function<void(const juce::File&)> callback)
    {
        fileExamined = std::move(callback);
    }

    // The largest file the scan reads: well above a device dump file (about 44 KB for a
    // raw dump) and an .ir file (33460 bytes).
    static constexpr juce::int64 kMaxScannedFileBytes = 256 * 1024;

private:
    void scan();
    // Hands the name to getCurrentFilename.
    void showCurrentFileName(const juce::String& name);

    juce::File searchFolder;
    std::shared_ptr<const ZELAsciiWidths> nameWidths;
    std::vector<SLC_FILE_ITEM> files;
    juce::String currentFileName;
    // Set by getCurrentFilename: the next file examined hands its name over.
    mutable std::atomic<bool> fileNameWanted { true };
    juce::CriticalSection itemLock, searchDataLock;
    mutable juce::CriticalSection fileNameLock;
    // Puts the held files, followed by the found ones, in natural order of their names (names
    // that compare equal keep that order) and holds the result, each name measured with the
    // scan's measure.
    void holdSorted(std::vector<SLC_FILE_ITEM>& found);

    TonmiraServices* dialog = nullptr;
    TonmiraProcessing* processing = nullptr;
    std::function<void(const juce::File&)> fileExamined;
    std::function<void()> finished;

    JUCE_DECLARE_NON_COPYABLE(BrowseDialogThread)
};
