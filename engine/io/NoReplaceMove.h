// A move of a folder entry that never replaces what stands at its new name,
// also on the file systems whose rename takes no flags (network and
// encrypted home folders, most user-space file systems).
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>
#include <vector>

// Gives the entry `from` of the folder `fromFolder` (a descriptor, or
// AT_FDCWD) the name `to` of `toFolder`, only where nothing stands at `to`
// (a file, a folder, a link, one that points nowhere too) at the moment it
// takes the name; false with errno, EEXIST where something stands there.
// A link at `from` is moved itself, never what it points at.
//
// Where the file system refuses the rename that never replaces (EINVAL),
// the entry takes the new name as a hard link, which fails with EEXIST
// where anything stands, and its old name goes only as the same file
// (device and inode), never another put there: it is renamed onto a name
// of the move's own (File_TakeAside), looked at there, and removed where it
// is the moved file; a file another program renamed onto the old name in
// that instant goes back to it (File_GiveBack), and one put there after
// stays. Either way the moved one keeps the new name; an old name another
// program removed meanwhile is gone as the move wanted. The move is done
// only where the entry then has the new name and not the old one: a file
// another writer put at the new name before that fails it with EEXIST (the
// entry keeps its old name alone), and an old name that cannot go fails it
// with that error once the new name went again (where that cannot go
// either, the entry keeps both names). The link is made of what stands at
// the old name as it is made: where another program put another file there
// after the entry was read, that file's link under the new name is taken
// back (File_RemoveIfNames), and the move fails with ENOENT, the other file
// at the old name alone. Where no such link can be made (a folder; another
// user's file under the kernel's rule on hard links; a file system without
// them), the new name is first taken by an empty entry of the move's own (a
// folder for a folder, else a file), made only where nothing stands; the
// entry is then taken aside beside it and, where that is the entry read,
// renamed over it, and where it is another program's, given back, the move
// failing with ENOENT. That empty entry goes again when the move fails.
bool File_MoveNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

// File_MoveNoReplace of an entry at a name of the caller's own (one that
// File_TakeAside gave it), which no other program reaches: its old name is
// removed as it is.
bool File_MoveOwnNoReplace(int fromFolder, const char* own, int toFolder, const char* to);

// A name of the caller's own for a moment beside `name` (a path in its
// folder: the same folder): "." and the name's last part (its first 200
// bytes; one that begins with "." keeps just that one) with ".moving-" and
// 16 random hex digits after it, which no other program can foresee. Made
// only by File_TakeAside, or by a move that never replaces.
std::string File_OwnNameBeside(const char* name);
// The last part of the name that `entry` (a last part) is a name of the
// caller's own beside, as File_OwnNameBeside makes it (taken as beginning
// with "."); "" where it has another form.
std::string File_NameOwnNameIsBeside(const char* entry);

// Renames `name` of the folder onto a fresh name of the caller's own
// (File_OwnNameBeside, made from `besideName`, or `name` where null), made
// where nothing stands: whatever stands at `name` in that instant, which
// the caller then looks at where no other program reaches it. That name
// (in the same folder as `name`) in `own`; false with errno (ENOENT:
// nothing stood there).
bool File_TakeAside(int folder, const char* name, std::string& own, const char* besideName = nullptr);

// Gives what stands at `own` (a name of the caller's own, from
// File_TakeAside) the name `name` of the same folder, only where nothing
// stands there; where something does by then, `name` with ".kept" after it
// (then "-2", ... "-16"), a form no start removes, made where nothing
// stands; where none can be had it stays at `own`. The name it has; one
// other than `name` is told in File_TakeKeptFiles.
std::string File_GiveBack(int folder, const std::string& own, const char* name);

// Removes `name` of the folder only while it names the file `st`, never a
// file another program puts there meanwhile: it is taken aside
// (File_TakeAside) and removed there where it is that file; another file
// taken with it goes back (File_GiveBack). Whether `st` went.
bool File_RemoveIfNames(int folder, const char* name, const struct stat& st);

// A file that a move or removal above took from a name another program had
// put it at, and could not give back because that name had been taken
// again: the name it stood at, and the name it is kept under (full paths,
// where the folder's path can be had; else as the call named them).
struct FileKeptFile {
    std::string name;
    std::string kept;
};
// The files kept so on this thread since the last call, in the order kept,
// from the `from`th on; those are forgotten, so each is told once.
std::vector<FileKeptFile> File_TakeKeptFiles(size_t from = 0);
// How many are kept on this thread and not yet taken.
size_t File_KeptFileCount();

// Stands in for the system's renameat2 in File_MoveNoReplace (null: the
// system's own), so a test can be on a file system that refuses its flag.
// Returns the call it replaces.
using FileRenameWithFlags = int (*)(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);
FileRenameWithFlags File_SetRenameWithFlags(FileRenameWithFlags call);
using FileMoveStepHook = void (*)();
// Called in File_MoveNoReplace once the old name has been read, just before
// the new name is linked to it (null, the default: none), so a test can
// stand in for another program that puts a file of its own at the old name
// in the instant between. Returns the hook it replaces.
FileMoveStepHook File_SetBeforeLinkHook(FileMoveStepHook hook);
// Called in File_MoveNoReplace once the new name is a hard link of the
// moved file, before its old name goes (null, the default: none), so a test
// can stand in for another writer that puts a file at the old name then.
// Returns the hook it replaces.
FileMoveStepHook File_SetAfterLinkHook(FileMoveStepHook hook);
// Called there once the old name is found to name the moved file still,
// just before it is removed (null, the default: none), so a test can stand
// in for another program that removes that name in the instant between.
// Returns the hook it replaces.
FileMoveStepHook File_SetBeforeOldNameGoesHook(FileMoveStepHook hook);
using FileNameStepHook = void (*)(const char* name);
// Called wherever a name is taken aside (File_TakeAside, and the moves and
// removals above) just before, with the name as the call named it (null,
// the default: none), so a test can stand in for another program that
// renames a file of its own onto it in the instant since it was looked at.
// Returns the hook it replaces.
FileNameStepHook File_SetBeforeTakeAsideHook(FileNameStepHook hook);
// Called there once the name has been renamed onto the caller's own, before
// that is looked at (null, the default: none), with the name, so a test can
// stand in for another program that takes the name again in the instant
// between. Returns the hook it replaces.
FileNameStepHook File_SetAfterTakenAsideHook(FileNameStepHook hook);
// Called in File_MoveNoReplace where the new name is taken by an empty
// entry of the move's own, once that is made, just before the old name is
// taken aside (null, the default: none), so a test can stand in for another
// program that puts an entry of its own at the old name in the instant
// since the move read it. Returns the hook it replaces.
FileMoveStepHook File_SetAfterPlaceholderHook(FileMoveStepHook hook);
