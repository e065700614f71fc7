#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

// What a WAV file's header says, found by a chunk walk of our own before the framework's
// reader sees the file. The importer uses it to
//  - tell a WAV encoding it cannot decode (A-law, 12-bit, big-endian RIFX, ...) from a file
//    that cannot be read at all;
//  - refuse a channel count other than 1 or 2 before the framework builds a channel layout
//    for it (which, for hundreds of channels, runs past the framework's own speaker types);
//  - read files whose recorder was not finalised: a data size of 0xFFFFFFFF, or larger than
//    the file, is cut to the whole frames the file holds, and a RIFF size that ends before
//    the data is taken as the file's length;
//  - decode 64-bit float samples, which the framework's reader refuses;
//  - say which samples the file holds: those of its first data chunk. The framework's reader
//    goes on past it and plays the last data chunk it meets, in the last format it met; it is
//    shown the file only up to the end of this one (IRWavPatchedStream), so that the importer
//    and the tools that rewrite the samples (IR Phase Invert) read the same ones.
struct IR_WAV_LAYOUT
{
    enum KIND
    {
        eWavNotAWavFile = 0, // no RIFF/RF64 WAVE header, no format or no data chunk
        eWavUnsupported,     // a WAV file in an encoding the importer does not decode
        eWavReadable,
    };

    KIND kind = eWavNotAWavFile;
    bool floatingPoint = false;
    int channels = 0;
    double sampleRate = 0.0;
    int bitsPerSample = 0;
    int bytesPerFrame = 0;          // channels x bits / 8, as the framework's reader counts it
    juce::int64 dataStart = 0;      // file offset of the first sample
    juce::int64 frames = 0;         // whole frames the file holds, at most what the header says
    // Where the data chunk ends as the framework's reader is to see it: its size as the header
    // (patched) says, at most the whole frames the file holds.
    juce::int64 dataEnd = 0;
    // The data chunk's size claims more bytes than the file holds: the recording was cut.
    bool dataCut = false;
    // Where the sizes that count sit, little-endian: the RIFF size (4 bytes at 4; RF64: 8 bytes
    // in its ds64 chunk) and the data size (4 bytes in the data chunk's header; RF64: 8 bytes
    // in ds64). An offset of -1: the file has no such field.
    juce::int64 riffSizeAt = -1, dataSizeAt = -1;
    int sizeBytes = 4;

    // Header fields as the framework's reader must see them: byte offset and the
    // little-endian bytes to read there instead of the file's own.
    struct PATCH
    {
        juce::int64 offset = 0;
        uint8_t bytes[8] = {};
        int size = 0;
    };
    std::vector<PATCH> patches;
};

// Walks the header of a WAV file of fileSize bytes from the stream's start. Reads at most the
// chunk headers and the format chunk; never the samples.
IR_WAV_LAYOUT IR_ReadWavLayout(juce::InputStream& in, juce::int64 fileSize);

// A stream over a readable WAV file as the framework's reader is to see it: the layout's patched
// header fields instead of the file's own, and the file ending where the layout's data chunk
// ends, so that no later chunk (another data chunk, another format) changes what it reads.
// Notices a read that comes up short. Takes ownership of the source.
class IRWavPatchedStream : public juce::InputStream
{
public:
    IRWavPatchedStream(juce::InputStream* source, const IR_WAV_LAYOUT& layout);

    juce::int64 getTotalLength() override { return end; }
    bool isExhausted() override { return getPosition() >= end; }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition(juce::int64 pos) override { return source->setPosition(pos); }
    int read(void* dest, int numBytes) override;

    // Set when a read returned fewer bytes than asked for (the file shrank while it was read).
    bool shortRead = false;

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<IR_WAV_LAYOUT::PATCH> patches;
    juce::int64 end = 0;
};
