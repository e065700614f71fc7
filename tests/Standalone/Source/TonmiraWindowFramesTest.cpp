#include <gtest/gtest.h>

// The framework's X11 declarations come with its headers only when asked for first (after the
// test framework, whose names Xlib's macros would take).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "FramePaintCheck.h"
#include "GuiHarness.h"
#include "MessagePump.h"
#include "RepaintCounter.h"
#include "TonmiraWindowFrames.h"
#include "TonmiraXEventWake.h"
#include "XClicks.h"

#include <functional>
#include <memory>
#include <utility>

namespace
{
// A window with one square in it, painted in the colour the test gives, counting its paints.
struct Square : juce::Component
{
    void paint(juce::Graphics& g) override
    {
        ++paints;
        g.fillAll(colour);
        if (afterPaint)
            std::exchange(afterPaint, nullptr)();
    }
    juce::Colour colour { juce::Colours::red };
    int paints = 0;
    // Runs once, at the end of the next paint.
    std::function<void()> afterPaint;
};

struct TestWindow : juce::Component
{
    TestWindow()
    {
        setOpaque(true);
        square.setBounds(20, 20, 40, 40);
        addAndMakeVisible(square);
        setBounds(100, 100, 160, 120);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::white); }
    void show()
    {
        addToDesktop(0);
        setVisible(true);
    }
    void mouseDown(const juce::MouseEvent&) override { ++presses; }
    void mouseUp(const juce::MouseEvent&) override { ++releases; }
    Square square;
    int presses = 0, releases = 0;
};

// What the X server shows at a point of the screen, read through a connection of the test's own.
juce::Colour onScreen(int x, int y)
{
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    juce::Colour c;
    if (image != nullptr)
    {
        const auto p = XGetPixel(image, 0, 0);
        c = juce::Colour((juce::uint8)((p >> 16) & 0xFF), (juce::uint8)((p >> 8) & 0xFF), (juce::uint8)(p & 0xFF));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return c;
}

// Covers a part of the screen with a window of another client for as long as it lives, as
// another program's window does.
struct Cover
{
    Cover(int x, int y, int w, int h)
    {
        display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return;
        XSetWindowAttributes attributes {};
        attributes.override_redirect = True;
        attributes.background_pixel = 0x0000FF; // blue
        window = XCreateWindow(display, DefaultRootWindow(display), x, y, (unsigned) w, (unsigned) h, 0,
                               CopyFromParent, InputOutput, nullptr, CWOverrideRedirect | CWBackPixel,
                               &attributes);
        XMapRaised(display, window);
        XSync(display, False);
    }
    ~Cover()
    {
        if (display == nullptr)
            return;
        XDestroyWindow(display, window);
        XSync(display, False);
        XCloseDisplay(display);
    }
    ::Display* display = nullptr;
    ::Window window = 0;
};

// The application's wiring: X traffic starts the frames, and a frame's end takes the events the
// frame read from the connection.
struct Frames
{
    Frames()
    {
        wake.setTrafficListener([this] { frames.wake(); });
        frames.setFrameEndListener([this] { wake.takeWaitingEvents(); });
    }
    TonmiraXEventWake wake;
    TonmiraWindowFrames frames;
};
} // namespace

TEST(TonmiraWindowFramesTest, EachWindowHasAFrameTimerOfTheDisplaysRate)
{
    TestWindow window;
    window.show();
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    auto* timer = TonmiraWindowFrames::findFrameTimer(*peer);
    ASSERT_NE(timer, nullptr) << "the framework's frame timer is not where it was";
    EXPECT_TRUE(timer->isTimerRunning());
    // 100 Hz where the display gives no rate (as Xvfb), else the display's rate.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect(peer->getBounds());
    ASSERT_NE(display, nullptr);
    const int hz = juce::roundToInt(display->verticalFrequencyHz.value_or(0.0));
    EXPECT_EQ(timer->getTimerInterval(), 1000 / (hz != 0 ? hz : 100));
}

