#include "ToolBatchThread.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <set>

ToolBatchThread::ToolBatchThread(const juce::String& name, const juce::String& log,
                                 juce::Array<juce::File> fileList, int count, const juce::File& inRoot,
                                 const juce::File& outRoot, std::atomic<double>* progressValue)
    : TonmiraWorkerThread(name),
      files(std::move(fileList)),
      inputRoot(inRoot),
      outputRoot(outRoot),
      // A count above the list's size would read past its end.
      fileCount(juce::jlimit(0, files.size(), count)),
      progress(progressValue),
      logFileName(log),
      errorLogFolder(juce::File::getSpecialLocation(juce::File::userDesktopDirectory))
{
}

ToolBatchThread::~ToolBatchThread()
{
    stopWorker();
    errorLog.reset();
}

//==============================================================================
juce::File ToolBatchThread::getErrorLogFile() const
{
    return errorLogFolder.getChildFile(logFileName);
}

void ToolBatchThread::CreateErrorLogger()
{
    if (errorLog == nullptr)
        errorLog = std::make_unique<juce::FileLogger>(getErrorLogFile(), juce::String(), 128 * 1024);
}

void ToolBatchThread::LogErrorMessage(const juce::String& line)
{
    CreateErrorLogger();
    if (logWritten.load())
    {
        errorLog->logMessage(line);
        return;
    }
    // The logger says nothing of a write that failed: the file tells.
    const auto log = getErrorLogFile();
    const auto before = log.getSize();
    errorLog->logMessage(line);
    if (log.getSize() > before)
        logWritten.store(true);
}

//==============================================================================
juce::int64 ToolBatchThread::sizeCapFor(const juce::File& file)
{
    return file.hasFileExtension("wav") ? kMaxWavBytes : kMaxDumpBytes;
}

juce::String ToolBatchThread::reasonOf(ZEL_FILE_LOAD_RESULT load, const juce::File& file)
{
    switch (load)
    {
        case eZELFileLoadOk: return {};
        // A pipe or a device would block the reader or never end.
        case eZELFileLoadNotAFile: return "not a regular file";
        case eZELFileLoadTooLarge:
        {
            const auto cap = sizeCapFor(file);
            return "larger than " + (cap >= 1024 * 1024 ? juce::String(cap / (1024 * 1024)) + " MiB"
                                                        : juce::String(cap / 1024) + " KiB");
        }
        case eZELFileLoadNotPermitted: return "cannot be read (permission denied)";
        case eZELFileLoadMissing: return "cannot be read (the file is gone)";
        case eZELFileLoadUnreadable: break;
    }
    return "cannot be read";
}

juce::String ToolBatchThread::whyNotReadable(const juce::File& file)
{
    return reasonOf(ZELFile_CheckReadable(file, sizeCapFor(file)), file);
}

juce::String ToolBatchThread::whyFolderNotRead(int error)
{
    return error == EACCES || error == EPERM ? juce::String("permission denied")
           : error == ENOENT                 ? juce::String("the folder is gone")
                                             : juce::String(std::strerror(error)).toLowerCase();
}

juce::Array<juce::File> ToolBatchThread::findFiles(const juce::File& folder, const juce::String& patterns,
                                                   bool ignoreCase, const std::function<bool()>& keepGoing,
                                                   const ZELFolderNotRead& notRead)
{
    juce::Array<juce::File> found;
    const auto wildcards = juce::StringArray::fromTokens(patterns, ";", {});
    const bool caseless = ignoreCase || !juce::File::areFileNamesCaseSensitive();
    // The walk the browser makes: a link to a folder already walked is not followed again, and
    // pipes and devices are listed like files, for the batch to skip and name.
    ZELFile_WalkFiles(
        folder,
        [&](const juce::File& file, bool)
        {
            if (keepGoing && !keepGoing())
                return false;
            const auto name = file.getFileName();
            for (const auto& wildcard : wildcards)
                if (name.matchesWildcard(wildcard.trim(), caseless))
                {
                    found.add(file);
                    break;
                }
            return true;
        },
        notRead);
    // A folder reached by a link before its own name was walked comes twice: each file is kept once,
    // by its own name (the one without links) when the walk met it, else by the first of its names.
    found.sort();
    std::map<juce::File, int> byFile;
    juce::Array<juce::File> once;
    for (const auto& f : found)
    {
        const auto resolved = ZELFile_Resolved(f);
        const auto known = byFile.find(resolved);
        if (known == byFile.end())
        {
            byFile.emplace(resolved, once.size());
            once.add(f);
        }
        else if (f == resolved)
            once.set(known->second, f);
    }
    once.sort();
    return once;
}

