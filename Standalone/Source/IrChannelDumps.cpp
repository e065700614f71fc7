#include "IrChannelDumps.h"

#include "IRFileParser.h"
#include "IRUtilities.h"
#include "IRWavLayout.h"
#include "ZELFileUtilities.h"
#include "ZELSysexMsg.h"

#include <cmath>

namespace
{
constexpr int kImportSamples = 8192;
} // namespace

IrChannelDumps::IrChannelDumps(ToolBatchOutputs& b, TONMIRA_OUTPUT_FORMAT_ID outputFormat, juce::String invalidText,
                               Prepare prepareChannel, juce::String quelvarText)
    : batch(b),
      format(outputFormat),
      invalidFileText(std::move(invalidText)),
      quelvarDumpText(quelvarText.isNotEmpty() ? std::move(quelvarText) : invalidFileText),
      prepare(std::move(prepareChannel)),
      preparation(kBufferSamples, 0.0)
{
}

juce::Array<juce::File> IrChannelDumps::outputFilesFor(const juce::File& inRoot, const juce::File& outRoot,
                                                       const juce::File& source)
{
    bool stereo = false;
    // Only a file the batch reads is opened: a pipe would wait for a writer for ever.
    if (source.hasFileExtension("wav") && ToolBatchThread::whyNotReadable(source).isEmpty())
        if (auto stream = source.createInputStream(); stream != nullptr && stream->openedOk())
            stereo = IR_ReadWavLayout(*stream, stream->getTotalLength()).channels == 2;
    juce::Array<juce::File> outputs;
    const auto stem = source.getFileNameWithoutExtension();
    for (const juce::String& suffix : stereo ? juce::StringArray{ "_L", "_R" } : juce::StringArray{ "" })
        outputs.add(ToolBatchThread::mirroredPath(inRoot, outRoot, source, ToolBatchThread::kDumpFolder,
                                                  stem + suffix + ".syx"));
    return outputs;
}

juce::String IrChannelDumps::makeIrName(const juce::String& stem, const juce::String& suffix)
{
    const int s = suffix.length();
    if (s == 0)
        return stem;

    // A device IR keeps 31 name characters: a long name ends with the suffix there.
    if (stem.length() >= 32 - s)
        return stem.substring(0, 31 - s) + suffix + stem.substring(31);

    return stem + suffix;
}

int IrChannelDumps::importedLengthAt48k(uint32_t fileFrames, double sourceRate)
{
    // The importer fills up to 8192 samples at 48 kHz, reading as many source frames as
    // they need (more than 8192 from a faster file), so the file's whole length counts.
    if (sourceRate <= 0.0)
        return static_cast<int>(std::min<uint32_t>(fileFrames, kImportSamples));

    const double at48k = std::ceil(fileFrames * 48000.0 / sourceRate);
    return static_cast<int>(std::min<double>(at48k, kImportSamples));
}

double IrChannelDumps::readSourceRate(const juce::File& file)
{
    // The header as the importer read it; the file is known to be a regular file by now.
    auto stream = file.createInputStream();
    if (stream == nullptr || ! stream->openedOk())
        return 0.0;
    const auto layout = IR_ReadWavLayout(*stream, stream->getTotalLength());
    return layout.kind == IR_WAV_LAYOUT::eWavReadable ? layout.sampleRate : 0.0;
}

