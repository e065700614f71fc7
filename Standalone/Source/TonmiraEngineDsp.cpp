#include "TonmiraEngineDsp.h"

// Not in the tree yet: the communicator. Until it is, nothing is sent.
namespace TonmiraEngineDsp
{
void deviceRecords(TonmiraCommunicator*, ZELSysexMsg::PAYLOAD_QUERY_VERSION&, ZELSysexMsg::PAYLOAD_GET_SYSINFO&) {}

void sendIr(TonmiraCommunicator*, const uint8_t*, int) {}
} // namespace TonmiraEngineDsp