void ToolBatchThread::setSearch(SEARCH search)
{
    searchSettings = std::move(search);
    searchPending = true;
    askBeforeReplacing = searchSettings.askBeforeReplacing;
    // Nothing is replaced that the user was not asked about.
    replaceExisting = !askBeforeReplacing;
}

bool ToolBatchThread::search()
{
    const auto folderNotRead = [this](const juce::File& folder, int error)
    {
        LogErrorMessage("Folder skipped, cannot be read (" + whyFolderNotRead(error) + "): " + folder.getFullPathName());
        ++numFoldersNotRead;
    };
    files = findFiles(searchSettings.folder, searchSettings.patterns, searchSettings.ignoreCase,
                      [this] { return shouldContinue(); }, folderNotRead);
    if (!shouldContinue())
        return false;
    // What an earlier batch wrote into the source tree is not a source.
    if (searchSettings.excluded != juce::File())
    {
        const auto outputs = ZELFile_Resolved(searchSettings.excluded);
        files.removeIf([&outputs](const juce::File& f) { return ZELFile_Resolved(f).isAChildOf(outputs); });
    }
    fileCount = files.size();
    return true;
}

void ToolBatchThread::findOutputs()
{
    std::set<juce::String> distinct;
    existingOutputs.clearQuick();
    for (int i = 0; i < fileCount; ++i)
        for (const auto& output : outputsOf(files.getReference(i)))
            if (distinct.insert(keyOf(output)).second && output.exists())
                existingOutputs.add(output);
    numExpected.store((int) distinct.size());
    outputsFound = true;
}

juce::File ToolBatchThread::mirroredPath(const juce::File& inRoot, const juce::File& outRoot,
                                         const juce::File& source, const juce::String& folder,
                                         const juce::String& fileName)
{
    // The real relative path, never a text search for the root's name inside the path.
    // Names found in the tree stay below the output root, "~" and all.
    const auto base = folder.isEmpty() ? outRoot : ZELFile_ChildOf(outRoot, folder);
    if (!source.isAChildOf(inRoot))
        return ZELFile_ChildOf(base, fileName);
    const auto relativeFolder = source.getParentDirectory().getRelativePathFrom(inRoot);
    return ZELFile_ChildOf(relativeFolder == "." ? base : ZELFile_ChildOf(base, relativeFolder), fileName);
}

juce::String ToolBatchThread::keyOf(const juce::File& file)
{
    const auto path = ZELFile_Resolved(file).getFullPathName();
    return juce::File::areFileNamesCaseSensitive() ? path : path.toLowerCase();
}

//==============================================================================
void ToolBatchThread::refuseFile(const juce::File& file, const juce::String& reason)
{
    LogErrorMessage("Skipped, " + reason + ": " + file.getFullPathName());
}

bool ToolBatchThread::writtenByTwin(const juce::File& target, const juce::File& source) const
{
    const auto written = outputsOfBatch.find(keyOf(target));
    if (written == outputsOfBatch.end())
        return false;
    const auto& other = written->second;
    const auto pair = [](const juce::File& a, const juce::File& b)
    { return a.hasFileExtension("syx") && b.hasFileExtension("ir"); };
    return other.getParentDirectory() == source.getParentDirectory()
           && other.getFileNameWithoutExtension() == source.getFileNameWithoutExtension()
           && (pair(other, source) || pair(source, other));
}

bool ToolBatchThread::skipOutputWrittenBefore(const juce::File& target, const juce::File& source)
{
    if (outputsOfBatch.count(keyOf(target)) == 0)
        return false;
    LogErrorMessage("Output file already written by this batch, skipped: " + target.getFullPathName()
                    + ". Source IR: " + source.getFullPathName());
    return true;
}

namespace
{
// Why a write failed, for its line in the log: the system's reason, else what went wrong.
juce::String writeFailureReason(ZEL_FILE_WRITE_RESULT result, int systemError)
{
    const auto text = systemError != 0 ? ZELFile_SystemErrorText(systemError) : ZELFile_WriteResultText(result);
    return text.trimCharactersAtEnd(".").toLowerCase();
}
} // namespace

bool ToolBatchThread::stopsTheBatch(int systemError)
{
    switch (systemError)
    {
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EROFS:
        case EIO: return true;
        default: return false;
    }
}

