/*
 * Builds one IR slot row from the "SlotSkin" section of the skin, shows the IR the session holds
 * in that slot (name, processing mode, dephase amount), and writes the user's rename, mode and
 * dephase changes back before running commands that reprocess the slot and asking for a live mix.
 * Files reach the slot through the browse chooser, an external file drop or a drag from the
 * browser, and all three go through loadFiles, which parses them asynchronously and then loads the
 * valid IRs into the session from this slot on. updateSlotInfo(false) fills the row from the
 * session and removeIr empties it; holdsIr, set only by these two, gates the mode menu, the send
 * button and dephase writes. The host is told of every selection, and the dashed outline is drawn
 * only while the host's selection, passed back through setSelectedControlIndex, names this slot
 * and the slot container.
 */
#include "TonmiraSlotComponent.h"

#include "IRImportNotification.h"
#include "TonmiraIrFiles.h"
#include "TonmiraPalette.h"
#include "TonmiraPreferences.h"
#include "TonmiraProcessing.h"
#include "UI/SkinManager.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELPopupMenu.h"
#include "ZELAlerts.h"
#include "ZELFileChoosers.h"
#include "ZELNameUtilities.h"

namespace
{
// Menu item ids, also kept as the shown mode; they start at 1 because a PopupMenu result of 0
// means the menu was dismissed, and setProcessingMode writes them to the session as modes 1, 2 and
// 3.
constexpr int kModeMenuNone = 1, kModeMenuMinPhase = 2, kModeMenuAutoTrim = 3;

// An amount as the dephase knob's readout shows it.
juce::String formatted(double v) { return juce::String::formatted("%.2f", v); }
} // namespace

// Draws a white outline of 3-pixel dashes and 3-pixel gaps, 2 pixels outside the control; the
// bounds are in the parent's coordinates, so g must be the graphics of the control's parent. A
// null or hidden control draws nothing.
void drawSelectedControlOutline(juce::Graphics& g, const juce::Component* control)
{
    if (control == nullptr || !control->isVisible())
        return;
    const auto r = control->getBounds().expanded(2).toFloat();
    juce::Path outline;
    outline.startNewSubPath(r.getTopLeft());
    outline.lineTo(r.getTopRight());
    outline.lineTo(r.getBottomRight());
    outline.lineTo(r.getBottomLeft());
    outline.closeSubPath();
    const float dashes[] = { 3.0f, 3.0f };
    juce::Path dashed;
    juce::PathStrokeType(0.25f).createDashedStroke(dashed, outline, dashes, 2);
    g.setColour(juce::Colours::white);
    g.fillPath(dashed);
}

// True only when the image is valid, placed at the origin, and either has no alpha channel or
// every pixel has alpha 255; an offset image or one with any translucent pixel leaves the
// component non-opaque. The pixel scan costs one read per pixel.
bool isOpaqueAt(const juce::Image& image, juce::Point<int> position)
{
    if (!image.isValid() || position != juce::Point<int>())
        return false;
    if (!image.hasAlphaChannel())
        return true;
    const juce::Image::BitmapData pixels(image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.getPixelColour(x, y).getAlpha() != 0xff)
                return false;
    return true;
}

//==============================================================================
TonmiraSlotComponent::TonmiraSlotComponent(TonmiraServices* s, Host* h, IR_INDEX slot)
    : TonmiraServiceFields(s), slotIndex(slot), services(s), host(h)
{
    // Non-opaque until the skin's background proves it covers the whole row.
    setOpaque(false);
    // Defaults for the bubble; the skin's bubbleMessage row may restyle it, but its font height is
    // set back to 12 there.
    bubbleStyle.fontHeight = 12.0f;
    bubbleStyle.textColour = juce::Colours::black;
    bubbleStyle.backgroundColour = juce::Colours::white;
    bubbleStyle.popTimeMs = 2000;
    // Above the panels, so that the rows below do not cover it.
    if (host != nullptr)
        host->addOverPanels(bubble);
    else
        addChildComponent(bubble);
    // The bubble must stay above the sibling panels of whichever parent took it.
    bubble.setAlwaysOnTop(true);
    // The skin is read last, after the bubble style defaults, so the skin's values win over them.
    initializeSkin();
}

