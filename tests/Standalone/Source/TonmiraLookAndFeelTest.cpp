/*
 * Tests the skin-driven look-and-feel: each test loads a built skin, or a small document of its
 * own, into a SkinManager and initialises the look-and-feel from it. It then checks the pixels the
 * look-and-feel paints into images or real windows against the skin's palette. A borderless
 * TestWindow puts the title bar at the window's origin, so coordinates can be read straight off a
 * snapshot. inkBounds finds where text or icons landed by comparing every pixel with the expected
 * background. Tests that open real windows, menus or alerts pump the message loop until the
 * desktop reaches the wanted state, and save snapshots for inspection.
 */
#include "GuiHarness.h"
#include "GuiSnapshot.h"
#include "MainAppWindow.h"
#include "MessagePump.h"
#include "ScopedTempFolder.h"
#include "SkinTestSupport.h"
#include "TestSeams.h"
#include "TonmiraLookAndFeel.h"
#include "TonmiraXEventWake.h"
#include "UI/SkinManager.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{
// The skin's palette, as the committed skin sources give it.
const juce::Colour kTitleTop(0xff262a30), kTitleBottom(0xff1a1d21), kText1(0xffe4e7eb), kSuccess(0xff4cc38a);
const juce::Colour kBg1(0xff181b1f), kLineStrong(0xff3b424b), kAccentFill(0xff24405c), kPaper(0xffe6eaee);
const juce::Colour kPaperLine(0xffa7b0ba), kError(0xfff0605a);

// Compares only the red, green and blue channels, each within the tolerance, and ignores alpha;
// with the default 3, a channel of 0x30 matches anything from 0x2d to 0x33.
bool near(juce::Colour a, juce::Colour b, int tolerance = 3)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

::testing::AssertionResult colourIs(juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    if (near(actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    // The failure message prints both colours with their alpha, so a mismatch shows how far apart
    // they are.
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " is not "
                                         << expected.toDisplayString(true);
}

// Bounds of the pixels in the area that differ from the background by more than the tolerance.
juce::Rectangle<int> inkBounds(const juce::Image& image, juce::Rectangle<int> area, juce::Colour background,
                               int tolerance = 40)
{
    // INT_MAX and INT_MIN are sentinels: if no pixel differs, left stays INT_MAX and an empty
    // rectangle is returned.
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    // Clamping the area to the image keeps every getPixelAt call inside the image when a caller's
    // area runs past an edge.
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (!near(image.getPixelAt(x, y), background, tolerance))
            {
                left = std::min(left, x);
                // Right and bottom are exclusive, so a single ink pixel at (5, 7) gives the
                // rectangle (5, 7, 1, 1).
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    return left == INT_MAX ? juce::Rectangle<int>() : juce::Rectangle<int>(left, top, right - left, bottom - top);
}

// Each test starts with the built skin loaded and the look-and-feel initialised from it; a failed
// load stops the test before anything is drawn.
class LookAndFeelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadBuiltSkin(skin));
        lookAndFeel.Initialize();
    }

    SkinManager skin;
    // Declared after skin, so the skin already exists when its address is handed over here, and it
    // is destroyed only after the look-and-feel.
    TonmiraLookAndFeel lookAndFeel { &skin };
};

// A document window with minimise and close buttons drawn by the look-and-feel, without a
// border, so that the title bar starts at the window's top-left corner.
class TestWindow final : public juce::DocumentWindow
{
public:
    // The window is the title bar plus 60 pixels tall; when the look-and-feel reports a height of
    // 0, the framework's own title-bar height is kept, so there is still a bar to snapshot.
    TestWindow(const juce::String& name, TonmiraLookAndFeel& look, int width = 1026)
        : juce::DocumentWindow(name, juce::Colours::black,
                               juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, false)
    {
        setLookAndFeel(&look);
        setUsingNativeTitleBar(false);
        if (look.GetTitleBarHeight() > 0)
            setTitleBarHeight(look.GetTitleBarHeight());
        setBounds(60, 60, width, getTitleBarHeight() + 60);
        // Put on the desktop and shown, so the window can become active and can receive clicks
        // through the window system.
        addToDesktop(getDesktopWindowStyleFlags());
        setVisible(true);
    }
    // Clears the look-and-feel before destruction, so no component still refers to it when it is
    // destroyed.
    ~TestWindow() override { setLookAndFeel(nullptr); }

    juce::BorderSize<int> getBorderThickness() override { return {}; }
    // Counts close requests instead of closing, so a test can wait for the count to reach 1 while
    // the window stays alive.
    void closeButtonPressed() override { ++closes; }

