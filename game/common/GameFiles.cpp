// The game's files through the engine's save-area mapping and its walk below the
// area's root, which follows no link.
#include "game/common/GameFiles.h"

#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "engine/io/LoadSavePaths.h"
#include "engine/io/NoReplaceMove.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/StartUp.h"
#include "engine/system/RunnerFiles.h"
#include "engine/system/RunnerPaths.h"
#include "game/GameCodeRefs.h"
#include "game/common/SaveFileKeys.h"
#include "game/common/ScriptSupport.h"

namespace gamefiles {

namespace {
constexpr size_t kPathSize = 4096;
bool g_startStopped = false;
SaveMode g_saveMode = SaveMode::kFile;
std::string g_loadedText;       // what a kFromText save starts from
std::string g_copy;             // the damaged file's copy (kFromText)
std::string g_startRead;        // the damaged file's bytes as the start read them (kFromText)
std::string g_opened;           // the file's text the open save started from (kFile)
bool g_openedKept = false;        // the file there is kept as it is by this save (no copy of it could be made)
// What the open save found at the file's name besides a save it reads; what
// is done with it waits until the save's own file is whole.
enum class AtName {
    kSave,      // a save, or nothing: the save's file replaces it
    kSetAside,  // a file that cannot be read or is larger than any save: set aside, then replaced
    kLink,      // a symbolic link: replaced, never followed
};
AtName g_atName = AtName::kSave;
std::string g_setAsideWhy;        // how the file set aside is, after "The save file <path>"
bool g_setAsideUnreadable = false;  // it could not be read (else it is too large)
bool g_takenMeanwhile = false;    // it was set aside, and another file took the name before the save's could
std::string g_openedCopy;         // the copy this save's open kept of the file there
bool g_openedLoaded = false;      // the open save started from the loaded text (kFromText)
GameKeyTest g_isGameKey;
SaveCheck g_check;
bool g_lastSaveFailed = false;  // so saves that fail one after another are named once
// The lines the saves of this run of failures said (each is said once);
// the next save that reaches its file ends the run.
std::vector<std::string> g_failureLines;
// What the save's write, where it failed, left at the name once its file had taken it.
SaveNameLeft g_nameLeft = SaveNameLeft::kUntaken;
// The open save's lines that wait for its write: what each says when the save
// reached the file, and when it did not.
std::vector<std::pair<std::string, std::string>> g_whenSaved;
}  // namespace

Found ReadPlain(const std::string& name, std::string& bytes) {
    bytes.clear();
    char path[kPathSize];
    path[0] = 0;
    LoadSave_ResolveReadPath(path, sizeof path, name.c_str());
    struct stat st;
    if (!path[0]) return Found::kAbsent;
    if (!SaveArea_LStat(path, &st, true)) return errno == ELOOP ? Found::kNotPlain : Found::kAbsent;
    if (!Runner_IsFileWithoutLinks(path)) return Found::kNotPlain;
    int64_t length = 0;
    uint8_t* block = Runner_ReadFileWithoutLinks(path, &length);
    if (!block) return Runner_IsFileWithoutLinks(path) ? Found::kUnreadable : Found::kNotPlain;
    bytes.assign(reinterpret_cast<const char*>(block), static_cast<size_t>(length));
    MM_FREE(block);
    return Found::kRead;
}

Found ReadSave(const std::string& name, std::string& bytes) {
    bytes.clear();
    const std::string path = SavePath(name);
    struct stat st;
    if (path.empty() || !SaveArea_LStat(path.c_str(), &st, true)) {
        // Nothing there: the readers' own order, the game folder's file, which
        // no save writes, so one that does not read is as none.
        if (path.empty() || errno == ENOENT || errno == ENOTDIR)
            return ReadPlain(name, bytes) == Found::kRead ? Found::kRead : Found::kAbsent;
        return Found::kUnreadable;  // it may be there: not known to be absent
    }
    if (S_ISLNK(st.st_mode)) return Found::kLink;
    int64_t length = 0;
    uint8_t* block = Runner_ReadFileWithoutLinks(path.c_str(), &length);
    if (!block) return Found::kUnreadable;
    bytes.assign(reinterpret_cast<const char*>(block), static_cast<size_t>(length));
    MM_FREE(block);
    return Found::kRead;
}

std::string SaveAreaRoot() { return GetSavePrePend(); }

std::string SavePath(const std::string& name) {
    char path[kPathSize];
    path[0] = 0;
    LoadSave_ResolveSavePath(path, sizeof path, name.c_str());
    return path;
}

std::string SaveFolder(const std::string& name) {
    std::string path = SavePath(name);
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

namespace {

// The save folder of a name, or the nearest folder above it that exists
// (the writer makes the missing ones), reached through no link below the
// area's root; "" when a file or a link stands in the way, or none is found.
std::string NearestFolder(const std::string& name) {
    std::string folder = SaveFolder(name);
    while (!folder.empty()) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        struct stat st;
        if (SaveArea_Stat(folder.c_str(), &st, true)) return S_ISDIR(st.st_mode) ? folder : std::string();
        // A link that points nowhere stands where the folder would be made.
        if (errno != ENOENT || SaveArea_LStat(folder.c_str(), &st, true)) return "";
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos || folder == "/") return "";
        folder.resize(slash + 1);
    }
    return "";
}

}  // namespace

