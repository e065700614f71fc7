#pragma once

#include "ZELSysexMsg.h"

#include <cstdint>

class TonmiraCommunicator;

// What the processing engine asks of the device communicator: its device records and its
// Send IR operation.
namespace TonmiraEngineDsp
{
void deviceRecords(TonmiraCommunicator* c, ZELSysexMsg::PAYLOAD_QUERY_VERSION& version,
                   ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo);
void sendIr(TonmiraCommunicator* c, const uint8_t* dump, int length);
} // namespace TonmiraEngineDsp
