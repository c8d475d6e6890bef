// The game's files through the engine's save-area mapping and its walk below the
// area's root, which follows no link.
#include "game/common/GameFiles.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/io/LoadSavePaths.h"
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
// Copies of a save tried with a number after the date text before giving up
// (all taken within the same second).
constexpr int32_t kCopyNames = 1000;
bool g_startStopped = false;
SaveMode g_saveMode = SaveMode::kFile;
std::string g_loadedText;       // what a kFromText save starts from
std::string g_copy;             // the damaged file's copy (kFromText)
std::string g_startRead;        // the damaged file's bytes as the start read them (kFromText)
std::string g_opened;           // the file's text the open save started from (kFile)
bool g_openedUnreadable = false;  // the file there could be neither read nor set aside when the save opened
bool g_openedKept = false;        // the file there is kept as it is by this save (no copy of it could be made)
std::string g_openedCopy;         // the copy this save's open kept of the file there
bool g_openedLoaded = false;      // the open save started from the loaded text (kFromText)
GameKeyTest g_isGameKey;
SaveCheck g_check;
bool g_lastSaveFailed = false;  // so saves that fail one after another are named once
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

bool SaveFolderWritable(const std::string& name) {
    std::string folder = SaveFolder(name);
    while (!folder.empty()) {
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        struct stat st;
        if (SaveArea_Stat(folder.c_str(), &st, true))
            return S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
        // A link that points nowhere stands where the folder would be made.
        if (errno != ENOENT || SaveArea_LStat(folder.c_str(), &st, true)) return false;
        const size_t slash = folder.rfind('/');
        if (slash == std::string::npos || folder == "/") return false;
        folder.resize(slash + 1);
    }
    return false;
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

// Gives a copy of the save `name` the first free name of this moment's.
// `take` (the copy's write or move) takes a name so that one taken by then
// fails; a name that failed and is taken now went to another game's copy
// meanwhile, and the next is tried. The name taken; "" when none was.
template <typename Take>
std::string TakeCopyName(CInstance* self, CInstance* other, const std::string& name, Take&& take) {
    // One reading of the clock, so the parts all belong to the same moment.
    const double now = script::BuiltinReal(self, other, game::builtin::date_current_datetime);
    const std::string stem = name + ".damaged-" + DamagedCopyStamp(self, other, now);
    for (int32_t n = 1; n <= kCopyNames; ++n) {
        const std::string copy = n == 1 ? stem : stem + "-" + std::to_string(n);
        // Anything there (a folder, a link that points nowhere) takes the name.
        if (SavePathTaken(copy)) continue;
        if (g_beforeCopyTakesName) g_beforeCopyTakesName(SavePath(copy));
        if (take(copy)) return copy;
        if (!SavePathTaken(copy)) return "";
    }
    return "";
}

}  // namespace

std::string KeepCopy(CInstance* self, CInstance* other, const std::string& name, const std::string& bytes) {
    return TakeCopyName(self, other, name, [&](const std::string& copy) {
        return LoadSave_WriteNewSaveFile(copy.c_str(), bytes.data(), bytes.size());
    });
}

std::string MoveAside(CInstance* self, CInstance* other, const std::string& name) {
    return TakeCopyName(self, other, name, [&](const std::string& copy) { return MoveSaveFile(name, copy); });
}

CopyNameSeam SetBeforeCopyTakesName(CopyNameSeam seam) {
    const CopyNameSeam old = g_beforeCopyTakesName;
    g_beforeCopyTakesName = seam;
    return old;
}

std::string NoNumberText(const std::string& key, const std::string& stored, const std::string* decoded) {
    return "The key " + key + " in the save file holds \"" + Shown(stored) + "\"" +
           (decoded ? " (\"" + Shown(*decoded) + "\" decoded)" : "") + ", which is no number";
}

void SetSaveMode(SaveMode mode, const std::string& loaded, const std::string& copy, const std::string& read) {
    g_saveMode = mode;
    g_loadedText = mode == SaveMode::kFromText ? loaded : std::string();
    g_copy = mode == SaveMode::kFromText ? copy : std::string();
    g_startRead = mode == SaveMode::kFromText ? read : std::string();
    g_lastSaveFailed = false;
}

