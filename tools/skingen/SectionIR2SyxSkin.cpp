// IR2SyxSkin: the IR2Syx window, 700 x 300: the header with its title, the output format,
// the source and destination fields with their Browse buttons, the progress bar, the count and
// the Convert and Cancel buttons.

#include "Sections.h"
#include "ToolDialogSections.h"

namespace skingen
{
namespace
{
void paintIR2SyxSkin(Package& package)
{
    package.addImage("ir2syx/background.png", tooldialogs::background(700, 300, 44, {224}));
}
} // namespace

SkinSection ir2SyxSkinSection()
{
    return {"IR2SyxSkin",
            {},
            tooldialogs::batchToolWidgets(true, {{"sourceLabel", "sourceDirTextBox", "sourceBrowse"}, {"destLabel", "destDirTextBox", "destBrowse"}},
                                          "convert", "numConvertedLabel"),
            paintIR2SyxSkin};
}
} // namespace skingen
