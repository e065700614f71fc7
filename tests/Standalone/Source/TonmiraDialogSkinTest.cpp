#include "AboutDialog.h"
#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "MessagePump.h"
#include "IRFileParser.h"
#include "MainAppWindow.h"
#include "ShellTestRig.h"
#include "SkinTestSupport.h"
#include "TonmiraDialog.h"
#include "TonmiraProcessing.h"
#include "TonmiraSession.h"
#include "TonmiraXEventWake.h"
#include "UI/SkinManager.h"
#include "UI/ZELLabelComponent.h"
#include "UI/ZELPaintedButton.h"
#include "XClicks.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace
{
// The main window as the user sees it at start, with a driver for its mouse.
struct WindowRig
{
    WindowRig() : window(std::make_unique<MainAppWindow>()), central(*window->getCentralComponent()), mouse(central)
    {
        runPendingMessages();
    }

    ZELPaintedButton& painted(const char* name)
    {
        auto* b = dynamic_cast<ZELPaintedButton*>(central.getMainSkinWidget(name));
        EXPECT_NE(b, nullptr) << name;
        return *b;
    }
    bool on(const char* name) { return painted(name).GetToggleState() == ZELPaintedButton::eToggleOn; }
    void click(const char* name)
    {
        auto* c = central.getMainSkinWidget(name);
        ASSERT_NE(c, nullptr) << name;
        mouse.click(c->getBounds().getCentre());
        runPendingMessages();
    }

    ShellTestRig rig;
    std::unique_ptr<MainAppWindow> window;
    TonmiraDialog& central;
    PeerDriver mouse;
};

juce::Colour pixel(const juce::Image& image, int x, int y) { return image.getPixelAt(x, y); }

// Sends a key from the X server to the modal box's window once the keyboard focus is in it, as
// the user's key would come; only the first time.
class KeyToTheFocusedBox final : private juce::FocusChangeListener
{
public:
    explicit KeyToTheFocusedBox(unsigned long keySymbol) : key(keySymbol)
    {
        juce::Desktop::getInstance().addFocusChangeListener(this);
    }
    ~KeyToTheFocusedBox() override { juce::Desktop::getInstance().removeFocusChangeListener(this); }

    bool sent = false;
    juce::String boxTitle;

private:
    void globalFocusChanged(juce::Component* focused) override
    {
        auto* box = juce::Component::getCurrentlyModalComponent();
        if (sent || focused == nullptr || box == nullptr || box->getPeer() == nullptr
            || !(focused == box || box->isParentOf(focused)))
            return;
        boxTitle = box->getName();
        sent = sendKeyFromAnotherClient((unsigned long) (juce::pointer_sized_int) box->getPeer()->getNativeHandle(), key);
    }

    const unsigned long key;
};
} // namespace

