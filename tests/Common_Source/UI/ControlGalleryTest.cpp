// The review image of the controls: every control built by its factory (or, for the sliders, the
// spin control and the multi-line label, by its constructor) from the generated skin, in each of
// its states, as the window draws it. Written to build/test-snapshots/controls-gallery.png.

#include "ControlTestRig.h"
#include "TestSeams.h"

#include "TonmiraSliderComponent.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELGraphComponent.h"
#include "UI/ZELMultiLineLabelComponent.h"
#include "UI/ZELSpinControl.h"

#include <cmath>
#include <functional>

namespace
{
// Layout of the gallery image: its total width, the name column on the left, then seven state
// columns of equal width. kMargin pads the left and right edges. For example, column 2 starts at
// 156 + 2 * 124 = 404.
constexpr int kWidth = 1026, kLabelWidth = 156, kColumnWidth = 124, kMargin = 12;
// Colours of the background, the three text shades and the row separators, as ARGB values.
constexpr juce::uint32 kBackground = 0xff101215, kText1 = 0xffe4e7eb, kText2 = 0xff9ba4ae, kText3 = 0xff858e98,
                       kLine = 0xff2a2f36;
// Column headings, one for each of the seven state columns, in column order.
const char* const kStates[] = { "Normal", "Hover", "Down", "On", "Disabled", "Focused", "Editing" };

// Widgets as a panel's skin section would hold them.
const juce::String kPaintedButton =
    "buttonCornerSize='4' borderThickness='1' borderNormalColor='FF3B424B' borderOverColor='FF4C545E'"
    " borderDownColor='FF4AA8FF' fillNormalColor1='FF272C32' fillOverColor1='FF30363D' fillDownColor1='FF1C2024'"
    " labelNormalColor='FFE4E7EB' labelFont='fonts/TonmiraSans.stf' labelFontSize='13' useAlpha='1'"
    " alphaEnabled='1' alphaDisabled='0.4' useFocusRect='1'";
// The same look with the accent colour as the fill and dark label text.
const juce::String kPrimaryButton =
    "buttonCornerSize='4' borderThickness='1' borderNormalColor='FF4AA8FF' borderOverColor='FF63B4FF'"
    " borderDownColor='FF2F7FCC' fillNormalColor1='FF4AA8FF' fillOverColor1='FF63B4FF' fillDownColor1='FF3A92E6'"
    " labelNormalColor='FF0B1520' labelFont='fonts/TonmiraSans.stf' labelFontSize='13' useAlpha='1'"
    " alphaEnabled='1' alphaDisabled='0.4' useFocusRect='1'";
// Toggle mode: the lit look is the normal set, the unlit look the down set.
const juce::String kToggleButton =
    "toggleMode='1' buttonCornerSize='4' borderThickness='1' borderNormalColor='FF4AA8FF'"
    " fillNormalColor1='FF24405C' labelNormalColor='FF8CC8FF' borderDownColor='FF3B424B'"
    " fillDownColor1='FF272C32' labelDownColor='FF9BA4AE' labelFont='fonts/TonmiraSans-Bold.stf'"
    " labelFontSize='12' useAlpha='1' alphaEnabled='1' alphaDisabled='0.4' useFocusRect='1'";

// Builds the eight image attributes of an image button, an off and an on image for each look. For
// kind "help" and look "over" it adds overImage='controls/help-over.png' and
// overImageOn='controls/help-over-on.png'.
juce::String imageSet(const juce::String& kind)
{
    juce::String xml;
    for (juce::String look : { "up", "over", "down", "disabled" })
        for (bool on : { false, true })
            xml << " " << look << "Image" << (on ? "On" : "") << "='controls/" << kind << "-" << look
                << (on ? "-on" : "") << ".png'";
    return xml;
}

// Wraps the attributes in a Widget element and parses it with widgetXml.
std::unique_ptr<juce::XmlElement> widget(const juce::String& attributes)
{
    return widgetXml("<Widget " + attributes + "/>");
}

class Gallery
{
public:
    // Allocates a cleared ARGB image, 1700 pixels tall, which is cut to size in save(). Then
    // paints the background, the title and the seven state headings. Rows start at y 80, below the
    // headings, which end at 72.
    Gallery() : image(juce::Image::ARGB, kWidth, 1700, true), g(image)
    {
        g.fillAll(juce::Colour(kBackground));
        text("Tonmira 3  -  controls from the generated skin", { kMargin, 8, 800, 24 }, 15.0f, kText1, true);
        text("Each control built from a skin Widget element, driven into its state with real events.",
             { kMargin, 30, 800, 16 }, 12.0f, kText3);
        for (int c = 0; c < 7; ++c)
            text(kStates[c], { column(c), 56, kColumnWidth - 4, 16 }, 12.0f, kText2, true,
                 juce::Justification::centred);
        top = 80;
    }

