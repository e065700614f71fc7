// Seeds of the dump checks: [0..127] then a .syx file's bytes (the cab dump the device
// emulator sends for a capture, and one it builds for a Vantor), or [128..] then words to
// pack into a dump.

#include "EmulatorReplies.h"

int main(int argc, char** argv)
{
    using seedgen::Bytes;
    const seedgen::SeedFolder seeds(argc, argv);
    if (! seeds.ok())
        return 2;
    // The capture's dump as sent, without the 10-byte STATUS before it.
    const auto replies = seedgen::recordReplies();
    const auto& captured = seedgen::recorded(replies, "capture_dump_cab").replies;
    const auto vantor = DeviceEmulator::buildDump(ZELSysexMsg::MODEL_VANTOR, 7, seedgen::words(5, 2048));
    const auto* v = static_cast<const uint8_t*>(vantor.getData());
    Bytes packed { 0x83 };
    for (auto w : seedgen::words(9, 2048))
        for (int k = 0; k < 4; ++k)
            packed.push_back(static_cast<uint8_t>(w >> (8 * k)));
    const bool ok = seeds.write("captured_cab_dump", seedgen::joined({ { 0 }, Bytes(captured.begin() + 10, captured.end()) }))
                    && seeds.write("vantor_dump", seedgen::joined({ { 1 }, Bytes(v, v + vantor.getSize()) }))
                    && seeds.write("words_to_pack", packed);
    return ok ? 0 : 1;
}
