#pragma once

#include "ZELSysexMsg.h"

#include <juce_core/juce_core.h>

// One cell of a preset's grid as the device reports it.
struct GRID_ELEMENT
{
    uint16_t effectId = 0;
    uint16_t secondValue = 0;
};

// The effect ids of the current preset's grid, in the order of the grid reply.
class ZELGrid
{
public:
    ZELGrid() = default;
    ~ZELGrid();

    void RemoveAll();
    void AddElement(GRID_ELEMENT& element);
    bool InitializeFromPayload(ZELSysexMsg::PAYLOAD_GRID* payload);
    bool FindEffectId(uint16_t effectId) const;
    int size() const { return m_elements.size(); }

private:
    juce::OwnedArray<GRID_ELEMENT> m_elements;
    juce::Array<uint16_t> m_otherIds;

    JUCE_DECLARE_NON_COPYABLE(ZELGrid)
};
