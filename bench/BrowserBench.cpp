// The IR browser: taking the 10,000 IR files of a search into its list, showing them and
// running one search of the list (the first paint of the panel after each), beside the search
// of the same folder tree by the browser's worker in the same run. The ratio of the two is the
// figure: the list should cost no more than the search that filled it.
//
// Browse to list: the whole wait of a user, from the folder chosen to the list painted in a
// window on the desktop, for 10,000 and 100,000 files. Each Browse is timed in two parts, to
// the worker's end and from there to the list painted: the second is what the browser adds to
// the search (goal: one 60 Hz frame). The worker's search of the same tree run on its own is
// measured beside it. The heap and resident memory that the listing keeps are reported with it.
// A folder of 100,000 files browsed again while its listing is shown is timed beside the same
// Browse by a browser that never trims the heap, and the resident memory across four such
// Browses, once the browser has been idle and after a short listing, beside it.

#include "BenchSupport.h"

#include <BrowseDialogThread.h>
#include <FakeServices.h>
#include <IRUtilities.h>
#include <Panels/BrowseDialog.h>
#include <ScopedTempFolder.h>
#include <TestSeams.h>
#include <TonmiraProcessing.h>
#include <UI/SkinManager.h>
#include <UI/ZelScrollableListCtrl.h>
#include <ZELHugePageAllocator.h>
#include <ZELSysexMsg.h>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
constexpr int kItems = 10000;

std::vector<uint8_t> standardDump()
{
    std::vector<double> samples(2048, 0.0);
    for (int i = 0; i < 2040; ++i)
        samples[(size_t) i] = 0.5 * std::pow(-0.99, i);
    std::vector<uint32_t> words(2048, 0u);
    IR_ConvertFloatingPtToUint(samples.data(), "Bench", words.data());
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = 7;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    std::vector<uint8_t> dump(IR_DUMP_MAX_BYTES, 0);
    IR_PackUintToSysex(words.data(), eIRExportUserCab, 1, version, sysinfo, dump.data());
    return dump;
}

// 11,000 files in 100 folders of two levels, of which the search keeps 10,000: 7,000 .wav files
// (listed by their names), 2,000 device dumps, 1,000 .ir files, and 1,000 other files.
struct BrowserTree
{
    BrowserTree()
    {
        const auto dump = standardDump();
        std::vector<double> samples(16384, 0.0);
        samples[0] = 1.0;
        juce::MemoryBlock irFile;
        IR_EncodeIrFile("Bench", samples.data(), false, irFile);
        for (int i = 0; i < 11000; ++i)
        {
            const auto folder = tmp.child("Pack " + juce::String(i % 10) + "/Mic " + juce::String((i / 10) % 10));
            folder.createDirectory();
            const int kind = i % 11;
            const auto stem = "V30 " + juce::String(i) + " SM57 cap edge";
            if (kind < 7)
                folder.getChildFile(stem + ".wav").replaceWithText("RIFF");
            else if (kind < 9)
                folder.getChildFile(stem + ".syx").replaceWithData(dump.data(), dump.size());
            else if (kind < 10)
                folder.getChildFile(stem + ".ir").replaceWithData(irFile.getData(), irFile.getSize());
            else
                folder.getChildFile(stem + ".txt").replaceWithText("notes");
        }
    }
    ScopedTempFolder tmp;
};

BrowserTree& tree()
{
    static BrowserTree t;
    return t;
}

// 100,000 files as a big commercial pack lays them out: 1,000 folders of 100 in two levels, 95%
// WAV files (listed by their names), 4% device dumps and 1% .ir files. Written with plain
// system calls: the tree is large.
struct HugeTree
{
    static constexpr int kFiles = 100000;

