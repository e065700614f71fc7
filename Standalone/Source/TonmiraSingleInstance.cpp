#include "TonmiraSingleInstance.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
// The socket's address names the folder through a descriptor of it, so a settings folder of any
// length fits the few bytes an address may hold.
struct FolderAddress
{
    explicit FolderAddress(const juce::File& folder)
        : dirFd(::open(folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    {
        if (dirFd < 0)
            return;
        address.sun_family = AF_UNIX;
        const auto path = "/proc/self/fd/" + juce::String(dirFd) + "/.instance-socket";
        std::strncpy(address.sun_path, path.toRawUTF8(), sizeof(address.sun_path) - 1);
    }
    ~FolderAddress()
    {
        if (dirFd >= 0)
            ::close(dirFd);
    }
    bool valid() const { return dirFd >= 0; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
    socklen_t size() const { return sizeof(address); }

    int dirFd;
    sockaddr_un address {};

    JUCE_DECLARE_NON_COPYABLE(FolderAddress)
};

// Only the user who runs this copy may tell it anything.
bool callerIsThisUser(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == ::geteuid();
}
} // namespace

#if JUCE_LINUX || JUCE_BSD

// The first copy's socket, heard on the message thread: the listening socket and each caller's
// connection are files the message loop waits on.
class TonmiraSingleInstance::Listener
{
public:
    Listener(const juce::File& folderIn, std::function<void()> onAnnouncementIn)
        : folder(folderIn), onAnnouncement(std::move(onAnnouncementIn))
    {
    }

    ~Listener()
    {
        while (!callers.empty())
            dropOldestCaller();
        if (socketFd >= 0)
        {
            juce::LinuxEventLoop::unregisterFdCallback(socketFd);
            ::close(socketFd);
            ::unlink(folder.getChildFile(".instance-socket").getFullPathName().toRawUTF8());
        }
    }

    bool start()
    {
        FolderAddress address(folder);
        if (!address.valid())
            return false;
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        // A socket file left by a copy that ended without removing it: this copy holds the
        // lock, so nobody listens on it.
        ::unlink(address.address.sun_path);
        if (::bind(fd, address.get(), address.size()) != 0 || ::listen(fd, SOMAXCONN) != 0)
        {
            ::close(fd);
            return false;
        }
        socketFd = fd;
        juce::LinuxEventLoop::registerFdCallback(socketFd, [this](int) { acceptCallers(); });
        return true;
    }

    bool isListening() const { return socketFd >= 0; }

private:
    struct Caller
    {
        int fd;
        juce::MemoryBlock received;
    };

    void acceptCallers()
    {
        for (;;)
        {
            const int fd = ::accept4(socketFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0)
                return;
            if (!callerIsThisUser(fd))
            {
                ::close(fd);
                continue;
            }
            if ((int) callers.size() >= kMaxOpenCallers)
                dropOldestCaller();
            callers.push_back({ fd, {} });
            juce::LinuxEventLoop::registerFdCallback(fd, [this](int readable) { readCaller(readable); });
        }
    }

    void readCaller(int fd)
    {
        auto caller = std::find_if(callers.begin(), callers.end(), [fd](const Caller& c) { return c.fd == fd; });
        if (caller == callers.end())
            return;
        // The announcement and one byte more tell it from anything longer.
        const auto limit = std::strlen(kAnnouncement) + 1;
        char buffer[256];
        for (;;)
        {
            const auto room = juce::jmin(sizeof(buffer), limit - caller->received.getSize());
            const auto n = ::read(fd, buffer, room);
            if (n > 0)
            {
                caller->received.append(buffer, (size_t) n);
                if (caller->received.getSize() < limit)
                    continue;
            }
            else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return; // more to come
            else if (n < 0 && errno == EINTR)
                continue;
            break; // the caller has said all (or too much, or failed)
        }
        const bool announced = caller->received.getSize() == std::strlen(kAnnouncement)
                               && caller->received.matches(kAnnouncement, std::strlen(kAnnouncement));
        close(caller);
        if (announced && onAnnouncement)
            onAnnouncement();
    }

    void close(std::deque<Caller>::iterator caller)
    {
        juce::LinuxEventLoop::unregisterFdCallback(caller->fd);
        ::close(caller->fd);
        callers.erase(caller);
    }

    void dropOldestCaller() { close(callers.begin()); }

    juce::File folder;
    std::function<void()> onAnnouncement;
    int socketFd = -1;
    std::deque<Caller> callers;
};

#else

class TonmiraSingleInstance::Listener
{
public:
    Listener(const juce::File&, std::function<void()>) {}
    bool start() { return false; }
    bool isListening() const { return false; }
};

#endif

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

    // The folder holds the socket: nobody but its owner may reach it.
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
    listener = std::make_unique<Listener>(folder, onAnotherInstance);
    listener->start();
    return Claim::First;
}

bool TonmiraSingleInstance::isListening() const { return listener != nullptr && listener->isListening(); }

bool TonmiraSingleInstance::sendToListener(const juce::File& folder, const void* data, size_t size)
{
    FolderAddress address(folder);
    if (!address.valid())
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool sent = ::connect(fd, address.get(), address.size()) == 0;
    for (size_t done = 0; sent && done < size;)
    {
        const auto n = ::send(fd, static_cast<const char*>(data) + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        sent = n > 0;
        done += sent ? (size_t) n : 0;
    }
    ::close(fd);
    return sent;
}

bool TonmiraSingleInstance::announce(int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax(0, timeoutMs);
    do
    {
        if (sendToListener(folder, kAnnouncement, std::strlen(kAnnouncement)))
            return true;
        juce::Thread::sleep(20);
    } while (juce::Time::getMillisecondCounter() < deadline);
    return false;
}
