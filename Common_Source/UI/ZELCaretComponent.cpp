#include "ZELCaretComponent.h"

#include <type_traits>

namespace
{
// The text field's watch of the desktop's mouse clicks is a private member of the framework's
// class; an explicit instantiation may name it (access is not checked there), and hands out a
// pointer to it.
template <typename Tag, auto Member>
struct MemberOf
{
    friend auto memberPointer(Tag) { return Member; }
};
struct DesktopClickWatch
{
    friend auto memberPointer(DesktopClickWatch);
};
template struct MemberOf<DesktopClickWatch, &juce::TextEditor::globalMouseListener>;
} // namespace

ZELCaretComponent::ZELCaretComponent(juce::Component* keyFocusOwner)
    : juce::CaretComponent(keyFocusOwner), owner(keyFocusOwner)
{
    // Made while the text field is being built: the field is a juce::TextEditor by then.
    if (auto* editor = dynamic_cast<juce::TextEditor*>(keyFocusOwner))
        stopWatchingDesktopClicks(*editor);
}

ZELCaretComponent::~ZELCaretComponent() { blink.stopTimer(); }

void ZELCaretComponent::stopWatchingDesktopClicks(juce::TextEditor& editor)
{
    // The field makes a new caret at each change of its enablement or look; the watch needs
    // ending once. Each removal from the desktop asks the X server where the pointer is, a round
    // trip that a panel enabling a few dozen fields would otherwise pay for each of them.
    static const juce::Identifier unwatched { "desktopClicksUnwatched" };
    if (editor.getProperties().contains(unwatched))
        return;
    editor.getProperties().set(unwatched, true);
    const auto& watch = editor.*memberPointer(DesktopClickWatch {});
    using Watch = std::remove_const_t<std::remove_reference_t<decltype(watch)>>;
    // The watch is a mouse listener through a private base; the cast to it is one the language
    // allows for exactly that case.
    auto* listener = (juce::MouseListener*) const_cast<Watch*>(&watch);
    juce::Desktop::getInstance().removeGlobalMouseListener(listener);
}

bool ZELCaretComponent::shouldBeShown() const
{
    return owner == nullptr || (owner->hasKeyboardFocus(false) && !owner->isCurrentlyBlockedByAnotherModalComponent());
}

void ZELCaretComponent::setCaretPosition(const juce::Rectangle<int>& characterArea)
{
    const bool shown = shouldBeShown();
    setVisible(shown);
    setBounds(characterArea.withWidth(2));
    // Each move shows the caret at once and starts the blink afresh.
    if (shown)
        blink.startTimer(kBlinkMs);
    else
        blink.stopTimer();
}

void ZELCaretComponent::blinkOnce()
{
    if (!shouldBeShown())
    {
        setVisible(false);
        // The focus went without a move of the caret: nothing more to blink until it returns.
        if (owner == nullptr || !owner->hasKeyboardFocus(false))
            blink.stopTimer();
        return;
    }
    setVisible(!isVisible());
}
