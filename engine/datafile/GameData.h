// The game data file: finding and reading it (with options.ini and the debug
// side file), the container of tagged chunks, and the two passes over the
// chunks: the early pass (header, strings, variables, built-in registration)
// before the window exists, and the main pass that hands every chunk to the
// loader registered for its tag (DataReader.h).
//
// The image is read whole into one block that lives for the run; resources
// keep pointers into it. Every offset read from it is checked; a corrupt file
// makes LoadGameData fail (the caller prints "Failed to load the game") after
// a console line naming the chunk and the problem.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/datafile/CodeLink.h"
#include "engine/datafile/DataReader.h"

class IniFile;

// The first line of every message box that stops the start for a game file
// that is missing or damaged: what a player can do about it. The engine's own
// account of the fault follows on the lines after it.
inline constexpr const char* kGameFileAdvice =
    "The game's data files are missing or damaged. Please install the game again.";

// What start-up hands to RunnerLoadGame (from the command line).
struct GameDataConfig {
    const char* gamePath = nullptr;   // -game, or null
    bool inAWindow = false;           // -inawindow: never full screen
    CodeLinkFillFn linkFill = nullptr;  // the compiled game code's CodeLink_Fill
};
GameDataConfig& GameData_Config();

// Platform services the loader calls. Null members take the plain defaults
// noted; tests and the platform layer install their own.
struct GameDataHost {
    // File_Exists. Default: the path names a regular file.
    bool (*fileExists)(const char* path);
    // Reads a whole file into a new memory-manager block. Default: the file.
    uint8_t* (*readFile)(const char* path, size_t* size);
    // The full path of a game file given on the command line. Default: the
    // real path when the file exists, else the text as given.
    void (*resolveGamePath)(const char* given, char* out, size_t outSize);
    // The file dialog; a new memory-manager text, or null. Default: none.
    char* (*pickGameFile)();
    // The executable's path (used with an embedded image). Default: /proc/self/exe.
    void (*executablePath)(char* out, size_t outSize);
    // Sets the runner's game folder from a path. Default: nothing.
    void (*setGameFolder)(const char* path);
    // The topmost message box. Default: nothing (the fatal handler prints the text).
    void (*showMessageBox)(const char* text);
    // Ends the game of a restart into another game with this exit code. Default: exit.
    void (*endGame)(int exitCode);
    // options.ini readers of other modules: the Windows section (run first
    // inside OptionsIni_ReadDefaults) and the virtual buttons. Default: nothing.
    void (*readWindowsSection)(IniFile* ini);
    void (*readVirtualButtons)(IniFile* ini);
    // Orientation hook. Default: nothing.
    void (*setOrientation)(int landscape, int landscapeFlipped, int portrait, int portraitFlipped);
    // -debug and -trace switches. Default: nothing.
    void (*setDebugMode)(bool on);
    void (*setTrace)(bool on);
};
void GameData_SetHost(const GameDataHost* host);  // null: defaults

// The built-in registration level in force while the header's early reading
// registers the built-ins.
inline constexpr int kBuiltinRegistrationLevel = 800;

// Engine steps of the passes that belong to other modules. Null members are skipped.
struct GameDataSteps {
    // InitTSLFunctions: registers the built-in functions (the header's level and switches are set).
    void (*registerBuiltins)();
    // Main-pass step 1 for the header's major version above 1: cameras cleared, active camera re-read.
    void (*clearCameras)();
    // Main-pass step 3: makes the global instance with this slot capacity (the
    // collector's generations are numbered first); with the new-runtime switch
    // it is also made a collector root and the collector thread started.
    void (*createGlobalInstance)(int32_t slotCapacity, bool newRuntime);
    bool (*globalInstanceExists)();
    // Object runtime: set up by the header with the new-runtime switch, and its
    // resource table built after the chunk walk.
    void (*setupObjectRuntime)();
    void (*buildObjectRuntimeResources)();
    // InitGraphics.
    void (*setDisplayMode)(int width, int height, int frequency, int colourBits);
    bool (*startGraphicsDevice)(int width, int height, uint32_t infoFlags);
    void (*backgroundInitTextures)();
    void (*spriteInitTextures)();
    // GameData_Release.
    void (*freePaths)();
    void (*freeTimeLines)();
};
void GameData_SetSteps(const GameDataSteps* steps);  // null: none

