#pragma once

#include <cstdint>

namespace VANTOR
{
// True for the grid's shunt blocks (ids 200 to 235), which are no real effects.
bool IsEffectShunt(uint16_t effectId);
} // namespace VANTOR
