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
    return {"Viv2UzaSkin",
            {},
            {
                {"dialogBackground", drawableButtonAttributes()},
                {"IRFormatSelect", drawableButtonAttributes()},
                {"IRFormatSelectLabel", labelAttributes()},
                {"minPhaseToggle", toggleAttributes()},
                {"autoTrimToggle", toggleAttributes()},
                {"sourceBrowse", drawableButtonAttributes()},
                {"destBrowse", drawableButtonAttributes()},
                {"convert", drawableButtonAttributes()},
                {"cancel", drawableButtonAttributes()},
                {"descriptionLabel", labelAttributes()},
                {"sourceLabel", labelAttributes()},
                {"destLabel", labelAttributes()},
                {"sourceDirTextBox", pathBoxAttributes()},
                {"destDirTextBox", pathBoxAttributes()},
                {"numConvertedLabel", labelAttributes()},
                {"progressBar", progressBarAttributes()},
            },
            paintViv2Uza};
}
} // namespace skingen
