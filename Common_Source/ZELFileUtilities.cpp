#include "ZELFileUtilities.h"

#include <climits>
#include <cstdlib>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <cerrno>
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace
{
std::atomic<ZELFileFaultInjector*> g_fileFaultInjector { nullptr };

bool injectedFailure(ZEL_FILE_WRITE_STAGE stage, const juce::File& target)
{
    auto* injector = g_fileFaultInjector.load(std::memory_order_acquire);
    return injector != nullptr && injector->shouldFail(stage, target);
}

// The same for a stage of a replacement, with the system's error number the failure carries.
bool injectedFailure(ZEL_FILE_WRITE_STAGE stage, const juce::File& target, int& error)
{
    auto* injector = g_fileFaultInjector.load(std::memory_order_acquire);
    if (injector == nullptr || ! injector->shouldFail(stage, target))
        return false;
    error = injector->failureError(stage, target);
    return true;
}

// Temporary files sit beside their target and are named "." + the target's name (shortened
// when needed, so that a target whose name is near the file system's limit of 255 bytes
// still gets one) + "." + 16 hexadecimal digits + ".tmp". The leading dot keeps folder
// scans that skip hidden files from offering a half-written file.
constexpr size_t kMaxTempStemBytes = 200;
constexpr int kTempTagDigits = 16;

juce::String tempPrefix(const juce::File& target)
{
    auto stem = target.getFileName();
    while (stem.getNumBytesAsUTF8() > kMaxTempStemBytes)
        stem = stem.dropLastCharacters(1);
    return "." + stem + ".";
}

juce::String tempName(const juce::File& target, juce::Random& random)
{
    return tempPrefix(target) + juce::String::toHexString(random.nextInt64()).paddedLeft('0', kTempTagDigits) + ".tmp";
}

// Removes what a write of this target that was killed left behind. No two writers of the
// system ever replace the same file at once, so every temporary file of the target is stale.
void removeStaleTemps(const juce::File& target)
{
    const auto prefix = tempPrefix(target);
    for (const auto& entry : juce::RangedDirectoryIterator(target.getParentDirectory(), false, "*.tmp",
                                                           juce::File::findFiles))
    {
        const auto name = entry.getFile().getFileName();
        if (! name.startsWith(prefix) || ! name.endsWith(".tmp"))
            continue;
        const auto tag = name.substring(prefix.length(), name.length() - 4);
        if (tag.length() >= 1 && tag.length() <= kTempTagDigits && tag.containsOnly("0123456789abcdef")
            && ! entry.getFile().isSymbolicLink())
            entry.getFile().deleteFile();
    }
}

// The file at the end of a chain of symbolic links; empty for a chain that loops or is
// absurdly long.
juce::File followLinks(const juce::File& file)
{
    auto resolved = file;
    for (int hop = 0; hop < 40; ++hop)
    {
        if (! resolved.isSymbolicLink())
            return resolved;
        resolved = resolved.getLinkedTarget();
    }
    return {};
}

#if ! JUCE_WINDOWS
// True when the user may not change an existing file: the system says so, or the file is
// marked read-only for everyone (which even an administrator's write should respect).
bool isReadOnly(const juce::File& file, const struct stat& info)
{
    return ::access(file.getFullPathName().toRawUTF8(), W_OK) != 0 || (info.st_mode & 0222) == 0;
}

// Makes the folder and those missing above it; false, with the system's error number, when one
// of them cannot be made.
bool makeFolder(const juce::File& folder, int& error)
{
    if (folder.isDirectory())
        return true;
    const auto parent = folder.getParentDirectory();
    if (parent != folder && ! makeFolder(parent, error))
        return false;
    if (::mkdir(folder.getFullPathName().toRawUTF8(), 0777) == 0)
        return true;
    const int why = errno;
    if (why == EEXIST && folder.isDirectory()) // made meanwhile by someone else
        return true;
    error = why;
    return false;
}
#endif

// The folder of a replacement's target, opened once for the whole replacement: the temporary
// file is made, read back, given its permissions and removed in it by name, so that all of this
// happens in the one folder, and a temporary file is found and removed also after its folder
// was moved or renamed. Where the system gives no handle on a folder, its path stands in.
// Failures give the system's error number (none on Windows).
class TARGET_FOLDER
{
public:
    TARGET_FOLDER() = default;
    ~TARGET_FOLDER() { close(); }
    TARGET_FOLDER(const TARGET_FOLDER&) = delete;
    TARGET_FOLDER& operator=(const TARGET_FOLDER&) = delete;

    bool open(const juce::File& folderToOpen, int& error)
    {
        close();
        folder = folderToOpen;
#if JUCE_WINDOWS
        juce::ignoreUnused(error);
        return folder.isDirectory();
#else
 #ifdef O_PATH
        // A handle for naming files in the folder only: a folder the user may write in but not
        // list still opens.
        const int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
 #else
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
 #endif
        handle = ::open(folder.getFullPathName().toRawUTF8(), flags);
        if (handle < 0)
            error = errno;
        return handle >= 0;
#endif
    }

    // The file of the name in the folder, by the folder's path when it was opened.
    juce::File fileOf(const juce::String& name) const { return folder.getChildFile(name); }

    // Creates a new temporary file of the target in the folder, writes the data to it and closes
    // it; on failure none remains. name receives its name.
    ZEL_FILE_WRITE_RESULT writeTemp(const juce::File& target, const void* data, size_t numBytes, juce::String& name,
                                    int& error)
    {
        name = {};
        if (injectedFailure(eZELFileStageOpenTemp, target, error))
            return eZELFileWriteTempNotCreated;
        juce::Random random;
#if JUCE_WINDOWS
        auto temp = fileOf(tempName(target, random));
        for (int attempt = 0; attempt < 100 && temp.exists(); ++attempt)
            temp = fileOf(tempName(target, random));
        if (temp.exists())
            return eZELFileWriteTempNotCreated;
        {
            juce::FileOutputStream out(temp, 16384);
            // Another writer may have created the same name between the check and the open.
            if (! out.openedOk() || out.getPosition() != 0)
                return eZELFileWriteTempNotCreated;
            name = temp.getFileName();
            auto result = eZELFileWriteOk;
            if (injectedFailure(eZELFileStageWrite, target, error) || (numBytes > 0 && ! out.write(data, numBytes)))
                result = eZELFileWriteFailed;
            else
            {
                out.flush();
                if (out.getStatus().failed())
                    result = eZELFileWriteFailed;
            }
            if (result == eZELFileWriteOk)
                return result;
        }
        remove(name);
        name = {};
        return eZELFileWriteFailed;
#else
        int fd = -1;
        juce::String candidate;
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt)
        {
            candidate = tempName(target, random);
            // Never an existing file: another writer may have made the same name meanwhile.
            fd = ::openat(handle, candidate.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 && errno != EEXIST)
            {
                error = errno;
                return eZELFileWriteTempNotCreated;
            }
        }
        if (fd < 0)
        {
            error = EEXIST;
            return eZELFileWriteTempNotCreated;
        }
        name = candidate;

        int why = 0;
        if (! injectedFailure(eZELFileStageWrite, target, why))
        {
            const auto* bytes = static_cast<const char*>(data);
            for (size_t written = 0; written < numBytes && why == 0;)
            {
                const auto n = ::write(fd, bytes + written, numBytes - written);
                if (n > 0)
                    written += static_cast<size_t>(n);
                else if (n < 0 && errno != EINTR)
                    why = errno;
                else if (n == 0)
                    why = EIO;
            }
            // A full disk may only show when the data reaches it.
            if (why == 0 && ::fsync(fd) != 0)
                why = errno;
        }
        else if (why == 0)
            why = -1; // injected without a reason
        if (::close(fd) != 0 && why == 0 && errno != EINTR)
            why = errno;
        if (why == 0)
            return eZELFileWriteOk;
        error = why > 0 ? why : 0;
        remove(name);
        name = {};
        return eZELFileWriteFailed;
#endif
    }

    // True when the file of the name holds exactly the data.
    bool readsBackAs(const juce::String& name, const void* data, size_t numBytes, int& error) const
    {
#if JUCE_WINDOWS
        juce::ignoreUnused(error);
        const auto file = fileOf(name);
        if (file.getSize() != static_cast<juce::int64>(numBytes))
            return false;
        juce::MemoryBlock readBack;
        if (numBytes > 0 && ! file.loadFileAsData(readBack))
            return false;
        return readBack.getSize() == numBytes && (numBytes == 0 || std::memcmp(readBack.getData(), data, numBytes) == 0);
#else
        const int fd = ::openat(handle, name.toRawUTF8(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
        {
            error = errno;
            return false;
        }
        // One byte more than written is asked, so that a file longer than the data is noticed.
        std::vector<char> readBack(numBytes + 1);
        size_t got = 0;
        while (got <= numBytes)
        {
            const auto n = ::read(fd, readBack.data() + got, numBytes + 1 - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                error = errno;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        ::close(fd);
        return got == numBytes && (numBytes == 0 || std::memcmp(readBack.data(), data, numBytes) == 0);
#endif
    }

#if ! JUCE_WINDOWS
    // Gives the file of the name what the user set on the old one.
    void copyPermissions(const struct stat& old, const juce::String& name) const
    {
        const auto n = name.toRawUTF8();
        // Owner and group first, since changing them may clear the set-id bits.
        if (::fchownat(handle, n, old.st_uid, old.st_gid, AT_SYMLINK_NOFOLLOW) != 0)
            (void) ::fchownat(handle, n, static_cast<uid_t>(-1), old.st_gid, AT_SYMLINK_NOFOLLOW);
        (void) ::fchmodat(handle, n, old.st_mode & 07777, 0);
    }
#endif

    // Removes the file of the name, wherever the folder is now.
    void remove(const juce::String& name) const
    {
        if (name.isEmpty())
            return;
#if JUCE_WINDOWS
        fileOf(name).deleteFile();
#else
        (void) ::unlinkat(handle, name.toRawUTF8(), 0);
#endif
    }

private:
    void close()
    {
#if ! JUCE_WINDOWS
        if (handle >= 0)
            ::close(handle);
#endif
        handle = -1;
    }

    juce::File folder;
    int handle = -1;
};

// Moves source over target in one step: the target is never missing in between. Both go by
// their paths, so that a file whose folder was moved away lands nowhere.
bool replaceInOneStep(const juce::File& source, const juce::File& target, int& error)
{
#if JUCE_WINDOWS
    juce::ignoreUnused(error);
    return MoveFileExW(source.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    if (std::rename(source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
        return true;
    error = errno;
    return false;
#endif
}
} // namespace

namespace
{
// A replacement written and checked beside its target, not yet moved over it.
struct STAGED_FILE
{
    juce::File target;
    TARGET_FOLDER folder;
    juce::String tempName; // empty once moved or removed

    // Removes the temporary file, wherever its folder is now.
    void discard()
    {
        folder.remove(tempName);
        tempName = {};
    }
};

// Everything of a replacement but the move: the checks, the temporary file written, read back
// and given the old file's permissions. On failure no temporary file remains.
ZEL_FILE_WRITE_RESULT stageReplacement(const juce::File& requestedTarget, const void* data, size_t numBytes,
                                       STAGED_FILE& staged, int& error)
{
    if (data == nullptr && numBytes > 0)
        return eZELFileWriteBadArguments;

    const auto target = followLinks(requestedTarget);
    if (target == juce::File() || target.isDirectory())
        return eZELFileWriteTargetNotAFile;

#if ! JUCE_WINDOWS
    struct stat old {};
    const bool replacing = ::lstat(target.getFullPathName().toRawUTF8(), &old) == 0;
    if (replacing && ! S_ISREG(old.st_mode))
        return eZELFileWriteTargetNotAFile;
    if (replacing && isReadOnly(target, old))
        return eZELFileWriteNotWritable;

    if (! makeFolder(target.getParentDirectory(), error))
        return eZELFileWriteNoFolder;
#else
    const auto folder = target.getParentDirectory();
    if (! folder.isDirectory() && ! folder.createDirectory().wasOk())
        return eZELFileWriteNoFolder;
#endif
    if (! staged.folder.open(target.getParentDirectory(), error))
        return eZELFileWriteNoFolder;

    removeStaleTemps(target);
    juce::String temp;
    auto result = staged.folder.writeTemp(target, data, numBytes, temp, error);

    if (result == eZELFileWriteOk)
    {
        if (auto* injector = g_fileFaultInjector.load(std::memory_order_acquire))
            injector->temporaryWritten(staged.folder.fileOf(temp), target);
        if (! staged.folder.readsBackAs(temp, data, numBytes, error))
            result = eZELFileWriteVerifyFailed;
    }

#if ! JUCE_WINDOWS
    if (result == eZELFileWriteOk && replacing)
        staged.folder.copyPermissions(old, temp);
#endif

    if (result != eZELFileWriteOk)
    {
        staged.folder.remove(temp);
        return result;
    }
    staged.target = target;
    staged.tempName = temp;
    return eZELFileWriteOk;
}

// The move of a staged replacement over its target; on failure its temporary file goes.
ZEL_FILE_WRITE_RESULT commitReplacement(STAGED_FILE& staged, int& error)
{
    if (injectedFailure(eZELFileStageReplace, staged.target, error)
        || ! replaceInOneStep(staged.folder.fileOf(staged.tempName), staged.target, error))
    {
        staged.discard();
        return eZELFileWriteReplaceFailed;
    }
    staged.tempName = {};
    return eZELFileWriteOk;
}
} // namespace

ZEL_FILE_WRITE_RESULT ZELFile_ReplaceContents(const juce::File& requestedTarget, const void* data, size_t numBytes,
                                              int* systemError)
{
    int error = 0;
    STAGED_FILE staged;
    auto result = stageReplacement(requestedTarget, data, numBytes, staged, error);
    if (result == eZELFileWriteOk)
        result = commitReplacement(staged, error);
    if (systemError != nullptr)
        *systemError = result == eZELFileWriteOk ? 0 : error;
    return result;
}

ZEL_FILE_WRITE_RESULT ZELFile_ReplaceContentsTogether(const std::vector<ZEL_FILE_REPLACEMENT>& files, int* failedIndex)
{
    if (failedIndex != nullptr)
        *failedIndex = -1;
    const auto fail = [failedIndex](size_t index, ZEL_FILE_WRITE_RESULT result) {
        if (failedIndex != nullptr)
            *failedIndex = static_cast<int>(index);
        return result;
    };

    int error = 0;
    std::vector<STAGED_FILE> staged(files.size());
    for (size_t i = 0; i < files.size(); ++i)
    {
        const auto result =
            stageReplacement(files[i].target, files[i].data.getData(), files[i].data.getSize(), staged[i], error);
        if (result != eZELFileWriteOk)
        {
            for (size_t k = 0; k < i; ++k)
                staged[k].discard();
            return fail(i, result);
        }
    }
    for (size_t i = 0; i < staged.size(); ++i)
    {
        const auto result = commitReplacement(staged[i], error);
        if (result != eZELFileWriteOk)
        {
            for (size_t k = i + 1; k < staged.size(); ++k)
                staged[k].discard();
            return fail(i, result);
        }
    }
    return eZELFileWriteOk;
}

ZEL_FILE_WRITE_RESULT ZELFile_ReplaceContents(const juce::File& target, const juce::MemoryBlock& data, int* systemError)
{
    return ZELFile_ReplaceContents(target, data.getData(), data.getSize(), systemError);
}

bool ZELFile_IsRegularFile(const juce::File& file)
{
    if (file == juce::File())
        return false;
#if ! JUCE_WINDOWS
    // Devices and pipes are not files: a pipe would block the reader until someone writes
    // to it, and a device reads as whatever it produces. One stat answers both questions.
    struct stat info;
    return ::stat(file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG(info.st_mode);
#else
    return file.existsAsFile();
#endif
}

ZEL_FILE_LOAD_RESULT ZELFile_LoadWhole(const juce::File& file, juce::MemoryBlock& block, juce::int64 maxBytes)
{
    if (file == juce::File())
        return eZELFileLoadMissing;
#if ! JUCE_WINDOWS
    // One stat for whether it is there, whether it is a file and how long it is.
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return eZELFileLoadMissing;
    if (! S_ISREG(info.st_mode))
        return eZELFileLoadNotAFile;
    const auto size = static_cast<juce::int64>(info.st_size);
#else
    if (! file.exists())
        return eZELFileLoadMissing;
    if (! ZELFile_IsRegularFile(file))
        return eZELFileLoadNotAFile;
    const auto size = file.getSize();
#endif
    if (size > maxBytes || size >= std::numeric_limits<int>::max())
        return eZELFileLoadTooLarge;

    if (injectedFailure(eZELFileStageOpenRead, file))
        return eZELFileLoadNotPermitted;
    juce::FileInputStream in(file);
    if (! in.openedOk())
        return in.getStatus().getErrorMessage().containsIgnoreCase("permission") ? eZELFileLoadNotPermitted
                                                                                 : eZELFileLoadUnreadable;

    // Read one byte more than expected, so that a file that grew since its size was taken
    // is noticed rather than cut.
    juce::MemoryBlock loaded(static_cast<size_t>(size) + 1, false);
    const auto got = in.read(loaded.getData(), static_cast<int>(size) + 1);
    if (got < 0 || got > maxBytes)
        return got < 0 ? eZELFileLoadUnreadable : eZELFileLoadTooLarge;
    if (got != size)
        return eZELFileLoadUnreadable;

    loaded.setSize(static_cast<size_t>(got));
    block.swapWith(loaded);
    return eZELFileLoadOk;
}

#if ! JUCE_WINDOWS
namespace
{
// Opens a listed file, by its path or by its name in an open folder, and loads it.
ZEL_FILE_LOAD_RESULT loadListed(int folderHandle, const char* path, juce::MemoryBlock& block, juce::int64 maxBytes)
{
    // Not blocking, so that a pipe in the file's place opens at once (and is then refused).
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    const int fd = folderHandle >= 0 ? ::openat(folderHandle, path, flags) : ::open(path, flags);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR           ? eZELFileLoadMissing
               : errno == EACCES || errno == EPERM ? eZELFileLoadNotPermitted
                                                   : eZELFileLoadUnreadable;
    struct CLOSER
    {
        int fd;
        ~CLOSER() { ::close(fd); }
    } closer { fd };

    struct stat info;
    if (::fstat(fd, &info) != 0)
        return eZELFileLoadUnreadable;
    if (! S_ISREG(info.st_mode))
        return eZELFileLoadNotAFile;
    const auto size = static_cast<juce::int64>(info.st_size);
    if (size > maxBytes || size >= std::numeric_limits<int>::max())
        return eZELFileLoadTooLarge;

    // One byte more than its size is asked, so that a file that grew since is noticed rather
    // than cut. A regular file gives fewer bytes than asked only where it ends: once it has
    // given its size that way, the read that would return nothing is not needed.
    juce::MemoryBlock loaded(static_cast<size_t>(size) + 1, false);
    auto* out = static_cast<char*>(loaded.getData());
    juce::int64 got = 0;
    while (got <= size)
    {
        const auto n = ::read(fd, out + got, static_cast<size_t>(size + 1 - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return eZELFileLoadUnreadable;
        if (n == 0)
            break;
        got += n;
        if (got == size)
            break;
    }
    if (got > size)
        return got > maxBytes ? eZELFileLoadTooLarge : eZELFileLoadUnreadable;
    if (got != size)
        return eZELFileLoadUnreadable;
    loaded.setSize(static_cast<size_t>(got));
    block.swapWith(loaded);
    return eZELFileLoadOk;
}
} // namespace
#endif

ZEL_FILE_LOAD_RESULT ZELFile_LoadListedFile(const juce::File& file, juce::MemoryBlock& block, juce::int64 maxBytes)
{
    if (file == juce::File())
        return eZELFileLoadMissing;
#if ! JUCE_WINDOWS
    return loadListed(-1, file.getFullPathName().toRawUTF8(), block, maxBytes);
#else
    return ZELFile_LoadWhole(file, block, maxBytes);
#endif
}

ZEL_FILE_LOAD_RESULT ZELFile_LoadListedFile(const ZEL_LISTED_FILE& listed, juce::MemoryBlock& block,
                                            juce::int64 maxBytes)
{
#if ! JUCE_WINDOWS
    // A name alone, never a path, is opened in the folder: a name from the listing has no
    // separator in it, and one made of dots is no file.
    if (listed.folderHandle >= 0 && listed.name.isNotEmpty() && ! listed.name.containsOnly(".")
        && ! listed.name.containsChar('/'))
        return loadListed(listed.folderHandle, listed.name.toRawUTF8(), block, maxBytes);
#endif
    return ZELFile_LoadListedFile(listed.file(), block, maxBytes);
}

ZEL_FILE_LOAD_RESULT ZELFile_CheckReadable(const juce::File& file, juce::int64 maxBytes)
{
    if (file == juce::File())
        return eZELFileLoadMissing;
#if ! JUCE_WINDOWS
    struct stat info;
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == EACCES ? eZELFileLoadNotPermitted : eZELFileLoadMissing;
    if (! S_ISREG(info.st_mode))
        return eZELFileLoadNotAFile;
    if (static_cast<juce::int64>(info.st_size) > maxBytes)
        return eZELFileLoadTooLarge;
    if (injectedFailure(eZELFileStageOpenRead, file))
        return eZELFileLoadNotPermitted;
    // Not blocking: a pipe put in the file's place since the stat opens at once.
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR           ? eZELFileLoadMissing
               : errno == EACCES || errno == EPERM ? eZELFileLoadNotPermitted
                                                   : eZELFileLoadUnreadable;
    ::close(fd);
    return eZELFileLoadOk;
#else
    if (! file.exists())
        return eZELFileLoadMissing;
    if (! file.existsAsFile())
        return eZELFileLoadNotAFile;
    if (file.getSize() > maxBytes)
        return eZELFileLoadTooLarge;
    if (injectedFailure(eZELFileStageOpenRead, file))
        return eZELFileLoadNotPermitted;
    juce::FileInputStream in(file);
    return in.openedOk() ? eZELFileLoadOk : eZELFileLoadUnreadable;
#endif
}

bool ZELFile_CanWriteInFolder(const juce::File& folder)
{
    if (! folder.isDirectory() || injectedFailure(eZELFileStageOpenTemp, folder))
        return false;
#if ! JUCE_WINDOWS
    return ::access(folder.getFullPathName().toRawUTF8(), W_OK | X_OK) == 0;
#else
    return folder.hasWriteAccess();
#endif
}

juce::File ZELFile_Resolved(const juce::File& file)
{
#if ! JUCE_WINDOWS
    char buffer[PATH_MAX];
    if (::realpath(file.getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::File(juce::String::fromUTF8(buffer));
    if (::realpath(file.getParentDirectory().getFullPathName().toRawUTF8(), buffer) != nullptr)
        return ZELFile_ChildOf(juce::File(juce::String::fromUTF8(buffer)), file.getFileName());
#endif
    return file;
}

juce::File ZELFile_ChildOf(const juce::File& folder, const juce::String& relativePath)
{
    const auto separator = juce::File::getSeparatorChar();
    auto relative = relativePath;
    while (relative.startsWithChar(separator))
        relative = relative.substring(1);
    // "./" is dropped by getChildFile after it has decided the path is relative.
    return folder.getChildFile(juce::File::isAbsolutePath(relative) ? "./" + relative : relative);
}

juce::String ZELFile_ValidFilename(const juce::String& name)
{
    return name.removeCharacters("\\/:*?\"<>|");
}

juce::String ZELFile_WriteResultText(ZEL_FILE_WRITE_RESULT result)
{
    switch (result)
    {
        case eZELFileWriteOk:             return "The file was written.";
        case eZELFileWriteNoFolder:       return "The folder could not be created.";
        case eZELFileWriteTargetNotAFile: return "Something other than a file is in the way of the file to write.";
        case eZELFileWriteTempNotCreated: return "No temporary file could be created beside the file to write.";
        case eZELFileWriteFailed:         return "Writing the file failed.";
        case eZELFileWriteVerifyFailed:   return "The written file did not read back as written.";
        case eZELFileWriteReplaceFailed:  return "The file could not be replaced.";
        case eZELFileWriteBadArguments:   return "There was nothing to write.";
        case eZELFileWriteNotWritable:    return "The file is read-only, or you do not have permission to change it.";
    }
    return "Writing the file failed.";
}

juce::String ZELFile_LoadResultText(ZEL_FILE_LOAD_RESULT result)
{
    switch (result)
    {
        case eZELFileLoadOk:         return "The file was read.";
        case eZELFileLoadMissing:    return "The file does not exist.";
        case eZELFileLoadNotAFile:   return "This is not a file.";
        case eZELFileLoadTooLarge:   return "The file is too large.";
        case eZELFileLoadUnreadable: return "The file could not be read.";
        case eZELFileLoadNotPermitted: return "You do not have permission to read the file.";
    }
    return "The file could not be read.";
}

namespace
{
// strerror_r comes in two kinds: the one that returns the text, and the one that fills the buffer.
[[maybe_unused]] const char* errorTextOf(const char* text, const char*) { return text; }
[[maybe_unused]] const char* errorTextOf(int failed, const char* buffer) { return failed == 0 ? buffer : nullptr; }
} // namespace

juce::String ZELFile_SystemErrorText(int error)
{
#if JUCE_WINDOWS
    return juce::String(std::strerror(error));
#else
    // Written on the batches' threads as well: strerror's own buffer is shared.
    char buffer[256] = {};
    const char* text = errorTextOf(::strerror_r(error, buffer, sizeof(buffer)), buffer);
    return text != nullptr && *text != 0 ? juce::String(juce::CharPointer_UTF8(text))
                                         : "Unknown error " + juce::String(error);
#endif
}

void ZELFile_SetFaultInjector(ZELFileFaultInjector* injector)
{
    g_fileFaultInjector.store(injector, std::memory_order_release);
}

#if ! JUCE_WINDOWS
namespace
{
// The folder whose path is given with the separator at its end.
juce::File folderAt(const juce::String& path)
{
    return juce::File::createFileWithoutCheckingPath(path.length() > 1 ? path.dropLastCharacters(1) : path);
}

// One folder of ZELFile_WalkFiles, given by its path with the separator at its end: the string
// its files share. False once visit asked to stop. entered holds the paths of the folders
// entered so far, sorted.
//
// The names of a long listing are made here one after the other and kept, so nothing else the
// walk makes may outlive the few names after it: a small block freed once many names were made
// after it is a gap among them that the next listing's names fill, one here and one there,
// and those few then hold on to the pages of the whole listing before them once it is freed.
// So a folder costs one string, its path, which its files keep and entered shares; a
// sub-folder's name is never made as a string of its own.
bool walkFolder(const juce::String& path, std::vector<juce::String>& entered,
                const std::function<bool(const ZEL_LISTED_FILE&)>& visit, const ZELFolderNotRead& notRead)
{
    entered.insert(std::upper_bound(entered.begin(), entered.end(), path), path);
    DIR* dir = nullptr;
    if (g_fileFaultInjector.load(std::memory_order_acquire) != nullptr
        && injectedFailure(eZELFileStageOpenFolder, folderAt(path)))
        errno = EACCES;
    else
        dir = ::opendir(path.toRawUTF8());
    if (dir == nullptr)
    {
        if (notRead)
            notRead(folderAt(path), errno);
        return true;
    }
    bool go = true;
    while (go)
    {
        errno = 0;
        const struct dirent* entry = ::readdir(dir);
        if (entry == nullptr)
        {
            // The end of the listing, or a folder that failed in the middle of it.
            if (errno != 0 && notRead)
                notRead(folderAt(path), errno);
            break;
        }
        // Names made only of dots ("." and ".." among them) are skipped before a string is made.
        const char* afterDots = entry->d_name;
        while (*afterDots == '.')
            ++afterDots;
        if (*afterDots == 0)
            continue;

        bool isFolder = false, regular = false;
        switch (entry->d_type)
        {
            case DT_DIR:
                isFolder = true;
                break;
            case DT_REG:
                regular = true;
                break;
            case DT_LNK:
            case DT_UNKNOWN:
            {
                // Only here does the type come from the file itself, links followed.
                struct stat info;
                if (::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0)
                {
                    isFolder = S_ISDIR(info.st_mode);
                    regular = S_ISREG(info.st_mode);
                }
                break;
            }
            default:
                break; // a pipe, a device or a socket
        }

        if (! isFolder)
        {
            const juce::String name = juce::CharPointer_UTF8(entry->d_name);
            go = visit(ZEL_LISTED_FILE { path, name, regular, ::dirfd(dir) });
            continue;
        }
        juce::String folderPath;
        folderPath.preallocateBytes(path.getNumBytesAsUTF8() + std::strlen(entry->d_name) + 2);
        // Appended, not assigned: an empty string given another would share it and drop the
        // room made for the whole path.
        folderPath.appendCharPointer(path.getCharPointer());
        folderPath.appendCharPointer(juce::CharPointer_UTF8(entry->d_name));
        folderPath << juce::File::getSeparatorChar();
        // A link to a folder already entered would walk it again, or forever.
        if (entry->d_type != DT_DIR)
        {
            const auto full = folderAt(folderPath);
            if (full.isSymbolicLink()
                && std::binary_search(entered.begin(), entered.end(),
                                      juce::File::addTrailingSeparator(full.getLinkedTarget().getFullPathName())))
                continue;
        }
        go = walkFolder(folderPath, entered, visit, notRead);
    }
    ::closedir(dir);
    return go;
}
} // namespace
#endif

void ZELFile_WalkListedFiles(const juce::File& folder, const std::function<bool(const ZEL_LISTED_FILE& listed)>& visit,
                             const ZELFolderNotRead& notRead)
{
    if (! visit)
        return;
#if ! JUCE_WINDOWS
    std::vector<juce::String> entered;
    entered.reserve(256);
    walkFolder(juce::File::addTrailingSeparator(folder.getFullPathName()), entered, visit, notRead);
#else
    juce::ignoreUnused(notRead);
    for (const auto& entry : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFiles,
                                                           juce::File::FollowSymlinks::noCycles))
    {
        const auto file = entry.getFile();
        const auto folderPath = juce::File::addTrailingSeparator(file.getParentDirectory().getFullPathName());
        const auto name = file.getFileName();
        if (! visit(ZEL_LISTED_FILE { folderPath, name, ZELFile_IsRegularFile(file), -1 }))
            break;
    }
#endif
}

void ZELFile_WalkFiles(const juce::File& folder, const std::function<bool(const juce::File& file, bool regularFile)>& visit,
                       const ZELFolderNotRead& notRead)
{
    if (! visit)
        return;
    ZELFile_WalkListedFiles(folder, [&visit](const ZEL_LISTED_FILE& listed) { return visit(listed.file(), listed.regularFile); },
                            notRead);
}
