// A move of a folder entry that never replaces what stands at its new name,
// also on the file systems whose rename takes no flags (network and
// encrypted home folders, most user-space file systems).
#pragma once

// Gives the entry `from` of the folder `fromFolder` (a descriptor, or
// AT_FDCWD) the name `to` of `toFolder`, only where nothing stands at `to`
// (a file, a folder, a link, one that points nowhere too) at the moment it
// takes the name; false with errno, EEXIST where something stands there.
// A link at `from` is moved itself, never what it points at.
//
// Where the file system refuses the rename that never replaces (EINVAL),
// the entry takes the new name as a hard link, which fails with EEXIST
// where anything stands, and its old name goes only while it still names
// the same file (device and inode): a file another writer put at the old
// name meanwhile stays, and the moved one keeps the new name; an old name
// another program removed meanwhile is gone as the move wanted. The move is
// done only where the entry then has the new name and not the old one: a
// file another writer put at the new name before that fails it with EEXIST
// (the entry keeps its old name alone), and an old name that cannot go
// fails it with that error once the new name went again (where that cannot
// go either, the entry keeps both names). The link is made of what stands
// at the old name as it is made: where another program put another file
// there after the entry was read, that file's link under the new name is
// taken back while the new name still names it, and the move fails with
// ENOENT, the other file at the old name alone. Where no such
// link can be made (a folder; another user's file under the kernel's rule
// on hard links; a file system without them), the new name is first taken
// by an empty entry of the move's own (a folder for a folder, else a file),
// made only where nothing stands, and the entry is then renamed over it;
// that empty entry goes again when the rename fails.
bool File_MoveNoReplace(int fromFolder, const char* from, int toFolder, const char* to);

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
