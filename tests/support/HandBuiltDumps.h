#pragma once

// Device IR dumps laid out message by message from the documented layout, without the
// packer under test: a reference to compare packed dumps with, and material to damage.

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "SysexBytes.h"

#include <cstdint>
#include <vector>

namespace HandBuiltDumps
{
// A number as count 7-bit groups, least significant first.
inline void putGroups(std::vector<uint8_t>& payload, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        payload.push_back(static_cast<uint8_t>((value >> (7 * i)) & 0x7F));
}

// One message framed by hand: F0 00 7D 51 model function payload checksum F7.
inline std::vector<uint8_t> message(uint8_t model, uint8_t function, const std::vector<uint8_t>& payload)
{
    return frameByHand(model, function, payload);
}

inline uint32_t xorOf(const std::vector<uint32_t>& words)
{
    uint32_t x = 0;
    for (auto w : words)
        x ^= w;
    return x;
}

// The messages of a dump, each a byte vector, so tests can drop, repeat or damage one.
using Messages = std::vector<std::vector<uint8_t>>;

inline Messages dataAndEnd(uint8_t model, uint8_t dataFunction, uint8_t endFunction, const std::vector<uint32_t>& words)
{
    Messages messages;
    for (size_t k = 0; k < words.size() / 32; ++k)
    {
        std::vector<uint8_t> payload;
        putGroups(payload, 32, 2);
        for (size_t i = 0; i < 32; ++i)
            putGroups(payload, words[32 * k + i], 5);
        messages.push_back(message(model, dataFunction, payload));
    }
    std::vector<uint8_t> end;
    putGroups(end, xorOf(words), 5);
    messages.push_back(message(model, endFunction, end));
    return messages;
}

// A cab IR dump: start (two cab-number bytes, high first, for models 6 to 8; one byte for
// the others), 64 data messages, end.
inline Messages cabDumpMessages(uint8_t model, uint32_t cab, const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> start;
    if (model == 6 || model == 7 || model == 8)
    {
        putGroups(start, cab >> 7, 1);
        putGroups(start, cab, 1);
    }
    else
    {
        putGroups(start, cab, 1);
    }
    putGroups(start, static_cast<uint32_t>(words.size()), 2);
    Messages messages { message(model, 0x7A, start) };
    const auto rest = dataAndEnd(model, 0x7B, 0x7C, words);
    messages.insert(messages.end(), rest.begin(), rest.end());
    return messages;
}

// A raw capture dump: start (a first value and the word count), 256 data messages, end.
inline Messages rawDumpMessages(uint8_t model, const std::vector<uint32_t>& words)
{
    std::vector<uint8_t> start;
    putGroups(start, 1, 1);
    putGroups(start, static_cast<uint32_t>(words.size()), 2);
    Messages messages { message(model, 0x67, start) };
    const auto rest = dataAndEnd(model, 0x68, 0x69, words);
    messages.insert(messages.end(), rest.begin(), rest.end());
    return messages;
}

inline juce::MemoryBlock join(const Messages& messages)
{
    juce::MemoryBlock block;
    for (const auto& m : messages)
        block.append(m.data(), m.size());
    return block;
}

// Recomputes a message's checksum after a test changed its payload.
inline void reseal(std::vector<uint8_t>& m)
{
    uint8_t sum = 0;
    for (size_t i = 0; i + 2 < m.size(); ++i)
        sum ^= m[i];
    m[m.size() - 2] = static_cast<uint8_t>(sum & 0x7F);
}

// Words with a name, a format byte and varied samples.
inline std::vector<uint32_t> sampleWords(uint8_t format, uint32_t seed)
{
    std::vector<uint32_t> words(2048);
    const char name[] = "Hand Built Cab";
    for (int i = 0; i < 32; ++i)
    {
        const uint8_t byte = i < 14 ? static_cast<uint8_t>(name[i]) : (i == 31 ? format : uint8_t(' '));
        words[static_cast<size_t>(i / 4)] |= static_cast<uint32_t>(byte) << (8 * (i % 4));
    }
    uint32_t x = seed;
    for (size_t i = 8; i < words.size(); ++i)
    {
        x = x * 1664525u + 1013904223u;
        words[i] = x;
    }
    return words;
}
} // namespace HandBuiltDumps
