/*
 * Tests the parameter value cache and its neighbours. It covers which effect ids are stored, how X
 * and Y states and repeated writes of one parameter are kept, per-scene effect states, resync
 * marking, the fixed modifier table, and the grid built from a payload. The two helpers in the
 * anonymous namespace build a parameter-set payload and an effect state, so each test spells out
 * only the fields it checks.
 */
#include "Devices/Vantor/VantorEffects.h"
#include "EffectManager.h"
#include "ZELGrid.h"

#include <gtest/gtest.h>

namespace
{
ZELSysexMsg::PAYLOAD_PARAM_SET_IN value(uint16_t effect, uint16_t param, uint16_t v, const char* text = "")
{
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN p;
    p.effectId = effect;
    p.paramId = param;
    p.value = v;
    p.text = text;
    return p;
}

ZELSysexMsg::EFFECT_STATE state(uint8_t effect, uint8_t flags)
{
    ZELSysexMsg::EFFECT_STATE s {};
    s.effectId = effect;
    s.flags = flags;
    return s;
}
} // namespace

TEST(VantorEffectsTest, ShuntBlocksAre200To235)
{
    // Shunt ids are 200..235 inclusive. The rows probe both edges and values well outside the
    // range.
    const std::pair<uint16_t, bool> rows[] = { { 0, false },   { 199, false }, { 200, true }, { 217, true },
                                                { 235, true }, { 236, false }, { 108, false }, { 65535, false } };
    for (auto [id, shunt] : rows)
        EXPECT_EQ(VANTOR::IsEffectShunt(id), shunt) << id;
}

TEST(EffectManagerTest, RefusesEffectZeroAndShunts)
{
    EffectManager cache;
    // Effect 0 and shunt ids are refused by the setter and then not found by the getter. The ids
    // just outside the shunt range, 199 and 236, are stored.
    const std::pair<uint16_t, bool> rows[] = { { 0, false }, { 200, false }, { 235, false }, { 199, true }, { 236, true } };
    for (auto [id, stored] : rows)
    {
        EXPECT_EQ(cache.SetParamValue(eXYStateX, value(id, 1, 7)), stored) << id;
        ZELSysexMsg::PAYLOAD_PARAM_SET_IN out;
        EXPECT_EQ(cache.GetCurrentValue(id, 1, eXYStateX, out), stored) << id;
    }
}

TEST(EffectManagerTest, KeepsXAndYApartAndReplacesSameParameter)
{
    EffectManager cache;
    cache.SetParamValue(eXYStateX, value(108, 0, 11, "x"));
    cache.SetParamValue(eXYStateY, value(108, 0, 22, "y"));
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN out;
    ASSERT_TRUE(cache.GetCurrentValue(108, 0, eXYStateY, out));
    EXPECT_EQ(out.value, 22);
    EXPECT_EQ(out.text, "y");
    ASSERT_TRUE(cache.GetCurrentValue(108, 0, eXYStateX, out));
    EXPECT_EQ(out.value, 11);

    // A second write to the same effect, parameter and state replaces the first, so the X value
    // count stays 1.
    cache.SetParamValue(eXYStateX, value(108, 0, 33, "again"));
    ASSERT_TRUE(cache.GetCurrentValue(108, 0, eXYStateX, out));
    EXPECT_EQ(out.value, 33);
    EXPECT_EQ(out.text, "again");
    EXPECT_EQ(cache.GetEffectValues(108)->GetValueCount(eXYStateX), 1u);

    // Lookups fail for an effect never stored and for a parameter never set.
    EXPECT_FALSE(cache.GetCurrentValue(109, 0, eXYStateX, out));
    EXPECT_FALSE(cache.GetCurrentValue(108, 5, eXYStateX, out));
}

TEST(EffectManagerTest, EffectValuesRefuseAnotherEffect)
{
    EffectValues values;
    EXPECT_FALSE(values.SetParamValue(eXYStateX, value(108, 0, 1))); // id 0 not set
    values.SetEffectId(108);
    // Once bound to 108, the values refuse a payload for effect 109.
    EXPECT_FALSE(values.SetParamValue(eXYStateX, value(109, 0, 1)));
    EXPECT_TRUE(values.SetParamValue(eXYStateX, value(108, 0, 1)));
    // Removing the X values leaves nothing to find for parameter 0.
    values.RemoveParamValues(eXYStateX);
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN out;
    EXPECT_FALSE(values.GetValueByParamId(0, eXYStateX, out));
}

