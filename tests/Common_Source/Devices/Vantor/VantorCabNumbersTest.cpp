/*
 * Checks how many user cab slots a device has and where its scratch-pad cabs sit. Both come from
 * the model byte and major firmware version in a PAYLOAD_QUERY_VERSION, plus an optional
 * PAYLOAD_GET_SYSINFO record. The table test gives GetUserCabCount and GetScratchPadOffset the
 * same inputs and expects the same answer from both. Other tests fix which models have cab IRs,
 * keep CAB_NUMBER and CAB_INDEX apart at compile time, and check that the connected-model global
 * starts empty.
 */
#include "Devices/Vantor/VantorCabNumbers.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
ZELSysexMsg::PAYLOAD_QUERY_VERSION version(uint8_t model, uint32_t major)
{
    ZELSysexMsg::PAYLOAD_QUERY_VERSION v;
    v.model = model;
    v.majorVersion = major;
    return v;
}
ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo(uint16_t userCabs)
{
    ZELSysexMsg::PAYLOAD_GET_SYSINFO s;
    s.values[0] = 11;
    s.values[1] = 22;
    // Only values[2] carries the user-cab count. The other slots hold distinct fillers, so reading
    // the wrong slot shows up as a wrong count.
    s.values[2] = userCabs;
    s.values[3] = 33;
    return s;
}
} // namespace

TEST(UserCabCountTest, FollowsModelAndFirmware)
{
    const auto info = sysinfo(300);
    struct Case
    {
        uint8_t model;
        uint32_t major;
        bool withInfo;
        uint16_t expected;
    };
    // Model 3 gives 100 below firmware 20. From firmware 20 on, it gives the record's 300, or 0
    // with no record. Models 6 and 7 give 512 below firmware 20 whether or not there is a record.
    // Model 8 gives 300 with a record and 512 without one, at any firmware. Every other model
    // gives 0.
    const Case cases[] = {
        { 3, 19, true, 100 },  { 3, 19, false, 100 }, { 3, 20, true, 300 },  { 3, 20, false, 0 },
        { 6, 5, true, 512 },   { 7, 19, false, 512 }, { 6, 20, true, 300 },  { 7, 21, false, 0 },
        { 8, 1, true, 300 },   { 8, 1, false, 512 },  { 8, 25, false, 512 }, { 4, 25, true, 0 },
        { 127, 25, true, 0 },  { 254, 1, false, 0 },
        { 3, 0x80000000u, true, 300 }, // compared as an unsigned number
    };
    for (const auto& c : cases)
    {
        const auto v = version(c.model, c.major);
        EXPECT_EQ(GetUserCabCount(v, c.withInfo ? &info : nullptr), c.expected)
            << int(c.model) << " fw " << c.major << (c.withInfo ? " with" : " without") << " record";
        // The offset equals the count in every row, so the scratch pad starts right after the user
        // cabs.
        EXPECT_EQ(GetScratchPadOffset(v, c.withInfo ? &info : nullptr), c.expected);
    }
}

TEST(UserCabCountTest, OnlyTheFamilyHasCabIRs)
{
    for (int m = 0; m < 256; ++m)
        EXPECT_EQ(HasCabIRs(static_cast<uint8_t>(m)), m == 3 || m == 6 || m == 7 || m == 8) << m;
}

TEST(ScratchPadNumberingTest, DumpNumbersAndListIndexesDiffer)
{
    const auto v = version(8, 20);
    const auto info = sysinfo(512);
    for (int k = 0; k < 4; ++k)
    {
        // With 512 user cabs, slot k has dump number 512 + k. Its list index also counts the 100
        // factory cabs ahead of it, so slot 2 is number 514 but index 614.
        EXPECT_EQ(GetScratchPadCabNumber(v, &info, k), ZELSysexMsg::CAB_NUMBER(512u + static_cast<uint32_t>(k)));
        // 100 factory cabs come first in the cab-name list.
        EXPECT_EQ(GetScratchPadCabIndex(v, &info, 100, k), ZELSysexMsg::CAB_INDEX(612u + static_cast<uint32_t>(k)));
    }
    // One numbering cannot be passed where the other is expected, nor a bare number.
    static_assert(!std::is_convertible<ZELSysexMsg::CAB_NUMBER, ZELSysexMsg::CAB_INDEX>::value, "");
    static_assert(!std::is_convertible<ZELSysexMsg::CAB_INDEX, ZELSysexMsg::CAB_NUMBER>::value, "");
    static_assert(!std::is_constructible<ZELSysexMsg::CAB_INDEX, ZELSysexMsg::CAB_NUMBER>::value, "");
    static_assert(!std::is_convertible<uint32_t, ZELSysexMsg::CAB_NUMBER>::value, "");
}

TEST(ConnectedModelTest, StartsWithNoDeviceAndIsAtomic)
{
    // The connected model id must be a lock-free std::atomic<uint8_t>.
    static_assert(std::is_same<decltype(ZELSysexMsg::g_deviceId), std::atomic<uint8_t>>::value, "");
    EXPECT_TRUE(ZELSysexMsg::g_deviceId.is_lock_free());
    EXPECT_EQ(ZELSysexMsg::ConnectedModel(), ZELSysexMsg::MODEL_NONE);
}
