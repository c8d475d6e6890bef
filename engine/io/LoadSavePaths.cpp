// The mapping of the game's file names into the bundle or the save area, and
// the refusal of the rest.
#include "engine/io/LoadSavePaths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/Console.h"
#include "engine/io/SaveAreaFile.h"
#include "engine/io/SaveAreaWalk.h"
#include "engine/platform/MemoryManager.h"

AllowListEntry* BundleAllowList = nullptr;
AllowListEntry* SaveAllowList = nullptr;

namespace {

LoadSavePathSources g_sources;
char* g_parentAppWorkingDir = nullptr;

constexpr size_t kWholeFilePath = 2048;  // the mapped-name buffer of the whole-file operations

const char* Text(const char* (*getter)()) {
    const char* text = getter ? getter() : nullptr;
    return text ? text : "";
}

// Where `path` continues after the folder `folder` (a '/' boundary, or its
// end), or npos when the folder does not hold it. The folder's trailing '/'
// does not count, so /a/game2 is not inside /a/game/. An empty folder holds
// every path (the rest is then the whole path).
size_t After(const std::string& path, const char* folder) {
    size_t n = std::strlen(folder);
    while (n > 1 && folder[n - 1] == '/') --n;
    if (n == 0) return 0;
    if (path.compare(0, n, folder, n) != 0) return std::string::npos;
    if (n == 1 && folder[0] == '/') return 0;  // the root holds every full path
    if (path.size() == n || path[n] == '/') return n;
    return std::string::npos;
}

// `folder` joined with what follows a folder prefix of a path (empty or
// starting with '/'): one separator between them.
std::string Join(const char* folder, const std::string& rest) {
    std::string out = folder;
    size_t skip = 0;
    while (skip < rest.size() && rest[skip] == '/') ++skip;
    if (skip == rest.size()) return out;
    if (!out.empty() && out.back() != '/') out += '/';
    out.append(rest, skip, std::string::npos);
    return out;
}

int Store(char* destination, size_t size, const std::string& result) {
    if (!destination || size == 0) return 0;
    if (result.size() + 1 > size) {
        destination[0] = '\0';  // too long for the caller: refused
        return 0;
    }
    std::memcpy(destination, result.c_str(), result.size() + 1);
    return 0;
}

bool FullPath(const char* name, std::string& out) {
    if (!name || !*name) return false;
    std::string whole;
    if (name[0] != '/' && name[0] != '\\') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) return false;
        whole = cwd;
        whole += '/';
    }
    whole += name;
    for (char& c : whole)
        if (c == '\\') c = '/';
    std::vector<std::string> parts;
    for (size_t at = 0; at <= whole.size();) {
        size_t end = whole.find('/', at);
        if (end == std::string::npos) end = whole.size();
        std::string part = whole.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    out.clear();
    for (const std::string& part : parts) out += "/" + part;
    if (out.empty()) out = "/";
    // A name that ends in a separator names a folder and keeps it.
    const char last = name[std::strlen(name) - 1];
    if ((last == '/' || last == '\\') && out != "/") out += '/';
    return true;
}

std::string CurrentFolder() {
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

bool SandboxOff() { return g_sources.sandboxOff && g_sources.sandboxOff(); }

bool IsFolder(int fd) {
    struct stat st;
    return ::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode);
}

}  // namespace

LoadSavePathSources LoadSave_SetPathSources(const LoadSavePathSources& sources) {
    return std::exchange(g_sources, sources);
}

const char* LoadSave_SaveRoot() { return Text(g_sources.saveRoot); }

void LoadSave_SetParentAppWorkingDir(const char* folder) {
    MM_FREE(g_parentAppWorkingDir);
    g_parentAppWorkingDir = nullptr;
    if (!folder || !*folder) return;
    const size_t size = std::strlen(folder) + 1;
    g_parentAppWorkingDir = static_cast<char*>(MM_ALLOC(size, false));
    std::memcpy(g_parentAppWorkingDir, folder, size);
}

const char* LoadSave_ParentAppWorkingDir() { return g_parentAppWorkingDir; }

bool LoadSave_FullPath(char* destination, size_t size, const char* name) {
    std::string full;
    if (!destination || size == 0) return false;
    destination[0] = '\0';
    if (!FullPath(name, full) || full.size() + 1 > size) return false;
    std::memcpy(destination, full.c_str(), full.size() + 1);
    return true;
}

int LoadSave_ResolveBundlePath(char* destination, size_t size, const char* name) {
    if (destination && size > 0) destination[0] = '\0';
    if (!name) return -1;
    std::string full;
    if (!FullPath(name, full)) return 0;
    const char* game = Text(g_sources.gameDirectory);
    const char* working = Text(g_sources.workingDirectory);
    const std::string current = CurrentFolder();
    size_t at;
    if (!current.empty() && (at = After(full, current.c_str())) != std::string::npos) {
        if (After(full, game) != std::string::npos) return Store(destination, size, full);
        return Store(destination, size, Join(game, full.substr(at)));
    }
    if (*working && (at = After(full, working)) != std::string::npos)
        return Store(destination, size, Join(game, full.substr(at)));
    if (SandboxOff() || StringFilterList_MatchAny(BundleAllowList, full.c_str()))
        return Store(destination, size, full);
    return 0;
}

