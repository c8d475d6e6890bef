// Shared by tests that work on real files: whether a path exists, a file's
// whole content, and a fresh folder under /tmp removed with all it holds.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace filetest {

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

}  // namespace filetest
