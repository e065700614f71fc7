// The framework's X11 declarations (the display it owns, its Xlib entry points) come with its
// headers only when asked for, before anything else includes them.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "TonmiraKeyboardFocus.h"

TonmiraKeyboardFocus::TonmiraKeyboardFocus(juce::Component& window) : mainWindow(&window)
{
    juce::Desktop::getInstance().addFocusChangeListener(this);
}

TonmiraKeyboardFocus::~TonmiraKeyboardFocus()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
}

bool TonmiraKeyboardFocus::isFocusOnNoWindow()
{
#if JUCE_LINUX || JUCE_BSD
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    ::Display* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    auto* x = juce::X11Symbols::getInstance();
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    ::Window focus = None;
    int revertTo = 0;
    // A round trip: every request made before (the unmapping of the window that went) is done.
    x->xGetInputFocus(display, &focus, &revertTo);
    return focus == None || focus == PointerRoot || focus == x->xDefaultRootWindow(display);
#else
    return false;
#endif
}

// Told (once the framework has handled the change) whenever its keyboard focus moved; a window
// that went with the focus leaves none.
void TonmiraKeyboardFocus::globalFocusChanged(juce::Component* focused)
{
    if (focused != nullptr || !isFocusOnNoWindow())
        return;
    // A box or a tool window still open keeps the focus (the front-most, as the framework orders
    // them); else the main window takes it.
    auto& modal = *juce::ModalComponentManager::getInstance();
    if (auto* front = modal.getModalComponent(0); front != nullptr && front->isShowing())
    {
        modal.bringModalComponentsToFront(true);
        return;
    }
    if (auto* window = mainWindow.getComponent(); window != nullptr && window->isShowing())
        window->toFront(true);
}
