// File tests, folder making and removal without following links, and the parts
// of a name.
#include "engine/io/FileSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "engine/code/Utf8.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/MemoryManager.h"

namespace {

char* Copy(const char* text, size_t n) {
    char* out = static_cast<char*>(MM_ALLOC(n + 1, false));
    std::memcpy(out, text, n);
    out[n] = '\0';
    return out;
}

// Empties the folder open as `fd` (which it closes); links and files are
// unlinked, folders emptied and removed in turn.
bool EmptyFolder(int fd) {
    // On success the stream takes over fd and closedir releases it; only when fdopendir fails must
    // fd be closed by hand.
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    // readdir returns null both at the end and on an error, and only errno tells the two apart. It
    // is cleared here and after each removal, because the calls in the loop may leave a value
    // behind.
    errno = 0;
    while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st;
        if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW repeats the link test at the moment of opening: an entry replaced by a
            // link since fstatat fails here instead of leading out of the folder.
            const int sub = ::openat(::dirfd(d), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The order matters, because AT_REMOVEDIR removes only an empty folder. EmptyFolder
            // closes `sub` whatever its result. The first failure stops the work, and what was
            // removed before it stays removed.
            if (sub < 0 || !EmptyFolder(sub) || ::unlinkat(::dirfd(d), e->d_name, AT_REMOVEDIR) != 0) {
                ok = false;
                break;
            }
        } else if (::unlinkat(::dirfd(d), e->d_name, 0) != 0) {
            ok = false;
            break;
        }
        errno = 0;
    }
    if (ok && errno != 0) ok = false;  // the listing failed, not ended
    ::closedir(d);
    return ok;
}

}  // namespace

bool File_Exists(const char* name) {
    struct stat st;
    if (!name || !SaveArea_Stat(name, &st)) return false;
    // Pipes and sockets pass this test.
    return !S_ISDIR(st.st_mode) && !S_ISCHR(st.st_mode) && !S_ISBLK(st.st_mode);
}

bool File_DirectoryExists(const char* name) {
    struct stat st;
    return name && SaveArea_Stat(name, &st) && S_ISDIR(st.st_mode);
}

bool File_CreateDirectory(const char* name) {
    SavePlace place(name);
    // mkdirat fails when the name already exists, so an existing folder gives false.
    // File_CreateDirectoryTree gets here only after lstat has failed for the name.
    return place.Reached() && ::mkdirat(place.Folder(), place.Leaf(), 0755) == 0;
}

bool File_CreateDirectoryTree(const char* name) {
    if (!name || !*name) return false;
    // In the save area every folder below the root is walked, never through a link.
    if (SaveArea_Holds(name, true)) return SaveArea_MakeFolders(name);
    char* folder = Copy(name, std::strlen(name));
    File_StripTrailingSeparator(folder);
    struct stat st;
    bool ok;
    if (std::strlen(folder) <= 1 && (folder[0] == '/' || folder[0] == '\\')) {
        ok = true;  // the root
    } else if (::lstat(folder, &st) == 0) {
        ok = S_ISDIR(st.st_mode);  // a link or a file is in the way
    } else {
        // With only "/a" present, "/a/b/c" asks for "/a/b", which asks for "/a". That one passes
        // the lstat test, and then b and c are made as the calls return.
        char* parent = File_GetPath(folder);
        if (!*parent) {
            // Only a name starting at the root has a parent here: the root itself.
            ok = (folder[0] == '/') && File_CreateDirectory(folder);
        } else {
            ok = File_CreateDirectoryTree(parent) && File_CreateDirectory(folder);
        }
        MM_FREE(parent);
    }
    MM_FREE(folder);
    return ok;
}

bool File_CreatePathDirectories(const char* path) {
    if (!path) return true;
    char* folder = File_GetPath(path);
    const bool ok = !*folder || File_CreateDirectoryTree(folder);
    MM_FREE(folder);
    return ok;
}

bool File_DeleteDirectoryTree(const char* name) {
    if (!name || !*name) return false;
    SavePlace place(name);
    if (!place.Reached()) return false;
    // A link as the last part makes this open fail. EmptyFolder takes over the descriptor and
    // closes it, so nothing is left to close on the way out.
    const int fd = ::openat(place.Folder(), place.Leaf(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        place.SayIfLink();
        return false;
    }
    return EmptyFolder(fd) && ::unlinkat(place.Folder(), place.Leaf(), AT_REMOVEDIR) == 0;
}

void File_StripTrailingSeparator(char* name) {
    if (!name) return;
    const size_t n = std::strlen(name);
    // The length test keeps "/" whole. "a/" becomes "a", but "a//" becomes "a/".
    if (n >= 2 && (name[n - 1] == '/' || name[n - 1] == '\\')) name[n - 1] = '\0';
}

char* File_GetExtension(const char* name) {
    if (!name) return Copy("", 0);
    const char* dot = UTF8_FindLastOf(name, '.', '.');
    return dot ? Copy(dot, std::strlen(dot)) : Copy("", 0);
}

char* File_GetName(const char* name) {
    if (!name) return Copy("", 0);
    const char* sep = UTF8_FindLastOf(name, '/', '\\');
    const char* start = sep ? sep + 1 : name;
    return Copy(start, std::strlen(start));
}

char* File_GetPath(const char* name) {
    if (!name) return Copy("", 0);
    const char* sep = UTF8_FindLastOf(name, '/', '\\');
    // "/a" and "a" both give "", so a caller that must tell them apart has to look at the first
    // character, as File_CreateDirectoryTree does.
    if (!sep || sep == name) return Copy("", 0);
    return Copy(name, static_cast<size_t>(sep - name));
}

char* File_GetCurrentDirectory() {
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return Copy("", 0);
    return Copy(cwd, std::strlen(cwd));
}
