// Whole-file writes into the save area, never through symbolic links.
#include "engine/io/SaveAreaFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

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
SaveWrittenHook g_afterCommit = nullptr;

// Bytes written per step of a streamed write.
constexpr size_t kStreamBlock = 64 * 1024;

// A name for the temporary file beside `name` that no other write uses now:
// the process id and a per-process counter keep two savers apart.
std::string TemporaryName(const char* name) {
    static std::atomic<unsigned> counter{0};
    // Cut long names so the temporary one still fits a folder entry.
    const std::string stem = std::string(name).substr(0, 160);
    return "." + stem + ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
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

// The bytes in a new temporary file beside `name` in the folder, on the disk:
// its name in `temporary`. False with errno; nothing then stays behind.
bool StageFile(int folder, const char* name, SaveWriteSource source, void* context, std::string& temporary) {
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = TemporaryName(name);
        fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return false;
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
    if (::close(fd) != 0) ok = false;
    if (ok) return true;
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    errno = error;
    return false;
}

// Gives the temporary file `name`. The name may have turned into something
// the write may not replace since it was checked; rename would replace a
// link itself (not its target), but only kPlainFileOrLink lets it.
bool CommitFile(int folder, const std::string& temporary, const char* name, Over over) {
    if (over != Over::kNothing && !MayTake(folder, name, over)) return false;
    const bool ok = (over == Over::kNothing
                         ? ::renameat2(folder, temporary.c_str(), folder, name, RENAME_NOREPLACE)
                         : ::renameat(folder, temporary.c_str(), folder, name)) == 0;
    if (!ok) return false;
    // The new name itself must reach the disk too.
    ::fsync(folder);
    if (g_afterCommit) g_afterCommit();
    return true;
}

// Replaces the file `name` in the folder as a whole: the bytes go to a
// temporary file beside it, reach the disk, and only then take its name, so a
// crash or a full disk at any moment leaves either the old file or the new
// one, never a cut one. An existing plain file is replaced (never written
// through, so a hard link elsewhere stays as it is); anything else there (a
// link, a folder) makes it fail. With kNothing the name is taken only where
// nothing stands at the moment it is taken (one rename that never replaces),
// else the write fails with EEXIST.
bool WriteNewFile(int folder, const char* name, SaveWriteSource source, void* context, Over over) {
    if (!MayTake(folder, name, over)) return false;
    std::string temporary;
    if (!StageFile(folder, name, source, context, temporary)) return false;
    if (CommitFile(folder, temporary, name, over)) return true;
    const int error = errno;
    ::unlinkat(folder, temporary.c_str(), 0);
    errno = error;
    return false;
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

SaveStagedFile::~SaveStagedFile() { Drop(); }

void SaveStagedFile::Drop() {
    if (folder_ < 0) return;
    const int error = errno;
    ::unlinkat(folder_, temporary_.c_str(), 0);
    ::close(folder_);
    errno = error;
    folder_ = -1;
    leaf_.clear();
    temporary_.clear();
}

bool SaveStagedFile::Write(const char* saveArea, const char* path, const void* data, size_t size) {
    Drop();
    if (!path || (!data && size > 0)) {
        errno = EINVAL;
        return false;
    }
    char leaf[kSaveWalkPartMax];
    const int folder = OpenBelow(saveArea, path, leaf);
    if (folder < 0) return false;
    SaveMemoryBytes memory{static_cast<const unsigned char*>(data), size};
    std::string temporary;
    if (!StageFile(folder, leaf, SaveSource_FromMemory, &memory, temporary)) {
        const int error = errno;
        ::close(folder);
        errno = error;
        return false;
    }
    folder_ = folder;
    leaf_ = leaf;
    temporary_ = std::move(temporary);
    return true;
}

bool SaveStagedFile::Place(SaveStagedOver over) {
    if (folder_ < 0) {
        errno = EINVAL;
        return false;
    }
    if (!CommitFile(folder_, temporary_, leaf_.c_str(),
                    over == SaveStagedOver::kNothing ? Over::kNothing : Over::kPlainFileOrLink))
        return false;
    ::close(folder_);
    folder_ = -1;
    leaf_.clear();
    temporary_.clear();
    return true;
}
