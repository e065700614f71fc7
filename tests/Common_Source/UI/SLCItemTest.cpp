#include <UI/SLCItem.h>

#include <gtest/gtest.h>

TEST(SLCItemTest, NewItemHasTheListDefaults)
{
    const SLC_ITEM item;
    EXPECT_TRUE(item.number.isEmpty());
    EXPECT_TRUE(item.name.isEmpty());
    EXPECT_TRUE(item.tooltip.isEmpty());
    EXPECT_EQ(item.value, 0u);
    EXPECT_FALSE(item.italic);
    EXPECT_FALSE(item.drawIcon);
    EXPECT_TRUE(item.dragEnabled);
    EXPECT_TRUE(item.dragActions[0] && item.dragActions[1] && item.dragActions[2]);
    EXPECT_FALSE(item.allowDropInsertion);
    EXPECT_TRUE(item.acceptFiles);
    EXPECT_FALSE(item.hasBackground);
    EXPECT_EQ(item.background, 0u);
    EXPECT_FALSE(item.hasNumberBackground);
    EXPECT_EQ(item.numberBackground, 0u);
    EXPECT_FALSE(item.renameLimits.set);
    EXPECT_FALSE(item.renameLimits.editable);
    EXPECT_EQ(item.renameLimits.maxLength, 0);
    EXPECT_TRUE(item.renameLimits.allowedChars.isEmpty());
}

TEST(SLCItemTest, SortedInsertionOrdersTrailingNumbersByValue)
{
    struct Case
    {
        juce::StringArray inserted;
        juce::StringArray expected;
    };
    const Case cases[] = {
        { { "Cab 100", "Cab 9", "Cab 10" }, { "Cab 9", "Cab 10", "Cab 100" } },
        { { "Cab 10.wav", "Cab 2.wav" }, { "Cab 2.wav", "Cab 10.wav" } },
        { { "b.syx", "A.ir", "a2.wav", "a10.wav" }, { "A.ir", "a2.wav", "a10.wav", "b.syx" } },
        { { "V30 4x12 57 3in.wav", "V30 4x12 57 12in.wav", "V30 2x12.wav" },
          { "V30 2x12.wav", "V30 4x12 57 3in.wav", "V30 4x12 57 12in.wav" } },
    };

    for (const auto& c : cases)
    {
        juce::OwnedArray<SLC_ITEM> items;
        SLCItemSortByName comparator;
        for (const auto& name : c.inserted)
        {
            auto* item = new SLC_ITEM();
            item->name = name;
            items.addSorted(comparator, item);
        }

        juce::StringArray names;
        for (auto* item : items)
            names.add(item->name);
        EXPECT_EQ(names, c.expected) << c.inserted.joinIntoString(", ");
    }
}
