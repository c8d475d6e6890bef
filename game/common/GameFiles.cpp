// The game's files through the engine's save-area mapping and its walk below the
// area's root, which follows no link.
#include "game/common/GameFiles.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "engine/io/LoadSavePaths.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/StartUp.h"
#include "engine/system/RunnerFiles.h"
#include "engine/system/RunnerPaths.h"
#include "game/GameCodeRefs.h"
#include "game/common/ScriptSupport.h"

namespace gamefiles {

namespace {
constexpr size_t kPathSize = 4096;
bool g_startStopped = false;
SaveMode g_saveMode = SaveMode::kFile;
std::string g_loadedText;   // what a kFromText save starts from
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

void SetSaveMode(SaveMode mode, const std::string& loaded) {
    g_saveMode = mode;
    g_loadedText = mode == SaveMode::kFromText ? loaded : std::string();
    g_lastSaveFailed = false;
}

void OpenSave(CInstance* self, CInstance* other, const std::string& name) {
    script::Value r;
    if (g_saveMode != SaveMode::kFile) {
        // The ini text has no name, so closing it writes nothing by itself.
        script::Builtin(self, other, r, game::builtin::ini_open_from_string, g_loadedText.c_str());
        return;
    }
    const std::string path = SavePath(name);
    struct stat st;
    if (!path.empty() && SaveArea_LStat(path.c_str(), &st, true) && S_ISLNK(st.st_mode))
        LoadSave_DeleteSaveFile(name.c_str());
    script::Builtin(self, other, r, game::builtin::ini_open, name.c_str());
}

bool CloseSave(CInstance* self, CInstance* other, const std::string& name) {
    script::Value text;
    script::Builtin(self, other, text, game::builtin::ini_close);
    if (g_saveMode == SaveMode::kHeld) return false;
    const char* wrote = text->Kind() == kKindString ? text->GetStringText() : nullptr;
    if (g_saveMode == SaveMode::kFromText && wrote) {
        // The next save starts from this one, whether or not it reaches the file.
        g_loadedText = wrote;
        WriteSaveFile(name, g_loadedText);
    }
    std::string there;
    const Found found = ReadPlain(name, there);
    const bool saved = found == Found::kRead && wrote && there == wrote;
    if (saved && g_saveMode == SaveMode::kFromText) SetSaveMode(SaveMode::kFile);
    if (!saved && !g_lastSaveFailed)
        Tell(self, other, "Unable to save the game to " + SavePath(name) +
                              (found == Found::kAbsent ? ": no save file is there" : ": the file there stays as it was"));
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
