// The mixer strips: the level's taper, every step, clamp and typed value of the level and the
// drawer's knobs, mute, solo and single solo, phase, enabling, the remixes each change asks for,
// and clicks through the window as the user makes them.

#include "PanelTestRig.h"

#include "ControlTestRig.h"

#include <cmath>

namespace
{
// Each character goes out as its own key press, with the character serving as both the key code
// and the typed text, so the editor takes it as typed input.
void type(PeerDriver& keys, const juce::String& text)
{
    for (auto c : text)
        keys.key(juce::KeyPress((int) c, {}, c));
}

// Types a value into a readout's editor and accepts it with Return.
void typeInto(VantorReadout& readout, const juce::String& text)
{
    readout.displayEditor(true);
    auto* editor = readout.getEditor();
    ASSERT_NE(editor, nullptr);
    // Selecting everything first makes the typed text replace the value the editor opened with,
    // instead of being added to it.
    editor->selectAll();
    PeerDriver keys(*editor);
    type(keys, text);
    keys.key(juce::KeyPress(juce::KeyPress::returnKey));
    // Work posted by accepting the value is handled here, so callers can check the session, the
    // readout and the remix flag right after.
    runPendingMessages();
}

// Slots 0 to count - 1 loaded with short IRs, the strips refreshed, the engine's thread stopped so
// that the pending-mix flag tells whether a change asked for a remix.
void load(PanelRig& r, int count)
{
    juce::Array<juce::File> files;
    for (int i = 0; i < count; ++i)
        files.add(r.wav("ir" + juce::String(i) + ".wav"));
    r.rig.choosers.addAnswer(files);
    // The chooser returns the queued answer, and loading begins at slot 0, so the files fill slots
    // 0 to count - 1 in order.
    r.select.hotKeyChooseIRs(0);
    runPendingMessages();
    // In JUCE a negative timeout waits for the thread to finish with no limit, so the engine is
    // surely stopped before any check.
    r.engine.stopThread(-1);
    // Commands sent while loading are dropped here, so later checks see only the commands that a
    // test's own changes send.
    r.takeCommands();
}

// The flag is read and then cleared. Each call therefore reports only what happened since the
// previous call, and a call whose result is ignored simply resets it.
bool remixAsked(PanelRig& r)
{
    const bool pending = r.engine.isMixPending();
    r.engine.updatePendingMixChangeFlag(false);
    return pending;
}

// The series or parallel button of the main window clicked, as the user chooses the mixing.
void clickMixMode(PanelRig& r, const char* button)
{
    // ASSERT_NE inside a void helper ends only this helper on failure, and the stream names the
    // missing widget.
    auto* b = r.central.getMainSkinWidget(button);
    ASSERT_NE(b, nullptr) << button;
    PeerDriver(*b).click(b->getLocalBounds().getCentre());
    runPendingMessages();
}
} // namespace

// Each position is checked both as a level in dB and as its readout text with two decimals. For
// example, 0.5 gives -7.958 dB and is shown as "-7.96".
TEST(MixerStripTest, TheLevelTaper)
{
    struct Case
    {
        float position;
        double dB;
        const char* text;
    };
    const Case cases[] = {
        { 0.0f, -68.0, "-68.00" }, { 0.5f, -7.958, "-7.96" }, { 0.99f, 11.58, "11.58" }, { 1.0f, 12.0, "12.00" },
    };
    for (const auto& c : cases)
    {
        // A tolerance of 5e-3 lets the rounded dB values in the table stand in for the exact
        // taper.
        EXPECT_NEAR(TonmiraMixerSlotComponent::positionToLevel(c.position), c.dB, 5e-3) << c.position;
        EXPECT_EQ(TonmiraMixerSlotComponent::levelText(c.position), c.text);
    }
    // Closed forms: 0 dB sits at log10((10^-0.6 + 0.0127) / 0.0127) / 1.9; +12 dB past the end.
    EXPECT_NEAR(TonmiraMixerSlotComponent::levelToPosition(0.0), 0.69348, 1e-5);
    // The taper puts +12 dB just beyond position 1, yet position 1 itself reads 12.00. The end of
    // travel is therefore pinned to the top level, not reached by the curve.
    EXPECT_NEAR(TonmiraMixerSlotComponent::levelToPosition(12.0), 1.00088, 1e-5);
    // The round trip starts at -60 and moves in steps of 7.1, staying at or below 11, so it covers
    // the whole usable range below the pinned end.
    for (double dB = -60.0; dB <= 11.0; dB += 7.1)
        EXPECT_NEAR(TonmiraMixerSlotComponent::positionToLevel(TonmiraMixerSlotComponent::levelToPosition(dB)), dB, 1e-4);
}

