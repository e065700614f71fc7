#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Safe file replacement and bounded whole-file loading, shared by every writer of the
// system (IR files, session documents, batch tools, renames).
//
// ZELFile_ReplaceContents never touches the target until the new contents are complete
// on disk: it writes a temporary file in the target's own folder, reads it back and
// compares it with the data, then renames it over the target in one step. On any failure
// the old target is left byte-identical and no temporary file remains.
//
// The target's folder is opened once for the whole replacement, and the temporary file is
// made, read back and removed in that open folder, while the new file is moved to the target's
// path. A folder moved or renamed while its file is written therefore keeps no temporary file
// and gets no new file: the write fails, and nothing lands where the caller did not ask.
//
// The replacement keeps what the user set on the old file: its permission bits (and its
// owner and group where the system lets us). A file the user cannot write, or one marked
// read-only for everyone, is refused as a direct write would be. Because the new contents
// arrive as a new file, other hard links to the old file keep the old contents.

enum ZEL_FILE_WRITE_RESULT
{
    eZELFileWriteOk = 0,
    eZELFileWriteNoFolder,          // the folder does not exist and could not be created
    eZELFileWriteTargetNotAFile,    // something other than a regular file is in the way
    eZELFileWriteTempNotCreated,    // no temporary file could be opened beside the target
    eZELFileWriteFailed,            // writing or flushing the temporary file failed
    eZELFileWriteVerifyFailed,      // the temporary file does not read back as written
    eZELFileWriteReplaceFailed,     // the temporary file could not be moved over the target
    eZELFileWriteBadArguments,      // null data with a non-zero size
    eZELFileWriteNotWritable,       // the target is read-only or the user may not change it
};

enum ZEL_FILE_LOAD_RESULT
{
    eZELFileLoadOk = 0,
    eZELFileLoadMissing,            // no such file
    eZELFileLoadNotAFile,           // a folder or another non-regular file
    eZELFileLoadTooLarge,           // larger than the caller's limit; nothing was read
    eZELFileLoadUnreadable,         // it could not be opened or read whole
    eZELFileLoadNotPermitted,       // the user may not read it
};

// Replaces (or creates) the target with exactly numBytes bytes of data. Creates the
// target's folder when missing. A symbolic link as target is followed to the end of its
// chain: the file the last link points to is replaced and every link stays. A temporary
// file of the same target left behind by a write that was killed is removed.
// systemError, when given, receives the system's error number of a write that failed where the
// system gave one (ENOSPC for a full disk, EDQUOT, EROFS, EIO, ...), else 0; callers that need
// only the result leave it out.
ZEL_FILE_WRITE_RESULT ZELFile_ReplaceContents(const juce::File& target, const void* data, size_t numBytes,
                                              int* systemError = nullptr);
ZEL_FILE_WRITE_RESULT ZELFile_ReplaceContents(const juce::File& target, const juce::MemoryBlock& data,
                                              int* systemError = nullptr);

// Replaces several files as one document: each new file is first written beside its target, read
// back and checked, as ZELFile_ReplaceContents does, and only once all of them are ready are they
// moved over their targets, one after the other in the order given. A failure before the moves
// leaves every target as it was and no temporary file behind. A move that fails stops the ones
// after it (their temporary files are removed); the targets moved before it are already new. A
// process killed between two moves leaves the earlier targets new, the later ones old, and the
// later ones' temporary files beside them, which the next write of each target removes.
// failedIndex, when given, receives the index of the file that failed (-1 when none did).
struct ZEL_FILE_REPLACEMENT
{
    juce::File target;
    juce::MemoryBlock data;
};
ZEL_FILE_WRITE_RESULT ZELFile_ReplaceContentsTogether(const std::vector<ZEL_FILE_REPLACEMENT>& files,
                                                      int* failedIndex = nullptr);

// True when the file exists and is a regular file (or a symbolic link to one): not a
// folder, a device or a pipe. Readers check this before opening anything, since opening a
// pipe waits for a writer.
bool ZELFile_IsRegularFile(const juce::File& file);

// Loads a whole regular file of at most maxBytes bytes. The block is written only on
// success (an empty file gives an empty block).
ZEL_FILE_LOAD_RESULT ZELFile_LoadWhole(const juce::File& file, juce::MemoryBlock& block, juce::int64 maxBytes);

// The same for a file that a folder listing has just named a regular file (ZELFile_WalkFiles):
// the file is opened first and its type and size are taken from the open file, so a load costs
// no call before the open. It never waits on a pipe put in the file's place since the listing.
// Paths from anywhere else go through ZELFile_LoadWhole, which opens nothing but regular files.
ZEL_FILE_LOAD_RESULT ZELFile_LoadListedFile(const juce::File& file, juce::MemoryBlock& block, juce::int64 maxBytes);

// Whether ZELFile_LoadWhole would load the file, without reading it: the file is there, is a
// regular file of at most maxBytes bytes and opens for reading (eZELFileLoadOk), or why not.
ZEL_FILE_LOAD_RESULT ZELFile_CheckReadable(const juce::File& file, juce::int64 maxBytes);

