// Goal table, the browser's section: the grid list and the IR browser's list.

#include "GoalTable.h"

namespace
{
using bench::GOAL;

std::vector<GOAL> rows()
{
    std::vector<GOAL> g;
    // Against juce::ListBox over the same entries, the list a JUCE program would use; the plain
    // components of the earlier reference beside it.
    for (const char* items : { "1000", "10000" })
        for (const char* paint : { "1", "0" })
        {
            const bool painted = paint == std::string("1");
            const std::string what = std::string("grid list, ") + items + " items: DisplayItems"
                                     + (painted ? " + first paint" : " alone");
            const std::string run = std::string("/items:") + items + "/paint:" + paint;
            g.push_back({ (painted ? "6  " : "   ") + what, "BM_GridList_DisplayItemsAndPaint" + run,
                          "BM_GridList_ReferenceListBox" + run, "juce::ListBox, same entries", painted ? 5.0 : 0.0 });
            g.push_back({ "   " + what, "BM_GridList_DisplayItemsAndPaint" + run,
                          "BM_GridList_ReferencePlainComponents" + run, "plain juce::Component children", 0 });
        }
    g.push_back({ "   grid list, 100000 items: DisplayItems + first paint", "BM_GridList_DisplayItemsAndPaint/items:100000/paint:1",
                  "BM_GridList_ReferenceListBox/items:100000/paint:1", "juce::ListBox, same entries", 0 });
    g.push_back({ "   grid list, 100000 items: DisplayItems + first paint", "BM_GridList_DisplayItemsAndPaint/items:100000/paint:1",
                  "BM_GridList_ReferencePlainComponents/items:100000/paint:1", "plain juce::Component children", 0 });
    g.push_back({ "7  browser list: 10000 files shown, 1 search", "BM_Browser_TakeShowAndSearch/real_time",
                  "BM_Browser_Search/real_time", "the search that found them", 1.0 });
    // What the browser adds to its worker's search: a Browse against the same search run apart,
    // which measures the names for the list as a Browse's search does (goal: one 60 Hz frame).
    for (const char* files : { "10000", "100000" })
        g.push_back({ std::string("12 Browse to list shown, ") + files + " files, less a separate search",
                      std::string("BM_Browser_BrowseToList/files:") + files + "/real_time",
                      std::string("BM_Browser_SearchOf/files:") + files + "/real_time",
                      "the worker's search alone, names measured", 1000.0 / 60.0, GOAL::excess, true });
    // The same taken in each Browse: from the worker's end to the list painted.
    for (const char* files : { "10000", "100000" })
        g.push_back({ std::string("12 Browse to list shown, ") + files + " files, beyond the search",
                      std::string("BM_Browser_BrowseToList/files:") + files + "/real_time", "beyond_search_ms",
                      "ms, same Browse", 1000.0 / 60.0, GOAL::counter });
    for (const char* files : { "10000", "100000" })
        g.push_back({ std::string("   of which the worker's own thread, ") + files + " files",
                      std::string("BM_Browser_SearchOnItsThread/files:") + files + "/real_time",
                      std::string("BM_Browser_SearchOf/files:") + files + "/real_time", "the worker's search alone, names measured", 0,
                      GOAL::excess, true });
    g.push_back({ "13 Browse to list shown, 100000 files", "BM_Browser_BrowseToList/files:100000/real_time", "", "", 1000.0,
                  GOAL::time, true });
    // The same folder browsed again while its listing is shown: the browser as it decides when
    // the heap is trimmed, against the same browser that never trims (goal: within 10%). The page
    // faults of the process in a Browse follow, of both.
    const std::string reBrowse = "BM_Browser_ReBrowse/files:100000/iterations:8/real_time";
    const std::string noTrim = "BM_Browser_ReBrowseReferenceNoTrim/files:100000/iterations:8/real_time";
    GOAL again { "13 re-Browse to list shown, 100000 files", reBrowse, noTrim, "the same Browse, no heap trim", 1.1,
                 GOAL::ratio, true };
    again.notes = { { "page faults", reBrowse, { { "page_faults", "" } } },
                    { "without trim", noTrim, { { "page_faults", "" } } } };
    g.push_back(again);
    // Memory: what the process holds of the system (resident) after four Browses of one folder
    // once the browser has been idle, and once a short listing replaced the long one; right after
    // each Browse (the pages the replaced listing left free kept for the next one until the
    // browser is idle); the heap in use beside it.
    const std::string memory = "BM_Browser_ListingMemory/iterations:1/real_time";
    g.push_back({ "14 resident memory after 4 Browses of 100000 files, idle", memory, "resident_100000_idle_MB", "MB", 20.0,
                  GOAL::counter });
    g.push_back({ "   resident, 10000 files replacing the 100000", memory, "resident_10000_after_MB", "MB", 0,
                  GOAL::counter });
    g.push_back({ "   resident, 10000 files from the empty browser", memory, "resident_10000_alone_MB", "MB", 0,
                  GOAL::counter });
    for (const char* k : { "1", "2", "3", "4" })
        g.push_back({ std::string("   resident right after Browse ") + k + " of the 4", memory,
                      std::string("resident_100000_browse") + k + "_MB", "MB", 0, GOAL::counter });
    g.push_back({ "   resident right after a Browse, the most of 4", memory, "resident_100000_most_MB", "MB", 0,
                  GOAL::counter });
    g.push_back({ "   heap in use kept by a listing of 100000 files", "BM_Browser_BrowseToList/files:100000/real_time",
                  "heap_growth_MB", "MB", 20.0, GOAL::counter });
    g.push_back({ "   the same, resident", "BM_Browser_BrowseToList/files:100000/real_time", "resident_growth_MB", "MB", 0,
                  GOAL::counter });
    g.push_back({ "   the same, 10000 files", "BM_Browser_BrowseToList/files:10000/real_time", "heap_growth_MB", "MB", 0,
                  GOAL::counter });
    g.push_back({ "   grid list, 100000 items: heap per entry", "BM_GridList_DisplayItemsAndPaint/items:100000/paint:0",
                  "bytes_per_cell", "bytes", 0, GOAL::counter });
    g.push_back({ "   grid list, 100000 items: cell components", "BM_GridList_DisplayItemsAndPaint/items:100000/paint:0",
                  "cell_components", "cells", 0, GOAL::counter });
    g.push_back({ "15 scrolling 100000 entries, one view per frame, sideways", "BM_GridList_ScrollFrame/rows:21", "", "",
                  1000.0 / 60.0, GOAL::time });
    g.push_back({ "15 scrolling 100000 entries, one view per frame, down", "BM_GridList_ScrollFrame/rows:0", "", "",
                  1000.0 / 60.0, GOAL::time });
    return g;
}

const bench::GoalSection section(600, rows);
} // namespace
