// The states of the main window's controls as the user sees them: typing, hints beside values,
// disabled buttons, drop targets, drop-down menus, scroll bars and tooltips, painted from the
// project's skin and probed at named points.

#include "PanelTestRig.h"

#include "Panels/BrowseDialog.h"
#include "Panels/SaveExportDialog.h"
#include "Panels/TonmiraSlotComponent.h"
#include "TonmiraLookAndFeel.h"
#include "TonmiraTooltipWindow.h"
#include "Tools/Viv2UzaDialog.h"
#include "UI/ZELPopupMenu.h"
#include "WindowProbes.h"
#include "XClicks.h"
#include "ZELAlerts.h"

#include <gtest/gtest.h>

namespace
{
using WindowProbes::contrast;
using WindowProbes::near;

const juce::Colour kPaper(0xffe6eaee), kInk(0xff111418), kInk2(0xff4e5864), kAccent(0xff4aa8ff),
    kText1(0xffe4e7eb), kText2(0xff9ba4ae), kText3(0xff858e98), kBg1(0xff181b1f), kLineStrong(0xff3b424b);

// The darkest and the commonest colour of an image: typed text and the field behind it.
struct Ink
{
    juce::Colour darkest, background;
};

Ink inkOf(const juce::Image& image, juce::Rectangle<int> area)
{
    std::map<juce::uint32, int> counts;
    Ink ink { juce::Colours::white, {} };
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            ++counts[c.getARGB()];
            if (c.getPerceivedBrightness() < ink.darkest.getPerceivedBrightness())
                ink.darkest = c;
        }
    int most = 0;
    for (const auto& [argb, n] : counts)
        if (n > most)
        {
            most = n;
            ink.background = juce::Colour(argb);
        }
    return ink;
}

juce::Component& exportControl(PanelRig& r, const char* name)
{
    auto* c = r.central.getSaveExportDialog()->getControl(name);
    EXPECT_NE(c, nullptr) << name;
    return c != nullptr ? *c : static_cast<juce::Component&>(*r.central.getSaveExportDialog());
}
} // namespace

