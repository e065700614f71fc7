// Goal table, the window's section: the dump's progress bar, the export plot, a drop of WAVs
// onto the slots and the device link's heartbeat.

#include "GoalTable.h"

namespace
{
using bench::GOAL;

std::vector<GOAL> rows()
{
    std::vector<GOAL> g;
    // The stream's wall time is the figure: its pace is set by the threads' 1 ms timer and loop,
    // and the message thread, the bar's, is idle most of it. Streams with and without the bar
    // are taken in turn, so that the load of the machine falls on both alike.
    const std::string paired = "BM_Send_DumpBarPaired/pairs:24/iterations:1/real_time";
    g.push_back({ "8  IR dump streamed with the bar / without, in turn", paired, "bar_over_no_bar", "x", 1.05,
                  GOAL::counter });
    g.push_back({ "   the same, the bar's own ticks and paints", paired, "bar_busy_pct", "% of the stream", 0,
                  GOAL::counter });
    g.push_back({ "   the same, ten streams of each, run apart", "BM_Send_DumpWithBar/iterations:10/real_time",
                  "BM_Send_DumpWithoutBar/iterations:10/real_time", "the same stream, no bar", 0, GOAL::ratio,
                  true });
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
    return g;
}

const bench::GoalSection section(800, rows);
} // namespace