    // Captures only the title-bar strip at scale 1, so one image pixel is one component pixel.
    juce::Image titleBar() { return createComponentSnapshot({ 0, 0, getWidth(), getTitleBarHeight() }, false, 1.0f); }

    int closes = 0;
};

// A pixel of the title gradient at the row, away from any text.
juce::Colour gradientAt(int row, int height = 26)
{
    // Samples the vertical gradient at the centre of the row: row 0 of 26 gives 0.5 / 26, about
    // 0.019, and row 25 gives 25.5 / 26, about 0.98, so the first and last rows sit just inside
    // the two ends.
    return kTitleTop.interpolatedWith(kTitleBottom, (static_cast<float>(row) + 0.5f) / static_cast<float>(height));
}

TEST_F(LookAndFeelFixture, MainWindowTitleBarShowsGradientSessionNameIconAndStatus)
{
    TestWindow window(MainAppWindow::kWindowName, lookAndFeel);
    const int w = window.getWidth();
    // Activation must be reached first, since an inactive bar is drawn with a brighter gradient
    // and a dimmer icon and status.
    ASSERT_TRUE(pumpMessagesUntil([&] { return window.isActiveWindow(); }));

    // Before the shell's first state: no icon, so neither icon nor status text.
    EXPECT_EQ(lookAndFeel.getStatusText(), "Not Connected");
    auto bar = window.titleBar();
    EXPECT_TRUE(colourIs(bar.getPixelAt(150, 0), gradientAt(0)));
    EXPECT_TRUE(colourIs(bar.getPixelAt(150, 25), gradientAt(25)));
    // The left 196 pixels hold the icon and the status text; with no icon yet, nothing there may
    // differ from the mid-row gradient by more than 12.
    EXPECT_TRUE(inkBounds(bar, { 0, 0, 196, 26 }, gradientAt(13), 12).isEmpty());

    // The session name is centred in (196, 1, 632, h) whatever the window's width.
    const auto name = inkBounds(bar, { 196, 0, 632, 26 }, gradientAt(13));
    // The name rectangle is 632 wide and starts at x 196, so the ink's centre must be 196 + 316 =
    // 512, within 2 pixels.
    EXPECT_NEAR(name.getCentreX(), 196 + 316, 2);
    EXPECT_GT(name.getWidth(), 60);

    // Each connection state, with the status text it must set and whether the icon's centre shows
    // the success colour; connecting reads the same as not connected.
    const struct
    {
        CONNECTION_STATE state;
        const char* status;
        bool lit;
    } states[] = { { eConnectionNotConnected, "Not Connected", false },
                   { eConnectionConnected, "Connected!", true },
                   { eConnectionConnecting, "Not Connected", false } };
    int connectedWidth = 0, notConnectedWidth = 0;
    for (const auto& s : states)
    {
        SCOPED_TRACE(s.status);
        lookAndFeel.SetDocumentWindowIcon(&window, s.state);
        EXPECT_EQ(lookAndFeel.getStatusText(), s.status);
        bar = window.titleBar();
        // The icon's centre: the connected dot in the success colour, the ring's empty middle.
        EXPECT_EQ(near(bar.getPixelAt(16, 13), kSuccess, 20), s.lit);
        // Status ink is looked for to the right of the icon, between x 26 and x 196.
        const auto status = inkBounds(bar, { 26, 0, 170, 26 }, gradientAt(13));
        EXPECT_GE(status.getX(), 27);
        (s.lit ? connectedWidth : notConnectedWidth) = status.getWidth();
        saveImageSnapshot(bar, juce::String("TitleBar-main-") + s.status);
    }
    // The longer not-connected text must come out more than 10 pixels wider than the connected
    // one, which shows that the status width follows its text.
    EXPECT_GT(notConnectedWidth, connectedWidth + 10);

    // A session name wider than its rectangle ends in an ellipsis and stays inside it.
    lookAndFeel.setSessionName(juce::String::repeatedString("Very long session name ", 10) + "*");
    bar = window.titleBar();
    // The search area extends past the name rectangle on both sides, so ink drawn outside the
    // rectangle would be caught by the two checks below.
    const auto longName = inkBounds(bar, { 180, 0, w - 260, 26 }, gradientAt(13));
    EXPECT_GE(longName.getX(), 196);
    EXPECT_LE(longName.getRight(), 196 + 632);
    // A short, realistic name is set back before the saved snapshot.
    lookAndFeel.setSessionName("Crunch 4x12 Blend*");
    saveImageSnapshot(window.titleBar(), "TitleBar-main-session");
}

