// The benchmark runner: Google Benchmark's console output, then a table of the performance goals,
// each figure a ratio of two benchmarks of the same run beside its reference. With repetitions
// (./scripts/bench runs three, interleaved) the figures are medians.

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// Xvfb without a window manager lacks some atoms that JUCE asks for when a window goes on the
// desktop; the application ignores such errors through JUCE's own handler, which JUCE installs
// only for a real application object. The runner does the same, as the tests' main does.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

struct GOAL
{
    std::string what;
    std::string ours;
    std::string reference;
    std::string referenceName;
    double target; // the ratio to stay at or below; 0 for a figure shown without a target
};

std::vector<GOAL> goals()
{
    std::vector<GOAL> g;
    g.push_back({ "1  series mix, 8 slots, every IR new", "BM_Series_Ours/every_ir_new:1", "BM_Series_FftwTree",
                  "FFTW r2c/c2r, same tree", 1.3 });
    g.push_back({ "   series mix, 8 slots, all kept", "BM_Series_Ours/every_ir_new:0", "BM_Series_FftwTree",
                  "FFTW r2c/c2r, same tree", 0 });
    g.push_back({ "   engine series remix+plot, every IR new", "BM_Remix_SeriesMix8AllNew", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 0 });
    g.push_back({ "   engine series remix+plot, all kept", "BM_Remix_SeriesMix8", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 0 });
    g.push_back({ "2  re-chain 8 slots (min phase) + series mix", "BM_Remix_RechainAndMix8", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 50 });
    for (const char* rate : { "44100", "88200", "96000", "192000" })
        g.push_back({ std::string(rate == std::string("44100") ? "   " : "3  ") + "resampler " + rate + " Hz -> 8192 at 48 kHz",
                      std::string("BM_Resample_Tonmira/rate:") + rate, std::string("BM_Resample_SoxrVHQ/rate:") + rate,
                      "soxr VHQ one-shot", rate == std::string("44100") ? 0.0 : 3.0 });
    for (const char* block : { "64", "128", "256", "512", "1024" })
        g.push_back({ std::string("4  live filter 2048 taps stereo, block ") + block,
                      std::string("BM_LiveFir_Ours/block:") + block, std::string("BM_LiveFir_JuceConvolution/block:") + block,
                      "juce::dsp::Convolution", 1.0 });
    g.push_back({ "5  folder scan, 10000 mixed files", "BM_ScanTree/real_time", "BM_ScanTreeReferenceReadingWalk/real_time",
                  "walk reading the same files", 1.5 });
    g.push_back({ "   folder scan, same, against the scan's walk", "BM_ScanTree/real_time",
                  "BM_ScanTreeReferenceReadingListingWalk/real_time", "scan's own walk reading them", 0 });
    for (const char* items : { "1000", "10000" })
        for (const char* paint : { "1", "0" })
            g.push_back({ std::string(paint == std::string("1") ? "6  " : "   ") + "grid list, " + items + " items: DisplayItems"
                              + (paint == std::string("1") ? " + first paint" : " alone"),
                          std::string("BM_GridList_DisplayItemsAndPaint/items:") + items + "/paint:" + paint,
                          std::string("BM_GridList_ReferencePlainComponents/items:") + items + "/paint:" + paint,
                          "plain juce::Component children", paint == std::string("1") ? 5.0 : 0.0 });
    g.push_back({ "7  browser list: 10000 files shown, 1 search", "BM_Browser_TakeShowAndSearch/real_time",
                  "BM_Browser_Search/real_time", "the search that found them", 1.0 });
    g.push_back({ "8  IR dump streamed with the bar following it", "BM_Send_DumpWithBar/iterations:10/real_time",
                  "BM_Send_DumpWithoutBar/iterations:10/real_time", "the same stream, no bar", 1.05 });
    g.push_back({ "9  knob to export plot painted, parallel", "BM_Send_KnobToPlot/series:0", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 0 });
    g.push_back({ "   knob to export plot painted, series", "BM_Send_KnobToPlot/series:1", "BM_Remix_OneFft16384",
                  "one fft_double (FFT-times)", 0 });
    g.push_back({ "10 drop of 8 WAVs: panels' refresh", "BM_SlotDrop_PanelsRefresh", "BM_SlotDrop_EightWavs",
                  "the whole drop", 0.10 });
    g.push_back({ "   drop of 8 WAVs: then one paint of the panels", "BM_SlotDrop_PanelsPaint", "BM_SlotDrop_EightWavs",
                  "the whole drop", 0 });
    g.push_back({ "   drop of 8 WAVs: engine's re-chain", "BM_SlotDrop_EngineRechain", "BM_SlotDrop_EightWavs",
                  "the whole drop", 0 });
    g.push_back({ "11 heartbeat tick, device verified, idle", "BM_DeviceLink_Tick/situation:1",
                  "BM_DeviceLink_TitleBarPaint", "one paint of the title bar", 0.1 });
    g.push_back({ "   heartbeat tick, no device", "BM_DeviceLink_Tick/situation:0", "BM_DeviceLink_TitleBarPaint",
                  "one paint of the title bar", 0 });
    g.push_back({ "   heartbeat tick, reading the cab names", "BM_DeviceLink_Tick/situation:2",
                  "BM_DeviceLink_TitleBarPaint", "one paint of the title bar", 0 });
    for (const char* kind : { "complex", "real_input", "inverse" })
        for (const char* where : { "staggered", "separate" })
            g.push_back({ std::string("   fft_double 16384 ") + kind + ", " + where,
                          std::string("BM_Fft_Ours/") + kind + "/" + where, std::string("BM_Fft_Fftw/") + kind + "/" + where,
                          "FFTW split, same arrays", 0 });
    return g;
}

// The console reporter, keeping each benchmark's figure for the goal table: the median when
// there are repetitions, else the single run; CPU time.
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const auto& run : reports)
        {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            // CPU time even where a benchmark shows wall time: on a machine busy with other
            // work, wall time counts the waits for a processor too.
            const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            figures[run.run_name.str()] = seconds;
            repetitions = std::max<int64_t>(repetitions, run.repetitions);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::vector<GOAL> shown;
        for (const auto& g : goals())
            if (figures.count(g.ours) != 0 && figures.count(g.reference) != 0)
                shown.push_back(g);
        if (shown.empty())
            return;

        std::printf("\nGoals: ratio = ours / reference, both from this run (%s)\n",
                    repetitions > 1 ? ("medians of " + std::to_string(repetitions)).c_str() : "one run each");
        std::printf("%-46s %11s   %-28s %11s %8s   %s\n", "goal", "ours", "reference", "", "ratio", "target");
        for (const auto& g : shown)
        {
            const double ours = figures[g.ours], ref = figures[g.reference];
            const double ratio = ours / ref;
            char target[32] = "";
            if (g.target > 0)
                std::snprintf(target, sizeof target, "<= %.4g %s", g.target, ratio <= g.target ? "met" : "NOT MET");
            std::printf("%-46s %11s   %-28s %11s %8.3f   %s\n", g.what.c_str(), format(ours).c_str(),
                        g.referenceName.c_str(), format(ref).c_str(), ratio, target);
        }
    }

private:
    static std::string format(double seconds)
    {
        char text[32];
        if (seconds >= 1e-3)
            std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
        else
            std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
        return text;
    }

    std::map<std::string, double> figures;
    int64_t repetitions = 1;
};
} // namespace

int main(int argc, char** argv)
{
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    GoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
