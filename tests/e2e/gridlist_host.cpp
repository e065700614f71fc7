// gridlist_host: a grid list alone in a window, as a drop target for the end-to-end tests.
//
//   gridlist_host
//
// Shows the window "Grid list host" at (200, 200), 320 x 240, holding a list at (10, 10) of
// 300 x 200 with five entries in one column of 20-pixel cells ("Entry 0" to "Entry 4"; cell i
// lies at y = 11 + 20 i), drag and drop on. Prints one line for each code the list reports:
// "code <code> index <drop index> files <file>|<file>...", the files being those of the drop;
// and, while files are dragged over it, "over cell <index>" or "over list" each time the place
// that would take them changes, so that a test knows when to let go. Runs until it is killed.

#include <UI/ZelScrollableListCtrl.h>

#include <X11/Xlib.h>

#include <iostream>
#include <vector>

namespace
{
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The list, telling where a file drag is.
class HostList : public ZelScrollableListCtrl
{
public:
    using ZelScrollableListCtrl::ZelScrollableListCtrl;

    void DragNDrop_UpdateTargets(ScrollableListCell* cell, int count, bool on) override
    {
        if (on)
            tell("over cell " + juce::String(GetCellIndex(cell)));
        ZelScrollableListCtrl::DragNDrop_UpdateTargets(cell, count, on);
    }
    void fileDragMove(const juce::StringArray& files, int x, int y) override
    {
        tell("over list");
        ZelScrollableListCtrl::fileDragMove(files, x, y);
    }
    void filesDropped(const juce::StringArray& files, int x, int y) override
    {
        last = {};
        ZelScrollableListCtrl::filesDropped(files, x, y);
    }

private:
    void tell(const juce::String& where)
    {
        if (where != last)
            std::cout << where << std::endl;
        last = where;
    }
    juce::String last;
};

class Host : public juce::Component, public juce::DragAndDropContainer, private juce::ChangeListener
{
public:
    Host() : juce::Component("Grid list host")
    {
        for (int i = 0; i < 5; ++i)
        {
            auto& item = items.emplace_back();
            item.name = "Entry " + juce::String(i);
        }
        juce::Array<SLC_ITEM*> pointers;
        for (auto& item : items)
            pointers.add(&item);

        list.SetLayoutMode(ZelScrollableListCtrl::eLayoutFixedColumns, 1);
        list.SetCellSize(280, 20);
        list.SetBackgroundColor(true, 0xFFE6EAEE);
        list.SetColours(0xFFD6DCE2, 0xFFB9D9FA, 0xFF9CC8F5);
        list.EnableDragAndDrop(true, "Grid list host", false);
        list.addChangeListener(this);
        addAndMakeVisible(list);
        setBounds(200, 200, 320, 240);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
        list.DisplayItems(pointers);
    }
    ~Host() override { list.removeChangeListener(this); }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xFF101215)); }

private:
    void changeListenerCallback(juce::ChangeBroadcaster*) override
    {
        const int code = static_cast<int>(list.GetChangeCode());
        const int index = list.GetDropIndex();
        juce::StringArray files;
        if (code == eListFilesOnCell && list.GetCell(index) != nullptr)
            files = list.GetCell(index)->GetDroppedFiles();
        else if (code == eListFilesOnList)
            files = list.GetDroppedFiles();
        std::cout << "code " << code << " index " << index << " files " << files.joinIntoString("|") << std::endl;
    }

    std::vector<SLC_ITEM> items;
    HostList list { 10, 10, 300, 200 };
};
} // namespace

int main()
{
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI gui;
    Host host;
    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
