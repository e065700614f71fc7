// TextEditorSkin: the framework's text editors.

#include "Sections.h"

namespace skingen
{
SkinSection textEditorSection()
{
    return { "TextEditorSkin", { { "highlightColourId", AttrKind::Colour } }, {} };
}
} // namespace skingen
