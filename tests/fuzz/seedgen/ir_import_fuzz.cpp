// Writes the seed corpus of ir_import_fuzz into the folder given as the only argument: files
// the project's own writers make (WAV files through the framework's writer, device IR dumps
// packed by the engine's packer, an .ir file, session documents saved by the session) and
// WAV headers as recorders and measurement tools leave them. Each seed starts with the byte
// that picks the kind of file for the fuzz target: 0 .wav, 1 .syx, 2 .ir, 3 .cls.

#include <FuzzSupport.h>
#include <HandBuiltDumps.h>
#include <HandWav.h>
#include <IRUtilities.h>
#include <TonmiraSession.h>

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
enum KIND : uint8_t
{
    eWav = 0,
    eSyx = 1,
    eIr = 2,
    eCls = 3,
};

juce::File g_folder;
int g_written = 0;

void writeSeed(const char* name, KIND kind, const void* data, size_t size)
{
    juce::MemoryBlock seed;
    seed.append(&kind, 1);
    seed.append(data, size);
    if (g_folder.getChildFile(name).replaceWithData(seed.getData(), seed.getSize()))
        ++g_written;
}

void writeSeed(const char* name, KIND kind, const juce::MemoryBlock& block)
{
    writeSeed(name, kind, block.getData(), block.getSize());
}

// A WAV file with a header laid out by hand and dataBytes bytes of samples.
juce::MemoryBlock handWav(const char* riff, uint16_t format, int channels, uint32_t rate, int bits,
                          uint32_t dataSize, int dataBytes, uint32_t mask = 0, uint16_t subFormat = 1)
{
    HandWav w;
    std::memcpy(w.riff, riff, 4);
    w.format = format;
    w.channels = channels;
    w.rate = rate;
    w.bits = bits;
    w.dataSize = dataSize;
    w.channelMask = mask;
    w.subFormat = subFormat;
    for (int i = 0; i < dataBytes; ++i)
        w.samples.push_back((uint8_t) ((i * 37) & 0xFF));
    return w.bytes();
}

void writeWavSeeds()
{
    writeSeed("wav_s16_mono_48k", eWav, fuzz::wavFromWriter(48000.0, 1, 16, 64));
    writeSeed("wav_s24_stereo_44k", eWav, fuzz::wavFromWriter(44100.0, 2, 24, 48));
    writeSeed("wav_f32_mono_96k", eWav, fuzz::wavFromWriter(96000.0, 1, 32, 96));
    writeSeed("wav_u8_mono_48k", eWav, fuzz::wavFromWriter(48000.0, 1, 8, 64));

    // Headers from the wild, and encodings the importer refuses by name.
    writeSeed("wav_f64_stereo", eWav, handWav("RIFF", 3, 2, 48000, 64, 16 * 8, 16 * 8));
    writeSeed("wav_unfinished", eWav, handWav("RIFF", 1, 1, 48000, 16, 0xFFFFFFFFu, 64));
    writeSeed("wav_size_past_end", eWav, handWav("RIFF", 1, 2, 44100, 24, 6000, 60));
    writeSeed("wav_extensible_f32", eWav, handWav("RIFF", 0xFFFE, 2, 48000, 32, 64, 64, 3, 3));
    writeSeed("wav_extensible_mask_top_bit", eWav, handWav("RIFF", 0xFFFE, 1, 48000, 16, 32, 32, 0x80000000u));
    writeSeed("wav_extensible_many_channels", eWav, handWav("RIFF", 0xFFFE, 200, 48000, 16, 800, 800, 0x3FFFF));
    writeSeed("wav_alaw", eWav, handWav("RIFF", 6, 1, 8000, 8, 32, 32));
    writeSeed("wav_twelve_bits", eWav, handWav("RIFF", 1, 1, 48000, 12, 32, 32));
    writeSeed("wav_big_endian", eWav, handWav("RIFX", 1, 1, 48000, 16, 32, 32));
}

void writeDumpSeeds()
{
    const auto ir = fuzz::decayingIr();
    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS, 0);
    IR_ConvertFloatingPtToUint(ir.data(), "Seed Cab", words.data());
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    for (uint8_t model : { uint8_t(3), uint8_t(7) })
    {
        ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
        version.model = model;
        juce::MemoryBlock dump;
        if (IR_PackUintToSysex(words.data(), eIRExportUserCab, 5, version, sysinfo, dump))
            writeSeed(model == 3 ? "syx_standard_model3" : "syx_standard_model7", eSyx, dump);
    }
    auto quelvar = words;
    IR_Encrypt_Uint_Buffer(quelvar.data());
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = 8;
    juce::MemoryBlock dump;
    if (IR_PackUintToSysex(quelvar.data(), eIRExportScratchpad1, 0, version, sysinfo, dump))
        writeSeed("syx_quelvar_model8", eSyx, dump);

    // A raw capture dump as the device sends it: 8192 float words.
    std::vector<uint32_t> raw(8192, 0);
    IR_ConvertFloatingPtMinPhaseDataToUint(ir.data(), raw.data());
    writeSeed("syx_raw_model6", eSyx, HandBuiltDumps::join(HandBuiltDumps::rawDumpMessages(6, raw)));

    juce::MemoryBlock irFile;
    if (IR_EncodeIrFile("Seed Cab", ir.data(), false, irFile))
        writeSeed("ir_seed_cab", eIr, irFile);
}

void writeSessionSeeds()
{
    // Saved by the session itself: an empty one, and one whose slots name files that the
    // fuzzing run will not find, so that loading reports them.
    const auto scratch = juce::File::createTempFile(".cls");
    TonmiraSession session(nullptr);
    if (session.saveDocument(scratch).wasOk())
    {
        juce::MemoryBlock bytes;
        scratch.loadFileAsData(bytes);
        writeSeed("cls_empty_session", eCls, bytes);
    }

    IR_DATA record;
    record.valid = true;
    record.path = "/nonexistent/tonmira-seed/Cab.wav";
    record.name = "Cab.wav";
    record.fileType = 3;
    record.stereo = true;
    record.channel = 3;
    record.channelCount = 2;
    record.sampleCount = 8192;
    session.loadIrs({ &record }, 2);
    session.setDephase(2, 4.5);
    session.setSerialMix(true);
    if (session.saveDocument(scratch).wasOk())
    {
        juce::MemoryBlock bytes;
        scratch.loadFileAsData(bytes);
        writeSeed("cls_missing_stereo_file", eCls, bytes);
    }
    scratch.deleteFile();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    g_folder = juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]);
    if (! g_folder.createDirectory().wasOk())
        return 1;
    writeWavSeeds();
    writeDumpSeeds();
    writeSessionSeeds();
    std::printf("%d seeds in %s\n", g_written, g_folder.getFullPathName().toRawUTF8());
    return g_written > 0 ? 0 : 1;
}
