// A drop of eight WAV files on the first IR slot, as far as the refreshed panels (parsing, the
// session's load, the engine's re-chain of the eight slots, the select and mix panels refreshed
// from the session), beside the parts of it in the same run: the engine's re-chain alone and the
// panels' refresh alone. The figure is the panels' share of the drop. The paint of what the window
// then shows of the panels (the viewport) is measured apart: it comes later, from the window's
// repaint, and once for any number of changes. Everything runs on the message thread, as in the
// application; the engine's own thread is not started, so no remix runs beside it.

#include "Panels/MixDialog.h"
#include "Panels/SelectDialog.h"
#include "TonmiraDialog.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "UI/SkinManager.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int kFiles = 8, kFrames = 8192;

// The central component with its panels built from the generated skin, in a home of its own
// (the settings it writes when it goes stay there), and eight WAV files of IR length.
class DropRig
{
public:
    DropRig()
    {
        setenv("HOME", home.getFullPathName().toRawUTF8(), 1);
        central = std::make_unique<TonmiraDialog>();
        central->getTonmiraSkin()->loadSkin(TONMIRA_SKIN_DOCUMENT, 3.0);
        central->getTonmiraProcessing()->initializeClassVariables(nullptr, central.get(), false);
        central->initializeUIElements();
        central->getTonmiraCommandTarget()->SetTonmiraContentComp(central.get());
        folder.createDirectory();
        juce::WavAudioFormat wav;
        for (int i = 0; i < kFiles; ++i)
        {
            const auto file = folder.getChildFile("cab " + juce::String(i + 1) + ".wav");
            juce::AudioBuffer<float> ir(1, kFrames);
            for (int n = 0; n < kFrames; ++n)
                ir.setSample(0, n, (float) (0.8 * std::exp(-n / (300.0 + 40.0 * i)) * std::cos(0.3 * n * (i + 1))));
            std::unique_ptr<juce::AudioFormatWriter> writer(
                wav.createWriterFor(file.createOutputStream().release(), 48000.0, 1, 24, {}, 0));
            if (writer != nullptr)
                writer->writeFromAudioSampleBuffer(ir, 0, kFrames);
            paths.add(file.getFullPathName());
        }
    }
    ~DropRig()
    {
        central.reset();
        home.deleteRecursively();
    }

    void drop()
    {
        central->getSelectDialog()->getSlot(0)->loadDroppedFiles(paths, { 10, 10 });
        central->getTonmiraProcessing()->updatePendingMixChangeFlag(false);
    }
    void paintPanels()
    {
        // What the window shows of the panels: the viewport, clipped to its size.
        auto* content = central->getSelectMixViewport();
        if (image.getBounds() != content->getLocalBounds())
            image = juce::Image(juce::Image::ARGB, content->getWidth(), content->getHeight(), true);
        juce::Graphics g(image);
        content->paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    void removeAll() { central->removeAllIRs(); }
    TonmiraDialog& dialog() { return *central; }

private:
    juce::File home = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getNonexistentChildFile("tonmira-bench-home", "", false);
    juce::File folder = home.getChildFile("irs");
    std::unique_ptr<TonmiraDialog> central;
    juce::StringArray paths;
    juce::Image image;
};


void BM_SlotDrop_EightWavs(benchmark::State& state)
{
    DropRig r;
    for (auto _ : state)
    {
        state.PauseTiming();
        r.removeAll();
        state.ResumeTiming();
        r.drop();
    }
}

void BM_SlotDrop_EngineRechain(benchmark::State& state)
{
    DropRig r;
    r.drop();
    for (auto _ : state)
        r.dialog().processAllIrs();
}

void BM_SlotDrop_PanelsRefresh(benchmark::State& state)
{
    DropRig r;
    r.drop();
    auto* session = r.dialog().getSession();
    for (auto _ : state)
    {
        r.dialog().getSelectDialog()->refreshFromSession(session);
        r.dialog().getMixDialog()->refreshFromSession(session);
    }
}

void BM_SlotDrop_PanelsPaint(benchmark::State& state)
{
    DropRig r;
    r.drop();
    for (auto _ : state)
        r.paintPanels();
}
} // namespace

BENCHMARK(BM_SlotDrop_EightWavs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlotDrop_EngineRechain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlotDrop_PanelsRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SlotDrop_PanelsPaint)->Unit(benchmark::kMillisecond);
