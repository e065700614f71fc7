#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

// Byte helpers for tests of the device protocol: golden messages are written as hex text.
inline std::vector<uint8_t> hexBytes(const std::string& text)
{
    std::vector<uint8_t> out;
    std::istringstream in(text);
    std::string token;
    while (in >> token)
        out.push_back(static_cast<uint8_t>(std::stoul(token, nullptr, 16)));
    return out;
}

inline std::vector<uint8_t> bytesOf(const juce::MidiMessage& msg)
{
    const auto* p = msg.getRawData();
    return std::vector<uint8_t>(p, p + msg.getRawDataSize());
}

inline juce::MidiMessage messageOf(const std::vector<uint8_t>& bytes)
{
    return juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()));
}

inline std::string hexText(const std::vector<uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (auto b : bytes)
    {
        if (!s.empty())
            s += ' ';
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

// Frames a payload by hand (independently of the code under test): F0 00 7D 51 model fn
// payload checksum F7, the checksum being the XOR of all bytes before it, masked to 7 bits.
inline std::vector<uint8_t> frameByHand(uint8_t model, uint8_t function, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> m;
    m.reserve(payload.size() + 8);
    for (uint8_t b : { uint8_t(0xF0), uint8_t(0x00), uint8_t(0x7D), uint8_t(0x51), model, function })
        m.push_back(b);
    for (uint8_t b : payload)
        m.push_back(b);
    uint8_t x = 0;
    for (auto b : m)
        x ^= b;
    m.push_back(static_cast<uint8_t>(x & 0x7F));
    m.push_back(0xF7);
    return m;
}
