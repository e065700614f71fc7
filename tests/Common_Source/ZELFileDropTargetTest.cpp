#include "UI/ZELFileDropTarget.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

namespace
{
class DropProbe : public juce::Component, public ZELFileDropTarget
{
public:
    bool isInterestedInFileDrag(const juce::StringArray&) override { return true; }
    void fileDragEnter(const juce::StringArray&, int, int) override { ++enters; }
    void fileDragExit(const juce::StringArray&) override { ++exits; }
    void filesDropped(const juce::StringArray& files, int, int) override { dropped = files; }

    int enters = 0, exits = 0;
    juce::StringArray dropped;
};

juce::ComponentPeer::DragInfo filesAt(juce::StringArray files, juce::Point<int> at)
{
    juce::ComponentPeer::DragInfo info;
    info.files = std::move(files);
    info.position = at;
    return info;
}
} // namespace

// As the X11 peer passes it on: a drag over the target whose program ends without a leave
// message, then a drag that enters (its files not read yet) and leaves. The leave carries no
// files; the target is told it as a text drag, then takes the next drop as before.
TEST(ZELFileDropTargetTest, ALeaveBeforeTheFilesArriveAfterADragThatNeverLeftIsHarmless)
{
    DropProbe target;
    target.setBounds(50, 50, 200, 100);
    target.addToDesktop(0);
    target.setVisible(true);
    auto* peer = target.getPeer();
    ASSERT_NE(peer, nullptr);

    EXPECT_TRUE(peer->handleDragMove(filesAt({ "/tmp/a.wav" }, { 20, 20 })));
    EXPECT_EQ(target.enters, 1);

    juce::ComponentPeer::DragInfo noFiles;
    noFiles.position = { 30, 30 };
    EXPECT_FALSE(peer->handleDragExit(noFiles));

    EXPECT_TRUE(peer->handleDragDrop(filesAt({ "/tmp/b.wav" }, { 25, 25 })));
    EXPECT_TRUE(pumpMessagesUntil([&] { return !target.dropped.isEmpty(); }));
    EXPECT_EQ(target.dropped, juce::StringArray({ "/tmp/b.wav" }));
}
