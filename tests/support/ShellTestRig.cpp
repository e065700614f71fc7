#include "ShellTestRig.h"

#include "ZELMidiProcessing.h"
#include "ZELSysexMsg.h"

#include <gtest/gtest.h>

namespace
{
// The application deletes the MIDI processing singleton as it ends; a test program does it
// once all its tests have run.
class MidiSingletonCleanup : public ::testing::Environment
{
public:
    void TearDown() override { ZELMidiProcessing::deleteInstance(); }
};

[[maybe_unused]] auto* const g_cleanup = ::testing::AddGlobalTestEnvironment(new MidiSingletonCleanup);
} // namespace

ShellTestRig::ShellTestRig() : audioDevices(installFakeAudioDevices())
{
    audioDevices.setPresent(true);
    ZELFileChoosers_Set(&choosers);
    ZELSysexMsg::g_deviceId = 254;
}

ShellTestRig::~ShellTestRig()
{
    ZELFileChoosers_Set(nullptr);
    // An application object that ended in the test has deleted the singleton, and with it the
    // device manager's fake device type.
    if (ZELMidiProcessing::getInstance() != nullptr)
        audioDevices.setPresent(true);
}
