// Grid list: rebuilding the list for a folder of 1,000 and 10,000 files (DisplayItems with the
// old cells taken down, then the first paint of a 720 x 480 view), beside juce::ListBox over the
// same entries in the same run: the list a JUCE program would use for them, which also builds
// only the rows in view. Its rebuild is updateContent() after the model's entries changed, and
// its rows paint the entry's name in the same font, colour and place as the grid list's cells.
// The ratio of the two times with paint=1 is the figure. The paint goes into an image kept from
// one paint to the next, as a window's is. paint=0 times the rebuild alone on both sides. Each
// also reports the heap it keeps per entry (bytes_per_cell), measured from the allocator's count
// of bytes in use, and the list the cell components it made. The earlier reference, one plain
// juce::Component per entry, is measured too.
//
// Scrolling: a list of 100,000 entries moved by one view's width (the browser's layout, rows
// fixed, columns flowing sideways) or height (one column) and painted, per frame.

#include <UI/SLCItem.h>
#include <UI/ZelScrollableListCtrl.h>
#include <ZELHugePageAllocator.h>

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 720, kHeight = 480, kRowHeight = 20;

// Entries as the browser's scan makes them: a file name, its path as the tooltip, an index.
struct Items
{
    explicit Items(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            auto& item = storage.emplace_back();
            item.name = "Cab " + juce::String(i).paddedLeft('0', 5) + " V30 SM57 cap edge.wav";
            item.tooltip = "/home/user/IRs/Set " + juce::String(i / 100) + "/" + item.name;
            item.value = static_cast<uint32_t>(i);
        }
        for (auto& item : storage)
            pointers.add(&item);
    }
    std::vector<SLC_ITEM> storage;
    juce::Array<SLC_ITEM*> pointers;
};

// Bytes in use on the heap: the small blocks and the large ones the allocator maps on their own,
// and the blocks the entries' huge-page allocator maps beside the heap.
size_t heapInUse()
{
    const auto m = mallinfo2();
    return m.uordblks + m.hblkhd + ZELHugePageAllocatorCount::mappedBytes();
}

// The first paint of the view as a window does it: into the window's image, kept from paint to
// paint, cleared first.
struct WindowImage
{
    void paint(juce::Component& view)
    {
        if (image.getBounds() != view.getLocalBounds())
            image = juce::Image(juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        image.clear(image.getBounds());
        juce::Graphics g(image);
        view.paintEntireComponent(g, false);
        benchmark::DoNotOptimize(image.getPixelAt(10, 10));
    }
    juce::Image image;
};

void configure(ZelScrollableListCtrl& list)
{
    const juce::Font name(13.0f), bold(13.0f, juce::Font::bold);
    list.SetNameFont(&name, &bold, nullptr, nullptr, 13.0f, 0xFF111418);
    list.SetColours(0xFFD6DCE2, 0xFFB9D9FA, 0xFF9CC8F5);
    list.SetBackgroundColor(true, 0xFFE6EAEE);
    list.SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedColumns, 1);
    list.SetCellSize(kWidth - 12, kRowHeight);
    list.EnableMultipleSelection(true);
    list.EnableDragAndDrop(true, "Tonmira 3 Browser", false);
    list.GetViewport()->setScrollBarThickness(12);
}

void BM_GridList_DisplayItemsAndPaint(benchmark::State& state)
{
    const Items items(static_cast<int>(state.range(0)));
    ZelScrollableListCtrl list(0, 0, kWidth, kHeight);
    configure(list);
    list.DisplayItems(items.pointers);

    const bool paint = state.range(1) != 0;
    WindowImage window;
    for (auto _ : state)
    {
        list.DisplayItems(items.pointers);
        if (paint)
            window.paint(list);
    }

    list.DisplayItems({});
    const auto before = heapInUse();
    list.DisplayItems(items.pointers);
    const auto after = heapInUse();
    state.counters["bytes_per_cell"] = static_cast<double>(after - before) / static_cast<double>(list.GetNumCells());
    state.counters["heap_MB"] = static_cast<double>(after - before) / 1e6;
    state.counters["cell_components"] = list.GetNumCellComponents();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridList_DisplayItemsAndPaint)
    ->ArgsProduct({ { 1000, 10000, 100000 }, { 1, 0 } })
    ->ArgNames({ "items", "paint" })
    ->Unit(benchmark::kMillisecond);

