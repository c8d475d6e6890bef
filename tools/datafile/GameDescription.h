// What a game data file holds, as the writer takes it: sections with names
// where the file has indices or offsets. WriteGameData turns a description
// into chunks in the order the loader expects.
//
// Sections of other modules join through `extraChunks`: each brings its tag,
// a declare step (runs first for every chunk, to declare the names others may
// refer to) and a write step. Names are turned into indices with
// DataWriter::IndexOf (kinds "code", "texture", "room", "sprite", "object",
// ...) and into offsets with labels: a texture region named R is the label
// TextureRegionLabel(R).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/datafile/DataWriter.h"

struct HeaderDesc {
    std::string tag = "GEN8";        // GEN7 and GENL are read the same way
    uint8_t debugByte = 1;           // 0: a game run for debugging
    uint8_t formatVersion = 17;
    std::string gameName = "game";
    std::string configName = "Default";
    uint32_t lastInstanceId = 100000;
    uint32_t lastTileId = 10000000;
    uint32_t gameId = 0;
    uint8_t gameIdentifier[16] = {};
    std::string projectName = "game";
    uint32_t majorVersion = 2;       // the game's files: 2
    uint32_t versionNumbers[3] = {}; // not read by the runner
    int32_t windowWidth = 800;
    int32_t windowHeight = 480;
    uint32_t infoFlags = 0;          // the game's files leave bit 15 off
    std::optional<std::string> displayName;  // none: reference 0
    uint64_t buildFlags = 0;
    uint64_t featureFlags = ~uint64_t(0);
    int32_t steamAppId = 0;
    uint32_t word124 = 0;
    std::vector<std::string> roomOrder;      // room names (kind "room")
    std::vector<int32_t> roomOrderIndices;   // used when roomOrder is empty
    float gameSpeed = 60.0f;         // written for format 14+ with major version above 1
};

struct OptionsDesc {
    bool oldLayout = false;          // one word per setting instead of the flag word
    uint32_t layoutVersion = 2;      // newer layout: must be 2 to be read
    bool fullScreen = false, option1 = false, newAudio = false, option3 = false, showCursor = true;
    int32_t optionNumber1 = 100;
    bool option5 = false, option6 = false;
    int32_t windowColour = 0xFFFFFF;
    bool changeDisplayMode = false;
    int32_t colourDepthCode = 0, resolutionCode = 0, frequencyCode = 0;
    bool option8 = false;
    int32_t optionNumber2 = 0;
    bool altEnter = true, option10 = true, option11 = true, option12 = true, option13 = true, option14 = true;
    int32_t optionNumber3 = 0;
    bool freezeWhenInactive = false, option16 = true, option17 = false;
    std::string loadingImage;        // a texture region name, or empty
    uint32_t optionNumber4 = 0;
    bool option18 = true, option20 = false, abortOnAllErrors = false, option22 = false, option23 = false;
    bool frontTouch = false, rearTouch = false, fastCollision = false, fastCollisionCompat = false;
    bool fileSandboxOff = false;
    std::optional<int32_t> sleepMargin;      // written as the constant "@@SleepMargin"
    std::optional<std::string> drawColour;   // written as "@@DrawColour" (e.g. "0xFF0000")
    std::vector<std::pair<std::string, std::string>> constants;  // name, value
};

struct LanguageDesc {
    std::string name, region;
    std::vector<std::string> texts;  // one per key, in key order
};
struct LanguagesDesc {
    std::vector<std::string> keys;
    std::vector<LanguageDesc> languages;
};

// A texture page: an image file's bytes (PNG), kept compressed in the file.
struct TexturePageDesc {
    std::string name;
    uint32_t flags = 0;
    uint32_t extra = 0;              // written for major version above 1
    std::vector<uint8_t> image;      // empty: no data (offset 0)
};

// A rectangle of a texture page (a sprite frame, background or glyph set).
struct TextureRegionDesc {
    std::string name;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0;
    int16_t targetWidth = 0, targetHeight = 0;
    int16_t fullWidth = 0, fullHeight = 0;
    std::string page;                // texture page name
    std::optional<int16_t> pageIndex;  // a raw page number instead of a name
};

