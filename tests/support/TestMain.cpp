#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>

namespace
{
// Xvfb without a window manager lacks some atoms that JUCE asks for; the application
// ignores such errors through JUCE's own handler, which JUCE installs only for a real
// application object. Do the same here, and set up Xlib for threads as the application does.
int ignoreXError(Display*, XErrorEvent*) { return 0; }
} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    XInitThreads();
    XSetErrorHandler(ignoreXError);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
