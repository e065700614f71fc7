// The EZ-setup dialog built from the generated skin, on a window the size of the main window's
// content, driven with real mouse and key events; its scratchpad menu is a real pop-up menu.

#include "ControlTestRig.h"
#include "MessagePump.h"

#include "UI/Screens/CabEasySetupDlg.h"
#include "UI/ZELLabelComponent.h"
#include "UI/ZELPaintedButton.h"
#include "UI/ZELToggleButton.h"

namespace
{
const juce::String kNotUsed = "(Not used in this preset)";

// The dialog on a window of the main window's content size, as the central component holds it.
struct DialogRig
{
    DialogRig() : window(1026, 648), dialog(&controlSkin()), mouse(window)
    {
        window.addChildComponent(dialog);
        spy = std::make_unique<ChangeSpy>(dialog, [this] { return (int) dialog.GetChangeCode(); });
    }
    ~DialogRig()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        runPendingMessages();
    }

    template <typename T = juce::Component>
    T& widget(const char* name)
    {
        auto* c = dynamic_cast<T*>(dialog.getWidget(name));
        if (c == nullptr)
            throw std::runtime_error(std::string("no widget ") + name);
        return *c;
    }
    juce::String text(const char* name) { return widget<juce::Label>(name).getText(); }
    juce::String buttonText(int row)
    {
        return widget<ZELPaintedButton>(("btnScratchpad" + juce::String(row + 1)).toRawUTF8()).GetLabelText();
    }
    void click(const char* name)
    {
        auto& c = widget(name);
        mouse.click(window.getLocalPoint(&c, c.getLocalBounds().getCentre()));
        runPendingMessages();
    }
    EASY_CAB_DATA record()
    {
        EASY_CAB_DATA out;
        dialog.GetSmartCabData(out);
        return out;
    }

    // The pop-up menu on the desktop, once it shows; null when none opens.
    juce::Component* openMenu()
    {
        juce::Component* shown = nullptr;
        pumpMessagesUntil(
            [&] {
                for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                    if (auto* c = juce::Desktop::getInstance().getComponent(i); c != &window && c->isShowing())
                        shown = c;
                return shown != nullptr;
            },
            500);
        return shown;
    }
    // Picks the menu's item by its position with the arrow keys, as a user at the keyboard.
    void pick(int position)
    {
        for (int i = 0; i < position; ++i)
            mouse.key(juce::KeyPress(juce::KeyPress::downKey));
        mouse.key(juce::KeyPress(juce::KeyPress::returnKey));
        runPendingMessages();
    }

    TestWindow window;
    CabEasySetupDlg dialog;
    PeerDriver mouse;
    std::unique_ptr<ChangeSpy> spy;
};

EASY_CAB_DATA preset(std::initializer_list<int> usedRows)
{
    EASY_CAB_DATA d;
    d.presetNumber = 5;
    d.presetName = "  Crunch 4x12 ";
    const char* names[] = { "U001: V30 57", "U002: G12M 121", "F017: Greenback", "S002: Scratch" };
    for (int row : usedRows)
    {
        d.cab[(size_t) row].used = true;
        d.cab[(size_t) row].cabName = names[row];
    }
    d.dontShow = false;
    return d;
}
} // namespace

TEST(CabEasySetupDlgTest, BuiltFromTheSkinCentredOverAScrim)
{
    DialogRig r;
    EXPECT_EQ(r.dialog.getBounds(), juce::Rectangle<int>(0, 0, 1026, 648));
    // dlgBounds at 0, 0 is centred: (1026 - 480) / 2, (648 - 392) / 2.
    EXPECT_EQ(r.dialog.getDialogBounds(), juce::Rectangle<int>(273, 128, 480, 392));
    // Widgets stand relative to the dialog rectangle and remember that place unscaled.
    EXPECT_EQ(r.widget("btnOK").getBounds(), juce::Rectangle<int>(273 + 380, 128 + 348, 84, 24));
    EXPECT_EQ(r.text("arrowScratchpad1"), juce::String::charToString(214));
    EXPECT_TRUE(r.widget("arrowScratchpad1").isAlwaysOnTop());
    EXPECT_FALSE(r.dialog.isVisible());

    r.dialog.ShowDlg(preset({ 0, 1, 2, 3 }), 4);
    runPendingMessages();
    const auto image = paintComponent(r.window);
    saveImageSnapshot(image, "CabEasySetupDialog");
    // The scrim darkens the window's own colour; the dialog is bg1.
    const auto scrim = image.getPixelAt(100, 100);
    EXPECT_LT(scrim.getBrightness(), juce::Colour(0xff101215).getBrightness());
    EXPECT_EQ(image.getPixelAt(273 + 8, 128 + 40).getARGB(), 0xff181b1fu);
    // The arrow is drawn: some pixel of its label is lit in the accent.
    const auto arrow = r.widget("arrowScratchpad1").getBounds();
    EXPECT_GT(brightest(image, arrow), 150);
}

