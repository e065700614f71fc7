// MixerSlotSkin: where the mix panel places its eight mixer strips, beside the IR slots.

#include "Sections.h"

namespace skingen
{
SkinSection mixerSlotSkinSection()
{
    const std::vector<Attr> place = { { "positionX", AttrKind::Integer }, { "positionY", AttrKind::Integer } };
    std::vector<WidgetSchema> strips;
    for (const char* name : { "slider1", "slider2", "slider3", "slider4", "slider5", "slider6", "slider7", "slider8" })
        strips.push_back({ name, place });
    return { "MixerSlotSkin", {}, strips };
}
} // namespace skingen
