// The runner's paths and the start-up unflattening of files.
#include "engine/system/RunnerPaths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/code/ScriptValue.h"
#include "engine/io/NoReplaceMove.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Each of these is null or owns a memory-manager block. Replacing or freeing one leaves pointers
// handed out earlier dangling, so callers must not keep them across a change.
char* g_dataFilePath = nullptr;
char* g_executablePath = nullptr;
char* g_gameDirectory = nullptr;
char* g_gameName = nullptr;
char* g_savePrePend = nullptr;
char* g_tempFolder = nullptr;

// The old text is freed before the new one is duplicated, so text must not point into the slot's
// own block.
void ReplaceText(char** slot, const char* text) {
    if (*slot) MM_FREE(*slot);
    *slot = text ? String_Duplicate(text) : nullptr;
}

// The folder part of a path with its trailing separator.
char* FolderOf(const char* path) {
    // The backslash counts only when the path has no '/' at all. "/games/a/data.win" gives
    // "/games/a/".
    const char* cut = std::strrchr(path, '/');
    if (!cut) cut = std::strrchr(path, '\\');
    const size_t n = cut ? size_t(cut - path) + 1 : std::strlen(path);
    char* folder = static_cast<char*>(MM_ALLOC(n + 1, false));
    std::memcpy(folder, path, n);
    folder[n] = 0;
    return folder;
}

// A folder name made from the game's name: no separators, no "..", no control characters.
void SafeFolderName(const char* name, char* out, size_t size) {
    // A name that is too long is cut: the loop stops while one byte is still free for the
    // terminating zero.
    size_t n = 0;
    for (const char* c = name; *c && n + 1 < size; ++c) {
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u < 0x20 || u == 0x7f || u == '/' || u == '\\') continue;
        // Both dots of a pair are dropped, so "a..b" becomes "ab". Three dots leave a single ".",
        // which GetSavePrePend refuses as a folder name.
        if (c[0] == '.' && c[1] == '.') {
            ++c;
            continue;
        }
        out[n++] = *c;
    }
    out[n] = 0;
}

// A part of a flattened name that may become a folder or file name.
bool SafePart(const char* part, size_t n) {
    if (n == 0) return false;
    if (n == 1 && part[0] == '.') return false;
    if (n == 2 && part[0] == '.' && part[1] == '.') return false;
    return true;
}

// Moves one flattened file. The folders are opened one level at a time with
// O_NOFOLLOW, so a symbolic link on the way is never walked through.
bool UnflattenOne(int dirFd, const char* name) {
    constexpr size_t kPathMax = 2048;
    const size_t length = std::strlen(name);
    // This also bounds the part buffer below: no part is longer than the whole name, so each one
    // fits with its zero.
    if (length >= kPathMax) return false;
    // Every part, the last one included, must be a plain name.
    const char* start = name;
    // The whole name is checked before any folder is made, so a refused name leaves no folders
    // behind. "a@@b" fails on its empty middle part, and a leading or trailing '@' fails the same
    // way.
    for (const char* at = std::strchr(start, '@');; at = std::strchr(start, '@')) {
        const size_t n = at ? size_t(at - start) : std::strlen(start);
        if (!SafePart(start, n)) return false;
        if (!at) break;
        start = at + 1;
    }

    // A duplicate, because the loop closes current at each level while the caller goes on using
    // dirFd.
    int current = dup(dirFd);
    if (current < 0) return false;
    start = name;
    char part[kPathMax];
    for (const char* at = std::strchr(start, '@'); at; at = std::strchr(start, '@')) {
        const size_t n = size_t(at - start);
        std::memcpy(part, start, n);
        part[n] = 0;
        // An existing entry is accepted here whatever its kind; the open below then fails if it is
        // a file or a link. Folders already made stay when a later step fails.
        if (mkdirat(current, part, 0777) != 0 && errno != EEXIST) {
            close(current);
            return false;
        }
        const int next = openat(current, part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(current);
        if (next < 0) return false;
        current = next;
        start = at + 1;
    }
    // Never over an existing file: the move fails instead.
    const bool moved = File_MoveNoReplace(dirFd, name, current, start);
    close(current);
    return moved;
}

}  // namespace