// The bubble may live in a host panel rather than in this component, so it is removed from
// whatever parent holds it before the member is destroyed.
TonmiraSlotComponent::~TonmiraSlotComponent()
{
    if (auto* parent = bubble.getParentComponent())
        parent->removeChildComponent(&bubble);
    // Undoes the mouse listener the processingModeDropdownLabel row adds.
    if (modeDropdownLabel != nullptr)
        modeDropdownLabel->removeMouseListener(this);
}

void TonmiraSlotComponent::initializeSkin()
{
    // Without the section no widget is built and every member pointer stays null, which is why
    // each later use checks for null.
    const SkinSection section(skin, "SlotSkin");
    if (!section)
        return;
    // Known by its skin name, as the tests and the selection outline find it.
    auto named = [](juce::Component& c, const SkinValues& w) {
        c.setName(w.name());
        c.setComponentID(w.name());
    };
    // Each factory returns a row builder holding the member by reference; painted buttons report
    // to changeListenerCallback, while the drawable buttons get a Button::Listener only where
    // their row adds one.
    auto paintedButton = [this, named](std::unique_ptr<ZELPaintedButton>& button) {
        return [this, named, &button](const SkinValues& w) {
            button.reset(CreatePaintedButton(skin, w.element(), false));
            named(*button, w);
            button->addChangeListener(this);
        };
    };
    auto drawableButton = [this, named](std::unique_ptr<ZELDrawableButton>& button) {
        return [this, named, &button](const SkinValues& w) {
            button.reset(CreateZelDrawableButton(skin, w.element(), w.name(), nullptr, false));
            named(*button, w);
        };
    };
    auto label = [this, named](std::unique_ptr<ZELLabelComponent>& l) {
        return [this, named, &l](const SkinValues& w) {
            l.reset(CreateLabel(skin, w.element(), w.name()));
            named(*l, w);
        };
    };

    // Runs after the IRName row has built nameLabel. Editing starts off until updateSlotInfo
    // decides; the length limit here is the general one, which applyNameRules may narrow for the
    // loaded file.
    auto initializeNameLabel = [this](const SkinValues& w) {
        nameLabel->setEditable(false, false, false);
        nameLabel->setInputRestrictions(IR_DEVICE_IR_NAME_CHARS, ZELName_PrintableAsciiCharacters());
        // A scale of 1 keeps the text from being squeezed, so a long name is cut, and showName
        // then puts it whole in the tooltip.
        nameLabel->setMinimumHorizontalScale(1.0f);
        nameLabel->setColour(juce::TextEditor::outlineColourId, w.colour("outlineColourId"));
        nameLabel->setColour(juce::TextEditor::focusedOutlineColourId, w.colour("focusedOutlineColourId"));
        nameLabel->setColour(juce::TextEditor::textColourId, w.colour("textColourId"));
        nameLabel->setColour(juce::TextEditor::highlightColourId, w.colour("highlightColourId"));
        nameLabel->setColour(juce::TextEditor::highlightedTextColourId, w.colour("highlightedTextColourId"));
        nameLabel->setColour(juce::CaretComponent::caretColourId, w.colour("caretColourId"));
        // Typing shows on a paper field (ink on the dark row could not be read), outlined in
        // the accent.
        TonmiraPalette::styleTypingLabel(*nameLabel, true);
        nameLabel->addListener(this);
        addAndMakeVisible(*nameLabel);
    };
    auto initializeDephaseKnob = [this, named](const SkinValues& w) {
        // The layout fills dephaseKnobLayout first; if no knob can be made from it, the rest of
        // the setup is skipped and the knob stays null.
        ReadRotaryKnob(skin, w.element(), dephaseKnobLayout);
        dephaseKnob.reset(createRotaryKnob(skin, dephaseKnobLayout, false));
        if (dephaseKnob == nullptr)
            return;
        named(*dephaseKnob, w);
        dephaseKnob->SetKnobRotation(eKnobRotationLinear);
        dephaseKnob->setTopLeftPosition(w.position());
        dephaseKnob->SetLabelText(w.text("labelText"));
        dephaseKnob->SetUnits(eUnitsNone);
        // Starts at 0 with the readout "0.00", the same as an empty slot shows.
        dephaseKnob->SetKnobPositionPercent(0.0f);
        dephaseKnob->SetReadoutText(formatted(0.0));
        dephaseKnob->addChangeListener(this);
        addAndMakeVisible(*dephaseKnob);
    };

    // Each row name maps to a builder that runs only if the section has that row; rows missing
    // from the skin leave their widgets null.
    section.read({
        { "background",
          [this, build = SkinPictureRow(backgroundImage, &backgroundPosition)](const SkinValues& w) {
              build(w);
              // The row takes the background's size, so the opacity test at the origin is all that
              // decides whether the background covers it.
              setSize(backgroundImage.getWidth(), backgroundImage.getHeight());
              setOpaque(isOpaqueAt(backgroundImage, backgroundPosition));
          } },
        { "divider", SkinPictureRow(dividerImage, &dividerPosition) },
        { "SlotNumber" + juce::String((int) slotIndex + 1), SkinPictureRow(slotNumberImage, &slotNumberPosition) },
        { "Browse",
          [this, build = paintedButton(browseButton)](const SkinValues& w) {
              build(w);
              addAndMakeVisible(*browseButton);
          } },
        { "IRName",
          [build = label(nameLabel), initializeNameLabel](const SkinValues& w) {
              build(w);
              initializeNameLabel(w);
          } },
        { "RemoveIR",
          [this, build = drawableButton(removeButton)](const SkinValues& w) {
              build(w);
              removeButton->addListener(this);
              addAndMakeVisible(*removeButton);
          } },
        { "Send",
          [this, build = paintedButton(sendButton)](const SkinValues& w) {
              build(w);
              sendButton->SetLabelText(juce::String::charToString(199));
              // Disabled until irSendButtonSetEnabled turns it on for a loaded IR.
              sendButton->setEnabled(false);
              addAndMakeVisible(*sendButton);
          } },
        { "QuelvarIcon",
          [this, build = drawableButton(quelvarIcon)](const SkinValues& w) {
              build(w);
              quelvarIcon->setEnabled(true, true);
              // Added hidden; updateSlotInfo shows it when the session marks the slot with
              // isQuelvar.
              addChildComponent(*quelvarIcon);
          } },
        { "processingModeLabel",
          [this, build = label(modeCaption)](const SkinValues& w) {
              build(w);
              modeCaption->setText("Processing Mode", juce::dontSendNotification);
              addAndMakeVisible(*modeCaption);
          } },
        { "processingModeDropdown",
          [this, build = drawableButton(modeDropdown)](const SkinValues& w) {
              build(w);
              addAndMakeVisible(*modeDropdown);
          } },
        { "processingModeDropdownLabel",
          [this, build = label(modeDropdownLabel)](const SkinValues& w) {
              build(w);
              // This component listens to the label's mouse, so a click on the label reaches
              // mouseDown and opens the mode menu.
              modeDropdownLabel->addMouseListener(this, false);
              addAndMakeVisible(*modeDropdownLabel);
          } },
        { "dephaseKnob", initializeDephaseKnob },
        { "bubbleMessage",
          [this](const SkinValues& w) {
              // The slot draws its bubble in the font alone; the separate height keeps its 12.
              bubbleStyle.readFromSkin(w);
              // Restores the 12 the constructor set, whatever height the skin's row carries.
              bubbleStyle.fontHeight = 12.0f;
          } },
    });
}

