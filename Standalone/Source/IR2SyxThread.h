#pragma once

#include "IRConversions.h"
#include "ToolBatchThread.h"
#include "ZELSysexMsg.h"

#include <map>
#include <set>

// The IR2Syx batch: every IR file of this system that is not a WAV (device dumps of any model,
// raw capture dumps and the system's own .ir files) becomes a device IR dump in the chosen
// format, packed for the given device, under "SYX" in the output folder in a mirror of the
// source tree.
//
// The samples go through the export's own conversion (IRConversions::exportIr), as the mix
// does when it is saved to a file: faded out at 8192 samples, then the Standard device IR's
// 2040 samples or the Quelvar conversion. A Standard dump converted to Standard keeps its samples
// bit for bit. A Quelvar dump is enciphered and nothing deciphers it into samples: it is packed
// again as it is for Quelvar, and listed for Standard. The IR name is the one inside the source,
// else the file name, as a device IR keeps it (31 printable ASCII characters).
//
// A dump and an .ir file of the same name in one folder (as Save Mix to File and the capture
// write them) give one output: the dump is taken first, since a Standard dump converts without
// loss, and the .ir file is the same IR, so nothing more is done with it. Only when the dump
// cannot be converted (a Quelvar dump for a Standard output) does the .ir file give the output.
//
// Files that cannot be read or written are listed in "Tonmira-IR2Syx-Batch-Errors.log".
//
// Threading: as every batch worker (ToolBatchThread): made and read by its dialog on the message
// thread, run on its own thread. It needs no engine: the conversion to a dump is a stateless
// function (IRConversions), so it never waits for a mix.
class IR2SyxThread : public ToolBatchThread
{
public:
    static constexpr const char* kPatterns = "*.syx;*.ir";
    static constexpr const char* kLogFileName = "Tonmira-IR2Syx-Batch-Errors.log";

    // The dumps are packed for the model of version (and its system record), for no slot.
    IR2SyxThread(juce::Array<juce::File> files, const juce::File& inputRoot,
                 const juce::File& outputRoot, std::atomic<double>* progress, TONMIRA_OUTPUT_FORMAT_ID format,
                 const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo);
    ~IR2SyxThread() override;

    // The dump a source file gives: outputRoot/SYX/<the source's folder under inputRoot>/<name>.syx.
    static juce::File outputFileFor(const juce::File& inputRoot, const juce::File& outputRoot, const juce::File& source);

    juce::Array<juce::File> outputsOf(const juce::File& source) const override
    {
        return { outputFileFor(inputRoot, outputRoot, source) };
    }

    // The name a device IR gets: the name inside the source (trimmed), else the file name
    // without extension, as printable ASCII, at most 31 characters.
    static juce::String deviceIrName(const juce::String& inner, const juce::File& source);

protected:
    bool beginBatch() override;
    void processFile(int index, const juce::File& file) override;
    void endBatch() override;

private:
    // A Quelvar dump for a Quelvar output: its enciphered words with the new name, packed again.
    bool repackQuelvarDump(const juce::File& file, std::vector<uint8_t>& dump);
    void notConverted(const juce::String& line);
    // The dump and the .ir file of one name: the output of a source that has one.
    bool hasTwin(const juce::File& output) const { return twinned.count(keyOf(output)) != 0; }

    // The outputs with a dump and an .ir file as sources, and the line of a dump that could not
    // be converted while its .ir file is still to come (logged if that one fails too).
    std::set<juce::String> twinned;
    std::map<juce::String, juce::String> pendingLines;

    TONMIRA_OUTPUT_FORMAT_ID format;
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;

    JUCE_DECLARE_NON_COPYABLE(IR2SyxThread)
};