TEST_F(LookAndFeelFixture, AnInactiveMainWindowBrightensTheGradientAndDimsIconAndStatus)
{
    TestWindow window(MainAppWindow::kWindowName, lookAndFeel);
    lookAndFeel.SetDocumentWindowIcon(&window, eConnectionConnected);
    ASSERT_TRUE(pumpMessagesUntil([&] { return window.isActiveWindow(); }));
    const auto active = window.titleBar();

    // A second window sharing the look-and-feel is brought to the front and takes activation from
    // the main window.
    TestWindow other("Other window", lookAndFeel, 300);
    other.toFront(true);
    ASSERT_TRUE(pumpMessagesUntil([&] { return !window.isActiveWindow(); }));
    const auto inactive = window.titleBar();
    saveImageSnapshot(inactive, "TitleBar-main-inactive");

    // Inactive, each row of the gradient is the active colour brightened by 0.15.
    EXPECT_TRUE(colourIs(inactive.getPixelAt(150, 0), gradientAt(0).brighter(0.15f)));
    EXPECT_TRUE(colourIs(inactive.getPixelAt(150, 25), gradientAt(25).brighter(0.15f)));
    // The dot at 60 % over the brighter gradient; the session name keeps full strength.
    const auto dot = inactive.getPixelAt(16, 13);
    // The dot's colour lies 60 % of the way from the brightened mid-row gradient to the success
    // colour, with a tolerance of 6 for anti-aliasing.
    EXPECT_TRUE(colourIs(dot, gradientAt(13).brighter(0.15f).interpolatedWith(kSuccess, 0.6f), 6));
    EXPECT_TRUE(colourIs(active.getPixelAt(16, 13), kSuccess, 6));
    const auto nameBox = inkBounds(active, { 196, 0, 632, 26 }, gradientAt(13));
    // Takes the brightest green value of any pixel in the name's box in each image; both must be
    // within 12 of the text colour's green, so inactivity does not dim the name.
    juce::uint8 brightestActive = 0, brightestInactive = 0;
    for (int y = nameBox.getY(); y < nameBox.getBottom(); ++y)
        for (int x = nameBox.getX(); x < nameBox.getRight(); ++x)
        {
            brightestActive = std::max(brightestActive, active.getPixelAt(x, y).getGreen());
            brightestInactive = std::max(brightestInactive, inactive.getPixelAt(x, y).getGreen());
        }
    EXPECT_NEAR(brightestActive, kText1.getGreen(), 12);
    EXPECT_NEAR(brightestInactive, kText1.getGreen(), 12);
}

TEST_F(LookAndFeelFixture, ButtonsSitAtTheirOffsetsFromTheTitleBarsRightEnd)
{
    TestWindow main(MainAppWindow::kWindowName, lookAndFeel);
    // The offsets are measured from the title-bar area's width, which equals the window width here
    // because the window has no border.
    const int w = main.getTitleBarArea().getWidth();
    ASSERT_NE(main.getCloseButton(), nullptr);
    ASSERT_NE(main.getMinimiseButton(), nullptr);
    // Both buttons are 28 x 20 and 3 pixels down; close ends 4 pixels from the right end and
    // minimise sits just left of it, so at width 1026 they start at x 994 and x 962.
    EXPECT_EQ(main.getCloseButton()->getBounds(), juce::Rectangle<int>(w - 32, 3, 28, 20));
    EXPECT_EQ(main.getMinimiseButton()->getBounds(), juce::Rectangle<int>(w - 64, 3, 28, 20));
    EXPECT_EQ(main.getCloseButton()->getName(), "Close");
    // There is no maximise button because TestWindow requests only minimise and close.
    EXPECT_EQ(main.getMaximiseButton(), nullptr);

    // Another window: its own name centred over the whole bar at 0.65 x its height, and only
    // the close button placed.
    TestWindow tools("Tools", lookAndFeel, 420);
    ASSERT_NE(tools.getMinimiseButton(), nullptr);
    // For the 420-wide window the close button starts at 420 - 32 = 388; the minimise button still
    // exists but gets empty bounds.
    EXPECT_EQ(tools.getCloseButton()->getBounds(), juce::Rectangle<int>(420 - 32, 3, 28, 20));
    EXPECT_TRUE(tools.getMinimiseButton()->getBounds().isEmpty());
    const auto bar = tools.titleBar();
    saveImageSnapshot(bar, "TitleBar-other-window");
    // The name's ink is searched for left of the close button, and its centre must be the whole
    // bar's centre, 420 / 2 = 210.
    const auto name = inkBounds(bar, { 0, 0, 380, 26 }, gradientAt(13));
    EXPECT_NEAR(name.getCentreX(), 210, 2);
    // 0.65 x 26 = 16.9 pixels: a capital T stands about 10.6 pixels high, against 8.1 at 13.
    EXPECT_GE(name.getHeight(), 10);
}