// Every change of the window's content reaches the screen, after which its frames stop again:
// the screen is read back from the X server, not from the window's own image.
TEST(TonmiraWindowFramesTest, AWindowSleepsOnceEveryChangeIsOnScreen)
{
    Frames f;
    TestWindow window;
    window.show();
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    f.frames.wake();
    ASSERT_TRUE(f.frames.isManaged(*peer));
    auto* timer = TonmiraWindowFrames::findFrameTimer(*peer);
    ASSERT_NE(timer, nullptr);
    const auto squareCentre = window.getScreenBounds().getTopLeft() + juce::Point<int>(40, 40);
    ASSERT_TRUE(pumpMessagesUntil([&] { return f.frames.isQuiet(*peer); }));
    EXPECT_FALSE(timer->isTimerRunning());
    EXPECT_EQ(onScreen(squareCentre.x, squareCentre.y), juce::Colours::red);

    struct Change
    {
        const char* what;
        juce::Colour colour;
        std::function<void(TestWindow&)> make;
    };
    const Change changes[] = {
        { "the square repainted", juce::Colours::green, [](TestWindow& w) { w.square.repaint(); } },
        { "the whole window repainted", juce::Colours::yellow, [](TestWindow& w) { w.repaint(); } },
        { "the square hidden and shown", juce::Colours::magenta,
          [](TestWindow& w) {
              w.square.setVisible(false);
              w.square.setVisible(true);
          } },
        { "the square moved away and back", juce::Colours::cyan,
          [](TestWindow& w) {
              w.square.setTopLeftPosition(90, 60);
              w.square.setTopLeftPosition(20, 20);
          } },
    };
    for (const auto& c : changes)
    {
        SCOPED_TRACE(c.what);
        const int paintsBefore = window.square.paints;
        window.square.colour = c.colour;
        c.make(window);
        EXPECT_FALSE(f.frames.isQuiet(*peer)) << "the frames start at once";
        EXPECT_TRUE(timer->isTimerRunning());
        ASSERT_TRUE(pumpMessagesUntil([&] { return f.frames.isQuiet(*peer); }));
        EXPECT_GT(window.square.paints, paintsBefore);
        EXPECT_EQ(onScreen(squareCentre.x, squareCentre.y), c.colour);
        EXPECT_FALSE(timer->isTimerRunning());
    }
}

// What a frame paints goes to the X server as the frame ends, not with whatever the program
// sends next (at the latest the next frame's check for finished paints): a change shows a frame
// sooner. With the window's frames stopped right after that paint, the change must still reach
// the screen.
TEST(TonmiraWindowFramesTest, AFramesPaintReachesTheScreenWithoutAnotherFrame)
{
    Frames f;
    TestWindow window;
    window.show();
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    f.frames.wake();
    auto* timer = TonmiraWindowFrames::findFrameTimer(*peer);
    ASSERT_NE(timer, nullptr);
    const auto squareCentre = window.getScreenBounds().getTopLeft() + juce::Point<int>(40, 40);
    ASSERT_TRUE(pumpMessagesUntil([&] { return f.frames.isQuiet(*peer); }));
    ASSERT_EQ(onScreen(squareCentre.x, squareCentre.y), juce::Colours::red);
    const int interval = timer->getTimerInterval();

    for (const auto colour : { juce::Colours::green, juce::Colours::blue, juce::Colours::yellow })
    {
        const int paintsBefore = window.square.paints;
        window.square.colour = colour;
        window.square.repaint();
        ASSERT_TRUE(pumpMessagesUntil([&] { return window.square.paints > paintsBefore; }));
        timer->stopTimer();
        EXPECT_TRUE(pumpMessagesUntil([&] { return onScreen(squareCentre.x, squareCentre.y) == colour; }))
            << "the frame's pixels stayed in the program";
        // The frames run on as they did.
        timer->startTimer(interval);
        ASSERT_TRUE(pumpMessagesUntil([&] { return f.frames.isQuiet(*peer); }));
    }
}

// A change asked while the frames still run after another (a typed value's readout painted, then
// the plot it changes) is painted at once, not at the frames' next tick: here that tick is put a
// minute away as the first change paints.
TEST(TonmiraWindowFramesTest, ARepaintAskedWhileTheFramesRunDoesNotWaitForTheNextTick)
{
    Frames f;
    TestWindow window;
    window.show();
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    f.frames.wake();
    auto* timer = TonmiraWindowFrames::findFrameTimer(*peer);
    ASSERT_NE(timer, nullptr);
    const auto squareCentre = window.getScreenBounds().getTopLeft() + juce::Point<int>(40, 40);
    ASSERT_TRUE(pumpMessagesUntil([&] { return f.frames.isQuiet(*peer); }));

    bool tickPutOff = false;
    window.square.colour = juce::Colours::green;
    window.square.afterPaint = [&] {
        timer->startTimer(60000);
        tickPutOff = true;
    };
    window.square.repaint();
    ASSERT_TRUE(pumpMessagesUntil([&] { return tickPutOff; }));
    ASSERT_FALSE(f.frames.isQuiet(*peer));

    window.square.colour = juce::Colours::blue;
    window.square.repaint();
    EXPECT_TRUE(pumpMessagesUntil([&] { return onScreen(squareCentre.x, squareCentre.y) == juce::Colours::blue; }))
        << "the repaint waited for the frames' next tick";
    // The frames go on at their pace and stop once all is on screen.
    EXPECT_TRUE(pumpMessagesUntil([&] { return f.frames.isQuiet(*peer); }));
}

