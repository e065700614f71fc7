#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

// Cuts a blob of SysEx messages laid back to back into single messages. Every message of
// the stream begins with a header pattern chosen by the model byte:
//   255        F0
//   254        F0 00 7D 51            (no device: any model of the family)
//   any other  F0 00 7D 51 model
// A message ends at an F7 that is followed by the pattern, or at the stream's last byte.
class SysexStreamParser
{
public:
    static constexpr uint8_t ANY_SYSEX = 255;

    SysexStreamParser() = default;

    // Copies the stream and counts its messages; false (nothing changed) for null bytes.
    bool SetSysexStream(const uint8_t* bytes, size_t size, uint8_t model);

    // The next message from the read position, or false when none is left.
    bool GetNextMessage(juce::MidiMessage& out);

    uint32_t GetTotalNumberOfMessages() const { return messageCount; }
    uint32_t GetStreamIndex() const { return readPosition; }
    uint32_t GetSysexStreamSize() const { return static_cast<uint32_t>(stream.getSize()); }
    void ResetStreamIndex() { readPosition = 0; }

    // Matches of the header pattern, counted without overlap from byte 0.
    uint32_t GetMessageHeaderCount() const;

    // The same cut on bytes the caller keeps, without copying them: the first message at or
    // after `from` whose header is `pattern`, as the positions of its first and last bytes.
    // False when no header is left.
    static bool FindMessage(const uint8_t* bytes, size_t size, const uint8_t* pattern, size_t patternSize,
                            size_t from, size_t& start, size_t& end);

private:
    size_t findHeader(size_t from) const;

    juce::MemoryBlock headerPattern;
    juce::MemoryBlock stream;
    uint32_t messageCount = 0;
    uint32_t readPosition = 0;
};
