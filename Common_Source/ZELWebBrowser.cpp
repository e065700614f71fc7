#include "ZELWebBrowser.h"

#include <atomic>
#include <cerrno>
#include <juce_events/juce_events.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace
{
// The shell runs the first browser it finds with the document and ends as it does: xdg-open
// first, which knows the desktop's choice and tries the usual browsers itself. 127 when there
// is none.
constexpr const char* kFindBrowser
    = "for browser in xdg-open x-www-browser firefox chromium chromium-browser google-chrome konqueror; do "
      "command -v \"$browser\" >/dev/null 2>&1 && exec \"$browser\" \"$1\"; "
      "done; exit 127";

class SystemWebBrowser final : public ZELWebBrowser
{
public:
    void open(const juce::File& document, std::function<void(bool)> finished) override
    {
        const auto path = document.getFullPathName();
        const char* const argv[] = { "/bin/sh", "-c", kFindBrowser, "sh", path.toRawUTF8(), nullptr };
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // A session of its own: the browser outlives the application and its terminal.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        pid_t shell = 0;
        const bool started
            = posix_spawn(&shell, argv[0], nullptr, &attributes, const_cast<char* const*>(argv), environ) == 0;
        posix_spawnattr_destroy(&attributes);
        if (!started)
        {
            tell(std::move(finished), false);
            return;
        }
        // The shell is waited for, and so reaped, on a thread of its own: it may last as long as
        // the browser it started, and nothing waits for it meanwhile.
        std::thread([shell, finished = std::move(finished)]() mutable {
            int status = 0;
            pid_t ended = -1;
            do
                ended = waitpid(shell, &status, 0);
            while (ended < 0 && errno == EINTR);
            // A shell that cannot be waited for has been reaped by someone else: nothing is
            // known of the browser then, and nothing is said.
            tell(std::move(finished), ended != shell || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        }).detach();
    }

private:
    static void tell(std::function<void(bool)> finished, bool opened)
    {
        if (finished)
            juce::MessageManager::callAsync([finished = std::move(finished), opened] { finished(opened); });
    }
};

SystemWebBrowser g_systemBrowser;
std::atomic<ZELWebBrowser*> g_browser { nullptr };
} // namespace

ZELWebBrowser& ZELWebBrowser_Get()
{
    if (auto* b = g_browser.load(std::memory_order_acquire))
        return *b;
    return g_systemBrowser;
}

void ZELWebBrowser_Set(ZELWebBrowser* browser) { g_browser.store(browser, std::memory_order_release); }
