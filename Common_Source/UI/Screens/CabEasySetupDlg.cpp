/*
 * Builds the cab EZ-setup dialog from the skin section "CabEasySetupDialog" and runs it over a
 * private copy of the owner's EASY_CAB_DATA. buildFromSkin turns a table of skin names into
 * buttons, arrows, a check box and labels, placing each relative to the dialog rectangle. ShowDlg
 * copies the record, gives scratchpads to the used rows, fills the labels and sets the focus. A
 * row's button or arrow opens one shared popup menu, and its asynchronous result updates the copy.
 * OK, Cancel and Escape hide the dialog and report through broadcast, which stores the code under
 * codeLock and then sends a change message. The owner then reads GetChangeCode and
 * GetSmartCabData.
 */
#include "CabEasySetupDlg.h"

#include "UI/SkinWidgetFactories.h"
#include "UI/ZELPopupMenu.h"

#include <algorithm>

namespace
{
// Indexed by row: row r's value label is kValueLabelNames[r]. The same names also sit in
// kLabelNames, so the label builder both owns them in labels and records them in valueLabels.
const char* const kValueLabelNames[CabEasySetupDlg::kRows] = { "labelCab1LValue", "labelCab1RValue",
                                                               "labelCab2LValue", "labelCab2RValue" };

// Every label of the section but the arrows: headings, swatches, row captions and values.
const char* const kLabelNames[] = {
    "labelTitle",       "labelDescription1", "labelDescription2",   "labelReview",         "labelPreset",
    "labelPresetValue", "labelHeaderLocation", "labelHeaderCab",    "labelHeaderChangeTo", "swatchHeaderTop",
    "swatchHeaderBtm",  "swatchFooter",      "swatchCab1L",         "swatchCab1R",         "swatchCab2L",
    "swatchCab2R",      "labelCab1L",        "labelCab1R",          "labelCab2L",          "labelCab2R",
    "labelCab1LValue",  "labelCab1RValue",   "labelCab2LValue",     "labelCab2RValue",
};

// Value text of a row whose cab the preset does not use.
const juce::String kNotUsed = "(Not used in this preset)";
} // namespace

const char* const CabEasySetupDlg::kNoCabBlock = "The current preset has no cab block: there is nothing to change.";

CabEasySetupDlg::CabEasySetupDlg(SkinManager* skin)
{
    // The widgets are built before setBounds, so the component takes the background bounds read
    // from the skin. Without the section these bounds stay empty and every widget stays null.
    buildFromSkin(skin);
    setBounds(backgroundBounds);
    setFocusContainerType(FocusContainerType::keyboardFocusContainer);
}

// A menu still open when the dialog goes calls back into nothing: its callback holds a safe
// pointer.
CabEasySetupDlg::~CabEasySetupDlg() = default;