bool SaveFolderWritable(const std::string& name) {
    const std::string folder = NearestFolder(name);
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

namespace {
FolderSpaceSeam g_folderSpace = nullptr;
}  // namespace

bool SaveFolderHasRoom(const std::string& name) {
    const std::string folder = NearestFolder(name);
    struct statvfs fs;
    if (folder.empty() || (g_folderSpace ? g_folderSpace(folder.c_str(), &fs) : ::statvfs(folder.c_str(), &fs)) != 0)
        return false;
    // A file system that counts no inodes (it reports none at all) has no
    // such bound.
    const bool inode = fs.f_files == 0 || fs.f_favail > 0;
    const double bytes = double(fs.f_bavail) * double(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    return inode && bytes >= double(save_keys::kMostSaveBytes);
}

FolderSpaceSeam SetFolderSpaceSeam(FolderSpaceSeam seam) {
    return std::exchange(g_folderSpace, seam);
}

bool WriteSaveFile(const std::string& name, const std::string& bytes) {
    return LoadSave_WriteSaveFile(name.c_str(), bytes.data(), bytes.size());
}

bool MoveSaveFile(const std::string& from, const std::string& to) {
    // The game's own lines say what became of a save: the walk stays quiet.
    return SaveArea_Rename(SavePath(from).c_str(), SavePath(to).c_str(), RENAME_NOREPLACE, true);
}

bool SavePathTaken(const std::string& name) {
    const std::string path = SavePath(name);
    struct stat st;
    return !path.empty() && (SaveArea_LStat(path.c_str(), &st, true) || (errno != ENOENT && errno != ENOTDIR));
}

long long SaveFileSize(const std::string& name) {
    const std::string path = SavePath(name);
    struct stat st;
    return !path.empty() && SaveArea_LStat(path.c_str(), &st, true) && S_ISREG(st.st_mode) ? st.st_size : -1;
}

namespace {

// What a copy's name holds between the save's name and its time stamp.
constexpr char kCopyMark[] = ".damaged-";

// Whether `text` holds `count` digits at `at`, whose number lies from `least` to `most`.
bool DigitsAt(const std::string& text, size_t at, size_t count, int least, int most) {
    if (at + count > text.size()) return false;
    int n = 0;
    for (size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + (text[i] - '0');
    }
    return n >= least && n <= most;
}

// Whether `entry` is a name TakeCopyName gives a copy of the save `name`:
// the name, ".damaged-" and a time stamp of DamagedCopyStamp's, then nothing
// or "-" and a number from 2 on, as std::to_string writes it.
bool IsCopyName(const char* name, const char* entry) {
    const std::string e = entry, stem = std::string(name) + kCopyMark;
    const size_t at = stem.size();
    if (e.compare(0, at, stem) != 0 || e.size() < at + 15 || e[at + 8] != '_') return false;
    if (!DigitsAt(e, at, 4, 0, 9999) || !DigitsAt(e, at + 4, 2, 1, 12) || !DigitsAt(e, at + 6, 2, 1, 31) ||
        !DigitsAt(e, at + 9, 2, 0, 23) || !DigitsAt(e, at + 11, 2, 0, 59) || !DigitsAt(e, at + 13, 2, 0, 59))
        return false;
    if (e.size() == at + 15) return true;
    const std::string n = e.substr(at + 16);
    constexpr char kMost[] = "18446744073709551615";  // the largest 64-bit count
    return e[at + 15] == '-' && !n.empty() && n.find_first_not_of("0123456789") == std::string::npos &&
           n[0] != '0' && n != "1" && (n.size() < sizeof kMost - 1 || (n.size() == sizeof kMost - 1 && n <= kMost));
}

// Files another program renamed onto a name the game was moving a file of
// its own from, in that instant, which could not go back to that name
// because yet another took it: each said once, with where it is kept.
void TellKeptFiles(CInstance* self, CInstance* other) {
    for (const FileKeptFile& k : File_TakeKeptFiles())
        Tell(self, other,
             "The file " + k.name + ", which no save of the game left, is kept as " + k.kept +
                 ": another file took its name as the game moved a file of its own from there");
}

}  // namespace

void RemoveAbandonedSaves(CInstance* self, CInstance* other, const std::string& name) {
    const std::string path = SavePath(name), folder = SaveFolder(name);
    if (path.empty() || folder.empty()) return;
    std::vector<SaveKeptFile> kept;
    for (const std::string& left :
         LoadSave_RemoveAbandonedStagedFiles(folder.c_str(), path.c_str() + folder.size(), IsCopyName, &kept))
        Tell(self, other, "The file " + folder + left + ", which a save that did not finish left, is removed");
    // Another program's file, put at such a name as the start checked it.
    for (const SaveKeptFile& k : kept)
        Tell(self, other,
             "The file " + folder + k.entry + ", which no save of the game left, is kept as " + folder + k.kept +
                 ": another file took its name as the start looked at it");
    // Those of the start's moves before (a save left by a start from
    // another folder, a flattened file).
    TellKeptFiles(self, other);
}

void Tell(CInstance* self, CInstance* other, const std::string& line) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::show_debug_message, line.c_str());
}