TEST(MixerStripTest, LevelStepsClampsAndTypedValues)
{
    PanelRig r;
    load(r, 1);
    auto& strip = r.strip(0);
    auto& slider = *strip.getLevelSlider();
    struct Case
    {
        double from;
        int code;
        const char* typed;
        const char* shown;
        double stored;
    };
    // A plain step is 0.1 dB and a granularity-1 step is 1 dB. Both are clamped: 11.5 plus 1 stops
    // at 12, and a step down at -68 stays at the "OFF" floor. Typed values are clamped the same
    // way, so 20 is stored as 12 and -80 as -68.
    const Case cases[] = {
        { -6.0, eParamStepUp, nullptr, "-5.90 dB", -5.9 },
        { -6.0, eParamStepUpGranularity1, nullptr, "-5.00 dB", -5.0 },
        { -6.0, eParamStepDown, nullptr, "-6.10 dB", -6.1 },
        { -6.0, eParamStepDownGranularity1, nullptr, "-7.00 dB", -7.0 },
        { 11.5, eParamStepUpGranularity1, nullptr, "12.00 dB", 12.0 },
        { -68.0, eParamStepDown, nullptr, "OFF", -68.0 },
        { -20.0, eParamSetToDefault, nullptr, "0.00 dB", 0.0 },
        { 0.0, eParamTypedValue, "20", "12.00 dB", 12.0 },
        { 0.0, eParamTypedValue, "-80", "OFF", -68.0 },
        { 0.0, eParamTypedValue, "3", "3.00 dB", 3.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.from) + " code " + juce::String(c.code));
        // The level is set straight in the session and pushed to the strip. The flag is then
        // cleared, so that only the strip's own change can set it.
        r.session.setLevel(0, c.from);
        r.central.refreshUIFromSession();
        remixAsked(r);
        if (c.typed != nullptr)
            typeInto(*slider.GetReadout(), c.typed);
        else
            slider.broadcastChangeCode((PARAM_CHANGE_CODE) c.code, true);
        EXPECT_EQ(slider.GetReadout()->getValue(), c.shown);
        EXPECT_DOUBLE_EQ(r.session.getLevel(0), c.stored);
        EXPECT_TRUE(remixAsked(r));
        // Every kind of change, typed or stepped, also makes the level slider the strip's selected
        // control.
        EXPECT_EQ(strip.getSelectedControl(), &slider);
    }
    // A message that changes nothing still selects.
    r.central.clearSelectedParam();
    // A focus message carries no value, so it selects the slider but must not ask for a remix.
    slider.broadcastChangeCode(eParamFocused, true);
    EXPECT_EQ(strip.getSelectedControl(), &slider);
    EXPECT_FALSE(remixAsked(r));

    // The ends of the thumb's travel: "OFF" at -68 and exactly +12.
    for (float p : { 0.0f, 1.0f })
    {
        // Dragging to each end of travel checks the pinned levels: 0 stores -68 and reads "OFF",
        // and 1 stores exactly 12.
        slider.SetKnobPositionPercent(p);
        slider.broadcastChangeCode(eParamDragged, true);
        EXPECT_EQ(slider.GetReadout()->getValue(), p == 0.0f ? "OFF" : "12.00 dB");
        EXPECT_DOUBLE_EQ(r.session.getLevel(0), p == 0.0f ? -68.0 : 12.0);
    }
}

TEST(MixerStripTest, InSeriesOnlyALevelIntoOrOutOfOffRemixes)
{
    PanelRig r;
    load(r, 2);
    auto& slider = *r.strip(0).getLevelSlider();
    // Series mode is chosen through a real click, so the window's own handling of the button is
    // what gets tested.
    clickMixMode(r, "seriesButton");
    ASSERT_TRUE(r.central.getBtnSeriesState());
    struct Case
    {
        const char* typed;
        bool remix;
    };
    // From 0 dB: -6 (no), OFF (yes), OFF again (no), -3 (yes).
    const Case cases[] = { { "-6", false }, { "-80", true }, { "-70", false }, { "-3", true } };
    // Clears any remix that choosing the mode asked for, so the first case starts clean.
    remixAsked(r);
    for (const auto& c : cases)
    {
        typeInto(*slider.GetReadout(), c.typed);
        EXPECT_EQ(remixAsked(r), c.remix) << c.typed;
    }
    // The typed -3 is the last case, so this also shows that every typed value was stored.
    EXPECT_DOUBLE_EQ(r.session.getLevel(0), -3.0);
    // In parallel mode any change of level remixes, even one between two audible levels such as -3
    // to -4.
    clickMixMode(r, "parallelButton");
    remixAsked(r);
    typeInto(*slider.GetReadout(), "-4");
    EXPECT_TRUE(remixAsked(r));
}