// Typing a name: a paper field with ink text well above 4.5:1, the paper selection, and the
// accent outline of a name field; the slot's name is typed on its dark row, the mix's name on
// the export panel.
TEST(StatesLookTest, TypedTextIsInkOnPaperWithTheAccentOutline)
{
    PanelRig r;
    // A dump's name can be edited (a WAV's cannot).
    r.drop(0, PanelRig::paths({ r.syx("Crunch.syx", "Crunch V30") }), { 60, 20 });
    EXPECT_EQ(r.report(), nullptr);
    struct Case
    {
        const char* name;
        std::function<juce::Label&()> label;
    };
    const Case cases[] = {
        { "slot name", [&]() -> juce::Label& { return *r.slot(0).getNameLabel(); } },
        { "mix name", [&]() -> juce::Label& { return dynamic_cast<juce::Label&>(exportControl(r, "mixedIrNameLabel")); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto& label = c.label();
        auto* editor = openLabelEditor(label);
        ASSERT_NE(editor, nullptr);
        editor->setText("Crunch 4x12 Blend", false);
        const auto image = WindowProbes::paintWindow(*editor);
        saveImageSnapshot(image, juce::String("typing-") + c.name);
        const auto ink = inkOf(image, image.getBounds().reduced(2));
        EXPECT_EQ(ink.background, kPaper);
        EXPECT_GE(contrast(ink.darkest, ink.background), 4.5) << "typed text must be readable";
        EXPECT_EQ(editor->findColour(juce::TextEditor::highlightColourId), juce::Colour(0xffb9d9fa));
        EXPECT_EQ(editor->findColour(juce::TextEditor::focusedOutlineColourId), kAccent);
        editor->setText({}, false);
        label.hideEditor(true);
        runPendingMessages();
    }
}

// A hint never looks like a value: the mix name's hint in ink2 and a name in ink; the reference
// IR's hint in text3 and a loaded reference's file name in text1; the reference's mute and
// remove buttons disabled until a reference is loaded. A file dragged over the export panel
// outlines it in the accent until it is dropped.
TEST(StatesLookTest, HintsLookApartFromValuesAndReferenceButtonsFollowTheReference)
{
    PanelRig r;
    auto& panel = *r.central.getSaveExportDialog();
    auto& mixName = dynamic_cast<juce::Label&>(exportControl(r, "mixedIrNameLabel"));
    auto& reference = dynamic_cast<juce::Label&>(exportControl(r, "referenceIRLabel"));
    EXPECT_EQ(mixName.getText(), SaveExportDialog::kPlaceholderName);
    EXPECT_EQ(mixName.findColour(juce::Label::textColourId), kInk2);
    EXPECT_EQ(reference.getText(), SaveExportDialog::kReferencePlaceholder);
    EXPECT_EQ(reference.findColour(juce::Label::textColourId), kText3);
    // The strongest pixel of a reference button as the panel shows it: its glyph.
    const auto glyphOf = [&](const char* button) {
        auto& b = exportControl(r, button);
        const auto image = WindowProbes::paintWindow(panel);
        const auto area = panel.getLocalArea(&b, b.getLocalBounds());
        juce::Colour best = kBg1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto c = image.getPixelAt(x, y); c.getPerceivedBrightness() > best.getPerceivedBrightness())
                    best = c;
        return best;
    };
    for (const char* button : { "muteReferenceIR", "removeReferenceIR" })
    {
        EXPECT_FALSE(exportControl(r, button).isEnabled()) << button << " without a reference";
        // The disabled look: the glyph in text3, the whole drawn at 0.4 over the panel's bg1.
        const auto glyph = glyphOf(button);
        EXPECT_TRUE(near(glyph, kBg1.interpolatedWith(kText3, 0.4f), 4)) << button << " " << glyph.toDisplayString(false);
    }

    r.drop(0, PanelRig::paths({ r.wav("Crunch V30.wav") }), { 60, 20 });
    EXPECT_EQ(r.report(), nullptr);
    EXPECT_NE(mixName.getText(), SaveExportDialog::kPlaceholderName);
    EXPECT_EQ(mixName.findColour(juce::Label::textColourId), kInk);

    // The reference, dragged from the desktop over the panel and dropped.
    const auto file = r.wav("Room.wav");
    auto* peer = r.window->getPeer();
    ASSERT_NE(peer, nullptr);
    juce::ComponentPeer::DragInfo info;
    info.files = PanelRig::paths({ file });
    info.position = r.inPeer(panel, { 200, 300 });
    peer->handleDragMove(info);
    runPendingMessages();
    EXPECT_TRUE(panel.isDropTargetShown());
    const auto over = WindowProbes::paintWindow(panel);
    EXPECT_TRUE(near(over.getPixelAt(1, panel.getHeight() / 2), kAccent, 30)) << "the outline of a drop target";
    peer->handleDragDrop(info);
    runPendingMessages();
    EXPECT_EQ(r.report(), nullptr);
    EXPECT_FALSE(panel.isDropTargetShown());
    EXPECT_EQ(reference.getText(), "Room.wav");
    EXPECT_EQ(reference.findColour(juce::Label::textColourId), kText1);
    for (const char* button : { "muteReferenceIR", "removeReferenceIR" })
    {
        EXPECT_TRUE(exportControl(r, button).isEnabled()) << button << " with a reference";
        const auto glyph = glyphOf(button);
        EXPECT_TRUE(near(glyph, kText2, 4)) << button << " " << glyph.toDisplayString(false);
    }
}

// Browser entries dragged over a slot show the outline that files from the desktop show.
TEST(StatesLookTest, BrowserEntriesDraggedOverASlotOutlineIt)
{
    PanelRig r;
    auto& slot = r.slot(1);
    juce::Component source;
    const juce::DragAndDropTarget::SourceDetails entries(juce::var("Tonmira 3 Browser"), &source, { 60, 20 });
    const juce::DragAndDropTarget::SourceDetails text(juce::var("something else"), &source, { 60, 20 });
    slot.itemDragEnter(text);
    EXPECT_FALSE(slot.isShowingDropTarget()) << "only browser entries";
    slot.itemDragEnter(entries);
    EXPECT_TRUE(slot.isShowingDropTarget());
    const auto image = WindowProbes::paintWindow(slot);
    EXPECT_EQ(image.getPixelAt(0, 20), kAccent);
    slot.itemDragExit(entries);
    EXPECT_FALSE(slot.isShowingDropTarget());
}

// Menus: rows of 22 pixels, key hints written as the platform writes them and measured into
// the popup's width, the tick in a column of its own before the text; drop-downs tick the
// value they show.
TEST(StatesLookTest, MenuRowsKeyHintsAndTicks)
{
    PanelRig r;
    auto& lookAndFeel = *r.central.getLookAndFeel();
    const std::pair<const char*, const char*> keys[] = {
        { "ctrl + S", "Ctrl+S" },
        { "shift + ctrl + S", "Ctrl+Shift+S" },
        { "ctrl + I", "Ctrl+I" },
        { "alt + shift + F4", "Alt+Shift+F4" },
        { "Return", "Return" },
    };
    for (const auto& [description, shown] : keys)
        EXPECT_EQ(TonmiraLookAndFeel::keyHintText(description), shown) << description;

    int w = 0, h = 0, plainW = 0;
    lookAndFeel.getIdealPopupMenuItemSize("IR Capture...   ctrl + I", false, 0, w, h);
    lookAndFeel.getIdealPopupMenuItemSize("IR Capture...", false, 0, plainW, h);
    EXPECT_EQ(h, 22);
    const auto keyWidth = lookAndFeel.getPopupMenuFont().withHeight(11.0f).getStringWidth("Ctrl+I");
    EXPECT_GE(w - plainW, keyWidth + 24) << "the hint and a gap are measured in";

    // A ticked item: the tick ends well before the text starts; the hint is not clipped.
    juce::Image item(juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g(item);
        g.fillAll(kBg1);
        lookAndFeel.drawPopupMenuItem(g, { 0, 0, w, h }, false, true, false, true, false, "IR Capture...",
                                      "ctrl + I", nullptr, nullptr);
    }
    saveImageSnapshot(item, "menu-item-ticked");
    int tickRight = -1, textLeft = w, hintRight = -1;
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
        {
            const auto c = item.getPixelAt(x, y);
            if (c.getBrightness() < 0.35f)
                continue;
            if (x < 24)
                tickRight = std::max(tickRight, x);
            else if (x < w / 2)
                textLeft = std::min(textLeft, x);
            else
                hintRight = std::max(hintRight, x);
        }
    EXPECT_GE(tickRight, 8) << "a tick is drawn";
    EXPECT_GE(textLeft - tickRight, 6) << "the tick does not touch the text";
    EXPECT_LT(hintRight, w - 8) << "the hint stands inside the popup";

    // The slot's processing mode menu ticks the mode the slot shows.
    r.drop(0, PanelRig::paths({ r.wav("a.wav") }), { 60, 20 });
    EXPECT_EQ(r.report(), nullptr);
    r.session.setIrProcessingMode(0, eIrModeAutoTrim);
    r.central.refreshUIFromSession();
    auto& slot = r.slot(0);
    if (r.central.isAnimationEnabled())
        r.central.toggleAnimationLength();
    r.central.getTonmiraCommandTarget()->ExecuteCommand(eCmdShowIrTools + 0);
    runPendingMessages();
    auto& modeLabel = *slot.getModeLabel();
    PeerDriver(modeLabel).click(modeLabel.getLocalBounds().getCentre());
    runPendingMessages();
    ASSERT_NE(slot.getModeMenu(), nullptr);
    juce::StringArray ticked;
    for (juce::PopupMenu::MenuItemIterator it(*slot.getModeMenu()); it.next();)
        if (it.getItem().isTicked)
            ticked.add(it.getItem().text);
    EXPECT_EQ(ticked.joinIntoString(","), "Auto Trim");
    juce::PopupMenu::dismissAllActiveMenus();
    runPendingMessages();
}

// Scroll bars: no arrows, an 8-pixel thumb in line-strong in the middle of a 12-pixel lane.
TEST(StatesLookTest, ScrollBarsAreAThinThumbInALane)
{
    PanelRig r;
    auto& lookAndFeel = *r.central.getLookAndFeel();
    EXPECT_FALSE(lookAndFeel.areScrollbarButtonsVisible());
    EXPECT_EQ(lookAndFeel.getDefaultScrollbarWidth(), 12);
    juce::ScrollBar bar(true);
    bar.setLookAndFeel(&lookAndFeel);
    bar.setBounds(0, 0, 12, 200);
    bar.setRangeLimits(0.0, 1000.0);
    bar.setCurrentRange(0.0, 250.0);
    const auto image = WindowProbes::paintWindow(bar);
    bar.setLookAndFeel(nullptr);
    saveImageSnapshot(image, "scroll-bar");
    int thumbLeft = 12, thumbRight = -1;
    for (int x = 0; x < 12; ++x)
        if (image.getPixelAt(x, 25) == kLineStrong)
        {
            thumbLeft = std::min(thumbLeft, x);
            thumbRight = std::max(thumbRight, x);
        }
    EXPECT_EQ(thumbLeft, 2);
    EXPECT_EQ(thumbRight, 9) << "8 pixels wide, centred";
    EXPECT_EQ(image.getPixelAt(6, 120).getAlpha(), 0) << "the lane shows what it stands on";
}

// Tooltips: the tooltip of the component the mouse rests on, after less than a second, in the
// bubbles' chrome; it goes when the mouse moves on.
TEST(StatesLookTest, TooltipsShowInTheBubblesChrome)
{
    PanelRig r;
    auto* tips = r.central.getTooltipWindow();
    ASSERT_NE(tips, nullptr);
    EXPECT_LE(TonmiraTooltipWindow::kDelayMs, 1000);
    auto& help = exportControl(r, "referenceIRQuestion");
    auto& mixer = *r.central.getMainSkinWidget("mixerButton");
    PeerDriver mouse(*r.central.getSaveExportDialog());
    const auto movedAt = juce::Time::getMillisecondCounterHiRes();
    mouse.move(r.central.getSaveExportDialog()->getLocalArea(&help, help.getLocalBounds()).getCentre());
    runPendingMessages();
    // On a loaded machine the delay can be over by the time the messages have run: the tooltip
    // is then rightly up already.
    if (juce::Time::getMillisecondCounterHiRes() - movedAt < TonmiraTooltipWindow::kDelayMs)
    {
        EXPECT_TRUE(tips->isWaiting()) << "the mouse rests: the tooltip is on its way";
        EXPECT_FALSE(tips->isVisible());
    }
    tips->showTipNow();
    ASSERT_TRUE(tips->isVisible());
    EXPECT_EQ(tips->getTipShown(), dynamic_cast<juce::TooltipClient&>(help).getTooltip());
    EXPECT_TRUE(tips->getTipShown().isNotEmpty());
    const auto image = WindowProbes::paintWindow(*tips);
    saveImageSnapshot(image, "tooltip");
    EXPECT_EQ(image.getPixelAt(0, 0), kLineStrong);
    EXPECT_EQ(image.getPixelAt(2, 2), kBg1);
    EXPECT_GE(contrast(inkOf(image, image.getBounds().reduced(2)).background, kText1), 10.0);
    int light = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            light += near(image.getPixelAt(x, y), kText1, 30) ? 1 : 0;
    EXPECT_GT(light, 10) << "text1 on bg1";

    PeerDriver(mixer).move({ 10, 10 });
    runPendingMessages();
    EXPECT_FALSE(tips->isVisible()) << "the mouse moved on";

    // The tooltips follow the windows' own mouse events: nothing polls the pointer meanwhile (the
    // desktop's pointer timer, a private base of the desktop, runs only for a desktop-wide
    // mouse listener).
    auto* pointerPoll = (juce::Timer*) &juce::Desktop::getInstance();
    EXPECT_FALSE(pointerPoll->isTimerRunning()) << "the pointer is polled while the mouse rests";
}

// A tip that has shown goes once its control is clicked, and once a box takes the keyboard focus
// (an alert through the application's alert path, or a tool window, opened while the pointer
// rests on the control): it never stands beside the box the user is to read. Clicked, it stays
// hidden while the pointer rests where it pressed, and shows again after the delay once the
// pointer has moved. For a slot's name (a name the slot cuts), a button of the main window and a
// toggle of a tool window.
TEST(StatesLookTest, ATipGoesWhenItsControlIsClickedOrABoxTakesTheFocus)
{
    PanelRig r;
    const juce::String longName("A Name Longer Than The Slot Can Show 0123");
    r.rig.choosers.addAnswer({ r.bytes("long.ir", WorkerTestIrFiles::irFile(longName)) });
    r.select.hotKeyChooseIRs(0);
    runPendingMessages();
    auto* tips = r.central.getTooltipWindow();
    ASSERT_NE(tips, nullptr);

    // Opens the Viv2Uza tool window as its key does; the window once it has the focus.
    const auto openToolWindow = [&r]() -> juce::Component* {
        juce::ApplicationCommandTarget::InvocationInfo info(eCmdViv2Uza);
        info.invocationMethod = juce::ApplicationCommandTarget::InvocationInfo::fromKeyPress;
        EXPECT_TRUE(r.central.getCommandManager()->invoke(info, false));
        juce::Component* box = nullptr;
        EXPECT_TRUE(pumpMessagesUntil([&] {
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            box = r.central.getToolWindow();
            return box != nullptr && focused != nullptr && (focused == box || box->isParentOf(focused));
        })) << "the tool window never took the focus";
        runPendingMessages();
        return box;
    };
    const auto closeBox = [](juce::Component& box) {
        box.exitModalState(0);
        ASSERT_TRUE(pumpMessagesUntil([&] { return juce::Component::getCurrentlyModalComponent() == nullptr; }));
        runPendingMessages();
    };

    // Each returns the box it opened (none for the click), which the row closes.
    struct Event
    {
        const char* how;
        const char* shot; // the snapshot of the box
        std::function<juce::Component*(juce::Component&)> happen;
    };
    const Event click { "a click on the control", nullptr, [tips](juce::Component& c) {
                           // From the X server, as the user's mouse clicks: the click comes after
                           // every event of the pointer before it, as it does on the user's screen.
                           auto* peer = c.getPeer();
                           const auto at = peer->getComponent().getLocalPoint(&c, c.getLocalBounds().getCentre());
                           EXPECT_TRUE(sendClickFromAnotherClient(
                               (unsigned long) (juce::pointer_sized_int) peer->getNativeHandle(), at.x, at.y));
                           EXPECT_TRUE(pumpMessagesUntil([tips] { return !tips->isVisible(); }, 10000)) << "the tip stays";
                           runPendingMessages();
                           return (juce::Component*) nullptr;
                       } };
    const Event boxes[] = {
        { "an alert takes the focus", "tip-gone-alert",
          [](juce::Component&) {
              ZELAlerts_Set(nullptr); // the application's own boxes
              ZELAlerts_Get().showMessage(ZELAlerts::Icon::Info, "Note", "A box the user is to read.");
              juce::Component* box = nullptr;
              EXPECT_TRUE(pumpMessagesUntil([&] {
                  auto* focused = juce::Component::getCurrentlyFocusedComponent();
                  box = dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent());
                  return box != nullptr && focused != nullptr && (focused == box || box->isParentOf(focused));
              })) << "the alert never took the focus";
              runPendingMessages();
              return box;
          } },
        { "a tool window takes the focus", "tip-gone-tool-window", [&](juce::Component&) { return openToolWindow(); } },
    };

    const auto row = [&](juce::Component& c, const Event& event) {
        const auto tip = dynamic_cast<juce::TooltipClient&>(c).getTooltip();
        ASSERT_TRUE(tip.isNotEmpty());
        // The real pointer rests on the control too: the framework moves its mouse to where the
        // real pointer is whenever components change, as when a box opens.
        auto* peer = c.getPeer();
        ASSERT_NE(peer, nullptr);
        const auto window = (unsigned long) (juce::pointer_sized_int) peer->getNativeHandle();
        const auto centre = c.getLocalBounds().getCentre();
        const auto inWindow = peer->getComponent().getLocalPoint(&c, centre);
        ASSERT_TRUE(movePointerFromAnotherClient(window, inWindow.x, inWindow.y));
        PeerDriver mouse(c);
        mouse.move(centre.translated(1, 0));
        mouse.move(centre);
        ASSERT_TRUE(pumpMessagesUntil([&] { return tips->isVisible(); })) << "the tip never showed";
        ASSERT_EQ(tips->getTipShown(), tip);

        auto* box = event.happen(c);
        EXPECT_FALSE(tips->isVisible()) << "the tip stays";
        // A tip that comes back does so a delay after the mouse event that starts it again (the
        // framework moves its mouse to the resting pointer whenever components change): the row
        // looks again once more than the delay has passed since the event and the tip's own
        // timer, if something started it meanwhile, has fired.
        const auto eventEnded = juce::Time::getMillisecondCounter();
        ASSERT_TRUE(pumpMessagesUntil([&] {
            return juce::Time::getMillisecondCounter() - eventEnded > (juce::uint32) TonmiraTooltipWindow::kDelayMs * 3 / 2
                   && !tips->isWaiting();
        }));
        if (box == nullptr)
        {
            EXPECT_FALSE(tips->isVisible()) << "the tip came back: " << tips->getTipShown();
            // Moved, the pointer brings the tip back after the delay.
            ASSERT_TRUE(movePointerFromAnotherClient(window, inWindow.x + 1, inWindow.y));
            mouse.move(centre.translated(1, 0));
            EXPECT_TRUE(tips->isWaiting() || tips->isVisible()) << "moved, the tip is not on its way";
            ASSERT_TRUE(pumpMessagesUntil([&] { return tips->isVisible(); })) << "moved, the tip never showed";
            EXPECT_EQ(tips->getTipShown(), tip);
        }
        else
        {
            // A control of the box under the pointer may show its own tip.
            EXPECT_FALSE(tips->isVisible() && tips->getTipShown() == tip) << "the tip came back over the box";
            saveSnapshot(*box, event.shot);
            closeBox(*box);
        }
        ZELAlerts_Set(&r.rig.alerts);
        tips->hideTip();
    };

    struct Control
    {
        const char* what;
        juce::Component* component;
    };
    const Control controls[] = {
        { "a slot's name", r.slot(0).getNameLabel() },
        { "the button that removes every IR", r.central.getMainSkinWidget("XAll") },
    };
    for (const auto& control : controls)
        for (const auto* event : { &click, &boxes[0], &boxes[1] })
        {
            SCOPED_TRACE(juce::String(control.what) + ", " + event->how);
            ASSERT_NE(control.component, nullptr);
            row(*control.component, *event);
        }

    // In a tool window: the window's own tips follow the same rule.
    {
        SCOPED_TRACE("a toggle of a tool window, a click on the control");
        auto* tool = openToolWindow();
        ASSERT_NE(tool, nullptr);
        auto* dialog = r.central.getViv2UzaDialog();
        ASSERT_NE(dialog, nullptr);
        juce::Component* toggle = nullptr;
        for (auto* child : dialog->getChildren())
            if (child->getComponentID() == "minPhaseToggle" || child->getName() == "minPhaseToggle")
                toggle = child;
        ASSERT_NE(toggle, nullptr);
        row(*toggle, click);
        closeBox(*tool);
    }
}

