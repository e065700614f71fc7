// Seeds of ir_file_fuzz: .ir files as the engine's writer makes them (names of several lengths,
// the flag word set), and each also with its sample words in the clear, the form in which the
// target's second reading takes them.

#include <FuzzSupport.h>
#include <IRCipher.h>
#include <TonmiraIrFiles.h>

#include <cstdio>
#include <vector>

namespace
{
// The writer's file with its samples as the writer had them before enciphering.
juce::MemoryBlock inTheClear(const juce::MemoryBlock& file, const std::vector<double>& samples)
{
    auto clear = file;
    std::vector<uint32_t> words(IR_FILE_SAMPLE_COUNT);
    IR_ConvertFloatingPtMinPhaseDataToUint(samples.data(), words.data());
    for (int i = 0; i < IR_FILE_SAMPLE_COUNT; ++i)
        IR_WriteLittleEndianWord(words[(size_t) i], static_cast<char*>(clear.getData()) + 4 * (IR_FILE_SAMPLE_WORD + i));
    return clear;
}
} // namespace

int main(int argc, char** argv)
{
    const fuzz::SeedFolder seeds(argc, argv);
    if (! seeds.ok())
        return 2;
    bool ok = true;
    const struct
    {
        const char* seed;
        const char* name;
        double amplitude;
        bool flag;
    } files[] = {
        { "short_name", "Cab", 0.7, false },
        { "name_of_64", "Brookhollow 4x12 V30 SM57 cap edge 2in off axis room blend 64ch", 0.3, false },
        { "empty_name_flag_set", "", 1.0, true },
    };
    for (const auto& f : files)
    {
        const auto samples = fuzz::decayingIr(f.amplitude);
        juce::MemoryBlock file;
        ok = ok && IR_EncodeIrFile(f.name, samples.data(), f.flag, file)
             && seeds.write(std::string(f.seed), file)
             && seeds.write(std::string(f.seed) + "_in_the_clear", inTheClear(file, samples));
    }
    std::printf(".ir seeds %s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
