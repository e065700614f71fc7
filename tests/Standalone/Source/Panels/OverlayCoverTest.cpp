// The overlays of the main window (the EZ setup and the cab list) as the user meets them: the
// window under the scrim is dimmed alike, every control of the Mix Output panel and of the
// window drawn as a disabled control (painted from the skin and probed), and a real click on any
// of them reaches nothing. When the overlay goes, the controls are as the panel's rules left them.

#include "../CommunicatorOperations.h"
#include "../DeviceLinkRig.h"
#include "ControlTestRig.h"
#include "MessagePump.h"
#include "Panels/CabPicker.h"
#include "Panels/SaveExportDialog.h"
#include "Panels/SelectDialog.h"
#include "TonmiraProcessing.h"
#include "UI/Screens/CabListContent.h"
#include "UI/ZELLabelComponent.h"
#include "UI/ZELLedComponent.h"
#include "UI/ZELPaintedButton.h"

namespace
{
// The Mix Output panel's card and the window's band behind the controls.
const juce::Colour kBg1(0xff181b1f);

struct CoverScene
{
    CoverScene()
    {
        setUpPreset(rig.device);
        rig.connect(eCmdConnectVantor);
        DeviceLink_LoadIr(*rig.central, [](int i) { return std::exp(-i / 30.0) * (i % 2 == 0 ? 1.0 : -0.5); });
        // A reference IR, so that its mute and remove buttons are enabled.
        IR_DATA reference;
        reference.path = "/irs/amp.wav";
        reference.name = "amp";
        reference.valid = true;
        reference.sampleCount = 8192;
        reference.fileLength = 8192;
        reference.left[0] = 1.0;
        juce::Array<IR_DATA*> list;
        list.add(&reference);
        rig.central->getSession()->loadIrs(list, 8);
        auto* bus = rig.central->getTonmiraCommandTarget();
        bus->ExecuteCommand(eCmdProcessIrs);
        bus->ExecuteCommand(eCmdRefreshUiFromSession);
        rig.central->getTonmiraProcessing()->requestLiveMix();
        // The panels at rest (on a busy machine the session's refresh may ask for one more mix
        // after the first is made), and a heartbeat tick after it for the send rule.
        EXPECT_TRUE(tickUntil([this] { return atRest(); })) << restState();
        tick();
        bus->setCommandObserver([this](int id) { commands.push_back(id); });
        mouse = std::make_unique<PeerDriver>(*rig.central);
    }

    ~CoverScene()
    {
        rig.central->getTonmiraCommandTarget()->setCommandObserver(nullptr);
        juce::PopupMenu::dismissAllActiveMenus();
        runPendingMessages();
    }

    void tick()
    {
        rig.tick();
        runPendingMessages();
    }
    // What the send rule asks: a verified device that has said all it says on connecting, no
    // transfer, and the mix made, none asked for.
    bool atRest() const
    {
        auto* engine = rig.central->getTonmiraProcessing();
        const auto link = rig.comm->getLinkActivity();
        return rig.central->isDeviceVerified() && !rig.comm->isStateMachineExecuting() && !link.refreshingNames
               && !link.streamRunning && !link.sendingIR && !engine->isMixPending() && engine->isCurrentIRMixValid();
    }
    juce::String restState() const
    {
        auto* engine = rig.central->getTonmiraProcessing();
        const auto link = rig.comm->getLinkActivity();
        return "verified " + juce::String((int) rig.central->isDeviceVerified()) + ", executing "
               + juce::String((int) rig.comm->isStateMachineExecuting()) + ", names "
               + juce::String((int) link.refreshingNames) + ", streaming "
               + juce::String((int) (link.streamRunning || link.sendingIR)) + ", mix pending "
               + juce::String((int) engine->isMixPending()) + ", mix valid "
               + juce::String((int) engine->isCurrentIRMixValid());
    }
    bool tickUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000 && !done(); ++i)
            tick();
        return done();
    }

    SaveExportDialog& panel() { return *rig.central->getSaveExportDialog(); }
    juce::Component& control(const char* name)
    {
        auto* c = panel().getControl(name);
        EXPECT_NE(c, nullptr) << name;
        return c != nullptr ? *c : panel();
    }
    juce::Point<int> centreOf(juce::Component& c)
    {
        return rig.central->getLocalArea(&c, c.getLocalBounds()).getCentre();
    }
    void click(juce::Component& c)
    {
        mouse->click(centreOf(c));
        runPendingMessages();
    }

    CabEasySetupDlg& easySetup() { return *rig.central->getEasyCabSetupDialog(); }
    CabListContent& cabList() { return *rig.central->getCabPicker()->getCabList(); }

    // Everything a click on a control of the window could set off, as text.
    juce::String reactions()
    {
        juce::StringArray out;
        out.add("sent " + juce::String((int) rig.device.received().size()));
        for (const auto& a : rig.alerts().taken())
            out.add("alert " + a.message);
        out.add("asked " + juce::String((int) rig.shell.choosers.asked().size()));
        // The cab list cancelled by a click on its scrim resets the bubble's place; the overlay's
        // own answer, not the control's.
        out.add("commands " + juce::String((int) std::count_if(commands.begin(), commands.end(), [](int id) {
                    return id != eCmdResetButtonForBubbleMsg;
                })));
        if (auto* modal = juce::Component::getCurrentlyModalComponent())
            out.add("modal " + modal->getName());
        auto& name = dynamic_cast<juce::Label&>(control("mixedIrNameLabel"));
        out.add(name.isBeingEdited() ? "editing the name" : "");
        for (const char* toggle : { "freqPlotButton", "timePlotButton" })
            out.add(juce::String(toggle) + " "
                    + juce::String((int) dynamic_cast<ZELPaintedButton&>(control(toggle)).GetToggleState()));
        auto* session = rig.central->getSession();
        juce::String path;
        session->getPath(8, path);
        out.add("reference " + path + (session->getMute(8) ? " muted" : ""));
        out.add(rig.central->getTonmiraProcessing()->getLiveModeEnabled() ? "live" : "");
        return out.joinIntoString("|");
    }

    DeviceLinkRig rig { 3 };
    std::unique_ptr<PeerDriver> mouse;
    std::vector<int> commands;
};