int LoadSave_ResolveSavePath(char* destination, size_t size, const char* name) {
    if (destination && size > 0) destination[0] = '\0';
    if (!name) return -1;
    std::string full;
    if (!FullPath(name, full)) return 0;
    const char* root = Text(g_sources.saveRoot);
    const char* working = Text(g_sources.workingDirectory);
    const bool allowed = StringFilterList_MatchAny(SaveAllowList, full.c_str());
    const std::string current = CurrentFolder();
    std::string result;
    bool mapped = true;
    size_t at;
    if (!current.empty() && (at = After(full, current.c_str())) != std::string::npos)
        result = Join(root, full.substr(at));
    else if (*working && (at = After(full, working)) != std::string::npos)
        result = Join(root, full.substr(at));
    else if (*root && (at = After(full, root)) != std::string::npos)
        // An empty root is no save area: it must not let every full path in.
        result = full;
    else
        mapped = false;
    if (mapped) {
        if (allowed) Console_Debug()->Output("Warning! Save location - redirected to: '%s'\n", result.c_str());
        return Store(destination, size, result);
    }
    if (g_parentAppWorkingDir && After(full, g_parentAppWorkingDir) != std::string::npos) {
        if (allowed)
            Console_Debug()->Output("Warning! Save location - redirected to  parent app working dir: '%s'\n",
                                    full.c_str());
        return Store(destination, size, full);
    }
    if (SandboxOff() || allowed) return Store(destination, size, full);
    Console_Debug()->Output("Error! not allowing file operation with filename '%s'.\n", full.c_str());
    return 0;
}

int LoadSave_ResolveReadPath(char* destination, size_t size, const char* name) {
    if (LoadSave_SaveFileExists(name)) return LoadSave_ResolveSavePath(destination, size, name);
    return LoadSave_ResolveBundlePath(destination, size, name);
}

bool LoadSave_FileExists(const char* path) {
    if (!path || !*path) return false;
    // Non-blocking, so a named pipe does not wait for a writer.
    const int fd = SaveArea_Open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    const bool folder = IsFolder(fd);
    ::close(fd);
    return !folder;
}

char* LoadSave_ReadWholeFile(const char* path, size_t* length) {
    if (length) *length = 0;
    if (!path || !*path) return nullptr;
    const int fd = SaveArea_Open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat st;
    // Only a plain file has a size to read up to.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) {
        ::close(fd);
        return nullptr;
    }
    const size_t size = static_cast<size_t>(st.st_size);
    char* block = static_cast<char*>(MM_ALLOC(size + 1, false));
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, block + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the file shrank meanwhile: what was there
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    block[got] = '\0';
    if (length) *length = got;
    return block;
}

bool LoadSave_BundleFileExists(const char* name) {
    char path[kWholeFilePath];
    LoadSave_ResolveBundlePath(path, sizeof path, name);
    return LoadSave_FileExists(path);
}

bool LoadSave_SaveFileExists(const char* name) {
    char path[kWholeFilePath];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    return LoadSave_FileExists(path);
}

char* LoadSave_ReadBundleFile(const char* name, size_t* length) {
    char path[kWholeFilePath];
    LoadSave_ResolveBundlePath(path, sizeof path, name);
    return LoadSave_ReadWholeFile(path, length);
}

char* LoadSave_ReadSaveFile(const char* name, size_t* length) {
    char path[kWholeFilePath];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    return LoadSave_ReadWholeFile(path, length);
}

namespace {

// Calls `write` (a writer of SaveAreaFile.h's form: the folder it writes
// below, then the path) on a mapped path. Inside a save area the root's own
// folders may be links (it is the runner's path); below it, and elsewhere
// below the file's folder, none may.
template <typename Write>
bool WriteMapped(const char* path, Write&& write) {
    const std::string full = path;
    if (const size_t root = SaveArea_RootLength(path)) return write(full.substr(0, root).c_str(), path);
    if (full[0] != '/') return write("", path);
    const size_t slash = full.find_last_of('/');
    const std::string folder = slash == 0 ? std::string("/") : full.substr(0, slash);
    return write(folder.c_str(), full.c_str() + slash + 1);
}

bool WriteMapped(const char* path, SaveWriteSource source, void* context) {
    return WriteMapped(path, [&](const char* area, const char* below) {
        return LoadSave_WriteSaveFileStream(area, below, source, context);
    });
}

}  // namespace

bool LoadSave_WriteSaveFile(const char* name, const void* data, size_t length) {
    if (!name || (!data && length > 0)) return false;
    char path[kWholeFilePath];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    if (!path[0]) return false;  // refused: the mapping has said so
    SaveMemoryBytes memory{static_cast<const unsigned char*>(data), length};
    if (WriteMapped(path, SaveSource_FromMemory, &memory)) return true;
    Console_Debug()->Output("Unable to save file %s\n", path);
    return false;
}

bool LoadSave_WriteNewSaveFile(const char* name, const void* data, size_t length) {
    if (!name || (!data && length > 0)) return false;
    char path[kWholeFilePath];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    if (!path[0]) return false;
    return WriteMapped(path, [&](const char* area, const char* below) {
        return LoadSave_WriteNewSaveFile(area, below, data, length);
    });
}

bool LoadSave_StageSaveFile(SaveStagedFile& staged, const char* name, const void* data, size_t length) {
    if (!name || (!data && length > 0)) {
        errno = EINVAL;
        return false;
    }
    char path[kWholeFilePath];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    if (!path[0]) {
        errno = EACCES;
        return false;
    }
    return WriteMapped(path,
                       [&](const char* area, const char* below) { return staged.Write(area, below, data, length); });
}

bool LoadSave_StreamSaveFile(const char* name, SaveWriteSource source, void* context) {
    if (!name || !source) return false;
    char path[kWholeFilePath];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    return path[0] && WriteMapped(path, source, context);
}

bool LoadSave_DeleteSaveFile(const char* name) {
    char path[kWholeFilePath];
    LoadSave_ResolveSavePath(path, sizeof path, name);
    return path[0] && SaveArea_Unlink(path);
}
