#include "TonmiraIrFiles.h"

#include <ZELFileUtilities.h>

juce::File TonmiraIrFiles::fileFromPath(const juce::String& path)
{
    if (path.isEmpty())
        return {};
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

bool TonmiraIrFiles::writeMinPhaseDataToDisk(const juce::String& path, const uint32_t* words, unsigned long count)
{
    const auto target = fileFromPath(path);
    if (target == juce::File() || (words == nullptr && count > 0))
        return false;

    juce::MemoryBlock bytes(static_cast<size_t>(count) * 4, false);
    auto* out = static_cast<char*>(bytes.getData());
    for (unsigned long w = 0; w < count; ++w)
        IR_WriteLittleEndianWord(words[w], out + 4 * w);
    return ZELFile_ReplaceContents(target, bytes) == eZELFileWriteOk;
}

bool TonmiraIrFiles::createEncryptedIRFile(const juce::String& path, const juce::String& name, const double* samples,
                                           bool flag)
{
    const auto target = fileFromPath(path);
    if (target == juce::File() || samples == nullptr)
        return false;

    juce::MemoryBlock file;
    if (! IR_EncodeIrFile(name, samples, flag, file))
        return false;
    return ZELFile_ReplaceContents(target.withFileExtension(".ir"), file) == eZELFileWriteOk;
}

bool TonmiraIrFiles::verifyIrFile(const uint32_t* words)
{
    return IR_IrFileBannerMatches(words);
}

bool TonmiraIrFiles::verifyIrFile(const juce::MemoryBlock& file)
{
    if (file.getSize() < static_cast<size_t>(IR_FILE_HEADER_WORDS) * 4)
        return false;
    uint32_t header[IR_FILE_HEADER_WORDS];
    for (int w = 0; w < IR_FILE_HEADER_WORDS; ++w)
        header[w] = juce::ByteOrder::littleEndianInt(static_cast<const char*>(file.getData()) + 4 * w);
    return IR_IrFileBannerMatches(header);
}

bool TonmiraIrFiles::renameQuelvarIr(const double* slotSamples, const juce::String& name, const juce::File& file)
{
    if (slotSamples == nullptr)
        return false;
    return createEncryptedIRFile(file.getFullPathName(), padIrName(name, true), slotSamples, false);
}