TEST(CabEasySetupDlgTest, UsedRowsTakeScratchpadsInTurnAndUnusedRowsAreDisabled)
{
    struct Case
    {
        std::initializer_list<int> used;
        std::array<int, 4> choices;
    };
    const Case cases[] = {
        { { 0, 2 }, { 0, -1, 1, -1 } },
        { { 0, 1, 2, 3 }, { 0, 1, 2, 3 } },
        { { 1, 3 }, { -1, 0, -1, 1 } },
    };
    for (const auto& c : cases)
    {
        DialogRig r;
        r.dialog.ShowDlg(preset(c.used), 4);
        const auto record = r.record();
        for (int row = 0; row < 4; ++row)
        {
            SCOPED_TRACE(row);
            const bool used = std::find(c.used.begin(), c.used.end(), row) != c.used.end();
            EXPECT_EQ(record.scratchpadChoice[(size_t) row], c.choices[(size_t) row]);
            EXPECT_EQ(r.buttonText(row), c.choices[(size_t) row] < 0
                                             ? juce::String(" No Change")
                                             : " Scratchpad " + juce::String(c.choices[(size_t) row] + 1));
            const char* values[] = { "labelCab1LValue", "labelCab1RValue", "labelCab2LValue", "labelCab2RValue" };
            EXPECT_EQ(r.text(values[row]), used ? preset({ 0, 1, 2, 3 }).cab[(size_t) row].cabName : kNotUsed);
            EXPECT_EQ(r.widget(("btnScratchpad" + juce::String(row + 1)).toRawUTF8()).isEnabled(), used);
            EXPECT_EQ(r.widget(("arrowScratchpad" + juce::String(row + 1)).toRawUTF8()).isEnabled(), used);
        }
    }

    // An unused row keeps the incoming choice: here it reads Scratchpad 4.
    DialogRig r;
    auto d = preset({ 0 });
    d.scratchpadChoice[3] = 3;
    r.dialog.ShowDlg(d, 4);
    EXPECT_EQ(r.record().scratchpadChoice[3], 3);
    EXPECT_EQ(r.buttonText(3), " Scratchpad 4");
}

TEST(CabEasySetupDlgTest, ThePresetLineIsTheNumberInThreeDigitsAndTheTrimmedName)
{
    DialogRig r;
    r.dialog.ShowDlg(preset({ 0 }), 4);
    EXPECT_EQ(r.text("labelPresetValue"), "005: Crunch 4x12");
    auto d = preset({ 0 });
    d.presetNumber = 1234;
    d.presetName = "Lead ";
    r.dialog.ShowDlg(d, 4);
    EXPECT_EQ(r.text("labelPresetValue"), "1234: Lead");
}

TEST(CabEasySetupDlgTest, ShownReportsOneCancelAndEscapeTwoOkThree)
{
    DialogRig r;
    const struct
    {
        const char* how;
        int code;
    } cases[] = { { "Cancel", 2 }, { "Escape", 2 }, { "OK", 3 }, { "Return on OK", 3 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.how);
        r.spy->clear();
        r.dialog.ShowDlg(preset({ 0, 2 }), 4);
        runPendingMessages();
        ASSERT_TRUE(r.dialog.isVisible());
        // The OK button has the keyboard focus.
        EXPECT_TRUE(r.widget("btnOK").hasKeyboardFocus(false));
        const juce::String how = c.how;
        if (how == "Cancel")
            r.click("btnCancel");
        else if (how == "OK")
            r.click("btnOK");
        else
        {
            r.mouse.key(juce::KeyPress(how == "Escape" ? juce::KeyPress::escapeKey : juce::KeyPress::returnKey));
            runPendingMessages();
        }
        EXPECT_FALSE(r.dialog.isVisible());
        EXPECT_EQ(r.spy->codes(), std::vector<int>({ 1, c.code }));
    }
}