const char* Runner_DataFilePath() { return g_dataFilePath; }

void Runner_SetDataFilePath(const char* path) {
    ReplaceText(&g_dataFilePath, path);
    // The game folder is derived from this path, so its cached copy has to go with the old one.
    Runner_ForgetGameDirectory();
}

void Runner_FindDefaultDataFile() {
    const char* exe = GetExecutablePath();
    // Cleared before the search, so a failed search leaves null and not the earlier path.
    Runner_SetDataFilePath(nullptr);
    if (!*exe) return;
    char* folder = FolderOf(exe);
    char path[PATH_MAX + 16];
    std::snprintf(path, sizeof path, "%sdata.win", folder);
    MM_FREE(folder);
    if (FILE* f = std::fopen(path, "rb")) {
        std::fclose(f);
        Runner_SetDataFilePath(path);
    }
}

void Runner_MakeDataFilePathFull() {
    if (!g_dataFilePath || !*g_dataFilePath) return;
    char resolved[PATH_MAX];
    // Resolving fails for a file that does not exist. A relative path is then only joined to the
    // working folder, with any ".." in it left as it is.
    if (::realpath(g_dataFilePath, resolved)) {
        Runner_SetDataFilePath(resolved);
        return;
    }
    if (g_dataFilePath[0] == '/') return;
    char cwd[PATH_MAX];
    if (!::getcwd(cwd, sizeof cwd)) return;
    // The two extra bytes are the '/' between the texts and the terminating zero: "/home/u" and
    // "data.win" need 7 + 1 + 8 + 1 = 17.
    const size_t n = std::strlen(cwd) + 1 + std::strlen(g_dataFilePath) + 1;
    char* full = static_cast<char*>(MM_ALLOC(n, false));
    std::snprintf(full, n, "%s/%s", cwd, g_dataFilePath);
    Runner_SetDataFilePath(full);
    MM_FREE(full);
}

const char* GetExecutablePath() {
    if (!g_executablePath) {
        char path[PATH_MAX];
        // readlink writes no terminating zero, hence the byte held back and the zero set by hand.
        // A failure is cached as an empty text and is not tried again.
        const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
        path[n > 0 ? size_t(n) : 0] = 0;
        g_executablePath = String_Duplicate(path);
    }
    return g_executablePath;
}

const char* GetGameDirectory() {
    if (!g_gameDirectory) {
        // The empty answer is not cached, so the folder is found once a data file path has been
        // set.
        if (!g_dataFilePath) return "";
        g_gameDirectory = FolderOf(g_dataFilePath);
    }
    return g_gameDirectory;
}

void Runner_ForgetGameDirectory() { ReplaceText(&g_gameDirectory, nullptr); }

const char* Runner_GameName() { return g_gameName ? g_gameName : ""; }
void Runner_SetGameName(const char* name) { ReplaceText(&g_gameName, name); }

const char* GetSavePrePend() {
    // A prefix already set wins over the derived one. Without a game name nothing is stored, so a
    // later call can still derive it.
    if ((g_savePrePend && *g_savePrePend) || !g_gameName || !*g_gameName) return g_savePrePend ? g_savePrePend : "";
    char base[PATH_MAX];
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // Only absolute values are used; a relative or empty XDG_DATA_HOME falls through to HOME.
    if (xdg && xdg[0] == '/') {
        std::snprintf(base, sizeof base, "%s", xdg);
    } else if (home && home[0] == '/') {
        std::snprintf(base, sizeof base, "%s/.local/share", home);
    } else {
        return g_savePrePend ? g_savePrePend : "";
    }
    char folder[256];
    SafeFolderName(g_gameName, folder, sizeof folder);
    if (!folder[0] || std::strcmp(folder, ".") == 0) return g_savePrePend ? g_savePrePend : "";
    char prefix[PATH_MAX + 260];
    // With HOME at /home/u, no XDG_DATA_HOME and the game name "A/B", this gives
    // "/home/u/.local/share/AB/".
    std::snprintf(prefix, sizeof prefix, "%s/%s/", base, folder);
    ReplaceText(&g_savePrePend, prefix);
    DebugConsole_Output("SavePrePend = %s\n", g_savePrePend);
    return g_savePrePend;
}