// How strongly a control is drawn: the spread of its pixels' brightest channels, which a
// control drawn at opacity a over its background scales by a.
int spreadOf(const juce::Image& image, juce::Rectangle<int> area)
{
    int lo = 255, hi = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            const int v = juce::jmax(int(c.getRed()), int(c.getGreen()), int(c.getBlue()));
            lo = juce::jmin(lo, v);
            hi = juce::jmax(hi, v);
        }
    return hi - lo;
}

// The window's content painted as the screen shows it, less the overlay: what lies under it.
juce::Image paintUnder(juce::Component& content, const juce::Component* overlay)
{
    juce::Image image(juce::Image::ARGB, content.getWidth(), content.getHeight(), true);
    juce::Graphics g(image);
    content.paint(g);
    for (auto* child : content.getChildren())
    {
        if (child == overlay || !child->isVisible())
            continue;
        const juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(child->getBounds());
        g.setOrigin(child->getPosition());
        g.beginTransparencyLayer(child->getAlpha());
        child->paintEntireComponent(g, false);
        g.endTransparencyLayer();
    }
    return image;
}

juce::Component* childWithId(juce::Component& parent, const juce::String& id)
{
    for (auto* c : parent.getChildren())
        if (c->getComponentID() == id || c->getName() == id)
            return c;
    return nullptr;
}
} // namespace

