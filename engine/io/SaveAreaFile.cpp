// Whole-file writes into the save area, never through symbolic links.
#include "engine/io/SaveAreaFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Creates the file `name` in the folder anew: an existing plain file is
// replaced (never written through, so a hard link elsewhere stays as it is);
// anything else there (a link, a folder) makes it fail.
bool WriteNewFile(int folder, const char* name, const unsigned char* data, size_t size) {
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(folder, name, kFlags, 0644);
    if (fd < 0 && errno == EEXIST) {
        struct stat st;
        if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return false;
        if (::unlinkat(folder, name, 0) != 0) return false;
        fd = ::openat(folder, name, kFlags, 0644);
    }
    if (fd < 0) return false;
    const bool written = WriteAll(fd, data, size);
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlinkat(folder, name, 0);
        return false;
    }
    return true;
}

}  // namespace

bool LoadSave_WriteSaveFile(const char* saveArea, const char* path, const void* data, size_t size) {
    if (!path || (!data && size > 0)) return false;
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
    const bool ok = WriteNewFile(folder, parts.back().c_str(), static_cast<const unsigned char*>(data), size);
    ::close(folder);
    return ok;
}
