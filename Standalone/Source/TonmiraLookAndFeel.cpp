/*
 * Draws the application's widgets in the skin's colours, fonts and images. The constructor sets
 * palette colours that hold with or without a skin. Initialize then reads one skin section per
 * widget group into fields and framework colours; a missing section returns early and leaves what
 * was there. The draw and font methods use those fields, and each font getter falls back to the
 * framework's font when the skin gave none. Alert boxes get their own text layout through a window
 * property set at creation, and a self-deleting keeper asks the window again for the place each
 * box chose until the box settles.
 */
#include "TonmiraLookAndFeel.h"

#include "TonmiraNames.h"
#include "TonmiraPalette.h"
#include "UI/SkinManager.h"
#include "UI/SkinModel.h"
#include "UI/ZELCaretComponent.h"

namespace
{
// Returns a copy of the skin's font when makeFont made one, else the fallback, so a getter whose
// section never loaded still has a font.
juce::Font copyOr(const std::unique_ptr<juce::Font>& font, juce::Font fallback)
{
    return font != nullptr ? *font : fallback;
}
} // namespace

// m_skin may be null, and every use below checks it. The colours set here do not depend on any
// skin section.
TonmiraLookAndFeel::TonmiraLookAndFeel(SkinManager* skin) : m_skin(skin)
{
    // Alert boxes are then built by createAlertWindow and painted by drawAlertBox below, not shown
    // as the platform's own dialogs.
    setUsingNativeAlertWindows(false);
    // The framework's fields, combo boxes and lists are paper, never its white.
    using namespace TonmiraPalette;
    // Each of the three background ids gets the same paper colour.
    for (const int id : { (int) juce::TextEditor::backgroundColourId, (int) juce::ComboBox::backgroundColourId,
                          (int) juce::ListBox::backgroundColourId })
        setColour(id, colour(paper));
    // Scroll bars: the thumb alone, on whatever the lane stands on.
    setColour(juce::ScrollBar::thumbColourId, colour(lineStrong));
    // With a transparent lane and track, drawScrollbar's lane fill leaves whatever the bar stands
    // on, and only the thumb shows.
    setColour(juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
}

TonmiraLookAndFeel::~TonmiraLookAndFeel() = default;

// Needs the skin already loaded. Each Initialize* call reads its own section and ignores the
// others, so their order only matters for shared colour ids, and none of them share one.
void TonmiraLookAndFeel::Initialize()
{
    InitializePopupMenus();
    InitializeMenuBar();
    InitializeAlertWindow();
    InitializeTitleBar();
    InitializeComboBoxes();
    InitializeButtons();
    InitializeTextEditor();
    InitializeInputMeter();

    // Text the framework draws in its default font takes the skin's own faces.
    if (m_skin != nullptr && m_skin->isSkinLoaded())
    {
        // Kept in m_defaultSans, which getTypefaceForFont maps default-font requests to.
        m_defaultSans = m_skin->getTypefaceAssetByFileNameAndTest(missingFontFileName);
        setDefaultSansSerifTypeface(m_defaultSans);
        // Faces already resolved for the old default are dropped from the cache, so later fonts
        // are looked up again through getTypefaceForFont.
        juce::Typeface::clearTypefaceCache();
    }
}

// Reads the element's font attribute at the given height in plain style. It lives on the heap so
// that a null pointer can mean "no skin font" to copyOr.
std::unique_ptr<juce::Font> TonmiraLookAndFeel::makeFont(const SkinValues& element, const char* fontAttribute,
                                                         float height) const
{
    return std::make_unique<juce::Font>(element.font(fontAttribute, height, juce::Font::plain));
}

// Null when there is no skin manager. Otherwise it is whatever the skin returns for that file
// name.
juce::CustomTypeface* TonmiraLookAndFeel::getTypefaceAssetByFileNameAndTest(const juce::String& fileName) const
{
    return m_skin != nullptr ? m_skin->getTypefaceAssetByFileNameAndTest(fileName) : nullptr;
}

// An empty image when there is no skin manager.
juce::Image TonmiraLookAndFeel::getImageFromHashcodeAndTest(juce::int64 hash) const
{
    return m_skin != nullptr ? m_skin->getImageFromHashcodeAndTest(hash) : juce::Image();
}

// Example: a bold italic request for the default sans face is renamed to the skin face's family.
// If the skin has no bold italic face, it tries bold alone, then falls back to the plain
// m_defaultSans. A different family that the skin lacks goes to the framework.
juce::Typeface::Ptr TonmiraLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    // A font that names the default sans-serif face, or a skin family whose face a style change
    // dropped (juce::Font::boldened), gets the skin's face of that style.
    if (m_skin != nullptr && m_skin->isSkinLoaded() && m_defaultSans != nullptr)
    {
        auto family = font.getTypefaceName();
        if (family == juce::Font::getDefaultSansSerifFontName())
            family = m_defaultSans->getName();
        // Keeps only bold and italic from the style flags, so flags such as underline never stop a
        // skin face from matching.
        const int style = font.getStyleFlags() & (juce::Font::bold | juce::Font::italic);
        if (auto typeface = m_skin->findTypeface(family, style))
            return typeface;
        if (family == m_defaultSans->getName())
        {
            if (auto bold = m_skin->findTypeface(family, style & juce::Font::bold))
                return bold;
            return m_defaultSans;
        }
    }
    // Reached with no skin, no loaded skin, no default face, or a family the skin does not hold.
    return juce::LookAndFeel_V2::getTypefaceForFont(font);
}

//==============================================================================
// Windows and the title bar

bool TonmiraLookAndFeel::isMainWindow(const juce::Component& window)
{
    // Goes only by the window's name. Any window carrying kTonmiraWindowName gets the main
    // window's title bar and button layout.
    return window.getName() == kTonmiraWindowName;
}

// Fills one title-bar button record with six state images, a tooltip and an offset. Only the close
// button reads dialog offsets, because it is the only button positionDocumentWindowButtons places
// on tool windows.
void TonmiraLookAndFeel::readButton(const SkinValues& widget, DRAWABLEIMAGE_DATA& record, bool withDialogPlace) const
{
    record.up.setImage(widget.image("upImage"));
    record.over.setImage(widget.image("overImage"));
    record.down.setImage(widget.image("downImage"));
    record.upOn.setImage(widget.image("upImageOn"));
    record.overOn.setImage(widget.image("overImageOn"));
    record.downOn.setImage(widget.image("downImageOn"));
    record.toolTip = widget.text("toolTip");
    record.positionX = widget.integer("positionX");
    record.positionY = widget.integer("positionY");
    if (withDialogPlace)
    {
        record.positionXDialog = widget.integer("positionXDialog");
        record.positionYDialog = widget.integer("positionYDialog");
    }
}

