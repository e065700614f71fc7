#pragma once

// Input sent to a window on the test's X server from a connection of the test's own, as another
// program's input would come; each returns once the server has passed it on to the window's
// client. window is the window's X id (its peer's native handle). False when no connection could
// be opened.

// A click of the left button (press and release) at (x, y) of the window.
bool sendClickFromAnotherClient(unsigned long window, int x, int y);

// A press and release of the key with the X key symbol (XK_Return...), without modifiers.
bool sendKeyFromAnotherClient(unsigned long window, unsigned long keySymbol);

// Moves the pointer to (x, y) of the window, as the user's mouse moves it: the windows it leaves
// and enters, and the one it moves over, are told as they are of any motion.
bool movePointerFromAnotherClient(unsigned long window, int x, int y);

// A client message of a type no program knows: X traffic for the window, and nothing more.
bool nudgeFromAnotherClient(unsigned long window);

// Moves and sizes the window as a window manager may while it frames and places it: its top left
// at (x, y) of the screen, width by height.
bool moveWindowFromAnotherClient(unsigned long window, int x, int y, int width, int height);

// Where the window is on the screen and its size, as the X server has them now.
struct XWindowPlace
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const XWindowPlace& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};
bool windowPlaceFromAnotherClient(unsigned long window, XWindowPlace& place);
