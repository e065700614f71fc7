#pragma once

// A click of the left button (press and release) at (x, y) of a window on the test's X server,
// sent from a connection of the test's own as another program's input would come; returns once
// the server has passed it on to the window's client. window is the window's X id (its peer's
// native handle). False when no connection could be opened.
bool sendClickFromAnotherClient(unsigned long window, int x, int y);