TEST(MixerStripTest, DrawerKnobStepsClampsAndTypedValues)
{
    PanelRig r;
    load(r, 1);
    auto& strip = r.strip(0);
    struct Case
    {
        const char* knob;
        double from;
        int code;
        const char* typed;
        double to;
        const char* shown;
    };
    // Each knob clamps at its ends: low cut stays within 20 to 200 Hz, and high cut within 2000 to
    // 20000 Hz. So 500 typed into low cut becomes 200, and 1000 typed into high cut becomes 2000.
    // The default for low cut is 20 Hz, for high cut 20000 Hz, and for delay 0 ms. A granularity-1
    // step moves delay by 0.01 ms and low cut by 1 Hz, while a plain high-cut step moves it by 100
    // Hz.
    const Case cases[] = {
        { "delay", 0.995, eParamStepUp, nullptr, 1.0, "1.00 ms" },
        { "delay", 0.5, eParamStepDownGranularity1, nullptr, 0.49, "0.49 ms" },
        { "delay", 0.5, eParamTypedValue, "-1", 0.0, "0.00 ms" },
        { "delay", 0.5, eParamSetToDefault, nullptr, 0.0, "0.00 ms" },
        { "low", 20.0, eParamStepDown, nullptr, 20.0, "20 Hz" },
        { "low", 80.0, eParamStepUpGranularity1, nullptr, 81.0, "81 Hz" },
        { "low", 80.0, eParamTypedValue, "500", 200.0, "200 Hz" },
        { "low", 80.0, eParamSetToDefault, nullptr, 20.0, "20 Hz" },
        { "high", 19950.0, eParamStepUp, nullptr, 20000.0, "20000 Hz" },
        { "high", 8500.0, eParamStepDown, nullptr, 8400.0, "8400 Hz" },
        { "high", 8500.0, eParamTypedValue, "1000", 2000.0, "2000 Hz" },
        { "high", 8500.0, eParamTypedValue, "30000", 20000.0, "20000 Hz" },
        { "high", 8500.0, eParamSetToDefault, nullptr, 20000.0, "20000 Hz" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.knob) + " " + juce::String(c.from) + " code " + juce::String(c.code));
        const juce::String which = c.knob;
        auto* knob = which == "delay" ? strip.getDelayKnob() : which == "low" ? strip.getLowCutKnob() : strip.getHighCutKnob();
        // The session value read back belongs to the same knob the case named, through the same
        // three-way choice used to pick the knob.
        auto get = [&] {
            return which == "delay" ? r.session.getDelay(0) : which == "low" ? r.session.getLowCut(0) : r.session.getHighCut(0);
        };
        if (which == "delay")
            r.session.setDelay(0, c.from);
        else if (which == "low")
            r.session.setLowCut(0, c.from);
        else
            r.session.setHighCut(0, c.from);
        r.central.refreshUIFromSession();
        // The refresh itself sends commands, so they are dropped here. That way the exact list
        // checked below comes only from the change.
        r.takeCommands();
        remixAsked(r);
        if (c.typed != nullptr)
            typeInto(*knob->GetReadout(), c.typed);
        else
            knob->broadcastChangeCode((PARAM_CHANGE_CODE) c.code, true);
        EXPECT_NEAR(get(), c.to, 1e-9);
        EXPECT_EQ(knob->GetReadout()->getValue(), c.shown);
        // Every change sends these three commands in this order. The last one is offset by the
        // slot index, here slot 0.
        EXPECT_EQ(r.takeCommands(), (std::vector<int> { eCmdUpdateEditLedOn, eCmdUpdateSessionNameState, eCmdProcessIr + 0 }));
        EXPECT_TRUE(remixAsked(r));
        EXPECT_EQ(strip.getSelectedControl(), knob);
    }
    // Positions: low cut at log10(f / 20), high cut at log10(f / 2000).
    strip.setLowCutValue(63.2455532);
    EXPECT_NEAR(strip.getLowCutKnob()->GetKnobPositionPercent(), 0.5, 1e-6);
    strip.setHiCutValue(6324.55532);
    EXPECT_NEAR(strip.getHighCutKnob()->GetKnobPositionPercent(), 0.5, 1e-6);
}

