// The game's own files as the engine finds them, where the script built-ins
// do not reach far enough: the save file read without following a link, its
// place in the save area for what the player is told, the saves of a run
// that must not touch the file there, and the stop of the start when a file
// the game cannot run without is missing or damaged.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CInstance;
struct statvfs;

namespace gamefiles {

// How a file the readers would open was found.
enum class Found {
    kAbsent,      // no file by that name
    kNotPlain,    // a symbolic link (at the file or on its way), a folder or the like: taken as absent
    kUnreadable,  // a plain file whose bytes could not be read
    kRead,        // its bytes are in `bytes`
    kLink,        // (ReadSave) the save path is a symbolic link, not followed
};
// Reads the file a game file name opens (the save area's, else the game
// folder's) without following a link anywhere below its area.
Found ReadPlain(const std::string& name, std::string& bytes);
// Reads the save file. Something at its save path (whatever it is) is the
// save: a link there is kLink, and anything that does not read as a plain
// file reached through no link (no permission, a folder, a pipe, a link on
// the way) is kUnreadable, never absent, so it is not taken for a first
// start and saved over. Only with nothing there is the game folder's file
// read, as ReadPlain reads it (absent when it does not read: no save writes it).
Found ReadSave(const std::string& name, std::string& bytes);

// How a save that did not read is, after "The save file <path>": what
// stands there where that is no plain file (" is a folder, which could not
// be read", and so for a pipe, a socket and a device), else " could not be
// read".
std::string UnreadableWhy(const std::string& name);

// The save area's root folder, ending in '/'; "" when there is none.
std::string SaveAreaRoot();
// Where a name is written in the save area; "" when it is refused.
std::string SavePath(const std::string& name);
// The folder that holds it.
std::string SaveFolder(const std::string& name);
// Whether a file can be written there: the folder, or the nearest folder
// above it that exists (the writer makes the missing ones), takes new files.
bool SaveFolderWritable(const std::string& name);
// Whether the file system that folder lies on can take any save's file: a
// free inode (where it counts them) and room for the largest file a save
// writes (save_keys::kMostSaveBytes). A full disk, or one with blocks but no
// inode left, takes no new file, however writable its folders.
bool SaveFolderHasRoom(const std::string& name);
// Stands in for statvfs(3) in SaveFolderHasRoom (null: the system's own), so
// a test can give the save area's file system no inode or few bytes. Returns
// the seam it replaces.
using FolderSpaceSeam = int (*)(const char* folder, struct statvfs* fs);
FolderSpaceSeam SetFolderSpaceSeam(FolderSpaceSeam seam);
// Writes the bytes as the whole file at the name's save path (replaced
// atomically, never written through a link); false when not written.
bool WriteSaveFile(const std::string& name, const std::string& bytes);
// Renames a file of the save area, never over a file that is there, never a
// link and never through one below the area's root; false when it was not
// moved.
bool MoveSaveFile(const std::string& from, const std::string& to);
// Whether anything (a link included) is at the name's save path.
bool SavePathTaken(const std::string& name);
// The size of the plain file at the name's save path; -1 when there is none
// (nothing, a link, a folder, ...).
long long SaveFileSize(const std::string& name);

// Removes the temporary files that saves killed between their write and
// their name (a game ended by force, a machine that went down) left beside
// the save `name`, for it and for its copies (the names KeepCopy and
// MoveAside give): only what such a save can have left, which no writer
// holds, so another game's save under way on the same save area keeps its
// own, and no file the game did not make goes (SaveAreaFile.h). The console
// names each one removed, and each file another program put at such a name
// as the start looked at it that is kept under a name of its own, since
// another took that name meanwhile.
void RemoveAbandonedSaves(CInstance* self, CInstance* other, const std::string& name);

// One line on the console, where a player running the game from a terminal
// (or its -output file) reads what happened to the files.
void Tell(CInstance* self, CInstance* other, const std::string& line);
// A text of a file as a console line shows it: a control byte as \xHH, and
// a long text cut after its first 64 bytes, with its length.
std::string Shown(const std::string& text);

// The time stamp of a save's copy: the local date and time of the date value
// as "YYYYMMDD_HHMMSS", every part at its full width, so copies sort by when
// they were made and no two moments share a name (the unpadded date text
// lets 17:13:03 and 17:01:33 both read "17133").
std::string DamagedCopyStamp(CInstance* self, CInstance* other, double date);
// A copy of the save `name` lies beside it as "<name>.damaged-<time stamp>",
// with "-2", "-3", ... after it when that name is taken, for as many names
// as are taken. A copy takes its name so that a name taken meanwhile (by
// another game on the same save area) fails, and then tries the next, so it
// never replaces a file.
// Keeps `bytes` (a damaged save's) under a copy's name; the copy's name, ""
// when none was kept.
std::string KeepCopy(CInstance* self, CInstance* other, const std::string& name, const std::string& bytes);
// Moves the save file itself (one that cannot be read, or is larger than any
// save) to a copy's name, its bytes unread; the copy's name, "" when it was
// not moved.
std::string MoveAside(CInstance* self, CInstance* other, const std::string& name);
// Called with the save path of a copy's name found free, just before the
// copy takes it (null: nothing), so a test can take the name first. Returns
// the seam it replaces.
using CopyNameSeam = void (*)(const std::string& path);
CopyNameSeam SetBeforeCopyTakesName(CopyNameSeam seam);

// The console's words for a key of the save file and its value: the key,
// its text as the file holds it and, for a value that is the base64 of a
// text (a counter's, a statistic's, a list's), that text decoded.
std::string ValueText(const std::string& key, const std::string& stored, const std::string* decoded = nullptr);
// The same for a value that is no number.
std::string NoNumberText(const std::string& key, const std::string& stored, const std::string* decoded = nullptr);

// What the saves of this run do with the save file, as its load at start
// found it. Each load starts from kFile.
enum class SaveMode {
    kFile,      // a save starts from the file there and writes it back whole
    kFromText,  // a damaged file was loaded: a save starts from what was loaded
                // (the text given), not from the file, so none of its damage
                // lives on, while the file holds what the start read; after
                // one save reaches the file, kFile again
    kHeld,      // the file there could be neither read nor kept elsewhere:
                // nothing is saved in this run, so it stays as it is
};
// `copy`: the name of the damaged file's copy, which holds all the file held,
// `read` (kFromText).
void SetSaveMode(SaveMode mode, const std::string& loaded = std::string(), const std::string& copy = std::string(),
                 const std::string& read = std::string());
// Which keys are the game's, by section and key; a save that would be larger
// than a start reads leaves out keys that are not. Until it is set, none is
// left out.
using GameKeyTest = std::function<bool(std::string_view section, std::string_view key)>;
void SetGameKeys(GameKeyTest isGameKey);

// What the start's check makes of a save file's bytes: whether they are
// damaged, and the text a reader takes from them (their whole lines, each of
// the game's keys in its own section; empty for a file that is no save), and
// the console's lines on its keys whose values are no number, which a save
// says after the line on the damaged file.
struct CheckedSave {
    bool damaged = false;
    std::string text;
    std::vector<std::string> noNumbers;
};
using SaveCheck = std::function<CheckedSave(CInstance* self, CInstance* other, const std::string& bytes)>;
// The check a save runs on the file it starts from, set by the load at
// start. Until it is set, a save takes the file's text as it stands.
void SetSaveCheck(SaveCheck check);

// A line on what the open save does, said by CloseSave once the save's
// write is known: `written` when it reached the file, else `unwritten`
// (nothing when that is empty), in the order given.
void TellWhenSaved(const std::string& written, const std::string& unwritten);

// The save file opened for a save, as the save mode says, as an ini text
// with no name (so the engine writes nothing itself): an empty text that is
// never written (kHeld), the loaded text (kFromText, while the file holds
// what the start read, or none is there), or the file there read as a start
// reads it. A symbolic link in its place is taken as no file, never read
// through; a file larger than any save, or one that cannot be read (a
// folder, a pipe, no permission), is not read, and the save starts from
// nothing. What is done with either waits for CloseSave, so a full disk or
// a save area that takes no file leaves it as it was. A file changed during
// the run into one the check finds damaged (an editor's or a tool's,
// mid-write or not) is kept as a copy first, and the save starts from what
// the check reads of it, so it writes a file the next start reads whole;
// without a copy, this save does not replace it. The console names each,
// and each key whose value is no number.
void OpenSave(CInstance* self, CInstance* other, const std::string& name);
// ini_close of that save, and its text written as the whole file where the
// mode lets it. A link OpenSave found at the name is replaced by the save's
// file, and a file it could not read (or too large) is moved aside under a
// copy's name, only once that file is written whole; where it cannot be
// written, or the file there cannot be moved, what stands there stays as it
// was. The console says which. A save is judged by its own write, never by
// what the file holds a moment later (another game on the save area may
// have written it since). When the text would be larger than a start reads,
// keys that are not the game's are left out of it until it is not (a copy
// keeps them), and the console names them; when the game's own keys alone
// are larger, nothing is written. When the save did not reach the file, the
// console says so, naming the file and what stands there, once for saves
// that fail one after another; each of their lines is said once in such a
// run. True when the save was written; false, and no word, while saves are
// held.
bool CloseSave(CInstance* self, CInstance* other, const std::string& name);

// A game file the game cannot run without is missing or damaged: the message
// box of a damaged game file with `what` (printed where no box shows), and
// the game ends with exit code 1 at the end of this step.
void StopForDamagedGameFile(CInstance* self, CInstance* other, const std::string& what);
// Whether this start was stopped so: its creation goes no further and its end
// saves nothing, since the saved values were never read. Cleared by the
// controller's next creation.
bool StartStopped();
void ClearStartStop();

}  // namespace gamefiles
