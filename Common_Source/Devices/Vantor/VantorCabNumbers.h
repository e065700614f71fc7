#pragma once

#include "ZELSysexMsg.h"

#include <cstdint>

// True for the models that hold cab IRs: 3, 6, 7 and 8.
bool HasCabIRs(uint8_t model);

// Number of user cab slots of the device, from its version record and (optionally) its
// system information record:
//   model 3:    100 below firmware 20, else the reported count (0 without a record)
//   models 6,7: 512 below firmware 20, else the reported count (0 without a record)
//   model 8:    the reported count, 512 without a record
//   others:     0
uint16_t GetUserCabCount(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                         const ZELSysexMsg::PAYLOAD_GET_SYSINFO* sysinfo);

// Cab number of scratchpad 1: the scratchpads follow the user cab slots, so this equals
// the user cab count.
uint16_t GetScratchPadOffset(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                             const ZELSysexMsg::PAYLOAD_GET_SYSINFO* sysinfo);

// Scratchpad k (0 to 3) in the numbering of IR dumps: offset + k, as 16 bits.
ZELSysexMsg::CAB_NUMBER GetScratchPadCabNumber(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                               const ZELSysexMsg::PAYLOAD_GET_SYSINFO* sysinfo, int k);

// Scratchpad k (0 to 3) in the numbering of the cab-name list: offset + the index of the
// first user cab in that list + k.
ZELSysexMsg::CAB_INDEX GetScratchPadCabIndex(const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                                             const ZELSysexMsg::PAYLOAD_GET_SYSINFO* sysinfo,
                                             uint32_t userCabStartIndex, int k);
