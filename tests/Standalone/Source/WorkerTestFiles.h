#pragma once

#include "ScopedTempFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

// Files that the worker tests build in temporary folder trees.
namespace WorkerTestFiles
{
// Writes a WAV file of the given channels (each the same length) at rate and bit depth
// (32 bits: floating point). Creates missing folders.
inline bool writeWav(const juce::File& file, const std::vector<std::vector<float>>& channels, double rate = 48000.0,
                     int bits = 24)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();
    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels.size()), bits, {}, 0));
    if (writer == nullptr)
        return false;
    stream.release(); // the writer owns it now

    const int frames = channels.empty() ? 0 : static_cast<int>(channels[0].size());
    std::vector<const float*> pointers;
    for (const auto& c : channels)
        pointers.push_back(c.data());
    return frames == 0 || writer->writeFromFloatArrays(pointers.data(), static_cast<int>(pointers.size()), frames);
}

// n samples of a decaying test IR whose first sample is peak.
inline std::vector<float> decayingIr(int n, float peak = 0.8f, float decay = 0.995f)
{
    std::vector<float> x(static_cast<size_t>(n));
    float v = peak;
    for (int i = 0; i < n; ++i, v *= -decay)
        x[static_cast<size_t>(i)] = v;
    return x;
}

inline bool writeBytes(const juce::File& file, const std::vector<uint8_t>& bytes)
{
    file.getParentDirectory().createDirectory();
    if (bytes.empty()) // the framework deletes a file it is asked to replace with nothing
        return file.deleteFile() && file.create().wasOk();
    return file.replaceWithData(bytes.data(), bytes.size());
}

inline juce::MemoryBlock contentsOf(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block;
}

// The file's bytes, to compare a file before and after.
inline std::vector<uint8_t> bytesOf(const juce::File& file)
{
    const auto block = contentsOf(file);
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(p, p + block.getSize());
}

// The fade at the end of an IR of n samples, worked out by hand: the last min(n, 64)
// samples are multiplied by a half-cosine falling from 1 over that many samples.
inline std::vector<double> fadedAndNormalised(std::vector<double> x, int n)
{
    const int fade = std::min(n, 64);
    for (int i = 0; i < fade; ++i)
        x[static_cast<size_t>(n - fade + i)] *= 0.5 + 0.5 * std::cos(i * juce::MathConstants<double>::pi / fade);
    for (size_t i = static_cast<size_t>(n); i < x.size(); ++i)
        x[i] = 0.0;

    double energy = 0.0;
    for (int i = 0; i < std::min<int>(static_cast<int>(x.size()), 8192); ++i)
        energy += x[static_cast<size_t>(i)] * x[static_cast<size_t>(i)];
    if (energy > 0.0)
        for (auto& v : x)
            v /= std::sqrt(energy);
    return x;
}

// Every file under a folder, as paths relative to it, sorted.
inline juce::StringArray filesUnder(const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles))
        names.add(entry.getFile().getRelativePathFrom(folder).replaceCharacter('\\', '/'));
    names.sort(false);
    return names;
}
} // namespace WorkerTestFiles
