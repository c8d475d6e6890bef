// Whole-file writes into the save area, never through symbolic links.
#include "engine/io/SaveAreaFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes the save area's folder with its parents (the save area itself is the
// runner's own path, so links in it are followed).
void MakeFolders(const std::string& folder) {
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), 0755);
    ::mkdir(folder.c_str(), 0755);
}

// Opens the folder `name` in `parent`, making it when missing, never through
// a symbolic link. -1 on failure.
int OpenSubFolder(int parent, const char* name) {
    int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (::mkdirat(parent, name, 0755) != 0 && errno != EEXIST) return -1;
        fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    return fd;
}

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

// Replaces the file `name` in the folder as a whole: the bytes go to a
// temporary file beside it, reach the disk, and only then take its name, so a
// crash or a full disk at any moment leaves either the old file or the new
// one, never a cut one. An existing plain file is replaced (never written
// through, so a hard link elsewhere stays as it is); anything else there (a
// link, a folder) makes it fail.
bool WriteNewFile(int folder, const char* name, SaveWriteSource source, void* context) {
    struct stat st;
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) return false;
    std::string temporary;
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
    // The name may have turned into a link or a folder meanwhile; rename would
    // replace a link itself (not its target), but such a file is refused.
    if (ok && ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) ok = false;
    if (ok) ok = ::renameat(folder, temporary.c_str(), folder, name) == 0;
    if (!ok) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    // The new name itself must reach the disk too.
    ::fsync(folder);
    return true;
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

bool LoadSave_WriteSaveFileStream(const char* saveArea, const char* path, SaveWriteSource source, void* context) {
    if (!path || !source) return false;
    std::string relative = path;
    int base = -1;
    if (saveArea && *saveArea) {
        std::string area = saveArea;
        while (area.size() > 1 && area.back() == '/') area.pop_back();
        // A path given with the save area's own folder in front is inside it already.
        if (relative.compare(0, area.size(), area) == 0 &&
            (relative.size() == area.size() || relative[area.size()] == '/'))
            relative.erase(0, area.size());
        MakeFolders(area);
        base = ::open(area.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    } else {
        base = ::open(!relative.empty() && relative[0] == '/' ? "/" : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    if (base < 0) return false;

    // Every step below the base is checked; none may climb out of it.
    std::vector<std::string> parts;
    for (size_t at = 0; at <= relative.size();) {
        size_t end = relative.find('/', at);
        if (end == std::string::npos) end = relative.size();
        std::string part = relative.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            ::close(base);
            return false;
        }
        parts.push_back(std::move(part));
    }
    if (parts.empty()) {
        ::close(base);
        return false;
    }
    int folder = base;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = OpenSubFolder(folder, parts[i].c_str());
        ::close(folder);
        if (next < 0) return false;
        folder = next;
    }
    const bool ok = WriteNewFile(folder, parts.back().c_str(), source, context);
    ::close(folder);
    return ok;
}

SaveWriteStepHook LoadSave_SetBeforeCommitHook(SaveWriteStepHook hook) {
    SaveWriteStepHook old = g_beforeCommit;
    g_beforeCommit = hook;
    return old;
}
