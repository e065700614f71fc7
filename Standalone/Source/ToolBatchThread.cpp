#include "ToolBatchThread.h"

#include "ZELFileUtilities.h"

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
    errorLog->logMessage(line);
}

//==============================================================================
juce::int64 ToolBatchThread::sizeCapFor(const juce::File& file)
{
    return file.hasFileExtension("wav") ? kMaxWavBytes : kMaxDumpBytes;
}

juce::String ToolBatchThread::whyNotReadable(const juce::File& file)
{
    // A pipe or a device would block the reader or never end.
    if (!ZELFile_IsRegularFile(file))
        return "not a regular file";
    const auto cap = sizeCapFor(file);
    if (file.getSize() > cap)
        return "larger than " + (cap >= 1024 * 1024 ? juce::String(cap / (1024 * 1024)) + " MiB"
                                                    : juce::String(cap / 1024) + " KiB");
    return {};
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

bool ToolBatchThread::skipOutputWrittenBefore(const juce::File& target, const juce::File& source)
{
    if (outputsOfBatch.count(keyOf(target)) == 0)
        return false;
    LogErrorMessage("Output file already written by this batch, skipped: " + target.getFullPathName()
                    + ". Source IR: " + source.getFullPathName());
    return true;
}

ToolBatchThread::WriteResult ToolBatchThread::writeOutput(const juce::File& target, const void* data, size_t size,
                                                          const juce::File& source, const juce::String& failureText)
{
    const auto key = keyOf(target);
    const auto from = ". Source IR: " + source.getFullPathName();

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

    const auto result = ZELFile_ReplaceContents(target, data, size);
    if (result != eZELFileWriteOk)
    {
        LogErrorMessage(failureText + " Source IR: " + source.getFullPathName());
        return WriteResult::failed;
    }
    outputsOfBatch.insert(key);
    return WriteResult::written;
}

//==============================================================================
void ToolBatchThread::run()
{
    if (beginBatch())
    {
        numConverted.store(0);
        numNotConverted.store(0);
        outputsOfBatch.clear();
        sourcesOfBatch.clear();
        for (int i = 0; i < fileCount; ++i)
            sourcesOfBatch.insert(keyOf(files.getReference(i)));

        for (int i = 0; i < fileCount; ++i)
        {
            if (!shouldContinue())
                break;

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
    }

    fileInHand.store(-1);
    if (progress != nullptr)
        progress->store(0.0);
}