TEST_F(LookAndFeelFixture, AClickThroughTheXServerOnTheCloseButtonReachesTheWindow)
{
    // As in the application: the hover's repaint reads from the X connection outside the
    // message loop's handler and can leave the click waiting in Xlib's queue.
    TonmiraXEventWake wake;
    TestWindow window(MainAppWindow::kWindowName, lookAndFeel);
    // Waiting for a peer means the window exists in the window system, so the close button's
    // screen position is valid for an external click.
    ASSERT_TRUE(pumpMessagesUntil([&] { return window.isShowing() && window.getPeer() != nullptr; }));
    const auto target = window.getCloseButton()->getScreenBounds().getCentre();
    // A child process moves the pointer and clicks through the X server, so the event reaches the
    // window by the same route as a user's click.
    juce::ChildProcess xdotool;
    ASSERT_TRUE(xdotool.start(juce::StringArray { "xdotool", "mousemove", juce::String(target.x),
                                                  juce::String(target.y), "click", "1" }));
    // Let the pointer move back out afterwards, so that later tests start without a hover.
    EXPECT_TRUE(pumpMessagesUntil([&] { return !xdotool.isRunning(); }));
    // Passes only once closeButtonPressed has run, which needs the message loop to handle the
    // queued click.
    EXPECT_TRUE(pumpMessagesUntil([&] { return window.closes == 1; }));
    juce::ChildProcess away;
    // Moves the pointer to the screen's corner and waits up to 5 seconds for the process to
    // finish.
    away.start(juce::StringArray { "xdotool", "mousemove", "0", "0" });
    away.waitForProcessToFinish(5000);
}

TEST_F(LookAndFeelFixture, ColourIdsAndValuesAfterInitialize)
{
    const struct
    {
        int id;
        juce::uint32 argb;
    } ids[] = {
        { juce::PopupMenu::backgroundColourId, 0xff181b1f },
        { juce::PopupMenu::headerTextColourId, 0xff9ba4ae },
        { juce::PopupMenu::textColourId, 0xffe4e7eb },
        { juce::PopupMenu::highlightedBackgroundColourId, 0xff24405c },
        { juce::PopupMenu::highlightedTextColourId, 0xffe4e7eb },
        { juce::AlertWindow::backgroundColourId, 0xffe6eaee },
        { juce::AlertWindow::textColourId, 0xff111418 },
        { juce::AlertWindow::outlineColourId, 0xffa7b0ba },
        { juce::ComboBox::outlineColourId, 0xffa7b0ba },
        { juce::ComboBox::buttonColourId, 0xffd3dae2 },
        { juce::ComboBox::arrowColourId, 0xff111418 },
        { juce::TextButton::buttonColourId, 0xffd3dae2 },
        { juce::TextEditor::highlightColourId, 0xffb9d9fa },
    };
    // Each colour id must hold exactly the listed ARGB value; on failure the id is printed in hex.
    for (const auto& c : ids)
        EXPECT_EQ(lookAndFeel.findColour(c.id).getARGB(), c.argb) << std::hex << c.id;
    // Initialize also fixes the title-bar height, the menu-bar rectangle and the 13-pixel fonts in
    // the skin's family that the checks below read.
    EXPECT_EQ(lookAndFeel.GetTitleBarHeight(), 26);
    juce::Rectangle<int> menuBar;
    lookAndFeel.GetMenuBarBounds(menuBar);
    EXPECT_EQ(menuBar, juce::Rectangle<int>(8, 0, 400, 24));
    EXPECT_FLOAT_EQ(lookAndFeel.getPopupMenuFont().getHeight(), 13.0f);
    EXPECT_EQ(lookAndFeel.getPopupMenuFont().getTypefaceName(), "Tonmira Sans");
    EXPECT_FLOAT_EQ(lookAndFeel.getAlertWindowMessageFont().getHeight(), 13.0f);
}

// A skin made of the built package and a document of the test's own.
class OwnDocumentFixture : public ::testing::Test
{
protected:
    // Copies the built skin's asset archive beside a generated document whose skin attribute names
    // that archive, and wraps the given sections in a SKIN element. It loads the document with
    // engine version 3.0 and returns whether the load succeeded.
    bool loadWith(const juce::String& sections)
    {
        builtSkinDocument().getSiblingFile("TM_v3_assets.zip").copyFileTo(temp.child("TM_v3_assets.zip"));
        const auto doc = temp.child("own.tovip");
        doc.replaceWithText("<SKIN name=\"Own\" skin=\"TM_v3_assets.zip\" skinEngineVersion=\"3.0\">" + sections
                            + "</SKIN>");
        return skin.loadSkin(doc.getFullPathName(), 3.0);
    }

