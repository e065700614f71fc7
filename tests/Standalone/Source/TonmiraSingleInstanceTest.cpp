#include "MessagePump.h"
#include "ScopedTempFolder.h"
#include "TonmiraSingleInstance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
struct Counted
{
    int announcements = 0;
    std::function<void()> callback() { return [this] { ++announcements; }; }
};

// Writes raw bytes into the first copy's pipe, as a foreign process of the same user could.
void writeRaw(const TonmiraSingleInstance& first, const void* data, size_t size)
{
    const int fd = ::open((first.getPipePath() + "_in").toRawUTF8(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, data, size), (ssize_t) size);
    ::close(fd);
}

// A well-framed message that is not the announcement.
class ForeignSender : public juce::InterprocessConnection
{
public:
    ForeignSender() : juce::InterprocessConnection(false, 0x546d3303) {}
    ~ForeignSender() override { disconnect(-1, Notify::no); }
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived(const juce::MemoryBlock&) override {}
};

// A settings folder of the test's own, and the announcements its first copy heard.
struct TonmiraSingleInstanceTest : ::testing::Test
{
    ScopedTempFolder tmp;
    const juce::File folder = tmp.child("settings");
    Counted heard;
};
} // namespace

TEST_F(TonmiraSingleInstanceTest, ASecondCopyTellsTheFirstAndTheFirstHearsItOnTheMessageThread)
{
    TonmiraSingleInstance first(folder, heard.callback());
    ASSERT_EQ(first.claim(), TonmiraSingleInstance::Claim::First);
    EXPECT_TRUE(first.isListening());

    // The folder is closed to other users.
    struct stat info {};
    ASSERT_EQ(::stat(folder.getFullPathName().toRawUTF8(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    for (int k = 1; k <= 2; ++k)
    {
        TonmiraSingleInstance second(folder, [] { FAIL() << "the second copy hears nothing"; });
        EXPECT_EQ(second.claim(), TonmiraSingleInstance::Claim::Announced);
        EXPECT_FALSE(second.isListening());
        ASSERT_TRUE(pumpMessagesUntil([&] { return heard.announcements == k; })) << k;
    }

    // Another folder (another user's settings) is another instance.
    TonmiraSingleInstance elsewhere(tmp.child("other"), {});
    EXPECT_EQ(elsewhere.claim(), TonmiraSingleInstance::Claim::First);
}

TEST_F(TonmiraSingleInstanceTest, TheLockGoesWithTheFirstCopy)
{
    {
        TonmiraSingleInstance first(folder, {});
        ASSERT_EQ(first.claim(), TonmiraSingleInstance::Claim::First);
    }
    // The pipe's files of the first copy may stay behind; the next copy is first all the same.
    TonmiraSingleInstance next(folder, heard.callback());
    EXPECT_EQ(next.claim(), TonmiraSingleInstance::Claim::First);
    TonmiraSingleInstance third(folder, {});
    EXPECT_EQ(third.claim(), TonmiraSingleInstance::Claim::Announced);
    EXPECT_TRUE(pumpMessagesUntil([&] { return heard.announcements == 1; }));
}

TEST_F(TonmiraSingleInstanceTest, ForeignMessagesAreIgnoredAndTheListenerRecovers)
{
    TonmiraSingleInstance first(folder, heard.callback());
    ASSERT_EQ(first.claim(), TonmiraSingleInstance::Claim::First);

    {
        ForeignSender foreign;
        ASSERT_TRUE(foreign.connectToPipe(first.getPipePath(), 1000));
        ASSERT_TRUE(foreign.sendMessage(juce::MemoryBlock("open the pod bay doors", 22)));
    }
    // Bytes that are no frame at all end the framework's reader; the pipe is opened afresh.
    const char garbage[] = "GARBAGE-GARBAGE-";
    writeRaw(first, garbage, sizeof(garbage));
    ASSERT_TRUE(pumpMessagesUntil([&] { return !first.isListening(); }));
    ASSERT_TRUE(pumpMessagesUntil([&] { return first.isListening(); }));
    EXPECT_EQ(heard.announcements, 0);

    TonmiraSingleInstance second(folder, {});
    EXPECT_EQ(second.claim(), TonmiraSingleInstance::Claim::Announced);
    EXPECT_TRUE(pumpMessagesUntil([&] { return heard.announcements == 1; }));
    EXPECT_EQ(heard.announcements, 1);
}

TEST_F(TonmiraSingleInstanceTest, WithoutAUsableFolderTheCopyRunsUnguarded)
{
    ASSERT_TRUE(folder.create()); // a file where the folder belongs
    TonmiraSingleInstance instance(folder, {});
    EXPECT_EQ(instance.claim(), TonmiraSingleInstance::Claim::Unguarded);
    EXPECT_FALSE(instance.isListening());
}