// Without the section, the gradient, height, colours and icons keep their initial values and the
// title font stays null, so the framework's default font is used.
void TonmiraLookAndFeel::InitializeTitleBar()
{
    const SkinSection section(m_skin, "TitlebarSkin");
    if (!section)
        return;
    const auto skin = section.values();
    // The top and bottom colours of the vertical gradient that drawDocumentWindowTitleBar fills.
    // It is brightened there for inactive windows.
    m_titleGradient = { skin.colour("gradientTop"), skin.colour("gradientBtm") };
    m_titleBarHeight = skin.integer("height");
    m_titleFont = makeFont(skin, "font", skin.decimal("fontSize"));
    m_titleTextColour = skin.colour("fontColor");
    section.read({
        { "closeButton", [this](const SkinValues& w) { readButton(w, m_closeButton, true); } },
        { "maximizeButton", [this](const SkinValues& w) { readButton(w, m_maximiseButton, false); } },
        { "minimizeButton", [this](const SkinValues& w) { readButton(w, m_minimiseButton, false); } },
        { "connectionStatusIcon",
          [this](const SkinValues& w) {
              m_connectedIcon = w.image("iconConnected");
              m_disconnectedIcon = w.image("iconDisconnected");
              m_iconX = w.integer("positionX");
              m_iconY = w.integer("positionY");
          } },
        { "connectionStatus",
          [this](const SkinValues& w) {
              // The status starts as disconnected until SetDocumentWindowIcon reports otherwise.
              // Only the font size comes from the skin.
              m_statusText = "Not Connected";
              m_statusFontSize = w.decimal("fontSize");
          } },
    });
}

// Sets both the status text and the icon that the main title bar draws. A null window changes
// neither, not even the text.
void TonmiraLookAndFeel::SetDocumentWindowIcon(juce::DocumentWindow* window, CONNECTION_STATE state)
{
    if (window == nullptr)
        return;
    const bool connected = state == eConnectionConnected;
    m_statusText = connected ? "Connected!" : "Not Connected";
    window->setIcon(connected ? m_connectedIcon : m_disconnectedIcon);
}

void TonmiraLookAndFeel::setSessionName(juce::String name) { m_sessionName = std::move(name); }

// Inactive windows get both gradient colours brightened by 0.15. Tool windows show only their
// name, centred. The main window shows the session name in a fixed band, plus the connection icon
// and its status text at the skin's place.
void TonmiraLookAndFeel::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                                    int, int, const juce::Image* icon, bool)
{
    const bool active = window.isActiveWindow();
    auto top = m_titleGradient.top, bottom = m_titleGradient.bottom;
    if (!active)
    {
        top = top.brighter(0.15f);
        bottom = bottom.brighter(0.15f);
    }
    g.setGradientFill(juce::ColourGradient(top, 0.0f, 0.0f, bottom, 0.0f, static_cast<float>(h), false));
    g.fillAll();

    g.setColour(m_titleTextColour);
    auto font = copyOr(m_titleFont, juce::Font());

    if (!isMainWindow(window))
    {
        // Example: a tool window with a 30-pixel title bar gets 19.5-pixel text, whatever size the
        // skin gives.
        font.setHeight(0.65f * static_cast<float>(h));
        g.setFont(font);
        g.drawText(window.getName(), 0, 0, w, h, juce::Justification::centred, true);
        return;
    }

    g.setFont(font);
    // The session name is centred in a band from x 196 to x 828, whatever the window's width.
    g.drawText(m_sessionName, 196, 1, 632, h, juce::Justification::centred, true);
    if (icon == nullptr)
        return;
    // This opacity also stays in force for the status text drawn after it, so an inactive window
    // dims both.
    g.setOpacity(active ? 1.0f : 0.6f);
    g.drawImageWithin(*icon, m_iconX, m_iconY, icon->getWidth(), icon->getHeight(), juce::RectanglePlacement::centred,
                      false);
    font.setHeight(m_statusFontSize);
    g.setFont(font);
    // The text's own width, rounded up so that rounding never cuts it to an ellipsis.
    const int width = static_cast<int>(std::ceil(font.getStringWidthFloat(m_statusText)));
    // Example: icon at x 900 and 16 wide puts the text at x 921. It sits one pixel above the
    // icon's top, with a height equal to the font size.
    g.drawText(m_statusText, m_iconX + icon->getWidth() + 5, m_iconY - 1, width, static_cast<int>(m_statusFontSize),
               juce::Justification::centred, true);
}

void TonmiraLookAndFeel::drawResizableWindowBorder(juce::Graphics& g, int w, int h, const juce::BorderSize<int>& border,
                                                   juce::ResizableWindow&)
{
    // The frame of a tool window: a hairline like every card's border.
    g.setColour(TonmiraPalette::colour(TonmiraPalette::lineStrong));
    // Example: a border with a top of 0 still gets a 1-pixel frame. A top of 3 draws 3 pixels on
    // every side.
    g.drawRect(0, 0, w, h, juce::jmax(1, border.getTop()));
}

// Close, maximise and minimise become image buttons from the skin records. Any other type is left
// to the framework.
juce::Button* TonmiraLookAndFeel::createDocumentWindowButton(int buttonType)
{
    const DRAWABLEIMAGE_DATA* record = nullptr;
    if (buttonType == juce::DocumentWindow::closeButton)
        record = &m_closeButton;
    else if (buttonType == juce::DocumentWindow::maximiseButton)
        record = &m_maximiseButton;
    else if (buttonType == juce::DocumentWindow::minimiseButton)
        record = &m_minimiseButton;
    if (record == nullptr)
        return juce::LookAndFeel_V2::createDocumentWindowButton(buttonType);

    auto* button = new juce::DrawableButton(record->toolTip, juce::DrawableButton::ImageRaw);
    // Only the maximise button has distinct toggled-on images, for its maximised state. The other
    // two reuse their up, over and down images when on. In both cases the down image also serves
    // as the disabled-state image.
    if (record == &m_maximiseButton)
        button->setImages(&record->up, &record->over, &record->down, &record->down, &record->upOn, &record->overOn,
                          &record->downOn, nullptr);
    else
        button->setImages(&record->up, &record->over, &record->down, &record->down, &record->up, &record->over,
                          &record->down, nullptr);
    return button;
}

