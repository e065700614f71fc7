#pragma once

// A WAV file laid out field by field, for the headers the framework's writer never makes:
// other encodings, other byte orders, sizes that say more than the file holds, chunks around the
// samples.

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

struct HandWav
{
    char riff[5] = "RIFF";
    uint16_t format = 1; // 1 PCM, 3 float, 6 A-law, 0xFFFE extensible
    uint32_t subFormat = 1;
    uint32_t channelMask = 0; // extensible only; 0: front centre for one channel, front pair for two
    int channels = 1;
    uint32_t rate = 48000;
    int bits = 16;
    std::vector<uint8_t> samples; // the frames, as stored
    std::vector<uint8_t> before;  // chunks between the format and the data chunk, as stored
    std::vector<uint8_t> after;   // chunks after the data chunk (and its pad byte), as stored
    int64_t dataSize = -1;        // the data size field: -1 the samples' size
    int64_t riffSize = -1;        // the RIFF size field: -1 the true size

    // A chunk as a WAV file stores it: the tag, the body's size, the body and a pad byte after an
    // odd size.
    static std::vector<uint8_t> chunk(const char* tag, const std::vector<uint8_t>& body)
    {
        std::vector<uint8_t> c(tag, tag + 4);
        for (int i = 0; i < 4; ++i)
            c.push_back((uint8_t) (body.size() >> (8 * i)));
        c.insert(c.end(), body.begin(), body.end());
        if (body.size() & 1)
            c.push_back(0);
        return c;
    }

    juce::MemoryBlock bytes() const
    {
        juce::MemoryOutputStream out;
        const bool extensible = format == 0xFFFE;
        const int blockAlign = channels * bits / 8;
        const uint32_t fmtSize = extensible ? 40 : 16;
        const uint32_t dataBytes = dataSize < 0 ? (uint32_t) samples.size() : (uint32_t) dataSize;
        const size_t pad = after.empty() ? 0 : samples.size() & 1;
        out.write(riff, 4);
        const size_t riffBytes = 4 + 8 + fmtSize + before.size() + 8 + samples.size() + pad + after.size();
        out.writeInt(riffSize < 0 ? (int) riffBytes : (int) riffSize);
        out.write("WAVEfmt ", 8);
        out.writeInt((int) fmtSize);
        out.writeShort((short) format);
        out.writeShort((short) channels);
        out.writeInt((int) rate);
        out.writeInt((int) (rate * (uint32_t) blockAlign));
        out.writeShort((short) blockAlign);
        out.writeShort((short) bits);
        if (extensible)
        {
            const uint8_t guidTail[] = { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
            out.writeShort(22);
            out.writeShort((short) bits);
            out.writeInt((int) (channelMask != 0 ? channelMask : (channels == 2 ? 3u : 4u)));
            out.writeShort((short) subFormat);
            out.write(guidTail, sizeof(guidTail));
        }
        out.write(before.data(), before.size());
        out.write("data", 4);
        out.writeInt((int) dataBytes);
        out.write(samples.data(), samples.size());
        if (pad != 0)
            out.writeByte(0);
        out.write(after.data(), after.size());
        return out.getMemoryBlock();
    }
};
