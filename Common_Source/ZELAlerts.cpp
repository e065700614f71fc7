#include "ZELAlerts.h"

#include "ZELModalLoop.h"

#include <atomic>
#include <deque>
#include <memory>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
juce::MessageBoxIconType toJuce(ZELAlerts::Icon icon)
{
    switch (icon)
    {
        case ZELAlerts::Icon::Warning:  return juce::MessageBoxIconType::WarningIcon;
        case ZELAlerts::Icon::Question: return juce::MessageBoxIconType::QuestionIcon;
        case ZELAlerts::Icon::Info:     break;
    }
    return juce::MessageBoxIconType::InfoIcon;
}

// One box at a time: a message that comes while a box is open (an alert window made modal, this
// one's or any other) waits until the user has closed it, and a question waits the same way
// before it is asked. Messages are shown in the order they came.
class WindowAlerts final : public ZELAlerts, private juce::ComponentListener
{
public:
    void showMessage(Icon icon, const juce::String& title, const juce::String& message) override
    {
        showMessageAndThen(icon, title, message, nullptr);
    }

    void showMessageAndThen(Icon icon, const juce::String& title, const juce::String& message,
                            std::function<void()> onDismissed) override
    {
        waiting.push_back({ icon, title, message, std::move(onDismissed) });
        showNext();
    }

    bool askOkCancel(Icon icon, const juce::String& title, const juce::String& message,
                     const juce::String& okText, const juce::String& cancelText) override
    {
        if (!waitForNoBox())
            return false;
        auto answer = std::make_shared<int>(-1);
        juce::AlertWindow::showOkCancelBox(toJuce(icon), title, message, okText, cancelText, nullptr,
                                           juce::ModalCallbackFunction::create([answer](int r) { *answer = r; }));
        ZELModalLoop_RunUntil([&answer] { return *answer >= 0; });
        return *answer == 1;
    }

    Answer askYesNoCancel(Icon icon, const juce::String& title, const juce::String& message,
                          const juce::String& yesText, const juce::String& noText,
                          const juce::String& cancelText) override
    {
        if (!waitForNoBox())
            return Answer::Cancel;
        auto answer = std::make_shared<int>(-1);
        juce::AlertWindow::showYesNoCancelBox(toJuce(icon), title, message, yesText, noText, cancelText, nullptr,
                                              juce::ModalCallbackFunction::create([answer](int r) { *answer = r; }));
        ZELModalLoop_RunUntil([&answer] { return *answer >= 0; });
        switch (*answer)
        {
            case 1: return Answer::Yes;
            case 2: return Answer::No;
            default: return Answer::Cancel;
        }
    }

private:
    struct Waiting
    {
        Icon icon;
        juce::String title, message;
        std::function<void()> onDismissed;
    };

    // The box the user has in front of them: an alert window that is modal (a dismissed one no
    // longer counts, though it may not have gone yet).
    static juce::Component* openBox()
    {
        auto& modal = *juce::ModalComponentManager::getInstance();
        for (int i = 0; i < modal.getNumModalComponents(); ++i)
            if (auto* box = dynamic_cast<juce::AlertWindow*>(modal.getModalComponent(i)))
                return box;
        return nullptr;
    }

    // The next message waiting, once no box is open; else the open box is watched, and its end
    // shows the next.
    void showNext()
    {
        if (waiting.empty())
            return;
        if (auto* box = openBox())
        {
            watch(*box);
            return;
        }
        auto next = std::move(waiting.front());
        waiting.pop_front();
        juce::ModalComponentManager::Callback* done = nullptr;
        if (next.onDismissed != nullptr)
            done = juce::ModalCallbackFunction::create([then = std::move(next.onDismissed)](int) { then(); });
        juce::AlertWindow::showMessageBoxAsync(toJuce(next.icon), next.title, next.message, {}, nullptr,
                                               done);
        showNext();
    }

    void watch(juce::Component& box)
    {
        if (watched == &box)
            return;
        if (auto* before = watched.getComponent())
            before->removeComponentListener(this);
        watched = &box;
        box.addComponentListener(this);
    }

    void componentBeingDeleted(juce::Component& box) override { boxGone(box); }
    void componentVisibilityChanged(juce::Component& box) override
    {
        if (!box.isVisible())
            boxGone(box);
    }

    void boxGone(juce::Component& box)
    {
        box.removeComponentListener(this);
        watched = nullptr;
        // Once the box has gone (a box closed from another one's callback may still be modal).
        juce::MessageManager::callAsync([this] { showNext(); });
    }

    // Runs the message loop while a box is open; false when the application quits meanwhile.
    static bool waitForNoBox() { return ZELModalLoop_RunUntil([] { return openBox() == nullptr; }); }

    std::deque<Waiting> waiting;
    juce::Component::SafePointer<juce::Component> watched;
};

WindowAlerts g_windowAlerts;
std::atomic<ZELAlerts*> g_alerts { nullptr };
} // namespace

ZELAlerts& ZELAlerts_Get()
{
    if (auto* a = g_alerts.load(std::memory_order_acquire))
        return *a;
    return g_windowAlerts;
}

void ZELAlerts_Set(ZELAlerts* alerts) { g_alerts.store(alerts, std::memory_order_release); }
