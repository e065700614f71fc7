// RefIRBatchSkin: the Ref IR Batch window, 700 x 360: the header with its title, the output
// format, the source folder, reference IR and destination folder fields with their Browse
// buttons, the progress bar, the count and the Convert and Cancel buttons.

#include "Sections.h"
#include "ToolDialogSections.h"

namespace skingen
{
namespace
{
void paintRefIRBatchSkin(Package& package)
{
    package.addImage("refirbatch/background.png", tooldialogs::background(700, 360, 44, {284}));
}
} // namespace

SkinSection refIrBatchSkinSection()
{
    return {"RefIRBatchSkin",
            {},
            tooldialogs::batchToolWidgets(true, {{"sourceLabel", "sourceDirTextBox", "sourceBrowse"},
                                           {"refIrLabel", "refIrTextBox", "refIrBrowse"},
                                           {"destLabel", "destDirTextBox", "destBrowse"}},
                                          "convert", "numConvertedLabel"),
            paintRefIRBatchSkin};
}
} // namespace skingen
