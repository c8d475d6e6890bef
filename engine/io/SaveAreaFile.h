// Whole-file writes into the game's save area: the one safe way for game data
// (unpacked archives, screenshots) to reach the disk.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

// Writes `size` bytes as the whole file at `path` below the save area folder
// `saveArea`, making the missing folders (the save area's own included). A
// path that starts with the save area folder is taken as inside it already.
// No step of the path below the save area may be ".." or a symbolic link, and
// an existing file is replaced, never written through (a link to it elsewhere
// keeps its old bytes). With no save area (null or empty) the path is taken
// from the current folder (or the root when absolute) under the same rules.
// The replacement is atomic: the bytes go to a temporary file beside the old
// one, are synced, and then renamed over it, and the folder is synced so the
// name reaches the disk too; a crash or failure at any point keeps the old
// file whole. The file renamed is the write's own: the temporary name is
// first taken aside onto a name of the write's (File_TakeAside) and looked
// at there, so a file another program renames onto the temporary name goes
// back to it (or, where that is taken again, is kept: File_TakeKeptFiles),
// and the bytes, still in the write's hands, are written anew. False when
// the file could not be written (callers report it in their own words); no
// partly written file stays behind. A folder that could not be synced once
// the file took its name fails the write as well, though the file keeps the
// name (LoadSave_LastWriteName says so).
bool LoadSave_WriteSaveFile(const char* saveArea, const char* path, const void* data, size_t size);

// LoadSave_WriteSaveFile for a file that must never replace another (a copy
// kept beside a file): the same folders, rules and atomic write, but the
// bytes take the name only where nothing stands there (a file, a folder, a
// link, one that points nowhere too) at the moment they take it, in a move
// that never replaces (NoReplaceMove.h: a rename with its flag, or a hard
// link where the file system takes no flag). A name taken before then, even
// while the bytes were written, or one another writer puts in the move's
// place before it is done, fails the write with errno EEXIST, and what
// stands there stays as it was. A name whose folder could not be synced is
// given back, so it is free again; a file whose temporary name cannot go
// once it has its own fails the write too, with both names (kTwoNames).
bool LoadSave_WriteNewSaveFile(const char* saveArea, const char* path, const void* data, size_t size);

// What a staged file (below) may take the place of when it is given its name.
enum class SaveStagedOver {
    kNothing,          // only a free name: a move that never replaces, EEXIST where anything stands
    kPlainFileOrLink,  // a plain file or a symbolic link there goes (the link itself, never what it points
                       // at); anything else there (a folder, a pipe) fails it with EEXIST
};

// A whole file written beside its name before anything at the name is
// touched, for a writer that sets aside or replaces what stands there only
// once its own bytes are whole, so a full disk or a read-only folder leaves
// what stood there as it was. Write puts the bytes in a temporary file in
// the name's folder (LoadSave_WriteSaveFile's folders and rules) and syncs
// them; Place gives that file the name. A file never placed is removed
// when the object goes. The temporary file ("." the name ".saving-" the
// process id "-" a count; once Place has taken it aside, that with
// ".moving-" and 16 random hex digits after it) is locked while the object
// holds it, as every
// writer here locks its own (LoadSave_RemoveAbandonedStagedFiles): made
// without a name and locked before it is given that one, where the file
// system makes files without a name (and /proc is there to name it
// through); elsewhere locked the moment after it is made under it.
class SaveStagedFile {
public:
    SaveStagedFile() = default;
    ~SaveStagedFile();
    SaveStagedFile(const SaveStagedFile&) = delete;
    SaveStagedFile& operator=(const SaveStagedFile&) = delete;

    // False with errno when the bytes could not be written whole (nothing
    // stays behind); a file written before and not placed is dropped first.
    bool Write(const char* saveArea, const char* path, const void* data, size_t size);
    // False with errno when the file could not take its name; it stays
    // written for another try, but where it keeps the name all the same
    // (LoadSave_LastWriteName: kUnsynced, kTwoNames).
    bool Place(SaveStagedOver over);
    bool Written() const { return folder_ >= 0; }

private:
    void Drop();
    void Release(bool remove);

    int file_ = -1;    // the temporary file, whose lock says a writer holds it
    int folder_ = -1;  // the folder the name is in
    std::string leaf_;
    std::string temporary_;
};

// Where a streamed write takes its bytes: fills at most `size` bytes at
// `data` and returns how many it gave, 0 at the end, or -1 when the source
// failed (nothing is then written).
using SaveWriteSource = long long (*)(void* context, void* data, size_t size);
// LoadSave_WriteSaveFile for bytes that come in blocks (archive entries,
// copies), so a large file never has to be held whole: the same folders,
// rules and atomic replacement; the old file stays when the source fails.
bool LoadSave_WriteSaveFileStream(const char* saveArea, const char* path, SaveWriteSource source, void* context);

// A source that hands out bytes already in memory: the context is a
// SaveMemoryBytes, advanced as it is read.
struct SaveMemoryBytes {
    const unsigned char* data;
    size_t left;
};
long long SaveSource_FromMemory(void* context, void* data, size_t size);

