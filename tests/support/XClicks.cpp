/*
 * Sends input and requests to a window over a second X connection, so that they come to the window
 * from another client and not from the application's own connection. Each function hands
 * fromAnotherClient what to send; it waits until the server has handled all of it, then closes the
 * connection. A false result means no connection could be opened, or, for
 * windowPlaceFromAnotherClient, that the window's place could not be read.
 */
#include "XClicks.h"

#include <X11/Xlib.h>

#include <functional>
#include <initializer_list>

namespace
{
// Opens a connection, lets the caller send over it, and returns once the server has passed on
// what was sent.
bool fromAnotherClient(const std::function<void(::Display*)>& send)
{
    ::Display* other = XOpenDisplay(nullptr);
    if (other == nullptr)
        return false;
    send(other);
    // XSync returns only once the server has handled every request sent on this connection, so
    // whatever the caller sent has been done before the connection closes.
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}
} // namespace

bool sendClickFromAnotherClient(unsigned long window, int x, int y)
{
    return fromAnotherClient([&](::Display* other) {
        // The press comes before the release; the release's state has Button1Mask set, because X
        // reports the state as it was before the event, when the button was down.
        for (const int type : { ButtonPress, ButtonRelease })
        {
            XEvent click {};
            click.xbutton.type = type;
            click.xbutton.window = window;
            click.xbutton.root = DefaultRootWindow(other);
            click.xbutton.x = x;
            click.xbutton.y = y;
            click.xbutton.button = Button1;
            click.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            click.xbutton.same_screen = True;
            // With an empty event mask and no propagation, X delivers the event to the client that
            // created the window.
            XSendEvent(other, window, False, NoEventMask, &click);
        }
    });
}

bool sendKeyFromAnotherClient(unsigned long window, unsigned long keySymbol)
{
    return fromAnotherClient([&](::Display* other) {
        for (const int type : { KeyPress, KeyRelease })
        {
            XEvent key {};
            key.xkey.type = type;
            key.xkey.window = window;
            key.xkey.root = DefaultRootWindow(other);
            // The key code comes from this connection's keyboard mapping; a key symbol that no key
            // produces gives 0.
            key.xkey.keycode = XKeysymToKeycode(other, keySymbol);
            key.xkey.same_screen = True;
            XSendEvent(other, window, False, NoEventMask, &key);
        }
    });
}

bool nudgeFromAnotherClient(unsigned long window)
{
    return fromAnotherClient([&](::Display* other) {
        XEvent message {};
        message.xclient.type = ClientMessage;
        message.xclient.window = window;
        // False creates the atom when the server does not have it yet.
        message.xclient.message_type = XInternAtom(other, "TONMIRA_TEST_NUDGE", False);
        message.xclient.format = 32;
        XSendEvent(other, window, False, NoEventMask, &message);
    });
}

bool movePointerFromAnotherClient(unsigned long window, int x, int y)
{
    // With None as the source window, the pointer moves whatever its position, to (x, y) relative
    // to the window.
    return fromAnotherClient([&](::Display* other) { XWarpPointer(other, None, window, 0, 0, 0, 0, x, y); });
}

bool moveWindowFromAnotherClient(unsigned long window, int x, int y, int width, int height)
{
    return fromAnotherClient([&](::Display* other) {
        XMoveResizeWindow(other, window, x, y, (unsigned) width, (unsigned) height);
    });
}

bool windowPlaceFromAnotherClient(unsigned long window, XWindowPlace& place)
{
    bool known = false;
    const bool opened = fromAnotherClient([&](::Display* other) {
        ::Window root = 0, child = 0;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        // XGetGeometry gives the size, but a position relative to the parent window, so it is not
        // used as the place.
        if (XGetGeometry(other, window, &root, &x, &y, &width, &height, &border, &depth) == 0)
            return;
        // Translating the window's origin (0, 0) into root coordinates gives its place on the
        // screen.
        if (XTranslateCoordinates(other, window, root, 0, 0, &x, &y, &child) == 0)
            return;
        place = { x, y, (int) width, (int) height };
        known = true;
    });
    // place is written only when both queries succeed, so on false it keeps what the caller passed
    // in.
    return opened && known;
}
