#include "SysexStreamParser.h"

#include "ZELSysexHelper.h"

#include <cstring>
#include <limits>

bool SysexStreamParser::SetSysexStream(const uint8_t* bytes, size_t size, uint8_t model)
{
    if (bytes == nullptr || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;

    headerPattern.reset();
    headerPattern.append(&SYSEX_START, 1);
    if (model != ANY_SYSEX)
    {
        headerPattern.append(SYSEX_MANUFACTURER_ID, sizeof(SYSEX_MANUFACTURER_ID));
        if (model != 254)
            headerPattern.append(&model, 1);
    }

    stream.replaceAll(bytes, size);
    messageCount = GetMessageHeaderCount();
    readPosition = 0;
    return true;
}

bool SysexStreamParser::matchesAt(size_t position) const
{
    const size_t patternSize = headerPattern.getSize();
    if (patternSize == 0 || position > stream.getSize() || stream.getSize() - position < patternSize)
        return false;
    return std::memcmp(static_cast<const uint8_t*>(stream.getData()) + position, headerPattern.getData(),
                       patternSize)
           == 0;
}

// The first position from `from` on where the header pattern starts, or the stream's size.
// Every header begins with the SysEx start byte: the search jumps from one such byte to the
// next.
size_t SysexStreamParser::findHeader(size_t from) const
{
    const size_t size = stream.getSize();
    const auto* bytes = static_cast<const uint8_t*>(stream.getData());
    while (from < size)
    {
        const auto* start = static_cast<const uint8_t*>(std::memchr(bytes + from, SYSEX_START, size - from));
        if (start == nullptr)
            return size;
        from = static_cast<size_t>(start - bytes);
        if (matchesAt(from))
            return from;
        ++from;
    }
    return size;
}

uint32_t SysexStreamParser::GetMessageHeaderCount() const
{
    uint32_t count = 0;
    const size_t size = stream.getSize();
    const size_t patternSize = headerPattern.getSize();
    if (patternSize == 0)
        return 0;
    for (size_t position = findHeader(0); position < size; position = findHeader(position + patternSize))
        ++count;
    return count;
}

bool SysexStreamParser::GetNextMessage(juce::MidiMessage& out)
{
    const size_t size = stream.getSize();
    const auto* bytes = static_cast<const uint8_t*>(stream.getData());

    const size_t start = headerPattern.getSize() == 0 ? size : findHeader(readPosition);
    if (start >= size)
        return false;

    // The message ends at the last byte, or at an end byte that the next header follows.
    size_t end = start + headerPattern.getSize();
    if (end >= size)
        end = size - 1;
    while (end < size - 1)
    {
        const auto* endByte = static_cast<const uint8_t*>(std::memchr(bytes + end, SYSEX_END, size - 1 - end));
        if (endByte == nullptr)
        {
            end = size - 1;
            break;
        }
        end = static_cast<size_t>(endByte - bytes);
        if (matchesAt(end + 1))
            break;
        ++end;
    }

    const size_t length = end - start + 1;
    SysExHelper_SetMessage(out, bytes + start, length);
    // Past the message taken, also when bytes that begin no message lay before it: the
    // next search must not find this message again.
    readPosition = static_cast<uint32_t>(end + 1);
    return true;
}
