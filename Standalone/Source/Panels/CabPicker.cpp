/*
 * Turns a send request into a transfer in stages. sendIR records which IR (a mixer slot, or -1 for
 * the mix) and its name, then asks the communicator to read the device's cab names again. When the
 * refresh-end code arrives while a request waits, the user cabs and scratchpads are copied out and
 * shown in the cab list as one numbered list. The list's change message then carries the chosen
 * index to handleIrSlotChosen, which maps it to an export type, packs the IR and transmits it. The
 * flags waitingForCabNames and listShown mark the open stage; cancel clears both, and a lost link,
 * a communication error or a session change all end in it.
 */
#include "CabPicker.h"

#include "IRUtilities.h"
#include "Panels/SaveExportDialog.h"
#include "TonmiraCommunicator.h"
#include "TonmiraDeviceModels.h"
#include "TonmiraProcessing.h"
#include "TonmiraServices.h"
#include "UI/Screens/CabListContent.h"
#include "ZELUtilities.h"

CabPicker::CabPicker(TonmiraServices* services, Host* owner) : TonmiraServiceFields(services), host(owner)
{
    // Registering with the host is what routes the communicator's codes to communicatorCode.
    if (host != nullptr)
        host->addDeviceListener(this);
}

CabPicker::~CabPicker()
{
    if (host != nullptr)
        host->removeDeviceListener(this);
    // The list is owned here but is a child of the host's component, so it is taken out of its
    // parent before the unique_ptr deletes it.
    if (cabList != nullptr)
    {
        cabList->removeChangeListener(this);
        if (auto* parent = cabList->getParentComponent())
            parent->removeChildComponent(cabList.get());
    }
}

void CabPicker::addContentComponents()
{
    // Runs once, and only with a skin: a second call keeps the existing list and its single
    // listener registration.
    if (skin == nullptr || cabList != nullptr)
        return;
    cabList = std::make_unique<CabListContent>(skin);
    juce::Rectangle<int> place;
    cabList->GetContentPosition(place);
    cabList->setBounds(place);
    cabList->addChangeListener(this);
    if (host != nullptr)
        host->addOverPanels(*cabList);
}

//==============================================================================
void CabPicker::sendIR(int index, const juce::String& name)
{
    // Kept for handleIrSlotChosen, which runs only after the asynchronous refresh and the user's
    // choice; a second sendIR before then replaces them, so only the last request is sent.
    irIndex = index;
    irName = name;
    refreshCabNamesFromHardware();
}

void CabPicker::refreshCabNamesFromHardware()
{
    // communicatorCode acts on the refresh-end code only while this flag is set; codes from
    // refreshes nobody asked for here are ignored.
    waitingForCabNames = true;
    // A refresh already running serves this request when it ends.
    if (communicator != nullptr)
        communicator->refreshCabNames();
}

void CabPicker::updateButtonEnableStatus()
{
    const bool connected = communicator != nullptr && communicator->isDeviceConnected();
    setEnabledSaveBtn(connected);
    // A choice made now would reach no device, or another one.
    if (!connected && (listShown || waitingForCabNames))
        cancel();
}

void CabPicker::setEnabledSaveBtn(bool enabled)
{
    if (cabList != nullptr)
        cabList->setEnabledSaveBtn(enabled);
}

void CabPicker::cancelForSessionChange()
{
    if (listShown || waitingForCabNames)
        cancel();
}

void CabPicker::cancel()
{
    // Cleared first, so a refresh-end code that still arrives after a cancel opens no list.
    waitingForCabNames = false;
    closePickerList();
    if (commandTarget != nullptr)
        commandTarget->ExecuteCommand(eCmdResetButtonForBubbleMsg);
}

//==============================================================================
void CabPicker::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == nullptr)
        return;
    if (cabList != nullptr && source == cabList.get())
    {
        // For eCabListChosen, value receives the chosen entry's index in the combined list.
        uint16_t value = 0;
        switch (cabList->GetChangeCode(value))
        {
            case eCabListCancelled: cancel(); break;
            case eCabListChosen:
                // Closed before sending: with both flags false, a communication error during the
                // transfer no longer cancels through communicatorCode.
                closePickerList();
                handleIrSlotChosen(value);
                break;
            case eCabListNoChange: break;
        }
    }
}

void CabPicker::communicatorCode(int code)
{
    if (code == eTonmiraCodeRefreshCabNamesEnd && waitingForCabNames)
    {
        // The flag goes down before the list is built, so a second refresh-end code does not build
        // it again.
        waitingForCabNames = false;
        handleRefreshCabNames();
        chooseUserCabSlot();
    }
    else if (code == eTonmiraCodeCommError && (waitingForCabNames || listShown))
    {
        // The refresh failed (the communicator has said why), or the device went quiet while
        // the list was open: what it shows may no longer be the device's.
        cancel();
    }
}

void CabPicker::handleRefreshCabNames()
{
    // Cleared before the communicator check, so without a communicator both banks are empty rather
    // than holding an earlier device's names.
    userCabs.clear();
    scratchpads.clear();
    if (communicator == nullptr)
        return;
    juce::Array<ZELSysexMsg::CAB_NUMBER> numbers;
    communicator->GetCabNames(userCabs.names, numbers);
    // The device's own cab numbers, one per name, which handleIrSlotChosen passes to
    // setUserCabIndex.
    for (const auto& n : numbers)
        userCabs.numbers.add((uint16_t) n.value);
    communicator->GetCabFormat(userCabs.formats);
    juce::Array<ZELSysexMsg::CAB_INDEX> indexes;
    communicator->GetScratchPadCabs(scratchpads.names, indexes, scratchpads.formats);
    for (const auto& i : indexes)
        scratchpads.numbers.add((uint16_t) i.value);
}

