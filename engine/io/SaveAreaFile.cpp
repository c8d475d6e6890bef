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
SaveWriteStepHook g_beforeFolderSync = nullptr;
SaveWrittenHook g_afterCommit = nullptr;
// The last write on this thread failed after its file took its name.
thread_local bool g_nameUnsynced = false;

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

// A new temporary file beside `name`, held by this writer: its lock, kept
// while the descriptor is open, tells a start that a writer is at it, so a
// start removes only a file no writer holds (a killed writer's). A start
// that met the file before it was locked may be removing it; then it has
// lost its name, and another is made. The descriptor, its name in
// `temporary`; -1 with errno.
int CreateStaged(int folder, const char* name, std::string& temporary) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = TemporaryName(name);
        const int fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return -1;
        // A file system that takes no lock gives a start none either, and
        // such a start removes nothing.
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        struct stat st;
        if (held && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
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
// it is closed. -1 with errno; nothing then stays behind.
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
    ::unlinkat(folder, temporary.c_str(), 0);
    ::close(fd);
    errno = error;
    return -1;
}

// Syncs the folder a name was just given in, so the name reaches the disk
// too; false with errno when it may not have. A file system that syncs no
// folder (EINVAL) keeps its names as it keeps them.
bool SyncFolder(int folder) {
    if (g_beforeFolderSync && !g_beforeFolderSync()) return false;
    return ::fsync(folder) == 0 || errno == EINVAL;
}

// Gives the temporary file `name`. The name may have turned into something
// the write may not replace since it was checked; rename would replace a
// link itself (not its target), but only kPlainFileOrLink lets it. With
// kNothing a name whose folder cannot be synced is given back, so it stands
// free as before and the file is staged again; otherwise the file keeps the
// name it took, and the write fails all the same (LoadSave_LastWriteNameUnsynced).
bool CommitFile(int folder, const std::string& temporary, const char* name, Over over) {
    if (over != Over::kNothing && !MayTake(folder, name, over)) return false;
    struct stat staged;
    if (::fstatat(folder, temporary.c_str(), &staged, AT_SYMLINK_NOFOLLOW) != 0) return false;
    const bool ok = over == Over::kNothing ? File_MoveNoReplace(folder, temporary.c_str(), folder, name)
                                           : ::renameat(folder, temporary.c_str(), folder, name) == 0;
    if (!ok) return false;
    if (!SyncFolder(folder)) {
        const int error = errno;
        struct stat now;
        if (over == Over::kNothing && ::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            now.st_dev == staged.st_dev && now.st_ino == staged.st_ino &&
            ::renameat(folder, name, folder, temporary.c_str()) == 0) {
            errno = error;
            return false;
        }
        g_nameUnsynced = true;
        errno = error;
        return false;
    }
    if (g_afterCommit) g_afterCommit();
    return true;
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
    const int fd = StageFile(folder, name, source, context, temporary);
    if (fd < 0) return false;
    const bool committed = CommitFile(folder, temporary, name, over);
    const int error = errno;
    if (!committed) ::unlinkat(folder, temporary.c_str(), 0);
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
    g_nameUnsynced = false;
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
    SaveWriteStepHook old = g_beforeCommit;
    g_beforeCommit = hook;
    return old;
}

SaveWrittenHook LoadSave_SetAfterCommitHook(SaveWrittenHook hook) {
    SaveWrittenHook old = g_afterCommit;
    g_afterCommit = hook;
    return old;
}

SaveWriteStepHook LoadSave_SetBeforeFolderSyncHook(SaveWriteStepHook hook) {
    SaveWriteStepHook old = g_beforeFolderSync;
    g_beforeFolderSync = hook;
    return old;
}

bool LoadSave_LastWriteNameUnsynced() { return g_nameUnsynced; }

SaveStagedFile::~SaveStagedFile() { Drop(); }

void SaveStagedFile::Release(bool remove) {
    if (folder_ < 0) return;
    const int error = errno;
    if (remove) ::unlinkat(folder_, temporary_.c_str(), 0);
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
    g_nameUnsynced = false;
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
    g_nameUnsynced = false;
    if (folder_ < 0) {
        errno = EINVAL;
        return false;
    }
    if (CommitFile(folder_, temporary_, leaf_.c_str(),
                   over == SaveStagedOver::kNothing ? Over::kNothing : Over::kPlainFileOrLink)) {
        Release(false);
        return true;
    }
    // A file that took its name, whose folder could not be synced, is
    // staged no more.
    if (g_nameUnsynced) Release(false);
    return false;
}

namespace {

// Whether a folder entry's name is that of a staged file for `name`, or for
// a name that is `name`, a dot and more: "." the name (cut), ".saving-", the
// writer's process id, "-" and its count.
bool IsStagedName(const char* entry, const std::string& name) {
    if (entry[0] != '.') return false;
    const std::string rest = entry + 1;
    const size_t mark = rest.rfind(kStagedMark);
    if (mark == std::string::npos) return false;
    const std::string stem = rest.substr(0, mark);
    const bool itsOwn = stem == name.substr(0, kStagedStem);
    const bool aCopys = stem.size() > name.size() && stem.compare(0, name.size(), name) == 0 && stem[name.size()] == '.';
    if (!itsOwn && !aCopys) return false;
    const std::string tail = rest.substr(mark + std::strlen(kStagedMark));
    const size_t dash = tail.find('-');
    const auto digits = [](const std::string& t) {
        return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
    };
    return dash != std::string::npos && digits(tail.substr(0, dash)) && digits(tail.substr(dash + 1));
}

// Removes the staged file `entry` of the folder when it is a plain file that
// no writer holds: its lock is taken (shared) while it goes, so a writer
// that made it a moment ago either holds it first or finds it gone.
bool RemoveWhenAbandoned(int folder, const char* entry) {
    const int fd = ::openat(folder, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat held, named;
    const bool removed = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_SH | LOCK_NB) == 0 &&
                         ::fstatat(folder, entry, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                         named.st_dev == held.st_dev && named.st_ino == held.st_ino &&
                         ::unlinkat(folder, entry, 0) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

std::vector<std::string> LoadSave_RemoveAbandonedStagedFiles(const char* folder, const char* name) {
    std::vector<std::string> removed;
    if (!folder || !name || !*name) return removed;
    // The callers name what they removed in their own words.
    const int fd = SaveArea_Open(folder, O_RDONLY | O_DIRECTORY, 0, true);
    if (fd < 0) return removed;
    const int listed = ::dup(fd);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries && listed >= 0) ::close(listed);
    std::vector<std::string> staged;
    if (entries) {
        while (const dirent* e = ::readdir(entries))
            if (IsStagedName(e->d_name, name)) staged.emplace_back(e->d_name);
        ::closedir(entries);
    }
    for (const std::string& entry : staged)
        if (RemoveWhenAbandoned(fd, entry.c_str())) removed.push_back(entry);
    ::close(fd);
    return removed;
}
