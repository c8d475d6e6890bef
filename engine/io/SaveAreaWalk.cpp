// The descriptor walk below the save areas' roots, and the file operations
// done through it.
#include "engine/io/SaveAreaWalk.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/code/Console.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/NoReplaceMove.h"

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kFolderMode = 0755;

// Makes a root with its parents, as the system finds them (links above the
// root are the user's own).
void MakeRoot(const char* root) {
    const std::string folder = root;
    for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
        ::mkdir(folder.substr(0, at).c_str(), kFolderMode);
    ::mkdir(folder.c_str(), kFolderMode);
}

int OpenRoot(const char* root, bool make) {
    int fd = ::open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && make) {
        MakeRoot(root);
        fd = ::open(root, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    return fd;
}

bool IsLink(int folder, const char* name) {
    const int error = errno;
    struct stat st;
    const bool link = ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    errno = error;
    return link;
}

// The refusal's console line; errno is kept.
void SayLink(const char* path, bool quiet) {
    if (quiet) return;
    const int error = errno;
    Console_Debug()->Output("Error! not allowing file operation through a symbolic link in '%s'.\n", path);
    errno = error;
}

// Opens the folder `name` in `parent` without following a link, making it
// when missing and `make`. -1 with errno set (ELOOP for a link).
int OpenStep(int parent, const char* name, bool make) {
    int fd = ::openat(parent, name, kFolderFlags);
    if (fd < 0 && errno == ENOENT && make) {
        if (::mkdirat(parent, name, kFolderMode) != 0 && errno != EEXIST) return -1;
        fd = ::openat(parent, name, kFolderFlags);
    }
    if (fd < 0 && IsLink(parent, name)) errno = ELOOP;
    return fd;
}

int Fail(int fd, int error) {
    if (fd >= 0) ::close(fd);
    errno = error;
    return -1;
}

// The save areas' roots: the game's and the launching game's ("" when unset).
const char* RootText(int which) {
    const char* root = which == 0 ? LoadSave_SaveRoot() : LoadSave_ParentAppWorkingDir();
    return root ? root : "";
}

// `path` as one full text in `out`: a relative one taken from the current
// folder, doubled '/' and "." steps dropped, ".." steps folded (one at the
// file system's root stays there), a trailing '/' kept. False when it does
// not fit or the current folder cannot be read.
bool Fold(const char* path, char* out, size_t size) {
    size_t n = 0;
    if (path[0] != '/') {
        if (!::getcwd(out, size)) return false;
        n = std::strlen(out);
        if (n == 1) n = 0;  // the file system's root: every step adds its own '/'
    }
    for (const char* at = path; *at;) {
        while (*at == '/') ++at;
        const char* end = at;
        while (*end && *end != '/') ++end;
        const size_t length = size_t(end - at);
        if (length == 2 && at[0] == '.' && at[1] == '.') {
            while (n > 0 && out[n - 1] != '/') --n;
            if (n > 0) --n;
        } else if (length > 0 && !(length == 1 && at[0] == '.')) {
            if (n + 1 + length + 1 > size) return false;
            out[n++] = '/';
            std::memcpy(out + n, at, length);
            n += length;
        }
        at = end;
    }
    if (n == 0) out[n++] = '/';
    const size_t given = std::strlen(path);
    if (given > 0 && path[given - 1] == '/' && n > 1) {
        if (n + 2 > size) return false;
        out[n++] = '/';
    }
    out[n] = '\0';
    return true;
}

// The length of `root` without its trailing '/' when it holds the full path
// (at a '/' boundary, or the whole path), else 0.
size_t Holding(const char* path, const char* root) {
    if (root[0] != '/') return 0;  // no root, or none a full path could lie in
    size_t n = std::strlen(root);
    while (n > 1 && root[n - 1] == '/') --n;
    if (n == 1) return 0;  // the file system's root is no save area
    if (std::strncmp(path, root, n) != 0 || (path[n] != '/' && path[n] != '\0')) return 0;
    return n;
}

}  // namespace