TEST(MixerStripTest, MuteSoloAndSingleSolo)
{
    PanelRig r;
    load(r, 6);
    auto click = [&](ZELPaintedButton& b) {
        PeerDriver(b).click(b.getLocalBounds().getCentre());
        runPendingMessages();
    };
    // Mute and solo exclude each other, on the screen and in the session.
    if (r.central.isSingleSoloModeEnabled())
        r.central.toggleSingleSoloMode();
    auto& s1 = r.strip(1);
    click(*s1.getSoloButton());
    EXPECT_TRUE(r.session.getSolo(1));
    EXPECT_TRUE(remixAsked(r));
    // Dropping the solo click's commands makes the last command checked below come from the mute
    // click.
    r.takeCommands();
    click(*s1.getMuteButton());
    EXPECT_TRUE(s1.isMuted());
    EXPECT_FALSE(s1.isSoloed());
    EXPECT_TRUE(r.session.getMute(1));
    EXPECT_FALSE(r.session.getSolo(1));
    EXPECT_TRUE(remixAsked(r));
    EXPECT_EQ(r.takeCommands().back(), eCmdClearSelectedParam);
    // Soloing a muted strip clears its mute, the other half of the exclusion.
    click(*s1.getSoloButton());
    EXPECT_FALSE(s1.isMuted());
    EXPECT_TRUE(r.session.getSolo(1));

    // Single solo: soloing strip 2 while 1 and 5 are soloed leaves strip 2 alone soloed.
    click(*r.strip(5).getSoloButton());
    r.central.toggleSingleSoloMode();
    ASSERT_TRUE(r.strip(2).isSingleSoloModeEnabled());
    remixAsked(r);
    r.takeCommands();
    click(*r.strip(2).getSoloButton());
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(r.strip(i).isSoloed(), i == 2) << i;
        EXPECT_EQ(r.session.getSolo(i), i == 2) << i;
    }
    EXPECT_TRUE(remixAsked(r));
    const auto commands = r.takeCommands();
    // The single solo command is offset by the strip index, so strip 2's own command must appear.
    EXPECT_NE(std::find(commands.begin(), commands.end(), eCmdSingleSolo + 2), commands.end());
}

// Single Solo Mode kept in the settings holds from the start: the strips follow it before the
// menu is ever touched.
TEST(MixerStripTest, SingleSoloModeFromTheSettingsHoldsFromTheStart)
{
    ShellTestRig rig;
    ScopedTempFolder files;
    {
        // The first window exists only inside this block. Its end stores the setting, which the
        // second window then reads on start.
        MainAppWindow first; // its end writes the settings file
        first.getCentralComponent()->getPreferencesFile()->singleSoloMode = true;
    }
    MainAppWindow window;
    auto& central = *window.getCentralComponent();
    ASSERT_TRUE(central.isSingleSoloModeEnabled());
    juce::ApplicationCommandInfo info(eCmdEnableSingleSoloMode);
    central.getTonmiraCommandTarget()->getCommandInfo(eCmdEnableSingleSoloMode, info);
    // The command's info is asked directly, so the menu's tick is checked without opening any
    // menu.
    EXPECT_TRUE((info.flags & juce::ApplicationCommandInfo::isTicked) != 0) << "the menu ticks it";

    juce::Array<juce::File> loaded;
    for (int i = 0; i < 3; ++i)
    {
        loaded.add(files.child("ir" + juce::String(i) + ".wav"));
        ASSERT_TRUE(WorkerTestFiles::writeWav(loaded.getLast(), { WorkerTestFiles::decayingIr(600) }));
    }
    rig.choosers.addAnswer(loaded);
    central.hotKeyChooseIRs(0);
    runPendingMessages();
    auto& mix = *central.getMixDialog();
    // Strip 0 is soloed, then strip 2. Under single solo the second click must leave strip 2 alone
    // soloed.
    for (int strip : { 0, 2 })
    {
        auto& solo = *mix.getStrip(strip)->getSoloButton();
        PeerDriver(solo).click(solo.getLocalBounds().getCentre());
        runPendingMessages();
    }
    auto& session = *central.getSession();
    for (int strip = 0; strip < 3; ++strip)
    {
        EXPECT_TRUE(mix.getStrip(strip)->isSingleSoloModeEnabled()) << strip;
        EXPECT_EQ(mix.getStrip(strip)->isSoloed(), strip == 2) << strip;
        EXPECT_EQ(session.getSolo(strip), strip == 2) << strip;
    }
}