// overlay x every control of the panel under it (and of the window around it): drawn dimmed as
// a disabled control (0.4 of how strongly it is drawn at rest, or less where its disabled look
// has a dimmer glyph), alike; a real click on it reaches nothing. The segmented pairs are never
// dimmed (their lit member stays bright); the EDITED LED keeps showing the state.
TEST(OverlayCoverTest, UnderAnOverlayEveryControlIsDrawnDimmedAndTakesNoClick)
{
    struct Overlay
    {
        const char* what;
        std::function<void(CoverScene&)> open;
        std::function<bool(CoverScene&)> shown;
    };
    const Overlay overlays[] = {
        { "EZ setup",
          [](CoverScene& s) {
              s.tick();
              s.click(s.control("easyCabButton"));
              ASSERT_TRUE(s.tickUntil([&] { return s.easySetup().isVisible(); }));
          },
          [](CoverScene& s) { return s.easySetup().isVisible(); } },
        { "cab list",
          [](CoverScene& s) {
              s.tick(); // the heartbeat's send rule, as between two clicks of a user
              s.click(s.control("sendToUserCab"));
              ASSERT_TRUE(s.tickUntil([&] { return s.cabList().isVisible(); }));
          },
          [](CoverScene& s) { return s.cabList().isVisible(); } },
    };
    // The Mix Output panel's controls, then the window's, each with the opacity of its disabled
    // look: 0.4, a label's (and the menu bar's) half-strength text, and the segmented pairs never
    // dimmed.
    struct Control
    {
        const char* name;
        float opacity = 0.4f;
    };
    const Control panelControls[] = {
        { "mixedIrNameLabel", 0.5f }, { "freqPlotButton", 1.0f }, { "timePlotButton", 1.0f },
        { "referenceIRQuestion" }, { "loadReferenceIR" },      { "muteReferenceIR" },
        { "removeReferenceIR" },   { "scratchpadDropdown", 0.5f }, { "scratchpadLabel", 0.5f },
        { "easyCabButton" },       { "sendToScratchpad" },     { "scratchpadQuestion" },
        { "sendToUserCab" },       { "sendToUserCabQuestion" }, { "saveAsFile" },
        { "saveAsFileQuestion" },
    };
    const Control windowControls[] = {
        { "menuBar", 0.5f }, { "liveModeButton" },         { "liveModeHelp" },           { "XAll" },
        { "mixModeHelp" },   { "mixerButton", 1.0f },      { "browserButton", 1.0f },
    };

    for (const auto& overlay : overlays)
    {
        SCOPED_TRACE(overlay.what);
        CoverScene s;
        auto* central = s.rig.central;
        // What each control looks like at rest, in the window as the screen shows it.
        const auto atRest = paintUnder(*central, nullptr);
        std::map<juce::String, bool> enabledAtRest;
        for (const auto& c : panelControls)
            enabledAtRest[c.name] = s.control(c.name).isEnabled();
        for (const auto* enabled : { "sendToScratchpad", "sendToUserCab", "saveAsFile", "easyCabButton",
                                     "muteReferenceIR", "removeReferenceIR", "loadReferenceIR" })
            ASSERT_TRUE(enabledAtRest[enabled]) << enabled << " is enabled before the overlay; " << s.restState();
        auto& led = dynamic_cast<ZELLedComponent&>(s.control("editLed"));
        ASSERT_TRUE(led.IsLit());

        overlay.open(s);
        if (::testing::Test::HasFatalFailure())
            return;
        s.rig.alerts().taken();
        saveImageSnapshot(paintComponent(*central), juce::String("overlay-") + juce::String(overlay.what).replace(" ", "-"));
        juce::Component* shownOverlay = s.easySetup().isVisible() ? static_cast<juce::Component*>(&s.easySetup())
                                                                  : &s.cabList();
        // The same window under the overlay, the overlay left out: how each control is drawn.
        const auto covered = paintUnder(*central, shownOverlay);

        const auto check = [&](juce::Component& c, const char* name, float opacity) {
            SCOPED_TRACE(name);
            const auto area = central->getLocalArea(&c, c.getLocalBounds());
            const int before = spreadOf(atRest, area), after = spreadOf(covered, area);
            ASSERT_GT(before, 20) << "drawn at rest";
            // Layered over other controls the spread does not scale exactly: a margin of 0.1.
            if (opacity < 1.0f)
            {
                EXPECT_LE(after, juce::roundToInt((opacity + 0.1f) * (float) before))
                    << "drawn dimmed: " << before << " -> " << after;
                EXPECT_FALSE(c.isEnabled());
            }
            else
                EXPECT_NEAR(after, before, 3) << "a segmented pair is never dimmed";

            // A real click on it reaches nothing.
            const auto reactionsBefore = s.reactions();
            s.click(c);
            EXPECT_EQ(s.reactions(), reactionsBefore);
            // The cab list is cancelled by a click on its scrim: it is opened again.
            if (!overlay.shown(s))
            {
                overlay.open(s);
                s.rig.alerts().taken();
            }
        };
        for (const auto& c : panelControls)
            check(s.control(c.name), c.name, c.opacity);
        for (const auto& c : windowControls)
        {
            auto* widget = childWithId(*central, c.name);
            ASSERT_NE(widget, nullptr) << c.name;
            check(*widget, c.name, c.opacity);
        }
        EXPECT_TRUE(led.IsLit()) << "the EDITED LED still tells the state";

        // The overlay goes: the controls come back as the panel's rules left them.
        if (overlay.shown(s))
        {
            // Its Cancel button.
            auto* cancel = s.easySetup().isVisible() ? s.easySetup().getWidget("btnCancel")
                                                     : childWithId(s.cabList(), "CancelBtn");
            ASSERT_NE(cancel, nullptr);
            s.click(*cancel);
        }
        EXPECT_FALSE(overlay.shown(s));
        s.tick();
        for (const auto& c : panelControls)
            EXPECT_EQ(s.control(c.name).isEnabled(), enabledAtRest[c.name]) << c.name;
        for (const auto& c : windowControls)
            EXPECT_EQ(childWithId(*central, c.name)->isEnabled(), juce::String(c.name) != "mixerButton") << c.name;
    }
}
