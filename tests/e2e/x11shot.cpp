// x11shot: what an end-to-end test sees of a window on the X display.
//
//   x11shot <window id | root> <out.png> [x,y ...]
//
// Reads the window's pixels from the display (as shown, title bar included; "root" for the whole
// screen, menus and boxes over the window among them), writes them as a PNG and prints the
// colour at each point given, one line each: "x,y #RRGGBB". Exit status 1 when the window cannot
// be read.
//
//   x11shot --above <window id> <window id>
//
// Exit status 0 when the first window stands above the second on the screen (their top-level
// windows, a window manager's frames included, in the screen's stacking order), 1 otherwise.

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// The window's ancestor among the root's children: the window itself, or the frame a window
// manager put it in.
Window topLevel(Display* display, Window window)
{
    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree(children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

int above(Display* display, Window upper, Window lower)
{
    const Window a = topLevel(display, upper), b = topLevel(display, lower);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (a == 0 || b == 0 || XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0)
    {
        std::fprintf(stderr, "no such window\n");
        return 1;
    }
    // The root's children from the bottom of the stack to its top.
    int indexA = -1, indexB = -1;
    for (unsigned k = 0; k < count; ++k)
    {
        if (children[k] == a)
            indexA = (int) k;
        if (children[k] == b)
            indexB = (int) k;
    }
    if (children != nullptr)
        XFree(children);
    std::printf("stacking: %d over %d\n", indexA, indexB);
    return indexA >= 0 && indexB >= 0 && indexA > indexB ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--above") == 0)
    {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr)
            return 1;
        const int status = above(display, (Window) std::strtoul(argv[2], nullptr, 0),
                                 (Window) std::strtoul(argv[3], nullptr, 0));
        XCloseDisplay(display);
        return status;
    }
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: x11shot WINDOW OUT.png [x,y ...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
    {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    const auto window = std::strcmp(argv[1], "root") == 0 ? DefaultRootWindow(display)
                                                          : (Window) std::strtoul(argv[1], nullptr, 0);
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display, window, &attributes) == 0)
    {
        std::fprintf(stderr, "no window %s\n", argv[1]);
        return 1;
    }
    XImage* shot = XGetImage(display, window, 0, 0, (unsigned) attributes.width, (unsigned) attributes.height,
                             AllPlanes, ZPixmap);
    if (shot == nullptr)
    {
        std::fprintf(stderr, "window %s cannot be read\n", argv[1]);
        return 1;
    }

    juce::Image image(juce::Image::RGB, attributes.width, attributes.height, false, juce::SoftwareImageType());
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
        {
            const unsigned long p = XGetPixel(shot, x, y);
            image.setPixelAt(x, y, juce::Colour((juce::uint8) ((p >> 16) & 0xff), (juce::uint8) ((p >> 8) & 0xff),
                                                (juce::uint8) (p & 0xff)));
        }
    XDestroyImage(shot);
    XCloseDisplay(display);

    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat png;
    if (!stream.openedOk() || !png.writeImageToStream(image, stream))
    {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }

    for (int k = 3; k < argc; ++k)
    {
        const auto point = juce::StringArray::fromTokens(argv[k], ",", "");
        const int x = point[0].getIntValue(), y = point[1].getIntValue();
        if (point.size() != 2 || !image.getBounds().contains(x, y))
        {
            std::printf("%s outside\n", argv[k]);
            continue;
        }
        const auto c = image.getPixelAt(x, y);
        std::printf("%d,%d #%02X%02X%02X\n", x, y, c.getRed(), c.getGreen(), c.getBlue());
    }
    return 0;
}
