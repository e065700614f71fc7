#include "CopyFilenameToIRNameThread.h"

#include "IRUtilities.h"
#include "TonmiraIrFiles.h"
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

void CopyFilenameToIRNameThread::run()
{
    numRenamed.store(0);
    {
        const juce::ScopedLock sl(skippedLock);
        skipped.clear();
    }
    juce::String failedWrite;

    for (int i = 0; i < fileCount; ++i)
    {
        if (!shouldContinue())
            break;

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
        // were left unchanged before it.
        const juce::ScopedLock sl(skippedLock);
        juce::String unchanged;
        if (!skipped.isEmpty())
        {
            constexpr int kListed = 20;
            juce::StringArray lines;
            // Each file by its path below the folder of the batch.
            const auto folder = sourceFolder.getFullPathName() + juce::File::getSeparatorString();
            for (int i = 0; i < juce::jmin(kListed, skipped.size()); ++i)
                lines.add(skipped[i].startsWith(folder) ? skipped[i].substring(folder.length())
                                                        : skipped[i].fromLastOccurrenceOf(juce::File::getSeparatorString(), false, false));
            if (skipped.size() > kListed)
                lines.add("... and " + juce::String(skipped.size() - kListed) + " more.");
            unchanged = "These files were left unchanged:\n" + lines.joinIntoString("\n");
        }
        if (failedWrite.isNotEmpty())
            setPendingAlert("Error", unchanged.isEmpty() ? failedWrite : failedWrite + "\n\n" + unchanged);
        else if (unchanged.isNotEmpty())
            setPendingAlert("Warning", unchanged);
    }

    if (progress != nullptr)
        progress->store(0.0);
}
