// InputMeterSkin: the audio settings' input level meter.

#include "Sections.h"

namespace skingen
{
SkinSection inputMeterSection()
{
    return { "InputMeterSkin",
             {
                 { "nonClippingColour1", AttrKind::Colour },
                 { "nonClippingColour2", AttrKind::Colour },
                 { "clippingColour", AttrKind::Colour },
             },
             {} };
}
} // namespace skingen
