#pragma once

#include <IRUtilities.h>

#include <juce_core/juce_core.h>

// The IR file writers and checks of the processing engine: .syx device IR dumps and the
// system's own enciphered .ir files, renaming the IR inside them, and the checks that tell
// the browser whether a file is usable. Stateless: the engine forwards to these, handing
// over what it holds itself (a slot's samples for renaming an .ir file).
//
// Every writer replaces its target in one step (ZELFile_ReplaceContents): a failed write
// leaves the old file as it was and no partial file behind.
class TonmiraIrFiles
{
public:
    // verifySysexFile results.
    enum SYSEX_FILE_KIND
    {
        eSysexFileUsable = 0,
        eSysexFileNotUsable = 1,
        eSysexFileQuelvar = 2,
    };

    // Writes a .syx file: the cab IR dump of a model (10904 bytes for model 3, 10905 for
    // models 6, 7 and 8) from dump. Refused, with nothing written, for any other model and
    // for a dump that is not a whole, checked dump of that model.
    static bool writeIRToDisk(const juce::String& path, const uint8_t* dump, uint8_t model);
    static bool writeIRToDisk(const juce::String& path, const juce::MemoryBlock& dump, uint8_t model);

    // True for a whole dump of the model (3, 6, 7 or 8) that checks out: what a .syx file holds.
    static bool isWholeDump(const juce::MemoryBlock& dump, uint8_t model);

    // Writes a .syx file of a dump (as writeIRToDisk) and the .ir file of the samples beside it
    // (the same path with the extension ".ir") as one pair: both are written and checked beside
    // their targets first, then moved over them, the .syx first (ZELFile_ReplaceContentsTogether).
    // A failure before the moves leaves both old files as they were; the result names the file
    // that failed.
    enum PAIR_RESULT
    {
        ePairWritten = 0,
        ePairSysexFailed,
        ePairIrFailed,
    };
    static PAIR_RESULT writeSysexAndIrFiles(const juce::String& path, const uint8_t* dump, uint8_t model,
                                            const juce::String& irName, const double* samples);

    // Writes count words, little-endian, as the file at path.
    static bool writeMinPhaseDataToDisk(const juce::String& path, const uint32_t* words, unsigned long count);

    // Writes an .ir file for 8192 samples beside path, with the extension ".ir".
    static bool createEncryptedIRFile(const juce::String& path, const juce::String& name, const double* samples,
                                      bool flag);

    // What a .syx file holds: eSysexFileUsable, eSysexFileNotUsable or eSysexFileQuelvar.
    static uint32_t verifySysexFile(const juce::MemoryBlock& file);

    // True when words 17 to 27 hold the .ir banner (the caller gives at least 28 words).
    static bool verifyIrFile(const uint32_t* words);

    // The same check on a whole file's bytes, refusing a block shorter than the header.
    static bool verifyIrFile(const juce::MemoryBlock& file);

    // How many characters the IR name inside a file holds, by its extension in any case: 31 in
    // a ".syx" dump, 64 in an ".ir" file; 0 for any other file, whose name cannot be rewritten.
    // The slot's name editor and its rename both go by it.
    static int nameLimitOf(const juce::File& file);

    // Rewrites the IR name inside a slot's file by its extension (nameLimitOf); a name longer
    // than the file holds is refused, not cut. On failure shows the alert "The IR cannot be
    // renamed.". slotSamples are the slot's samples as loaded, needed for an .ir file only.
    static bool renameIr(const double* slotSamples, const juce::String& name, const juce::File& file);

    // Rewrites the IR name inside a .syx file, keeping its format, cab number and samples.
    static bool renameSysexIr(const juce::String& name, const juce::File& file);

    // Rebuilds an .ir file from a slot's loaded samples (8192 or more) with a new name.
    static bool renameQuelvarIr(const double* slotSamples, const juce::String& name, const juce::File& file);

    // Turns a path into a file, relative paths taken from the working folder.
    static juce::File fileFromPath(const juce::String& path);
};
