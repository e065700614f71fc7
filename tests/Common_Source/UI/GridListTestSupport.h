#pragma once

// Shared by the grid list tests: items, a window on the desktop that is also the drag
// container, and helpers to reach cells through the window's peer.

#include "ControlTestRig.h"
#include "GuiHarness.h"

#include <UI/SLCItem.h>
#include <UI/ZelScrollableListCtrl.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace gridlist_test
{
// Items named "<prefix><i>", numbered "<i>", with the value i.
struct ItemSet
{
    explicit ItemSet(int count, const juce::String& prefix = "Item ")
    {
        items.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
        {
            auto& item = items[static_cast<size_t>(i)];
            item.number = juce::String(i);
            item.name = prefix + juce::String(i);
            item.tooltip = "/irs/" + item.name + ".wav";
            item.value = static_cast<uint32_t>(i);
        }
        for (auto& item : items)
            pointers.add(&item);
    }
    SLC_ITEM& operator[](int i) { return items[static_cast<size_t>(i)]; }

    std::vector<SLC_ITEM> items;
    juce::Array<SLC_ITEM*> pointers;
};

// A window on the desktop; it is the drag container of the lists it holds.
class ListWindow : public TestWindow, public juce::DragAndDropContainer
{
public:
    explicit ListWindow(int width = 640, int height = 420) : TestWindow(width, height) {}
};

// Delivers what is posted, and what that posts in turn (a cell's code, then the list's).
inline void settle()
{
    for (int i = 0; i < 4; ++i)
        runPendingMessages();
}

// The list's codes as its owner reads them, one per callback.
inline std::unique_ptr<ChangeSpy> spyOn(ZelScrollableListCtrl& list)
{
    return std::make_unique<ChangeSpy>(list, [&list] { return static_cast<int>(list.GetChangeCode()); });
}

// A cell's codes as its list reads them.
inline std::unique_ptr<ChangeSpy> spyOn(ScrollableListCell& cell)
{
    return std::make_unique<ChangeSpy>(cell, [&cell] { return static_cast<int>(cell.GetChangeCode(nullptr)); });
}

// An owner that calls back with each code its list reports.
class Owner : public juce::ChangeListener
{
public:
    Owner(ZelScrollableListCtrl& l, std::function<void(int)> f) : list(l), onCode(std::move(f))
    {
        list.addChangeListener(this);
    }
    ~Owner() override { list.removeChangeListener(this); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override { onCode(static_cast<int>(list.GetChangeCode())); }

private:
    ZelScrollableListCtrl& list;
    std::function<void(int)> onCode;
};

// A point of the cell, in the coordinates of the component a driver targets.
inline juce::Point<int> at(juce::Component& target, const ScrollableListCell* cell, juce::Point<int> inCell)
{
    return target.getLocalPoint(cell, inCell);
}

inline juce::Point<int> centreOf(juce::Component& target, const ScrollableListCell* cell)
{
    return at(target, cell, cell->getLocalBounds().getCentre());
}

// List indices of the selected cells.
inline std::set<int> selectedIndices(const ZelScrollableListCtrl& list)
{
    std::set<int> indices;
    for (int i = 0; i < list.GetNumCells(); ++i)
        if (list.GetCell(i)->IsSelected())
            indices.insert(i);
    return indices;
}

inline std::set<int> dragOverIndices(const ZelScrollableListCtrl& list)
{
    std::set<int> indices;
    for (int i = 0; i < list.GetNumCells(); ++i)
        if (list.GetCell(i)->IsDragOver())
            indices.insert(i);
    return indices;
}

inline void selectOnly(ZelScrollableListCtrl& list, const std::set<int>& indices)
{
    list.SetCellSelectionState(-1, false, false, false);
    for (int i : indices)
        list.SetCellSelectionState(i, true, false, false);
}

// Names parameterised cases by their "what", in letters and digits.
struct CaseName
{
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const
    {
        return juce::String(param.param.what)
            .retainCharacters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")
            .toStdString();
    }
};
inline constexpr CaseName caseName {};

// Every test starts with no modifier key held.
class GridListTest : public ::testing::Test
{
protected:
    void SetUp() override { juce::ModifierKeys::currentModifiers = {}; }
    void TearDown() override { juce::ModifierKeys::currentModifiers = {}; }
};

constexpr auto kCommand = juce::ModifierKeys::commandModifier;
constexpr auto kShift = juce::ModifierKeys::shiftModifier;
} // namespace gridlist_test
