#pragma once

#include "HandBuiltDumps.h"

#include <FakeServices.h>
#include <IRCipher.h>
#include <IRUtilities.h>
#include <ZELSysexMsg.h>

#include <cstring>
#include <vector>

// IR files for the worker tests: device IR dumps, raw dumps and .ir files, and a reader
// that takes a written dump apart.
namespace WorkerTestIrFiles
{
// A device IR of a decaying test signal, named, in the Standard format or enciphered.
inline std::vector<uint32_t> deviceIr(const juce::String& name, bool quelvar)
{
    std::vector<double> samples(2048, 0.0);
    for (int i = 0; i < 2040; ++i)
        samples[static_cast<size_t>(i)] = 0.7 * std::pow(-0.99, i);
    std::vector<uint32_t> words(2048, 0u);
    IR_ConvertFloatingPtToUint(samples.data(), name, words.data());
    if (quelvar)
        IR_Encrypt_Uint_Buffer(words.data());
    return words;
}

inline std::vector<uint8_t> cabDump(uint8_t model, const juce::String& name, bool quelvar, uint16_t cab = 5)
{
    const auto words = deviceIr(name, quelvar);
    // Laid out by hand for any model, including ones the packer refuses.
    const auto block = HandBuiltDumps::join(HandBuiltDumps::cabDumpMessages(model, cab, words));
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(p, p + block.getSize());
}

inline std::vector<uint8_t> rawDump(uint8_t model)
{
    std::vector<uint32_t> words(8192, 0x3F000000u); // 0.5f
    const auto block = HandBuiltDumps::join(HandBuiltDumps::rawDumpMessages(model, words));
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(p, p + block.getSize());
}

inline std::vector<uint8_t> irFile(const juce::String& name)
{
    std::vector<double> samples(16384, 0.0);
    for (int i = 0; i < 8192; ++i)
        samples[static_cast<size_t>(i)] = 0.5 * std::pow(0.999, i);
    juce::MemoryBlock block;
    IR_EncodeIrFile(name, samples.data(), false, block);
    const auto* p = static_cast<const uint8_t*>(block.getData());
    return std::vector<uint8_t>(p, p + block.getSize());
}

// The IR name stored in a dump or an .ir file, as the parsers read it.
inline juce::String nameInFile(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    juce::String name;
    if (file.hasFileExtension(".ir"))
        IR_ParseNameFromIR(block, name);
    else
        IR_ParseNameFromSysex(block, name);
    return name;
}

// A written dump taken apart.
struct DUMP
{
    bool valid = false;
    size_t size = 0;
    uint8_t model = 0;
    uint8_t format = 0;
    uint16_t cabNumber = 0;
    juce::String name;       // trailing spaces removed
    juce::String paddedName; // all 31 name characters
    std::vector<uint32_t> words = std::vector<uint32_t>(2048, 0u);

    static DUMP read(const juce::File& file)
    {
        DUMP d;
        juce::MemoryBlock block;
        if (!file.loadFileAsData(block))
            return d;
        d.size = block.getSize();
        d.model = d.size > 4 ? static_cast<uint8_t>(block[4]) : 0;
        d.valid = IR_UnpackSysexToUint(block, d.words.data(), &d.cabNumber);
        if (!d.valid)
            return d;

        // The name bytes by hand: byte i is bits 8 * (i % 4) of word i / 4.
        for (int i = 0; i < 31; ++i)
            d.paddedName += juce::String::charToString(static_cast<juce::juce_wchar>((d.words[static_cast<size_t>(i / 4)] >> (8 * (i % 4))) & 0xFF));
        d.name = d.paddedName.trimEnd();
        d.format = static_cast<uint8_t>(d.words[7] >> 24);
        return d;
    }

    // Sample i of a Standard dump.
    double sample(int i) const
    {
        float f;
        std::memcpy(&f, &words[static_cast<size_t>(8 + i)], 4);
        return f;
    }

    // The 2040 samples of a Quelvar dump, deciphered (block j with the start key plus j).
    std::vector<float> decipheredSamples() const
    {
        std::vector<uint32_t> w(words.begin() + 8, words.end());
        uint32_t key[4];
        std::memcpy(key, IR_CipherStartKey(), sizeof(key));
        for (size_t j = 0; j < w.size() / 2; ++j)
        {
            IR_Decipher(&w[2 * j], key);
            for (auto& k : key)
                ++k;
        }
        std::vector<float> out(w.size());
        std::memcpy(out.data(), w.data(), w.size() * 4);
        return out;
    }
};

} // namespace WorkerTestIrFiles
