/*
 * Classifies effect ids 200 through 235, inclusive, as shunt blocks.
 */
#include "VantorEffects.h"

namespace VANTOR
{
bool IsEffectShunt(uint16_t effectId) { return effectId >= 200 && effectId <= 235; }
} // namespace VANTOR