// Another program's window that went away uncovers a part of a sleeping window, which the X
// server only tells: the uncovered part is painted again.
TEST(TonmiraWindowFramesTest, WhatAnotherWindowUncoversIsPaintedAgain)
{
    Frames f;
    TestWindow window;
    window.show();
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    f.frames.wake();
    const auto squareCentre = window.getScreenBounds().getTopLeft() + juce::Point<int>(40, 40);
    ASSERT_TRUE(pumpMessagesUntil([&] { return f.frames.isQuiet(*peer); }));
    const int paintsBefore = window.square.paints;
    {
        Cover cover(squareCentre.x - 30, squareCentre.y - 30, 60, 60);
        EXPECT_EQ(onScreen(squareCentre.x, squareCentre.y), juce::Colour(0xFF0000FFu));
    }
    ASSERT_TRUE(pumpMessagesUntil([&] { return window.square.paints > paintsBefore && f.frames.isQuiet(*peer); }));
    EXPECT_EQ(onScreen(squareCentre.x, squareCentre.y), juce::Colours::red);
}

TEST(TonmiraWindowFramesTest, AWindowWithACachedImageOfItsOwnIsLeftToTheFramework)
{
    Frames f;
    TestWindow window;
    auto* counter = new RepaintCounter(window);
    window.show();
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    f.frames.wake();
    EXPECT_FALSE(f.frames.isManaged(*peer));
    EXPECT_EQ(window.getCachedComponentImage(), counter);
    window.square.repaint();
    runPendingMessages();
    EXPECT_FALSE(f.frames.isQuiet(*peer));
    EXPECT_TRUE(TonmiraWindowFrames::findFrameTimer(*peer)->isTimerRunning());
}

// Windows that come and go, and the frames' own end: every window then paints as the framework
// painted it before.
TEST(TonmiraWindowFramesTest, WindowsComeAndGoAndTheFramesGiveBackWhatTheyTook)
{
    auto f = std::make_unique<Frames>();
    auto first = std::make_unique<TestWindow>();
    first->show();
    TestWindow second;
    second.setTopLeftPosition(300, 100);
    second.show();
    f->frames.wake();
    ASSERT_TRUE(pumpMessagesUntil(
        [&] { return f->frames.isQuiet(*first->getPeer()) && f->frames.isQuiet(*second.getPeer()); }));

    // A window taken off the desktop and put back is a new window to the framework.
    second.removeFromDesktop();
    second.show();
    auto* again = second.getPeer();
    ASSERT_NE(again, nullptr);
    second.square.repaint();
    EXPECT_TRUE(f->frames.isManaged(*again));
    ASSERT_TRUE(pumpMessagesUntil([&] { return f->frames.isQuiet(*again); }));
    first.reset(); // a window that goes while its frames sleep

    auto* timer = TonmiraWindowFrames::findFrameTimer(*again);
    ASSERT_FALSE(timer->isTimerRunning());
    f.reset();
    EXPECT_TRUE(timer->isTimerRunning());
    EXPECT_EQ(second.getCachedComponentImage(), nullptr);
    second.square.colour = juce::Colours::green;
    second.square.repaint();
    const auto centre = second.getScreenBounds().getTopLeft() + juce::Point<int>(40, 40);
    EXPECT_TRUE(pumpMessagesUntil([&] { return onScreen(centre.x, centre.y) == juce::Colours::green; }));
}

namespace
{
// In one frame, after the frames' own listener and before the framework's paint: a click on the
// window arrives from another client and is read from the connection into Xlib's queue by a
// check that makes no request, as the framework's check for finished paints does when a paint
// is on its way.
struct ClickReadInAFrame : juce::ComponentPeer::VBlankListener
{
    explicit ClickReadInAFrame(juce::ComponentPeer& p) : peer(p) { peer.addVBlankListener(this); }
    ~ClickReadInAFrame() override { peer.removeVBlankListener(this); }

    void onVBlank() override
    {
        if (done)
            return;
        done = true;
        const auto handle = (::Window)(juce::pointer_sized_uint) peer.getNativeHandle();
        // Once the click is on the connection, a check for an event that never comes reads it.
        if (sendClickFromAnotherClient(handle, 5, 5)) // beside the square
            readIntoQueueAsAPaintCheck(peer, readIntoQueue);
    }

    juce::ComponentPeer& peer;
    bool done = false, readIntoQueue = false;
};
} // namespace

// Nothing more comes from the server after the click, and the frame paints nothing that would
// make Xlib tell of the queue: the frame's end hands the click to the window all the same.
TEST(TonmiraWindowFramesTest, AnEventAFramesPaintCheckReadIsHandledAtTheFramesEnd)
{
    Frames f;
    TestWindow window;
    window.show();
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    f.frames.wake();
    ASSERT_TRUE(pumpMessagesUntil([&] { return f.frames.isQuiet(*peer); }));

    ClickReadInAFrame reader(*peer);
    f.frames.wake();
    ASSERT_TRUE(pumpMessagesUntil([&] { return reader.done; }));
    ASSERT_TRUE(reader.readIntoQueue) << "the click did not reach the queue inside the frame";
    EXPECT_TRUE(pumpMessagesUntil([&] { return window.releases == 1; }));
    EXPECT_EQ(window.presses, 1);
}
