// CopyFileNameToIRNameSkin: the copy-file-name window, 700 x 200: the header with its title and
// help button, the source field and Browse, the progress bar, the count, Rename and Cancel.

#include "Sections.h"
#include "ToolDialogSections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
void paintCopyFileName(Package& package)
{
    package.addImage("copyfilename/background.png", tooldialogs::background(700, 200, 40, {100}));
}
} // namespace

SkinSection copyFileNameToIRNameSkinSection()
{
    using namespace tooldialogs;
    return {"CopyFileNameToIRNameSkin",
            {},
            {
                {"dialogBackground", drawableButtonAttributes()},
                {"sourceBrowse", drawableButtonAttributes()},
                {"rename", drawableButtonAttributes()},
                {"cancel", drawableButtonAttributes()},
                {"question", drawableButtonAttributes()},
                {"descriptionLabel", labelAttributes()},
                {"sourceLabel", labelAttributes()},
                {"sourceDirTextBox", pathBoxAttributes()},
                {"numRenamedLabel", labelAttributes()},
                {"progressBar", progressBarAttributes()},
            },
            paintCopyFileName};
}
} // namespace skingen
