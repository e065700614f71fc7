/*
 * Declares the preset value cache and the description records it can hold. EffectManager owns
 * every record through vectors of unique_ptr. EffectValues keeps two lists of reported parameter
 * payloads, one per X/Y state, along with resync flags and global block markers. SceneValues holds
 * the states of one scene and ModifierValues the settings of one modifier. No member takes a lock.
 */
#pragma once

#include "ZELSysexMsg.h"

#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

// Which of an effect's two settings a value belongs to.
enum XY_STATE
{
    // These values also choose the list in EffectValues::list: X picks the X list, and any other
    // value picks the Y list.
    eXYStateX = 0,
    eXYStateY = 1,
};

// Descriptions of effects, parameters and editor pages. This program creates none of them;
// the cache only releases what its lists hold.
struct ParameterDefinition
{
    uint16_t paramId = 0;
    juce::String name;
};

struct EffectDefinition
{
    uint16_t effectId = 0;
    juce::String name;
    std::vector<std::unique_ptr<ParameterDefinition>> parameters;
};

struct EditorControl
{
    uint16_t paramId = 0;
};

struct EffectPage
{
    juce::String name;
    // Each page has three separate control lists, and each list owns its controls.
    std::vector<std::unique_ptr<EditorControl>> controls[3];
};

struct EffectVariant
{
    juce::String name;
    std::vector<std::unique_ptr<EffectPage>> pages;
};

struct EffectLayout
{
    uint16_t effectId = 0;
    std::vector<std::unique_ptr<EffectVariant>> variants;
};

struct PageLayout
{
    juce::String name;
};

struct ModifierAssignment
{
    uint16_t modifierId = 0;
    uint16_t effectId = 0;
    uint16_t paramId = 0;
};

// The parameter values of one effect as the device reported them, for X and for Y.
class EffectValues
{
public:
    EffectValues() = default;

    // SetEffectId must set a nonzero id before SetParamValue accepts any values.
    uint16_t GetEffectId() const { return m_effectId; }
    void SetEffectId(uint16_t effectId) { m_effectId = effectId; }

    bool SetParamValue(XY_STATE xy, const ZELSysexMsg::PAYLOAD_PARAM_SET_IN& value);
    bool GetValueByParamId(uint16_t paramId, XY_STATE xy, ZELSysexMsg::PAYLOAD_PARAM_SET_IN& out) const;
    void SetNeedsResync(bool needsResync, XY_STATE xy);
    bool GetNeedsResync(XY_STATE xy) const { return xy == eXYStateX ? m_needsResyncX : m_needsResyncY; }
    // Both Clear calls restore the values the fields start with, so a cleared entry and a new one
    // look the same.
    void ClearGlobalBlockPatch() { m_globalBlockPatch = 0xFF; }
    void ClearGlobalBlockStates() { m_globalBlockStates = 0xDEAD0000u; }
    uint8_t GetGlobalBlockPatch() const { return m_globalBlockPatch; }
    uint32_t GetGlobalBlockStates() const { return m_globalBlockStates; }
    void RemoveParamValues(XY_STATE xy);
    // Counts the distinct parameter ids stored for the state.
    size_t GetValueCount(XY_STATE xy) const { return list(xy).size(); }

private:
    using ValueList = std::vector<std::unique_ptr<ZELSysexMsg::PAYLOAD_PARAM_SET_IN>>;
    // Only eXYStateX selects the X list; every other value selects Y.
    ValueList& list(XY_STATE xy) { return xy == eXYStateX ? m_xValues : m_yValues; }
    const ValueList& list(XY_STATE xy) const { return xy == eXYStateX ? m_xValues : m_yValues; }

    uint16_t m_effectId = 0;
    uint8_t m_globalBlockPatch = 0xFF;
    uint32_t m_globalBlockStates = 0xDEAD0000u;
    bool m_needsResyncX = false;
    bool m_needsResyncY = false;
    ValueList m_xValues;
    ValueList m_yValues;
};

// The effect states that the device reported together with one scene.
class SceneValues
{
public:
    SceneValues() = default;

    // EffectManager matches scenes by this number and replaces their states as a whole.
    uint32_t m_sceneNumber = 0;
    ZELSysexMsg::PAYLOAD_QUERY_STATES m_effectStates;
};

// The settings of one of the preset's modifiers.
class ModifierValues
{
public:
    // This is the size of m_parameters, and ClearParameter ignores indexes at or beyond it.
    static constexpr int kParameterCount = 15;

    explicit ModifierValues(uint16_t modifierId);

    void Reset();
    void ClearAllParameters();
    void ClearParameter(uint16_t index);
    uint16_t GetModifierId() const { return m_modifierId; }

    // The fields are public, so callers read and write the state bytes and parameter slots
    // directly. Reset zeroes the bytes and default-constructs every slot.
    uint16_t m_modifierId = 0;
    uint8_t m_stateBytes[5] {};
    ZELSysexMsg::PAYLOAD_MODIFIER_SET_IN m_parameters[kParameterCount];
};

// The preset value cache: what the device's parameter dumps and parameter replies said,
// per effect and X/Y state, the effect states of each scene and the 24 modifiers.
class EffectManager
{
public:
    // Together with kFirstModifierId, the table holds ids 100 through 123 at indexes 0 through 23.
    static constexpr int kModifierCount = 24;
    static constexpr uint16_t kFirstModifierId = 100;

    EffectManager();
    ~EffectManager();

    void CreateModifierValuesTable();
    bool SetParamValue(XY_STATE xy, const ZELSysexMsg::PAYLOAD_PARAM_SET_IN& value);
    bool GetCurrentValue(uint16_t effectId, uint16_t paramId, XY_STATE xy,
                         ZELSysexMsg::PAYLOAD_PARAM_SET_IN& out) const;
    // Returns a non-const entry from a const method, so callers can change cached values through
    // it.
    EffectValues* GetEffectValues(uint16_t effectId) const;
    void SetSceneStates(uint32_t scene, const ZELSysexMsg::PAYLOAD_QUERY_STATES& states);
    const SceneValues* GetSceneValues(uint32_t scene) const;
    size_t GetSceneCount() const { return m_scenes.size(); }
    const ModifierValues* GetModifier(size_t index) const
    {
        // Returns null for index 24 and above, and for every index after DeleteModifierValues.
        return index < m_modifiers.size() ? m_modifiers[index].get() : nullptr;
    }
    size_t GetModifierCount() const { return m_modifiers.size(); }

    void MarkEffectValueForResync();
    void ClearGlobalBlockPatches();
    void ClearGlobalBlockStates();
    void ClearScenes();
    void ClearModifiersTable();

    void DeleteEffectDefinitions();
    void DeleteEffectValues();
    void DeletePageLayouts();
    void DeleteEffectLayouts();
    void DeleteModifierValues();
    void DeleteSceneValues();

private:
    std::vector<std::unique_ptr<EffectDefinition>> m_effectDefinitions;
    std::vector<std::unique_ptr<EffectValues>> m_effectValues;
    std::vector<std::unique_ptr<PageLayout>> m_pageLayouts;
    std::vector<std::unique_ptr<EffectLayout>> m_effectLayouts;
    std::vector<std::unique_ptr<ModifierValues>> m_modifiers;
    // Held by value, unlike the other lists, and cleared by DeleteEffectLayouts.
    juce::Array<ModifierAssignment> m_modifierAssignments;
    std::vector<std::unique_ptr<SceneValues>> m_scenes;

    JUCE_DECLARE_NON_COPYABLE(EffectManager)
};
