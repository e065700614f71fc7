#pragma once

// Shared by the fuzz targets (and their seed writers): the oracle's trap, a scratch folder per
// process, and the IR files that fuzzed session documents may name.

#include <IRUtilities.h>
#include <ZELFileUtilities.h>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// What libFuzzer (and tests/fuzz/support/ReplayMain.cpp) calls in a fuzz target.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fuzz
{
// A broken promise of the code under test: the fuzzer records the input as a finding.
inline void check(bool condition)
{
    if (! condition)
        __builtin_trap();
}

// A folder of this process's own under the system's temporary folder, made on first use and
// removed when the process ends normally.
inline const juce::File& scratchFolder()
{
    struct Scratch
    {
        juce::File folder = juce::File::getSpecialLocation(juce::File::tempDirectory)
                                .getChildFile("tonmira-fuzz-" + juce::String(juce::Time::currentTimeMillis()) + "-"
                                              + juce::Uuid().toString().substring(0, 8));
        Scratch() { folder.createDirectory(); }
        ~Scratch() { folder.deleteRecursively(); }
    };
    static const Scratch scratch;
    return scratch.folder;
}

// Makes this thread the message thread, as the application's is, for code that starts timers or
// sends change messages; what that leaves (the timer thread, the message manager) goes when the
// process ends normally.
inline void useMessageThread()
{
    static const bool made = [] {
        juce::MessageManager::getInstance();
        // The timer thread comes with the first timer started; started here, the framework's count
        // of it outlives the clean-up below.
        struct Idle : juce::Timer
        {
            void timerCallback() override {}
        } idle;
        idle.startTimer(1000);
        idle.stopTimer();
        std::atexit([] {
            juce::DeletedAtShutdown::deleteAll();
            juce::MessageManager::deleteInstance();
        });
        return true;
    }();
    (void) made;
}

// A short decaying IR, as a cab's would be.
inline std::vector<double> decayingIr(double amplitude = 0.7)
{
    std::vector<double> x(16384, 0.0);
    for (int i = 0; i < 8192; ++i)
        x[(size_t) i] = amplitude * std::exp(-i / 300.0) * std::sin(0.05 * i);
    return x;
}

// A WAV file as the framework's writer makes it.
inline juce::MemoryBlock wavFromWriter(double rate, int channels, int bits, int frames)
{
    juce::MemoryBlock bytes;
    {
        auto* stream = new juce::MemoryOutputStream(bytes, false);
        juce::WavAudioFormat wav;
        const auto layout = channels == 2 ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
        std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(stream, rate, layout, bits, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        const auto ir = decayingIr();
        juce::AudioBuffer<float> buffer(channels, frames);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < frames; ++i)
                buffer.setSample(c, i, (float) ((c == 0 ? 1.0 : -0.6) * ir[(size_t) i % 8192]));
        writer->writeFromAudioSampleBuffer(buffer, 0, frames);
    }
    return bytes;
}

// The device IR dump of a model as the engine packs it.
inline juce::MemoryBlock dumpFromPacker(uint8_t model, const juce::String& name, bool quelvar = false)
{
    const auto ir = decayingIr();
    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS, 0);
    IR_ConvertFloatingPtToUint(ir.data(), name, words.data());
    if (quelvar)
        IR_Encrypt_Uint_Buffer(words.data());
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    version.model = model;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;
    juce::MemoryBlock dump;
    IR_PackUintToSysex(words.data(), eIRExportUserCab, 5, version, sysinfo, dump);
    return dump;
}

// An .ir file as the engine writes it.
inline juce::MemoryBlock irFileFromWriter(const juce::String& name)
{
    const auto ir = decayingIr(0.5);
    juce::MemoryBlock file;
    IR_EncodeIrFile(name, ir.data(), false, file);
    return file;
}

// The seed folder a seed writer is given as its only argument; every seed is one file in it.
class SeedFolder
{
public:
    SeedFolder(int argc, char** argv)
        : folder(argc == 2 ? juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]) : juce::File())
    {
    }
    bool ok() const { return folder != juce::File() && (folder.isDirectory() || folder.createDirectory()); }
    bool write(const std::string& name, const void* data, size_t size) const
    {
        return folder.getChildFile(name).replaceWithData(data, size);
    }
    bool write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        return write(name, bytes.data(), bytes.size());
    }
    bool write(const std::string& name, const juce::MemoryBlock& bytes) const
    {
        return write(name, bytes.getData(), bytes.getSize());
    }
    // The bytes with a first byte in front, for the targets whose first byte picks a kind.
    bool write(const std::string& name, uint8_t first, const juce::MemoryBlock& bytes) const
    {
        juce::MemoryBlock seed(&first, 1);
        seed.append(bytes.getData(), bytes.getSize());
        return write(name, seed);
    }

private:
    juce::File folder;
};

// IR files at fixed places that session documents (the seeds, and what the fuzzer makes of
// them) name, written by the project's own writers when missing or different. The same in every
// process, so that a seed written by one process names files that another one finds.
struct SessionFiles
{
    juce::File folder, monoWav, stereoWav, dump, irFile;
};

inline const SessionFiles& sessionFiles()
{
    static const SessionFiles files = [] {
        SessionFiles f;
        f.folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("tonmira-fuzz-session-files");
        f.monoWav = f.folder.getChildFile("Mono Cab.wav");
        f.stereoWav = f.folder.getChildFile("Stereo Cab.wav");
        f.dump = f.folder.getChildFile("Dump Cab.syx");
        f.irFile = f.folder.getChildFile("Own Cab.ir");
        const std::pair<juce::File, juce::MemoryBlock> contents[] = {
            { f.monoWav, wavFromWriter(44100.0, 1, 16, 400) },
            { f.stereoWav, wavFromWriter(48000.0, 2, 32, 300) },
            { f.dump, dumpFromPacker(7, "Dump Cab") },
            { f.irFile, irFileFromWriter("Own Cab") },
        };
        for (const auto& [file, bytes] : contents)
        {
            juce::MemoryBlock existing;
            if (! file.loadFileAsData(existing) || existing != bytes)
                check(ZELFile_ReplaceContents(file, bytes) == eZELFileWriteOk);
        }
        return f;
    }();
    return files;
}
} // namespace fuzz
