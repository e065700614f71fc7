#pragma once

#include "TonmiraDeviceListener.h"
#include "TonmiraServices.h"
#include "ZELSysexMsg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class CabListContent;
class SkinManager;
class TonmiraCommandBus;
class TonmiraCommunicator;
class TonmiraProcessing;
class TonmiraServices;

// Lets the user choose where on the connected device one IR goes: a user cab slot or a
// scratchpad. An IR slot's Send button asks it to send the slot's IR as loaded, the export
// panel to send the mix. It reads the device's cab names afresh (Refresh Cab Names), shows them
// numbered in the cab list (U001..., then S001...), and once the user has chosen, packs the IR
// for that place and hands it to the communicator's Send IR operation.
//
// The central component owns it for the life of the window; the cab list is a hidden child of
// the central component, its host. Nothing is sent without a verified device: a lost link or a
// failed refresh closes the list as a cancel, and every failure clears the export panel's bubble
// anchor (command 1073).
class CabPicker : public juce::ChangeListener, public TonmiraDeviceListener, private TonmiraServiceFields
{
public:
    // The label of the user cabs' bank button, and of the scratchpads'.
    static constexpr const char* kUserLabel = "User";
    static constexpr const char* kScratchpadLabel = "Scratchpad";
    static constexpr const char* kTitlePrefix = "Please Select a destination for ";

    // What the picker needs of the window that owns it, beside the services.
    class Host : public TonmiraDeviceListeners
    {
    public:
        // A child of the window's content over the panels, hidden until it shows itself.
        virtual void addOverPanels(juce::Component& child) = 0;
    };

    // The services and the host may be null (nothing is sent, the list is not placed).
    CabPicker(TonmiraServices* services, Host* host);
    ~CabPicker() override;

    // Builds the cab list from the skin and adds it, hidden, to the central component.
    void addContentComponents();

    // index: a mixer slot 0 to 7, or -1 for the mix; name: the name the IR is sent with.
    void sendIR(int index, const juce::String& name);

    // Another session took the open one's place: a request under way (names being read, the
    // list shown) is dropped as a cancel, since its IR belonged to the session that went.
    void cancelForSessionChange();

    // The Save button follows the link; a lost link closes the list as a cancel.
    void updateButtonEnableStatus();
    void setEnabledSaveBtn(bool enabled);

    // A change code of the communicator (TONMIRA_CODE), as the central component or the
    // picker's own listener hands it over.
    // The communicator's codes, each once, from the central component.
    void communicatorCode(int code) override;

    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // Told once the mix (sendIR with -1) is on its way to the device: the export panel's bubble
    // and edit LED wait for the transfer's end.
    std::function<void()> onMixSent;

    // Where the entry at the index of the list last shown goes: IR_EXPORT_TYPE 5 for a user cab,
    // 1 to 4 for scratchpad 1 to 4, 0 for no slot.
    int getIrExportType(int index) const;
    // The same rule for a list of `users` user cabs and `pads` scratchpads.
    static int getIrExportType(int index, int users, int pads);

    CabListContent* getCabList() const { return cabList.get(); }
    bool isListShown() const { return listShown; }
    bool isWaitingForCabNames() const { return waitingForCabNames; }

private:
    struct CAB_NAMES
    {
        juce::StringArray names;
        juce::Array<uint16_t> numbers;
        juce::Array<uint8_t> formats;

        void clear()
        {
            names.clear();
            numbers.clear();
            formats.clear();
        }
    };

    void refreshCabNamesFromHardware();
    void handleRefreshCabNames();
    void chooseUserCabSlot();
    bool closePickerList();
    void handleIrSlotChosen(int index);
    // Closes what is open and clears the export panel's bubble anchor.
    void cancel();
    bool isDeviceVerified() const;
    // The scratchpads of the device (as for a device that gave no version without a communicator).
    int scratchpadCount() const;

    std::unique_ptr<CabListContent> cabList;
    Host* host = nullptr;
    bool listShown = false;
    bool waitingForCabNames = false;
    CAB_NAMES userCabs, scratchpads;
    juce::String userLabel { kUserLabel }, scratchpadLabel { kScratchpadLabel };
    int irIndex = -1;
    juce::String irName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CabPicker)
};
