#include "SysexStreamParser.h"

#include "ZELSysexHelper.h"
#include "ZELSysexMsg.h"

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
        if (model != ZELSysexMsg::MODEL_NONE)
            headerPattern.append(&model, 1);
    }

    stream.replaceAll(bytes, size);
    messageCount = GetMessageHeaderCount();
    readPosition = 0;
    return true;
}

namespace
{
bool patternAt(const uint8_t* bytes, size_t size, const uint8_t* pattern, size_t patternSize, size_t position)
{
    if (patternSize == 0 || position > size || size - position < patternSize)
        return false;
    return std::memcmp(bytes + position, pattern, patternSize) == 0;
}

// The first position from `from` on where the pattern starts, or `size`. Every header begins
// with the SysEx start byte: the search jumps from one such byte to the next.
size_t findPattern(const uint8_t* bytes, size_t size, const uint8_t* pattern, size_t patternSize, size_t from)
{
    while (from < size)
    {
        const auto* start = static_cast<const uint8_t*>(std::memchr(bytes + from, SYSEX_START, size - from));
        if (start == nullptr)
            return size;
        from = static_cast<size_t>(start - bytes);
        if (patternAt(bytes, size, pattern, patternSize, from))
            return from;
        ++from;
    }
    return size;
}
} // namespace

bool SysexStreamParser::FindMessage(const uint8_t* bytes, size_t size, const uint8_t* pattern, size_t patternSize,
                                    size_t from, size_t& start, size_t& end)
{
    start = patternSize == 0 ? size : findPattern(bytes, size, pattern, patternSize, from);
    if (start >= size)
        return false;

    // The message ends at the last byte, or at an end byte that the next header follows.
    end = start + patternSize;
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
        if (patternAt(bytes, size, pattern, patternSize, end + 1))
            break;
        ++end;
    }
    return true;
}

size_t SysexStreamParser::findHeader(size_t from) const
{
    return findPattern(static_cast<const uint8_t*>(stream.getData()), stream.getSize(),
                       static_cast<const uint8_t*>(headerPattern.getData()), headerPattern.getSize(), from);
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
    const auto* bytes = static_cast<const uint8_t*>(stream.getData());
    size_t start = 0, end = 0;
    if (!FindMessage(bytes, stream.getSize(), static_cast<const uint8_t*>(headerPattern.getData()),
                     headerPattern.getSize(), readPosition, start, end))
        return false;

    SysExHelper_SetMessage(out, bytes + start, end - start + 1);
    // Past the message taken, also when bytes that begin no message lay before it: the
    // next search must not find this message again.
    readPosition = static_cast<uint32_t>(end + 1);
    return true;
}
