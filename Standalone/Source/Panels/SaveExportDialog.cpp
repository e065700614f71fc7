#include "SaveExportDialog.h"

#include "ZELAlerts.h"

void SaveExportDialog::showIrNotPrepared()
{
    ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", kIrNotPreparedText);
}

juce::String SaveExportDialog::getValidFilename(const juce::String& name)
{
    return name.removeCharacters("\\/:*?\"<>|");
}

void SaveExportDialog::exitModalDialog(juce::Component* component, int result)
{
    if (component == nullptr)
        return;
    auto* window = dynamic_cast<juce::DialogWindow*>(component);
    if (window == nullptr)
        window = component->findParentComponentOfClass<juce::DialogWindow>();
    if (window != nullptr)
        window->exitModalState(result);
}
