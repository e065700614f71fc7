// Viv2UzaSkin: the batch converter's window, 700 x 300: the header with its title, the output
// format and the two processing toggles, the source and destination fields with their Browse
// buttons, the progress bar, the count and the Convert and Cancel buttons.

#include "Sections.h"
#include "ToolDialogSections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
void paintViv2Uza(Package& package)
{
    package.addImage("viv2uza/background.png", tooldialogs::background(700, 300, 44, {224}));
}
} // namespace

SkinSection viv2UzaSkinSection()
{
    using namespace tooldialogs;
    auto widgets = batchToolWidgets(true, {{"sourceLabel", "sourceDirTextBox", "sourceBrowse"},
                                           {"destLabel", "destDirTextBox", "destBrowse"}},
                                    "convert", "numConvertedLabel");
    widgets.push_back({"minPhaseToggle", toggleAttributes()});
    widgets.push_back({"autoTrimToggle", toggleAttributes()});
    return {"Viv2UzaSkin", {}, widgets, paintViv2Uza};
}
} // namespace skingen