//==============================================================================
void TonmiraSlotComponent::paint(juce::Graphics& g)
{
    if (backgroundImage.isValid())
        g.drawImageAt(backgroundImage, backgroundPosition.x, backgroundPosition.y);
    if (slotNumberImage.isValid())
        g.drawImageAt(slotNumberImage, slotNumberPosition.x, slotNumberPosition.y);
    // Slot 0 has no divider, so only later slots draw one.
    if (dividerImage.isValid() && slotIndex != 0)
        g.drawImageAt(dividerImage, dividerPosition.x, dividerPosition.y);

    // Only a selection that the host placed in this slot's own container, and that names a
    // control, is outlined.
    if (selectedSlotIndex != (int) slotIndex || selectedContainer != eSelectedParamSlot || selectedControl == nullptr)
        return;
    // The dephase knob lies in the drawer band: it shows as selected only while the drawer is open.
    if (toolsDrawerOpen || selectedControl != dephaseKnob.get())
        drawSelectedControlOutline(g, selectedControl);
}

// The host's record of where the selection lies; paint compares it with this slot's index before
// drawing any outline.
void TonmiraSlotComponent::setSelectedControlIndex(int slot, SELECTED_PARAM_CONTAINER container)
{
    selectedSlotIndex = slot;
    selectedContainer = container;
    repaint();
}

