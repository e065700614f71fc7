#include "XClicks.h"

#include <X11/Xlib.h>

#include <initializer_list>

bool sendClickFromAnotherClient(unsigned long window, int x, int y)
{
    ::Display* other = XOpenDisplay(nullptr);
    if (other == nullptr)
        return false;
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
        XSendEvent(other, window, False, NoEventMask, &click);
    }
    XSync(other, False);
    XCloseDisplay(other);
    return true;
}
