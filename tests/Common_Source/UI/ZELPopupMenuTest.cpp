/*
 * Tests that turn tables of fixed-size menu records into popup menus, gather ids and strings from
 * such tables, and look up key presses in a hot-key table. A table is read until an end-marker
 * record met outside any submenu, or until its given length. Submenu begin and end records nest,
 * and an end marker inside a submenu only closes that submenu. describeMenu renders each menu as
 * one string: "Text=id" per item, "(off)" and "(tick)" flags, "-" for a separator and braces
 * around a submenu, so each case compares a single text.
 */
#include "MenuText.h"

#include <UI/ZELPopupMenu.h>

#include <gtest/gtest.h>

#include <cstring>

#include <vector>

namespace
{
// Starts from a value-initialized record, so every byte not written stays zero. strncpy copies at
// most one byte less than each field, which leaves the field's last byte zero and the text
// terminated. The defaults give an enabled, unticked entry in the "File" category, which the
// string test reads back.
ZEL_MENU_HELPER item(int32_t id, const char* text = "", bool enabled = true, bool ticked = false,
                     const char* category = "File")
{
    ZEL_MENU_HELPER e {};
    e.id = id;
    std::strncpy(e.text, text, sizeof(e.text) - 1);
    std::strncpy(e.category, category, sizeof(e.category) - 1);
    e.enabled = enabled;
    e.ticked = ticked;
    return e;
}
// Marker records differ from items only in their id, which is one of the marker constants; begin
// also carries the submenu's title as its text.
ZEL_MENU_HELPER separator() { return item(ZEL_MENU_SEPARATOR); }
ZEL_MENU_HELPER begin(const char* title) { return item(ZEL_MENU_SUBMENU_BEGIN, title); }
ZEL_MENU_HELPER end() { return item(ZEL_MENU_SUBMENU_END); }
ZEL_MENU_HELPER last() { return item(ZEL_MENU_END); }

// Builds from a heap copy of exactly the entries given, so that a read past the last entry
// is caught by the address sanitizer.
juce::String build(std::vector<ZEL_MENU_HELPER> entries, juce::ApplicationCommandManager* manager = nullptr)
{
    // The size passed is the entry count, not a byte count. A null menu becomes the text "null",
    // so a failing case shows in the comparison instead of being dereferenced.
    auto menu = ZELPopupMenu_Create(entries.data(), entries.size(), manager);
    return menu != nullptr ? describeMenu(*menu) : juce::String("null");
}

// Offers commands 1 and 2, of which only command 2 is ticked and active: the opposite of the flags
// the manager test puts in its table.
class TickingTarget : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.addArray({ 1, 2 }); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("Command " + juce::String(id), {}, "File", 0);
        info.setTicked(id == 2);
        info.setActive(id == 2);
    }
    bool perform(const InvocationInfo&) override { return true; }
};
} // namespace

