/*
 * Writes and checks IR files on disk: device sysex dumps, ".ir" files encoded from samples, and
 * min-phase word data. Each writer resolves its path against the current working directory and
 * checks its input first, returning false or a failure code before any write when the input does
 * not check out. Dumps reach the disk only after isWholeDump accepts them. Renaming reads or
 * rebuilds a file with the new name, writes it back through the same checks, and warns the user
 * when it fails.
 */
#include "TonmiraIrFiles.h"

#include <Devices/Vantor/VantorCabNumbers.h>
#include <ZELAlerts.h>
#include <ZELFileUtilities.h>

#include <vector>

juce::File TonmiraIrFiles::fileFromPath(const juce::String& path)
{
    // An empty path gives the default File, which every caller treats as failure. A relative path
    // is taken from the current working directory, and an absolute one stands as it is.
    if (path.isEmpty())
        return {};
    return juce::File::getCurrentWorkingDirectory().getChildFile(path);
}

bool TonmiraIrFiles::writeIRToDisk(const juce::String& path, const uint8_t* dump, uint8_t model)
{
    if (dump == nullptr || ! HasCabIRs(model))
        return false;
    // The byte count comes from the model's dump size, so the caller's buffer must hold at least
    // IR_GetDumpSize(model) bytes.
    return writeIRToDisk(path, juce::MemoryBlock(dump, static_cast<size_t>(IR_GetDumpSize(model))), model);
}

bool TonmiraIrFiles::isWholeDump(const juce::MemoryBlock& dump, uint8_t model)
{
    // Only a whole dump of this model that checks out goes to disk.
    uint8_t dumpModel = 0;
    // Each check must pass: a model with cab IRs, the exact dump size, the model parsed from the
    // dump equal to the one given, and a clean unpack, which is called with null outputs only for
    // its result. A same-sized dump of another model fails at the model comparison.
    return HasCabIRs(model) && dump.getSize() == static_cast<size_t>(IR_GetDumpSize(model))
           && ParseModelFromSysex(dump, dumpModel) && dumpModel == model
           && IR_UnpackSysexDump(dump, nullptr, nullptr) == eIRDumpOk;
}

bool TonmiraIrFiles::writeIRToDisk(const juce::String& path, const juce::MemoryBlock& dump, uint8_t model)
{
    const auto target = fileFromPath(path);
    if (target == juce::File() || ! isWholeDump(dump, model))
        return false;
    return ZELFile_ReplaceContents(target, dump) == eZELFileWriteOk;
}

TonmiraIrFiles::PAIR_RESULT TonmiraIrFiles::writeSysexAndIrFiles(const juce::String& path, const uint8_t* dump,
                                                                 uint8_t model, const juce::String& irName,
                                                                 const double* samples)
{
    const auto syx = fileFromPath(path);
    if (syx == juce::File() || dump == nullptr || ! HasCabIRs(model))
        return ePairSysexFailed;
    const juce::MemoryBlock dumpBytes(dump, static_cast<size_t>(IR_GetDumpSize(model)));
    if (! isWholeDump(dumpBytes, model))
        return ePairSysexFailed;
    juce::MemoryBlock irBytes;
    // A missing sample buffer or a failed encode reports the IR file as failed; nothing has been
    // written by then.
    if (samples == nullptr || ! IR_EncodeIrFile(irName, samples, false, irBytes))
        return ePairIrFailed;

    // Both files are written beside their targets before either is moved over its target.
    int failed = -1;
    // The ".ir" file goes beside the sysex with the same base name. A failed value of 0 is read as
    // the sysex, the first entry; any other value, including -1 if left unset, is read as the IR
    // file.
    if (ZELFile_ReplaceContentsTogether({ { syx, dumpBytes }, { syx.withFileExtension(".ir"), irBytes } }, &failed)
        == eZELFileWriteOk)
        return ePairWritten;
    return failed == 0 ? ePairSysexFailed : ePairIrFailed;
}

bool TonmiraIrFiles::writeMinPhaseDataToDisk(const juce::String& path, const uint32_t* words, unsigned long count)
{
    const auto target = fileFromPath(path);
    if (target == juce::File() || (words == nullptr && count > 0))
        return false;

    // Each word becomes 4 little-endian bytes, so a count of 3 gives a 12-byte file; a count of 0
    // writes an empty file, and words may then be null.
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
    // The encoded file always gets the ".ir" extension, replacing whatever extension the path had.
    return ZELFile_ReplaceContents(target.withFileExtension(".ir"), file) == eZELFileWriteOk;
}

