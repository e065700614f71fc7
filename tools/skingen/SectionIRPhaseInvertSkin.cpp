// IRPhaseInvertSkin: the IR Phase Invert window, 700 x 260: the header with its title, the
// source and destination fields with their Browse buttons, the progress bar, the count and the
// Invert and Cancel buttons.

#include "Sections.h"
#include "ToolDialogSections.h"

namespace skingen
{
namespace
{
void paintIRPhaseInvertSkin(Package& package)
{
    package.addImage("irphaseinvert/background.png", tooldialogs::background(700, 260, 44, {180}));
}
} // namespace

SkinSection irPhaseInvertSkinSection()
{
    return {"IRPhaseInvertSkin",
            {},
            tooldialogs::batchToolWidgets(false, {{"sourceLabel", "sourceDirTextBox", "sourceBrowse"}, {"destLabel", "destDirTextBox", "destBrowse"}},
                                          "invert", "numInvertedLabel"),
            paintIRPhaseInvertSkin};
}
} // namespace skingen
