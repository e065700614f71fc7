// The application object as it starts and ends, with the wiring it makes itself: the X event
// wake, the windows' frames and the heartbeat around the main window built from the project's
// skin. The application deletes the MIDI processing singleton as it ends, and a process makes
// that singleton only once: each test runs the application in a child process of its own, as a
// user's application has, so that the tests after it in this program keep theirs.

#include <gtest/gtest.h>
#include <gtest/gtest-spi.h>

// The framework's X11 declarations come with its headers only when asked for first (after the
// test framework, whose names Xlib's macros would take).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "DeviceLinkRig.h"
#include "FramePaintCheck.h"
#include "MainAppWindow.h"
#include "MessagePump.h"
#include "Panels/MixDialog.h"
#include "Panels/SaveExportDialog.h"
#include "Panels/SelectDialog.h"
#include "Panels/TonmiraMixerSlotComponent.h"
#include "ScopedTempFolder.h"
#include "ShellTestRig.h"
#include "TonmiraApplication.h"
#include "TonmiraDialog.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "TonmiraWindowFrames.h"
#include "UI/VantorReadout.h"
#include "WindowFocus.h"
#include "WorkerTestFiles.h"
#include "XClicks.h"

// Under AddressSanitizer the child looks for leaks itself before it ends (below).
#if defined(__SANITIZE_ADDRESS__)
  #define TONMIRA_CHILD_LEAK_CHECK 1
#elif defined(__has_feature)
  #if __has_feature(address_sanitizer)
    #define TONMIRA_CHILD_LEAK_CHECK 1
  #endif
#endif
#ifdef TONMIRA_CHILD_LEAK_CHECK
  #include <sanitizer/lsan_interface.h>
#endif

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// The application started as the framework starts it, and shut down as the framework does.
struct RunningApplication : StandaloneMark
{
    RunningApplication() { app.initialise({}); }
    ~RunningApplication() { app.shutdown(); }
    TonmiraApplication app;
};

