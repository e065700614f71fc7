// Background workers: the browser's folder scan and the Viv2Uza batch, in files per second,
// each beside a reference measured in the same run on the same files:
//  - the scan against a recursive walk of the same tree that reads the same files the scan
//    must read (every .syx and .ir whole; a .wav is listed by its name), the floor of any scan
//    that checks what it lists: a plain opendir/readdir walk that takes each entry's type from
//    the listing (BenchSupport.h); the ratio of the two is the figure. The same reading on
//    juce::RangedDirectoryIterator (which asks the file system about every entry) and on the
//    scan's own walk, and a bare iterator walk that reads nothing, are shown too;
//  - the scan of a tree of WAV files alone against the same readdir walk: the scan's own cost
//    per file, with no reading on either side;
//  - Viv2Uza against importing the same files alone (the parser's share of a batch).

#include "BenchSupport.h"

#include <BrowseDialogThread.h>
#include <FakeServices.h>
#include <IRFileParser.h>
#include <IRUtilities.h>
#include <ScopedTempFolder.h>
#include <TonmiraProcessing.h>
#include <Viv2UzaThread.h>
#include <ZELFileUtilities.h>
#include <ZELSysexMsg.h>

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
constexpr int kTreeFiles = 10000;

std::vector<uint8_t> standardDump(int seed)
{
    std::vector<double> samples(2048, 0.0);
    for (int i = 0; i < 2040; ++i)
        samples[static_cast<size_t>(i)] = 0.5 * std::pow(-0.99, i + seed);
    std::vector<uint32_t> words(2048, 0u);
    IR_ConvertFloatingPtToUint(samples.data(), "Bench " + juce::String(seed), words.data());
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = 7;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    std::vector<uint8_t> dump(IR_DUMP_MAX_BYTES, 0);
    IR_PackUintToSysex(words.data(), eIRExportUserCab, 1, version, sysinfo, dump.data());
    return dump;
}

// A mono 24-bit WAV of 8192 samples at 48 kHz (about 24 KB), as IR files are.
juce::MemoryBlock realSizedWav()
{
    juce::MemoryBlock data;
    {
        auto* stream = new juce::MemoryOutputStream(data, false);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream, 48000.0, 1, 24, {}, 0));
        std::vector<float> x(8192);
        for (size_t n = 0; n < x.size(); ++n)
            x[n] = static_cast<float>(0.8 * std::pow(-0.999, static_cast<double>(n)));
        const float* channels[] = { x.data() };
        writer->writeFromFloatArrays(channels, 1, static_cast<int>(x.size()));
    }
    return data;
}

// 10,000 files in 100 folders of two levels: 70% real-sized .wav files, 15% .syx dumps, 5% .ir
// files, 10% other files the scan passes over.
struct ScanTree
{
    ScanTree()
    {
        const auto dump = standardDump(1);
        const auto wavFile = realSizedWav();
        std::vector<double> samples(16384, 0.0);
        samples[0] = 1.0;
        juce::MemoryBlock irFile;
        IR_EncodeIrFile("Bench", samples.data(), false, irFile);

        for (int i = 0; i < kTreeFiles; ++i)
        {
            const auto folder = tmp.child("Group " + juce::String(i % 10) + "/Set " + juce::String((i / 10) % 10));
            folder.createDirectory();
            const int kind = i % 20;
            if (kind < 14)
                folder.getChildFile("Cab " + juce::String(i) + ".wav").replaceWithData(wavFile.getData(), wavFile.getSize());
            else if (kind < 17)
                folder.getChildFile("Dump " + juce::String(i) + ".syx").replaceWithData(dump.data(), dump.size());
            else if (kind < 18)
                folder.getChildFile("Own " + juce::String(i) + ".ir").replaceWithData(irFile.getData(), irFile.getSize());
            else
                folder.getChildFile("Notes " + juce::String(i) + ".txt").replaceWithText("x");
        }
    }
    ScopedTempFolder tmp;
};

ScanTree& scanTree()
{
    static ScanTree tree;
    return tree;
}

struct Engine
{
    Engine()
    {
        engine.initializeClassVariables(nullptr, &services, false);
        services.processing = &engine;
    }
    FakeServices services;
    TonmiraProcessing engine;
};

// The browser's scan of a tree, as a Browse starts it; `listed` files are kept.
void scanOf(benchmark::State& state, const juce::File& folder, int listed)
{
    Engine e;
    for (auto _ : state)
    {
        BrowseDialogThread worker(&e.services);
        worker.setSearchData(folder);
        worker.run();
        // Taken as the browser takes them, then freed.
        std::vector<SLC_FILE_ITEM> files;
        worker.takeFiles(files);
        if (static_cast<int>(files.size()) != listed)
            state.SkipWithError("unexpected item count");
    }
    state.SetItemsProcessed(state.iterations() * kTreeFiles);
}

// A readdir walk of a tree of kTreeFiles entries reading every file the scan must read.
void readdirWalkOf(benchmark::State& state, const juce::File& folder)
{
    const auto root = folder.getFullPathName().toStdString();
    auto walk = std::make_unique<bench::ReaddirWalk>();
    for (auto _ : state)
    {
        size_t entries = 0;
        benchmark::DoNotOptimize(walk->walk(root, entries));
        if (entries != kTreeFiles)
            state.SkipWithError("unexpected entry count");
    }
    state.SetItemsProcessed(state.iterations() * kTreeFiles);
}