IrChannelDumps::ChannelResult IrChannelDumps::convertChannel(const juce::File& source, IR_DATA& data, int channel,
                                                             const juce::String& suffix, int fadeLength)
{
    const auto sourcePath = source.getFullPathName();
    const auto stem = source.getFileNameWithoutExtension();
    const juce::File target = batch.outputPath(source, ToolBatchThread::kDumpFolder, stem + suffix + ".syx");

    // The work for an output this batch has written already would be thrown away.
    if (batch.writtenByTwin(target, source))
        return ChannelResult::writtenByTwin;
    if (batch.skipOutputWrittenBefore(target, source))
        return ChannelResult::skipped;

    std::copy(channel == 0 ? data.left : data.right, (channel == 0 ? data.left : data.right) + kBufferSamples,
              preparation.begin());
    if (!prepare(preparation.data(), data, fadeLength))
        return ChannelResult::failed;
    if (channelPrepared)
        channelPrepared(source, channel, preparation.data());

    if (format != eOutputFormatQuelvar && format != eOutputFormatStandard)
    {
        batch.alert("Error", "Invalid Output Format detected.");
        return ChannelResult::failed;
    }

    // The export's conversion and packing: Standard or Quelvar, for the target model, no slot.
    ZELSysexMsg::PAYLOAD_QUERY_VERSION version {};
    version.model = kTargetModel;
    const auto name = padIrName(makeIrName(stem, suffix), false);
    std::vector<uint8_t> packed;
    if (!IRConversions::exportIr(preparation.data(), static_cast<int>(format), eIRExportNone, 0, version, {}, name,
                                 packed))
    {
        batch.LogErrorMessage("Error converting IR: " + sourcePath);
        return ChannelResult::failed;
    }

    const auto size = (size_t) IR_GetDumpSize(kTargetModel);
    switch (batch.writeOutput(target, packed.data(), size, source, "Error writing .syx file to disk."))
    {
        case ToolBatchOutputs::WriteResult::written: return ChannelResult::written;
        case ToolBatchOutputs::WriteResult::skipped: return ChannelResult::skipped;
        case ToolBatchOutputs::WriteResult::failed: break;
    }
    return ChannelResult::failed;
}

void IrChannelDumps::convertFile(const juce::File& source, IR_DATA& data)
{
    if (!data.valid)
    {
        // A Quelvar dump's samples are enciphered: the reason is the one of the chosen format.
        const auto reason = data.error != eIrErrorQuelvarSyx      ? invalidFileText
                            : format == eOutputFormatStandard ? juce::String(ToolBatchThread::kQuelvarDumpText)
                                                              : quelvarDumpText;
        batch.LogErrorMessage(reason + source.getFullPathName());
        batch.countFileNotConverted();
        return;
    }

    const int fadeLength = data.fileType == eIrFileWav
                               ? importedLengthAt48k(data.fileLength, readSourceRate(source))
                               : static_cast<int>(std::min<uint32_t>(data.sampleCount, kImportSamples));
    const int channels = data.stereo ? 2 : 1;
    bool allWritten = true;

    // A destination that stopped the batch takes no further channel.
    for (int c = 0; c < channels && !batch.destinationStopped(); ++c)
    {
        const juce::String suffix = data.stereo ? (c == 0 ? "_L" : "_R") : "";

        const auto result = convertChannel(source, data, c, suffix, fadeLength);
        if (result == ChannelResult::written)
        {
            batch.countIrWritten();
        }
        else if (result != ChannelResult::writtenByTwin)
        {
            batch.LogErrorMessage("Error converting IR: " + source.getFullPathName());
            allWritten = false;
        }
    }
    if (!allWritten)
        batch.countFileNotConverted();
}

void IrChannelDumps::convertFile(const juce::File& source)
{
    // The other file of a pair gave this output: the same IR, written once. A Quelvar dump whose
    // .ir file was converted is not read, so it is not listed either.
    const auto stem = source.getFileNameWithoutExtension();
    if (batch.writtenByTwin(batch.outputPath(source, ToolBatchThread::kDumpFolder, stem + ".syx"), source))
        return;

    std::fill(preparation.begin(), preparation.end(), 0.0);
    IRFileParser parser{ juce::StringArray(source.getFullPathName()) };
    auto data = std::make_unique<IR_DATA>();
    if (!parser.parseNextFile(*data))
        data->valid = false;
    convertFile(source, *data);
}