void SetGameKeys(GameKeyTest isGameKey) { g_isGameKey = std::move(isGameKey); }
void SetSaveCheck(SaveCheck check) { g_check = std::move(check); }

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
        // all the memory), but moved aside whole.
        const std::string too = file + " is " + std::to_string(size) + " bytes, more than any save holds";
        const std::string copy = MoveAside(self, other, name);
        g_openedKept = copy.empty();
        Tell(self, other, copy.empty() ? too + ", nor set aside: this save does not replace it"
                                       : too + ": it is set aside as " + SavePath(copy) +
                                             ", and the save puts a file of its own in its place");
        return "";
    }
    Found found = ReadSave(name, g_opened);
    if (found == Found::kLink) {
        Tell(self, other, file + " is a symbolic link, which the game does not follow: what it points to was not "
                                 "read, and the save puts a file of its own in the link's place");
        LoadSave_DeleteSaveFile(name.c_str());
    }
    if (found == Found::kUnreadable) {
        // As at a start: moved aside whole, nothing read through it, so the
        // run's values take its place and none of its bytes is lost.
        const std::string copy = MoveAside(self, other, name);
        g_openedUnreadable = copy.empty();
        Tell(self, other, copy.empty() ? file + " could not be read, nor set aside: this save does not replace it"
                                       : file + " could not be read: it is set aside as " + SavePath(copy) +
                                             ", and the save puts a file of its own in its place");
        if (!copy.empty()) found = Found::kAbsent;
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
        Tell(self, other, damaged + ", and no copy of it could be kept in " + SaveFolder(name) +
                              ": this save does not replace it");
        for (const std::string& line : checked.noNumbers) Tell(self, other, line);
        return "";
    }
    Tell(self, other, damaged + ": a copy of it is kept as " + SavePath(g_openedCopy) +
                          (checked.text.empty() ? "; nothing in it could be read, so the save writes only the game's"
                                                  " values"
                                                : ", and the save keeps what could be read of it"));
    for (const std::string& line : checked.noNumbers) Tell(self, other, line);
    return std::move(checked.text);
}

}  // namespace

void OpenSave(CInstance* self, CInstance* other, const std::string& name) {
    script::Value r;
    g_opened.clear();
    g_openedUnreadable = false;
    g_openedKept = false;
    g_openedCopy.clear();
    g_openedLoaded = false;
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
        Tell(self, other, would + ", and its keys of the game's alone hold " + std::to_string(size) + " bytes");
        return false;
    }
    std::string copy = g_openedLoaded ? g_copy : g_openedCopy;
    if (copy.empty()) {
        copy = KeepCopy(self, other, name, g_opened);
        if (copy.empty()) {
            Tell(self, other, would + ", and no copy of it could be kept in " + SaveFolder(name) +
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
    Tell(self, other, would + ": it is saved without the keys that are not the game's " + left + ", which " +
                          SavePath(copy) + " keeps");
    text = std::move(kept);
    return true;
}

}  // namespace

bool CloseSave(CInstance* self, CInstance* other, const std::string& name) {
    script::Value text;
    script::Builtin(self, other, text, game::builtin::ini_close);
    if (g_saveMode == SaveMode::kHeld) return false;
    const char* closed = text->Kind() == kKindString ? text->GetStringText() : nullptr;
    std::string wrote = closed ? closed : "";
    // A file there that could be neither read nor set aside, or that this
    // save keeps as it is, is not saved over.
    bool write = closed && !g_openedUnreadable && !g_openedKept;
    if (write && wrote.size() > size_t(save_keys::kMostSaveBytes)) write = KeptWithinBound(self, other, name, wrote);
    if (write) {
        // The next save starts from this one, whether or not it reaches the file.
        if (g_saveMode == SaveMode::kFromText) g_loadedText = wrote;
        WriteSaveFile(name, wrote);
    }
    std::string there;
    const Found found = ReadPlain(name, there);
    const bool saved = write && found == Found::kRead && there == wrote;
    if (saved && g_saveMode == SaveMode::kFromText) SetSaveMode(SaveMode::kFile);
    if (!saved && !g_lastSaveFailed)
        Tell(self, other, "Unable to save the game to " + SavePath(name) +
                              (g_openedUnreadable         ? ": the file there could not be read, and stays as it was"
                               : found == Found::kAbsent ? ": no save file is there"
                                                         : ": the file there stays as it was"));
    g_lastSaveFailed = !saved;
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