    // Declared first, so the temporary folder is removed only after the skin that read from it has
    // been destroyed.
    ScopedTempFolder temp;
    RecordingAlerts alerts;
    SkinManager skin;
};

TEST_F(OwnDocumentFixture, TitleBarHeightIs26WithoutTheSectionAnd0WithoutItsAttribute)
{
    {
        // With no title-bar section the height falls back to 26 and there is no status text.
        ASSERT_TRUE(loadWith("<MenuBarSkin/>"));
        TonmiraLookAndFeel look(&skin);
        look.Initialize();
        EXPECT_EQ(look.GetTitleBarHeight(), 26);
        EXPECT_EQ(look.getStatusText(), "");
        // No Widget for the buttons: they are 0 x 0.
        TestWindow window(MainAppWindow::kWindowName, look);
        // The close button exists, but with no widget to place it, its bounds are empty.
        EXPECT_TRUE(window.getCloseButton()->getBounds().isEmpty());
    }
    // With the section present but no height attribute the height is 0, and the connection-status
    // widget brings back the not-connected text.
    ASSERT_TRUE(loadWith("<TitlebarSkin gradientTop=\"FF000000\"><Widget name=\"connectionStatus\" fontSize=\"12\"/>"
                         "</TitlebarSkin>"));
    TonmiraLookAndFeel look(&skin);
    look.Initialize();
    EXPECT_EQ(look.GetTitleBarHeight(), 0);
    EXPECT_EQ(look.getStatusText(), "Not Connected");
}

TEST_F(OwnDocumentFixture, PresentSectionsWithoutColoursGiveTransparentOrLightGrey)
{
    // The sections are present but empty, so each colour id comes out fully transparent (ARGB 0),
    // except the text-editor highlight, which falls back to light grey.
    ASSERT_TRUE(loadWith("<ComboBoxSkin/><TextEditorSkin/><ButtonSkin/>"));
    TonmiraLookAndFeel look(&skin);
    look.Initialize();
    EXPECT_EQ(look.findColour(juce::ComboBox::outlineColourId).getARGB(), 0u);
    EXPECT_EQ(look.findColour(juce::ComboBox::arrowColourId).getARGB(), 0u);
    EXPECT_EQ(look.findColour(juce::TextEditor::highlightColourId), juce::Colours::lightgrey);
    EXPECT_EQ(look.findColour(juce::TextButton::buttonColourId).getARGB(), 0u);
    // Without border and fill colours the painted button keeps its colours; its border is 0 wide.
    juce::Image image(juce::Image::ARGB, 40, 20, true);
    {
        juce::Graphics g(image);
        look.drawPaintedButton(g, { 0.0f, 0.0f, 40.0f, 20.0f });
    }
    // Both the centre and the left edge at x 0 show the fill, so no border was drawn over the
    // edge.
    EXPECT_EQ(image.getPixelAt(20, 10).getARGB(), 0xffd3dae2u);
    EXPECT_EQ(image.getPixelAt(0, 10).getARGB(), 0xffd3dae2u);
}
// Makes the look-and-feel the default for the scope, as the shell does.
class ScopedDefaultLookAndFeel
{
public:
    // Sets the default for every component without a look-and-feel of its own, such as the menu
    // and alert windows the framework creates.
    explicit ScopedDefaultLookAndFeel(juce::LookAndFeel& look) { juce::LookAndFeel::setDefaultLookAndFeel(&look); }
    ~ScopedDefaultLookAndFeel()
    {
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        // Clearing the typeface cache keeps typefaces resolved through the skin's faces from being
        // reused by later tests under another default.
        juce::Typeface::clearTypefaceCache();
    }
};

// Paints into a new, fully transparent ARGB image of the given size and returns it.
juce::Image paintWith(int w, int h, const std::function<void(juce::Graphics&)>& paint)
{
    juce::Image image(juce::Image::ARGB, w, h, true);
    juce::Graphics g(image);
    paint(g);
    return image;
}