TEST(TonmiraDialogSkinTest, MainSkinWidgetsStandAtTheirPlacesAndLookAsDesigned)
{
    WindowRig r;
    struct Case
    {
        const char* name;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        { "TonmiraAbout", { 906, 2, 112, 20 } },          { "mixerButton", { 8, 32, 84, 24 } },
        { "browserButton", { 96, 32, 84, 24 } },          { "liveModeButton", { 818, 32, 96, 24 } },
        { "liveModeBypassButton", { 918, 32, 76, 24 } },  { "liveModeHelp", { 998, 34, 20, 20 } },
        { "SelectorFrameTop", { 8, 72, 268, 28 } },       { "XAll", { 192, 76, 72, 20 } },
        { "MixerFrameTop", { 288, 72, 336, 28 } },        { "mixModeLabel", { 416, 76, 44, 20 } },
        { "parallelButton", { 464, 76, 60, 20 } },        { "seriesButton", { 528, 76, 60, 20 } },
        { "mixModeHelp", { 592, 76, 20, 20 } },           { "SelectorFrameBottom", { 8, 612, 268, 28 } },
        { "QuelvarIcon", { 20, 618, 16, 16 } },           { "QuelvarLabel", { 40, 616, 200, 20 } },
        { "MixerFrameBottom", { 288, 612, 336, 28 } },
    };
    for (const auto& c : cases)
    {
        auto* widget = r.central.getMainSkinWidget(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->getBounds(), c.bounds) << c.name;
        EXPECT_TRUE(widget->isVisible()) << c.name;
    }
    // The viewport sits at its place, 512 high; the panels it will hold are not part of this build.
    ASSERT_NE(r.central.getSelectMixViewport(), nullptr);
    EXPECT_EQ(r.central.getSelectMixViewport()->getName(), "Select & Mix Viewport");
    EXPECT_EQ(r.central.getSelectMixViewport()->getPosition(), juce::Point<int>(8, 100));
    EXPECT_EQ(r.central.getSelectMixViewport()->getHeight(), 512);
    EXPECT_EQ(r.central.getSelectMixViewport()->getScrollBarThickness(), 8);

    // Probes of the painted window: the colours of look.md at named points.
    const auto image = paintComponent(r.central);
    saveSnapshot(r.central, "MainWindow");
    struct Probe
    {
        const char* what;
        int x, y;
        juce::uint32 argb;
    };
    const Probe probes[] = {
        { "top band", 500, 20, 0xff1f2328 },
        { "band edge", 500, 64, 0xff2a2f36 },
        { "window body", 632, 300, 0xff101215 },
        { "export panel header", 850, 80, 0xff1f2328 },
        { "mixer button, lit", 20, 44, 0xff24405c },
        { "mixer button border", 8, 44, 0xff4aa8ff },
        { "browser button, off", 99, 37, 0xff272c32 },
        { "parallel, lit", 470, 86, 0xff24405c },
        { "series, off", 534, 86, 0xff272c32 },
        { "Live Mode, off", 824, 44, 0xff272c32 },
        { "slot column header", 150, 80, 0xff1f2328 },
        { "mixer column header", 380, 80, 0xff1f2328 },
        { "version badge", 1005, 7, 0xff4aa8ff },
    };
    for (const auto& p : probes)
        EXPECT_EQ(pixel(image, p.x, p.y).getARGB(), p.argb)
            << p.what << " at " << p.x << "," << p.y << " is " << pixel(image, p.x, p.y).toDisplayString(true);
    // The bypass button is dimmed while disabled: neither its fill nor the body shows plain.
    const auto bypass = pixel(image, 924, 44);
    EXPECT_NE(bypass.getARGB(), 0xff272c32u);
    EXPECT_LT(bypass.getBrightness(), juce::Colour(0xff272c32).getBrightness());
}

TEST(TonmiraDialogSkinTest, StartsInTheMixerViewWithParallelMixingAndLiveModeOff)
{
    WindowRig r;
    struct Case
    {
        const char* name;
        bool enabled, lit;
    };
    const Case cases[] = {
        { "mixerButton", false, true },     { "browserButton", true, false }, { "parallelButton", false, true },
        { "seriesButton", true, false },    { "liveModeButton", true, false }, { "liveModeBypassButton", false, false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(r.painted(c.name).isEnabled(), c.enabled) << c.name;
        EXPECT_EQ(r.on(c.name), c.lit) << c.name;
    }
    EXPECT_FALSE(r.central.getBtnSeriesState());
    EXPECT_FALSE(r.central.isCommProgressBarVisible());
    EXPECT_EQ(dynamic_cast<juce::Label*>(r.central.getMainSkinWidget("mixModeLabel"))->getText(), "Mode");
    EXPECT_EQ(dynamic_cast<juce::Label*>(r.central.getMainSkinWidget("QuelvarLabel"))->getText(),
              "indicates Quelvar" + juce::String::charToString(209));

}

TEST(TonmiraDialogSkinTest, LiveModeNeedsAnOpenAudioDeviceAndLeavesTheBypassOff)
{
    WindowRig r;
    auto* engine = r.central.getTonmiraProcessing();
    ASSERT_TRUE(r.window->isAudioDeviceOpen());

    r.click("liveModeButton");
    EXPECT_TRUE(r.on("liveModeButton"));
    EXPECT_TRUE(engine->getLiveModeEnabled());
    EXPECT_TRUE(r.painted("liveModeBypassButton").isEnabled());
    EXPECT_FLOAT_EQ(r.window->getLiveProcessor().getParameter(CabinetAudioProcessor::eParamVolumeLevel), 0.9f);

    r.click("liveModeBypassButton");
    EXPECT_TRUE(r.on("liveModeBypassButton"));
    EXPECT_TRUE(engine->getBypassLiveMode());

    // Switched off and on again, the bypass is off on the screen and in the engine.
    r.click("liveModeButton");
    EXPECT_FALSE(engine->getLiveModeEnabled());
    EXPECT_FALSE(r.painted("liveModeBypassButton").isEnabled());
    r.central.enableLiveMode(true);
    EXPECT_TRUE(engine->getLiveModeEnabled());
    EXPECT_FALSE(r.on("liveModeBypassButton"));
    EXPECT_FALSE(engine->getBypassLiveMode());
    r.central.enableLiveMode(false);
    EXPECT_TRUE(r.rig.alerts.taken().empty());

    // Without an audio device Live Mode says so and stays off.
    r.rig.audioDevices.setPresent(false);
    ASSERT_FALSE(r.window->isAudioDeviceOpen());
    r.click("liveModeButton");
    EXPECT_FALSE(r.on("liveModeButton"));
    EXPECT_FALSE(engine->getLiveModeEnabled());
    EXPECT_FALSE(r.painted("liveModeBypassButton").isEnabled());
    const auto shown = r.rig.alerts.taken();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Warning);
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].message, "Live Mode needs an open audio device. Choose one under Settings | Audio Settings.");
}

