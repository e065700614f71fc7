#include "IRWavLayout.h"

#include <algorithm>
#include <cstring>

namespace
{
// Far more chunks than any WAV file has before its samples; a bound for a hostile file.
constexpr int kMaxChunks = 100000;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;

bool readAt(juce::InputStream& in, juce::int64 offset, void* dest, int numBytes)
{
    return in.setPosition(offset) && in.read(dest, numBytes) == numBytes;
}

uint16_t le16(const uint8_t* p) { return (uint16_t) (p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) { return (uint32_t) p[0] | ((uint32_t) p[1] << 8) | ((uint32_t) p[2] << 16) | ((uint32_t) p[3] << 24); }
juce::int64 le64(const uint8_t* p) { return (juce::int64) ((uint64_t) le32(p) | ((uint64_t) le32(p + 4) << 32)); }
bool isTag(const uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

IR_WAV_LAYOUT::PATCH patchOf(juce::int64 offset, uint64_t value, int size)
{
    IR_WAV_LAYOUT::PATCH patch;
    patch.offset = offset;
    patch.size = size;
    for (int i = 0; i < size; ++i)
        patch.bytes[i] = (uint8_t) (value >> (8 * i));
    return patch;
}

// Reads a format chunk into the layout. False, with the layout's kind set, for a chunk that
// is too short to read or an encoding the importer does not decode.
bool readFormat(juce::InputStream& in, juce::int64 body, uint32_t size, IR_WAV_LAYOUT& layout)
{
    uint8_t f[40] = {};
    if (size < 16 || ! readAt(in, body, f, size >= 40 ? 40 : 16))
    {
        layout.kind = IR_WAV_LAYOUT::eWavNotAWavFile;
        return false;
    }

    uint16_t format = le16(f);
    layout.channels = le16(f + 2);
    layout.sampleRate = (double) le32(f + 4);
    layout.bitsPerSample = le16(f + 14);

    if (format == kFormatExtensible)
    {
        if (size < 40)
        {
            layout.kind = IR_WAV_LAYOUT::eWavNotAWavFile;
            return false;
        }
        // The sub-format's first field is the format code of the plain header.
        const uint32_t subFormat = le32(f + 24);
        format = subFormat == kFormatPcm || subFormat == kFormatFloat ? (uint16_t) subFormat : 0;
    }

    layout.floatingPoint = format == kFormatFloat;
    const int bits = layout.bitsPerSample;
    const bool decodable = format == kFormatPcm ? (bits == 8 || bits == 16 || bits == 24 || bits == 32)
                                                : format == kFormatFloat && (bits == 32 || bits == 64);
    if (! decodable)
    {
        layout.kind = IR_WAV_LAYOUT::eWavUnsupported;
        return false;
    }
    layout.bytesPerFrame = layout.channels * bits / 8;
    return true;
}
} // namespace

IR_WAV_LAYOUT IR_ReadWavLayout(juce::InputStream& in, juce::int64 fileSize)
{
    IR_WAV_LAYOUT layout;
    uint8_t head[12];
    if (fileSize < 12 || ! readAt(in, 0, head, 12) || ! isTag(head + 8, "WAVE"))
        return layout;
    if (isTag(head, "RIFX"))
    {
        // Big-endian samples: a WAV file, but not one the importer decodes.
        layout.kind = IR_WAV_LAYOUT::eWavUnsupported;
        return layout;
    }
    const bool rf64 = isTag(head, "RF64");
    if (! rf64 && ! isTag(head, "RIFF"))
        return layout;

    bool haveFormat = false;
    juce::int64 ds64Data = -1, ds64DataOffset = -1;
    if (! rf64)
        layout.riffSizeAt = 4;
    layout.sizeBytes = rf64 ? 8 : 4;
    juce::int64 pos = 12;
    for (int chunk = 0; chunk < kMaxChunks && pos + 8 <= fileSize; ++chunk)
    {
        uint8_t h[8];
        if (! readAt(in, pos, h, 8))
            break;
        const uint32_t size = le32(h + 4);
        const juce::int64 body = pos + 8;

        if (rf64 && chunk == 0 && isTag(h, "ds64") && size >= 28)
        {
            // RF64 keeps the data size in the ds64 chunk, after the 64-bit RIFF size.
            uint8_t d[8];
            if (! readAt(in, body + 8, d, 8))
                break;
            ds64Data = le64(d);
            ds64DataOffset = body + 8;
            layout.riffSizeAt = body;
        }
        else if (isTag(h, "fmt "))
        {
            if (! readFormat(in, body, size, layout))
                return layout;
            haveFormat = true;
        }
        else if (isTag(h, "data"))
        {
            if (! haveFormat || layout.bytesPerFrame <= 0)
                return layout;

            const juce::int64 declared = rf64 ? std::max<juce::int64>(ds64Data, 0) : (juce::int64) size;
            const juce::int64 available = fileSize - body;
            layout.dataStart = body;
            layout.frames = std::min(declared, available) / layout.bytesPerFrame;
            layout.dataCut = declared > available;
            layout.dataSizeAt = rf64 ? ds64DataOffset : pos + 4;
            layout.dataEnd = body + (layout.dataCut ? layout.frames * layout.bytesPerFrame : declared);

            // A recorder that was not finalised leaves the size larger than the file (often
            // 0xFFFFFFFF): the frames that are there are the recording.
            if (declared > available)
            {
                const auto whole = (uint64_t) (layout.frames * layout.bytesPerFrame);
                if (rf64 && ds64DataOffset >= 0)
                    layout.patches.push_back(patchOf(ds64DataOffset, whole, 8));
                else if (! rf64)
                    layout.patches.push_back(patchOf(pos + 4, whole, 4));
            }
            // ...and may leave a RIFF size that ends before the samples.
            if (! rf64 && 8 + (juce::int64) le32(head + 4) <= pos)
                layout.patches.push_back(patchOf(4, (uint64_t) (fileSize - 8) & 0xFFFFFFFFu, 4));

            layout.kind = IR_WAV_LAYOUT::eWavReadable;
            return layout;
        }
        pos = body + size + (size & 1);
    }
    return layout;
}

IRWavPatchedStream::IRWavPatchedStream(juce::InputStream* sourceIn, const IR_WAV_LAYOUT& layout)
    : source(sourceIn), patches(layout.patches), end(std::min(layout.dataEnd, sourceIn->getTotalLength()))
{
}

int IRWavPatchedStream::read(void* dest, int numBytes)
{
    const juce::int64 start = source->getPosition();
    const int wanted = (int) juce::jlimit<juce::int64>(0, std::max(numBytes, 0), end - start);
    const int got = wanted > 0 ? source->read(dest, wanted) : 0;
    if (got < numBytes)
        shortRead = true;
    auto* bytes = static_cast<uint8_t*>(dest);
    for (const auto& patch : patches)
        for (int i = 0; i < patch.size; ++i)
        {
            const juce::int64 at = patch.offset + i - start;
            if (at >= 0 && at < got)
                bytes[at] = patch.bytes[i];
        }
    return got;
}
