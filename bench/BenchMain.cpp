// The benchmark runner: Google Benchmark's console output, then the goal table (GoalTable.h),
// each figure taken from our benchmark and its reference in the same round of this run. With
// repetitions (./scripts/bench runs three, interleaved) the figure is the median of the rounds'
// figures, and the rounds' lowest and highest are shown beside it.

#include "BenchSupport.h"
#include "GoalTable.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace bench
{
namespace
{
struct SECTION
{
    int order;
    std::vector<GOAL> (*rows)();
};

std::vector<SECTION>& sections()
{
    static std::vector<SECTION> s;
    return s;
}
} // namespace

GoalSection::GoalSection(int order, std::vector<GOAL> (*rows)()) { sections().push_back({ order, rows }); }

std::vector<GOAL> goalRows()
{
    auto s = sections();
    std::stable_sort(s.begin(), s.end(), [](const SECTION& a, const SECTION& b) { return a.order < b.order; });
    std::vector<GOAL> all;
    for (const auto& section : s)
        for (auto& row : section.rows())
            all.push_back(std::move(row));
    return all;
}
} // namespace bench

namespace
{
using bench::GOAL;

// Xvfb without a window manager lacks some atoms that JUCE asks for when a window goes on the
// desktop; the application ignores such errors through JUCE's own handler, which JUCE installs
// only for a real application object. The runner does the same, as the tests' main does.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// One benchmark's rounds: processor time, wall time and counters, by repetition.
struct ROUNDS
{
    std::map<int64_t, double> cpu, real;
    std::map<std::string, std::map<int64_t, double>> counters;
};

// The console reporter, keeping each round of each benchmark for the goal table. With
// repetitions the console shows the aggregates alone, as --benchmark_report_aggregates_only
// would; the rounds are still needed here, so that option is not used.
class GoalReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& reports) override
    {
        std::vector<Run> shown;
        for (const auto& run : reports)
        {
            const bool round = run.run_type == Run::RT_Iteration;
            if (!round || run.repetitions <= 1)
                shown.push_back(run);
            if (!round || run.error_occurred)
                continue;
            auto& r = rounds[run.run_name.str()];
            const int64_t k = std::max<int64_t>(0, run.repetition_index);
            const double multiplier = benchmark::GetTimeUnitMultiplier(run.time_unit);
            r.cpu[k] = run.GetAdjustedCPUTime() / multiplier;
            r.real[k] = run.GetAdjustedRealTime() / multiplier;
            for (const auto& [name, counter] : run.counters)
                r.counters[name][k] = counter.value;
            repetitions = std::max<int64_t>(repetitions, run.repetitions);
        }
        if (!shown.empty())
            ConsoleReporter::ReportRuns(shown);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::vector<std::string> lines;
        for (const auto& g : bench::goalRows())
        {
            const auto line = row(g);
            if (!line.empty())
                lines.push_back(line);
        }
        if (lines.empty())
            return;

        std::printf("\nGoals: each figure from ours and its reference in the same round of this run (%s)\n",
                    repetitions > 1 ? ("median of " + std::to_string(repetitions) + " rounds, lowest..highest after it")
                                          .c_str()
                                    : "one round");
        std::printf("ratio: ours / reference; excess: ours - reference, in ms; time: ours alone, in ms; times are "
                    "processor time of the measuring thread unless marked (wall)\n");
        std::printf("%-50s %12s   %-34s %12s %10s %-17s  %s\n", "goal", "ours", "reference", "", "figure", "", "target");
        for (const auto& line : lines)
            std::printf("%s\n", line.c_str());
    }

private:
    std::string row(const GOAL& g) const
    {
        const auto ours = rounds.find(g.ours);
        if (ours == rounds.end())
            return {};
        std::vector<double> figures;
        std::string oursText, refText, unit;
        if (g.kind == GOAL::counter)
        {
            const auto c = ours->second.counters.find(g.reference);
            if (c == ours->second.counters.end())
                return {};
            for (const auto& [k, value] : c->second)
                figures.push_back(value);
            oursText = "";
            unit = " " + g.referenceName;
        }
        else if (g.kind == GOAL::time)
        {
            const auto& o = g.realTime ? ours->second.real : ours->second.cpu;
            for (const auto& [k, value] : o)
                figures.push_back(value * 1e3);
            if (figures.empty())
                return {};
            oursText = time(bench::median(figures) / 1e3) + (g.realTime ? " (wall)" : "");
            unit = " ms";
        }
        else
        {
            const auto ref = rounds.find(g.reference);
            if (ref == rounds.end())
                return {};
            const auto& o = g.realTime ? ours->second.real : ours->second.cpu;
            const auto& r = g.realTime ? ref->second.real : ref->second.cpu;
            std::vector<double> os, rs;
            for (const auto& [k, value] : o)
            {
                const auto match = r.find(k);
                if (match == r.end())
                    continue;
                os.push_back(value);
                rs.push_back(match->second);
                figures.push_back(g.kind == GOAL::ratio ? value / match->second : (value - match->second) * 1e3);
            }
            if (figures.empty())
                return {};
            oursText = time(bench::median(os)) + (g.realTime ? " (wall)" : "");
            refText = time(bench::median(rs));
            unit = g.kind == GOAL::excess ? " ms" : "";
        }

        const double figure = bench::median(figures);
        const auto [low, high] = std::minmax_element(figures.begin(), figures.end());
        char spread[48] = "";
        if (figures.size() > 1)
            std::snprintf(spread, sizeof spread, "(%.4g..%.4g)", *low, *high);
        char target[48] = "";
        if (g.target > 0)
            std::snprintf(target, sizeof target, "<= %.4g%s %s", g.target, unit.c_str(),
                          figure <= g.target ? "met" : "not met");
        char line[512];
        std::snprintf(line, sizeof line, "%-50s %12s   %-34s %12s %10.4g %-17s  %s", g.what.c_str(), oursText.c_str(),
                      g.kind == GOAL::counter ? (g.reference + " (" + g.referenceName + ")").c_str()
                      : g.kind == GOAL::time  ? "(time alone)"
                                              : g.referenceName.c_str(),
                      refText.c_str(), figure, spread, target);
        return line + notes(g);
    }

    // The row's notes: "  | label: figure unit, figure unit; label: ...".
    std::string notes(const GOAL& g) const
    {
        std::string text;
        for (const auto& note : g.notes)
        {
            const auto r = rounds.find(note.run);
            if (r == rounds.end())
                continue;
            std::string figures;
            for (const auto& [counter, unit] : note.counters)
            {
                const auto c = r->second.counters.find(counter);
                if (c == r->second.counters.end())
                    continue;
                std::vector<double> values;
                for (const auto& [k, value] : c->second)
                    values.push_back(value);
                char figure[64];
                std::snprintf(figure, sizeof figure, "%s%.4g %s", figures.empty() ? "" : ", ", bench::median(values),
                              unit.c_str());
                figures += figure;
            }
            if (!figures.empty())
                text += (text.empty() ? "  | " : "; ") + note.label + ": " + figures;
        }
        return text;
    }

    static std::string time(double seconds)
    {
        char text[32];
        if (seconds >= 1e-3)
            std::snprintf(text, sizeof text, "%.3f ms", seconds * 1e3);
        else
            std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
        return text;
    }

    std::map<std::string, ROUNDS> rounds;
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