TEST(EffectManagerTest, SceneStatesOneEntryPerScene)
{
    EffectManager cache;
    ZELSysexMsg::PAYLOAD_QUERY_STATES first, second;
    first.add(state(108, 0x03));
    second.add(state(109, 0x01));
    second.add(state(110, 0x02));
    cache.SetSceneStates(2, first);
    // A second SetSceneStates for scene 2 replaces its list instead of appending. The scene count
    // stays 1 and entry 0 is effect 109.
    cache.SetSceneStates(2, second);
    ASSERT_EQ(cache.GetSceneCount(), 1u);
    ASSERT_EQ(cache.GetSceneValues(2)->m_effectStates.size(), 2);
    EXPECT_EQ(cache.GetSceneValues(2)->m_effectStates[0].effectId, 109);

    cache.SetSceneStates(5, first);
    ASSERT_EQ(cache.GetSceneCount(), 2u);
    EXPECT_NE(cache.GetSceneValues(5), nullptr);
    cache.ClearScenes();
    EXPECT_EQ(cache.GetSceneCount(), 0u);
}

TEST(EffectManagerTest, ResyncClearsGlobalBlockFieldsButKeepsValues)
{
    EffectManager cache;
    cache.SetParamValue(eXYStateX, value(108, 0, 5));
    // Marking for resync sets both global block fields to fixed marker values and flags X and Y,
    // while the stored parameter values survive.
    cache.MarkEffectValueForResync();
    auto* values = cache.GetEffectValues(108);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values->GetGlobalBlockPatch(), 0xFF);
    EXPECT_EQ(values->GetGlobalBlockStates(), 0xDEAD0000u);
    EXPECT_TRUE(values->GetNeedsResync(eXYStateX));
    EXPECT_TRUE(values->GetNeedsResync(eXYStateY));
    ZELSysexMsg::PAYLOAD_PARAM_SET_IN out;
    EXPECT_TRUE(cache.GetCurrentValue(108, 0, eXYStateX, out));
}

TEST(EffectManagerTest, ModifierTableHoldsIds100To123)
{
    EffectManager cache;
    // The table exists straight after construction, with 24 entries holding ids 100..123 in order.
    // Clearing and recreating it rebuilds the same entries.
    ASSERT_EQ(cache.GetModifierCount(), 24u);
    for (size_t i = 0; i < 24; ++i)
        EXPECT_EQ(cache.GetModifier(i)->GetModifierId(), 100 + i);
    cache.ClearModifiersTable();
    cache.CreateModifierValuesTable();
    ASSERT_EQ(cache.GetModifierCount(), 24u);
    EXPECT_EQ(cache.GetModifier(23)->GetModifierId(), 123);

    ModifierValues m(100);
    m.m_stateBytes[2] = 9;
    m.ClearParameter(15); // out of range: nothing
    EXPECT_EQ(m.m_stateBytes[2], 9);
    // Reset zeroes the state bytes that the out-of-range ClearParameter left alone.
    m.Reset();
    EXPECT_EQ(m.m_stateBytes[2], 0);
}

TEST(ZELGridTest, InitializeFromPayload)
{
    ZELGrid grid;
    // A null payload is refused.
    EXPECT_FALSE(grid.InitializeFromPayload(nullptr));

    ZELSysexMsg::PAYLOAD_GRID pairs;
    pairs.first = { 108, 109 };
    pairs.second = { 1, 2 };
    // first and second are parallel lists of equal length, and FindEffectId searches the ids in
    // first.
    ASSERT_TRUE(grid.InitializeFromPayload(&pairs));
    EXPECT_TRUE(grid.FindEffectId(109));
    EXPECT_FALSE(grid.FindEffectId(110));

    ZELSysexMsg::PAYLOAD_GRID uneven;
    uneven.first = { 1, 2, 3 };
    uneven.second = { 1, 2 };
    // Lists of uneven length are refused, and the grid keeps its previous content.
    EXPECT_FALSE(grid.InitializeFromPayload(&uneven));
    EXPECT_TRUE(grid.FindEffectId(108)); // unchanged

    ZELSysexMsg::PAYLOAD_GRID empty;
    // An empty payload is accepted and clears the grid.
    EXPECT_TRUE(grid.InitializeFromPayload(&empty));
    EXPECT_EQ(grid.size(), 0);
    EXPECT_FALSE(grid.FindEffectId(108));
}
