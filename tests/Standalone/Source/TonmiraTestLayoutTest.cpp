// The layout file a driver outside the program reads (TONMIRA_TEST_LAYOUT): every named component
// of the main window with its screen rectangle, written again only when the layout changed.

#include "Panels/PanelTestRig.h"
#include "Panels/SaveExportDialog.h"
#include "TonmiraTestLayout.h"
#include "UI/SLCItem.h"
#include "UI/ZelScrollableListCtrl.h"

namespace
{
const juce::String kTitle = "Orvane Audio Systems - Tonmira 3";

// The file's lines, by path: "x y width height shown".
std::map<juce::String, juce::String> readLayout(const juce::File& file)
{
    std::map<juce::String, juce::String> out;
    for (const auto& line : juce::StringArray::fromLines(file.loadFileAsString()))
    {
        if (line.isEmpty())
            continue;
        auto rest = line;
        juce::StringArray fields;
        for (int i = 0; i < 5; ++i)
        {
            fields.add(rest.upToFirstOccurrenceOf(" ", false, false));
            rest = rest.fromFirstOccurrenceOf(" ", false, false);
        }
        out[rest] = fields.joinIntoString(" ");
    }
    return out;
}

juce::String rectangleText(const juce::Component& c)
{
    const auto r = c.getScreenBounds();
    return juce::String(r.getX()) + " " + juce::String(r.getY()) + " " + juce::String(r.getWidth()) + " "
           + juce::String(r.getHeight()) + " " + (c.isShowing() ? "1" : "0");
}
} // namespace

TEST(TonmiraTestLayoutTest, EveryNamedComponentIsListedTheMixOutputPanelAndTheMenuBarToo)
{
    PanelRig r;
    const auto file = r.files.child("layout.txt");
    TonmiraTestLayout layout(file);
    runPendingMessages();
    const auto lines = readLayout(file);

    // The Mix Output panel's controls, by their skin names under the panel's.
    auto& panel = *r.central.getSaveExportDialog();
    for (const char* name : { "mixedIrNameLabel", "sendToScratchpad", "sendToUserCab", "saveAsFile", "easyCabButton",
                              "scratchpadLabel", "editLed", "irPlot", "freqPlotButton", "timePlotButton" })
    {
        SCOPED_TRACE(name);
        const auto path = kTitle + "/SaveExportBox/" + name;
        ASSERT_TRUE(lines.count(path) == 1) << "not listed";
        auto* control = panel.getControl(name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(lines.at(path), rectangleText(*control));
    }

    // The menu bar and its titles, left to right in the bar.
    const juce::StringArray titles { "Connect", "Session", "Tools", "Settings", "Help" };
    ASSERT_TRUE(lines.count(kTitle + "/menuBar") == 1);
    int lastX = -1;
    for (const auto& title : titles)
    {
        SCOPED_TRACE(title);
        const auto path = kTitle + "/menuBar/" + title;
        ASSERT_TRUE(lines.count(path) == 1) << "not listed";
        const auto fields = juce::StringArray::fromTokens(lines.at(path), " ", "");
        EXPECT_GT(fields[0].getIntValue(), lastX);
        EXPECT_GT(fields[2].getIntValue(), 0);
        EXPECT_EQ(fields[4], "1");
        lastX = fields[0].getIntValue();
    }

    // Paths the drivers already use stay as they were.
    auto& browse = *r.slot(0).getBrowseButton();
    ASSERT_TRUE(lines.count(kTitle + "/SelectorBox/slot1/Browse") == 1);
    EXPECT_EQ(lines.at(kTitle + "/SelectorBox/slot1/Browse"), rectangleText(browse));

    // Every component with an ID or a name has its line.
    std::function<void(juce::Component&, const juce::String&)> check = [&](juce::Component& c, const juce::String& path) {
        const auto id = c.getComponentID();
        const auto label = id.isNotEmpty() ? id : c.getName();
        if (label.isNotEmpty())
        {
            EXPECT_TRUE(lines.count(path + "/" + label) == 1) << path + "/" + label;
        }
        if (dynamic_cast<juce::MenuBarComponent*>(&c) != nullptr)
            return;
        for (auto* child : c.getChildren())
            check(*child, id.isNotEmpty() ? path + "/" + id : path);
    };
    for (auto* child : r.window->getChildren())
        check(*child, kTitle);
}

TEST(TonmiraTestLayoutTest, TheFileIsWrittenAgainOnlyWhenTheLayoutChanged)
{
    PanelRig r;
    // A list of 100,000 entries in the window, as a large IR folder gives the browser.
    std::vector<SLC_ITEM> items(100000);
    juce::Array<SLC_ITEM*> shown;
    for (size_t i = 0; i < items.size(); ++i)
    {
        items[i].number = juce::String((int) i);
        items[i].name = "Cab " + juce::String((int) i);
        shown.add(&items[i]);
    }
    ZelScrollableListCtrl list(600, 300, 300, 200);
    list.setComponentID("bigList");
    r.central.addAndMakeVisible(list);
    list.DisplayItems(shown);

    const auto file = r.files.child("layout.txt");
    TonmiraTestLayout layout(file);
    for (int i = 0; i < 4; ++i)
        runPendingMessages();
    const int settled = layout.getDescriptionCount();
    const auto written = file.loadFileAsString();
    ASSERT_TRUE(written.contains(kTitle + "/bigList\n"));

    // Nothing changes: the layout is not looked at again, however many messages pass.
    for (int i = 0; i < 20; ++i)
        runPendingMessages();
    EXPECT_EQ(layout.getDescriptionCount(), settled);

    // Three changes in a row: one new description, with the new place in it.
    auto& button = *r.slot(0).getBrowseButton();
    button.setTopLeftPosition(button.getX() + 3, button.getY());
    button.setSize(button.getWidth() + 2, button.getHeight());
    r.strip(0).getMuteButton()->setVisible(false);
    runPendingMessages();
    EXPECT_EQ(layout.getDescriptionCount(), settled + 1);
    const auto lines = readLayout(file);
    EXPECT_EQ(lines.at(kTitle + "/SelectorBox/slot1/Browse"), rectangleText(button));
    EXPECT_EQ(lines.at(kTitle + "/MixerBox/slider1/muteButton").getLastCharacter(), '0');

    // The list moved: the file follows, and then rests again.
    list.setTopLeftPosition(list.getX() - 100, list.getY());
    for (int i = 0; i < 4; ++i)
        runPendingMessages();
    EXPECT_EQ(layout.getDescriptionCount(), settled + 2);
    EXPECT_EQ(readLayout(file).at(kTitle + "/bigList"), rectangleText(list));
    for (int i = 0; i < 20; ++i)
        runPendingMessages();
    EXPECT_EQ(layout.getDescriptionCount(), settled + 2);
    r.central.removeChildComponent(&list);
}
