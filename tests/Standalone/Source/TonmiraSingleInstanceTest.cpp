#include "MessagePump.h"
#include "ScopedTempFolder.h"
#include "TonmiraSingleInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
struct Counted
{
    int announcements = 0;
    std::function<void()> callback() { return [this] { ++announcements; }; }
};

// A caller that connects to the first copy's socket and keeps the connection open.
struct OpenCaller
{
    explicit OpenCaller(const juce::File& folder)
    {
        const auto path = folder.getChildFile(".instance-socket").getFullPathName();
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.toRawUTF8(), sizeof(address.sun_path) - 1);
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        connected = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    ~OpenCaller()
    {
        if (fd >= 0)
            ::close(fd);
    }
    void send(const juce::String& text) const { ::send(fd, text.toRawUTF8(), text.getNumBytesAsUTF8(), MSG_NOSIGNAL); }

    int fd = -1;
    bool connected = false;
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
    // The socket file of the first copy is gone with it; the next copy is first.
    EXPECT_FALSE(folder.getChildFile(".instance-socket").exists());
    TonmiraSingleInstance next(folder, heard.callback());
    EXPECT_EQ(next.claim(), TonmiraSingleInstance::Claim::First);
    TonmiraSingleInstance third(folder, {});
    EXPECT_EQ(third.claim(), TonmiraSingleInstance::Claim::Announced);
    EXPECT_TRUE(pumpMessagesUntil([&] { return heard.announcements == 1; }));
}

TEST_F(TonmiraSingleInstanceTest, AnythingButTheAnnouncementIsIgnoredAndTheListenerKeepsListening)
{
    TonmiraSingleInstance first(folder, heard.callback());
    ASSERT_EQ(first.claim(), TonmiraSingleInstance::Claim::First);
    const juce::String announcement = TonmiraSingleInstance::kAnnouncement;
    const juce::String foreign[] = {
        "open the pod bay doors",
        announcement + "!",
        announcement.dropLastCharacters(1),
        juce::String::repeatedString("GARBAGE-", 4000),
        "",
    };
    for (const auto& text : foreign)
        ASSERT_TRUE(TonmiraSingleInstance::sendToListener(folder, text.toRawUTF8(), text.getNumBytesAsUTF8()));
    // Callers that say nothing and stay connected, more than it keeps open, and one that sends
    // the announcement without ending: none is heard as a second copy, none stops the next.
    std::vector<std::unique_ptr<OpenCaller>> silent;
    for (int i = 0; i < TonmiraSingleInstance::kMaxOpenCallers + 3; ++i)
    {
        silent.push_back(std::make_unique<OpenCaller>(folder));
        ASSERT_TRUE(silent.back()->connected);
    }
    silent.front()->send(announcement);

    TonmiraSingleInstance second(folder, {});
    EXPECT_EQ(second.claim(), TonmiraSingleInstance::Claim::Announced);
    EXPECT_TRUE(pumpMessagesUntil([&] { return heard.announcements == 1; }));
    silent.clear();
    TonmiraSingleInstance third(folder, {});
    EXPECT_EQ(third.claim(), TonmiraSingleInstance::Claim::Announced);
    EXPECT_TRUE(pumpMessagesUntil([&] { return heard.announcements == 2; }));
    EXPECT_EQ(heard.announcements, 2);
    EXPECT_TRUE(first.isListening());
}

TEST_F(TonmiraSingleInstanceTest, ASocketLeftByACopyThatDiedDoesNotStopTheNext)
{
    // A copy killed before it could remove its socket leaves the file behind, no one listening.
    ASSERT_TRUE(folder.createDirectory());
    const auto stale = folder.getChildFile(".instance-socket");
    {
        OpenCaller none(folder); // nobody listens yet: refused
        EXPECT_FALSE(none.connected);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, stale.getFullPathName().toRawUTF8(), sizeof(address.sun_path) - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(stale.exists());

    TonmiraSingleInstance first(folder, heard.callback());
    ASSERT_EQ(first.claim(), TonmiraSingleInstance::Claim::First);
    EXPECT_TRUE(first.isListening());
    TonmiraSingleInstance second(folder, {});
    EXPECT_EQ(second.claim(), TonmiraSingleInstance::Claim::Announced);
    EXPECT_TRUE(pumpMessagesUntil([&] { return heard.announcements == 1; }));
}

TEST_F(TonmiraSingleInstanceTest, WithoutAUsableFolderTheCopyRunsUnguarded)
{
    ASSERT_TRUE(folder.create()); // a file where the folder belongs
    TonmiraSingleInstance instance(folder, {});
    EXPECT_EQ(instance.claim(), TonmiraSingleInstance::Claim::Unguarded);
    EXPECT_FALSE(instance.isListening());
}
