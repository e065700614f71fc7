/*
 * Runs the IR2Syx batch on a worker. Each source is parsed with IRFileParser, packed into a device
 * dump for the model in version, and written to its mirrored output path. beginBatch must run
 * before any processFile call: it checks the format, reorders files so that a .syx source comes
 * before an .ir source with the same output, and records such outputs in twinned. processFile uses
 * twinned to hold back, in pendingLines, the log line of a dump it cannot convert, keyed by
 * output, and drops that line once the output is written. endBatch logs whatever lines are still
 * held; pendingLines is cleared by both beginBatch and endBatch, twinned only by beginBatch.
 */
#include "IR2SyxThread.h"

#include "IRCipher.h"
#include "IRConversions.h"
#include "IRFileParser.h"
#include "IRUtilities.h"
#include "ZELNameUtilities.h"

IR2SyxThread::IR2SyxThread(juce::Array<juce::File> fileList, const juce::File& inRoot,
                           const juce::File& outRoot, std::atomic<double>* progressValue,
                           TONMIRA_OUTPUT_FORMAT_ID outputFormat, const ZELSysexMsg::PAYLOAD_QUERY_VERSION& device,
                           const ZELSysexMsg::PAYLOAD_GET_SYSINFO& system)
    : ToolBatchThread("IR2Syx Thread", kLogFileName, fileList, fileList.size(), inRoot, outRoot, progressValue),
      format(outputFormat),
      version(device),
      sysinfo(system)
{
}

IR2SyxThread::~IR2SyxThread()
{
    // Stops the worker here, while twinned, pendingLines and the packing fields that processFile
    // reads still exist.
    stopWorker();
}

juce::File IR2SyxThread::outputFileFor(const juce::File& inRoot, const juce::File& outRoot, const juce::File& source)
{
    // The extension is replaced by .syx, so a.ir and a.syx in one folder map to the same output.
    return mirroredPath(inRoot, outRoot, source, kDumpFolder, source.getFileNameWithoutExtension() + ".syx");
}

juce::String IR2SyxThread::deviceIrName(const juce::String& inner, const juce::File& source)
{
    auto name = inner.trim();
    if (name.isEmpty())
        name = source.getFileNameWithoutExtension().trim();
    // Truncation comes after the printable conversion, so the limit counts kept characters; an
    // inner name of only spaces trims to empty and falls back to the file name.
    return ZELName_ToPrintableAscii(name).substring(0, IR_DEVICE_IR_NAME_CHARS);
}

bool IR2SyxThread::beginBatch()
{
    // Any other format makes beginBatch return false before it looks at the list.
    if (format != eOutputFormatStandard && format != eOutputFormatQuelvar)
        return false;

    // The sources of each output, in the order of the list; a dump goes before an .ir file of
    // its name, in the places the two hold in the list.
    std::map<juce::String, juce::Array<int>> byOutput;
    // Groups list positions by output key: a.ir at 2 and a.syx at 5 give one entry with places {2,
    // 5}.
    for (int i = 0; i < fileCount; ++i)
        byOutput[keyOf(outputFileFor(inputRoot, outputRoot, files.getReference(i)))].add(i);
    twinned.clear();
    pendingLines.clear();
    for (const auto& [output, places] : byOutput)
    {
        // An output with one source keeps its place and is never twinned.
        if (places.size() < 2)
            continue;
        juce::Array<juce::File> sources;
        for (const int at : places)
            sources.add(files.getReference(at));
        // The stable sort puts .syx sources first and keeps list order otherwise; in the example,
        // position 2 now holds a.syx and position 5 holds a.ir, so the dump is processed first.
        std::stable_sort(sources.begin(), sources.end(), [](const juce::File& a, const juce::File& b)
                         { return a.hasFileExtension("syx") && !b.hasFileExtension("syx"); });
        for (int k = 0; k < places.size(); ++k)
            files.set(places[k], sources[k]);
        // Outputs whose sources all share one extension are not twinned.
        if (sources.getFirst().hasFileExtension("syx") && sources.getLast().hasFileExtension("ir"))
            twinned.insert(output);
    }
    return true;
}

