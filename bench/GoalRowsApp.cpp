// Goal table, the running application's section: the real binary under Xvfb, measured from
// outside by the X probe (bench/xprobe, run by AppProbeBench.cpp). CPU time and wake-ups come
// from /proc; the latencies are wall time, which a loaded machine lengthens.

#include "GoalTable.h"

#include <string>

namespace
{
using bench::GOAL;

// One 60 Hz frame.
constexpr double kFrameMs = 1000.0 / 60.0;

std::vector<GOAL> rows()
{
    const std::string idle = "BM_App_Idle/state:";
    const std::string suffix = "/iterations:1/manual_time";
    const char* const states[] = { "not connected", "connected", "connected, 8 IRs" };
    std::vector<GOAL> g;
    for (int s = 0; s < 3; ++s)
        g.push_back({ std::string(s == 0 ? "16 " : "   ") + "idle CPU, " + states[s], idle + std::to_string(s) + suffix,
                      "cpu_percent", "% of a core", 0.5, GOAL::counter });
    for (int s = 0; s < 3; ++s)
        g.push_back({ std::string(s == 0 ? "17 " : "   ") + "idle wake-ups, " + states[s],
                      idle + std::to_string(s) + suffix, "wakeups_per_s", "a second", 30, GOAL::counter });

    const std::string level = "BM_App_LevelToPlot/mode:";
    g.push_back({ "18 typed level to plot, parallel, median", level + "0" + suffix, "median_ms", "ms, wall", kFrameMs,
                  GOAL::counter });
    g.push_back({ "   typed level to plot, parallel, 95th pct", level + "0" + suffix, "p95_ms", "ms, wall", 33,
                  GOAL::counter });
    g.push_back({ "   typed level to plot, series, median", level + "1" + suffix, "median_ms", "ms, wall", 33,
                  GOAL::counter });
    g.push_back({ "   8 new IRs to plot, series, median", level + "2" + suffix, "median_ms", "ms, wall", 50,
                  GOAL::counter });

    g.push_back({ "19 start to window painted, median of 5", "BM_App_StartToWindowPainted" + suffix,
                  "startup_ms_median", "ms, wall", 400, GOAL::counter });
    g.push_back({ "   start to window painted, processor time", "BM_App_StartToWindowPainted" + suffix,
                  "startup_cpu_ms_median", "ms, all threads", 0, GOAL::counter });
    return g;
}

const bench::GoalSection section(900, rows);
} // namespace
