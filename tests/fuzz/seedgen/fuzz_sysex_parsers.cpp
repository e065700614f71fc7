// Seeds of the catalogue's parsers: [model] then the device emulator's replies to one of
// the system's requests, as one stream.

#include "EmulatorReplies.h"

int main(int argc, char** argv)
{
    const seedgen::SeedFolder seeds(argc, argv);
    if (! seeds.ok())
        return 2;
    for (const auto& r : seedgen::recordReplies())
        if (r.name != "capture_dump_raw" // the raw dump makes every input 44 KB long
            && ! seeds.write(r.name, seedgen::joined({ { ZELSysexMsg::MODEL_CORVANE }, r.replies })))
            return 1;
    return 0;
}