void CabEasySetupDlg::buildFromSkin(SkinManager* skin)
{
    // When the section is missing, every widget pointer stays null, and the other methods check
    // each one before use.
    const SkinSection section(skin, "CabEasySetupDialog");
    if (!section)
        return;
    const auto dialog = section.values();

    // The attribute is spelled so in every skin of this format.
    backgroundBounds = dialog.rectangle("backgroudBounds");
    if (dialog.has("dlgBounds"))
    {
        dialogBounds = dialog.rectangle("dlgBounds");
        // A dialog rectangle at 0,0 is centred in the background: a background of 800x600 and a
        // dialog of 400x300 place it at (200,150).
        if (dialogBounds.getX() == 0 && dialogBounds.getY() == 0)
            dialogBounds.setPosition(
                juce::roundToInt((double) backgroundBounds.getWidth() / 2.0 - (double) dialogBounds.getWidth() / 2.0),
                juce::roundToInt((double) backgroundBounds.getHeight() / 2.0
                                 - (double) dialogBounds.getHeight() / 2.0));
    }
    // Both colours are kept as ARGB values for paint.
    backgroundColour = dialog.colour("backgroundColor").getARGB();
    dialogColour = dialog.colour("dlgColor").getARGB();

    // Each control is placed within the dialog, named by its skin name, listened to and shown.
    const auto origin = dialogBounds.getPosition();
    // Skin positions are relative to the dialog, so the dialog's origin is added. The resulting
    // bounds become the default bounds that scaling works from.
    auto place = [origin](juce::Component& c, const SkinValues& w) {
        c.setName(w.name());
        c.setTopLeftPosition(c.getPosition() + origin);
        if (auto* resizable = dynamic_cast<ZELResizableComponent*>(&c))
            resizable->SetDefaultBounds(c.getBounds());
    };
    // Returns a builder bound by reference to the unique_ptr slot it fills. The slots are members,
    // so they outlive the table read below.
    auto button = [this, skin, place](std::unique_ptr<ZELPaintedButton>& b) {
        return [this, skin, place, &b](const SkinValues& w) {
            b.reset(CreatePaintedButton(skin, w.element(), true));
            place(*b, w);
            b->addChangeListener(this);
            addAndMakeVisible(*b);
        };
    };

    std::vector<SkinWidgetRow> table;
    for (int row = 0; row < kRows; ++row)
    {
        // Skin names number rows from 1: row 0 reads "btnScratchpad1" and "arrowScratchpad1".
        const auto number = juce::String(row + 1);
        table.push_back({ "btnScratchpad" + number, button(scratchpadButtons[(size_t) row]) });
        table.push_back({ "arrowScratchpad" + number, [this, skin, place, row](const SkinValues& w) {
                             auto& arrow = arrows[(size_t) row];
                             arrow.reset(CreateLabel(skin, w.element(), w.name()));
                             // The arrow is a one-character label, narrowed to its text and kept
                             // on top of its siblings. It is listened to like the row's button, so
                             // a click on either opens the same menu.
                             arrow->setText(juce::String::charToString(kArrowMark), juce::dontSendNotification);
                             arrow->ResizeWidthToText();
                             arrow->setAlwaysOnTop(true);
                             arrow->AllowBroadcoast(true);
                             place(*arrow, w);
                             arrow->addChangeListener(this);
                             addAndMakeVisible(*arrow);
                         } });
    }
    table.push_back({ "checkDontShow", [this, skin, place](const SkinValues& w) {
                         checkDontShow.reset(CreateToggleButtonWithLabel(skin, w.element(), true));
                         place(*checkDontShow, w);
                         checkDontShow->addChangeListener(this);
                         addAndMakeVisible(*checkDontShow);
                     } });
    table.push_back({ "btnCancel", button(btnCancel) });
    table.push_back({ "btnOK", button(btnOK) });
    // Every label is owned by labels. presetValueLabel, reviewLabel and valueLabels are raw
    // pointers into that array.
    for (const char* labelName : kLabelNames)
        table.push_back({ labelName, [this, skin, place](const SkinValues& w) {
                             auto* label = labels.add(CreateLabel(skin, w.element(), w.name()));
                             place(*label, w);
                             addAndMakeVisible(*label);
                             if (w.name() == "labelPresetValue")
                                 presetValueLabel = label;
                             if (w.name() == "labelReview")
                             {
                                 reviewLabel = label;
                                 // The skin's review text is kept so ShowDlg can restore it after
                                 // showing kNoCabBlock for an earlier preset.
                                 reviewText = label->getText();
                             }
                             for (int r = 0; r < kRows; ++r)
                                 if (w.name() == kValueLabelNames[r])
                                     valueLabels[(size_t) r] = label;
                         } });
    section.read(table);
}

//==============================================================================
void CabEasySetupDlg::CreateContextMenu()
{
    // Menu ids 1 to numScratchpads stand for choices 0 to n-1, and id n+1 is "No Change". Id 0 is
    // left free because a dismissed JUCE menu reports 0. With a count of 0 or less, only "No
    // Change" is added, with id 1.
    scratchpadMenu.clear();
    for (int n = 1; n <= numScratchpads; ++n)
        scratchpadMenu.addItem(n, "Scratchpad " + juce::String(n), true, false);
    scratchpadMenu.addItem(juce::jmax(numScratchpads, 0) + 1, "No Change", true, false);
}