// A preset without a cab block: the dialog says so in place of its review line and offers only
// Cancel, which has the keyboard focus; a preset with one brings the line and OK back.
TEST(CabEasySetupDlgTest, APresetWithoutACabBlockSaysSoAndOffersOnlyCancel)
{
    DialogRig r;
    const auto review = r.text("labelReview");
    ASSERT_TRUE(review.startsWith("Review the choices below")) << review;
    r.dialog.ShowDlg(preset({}), 4);
    runPendingMessages();
    EXPECT_EQ(r.text("labelReview"), "The current preset has no cab block: there is nothing to change.");
    EXPECT_FALSE(r.widget("btnOK").isVisible());
    EXPECT_TRUE(r.widget("btnCancel").hasKeyboardFocus(false));
    saveImageSnapshot(paintComponent(r.window), "CabEasySetupDialog-no-cab-block");
    // Return takes Cancel.
    r.mouse.key(juce::KeyPress(juce::KeyPress::returnKey));
    runPendingMessages();
    EXPECT_FALSE(r.dialog.isVisible());
    EXPECT_EQ(r.spy->codes(), std::vector<int>({ 1, 2 }));

    r.dialog.ShowDlg(preset({ 2 }), 4);
    runPendingMessages();
    EXPECT_EQ(r.text("labelReview"), review);
    EXPECT_TRUE(r.widget("btnOK").isVisible());
    EXPECT_TRUE(r.widget("btnOK").hasKeyboardFocus(false));
}

TEST(CabEasySetupDlgTest, TheMenuSetsAChoiceNoChangeGivesMinusOneAndDismissingKeepsIt)
{
    DialogRig r;
    r.dialog.ShowDlg(preset({ 0, 1, 2 }), 4);
    runPendingMessages();

    // Row 2's button: Scratchpad 4 is the fourth item.
    r.click("btnScratchpad2");
    ASSERT_NE(r.openMenu(), nullptr);
    r.pick(4);
    EXPECT_EQ(r.record().scratchpadChoice[1], 3);
    EXPECT_EQ(r.buttonText(1), " Scratchpad 4");

    // Row 1 through its arrow: "No Change" is the fifth item.
    r.click("arrowScratchpad1");
    ASSERT_NE(r.openMenu(), nullptr);
    r.pick(5);
    EXPECT_EQ(r.record().scratchpadChoice[0], -1);
    EXPECT_EQ(r.buttonText(0), " No Change");

    // Dismissed with Escape: row 3 keeps its choice, and the dialog stays open.
    r.click("btnScratchpad3");
    ASSERT_NE(r.openMenu(), nullptr);
    r.mouse.key(juce::KeyPress(juce::KeyPress::escapeKey));
    runPendingMessages();
    EXPECT_EQ(r.record().scratchpadChoice[2], 2);
    EXPECT_TRUE(r.dialog.isVisible());
    EXPECT_EQ(r.spy->last(), 1);

    // A row the preset does not use opens no menu, by its button or its arrow.
    for (const char* name : { "btnScratchpad4", "arrowScratchpad4" })
    {
        r.click(name);
        EXPECT_EQ(r.openMenu(), nullptr) << name;
    }
    EXPECT_EQ(r.record().scratchpadChoice[3], -1);
}

TEST(CabEasySetupDlgTest, TheCheckBoxFlipsByItsBoxAndByItsCaption)
{
    DialogRig r;
    r.dialog.ShowDlg(preset({ 0 }), 4);
    runPendingMessages();
    auto& box = r.widget<ZELToggleButton>("checkDontShow");
    EXPECT_FALSE(box.GetButtonState());

    const auto boxAt = r.window.getLocalPoint(&box, box.GetImageRect().getCentre());
    r.mouse.click(boxAt);
    runPendingMessages();
    EXPECT_TRUE(r.record().dontShow);

    // The caption of a box that has the focus already: the dialog counts the focus as a hit
    // only when the click gave it, so take the focus away first.
    r.widget("btnOK").grabKeyboardFocus();
    r.mouse.click(r.window.getLocalPoint(&box, juce::Point<int>(120, 12)));
    runPendingMessages();
    EXPECT_FALSE(r.record().dontShow);

    // Shown again, the box shows the record's flag.
    auto d = preset({ 0 });
    d.dontShow = true;
    r.dialog.ShowDlg(d, 4);
    EXPECT_TRUE(box.GetButtonState());
}

TEST(CabEasySetupDlgTest, WithoutItsSectionTheDialogIsEmptyButStillReports)
{
    SkinManager none;
    CabEasySetupDlg dialog(&none);
    ChangeSpy spy(dialog, [&] { return (int) dialog.GetChangeCode(); });
    EXPECT_TRUE(dialog.getBounds().isEmpty());
    EXPECT_EQ(dialog.getNumChildComponents(), 0);
    dialog.ShowDlg(preset({ 0, 1 }), 4);
    runPendingMessages();
    EXPECT_EQ(spy.codes(), std::vector<int>({ 1 }));
    EASY_CAB_DATA out;
    dialog.GetSmartCabData(out);
    EXPECT_EQ(out.scratchpadChoice[1], 1);
    EXPECT_EQ(dialog.scratchpadButtonText(4), " No Change");

    CabEasySetupDlg noSkin(nullptr);
    EXPECT_TRUE(noSkin.getBounds().isEmpty());
}
