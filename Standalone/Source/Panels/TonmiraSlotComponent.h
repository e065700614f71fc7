#pragma once

#include "TonmiraServices.h"
#include "TonmiraSession.h"
#include "UI/SkinBubbleStyle.h"
#include "UI/SkinWidgetFactories.h"
#include "UI/ZELFileDropTarget.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <memory>

class SkinManager;
class TonmiraPreferences;
class TonmiraProcessing;

// One of the eight IR slots of the select panel, bound for its life to one mixer slot of the
// session. It shows what the session holds there (the IR name, the Quelvar badge, the processing
// mode and the dephase amount) and is the user's way into that slot: IR files chosen with Browse
// or its hot key, dropped from the desktop or dragged from the IR browser load from this slot on;
// the name label renames the IR inside the slot's .syx or .ir file; the drawer band sets the
// processing mode and the dephase; Remove empties the slot and Send hands it to the cab picker
// (through its host, the central component).
//
// The slot keeps no IR data of its own: every display comes from the session, and every change
// goes into the session followed by the commands that reprocess and remix.
class TonmiraSlotComponent : public juce::Component,
                             public juce::Button::Listener,
                             public juce::ChangeListener,
                             public juce::Label::Listener,
                             public juce::ChangeBroadcaster,
                             public ZELFileDropTarget,
                             public juce::DragAndDropTarget,
                             private TonmiraServiceFields
{
public:
    // The drag description of IR browser entries, the only drag source a slot takes.
    static constexpr const char* kBrowserDragDescription = "Tonmira 3 Browser";
    static constexpr int kDropAreaWidth = 268, kDropAreaHeight = 64;
    static constexpr double kMaxDephase = 10.0;

    // What the slot needs of the window that holds it, beside the services.
    class Host
    {
    public:
        virtual ~Host() = default;
        // A child of the window's content over the panels, hidden until it shows itself.
        virtual void addOverPanels(juce::Component& child) = 0;
        // The control the user works with lies in this slot or strip.
        virtual void setSelectedSlotAndContainer(int slot, SELECTED_PARAM_CONTAINER container) = 0;
        // The slot's IR (-1 the mix) to a place on the device the user chooses.
        virtual void sendToDevice(int slot, const juce::String& irName) = 0;
        // The files selected in the IR browser, which a drag from it carries.
        virtual juce::StringArray getBrowserSelection() const = 0;
    };

    // The services and the host may be null (the slot shows nothing and loads nothing).
    TonmiraSlotComponent(TonmiraServices* services, Host* host, IR_INDEX slot);
    ~TonmiraSlotComponent() override;

    IR_INDEX getSlotIndex() const { return slotIndex; }

    // Called by the select panel.
    void updateSlotInfo(bool clear);
    void removeIr();
    void irSendButtonSetEnabled(bool enable, bool force);
    void showBubbleMessage(const juce::String& text);
    void resetButtonForBubbleMsg() { bubbleAnchor = nullptr; }
    void handleBrowseButton();
    void setToolsDrawerOpen(bool open) { toolsDrawerOpen = open; }
    void setSelectedControlIndex(int slot, SELECTED_PARAM_CONTAINER container);
    void clearSelectedControl() { selectedControl = nullptr; }
    void setIRSelectedFlag(bool holds) { holdsIr = holds; }
    void setIRNameEditableState(bool editable);

    // Loads the files from this slot on, as a drop at the position in slot coordinates does; a
    // drop outside the top 64 pixels (the drawer band) is no drop on this slot and loads nothing.
    void loadDroppedFiles(const juce::StringArray& files, juce::Point<int> position);

    bool holdsAnIr() const { return holdsIr; }
    bool isToolsDrawerOpen() const { return toolsDrawerOpen; }
    juce::Component* getSelectedControl() const { return selectedControl; }
    juce::Component* getBubbleAnchor() const { return bubbleAnchor; }
    const juce::BubbleMessageComponent& getBubble() const { return bubble; }
    double getLastDephase() const { return lastDephase; }

    // The widgets (null when the skin lacks them).
    ZELPaintedButton* getBrowseButton() const { return browseButton.get(); }
    ZELLabelComponent* getNameLabel() const { return nameLabel.get(); }
    ZELDrawableButton* getRemoveButton() const { return removeButton.get(); }
    ZELPaintedButton* getSendButton() const { return sendButton.get(); }
    ZELDrawableButton* getQuelvarIcon() const { return quelvarIcon.get(); }
    ZELLabelComponent* getModeLabel() const { return modeDropdownLabel.get(); }
    // The processing mode's menu once it has been opened (null before).
    const juce::PopupMenu* getModeMenu() const { return modeMenu.get(); }
    TonmiraRotaryKnob* getDephaseKnob() const { return dephaseKnob.get(); }

    // The name Send hands to the cab picker: the IR name inside a .syx or .ir file, else (a raw
    // capture, a WAV file, an extension in capitals) the file name without its extension.
    juce::String getNameForSend() const;

    // The dephase knob's display: v is shown (clamped to 0 to 10) and returned.
    double changeDephaseKnobValueDirect(double v);
    void setEnabledDephase(bool enabled);

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label* label) override;
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    // While files are dragged over the drop area, the area is outlined in the accent colour.
    void fileDragEnter(const juce::StringArray&, int x, int y) override { showDropTarget(isInDropArea({ x, y })); }
    void fileDragMove(const juce::StringArray&, int x, int y) override { showDropTarget(isInDropArea({ x, y })); }
    void fileDragExit(const juce::StringArray&) override { showDropTarget(false); }
    // Browser entries dragged over the slot show the same outline as files.
    void itemDragEnter(const SourceDetails& source) override
    {
        showDropTarget(isInterestedInDragSource(source) && isInDropArea(source.localPosition.toInt()));
    }
    void itemDragMove(const SourceDetails& source) override { itemDragEnter(source); }
    void itemDragExit(const SourceDetails&) override { showDropTarget(false); }
    bool isShowingDropTarget() const { return dropTargetShown; }
    void paintOverChildren(juce::Graphics& g) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    bool isInterestedInDragSource(const SourceDetails& source) override;
    void itemDropped(const SourceDetails& source) override;
    bool shouldDrawDragImageWhenOver() override { return true; }
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