// What the X server shows in a rectangle of the screen, read through a connection of the test's
// own: the pixels the user sees, not the window's own image.
std::vector<unsigned long> onScreen(juce::Rectangle<int> area)
{
    std::vector<unsigned long> pixels;
    ::Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return pixels;
    if (XImage* image = XGetImage(display, DefaultRootWindow(display), area.getX(), area.getY(),
                                  (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
    {
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return pixels;
}

// In one frame of the window, before the framework's paint: a Return arrives from the X server
// and is read from the connection into Xlib's queue by a check that makes no request, as the
// framework's check for finished paints does when a paint is on its way. Nothing more comes from
// the server after it. Once the frame's own end has run, the test looks at the readout.
struct ReturnReadInAFrame : juce::ComponentPeer::VBlankListener
{
    struct Look
    {
        bool done = false, takenAtFrameEnd = false;
    };

    ReturnReadInAFrame(juce::ComponentPeer& p, VantorReadout& r) : peer(p), readout(&r) { peer.addVBlankListener(this); }
    ~ReturnReadInAFrame() override { peer.removeVBlankListener(this); }

    void onVBlank() override
    {
        if (done)
            return;
        done = true;
        const auto handle = (::Window)(juce::pointer_sized_uint) peer.getNativeHandle();
        if (!sendKeyFromAnotherClient(handle, XK_Return) || !readIntoQueueAsAPaintCheck(peer, readIntoQueue))
            return;
        // The frame's end is posted by the frames' own listener, which the window calls after
        // this one (the last listener added is called first): the look comes a message later.
        juce::MessageManager::callAsync([look = look, field = readout] {
            juce::MessageManager::callAsync([look, field] {
                look->takenAtFrameEnd = field != nullptr && !field->isBeingEdited();
                look->done = true;
            });
        });
    }

    juce::ComponentPeer& peer;
    juce::Component::SafePointer<VantorReadout> readout;
    bool done = false, readIntoQueue = false;
    std::shared_ptr<Look> look = std::make_shared<Look>(); // shared with the messages posted
};

// The child's side: runs the scene with its checks recorded, writes the failed ones to the error
// output and ends at once, without tearing anything down; under AddressSanitizer it first looks
// for what the scene leaked, as a process's exit would.
[[noreturn]] void runSceneAndEnd(const std::function<void()>& scene)
{
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        scene();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i)
        if (const auto& r = results.GetTestPartResult(i); r.failed())
        {
            failed = true;
            std::fprintf(stderr, "%s:%d: %s\n", r.file_name() != nullptr ? r.file_name() : "?", r.line_number(),
                         r.message());
        }
#ifdef TONMIRA_CHILD_LEAK_CHECK
    if (__lsan_do_recoverable_leak_check() != 0)
        failed = true; // the report is on the error output
#endif
    std::fflush(stderr);
    std::_Exit(failed ? 1 : 0);
}

// Runs the scene in a child process (the test program started again for this test alone); the
// child's failed checks are part of the test's failure.
void inAProcessOfItsOwn(const std::function<void()>& scene)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runSceneAndEnd(scene), ::testing::ExitedWithCode(0), "");
}

// The scene of the test below, in the child process: the application started, two IRs loaded, a
// level typed and the Return read in a frame.
void frameCheckScene()
{
    ShellTestRig shell;
    ScopedTempFolder files;
    // Two IRs of different spectra (a plain impulse, a dull one), so that a level shapes the mix.
    const auto impulse = files.child("impulse.wav"), dull = files.child("dull.wav");
    std::vector<float> click(2400, 0.0f), decay(2400);
    click[0] = 0.8f;
    for (size_t i = 0; i < decay.size(); ++i)
        decay[i] = 0.8f * std::pow(0.9f, (float) i);
    ASSERT_TRUE(WorkerTestFiles::writeWav(impulse, { click }));
    ASSERT_TRUE(WorkerTestFiles::writeWav(dull, { decay }));
    shell.choosers.addAnswer(juce::Array<juce::File> { impulse, dull });

    RunningApplication running;
    auto* window = running.app.getMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(settleWindowFocus(*window));
    auto& central = *window->getCentralComponent();
    auto& engine = *central.getTonmiraProcessing();
    central.getSelectDialog()->hotKeyChooseIRs(0);

    auto* peer = window->getPeer();
    ASSERT_NE(peer, nullptr);
    auto* frames = TonmiraWindowFrames::findFrameTimer(*peer);
    ASSERT_NE(frames, nullptr);
    ASSERT_NE(window->getCachedComponentImage(), nullptr) << "the window's frames are not the application's";
    // Nothing left to paint, nothing left to mix.
    const auto quiet = [&] { return !frames->isTimerRunning() && engine.isIdle(); };
    auto* plot = central.getSaveExportDialog()->getPlot();
    ASSERT_NE(plot, nullptr);
    const auto plotArea = plot->getScreenBounds();
    ASSERT_TRUE(pumpMessagesUntil([&] { return engine.getPassesEnded() > 0 && quiet(); }, 10000));

    // The level of the first slot typed into its readout: the editor open with the text in it.
    auto* readout = central.getMixDialog()->getStrip(0)->getLevelSlider()->GetReadout();
    ASSERT_NE(readout, nullptr);
    PeerDriver(*readout).click(readout->getLocalBounds().getCentre());
    runPendingMessages(); // as the user's typing comes after what the click set off
    ASSERT_TRUE(readout->isBeingEdited());
    PeerDriver keys(*readout->getEditor());
    for (const auto c : juce::String("-30"))
        keys.key(juce::KeyPress((int) c, {}, c));
    ASSERT_TRUE(pumpMessagesUntil(quiet, 10000));
    const auto plotBefore = onScreen(plotArea);

    // The window's frames start from X traffic of another program; the Return comes in the first.
    ReturnReadInAFrame reader(*peer, *readout);
    ASSERT_TRUE(nudgeFromAnotherClient((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle()));
    ASSERT_TRUE(pumpMessagesUntil([&] { return reader.look->done; }, 5000));
    ASSERT_TRUE(reader.readIntoQueue) << "the Return did not reach the queue inside the frame";
    EXPECT_TRUE(reader.look->takenAtFrameEnd) << "the Return waited in the queue past the frame's end";
    // The strip takes the level and shows it in its own words; the plot shows the new mix.
    EXPECT_TRUE(pumpMessagesUntil([&] { return readout->getValue() == "-30.00 dB"; }, 5000)) << readout->getValue();
    EXPECT_DOUBLE_EQ(central.getSession()->getLevel(0), -30.0);
    EXPECT_TRUE(pumpMessagesUntil([&] { return onScreen(plotArea) != plotBefore; }, 5000)) << "the plot stayed";
}
} // namespace

// A level typed into a readout and ended with Return, where the Return is read from the X
// connection by a frame's check for finished paints and nothing more comes from the server: the
// application's own frame-end hook hands it to the readout at the end of that frame, and the plot
// then shows the new mix.
TEST(TonmiraApplicationTest, AReturnAFramesPaintCheckReadReachesThePlot)
{
    inAProcessOfItsOwn(frameCheckScene);
}