void CabEasySetupDlg::ShowDlg(const EASY_CAB_DATA& incoming, int scratchpads)
{
    data = incoming;
    numScratchpads = scratchpads;
    CreateContextMenu();

    // The used rows take scratchpads 1, 2, 3, 4 in turn; unused rows keep their choice.
    int next = 0;
    for (int row = 0; row < kRows; ++row)
        if (data.cab[(size_t) row].used)
            data.scratchpadChoice[(size_t) row] = next++;

    // "%.3d" pads the number to three digits: preset 7 named " Clean " shows as "007: Clean".
    if (presetValueLabel != nullptr)
        presetValueLabel->setText(juce::String::formatted("%.3d: ", (int) data.presetNumber) + data.presetName.trim(),
                                  juce::dontSendNotification);

    for (int row = 0; row < kRows; ++row)
    {
        const auto& cab = data.cab[(size_t) row];
        if (auto* value = valueLabels[(size_t) row])
            value->setText(cab.used ? cab.cabName : kNotUsed, juce::dontSendNotification);
        if (auto& button = scratchpadButtons[(size_t) row])
            button->setEnabled(cab.used);
        if (auto& arrow = arrows[(size_t) row])
            arrow->setEnabled(cab.used);
        // Runs after the choices are set, so each button's text matches the record.
        UpdateCabScratchpad(row);
    }

    if (checkDontShow != nullptr)
        checkDontShow->SetButtonState(data.dontShow, false);

    // A preset without a cab block has nothing to point at a scratchpad: it says so, and only
    // Cancel is offered.
    const bool anyCab = std::any_of(data.cab.begin(), data.cab.end(), [](const auto& cab) { return cab.used; });
    // Restores the skin's text when a cab is used, since an earlier preset may have replaced it.
    if (reviewLabel != nullptr)
        reviewLabel->setText(anyCab ? reviewText : juce::String(kNoCabBlock), juce::dontSendNotification);
    if (btnOK != nullptr)
        btnOK->setVisible(anyCab);

    setVisible(true);
    setWantsKeyboardFocus(true);
    toFront(false);
    // isShowing also needs every parent to be visible. The focus goes to OK if it is showing, else
    // to Cancel, else to the dialog itself.
    if (btnOK != nullptr && btnOK->isShowing())
        btnOK->grabKeyboardFocus();
    else if (btnCancel != nullptr && btnCancel->isShowing())
        btnCancel->grabKeyboardFocus();
    else if (isShowing())
        grabKeyboardFocus();

    // Reported after the dialog is visible, so a listener that looks at the dialog finds it shown.
    broadcast(eEasySetupShown);
}

void CabEasySetupDlg::GetSmartCabData(EASY_CAB_DATA& out) const { out = data; }

CABEASYSETUPDLG_CHANGE_CODE CabEasySetupDlg::GetChangeCode() const
{
    // Read under the same lock that broadcast writes with.
    const juce::ScopedLock sl(codeLock);
    return changeCode;
}

void CabEasySetupDlg::HideDlg(bool ok)
{
    setWantsKeyboardFocus(false);
    setVisible(false);
    // The record is not reset here. After OK the owner takes the choices with GetSmartCabData.
    broadcast(ok ? eEasySetupOK : eEasySetupCancelled);
}

void CabEasySetupDlg::broadcast(CABEASYSETUPDLG_CHANGE_CODE code)
{
    {
        const juce::ScopedLock sl(codeLock);
        // The code is stored before sendChangeMessage. JUCE change messages are asynchronous and
        // coalesced, so a listener sees only the latest code: a quick show followed by OK may
        // arrive as one OK.
        changeCode = code;
    }
    sendChangeMessage();
}