void TonmiraSlotComponent::setSelectedControl(juce::Component* control)
{
    // While the dephase readout is being typed into, the selection stays on the knob whatever
    // control is asked for, and focus is not taken, so the readout editor keeps it.
    juce::Component* editing = dephaseKnob != nullptr && dephaseKnob->IsReadoutEditing() ? dephaseKnob.get() : nullptr;
    juce::Component* next = editing == nullptr ? control : editing;
    if (next != selectedControl)
    {
        selectedControl = next;
        // Focus goes only to a control on screen, since a hidden one cannot take it.
        if (selectedControl != nullptr && editing == nullptr && selectedControl->isShowing())
            selectedControl->grabKeyboardFocus();
        repaint();
    }
    // The host hears of the selection even when it has not changed, so the other rows can drop
    // theirs.
    if (host != nullptr)
        host->setSelectedSlotAndContainer((int) slotIndex, eSelectedParamSlot);
}

//==============================================================================
void TonmiraSlotComponent::updateSlotInfo(bool clear)
{
    // Clearing only blanks the name and tooltip and hides the icon; removeIr resets the mode, the
    // dephase and holdsIr.
    if (clear)
    {
        if (nameLabel != nullptr)
        {
            nameLabel->setText({}, juce::dontSendNotification);
            nameLabel->setTooltip({});
        }
        if (quelvarIcon != nullptr)
            quelvarIcon->setVisible(false);
        return;
    }
    auto* session = getSession();
    if (session == nullptr)
        return;
    juce::String name, path;
    session->getName((int) slotIndex, name);
    session->getPath((int) slotIndex, path);
    showName(name);
    applyNameRules(path);
    // The icon is only turned on here, never off.
    if (quelvarIcon != nullptr && session->isQuelvar((int) slotIndex))
        quelvarIcon->setVisible(true);
    // lastDephase is read before showMode, because showMode enables the knob for Min Phase and
    // shows lastDephase on it.
    lastDephase = session->getDephase((int) slotIndex);
    // The session mode read back as an int matches the menu ids, since setProcessingMode writes
    // Min Phase as 2, Auto Trim as 3 and None as 1.
    showMode((int) session->getIrProcessingMode((int) slotIndex));
    holdsIr = true;
    setIRNameEditableState(canRename(*session));
}

void TonmiraSlotComponent::showName(const juce::String& name)
{
    if (nameLabel == nullptr)
        return;
    // Trailing spaces are trimmed for display, but the tooltip keeps the name as stored.
    const auto shown = name.trimEnd();
    nameLabel->setText(shown, juce::dontSendNotification);
    // The whole name in the tooltip when it is long, or when the label has to cut it.
    const int room = nameLabel->getWidth() - nameLabel->getBorderSize().getLeftAndRight();
    const bool cut = nameLabel->getFont().getStringWidthFloat(shown) > (float) room;
    // A name of 32 characters or more always gets the tooltip; a shorter one gets it only if its
    // trimmed text is wider than the label's inner width.
    nameLabel->setTooltip(name.length() >= 32 || cut ? name : juce::String());
}