// Bytecode link chunks, for games delivered as bytecode.
struct BytecodeDesc {
    std::string name;
    std::vector<uint8_t> code;       // instruction words
    uint16_t localsCount = 0;
    uint16_t argCount = 0;
    // String constants: the code offset of an operand word and its text; the
    // word receives the text's string table index when the file is written.
    std::vector<std::pair<uint32_t, std::string>> strings = {};
    // For the debug side file: the source text and the line table, pairs of
    // {code offset, source position in characters}.
    std::optional<std::string> source = {};
    std::vector<std::pair<int32_t, int32_t>> debugLines = {};
    // The names of the entry's locals in slot order, for the code-locals table.
    std::vector<std::string> localNames = {};
    // A child function (new format only): its words follow those of the
    // named top-level entry, inside that entry's block, and the entry is
    // marked as sharing it. Empty for top-level code.
    std::string parent = {};
};
// A place in a code entry's bytecode: the instruction whose next word links the chain.
struct CodeSite {
    std::string code;
    uint32_t offset = 0;
};
struct FunctionRefDesc {
    std::string name;
    std::vector<CodeSite> sites;
};
// A variable record. Its kind says where the variable lives: -5 a global
// (index: its global slot), -1 an instance variable (its instance slot), -7 a
// local (its slot in the code entry's locals); -6 with index -6 is looked up
// by name when the file is loaded, as built-in variables are.
struct VariableRefDesc {
    std::string name;
    int32_t kind = -6;               // new format only
    int32_t index = -6;              // new format only
    std::vector<CodeSite> sites;
};
struct BytecodeLinkDesc {
    std::vector<BytecodeDesc> entries;        // CODE
    std::vector<FunctionRefDesc> functions;   // FUNC
    std::vector<VariableRefDesc> variables;   // VARI (the game's files carry none)
    int32_t globalCount = 0, instanceCount = 0, localCount = 0;  // VARI, new format
    // The code-locals table after the FUNC records (new format). Absent: made
    // from the entries' local names; given: these bytes as they stand.
    std::optional<std::vector<uint8_t>> codeLocals;
};

// A chunk that another module writes.
struct ChunkSource {
    std::string tag;
    std::function<void(DataWriter&)> declare;  // may be empty
    std::function<void(DataWriter&, ChunkWriter&)> write;
};

struct GameDescription {
    HeaderDesc header;
    std::optional<OptionsDesc> options;
    std::optional<LanguagesDesc> languages;
    std::vector<TexturePageDesc> texturePages;      // TXTR (written when non-empty)
    std::vector<TextureRegionDesc> textureRegions;  // TPAG (written when non-empty)
    // Names of the compiled function table's rows, in row order: code index n
    // is row n. Scripts come first (script i is row i).
    std::vector<std::string> codeNames;
    std::optional<std::vector<std::string>> globalInitCode;  // GLOB, by code name
    std::optional<std::vector<std::string>> gameEndCode;     // TKEN, by code name
    std::optional<BytecodeLinkDesc> bytecode;
    std::vector<ChunkSource> extraChunks;
    // Chunks written as given (tag, data), e.g. empty or skipped chunks.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> rawChunks;
    // Tags written before every other chunk, in this order (files whose
    // chunks come in another order than the loader's usual one).
    std::vector<std::string> leadingChunks;
};

// The label of a texture region, for offsets that point at it.
inline std::string TextureRegionLabel(const std::string& name) { return "tpag:" + name; }

// Adds every chunk of the description to the writer, in the loader's order.
// False when the description has errors (they are in w.Errors()).
bool WriteGameData(const GameDescription& desc, DataWriter& w);
// Writes the description into bytes or a file; errors go to *errors.
bool WriteGameDataBytes(const GameDescription& desc, std::vector<uint8_t>* out, std::string* errors);
bool WriteGameDataFile(const GameDescription& desc, const std::string& path, std::string* errors);

// The order of chunks in the file; tags not listed go before STRG.
const std::vector<std::string>& DataFile_ChunkOrder();
