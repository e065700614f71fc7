#include <TestSeams.h>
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

// When the pages a replaced listing leaves free on the heap go back to the system: at once when a
// long listing (10,000 files or more) gives way to one of at most a quarter of its length, once
// the browser is idle when either listing is long otherwise, never between short ones.
TEST(SLCItemTest, AReplacedListingTrimsTheHeapAtOnceOnlyWhenItWasLongAndTheNewOneIsMuchShorter)
{
    struct Case
    {
        size_t replaced, replacing;
        SLC_TRIM expected;
    };
    const Case cases[] = {
        { 0, 100000, SLC_TRIM::whenIdle },      // the first listing: its search's own pages
        { 0, 9999, SLC_TRIM::none },
        { 9999, 0, SLC_TRIM::none },            // short
        { 5000, 5000, SLC_TRIM::none },
        { 5000, 10000, SLC_TRIM::whenIdle },
        { 10000, 2500, SLC_TRIM::now },         // long, and a quarter
        { 10000, 2501, SLC_TRIM::whenIdle },
        { 100000, 100000, SLC_TRIM::whenIdle }, // the same folder browsed again
        { 100000, 120000, SLC_TRIM::whenIdle },
        { 100000, 30000, SLC_TRIM::whenIdle },
        { 100000, 25000, SLC_TRIM::now },
        { 100000, 10000, SLC_TRIM::now },
        { 100000, 0, SLC_TRIM::now },           // a search that found nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(SLC_TrimOnReplacing(c.replaced, c.replacing), c.expected)
            << c.replaced << " replaced by " << c.replacing;
}

// Releasing a listing to the system trims the heap once, through the trim in force; a plain
// release leaves the heap as it is.
TEST(SLCItemTest, ReleasingToTheSystemTrimsTheHeapOnceAndAPlainReleaseDoesNot)
{
    CountedHeapTrims trims;
    const juce::String folder("/home/user/IRs/");
    std::vector<SLC_FILE_ITEM> listing { { "A.wav", folder, 0 }, { "B.wav", folder, 1 } };
    SLC_ReleaseFiles(listing);
    EXPECT_TRUE(listing.empty());
    EXPECT_EQ(trims.count(), 0);
    listing = { { "C.wav", folder, 0 } };
    SLC_ReleaseFilesToTheSystem(listing);
    EXPECT_TRUE(listing.empty());
    EXPECT_EQ(trims.count(), 1);
}

// The sanitizers' allocators keep freed memory aside for a while and trim nothing.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  #define FREED_PAGES_GO_BACK 0
#elif defined(__has_feature)
  #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    #define FREED_PAGES_GO_BACK 0
  #endif
#endif
#if !defined(FREED_PAGES_GO_BACK) && defined(__GLIBC__)
  #define FREED_PAGES_GO_BACK 1
#endif

#if FREED_PAGES_GO_BACK
  #include <sys/mman.h>
  #include <unistd.h>

  #include <set>
  #include <thread>

// A long listing, replaced and freed on a thread of its own as the browser frees it: the pages its
// names took on the heap go back to the system instead of staying with the program.
TEST(SLCItemTest, AReleasedListingGivesItsNamesPagesBackToTheSystem)
{
    std::vector<SLC_FILE_ITEM> listing;
    std::set<uintptr_t> pages;
    const auto pageSize = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    const juce::String folder("/home/user/IRs/Pack/");
    listing.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        listing.push_back({ "OH 412 V30 " + juce::String(i) + " SM57 cap edge 1in.wav", folder, (uint32_t) i });
    for (const auto& file : listing)
        pages.insert(reinterpret_cast<uintptr_t>(file.name.toRawUTF8()) / pageSize * pageSize);
    const auto residentOf = [&] {
        size_t resident = 0;
        for (const auto page : pages)
        {
            unsigned char state = 0;
            if (::mincore(reinterpret_cast<void*>(page), pageSize, &state) == 0 && (state & 1) != 0)
                ++resident;
        }
        return resident;
    };
    ASSERT_EQ(residentOf(), pages.size());

    std::thread([&] { SLC_ReleaseFilesToTheSystem(listing); }).join();
    EXPECT_TRUE(listing.empty());
    EXPECT_LT(residentOf(), pages.size() / 10) << "of " << pages.size() << " pages";
}
#endif