void TonmiraSlotComponent::applyNameRules(const juce::String& path)
{
    if (nameLabel == nullptr)
        return;
    // The name the file holds, as the rename writes it (".SYX" as ".syx").
    const int limit = juce::File::isAbsolutePath(path) ? TonmiraIrFiles::nameLimitOf(juce::File(path)) : 0;
    if (limit > 0)
        nameLabel->setInputRestrictions(limit, ZELName_PrintableAsciiCharacters());
}

bool TonmiraSlotComponent::canRename(TonmiraSession& session) const
{
    juce::String path;
    session.getPath((int) slotIndex, path);
    // A raw capture dump imports as a .syx file but holds no name to rewrite.
    return session.isNameEditable((int) slotIndex) && !session.isRawSyx((int) slotIndex)
           && juce::File::isAbsolutePath(path) && TonmiraIrFiles::nameLimitOf(juce::File(path)) > 0;
}

void TonmiraSlotComponent::removeIr()
{
    // The order matters: lastDephase is zeroed before showMode(None), so the disabled knob shows
    // 0, and holdsIr falls last.
    updateSlotInfo(true);
    // The drawer of an empty slot shows the start values and takes no change.
    lastDephase = 0.0;
    showMode(kModeMenuNone);
    setIRNameEditableState(false);
    if (sendButton != nullptr)
        sendButton->setEnabled(false);
    holdsIr = false;
}

// With force set, the send button can be changed even while the slot is empty.
void TonmiraSlotComponent::irSendButtonSetEnabled(bool enable, bool force)
{
    if (sendButton != nullptr && (holdsIr || force))
        sendButton->setEnabled(enable);
}

void TonmiraSlotComponent::setIRNameEditableState(bool editable)
{
    if (nameLabel == nullptr)
        return;
    // The flags are edit on single click, edit on double-click and discard changes on loss of
    // focus, so only a double-click opens the editor.
    nameLabel->setEditable(false, editable, false);
    // The name lights up under the pointer only where a double-click can rename it.
    nameLabel->SetMouseOverLook(editable);
}

void TonmiraSlotComponent::showBubbleMessage(const juce::String& text)
{
    // A message is shown only when a send click set the send button as anchor; clearing the anchor
    // afterwards lets each send show one message, and messages that arrive without a send are
    // dropped.
    if (sendButton == nullptr || bubbleAnchor != sendButton.get())
        return;
    bubbleStyle.show(bubble, sendButton.get(), text, BUBBLE_MSG::Look::outlined);
    bubbleAnchor = nullptr;
}

//==============================================================================
void TonmiraSlotComponent::showMode(int mode)
{
    // Any id other than Auto Trim or Min Phase shows as "None".
    shownMode = mode;
    juce::String text = "None";
    if (mode == kModeMenuAutoTrim)
        text = "Auto Trim";
    else if (mode == kModeMenuMinPhase)
        text = "Min Phase";
    if (modeDropdownLabel != nullptr)
        modeDropdownLabel->setText(text, juce::dontSendNotification);
    // Dephase applies only in Min Phase; the other modes disable the knob.
    setEnabledDephase(mode == kModeMenuMinPhase);
}

void TonmiraSlotComponent::setEnabledDephase(bool enabled)
{
    if (dephaseKnob == nullptr)
        return;
    dephaseKnob->setEnabled(enabled);
    // A disabled knob shows 0 but lastDephase is kept, so going back to Min Phase restores the
    // amount.
    changeDephaseKnobValueDirect(enabled ? lastDephase : 0.0);
    // A disabled knob cannot stay selected, so the selection is dropped and the outline cleared.
    if (!enabled && selectedControl == dephaseKnob.get())
    {
        selectedControl = nullptr;
        repaint();
    }
}

double TonmiraSlotComponent::changeDephaseKnobValueDirect(double v)
{
    // Clamped to 0..kMaxDephase; -0.3 shows 0.00, and the knob position is the value's share of
    // kMaxDephase.
    v = juce::jlimit(0.0, kMaxDephase, v);
    if (dephaseKnob != nullptr)
    {
        dephaseKnob->SetKnobPositionPercent((float) (v / kMaxDephase));
        dephaseKnob->SetReadoutText(formatted(v));
    }
    return v;
}