void IR2SyxThread::endBatch()
{
    // Dumps whose .ir file was not reached (a cancel) are listed after all.
    for (const auto& [output, line] : pendingLines)
        notConverted(line);
    pendingLines.clear();
}

void IR2SyxThread::notConverted(const juce::String& line)
{
    LogErrorMessage(line);
    countFileNotConverted();
}

bool IR2SyxThread::repackQuelvarDump(const juce::File& file, std::vector<uint8_t>& dump)
{
    juce::MemoryBlock block;
    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS, 0u);
    juce::String inner;
    if (!openFile(file, block) || !IR_UnpackSysexToUint(block, words.data(), nullptr)
        || !IR_ParseNameFromUint(words.data(), inner))
        return false;
    // The name is written around the format byte; the enciphered samples stay as they are.
    IR_SetNameInUint(words.data(), padIrName(deviceIrName(inner, file), false));
    // Sized for the largest dump and zero-filled; processFile writes only the size for the model
    // in version.
    dump.assign((size_t) IR_DUMP_MAX_BYTES, 0);
    return IR_PackUintToSysex(words.data(), eIRExportNone, 0, version, sysinfo, dump.data());
}

void IR2SyxThread::processFile(int, const juce::File& file)
{
    const auto path = file.getFullPathName();
    const auto target = outputFileFor(inputRoot, outputRoot, file);
    // Empty for an output that is not twinned; no empty key is ever stored in pendingLines, so
    // erasing it later does nothing.
    const auto twin = hasTwin(target) ? keyOf(target) : juce::String();
    // The .ir file of a dump already converted: the same IR, written once.
    if (writtenByTwin(target, file))
        return;
    if (skipOutputWrittenBefore(target, file))
    {
        countFileNotConverted();
        return;
    }

    IRFileParser parser{ juce::StringArray(path) };
    // IR_DATA holds two arrays of 16384 doubles (262144 bytes), hence the heap allocation.
    auto data = std::make_unique<IR_DATA>();
    const bool parsed = parser.parseNextFile(*data);

    std::vector<uint8_t> dump;
    // A valid WAV fails this test and the next one, so it ends in the final branch and is logged
    // as invalid.
    if (parsed && data->valid && data->fileType != eIrFileWav)
    {
        // A raw dump has no stored name, so the file name is used.
        const auto name = padIrName(deviceIrName(data->rawDump ? juce::String() : data->name, file), false);
        // Only the left channel is exported.
        if (!IRConversions::exportIr(data->left, static_cast<int>(format), eIRExportNone, 0, version, sysinfo, name,
                                     dump))
            return notConverted("Error converting IR: " + path);
    }
    else if (parsed && data->error == eIrErrorQuelvarSyx)
    {
        // Quelvar samples stay enciphered, so a Standard output cannot be made from this dump.
        if (format != eOutputFormatQuelvar)
        {
            const auto line = kQuelvarDumpText + path;
            // Its .ir file, still to come, gives the output.
            if (twin.isNotEmpty() && file.hasFileExtension("syx"))
            {
                pendingLines[twin] = line;
                return;
            }
            return notConverted(line);
        }
        if (!repackQuelvarDump(file, dump))
            return notConverted("Error converting IR: " + path);
    }
    else
    {
        return notConverted("Invalid IR file: " + path);
    }

    // The byte count comes from the model in version, not from the source.
    const auto size = (size_t) IR_GetDumpSize(version.model);
    // A failed write leaves any pending dump line in place for endBatch to log.
    if (writeOutput(target, dump.data(), size, file, "Error writing .syx file to disk.") == WriteResult::written)
    {
        countIrWritten();
        pendingLines.erase(twin);
    }
    else
        countFileNotConverted();
}