int SaveWalk_OpenParent(const char* root, const char* rest, bool make, char (&leaf)[kSaveWalkPartMax]) {
    leaf[0] = '\0';
    if (!root || !*root || !rest) return Fail(-1, EINVAL);
    int folder = OpenRoot(root, make);
    if (folder < 0) return -1;
    for (const char* at = rest;;) {
        while (*at == '/') ++at;
        const char* end = std::strchr(at, '/');
        const size_t n = end ? size_t(end - at) : std::strlen(at);
        const char* next = at + n;
        while (*next == '/') ++next;
        int error = 0;
        if (n == 0 || (n == 1 && at[0] == '.') || (n == 2 && at[0] == '.' && at[1] == '.'))
            error = EINVAL;  // nothing below the root, or a step that stays or climbs
        else if (n >= sizeof leaf)
            error = ENAMETOOLONG;
        if (error != 0) {
            leaf[0] = '\0';
            return Fail(folder, error);
        }
        std::memcpy(leaf, at, n);
        leaf[n] = '\0';
        if (!*next) return folder;  // the last part, left to the caller
        const int sub = OpenStep(folder, leaf, make);
        error = errno;
        ::close(folder);
        if (sub < 0) {
            leaf[0] = '\0';
            return Fail(-1, error);
        }
        folder = sub;
        at = next;
    }
}

namespace {

// The length of the folded root that holds a folded path (the deeper of the
// two), 0 when none does or the path is a root itself.
size_t FoldedRootBelow(const char* path) {
    size_t best = 0;
    for (int which = 0; which < 2; ++which) {
        const char* root = RootText(which);
        char folded[kSavePathMax];
        if (root[0] != '/' || !Fold(root, folded, sizeof folded)) continue;
        const size_t n = Holding(path, folded);
        if (n > best) best = n;
    }
    if (best == 0) return 0;
    const char* rest = path + best;
    while (*rest == '/') ++rest;
    return *rest ? best : 0;
}

}  // namespace

size_t SaveArea_RootLength(const char* path) {
    if (!path || path[0] != '/') return 0;
    // The deeper root wins when both hold the path.
    const size_t game = Holding(path, RootText(0));
    const size_t parent = Holding(path, RootText(1));
    return game > parent ? game : parent;
}

bool SaveArea_Holds(const char* path, bool rootItself) {
    const size_t n = SaveArea_RootLength(path);
    if (n == 0) return false;
    if (rootItself) return true;
    const char* rest = path + n;
    while (*rest == '/') ++rest;
    return *rest != '\0';
}

SavePlace::SavePlace(const char* path, bool make, bool quiet) : quiet_(quiet) {
    part_[0] = '\0';
    full_[0] = '\0';
    if (!path || !*path) {
        errno = ENOENT;
        return;
    }
    if (!Fold(path, full_, sizeof full_)) {
        full_[0] = '\0';
        errno = ENAMETOOLONG;
        return;
    }
    const size_t n = FoldedRootBelow(full_);
    if (n == 0) {
        folder_ = AT_FDCWD;
        leaf_ = path_;
        reached_ = true;
        return;
    }
    guarded_ = true;
    namesFolder_ = path_[std::strlen(path_) - 1] == '/';
    char root[kSavePathMax];
    std::memcpy(root, path_, n);
    root[n] = '\0';
    folder_ = SaveWalk_OpenParent(root, path_ + n, make, part_);
    reached_ = folder_ >= 0;
    leaf_ = part_;
    if (!reached_ && errno == ELOOP) SayLink(path_, quiet_);
}

SavePlace::~SavePlace() {
    if (guarded_ && folder_ >= 0) ::close(folder_);
}

void SavePlace::SayIfLink() const {
    if (guarded_ && reached_ && IsLink(folder_, leaf_)) SayLink(path_, quiet_);
}

int SaveArea_Open(const char* path, int flags, mode_t mode, bool quiet) {
    SavePlace place(path, false, quiet);
    if (!place.Reached()) return -1;
    if (place.NamesFolder()) flags |= O_DIRECTORY;
    // Below a root a file is cut to nothing only once it is known to be one
    // that may be written in place.
    const bool writes = (flags & O_ACCMODE) != O_RDONLY;
    const int truncate = place.Guarded() ? flags & O_TRUNC : 0;
    const int fd = ::openat(place.Folder(), place.Leaf(),
                            (flags & ~truncate) | O_NONBLOCK | place.OpenFlags() | O_CLOEXEC, mode);
    if (fd < 0) {
        place.SayIfLink();
        return -1;
    }
    struct stat st;
    if (place.Guarded()) {
        if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return Fail(fd, ENXIO);
        // A file that has another name (a hard link) is never changed in
        // place, or its bytes would change under that name too: the
        // whole-file writers give the area's name a new file instead.
        if (writes && S_ISREG(st.st_mode) && st.st_nlink > 1) return Fail(fd, EMLINK);
        if (truncate && ::ftruncate(fd, 0) != 0) return Fail(fd, errno);
    }
    if (!(flags & O_NONBLOCK)) {
        const int status = ::fcntl(fd, F_GETFL);
        if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) return Fail(fd, errno);
    }
    return fd;
}