void TonmiraSlotComponent::mouseDown(const juce::MouseEvent& e)
{
    // The menu opens only from an enabled dropdown label on a slot holding an IR.
    if (modeDropdownLabel != nullptr && e.eventComponent == modeDropdownLabel.get() && modeDropdownLabel->isEnabled()
        && holdsIr)
        showModeMenu();
}

void TonmiraSlotComponent::showModeMenu()
{
    // Any selected parameter is cleared before the menu takes the pointer.
    runCommand(eCmdClearSelectedParam);
    // Built once and reused; only the tick moves, to the shown mode.
    if (modeMenu == nullptr)
    {
        modeMenu = std::make_unique<juce::PopupMenu>();
        modeMenu->addItem(kModeMenuNone, "None");
        modeMenu->addItem(kModeMenuMinPhase, "Min Phase");
        modeMenu->addItem(kModeMenuAutoTrim, "Auto Trim");
    }
    ZELPopupMenu_TickOnly(*modeMenu, shownMode);
    // The callback runs after the menu closes, when this slot may have been destroyed; the weak
    // reference turns it into a no-op then, and 0 (dismissed) changes nothing.
    juce::WeakReference<TonmiraSlotComponent> self(this);
    modeMenu->showMenuAsync(juce::PopupMenu::Options().withTargetComponent(modeDropdownLabel.get()),
                            [self](int chosen) {
                                if (self != nullptr && chosen != 0)
                                    self->setProcessingMode(chosen);
                            });
}

void TonmiraSlotComponent::setProcessingMode(int mode)
{
    // The menu id goes into chosenMode and shownMode before the session write, and the knob is
    // enabled or disabled to match.
    chosenMode = mode;
    showMode(mode);
    if (processing != nullptr)
    {
        processing->session_SetProcessingMode((int) slotIndex, (IR_PROCESSING_MODE) (mode == kModeMenuMinPhase ? 2
                                                                                    : mode == kModeMenuAutoTrim ? 3
                                                                                                                : 1));
    }
    // Slot commands are numbered from eCmdProcessIr, so slot 3 runs eCmdProcessIr + 3; the live
    // mix is asked for after that processing.
    runCommand(eCmdProcessIr + (int) slotIndex);
    if (processing != nullptr)
        processing->requestLiveMix();
}

void TonmiraSlotComponent::handleDephaseChange()
{
    // An empty slot writes nothing into the session.
    if (dephaseKnob == nullptr || !dephaseKnob->isEnabled() || !holdsIr)
        return;
    // Steps start from the session's value, not the knob's, so repeated steps follow what the
    // engine holds.
    const double current = processing != nullptr ? processing->session_GetDephase((int) slotIndex) : 0.0;
    bool changed = true;
    double amount = current;
    switch (dephaseKnob->getChangeCode())
    {
        case eParamDragged:
            // The knob has already moved, so only the readout is updated, from the position's
            // share of kMaxDephase.
            amount = kMaxDephase * dephaseKnob->GetKnobPositionPercent();
            dephaseKnob->SetReadoutText(formatted(amount));
            break;
        // Steps are 1 and 0.1, clamped; a step down from 0.05 by 0.1 gives 0.
        case eParamStepUp: amount = changeDephaseKnobValueDirect(current + 1.0); break;
        case eParamStepUpGranularity1: amount = changeDephaseKnobValueDirect(current + 0.1); break;
        case eParamStepDown: amount = changeDephaseKnobValueDirect(current - 1.0); break;
        case eParamStepDownGranularity1: amount = changeDephaseKnobValueDirect(current - 0.1); break;
        case eParamSetToDefault: amount = changeDephaseKnobValueDirect(0.0); break;
        case eParamTypedValue: amount = changeDephaseKnobValueDirect(dephaseKnob->GetValueDirect()); break;
        case eParamEditCancelled:
        case eParamFocused:
        case eParamPressed:
        case eParamModifierMenu:
        case eParamSecondaryButton:
        // Focus, presses, menus, cancelled edits and unknown codes write nothing but still select
        // the knob below.
        default: changed = false; break;
    }
    if (changed && processing != nullptr)
    {
        processing->session_SetDephase((int) slotIndex, amount);
        // lastDephase follows only amounts written to the session, so it holds what a mode switch
        // will restore.
        lastDephase = amount;
        runCommand(eCmdProcessIr + (int) slotIndex);
        processing->requestLiveMix();
    }
    setSelectedControl(dephaseKnob.get());
}

