#pragma once

#include "TonmiraConnectionState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SkinManager;
class SkinValues;

// The two colours of the title bar's vertical gradient.
struct COLOR_GRADIENT
{
    juce::Colour top;
    juce::Colour bottom;
};

// One title-bar button as the skin describes it.
struct DRAWABLEIMAGE_DATA
{
    juce::DrawableImage up, over, down, upOn, overOn, downOn;
    juce::String toolTip;             // the button's component name
    juce::int32 positionX = 0;        // in the main window: offset from the title bar's right end
    juce::int32 positionY = 0;
    juce::int32 positionXDialog = 0;  // in other windows (close button only)
    juce::int32 positionYDialog = 0;
};

// The application's look-and-feel: the framework's own parts (title bars and their buttons,
// popup menus, the menu bar, alert boxes, text buttons, combo boxes, text editors and the input
// level meter) drawn from the skin. Initialize reads the skin's eight sections; the shell then
// makes the instance the default look-and-feel. The skin's typefaces also serve every font the
// framework asks for by the default sans-serif name, so text looks the same on every machine.
class TonmiraLookAndFeel : public juce::LookAndFeel_V2
{
public:
    explicit TonmiraLookAndFeel(SkinManager* skin);
    ~TonmiraLookAndFeel() override;

    // Reads the skin's sections; a section the skin lacks leaves its members as they were.
    void Initialize();

    // State 1 shows the connected icon and "Connected!", any other state the disconnected icon
    // and "Not Connected". Nothing with a null window.
    void SetDocumentWindowIcon(juce::DocumentWindow* window, CONNECTION_STATE state);
    // The text in the middle of the main window's title bar.
    void setSessionName(juce::String name);
    int GetTitleBarHeight() const { return m_titleBarHeight; }
    void GetMenuBarBounds(juce::Rectangle<int>& bounds) const { bounds = m_menuBarBounds; }

    juce::CustomTypeface* getTypefaceAssetByFileNameAndTest(const juce::String& fileName) const;
    juce::Image getImageFromHashcodeAndTest(juce::int64 hash) const;

    // What the title bar shows, for the shell and for tests.
    const juce::String& getSessionName() const { return m_sessionName; }
    const juce::String& getStatusText() const { return m_statusText; }

    // juce::LookAndFeel_V2
    // Every text field's caret: it blinks only while its field has the focus (ZELCaretComponent).
    juce::CaretComponent* createCaretComponent(juce::Component* keyFocusOwner) override;
    void drawButtonBackground(juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                              bool isMouseOverButton, bool isButtonDown) override;
    void drawButtonText(juce::Graphics&, juce::TextButton&, bool isMouseOverButton, bool isButtonDown) override;
    // A toggle button's box: flat, filled with the button's text-button colour, its tick in the
    // toggle's tick colour.
    void drawTickBox(juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                     bool isMouseOverButton, bool isButtonDown) override;
    // A check box: the box, then its caption 8 pixels on; the keyboard focus rings the box.
    void drawToggleButton(juce::Graphics&, juce::ToggleButton&, bool isMouseOverButton, bool isButtonDown) override;
    void drawTextEditorOutline(juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawAlertBox(juce::Graphics&, juce::AlertWindow&, const juce::Rectangle<int>& textArea,
                      juce::TextLayout&) override;
    // Alert boxes: a title on every box (the application's name on a box without one), the
    // title and text at the box's full width, a paper card with a 1-pixel border and radius 6;
    // when the box goes, the window that was active before it is active again.
    juce::AlertWindow* createAlertWindow(const juce::String& title, const juce::String& message,
                                         const juce::String& button1, const juce::String& button2,
                                         const juce::String& button3, juce::MessageBoxIconType iconType,
                                         int numButtons, juce::Component* associatedComponent) override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    // Menu items: rows of 22 pixels, the tick in a column of its own before the text, key hints
    // right-aligned in 11 pixels as the platform writes them ("Ctrl+S"); the popup is as wide as
    // its widest text and hint.
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    // The framework's key description ("ctrl + S", "shift + ctrl + S") as the platform writes a
    // key in a menu: "Ctrl+S", "Ctrl+Shift+S".
    static juce::String keyHintText(const juce::String& description);
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont(juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    void drawMenuBarItem(juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent&) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX,
                                    int titleSpaceW, const juce::Image* icon, bool drawTitleTextOnLeft) override;
    juce::Button* createDocumentWindowButton(int buttonType) override;
    void drawResizableWindowBorder(juce::Graphics&, int w, int h, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow&) override;
    void positionDocumentWindowButtons(juce::DocumentWindow&, int titleBarX, int titleBarY, int titleBarW,
                                       int titleBarH, juce::Button* minimiseButton, juce::Button* maximiseButton,
                                       juce::Button* closeButton, bool positionTitleBarButtonsOnLeft) override;
    void drawLevelMeter(juce::Graphics&, int width, int height, float level) override;
    // Tooltips in the bubbles' chrome: bg1, a line-strong hairline, text1 in 13 pixels.
    juce::Rectangle<int> getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                          juce::Rectangle<int> parentArea) override;
    void drawTooltip(juce::Graphics&, const juce::String& text, int width, int height) override;
    // Scroll bars: no arrow buttons, an 8-pixel round thumb in line-strong (lighter under the
    // mouse, the accent while dragged) in the middle of its 12-pixel lane.
    bool areScrollbarButtonsVisible() override { return false; }
    int getDefaultScrollbarWidth() override { return 12; }
    int getMinimumScrollbarThumbSize(juce::ScrollBar&) override { return 24; }
    void drawScrollbar(juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                       int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    // Flat with round ends: the track in the bar's background colour with a hairline, the share
    // done in its foreground colour with the percentage over it; a share below 0 is a busy bar
    // of moving stripes.
    void drawProgressBar(juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                         const juce::String& textToShow) override;
    // A bar marked busy draws the moving stripes whatever its value: work of unknown length
    // (the browser's search) shows as busy, not as done.
    static void setBusyBar(juce::ProgressBar&, bool busy);
    static bool isBusyBar(const juce::ProgressBar&);
    static constexpr const char* kBusyBarProperty = "tonmiraBusy";
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font&) override;