TEST_F(LookAndFeelFixture, PopupMenusHaveTheSkinsBackgroundBorderAndFont)
{
    // A direct draw: a 1-pixel border in the strong line colour, seen at opposite corners, and the
    // first background everywhere inside it from (1, 1).
    const auto image = paintWith(120, 60, [&](juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground(g, 120, 60); });
    EXPECT_EQ(image.getPixelAt(60, 30), kBg1);
    EXPECT_EQ(image.getPixelAt(0, 0), kLineStrong);
    EXPECT_EQ(image.getPixelAt(119, 59), kLineStrong);
    EXPECT_EQ(image.getPixelAt(1, 1), kBg1);

    // A real menu, as the menu bar opens it.
    const ScopedDefaultLookAndFeel asDefault(lookAndFeel);
    TestWindow window(MainAppWindow::kWindowName, lookAndFeel, 500);
    juce::PopupMenu sub;
    sub.addItem(1, "None");
    sub.addItem(2, "Min Phase", true, true);
    sub.addItem(3, "Auto Trim");
    juce::PopupMenu menu;
    menu.addSectionHeader("Settings");
    menu.addItem(10, "IR Search Paths...");
    menu.addItem(11, "Audio Settings...", true, false);
    menu.addSeparator();
    menu.addSubMenu("Default Processing Mode", sub);
    menu.addItem(12, "Disabled item", false);
    // The menu opens asynchronously beside a 1 x 1 screen area, so the test must pump messages
    // until its window appears.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetScreenArea({ 80, 110, 1, 1 }));
    juce::Component* shown = nullptr;
    // The menu is taken to be any showing desktop component, other than the test window, that is
    // wider than 100 pixels.
    ASSERT_TRUE(pumpMessagesUntil([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* c = juce::Desktop::getInstance().getComponent(i); c != &window && c->isShowing()
                                                                          && c->getWidth() > 100)
                shown = c;
        return shown != nullptr;
    }));
    const auto snapshot = paintComponent(*shown);
    saveImageSnapshot(snapshot, "PopupMenu");
    // The middle of the top edge shows the border colour, and a point just inside the bottom-left
    // corner shows the background.
    EXPECT_EQ(snapshot.getPixelAt(snapshot.getWidth() / 2, 0), kLineStrong);
    EXPECT_EQ(snapshot.getPixelAt(2, snapshot.getHeight() - 3), kBg1);
    // Dismissing and running pending messages removes the menu window before the default
    // look-and-feel is restored and the test window is destroyed.
    juce::PopupMenu::dismissAllActiveMenus();
    runPendingMessages();
}

