// Files below the save area's root reached without going through symbolic
// links, whoever names them.
//
// A save area's root (the game's, and that of the game that started this one)
// is opened as the system finds it: the folders above it are the user's own,
// and a data folder reached through a link must keep working. Below the root,
// every part of a path, the last one included, is opened one folder at a time
// with O_NOFOLLOW, and the operation is done relative to the descriptor of the
// last folder, so no link below the root is ever gone through and nothing is
// checked by name and then used by name. A link met on the way fails the
// operation as a missing file fails it, and the debug console says "Error!
// not allowing file operation through a symbolic link in '%s'.\n" with the
// path. Removing a link itself (a file delete, the emptying of a folder)
// touches nothing behind it and is not refused.
//
// Paths elsewhere (the game's bundle, names the sandbox lets through, a
// root itself) are used as the system takes them, links and all.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>

// A folder entry's longest name, with its terminator.
inline constexpr size_t kSaveWalkPartMax = 256;

// The walk from a root given as text: opens `root` as the system finds it
// (made with its missing parents first when `make`), then every folder of
// `rest` (a '/'-separated path below it) with O_NOFOLLOW, making the missing
// ones when `make`. The last part is not opened: it is copied into `leaf`.
// Returns the descriptor of the folder that holds it (the caller closes it),
// or -1 with errno set: ELOOP when a folder on the way is a symbolic link,
// ENOENT or ENOTDIR when one is missing or no folder, EINVAL for a "." or
// ".." step or an empty last part, ENAMETOOLONG for a part too long.
int SaveWalk_OpenParent(const char* root, const char* rest, bool make, char (&leaf)[kSaveWalkPartMax]);

// The length of the root of the save area that holds a full path (the root
// itself included), without its trailing '/'; 0 when no save area holds it.
size_t SaveArea_RootLength(const char* path);
// Whether a full path lies below a save area's root; with `rootItself` the
// root counts too.
bool SaveArea_Holds(const char* path, bool rootItself = false);

// The longest full path a file operation takes, with its terminator.
inline constexpr size_t kSavePathMax = 4096;

// The folder that holds a path's last part: walked as above when the path
// lies below a save area's root, else the system's own lookup (the current
// folder's descriptor and the whole path). The path is first taken as one
// full text (a relative one from the current folder, doubled separators and
// "." steps dropped, ".." steps folded, as the roots are), so no other
// spelling of a path below a root reaches it as the system finds it. A link
// on the way has been named on the console when it is not reached, unless
// `quiet` (for callers that report in their own words: threads other than
// the main one, the game's save file).
class SavePlace {
public:
    explicit SavePlace(const char* path, bool make = false, bool quiet = false);
    ~SavePlace();
    SavePlace(const SavePlace&) = delete;
    SavePlace& operator=(const SavePlace&) = delete;

    bool Reached() const { return reached_; }
    int Folder() const { return folder_; }
    const char* Leaf() const { return leaf_; }
    bool Guarded() const { return guarded_; }
    // The path ended in '/': only a folder may stand at the last part.
    bool NamesFolder() const { return namesFolder_; }
    int OpenFlags() const { return guarded_ ? O_NOFOLLOW : 0; }
    int StatFlags() const { return guarded_ ? AT_SYMLINK_NOFOLLOW : 0; }
    // Names the path on the console when the last part is a link below a
    // root (an operation on it was refused); errno is kept.
    void SayIfLink() const;

private:
    char full_[kSavePathMax];
    const char* path_ = full_;
    bool quiet_;
    const char* leaf_ = "";
    char part_[kSaveWalkPartMax];
    int folder_ = -1;
    bool reached_ = false;
    bool guarded_ = false;
    bool namesFolder_ = false;
};

// open(2) on a path, never through a link below a save area's root. The open
// itself never waits (a pipe with no one at its other end would hold it for
// ever); the caller's own O_NONBLOCK choice holds for what follows. Below a
// root only a plain file or a folder opens: a pipe or a device there is no
// file of the game's, and a read of one could wait as long as its writer
// wished; nor is a file that has another name (a hard link) opened for
// writing, which would change it under that name too. -1 with errno set.
int SaveArea_Open(const char* path, int flags, mode_t mode = 0, bool quiet = false);
// fopen on SaveArea_Open: "r", "w" or "a", with "+"; "b" and "t" change
// nothing. Null with errno set.
FILE* SaveArea_FOpen(const char* path, const char* mode, bool quiet = false);
// A folder opened for listing (its descriptor, O_RDONLY); below a root it may
// not be a link either. -1 with errno set.
int SaveArea_OpenFolder(const char* path);
// stat(2); below a root a link is not followed and counts as nothing there
// (ELOOP).
bool SaveArea_Stat(const char* path, struct stat* st, bool quiet = false);
// lstat(2): what stands at the path itself, a link there included (so a link
// is told from a file that does not open), reached through no link below a
// root; a link on the way fails it with ELOOP.
bool SaveArea_LStat(const char* path, struct stat* st, bool quiet = false);
// unlink(2) of a file (never a folder); below a root a link itself goes,
// never what it points at.
bool SaveArea_Unlink(const char* path);
// renameat2(2) with its flags; RENAME_NOREPLACE alone, never over what is
// there, also where the file system takes no flag (File_MoveNoReplace).
// Below a root a link at `from` is not moved: it counts as nothing there
// (ELOOP).
bool SaveArea_Rename(const char* from, const char* to, unsigned flags, bool quiet = false);
// Makes a folder and its missing parents below a save area's root, never
// through a link; the root itself (a path equal to it included) is made as
// the system finds its folders. True when the folder is there at the end.
bool SaveArea_MakeFolders(const char* path);
