#include "ZELSysexMsg.h"

std::atomic<uint8_t> ZELSysexMsg::g_deviceId { ZELSysexMsg::MODEL_NONE };