std::string Shown(const std::string& text) {
    constexpr size_t kMostShown = 64;
    std::string shown;
    for (size_t i = 0; i < text.size() && i < kMostShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != 0x7f) {
            shown += char(c);
            continue;
        }
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += hex;
    }
    if (text.size() > kMostShown) shown += "... (" + std::to_string(text.size()) + " bytes)";
    return shown;
}

std::string DamagedCopyStamp(CInstance* self, CInstance* other, double date) {
    namespace builtin = game::builtin;
    int parts[6];
    const BuiltinRefEntry* getters[6] = {&builtin::date_get_year, &builtin::date_get_month, &builtin::date_get_day,
                                         &builtin::date_get_hour, &builtin::date_get_minute, &builtin::date_get_second};
    for (int i = 0; i < 6; ++i) parts[i] = int(script::BuiltinReal(self, other, *getters[i], date));
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", parts[0], parts[1], parts[2], parts[3], parts[4],
                  parts[5]);
    return text;
}

namespace {

CopyNameSeam g_beforeCopyTakesName = nullptr;

// Whether anything stands at a name of the save area (a link that points
// nowhere, a folder too); kUnknown when that cannot be told (a folder on the
// way that cannot be searched).
enum class NameState { kFree, kTaken, kUnknown };
NameState StateOf(const std::string& name) {
    const std::string path = SavePath(name);
    struct stat st;
    if (path.empty()) return NameState::kUnknown;
    if (SaveArea_LStat(path.c_str(), &st, true)) return NameState::kTaken;
    return errno == ENOENT || errno == ENOTDIR ? NameState::kFree : NameState::kUnknown;
}

// Gives a copy of the save `name` the first free name of this moment's: the
// numbers go on for as long as names are taken, so only a copy that cannot
// be written or moved fails. `take` (the copy's write or move) takes a name
// so that one taken by then fails; a name that failed and is taken now went
// to another game's copy meanwhile, and the next is tried. The name taken;
// "" when none was.
template <typename Take>
std::string TakeCopyName(CInstance* self, CInstance* other, const std::string& name, Take&& take) {
    // One reading of the clock, so the parts all belong to the same moment.
    const double now = script::BuiltinReal(self, other, game::builtin::date_current_datetime);
    const std::string stem = name + kCopyMark + DamagedCopyStamp(self, other, now);
    for (uint64_t n = 1;; ++n) {
        const std::string copy = n == 1 ? stem : stem + "-" + std::to_string(n);
        // Anything there (a folder, a link that points nowhere) takes the name.
        const NameState state = StateOf(copy);
        if (state == NameState::kTaken) continue;
        if (state == NameState::kUnknown) return "";
        if (g_beforeCopyTakesName) g_beforeCopyTakesName(SavePath(copy));
        if (take(copy)) return copy;
        // Only a name another took goes on to the next (a take that failed
        // of itself may still have left something there).
        if (errno != EEXIST || StateOf(copy) != NameState::kTaken) return "";
    }
}

}  // namespace

