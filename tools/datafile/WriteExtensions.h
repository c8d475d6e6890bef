// The game's extension packages (EXTN) for the writer: packages of native
// library files, each naming the functions scripts may call.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/datafile/GameDescription.h"

struct ExtensionFunctionDesc {
    std::string name;          // the name scripts use
    int32_t id = 0;            // the number in the engine's extension function table
    int32_t callType = 0;
    int32_t returnType = 2;    // 1: string, anything else: real
    std::string externalName;  // the name in the library
    std::vector<int32_t> argTypes;             // 0: real, 1: string
    std::optional<int32_t> argCount;           // none: argTypes.size(); set: written as given
};

struct ExtensionFileDesc {
    std::string fileName;
    std::string finalFunction;  // empty: none
    std::string initFunction;   // empty: none
    int32_t kind = 1;
    std::vector<ExtensionFunctionDesc> functions;
};

struct ExtensionPackageDesc {
    std::string name;
    std::string secondName;
    std::string thirdName;
    std::vector<ExtensionFileDesc> files;
};

// EXTN: count, then count offsets of package records. A package is its three
// texts, the file count and the file offsets; a file its name, finalisation
// and initialisation function names, kind, function count and function
// offsets; a function its name, id, call type, return type, external name,
// argument count and that many argument types. Empty texts are written as
// offset 0 (no text).
ChunkSource ExtensionChunk(std::vector<ExtensionPackageDesc> packages);