    HugeTree()
    {
        const auto dump = standardDump();
        std::vector<double> samples(16384, 0.0);
        samples[0] = 1.0;
        juce::MemoryBlock irFile;
        IR_EncodeIrFile("Bench", samples.data(), false, irFile);
        for (int i = 0; i < kFiles; ++i)
        {
            const auto folder = tmp.child("Pack " + juce::String(i / 10000) + "/Mic position " + juce::String((i / 100) % 100));
            if (i % 100 == 0)
                folder.createDirectory();
            const int kind = i % 100;
            const char* extension = kind < 95 ? ".wav" : kind < 99 ? ".syx" : ".ir";
            const auto path = folder.getFullPathName() + "/OH 412 V30 " + juce::String(i) + " SM57 cap edge 1in" + extension;
            const int fd = ::open(path.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0)
                continue;
            const void* data = kind < 95 ? "RIFF" : kind < 99 ? (const void*) dump.data() : irFile.getData();
            const size_t size = kind < 95 ? 4 : kind < 99 ? dump.size() : irFile.getSize();
            if (::write(fd, data, size) != (ssize_t) size)
                std::fprintf(stderr, "HugeTree: short write\n");
            ::close(fd);
        }
    }
    ScopedTempFolder tmp;
};

HugeTree& hugeTree()
{
    static HugeTree t;
    return t;
}

// The tree of a run with `files` listed files and its listed count.
juce::File treeOf(int files, int& listed)
{
    if (files >= HugeTree::kFiles)
    {
        listed = HugeTree::kFiles;
        return hugeTree().tmp.get();
    }
    listed = kItems;
    return tree().tmp.get();
}

// The services a browser takes: the engine and the application's skin.
struct Services
{
    Services()
    {
        skin.loadSkin(juce::File(TONMIRA_SKIN_DOCUMENT).getFullPathName(), 3.0);
        engine.initializeClassVariables(nullptr, &services, false);
        services.processing = &engine;
        services.skin = &skin;
    }
    // The measure of names in the browser's list, as a Browse hands it to the worker: a search
    // run apart from the browser does the same work as the one a Browse starts.
    std::shared_ptr<const ZELAsciiWidths> browserNameWidths()
    {
        BrowseDialog browser(&services);
        browser.initializeClassVariables(skin.getImageByEntryName("main/browser-box.png"));
        browser.initializeSkin();
        return browser.getList() != nullptr ? browser.getList()->GetNameWidths() : nullptr;
    }

    RecordingAlerts alerts;
    SkinManager skin;
    FakeServices services;
    TonmiraProcessing engine;
};

void paintInto(juce::Image& image, juce::Component& c)
{
    image.clear(image.getBounds());
    juce::Graphics g(image);
    c.paintEntireComponent(g, false);
    benchmark::DoNotOptimize(image.getPixelAt(100, 200));
}

