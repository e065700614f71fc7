#include "TonmiraProcessing.h"

#include "TonmiraIrFiles.h"

#include <vector>

// The engine's IR word conversions and file writers: thin forwarders, except that the
// renames of an .ir file take the slot's samples from the session.

bool TonmiraProcessing::irToUint(double* samples, juce::String name, uint32_t* words)
{
    return IR_ConvertFloatingPtToUint(samples, name, words);
}

bool TonmiraProcessing::minPhaseToUint(double* samples, uint32_t* words)
{
    return IR_ConvertFloatingPtMinPhaseDataToUint(samples, words);
}

bool TonmiraProcessing::writeIRToDisk(juce::String path, uint8_t* dump, uint8_t model)
{
    return TonmiraIrFiles::writeIRToDisk(path, dump, model);
}

bool TonmiraProcessing::writeMinPhaseDataToDisk(juce::String path, uint32_t* words, unsigned long count)
{
    return TonmiraIrFiles::writeMinPhaseDataToDisk(path, words, count);
}

bool TonmiraProcessing::createEncryptedIRFile(juce::String path, juce::String name, double* samples, bool flag)
{
    return TonmiraIrFiles::createEncryptedIRFile(path, name, samples, flag);
}

bool TonmiraProcessing::renameSysexIr(juce::String name, juce::File file)
{
    return TonmiraIrFiles::renameSysexIr(name, file);
}

namespace
{
// The samples a slot holds as loaded, only when the slot holds exactly this file: an .ir
// file is rebuilt from them, so any other file would get another IR's samples (or silence).
bool slotSamplesOfFile(TonmiraSession* session, int slot, const juce::File& file, std::vector<double>& samples)
{
    if (session == nullptr || file == juce::File())
        return false;
    juce::String slotPath;
    session->getPath(slot, slotPath);
    if (! juce::File::isAbsolutePath(slotPath) || juce::File(slotPath) != file)
        return false;
    samples.assign(static_cast<size_t>(SESSION_IR::kBufferSize), 0.0);
    return session->copyIrBuff(slot, eIrBuffLoaded, samples.data(), SESSION_IR::kBufferSize);
}
} // namespace

bool TonmiraProcessing::renameQuelvarIr(int slot, juce::String name, juce::File file)
{
    std::vector<double> samples;
    return slotSamplesOfFile(session_GetSession(), slot, file, samples)
           && TonmiraIrFiles::renameQuelvarIr(samples.data(), name, file);
}

bool TonmiraProcessing::renameIr(int slot, juce::String name, juce::File& file)
{
    std::vector<double> samples;
    const bool haveSamples = slotSamplesOfFile(session_GetSession(), slot, file, samples);
    return TonmiraIrFiles::renameIr(haveSamples ? samples.data() : nullptr, name, file);
}

uint32_t TonmiraProcessing::verifySysexFile(juce::MemoryBlock& file)
{
    return TonmiraIrFiles::verifySysexFile(file);
}

bool TonmiraProcessing::verifyIrFile(uint32_t* words)
{
    return TonmiraIrFiles::verifyIrFile(words);
}
