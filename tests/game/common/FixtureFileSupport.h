// What the tests of the game's files share: a file's whole content, and the
// path of a fixture file the build copies beside the test programs.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace gametest {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The build's <test programs>/data/<name>.
inline std::string FixturePath(const char* name) {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    std::string exe = n > 0 ? std::string(self, size_t(n)) : std::string();
    return exe.erase(exe.rfind('/')) + "/data/" + name;
}

}  // namespace gametest
