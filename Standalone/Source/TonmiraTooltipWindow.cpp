#include "TonmiraTooltipWindow.h"

#include <algorithm>

// Named as the framework names its tooltip window: the name is its window's title.
TonmiraTooltipWindow::TonmiraTooltipWindow() : juce::Component("tooltip")
{
    setOpaque(true);
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
    juce::Desktop::getInstance().addFocusChangeListener(this);
    takeInWindows();
    // Made with the first window, before that window is on the desktop.
    juce::MessageManager::callAsync([self = juce::Component::SafePointer<TonmiraTooltipWindow>(this)] {
        if (self != nullptr)
            self->takeInWindows();
    });
}

TonmiraTooltipWindow::~TonmiraTooltipWindow()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    for (auto& window : windows)
        if (auto* w = window.getComponent())
            w->removeMouseListener(this);
    stopTimer();
}

void TonmiraTooltipWindow::takeInWindows()
{
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [](const auto& w) { return w.getComponent() == nullptr; }),
                  windows.end());
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent(i);
        if (window == nullptr || window == this
            || std::any_of(windows.begin(), windows.end(), [window](const auto& w) { return w.getComponent() == window; }))
            continue;
        window->addMouseListener(this, true);
        windows.emplace_back(window);
    }
}

void TonmiraTooltipWindow::globalFocusChanged(juce::Component*)
{
    takeInWindows();
    // An editor that opens takes the focus: the tip of what it edits goes.
    if (isVisible() && tipFor(under.getComponent()) != tipShown)
        hideTip();
}

bool TonmiraTooltipWindow::isBeingEdited(juce::Component& component)
{
    if (auto* label = dynamic_cast<juce::Label*>(&component))
        return label->isBeingEdited();
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return dynamic_cast<juce::TextEditor*>(focused) != nullptr
           && (focused == &component || component.isParentOf(focused));
}

juce::String TonmiraTooltipWindow::tipFor(juce::Component* component)
{
    // The nearest component with a tooltip, as the framework's tooltips do, unless a modal
    // window stands over it or it is being edited (the tip would cover what the user types).
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* client = dynamic_cast<juce::TooltipClient*>(c))
        {
            if (c->isCurrentlyBlockedByAnotherModalComponent() || isBeingEdited(*c))
                return {};
            const auto tip = client->getTooltip();
            if (tip.isNotEmpty())
                return tip;
        }
    return {};
}

void TonmiraTooltipWindow::restAt(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        return;
    const bool moved = under.getComponent() != e.eventComponent;
    under = e.eventComponent;
    screenPosition = e.getScreenPosition();
    // Still where it was pressed: what was clicked keeps its tip hidden.
    if (pressedAt.has_value() && *pressedAt == screenPosition)
    {
        hideTip();
        return;
    }
    pressedAt.reset();
    if (isVisible() && (moved || tipFor(under.getComponent()) != tipShown))
        hideTip();
    if (!isVisible())
        startTimer(kDelayMs);
}

void TonmiraTooltipWindow::mouseMove(const juce::MouseEvent& e) { restAt(e); }

void TonmiraTooltipWindow::mouseEnter(const juce::MouseEvent& e)
{
    takeInWindows();
    restAt(e);
}

void TonmiraTooltipWindow::mouseExit(const juce::MouseEvent& e)
{
    // The mouse may be on its way into a window that opened since the last look.
    takeInWindows();
    if (e.eventComponent == under.getComponent())
    {
        under = nullptr;
        hideTip();
    }
}

void TonmiraTooltipWindow::mouseDown(const juce::MouseEvent& e)
{
    under = nullptr;
    pressedAt = e.getScreenPosition();
    hideTip();
}

void TonmiraTooltipWindow::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&)
{
    under = nullptr;
    hideTip();
}

void TonmiraTooltipWindow::timerCallback() { showTipNow(); }

void TonmiraTooltipWindow::showTipNow()
{
    stopTimer();
    const auto tip = tipFor(under.getComponent());
    if (tip.isEmpty())
    {
        hideTip();
        return;
    }
    tipShown = tip;
    const auto area = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(screenPosition) != nullptr
                          ? juce::Desktop::getInstance().getDisplays().getDisplayForPoint(screenPosition)->userArea
                          : juce::Desktop::getInstance().getDisplays().getTotalBounds(true);
    if (!isOnDesktop())
        addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses
                     | juce::ComponentPeer::windowIgnoresMouseClicks);
    setBounds(getLookAndFeel().getTooltipBounds(tip, screenPosition, area));
    setVisible(true);
    toFront(false);
    repaint();
}

void TonmiraTooltipWindow::hideTip()
{
    stopTimer();
    tipShown.clear();
    if (isVisible())
        setVisible(false);
}

void TonmiraTooltipWindow::paint(juce::Graphics& g)
{
    getLookAndFeel().drawTooltip(g, tipShown, getWidth(), getHeight());
}