FILE* SaveArea_FOpen(const char* path, const char* mode, bool quiet) {
    if (!mode) return nullptr;
    const bool update = std::strchr(mode, '+') != nullptr;
    int flags;
    const char* streamMode;
    switch (mode[0]) {
        case 'r':
            flags = update ? O_RDWR : O_RDONLY;
            streamMode = update ? "r+" : "r";
            break;
        case 'w':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            streamMode = update ? "w+" : "w";
            break;
        case 'a':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            streamMode = update ? "a+" : "a";
            break;
        default:
            errno = EINVAL;
            return nullptr;
    }
    const int fd = SaveArea_Open(path, flags, 0666, quiet);
    if (fd < 0) return nullptr;
    FILE* stream = ::fdopen(fd, streamMode);
    if (!stream) ::close(fd);
    return stream;
}

int SaveArea_OpenFolder(const char* path) { return SaveArea_Open(path, O_RDONLY | O_DIRECTORY); }

namespace {

// Whether a link stands at the last part below a root (named on the console);
// errno is ELOOP then.
bool RefusedLink(const SavePlace& place, const struct stat& st) {
    if (!place.Guarded() || !S_ISLNK(st.st_mode)) return false;
    place.SayIfLink();
    errno = ELOOP;
    return true;
}

// fstatat(2) of a path's last part in the folder the walk reached, a link
// there refused unless `link`; a path that ends in '/' names a folder only.
bool StatLeaf(const SavePlace& place, struct stat* st, int flags, bool link) {
    if (!place.Reached() || ::fstatat(place.Folder(), place.Leaf(), st, flags) != 0) return false;
    if (!link && RefusedLink(place, *st)) return false;
    if (place.NamesFolder() && !S_ISDIR(st->st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

}  // namespace

bool SaveArea_Stat(const char* path, struct stat* st, bool quiet) {
    SavePlace place(path, false, quiet);
    return StatLeaf(place, st, place.StatFlags(), false);
}

bool SaveArea_LStat(const char* path, struct stat* st, bool quiet) {
    SavePlace place(path, false, quiet);
    return StatLeaf(place, st, AT_SYMLINK_NOFOLLOW, true);
}

bool SaveArea_Unlink(const char* path) {
    SavePlace place(path);
    return place.Reached() && !place.NamesFolder() && ::unlinkat(place.Folder(), place.Leaf(), 0) == 0;
}

bool SaveArea_Rename(const char* from, const char* to, unsigned flags, bool quiet) {
    SavePlace source(from, false, quiet);
    SavePlace destination(to, false, quiet);
    struct stat st;
    if (!destination.Reached() || !StatLeaf(source, &st, AT_SYMLINK_NOFOLLOW, false)) return false;
    if (flags == RENAME_NOREPLACE)
        return File_MoveNoReplace(source.Folder(), source.Leaf(), destination.Folder(), destination.Leaf());
    return ::renameat2(source.Folder(), source.Leaf(), destination.Folder(), destination.Leaf(), flags) == 0;
}

bool SaveArea_MakeFolders(const char* path) {
    const size_t n = SaveArea_RootLength(path);
    if (n == 0) return false;
    struct stat st;
    if (!SaveArea_Holds(path)) {
        // The root itself, made as the system finds its folders.
        const std::string root(path, n);
        if (::stat(root.c_str(), &st) != 0) MakeRoot(root.c_str());
        return ::stat(root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    SavePlace place(path, true);
    if (!place.Reached()) return false;
    if (::mkdirat(place.Folder(), place.Leaf(), kFolderMode) != 0 && errno != EEXIST) return false;
    if (::fstatat(place.Folder(), place.Leaf(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) place.SayIfLink();
    return S_ISDIR(st.st_mode);
}
