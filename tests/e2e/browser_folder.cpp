// browser_folder: the folder the IR browser's end-to-end test searches.
//
//   browser_folder <folder> <a valid .ir file> <slow files>
//
// Writes into the folder: twelve mono 48 kHz WAV files "Cab 1.wav" to "Cab 12.wav" (short
// decaying IRs, each different), a device IR dump "Dump A.syx" framed by the device emulator,
// "Dump Broken.syx" (the same dump cut off half way), a copy of the valid .ir file as "Golden.ir",
// a "Foreign.ir" that is not one, a "notes.txt", and in the subfolder "Archive" as many broken
// dumps as <slow files> asks, which the search must read and leave out (they keep its progress
// bar up long enough to be seen). Exit status 1 when a file cannot be written.

#include "DeviceEmulator.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>

namespace
{
bool writeWav(const juce::File& file, int variant)
{
    juce::AudioBuffer<float> buffer(1, 600);
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        buffer.setSample(0, n, (float) (std::pow(0.99, n) * std::cos(0.05 * n * (variant + 1))));
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> out(file.createOutputStream().release());
    if (out == nullptr)
        return false;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(wav.createWriterFor(out.get(), 48000.0, 1, 32, {}, 0));
    if (writer == nullptr)
        return false;
    out.release(); // the writer owns the stream now
    return writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

// The name in words 0 to 7, four characters to a word with the first in the lowest byte,
// space-padded, the format byte 0x80 last; 2040 float samples after it.
std::vector<uint32_t> dumpWords(const char* name)
{
    std::vector<uint32_t> words(DeviceEmulator::kDumpWords, 0);
    char text[32];
    std::memset(text, ' ', sizeof(text));
    std::memcpy(text, name, std::min<size_t>(std::strlen(name), 31));
    text[31] = (char) 0x80;
    for (size_t i = 0; i < 8; ++i)
        for (size_t b = 0; b < 4; ++b)
            words[i] |= (uint32_t) (uint8_t) text[4 * i + b] << (8 * b);
    for (size_t i = 8; i < words.size(); ++i)
    {
        const float sample = (float) (0.5 * std::pow(0.97, (double) (i - 8)));
        std::memcpy(&words[i], &sample, sizeof(sample));
    }
    return words;
}

juce::MemoryBlock dumpBytes(const char* name)
{
    juce::MemoryBlock bytes;
    for (const auto& m : DeviceEmulator::dumpMessages(3, 0, dumpWords(name)))
        bytes.append(m.getRawData(), (size_t) m.getRawDataSize());
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: browser_folder FOLDER VALID.ir SLOW_FILES\n");
        return 2;
    }
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::File golden(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    const int slow = juce::String(argv[3]).getIntValue();
    bool ok = folder.createDirectory() && folder.getChildFile("Archive").createDirectory();
    for (int k = 1; k <= 12; ++k)
        ok = ok && writeWav(folder.getChildFile("Cab " + juce::String(k) + ".wav"), k);
    const auto dump = dumpBytes("Dump A");
    ok = ok && folder.getChildFile("Dump A.syx").replaceWithData(dump.getData(), dump.getSize());
    ok = ok && folder.getChildFile("Dump Broken.syx").replaceWithData(dump.getData(), dump.getSize() / 2);
    ok = ok && golden.copyFileTo(folder.getChildFile("Golden.ir"));
    ok = ok && folder.getChildFile("Foreign.ir").replaceWithText("not an IR file of this system");
    ok = ok && folder.getChildFile("notes.txt").replaceWithText("notes");
    for (int k = 0; ok && k < slow; ++k)
        ok = folder.getChildFile("Archive/Broken " + juce::String(k) + ".syx").replaceWithData(dump.getData(), dump.getSize() - 1);
    if (!ok)
    {
        std::fprintf(stderr, "browser_folder: cannot write into %s\n", folder.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