// Offsets count from the title bar's width. Example: with a width of 1024 and positionX -40, the
// button's x is 984. Each button's size is its up image's size.
void TonmiraLookAndFeel::positionDocumentWindowButtons(juce::DocumentWindow& window, int, int, int titleBarW, int,
                                                       juce::Button* minimiseButton, juce::Button* maximiseButton,
                                                       juce::Button* closeButton, bool)
{
    auto place = [titleBarW](juce::Button* button, const DRAWABLEIMAGE_DATA& record, int x, int y) {
        if (button != nullptr)
            button->setBounds(titleBarW + x, y, record.up.getImage().getWidth(), record.up.getImage().getHeight());
    };
    if (!isMainWindow(window))
    {
        // Tool windows place only the close button, at its dialog offsets. Their minimise and
        // maximise buttons are not placed here.
        place(closeButton, m_closeButton, m_closeButton.positionXDialog, m_closeButton.positionYDialog);
        return;
    }
    place(closeButton, m_closeButton, m_closeButton.positionX, m_closeButton.positionY);
    place(maximiseButton, m_maximiseButton, m_maximiseButton.positionX, m_maximiseButton.positionY);
    place(minimiseButton, m_minimiseButton, m_minimiseButton.positionX, m_minimiseButton.positionY);
}

//==============================================================================
// Popup menus and the menu bar

void TonmiraLookAndFeel::InitializePopupMenus()
{
    // Without the section, the popup menu keeps the framework's colours and font.
    const SkinSection section(m_skin, "PopupMenuSkin");
    if (!section)
        return;
    const auto skin = section.values();
    setColour(juce::PopupMenu::backgroundColourId, skin.colour("menuBackgroundColor"));
    // Stored as a raw ARGB value, which drawPopupMenuBackground turns back into a colour.
    m_popupMenuBorderColour = skin.colour("menuBorderColor").getARGB();
    setColour(juce::PopupMenu::headerTextColourId, skin.colour("fontHeaderColor"));
    setColour(juce::PopupMenu::textColourId, skin.colour("fontColor"));
    setColour(juce::PopupMenu::highlightedBackgroundColourId, skin.colour("itemHighlightedColor"));
    setColour(juce::PopupMenu::highlightedTextColourId, skin.colour("fontHighlightedColor"));
    m_popupMenuFontSize = skin.decimal("fontSize");
    m_popupMenuFont = makeFont(skin, "font", m_popupMenuFontSize);
}

// Fills the menu with its background colour and draws a one-pixel border in the skin's border
// colour.
void TonmiraLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    g.setColour(juce::Colour(m_popupMenuBorderColour));
    g.drawRect(0, 0, width, height, 1);
}

juce::Font TonmiraLookAndFeel::getPopupMenuFont()
{
    // The skin font when the section gave one, else the framework's menu font.
    // getIdealPopupMenuItemSize and drawPopupMenuItem both use this, so measured and drawn widths
    // agree.
    return copyOr(m_popupMenuFont, juce::LookAndFeel_V2::getPopupMenuFont());
}

namespace
{
// A row of 22 pixels and a separator of 9. The text column starts at 28, right of the tick box at
// x 10 to 20.
constexpr int kMenuRowHeight = 22, kMenuSeparatorHeight = 9;
constexpr int kMenuTextX = 28;          // after the tick's column
constexpr int kMenuTickX = 10, kMenuTickSize = 10;
constexpr int kMenuKeyGap = 32;         // between an item's text and its key hint
constexpr int kMenuRightPad = 20;       // room for a submenu's arrow
constexpr float kMenuKeyHeight = 11.0f;
// The framework measures an item with its key hint appended after three spaces.
constexpr const char* kMeasuredKeySeparator = "   ";
} // namespace

// Example: "shift + command + S" becomes "Ctrl+Shift+S". Modifiers follow the table's order, not
// the input's. "cmd+ctrl+X" gives "Ctrl+X" once. Unknown modifiers such as "meta" are dropped. A
// single part like "F5" comes back trimmed.
juce::String TonmiraLookAndFeel::keyHintText(const juce::String& description)
{
    auto parts = juce::StringArray::fromTokens(description, "+", {});
    parts.trim();
    parts.removeEmptyStrings();
    // "Ctrl++" splits into "Ctrl" and two empty tokens, which are removed. One part is left, so it
    // comes back unchanged.
    if (parts.size() < 2)
        return description.trim();
    // The modifiers in the platform's order, each written once; the key last, as it is.
    const std::pair<const char*, const char*> names[] = {
        { "ctrl", "Ctrl" }, { "command", "Ctrl" }, { "cmd", "Ctrl" },
        { "alt", "Alt" },   { "option", "Alt" },   { "shift", "Shift" },
    };
    juce::StringArray shown;
    for (const auto& [word, text] : names)
        for (int k = 0; k < parts.size() - 1; ++k)
            if (parts[k].equalsIgnoreCase(word))
                shown.addIfNotAlreadyThere(text);
    // The last part is the key, written as given and never matched against the modifier names.
    shown.add(parts[parts.size() - 1]);
    return shown.joinIntoString("+");
}

// Separators are 50 by 9. Example: a 60-pixel label with a 40-pixel key hint gives 28 + 60 + 20 +
// 32 + 40 = 180 pixels. The height is always 22.
void TonmiraLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                   int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = kMenuSeparatorHeight;
        return;
    }
    juce::String label = text, key;
    // The last triple space splits the label from the key hint appended by the framework. The +3
    // skips that separator.
    if (const int split = text.lastIndexOf(kMeasuredKeySeparator); split >= 0)
    {
        label = text.substring(0, split);
        key = keyHintText(text.substring(split + 3));
    }
    const auto font = getPopupMenuFont();
    idealHeight = kMenuRowHeight;
    idealWidth = kMenuTextX + font.getStringWidth(label) + kMenuRightPad;
    if (key.isNotEmpty())
        idealWidth += kMenuKeyGap + font.withHeight(kMenuKeyHeight).getStringWidth(key);
}

