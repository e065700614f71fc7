#include "CopyFilenameToIRNameThread.h"

#include "IRUtilities.h"
#include "TonmiraIrFiles.h"
#include "ToolBatchThread.h"
#include "ZELFileUtilities.h"

CopyFilenameToIRNameThread::CopyFilenameToIRNameThread(juce::Array<juce::File> fileList, const juce::File& folder,
                                                       std::atomic<double>* progressValue)
    : TonmiraWorkerThread("CopyFilenameToIRName Thread"),
      files(std::move(fileList)),
      sourceFolder(folder),
      fileCount(files.size()),
      progress(progressValue)
{
}

CopyFilenameToIRNameThread::~CopyFilenameToIRNameThread()
{
    stopWorker();
}

bool CopyFilenameToIRNameThread::writeIRToDisk(const juce::File& file, const juce::MemoryBlock& data)
{
    return ZELFile_ReplaceContents(file, data) == eZELFileWriteOk;
}

bool CopyFilenameToIRNameThread::renameImage(const juce::File& file, juce::MemoryBlock& data, juce::String& whyNot)
{
    const auto extension = file.getFileExtension();
    const auto stem = file.getFileNameWithoutExtension();

    // The extension as written: the folder search also finds "Cab.SYX", which is left alone.
    if (extension == ".ir")
    {
        // Only the system's own .ir files: the whole header must be there and carry the banner.
        if (!TonmiraIrFiles::verifyIrFile(data))
        {
            whyNot = "not an IR file of this program";
            return false;
        }

        // The first 64 bytes: the name space-padded to 64 characters, first character first.
        IR_NameToBytes(padIrName(stem, true), static_cast<uint8_t*>(data.getData()), IR_FILE_NAME_CHARS, ' ');
        return true;
    }

    if (extension == ".syx")
    {
        if (!IR_Rename(data, padIrName(stem, false)))
        {
            whyNot = "not a device IR dump";
            return false;
        }
        return true;
    }

    if (extension.equalsIgnoreCase(".syx") || extension.equalsIgnoreCase(".ir"))
    {
        whyNot = "the extension is not in lower case";
        return false;
    }

    whyNot = "not an IR file";
    return false;
}

juce::StringArray CopyFilenameToIRNameThread::getSkippedFiles() const
{
    const juce::ScopedLock sl(skippedLock);
    return skipped;
}

juce::StringArray CopyFilenameToIRNameThread::getFoldersNotRead() const
{
    const juce::ScopedLock sl(skippedLock);
    return foldersNotRead;
}

void CopyFilenameToIRNameThread::setSearch(const juce::String& patterns)
{
    searchPatterns = patterns;
    searchPending = true;
}

void CopyFilenameToIRNameThread::run()
{
    numRenamed.store(0);
    {
        const juce::ScopedLock sl(skippedLock);
        skipped.clear();
        foldersNotRead.clear();
    }

    if (searchPending)
    {
        phase.store(Phase::searching);
        if (progress != nullptr)
            progress->store(-1.0); // busy, for as long as the walk takes
        auto found = ToolBatchThread::findFiles(
            sourceFolder, searchPatterns, true, [this] { return shouldContinue(); },
            [this](const juce::File& folder, int error)
            {
                const juce::ScopedLock sl(skippedLock);
                foldersNotRead.add(folder.getFullPathName() + ": " + ToolBatchThread::whyFolderNotRead(error));
            });
        if (progress != nullptr)
            progress->store(0.0);
        if (!shouldContinue())
        {
            phase.store(Phase::searchCancelled);
            return;
        }
        searchPending = false;
        {
            // By path, as the files are.
            const juce::ScopedLock sl(skippedLock);
            foldersNotRead.sort(false);
        }
        files = std::move(found);
        fileCount = files.size();
        // A tree whose folders could not be read is not one without IR files: that is told
        // with the outcome.
        if (fileCount == 0 && getFoldersNotRead().isEmpty())
        {
            phase.store(Phase::foundNothing);
            return;
        }
    }

    phase.store(Phase::renaming);
    bool cancelled = false;
    juce::String failedWrite;

    for (int i = 0; i < fileCount; ++i)
    {
        if (!shouldContinue())
        {
            cancelled = true;
            break;
        }

        const auto& file = files.getReference(i);
        juce::MemoryBlock data;
        juce::String whyNot;

        if (!openFile(file, data))
            whyNot = "cannot be read";
        else if (renameImage(file, data, whyNot))
        {
            if (!writeIRToDisk(file, data))
            {
                failedWrite = "An error was encountered while renaming " + file.getFileName() + ".";
                break;
            }
            ++numRenamed;
        }

        if (whyNot.isNotEmpty())
        {
            const juce::ScopedLock sl(skippedLock);
            skipped.add(file.getFullPathName() + ": " + whyNot);
        }

        if (progress != nullptr)
            progress->store(std::min((i + 1) / static_cast<double>(fileCount), 0.9999));

        if (fileFinished)
            fileFinished(i);
    }

    {
        // One message: the failed write, which ended the batch, first; then the files that
        // were left unchanged before it, and the folders that could not be read.
        const juce::ScopedLock sl(skippedLock);
        const auto folder = sourceFolder.getFullPathName() + juce::File::getSeparatorString();
        // Each by its path below the folder of the batch; a file elsewhere by its name, a folder
        // elsewhere (the batch's own) by its full path.
        const auto listed = [&folder](const juce::StringArray& entries, bool folders)
        {
            constexpr int kListed = 20;
            juce::StringArray lines;
            for (int i = 0; i < juce::jmin(kListed, entries.size()); ++i)
                lines.add(entries[i].startsWith(folder) ? entries[i].substring(folder.length())
                          : folders                     ? entries[i]
                                : entries[i].fromLastOccurrenceOf(juce::File::getSeparatorString(), false, false));
            if (entries.size() > kListed)
                lines.add("... and " + juce::String(entries.size() - kListed) + " more.");
            return lines.joinIntoString("\n");
        };
        juce::StringArray parts;
        if (failedWrite.isNotEmpty())
            parts.add(failedWrite);
        if (!skipped.isEmpty())
            parts.add("These files were left unchanged:\n" + listed(skipped, false));
        if (!foldersNotRead.isEmpty())
            parts.add("These folders could not be read:\n" + listed(foldersNotRead, true));
        if (!parts.isEmpty())
            setPendingAlert(failedWrite.isNotEmpty() ? "Error" : "Warning", parts.joinIntoString("\n\n"));
    }

    if (progress != nullptr)
        progress->store(0.0);
    phase.store(failedWrite.isNotEmpty() ? Phase::stopped : cancelled ? Phase::cancelled : Phase::finished);
}