std::string KeepCopy(CInstance* self, CInstance* other, const std::string& name, const std::string& bytes) {
    const std::string copy = TakeCopyName(self, other, name, [&](const std::string& copy) {
        return LoadSave_WriteNewSaveFile(copy.c_str(), bytes.data(), bytes.size());
    });
    TellKeptFiles(self, other);
    return copy;
}

std::string MoveAside(CInstance* self, CInstance* other, const std::string& name) {
    const std::string copy =
        TakeCopyName(self, other, name, [&](const std::string& copy) { return MoveSaveFile(name, copy); });
    TellKeptFiles(self, other);
    return copy;
}

CopyNameSeam SetBeforeCopyTakesName(CopyNameSeam seam) {
    return std::exchange(g_beforeCopyTakesName, seam);
}

std::string ValueText(const std::string& key, const std::string& stored, const std::string* decoded) {
    return "The key " + key + " in the save file holds \"" + Shown(stored) + "\"" +
           (decoded ? " (\"" + Shown(*decoded) + "\" decoded)" : "");
}

std::string NoNumberText(const std::string& key, const std::string& stored, const std::string* decoded) {
    return ValueText(key, stored, decoded) + ", which is no number";
}

void SetSaveMode(SaveMode mode, const std::string& loaded, const std::string& copy, const std::string& read) {
    g_saveMode = mode;
    g_loadedText = mode == SaveMode::kFromText ? loaded : std::string();
    g_copy = mode == SaveMode::kFromText ? copy : std::string();
    g_startRead = mode == SaveMode::kFromText ? read : std::string();
    g_lastSaveFailed = false;
    g_failureLines.clear();
}

void TellWhenSaved(const std::string& written, const std::string& unwritten) {
    g_whenSaved.emplace_back(written, unwritten);
}

void SetGameKeys(GameKeyTest isGameKey) { g_isGameKey = std::move(isGameKey); }
void SetSaveCheck(SaveCheck check) { g_check = std::move(check); }

namespace {

// A line of a save that does not reach its file: said once in a run of
// saves that fail one after another, however many of them meet the same.
void TellOfFailure(CInstance* self, CInstance* other, const std::string& line) {
    if (std::find(g_failureLines.begin(), g_failureLines.end(), line) != g_failureLines.end()) return;
    g_failureLines.push_back(line);
    Tell(self, other, line);
}

// What stands at a name that is no plain file, as the console names it.
const char* KindOf(const struct stat& st) {
    return S_ISDIR(st.st_mode)                         ? "folder"
           : S_ISFIFO(st.st_mode)                      ? "pipe"
           : S_ISSOCK(st.st_mode)                      ? "socket"
           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "device"
                                                        : "file";
}

}  // namespace