// Separators are a one-pixel line inset 8 on each side. A row is highlighted only when active, and
// inactive rows use 40% alpha. An icon takes the tick's place. The key hint is right-aligned, and
// the label gets what remains.
void TonmiraLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                           bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                           const juce::String& text, const juce::String& shortcutKeyText,
                                           const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        g.setColour(TonmiraPalette::colour(TonmiraPalette::lineStrong));
        g.fillRect(area.getX() + 8, area.getCentreY(), area.getWidth() - 16, 1);
        return;
    }
    auto colour = textColour != nullptr ? *textColour : findColour(juce::PopupMenu::textColourId);
    if (isHighlighted && isActive)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(area.reduced(1, 0));
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    if (!isActive)
        colour = colour.withMultipliedAlpha(0.4f);

    // A 10-pixel square at x 10, centred on the row. Icons and the tick mark both go here.
    const auto tickArea = juce::Rectangle<float>((float) kMenuTickX, (float) area.getCentreY() - kMenuTickSize / 2.0f,
                                                 (float) kMenuTickSize, (float) kMenuTickSize);
    g.setColour(colour);
    if (icon != nullptr)
        icon->drawWithin(g, tickArea, juce::RectanglePlacement::centred, 1.0f);
    else if (isTicked)
    {
        juce::Path tick;
        tick.startNewSubPath(tickArea.getX(), tickArea.getCentreY());
        tick.lineTo(tickArea.getX() + tickArea.getWidth() * 0.38f, tickArea.getBottom() - 1.0f);
        tick.lineTo(tickArea.getRight(), tickArea.getY() + 1.0f);
        g.strokePath(tick, juce::PathStrokeType(1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The 20-pixel right padding also holds the submenu arrow, drawn 14 pixels from the row's
    // right edge.
    auto r = area.withTrimmedLeft(kMenuTextX).withTrimmedRight(kMenuRightPad);
    if (hasSubMenu)
    {
        const float x = (float) area.getRight() - 14.0f, y = (float) area.getCentreY();
        juce::Path arrow;
        arrow.startNewSubPath(x, y - 4.0f);
        arrow.lineTo(x + 4.0f, y);
        arrow.lineTo(x, y + 4.0f);
        g.strokePath(arrow, juce::PathStrokeType(1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
    const auto font = getPopupMenuFont();
    if (shortcutKeyText.isNotEmpty())
    {
        const auto key = keyHintText(shortcutKeyText);
        const auto keyFont = font.withHeight(kMenuKeyHeight);
        g.setFont(keyFont);
        g.setColour(isHighlighted && isActive ? colour
                                              : TonmiraPalette::colour(TonmiraPalette::text2)
                                                    .withMultipliedAlpha(isActive ? 1.0f : 0.4f));
        g.drawText(key, r, juce::Justification::centredRight, false);
        // Removing the key's width plus the gap keeps the label from running under the key. A
        // label that still does not fit is cut with an ellipsis rather than shrunk, since the
        // minimum scale is 1.
        r.removeFromRight(keyFont.getStringWidth(key) + kMenuKeyGap);
        g.setColour(colour);
    }
    g.setFont(font);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1, 1.0f);
}

// Without the section, the bar's text colours and bounds keep their initial values and the font
// falls back to the framework's.
void TonmiraLookAndFeel::InitializeMenuBar()
{
    const SkinSection section(m_skin, "MenuBarSkin");
    if (!section)
        return;
    const auto skin = section.values();
    m_menuBarTextColour = skin.colour("topLevelTextColor");
    m_menuBarSelectedTextColour = skin.colour("topLevelTextColorSelected");
    m_menuBarFont = makeFont(skin, "font", skin.decimal("fontSize"));
    // The skin's width and height, moved to the skin's position.
    m_menuBarBounds = juce::Rectangle<int>(skin.integer("width"), skin.integer("height")).withPosition(skin.position());
}

void TonmiraLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    // Draws nothing visible, so the bar shows whatever lies behind it.
    g.fillAll(juce::Colours::transparentBlack);
}

juce::Font TonmiraLookAndFeel::getMenuBarFont(juce::MenuBarComponent& menuBar, int itemIndex, const juce::String& text)
{
    return copyOr(m_menuBarFont, juce::LookAndFeel_V2::getMenuBarFont(menuBar, itemIndex, text));
}

void TonmiraLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                         const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                         juce::MenuBarComponent& menuBar)
{
    // A disabled bar dims the popup text colour to half alpha and never highlights a title.
    if (!menuBar.isEnabled())
    {
        g.setColour(menuBar.findColour(juce::PopupMenu::textColourId).withMultipliedAlpha(0.5f));
    }
    // A title lights under the pointer only where the bar can take the click: not while a box
    // or a tool window blocks it.
    else if (isMenuOpen || (isMouseOverItem && !menuBar.isCurrentlyBlockedByAnotherModalComponent()))
    {
        g.fillAll(menuBar.findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.setColour(m_menuBarSelectedTextColour);
    }
    else
    {
        g.setColour(m_menuBarTextColour);
    }
    g.setFont(getMenuBarFont(menuBar, itemIndex, itemText));
    // A title may shrink to 70% horizontally before being cut.
    g.drawFittedText(itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

//==============================================================================
// Alert boxes

void TonmiraLookAndFeel::InitializeAlertWindow()
{
    // Without the section, the box keeps the framework's colours and fonts and has no icons to
    // draw.
    const SkinSection section(m_skin, "AlertWindowSkin");
    if (!section)
        return;
    const auto skin = section.values();
    setColour(juce::AlertWindow::backgroundColourId, skin.colour("backgroundColor"));
    setColour(juce::AlertWindow::textColourId, skin.colour("fontColor"));
    setColour(juce::AlertWindow::outlineColourId, skin.colour("borderColor"));
    m_alertFontSize = skin.decimal("fontSize");
    m_alertFont = makeFont(skin, "font", m_alertFontSize);
    m_alertMessageFontSize = skin.decimal("msgFontSize");
    m_alertMessageFont = makeFont(skin, "msgFont", m_alertMessageFontSize);
    section.read({
        { "exclamationIcon", SkinPictureRow(m_exclamationIcon) },
        { "questionIcon", SkinPictureRow(m_questionIcon) },
        { "infoIcon", SkinPictureRow(m_infoIcon) },
    });
}

juce::Font TonmiraLookAndFeel::getAlertWindowMessageFont()
{
    return copyOr(m_alertMessageFont, juce::LookAndFeel_V2::getAlertWindowMessageFont());
}

juce::Font TonmiraLookAndFeel::getAlertWindowFont()
{
    return copyOr(m_alertFont, juce::LookAndFeel_V2::getAlertWindowFont());
}

namespace
{
// Property key under which createAlertWindow stores the message. drawAlertBox lays out its own
// text only for boxes that carry it.
constexpr const char* kAlertMessage = "tonmiraAlertMessage";
constexpr const char* kUntitledAlert = "Tonmira 3";
constexpr float kAlertRadius = 6.0f;
} // namespace

// The box is created by the framework, tagged with its message, then re-placed by placeBoxWindow
// before the caller gets it.
juce::AlertWindow* TonmiraLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                         const juce::String& button1, const juce::String& button2,
                                                         const juce::String& button3,
                                                         juce::MessageBoxIconType iconType, int numButtons,
                                                         juce::Component* associatedComponent)
{
    // Every box has a title: one without its own carries the application's.
    auto* alert = juce::LookAndFeel_V2::createAlertWindow(title.isNotEmpty() ? title : juce::String(kUntitledAlert),
                                                          message, button1, button2, button3, iconType, numButtons,
                                                          associatedComponent);
    // The message is kept separately because drawAlertBox rebuilds the text itself instead of
    // using the framework's layout.
    alert->getProperties().set(kAlertMessage, message);
    placeBoxWindow(*alert);
    return alert;
}

namespace
{
// Asks again for the place a box chose whenever its window reports another, until the box has
// the keyboard focus (the window manager has framed, placed and shown it by then), the user
// presses the mouse on it, or it goes. Its own requests are not answers.
class BoxPlaceKeeper final : private juce::ComponentListener,
                             private juce::MouseListener,
                             private juce::FocusChangeListener
{
public:
    // Keeps the bounds the box has now as the place to ask for. Mouse events from the box's
    // children count too. It is created with new and deletes itself in finish.
    explicit BoxPlaceKeeper(juce::Component& b) : box(b), place(b.getBounds())
    {
        box.addComponentListener(this);
        box.addMouseListener(this, true);
        juce::Desktop::getInstance().addFocusChangeListener(this);
    }

private:
    // Moves caused by the keeper's own setBounds are ignored, so a request never answers itself.
    void componentMovedOrResized(juce::Component&, bool, bool) override
    {
        if (!asking)
            askAgain();
    }
    // Focus anywhere else is ignored. Focus on the box or inside it gets one last request, then
    // the keeper ends.
    void globalFocusChanged(juce::Component* focused) override
    {
        if (focused != &box && !box.isParentOf(focused))
            return;
        askAgain();
        finish();
    }
    void componentBeingDeleted(juce::Component&) override { finish(); }
    void mouseDown(const juce::MouseEvent&) override { finish(); }

    // Example: after four requests the box stays wherever the window manager put it. The bounds
    // already matching the place needs no request.
    void askAgain()
    {
        // A window manager that keeps placing it elsewhere has the last word.
        if (box.getBounds() == place || asked == kMaxAsks)
            return;
        ++asked;
        // Sets asking for the length of setBounds only. The flag is restored when the call
        // returns.
        const juce::ScopedValueSetter<bool> inRequest(asking, true);
        box.setBounds(place);
    }

    // Removes all three listeners before deleting itself, so no further callback can reach a
    // deleted keeper. Nothing touches members after delete.
    void finish()
    {
        juce::Desktop::getInstance().removeFocusChangeListener(this);
        box.removeComponentListener(this);
        box.removeMouseListener(this);
        delete this;
    }

    // The most requests the keeper makes for one box.
    static constexpr int kMaxAsks = 4;
    juce::Component& box;
    const juce::Rectangle<int> place;
    bool asking = false;
    int asked = 0;
};
} // namespace

// Acts only on a box that has a window and is not yet visible; others are left alone. The box's
// window is recreated with the same style flags it had, and the keeper is started on it.
void TonmiraLookAndFeel::placeBoxWindow(juce::Component& box)
{
    auto* peer = juce::ComponentPeer::getPeerFor(&box);
    if (peer == nullptr || box.isVisible())
        return;
    const auto flags = peer->getStyleFlags();
    box.removeFromDesktop();
    box.addToDesktop(flags);
    // The framework's first paint of a window asks for the window's place once more, as the box
    // has it then: after a passing place from the window manager, that would be the screen's
    // corner. The first paint comes now, while the box has the place it chose.
    if (auto* remade = juce::ComponentPeer::getPeerFor(&box))
    {
        remade->repaint(box.getLocalBounds());
        remade->performAnyPendingRepaintsNow();
    }
    // Owns itself and is freed by finish.
    new BoxPlaceKeeper(box);
}

// Falls back to the framework's bolder version of the message font when there is no skin or the
// skin has no bold face in that family.
juce::Font TonmiraLookAndFeel::getAlertWindowTitleFont()
{
    // The bold face of the message's typeface, 15 high.
    const auto message = getAlertWindowMessageFont();
    if (m_skin != nullptr)
        if (auto bold = m_skin->findTypeface(message.getTypefaceName(), juce::Font::bold))
            return juce::Font(bold).withHeight(15.0f);
    return message.withHeight(15.0f).boldened();
}

// Paints the box's background colour as a card with 6-pixel corners. bg0 fills the corners behind
// it, and the hairline sits half a pixel inside so it covers whole pixels.
void TonmiraLookAndFeel::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                      juce::TextLayout& textLayout)
{
    // A card of paper with a hairline border and round corners; the corners show the window
    // colour the box stands over.
    const auto bounds = alert.getLocalBounds().toFloat();
    g.fillAll(TonmiraPalette::colour(TonmiraPalette::bg0));
    g.setColour(alert.findColour(juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle(bounds, kAlertRadius);
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRoundedRectangle(bounds.reduced(0.5f), kAlertRadius, 1.0f);

    int iconSpace = 0;
    const juce::Image* icon = nullptr;
    switch (alert.getAlertType())
    {
        case juce::MessageBoxIconType::WarningIcon: icon = &m_exclamationIcon; break;
        case juce::MessageBoxIconType::InfoIcon: icon = &m_infoIcon; break;
        case juce::MessageBoxIconType::QuestionIcon: icon = &m_questionIcon; break;
        case juce::MessageBoxIconType::NoIcon: break;
    }
    if (icon != nullptr)
    {
        // The icon is drawn faintly at the box's top-left corner, behind the text, not in a column
        // of its own.
        g.setOpacity(0.4f);
        g.drawImageAt(*icon, 0, 0);
        g.setOpacity(1.0f);
        // Example: a 64-pixel icon moves the text 32 pixels right and narrows it by the same
        // amount.
        iconSpace = icon->getWidth() / 2;
    }
    const auto area = juce::Rectangle<int>(textArea.getX() + iconSpace, textArea.getY(),
                                           textArea.getWidth() - iconSpace, textArea.getHeight())
                          .toFloat();
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    const auto& properties = alert.getProperties();
    // Boxes not made by createAlertWindow carry no message property and keep the framework's
    // layout.
    if (!properties.contains(kAlertMessage))
    {
        textLayout.draw(g, area);
        return;
    }
    // The title and the text laid out at the box's whole width: the framework balances the
    // lines for a narrower box and leaves single words on a line of their own.
    juce::AttributedString text;
    // The box's name is the title, including "Tonmira 3" for untitled boxes. An empty message
    // leaves the title alone, with no blank lines after it.
    text.append(alert.getName(), getAlertWindowTitleFont());
    const auto message = properties[kAlertMessage].toString();
    if (message.isNotEmpty())
        text.append("\n\n" + message, getAlertWindowMessageFont());
    text.setColour(alert.findColour(juce::AlertWindow::textColourId));
    text.setJustification(juce::Justification::topLeft);
    juce::TextLayout wide;
    wide.createLayout(text, area.getWidth());
    wide.draw(g, area);
}

//==============================================================================
// Combo boxes, buttons, text editors

void TonmiraLookAndFeel::InitializeComboBoxes()
{
    // Without the section, combo boxes keep the framework's outline, button and arrow colours.
    const SkinSection section(m_skin, "ComboBoxSkin");
    if (!section)
        return;
    const auto skin = section.values();
    m_comboBoxOutlineColour = skin.colour("outlineColourId");
    m_comboBoxButtonColour = skin.colour("buttonColourId");
    m_comboBoxArrowColour = skin.colour("arrowColourId");
    // The colours are both kept in fields and set as framework colours, so combo boxes pick them
    // up by their colour ids.
    setColour(juce::ComboBox::outlineColourId, m_comboBoxOutlineColour);
    setColour(juce::ComboBox::buttonColourId, m_comboBoxButtonColour);
    setColour(juce::ComboBox::arrowColourId, m_comboBoxArrowColour);
}

// Corner size and border thickness are always read. The border and fill colours change only when
// the skin gives them; otherwise the initial values stay.
void TonmiraLookAndFeel::InitializeButtons()
{
    const SkinSection section(m_skin, "ButtonSkin");
    if (!section)
        return;
    const auto skin = section.values();
    m_textButtonColour = skin.colour("buttonColourId");
    setColour(juce::TextButton::buttonColourId, m_textButtonColour);
    m_buttonCornerSize = skin.decimal("buttonCornerSize");
    m_buttonBorderThickness = skin.decimal("borderThickness");
    if (skin.given("borderNormalColor"))
        m_buttonBorderColour = skin.colour("borderNormalColor").getARGB();
    if (skin.given("fillNormalColor1"))
        m_buttonFillColour = skin.colour("fillNormalColor1").getARGB();
}

// Without the section, the editor keeps the framework's highlight colour.
void TonmiraLookAndFeel::InitializeTextEditor()
{
    const SkinSection section(m_skin, "TextEditorSkin");
    if (!section)
        return;
    const auto skin = section.values();
    // The skin's highlight when it gives one: light grey under light text is unreadable in a
    // dark skin.
    setColour(juce::TextEditor::highlightColourId, skin.has("highlightColourId")
                                                       ? skin.colour("highlightColourId")
                                                       : juce::Colours::lightgrey);
}

juce::CaretComponent* TonmiraLookAndFeel::createCaretComponent(juce::Component* keyFocusOwner)
{
    // Every caret this look-and-feel creates is a ZELCaretComponent attached to the given focus
    // owner.
    return new ZELCaretComponent(keyFocusOwner);
}

// The outline is 0.4 when disabled, 1.2 under the pointer or when pressed, and 0.7 otherwise. Each
// unjoined side gives half the outline, and joined sides give 0.1. Example: an 80-pixel hovered,
// unjoined button ends up 78.8 wide.
void TonmiraLookAndFeel::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool isMouseOverButton, bool isButtonDown)
{
    const float outline = !button.isEnabled() ? 0.4f : (isMouseOverButton || isButtonDown ? 1.2f : 0.7f);
    const float half = 0.5f * outline;
    const float left = button.isConnectedOnLeft() ? 0.1f : half;
    const float right = button.isConnectedOnRight() ? 0.1f : half;
    const float top = button.isConnectedOnTop() ? 0.1f : half;
    const float bottom = button.isConnectedOnBottom() ? 0.1f : half;
    // The colour passed in is not used. drawPaintedButton draws the area at the origin with the
    // skin's border and fill.
    drawPaintedButton(g, { left, top, static_cast<float>(button.getWidth()) - left - right,
                           static_cast<float>(button.getHeight()) - top - bottom });
}

// The box fills with the button colour inside one pixel of margin. Its outline uses the tick
// colour under the pointer and the fill brightened by half otherwise. Everything is at half alpha
// when disabled.
void TonmiraLookAndFeel::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w,
                                     float h, bool ticked, bool isEnabled, bool isMouseOverButton, bool isButtonDown)
{
    const auto fill = component.findColour(juce::TextButton::buttonColourId);
    const auto box = juce::Rectangle<float>(x, y, w, h).reduced(1.0f);
    const float alpha = isEnabled ? 1.0f : 0.5f;
    g.setColour(fill.withMultipliedAlpha(alpha));
    g.fillRoundedRectangle(box, 3.0f);
    const auto tick = component.findColour(juce::ToggleButton::tickColourId);
    g.setColour((isMouseOverButton || isButtonDown ? tick : fill.brighter(0.5f)).withMultipliedAlpha(alpha));
    g.drawRoundedRectangle(box.reduced(0.5f), 3.0f, 1.0f);
    if (!ticked)
        return;
    juce::Path mark;
    // The check mark's three points are fractions of the box, so it scales with any box size.
    mark.startNewSubPath(box.getX() + box.getWidth() * 0.22f, box.getCentreY());
    mark.lineTo(box.getX() + box.getWidth() * 0.42f, box.getY() + box.getHeight() * 0.72f);
    mark.lineTo(box.getX() + box.getWidth() * 0.78f, box.getY() + box.getHeight() * 0.28f);
    g.setColour(tick.withMultipliedAlpha(alpha));
    g.strokePath(mark, juce::PathStrokeType(2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void TonmiraLookAndFeel::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton,
                                          bool isButtonDown)
{
    // A 16-pixel box, its caption 8 pixels to its right in the 13-pixel text; the keyboard focus
    // (only ever given by the keyboard) rings the box, never the whole button.
    constexpr float box = 16.0f, boxX = 4.0f, gap = 8.0f;
    // Example: a 24-pixel-high button puts the box at y 4. The floor keeps the box on whole pixels
    // when the leftover height is odd.
    const float boxY = std::floor((float(button.getHeight()) - box) * 0.5f);
    drawTickBox(g, button, boxX, boxY, box, box, button.getToggleState(), button.isEnabled(), isMouseOverButton,
                isButtonDown);
    if (button.hasKeyboardFocus(false))
    {
        g.setColour(button.findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRoundedRectangle(juce::Rectangle<float>(boxX, boxY, box, box).expanded(1.5f), 4.0f, 1.5f);
    }
    if (button.getButtonText().isEmpty())
        return;
    g.setColour(button.findColour(juce::ToggleButton::textColourId).withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    g.setFont(juce::Font(13.0f));
    // The caption starts at x 28 (4 + 16 + 8). It is trimmed 2 pixels on the right and cut, not
    // shrunk, when too long.
    const int textX = juce::roundToInt(boxX + box + gap);
    g.drawFittedText(button.getButtonText(), button.getLocalBounds().withTrimmedLeft(textX).withTrimmedRight(2),
                     juce::Justification::centredLeft, 1, 1.0f);
}

// Disabled editors get no outline. A read-only editor with focus keeps the one-pixel hairline,
// because it takes no typing.
void TonmiraLookAndFeel::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Flat: a hairline, or 2 pixels of the focused outline colour while typing; no bevel.
    if (!editor.isEnabled())
        return;
    if (editor.hasKeyboardFocus(true) && !editor.isReadOnly())
    {
        g.setColour(editor.findColour(juce::TextEditor::focusedOutlineColourId));
        g.drawRect(0, 0, width, height, 2);
    }
    else
    {
        g.setColour(editor.findColour(juce::TextEditor::outlineColourId));
        g.drawRect(0, 0, width, height, 1);
    }
}

// Draws the border colour as a full rounded rectangle, then the fill inset by the border
// thickness. Example: a thickness of 1 leaves a 1-pixel rim on each side. Both use the same corner
// size.
void TonmiraLookAndFeel::drawPaintedButton(juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto atOrigin = area.withPosition(0.0f, 0.0f);
    g.setColour(juce::Colour(m_buttonBorderColour));
    g.fillRoundedRectangle(atOrigin, m_buttonCornerSize);
    g.setColour(juce::Colour(m_buttonFillColour));
    g.fillRoundedRectangle(atOrigin.reduced(m_buttonBorderThickness), m_buttonCornerSize);
}

// Example: a 100-by-24 button with 15-pixel text gets yIndent min(4, 7) = 4 and cornerSize 12.
// fontHeight is 9, so leftIndent is min(9, 8) = 8, or 5 when joined on the left. At most two lines
// fit, and text shrinks to 70% before being cut.
void TonmiraLookAndFeel::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto font = getTextButtonFont(button, button.getHeight());
    g.setFont(font);
    g.setColour(button.findColour(button.getToggleState() ? juce::TextButton::textColourOnId
                                                          : juce::TextButton::textColourOffId)
                    .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));
    const int yIndent = juce::jmin(4, button.proportionOfHeight(0.3f));
    const int cornerSize = juce::jmin(button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin(fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin(fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    g.drawFittedText(button.getButtonText(), leftIndent, yIndent, button.getWidth() - leftIndent - rightIndent,
                     button.getHeight() - yIndent * 2, juce::Justification::centred, 2, 0.7f);
}

//==============================================================================
// The input level meter

void TonmiraLookAndFeel::InitializeInputMeter()
{
    // Without the section, the meter keeps its initial segment colours.
    const SkinSection section(m_skin, "InputMeterSkin");
    if (!section)
        return;
    const auto skin = section.values();
    m_meterUnlitColour = skin.colour("nonClippingColour1");
    m_meterLitColour = skin.colour("nonClippingColour2");
    m_meterClippingColour = skin.colour("clippingColour");
}

// Draws seven segments on a translucent white plate. Example: a level of 0.5 lights round(3.5) = 4
// segments. A level of 1 or more lights all seven, the last in the clipping colour. Levels below
// about 0.07 light none.
void TonmiraLookAndFeel::drawLevelMeter(juce::Graphics& g, int width, int height, float level)
{
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    g.setColour(juce::Colours::white.withAlpha(0.7f));
    g.fillRoundedRectangle(0.0f, 0.0f, w, h, 3.0f);
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    g.drawRoundedRectangle(1.0f, 1.0f, w - 2.0f, h - 2.0f, 3.0f, 1.0f);

    constexpr int segments = 7;
    const int lit = juce::roundToInt(segments * level);
    // The plate keeps a 3-pixel margin on each side. Each segment fills the middle 80% of its
    // share, leaving 10% gaps.
    const float segmentWidth = (w - 6.0f) / segments;
    for (int i = 0; i < segments; ++i)
    {
        g.setColour(i >= lit ? m_meterUnlitColour : (i < segments - 1 ? m_meterLitColour : m_meterClippingColour));
        g.fillRoundedRectangle(3.0f + static_cast<float>(i) * segmentWidth + 0.1f * segmentWidth, 3.0f,
                               0.8f * segmentWidth, h - 6.0f, 0.4f * segmentWidth);
    }
}

namespace
{
// Padding around the tooltip text, and the widest a line may run before wrapping.
constexpr int kTipPadX = 8, kTipPadY = 4;
constexpr float kTipMaxWidth = 400.0f;

// Shared by getTooltipBounds and drawTooltip, so the measured size and the drawn text always
// match.
juce::TextLayout tooltipLayout(const juce::String& text)
{
    juce::AttributedString s;
    s.setJustification(juce::Justification::centredLeft);
    s.append(text, juce::Font(13.0f), TonmiraPalette::colour(TonmiraPalette::text1));
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths(s, kTipMaxWidth);
    return layout;
}
} // namespace

// Example: a 120-by-16 layout gives a 136-by-24 tip. A pointer on the right half puts it 148
// pixels to the left, else 24 to the right. Below the centre it goes 30 above, else 6 below. It is
// then pushed inside the parent area.
juce::Rectangle<int> TonmiraLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout(tipText);
    const int w = (int) std::ceil(layout.getWidth()) + 2 * kTipPadX;
    const int h = (int) std::ceil(layout.getHeight()) + 2 * kTipPadY;
    return juce::Rectangle<int>(screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin(parentArea);
}

void TonmiraLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.fillAll(TonmiraPalette::colour(TonmiraPalette::bg1));
    g.setColour(TonmiraPalette::colour(TonmiraPalette::lineStrong));
    g.drawRect(0, 0, width, height, 1);
    // The text area is the tip less its padding, so the layout has exactly the room
    // getTooltipBounds measured.
    tooltipLayout(text).draw(g, juce::Rectangle<int>(width, height).reduced(kTipPadX, kTipPadY).toFloat());
}

// Fills the lane with the background colour, which is transparent by default. An empty thumb draws
// nothing more. The thumb is an 8-pixel bar centred across the bar and inset 2 pixels at each end.
// Example: a 12-pixel-wide vertical bar starts the thumb at x + 2.
void TonmiraLookAndFeel::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                       bool isMouseOver, bool isMouseDown)
{
    g.setColour(bar.findColour(juce::ScrollBar::backgroundColourId));
    g.fillRect(x, y, width, height);
    if (thumbSize <= 0)
        return;
    constexpr float thickness = 8.0f, inset = 2.0f;
    juce::Rectangle<float> thumb;
    if (isScrollbarVertical)
        thumb = { (float) x + ((float) width - thickness) / 2.0f, (float) (y + thumbStartPosition) + inset, thickness,
                  (float) thumbSize - 2.0f * inset };
    else
        thumb = { (float) (x + thumbStartPosition) + inset, (float) y + ((float) height - thickness) / 2.0f,
                  (float) thumbSize - 2.0f * inset, thickness };
    // The accent while dragged, the hover line under the pointer, and the thumb colour otherwise.
    const auto colour = isMouseDown   ? TonmiraPalette::colour(TonmiraPalette::accent)
                        : isMouseOver ? TonmiraPalette::colour(TonmiraPalette::lineHover)
                                      : bar.findColour(juce::ScrollBar::thumbColourId);
    g.setColour(colour);
    g.fillRoundedRectangle(thumb, thickness / 2.0f);
}

void TonmiraLookAndFeel::setBusyBar(juce::ProgressBar& bar, bool busy)
{
    // The flag is a component property, so any look-and-feel drawing the bar can read it. The
    // repaint shows the change at once.
    bar.getProperties().set(kBusyBarProperty, busy);
    bar.repaint();
}

bool TonmiraLookAndFeel::isBusyBar(const juce::ProgressBar& bar)
{
    // A bar that never had the property reads as not busy.
    return (bool) bar.getProperties()[kBusyBarProperty];
}

// Draws a pill with a fixed edge colour around the bar's background track. Progress outside 0 to
// 1, or the busy flag, draws moving stripes instead of a fill.
void TonmiraLookAndFeel::drawProgressBar(juce::Graphics& g, juce::ProgressBar& bar, int width, int height,
                                         double progress, const juce::String& textToShow)
{
    const juce::Colour edge(0xff3b424b), busyFill(0xff24405c), text(0xffe4e7eb), textOnFill(0xff0b1520);
    const auto area = juce::Rectangle<float>(0.0f, 0.0f, (float) width, (float) height);
    const float radius = area.getHeight() / 2.0f;
    g.setColour(edge);
    g.fillRoundedRectangle(area, radius);
    const auto track = area.reduced(1.0f);
    const float inner = track.getHeight() / 2.0f;
    g.setColour(bar.findColour(juce::ProgressBar::backgroundColourId));
    g.fillRoundedRectangle(track, inner);

    const auto accent = bar.findColour(juce::ProgressBar::foregroundColourId);
    if (progress < 0.0 || progress > 1.0 || isBusyBar(bar))
    {
        // Busy: stripes moving along the accent-filled track.
        juce::Path rounded;
        rounded.addRoundedRectangle(track, inner);
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(rounded);
        g.setColour(busyFill);
        g.fillRect(track);
        // Example: the offset runs 0 to 11, moving one pixel every 40 ms. The period matches the
        // 12-pixel stripe spacing, so the pattern repeats without a jump.
        const float h = track.getHeight(), offset = (float) (juce::Time::getMillisecondCounter() / 40 % 12);
        g.setColour(accent.withAlpha(150.0f / 255.0f));
        // Starting two heights left of the track covers the left end with the slanted stripes.
        // Each stripe is 6 wide and leans by the track's height.
        for (float x = track.getX() - 2.0f * h + offset; x < track.getRight(); x += 12.0f)
        {
            juce::Path stripe;
            stripe.addQuadrilateral(x, track.getBottom(), x + 6.0f, track.getBottom(), x + 6.0f + h, track.getY(), x + h,
                                    track.getY());
            g.fillPath(stripe);
        }
        if (textToShow.isNotEmpty())
        {
            g.setFont(juce::Font(12.0f, juce::Font::bold));
            g.setColour(text);
            g.drawText(textToShow, area, juce::Justification::centred, false);
        }
        return;
    }

    // Example: a 200-by-10 track at progress 0.02 would fill 4 pixels, but gets 10 so the rounded
    // fill is never narrower than a circle. Progress 0 fills nothing.
    const float done = progress > 0.0 ? juce::jmax(track.getHeight(), track.getWidth() * (float) progress) : 0.0f;
    const auto fill = track.withWidth(done);
    if (done > 0.0f)
    {
        g.setColour(accent);
        g.fillRoundedRectangle(fill, inner);
    }
    if (textToShow.isEmpty())
        return;
    // Light text over the track, dark over the fill.
    g.setFont(juce::Font(12.0f, juce::Font::bold));
    g.setColour(text);
    g.drawText(textToShow, area, juce::Justification::centred, false);
    // The label is drawn once in light text over the whole bar, then again in dark text clipped to
    // the filled part. A label crossing the fill's edge changes colour where it crosses.
    if (done > 0.0f)
    {
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(fill.getSmallestIntegerContainer());
        g.setColour(textOnFill);
        g.drawText(textToShow, area, juce::Justification::centred, false);
    }
}