//==============================================================================
void TonmiraSlotComponent::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;
    if (browseButton != nullptr && source == browseButton.get())
        handleBrowseButton();
    else if (sendButton != nullptr && source == sendButton.get())
    {
        // The anchor is set before sending, so a message shown through showBubbleMessage for this
        // send can attach to the button.
        bubbleAnchor = sendButton.get();
        sendIr();
    }
    else if (dephaseKnob != nullptr && source == dephaseKnob.get())
        handleDephaseChange();
}

void TonmiraSlotComponent::buttonClicked(juce::Button* button)
{
    // Removal goes through the command target, indexed per slot like the process command.
    if (button != nullptr && button == removeButton.get())
        runCommand(eCmdRemoveIr + (int) slotIndex);
}

juce::String TonmiraSlotComponent::getNameForSend() const
{
    auto* session = getSession();
    if (session == nullptr)
        return {};
    juce::String path, name;
    session->getPath((int) slotIndex, path);
    const auto extension = path.fromLastOccurrenceOf(".", true, false);
    // Stored names are used only for non-raw ".syx" and ".ir" files, matched case-sensitively;
    // anything else sends the file name without its extension, so "/irs/Cab 1.wav" sends "Cab 1".
    if ((extension == ".syx" || extension == ".ir") && !session->isRawSyx((int) slotIndex))
        session->getName((int) slotIndex, name);
    else
        name = path.fromLastOccurrenceOf("/", false, false).upToLastOccurrenceOf(".", false, false);
    return name;
}

void TonmiraSlotComponent::sendIr()
{
    // Nothing is sent without a host or a session.
    if (host != nullptr && getSession() != nullptr)
        host->sendToDevice((int) slotIndex, getNameForSend());
}

void TonmiraSlotComponent::runCommand(int id)
{
    // Without a command target, commands are dropped.
    if (commandTarget != nullptr)
        commandTarget->ExecuteCommand(id);
}

//==============================================================================
void TonmiraSlotComponent::labelTextChanged(juce::Label* label)
{
    if (label == nullptr || label != nameLabel.get())
        return;
    auto* session = getSession();
    if (session == nullptr)
        return;
    const auto typed = nameLabel->getText();
    juce::String old;
    session->getName((int) slotIndex, old);

    // An empty name is refused: the old name is put back and, once the warning is dismissed, the
    // editor reopens if the label still exists and is on screen.
    if (typed.isEmpty())
    {
        nameLabel->setText(old.trimEnd(), juce::dontSendNotification);
        // The editor opens again once the user has read why.
        juce::Component::SafePointer<ZELLabelComponent> safeLabel(nameLabel.get());
        ZELAlerts_Get().showMessageAndThen(ZELAlerts::Icon::Warning, "Error", "You must enter a new name for the IR.",
                                           [safeLabel] {
                                               if (safeLabel != nullptr && safeLabel->isShowing())
                                                   safeLabel->showEditor();
                                           });
        return;
    }

    // The file first, in one step: the session takes the name only once the file has it.
    juce::String path;
    session->getPath((int) slotIndex, path);
    juce::File file = juce::File::isAbsolutePath(path) ? juce::File(path) : juce::File();
    // A relative path passes an empty File. The session and the label take the new name only after
    // renameIr succeeds; on failure the old name comes back.
    if (processing != nullptr && processing->renameIr((int) slotIndex, typed, file))
    {
        session->setName((int) slotIndex, typed);
        showName(typed);
    }
    else
        nameLabel->setText(old.trimEnd(), juce::dontSendNotification);
}

