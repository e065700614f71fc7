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
//  - decode 64-bit float samples, which the framework's reader refuses.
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

// A stream over a WAV file that shows the layout's patched header fields instead of the
// file's own and notices a read that comes up short. Takes ownership of the source.
class IRWavPatchedStream : public juce::InputStream
{
public:
    IRWavPatchedStream(juce::InputStream* source, std::vector<IR_WAV_LAYOUT::PATCH> patches);

    juce::int64 getTotalLength() override { return source->getTotalLength(); }
    bool isExhausted() override { return source->isExhausted(); }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition(juce::int64 pos) override { return source->setPosition(pos); }
    int read(void* dest, int numBytes) override;

    // Set when a read returned fewer bytes than asked for (the file shrank while it was read).
    bool shortRead = false;

private:
    std::unique_ptr<juce::InputStream> source;
    std::vector<IR_WAV_LAYOUT::PATCH> patches;
};