    // Readies a box's native window once the box has its size and place, before it is shown.
    // A box lays itself out as its parts are added, while its native window already exists, and
    // a window manager that takes the window before the last of those requests has passed keeps
    // an earlier size (a box cut off above its buttons): the window is made again, with the
    // box's size and place. A window manager may also report a passing place as it frames the
    // window (the screen's corner) and never report the one it then gives: the box asks for its
    // place again whenever the window reports another, until the user takes it with the mouse.
    static void placeBoxWindow(juce::Component& box);

    // The painted text-button look, called by drawButtonBackground.
    void drawPaintedButton(juce::Graphics&, juce::Rectangle<float> area);

private:
    void InitializePopupMenus();
    void InitializeMenuBar();
    void InitializeAlertWindow();
    void InitializeTitleBar();
    void InitializeComboBoxes();
    void InitializeButtons();
    void InitializeTextEditor();
    void InitializeInputMeter();

    std::unique_ptr<juce::Font> makeFont(const SkinValues& element, const char* fontAttribute, float height) const;
    void readButton(const SkinValues& widget, DRAWABLEIMAGE_DATA& record, bool withDialogPlace) const;
    static bool isMainWindow(const juce::Component& window);

    std::unique_ptr<juce::Font> m_popupMenuFont;
    float m_popupMenuFontSize = 0.0f;
    juce::uint32 m_popupMenuBorderColour = 0;
    std::unique_ptr<juce::Font> m_menuBarFont;
    juce::Colour m_menuBarSelectedTextColour { 0xffffcc00 };
    juce::Colour m_menuBarTextColour { 0xff909090 };
    juce::Rectangle<int> m_menuBarBounds;
    std::unique_ptr<juce::Font> m_alertFont;
    float m_alertFontSize = 0.0f;
    std::unique_ptr<juce::Font> m_alertMessageFont;
    float m_alertMessageFontSize = 0.0f;
    juce::Image m_exclamationIcon, m_questionIcon, m_infoIcon;
    juce::Colour m_comboBoxOutlineColour, m_comboBoxButtonColour, m_comboBoxArrowColour;
    juce::Colour m_textButtonColour;
    juce::Colour m_meterUnlitColour, m_meterLitColour, m_meterClippingColour;
    DRAWABLEIMAGE_DATA m_closeButton, m_maximiseButton, m_minimiseButton;
    juce::Image m_connectedIcon, m_disconnectedIcon;
    COLOR_GRADIENT m_titleGradient;
    juce::int32 m_titleBarHeight = 26;
    juce::int32 m_iconX = 0, m_iconY = 0;
    std::unique_ptr<juce::Font> m_titleFont;
    juce::Colour m_titleTextColour;
    juce::String m_statusText;
    float m_statusFontSize = 0.0f;
    juce::String m_sessionName { "New Session" };
    // The painted text-button look until the skin's ButtonSkin is read: the light buttons of the
    // alert boxes.
    float m_buttonCornerSize = 4.0f;
    float m_buttonBorderThickness = 1.0f;
    juce::uint32 m_buttonBorderColour = 0xff8e99a5;
    juce::uint32 m_buttonFillColour = 0xffd3dae2;
    SkinManager* m_skin;
    juce::Typeface::Ptr m_defaultSans; // the skin's regular face

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraLookAndFeel)
};
