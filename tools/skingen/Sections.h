#pragma once

// One function per part of the skin, each in its own source file; Sections.cpp lists them.

#include "SkinGen.h"

namespace skingen
{
SkinSection commonImages();       // SectionCommon.cpp: fallback image, spin control buttons
SkinSection controlImages();      // SectionControls.cpp: the painted families of the controls
SkinSection popupMenuSection();   // SectionPopupMenu.cpp
SkinSection menuBarSection();     // SectionMenuBar.cpp
SkinSection alertWindowSection(); // SectionAlertWindow.cpp
SkinSection titlebarSection();    // SectionTitlebar.cpp
SkinSection comboBoxSection();    // SectionComboBox.cpp
SkinSection buttonSection();      // SectionButton.cpp
SkinSection textEditorSection();  // SectionTextEditor.cpp
SkinSection inputMeterSection();  // SectionInputMeter.cpp
SkinSection mainSkinSection();    // SectionMainSkin.cpp
SkinSection aboutSkinSection();   // SectionAboutSkin.cpp
SkinSection browserSkinSection();  // SectionBrowserSkin.cpp
SkinSection cabEasySetupDialogSection(); // SectionCabEasySetupDialog.cpp
SkinSection cabListSection();     // SectionCabList.cpp
SkinSection selectorSkinSection();  // SectionSelectorSkin.cpp
SkinSection slotSkinSection();      // SectionSlotSkin.cpp
SkinSection mixerSlotSkinSection(); // SectionMixerSlotSkin.cpp
SkinSection mixerSkinSection();     // SectionMixerSkin.cpp
SkinSection saveExportSkinSection(); // SectionSaveExportSkin.cpp
SkinSection toolDialogImages();     // SectionToolDialogImages.cpp: the tool dialogs' text buttons
SkinSection viv2UzaSkinSection();   // SectionViv2UzaSkin.cpp
SkinSection ir2SyxSkinSection();    // SectionIR2SyxSkin.cpp
SkinSection irPhaseInvertSkinSection(); // SectionIRPhaseInvertSkin.cpp
SkinSection refIrBatchSkinSection();    // SectionRefIRBatchSkin.cpp
SkinSection irRenameSkinSection();  // SectionIRRenameSkin.cpp
SkinSection copyFileNameToIRNameSkinSection(); // SectionCopyFileNameToIRNameSkin.cpp
SkinSection irSearchPathSkinSection();         // SectionIRSearchPathSkin.cpp
SkinSection quelvarInfoSkinSection();          // SectionQuelvarInfoSkin.cpp
SkinSection irCaptureSkinSection();  // SectionIRCaptureSkin.cpp
SkinSection irCaptureSlotBoxSection(); // SectionIRCaptureSkin.cpp: IRCaptureModalCabSlotSelectSkin
} // namespace skingen