// True when the folder exists and the user may create files in it.
bool ZELFile_CanWriteInFolder(const juce::File& folder);

// A file as a folder walk meets it (ZELFile_WalkListedFiles), valid while it is visited: its
// folder's path (one string for all the folder's files), its name in the folder, whether it
// is a regular file (as ZELFile_WalkFiles says), and the walk's open folder, which lets a load
// open the file by its name alone instead of looking up every folder of its path again.
struct ZEL_LISTED_FILE
{
    const juce::String& folderPath; // ends with the separator: the file's path is folderPath + name
    const juce::String& name;
    bool regularFile;
    int folderHandle; // the open folder's descriptor, or -1 where the system gives none

    juce::File file() const { return juce::File::createFileWithoutCheckingPath(folderPath + name); }
};

// ZELFile_LoadListedFile for a file the walk is visiting: the same answers, the file opened
// in the walk's open folder.
ZEL_FILE_LOAD_RESULT ZELFile_LoadListedFile(const ZEL_LISTED_FILE& listed, juce::MemoryBlock& block,
                                            juce::int64 maxBytes);

// Walks a folder and its sub-folders and calls visit for every entry that is not a folder,
// in the order of the framework's recursive directory iterator (each folder's entries as the
// system lists them, a sub-folder's entries where the sub-folder is listed; names made only of
// dots skipped; hidden entries included). A link to a folder is followed unless it points to a
// folder the walk has already entered. visit gets the file and whether it is a regular file
// (after following links: false for a pipe, a device or a broken link) and returns false to
// end the walk. Where the system names an entry's type, nothing is asked of the file itself,
// so a walk of ordinary files and folders costs no call per file beyond the listing. A folder
// that cannot be opened or listed (the walked folder too) is handed to notRead, when given, with
// the system's error number; the walk goes on with the others.
using ZELFolderNotRead = std::function<void(const juce::File& folder, int error)>;
void ZELFile_WalkFiles(const juce::File& folder,
                       const std::function<bool(const juce::File& file, bool regularFile)>& visit,
                       const ZELFolderNotRead& notRead = {});
// The same walk, each file handed over with its name and its open folder.
void ZELFile_WalkListedFiles(const juce::File& folder, const std::function<bool(const ZEL_LISTED_FILE& listed)>& visit,
                             const ZELFolderNotRead& notRead = {});

// The file's path with every symbolic link and "." or ".." resolved, so that two names of one file
// give one path; a file that does not exist yet keeps its name in its folder so resolved. Paths
// the system cannot resolve are returned as they are.
juce::File ZELFile_Resolved(const juce::File& file);

// The file or folder at relativePath below folder. A name that comes from outside (a file found
// in a folder, a typed name, a name stored in a document) stays below the folder even when it
// begins with "~" or "/", which the framework's getChildFile would take as the home folder or
// the root.
juce::File ZELFile_ChildOf(const juce::File& folder, const juce::String& relativePath);

// The name without the nine characters that file systems refuse in a file name:
// \ / : * ? " < > |. The other characters stay in order.
juce::String ZELFile_ValidFilename(const juce::String& name);

// A short English text for a result, for logs and alerts.
juce::String ZELFile_WriteResultText(ZEL_FILE_WRITE_RESULT result);
juce::String ZELFile_LoadResultText(ZEL_FILE_LOAD_RESULT result);
// The system's own text for one of its error numbers ("No space left on device" for ENOSPC).
juce::String ZELFile_SystemErrorText(int error);

// Test seam: the stages of a replacement at which a test can make the operation fail as
// if the file system had refused, to check that nothing is lost. Null removes it. The last two
// stand for a user without rights where the tests run with every right: a file that may not be
// read (ZELFile_CheckReadable, the loads), a folder that may not be listed (the walks). A folder
// is asked about with eZELFileStageOpenTemp by ZELFile_CanWriteInFolder.
enum ZEL_FILE_WRITE_STAGE
{
    eZELFileStageOpenTemp,
    eZELFileStageWrite,
    eZELFileStageReplace,
    eZELFileStageOpenRead,
    eZELFileStageOpenFolder,
};

class ZELFileFaultInjector
{
public:
    virtual ~ZELFileFaultInjector() = default;
    // Returns true to make the stage fail for this target.
    virtual bool shouldFail(ZEL_FILE_WRITE_STAGE stage, const juce::File& target) = 0;
    // The system's error number a failure made by shouldFail carries, as the system would give it
    // (ENOSPC for a full disk); 0, the default, for none.
    virtual int failureError(ZEL_FILE_WRITE_STAGE stage, const juce::File& target)
    {
        juce::ignoreUnused(stage, target);
        return 0;
    }
    // Called once the temporary file is written and closed, before it is read back: a test
    // may change it on disk, as a failing disk would, to see the read-back catch it.
    virtual void temporaryWritten(const juce::File& temporary, const juce::File& target)
    {
        juce::ignoreUnused(temporary, target);
    }
};

void ZELFile_SetFaultInjector(ZELFileFaultInjector* injector);
