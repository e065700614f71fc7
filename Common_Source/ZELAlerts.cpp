#include "ZELAlerts.h"

#include <atomic>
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
        return juce::AlertWindow::showOkCancelBox(toJuce(icon), title, message, okText, cancelText,
                                                  nullptr, nullptr);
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