TEST(MixerStripTest, PhaseAndTheDisabledStrip)
{
    PanelRig r;
    load(r, 1);
    auto& strip = r.strip(0);
    auto clickImage = [&](ZELDrawableButton& b) {
        PeerDriver(b).click(b.getLocalBounds().getCentre());
        runPendingMessages();
    };
    // The bool picks the phase button for the current state: false while the phase is normal, true
    // once it is inverted, as these two clicks use them.
    clickImage(*strip.getPhaseButton(false));
    EXPECT_TRUE(strip.isPhaseInverted());
    EXPECT_TRUE(r.session.getPhase(0));
    auto commands = r.takeCommands();
    // Only the last two commands are checked: slot 0's IR is reprocessed, then the selection is
    // cleared.
    EXPECT_EQ(std::vector<int>(commands.end() - 2, commands.end()),
              (std::vector<int> { eCmdProcessIr + 0, eCmdClearSelectedParam }));
    clickImage(*strip.getPhaseButton(true));
    EXPECT_FALSE(strip.isPhaseInverted());
    EXPECT_FALSE(r.session.getPhase(0));

    // An empty slot's strip lies under its overlay: a click on mute reaches nothing.
    auto& empty = r.strip(3);
    EXPECT_FALSE(empty.isEnabled());
    ASSERT_NE(empty.getEnableOverlay(), nullptr);
    EXPECT_TRUE(empty.getEnableOverlay()->isVisible());
    r.takeCommands();
    auto& mute = *empty.getMuteButton();
    // The click goes to the strip at the mute button's centre, in the strip's own coordinates, so
    // it meets whatever lies on top there.
    PeerDriver(empty).click(mute.getBounds().getCentre());
    runPendingMessages();
    EXPECT_FALSE(empty.isMuted());
    EXPECT_FALSE(r.session.getMute(3));
    EXPECT_TRUE(r.takeCommands().empty());
    EXPECT_EQ(empty.getLevelSlider()->GetReadout()->getValue(), "----");
    // Under the overlay mute, solo and phase are drawn alike: the overlay alone dims them.
    {
        // A spread of up to 6 brightness levels between the three buttons still counts as drawn
        // alike.
        const auto image = paintComponent(empty);
        const auto strongest = [&](juce::Component& c) { return brightest(image, c.getBounds()); };
        const int muteText = strongest(mute);
        EXPECT_NEAR(strongest(*empty.getSoloButton()), muteText, 6);
        EXPECT_NEAR(strongest(*empty.getPhaseButton(false)), muteText, 6);
    }
    // A phase button that the keyboard reaches under the overlay changes nothing either.
    empty.getPhaseButton(false)->triggerClick();
    runPendingMessages();
    EXPECT_FALSE(empty.isPhaseInverted());
    EXPECT_FALSE(r.session.getPhase(3));
    EXPECT_TRUE(r.takeCommands().empty());

    // Disabling a muted strip shows mute off; the session keeps it.
    PeerDriver(strip).click(strip.getMuteButton()->getBounds().getCentre());
    runPendingMessages();
    ASSERT_TRUE(r.session.getMute(0));
    // Disabling strip 0 turns off the mixer as a whole, and enabling it again turns it back on.
    r.mix.setSliderEnabled(0, false);
    EXPECT_FALSE(strip.isMuted());
    EXPECT_TRUE(r.session.getMute(0));
    EXPECT_FALSE(r.mix.isMixerEnabled());
    r.mix.setSliderEnabled(0, true);
    EXPECT_TRUE(r.mix.isMixerEnabled());
}

TEST(MixerStripTest, AThumbDragMovesTheLevel)
{
    PanelRig r;
    load(r, 1);
    auto& strip = r.strip(0);
    auto& slider = *strip.getLevelSlider();
    // In the strip's coordinates: the thumb moves under the pointer.
    const auto start = strip.getLocalPoint(slider.GetThumb(), slider.GetThumb()->getLocalBounds().getCentre());
    const float before = slider.GetKnobPositionPercent();
    PeerDriver(strip).drag(start, start + juce::Point<int>(-60, 0));
    runPendingMessages();
    const float after = slider.GetKnobPositionPercent();
    // Moving 60 pixels left over a 224-pixel travel lowers the position by about 0.268, with up to
    // 1.5 pixels allowed.
    EXPECT_NEAR(after, before - 60.0f / 224.0f, 1.5f / 224.0f);
    EXPECT_NEAR(r.session.getLevel(0), TonmiraMixerSlotComponent::positionToLevel(after), 0.005);
    // The readout adds " dB" to the taper's text for the new position.
    EXPECT_EQ(slider.GetReadout()->getValue(), TonmiraMixerSlotComponent::levelText(after) + " dB");
    EXPECT_EQ(strip.getSelectedControl(), &slider);
}