    // Left edge of state column c, with columns counted from 0.
    int column(int c) const { return kLabelWidth + c * kColumnWidth; }
    // Where a control of the width sits centred in the column.
    int centred(int c, int width) const { return column(c) + (kColumnWidth - 4 - width) / 2; }

    // Starts a row of the height with its name and a note.
    int row(const juce::String& name, const juce::String& note, int height)
    {
        // Each row draws a 1-pixel separator 4 pixels above its top, then its name and note in the
        // left column, and returns the row's top for the shots.
        const int y = top;
        g.setColour(juce::Colour(kLine));
        g.fillRect(kMargin, y - 4, kWidth - 2 * kMargin, 1);
        text(name, { kMargin, y, kLabelWidth - 16, 16 }, 13.0f, kText1);
        text(note, { kMargin, y + 16, kLabelWidth - 16, 14 }, 11.0f, kText3);
        // A row shorter than 32 pixels still takes 32, so the name and note lines fit. A 24-pixel
        // row therefore moves top by 32 + 8 = 40.
        top += juce::jmax(height, 32) + 8;
        return y;
    }

    void note(const juce::String& s, int c, int y)
    {
        // Writes a small centred note in column c in place of a shot, for a state the control has
        // no look for.
        text(s, { column(c), y + 4, kColumnWidth - 4, 16 }, 11.0f, kText3, false, juce::Justification::centred);
    }

    // Places the control on a window of its own, drives it into a state and copies what the
    // window shows of it, alpha included, to (x, y) of the gallery.
    template <typename Control>
    void shoot(int x, int y, Control& control, const std::function<void(Control&, PeerDriver&)>& drive = {})
    {
        // The window is 16 pixels wider and taller than the control's right and bottom edges, so
        // the 4-pixel margin copied around the control stays inside the window.
        TestWindow window(control.getRight() + 16, control.getBottom() + 16);
        window.add(control);
        // Moves the pointer far off the window first, so no control starts out in its hover look.
        PeerDriver mouse(control);
        mouse.move({ -4000, -4000 });
        // The drive step sets the state: it may move or press the pointer, or change the control
        // directly.
        if (drive)
            drive(control, mouse);
        // Runs the pending messages so that repaints and asynchronous state changes are done
        // before the snapshot.
        runPendingMessages();
        // Takes the control's bounds plus 4 pixels on each side and draws them at (x - 4, y - 4),
        // so the control itself lands at (x, y) of the gallery.
        const auto area = control.getBoundsInParent().expanded(4);
        g.drawImageAt(window.createComponentSnapshot(area, false), x - 4, y - 4);
        // Releases any press and moves the pointer off, then takes the control off the window
        // before the window goes out of scope; the caller still owns the control.
        mouse.release({ -4000, -4000 });
        mouse.move({ -4000, -4000 });
        window.removeChildComponent(&control);
    }

    template <typename Control>
    void shoot(int x, int y, std::unique_ptr<Control> control,
               const std::function<void(Control&, PeerDriver&)>& drive = {})
    {
        // A factory that returned null fails the test here, and the assertion returns before
        // anything is shot.
        ASSERT_NE(control, nullptr);
        // Puts each owned control at (8, 8) in the window that the other overload sizes from it.
        control->setTopLeftPosition(8, 8);
        shoot(x, y, *control, drive);
    }

    juce::File save()
    {
        // Keeps only the rows drawn, down to 8 pixels below the last one, and shows them in an
        // image component because saveSnapshot writes a component.
        const auto used = image.getClippedImage({ 0, 0, kWidth, top + 8 });
        juce::Component holder;
        holder.setSize(used.getWidth(), used.getHeight());
        juce::ImageComponent view;
        view.setImage(used);
        view.setBounds(holder.getLocalBounds());
        holder.addAndMakeVisible(view);
        return saveSnapshot(holder, "controls-gallery");
    }