TEST_F(LookAndFeelFixture, MenuBarItemsLightOnlyWhenOpenOrUnderTheMouse)
{
    juce::MenuBarComponent bar;
    bar.setSize(400, 24);
    bar.setLookAndFeel(&lookAndFeel);
    // Paints one 80 x 24 title with the hover and open flags; the over flag is passed both as
    // highlighted and as under the mouse.
    const auto item = [&](bool over, bool open) {
        return paintWith(80, 24, [&](juce::Graphics& g) {
            lookAndFeel.drawMenuBarItem(g, 80, 24, 0, "Settings", over, open, over, bar);
        });
    };
    // The colour of the text, read where it covers a pixel most.
    const auto textColour = [](const juce::Image& image, juce::Colour background) {
        juce::Colour best = background;
        int bestDistance = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt(x, y);
                const int d = std::abs(c.getRed() - background.getRed()) + std::abs(c.getGreen() - background.getGreen())
                              + std::abs(c.getBlue() - background.getBlue()) + std::abs(c.getAlpha() - background.getAlpha());
                if (d > bestDistance)
                    best = c, bestDistance = d;
            }
        return best;
    };
    const auto rest = item(false, false), open = item(false, true), over = item(true, false);
    // The pixel at (2, 2) is away from the text, so it shows the fill or, at rest, nothing.
    EXPECT_EQ(rest.getPixelAt(2, 2).getAlpha(), 0) << "the bar paints no background";
    EXPECT_EQ(open.getPixelAt(2, 2), kAccentFill);
    EXPECT_EQ(over.getPixelAt(2, 2), kAccentFill);
    EXPECT_TRUE(colourIs(textColour(rest, juce::Colours::transparentBlack), kText1, 8));
    // Over the accent fill the text turns white.
    EXPECT_TRUE(colourIs(textColour(open, kAccentFill), juce::Colours::white, 8));

    // Without a MenuBarSkin the default text colours; a disabled bar never lights.
    TonmiraLookAndFeel plain(nullptr);
    bar.setLookAndFeel(&plain);
    const auto plainRest = paintWith(80, 24, [&](juce::Graphics& g) {
        plain.drawMenuBarItem(g, 80, 24, 0, "Settings", false, false, false, bar);
    });
    EXPECT_TRUE(colourIs(textColour(plainRest, juce::Colours::transparentBlack), juce::Colour(0xff909090), 8));
    const auto plainOpen = paintWith(80, 24, [&](juce::Graphics& g) {
        plain.drawMenuBarItem(g, 80, 24, 0, "Settings", true, true, true, bar);
    });
    // When open, the plain look-and-feel fills with its popup highlight colour, so the text colour
    // is measured against that colour.
    EXPECT_TRUE(colourIs(textColour(plainOpen, plain.findColour(juce::PopupMenu::highlightedBackgroundColourId)),
                         juce::Colour(0xffffcc00), 8));
    bar.setLookAndFeel(&lookAndFeel);
    // A bar that a modal window blocks takes no click: the title under the pointer does not
    // light, the open menu's title does.
    {
        juce::Component modal;
        // While a modal component is active the bar's clicks are blocked: a hovered title must
        // stay unlit, while a title whose menu is open still lights.
        modal.enterModalState(false);
        EXPECT_EQ(item(true, false).getPixelAt(2, 2).getAlpha(), 0) << "lit under a modal window";
        EXPECT_EQ(item(false, true).getPixelAt(2, 2), kAccentFill);
        modal.exitModalState(0);
    }
    // Runs the messages queued by entering and leaving the modal state before the next checks.
    runPendingMessages();

    bar.setEnabled(false);
    const auto disabled = item(true, true);
    // A disabled bar paints no background even for a hovered, open title.
    EXPECT_EQ(disabled.getPixelAt(2, 2).getAlpha(), 0);
    int strongest = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            strongest = std::max(strongest, int(disabled.getPixelAt(x, y).getAlpha()));
    // The largest alpha anywhere in the image belongs to the text, at about 128, half of full
    // opacity.
    EXPECT_NEAR(strongest, 128, 3) << "the popup text colour at half alpha";
    // Cleared before the look-and-feel it points to is destroyed.
    bar.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeelFixture, AlertIconsAreDrawnFaintAndMoveTheTextByHalfTheirWidth)
{
    // Builds an alert with the given icon type and paints only its box, with a fixed 360 x 40 text
    // area at (20, 50) and a 13-point layout wrapped at 300 pixels.
    const auto draw = [&](juce::MessageBoxIconType type) {
        juce::AlertWindow alert("Error", {}, type);
        alert.setLookAndFeel(&lookAndFeel);
        alert.setSize(400, 120);
        juce::AttributedString text;
        text.append("The requested device could not be found.", juce::Font(13.0f), juce::Colours::black);
        juce::TextLayout layout;
        layout.createLayout(text, 300.0f);
        auto image = paintWith(400, 120, [&](juce::Graphics& g) {
            lookAndFeel.drawAlertBox(g, alert, { 20, 50, 360, 40 }, layout);
        });
        alert.setLookAndFeel(nullptr);
        return image;
    };
    const auto none = draw(juce::MessageBoxIconType::NoIcon);
    const auto warning = draw(juce::MessageBoxIconType::WarningIcon);
    const auto question = draw(juce::MessageBoxIconType::QuestionIcon);
    // With no icon, the point (24, 24) shows plain paper.
    EXPECT_EQ(none.getPixelAt(24, 24), kPaper);
    // The icons' marks, 40 % over the paper.
    EXPECT_TRUE(colourIs(warning.getPixelAt(14, 24), kPaper.interpolatedWith(juce::Colour(0xffc98a12), 0.4f), 2));
    EXPECT_TRUE(colourIs(question.getPixelAt(14, 24), kPaper.interpolatedWith(juce::Colour(0xff4e5864), 0.4f), 2));
    // Inside the box's border, which runs down its left edge.
    const auto textOf = [](const juce::Image& image) { return inkBounds(image, { 4, 48, 392, 44 }, kPaper); };
    // Either icon moves the text's first ink 32 pixels to the right of where it sits with no icon.
    EXPECT_EQ(textOf(warning).getX() - textOf(none).getX(), 32);
    EXPECT_EQ(textOf(question).getX() - textOf(none).getX(), 32);

    // A real alert box with its buttons, for review.
    const ScopedDefaultLookAndFeel asDefault(lookAndFeel);
    // Shown with the skin as the default, so its buttons and layout are the ones the framework
    // builds.
    juce::AlertWindow alert("Error", "The requested device could not be found.", juce::MessageBoxIconType::WarningIcon);
    alert.addButton("Cancel", 0);
    alert.addButton("OK", 1);
    alert.setVisible(true);
    const auto snapshot = paintComponent(alert);
    saveImageSnapshot(snapshot, "AlertWindow");
    // Near the top-right corner, inside the border, the alert shows the paper colour.
    EXPECT_EQ(snapshot.getPixelAt(snapshot.getWidth() - 4, 4), kPaper);
    juce::TextButton* ok = nullptr;
    // The OK button is found among the alert's children by type and text.
    for (auto* child : alert.getChildren())
        if (auto* b = dynamic_cast<juce::TextButton*>(child); b != nullptr && b->getButtonText() == "OK")
            ok = b;
    ASSERT_NE(ok, nullptr);
    const auto button = paintComponent(*ok);
    // Sampled 6 pixels in from the left at mid-height, inside the border, to read the fill.
    EXPECT_TRUE(colourIs(button.getPixelAt(6, button.getHeight() / 2), juce::Colour(0xffd3dae2), 2));
}