void Runner_SetSavePrePend(const char* prefix) { ReplaceText(&g_savePrePend, prefix); }

const char* Platform_FindTempFolder() {
    if (!g_tempFolder) {
        const char* tmp = std::getenv("TMPDIR");
        g_tempFolder = String_Duplicate(tmp && *tmp ? tmp : "/tmp");
        // The first character is kept even when it is '/', so the root folder does not become an
        // empty text.
        size_t n = std::strlen(g_tempFolder);
        while (n > 1 && g_tempFolder[n - 1] == '/') g_tempFolder[--n] = 0;
    }
    return g_tempFolder;
}

bool File_ExpandAtPath(const char* name) {
    if (!name) return false;
    const char* slash = std::strrchr(name, '/');
    const char* base = slash ? slash + 1 : name;
    if (!std::strchr(base, '@')) return false;
    char folder[2048];
    // Three cases: "a@b" has no folder and opens ".", "/a@b" keeps the one '/' and opens the root,
    // and "d/a@b" opens "d".
    const size_t n = !slash ? 0 : slash == name ? 1 : size_t(slash - name);
    if (n >= sizeof folder) return false;
    std::memcpy(folder, slash ? name : ".", slash ? n : 1);
    folder[slash ? n : 1] = 0;
    const int dirFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return false;
    struct stat st;
    const bool plain = fstatat(dirFd, base, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    const bool moved = plain && UnflattenOne(dirFd, base);
    close(dirFd);
    return moved;
}

int Runner_UnflattenFiles(const char* folder) {
    if (!folder || !*folder) return 0;
    const int dirFd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    // closedir also closes the descriptor that the listing took over. The listing therefore gets a
    // duplicate, and dirFd stays open for the moves that follow.
    const int listFd = dup(dirFd);
    DIR* dir = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0) close(listFd);
        close(dirFd);
        return 0;
    }
    // Collected first: moving while the folder is read could show a name twice.
    char** names = nullptr;
    int count = 0, capacity = 0;
    while (dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (name[0] == '.' || !std::strchr(name, '@')) continue;  // hidden files stay
        struct stat st;
        if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode)) continue;                       // folders, links and devices stay
        // The file's mode bits decide this, not the rights of the process: a write bit for owner,
        // group or others is enough.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) continue;  // read-only files stay
        if (count == capacity) {
            capacity = capacity ? capacity * 2 : 16;
            names = static_cast<char**>(MM_REALLOC(names, sizeof(char*) * size_t(capacity)));
        }
        names[count++] = String_Duplicate(name);
    }
    closedir(dir);
    int moved = 0;
    for (int i = 0; i < count; ++i) {
        // A file that cannot be moved is just not counted, and the rest are still tried.
        moved += UnflattenOne(dirFd, names[i]) ? 1 : 0;
        MM_FREE(names[i]);
    }
    if (names) MM_FREE(names);
    close(dirFd);
    return moved;
}

void RunnerPaths_FreeAll() {
    // Each slot ends up null, so a later getter call starts again from nothing.
    char** owned[] = {&g_dataFilePath, &g_executablePath, &g_gameDirectory, &g_gameName, &g_savePrePend, &g_tempFolder};
    for (char** slot : owned) ReplaceText(slot, nullptr);
}
