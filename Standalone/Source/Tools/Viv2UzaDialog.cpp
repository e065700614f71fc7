/*
 * Sets up the Viv2Uza batch converter on the shared batch form: a source and a destination folder,
 * each with a fixed drop zone. Two skin-built toggles, Min Phase and Auto Trim, are added to the
 * form. ownWidgetRows makes the toggles and the form's onBusy hook disables them while a batch
 * runs. handleToggleButton keeps at most one of them ticked. convertIrs reads the toggles through
 * getIrProcessingMode when it starts a Viv2UzaThread.
 */
#include "Viv2UzaDialog.h"

#include "UI/SkinModel.h"

namespace
{
BatchToolForm::LAYOUT viv2UzaLayout()
{
    BatchToolForm::LAYOUT layout;
    layout.section = "Viv2UzaSkin";
    layout.description = "Convert WAV IRs to Stellix Sysex IRs.";
    layout.fields = {
        BatchToolForm::sourceField("*.wav", &TonmiraPreferences::viv2UzaSourceDir, Viv2UzaDialog::getSourceDropZone()),
        BatchToolForm::destField("*.wav", &TonmiraPreferences::viv2UzaDestDir, Viv2UzaDialog::getDestDropZone()),
    };
    return layout;
}
} // namespace

Viv2UzaDialog::Viv2UzaDialog(TonmiraServices* owner) : FolderBatchDialog(owner, viv2UzaLayout(), "converted")
{
    // The null checks cover a skin that lacks either toggle.
    form.onBusy = [this](bool busy)
    {
        for (auto* toggle : { minPhaseToggle.get(), autoTrimToggle.get() })
            if (toggle != nullptr)
                toggle->setEnabled(!busy);
    };
    buildForm(kWidth, kHeight);
}

Viv2UzaDialog::~Viv2UzaDialog() = default;

const juce::Rectangle<int>& Viv2UzaDialog::getSourceDropZone()
{
    // Function-local statics are built on first call and live for the program, so the reference
    // returned stays valid for the layout and for every caller.
    static const juce::Rectangle<int> zone(15, 130, 700, 20);
    return zone;
}

const juce::Rectangle<int>& Viv2UzaDialog::getDestDropZone()
{
    static const juce::Rectangle<int> zone(15, 190, 700, 20);
    return zone;
}

std::vector<ToolDialogs::WidgetRow> Viv2UzaDialog::ownWidgetRows()
{
    auto toggle = [this](std::unique_ptr<juce::ToggleButton>& member) -> ToolDialogs::MakeWidget {
        // member is captured by reference, and makeToggle never returns null, so addListener needs
        // no check.
        return [this, &member](const SkinValues& w) {
            member = ToolDialogs::makeToggle(w, w.text("text"));
            member->addListener(this);
            return member.get();
        };
    };
    return { { "minPhaseToggle", toggle(minPhaseToggle) }, { "autoTrimToggle", toggle(autoTrimToggle) } };
}

IR_PROCESSING_MODE Viv2UzaDialog::getIrProcessingMode() const
{
    // If both were ticked, Min Phase would win; handleToggleButton keeps that from arising through
    // clicks.
    if (minPhaseToggle != nullptr && minPhaseToggle->getToggleState())
        return eIrModeMinPhase;
    if (autoTrimToggle != nullptr && autoTrimToggle->getToggleState())
        return eIrModeAutoTrim;
    return eIrModeNone;
}

bool Viv2UzaDialog::ownButtonClicked(juce::Button* button)
{
    if (button != minPhaseToggle.get() && button != autoTrimToggle.get())
        return false;
    handleToggleButton(static_cast<juce::ToggleButton*>(button));
    return true;
}

void Viv2UzaDialog::handleToggleButton(juce::ToggleButton* toggle)
{
    if (minPhaseToggle == nullptr || autoTrimToggle == nullptr)
        return;
    // Only a click that leaves both ticked changes anything. E.g. Auto Trim is on and the user
    // ticks Min Phase, so Auto Trim is cleared. Clearing sends no notification, so no second click
    // is handled.
    if (minPhaseToggle->getToggleState() && autoTrimToggle->getToggleState())
    {
        auto* other = toggle == minPhaseToggle.get() ? autoTrimToggle.get() : minPhaseToggle.get();
        other->setToggleState(false, juce::dontSendNotification);
    }
}

void Viv2UzaDialog::convertIrs()
{
    // Every output is written for a Stellix, an existing one replaced.
    launch(std::make_unique<Viv2UzaThread>(juce::Array<juce::File>(), 0, getSourceFolder(), getDestFolder(),
                                           &progress.shared, getIrProcessingMode(), getOutputFormat()),
           { {}, "*.wav", false, {}, false }, "The SOURCE directory does not contain any .wav files.", "Viv2Uza");
}
