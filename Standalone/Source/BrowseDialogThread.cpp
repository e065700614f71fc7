#include "BrowseDialogThread.h"

#include "TonmiraIrFiles.h"
#include "TonmiraServices.h"
#include "ZELFileUtilities.h"
#include "ZELNameUtilities.h"

BrowseDialogThread::BrowseDialogThread(TonmiraServices* d)
    : TonmiraWorkerThread("BrowseDialogThread"), dialog(d)
{
    if (dialog != nullptr)
        processing = dialog->getTonmiraProcessing();
}

BrowseDialogThread::SortedItem::SortedItem(SLC_ITEM* i) : item(i), hasKey(ZELName_NaturalKey(i->name, key)) {}

int BrowseDialogThread::SORT_BY_NAME::compareElements(const SortedItem* a, const SortedItem* b)
{
    if (a->hasKey && b->hasKey)
        return ZELName_CompareNaturalKeys(a->key, b->key);
    return ZELName_CompareNatural(a->item->name, b->item->name);
}

BrowseDialogThread::~BrowseDialogThread()
{
    stopWorker();
    clearSLCItems();
}

void BrowseDialogThread::clearSLCItems()
{
    const juce::ScopedLock sl(itemLock);
    items.clear(true);
}

void BrowseDialogThread::setSearchData(const juce::File& folder)
{
    const juce::ScopedLock sl(searchDataLock);
    searchFolder = folder;
}

bool BrowseDialogThread::loadFile(const juce::File& file, juce::MemoryBlock& data)
{
    data.reset();
    return ZELFile_LoadWhole(file, data, kMaxScannedFileBytes) == eZELFileLoadOk;
}

void BrowseDialogThread::getSLCItems(juce::Array<SLC_ITEM*>& out)
{
    const juce::ScopedLock sl(itemLock);
    for (auto* item : items)
        out.add(item);
    items.clear(false);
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

bool BrowseDialogThread::isUsableIrFile(const juce::File& file, bool regularFile) const
{
    if (processing == nullptr)
        return false;

    const auto extension = file.getFileExtension();

    // Only regular files: a pipe or a device named like an IR is no IR file. (The loader
    // checks that for the files it reads.)
    if (extension == ".wav")
        return regularFile;

    if (extension == ".syx")
    {
        // A Standard device IR dump of a known model, or a raw dump; not a Quelvar dump,
        // which the browser cannot audition.
        juce::MemoryBlock data;
        return loadFile(file, data) && TonmiraIrFiles::verifySysexFile(data) == TonmiraIrFiles::eSysexFileUsable;
    }

    if (extension == ".ir")
    {
        // The banner ends in word 27 of the header: the check refuses a shorter file.
        juce::MemoryBlock data;
        return loadFile(file, data) && TonmiraIrFiles::verifyIrFile(data);
    }

    // Any other extension, including ".WAV", ".Syx" and the like.
    return false;
}

void BrowseDialogThread::run()
{
    // Both held for the whole scan: setSearchData and getSLCItems wait for its end.
    const juce::ScopedLock itemsHeld(itemLock);
    const juce::ScopedLock searchHeld(searchDataLock);

    if (processing == nullptr || !searchFolder.isDirectory())
        return;

    uint32_t kept = 0;

    // Each name's sort key is made once. The items are placed by the framework's sorted
    // insert on entries that carry the keys, so they stand exactly where inserting them by
    // name would put them; any items not yet taken stay in front, in their order.
    juce::OwnedArray<SortedItem> sorted;
    for (auto* item : items)
        sorted.add(new SortedItem(item));

    // The names compared with their letter case, as the file system does.
    auto wanted = [](const juce::File& file) {
        const auto name = file.getFileName();
        return name.endsWith(".syx") || name.endsWith(".wav") || name.endsWith(".ir");
    };
    ZELFile_WalkFiles(searchFolder, [&](const juce::File& file, bool regularFile) {
        if (!shouldContinue())
            return false;
        if (!wanted(file))
            return true;
        {
            const juce::ScopedLock sl(fileNameLock);
            currentFileName = file.getFileName();
        }

        if (isUsableIrFile(file, regularFile))
        {
            auto* item = new SLC_ITEM();
            item->name = file.getFileName();
            item->tooltip = file.getFullPathName();
            item->value = kept++;
            item->italic = false;
            item->drawIcon = false;
            items.add(item);
            sorted.addSorted(comparator, new SortedItem(item));
        }

        if (fileExamined)
            fileExamined(file);
        return true;
    });

    items.clear(false);
    for (auto* entry : sorted)
        items.add(entry->item);
}
