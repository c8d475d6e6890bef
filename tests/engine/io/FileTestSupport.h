// Shared by tests that work on real files: whether a path exists, a file's
// whole content, everything below a folder, a fresh folder under /tmp
// removed with all it holds, a game folder with a save area installed as
// the file mapping's sources, stand-ins for file systems that refuse a
// rename's flag or a folder's sync, and a process that meets the files'
// permissions as any user does.
#pragma once

#include <dirent.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

#include "engine/io/LoadSavePaths.h"

namespace filetest {

// A hook of the engine's (set by a setter that returns the hook it
// replaces) set for as long as the object lives, so an assertion that ends a
// test early leaves it unset for the tests after it.
template <typename Hook>
class ScopedHook {
public:
    ScopedHook(Hook (*set)(Hook), Hook hook) : set_(set), old_(set(hook)) {}
    ~ScopedHook() { set_(old_); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Hook (*set_)(Hook);
    Hook old_;
};

// Stands in for a file system whose rename takes no flag (EINVAL), as
// network file systems, encrypted home folders and most user-space ones
// refuse it (File_SetRenameWithFlags); counts the calls that asked for one.
inline int g_flagRefused = 0;
inline int RefuseTheRenameFlag(int, const char*, int, const char*, unsigned flags) {
    if (flags != 0) ++g_flagRefused;
    errno = EINVAL;
    return -1;
}

// Stands in for a file system that makes no file without a name
// (LoadSave_SetUnnamedFileOpen), as network and most user-space ones do;
// counts the files it did not make.
inline int g_unnamedRefused = 0;
inline int RefuseUnnamedFiles(int) {
    ++g_unnamedRefused;
    errno = EOPNOTSUPP;
    return -1;
}

// Fails the sync of the folder a write's file was just named in, as a disk
// that reports an error does, or a file system that refuses to sync a
// folder (LoadSave_SetFolderSync); counts the syncs it failed.
inline int g_folderSyncsFailed = 0;
inline int FailTheFolderSync(int) {
    ++g_folderSyncsFailed;
    errno = EIO;
    return -1;
}

// The superuser's overrides of the files' permissions: reading, writing
// and searching any file, and changing (or hard-linking) another user's.
constexpr int kOverrides[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

// Makes this process (a test's child) meet the files' permissions as any user
// does: the superuser's overrides of them are dropped, so a file it may not
// read does not open, and another user's file is not linked. False when they
// could not be dropped.
inline bool MeetPermissions() {
    if (::geteuid() != 0) return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    // From the permitted set too, which the permission checks of access() use.
    for (const int cap : kOverrides) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Hooks of the moves (File_SetAfterLinkHook) for a test that stands in for
// what another program does the moment a file is linked under its new name:
// another writer's file put at `g_replacedName` by a rename of its own, or
// the folder `g_turnsReadOnly` made read-only.
inline std::string g_replacedName;
inline void AnotherWriterReplacesTheName() {
    const std::string fresh = g_replacedName + ".fresh";
    std::ofstream(fresh) << "another writer's";
    std::rename(fresh.c_str(), g_replacedName.c_str());
}
inline std::string g_turnsReadOnly;
inline void TheFolderTurnsReadOnly() { ::chmod(g_turnsReadOnly.c_str(), 0500); }

// Whether anything stands at the path; a symbolic link counts, dangling or not.
inline bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Everything below a folder, links not followed: each path (relative to the
// folder) with its bytes (their count when many), "<folder>" or "<link>".
inline std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> out;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return out;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            out[name] = "<folder>";
            for (const auto& [below, what] : Tree(path)) out[name + "/" + below] = what;
        } else if (S_ISLNK(st.st_mode)) {
            out[name] = "<link>";
        } else {
            const std::string bytes = ReadFile(path);
            out[name] = bytes.size() <= 40 ? bytes : "<" + std::to_string(bytes.size()) + " bytes>";
        }
    }
    ::closedir(dir);
    return out;
}

// A new folder /tmp/<stem>_XXXXXX. Remove() (or, failing that, the destructor)
// deletes it and everything in it; links inside are removed, never followed,
// so tests may point them at places outside.
class TempFolder {
public:
    explicit TempFolder(const std::string& stem) {
        std::string pattern = "/tmp/" + stem + "_XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() { Remove(); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

    // True once the folder is gone (or was never made).
    bool Remove() {
        if (path_.empty()) return true;
        std::error_code error;
        std::filesystem::remove_all(path_, error);
        if (error) return false;
        path_.clear();
        return true;
    }

private:
    std::string path_;
};

// "<dir>/game/" as the bundle and working folder and "<dir>/save/" as the
// save area of the file mapping, until Restore() or the destructor.
class MappedFolders {
public:
    inline static std::string game, save;

    MappedFolders() = default;
    MappedFolders(const MappedFolders&) = delete;
    MappedFolders& operator=(const MappedFolders&) = delete;
    ~MappedFolders() { Restore(); }

    // The save folder is made only when asked (a game that never saved has
    // none); with `enter` the current folder becomes the game folder.
    bool Use(const std::string& dir, bool makeSave, bool enter) {
        game = dir + "/game/";
        save = dir + "/save/";
        if (::mkdir(game.c_str(), 0700) != 0) return false;
        if (makeSave && ::mkdir(save.c_str(), 0700) != 0) return false;
        if (enter) {
            char cwd[4096];
            if (!::getcwd(cwd, sizeof cwd)) return false;
            oldCwd_ = cwd;
            if (::chdir(game.c_str()) != 0) return false;
        }
        LoadSavePathSources sources;
        sources.gameDirectory = Game;
        sources.workingDirectory = Game;
        sources.saveRoot = Save;
        oldSources_ = LoadSave_SetPathSources(sources);
        installed_ = true;
        return true;
    }
    void Restore() {
        if (!oldCwd_.empty() && ::chdir(oldCwd_.c_str()) != 0) oldCwd_.clear();
        oldCwd_.clear();
        if (installed_) LoadSave_SetPathSources(oldSources_);
        installed_ = false;
    }

private:
    static const char* Game() { return game.c_str(); }
    static const char* Save() { return save.c_str(); }
    std::string oldCwd_;
    LoadSavePathSources oldSources_;
    bool installed_ = false;
};

}  // namespace filetest
