// demo_datafile: writes the demo game's data file for the runner.
//
//   demo_datafile OUTPUT
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/demo/DemoGame.h"

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 1;
    }
    std::string errors;
    if (!DemoGame_Write(DemoGame_Standard(), argv[1], &errors)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], errors.c_str());
        return 1;
    }
    return 0;
}
