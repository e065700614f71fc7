#include "BrowseDialogThread.h"

#include "TonmiraIrFiles.h"
#include "TonmiraServices.h"
#include "ZELFileUtilities.h"
#include "ZELHugePageAllocator.h"
#include "ZELNameUtilities.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

BrowseDialogThread::BrowseDialogThread(TonmiraServices* d)
    : TonmiraWorkerThread("BrowseDialogThread"), dialog(d)
{
    if (dialog != nullptr)
        processing = dialog->getTonmiraProcessing();
}

BrowseDialogThread::~BrowseDialogThread()
{
    stopWorker();
    clearSLCItems();
}

void BrowseDialogThread::clearSLCItems()
{
    const juce::ScopedLock sl(itemLock);
    SLC_ReleaseFiles(files);
}

void BrowseDialogThread::setSearchData(const juce::File& folder, std::shared_ptr<const ZELAsciiWidths> widths)
{
    const juce::ScopedLock sl(searchDataLock);
    searchFolder = folder;
    nameWidths = std::move(widths);
}

bool BrowseDialogThread::loadFile(const juce::File& file, juce::MemoryBlock& data)
{
    data.reset();
    return ZELFile_LoadWhole(file, data, kMaxScannedFileBytes) == eZELFileLoadOk;
}

void BrowseDialogThread::getSLCItems(juce::Array<SLC_ITEM*>& out)
{
    const juce::ScopedLock sl(itemLock);
    out.ensureStorageAllocated(out.size() + static_cast<int>(files.size()));
    for (const auto& file : files)
    {
        auto* item = new SLC_ITEM();
        item->name = file.name;
        item->tooltip = file.getPath();
        item->value = file.value;
        item->italic = false;
        item->drawIcon = false;
        out.add(item);
    }
    std::vector<SLC_FILE_ITEM>().swap(files);
}

void BrowseDialogThread::takeFiles(std::vector<SLC_FILE_ITEM>& out)
{
    const juce::ScopedLock sl(itemLock);
    if (out.empty())
    {
        out.swap(files);
    }
    else
    {
        out.reserve(out.size() + files.size());
        std::move(files.begin(), files.end(), std::back_inserter(out));
    }
    std::vector<SLC_FILE_ITEM>().swap(files);
}

void BrowseDialogThread::getCurrentFilename(juce::String& out) const
{
    const juce::ScopedLock sl(fileNameLock);
    out = currentFileName;
    // The scan puts the name of the file it examines next here for the next call.
    fileNameWanted.store(true, std::memory_order_relaxed);
}

bool BrowseDialogThread::isUsableIrFile(const juce::File& file) const
{
    return isUsableIrFile(file, ZELFile_IsRegularFile(file));
}

namespace
{
// The kinds of file the browser lists, by their extension compared with its letter case, as
// the file system compares names; any other file (".WAV", ".Syx" and the like) is none.
enum IR_FILE_KIND
{
    eNotAnIrFile,
    eWavFile,
    eSysexFile,
    eIrFile,
};

bool endsWith(const char* name, size_t length, const char* suffix, size_t suffixLength)
{
    return length >= suffixLength && std::memcmp(name + length - suffixLength, suffix, suffixLength) == 0;
}

IR_FILE_KIND kindOfName(const juce::String& name)
{
    // One pass over the name's bytes for its length; each extension is then compared in place.
    const char* bytes = name.toRawUTF8();
    const size_t length = name.getNumBytesAsUTF8();
    return endsWith(bytes, length, ".wav", 4)   ? eWavFile
           : endsWith(bytes, length, ".syx", 4) ? eSysexFile
           : endsWith(bytes, length, ".ir", 3)  ? eIrFile
                                                : eNotAnIrFile;
}

// Whether a file of the given kind is one the browser can use; load reads it whole into the
// block it is given. Only regular files: a pipe or a device named like an IR is no IR file.
// The files that are read are opened only when known to be regular, and checked again once
// open.
template <typename Load>
bool usableIrFile(const TonmiraProcessing* processing, IR_FILE_KIND kind, bool regularFile, Load&& load)
{
    if (processing == nullptr || kind == eNotAnIrFile)
        return false;
    if (kind == eWavFile)
        return regularFile;
    juce::MemoryBlock data;
    if (!regularFile || load(data) != eZELFileLoadOk)
        return false;
    if (kind == eSysexFile)
    {
        // A Standard device IR dump of a known model, or a raw dump; not a Quelvar dump,
        // which the browser cannot audition.
        return TonmiraIrFiles::verifySysexFile(data) == TonmiraIrFiles::eSysexFileUsable;
    }
    // The banner ends in word 27 of the header: the check refuses a shorter file.
    return TonmiraIrFiles::verifyIrFile(data);
}
} // namespace

bool BrowseDialogThread::isUsableIrFile(const juce::File& file, bool regularFile) const
{
    return usableIrFile(processing, kindOfName(file.getFileName()), regularFile, [&](juce::MemoryBlock& data) {
        return ZELFile_LoadListedFile(file, data, kMaxScannedFileBytes);
    });
}

