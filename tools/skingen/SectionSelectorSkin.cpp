// SelectorSkin: where the select panel places its eight IR slots, one row of 64 pixels each.

#include "Sections.h"

namespace skingen
{
SkinSection selectorSkinSection()
{
    const std::vector<Attr> place = { { "positionX", AttrKind::Integer }, { "positionY", AttrKind::Integer } };
    std::vector<WidgetSchema> slots;
    for (const char* name : { "slot1", "slot2", "slot3", "slot4", "slot5", "slot6", "slot7", "slot8" })
        slots.push_back({ name, place });
    return { "SelectorSkin", {}, slots };
}
} // namespace skingen