TEST(TonmiraDialogSkinTest, SeriesAndParallelSetTheSessionAndShowTheChoice)
{
    WindowRig r;
    auto& session = *r.central.getSession();
    // The engine's worker stays stopped: it would take the request before the check below.
    r.central.getTonmiraProcessing()->stopThread(-1);
    r.central.getTonmiraProcessing()->updatePendingMixChangeFlag(false);

    r.click("seriesButton");
    EXPECT_TRUE(session.isSerialMix());
    EXPECT_TRUE(r.central.getBtnSeriesState());
    EXPECT_TRUE(r.on("seriesButton"));
    EXPECT_FALSE(r.painted("seriesButton").isEnabled());
    EXPECT_FALSE(r.on("parallelButton"));
    EXPECT_TRUE(r.painted("parallelButton").isEnabled());
    EXPECT_TRUE(r.central.getTonmiraProcessing()->isMixPending());
    EXPECT_EQ(r.central.getSessionTitle(), "New Session*");

    r.click("seriesButton"); // disabled: nothing
    EXPECT_TRUE(session.isSerialMix());
    r.click("parallelButton");
    EXPECT_FALSE(session.isSerialMix());
    EXPECT_FALSE(r.central.getBtnSeriesState());
    EXPECT_TRUE(r.on("parallelButton"));

    // A session read back shows its own mode.
    session.setSerialMix(true);
    r.central.refreshUIFromSession();
    EXPECT_TRUE(r.on("seriesButton"));
}

TEST(TonmiraDialogSkinTest, HelpButtonsExplain)
{
    WindowRig r;
    r.click("liveModeHelp");
    r.click("mixModeHelp");
    const auto shown = r.rig.alerts.taken();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].icon, ZELAlerts::Icon::Info);
    EXPECT_EQ(shown[0].title, "");
    EXPECT_EQ(shown[0].message,
              "LIVE MODE allows you to monitor your mix in real time using your connected Vantor or any other audio "
              "interface.\n\nYou must first make port selections for both \"Output\" and \"Input\" under Settings | "
              "Audio Settings.\n\nPress the BYPASS button to route the input directly to the output, bypassing "
              "Tonmira.");
    EXPECT_EQ(shown[1].icon, ZELAlerts::Icon::Info);
    EXPECT_TRUE(shown[1].message.startsWith("Like a mixer, Tonmira normally blends"));
    EXPECT_TRUE(shown[1].message.endsWith("set the IR MIXER mode to \"Series\" and send or save the combined IR."));
}

