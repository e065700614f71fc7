// Seeds of phase_invert_fuzz: the kind byte (0 .wav, 1 .syx, 2 .ir), then a file as the project's
// own writers make it: WAV files of the framework's writer (16- and 24-bit, 32-bit float, mono and
// stereo, and one cut in the middle of a frame as a recorder that was not finalised leaves it),
// device dumps as the engine packs them (Standard, Quelvar, integer samples), a raw capture dump
// and an .ir file.

#include <FuzzSupport.h>
#include <ZELSysexMsg.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    const fuzz::SeedFolder seeds(argc, argv);
    if (! seeds.ok())
        return 2;

    auto cut = fuzz::wavFromWriter(48000.0, 2, 16, 400);
    cut.setSize(cut.getSize() - 402);

    std::vector<uint32_t> integerWords(IR_DEVICE_IR_WORDS, 0u);
    IR_SetNameInUint(integerWords.data(), padIrName("Integer", false));
    integerWords[7] &= 0x00FFFFFFu; // format byte 0: 32-bit integer samples
    for (size_t i = 8; i < integerWords.size(); ++i)
        integerWords[i] = (uint32_t) (int32_t) (1.5e9 * fuzz::decayingIr()[i - 8]);
    juce::MemoryBlock integerDump, rawDump;
    std::vector<uint32_t> rawWords(ZELSysexMsg::RAW_IR_WORDS);
    IR_ConvertFloatingPtMinPhaseDataToUint(fuzz::decayingIr(0.4).data(), rawWords.data());

    const bool ok = seeds.write("wav_mono_16", 0, fuzz::wavFromWriter(48000.0, 1, 16, 300))
                    && seeds.write("wav_stereo_24", 0, fuzz::wavFromWriter(44100.0, 2, 24, 200))
                    && seeds.write("wav_float", 0, fuzz::wavFromWriter(96000.0, 1, 32, 100))
                    && seeds.write("wav_cut", 0, cut)
                    && seeds.write("syx_standard_model3", 1, fuzz::dumpFromPacker(3, "Vantor Cab"))
                    && seeds.write("syx_quelvar_model7", 1, fuzz::dumpFromPacker(7, "Stellix Q", true))
                    && ZELSysexMsg::Create_Sysex_Cab_Dump(integerWords.data(), ZELSysexMsg::CAB_NUMBER(9), 8,
                                                          integerDump)
                    && seeds.write("syx_integer_model8", 1, integerDump)
                    && ZELSysexMsg::Create_Sysex_RawIR_Dump(rawWords.data(), 6, rawDump)
                    && seeds.write("syx_raw_model6", 1, rawDump)
                    && seeds.write("ir_file", 2, fuzz::irFileFromWriter("My own IR"));
    std::printf("phase invert seeds %s\n", ok ? "written" : "failed");
    return ok ? 0 : 1;
}