//==============================================================================
void TonmiraSlotComponent::handleBrowseButton()
{
    if (preferences == nullptr)
        return;
    // The stored folder is checked before the chooser opens and may be changed by
    // validateDirectory.
    auto start = preferences->browseDir;
    TonmiraPreferences::validateDirectory(start);
    juce::Array<juce::File> chosen;
    if (!ZELFileChooser_OpenFiles("Select file(s)...", juce::File(start), "*.syx;*.wav;*.ir", chosen))
        return;
    // The next browse starts in the folder of the first file chosen.
    preferences->browseDir = chosen.getFirst().getParentDirectory().getFullPathName();
    juce::StringArray paths;
    for (const auto& f : chosen)
        paths.add(f.getFullPathName());
    loadFiles(paths, LoadPath::Chooser);
}

bool TonmiraSlotComponent::isInDropArea(juce::Point<int> position) const { return dropArea.contains(position); }

// Every file drag is accepted here; whether the drop counts is decided by its position in
// filesDropped.
bool TonmiraSlotComponent::isInterestedInFileDrag(const juce::StringArray&) { return true; }

void TonmiraSlotComponent::showDropTarget(bool shown)
{
    // An unchanged state does not repaint, and a change repaints only the drop area.
    if (shown == dropTargetShown)
        return;
    dropTargetShown = shown;
    repaint(dropArea);
}

void TonmiraSlotComponent::paintOverChildren(juce::Graphics& g)
{
    if (!dropTargetShown)
        return;
    g.setColour(juce::Colour(0xff4aa8ff));
    // The 2-pixel frame is clipped to the component, so a drop area reaching past the row is drawn
    // only where it overlaps it.
    g.drawRect(dropArea.getIntersection(getLocalBounds()), 2);
}

void TonmiraSlotComponent::filesDropped(const juce::StringArray& files, int x, int y)
{
    // The highlight goes off before loading, whether or not the drop is taken.
    showDropTarget(false);
    loadDroppedFiles(files, { x, y });
}

void TonmiraSlotComponent::loadDroppedFiles(const juce::StringArray& files, juce::Point<int> position)
{
    // A drop on the drawer band is no drop on this slot: nothing is read or reported.
    if (!isInDropArea(position) || files.isEmpty())
        return;
    loadFiles(files, LoadPath::Drop);
}

// Only drags whose description equals kBrowserDragDescription are taken.
bool TonmiraSlotComponent::isInterestedInDragSource(const SourceDetails& source)
{
    return source.description.toString() == kBrowserDragDescription;
}

void TonmiraSlotComponent::itemDropped(const SourceDetails& source)
{
    showDropTarget(false);
    if (source.sourceComponent == nullptr || !isInterestedInDragSource(source))
        return;
    // A drag from the browser carries the entries selected in it.
    if (host == nullptr)
        return;
    // The files come from the host's browser selection, not from the drag description.
    const auto paths = host->getBrowserSelection();
    if (!paths.isEmpty())
        loadDroppedFiles(paths, source.localPosition.toInt());
}

void TonmiraSlotComponent::loadFiles(const juce::StringArray& paths, LoadPath path)
{
    // Each valid file takes a slot, from this one on; files that fail take none. Once the slots
    // are full the files left are not read, and the report names them.
    const int room = TonmiraProcessing::kMixerSlots - (int) slotIndex;
    // Parsing reports back later, when this slot may be gone; the weak reference then skips
    // loading.
    juce::WeakReference<TonmiraSlotComponent> self(this);
    IRImportNotification::parseAndReport(paths, room, [self, path](const juce::Array<IR_DATA*>& valid) {
        if (self != nullptr)
            self->finishLoading(valid, path);
    });
}

void TonmiraSlotComponent::finishLoading(const juce::Array<IR_DATA*>& valid, LoadPath path)
{
    auto* session = getSession();
    if (session == nullptr)
        return;
    // A chooser that brought nothing valid runs no command; a drop always refreshes.
    if (path == LoadPath::Chooser && valid.isEmpty())
        return;
    if (!valid.isEmpty())
        session->loadIrs(valid, (int) slotIndex);
    // Processing runs before the UI is refreshed from the session.
    runCommand(eCmdProcessIrs);
    runCommand(eCmdRefreshUiFromSession);
}
