// The framework's X11 declarations (the display it owns, its Xlib entry points) come with its
// headers only when asked for, before anything else includes them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "TonmiraXEventWake.h"

#if JUCE_LINUX || JUCE_BSD

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <atomic>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace
{
using AfterFunction = int (*)(::Display*);
using SetAfterFunction = AfterFunction (*)(::Display*, AfterFunction);

std::atomic<int> g_queuedFd { -1 };
AfterFunction g_previousAfter = nullptr;

// Xlib calls this after each request, on the thread that made it. It reads only the queue's
// length, which needs no lock, and tells the message loop when events wait there.
int afterRequest(::Display* display)
{
    if (g_previousAfter != nullptr)
        g_previousAfter(display);
    if (QLength(display) > 0)
    {
        const int fd = g_queuedFd.load();
        const uint64_t one = 1;
        if (fd >= 0 && ::write(fd, &one, sizeof(one)) < 0)
        {
            // The counter is full: the loop has been told already.
        }
    }
    return 0;
}

// Xlib's own entry point, from the copy of the library the framework loaded.
SetAfterFunction setAfterFunction()
{
    static const auto function = []() -> SetAfterFunction {
        void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library != nullptr ? reinterpret_cast<SetAfterFunction>(::dlsym(library, "XSetAfterFunction")) : nullptr;
    }();
    return function;
}

::Display* frameworkDisplay()
{
    auto* system = juce::XWindowSystem::getInstance();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

TonmiraXEventWake::TonmiraXEventWake()
{
    auto* display = frameworkDisplay();
    if (display == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    displayFd = x->xConnectionNumber(display);
    trafficFd = ::fcntl(displayFd, F_DUPFD_CLOEXEC, 0);
    queuedFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (trafficFd >= 0)
        juce::LinuxEventLoop::registerFdCallback(trafficFd, [this](int) { trafficArrived(); });
    if (queuedFd >= 0)
    {
        juce::LinuxEventLoop::registerFdCallback(queuedFd, [this](int fd) {
            uint64_t count = 0;
            if (::read(fd, &count, sizeof(count)) < 0)
            {
                // Nothing counted since the last read.
            }
            // Events that a reply brought in are traffic as much as those the socket announced.
            takeWaitingEvents();
        });
        g_queuedFd.store(queuedFd);
        if (auto set = setAfterFunction())
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            g_previousAfter = set(display, afterRequest);
        }
    }
}

TonmiraXEventWake::~TonmiraXEventWake()
{
    if (queuedFd >= 0)
    {
        if (auto* display = frameworkDisplay(); display != nullptr && setAfterFunction() != nullptr)
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            setAfterFunction()(display, g_previousAfter);
        }
        g_previousAfter = nullptr;
        g_queuedFd.store(-1);
        juce::LinuxEventLoop::unregisterFdCallback(queuedFd);
        ::close(queuedFd);
    }
    if (trafficFd >= 0)
    {
        juce::LinuxEventLoop::unregisterFdCallback(trafficFd);
        ::close(trafficFd);
    }
}

bool TonmiraXEventWake::wakeIfEventsWait()
{
    auto* display = frameworkDisplay();
    if (display == nullptr || displayFd < 0)
        return false;
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        // Only what already sits in the queue: this reads nothing from the socket itself.
        if (juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAlready) == 0)
            return false;
    }
    // The framework's handler of the X connection takes the whole queue.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(displayFd);
    return true;
}

void TonmiraXEventWake::takeWaitingEvents()
{
    if (wakeIfEventsWait() && onTraffic != nullptr)
        onTraffic();
}

void TonmiraXEventWake::trafficArrived()
{
    // The framework's handler of the connection takes the data in the same turn of the loop;
    // should it not have (it runs after this one), it is run here, so the socket never stays
    // readable for a turn that would find nothing to do.
    if (auto* display = frameworkDisplay())
    {
        bool waiting = false;
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            waiting = juce::X11Symbols::getInstance()->xEventsQueued(display, QueuedAfterReading) > 0;
        }
        if (waiting)
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(displayFd);
    }
    if (onTraffic != nullptr)
        onTraffic();
}

#else

TonmiraXEventWake::TonmiraXEventWake() {}
TonmiraXEventWake::~TonmiraXEventWake() {}
bool TonmiraXEventWake::wakeIfEventsWait() { return false; }
void TonmiraXEventWake::takeWaitingEvents() {}
void TonmiraXEventWake::trafficArrived() {}

#endif