juce::Component* CabEasySetupDlg::getWidget(const juce::String& name) const
{
    // Searches only direct children and returns the first name match. Children carry their skin
    // names through place.
    for (auto* c : getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

//==============================================================================
juce::String CabEasySetupDlg::scratchpadButtonText(int choice) const
{
    // Choice 0 gives " Scratchpad 1". Any negative choice, or one at or past the count, gives " No
    // Change".
    if (choice < 0 || choice >= numScratchpads)
        return " No Change";
    return " Scratchpad " + juce::String(choice + 1);
}

void CabEasySetupDlg::UpdateCabScratchpad(int row)
{
    if (auto& button = scratchpadButtons[(size_t) row])
        button->SetLabelText(scratchpadButtonText(data.scratchpadChoice[(size_t) row]));
}

void CabEasySetupDlg::HandleScratchpad(int row)
{
    auto* button = scratchpadButtons[(size_t) row].get();
    // A disabled button (an unused cab) or a hidden dialog opens no menu.
    if (button == nullptr || !button->isEnabled() || !isShowing())
        return;
    // The row's choice ticked: a scratchpad, or "No Change".
    const int choice = data.scratchpadChoice[(size_t) row];
    // The ticked id uses the same mapping as CreateContextMenu: choice 2 ticks id 3, and -1 with
    // four scratchpads ticks id 5.
    ZELPopupMenu_TickOnly(scratchpadMenu, choice >= 0 && choice < numScratchpads ? choice + 1
                                                                                 : juce::jmax(numScratchpads, 0) + 1);
    juce::Component::SafePointer<CabEasySetupDlg> self(this);
    // The menu is at least as wide as the row's button.
    scratchpadMenu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(button).withMinimumWidth(
                                     button->getWidth()),
                                 [self, row](int itemId) {
                                     if (self != nullptr)
                                         self->takeScratchpadChoice(row, itemId);
                                 });
}

void CabEasySetupDlg::takeScratchpadChoice(int row, int itemId)
{
    // A dismissed menu changes nothing.
    if (itemId <= 0 || !isVisible())
        return;
    // The reverse of the menu mapping: with four scratchpads, id 3 gives choice 2 and id 5 gives
    // -1. A choice that arrives after the dialog was hidden is dropped.
    const int choice = itemId - 1 < numScratchpads ? itemId - 1 : -1;
    data.scratchpadChoice[(size_t) row] = choice;
    UpdateCabScratchpad(row);
}

//==============================================================================
void CabEasySetupDlg::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;
    // Sources are told apart by pointer. Each member is checked for null, because a skin may lack
    // the widget.
    if (btnCancel != nullptr && source == btnCancel.get())
        HideDlg(false);
    else if (btnOK != nullptr && source == btnOK.get())
        HideDlg(true);
    else if (checkDontShow != nullptr && source == checkDontShow.get())
    {
        // A click on the caption only focuses the box: it counts as a hit on it.
        if (checkDontShow->getChangeCode() == eParamFocused)
            checkDontShow->ExecuteToggle(true, false, false);
        else
            data.dontShow = checkDontShow->GetButtonState();
    }
    else
    {
        // A row's button and its arrow both open that row's menu.
        for (int row = 0; row < kRows; ++row)
            if ((scratchpadButtons[(size_t) row] != nullptr && source == scratchpadButtons[(size_t) row].get())
                || (arrows[(size_t) row] != nullptr && source == arrows[(size_t) row].get()))
            {
                HandleScratchpad(row);
                return;
            }
    }
}

bool CabEasySetupDlg::keyPressed(const juce::KeyPress& key)
{
    // Escape acts as Cancel. Other keys return false and go on to the parents.
    if (key.isKeyCode(juce::KeyPress::escapeKey))
    {
        HideDlg(false);
        return true;
    }
    return false;
}

void CabEasySetupDlg::focusGained(FocusChangeType)
{
    // When the dialog itself takes the focus, it passes it on to OK, or to Cancel when OK is
    // hidden or disabled.
    if (btnOK != nullptr && btnOK->isEnabled() && btnOK->isShowing())
        btnOK->grabKeyboardFocus();
    else if (btnCancel != nullptr && btnCancel->isEnabled() && btnCancel->isShowing())
        btnCancel->grabKeyboardFocus();
}

void CabEasySetupDlg::paint(juce::Graphics& g)
{
    // The whole component is filled first as the backdrop, then the dialog rectangle is drawn over
    // it with rounded corners.
    g.fillAll(juce::Colour(backgroundColour));
    g.setColour(juce::Colour(dialogColour));
    g.fillRoundedRectangle(dialogBounds.toFloat(), cornerRadius);
}

// Scaling of the dialog and its children is left to ApplyDefaultScaling.
void CabEasySetupDlg::ScalingFactorChanged(bool apply) { ApplyDefaultScaling(*this, apply); }
