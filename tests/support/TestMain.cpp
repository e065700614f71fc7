#include "MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>

namespace
{
// Xvfb without a window manager lacks some atoms that JUCE asks for; the application
// ignores such errors through JUCE's own handler, which JUCE installs only for a real
// application object. Do the same here, and set up Xlib for threads as the application does.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// A box the application runs with a message loop of its own waits for a user no test has.
// Its loop still delivers messages, this timer's among them, but the test's code never gets
// control back, so testDispatchCount stands still. Seen for kLimitMs, the test fails with the
// box's name and the box is ended, instead of the test waiting for ctest's time limit.
class BlockingModalLoopGuard final : private juce::Timer
{
public:
    BlockingModalLoopGuard() { startTimer(kTickMs); }
    ~BlockingModalLoopGuard() override { stopTimer(); }

private:
    static constexpr int kTickMs = 1000;
    static constexpr juce::uint32 kLimitMs = 5000;

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounter();
        const auto count = testDispatchCount.load();
        auto* modal = juce::Component::getCurrentlyModalComponent();
        if (modal == nullptr || count != seenCount)
        {
            seenCount = count;
            since = now;
            return;
        }
        if (now - since < kLimitMs)
            return;
        ADD_FAILURE() << "the modal box \"" << modal->getName() << "\" (" << typeid(*modal).name()
                      << ") runs a message loop of its own, which no test can end; it has been ended";
        modal->exitModalState(0);
        since = now;
    }

    juce::uint32 seenCount = 0, since = 0;
};

// The last resort for a wait that cannot end in any other way (a lock never released, a loop
// without a limit): a test that runs for longer than the limit is reported by name and the
// process ends as failed, before ctest's own limit would end it without a word.
class TestTimeLimit final : public ::testing::EmptyTestEventListener
{
public:
    explicit TestTimeLimit(std::chrono::seconds most) : limit(most), watcher([this] { watch(); }) {}
    ~TestTimeLimit() override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        changed.notify_all();
        watcher.join();
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            running = std::string(test.test_suite_name()) + "." + test.name();
            ++started;
        }
        changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            running.clear();
            ++started;
        }
        changed.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!quit)
        {
            const auto seen = started;
            const bool inTest = !running.empty();
            const bool moved = changed.wait_for(lock, limit, [&] { return quit || started != seen; });
            if (!moved && inTest)
            {
                std::fprintf(stderr, "\n%s has run for %lld s without ending: a wait that cannot end. Failed.\n",
                             running.c_str(), (long long) limit.count());
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }

    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable changed;
    std::string running;
    unsigned long started = 0;
    bool quit = false;
    std::thread watcher;
};
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    // Below ctest's limit of 300 s per test, so that the report names the test and the cause.
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestTimeLimit(std::chrono::seconds(240)));
    juce::ScopedJuceInitialiser_GUI juce;
    const BlockingModalLoopGuard guard;
    return RUN_ALL_TESTS();
}