TEST_F(LookAndFeelFixture, TextButtonsKeepTheirColoursWhenHoveredOrPressed)
{
    juce::TextButton button("OK");
    button.setSize(80, 26);
    button.setLookAndFeel(&lookAndFeel);
    const auto paint = [&](bool over, bool down) {
        return paintWith(80, 26, [&](juce::Graphics& g) {
            // Red is passed as the background colour; the checks show that the look-and-feel
            // paints its own fill regardless of it.
            lookAndFeel.drawButtonBackground(g, button, juce::Colours::red, over, down);
        });
    };
    const auto rest = paint(false, false), pressed = paint(true, true);
    EXPECT_EQ(rest.getPixelAt(40, 13), juce::Colour(0xffd3dae2));
    EXPECT_EQ(pressed.getPixelAt(40, 13), juce::Colour(0xffd3dae2));
    // Row 0 is the top border, within 2 per channel of its colour.
    EXPECT_TRUE(colourIs(rest.getPixelAt(40, 0), juce::Colour(0xff8e99a5), 2));
    // The top-left corner stays at the origin; pressed, the shape is half a pixel smaller.
    EXPECT_EQ(rest.getPixelAt(79, 13).getAlpha() > pressed.getPixelAt(79, 13).getAlpha(), true);
    button.setLookAndFeel(nullptr);
}

TEST_F(LookAndFeelFixture, TheMeterLightsRoundedSegmentsOfSeven)
{
    // These equal the success and error colours of the palette; unlit segments show the paper line
    // colour.
    const juce::Colour lit(0xff4cc38a), clip(0xfff0605a);
    const struct
    {
        float level;
        int litSegments;
    } levels[] = { { 0.0f, 0 }, { 0.5f, 4 }, { 1.0f, 7 } };
    for (const auto& l : levels)
    {
        const auto meter = paintWith(168, 22, [&](juce::Graphics& g) { lookAndFeel.drawLevelMeter(g, 168, 22, l.level); });
        saveImageSnapshot(meter, "InputMeter-" + juce::String(l.level, 1));
        // Segment width is (168 - 6) / 7, about 23.14 pixels, after a 3-pixel margin at each end.
        const float sw = (168.0f - 6.0f) / 7.0f;
        for (int i = 0; i < 7; ++i)
        {
            // Samples each segment's centre on the middle row: segment 0 at round(3 + 0.5 x 23.14)
            // = 15, segment 6 at round(3 + 6.5 x 23.14) = 153.
            const auto pixel = meter.getPixelAt(juce::roundToInt(3.0f + (float(i) + 0.5f) * sw), 11);
            // A segment is lit when its index is below the expected count; the last one, index 6,
            // lights in the clip colour, so only level 1.0 shows it.
            const auto expected = i >= l.litSegments ? kPaperLine : (i < 6 ? lit : clip);
            EXPECT_EQ(pixel, expected) << "level " << l.level << ", segment " << i;
        }
    }
}

TEST_F(LookAndFeelFixture, TextInTheDefaultFontUsesTheSkinsFaces)
{
    // As the default, the look-and-feel decides which typeface a plain juce::Font resolves to.
    const ScopedDefaultLookAndFeel asDefault(lookAndFeel);
    const struct
    {
        int style;
        const char* expected;
    } styles[] = { { juce::Font::plain, "Regular" }, { juce::Font::bold, "Bold" },
                   { juce::Font::italic, "Italic" }, { juce::Font::bold | juce::Font::italic, "Bold Italic" } };
    for (const auto& s : styles)
    {
        // Each style of a 15-point default font must resolve to the skin's family, with the
        // matching style name.
        const juce::Font font(15.0f, s.style);
        ASSERT_NE(font.getTypefacePtr(), nullptr);
        EXPECT_EQ(font.getTypefacePtr()->getName(), "Tonmira Sans");
        EXPECT_EQ(font.getTypefacePtr()->getStyle(), s.expected);
    }
    // A skin font made bold by the framework (the alert title) keeps the skin's family.
    const auto title = lookAndFeel.getAlertWindowTitleFont();
    EXPECT_EQ(title.getTypefacePtr()->getName(), "Tonmira Sans");
    EXPECT_EQ(title.getTypefacePtr()->getStyle(), "Bold");
}
} // namespace
