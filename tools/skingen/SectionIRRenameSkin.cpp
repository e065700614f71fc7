// IRRenameSkin: the IR rename window, 560 x 200: the header with its title, the file field and
// Browse, the IR name to edit, the "Rename file" toggle and OK, and the bubble's style.

#include "Sections.h"
#include "ToolDialogSections.h"
#include "WidgetSchemas.h"

namespace skingen
{
namespace
{
void paintIRRename(Package& package)
{
    package.addImage("irrename/background.png", tooldialogs::background(560, 200, 44, {160}));
}
} // namespace

SkinSection irRenameSkinSection()
{
    using namespace tooldialogs;
    return {"IRRenameSkin",
            {{"width", AttrKind::Integer}, {"height", AttrKind::Integer}},
            {
                {"dialogBackground", drawableButtonAttributes()},
                {"descriptionLabel", labelAttributes()},
                {"irNameInfoLabel", labelAttributes()},
                {"irNameLabel", labelAttributes()},
                {"browse", drawableButtonAttributes()},
                {"fileTextBox", pathBoxAttributes()},
                {"renameFileToggle", toggleAttributes()},
                {"OkayButton", drawableButtonAttributes()},
                {"bubbleMessage", bubbleMessageAttributes()},
            },
            paintIRRename};
}
} // namespace skingen