TEST(AboutDialogTest, VersionTextForEachKindOfBuild)
{
    struct Case
    {
        int build;
        const char* text;
    };
    const Case cases[] = {
        { 0, "Version 3.3.2" },         { 5, "Version 3.3.2 beta 5" }, { 1000, "Version 3.3.2 beta 1000" },
        { 1002, "Version 3.3.2 RC 2" }, { -3, "Version 3.3.2 alpha 3" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(AboutDialog::createVersionString(c.build), c.text) << c.build;
}

TEST(AboutDialogTest, BuiltFromTheSkinWithTheVersionAndALinkToTheReadme)
{
    SkinManager skin;
    ASSERT_TRUE(loadBuiltSkin(skin));
    AboutDialog about(&skin, false);
    EXPECT_EQ(about.getWidth(), 360);
    EXPECT_EQ(about.getHeight(), 184);
    ASSERT_NE(about.getVersionLabel(), nullptr);
    EXPECT_EQ(about.getVersionLabel()->getText(), "Version 3.3.2");
    ASSERT_NE(about.getOkButton(), nullptr);
    ASSERT_NE(about.getLinkLabel(), nullptr);
    EXPECT_EQ(about.getLinkTarget().getFileName(), "README.md");

    std::vector<juce::File> opened;
    about.openLink = [&](const juce::File& f) { opened.push_back(f); };
    juce::Component host; // a window for the mouse to reach the box through
    host.setSize(about.getWidth(), about.getHeight());
    host.addAndMakeVisible(about);
    host.addToDesktop(0);
    host.setVisible(true);
    PeerDriver mouse(about);
    mouse.click({ 10, 170 }); // elsewhere: nothing
    EXPECT_TRUE(opened.empty());
    mouse.click(about.getLinkLabel()->getBounds().getCentre());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], about.getLinkTarget());
    saveSnapshot(about, "AboutBox");
    host.removeFromDesktop();

    // As the box opens it: in the web browser, and a box names the README when none could.
    for (const bool browserOpens : { true, false })
    {
        RecordingAlerts alerts;
        ScriptedWebBrowser browser(browserOpens);
        AboutDialog box(&skin, false);
        box.openLink(box.getLinkTarget());
        runPendingMessages();
        ASSERT_EQ(browser.asked.size(), 1u);
        EXPECT_EQ(browser.asked[0], box.getLinkTarget());
        const auto shown = alerts.taken();
        ASSERT_EQ(shown.size(), browserOpens ? 0u : 1u);
        if (!browserOpens)
        {
            EXPECT_EQ(shown[0].message, "No web browser could open the README:\n\n" + box.getLinkTarget().getFullPathName());
        }
    }
}

TEST(AboutDialogTest, WithoutItsSkinSectionTheBoxIsPlainButReadable)
{
    SkinManager none; // nothing loaded
    AboutDialog about(&none, false);
    EXPECT_GE(about.getWidth(), AboutDialog::kMinimumWidth);
    EXPECT_GE(about.getHeight(), AboutDialog::kMinimumHeight);
    ASSERT_NE(about.getPlainOkButton(), nullptr);
    EXPECT_EQ(about.getPlainOkButton()->getButtonText(), "OK");
    ASSERT_NE(about.getPlainVersionLabel(), nullptr);
    EXPECT_TRUE(about.getPlainVersionLabel()->getText().contains("Version 3.3.2"));

    AboutDialog noSkin(nullptr, false);
    EXPECT_GE(noSkin.getWidth(), AboutDialog::kMinimumWidth);
}

// The box as the user has it, run modally by its constructor, and a key that comes to its window
// from the X server: Return presses OK, the default button, as a click does; Escape closes the
// box without it. The same for the box built from the skin and for the plain one.
TEST(AboutDialogTest, ReturnPressesOkAndEscapeCloses)
{
    SkinManager skin;
    ASSERT_TRUE(loadBuiltSkin(skin));
    SkinManager none; // nothing loaded: the plain box
    // As in the application: no X event waits unseen in the display's queue.
    TonmiraXEventWake wake;
    const struct
    {
        const char* what;
        SkinManager* skin;
        unsigned long key;
        int result;
    } cases[] = {
        { "from the skin, Return", &skin, XK_Return, AboutDialog::kOkResult },
        { "from the skin, Escape", &skin, XK_Escape, 0 },
        { "plain, Return", &none, XK_Return, AboutDialog::kOkResult },
        { "plain, Escape", &none, XK_Escape, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The key comes once the box's window has the keyboard focus, in the box's own loop. A key
        // that closes nothing leaves the box open: the test program's guard then ends it (result 0)
        // and fails the test.
        KeyToTheFocusedBox sender(c.key);
        ++testDispatchCount;
        AboutDialog about(c.skin);
        ++testDispatchCount;
        ASSERT_TRUE(sender.sent);
        EXPECT_EQ(sender.boxTitle, "About Tonmira");
        EXPECT_EQ(about.getModalResult(), c.result);
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }
}