bool CabPicker::isDeviceVerified() const { return communicator != nullptr && communicator->hasVerifiedCabDevice(); }

int CabPicker::scratchpadCount() const
{
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    TonmiraCommunicator::recordsForDevice(communicator, version, sysinfo);
    return TonmiraDeviceModels::scratchpadCountOf(version);
}

void CabPicker::chooseUserCabSlot()
{
    if (processing == nullptr || cabList == nullptr)
        return;
    // The names were read for a device that may have gone since.
    if (!isDeviceVerified())
    {
        cancel();
        return;
    }

    // The list holds the user cabs the device named, then the scratchpads it has; the banks
    // and the destinations follow the entries listed.
    const int users = userCabs.names.size();
    // The scratchpad count comes from the device model, not from the names read; juce::StringArray
    // yields an empty string for an index past its end, so a missing name shows blank.
    const int pads = scratchpadCount();
    juce::StringArray numbers, names;
    // One width of numbers for the whole list, so that the names line up: three digits (the
    // scratchpads' S001), or as many as the user cabs need.
    const int digits = juce::jmax(3, juce::String(users).length());
    for (int k = 1; k <= users; ++k)
        numbers.add("U" + juce::String(k).paddedLeft('0', digits) + "  ");
    for (int k = 1; k <= pads; ++k)
        numbers.add("S" + juce::String(k).paddedLeft('0', digits) + "  ");
    names.addArray(userCabs.names);
    for (int k = 0; k < pads; ++k)
        names.add(scratchpads.names[k]);

    // The name's trailing spaces are trimmed, giving e.g. "Please Select a destination for 'My
    // IR'".
    cabList->SetDialogTitle(kTitlePrefix + juce::String("'") + irName.trimEnd() + "'");
    cabList->ModifySelectorButton(CabListContent::eSelectorAll, CabListContent::eSelectorLarge, {}, true);
    cabList->ModifySelectorButton(CabListContent::eSelectorUser, CabListContent::eSelectorLarge, userLabel, false);
    cabList->ModifySelectorButton(CabListContent::eSelectorScratchpad, CabListContent::eSelectorLarge, scratchpadLabel,
                                  false);
    // The bank sizes travel with the entries; the index the list hands back counts across both
    // banks, and getIrExportType splits it again.
    cabList->DisplayPickerList(this, numbers, names, 0, {}, eCabListSaveTo, true,
                               { (uint16_t) users, (uint16_t) pads });
    listShown = true;
    // Checks the link right after showing, so a device lost while the names were read cancels at
    // once.
    updateButtonEnableStatus();
}

bool CabPicker::closePickerList()
{
    // Returns whether a list was open; the false case makes the calls from cancel and
    // updateButtonEnableStatus do nothing when nothing is shown.
    if (!listShown)
        return false;
    listShown = false;
    if (cabList != nullptr)
        cabList->HidePickerList();
    return true;
}

int CabPicker::getIrExportType(int index) const
{
    return getIrExportType(index, userCabs.names.size(), scratchpadCount());
}

int CabPicker::getIrExportType(int index, int users, int pads)
{
    // With 10 user cabs and 4 scratchpads: index 3 is a user cab, index 11 gives pad 1, so
    // eIRExportScratchpad1 + 1 (scratchpad 2), and index 14 is past both banks, so none.
    if (index < 0)
        return eIRExportNone;
    if (index < users)
        return eIRExportUserCab;
    const int pad = index - users;
    return pad < pads ? eIRExportScratchpad1 + pad : eIRExportNone;
}

void CabPicker::handleIrSlotChosen(int index)
{
    const int type = getIrExportType(index);
    // The device is checked again at choice time; a choice mapping to no slot ends as a cancel.
    if (processing == nullptr || !isDeviceVerified() || type == eIRExportNone)
    {
        cancel();
        return;
    }
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    TonmiraCommunicator::recordsForDevice(communicator, version, sysinfo);
    if (type == eIRExportUserCab)
        processing->setUserCabIndex(userCabs.numbers[index]);

    std::vector<uint8_t> dump;
    bool packed = false;
    // A slot's IR is packed as it was loaded; the mix is built afresh with the device's version
    // and system records.
    if (irIndex >= 0)
    {
        packed = processing->packUnprocessedIrToSysex(irIndex, irName, type);
        if (packed)
            dump = processing->getUnprocessedIrSysex();
    }
    else
    {
        packed = processing->createNewIr(type, version, sysinfo, irName);
        if (packed)
            dump = processing->getMixedIrSysex();
    }
    // An empty dump counts as a failure even when packing reported success.
    if (!packed || dump.empty())
    {
        SaveExportDialog::showIrNotPrepared();
        cancel();
        return;
    }
    if (!SaveExportDialog::transmitToDevice(*processing, dump.data()))
    {
        cancel();
        return;
    }
    // Only a sent mix is reported; a slot's send tells nobody here.
    if (irIndex < 0 && onMixSent != nullptr)
        onMixSent();
}
