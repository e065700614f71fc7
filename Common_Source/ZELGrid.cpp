/*
 * Holds a grid rebuilt from a payload's two parallel lists, one element per index pairing first[i]
 * with second[i]; FindEffectId searches the elements linearly.
 */
#include "ZELGrid.h"

ZELGrid::~ZELGrid() { RemoveAll(); }

void ZELGrid::RemoveAll()
{
    m_elements.clear();
    m_otherIds.clear();
}

void ZELGrid::AddElement(GRID_ELEMENT& element) { m_elements.add(new GRID_ELEMENT(element)); }

bool ZELGrid::InitializeFromPayload(ZELSysexMsg::PAYLOAD_GRID* payload)
{
    if (payload == nullptr)
        return false;
    // Checked before RemoveAll, so a payload with lists of unequal length leaves the current
    // elements untouched.
    if (payload->first.size() != payload->second.size())
        return false;

    RemoveAll();
    for (size_t i = 0; i < payload->first.size(); ++i)
    {
        GRID_ELEMENT element;
        element.effectId = payload->first[i];
        element.secondValue = payload->second[i];
        AddElement(element);
    }
    return true;
}

bool ZELGrid::FindEffectId(uint16_t effectId) const
{
    for (auto* element : m_elements)
        if (element->effectId == effectId)
            return true;
    return false;
}