private:
    enum class LoadPath { Chooser, Drop };

    void initializeSkin();
    void loadFiles(const juce::StringArray& paths, LoadPath path);
    void finishLoading(const juce::Array<IR_DATA*>& valid, LoadPath path);
    void showModeMenu();
    void setProcessingMode(int mode);
    void showMode(int mode);
    void handleDephaseChange();
    void sendIr();
    void setSelectedControl(juce::Component* control);
    void runCommand(int id);
    bool isInDropArea(juce::Point<int> position) const;
    void applyNameRules(const juce::String& path);
    // Shows the name (as loaded or as renamed) in the label, and whole in its tooltip when it is
    // long or the label has to cut it.
    void showName(const juce::String& name);
    // A double-click can rename the slot's IR: a device dump or an .ir file, which hold a name
    // (a raw capture dump holds none).
    bool canRename(TonmiraSession& session) const;

    TonmiraSession* getSession() const { return services != nullptr ? services->getSession() : nullptr; }

    const IR_INDEX slotIndex;
    TonmiraServices* services = nullptr;
    Host* host = nullptr;

    juce::Image backgroundImage, slotNumberImage, dividerImage;
    juce::Point<int> backgroundPosition, slotNumberPosition, dividerPosition;
    std::unique_ptr<ZELPaintedButton> browseButton, sendButton;
    std::unique_ptr<ZELLabelComponent> nameLabel, modeCaption, modeDropdownLabel;
    std::unique_ptr<ZELDrawableButton> removeButton, quelvarIcon, modeDropdown;
    std::unique_ptr<TonmiraRotaryKnob> dephaseKnob;
    CONTROL_LAYOUT_KNOB dephaseKnobLayout;
    std::unique_ptr<juce::PopupMenu> modeMenu;
    int chosenMode = 0;
    int shownMode = 0; // the processing mode the drop-down shows, ticked in its menu

    bool holdsIr = false;
    bool toolsDrawerOpen = false;
    bool dropTargetShown = false;
    void showDropTarget(bool shown);
    juce::Component* bubbleAnchor = nullptr;
    juce::BubbleMessageComponent bubble { 150 };
    BUBBLE_MSG bubbleStyle;
    juce::Rectangle<int> dropArea { 0, 0, kDropAreaWidth, kDropAreaHeight };
    juce::Component* selectedControl = nullptr;
    int selectedSlotIndex = -1;
    SELECTED_PARAM_CONTAINER selectedContainer = eSelectedParamNone;
    double lastDephase = 0.0;

    JUCE_DECLARE_WEAK_REFERENCEABLE(TonmiraSlotComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TonmiraSlotComponent)
};

// Draws the selection outline of a parameter control: its bounds grown by 2 pixels, a white
// dashed hairline (dashes of 3, gaps of 3). Shared by the IR slots and the mixer strips.
void drawSelectedControlOutline(juce::Graphics& g, const juce::Component* control);

// Whether an image drawn at the position covers a component of the image's size entirely: then
// the component can say it is opaque, and the framework skips what lies under it (the drawer band
// of the row above, which each row covers while that drawer is closed).
bool isOpaqueAt(const juce::Image& image, juce::Point<int> position);
