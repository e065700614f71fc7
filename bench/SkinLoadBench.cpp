// Loading the skin against decoding the same package entries with the framework alone, side by
// side in one run. Compare BM_SkinLoad with BM_SkinBareDecode: the ratio is the figure.
// package_bytes is the size of the asset package.

#include "TestSeams.h"
#include "UI/SkinManager.h"

#include <benchmark/benchmark.h>

namespace
{
const juce::File kDocument(TONMIRA_SKIN_DOCUMENT);

void BM_SkinLoad(benchmark::State& state)
{
    RecordingAlerts alerts;
    for (auto _ : state)
    {
        SkinManager skin;
        if (!skin.loadSkin(kDocument.getFullPathName(), 3.0))
            state.SkipWithError("the skin did not load");
        benchmark::DoNotOptimize(skin.getSkinXML());
    }
    state.counters["package_bytes"] = double(kDocument.getSiblingFile("TM_v3_assets.zip").getSize());
}

// The framework's own readers on every entry: the image decoders and the typeface stream reader.
void BM_SkinBareDecode(benchmark::State& state)
{
    const auto package = kDocument.getSiblingFile("TM_v3_assets.zip");
    for (auto _ : state)
    {
        juce::ZipFile zip(package);
        int decoded = 0;
        for (int i = 0; i < zip.getNumEntries(); ++i)
        {
            std::unique_ptr<juce::InputStream> in(zip.createStreamForEntry(i));
            if (in == nullptr)
                continue;
            const auto name = zip.getEntry(i)->filename;
            if (name.endsWithIgnoreCase(".stf"))
            {
                juce::Typeface::Ptr typeface = new juce::CustomTypeface(*in);
                decoded += typeface != nullptr ? 1 : 0;
            }
            else if (auto* format = juce::ImageFileFormat::findImageFormatForStream(*in))
            {
                decoded += format->decodeImage(*in).isValid() ? 1 : 0;
            }
        }
        benchmark::DoNotOptimize(decoded);
    }
}

BENCHMARK(BM_SkinLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SkinBareDecode)->Unit(benchmark::kMillisecond);
} // namespace