// Called once the bytes are in the temporary file, before they are synced and
// take the file's name; returning false fails the write there. Lets tests
// stand in for a crash or a full disk at the worst moment. Returns the hook
// it replaces; null (the default) runs none.
using SaveWriteStepHook = bool (*)();
SaveWriteStepHook LoadSave_SetBeforeCommitHook(SaveWriteStepHook hook);
// Called once a write's temporary file is made, just before it is locked
// (null, the default: none), so a test can stand in for another game's
// start that sweeps the save area in the instant between. Returns the hook
// it replaces.
using SaveStagingHook = void (*)();
SaveStagingHook LoadSave_SetBeforeStagedLockHook(SaveStagingHook hook);
// Stands in for the open(2) that makes a write's temporary file without a
// name in `folder` (O_TMPFILE; null: the system's own), so a test can be on
// a file system that makes none (-1 with EOPNOTSUPP), where the file is made
// under its name instead. Returns the call it replaces.
using SaveUnnamedOpen = int (*)(int folder);
SaveUnnamedOpen LoadSave_SetUnnamedFileOpen(SaveUnnamedOpen call);
// Called once a write's file has taken its name (null, the default: none),
// so a test can stand in for another writer that replaces it at once.
// Returns the hook it replaces.
using SaveWrittenHook = void (*)();
SaveWrittenHook LoadSave_SetAfterCommitHook(SaveWrittenHook hook);
// Stands in for fsync(2) on the folder a write's file was just named in
// (null: the system's own), so a test can be on a file system that refuses
// to sync a folder: -1 with errno fails the sync, as a disk that reports an
// error does (EINVAL: a file system that syncs no folder, taken as synced).
// Returns the call it replaces.
using SaveFolderSync = int (*)(int folder);
SaveFolderSync LoadSave_SetFolderSync(SaveFolderSync call);
// What the last write of this thread (above, or a staged file's Write or
// Place) left at its name, where it failed once its file had taken it.
enum class SaveNameLeft {
    kUntaken,    // its file never had the name (or the write did not fail)
    kUnsynced,   // its file keeps the name, but the folder could not be synced: the disk may not keep the name
    kGivenBack,  // the folder could not be synced, and a write that replaces nothing gave the name up again
    kTwoNames,   // its file keeps the name, and its temporary name beside it could not be removed
};
SaveNameLeft LoadSave_LastWriteName();

// A file a sweep (below) set aside and could not give its name back: the
// staged name it stood at, and the name it is kept under.
struct SaveKeptFile {
    std::string entry;
    std::string kept;
};

// Whether `entry` is a name a writer gives a copy of the file `name` (null:
// none is).
using SaveCopyNameTest = bool (*)(const char* name, const char* entry);
// Removes the temporary files that writers killed between their write and
// their name left in `folder` (a full path, reached through no link below a
// save area's root) for the file `name` and for its copies (`isCopy`). Only
// what such a writer can have left goes: a plain file of exactly a temporary
// file's name for one of them (names shorter than the part a temporary name
// keeps of them), owned by the process's user, with one link (or two, where
// the other is the name it was written for: a writer killed between the link
// and the removal of its temporary name, where the rename takes no flag),
// and held by no lock, neither a flock (a writer's, shared or exclusive) nor
// a record lock (fcntl, lockf). Anything else stays. A name a writer or a
// start gives such a file for a moment (File_OwnNameBeside) is taken as
// that file's. The file removed is the one checked: each is first moved
// aside to a name of this process's own that no other program can foresee
// (File_OwnNameBeside), made where nothing stands, and removed only where
// that name holds the file checked and it is still as above; else it goes
// back to its name, or, where another file took that name meanwhile, it is
// kept under the name with ".kept" (then "-2", "-3", ...), of a form no
// sweep removes, made where nothing stands, and told in `kept` (where
// given), as is one the move aside itself gave back so. The names removed.
std::vector<std::string> LoadSave_RemoveAbandonedStagedFiles(const char* folder, const char* name,
                                                             SaveCopyNameTest isCopy = nullptr,
                                                             std::vector<SaveKeptFile>* kept = nullptr);
// Called in LoadSave_RemoveAbandonedStagedFiles once a file has passed its
// checks, before it is moved aside (null, the default: none), with its
// name, so a test can stand in for another program that renames a file of
// its own onto that name in the instant between. Returns the hook it
// replaces.
using SaveSweepStepHook = void (*)(const char* entry);
SaveSweepStepHook LoadSave_SetBeforeSweepMovesHook(SaveSweepStepHook hook);
// Called there once the file is moved aside, before it is checked again
// (null, the default: none), with the name it stood at, so a test can stand
// in for another program that takes that name again in the instant between.
// Returns the hook it replaces.
SaveSweepStepHook LoadSave_SetAfterSweepMovesAsideHook(SaveSweepStepHook hook);
// Stands in for the process's user (geteuid) as the owner a file must have
// to be removed so (null: the system's own), so a test that cannot give a
// file to another user can make its own another user's. Returns the call it
// replaces.
using SaveOwnerCall = uid_t (*)();
SaveOwnerCall LoadSave_SetStagedOwner(SaveOwnerCall call);