// The worker's search of the tree, as a Browse starts it (the names measured for the list).
void BM_Browser_Search(benchmark::State& state)
{
    auto& t = tree();
    Services s;
    const auto widths = s.browserNameWidths();
    for (auto _ : state)
    {
        BrowseDialogThread worker(&s.services);
        worker.setSearchData(t.tmp.get(), widths);
        worker.run();
        // Taken as the browser takes them, then freed.
        std::vector<SLC_FILE_ITEM> files;
        worker.takeFiles(files);
        if (static_cast<int>(files.size()) != kItems)
            state.SkipWithError("unexpected item count");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Browser_Search)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of that search: a readdir walk of the same tree reading the files the search must
// read (BenchSupport.h).
void BM_Browser_SearchReferenceReaddirWalk(benchmark::State& state)
{
    auto& t = tree();
    const auto root = t.tmp.get().getFullPathName().toStdString();
    auto walk = std::make_unique<bench::ReaddirWalk>();
    for (auto _ : state)
    {
        size_t entries = 0;
        benchmark::DoNotOptimize(walk->walk(root, entries));
        if (entries != 11000)
            state.SkipWithError("unexpected entry count");
    }
    state.SetItemsProcessed(state.iterations() * 11000);
}
BENCHMARK(BM_Browser_SearchReferenceReaddirWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The browser's part: the two ticks that take the results into the list, the paint that
// shows them, one search typed into the field and the paint of its result. The search is
// started and waited for before each round, outside the timing.
void BM_Browser_TakeShowAndSearch(benchmark::State& state)
{
    auto& t = tree();
    Services s;
    BrowseDialog browser(&s.services);
    browser.initializeClassVariables(s.skin.getImageByEntryName("main/browser-box.png"));
    browser.initializeSkin();
    browser.setBounds(0, 0, 730, 568);
    juce::Image image(juce::Image::ARGB, 730, 568, true);
    for (auto _ : state)
    {
        state.PauseTiming();
        browser.populateBrowser(t.tmp.get());
        browser.getSearchWorker().waitForThreadToExit(-1);
        state.ResumeTiming();
        browser.timerCallback(BrowseDialog::kScanTimer);
        browser.timerCallback(BrowseDialog::kScanTimer);
        paintInto(image, browser);
        browser.displayBrowserData("57 cap");
        paintInto(image, browser);
        if (browser.getNumItems() != kItems)
            state.SkipWithError("unexpected item count");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_Browser_TakeShowAndSearch)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worker's search of the tree of 10,000 or 100,000 listed files, as a Browse starts it: the
// names measured for the browser's list as in a Browse.
void BM_Browser_SearchOf(benchmark::State& state)
{
    int listed = 0;
    const auto folder = treeOf((int) state.range(0), listed);
    Services s;
    const auto widths = s.browserNameWidths();
    for (auto _ : state)
    {
        BrowseDialogThread worker(&s.services);
        worker.setSearchData(folder, widths);
        worker.run();
        // Taken as the browser takes them, then freed.
        std::vector<SLC_FILE_ITEM> files;
        worker.takeFiles(files);
        if (static_cast<int>(files.size()) != listed)
            state.SkipWithError("unexpected item count");
    }
    state.SetItemsProcessed(state.iterations() * listed);
}
BENCHMARK(BM_Browser_SearchOf)->ArgName("files")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same search on the worker's own thread, started and waited for as the browser starts it,
// without a browser: what the thread itself adds to the search, apart from the browser's part.
void BM_Browser_SearchOnItsThread(benchmark::State& state)
{
    int listed = 0;
    const auto folder = treeOf((int) state.range(0), listed);
    Services s;
    const auto widths = s.browserNameWidths();
    BrowseDialogThread worker(&s.services);
    for (auto _ : state)
    {
        worker.setSearchData(folder, widths);
        worker.startWorker();
        worker.waitForThreadToExit(-1);
        std::vector<SLC_FILE_ITEM> files;
        worker.takeFiles(files);
        if (static_cast<int>(files.size()) != listed)
            state.SkipWithError("unexpected item count");
    }
    state.SetItemsProcessed(state.iterations() * listed);
}
BENCHMARK(BM_Browser_SearchOnItsThread)->ArgName("files")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bytes in use on the heap: the small blocks and the large ones the allocator maps on their own,
// and the blocks the listing's huge-page allocator maps beside the heap.
size_t heapInUse()
{
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd + ZELHugePageAllocatorCount::mappedBytes();
}

size_t residentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r"))
    {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return (size_t) resident * (size_t) ::sysconf(_SC_PAGESIZE);
}

// The browser in a window on the desktop, as the main window shows it.
struct BrowserWindow
{
    explicit BrowserWindow(Services& s) : browser(&s.services)
    {
        browser.initializeClassVariables(s.skin.getImageByEntryName("main/browser-box.png"));
        browser.initializeSkin();
        browser.setBounds(0, 0, 730, 568);
        browser.addToDesktop(juce::ComponentPeer::windowIsTemporary);
        browser.setVisible(true);
        paintNow();
    }
    ~BrowserWindow() { browser.removeFromDesktop(); }

    void paintNow()
    {
        if (auto* peer = browser.getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    // From the folder chosen to the list painted: the worker searches, posts its end, the
    // browser takes the results and the window paints them.
    void browseTo(const juce::File& folder)
    {
        browser.populateBrowser(folder);
        while (browser.isSearching())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        paintNow();
    }

    // The same, timed in two parts: from the choice to the worker's end (its thread stopped),
    // and from there to the list painted, the part the browser adds to the search. The worker's
    // end is watched without dispatching, so that nothing the browser does falls into the first
    // part; the browser only starts once the worker has posted its end.
    void browseToTimed(const juce::File& folder, double& searchMs, double& beyondMs)
    {
        const auto start = std::chrono::steady_clock::now();
        browser.populateBrowser(folder);
        while (browser.getSearchWorker().isThreadRunning())
            std::this_thread::yield();
        const auto searched = std::chrono::steady_clock::now();
        while (browser.isSearching())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        paintNow();
        const auto shown = std::chrono::steady_clock::now();
        searchMs = std::chrono::duration<double, std::milli>(searched - start).count();
        beyondMs = std::chrono::duration<double, std::milli>(shown - searched).count();
    }

    BrowseDialog browser;
};

void BM_Browser_BrowseToList(benchmark::State& state)
{
    int listed = 0;
    const auto folder = treeOf((int) state.range(0), listed);
    Services s;
    BrowserWindow window(s);
    // What the empty browser holds, once it has painted a list (fonts and glyphs made).
    window.browseTo(folder);
    window.browser.getSearchWorker().setSearchData({});
    window.browseTo(juce::File());
    malloc_trim(0);
    const auto heapBefore = heapInUse();
    const auto residentBefore = residentBytes();
    size_t heapAfter = 0, residentAfter = 0;
    std::vector<double> searchMs, beyondMs;
    for (auto _ : state)
    {
        double search = 0.0, beyond = 0.0;
        window.browseToTimed(folder, search, beyond);
        searchMs.push_back(search);
        beyondMs.push_back(beyond);
        // The probes of the heap walk the allocator's lists: no part of what a user waits for.
        // The listing the search replaced is freed on a thread of its own once the new one is
        // shown; what is kept is measured once that is done.
        state.PauseTiming();
        window.browser.finishReleasingListings();
        if (window.browser.getNumItems() != listed)
            state.SkipWithError("unexpected item count");
        heapAfter = std::max(heapAfter, heapInUse());
        residentAfter = std::max(residentAfter, residentBytes());
        state.ResumeTiming();
    }
    // The medians over the iterations of this round.
    state.counters["search_ms"] = bench::median(searchMs);
    state.counters["beyond_search_ms"] = bench::median(beyondMs);
    state.counters["heap_growth_MB"] = ((double) heapAfter - (double) heapBefore) / 1e6;
    state.counters["resident_growth_MB"] = ((double) residentAfter - (double) residentBefore) / 1e6;
    if (auto* list = window.browser.getList())
        state.counters["cell_components"] = list->GetNumCellComponents();
    state.SetItemsProcessed(state.iterations() * listed);
}
BENCHMARK(BM_Browser_BrowseToList)->ArgName("files")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Minor page faults of the whole process so far.
long minorFaults()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Its heap trim put aside for the life of the object: the browser trims nothing.
struct NoHeapTrim
{
    NoHeapTrim() { SLC_SetHeapTrim([] {}); }
    ~NoHeapTrim() { SLC_SetHeapTrim(nullptr); }
};

// A folder browsed again while its own listing is shown, as a user browses a folder again or
// another of its size: each round is such a re-Browse, timed from the folder chosen to the list
// painted, by the browser as it is (trimming the heap when its rule says so) or by one that never
// trims, the reference. The listing it replaced is freed between rounds, as the browser does it
// once the list is shown. The minor page faults of the process in the Browse are counted beside.
// Eight re-Browses a round: a round's figure is their mean.
void reBrowseOf(benchmark::State& state, bool heapTrimmed)
{
    int listed = 0;
    const auto folder = treeOf((int) state.range(0), listed);
    std::unique_ptr<NoHeapTrim> noTrim;
    if (!heapTrimmed)
        noTrim = std::make_unique<NoHeapTrim>();
    Services s;
    BrowserWindow window(s);
    // Twice first: then the heap holds what browsing the folder again and again holds (a listing
    // and the one made beside it), whatever the benchmarks before this one left.
    for (int k = 0; k < 2; ++k)
    {
        window.browseTo(folder);
        window.browser.finishReleasingListings();
    }
    std::vector<double> faults;
    for (auto _ : state)
    {
        const long before = minorFaults();
        window.browseTo(folder);
        faults.push_back((double) (minorFaults() - before));
        state.PauseTiming();
        window.browser.finishReleasingListings();
        if (window.browser.getNumItems() != listed)
            state.SkipWithError("unexpected item count");
        state.ResumeTiming();
    }
    state.counters["page_faults"] = bench::median(faults);
    state.SetItemsProcessed(state.iterations() * listed);
}

void BM_Browser_ReBrowse(benchmark::State& state) { reBrowseOf(state, true); }
BENCHMARK(BM_Browser_ReBrowse)->ArgName("files")->Arg(100000)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Browser_ReBrowseReferenceNoTrim(benchmark::State& state) { reBrowseOf(state, false); }
BENCHMARK(BM_Browser_ReBrowseReferenceNoTrim)->ArgName("files")->Arg(100000)->Iterations(8)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

namespace
{
// What the process holds of the system's memory across Browses, as a user browses: the same
// folder of 100,000 files four times, the browser then left idle, then a folder of 10,000 files,
// whose listing replaces the long one. Each figure is the process's resident memory
// (/proc/self/statm) once the listing the Browse replaced has been freed, and the heap trimmed
// where the browser trims it, less what the empty browser held; the benchmark trims nothing
// itself in between. A long listing replaced by another keeps the pages it left free for the next
// one until the browser has been idle: its idle time passes on a clock of the benchmark's own, and
// its idle timer is fired once it is up. The 10,000 files' own figure, browsed first from the
// empty browser, stands beside the others.
void BM_Browser_ListingMemory(benchmark::State& state)
{
    int listed = 0;
    const auto huge = treeOf(HugeTree::kFiles, listed);
    const auto small = treeOf(kItems, listed);
    for (auto _ : state)
    {
        ManualClock clock;
        Services s;
        BrowserWindow window(s);
        // The empty browser, once it has painted a list (fonts and glyphs made).
        window.browseTo(small);
        window.browser.getSearchWorker().setSearchData({});
        window.browseTo(juce::File());
        window.browser.finishReleasingListings();
        malloc_trim(0);
        const double empty = (double) residentBytes();
        const auto resident = [&] {
            window.browser.finishReleasingListings();
            return ((double) residentBytes() - empty) / 1e6;
        };
        const auto held = [&](const juce::File& folder) {
            window.browseTo(folder);
            return resident();
        };
        state.counters["resident_10000_alone_MB"] = held(small);
        window.browseTo(juce::File());
        window.browser.finishReleasingListings();
        double most = 0.0;
        for (int k = 1; k <= 4; ++k)
        {
            const double mb = held(huge);
            state.counters["resident_100000_browse" + std::to_string(k) + "_MB"] = mb;
            most = std::max(most, mb);
        }
        state.counters["resident_100000_most_MB"] = most;
        clock.advance(BrowseDialog::kIdleTrimMs);
        window.browser.timerCallback(BrowseDialog::kIdleTrimTimer);
        state.counters["resident_100000_idle_MB"] = resident();
        state.counters["resident_10000_after_MB"] = held(small);
    }
}
BENCHMARK(BM_Browser_ListingMemory)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