ToolBatchThread::WriteResult ToolBatchThread::writeOutput(const juce::File& target, const void* data, size_t size,
                                                          const juce::File& source, const juce::String& failureText)
{
    const auto key = keyOf(target);
    const auto from = ". Source IR: " + source.getFullPathName();
    const auto failed = [&](const juce::String& why)
    {
        LogErrorMessage(failureText.trimEnd().trimCharactersAtEnd(".") + " (" + why + ")" + from);
        return WriteResult::failed;
    };

    // Two inputs of one batch never write the same file (a stereo "Cab.wav" and a mono
    // "Cab_L.wav" both give "Cab_L.syx"): the first one written keeps it. An input that
    // failed claims nothing, so the next one for that name is written.
    if (skipOutputWrittenBefore(target, source))
        return WriteResult::skipped;
    // The sources are only ever read: an output that lands on one (a destination inside the
    // source tree) is not written.
    if (sourcesOfBatch.count(key) != 0)
    {
        LogErrorMessage("Output file is a source file of this batch, not written: " + target.getFullPathName() + from);
        return WriteResult::skipped;
    }
    if (!replaceExisting && target.exists())
    {
        LogErrorMessage("Output file already exists and was not replaced: " + target.getFullPathName() + from);
        return WriteResult::skipped;
    }

    // Once the batch has stopped nothing more is written; the write that stopped it was logged.
    if (destinationFailed.load())
        return WriteResult::failed;
    // The destination itself is never made anew: gone, it stops the batch.
    if (destinationLost())
        return failed(destinationFailure);
    int error = 0;
    const auto result = ZELFile_ReplaceContents(target, data, size, &error);
    if (result != eZELFileWriteOk)
    {
        if (destinationLost())
            return failed(destinationFailure);
        // A destination that takes no more files would fail every file after this one.
        if (stopsTheBatch(error))
            stopForDestination(ZELFile_SystemErrorText(error) + ".", writeFailureReason(result, error));
        return failed(writeFailureReason(result, error));
    }
    // Made by this write, the destination is never made again either.
    destinationExisted = true;
    outputsOfBatch[key] = source;
    return WriteResult::written;
}

bool ToolBatchThread::destinationLost()
{
    if (destinationFailed.load())
        return true;
    // A destination that is not there yet is made by the first write.
    if (outputRoot.isDirectory())
    {
        if (ZELFile_CanWriteInFolder(outputRoot))
            return false;
        stopForDestination("it is read-only, or you do not have permission to write in it.",
                           "the destination folder is read-only, or you do not have permission to write in it");
        return true;
    }
    if (!destinationExisted)
        return false;
    stopForDestination("it no longer exists.", "the destination folder no longer exists");
    return true;
}

void ToolBatchThread::stopForDestination(const juce::String& why, const juce::String& logReason)
{
    destinationFailure = logReason;
    destinationFailed.store(true);
    setPendingAlert("Error", "The destination folder \"" + outputRoot.getFullPathName() + "\" cannot be written: "
                                 + why + " The batch was stopped.");
}

//==============================================================================
void ToolBatchThread::run()
{
    if (searchPending)
    {
        phase.store(Phase::searching);
        if (progress != nullptr)
            progress->store(-1.0); // busy, for as long as the walk takes
        const bool searched = search();
        if (progress != nullptr)
            progress->store(0.0);
        if (!searched)
        {
            phase.store(Phase::searchCancelled);
            return;
        }
        searchPending = false;
        if (fileCount == 0 && numFoldersNotRead.load() == 0)
        {
            phase.store(Phase::foundNothing);
            return;
        }
    }
    if (!outputsFound)
    {
        findOutputs();
        if (askBeforeReplacing && !existingOutputs.isEmpty() && !replaceExisting)
        {
            phase.store(Phase::askReplace);
            return;
        }
    }

    phase.store(Phase::converting);
    bool cancelled = false;
    if (beginBatch())
    {
        numConverted.store(0);
        numNotConverted.store(0);
        destinationExisted = outputRoot.isDirectory();
        outputsOfBatch.clear();
        sourcesOfBatch.clear();
        for (int i = 0; i < fileCount; ++i)
            sourcesOfBatch.insert(keyOf(files.getReference(i)));

        for (int i = 0; i < fileCount && !destinationLost(); ++i)
        {
            if (!shouldContinue())
            {
                cancelled = true;
                break;
            }

            fileInHand.store(i);
            const auto& file = files.getReference(i);
            const auto reason = whyNotReadable(file);
            if (reason.isNotEmpty())
            {
                refuseFile(file, reason);
                countFileNotConverted();
            }
            else
            {
                processFile(i, file);
            }

            if (progress != nullptr)
                progress->store(std::min((i + 1) / static_cast<double>(fileCount), 0.9999));
            if (fileFinished)
                fileFinished(i);
        }
        endBatch();
    }

    fileInHand.store(-1);
    if (progress != nullptr)
        progress->store(0.0);
    phase.store(destinationFailed.load() ? Phase::stopped : cancelled ? Phase::cancelled : Phase::finished);
}
