#pragma once

// The device connection state that the main window's title bar shows.
enum CONNECTION_STATE : int
{
    eConnectionNotConnected = 0,
    eConnectionConnected = 1,  // connected and the device verified
    eConnectionConnecting = 2, // ports open, device not yet verified; shown as not connected
};
