// xdnd_drag: drags files out of its own window over XDND, as a file manager does, for the
// end-to-end tests of drops from the desktop.
//
//   xdnd_drag <x> <y> <file> [file ...]
//
// Shows a 60 x 60 window named "xdnd_drag" at (x, y). A press of the left button in it starts an
// external drag of the files through the framework's XDND source; the test then moves the
// pointer with the button held (xdotool) and releases it over the target. Prints "started" once
// the drag runs and "ended" when it is over, dropped or not, and exits with status 0; status 1
// when no drag ended within 20 seconds.

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

#include <iostream>

namespace
{
// Without a window manager some atoms the framework asks for do not exist.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

int g_status = 1;

class DragSource : public juce::Component, private juce::Timer
{
public:
    DragSource(juce::Point<int> at, const juce::StringArray& f) : juce::Component("xdnd_drag"), files(f)
    {
        setBounds(at.x, at.y, 60, 60);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
        startTimer(20000);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::orange); }
    void mouseDown(const juce::MouseEvent&) override
    {
        if (started)
            return;
        started = juce::DragAndDropContainer::performExternalDragDropOfFiles(files, false, this, [] {
            std::cout << "ended" << std::endl;
            g_status = 0;
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });
        std::cout << (started ? "started" : "the drag did not start") << std::endl;
    }

private:
    void timerCallback() override { juce::MessageManager::getInstance()->stopDispatchLoop(); }

    juce::StringArray files;
    bool started = false;
};
} // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::cerr << "usage: xdnd_drag X Y FILE [FILE ...]\n";
        return 2;
    }
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray files;
    for (int i = 3; i < argc; ++i)
        files.add(juce::String::fromUTF8(argv[i]));
    {
        DragSource source({ std::atoi(argv[1]), std::atoi(argv[2]) }, files);
        juce::MessageManager::getInstance()->runDispatchLoop();
    }
    return g_status;
}
