#pragma once

#include "FakeAudioDevices.h"
#include "ScopedHome.h"
#include "TestSeams.h"
#include "ZELFileChoosers.h"

// What an in-process test of the application shell stands on: a fresh home folder (so the
// settings file is the test's own), recorded alerts, scripted file choosers, the fake audio
// device as the only audio device, and no device requested. The MIDI processing singleton that
// the main window takes lives until the end of the test program.
class ShellTestRig
{
public:
    ShellTestRig();
    ~ShellTestRig();

    ScopedHome home;
    RecordingAlerts alerts;
    ZELScriptedFileChoosers choosers;
    FakeAudioDeviceType& audioDevices;
};
