// The table of every part of the skin, in the order of the document's sections.

#include "Sections.h"

namespace skingen
{
// Returns every section in a fixed order, with the image-only sections first.
const std::vector<SkinSection>& allSections()
{
    // This is a function-local static, so each section function runs once, on the first call.
    // C++11 makes that initialisation thread-safe.
    static const std::vector<SkinSection> sections = {
        commonImages(),
        controlImages(),
        popupMenuSection(),
        menuBarSection(),
        alertWindowSection(),
        titlebarSection(),
        comboBoxSection(),
        buttonSection(),
        textEditorSection(),
        inputMeterSection(),
        mainSkinSection(),
        aboutSkinSection(),
        browserSkinSection(),
        cabEasySetupDialogSection(),
        cabListSection(),
        selectorSkinSection(),
        slotSkinSection(),
        mixerSlotSkinSection(),
        mixerSkinSection(),
        saveExportSkinSection(),
        toolDialogImages(),
        viv2UzaSkinSection(),
        ir2SyxSkinSection(),
        irPhaseInvertSkinSection(),
        refIrBatchSkinSection(),
        irRenameSkinSection(),
        copyFileNameToIRNameSkinSection(),
        irSearchPathSkinSection(),
        quelvarInfoSkinSection(),
        irCaptureSkinSection(),
        irCaptureSlotBoxSection(),
    };
    // The returned reference points at the static and stays valid for the rest of the program.
    return sections;
}
} // namespace skingen