void BrowseDialogThread::run()
{
    scan();
    // After the locks are released: the browser takes the items as soon as it hears of it.
    if (finished)
        finished();
}

void BrowseDialogThread::scan()
{
    // Both held for the whole scan: setSearchData and getSLCItems wait for its end.
    const juce::ScopedLock itemsHeld(itemLock);
    const juce::ScopedLock searchHeld(searchDataLock);

    if (processing == nullptr || !searchFolder.isDirectory())
        return;

    uint32_t kept = 0;
    std::vector<SLC_FILE_ITEM> found;

    // The first file examined shows its name; the later ones when asked for it. The last file
    // examined, for the name a scan shows once it has ended: the listing's last one, or a copy
    // of a name that was not kept.
    fileNameWanted.store(true, std::memory_order_relaxed);
    bool lastKept = false;
    juce::String lastLeftOut;
    ZELFile_WalkListedFiles(searchFolder, [&](const ZEL_LISTED_FILE& listed) {
        if (!shouldContinue())
            return false;
        const auto& name = listed.name;
        const auto kind = kindOfName(name);
        if (kind == eNotAnIrFile)
            return true;
        // The progress text asks for the name now and then: it is handed over only then.
        if (fileNameWanted.load(std::memory_order_relaxed))
            showCurrentFileName(name);

        // The path is the folder's followed by the name; the walk's one string of the folder
        // is shared by all its files.
        lastKept = usableIrFile(processing, kind, listed.regularFile, [&](juce::MemoryBlock& data) {
            return ZELFile_LoadListedFile(listed, data, kMaxScannedFileBytes);
        });
        if (lastKept)
            found.emplace_back(SLC_FILE_ITEM { name, listed.folderPath, kept++ });
        else
            lastLeftOut = name;

        if (fileExamined)
            fileExamined(listed.file());
        return true;
    });
    if (lastKept)
        showCurrentFileName(found.back().name);
    else if (lastLeftOut.isNotEmpty())
        showCurrentFileName(lastLeftOut);

    // Files not yet taken from an earlier scan stand before the new ones of an equal name.
    holdSorted(found);
}

void BrowseDialogThread::showCurrentFileName(const juce::String& name)
{
    const juce::ScopedLock sl(fileNameLock);
    currentFileName = name;
    fileNameWanted.store(false, std::memory_order_relaxed);
}

void BrowseDialogThread::holdSorted(std::vector<SLC_FILE_ITEM>& found)
{
    const size_t held = files.size(), count = held + found.size();
    const auto fileAt = [&](size_t i) -> SLC_FILE_ITEM& { return i < held ? files[i] : found[i - held]; };

    // Each name's sort key made once, all of them in one buffer: a scan of 100,000 files makes
    // a few large blocks rather than a block for every key.
    constexpr uint32_t kNoKey = std::numeric_limits<uint32_t>::max();
    struct KEY
    {
        uint32_t start, length; // kNoKey: the name has no key and compares by itself
    };
    std::vector<KEY> keys(count);
    std::vector<char, ZELHugePageAllocator<char>> keyBytes;
    std::string key;
    // A key takes at most 6 bytes for a character of its name (a run of one digit). The block
    // is reserved once; only the part the keys fill is ever touched.
    size_t nameBytes = 0;
    for (size_t i = 0; i < count; ++i)
        nameBytes += fileAt(i).name.getNumBytesAsUTF8();
    keyBytes.reserve(6 * nameBytes);
    for (size_t i = 0; i < count; ++i)
    {
        // The list's width of the name, measured here rather than while the user waits for
        // the list (files held from an earlier scan again, with this scan's measure).
        auto& file = fileAt(i);
        file.nameWidth = nameWidths != nullptr ? nameWidths->width(file.name, 'W') : -1;
        if (ZELName_NaturalKey(file.name, key))
        {
            keys[i] = { static_cast<uint32_t>(keyBytes.size()), static_cast<uint32_t>(key.size()) };
            keyBytes.insert(keyBytes.end(), key.begin(), key.end());
        }
        else
        {
            keys[i] = { 0, kNoKey };
        }
    }

    // The natural order of the names, as SLCItemSortByName gives it; names that compare equal
    // keep their order.
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    const char* const bytes = keyBytes.data();
    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        const auto& ka = keys[a];
        const auto& kb = keys[b];
        if (ka.length != kNoKey && kb.length != kNoKey)
            return ZELName_CompareNaturalKeys({ bytes + ka.start, ka.length }, { bytes + kb.start, kb.length }) < 0;
        return ZELName_CompareNatural(fileAt(a).name, fileAt(b).name) < 0;
    });

    // Exactly as large as the listing: the browser keeps it.
    std::vector<SLC_FILE_ITEM> sorted;
    sorted.reserve(count);
    for (const auto i : order)
        sorted.push_back(std::move(fileAt(i)));
    files.swap(sorted);
}
