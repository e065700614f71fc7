#include "GuiSnapshot.h"
#include "MainAppWindow.h"

#include <gtest/gtest.h>

TEST(MainAppWindowTest, OpensWithItsTitleAndContentSize)
{
    MainAppWindow window;
    EXPECT_EQ(window.getName(), "Orvane Audio Systems - Tonmira 3");
    ASSERT_NE(window.getContentComponent(), nullptr);
    EXPECT_EQ(window.getContentComponent()->getWidth(), 1026);
    EXPECT_EQ(window.getContentComponent()->getHeight(), 648);
    EXPECT_TRUE(window.isVisible());

    const auto image = paintComponent(*window.getContentComponent());
    EXPECT_EQ(image.getWidth(), 1026);
    EXPECT_EQ(image.getHeight(), 648);
    saveSnapshotIfFailed(*window.getContentComponent(), "MainAppWindow");
}
