// Goal table, the browser's section: the grid list and the IR browser's list.

#include "GoalTable.h"

namespace
{
using bench::GOAL;

std::vector<GOAL> rows()
{
    std::vector<GOAL> g;
    for (const char* items : { "1000", "10000" })
        for (const char* paint : { "1", "0" })
            g.push_back({ std::string(paint == std::string("1") ? "6  " : "   ") + "grid list, " + items + " items: DisplayItems"
                              + (paint == std::string("1") ? " + first paint" : " alone"),
                          std::string("BM_GridList_DisplayItemsAndPaint/items:") + items + "/paint:" + paint,
                          std::string("BM_GridList_ReferencePlainComponents/items:") + items + "/paint:" + paint,
                          "plain juce::Component children", paint == std::string("1") ? 5.0 : 0.0 });
    g.push_back({ "7  browser list: 10000 files shown, 1 search", "BM_Browser_TakeShowAndSearch/real_time",
                  "BM_Browser_Search/real_time", "the search that found them", 1.0 });
    return g;
}

const bench::GoalSection section(600, rows);
} // namespace
