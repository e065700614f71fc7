/*
 * Maps a device model and firmware version to its number of user cab slots, and derives the
 * numbers of the scratchpads that follow those slots. Both scratchpad helpers take their offset
 * from GetUserCabCount.
 */
#include "VantorCabNumbers.h"

bool HasCabIRs(uint8_t model)
{
    return model == ZELSysexMsg::MODEL_VANTOR || model == ZELSysexMsg::MODEL_CORVANE
           || model == ZELSysexMsg::MODEL_STELLIX || model == ZELSysexMsg::MODEL_BREVIK;
}

uint16_t GetUserCabCount(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                         const ZELSysexMsg::PAYLOAD_GET_SYSINFO* sysinfo)
{
    // From firmware 20 on, the count comes from sysinfo, and a missing record reads as 0.
    const bool newFirmware = version.majorVersion >= 20;
    const uint16_t reported =
        sysinfo != nullptr ? sysinfo->values[ZELSysexMsg::PAYLOAD_GET_SYSINFO::USER_CAB_COUNT] : uint16_t(0);
    switch (version.model)
    {
    case ZELSysexMsg::MODEL_VANTOR:
        return newFirmware ? reported : uint16_t(100);
    case ZELSysexMsg::MODEL_CORVANE:
    case ZELSysexMsg::MODEL_STELLIX:
        return newFirmware ? reported : uint16_t(512);
    case ZELSysexMsg::MODEL_BREVIK:
        // Model 8 ignores the firmware version and falls back to 512 only when there is no record.
        return sysinfo != nullptr ? reported : uint16_t(512);
    default:
        return 0;
    }
}

uint16_t GetScratchPadOffset(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                             const ZELSysexMsg::PAYLOAD_GET_SYSINFO* sysinfo)
{
    return GetUserCabCount(version, sysinfo);
}

ZELSysexMsg::CAB_NUMBER GetScratchPadCabNumber(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                               const ZELSysexMsg::PAYLOAD_GET_SYSINFO* sysinfo, int k)
{
    // The sum is cut to 16 bits. With 512 user slots, k = 2 gives cab number 514.
    return ZELSysexMsg::CAB_NUMBER(static_cast<uint16_t>(GetScratchPadOffset(version, sysinfo) + k));
}

ZELSysexMsg::CAB_INDEX GetScratchPadCabIndex(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                             const ZELSysexMsg::PAYLOAD_GET_SYSINFO* sysinfo,
                                             uint32_t userCabStartIndex, int k)
{
    // With 512 user slots, user cabs starting at list index 100 and k = 1, the index is 613.
    return ZELSysexMsg::CAB_INDEX(GetScratchPadOffset(version, sysinfo) + userCabStartIndex
                                  + static_cast<uint32_t>(k));
}