void BM_ScanTree(benchmark::State& state) { scanOf(state, scanTree().tmp.get(), kTreeFiles * 18 / 20); }
BENCHMARK(BM_ScanTree)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: a readdir walk reading every file the scan must read.
void BM_ScanTreeReferenceReaddirWalk(benchmark::State& state) { readdirWalkOf(state, scanTree().tmp.get()); }
BENCHMARK(BM_ScanTreeReferenceReaddirWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The framework's iterator, reading every file the scan must read.
void BM_ScanTreeReferenceReadingWalk(benchmark::State& state)
{
    auto& tree = scanTree();
    juce::MemoryBlock data;
    for (auto _ : state)
    {
        size_t bytes = 0;
        for (const auto& entry : juce::RangedDirectoryIterator(tree.tmp.get(), true, "*.syx;*.wav;*.ir"))
        {
            const auto file = entry.getFile();
            const auto ext = file.getFileExtension();
            if (ext == ".syx" || ext == ".ir")
            {
                data.reset();
                file.loadFileAsData(data);
                bytes += data.getSize();
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kTreeFiles);
}
BENCHMARK(BM_ScanTreeReferenceReadingWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same reading on the walk the scan itself uses, which takes each entry's type from the
// folder listing: the scan's own cost (checks, items, order) with no difference of walk.
void BM_ScanTreeReferenceReadingListingWalk(benchmark::State& state)
{
    auto& tree = scanTree();
    juce::MemoryBlock data;
    for (auto _ : state)
    {
        size_t bytes = 0;
        ZELFile_WalkFiles(tree.tmp.get(), [&](const juce::File& file, bool) {
            const auto name = file.getFileName();
            if (name.endsWith(".syx") || name.endsWith(".ir"))
            {
                data.reset();
                file.loadFileAsData(data);
                bytes += data.getSize();
            }
            return true;
        });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * kTreeFiles);
}
BENCHMARK(BM_ScanTreeReferenceReadingListingWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same walk reading nothing.
void BM_ScanTreeReferenceBareWalk(benchmark::State& state)
{
    auto& tree = scanTree();
    for (auto _ : state)
    {
        int n = 0;
        for (const auto& entry : juce::RangedDirectoryIterator(tree.tmp.get(), true, "*.syx;*.wav;*.ir"))
            n += entry.getFile().getFileName().isNotEmpty() ? 1 : 0;
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kTreeFiles);
}
BENCHMARK(BM_ScanTreeReferenceBareWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

// 10,000 WAV files in 100 folders of two levels and nothing else, as a folder of WAV IRs is:
// the scan lists them all without reading any, so its cost per file is all there is beside the
// walk. Their contents do not matter to either side; they are a few bytes each.
struct WavOnlyTree
{
    WavOnlyTree()
    {
        for (int i = 0; i < kTreeFiles; ++i)
        {
            const auto folder = tmp.child("Brand " + juce::String(i % 10) + "/Cab " + juce::String((i / 10) % 10));
            folder.createDirectory();
            folder.getChildFile("4x12 V30 SM57 cap edge " + juce::String(i) + ".wav").replaceWithText("RIFF");
        }
    }
    ScopedTempFolder tmp;
};

WavOnlyTree& wavOnlyTree()
{
    static WavOnlyTree tree;
    return tree;
}

void BM_ScanWavTree(benchmark::State& state) { scanOf(state, wavOnlyTree().tmp.get(), kTreeFiles); }
BENCHMARK(BM_ScanWavTree)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScanWavTreeReferenceReaddirWalk(benchmark::State& state) { readdirWalkOf(state, wavOnlyTree().tmp.get()); }
BENCHMARK(BM_ScanWavTreeReferenceReaddirWalk)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr int kBatchFiles = 8;

struct WavBatch
{
    WavBatch()
    {
        for (int i = 0; i < kBatchFiles; ++i)
        {
            const auto file = tmp.child("in/Sub " + juce::String(i % 2) + "/Cab " + juce::String(i) + ".wav");
            file.getParentDirectory().createDirectory();
            std::vector<float> x(8192);
            for (size_t n = 0; n < x.size(); ++n)
                x[n] = static_cast<float>(0.8 * std::pow(-0.999, static_cast<double>(n + static_cast<size_t>(i))));
            auto stream = file.createOutputStream();
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream.get(), 44100.0, 1, 24, {}, 0));
            stream.release();
            const float* channels[] = { x.data() };
            writer->writeFromFloatArrays(channels, 1, static_cast<int>(x.size()));
            files.add(file);
        }
    }
    ScopedTempFolder tmp;
    juce::Array<juce::File> files;
};

WavBatch& wavBatch()
{
    static WavBatch batch;
    return batch;
}

void BM_Viv2Uza(benchmark::State& state)
{
    auto& batch = wavBatch();
    Engine e;
    std::atomic<double> progress { 0.0 };
    const int format = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        Viv2UzaThread worker(batch.files, batch.files.size(), batch.tmp.child("in"), batch.tmp.child("out"),
                             &progress, eIrModeNone,
                             static_cast<TONMIRA_OUTPUT_FORMAT_ID>(format));
        worker.setErrorLogFolder(batch.tmp.child("logs"));
        worker.run();
        if (worker.getNumIrsConverted() != kBatchFiles)
            state.SkipWithError("not every file converted");
    }
    state.SetItemsProcessed(state.iterations() * kBatchFiles);
    state.SetLabel(format == 1 ? "Standard" : "Quelvar");
}
BENCHMARK(BM_Viv2Uza)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Viv2UzaReferenceImportOnly(benchmark::State& state)
{
    auto& batch = wavBatch();
    juce::StringArray paths;
    for (const auto& f : batch.files)
        paths.add(f.getFullPathName());
    auto data = std::make_unique<IR_DATA>();
    for (auto _ : state)
    {
        IRFileParser parser(paths);
        while (parser.parseNextFile(*data))
            benchmark::DoNotOptimize(data->left[100]);
    }
    state.SetItemsProcessed(state.iterations() * kBatchFiles);
}
BENCHMARK(BM_Viv2UzaReferenceImportOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
