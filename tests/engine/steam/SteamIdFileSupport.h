// The Steam id file of a test: in a folder of the test process's own, since
// test processes run side by side and would share the one beside the binary.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/steam/Steam.h"

namespace steamtest {

// Points Steam at this process's folder (made when missing); the file's path.
inline std::string UseOwnIdFile() {
    static const std::string folder = "/tmp/steam_id_test_" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0700);
    Steam_SetIdFileFolder(folder.c_str());
    char path[1100];
    Steam_IdFilePath(path, sizeof path);
    return path;
}

// Removes the file and the folder, and points Steam beside the executable again.
inline void DropOwnIdFile() {
    const std::string path = UseOwnIdFile();
    std::remove(path.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
    Steam_SetIdFileFolder(nullptr);
}

}  // namespace steamtest
