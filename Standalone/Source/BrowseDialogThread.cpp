#include "BrowseDialogThread.h"

#include "TonmiraIrFiles.h"
#include "TonmiraServices.h"
#include "ZELFileUtilities.h"
#include "ZELHugePageAllocator.h"
#include "ZELNameUtilities.h"

#include <algorithm>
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
}

bool BrowseDialogThread::isUsableIrFile(const juce::File& file) const
{
    return isUsableIrFile(file, ZELFile_IsRegularFile(file));
}

namespace
{
// Whether a file of the given extension is one the browser can use; load reads it whole into
// the block it is given. Only regular files: a pipe or a device named like an IR is no IR
// file. The files that are read are opened only when known to be regular, and checked again
// once open.
template <typename Load>
bool usableIrFile(const TonmiraProcessing* processing, const juce::String& extension, bool regularFile, Load&& load)
{
    if (processing == nullptr)
        return false;
    if (extension == ".wav")
        return regularFile;
    juce::MemoryBlock data;
    const auto loaded = [&] { return regularFile && load(data) == eZELFileLoadOk; };

    if (extension == ".syx")
    {
        // A Standard device IR dump of a known model, or a raw dump; not a Quelvar dump,
        // which the browser cannot audition.
        return loaded() && TonmiraIrFiles::verifySysexFile(data) == TonmiraIrFiles::eSysexFileUsable;
    }

    if (extension == ".ir")
    {
        // The banner ends in word 27 of the header: the check refuses a shorter file.
        return loaded() && TonmiraIrFiles::verifyIrFile(data);
    }

    // Any other extension, including ".WAV", ".Syx" and the like.
    return false;
}
} // namespace

bool BrowseDialogThread::isUsableIrFile(const juce::File& file, bool regularFile) const
{
    return usableIrFile(processing, file.getFileExtension(), regularFile, [&](juce::MemoryBlock& data) {
        return ZELFile_LoadListedFile(file, data, kMaxScannedFileBytes);
    });
}

bool BrowseDialogThread::isUsableIrFile(const ZEL_LISTED_FILE& listed, const juce::String& extension) const
{
    return usableIrFile(processing, extension, listed.regularFile, [&](juce::MemoryBlock& data) {
        return ZELFile_LoadListedFile(listed, data, kMaxScannedFileBytes);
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

    ZELFile_WalkListedFiles(searchFolder, [&](const ZEL_LISTED_FILE& listed) {
        if (!shouldContinue())
            return false;
        // The extensions compared with their letter case, as the file system does.
        const auto& name = listed.name;
        static const juce::String syx(".syx"), wav(".wav"), ir(".ir");
        const juce::String* extension = name.endsWith(syx) ? &syx : name.endsWith(wav) ? &wav
                                        : name.endsWith(ir)                            ? &ir
                                                                                       : nullptr;
        if (extension == nullptr)
            return true;
        {
            const juce::ScopedLock sl(fileNameLock);
            currentFileName = name;
        }

        // The path is the folder's followed by the name; the walk's one string of the folder
        // is shared by all its files.
        if (isUsableIrFile(listed, *extension))
            found.emplace_back(SLC_FILE_ITEM { name, listed.folderPath, kept++ });

        if (fileExamined)
            fileExamined(listed.file());
        return true;
    });

    // Files not yet taken from an earlier scan stand before the new ones of an equal name.
    holdSorted(found);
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