TEST(ZELPopupMenuTest, TablesBuildTheirMenus)
{
    struct Case
    {
        const char* what;
        std::vector<ZEL_MENU_HELPER> entries;
        const char* expected;
    };
    // The "no end marker at all" case shows that reaching the table's length closes every open
    // submenu, here two deep.
    const Case cases[] = {
        { "only the end marker", { last() }, "" },
        { "items and a separator", { item(1, "One"), separator(), item(2, "Two"), last() }, "One=1, -, Two=2" },
        { "flags without a command manager",
          { item(1, "Off", false), item(2, "Ticked", true, true), last() }, "Off=1(off), Ticked=2(tick)" },
        { "nested submenus", { begin("Outer"), item(1, "A"), begin("Inner"), item(2, "B"), end(), end(), item(3, "C"), last() },
          "Outer{A=1, Inner{B=2}}, C=3" },
        { "a submenu closed by the end marker goes on in the parent",
          { begin("Sub"), item(1, "A"), last(), item(2, "B"), last() }, "Sub{A=1}, B=2" },
        { "the last end marker closes a submenu", { begin("Sub"), item(1, "A"), last() }, "Sub{A=1}" },
        { "no end marker at all", { item(1, "A"), begin("Sub"), begin("Deeper"), item(2, "B") },
          "A=1, Sub{Deeper{B=2}}" },
        { "entries after the end marker are not read", { item(1, "A"), last(), item(2, "B") }, "A=1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(build(c.entries), c.expected) << c.what;

    EXPECT_EQ(ZELPopupMenu_Create(nullptr, 3, nullptr), nullptr);
    ZELPopupMenu_Append(nullptr, cases[1].entries.data(), cases[1].entries.size(), nullptr); // no effect, no crash
}

TEST(ZELPopupMenuTest, WithACommandManagerItemsFollowTheCommands)
{
    TickingTarget target;
    juce::ApplicationCommandManager manager;
    // Registering reads each command's info from the target, and making it the first target lets
    // the manager reach it for commands 1 and 2.
    manager.registerAllCommandsForTarget(&target);
    manager.setFirstCommandTarget(&target);

    // The table's flags are ignored: the commands decide.
    EXPECT_EQ(build({ item(1, "One", true, true), item(2, "Two", false, false), last() }, &manager),
              "One=1(off), Two=2(tick)");

    auto menu = ZELPopupMenu_Create(std::vector<ZEL_MENU_HELPER> { item(1, "One"), last() }.data(), 2, &manager);
    juce::PopupMenu::MenuItemIterator it(*menu);
    ASSERT_TRUE(it.next());
    EXPECT_EQ(it.getItem().commandManager, &manager);
    EXPECT_EQ(it.getItem().text, "One"); // the table's text, not the command's name
}

TEST(ZELPopupMenuTest, IdsAndStringsAreGatheredFromTables)
{
    auto one = item(1, "One");
    std::strcpy(one.description, "first");
    const std::vector<ZEL_MENU_HELPER> first { one, separator(), begin("Sub"), item(2, "Two"), item(1, "Again"),
                                               end(), last(), item(9, "After") };
    const std::vector<ZEL_MENU_HELPER> second { item(3, "Three"), item(2, "Two again"), last() };

    // The list starts with 7 to show that ids are appended to what is already there. Only 1, 2 and
    // 3 are added: the second 1 and 2 are skipped, 9 lies after the end marker, and separator and
    // submenu records give no id.
    juce::Array<int> ids { 7 };
    EXPECT_TRUE(ZELPopupMenu_GetAllIds(first.data(), first.size(), &ids));
    EXPECT_TRUE(ZELPopupMenu_GetAllIds(second.data(), second.size(), &ids));
    EXPECT_EQ(ids, juce::Array<int>({ 7, 1, 2, 3 })); // kept, then table order, each once, markers skipped

    // A table holding only its end marker succeeds and adds nothing, so the count stays at 4.
    const std::vector<ZEL_MENU_HELPER> endOnly { last() };
    EXPECT_TRUE(ZELPopupMenu_GetAllIds(endOnly.data(), endOnly.size(), &ids));
    EXPECT_EQ(ids.size(), 4);
    EXPECT_FALSE(ZELPopupMenu_GetAllIds(nullptr, 1, &ids));
    EXPECT_FALSE(ZELPopupMenu_GetAllIds(first.data(), first.size(), nullptr));

    // Each string starts with its own value so that every overwrite shows; category comes out as
    // "File", item's default.
    juce::String text = "x", description = "y", category = "z";
    EXPECT_TRUE(ZELPopupMenu_GetStrings(first.data(), first.size(), 1, text, description, category));
    EXPECT_EQ(text, "One");
    EXPECT_EQ(description, "first");
    EXPECT_EQ(category, "File");
    for (int missing : { 9, 4 }) // 9 stands after the end marker
    {
        text = "kept";
        EXPECT_FALSE(ZELPopupMenu_GetStrings(first.data(), first.size(), missing, text, description, category));
        EXPECT_EQ(text, "kept");
    }
    EXPECT_FALSE(ZELPopupMenu_GetStrings(nullptr, 0, 1, text, description, category));

    // A text that fills its whole field is read to the field's end and no further.
    auto full = item(5);
    // Every byte of the field is 'A' with no terminator; the expected 64 characters are the
    // field's full size.
    std::memset(full.text, 'A', sizeof(full.text));
    const std::vector<ZEL_MENU_HELPER> fullTable { full, last() };
    EXPECT_TRUE(ZELPopupMenu_GetStrings(fullTable.data(), fullTable.size(), 5, text, description, category));
    EXPECT_EQ(text, juce::String::repeatedString("A", 64));
}

TEST(ZELPopupMenuTest, HotKeysAreLookedUpToTheEndRecord)
{
    const auto command = juce::ModifierKeys::commandModifier;
    // Id 10 appears twice, the zero record ends the table, and id 12 stands after it.
    const std::vector<ZEL_HOTKEY> table { { 10, 'N', command },
                                          { 11, 'S', command | juce::ModifierKeys::shiftModifier },
                                          { 10, 'X', 0 },
                                          { 0, 0, 0 },
                                          { 12, 'Z', command } };
    struct Case
    {
        int id;
        bool found;
        juce::KeyPress key;
    };
    // Q is a sentinel: a failed lookup must leave the key as it was, while a found key carries no
    // text character, which the loop checks as 0.
    const juce::KeyPress untouched('Q');
    const Case cases[] = {
        { 10, true, juce::KeyPress('N', command, 0) }, // the first record wins
        { 11, true, juce::KeyPress('S', command | juce::ModifierKeys::shiftModifier, 0) },
        { 12, false, untouched }, // after the end record
        { 0, false, untouched },  // 0 ends the table
        { 99, false, untouched },
    };
    for (const auto& c : cases)
    {
        auto key = untouched;
        EXPECT_EQ(ZELHotKey_GetKeyPress(table.data(), table.size(), c.id, key), c.found) << c.id;
        EXPECT_EQ(key, c.key) << c.id;
        EXPECT_EQ(key.getTextCharacter(), c.found ? 0 : untouched.getTextCharacter());
    }

    // A table without its end record is read to its length only.
    const std::vector<ZEL_HOTKEY> unended { { 10, 'N', command } };
    auto key = untouched;
    // Id 11 is absent and the only record is not an end record, so the lookup stops at the table's
    // length of 1.
    EXPECT_FALSE(ZELHotKey_GetKeyPress(unended.data(), unended.size(), 11, key));
    EXPECT_FALSE(ZELHotKey_GetKeyPress(nullptr, 4, 10, key));
}
