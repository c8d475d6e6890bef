// The move that never replaces, with its ways for file systems whose rename
// takes no flags, and the removal of a name only as the file it names.
#include "engine/io/NoReplaceMove.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

FileRenameWithFlags g_renameWithFlags = nullptr;
FileMoveStepHook g_beforeLink = nullptr;
FileMoveStepHook g_afterLink = nullptr;
FileMoveStepHook g_beforeOldNameGoes = nullptr;
FileNameStepHook g_beforeTakeAside = nullptr;
FileNameStepHook g_afterTakenAside = nullptr;
FileMoveStepHook g_afterPlaceholder = nullptr;
// The files kept under a name of their own on this thread, not yet taken.
thread_local std::vector<FileKeptFile> g_kept;
// How deep a give-back runs inside the moves it makes, so a chain of
// failures each met by another program's act still ends.
thread_local int g_givingBack = 0;

// What a name of the caller's own holds after the name it is beside.
constexpr char kOwnMark[] = ".moving-";
constexpr size_t kOwnRandom = 16;  // hex digits
// The longest part of a last part that a name of the caller's own keeps, so
// it still fits a folder entry.
constexpr size_t kOwnStem = 200;

int RenameWithFlags(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (g_renameWithFlags) return g_renameWithFlags(fromFolder, from, toFolder, to, flags);
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool StatAt(int folder, const char* name, struct stat& st) {
    return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Whether linkat's error says that no hard link of this file can be made
// here (rather than that the name is taken, or the folder refuses a change).
bool NoLinkHere(int error) { return error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == ENOSYS; }

// A path's folder part (with its '/', "" for none) and last part, a '/'
// that ends it aside.
std::pair<std::string, std::string> Split(const char* name) {
    std::string path = name;
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// 64 bits no other program can foresee: the kernel's random bytes, else
// (no getrandom, nothing to read) the clock, the process and a count mixed.
uint64_t RandomBits() {
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) return bits;
    static std::atomic<uint64_t> count{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    bits = (static_cast<uint64_t>(now.tv_sec) * 1000000007u) ^ static_cast<uint64_t>(now.tv_nsec) ^
           (static_cast<uint64_t>(::getpid()) << 40) ^ (++count * 0x9E3779B97F4A7C15ull);
    // A last mix, so neighbouring inputs give unlike names.
    bits ^= bits >> 33;
    bits *= 0xFF51AFD7ED558CCDull;
    bits ^= bits >> 33;
    return bits;
}

// The name of the caller's own beside the folder part `folder` for the last
// part `leaf`.
std::string OwnName(const std::string& folder, const std::string& leaf) {
    char hex[kOwnRandom + 1];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(RandomBits()));
    const std::string stem = leaf.substr(0, kOwnStem);
    return folder + (stem.compare(0, 1, ".") == 0 ? "" : ".") + stem + kOwnMark + hex;
}

// A name as a path others can find it by: the folder's own path in front,
// where it can be had.
std::string PathOf(int folder, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    char path[PATH_MAX];
    ssize_t n = -1;
    if (folder == AT_FDCWD) {
        if (::getcwd(path, sizeof path)) n = static_cast<ssize_t>(std::strlen(path));
    } else {
        const std::string self = "/proc/self/fd/" + std::to_string(folder);
        n = ::readlink(self.c_str(), path, sizeof path - 1);
    }
    if (n <= 0) return name;
    std::string full(path, static_cast<size_t>(n));
    if (full.back() != '/') full += '/';
    return full + name;
}

void Keep(int folder, const std::string& name, const std::string& kept) {
    g_kept.push_back({PathOf(folder, name), PathOf(folder, kept)});
}

// Renames `name` (in `folder`) onto a fresh name of the caller's own made
// in `ownFolder` beside `beside` (a path there) from the last part `leaf`,
// where nothing stands: such a name cannot be foreseen, so nothing another
// program does reaches it. That name in `own`.
bool TakeAsideInto(int folder, const char* name, int ownFolder, const char* beside, const std::string& leaf,
                   std::string& own) {
    const std::string place = Split(beside).first;
    for (int attempt = 0; attempt < 4; ++attempt) {
        own = OwnName(place, leaf);
        struct stat st;
        if (StatAt(ownFolder, own.c_str(), st)) continue;
        if (g_beforeTakeAside) g_beforeTakeAside(name);
        if (::renameat(folder, name, ownFolder, own.c_str()) != 0) return false;
        if (g_afterTakenAside) g_afterTakenAside(name);
        return true;
    }
    errno = EEXIST;
    return false;
}

bool MoveNoReplace(int fromFolder, const char* from, int toFolder, const char* to, bool own);
std::string GiveBackTo(int ownFolder, const std::string& own, int folder, const char* name);

// What became of a name to be removed as the file it names.
enum class Removal {
    kRemoved,  // it went
    kOther,    // it names that file no more: another program removed it, or put its own there, which stays there
    kFailed,   // it cannot go (errno), and stays as it was
};

// Removes `name` only as the file `st`: taken aside onto a name of the
// caller's own, looked at there, and removed where it is that file; another
// file taken with it (renamed onto the name in that instant) goes back. A
// name of the caller's own is removed as it is: nothing else reaches it.
Removal RemoveAsTheFile(int folder, const char* name, const struct stat& st) {
    struct stat now;
    if (!StatAt(folder, name, now) || !SameFile(now, st)) return Removal::kOther;
    const int flags = S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0;
    if (!File_NameOwnNameIsBeside(Split(name).second.c_str()).empty()) {
        if (::unlinkat(folder, name, flags) == 0 || errno == ENOENT) return Removal::kRemoved;
        return Removal::kFailed;
    }
    std::string own;
    if (!File_TakeAside(folder, name, own)) return errno == ENOENT ? Removal::kOther : Removal::kFailed;
    struct stat took;
    if (!StatAt(folder, own.c_str(), took)) return Removal::kOther;
    if (SameFile(took, st)) {
        if (::unlinkat(folder, own.c_str(), flags) == 0) return Removal::kRemoved;
        const int error = errno;
        GiveBackTo(folder, own, folder, name);
        errno = error;
        return Removal::kFailed;
    }
    GiveBackTo(folder, own, folder, name);
    return Removal::kOther;
}

// The link that gave the new name has been made of whatever stood at the
// old name by then. Where that was the file `moved`, it has both names now:
// the old one goes as that file (RemoveAsTheFile), so a file another
// program renames onto it in that instant goes back to it, and the move is
// done; so is it where another writer put its own file at the old name
// after the link (that one stays), or another program removed the old name
// meanwhile. Where another program put another file at the old name before
// the link, the link is of that file, which then stands at both names: that
// link is taken back as that file (never a file put there since), the other
// file keeps its old name alone, and the move has not happened, the file
// read no longer there to move (ENOENT). One put at the new name instead
// took the move's place: the file keeps its old name alone, and the move
// has not happened (EEXIST). An old name of the caller's own goes as it is.
bool DropOldName(int fromFolder, const char* from, int toFolder, const char* to, const struct stat& moved, bool own) {
    if (g_afterLink) g_afterLink();
    struct stat now, old;
    const bool named = StatAt(toFolder, to, now);
    if (named && !SameFile(now, moved) && StatAt(fromFolder, from, old) && SameFile(old, now)) {
        RemoveAsTheFile(toFolder, to, now);
        errno = ENOENT;
        return false;
    }
    if (!named || !SameFile(now, moved)) {
        errno = named ? EEXIST : ENOENT;
        return false;
    }
    if (!StatAt(fromFolder, from, now) || !SameFile(now, moved)) return true;
    if (g_beforeOldNameGoes) g_beforeOldNameGoes();
    if (own ? ::unlinkat(fromFolder, from, 0) == 0 || errno == ENOENT
            : RemoveAsTheFile(fromFolder, from, moved) != Removal::kFailed)
        return true;
    // The old name cannot go: the new one goes again, so the move has not
    // happened rather than left a second name behind; where that cannot go
    // either, the file has both, and the move has not happened all the same.
    const int error = errno;
    RemoveAsTheFile(toFolder, to, moved);
    errno = error;
    return false;
}

// The new name taken first by an empty entry of the move's own, made only
// where nothing stands, and the entry renamed over it. An entry not of the
// caller's own is taken aside beside the new name first and looked at, so
// the rename moves the entry read (`moving`), never another program's put
// at the old name since: that one goes back, and the move fails (ENOENT).
bool MoveOntoPlaceholder(int fromFolder, const char* from, int toFolder, const char* to, const struct stat& moving,
                         bool own) {
    const bool folder = S_ISDIR(moving.st_mode);
    // The placeholder's identity, so a failed move removes it and nothing
    // another writer has put at the name since: a file's from the descriptor
    // that made it; a folder's (mkdirat gives none) read at once after.
    struct stat held;
    if (folder) {
        if (::mkdirat(toFolder, to, 0700) != 0) return false;
        if (!StatAt(toFolder, to, held)) return false;
    } else {
        const int fd = ::openat(toFolder, to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool known = ::fstat(fd, &held) == 0 || StatAt(toFolder, to, held);
        ::close(fd);
        if (!known) return false;
    }
    if (g_afterPlaceholder) g_afterPlaceholder();
    int sourceFolder = fromFolder;
    std::string source = from;
    if (!own) {
        std::string aside;
        if (!TakeAsideInto(fromFolder, from, toFolder, to, Split(from).second, aside)) {
            const int error = errno;
            RemoveAsTheFile(toFolder, to, held);
            errno = error;
            return false;
        }
        struct stat took;
        if (!StatAt(toFolder, aside.c_str(), took) || !SameFile(took, moving)) {
            GiveBackTo(toFolder, aside, fromFolder, from);
            RemoveAsTheFile(toFolder, to, held);
            errno = ENOENT;
            return false;
        }
        sourceFolder = toFolder;
        source = aside;
    }
    if (::renameat(sourceFolder, source.c_str(), toFolder, to) == 0) return true;
    const int error = errno;
    if (!own) GiveBackTo(sourceFolder, source, fromFolder, from);
    RemoveAsTheFile(toFolder, to, held);
    errno = error;
    return false;
}

bool MoveNoReplace(int fromFolder, const char* from, int toFolder, const char* to, bool own) {
    if (RenameWithFlags(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system takes no flag: a way that keeps the promise without it.
    struct stat moving;
    if (!StatAt(fromFolder, from, moving)) return false;
    if (!S_ISDIR(moving.st_mode)) {
        if (g_beforeLink) g_beforeLink();
        if (::linkat(fromFolder, from, toFolder, to, 0) == 0)
            return DropOldName(fromFolder, from, toFolder, to, moving, own);
        if (!NoLinkHere(errno)) return false;
    }
    return MoveOntoPlaceholder(fromFolder, from, toFolder, to, moving, own);
}

// Gives what stands at the caller's own name `own` (in `ownFolder`) the
// name `name` of `folder` where nothing stands there, else `name` with
// ".kept" (then "-2" ... "-16"), made where nothing stands; where none can
// be had it stays at `own`. The name it has, a path of `folder` (or of
// `ownFolder`, where it stays); a kept one is told (g_kept).
std::string GiveBackTo(int ownFolder, const std::string& own, int folder, const char* name) {
    const std::string base = Split(name).first + Split(name).second;
    if (g_givingBack < 4) {
        ++g_givingBack;
        for (int n = 0; n <= 16; ++n) {
            const std::string target = n == 0 ? base : base + ".kept" + (n == 1 ? "" : "-" + std::to_string(n));
            if (MoveNoReplace(ownFolder, own.c_str(), folder, target.c_str(), true)) {
                --g_givingBack;
                if (n > 0) Keep(folder, base, target);
                return target;
            }
            if (errno != EEXIST) break;
        }
        --g_givingBack;
    }
    g_kept.push_back({PathOf(folder, base), PathOf(ownFolder, own)});
    return own;
}

}  // namespace

bool File_MoveNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    return MoveNoReplace(fromFolder, from, toFolder, to, false);
}

bool File_MoveOwnNoReplace(int fromFolder, const char* own, int toFolder, const char* to) {
    return MoveNoReplace(fromFolder, own, toFolder, to, true);
}

std::string File_OwnNameBeside(const char* name) {
    const auto [folder, leaf] = Split(name);
    return OwnName(folder, leaf);
}

std::string File_NameOwnNameIsBeside(const char* entry) {
    const std::string e = entry;
    const size_t mark = std::strlen(kOwnMark), tail = mark + kOwnRandom;
    if (e.size() <= tail + 1 || e[0] != '.' || e.compare(e.size() - tail, mark, kOwnMark) != 0) return "";
    for (size_t i = e.size() - kOwnRandom; i < e.size(); ++i)
        if (!((e[i] >= '0' && e[i] <= '9') || (e[i] >= 'a' && e[i] <= 'f'))) return "";
    return e.substr(0, e.size() - tail);
}

bool File_TakeAside(int folder, const char* name, std::string& own, const char* besideName) {
    return TakeAsideInto(folder, name, folder, name, Split(besideName ? besideName : name).second, own);
}

std::string File_GiveBack(int folder, const std::string& own, const char* name) {
    return GiveBackTo(folder, own, folder, name);
}

bool File_RemoveIfNames(int folder, const char* name, const struct stat& st) {
    return RemoveAsTheFile(folder, name, st) == Removal::kRemoved;
}

std::vector<FileKeptFile> File_TakeKeptFiles(size_t from) {
    std::vector<FileKeptFile> taken;
    if (from >= g_kept.size()) return taken;
    taken.assign(g_kept.begin() + static_cast<std::ptrdiff_t>(from), g_kept.end());
    g_kept.resize(from);
    return taken;
}

size_t File_KeptFileCount() { return g_kept.size(); }

FileRenameWithFlags File_SetRenameWithFlags(FileRenameWithFlags call) {
    return std::exchange(g_renameWithFlags, call);
}

FileMoveStepHook File_SetBeforeLinkHook(FileMoveStepHook hook) {
    return std::exchange(g_beforeLink, hook);
}

FileMoveStepHook File_SetAfterLinkHook(FileMoveStepHook hook) {
    return std::exchange(g_afterLink, hook);
}

FileMoveStepHook File_SetBeforeOldNameGoesHook(FileMoveStepHook hook) {
    return std::exchange(g_beforeOldNameGoes, hook);
}

FileNameStepHook File_SetBeforeTakeAsideHook(FileNameStepHook hook) {
    return std::exchange(g_beforeTakeAside, hook);
}

FileNameStepHook File_SetAfterTakenAsideHook(FileNameStepHook hook) {
    return std::exchange(g_afterTakenAside, hook);
}

FileMoveStepHook File_SetAfterPlaceholderHook(FileMoveStepHook hook) {
    return std::exchange(g_afterPlaceholder, hook);
}
