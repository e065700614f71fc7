#include "ZELAlerts.h"

#include "ZELModalLoop.h"

#include <atomic>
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

class WindowAlerts final : public ZELAlerts
{
public:
    void showMessage(Icon icon, const juce::String& title, const juce::String& message) override
    {
        juce::AlertWindow::showMessageBoxAsync(toJuce(icon), title, message);
    }

    void showMessageAndThen(Icon icon, const juce::String& title, const juce::String& message,
                            std::function<void()> onDismissed) override
    {
        juce::ModalComponentManager::Callback* callback = nullptr;
        if (onDismissed != nullptr)
            callback = juce::ModalCallbackFunction::create([done = std::move(onDismissed)](int) { done(); });
        juce::AlertWindow::showMessageBoxAsync(toJuce(icon), title, message, {}, nullptr, callback);
    }

    bool askOkCancel(Icon icon, const juce::String& title, const juce::String& message,
                     const juce::String& okText, const juce::String& cancelText) override
    {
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
