// Whole-file writes into the save area, never through symbolic links.
#include "engine/io/SaveAreaFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/NoReplaceMove.h"
#include "engine/io/SaveAreaWalk.h"

namespace {

bool WriteAll(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

SaveWriteStepHook g_beforeCommit = nullptr;
SaveFolderSync g_folderSync = nullptr;
SaveWrittenHook g_afterCommit = nullptr;
SaveOwnerCall g_stagedOwner = nullptr;
SaveSweepStepHook g_beforeSweepMoves = nullptr;
SaveSweepStepHook g_afterSweepMovesAside = nullptr;
SaveStagingHook g_beforeStagedLock = nullptr;
SaveUnnamedOpen g_unnamedOpen = nullptr;
// What the last write on this thread left at its name, where it failed after its file took it.
thread_local SaveNameLeft g_nameLeft = SaveNameLeft::kUntaken;

// Bytes written per step of a streamed write.
constexpr size_t kStreamBlock = 64 * 1024;

// What a staged file's name holds after its dot and the name it is for.
constexpr char kStagedMark[] = ".saving-";
// The longest part of that name a staged file's name keeps, so it still fits
// a folder entry.
constexpr size_t kStagedStem = 160;

// A name for the temporary file beside `name` that no other write uses now:
// the process id and a per-process counter keep two savers apart (two games
// in two containers may share a process id: the file is made only where its
// name is free).
std::string TemporaryName(const char* name) {
    static std::atomic<unsigned> counter{0};
    const std::string stem = std::string(name).substr(0, kStagedStem);
    return "." + stem + kStagedMark + std::to_string(::getpid()) + "-" + std::to_string(++counter);
}

// Whether `name` in the folder names the file `st`.
bool Names(int folder, const char* name, const struct stat& st) {
    struct stat now;
    return ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
           now.st_ino == st.st_ino;
}

// Locks a new staged file, as its writer holds it while the descriptor is
// open; false where another (a start's sweep) holds it first. A file system
// that takes no lock gives a start none either, and such a start removes
// nothing.
bool LockStaged(int fd) {
    if (g_beforeStagedLock) g_beforeStagedLock();
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Whether an open(2) of a file without a name failed because the file
// system (or the kernel) makes none, rather than for the folder's sake.
bool NoUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// A new file without a name in the folder, locked, then given a staged
// name beside `name`: so no name of the folder names it before its lock
// holds. The descriptor, its name in `temporary`; -1 with errno, and
// `unsupported` where the file system (or /proc, through which the name is
// given) has no such way, so the caller makes it by name instead.
int CreateUnnamedStaged(int folder, const char* name, std::string& temporary, bool& unsupported) {
    unsupported = false;
    const int fd =
        g_unnamedOpen ? g_unnamedOpen(folder) : ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (fd < 0) {
        unsupported = NoUnnamedFiles(errno);
        return -1;
    }
    // No other can reach the file to hold it first.
    LockStaged(fd);
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    int error = EEXIST;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = TemporaryName(name);
        // A name another file takes at once after the link is the other's.
        if (::linkat(AT_FDCWD, self.c_str(), folder, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            if (Names(folder, temporary.c_str(), st)) return fd;
            continue;
        }
        if (errno == EEXIST) continue;
        error = errno;
        // No /proc to give the name through, or a file system that links
        // no file without a name.
        unsupported = error == ENOENT || error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
        break;
    }
    ::close(fd);
    errno = error;
    return -1;
}

// A new temporary file beside `name`, held by this writer: its lock, kept
// while the descriptor is open, tells a start that a writer is at it, so a
// start removes only a file no writer holds (a killed writer's). Where the
// file system can, the file is locked before it has a name; elsewhere it is
// made under its name and locked the moment after, and a start that met it
// in between may be removing it: then it has lost its name (or holds it
// under another while it goes), and another is made. The descriptor, its
// name in `temporary`; -1 with errno.
int CreateStaged(int folder, const char* name, std::string& temporary) {
    bool unsupported = false;
    const int unnamed = CreateUnnamedStaged(folder, name, temporary, unsupported);
    if (unnamed >= 0 || !unsupported) return unnamed;
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = TemporaryName(name);
        const int fd = ::openat(folder, temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        const bool held = LockStaged(fd);
        struct stat st;
        if (held && ::fstat(fd, &st) == 0 && Names(folder, temporary.c_str(), st)) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Removes the staged name `temporary` as the file open as `fd`
// (File_RemoveIfNames): a file another program puts at that name, since or
// in that instant, stays there.
void DropStagedName(int folder, const std::string& temporary, int fd) {
    struct stat st;
    if (::fstat(fd, &st) == 0) File_RemoveIfNames(folder, temporary.c_str(), st);
}

// What a write may replace at its name.
enum class Over { kPlainFile, kNothing, kPlainFileOrLink };

// Whether what stands at the name (st) may be replaced.
bool Replaceable(const struct stat& st, Over over) {
    switch (over) {
        case Over::kPlainFile:
            return S_ISREG(st.st_mode);
        case Over::kPlainFileOrLink:
            return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
        case Over::kNothing:
            break;
    }
    return false;
}

// Whether the name is free, or holds what the write may replace; EEXIST else.
bool MayTake(int folder, const char* name, Over over) {
    struct stat st;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || Replaceable(st, over)) return true;
    errno = EEXIST;
    return false;
}

// The bytes in a new temporary file beside `name` in the folder, on the
// disk: its name in `temporary`; its descriptor, which holds its lock until
// it is closed, and reads the bytes back where they must be staged anew.
// -1 with errno; nothing then stays behind.
int StageFile(int folder, const char* name, SaveWriteSource source, void* context, std::string& temporary) {
    const int fd = CreateStaged(folder, name, temporary);
    if (fd < 0) return -1;
    bool ok = true;
    unsigned char block[kStreamBlock];
    for (;;) {
        const long long n = source(context, block, sizeof block);
        if (n == 0) break;
        if (n < 0 || static_cast<unsigned long long>(n) > sizeof block ||
            !WriteAll(fd, block, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    if (ok && g_beforeCommit) ok = g_beforeCommit();
    if (ok) ok = ::fsync(fd) == 0;
    if (ok) return fd;
    const int error = errno;
    DropStagedName(folder, temporary, fd);
    ::close(fd);
    errno = error;
    return -1;
}

// Syncs the folder a name was just given in, so the name reaches the disk
// too; false with errno when it may not have. A file system that syncs no
// folder (EINVAL) keeps its names as it keeps them.
bool SyncFolder(int folder) {
    return (g_folderSync ? g_folderSync(folder) : ::fsync(folder)) == 0 || errno == EINVAL;
}

// How many times a write stages its bytes anew where another program's
// file took its staged name, before it fails.
constexpr int kStagings = 4;

// Hands out the bytes of a staged file again, read through its descriptor
// (whose file may have lost its name), for a file staged anew.
struct StagedBytes {
    int fd;
    off_t at;
};
long long FromStagedFile(void* context, void* data, size_t size) {
    StagedBytes* from = static_cast<StagedBytes*>(context);
    for (;;) {
        const ssize_t n = ::pread(from->fd, data, size, from->at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        from->at += n;
        return n;
    }
}

// What a write's staged name holds once taken aside.
enum class StagedAside {
    kOurs,    // the write's file, now at a name of the write's own
    kLost,    // another file, or nothing: the write's file lost its name (its bytes are in the descriptor)
    kFailed,  // the name could not be taken aside (errno)
};

// Takes the staged name `temporary` aside onto a name of the write's own
// (File_TakeAside), which no other program reaches, and looks at it there:
// the rename that gives the file its name then moves the write's file
// (`ours`), never one another program renamed onto the staged name before
// it. Such a file goes back to the staged name, or is kept where that has
// been taken again (File_GiveBack). `temporary` becomes the write's own
// name; one that is of that form already is the write's own.
StagedAside TakeStagedAside(int folder, std::string& temporary, const struct stat& ours) {
    if (!File_NameOwnNameIsBeside(temporary.c_str()).empty())
        return Names(folder, temporary.c_str(), ours) ? StagedAside::kOurs : StagedAside::kLost;
    std::string own;
    if (!File_TakeAside(folder, temporary.c_str(), own))
        return errno == ENOENT ? StagedAside::kLost : StagedAside::kFailed;
    if (Names(folder, own.c_str(), ours)) {
        temporary = own;
        return StagedAside::kOurs;
    }
    File_GiveBack(folder, own, temporary.c_str());
    return StagedAside::kLost;
}

// The bytes of the staged file open as `fd`, whose name is lost, staged
// anew beside `name`: `fd` and `temporary` become the new file's.
bool StageAgain(int folder, const char* name, int& fd, std::string& temporary) {
    StagedBytes bytes{fd, 0};
    std::string fresh;
    const int again = StageFile(folder, name, FromStagedFile, &bytes, fresh);
    if (again < 0) return false;
    ::close(fd);
    fd = again;
    temporary = std::move(fresh);
    return true;
}

// The name a write's file took, given up again where its folder could not
// be synced: taken aside onto a name of the write's own beside its staged
// one, and where that holds the write's file (`ours`), the file is staged
// there; a file another program put at the name since goes back to it, and
// the write's file no longer has the name either. Whether it has not.
bool GiveNameUp(int folder, const char* name, std::string& temporary, const struct stat& ours) {
    const std::string staged = File_NameOwnNameIsBeside(temporary.c_str());
    std::string own;
    if (!File_TakeAside(folder, name, own, staged.empty() ? temporary.c_str() : staged.c_str())) return false;
    if (Names(folder, own.c_str(), ours)) {
        temporary = own;
        return true;
    }
    File_GiveBack(folder, own, name);
    return true;
}

// Gives the staged file open as `fd` (at `temporary`) the name `name`. The
// name may have turned into something the write may not replace since it
// was checked; rename would replace a link itself (not its target), but
// only kPlainFileOrLink lets it. The staged name is first taken aside onto
// one of the write's own (TakeStagedAside), so the file that takes `name`
// is the write's; where another program's file had taken the staged name,
// the bytes are staged anew (`fd` and `temporary` then name the new file)
// and tried again, a few times. With kNothing a name whose folder cannot be
// synced is given back, so it stands free as before and the file is staged
// again; otherwise the file keeps the name it took, and the write fails all
// the same (LoadSave_LastWriteName). A move that never replaces, where the
// rename takes no flag, may also fail with the file at both names (neither
// could go again).
bool CommitFile(int folder, int& fd, std::string& temporary, const char* name, Over over) {
    for (int staging = 0; staging < kStagings; ++staging) {
        if (over != Over::kNothing && !MayTake(folder, name, over)) return false;
        struct stat ours;
        if (::fstat(fd, &ours) != 0) return false;
        const StagedAside aside = TakeStagedAside(folder, temporary, ours);
        if (aside == StagedAside::kFailed) return false;
        if (aside == StagedAside::kLost) {
            if (!StageAgain(folder, name, fd, temporary)) return false;
            continue;
        }
        const bool ok = over == Over::kNothing ? File_MoveOwnNoReplace(folder, temporary.c_str(), folder, name)
                                               : ::renameat(folder, temporary.c_str(), folder, name) == 0;
        if (!ok) {
            const int error = errno;
            if (over == Over::kNothing && Names(folder, name, ours) && Names(folder, temporary.c_str(), ours))
                g_nameLeft = SaveNameLeft::kTwoNames;
            errno = error;
            return false;
        }
        if (!SyncFolder(folder)) {
            const int error = errno;
            const bool givenBack =
                over == Over::kNothing && Names(folder, name, ours) && GiveNameUp(folder, name, temporary, ours);
            g_nameLeft = givenBack ? SaveNameLeft::kGivenBack : SaveNameLeft::kUnsynced;
            errno = error;
            return false;
        }
        if (g_afterCommit) g_afterCommit();
        return true;
    }
    errno = EAGAIN;
    return false;
}

// Replaces the file `name` in the folder as a whole: the bytes go to a
// temporary file beside it, reach the disk, and only then take its name, so a
// crash or a full disk at any moment leaves either the old file or the new
// one, never a cut one. An existing plain file is replaced (never written
// through, so a hard link elsewhere stays as it is); anything else there (a
// link, a folder) makes it fail. With kNothing the name is taken only where
// nothing stands at the moment it is taken (a move that never replaces),
// else the write fails with EEXIST.
bool WriteNewFile(int folder, const char* name, SaveWriteSource source, void* context, Over over) {
    if (!MayTake(folder, name, over)) return false;
    std::string temporary;
    int fd = StageFile(folder, name, source, context, temporary);
    if (fd < 0) return false;
    const bool committed = CommitFile(folder, fd, temporary, name, over);
    const int error = errno;
    // A temporary name that could not go once the file had its own is left
    // for the next start (LoadSave_RemoveAbandonedStagedFiles).
    if (!committed && g_nameLeft != SaveNameLeft::kTwoNames) DropStagedName(folder, temporary, fd);
    ::close(fd);
    errno = error;
    return committed;
}

}  // namespace

long long SaveSource_FromMemory(void* context, void* data, size_t size) {
    SaveMemoryBytes* m = static_cast<SaveMemoryBytes*>(context);
    const size_t n = m->left < size ? m->left : size;
    if (n > 0) std::memcpy(data, m->data, n);
    m->data += n;
    m->left -= n;
    return static_cast<long long>(n);
}

bool LoadSave_WriteSaveFile(const char* saveArea, const char* path, const void* data, size_t size) {
    if (!path || (!data && size > 0)) return false;
    SaveMemoryBytes memory{static_cast<const unsigned char*>(data), size};
    return LoadSave_WriteSaveFileStream(saveArea, path, SaveSource_FromMemory, &memory);
}

namespace {

// The folder a path below the save area (or the current folder, or the
// root) names its last part in, walked and made as LoadSave_WriteSaveFile
// says; the last part in `leaf`. -1 with errno.
int OpenBelow(const char* saveArea, const char* path, char (&leaf)[kSaveWalkPartMax]) {
    std::string relative = path;
    std::string base;
    if (saveArea && *saveArea) {
        base = saveArea;
        while (base.size() > 1 && base.back() == '/') base.pop_back();
        // A path given with the save area's own folder in front is inside it already.
        if (relative.compare(0, base.size(), base) == 0 &&
            (relative.size() == base.size() || relative[base.size()] == '/'))
            relative.erase(0, base.size());
    } else {
        base = !relative.empty() && relative[0] == '/' ? "/" : ".";
    }
    // "." steps stay where they are; every other step below the base is
    // checked, none may climb out of it, and the missing folders (the save
    // area's own included) are made on the way.
    for (size_t at = 0; (at = relative.find("/./", at)) != std::string::npos;) relative.erase(at, 2);
    if (relative.compare(0, 2, "./") == 0) relative.erase(0, 2);
    if (relative.size() >= 2 && relative.compare(relative.size() - 2, 2, "/.") == 0) relative.resize(relative.size() - 2);
    return SaveWalk_OpenParent(base.c_str(), relative.c_str(), true, leaf);
}

bool WriteBelow(const char* saveArea, const char* path, SaveWriteSource source, void* context, Over over) {
    g_nameLeft = SaveNameLeft::kUntaken;
    if (!path || !source) return false;
    char leaf[kSaveWalkPartMax];
    const int folder = OpenBelow(saveArea, path, leaf);
    if (folder < 0) return false;
    const bool ok = WriteNewFile(folder, leaf, source, context, over);
    const int error = errno;
    ::close(folder);
    errno = error;
    return ok;
}

}  // namespace

bool LoadSave_WriteSaveFileStream(const char* saveArea, const char* path, SaveWriteSource source, void* context) {
    return WriteBelow(saveArea, path, source, context, Over::kPlainFile);
}

bool LoadSave_WriteNewSaveFile(const char* saveArea, const char* path, const void* data, size_t size) {
    if (!path || (!data && size > 0)) return false;
    SaveMemoryBytes memory{static_cast<const unsigned char*>(data), size};
    return WriteBelow(saveArea, path, SaveSource_FromMemory, &memory, Over::kNothing);
}

SaveWriteStepHook LoadSave_SetBeforeCommitHook(SaveWriteStepHook hook) {
    return std::exchange(g_beforeCommit, hook);
}

SaveWrittenHook LoadSave_SetAfterCommitHook(SaveWrittenHook hook) {
    return std::exchange(g_afterCommit, hook);
}

SaveFolderSync LoadSave_SetFolderSync(SaveFolderSync call) {
    return std::exchange(g_folderSync, call);
}

SaveNameLeft LoadSave_LastWriteName() { return g_nameLeft; }

SaveOwnerCall LoadSave_SetStagedOwner(SaveOwnerCall call) {
    return std::exchange(g_stagedOwner, call);
}

SaveSweepStepHook LoadSave_SetBeforeSweepMovesHook(SaveSweepStepHook hook) {
    return std::exchange(g_beforeSweepMoves, hook);
}

SaveSweepStepHook LoadSave_SetAfterSweepMovesAsideHook(SaveSweepStepHook hook) {
    return std::exchange(g_afterSweepMovesAside, hook);
}

SaveUnnamedOpen LoadSave_SetUnnamedFileOpen(SaveUnnamedOpen call) {
    return std::exchange(g_unnamedOpen, call);
}

SaveStagingHook LoadSave_SetBeforeStagedLockHook(SaveStagingHook hook) {
    return std::exchange(g_beforeStagedLock, hook);
}

SaveStagedFile::~SaveStagedFile() { Drop(); }

void SaveStagedFile::Release(bool remove) {
    if (folder_ < 0) return;
    const int error = errno;
    if (remove) DropStagedName(folder_, temporary_, file_);
    ::close(file_);
    ::close(folder_);
    errno = error;
    file_ = -1;
    folder_ = -1;
    leaf_.clear();
    temporary_.clear();
}

void SaveStagedFile::Drop() { Release(true); }

bool SaveStagedFile::Write(const char* saveArea, const char* path, const void* data, size_t size) {
    Drop();
    g_nameLeft = SaveNameLeft::kUntaken;
    if (!path || (!data && size > 0)) {
        errno = EINVAL;
        return false;
    }
    char leaf[kSaveWalkPartMax];
    const int folder = OpenBelow(saveArea, path, leaf);
    if (folder < 0) return false;
    SaveMemoryBytes memory{static_cast<const unsigned char*>(data), size};
    std::string temporary;
    const int file = StageFile(folder, leaf, SaveSource_FromMemory, &memory, temporary);
    if (file < 0) {
        const int error = errno;
        ::close(folder);
        errno = error;
        return false;
    }
    file_ = file;
    folder_ = folder;
    leaf_ = leaf;
    temporary_ = std::move(temporary);
    return true;
}

bool SaveStagedFile::Place(SaveStagedOver over) {
    g_nameLeft = SaveNameLeft::kUntaken;
    if (folder_ < 0) {
        errno = EINVAL;
        return false;
    }
    if (CommitFile(folder_, file_, temporary_, leaf_.c_str(),
                   over == SaveStagedOver::kNothing ? Over::kNothing : Over::kPlainFileOrLink)) {
        Release(false);
        return true;
    }
    // A file that keeps the name it took is staged no more; a temporary name
    // of it that could not go is left for the next start.
    if (g_nameLeft == SaveNameLeft::kUnsynced || g_nameLeft == SaveNameLeft::kTwoNames) Release(false);
    return false;
}

namespace {

// Whether `digits` is a number as std::to_string writes it, from `least`
// to `most`.
bool IsCount(const std::string& digits, unsigned long long least, unsigned long long most) {
    if (digits.empty() || digits.size() > 20 || digits.find_first_not_of("0123456789") != std::string::npos ||
        (digits[0] == '0' && digits.size() > 1))
        return false;
    errno = 0;
    const unsigned long long n = std::strtoull(digits.c_str(), nullptr, 10);
    return errno == 0 && n >= least && n <= most;
}

// The name whose staged file a folder entry is, where it has exactly the
// form TemporaryName gives `name` or one of its copies: "." the name,
// ".saving-", the writer's process id, "-" and its count; "" when it has not.
// Only a name shorter than the part a staged name keeps of it is known whole
// from the staged name. A name of a writer's or a start's own beside such a
// name (File_OwnNameBeside), under which a write or a sweep looks at a
// staged file for a moment, is that staged file's too.
std::string StagedFor(const char* entry, const std::string& name, SaveCopyNameTest isCopy) {
    const std::string beside = File_NameOwnNameIsBeside(entry);
    if (!beside.empty()) entry = beside.c_str();
    if (entry[0] != '.') return "";
    const std::string rest = entry + 1;
    const size_t mark = rest.rfind(kStagedMark);
    if (mark == std::string::npos) return "";
    const std::string stem = rest.substr(0, mark);
    if (stem.size() >= kStagedStem || (stem != name && !(isCopy && isCopy(name.c_str(), stem.c_str())))) return "";
    const std::string tail = rest.substr(mark + std::strlen(kStagedMark));
    const size_t dash = tail.find('-');
    // The counter starts at 1, and comes to 0 again only once it wraps.
    if (dash == std::string::npos || !IsCount(tail.substr(0, dash), 1, INT_MAX) ||
        !IsCount(tail.substr(dash + 1), 0, UINT_MAX))
        return "";
    return stem;
}

// Whether a writer of this process's user can have left the file `st` under
// a staged name for `target`: a plain file of that user's with one link, or
// with two where the other is `target` (the writer was killed between the
// link that gave the file its name and the removal of the staged one, where
// the rename takes no flag).
bool LeftByAWriter(int folder, const struct stat& st, const std::string& target) {
    const uid_t user = g_stagedOwner ? g_stagedOwner() : ::geteuid();
    if (!S_ISREG(st.st_mode) || st.st_uid != user) return false;
    return st.st_nlink == 1 || (st.st_nlink == 2 && Names(folder, target.c_str(), st));
}

// Whether a record lock (fcntl, lockf) of any process is on the file; true
// where that cannot be told. The open file description's query sees this
// process's own record locks too, which the older one passes over.
bool RecordLocked(int fd) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_GETLK, &lock) == 0) return lock.l_type != F_UNLCK;
    if (errno != EINVAL) return true;
    lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    return ::fcntl(fd, F_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

// Whether the file open as `fd` is, now, one a writer of this user's can
// have left under a staged name for `target` and that no record lock holds;
// `st` the file's status as read for it.
bool AbandonedNow(int folder, int fd, const std::string& target, struct stat& st) {
    return ::fstat(fd, &st) == 0 && LeftByAWriter(folder, st, target) && !RecordLocked(fd);
}

// Moves the entry to a name of this process's own beside it
// (File_OwnNameBeside, of a staged file's form still, so a start killed
// then leaves it for the next), made only where nothing stands; that name
// in `aside`.
bool MoveAside(int folder, const char* entry, std::string& aside) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        aside = File_OwnNameBeside(entry);
        if (File_MoveNoReplace(folder, entry, folder, aside.c_str())) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// The last part of a path.
std::string LastPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the staged file `entry` of the folder (for `target`) when a
// writer of this user's can have left it and nobody holds it by any lock.
// Its lock is taken (exclusive, which any other lock on it refuses) while it
// goes, so a writer that made it a moment ago either holds it first or finds
// it gone. What goes is the file checked, not whatever the name holds by
// then: the name is moved aside to one of this game's own, which no other
// program can foresee, and only where that names the file checked, still
// abandoned, is it removed; a file another program renamed onto the entry
// meanwhile goes back, or, where the entry has been taken again since, is
// kept under a name of its own (File_GiveBack). So does one the move aside
// itself took back from the entry (where the rename takes no flag). Each
// kept one's names in `kept`. Whether the file went.
bool RemoveWhenAbandoned(int folder, const char* entry, const std::string& target, std::vector<SaveKeptFile>& kept) {
    const int fd = ::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    const size_t keptBefore = File_KeptFileCount();
    struct stat held, now;
    bool removed = false;
    if (AbandonedNow(folder, fd, target, held) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && Names(folder, entry, held)) {
        if (g_beforeSweepMoves) g_beforeSweepMoves(entry);
        std::string aside;
        if (MoveAside(folder, entry, aside)) {
            if (g_afterSweepMovesAside) g_afterSweepMovesAside(entry);
            if (Names(folder, aside.c_str(), held) && AbandonedNow(folder, fd, target, now))
                removed = ::unlinkat(folder, aside.c_str(), 0) == 0;
            else
                File_GiveBack(folder, aside, entry);
        }
    }
    ::close(fd);
    // Told by the sweep's caller as files the sweep kept, in the folder's own names.
    for (const FileKeptFile& k : File_TakeKeptFiles(keptBefore)) kept.push_back({LastPart(k.name), LastPart(k.kept)});
    return removed;
}

}  // namespace

std::vector<std::string> LoadSave_RemoveAbandonedStagedFiles(const char* folder, const char* name,
                                                             SaveCopyNameTest isCopy, std::vector<SaveKeptFile>* kept) {
    std::vector<std::string> removed;
    if (!folder || !name || !*name) return removed;
    // The callers name what they removed in their own words.
    const int fd = SaveArea_Open(folder, O_RDONLY | O_DIRECTORY, 0, true);
    if (fd < 0) return removed;
    const int listed = ::dup(fd);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries && listed >= 0) ::close(listed);
    std::vector<std::pair<std::string, std::string>> staged;  // each entry, and the name it is for
    if (entries) {
        while (const dirent* e = ::readdir(entries)) {
            std::string target = StagedFor(e->d_name, name, isCopy);
            if (!target.empty()) staged.emplace_back(e->d_name, std::move(target));
        }
        ::closedir(entries);
    }
    std::vector<SaveKeptFile> keptHere;
    for (const auto& [entry, target] : staged)
        if (RemoveWhenAbandoned(fd, entry.c_str(), target, keptHere)) removed.push_back(entry);
    if (kept) kept->insert(kept->end(), keptHere.begin(), keptHere.end());
    ::close(fd);
    return removed;
}