// The browser's search has no known length: its full bar draws busy stripes on the accent
// fill, not a bar that looks finished.
TEST(StatesLookTest, TheBrowsersSearchBarIsBusyStripes)
{
    PanelRig r;
    auto* browser = r.central.getBrowseDialog();
    ASSERT_NE(browser, nullptr);
    juce::ProgressBar* bar = nullptr;
    for (auto* child : browser->getChildren())
        if (child->getName() == "progressBar")
            bar = dynamic_cast<juce::ProgressBar*>(child);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(TonmiraLookAndFeel::isBusyBar(*bar));
    bar->setVisible(true);
    const auto image = WindowProbes::paintWindow(*bar);
    saveImageSnapshot(image, "browser-search-busy");
    int fill = 0, stripe = 0;
    const int y = image.getHeight() / 2;
    for (int x = 10; x < image.getWidth() - 10; ++x)
    {
        const auto c = image.getPixelAt(x, y);
        fill += near(c, juce::Colour(0xff24405c), 6) ? 1 : 0;
        stripe += c.getBrightness() > juce::Colour(0xff24405c).getBrightness() + 0.15f ? 1 : 0;
    }
    EXPECT_GT(fill, 40) << "the accent fill between the stripes";
    EXPECT_GT(stripe, 40) << "the stripes";
}
