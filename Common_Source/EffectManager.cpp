/*
 * Keeps the last parameter values the device reported for each effect, split by X and Y state,
 * along with per-scene effect states and a fixed table of modifiers. EffectManager::SetParamValue
 * finds or creates an effect's EffectValues, which replaces or appends the value by parameter id;
 * GetCurrentValue reads it back. Lookups are linear searches over vectors of owned entries. The
 * Clear methods reset entries, while the Delete methods drop them.
 */
#include "EffectManager.h"

#include "Devices/Vantor/VantorEffects.h"

bool EffectValues::SetParamValue(XY_STATE xy, const ZELSysexMsg::PAYLOAD_PARAM_SET_IN& value)
{
    // An entry answers only for its own effect, and only after SetEffectId has given it a nonzero
    // id.
    if (m_effectId == 0 || m_effectId != value.effectId)
        return false;

    auto& values = list(xy);
    for (auto& entry : values)
    {
        // Each parameter id appears at most once per state. A repeated id overwrites the stored
        // value in place and a new one is appended, so each list keeps first-arrival order.
        if (entry->paramId == value.paramId)
        {
            *entry = value;
            return true;
        }
    }
    values.push_back(std::make_unique<ZELSysexMsg::PAYLOAD_PARAM_SET_IN>(value));
    return true;
}

bool EffectValues::GetValueByParamId(uint16_t paramId, XY_STATE xy,
                                     ZELSysexMsg::PAYLOAD_PARAM_SET_IN& out) const
{
    for (auto& entry : list(xy))
    {
        if (entry->paramId == paramId)
        {
            out = *entry;
            return true;
        }
    }
    return false;
}

void EffectValues::SetNeedsResync(bool needsResync, XY_STATE xy)
{
    // Any state other than X is treated as Y, the same as list().
    if (xy == eXYStateX)
        m_needsResyncX = needsResync;
    else
        m_needsResyncY = needsResync;
}

void EffectValues::RemoveParamValues(XY_STATE xy) { list(xy).clear(); }

ModifierValues::ModifierValues(uint16_t modifierId) : m_modifierId(modifierId) { Reset(); }

void ModifierValues::Reset()
{
    for (auto& b : m_stateBytes)
        b = 0;
    ClearAllParameters();
}

void ModifierValues::ClearAllParameters()
{
    for (uint16_t i = 0; i < kParameterCount; ++i)
        ClearParameter(i);
}

void ModifierValues::ClearParameter(uint16_t index)
{
    // Indexes of 15 and above are ignored.
    if (index >= kParameterCount)
        return;
    m_parameters[index] = ZELSysexMsg::PAYLOAD_MODIFIER_SET_IN();
}

EffectManager::EffectManager() { CreateModifierValuesTable(); }

EffectManager::~EffectManager()
{
    // Each Delete method clears its container, and the owned entries are freed by their
    // unique_ptrs.
    DeleteEffectDefinitions();
    DeleteEffectValues();
    DeletePageLayouts();
    DeleteEffectLayouts();
    DeleteModifierValues();
    DeleteSceneValues();
}

void EffectManager::CreateModifierValuesTable()
{
    // A full table is kept as it is. A partial or deleted table is rebuilt from scratch with ids
    // 100 to 123, which drops any stored modifier settings.
    if (m_modifiers.size() == kModifierCount)
        return;
    m_modifiers.clear();
    for (int i = 0; i < kModifierCount; ++i)
        m_modifiers.push_back(std::make_unique<ModifierValues>(static_cast<uint16_t>(kFirstModifierId + i)));
}

bool EffectManager::SetParamValue(XY_STATE xy, const ZELSysexMsg::PAYLOAD_PARAM_SET_IN& value)
{
    // Id 0 and the shunt ids 200 to 235 are never cached, and the caller gets false for them.
    if (value.effectId == 0 || VANTOR::IsEffectShunt(value.effectId))
        return false;

    auto* values = GetEffectValues(value.effectId);
    if (values == nullptr)
    {
        m_effectValues.push_back(std::make_unique<EffectValues>());
        values = m_effectValues.back().get();
        values->SetEffectId(value.effectId);
    }
    values->SetParamValue(xy, value);
    return true;
}

bool EffectManager::GetCurrentValue(uint16_t effectId, uint16_t paramId, XY_STATE xy,
                                    ZELSysexMsg::PAYLOAD_PARAM_SET_IN& out) const
{
    const auto* values = GetEffectValues(effectId);
    if (values == nullptr)
        return false;
    return values->GetValueByParamId(paramId, xy, out);
}

EffectValues* EffectManager::GetEffectValues(uint16_t effectId) const
{
    // Returns the first entry with the id; SetParamValue creates at most one entry per id.
    for (auto& values : m_effectValues)
        if (values->GetEffectId() == effectId)
            return values.get();
    return nullptr;
}

void EffectManager::SetSceneStates(uint32_t scene, const ZELSysexMsg::PAYLOAD_QUERY_STATES& states)
{
    SceneValues* target = nullptr;
    for (auto& s : m_scenes)
    {
        if (s->m_sceneNumber == scene)
        {
            target = s.get();
            break;
        }
    }
    if (target == nullptr)
    {
        m_scenes.push_back(std::make_unique<SceneValues>());
        target = m_scenes.back().get();
        target->m_sceneNumber = scene;
    }
    // A repeated scene number replaces that scene's states entirely instead of merging them.
    target->m_effectStates.clearQuick();
    target->m_effectStates.addArray(states);
}

const SceneValues* EffectManager::GetSceneValues(uint32_t scene) const
{
    for (auto& s : m_scenes)
        if (s->m_sceneNumber == scene)
            return s.get();
    return nullptr;
}

void EffectManager::MarkEffectValueForResync()
{
    // Every cached effect is flagged for both states, and its global block markers go back to
    // their initial values. The parameter values themselves stay until they are replaced.
    for (auto& values : m_effectValues)
    {
        values->SetNeedsResync(true, eXYStateX);
        values->SetNeedsResync(true, eXYStateY);
    }
    ClearGlobalBlockPatches();
    ClearGlobalBlockStates();
}

void EffectManager::ClearGlobalBlockPatches()
{
    for (auto& values : m_effectValues)
        values->ClearGlobalBlockPatch();
}

void EffectManager::ClearGlobalBlockStates()
{
    for (auto& values : m_effectValues)
        values->ClearGlobalBlockStates();
}

void EffectManager::ClearScenes() { m_scenes.clear(); }

void EffectManager::ClearModifiersTable()
{
    // Resetting keeps the 24 entries and their ids. After DeleteModifierValues, by contrast,
    // GetModifierCount is 0 until CreateModifierValuesTable runs again.
    for (auto& m : m_modifiers)
        m->Reset();
}

void EffectManager::DeleteEffectDefinitions() { m_effectDefinitions.clear(); }
void EffectManager::DeleteEffectValues() { m_effectValues.clear(); }
void EffectManager::DeletePageLayouts() { m_pageLayouts.clear(); }
void EffectManager::DeleteEffectLayouts()
{
    // Modifier assignments are dropped together with the layouts.
    m_effectLayouts.clear();
    m_modifierAssignments.clear();
}
void EffectManager::DeleteModifierValues() { m_modifiers.clear(); }
void EffectManager::DeleteSceneValues() { m_scenes.clear(); }
