// Seeds of tool_names_fuzz: [choice] then a name, as the tools meet them: IR file names of
// capture tools and cab packs (long ones past 31 and 64 characters), names the IR rename field
// takes, names with the characters file systems refuse, Unicode names and paths below a folder.
// The choice byte picks the extension (".syx", ".ir", ".SYX", ".Ir", ".wav", none) and the
// channel suffix of the Viv2Uza name (none, "_L", "_R").

#include <FuzzSupport.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const fuzz::SeedFolder seeds(argc, argv);
    if (! seeds.ok())
        return 2;
    const struct
    {
        const char* seed;
        uint8_t choice;
        const char* name;
    } names[] = {
        { "syx_pack_name", 0, "Brookhollow 4x12 V30 SM57 Cap Edge" },
        { "ir_name_of_70", 1 + 6, "Brookhollow 4x12 V30 SM57 Cap Edge 2in Off Axis Room Blend 70 chars!!" },
        { "upper_case_syx", 2, "Cab 1" },
        { "mixed_case_ir", 3 + 12, "Cab 2" },
        { "wav_right", 4 + 12, "Stereo Capture 48k" },
        { "refused_characters", 0, "Mix: \"A/B\" <v2> | *final*?" },
        { "unicode", 1, "Kabinett \xc3\x9c\xc3\xafn\xc3\xaf \xe2\x80\x94 dry \xf0\x9f\x8e\xb8" },
        { "path_below_folder", 5 + 6, "Pack 1/Room/SM57.wav" },
        { "blanks_and_dots", 0, "  .hidden cab.  " },
    };
    bool ok = true;
    for (const auto& n : names)
    {
        std::string bytes(1, static_cast<char>(n.choice));
        bytes += n.name;
        ok = ok && seeds.write(n.seed, bytes.data(), bytes.size());
    }
    std::printf("name seeds %s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