std::string UnreadableWhy(const std::string& name) {
    const std::string path = SavePath(name);
    struct stat st;
    if (!path.empty() && SaveArea_LStat(path.c_str(), &st, true) && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return std::string(" is a ") + KindOf(st) + ", which could not be read";
    return " could not be read";
}

namespace {

// The text a save starts from: the file there read as a start reads it, or
// the loaded text (kFromText) while the file holds what the start read (or
// none is there to read). `g_opened` gets the file's bytes, as a copy of
// the file as it was keeps them.
std::string FileToSaveFrom(CInstance* self, CInstance* other, const std::string& name) {
    const std::string file = "The save file " + SavePath(name);
    const long long size = SaveFileSize(name);
    if (size > save_keys::kMostSaveBytes) {
        // As at a start: far larger than a save, so not read (it could take
        // all the memory), but set aside whole once the save's file is.
        g_atName = AtName::kSetAside;
        g_setAsideWhy = " is " + std::to_string(size) + " bytes, more than any save holds";
        g_setAsideUnreadable = false;
        return "";
    }
    Found found = ReadSave(name, g_opened);
    // Replaced, never read through, once the save's file is whole.
    if (found == Found::kLink) g_atName = AtName::kLink;
    if (found == Found::kUnreadable) {
        // As at a start: set aside whole, nothing read through it, so the
        // run's values take its place and none of its bytes is lost.
        g_atName = AtName::kSetAside;
        g_setAsideWhy = UnreadableWhy(name);
        g_setAsideUnreadable = true;
        found = Found::kAbsent;
    }
    // The damaged file the start loaded, kept as its copy: the save starts
    // from what was loaded, so none of its damage lives on.
    if (g_saveMode == SaveMode::kFromText && (found != Found::kRead || g_opened == g_startRead)) {
        g_openedLoaded = true;
        return g_loadedText;
    }
    if (found != Found::kRead) {
        g_opened.clear();
        return "";
    }
    if (!g_check) return g_opened;
    CheckedSave checked = g_check(self, other, g_opened);
    if (!checked.damaged) return std::move(checked.text);
    // Changed since the start read it: kept first, so nothing of it is lost
    // when the save writes what can be read of it.
    const std::string damaged = file + " changed while the game ran and is damaged";
    g_openedCopy = KeepCopy(self, other, name, g_opened);
    if (g_openedCopy.empty()) {
        g_openedKept = true;
        TellOfFailure(self, other,
                      damaged + ", and no copy of it could be kept in " + SaveFolder(name) +
                          ": this save does not replace it");
        for (const std::string& line : checked.noNumbers) TellOfFailure(self, other, line);
        return "";
    }
    const std::string kept = damaged + ": a copy of it is kept as " + SavePath(g_openedCopy);
    TellWhenSaved(kept + (checked.text.empty() ? "; nothing in it could be read, so the save writes only the game's"
                                                 " values"
                                               : ", and the save keeps what could be read of it"),
                  kept);
    for (const std::string& line : checked.noNumbers) TellWhenSaved(line, line);
    return std::move(checked.text);
}

}  // namespace

void OpenSave(CInstance* self, CInstance* other, const std::string& name) {
    script::Value r;
    g_opened.clear();
    g_openedKept = false;
    g_atName = AtName::kSave;
    g_setAsideWhy.clear();
    g_setAsideUnreadable = false;
    g_takenMeanwhile = false;
    g_openedCopy.clear();
    g_openedLoaded = false;
    g_whenSaved.clear();
    // The ini text has no name, so closing it writes nothing by itself: the
    // save writes the file once it knows the text fits.
    const std::string text = g_saveMode == SaveMode::kHeld ? std::string() : FileToSaveFrom(self, other, name);
    script::Builtin(self, other, r, game::builtin::ini_open_from_string, text.c_str());
}

namespace {

// A line of an ini text the engine wrote ("[name]" or "name=value", each
// ended by CR LF) and whether it is a key that is not the game's.
struct TextLine {
    size_t at = 0;
    size_t length = 0;  // its line end included
    bool head = false;
    bool foreign = false;
    std::string name;  // "[section] key" of a key
};

std::vector<TextLine> LinesOf(const std::string& text) {
    std::vector<TextLine> lines;
    std::string_view section;
    for (size_t at = 0; at < text.size();) {
        const size_t cr = text.find("\r\n", at);
        const size_t end = cr == std::string::npos ? text.size() : cr + 2;
        const std::string_view line(text.data() + at, (cr == std::string::npos ? text.size() : cr) - at);
        TextLine l;
        l.at = at;
        l.length = end - at;
        l.head = !line.empty() && line[0] == '[';
        if (l.head) {
            section = line.substr(1, line.size() > 1 ? line.size() - 2 : 0);
        } else {
            const std::string_view key = line.substr(0, line.find('='));
            l.foreign = g_isGameKey && !g_isGameKey(section, key);
            l.name = "[" + std::string(section) + "] " + std::string(key);
        }
        lines.push_back(std::move(l));
        at = end;
    }
    return lines;
}

// A save's text larger than a start reads is cut down to what it reads:
// keys that are not the game's are left out, from the last up, until it
// fits, and a head whose every line went with them. A copy keeps them (the
// damaged file's, or one of the file as it was), and the console names
// them. Whether the text (now within the bound) is to be written: not when
// the game's own keys alone are larger, or no copy could be kept.
bool KeptWithinBound(CInstance* self, CInstance* other, const std::string& name, std::string& text) {
    const size_t most = size_t(save_keys::kMostSaveBytes);
    const std::string would = "The save file " + SavePath(name) + " would hold " + std::to_string(text.size()) +
                              " bytes, more than the " + std::to_string(most) + " a start reads";
    std::vector<TextLine> lines = LinesOf(text);
    std::vector<bool> out(lines.size(), false);
    size_t size = text.size();
    for (size_t i = lines.size(); i-- > 0 && size > most;)
        if (lines[i].foreign) {
            out[i] = true;
            size -= lines[i].length;
        }
    if (size > most) {
        TellOfFailure(self, other,
                      would + ", and its keys of the game's alone hold " + std::to_string(size) + " bytes");
        return false;
    }
    std::string copy = g_openedLoaded ? g_copy : g_openedCopy;
    if (copy.empty()) {
        copy = KeepCopy(self, other, name, g_opened);
        if (copy.empty()) {
            TellOfFailure(self, other,
                          would + ", and no copy of it could be kept in " + SaveFolder(name) +
                              " to keep the keys that are not the game's");
            return false;
        }
    }
    std::string kept, left;
    for (size_t i = 0; i < lines.size();) {
        // A head and its lines; the head goes when every line of it does.
        size_t end = i + 1;
        bool all = lines[i].head && end < lines.size() && !lines[end].head;
        for (; end < lines.size() && !lines[end].head; ++end) all = all && out[end];
        for (size_t j = i; j < end; ++j) {
            if (j == i && lines[j].head && all) continue;
            if (!out[j]) {
                kept.append(text, lines[j].at, lines[j].length);
                continue;
            }
            left += (left.empty() ? "" : ", ") + lines[j].name;
        }
        i = end;
    }
    TellWhenSaved(would + ": it is saved without the keys that are not the game's " + left + ", which " +
                      SavePath(copy) + " keeps",
                  would + ": the save left out the keys that are not the game's " + left + ", which " +
                      SavePath(copy) + " keeps");
    text = std::move(kept);
    return true;
}

// The console's words on what stands at the save's name: a file the save
// sets aside, and a symbolic link.
std::string SetAsideLine(const std::string& name) { return "The save file " + SavePath(name) + g_setAsideWhy; }
std::string NotReplacedLine(const std::string& name) {
    return SetAsideLine(name) + ", nor set aside: this save does not replace it";
}
std::string LinkLine(const std::string& name) {
    return "The save file " + SavePath(name) +
           " is a symbolic link, which the game does not follow: what it points to was not read";
}
// The same once the save's file has taken the link's place.
std::string WasLinkLine(const std::string& name) {
    return "The save file " + SavePath(name) +
           " was a symbolic link, which the game does not follow: what it pointed to was not read";
}

// Whether the save's file keeps the name that its last write, which failed,
// gave it (its folder could not be synced, or its name beside could not go).
bool KeptTheName() {
    const SaveNameLeft left = LoadSave_LastWriteName();
    return left == SaveNameLeft::kUnsynced || left == SaveNameLeft::kTwoNames;
}

// The save's file put in place of a file that cannot be read or is larger
// than any save: written whole first, then the file there set aside under a
// copy's name, then the save's file given the name, so a full disk or a
// folder that takes no file leaves the file there as it was. Whether the
// save reached the file; the console says what became of the file there.
bool SetAsideAndWrite(CInstance* self, CInstance* other, const std::string& name, const std::string& text) {
    const std::string file = SetAsideLine(name);
    SaveStagedFile staged;
    if (LoadSave_StageSaveFile(staged, name.c_str(), text.data(), text.size())) {
        // Gone since the save opened: nothing to set aside.
        if (StateOf(name) == NameState::kFree) {
            if (staged.Place(SaveStagedOver::kNothing)) return true;
            if (LoadSave_LastWriteName() == SaveNameLeft::kGivenBack)
                TellOfFailure(self, other,
                              "The save's file took the name " + SavePath(name) +
                                  ", but the folder that holds it could not be synced, so it gave the name up again");
            g_takenMeanwhile = !KeptTheName() && StateOf(name) == NameState::kTaken;
            return false;
        }
        const std::string copy = MoveAside(self, other, name);
        if (!copy.empty()) {
            if (staged.Place(SaveStagedOver::kNothing)) {
                Tell(self, other, file + ": it is set aside as " + SavePath(copy) +
                                      ", and the save puts a file of its own in its place");
                return true;
            }
            // The save's file has the name, but its write did not finish
            // (the console's last line says why): the one set aside stays so.
            if (KeptTheName()) {
                TellOfFailure(self, other, file + ": it is set aside as " + SavePath(copy));
                return false;
            }
            // Another file took the name as it came free, the save's file
            // gave it up again (its folder could not be synced), or the
            // rename failed of itself: the one set aside goes back where
            // nothing took its place.
            const bool givenBack = LoadSave_LastWriteName() == SaveNameLeft::kGivenBack;
            if (!MoveSaveFile(copy, name)) {
                g_takenMeanwhile = StateOf(name) == NameState::kTaken;
                TellOfFailure(self, other,
                              file + ": it is set aside as " + SavePath(copy) +
                                  (g_takenMeanwhile ? ", and another file took its place before the save's could"
                                   : givenBack      ? ", and the save's file gave its place up again, since the "
                                                      "folder that holds them could not be synced"
                                                    : ", and neither the save's file nor it could take its place"));
                return false;
            }
            if (givenBack) {
                TellOfFailure(self, other,
                              file + ": it was set aside, but once the save's file took its place, the folder "
                                     "that holds them could not be synced, so that file gave the name up again, and "
                                     "the one set aside is back in its place");
                return false;
            }
        }
    }
    TellOfFailure(self, other, NotReplacedLine(name));
    return false;
}

// The save's file put in place of a symbolic link, written whole first, so
// a full disk or a read-only save area leaves the link as it was. Whether
// the save reached the file.
bool ReplaceLink(CInstance* self, CInstance* other, const std::string& name, const std::string& text) {
    SaveStagedFile staged;
    const bool written = LoadSave_StageSaveFile(staged, name.c_str(), text.data(), text.size());
    // Said once the link is gone: the save's file has its place.
    if (written && staged.Place(SaveStagedOver::kPlainFileOrLink)) {
        Tell(self, other, WasLinkLine(name) + ", and the save put a file of its own in the link's place");
        return true;
    }
    // The link is gone: the save's file took its place, but its write did
    // not finish (the console's last line says why).
    if (written && KeptTheName()) {
        TellOfFailure(self, other, WasLinkLine(name) + ", and the save's file took the link's place");
        return false;
    }
    TellOfFailure(self, other, LinkLine(name));
    return false;
}

// What stands at the name after a save that did not reach it, as the
// console's line on it ends.
std::string WhatStaysThere(const std::string& name) {
    if (g_nameLeft == SaveNameLeft::kUnsynced)
        return ": the save's file has its name there, but its folder could not be synced, so the disk may not keep it";
    if (g_nameLeft == SaveNameLeft::kTwoNames)
        return ": the save's file has its name there, but the name it was written under beside it could not be "
               "removed";
    if (g_takenMeanwhile) return ": another file took its place";
    struct stat st;
    const std::string path = SavePath(name);
    if (path.empty() || !SaveArea_LStat(path.c_str(), &st, true)) return ": no save file is there";
    if (g_atName == AtName::kSetAside && g_setAsideUnreadable)
        return std::string(": the ") + KindOf(st) + " there could not be read, and stays as it was";
    if (S_ISLNK(st.st_mode)) return ": the symbolic link there stays as it was";
    return ": the file there stays as it was";
}

}  // namespace

bool CloseSave(CInstance* self, CInstance* other, const std::string& name) {
    script::Value text;
    script::Builtin(self, other, text, game::builtin::ini_close);
    if (g_saveMode == SaveMode::kHeld) {
        g_whenSaved.clear();
        return false;
    }
    g_nameLeft = SaveNameLeft::kUntaken;
    const char* closed = text->Kind() == kKindString ? text->GetStringText() : nullptr;
    std::string wrote = closed ? closed : "";
    // A file there that this save keeps as it is (no copy of it could be
    // made) is not saved over.
    bool write = closed && !g_openedKept;
    if (write && wrote.size() > size_t(save_keys::kMostSaveBytes)) write = KeptWithinBound(self, other, name, wrote);
    // A save is judged by its own write: another game may write the file
    // the moment after, and that says nothing of this save.
    bool saved = false;
    if (write) {
        // The next save starts from this one, whether or not it reaches the file.
        if (g_saveMode == SaveMode::kFromText) g_loadedText = wrote;
        switch (g_atName) {
            case AtName::kSave:
                saved = WriteSaveFile(name, wrote);
                break;
            case AtName::kSetAside:
                saved = SetAsideAndWrite(self, other, name, wrote);
                break;
            case AtName::kLink:
                saved = ReplaceLink(self, other, name, wrote);
                break;
        }
        // Each way ends with the save's own write.
        if (!saved) g_nameLeft = LoadSave_LastWriteName();
    } else if (closed && g_atName == AtName::kSetAside) {
        TellOfFailure(self, other, NotReplacedLine(name));
    } else if (closed && g_atName == AtName::kLink) {
        TellOfFailure(self, other, LinkLine(name));
    }
    for (const auto& [written, unwritten] : g_whenSaved) {
        if (saved && !written.empty()) Tell(self, other, written);
        if (!saved && !unwritten.empty()) TellOfFailure(self, other, unwritten);
    }
    g_whenSaved.clear();
    if (saved) g_failureLines.clear();
    if (saved && g_saveMode == SaveMode::kFromText) SetSaveMode(SaveMode::kFile);
    if (!saved && !g_lastSaveFailed)
        Tell(self, other, "Unable to save the game to " + SavePath(name) + WhatStaysThere(name));
    g_lastSaveFailed = !saved;
    TellKeptFiles(self, other);
    return saved;
}

bool StartStopped() { return g_startStopped; }
void ClearStartStop() { g_startStopped = false; }

void StopForDamagedGameFile(CInstance* self, CInstance* other, const std::string& what) {
    if (g_startStopped) return;
    g_startStopped = true;
    Runner_ReportDamagedGameFile(what.c_str());
    script::Value r;
    script::Builtin(self, other, r, game::builtin::game_end, 1);
}

}  // namespace gamefiles
