// datafile_write: writes a game data file from a JSON description.
//
//   datafile_write DESCRIPTION.json OUTPUT
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/datafile/DescriptionJson.h"
#include "tools/datafile/DescriptionJsonBytecode.h"
#include "tools/datafile/DescriptionJsonExtensions.h"
#include "tools/datafile/DescriptionJsonResources.h"
#include "tools/datafile/DescriptionJsonSounds.h"
#include "tools/datafile/GameDescription.h"
#include "tools/datafile/WriteSounds.h"
#include "tools/datafile/ZnDebugWriter.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[1], "--help") == 0) {
        std::fprintf(stderr, "usage: %s DESCRIPTION.json OUTPUT\n", argv[0]);
        return 2;
    }
    DescriptionJsonResources_Register();
    DescriptionJsonExtensions_Register();
    DescriptionJsonSounds_Register();
    DescriptionJsonBytecode_Register();
    GameDescription desc;
    std::string error;
    if (!DescriptionJson_ParseFile(argv[1], &desc, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (!WriteGameDataFile(desc, argv[2], &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
        return 1;
    }
    // Audio groups other than the default one keep their data in files beside the data file.
    const std::string output = argv[2];
    const size_t slash = output.find_last_of('/');
    if (!WriteAudioGroupFiles(desc, slash == std::string::npos ? "" : output.substr(0, slash == 0 ? 1 : slash), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Bytecode with sources or line marks: the debug side file beside the data file.
    if (desc.bytecode && ZnDebug_HasDebugInfo(*desc.bytecode)) {
        const std::string side = ZnDebug_PathFor(output);
        if (side.empty()) {
            std::fprintf(stderr, "%s: no extension, so no debug side file is written\n", argv[2]);
        } else if (!ZnDebug_WriteFile(ZnDebug_FromBytecode(*desc.bytecode), side, &error)) {
            std::fprintf(stderr, "%s: %s\n", side.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}
