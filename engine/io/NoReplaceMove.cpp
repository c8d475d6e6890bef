// The move that never replaces, with its ways for file systems whose rename
// takes no flags.
#include "engine/io/NoReplaceMove.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

FileRenameWithFlags g_renameWithFlags = nullptr;
FileMoveStepHook g_beforeLink = nullptr;
FileMoveStepHook g_afterLink = nullptr;
FileMoveStepHook g_beforeOldNameGoes = nullptr;

int RenameWithFlags(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) {
    if (g_renameWithFlags) return g_renameWithFlags(fromFolder, from, toFolder, to, flags);
    return ::renameat2(fromFolder, from, toFolder, to, flags);
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool StatAt(int folder, const char* name, struct stat& st) {
    return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// Removes `name` while it names the file `st`; whether it went.
bool UnlinkIfSame(int folder, const char* name, const struct stat& st, int flags) {
    struct stat now;
    return StatAt(folder, name, now) && SameFile(now, st) && ::unlinkat(folder, name, flags) == 0;
}

// Whether linkat's error says that no hard link of this file can be made
// here (rather than that the name is taken, or the folder refuses a change).
bool NoLinkHere(int error) { return error == EPERM || error == EMLINK || error == EOPNOTSUPP || error == ENOSYS; }

// The link that gave the new name has been made of whatever stood at the
// old name by then. Where that was the file `moved`, it has both names now:
// the old one goes while it names that file. The move is done once the new
// name is the file's and the old one is not. Another writer may have put
// its own file at the old name since the link was made: that one stays, and
// the move is done all the same; so is it where another program removed the
// old name meanwhile. Where another program put another file at the old
// name before the link, the link is of that file, which then stands at both
// names: that link is taken back while the new name still names it (never
// a file put there since), the other file keeps its old name alone, and the
// move has not happened, the file read no longer there to move (ENOENT). One
// put at the new name instead took the move's place: the file keeps its old
// name alone, and the move has not happened (EEXIST).
bool DropOldName(int fromFolder, const char* from, int toFolder, const char* to, const struct stat& moved) {
    if (g_afterLink) g_afterLink();
    struct stat now, old;
    const bool named = StatAt(toFolder, to, now);
    if (named && !SameFile(now, moved) && StatAt(fromFolder, from, old) && SameFile(old, now)) {
        UnlinkIfSame(toFolder, to, now, 0);
        errno = ENOENT;
        return false;
    }
    if (!named || !SameFile(now, moved)) {
        errno = named ? EEXIST : ENOENT;
        return false;
    }
    if (!StatAt(fromFolder, from, now) || !SameFile(now, moved)) return true;
    if (g_beforeOldNameGoes) g_beforeOldNameGoes();
    if (::unlinkat(fromFolder, from, 0) == 0 || errno == ENOENT) return true;
    // The old name cannot go: the new one goes again, so the move has not
    // happened rather than left a second name behind; where that cannot go
    // either, the file has both, and the move has not happened all the same.
    const int error = errno;
    UnlinkIfSame(toFolder, to, moved, 0);
    errno = error;
    return false;
}

// The new name taken first by an empty entry of the move's own, made only
// where nothing stands, and the entry renamed over it.
bool MoveOntoPlaceholder(int fromFolder, const char* from, int toFolder, const char* to, bool folder) {
    // The placeholder's identity, so a failed rename removes it and nothing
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
    if (::renameat(fromFolder, from, toFolder, to) == 0) return true;
    const int error = errno;
    UnlinkIfSame(toFolder, to, held, folder ? AT_REMOVEDIR : 0);
    errno = error;
    return false;
}

}  // namespace

bool File_MoveNoReplace(int fromFolder, const char* from, int toFolder, const char* to) {
    if (RenameWithFlags(fromFolder, from, toFolder, to, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // The file system takes no flag: a way that keeps the promise without it.
    struct stat moving;
    if (!StatAt(fromFolder, from, moving)) return false;
    const bool folder = S_ISDIR(moving.st_mode);
    if (!folder) {
        if (g_beforeLink) g_beforeLink();
        if (::linkat(fromFolder, from, toFolder, to, 0) == 0)
            return DropOldName(fromFolder, from, toFolder, to, moving);
        if (!NoLinkHere(errno)) return false;
    }
    return MoveOntoPlaceholder(fromFolder, from, toFolder, to, folder);
}

FileRenameWithFlags File_SetRenameWithFlags(FileRenameWithFlags call) {
    const FileRenameWithFlags old = g_renameWithFlags;
    g_renameWithFlags = call;
    return old;
}

FileMoveStepHook File_SetBeforeLinkHook(FileMoveStepHook hook) {
    const FileMoveStepHook old = g_beforeLink;
    g_beforeLink = hook;
    return old;
}

FileMoveStepHook File_SetAfterLinkHook(FileMoveStepHook hook) {
    const FileMoveStepHook old = g_afterLink;
    g_afterLink = hook;
    return old;
}

FileMoveStepHook File_SetBeforeOldNameGoesHook(FileMoveStepHook hook) {
    const FileMoveStepHook old = g_beforeOldNameGoes;
    g_beforeOldNameGoes = hook;
    return old;
}
