// The application as a user runs it, measured from outside by the X probe (bench/xprobe): the
// real binary started on the display, driven with XTest, its window read back with XGetImage, its
// threads read from /proc. Each benchmark runs the probe once per repetition and reports the
// probe's figures as counters; the goal table's section of the running application
// (GoalRowsApp.cpp) reads them.
//
//   BM_App_StartToWindowPainted       start of the program to its window painted (median of 5)
//   BM_App_Idle/state:0,1,2           CPU share of one core and thread wake-ups a second, left
//                                     alone: not connected, connected, connected with 8 IRs
//   BM_App_LevelToPlot/mode:0,1,2     typed level (Return) to the plot repainted, 8 IRs loaded:
//                                     parallel, series; and 8 new IRs loaded in series
//
// The probe can be run by hand as well: tonmira_xprobe <startup|idle|latency> ... (see its file).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace
{
// Runs the probe; its RESULT lines by name. An empty map when it failed.
std::map<std::string, double> runProbe(const std::string& arguments)
{
    std::map<std::string, double> results;
    const std::string command = std::string(TONMIRA_XPROBE) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return results;
    char line[512];
    std::string all;
    while (std::fgets(line, sizeof line, pipe) != nullptr)
    {
        all += line;
        std::istringstream in(line);
        std::string tag, name;
        double value = 0;
        if (in >> tag >> name >> value && tag == "RESULT")
            results[name] = value;
    }
    if (::pclose(pipe) != 0)
    {
        std::fprintf(stderr, "the probe failed: %s\n%s", command.c_str(), all.c_str());
        results.clear();
    }
    return results;
}

std::string app() { return std::string("'") + TONMIRA_APP + "'"; }

// The iteration's time is the figure named (in ms), so that the console shows it too, or else the
// seconds given.
void report(benchmark::State& state, const std::map<std::string, double>& results, const std::string& timeKey,
            double seconds = 0.0)
{
    if (results.empty())
    {
        state.SkipWithError("the probe failed");
        return;
    }
    for (const auto& [name, value] : results)
        state.counters[name] = value;
    const auto t = results.find(timeKey);
    state.SetIterationTime(t != results.end() ? t->second / 1000.0 : seconds);
}

void BM_App_StartToWindowPainted(benchmark::State& state)
{
    for (auto _ : state)
        report(state, runProbe("startup " + app() + " 5"), "startup_ms_median");
}
BENCHMARK(BM_App_StartToWindowPainted)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

const char* const kStates[] = { "notconnected", "connected", "connected8" };
constexpr int kIdleSeconds = 10;

void BM_App_Idle(benchmark::State& state)
{
    const std::string which = kStates[state.range(0)];
    for (auto _ : state)
    {
        auto results = runProbe("idle " + app() + " " + which + " " + std::to_string(kIdleSeconds));
        // Counters named alike across the three states, for the table.
        std::map<std::string, double> named;
        for (const auto& [name, value] : results)
            named[name.find("cpu") != std::string::npos ? "cpu_percent" : "wakeups_per_s"] = value;
        report(state, named, "", kIdleSeconds);
    }
}
BENCHMARK(BM_App_Idle)->ArgName("state")->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

const char* const kModes[] = { "parallel", "series", "load8" };

void BM_App_LevelToPlot(benchmark::State& state)
{
    const std::string mode = kModes[state.range(0)];
    for (auto _ : state)
    {
        const auto results = runProbe("latency " + app() + " " + mode + " 20");
        std::map<std::string, double> named;
        for (const auto& [name, value] : results)
            named[name.find("p95") != std::string::npos ? "p95_ms" : "median_ms"] = value;
        report(state, named, "median_ms");
    }
}
BENCHMARK(BM_App_LevelToPlot)->ArgName("mode")->DenseRange(0, 2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