    // The y of the next row: row() moves it down and save() cuts the image there.
    int top = 0;

private:
    void text(const juce::String& s, juce::Rectangle<int> area, float height, juce::uint32 colour, bool bold = false,
              juce::Justification justification = juce::Justification::centredLeft)
    {
        // All gallery text uses the skin's sans font at the given height, bold or plain.
        g.setFont(SkinManager::fontInStyle(&controlSkin(), "fonts/TonmiraSans.stf", height,
                                           bold ? juce::Font::bold : juce::Font::plain));
        g.setColour(juce::Colour(colour));
        g.drawText(s, area, justification, true);
    }

    // The image must be declared before g, because members are built in declaration order and the
    // Graphics draws into the image.
    juce::Image image;
    juce::Graphics g;
};

using Driver = PeerDriver;

// The states every kind of control goes through.
template <typename Control>
std::function<void(Control&, Driver&)> hover()
{
    // Each helper returns a drive step for shoot: hover moves the pointer to the centre, press
    // presses there, and disable and focus set the state directly.
    return [](Control& c, Driver& m) { m.move(c.getLocalBounds().getCentre()); };
}

template <typename Control>
std::function<void(Control&, Driver&)> press()
{
    return [](Control& c, Driver& m) { m.press(c.getLocalBounds().getCentre()); };
}

template <typename Control>
std::function<void(Control&, Driver&)> disable()
{
    return [](Control& c, Driver&) { c.setEnabled(false); };
}

template <typename Control>
std::function<void(Control&, Driver&)> focus()
{
    return [](Control& c, Driver&) { c.grabKeyboardFocus(); };
}

// The in-place editors as the application's look-and-feel draws them: a white square field, ink
// text, the paper selection and an accent outline.
struct EditorLook : juce::LookAndFeel_V4
{
    // Sets the editor colours and makes this the default look-and-feel for the components built
    // during the test. The destructor clears the default again, so this object is declared before
    // every control that draws with it.
    EditorLook()
    {
        setColour(juce::TextEditor::backgroundColourId, juce::Colours::white);
        setColour(juce::TextEditor::textColourId, juce::Colour(0xff111418));
        setColour(juce::TextEditor::highlightColourId, juce::Colour(0xffb9d9fa));
        setColour(juce::TextEditor::highlightedTextColourId, juce::Colour(0xff111418));
        setColour(juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        setColour(juce::TextEditor::focusedOutlineColourId, juce::Colour(0xff4aa8ff));
        setColour(juce::CaretComponent::caretColourId, juce::Colour(0xff111418));
        setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::white);
        setColour(juce::Label::textWhenEditingColourId, juce::Colour(0xff111418));
        setColour(juce::Label::outlineWhenEditingColourId, juce::Colour(0xff4aa8ff));
        juce::LookAndFeel::setDefaultLookAndFeel(this);
    }
    ~EditorLook() override { juce::LookAndFeel::setDefaultLookAndFeel(nullptr); }
};

TEST(ControlGalleryTest, EveryControlInTheSkinInEachOfItsStates)
{
    // The clock and the look are declared first, so they are destroyed after the gallery and the
    // controls.
    ManualClock clock;
    EditorLook look;
    auto& skin = controlSkin();
    Gallery gallery;
    // The skin pointer that every factory below takes.
    auto* s = &skin;

    // ---- painted buttons
    const struct
    {
        const char* name;
        juce::String style;
        const char* label;
    } momentary[] = { { "Button", kPaintedButton, "Browse..." }, { "Primary button", kPrimaryButton, "Send Mix" } };
    // Each momentary style gets one row: normal, hover, down, disabled and focused shots, with
    // notes in the On and Editing columns.
    for (const auto& m : momentary)
    {
        const auto& name = m.name;
        const auto& style = m.style;
        const auto& label = m.label;
        const int y = gallery.row(name, "painted, momentary", 24);
        // Builds a fresh button for each shot, so no state carries over from one column to the
        // next.
        auto make = [&] {
            return std::unique_ptr<ZELPaintedButton>(CreatePaintedButton(
                s, widget(style + " width='96' height='24' labelText='" + label + "'").get(), true));
        };
        gallery.shoot<ZELPaintedButton>(gallery.column(0) + 14, y, make());
        gallery.shoot<ZELPaintedButton>(gallery.column(1) + 14, y, make(), hover<ZELPaintedButton>());
        gallery.shoot<ZELPaintedButton>(gallery.column(2) + 14, y, make(), press<ZELPaintedButton>());
        gallery.note("-", 3, y);
        gallery.shoot<ZELPaintedButton>(gallery.column(4) + 14, y, make(), disable<ZELPaintedButton>());
        gallery.shoot<ZELPaintedButton>(gallery.column(5) + 14, y, make(), focus<ZELPaintedButton>());
        gallery.note("disabled while busy", 6, y);
    }

    // ---- painted toggles: state 0 unlit (the down set), state 1 lit (the normal set)
    {
        const int y = gallery.row("Toggle", "painted, toggle mode", 24);
        // Builds a toggle with the given label and width from the toggle style.
        auto make = [&](const char* text, int width) {
            return std::unique_ptr<ZELPaintedButton>(CreatePaintedButton(
                s, widget(kToggleButton + " width='" + juce::String(width) + "' height='24' labelText='" + text + "'")
                       .get(),
                true));
        };
        // Puts the toggle in its on state directly rather than by a click.
        auto on = [](ZELPaintedButton& b, Driver&) { b.SetToggleState(ZELPaintedButton::eToggleOn); };
        gallery.shoot<ZELPaintedButton>(gallery.column(0) + 14, y, make("LIVE MODE", 96));
        gallery.note("no hover look", 1, y);
        gallery.note("flips on press", 2, y);
        gallery.shoot<ZELPaintedButton>(gallery.column(3) + 14, y, make("LIVE MODE", 96), on);
        gallery.shoot<ZELPaintedButton>(gallery.column(4) + 14, y, make("LIVE MODE", 96), disable<ZELPaintedButton>());
        gallery.shoot<ZELPaintedButton>(gallery.column(5) + 14, y, make("LIVE MODE", 96), focus<ZELPaintedButton>());

        // Mute and solo toggles side by side, 34 pixels apart, in the Normal, On and Disabled
        // columns.
        const int ms = gallery.row("Mute, solo", "28 x 20 toggles", 20);
        for (int c : { 0, 3, 4 })
            for (int i = 0; i < 2; ++i)
            {
                // Resizes the button to 20 pixels high, lower than the style's 24.
                auto button = make(i == 0 ? "M" : "S", 28);
                button->setSize(28, 20);
                // Column 3 gets the on step and column 4 the disable step. Column 0 gets an empty
                // function, which shoot skips.
                gallery.shoot<ZELPaintedButton>(gallery.column(c) + 28 + i * 34, ms, std::move(button),
                                                c == 3 ? std::function<void(ZELPaintedButton&, Driver&)>(on)
                                                       : c == 4 ? disable<ZELPaintedButton>()
                                                                : std::function<void(ZELPaintedButton&, Driver&)>());
            }
    }

    // ---- image buttons: the eight images of each set
    {
        // The image sets by kind; the last two also carry a caption drawn with the images.
        const struct
        {
            const char* kind;
            const char* caption;
        } sets[] = { { "help", nullptr }, { "remove", nullptr }, { "tools", nullptr },
                     { "phase", nullptr }, { "dropdown", "Min Phase" }, { "box", "Browse..." } };
        // Six shots at 30-pixel steps, without the gap after the last one.
        const int y = gallery.row("Image buttons", "eight images a set",
                                  6 * 30 - 8);
        for (size_t i = 0; i < std::size(sets); ++i)
        {
            const auto& set = sets[i];
            const int shotY = y + static_cast<int>(i) * 30;
            auto make = [&] {
                juce::String xml = imageSet(set.kind);
                // The caption attributes add a label rectangle and label colours for the normal
                // and down looks.
                if (set.caption != nullptr)
                    xml << " labelTextRect='8 0 0 0' labelTextJustify='33' labelFont='fonts/TonmiraSans.stf'"
                           " labelFontSize='13' labelFontColor='FFE4E7EB' labelFontColorDown='FF8CC8FF'";
                auto button = std::unique_ptr<ZELDrawableButton>(
                    CreateZelDrawableButton(s, widget(xml).get(), set.kind, nullptr, false));
                if (set.caption != nullptr)
                    button->SetLabelText(set.caption);
                return button;
            };
            // Builds one throwaway button to learn the width its images give, so that each shot
            // can be centred in its column.
            const int width = make()->getWidth();
            auto at = [&](int c) { return gallery.centred(c, width); };
            gallery.shoot<ZELDrawableButton>(at(0), shotY, make());
            gallery.shoot<ZELDrawableButton>(at(1), shotY, make(), hover<ZELDrawableButton>());
            gallery.shoot<ZELDrawableButton>(at(2), shotY, make(), press<ZELDrawableButton>());
            // The on state is set without notification, so no listener runs.
            gallery.shoot<ZELDrawableButton>(at(3), shotY, make(), [](ZELDrawableButton& b, Driver&) {
                b.setToggleState(true, juce::dontSendNotification);
            });
            gallery.shoot<ZELDrawableButton>(at(4), shotY, make(),
                                             [](ZELDrawableButton& b, Driver&) { b.setEnabled(false, true); });
        }
    }

    // ---- knob
    {
        const int y = gallery.row("Knob", "100 x 40, face 36", 40);
        // Reads the knob layout from the widget, builds a knob from it, then sets its label,
        // units, readout text and position p.
        auto make = [&](float p, const char* text) {
            CONTROL_LAYOUT_KNOB layout;
            ReadRotaryKnob(s, widget("controlWidth='100' controlHeight='40' background='controls/knob-face.png'"
                                     " knobTop='controls/knob-pointer.png' knobPlacementX='0' knobPlacementY='2'"
                                     " knobTopOffsetX='0' knobTopOffsetY='2'"
                                     " fieldBackground='controls/field-60x20.png' fieldPositionX='40'"
                                     " fieldPositionY='18' fieldFont='fonts/TonmiraSans.stf'"
                                     " fieldFontColor='FFE4E7EB' fieldFontSize='13' fieldTextJustify='36'"
                                     " fieldTextRect='0 0 0 0' labelFont='fonts/TonmiraSans.stf'"
                                     " labelFontColor='FF9BA4AE' labelFontSize='12' labelTextJustify='33'"
                                     " labelTextRect='40 2 60 14'")
                                  .get(),
                           layout);
            std::unique_ptr<TonmiraRotaryKnob> knob(createRotaryKnob(s, layout, true));
            knob->SetLabelText("Low Cut");
            knob->SetUnits(eUnitsHertz);
            knob->SetReadoutText(text);
            knob->SetKnobPositionPercent(p);
            return knob;
        };
        gallery.shoot<TonmiraRotaryKnob>(gallery.column(0) + 10, y, make(0.3f, "80"));
        gallery.note("no hover look", 1, y);
        // Down: presses on the face and drags 12 pixels to the right, so the knob is shot in the
        // middle of a drag.
        gallery.shoot<TonmiraRotaryKnob>(gallery.column(2) + 10, y, make(0.55f, "120"),
                                         [](TonmiraRotaryKnob&, Driver& m) {
                                             m.press({ 18, 20 });
                                             m.dragTo({ 30, 20 });
                                         });
        gallery.note("-", 3, y);
        gallery.shoot<TonmiraRotaryKnob>(gallery.column(4) + 10, y, make(0.3f, "80"), disable<TonmiraRotaryKnob>());
        gallery.shoot<TonmiraRotaryKnob>(gallery.column(5) + 10, y, make(0.3f, "80"), focus<TonmiraRotaryKnob>());
        // Editing: opens the readout editor before the shot.
        gallery.shoot<TonmiraRotaryKnob>(gallery.column(6) + 10, y, make(0.3f, "80"),
                                         [](TonmiraRotaryKnob& k, Driver&) { k.ShowReadoutEditor(); });
    }

    // ---- value readout
    {
        const int y = gallery.row("Value readout", "field 60 x 20", 20);
        auto make = [&](const char* value) {
            // A readout built from a skin widget, showing the given value in milliseconds.
            auto readout = std::unique_ptr<VantorReadout>(
                CreateReadOut(s,
                              widget("background='controls/field-60x20.png' font='fonts/TonmiraSans.stf'"
                                     " fontColor='FFE4E7EB' fontSize='13' textJustify='36'")
                                  .get(),
                              "delay", nullptr));
            readout->SetUnits(eUnitsMilliseconds);
            readout->setValue(value);
            return readout;
        };
        gallery.shoot<VantorReadout>(gallery.column(0) + 30, y, make("0.12"));
        gallery.shoot<VantorReadout>(gallery.column(4) + 30, y, make("0.12"), disable<VantorReadout>());
        // Editing: shows the readout's in-place editor.
        gallery.shoot<VantorReadout>(gallery.column(6) + 30, y, make("0.12"),
                                     [](VantorReadout& r, Driver&) { r.displayEditor(true); });
    }

    // ---- labels
    {
        const int y = gallery.row("IR name label", "hover colours, editable", 20);
        auto make = [&] {
            auto label = std::unique_ptr<ZELLabelComponent>(CreateLabel(
                s,
                widget("font='fonts/TonmiraSans.stf' fontSize='13' width='116' height='20' textJustify='33'"
                       " text='G12M R121 2in' normalTextColor='FFE4E7EB' mouseOverTextColor='FFE4E7EB'"
                       " mouseOverBgColor='FF30363D' minHorzScale='1.0'")
                    .get(),
                "irName"));
            label->setEditable(false, true);
            return label;
        };
        gallery.shoot<ZELLabelComponent>(gallery.column(0) + 4, y, make());
        gallery.shoot<ZELLabelComponent>(gallery.column(1) + 4, y, make(), hover<ZELLabelComponent>());
        gallery.shoot<ZELLabelComponent>(gallery.column(4) + 4, y, make(), disable<ZELLabelComponent>());
        // Editing: opens the label's text editor.
        gallery.shoot<ZELLabelComponent>(gallery.column(6) + 4, y, make(),
                                         [](ZELLabelComponent& l, Driver&) { l.showEditor(); });
    }

    // ---- check box and switch
    {
        const int y = gallery.row("Check box", "toggle image + caption", 16);
        auto make = [&] {
            // A check box whose image and caption share a 116 x 16 area, with the caption starting
            // 22 pixels in.
            return std::unique_ptr<ZELToggleButton>(CreateToggleButtonWithLabel(
                s,
                widget("ctrlBounds='0 0 116 16' positionBtnX='0' positionBtnY='0' imageOn='controls/check-on.png'"
                       " imageOff='controls/check-off.png' labelFont='fonts/TonmiraSans.stf' labelFontSize='13'"
                       " labelTextRect='22 0 0 16' labelTextJustify='33' text=\"Don't show\""
                       " labelFontColorOn='FFE4E7EB' labelFontColorOff='FFE4E7EB' labelFontColorOver='FFFFFFFF'"
                       " labelFontColorDown='FF8CC8FF'")
                    .get(),
                false));
        };
        gallery.shoot<ZELToggleButton>(gallery.column(0) + 4, y, make());
        gallery.shoot<ZELToggleButton>(gallery.column(1) + 4, y, make(), hover<ZELToggleButton>());
        // Down: presses on the caption at x 60, not on the image.
        gallery.shoot<ZELToggleButton>(gallery.column(2) + 4, y, make(), [](ZELToggleButton&, Driver& m) {
            m.press({ 60, 8 });
        });
        // On: sets the button state directly.
        gallery.shoot<ZELToggleButton>(gallery.column(3) + 4, y, make(),
                                       [](ZELToggleButton& b, Driver&) { b.SetButtonState(true, false); });
        gallery.shoot<ZELToggleButton>(gallery.column(4) + 4, y, make(), disable<ZELToggleButton>());

        const int y2 = gallery.row("Switch", "two-image toggle", 16);
        auto makeSwitch = [&] {
            return std::unique_ptr<ZELToggleButton>(CreateToggleButton(
                s, widget("imageOn='controls/switch-on.png' imageOff='controls/switch-off.png'").get(), false));
        };
        gallery.shoot<ZELToggleButton>(gallery.column(0) + 48, y2, makeSwitch());
        gallery.shoot<ZELToggleButton>(gallery.column(3) + 48, y2, makeSwitch(),
                                       [](ZELToggleButton& b, Driver&) { b.SetButtonState(true, false); });
        gallery.shoot<ZELToggleButton>(gallery.column(4) + 48, y2, makeSwitch(), disable<ZELToggleButton>());
    }

    // ---- LED
    {
        // The enabled LED is shot in the On column and the disabled one in column 0.
        const int y = gallery.row("LED", "on while enabled", 10);
        auto make = [&] {
            return std::unique_ptr<ZELLedComponent>(CreateSkinLED(
                s, widget("imageOn='controls/led-on.png' imageOff='controls/led-off.png'").get(), "editLed"));
        };
        gallery.shoot<ZELLedComponent>(gallery.column(3) + 56, y, make());
        gallery.shoot<ZELLedComponent>(gallery.column(0) + 56, y, make(), disable<ZELLedComponent>());
    }

    // ---- level slider
    {
        // Builds a level slider with track and thumb images and a readout field placed at 244 on
        // the 312-pixel width, then sets the readout text and the thumb position from the dB
        // value.
        auto make = [&](const juce::String& level) {
            auto slider = std::make_unique<TonmiraSliderComponent>(
                nullptr, juce::Rectangle<int>(0, 0, 312, 24), juce::Rectangle<int>(0, 0, 312, 24), 0, 0, 0, 2, 0, 224,
                juce::String(), false, skinImage("controls/slider-track.png"), skinImage("controls/slider-thumb.png"),
                skinImage("controls/slider-thumb-down.png"));
            const auto font = SkinManager::fontInStyle(&skin, "fonts/TonmiraSans.stf", 13.0f);
            slider->SetReadoutInfo({ 244, 0, 0, 0 }, skinImage("controls/field-68x24.png"), &font, 13.0f, 0xffe4e7eb,
                                   juce::Justification::centredRight, { 6, 0, 56, 24 });
            slider->SetReadoutText(level);
            // Maps dB to a thumb position: -68.00 is pinned to 0, and any other value goes through
            // the log curve. For -6 dB, 10^(-18/20) is about 0.126; adding 0.0127 gives about
            // 0.139, dividing by 0.0127 about 10.9, log10 about 1.04, and over 1.9 about 0.55. At
            // 12 dB the curve gives about 1.0.
            const double db = level.getDoubleValue();
            slider->SetKnobPositionPercent(
                level == "-68.00"
                    ? 0.0f
                    : static_cast<float>(std::log10((std::pow(10.0, (db - 12.0) / 20.0) + 0.0127) / 0.0127) / 1.9));
            return slider;
        };
        // The x of the right-hand shots: 316 pixels in from the right margin, just more than the
        // 312-pixel slider.
        const int right = kWidth - kMargin - 316;
        const int y = gallery.row("Level slider", "normal | at -68 dB", 24);
        gallery.shoot<TonmiraSliderComponent>(gallery.column(0), y, make("-6.00"));
        gallery.shoot<TonmiraSliderComponent>(right, y, make("-68.00"));
        const int y2 = gallery.row("", "down | empty slot", 24);
        gallery.shoot<TonmiraSliderComponent>(gallery.column(0), y2, make("-12.50"),
                                              [](TonmiraSliderComponent& sl, Driver& m) {
                                                  // Down: presses on the centre of the thumb.
                                                  m.press(sl.GetThumb()->getBounds().getCentre());
                                              });
        gallery.shoot<TonmiraSliderComponent>(right, y2, make("-6.00"),
                                              [](TonmiraSliderComponent& sl, Driver&) { sl.setEnabled(false); });
        const int y3 = gallery.row("", "typing a value", 24);
        gallery.shoot<TonmiraSliderComponent>(gallery.column(0), y3, make("-6.00"),
                                              [](TonmiraSliderComponent& sl, Driver&) {
                                                  // Typing: opens the readout's editor.
                                                  sl.GetReadout()->displayEditor(true);
                                              });
    }

    // ---- spin control
    {
        const int y = gallery.row("Spin control", "disabled under overlays", 28);
        // The spin control is shot as built in the Disabled column, and after setEnabled(true) in
        // the Normal column.
        auto disabled = std::make_unique<ZELSpinControl>(s, 64, 1, 16, 1, "12");
        disabled->setSize(88, 28);
        gallery.shoot<ZELSpinControl>(gallery.column(4) + 16, y, std::move(disabled));
        auto enabled = std::make_unique<ZELSpinControl>(s, 64, 1, 16, 1, "12");
        enabled->setSize(88, 28);
        gallery.shoot<ZELSpinControl>(gallery.column(0) + 16, y, std::move(enabled),
                                      [](ZELSpinControl& sp, Driver&) { sp.setEnabled(true); });
    }

    // ---- overlays and the multi-line label
    {
        const int y = gallery.row("Overlays", "image + text; colour", 44);
        // An overlay with an image and a 176 x 20 text area.
        auto badge = std::unique_ptr<ZELOverlay>(CreateOverlay(
            s,
            widget("image='controls/badge.png' font='fonts/TonmiraSans-Bold.stf' fontColor='FFF2B33D' fontSize='11'"
                   " textPositionX='0' textPositionY='0' textWidth='176' textHeight='20' textJustify='36'")
                .get(),
            "bypassed"));
        badge->setText("PROCESSING BYPASSED");
        gallery.shoot<ZELOverlay>(gallery.column(0) + 4, y, std::move(badge));

        // A strip with its controls under the empty strip's colour overlay.
        struct Strip : juce::Component
        {
            // The strip's background with a 1-pixel border in the separator colour.
            void paint(juce::Graphics& g) override
            {
                g.fillAll(juce::Colour(0xff181b1f));
                g.setColour(juce::Colour(kLine));
                g.drawRect(getLocalBounds());
            }
        };
        auto strip = std::make_unique<Strip>();
        strip->setSize(236, 44);
        // Mute, solo and a readout are placed by their position attributes. A colour overlay the
        // size of the strip is added last, so it lies on top of them.
        auto mute = std::unique_ptr<ZELPaintedButton>(
            CreatePaintedButton(s, widget(kToggleButton + " positionX='10' positionY='12' width='28' height='20' labelText='M'").get(), false));
        auto solo = std::unique_ptr<ZELPaintedButton>(
            CreatePaintedButton(s, widget(kToggleButton + " positionX='42' positionY='12' width='28' height='20' labelText='S'").get(), false));
        auto field = std::unique_ptr<VantorReadout>(CreateReadOut(
            s, widget("background='controls/field-68x24.png' font='fonts/TonmiraSans.stf' fontColor='FF858E98'"
                      " fontSize='13' textJustify='36' positionX='160' positionY='10'").get(), "f", nullptr));
        field->setValue("----");
        auto scrim = std::unique_ptr<ZELOverlay>(
            CreateOverlay(s, widget("width='236' height='44' color='B2181B1F'").get(), "enableStateOverlay"));
        for (juce::Component* c : std::initializer_list<juce::Component*> { mute.get(), solo.get(), field.get(), scrim.get() })
            strip->addAndMakeVisible(c);
        gallery.shoot<Strip>(gallery.column(2) + 4, y, std::move(strip));

        const int y2 = gallery.row("Multi-line label", "read-only, wrapped", 48);
        // A read-only multi-line label, 360 x 48, whose text wraps over its lines.
        auto info = std::make_unique<ZELMultiLineLabelComponent>(
            s, 0, 0, 360, 48, "info",
            "Quelvar IRs keep the full resolution of their source. Send them only to a device whose firmware "
            "reads them.",
            juce::Colour(0xff181b1f), juce::Colour(kText1), "fonts/TonmiraSans.stf");
        gallery.shoot<ZELMultiLineLabelComponent>(gallery.column(0) + 4, y2, std::move(info));
    }

    // ---- graphs
    {
        const int y = gallery.row("Graph", "frequency; time", 240);
        // Two synthetic curves of 400 points: a bump with a ripple for the frequency graph and a
        // decaying oscillation for the time graph.
        std::vector<float> magnitude(400), time(400);
        for (size_t i = 0; i < magnitude.size(); ++i)
        {
            // x runs from 0 at the first point to 1 at the last.
            const double x = static_cast<double>(i) / 399.0;
            // A Gaussian bump centred at x = 0.55, scaled by 1.7, lowered by 0.75 and given a
            // small sine ripple. At x = 0.55 it is about 1.7 - 0.75 = 0.95.
            magnitude[i] = static_cast<float>(std::exp(-std::pow((x - 0.55) / 0.28, 2.0)) * 1.7 - 0.75
                                              + 0.08 * std::sin(40.0 * x));
            const double t = static_cast<double>(i);
            // The envelope falls by a factor of e every 38 points, so at t = 38 it is about 0.37.
            time[i] = static_cast<float>(std::exp(-t / 38.0) * (std::sin(t * 0.55) * 0.9 + 0.35 * std::sin(t * 1.7)));
        }
        auto frequency = std::make_unique<ZELGraphComponent>(skinImage("controls/graph-frequency.png"),
                                                             juce::Rectangle<int>(1, 1, 352, 238), 0xff4aa8ff, 1.5f,
                                                             true);
        frequency->DrawGraph(magnitude.data(), static_cast<int>(magnitude.size()));
        gallery.shoot<ZELGraphComponent>(gallery.column(0) + 4, y, std::move(frequency));
        auto plot = std::make_unique<ZELGraphComponent>(skinImage("controls/graph-time.png"),
                                                        juce::Rectangle<int>(1, 1, 352, 238), 0xff4aa8ff, 1.25f, true);
        plot->DrawGraph(time.data(), static_cast<int>(time.size()));
        gallery.shoot<ZELGraphComponent>(gallery.column(3) + 4, y, std::move(plot));
    }

    // Writes the gallery and fails if no file was made; the path is printed afterwards.
    const auto file = gallery.save();
    ASSERT_TRUE(file.existsAsFile()) << "the gallery could not be written";
    std::cout << "controls gallery: " << file.getFullPathName() << "\n";
}
} // namespace
