// The column of rows beside the tools drawers, as both panels use it: rows below an opening drawer
// move down by one drawer and back up, from where a move still running would end, at once with the
// animation off; the places kept for the return from the browser view.

#include "Panels/DrawerRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct Column
{
    explicit Column(int animationLengthMs) : rows(animationLengthMs)
    {
        for (int i = 0; i < DrawerRows::kRowCount; ++i)
        {
            auto& c = components[(size_t) i];
            c.setBounds(10, 64 * i, 300, 64);
            rows.setRow(i, &c, c.getPosition());
        }
    }

    std::vector<int> tops() const
    {
        std::vector<int> t;
        for (auto& c : components)
            t.push_back(c.getY());
        return t;
    }

    void finishMoves() { rows.getAnimator().cancelAllAnimations(true); }

    std::array<juce::Component, DrawerRows::kRowCount> components;
    DrawerRows rows; // after the rows it moves, as in the panels
};

// Rows 0..7 at 64 * i, those below `below` lowered by `by`.
std::vector<int> tops(int below = -1, int by = 64)
{
    std::vector<int> t;
    for (int i = 0; i < DrawerRows::kRowCount; ++i)
        t.push_back(64 * i + (below >= 0 && i > below ? by : 0));
    return t;
}
} // namespace

TEST(DrawerRowsTest, ADrawerMovesOnlyTheRowsBelowItDownAndBackUp)
{
    for (int length : { 0, 150 })
    {
        SCOPED_TRACE(length);
        Column c(length);
        c.rows.moveRowsBelow(2, true);
        if (length > 0)
        {
            EXPECT_EQ(c.tops(), tops()) << "the rows move over the animation's length";
            EXPECT_TRUE(c.rows.getAnimator().isAnimating(&c.components[3]));
            EXPECT_FALSE(c.rows.getAnimator().isAnimating(&c.components[2]));
            c.finishMoves();
        }
        EXPECT_EQ(c.tops(), tops(2));
        EXPECT_EQ(c.components[5].getX(), 10) << "only the height moves";

        c.rows.moveRowsBelow(2, false);
        c.finishMoves();
        EXPECT_EQ(c.tops(), tops());

        // The last row's drawer moves nothing.
        c.rows.moveRowsBelow(7, true);
        c.finishMoves();
        EXPECT_EQ(c.tops(), tops());
    }
}

TEST(DrawerRowsTest, ASecondMoveCountsFromWhereTheFirstWillEnd)
{
    Column c(150);
    c.rows.moveRowsBelow(0, true);
    c.rows.moveRowsBelow(0, true);
    c.finishMoves();
    EXPECT_EQ(c.tops(), tops(0, 128));

    // A move with the animation turned off on the way cancels the one running and lands at once.
    c.rows.moveRowsBelow(0, false);
    c.rows.setAnimationLength(0);
    c.rows.moveToDefaultPositions();
    EXPECT_FALSE(c.rows.getAnimator().isAnimating(&c.components[4]));
    EXPECT_EQ(c.tops(), tops());
}

TEST(DrawerRowsTest, KeptPlacesFollowTheDrawersAndBringTheRowsBack)
{
    Column c(0);
    c.rows.moveRowsBelow(1, true);
    c.rows.keepCurrentPositions();
    c.rows.moveToDefaultPositions();
    EXPECT_EQ(c.tops(), tops());
    for (int i = 0; i < DrawerRows::kRowCount; ++i)
        EXPECT_EQ(c.rows.getKeptPosition(i).y, tops(1)[(size_t) i]) << i;

    // A drawer opened while the rows are away only changes the places kept.
    c.rows.shiftKeptPositionsBelow(4, true);
    EXPECT_EQ(c.tops(), tops());
    c.rows.moveToKeptPositions();
    auto expected = tops(1);
    for (int i = 5; i < DrawerRows::kRowCount; ++i)
        expected[(size_t) i] += 64;
    EXPECT_EQ(c.tops(), expected);

    c.rows.resetKeptPositions();
    c.rows.moveToKeptPositions();
    EXPECT_EQ(c.tops(), tops());
}

TEST(DrawerRowsTest, MissingRowsAndRowsThatWentAreLeftAlone)
{
    DrawerRows rows(0);
    juce::Component only;
    only.setBounds(0, 192, 10, 10);
    rows.setRow(3, &only, { 0, 192 });
    rows.setRow(-1, &only, { 0, 0 });
    rows.setRow(DrawerRows::kRowCount, &only, { 0, 0 });
    rows.moveRowsBelow(0, true);
    EXPECT_EQ(only.getY(), 256);
    rows.moveToDefaultPositions();
    EXPECT_EQ(only.getY(), 192);
    {
        auto gone = std::make_unique<juce::Component>();
        rows.setRow(5, gone.get(), { 0, 320 });
    }
    rows.moveRowsBelow(0, true);
    rows.keepCurrentPositions();
    rows.moveToKeptPositions();
    EXPECT_EQ(only.getY(), 256);
}