bool TonmiraIrFiles::verifyIrFile(const uint32_t* words)
{
    return IR_IrFileBannerMatches(words);
}

bool TonmiraIrFiles::verifyIrFile(const juce::MemoryBlock& file)
{
    // A file shorter than the header is rejected before any header word is read; the words are
    // read little-endian.
    if (file.getSize() < static_cast<size_t>(IR_FILE_HEADER_WORDS) * 4)
        return false;
    uint32_t header[IR_FILE_HEADER_WORDS];
    for (int w = 0; w < IR_FILE_HEADER_WORDS; ++w)
        header[w] = juce::ByteOrder::littleEndianInt(static_cast<const char*>(file.getData()) + 4 * w);
    return IR_IrFileBannerMatches(header);
}

uint32_t TonmiraIrFiles::verifySysexFile(const juce::MemoryBlock& file)
{
    uint8_t model = 0;
    if (! ParseModelFromSysex(file, model) || ! HasCabIRs(model))
        return eSysexFileNotUsable;

    if (isCabIR(file))
    {
        // Only the word that holds the format is read out of the dump.
        uint32_t formatWord = 0;
        if (ZELSysexMsg::Check_Cab_Dump_Blob_Word(file.getData(), file.getSize(), model, 7, formatWord) != eIRDumpOk)
            return eSysexFileNotUsable;
        // The format is taken from the top byte of the word read out.
        return (formatWord >> 24) == IR_FORMAT_QUELVAR ? eSysexFileQuelvar : eSysexFileUsable;
    }
    if (isRawCabIR(file))
        return IR_UnpackRawSysexDump(file, nullptr) == eIRDumpOk ? eSysexFileUsable : eSysexFileNotUsable;
    return eSysexFileNotUsable;
}

int TonmiraIrFiles::nameLimitOf(const juce::File& file)
{
    // The extension is compared as the importer compares it, ignoring case, so that every
    // file that imports can be renamed.
    const auto extension = file.getFileExtension();
    if (extension.equalsIgnoreCase(".syx"))
        return IR_DEVICE_IR_NAME_CHARS;
    if (extension.equalsIgnoreCase(".ir"))
        return IR_FILE_NAME_CHARS;
    // Any other extension gives 0, which renameIr treats as a file that cannot be renamed.
    return 0;
}

bool TonmiraIrFiles::renameIr(const double* slotSamples, const juce::String& name, const juce::File& file)
{
    bool renamed = false;
    const int limit = file != juce::File() ? nameLimitOf(file) : 0;
    // A name longer than the limit skips the rename, and the warning below is shown.
    if (limit > 0 && name.length() <= limit)
        renamed = limit == IR_DEVICE_IR_NAME_CHARS ? renameSysexIr(name, file) : renameQuelvarIr(slotSamples, name, file);
    if (! renamed)
        ZELAlerts_Get().showMessage(ZELAlerts::Icon::Warning, "Error", "The IR cannot be renamed.");
    return renamed;
}

bool TonmiraIrFiles::renameSysexIr(const juce::String& name, const juce::File& file)
{
    juce::MemoryBlock dump;
    uint8_t model = 0;
    if (! openFile(file, dump) || ! ParseModelFromSysex(dump, model))
        return false;
    if (! IR_Rename(dump, padIrName(name, false)))
        return false;
    // The renamed dump is written back over the same path only if it still passes isWholeDump.
    return writeIRToDisk(file.getFullPathName(), dump, model);
}

bool TonmiraIrFiles::renameQuelvarIr(const double* slotSamples, const juce::String& name, const juce::File& file)
{
    if (slotSamples == nullptr || file == juce::File())
        return false;
    // The file itself, whatever the case of its extension (".IR" stays ".IR").
    juce::MemoryBlock rebuilt;
    // The file is rebuilt from the slot's samples with the new padded name, not edited from its
    // own bytes.
    if (! IR_EncodeIrFile(padIrName(name, true), slotSamples, false, rebuilt))
        return false;
    return ZELFile_ReplaceContents(file, rebuilt) == eZELFileWriteOk;
}
