/*
 * Carries SIGINT and SIGTERM from signal context to the message thread through a pipe: onSignal
 * writes the signal number as one byte, the event loop watches the read end, and drain calls the
 * callback there.
 */
#include "TonmiraQuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// Atomic so the handler always reads a whole descriptor; -1 before setup and after teardown, so a
// late signal writes nothing.
std::atomic<int> g_writeFd { -1 };

const int kSignals[] = { SIGINT, SIGTERM };

void onSignal(int signalNumber)
{
    // write may change errno under the interrupted code.
    const int saved = errno;
    const int fd = g_writeFd.load();
    if (fd >= 0)
    {
        const auto byte = (unsigned char) signalNumber;
        [[maybe_unused]] const auto written = ::write(fd, &byte, 1);
    }
    errno = saved;
}
} // namespace

TonmiraQuitSignals::TonmiraQuitSignals(std::function<void(int)> callback) : onQuitRequest(std::move(callback))
{
    int fds[2];
    // Non-blocking, so a full pipe fails the handler's write rather than hanging it; on failure
    // readFd stays -1 and no handler is installed.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readFd = fds[0];
    g_writeFd.store(fds[1]);

    juce::LinuxEventLoop::registerFdCallback(readFd, [this](int) { drain(); });

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &action, nullptr);
}

TonmiraQuitSignals::~TonmiraQuitSignals()
{
    if (readFd < 0)
        return;
    // Handlers go back to default before the write end closes.
    for (int s : kSignals)
        ::signal(s, SIG_DFL);
    juce::LinuxEventLoop::unregisterFdCallback(readFd);
    ::close(g_writeFd.exchange(-1));
    ::close(readFd);
}

void TonmiraQuitSignals::wakeMessageLoop()
{
    onSignal(0);
}

void TonmiraQuitSignals::drain()
{
    // Signals that came together make one request; the zero byte of a wake is none.
    unsigned char buffer[64];
    int last = 0;
    ssize_t n;
    while ((n = ::read(readFd, buffer, sizeof(buffer))) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (buffer[i] != 0)
                last = buffer[i];
    // Bytes 2 then 15 give one call, with 15.
    if (last != 0 && onQuitRequest)
        onQuitRequest(last);
}
