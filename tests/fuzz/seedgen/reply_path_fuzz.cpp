// Seeds of the reply path: [operation] [model] [mode] [rule count] [rules, 7 bytes each]
// [tick length bytes]... Each operation as it runs, then under a fault of the fault table,
// then Hardware Mute, Query device and Load Preset with the device emulator's own replies
// arriving once more at the first ticks, as it recorded them.

#include "EmulatorReplies.h"

int main(int argc, char** argv)
{
    using seedgen::Bytes;
    const seedgen::SeedFolder seeds(argc, argv);
    if (! seeds.ok())
        return 2;
    const uint8_t corvane = 1; // the target's second model
    // kind, function, occurrence, dump message, value, reply, once (indexes into the
    // target's tables of fault kinds and functions)
    const std::vector<std::pair<std::string, Bytes>> rules {
        { "refused", { 11, 0, 0, 0, 2, 0, 0 } },     { "lost_once", { 1, 0, 0, 0, 0, 0, 1 } },
        { "strangers", { 8, 0, 0, 0, 0, 2, 0 } },    { "repeated_late", { 9, 0, 1, 0, 0, 1, 0 } },
        { "list_start_lost", { 7, 8, 1, 0, 0, 1, 1 } },
    };
    for (uint8_t op = 0; op < 14; ++op)
    {
        const auto name = "operation_" + std::to_string(op);
        if (! seeds.write(name, { op, corvane, 0, 0 }))
            return 1;
        for (const auto& [rule, bytes] : rules)
            if (! seeds.write(name + "_" + rule, seedgen::joined({ { op, corvane, 0, 1 }, bytes })))
                return 1;
    }

    const auto replies = seedgen::recordReplies();
    const std::pair<uint8_t, std::vector<std::string>> stale[] = {
        { 10, { "mute" } }, { 1, { "version", "system_info" } }, { 12, { "effect_states", "grid", "preset_name" } },
    };
    for (const auto& [op, names] : stale)
    {
        Bytes seed { op, corvane, 1, 0 }; // mode 1: the messages go in as they are
        uint8_t tick = 1;
        for (const auto& name : names)
        {
            const auto& r = seedgen::recorded(replies, name).replies;
            const auto length = std::min<size_t>(r.size(), 255);
            seed.push_back(tick++);
            seed.push_back(static_cast<uint8_t>(length));
            seed.insert(seed.end(), r.begin(), r.begin() + static_cast<long>(length));
        }
        if (! seeds.write("stale_replies_operation_" + std::to_string(op), seed))
            return 1;
    }
    return 0;
}
