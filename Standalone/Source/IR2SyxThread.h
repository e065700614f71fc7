#pragma once

#include "TonmiraProcessing.h"
#include "ToolBatchThread.h"
#include "ZELSysexMsg.h"

// The IR2Syx batch: every IR file of this system that is not a WAV (device dumps of any model,
// raw capture dumps and the system's own .ir files) becomes a device IR dump in the chosen
// format, packed for the given device, under "SYX" in the output folder in a mirror of the
// source tree.
//
// The samples go through the export's own conversion (TonmiraProcessing::exportIr), as the mix
// does when it is saved to a file: faded out at 8192 samples, then the Standard device IR's
// 2040 samples or the Quelvar conversion. A Standard dump converted to Standard keeps its samples
// bit for bit. A Quelvar dump is enciphered and nothing deciphers it into samples: it is packed
// again as it is for Quelvar, and listed for Standard. The IR name is the one inside the source,
// else the file name, as a device IR keeps it (31 printable ASCII characters).
//
// Files that cannot be read or written are listed in "Tonmira-IR2Syx-Batch-Errors.log".
class IR2SyxThread : public ToolBatchThread
{
public:
    static constexpr const char* kPatterns = "*.syx;*.ir";
    static constexpr const char* kLogFileName = "Tonmira-IR2Syx-Batch-Errors.log";

    // The dumps are packed for the model of version (and its system record), for no slot.
    // Without a central component (or its engine) a run converts nothing.
    IR2SyxThread(TonmiraServices* services, juce::Array<juce::File> files, const juce::File& inputRoot,
                 const juce::File& outputRoot, std::atomic<double>* progress, TONMIRA_OUTPUT_FORMAT_ID format,
                 const ZELSysexMsg::PAYLOAD_QUERY_VERSION& version, const ZELSysexMsg::PAYLOAD_GET_SYSINFO& sysinfo);
    ~IR2SyxThread() override;

    // The dump a source file gives: outputRoot/SYX/<the source's folder under inputRoot>/<name>.syx.
    static juce::File outputFileFor(const juce::File& inputRoot, const juce::File& outputRoot, const juce::File& source);

    // The name a device IR gets: the name inside the source (trimmed), else the file name
    // without extension, as printable ASCII, at most 31 characters.
    static juce::String deviceIrName(const juce::String& inner, const juce::File& source);

protected:
    bool beginBatch() override;
    void processFile(int index, const juce::File& file) override;

private:
    // A Quelvar dump for a Quelvar output: its enciphered words with the new name, packed again.
    bool repackQuelvarDump(const juce::File& file, std::vector<uint8_t>& dump);
    void notConverted(const juce::String& line);

    TonmiraProcessing* processing = nullptr;
    TONMIRA_OUTPUT_FORMAT_ID format;
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version;
    ZELSysexMsg::PAYLOAD_GET_SYSINFO sysinfo;

    JUCE_DECLARE_NON_COPYABLE(IR2SyxThread)
};
