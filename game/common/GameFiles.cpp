// The game's files through the engine's save-area mapping and its no-link reads.
#include "game/common/GameFiles.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/StartUp.h"
#include "engine/system/RunnerFiles.h"
#include "game/GameCodeRefs.h"
#include "game/common/ScriptSupport.h"

namespace gamefiles {

namespace {
constexpr size_t kPathSize = 4096;
bool g_startStopped = false;
}  // namespace

Found ReadPlain(const std::string& name, std::string& bytes) {
    bytes.clear();
    char path[kPathSize];
    path[0] = 0;
    LoadSave_ResolveReadPath(path, sizeof path, name.c_str());
    struct stat st;
    if (!path[0] || ::lstat(path, &st) != 0) return Found::kAbsent;
    if (!Runner_IsFileWithoutLinks(path)) return Found::kNotPlain;
    int64_t length = 0;
    uint8_t* block = Runner_ReadFileWithoutLinks(path, &length);
    if (!block) return Runner_IsFileWithoutLinks(path) ? Found::kUnreadable : Found::kNotPlain;
    bytes.assign(reinterpret_cast<const char*>(block), static_cast<size_t>(length));
    MM_FREE(block);
    return Found::kRead;
}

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
        if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) && ::access(folder.c_str(), W_OK | X_OK) == 0;
        if (errno != ENOENT) return false;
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
    const std::string source = SavePath(from), target = SavePath(to);
    return !source.empty() && !target.empty() &&
           ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0;
}

void Tell(CInstance* self, CInstance* other, const std::string& line) {
    script::Value r;
    script::Builtin(self, other, r, game::builtin::show_debug_message, line.c_str());
}

void OpenSave(CInstance* self, CInstance* other, const std::string& name) {
    const std::string path = SavePath(name);
    struct stat st;
    if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
        LoadSave_DeleteSaveFile(name.c_str());
    script::Value r;
    script::Builtin(self, other, r, game::builtin::ini_open, name.c_str());
}

bool CloseSave(CInstance* self, CInstance* other, const std::string& name) {
    script::Value text;
    script::Builtin(self, other, text, game::builtin::ini_close);
    const char* wrote = text->Kind() == kKindString ? text->GetStringText() : nullptr;
    std::string there;
    const Found found = ReadPlain(name, there);
    if (found == Found::kRead && wrote && there == wrote) return true;
    Tell(self, other, "Unable to save the game to " + SavePath(name) +
                          (found == Found::kAbsent ? ": no save file is there" : ": the file there stays as it was"));
    return false;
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
