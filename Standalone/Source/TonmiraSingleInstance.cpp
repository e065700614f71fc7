#include "TonmiraSingleInstance.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Marks the frames of this application's instance pipe.
constexpr juce::uint32 kPipeMagic = 0x546d3303;

// How often the first copy checks that its pipe is still read: a frame it cannot make sense
// of ends the framework's reader, and the pipe is then opened afresh.
constexpr int kListenerCheckMs = 500;

class Sender final : public juce::InterprocessConnection
{
public:
    Sender() : juce::InterprocessConnection(false, kPipeMagic) {}
    ~Sender() override { disconnect(-1, Notify::no); }
    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived(const juce::MemoryBlock&) override {}
};
} // namespace

class TonmiraSingleInstance::Listener final : public juce::InterprocessConnection, private juce::Timer
{
public:
    Listener(const juce::String& pathIn, std::function<void()> onAnnouncementIn)
        : juce::InterprocessConnection(true, kPipeMagic), path(pathIn), onAnnouncement(std::move(onAnnouncementIn))
    {
    }
    ~Listener() override
    {
        stopTimer();
        disconnect(-1, Notify::no);
    }

    bool start()
    {
        startTimer(kListenerCheckMs);
        return open();
    }

    void connectionMade() override {}
    void connectionLost() override {}

    void messageReceived(const juce::MemoryBlock& message) override
    {
        if (message.toString() == kAnnouncement && onAnnouncement)
            onAnnouncement();
    }

private:
    bool open() { return createPipe(path, -1, false); }

    void timerCallback() override
    {
        if (isConnected())
            return;
        disconnect(-1, Notify::no);
        open();
    }

    juce::String path;
    std::function<void()> onAnnouncement;
};

TonmiraSingleInstance::TonmiraSingleInstance(const juce::File& folderIn, std::function<void()> callback)
    : folder(folderIn), onAnotherInstance(std::move(callback))
{
}

TonmiraSingleInstance::~TonmiraSingleInstance()
{
    listener.reset();
    if (lockFd >= 0)
        ::close(lockFd); // releases the lock
}

TonmiraSingleInstance::Claim TonmiraSingleInstance::claim(int announceTimeoutMs, bool retried)
{
    if (lockFd >= 0)
        return Claim::First;

    // The folder holds the pipe: nobody but its owner may reach it.
    if (!folder.createDirectory() || ::chmod(folder.getFullPathName().toRawUTF8(), S_IRWXU) != 0)
        return Claim::Unguarded;

    const int fd = ::open(getLockFile().getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return Claim::Unguarded;

    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK)
            return Claim::Unguarded;
        // The copy that holds the lock may not be listening yet; if it cannot be told, it may
        // have ended meanwhile, and its lock is free.
        if (announce(announceTimeoutMs))
            return Claim::Announced;
        return retried ? Claim::Unguarded : claim(0, true);
    }

    lockFd = fd;
    listener = std::make_unique<Listener>(getPipePath(), onAnotherInstance);
    listener->start();
    return Claim::First;
}

bool TonmiraSingleInstance::isListening() const { return listener != nullptr && listener->isConnected(); }

bool TonmiraSingleInstance::announce(int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMs);
    do
    {
        Sender sender;
        if (sender.connectToPipe(getPipePath(), 200)
            && sender.sendMessage(juce::MemoryBlock(kAnnouncement, std::strlen(kAnnouncement))))
            return true;
        juce::Thread::sleep(20);
    } while (juce::Time::getMillisecondCounter() < deadline);
    return false;
}