// The earlier reference: the same number of plain components, one per item at its row, in a viewport
// of the same size; the old ones are deleted first, then the view is painted.
struct PlainList : juce::Component
{
    PlainList()
    {
        setSize(kWidth, kHeight);
        viewport.setBounds(getLocalBounds());
        viewport.setScrollBarThickness(12);
        viewport.setViewedComponent(&content, false);
        addAndMakeVisible(viewport);
    }
    void build(int count)
    {
        content.deleteAllChildren();
        content.setSize(kWidth - 12, kRowHeight * count);
        for (int i = 0; i < count; ++i)
        {
            auto* child = new juce::Component();
            child->setBounds(0, kRowHeight * i + 1, kWidth - 12, kRowHeight);
            content.addAndMakeVisible(child);
        }
        viewport.setViewPosition(0, 0);
    }
    ~PlainList() override { content.deleteAllChildren(); }
    juce::Viewport viewport;
    juce::Component content;
};

void BM_GridList_ReferencePlainComponents(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    PlainList plain;
    plain.build(count);
    const bool paint = state.range(1) != 0;
    WindowImage window;
    for (auto _ : state)
    {
        plain.build(count);
        if (paint)
            window.paint(plain);
    }

    plain.build(0);
    const auto before = heapInUse();
    plain.build(count);
    const auto after = heapInUse();
    state.counters["bytes_per_cell"] = static_cast<double>(after - before) / static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_GridList_ReferencePlainComponents)
    ->ArgsProduct({ { 1000, 10000, 100000 }, { 1, 0 } })
    ->ArgNames({ "items", "paint" })
    ->Unit(benchmark::kMillisecond);

// The reference a JUCE program would pick: juce::ListBox of the same size and row height over the
// same entries, its rows painting the name as the grid list's cells do (the name font, its colour,
// the selection's background, the text fitted at the left, one line). The model reads the
// caller's entries where they are; a new listing is taken in with updateContent().
struct ListBoxReference : juce::ListBoxModel
{
    explicit ListBoxReference(const Items& i) : items(&i)
    {
        box.setBounds(0, 0, kWidth, kHeight);
        box.setRowHeight(kRowHeight);
        box.setMultipleSelectionEnabled(true);
        box.getViewport()->setScrollBarThickness(12);
        box.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xFFE6EAEE));
    }

    void show(const Items* shown)
    {
        items = shown;
        box.updateContent();
    }

    int getNumRows() override { return items != nullptr ? items->pointers.size() : 0; }

    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (items == nullptr || row < 0 || row >= items->pointers.size())
            return;
        if (selected)
            g.fillAll(juce::Colour(0xFFB9D9FA));
        g.setFont(font);
        g.setColour(juce::Colour(0xFF111418));
        g.drawFittedText(items->pointers.getUnchecked(row)->name, 0, 0, width, height,
                         juce::Justification::centredLeft, 1, 1.0f);
    }

    const Items* items;
    juce::Font font { 13.0f };
    juce::ListBox box { "reference", this };
};

void BM_GridList_ReferenceListBox(benchmark::State& state)
{
    const Items items(static_cast<int>(state.range(0)));
    ListBoxReference reference(items);
    reference.show(&items);
    const bool paint = state.range(1) != 0;
    WindowImage window;
    for (auto _ : state)
    {
        reference.show(&items);
        if (paint)
            window.paint(reference.box);
    }

    reference.show(nullptr);
    const auto before = heapInUse();
    reference.show(&items);
    const auto after = heapInUse();
    state.counters["bytes_per_cell"] = static_cast<double>(after - before) / static_cast<double>(items.pointers.size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GridList_ReferenceListBox)
    ->ArgsProduct({ { 1000, 10000, 100000 }, { 1, 0 } })
    ->ArgNames({ "items", "paint" })
    ->Unit(benchmark::kMillisecond);

// One frame of scrolling through 100,000 entries: the view moves on by its own width (rows=21:
// the browser's fixed rows, columns flowing sideways) or height (rows=0: one column), back to
// the start at the end, and the list is painted.
void BM_GridList_ScrollFrame(benchmark::State& state)
{
    const Items items(100000);
    ZelScrollableListCtrl list(0, 0, kWidth, kHeight);
    configure(list);
    const bool sideways = state.range(0) != 0;
    if (sideways)
    {
        list.SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedRows, 21);
        list.SetCellSize(230, kRowHeight);
    }
    list.DisplayItems(items.pointers);
    auto* viewport = list.GetViewport();
    WindowImage window;
    window.paint(list);
    for (auto _ : state)
    {
        auto position = viewport->getViewPosition();
        const auto content = viewport->getViewedComponent()->getBounds();
        if (sideways)
            position.x = position.x + kWidth < content.getWidth() - kWidth ? position.x + kWidth : 0;
        else
            position.y = position.y + kHeight < content.getHeight() - kHeight ? position.y + kHeight : 0;
        viewport->setViewPosition(position);
        window.paint(list);
    }
    state.counters["cell_components"] = list.GetNumCellComponents();
}
BENCHMARK(BM_GridList_ScrollFrame)->ArgName("rows")->Arg(21)->Arg(0)->Unit(benchmark::kMillisecond);
} // namespace