// ---------------------------------------------------------------------------
// Passes

// Locates and reads the game file, options.ini and the debug side file.
// Returns false; the caller does not test it. With no file the process stops
// through the fatal handler ("Unable to find game!!: %s").
bool RunnerLoadGame();
// The early pass over an image (kept as the loader's image; ownership passes
// to the loader when it is a memory-manager block from RunnerLoadGame).
void Code_Load(uint8_t* image, size_t size);
// Prints "LoadGameData()" and runs the main pass on the loaded image. False
// when the file is corrupt, has an unknown chunk, or the early pass failed.
bool LoadGameData();
bool GameData_ProcessChunks(uint8_t* image, size_t size);
// The debug side file: takes over the image (a memory-manager block, freed by
// GameData_Release) and keeps its DBGI, SCPT and INST tables. A damaged side
// file loses its tables only. Always true.
bool DebugFile_Parse(uint8_t* image, size_t size);
// Graphics start-up after the window exists.
bool InitGraphics();
// Section DEFAULT of options.ini.
void OptionsIni_ReadDefaults(IniFile* ini);
// Shut-down: frees the image, the link record, the side file and the tables.
void GameData_Release();
// The process's end: the options.ini in force goes with it. A restart into
// another game keeps it, so only the last pass frees it.
void GameData_FreeOptionsIni();

// For tests, tools and an image that never touched the disk: takes a copy of
// the bytes as the loader's image (as RunnerLoadGame would have read it).
void GameData_SetImageCopy(const uint8_t* bytes, size_t size);

// ---------------------------------------------------------------------------
// Loader state

uint8_t* GameData_Image();
size_t GameData_ImageSize();
const char* GameData_Path();           // the game path, or ""
const char* GameData_FirstGamePath();  // the process's first game path (kept across restarts), or ""
const char* GameData_OptionsIniPath(); // or ""
const char* GameData_DebugFilePath();  // or ""
IniFile* GameData_OptionsIni();        // the ini file in force, or null
// The status shared by every reader of the current load (failed after the first problem).
DataLoadStatus& GameData_LoadStatus();

// STRG: the string constants by index, for the bytecode interpreter. Null for
// an index outside the table.
uint32_t GameData_StringCount();
const char* GameData_StringByIndex(uint32_t index);
// The STRG offset list inside the image (null without one): the debugger names the table by it.
const uint8_t* GameData_StringTable();
// VARI: data offset and length in words (0 when absent).
uint64_t GameData_VariOffset();
uint32_t GameData_VariWords();
// TPAG: the chunk data seen in this pass, or length 0.
uint64_t GameData_TpagOffset();
uint32_t GameData_TpagLength();
bool GameData_HasTpag();
void GameData_SetTpag(uint64_t offset, uint32_t length);

// The options.ini DEFAULT flags.
struct OrientationFlags {
    int landscape = 0, landscapeFlipped = 0, portrait = 0, portraitFlipped = 0;
};
const OrientationFlags& GameData_Orientation();

// Debug side file tables: each a count and count u32 offsets relative to the
// side file's first byte.
struct DebugTable {
    uint32_t count = 0;
    const uint8_t* entries = nullptr;
};
const uint8_t* DebugFile_Image();
size_t DebugFile_Size();
const DebugTable& DebugFile_DBGI();
const DebugTable& DebugFile_SCPT();
const DebugTable& DebugFile_INST();

// Registers the loaders of the chunks this module reads (header, options,
// language, textures, code lists and the bytecode link chunks). Called by the
// passes; idempotent.
void GameData_RegisterCoreChunks();
