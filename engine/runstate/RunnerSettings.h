// The run-wide settings the command line writes and every module reads: the
// switches and texts of the options given, the tokens of the last parse
// (ArgumentList) and the one tokenizer that splits a command line.
#pragma once

#include <cstdint>

// The longest token: longer ones are refused (they read as an empty token).
inline constexpr int32_t kCommandLineTokenMax = 4095;
// The most tokens ArgumentList keeps; later tokens are still applied.
inline constexpr int32_t kArgumentListMax = 4096;

// Cleared after the first pass shuts down; dad_player_restarted answers 1 once it is clear.
inline uint8_t FirstPass = 1;

// Vertex-buffer methods of -multivb, -novb and options.ini.
inline constexpr int32_t kVertexBufferDefault = 0;
inline constexpr int32_t kVertexBufferMulti = 1;
inline constexpr int32_t kVertexBufferNone = 2;

// Settings the command line writes. The first group is cleared at the start
// of every parse; the rest keep their values from one pass of the restart
// loop to the next, like the engine switches they feed (g_Headless,
// g_ErrorsShown, the sleep margin, ...).
struct RunnerSettings {
    // Cleared by every parse.
    bool debugMode = false;         // -debug
    bool externalCallsOff = false;  // -ext
    bool recordInput = false;       // -record
    bool playbackInput = false;     // -playback
    bool noAudio = false;           // -noaudio
    bool inAWindow = false;         // -inawindow
    bool codeExecution = true;      // cleared by -oldexec

    // Kept across passes.
    bool trace = false;             // -trace
    bool vmTrace = false;           // -vmtrace
    bool software = false;          // -software
    bool intelFlag1 = false;        // -intel
    bool intelFlag2 = false;
    bool networkDebug = false;      // -networkdebug
    bool vanillaGFX = false;        // -vanillaGFX
    bool compressTextures = false;  // -compresstextures
    bool manualVsync = false;       // -manualvsync, options.ini AlternateSyncMethod
    bool manualVsyncSetByCommandLine = false;
    bool noDirectInput = false;     // -nodirectinput
    bool sandboxMode = false;       // -steam (the header's flag is ORed in at load)
    int32_t vertexBufferMethod = kVertexBufferDefault;
    bool vertexBufferSetByCommandLine = false;
    bool sleepMarginSetByCommandLine = false;
    int32_t profileDumpInterval = 0;  // seconds
    // -debugserver <port>: the remote debugger listens on the loopback
    // address (0 picks a free port); -1 leaves it off.
    int32_t debugServerPort = -1;

    // Owned texts (memory-manager copies), null when not given.
    char* exitTarget = nullptr;       // -exit
    char* dir = nullptr;              // -dir
    char* zndebugPath = nullptr;      // -zndebugpath
    char* recordFile = nullptr;       // -record
    char* playbackFile = nullptr;     // -playback
    char* outputFile = nullptr;       // -output
    char* debugOutputFile = nullptr;  // -debugoutput
    char* profileDumpFile = nullptr;  // -profiledump
    char* launchArguments = nullptr;  // the tkplayer: URL without its prefix
};

RunnerSettings& Runner_Settings();
// Frees the owned texts and returns every setting to its initial value.
void Runner_ResetSettings();

// ArgumentList: every token of the last parse, values included.
int32_t Runner_ArgumentCount();
const char* Runner_Argument(int32_t index);  // null outside the list
void Runner_ClearArguments();

// The same split into the caller's buffer of kCommandLineTokenMax + 1 bytes,
// with no copy kept: *refused (when given) tells a token refused for its
// length from an empty one. Null (an empty token) when only blanks were left.
const char* Runner_ReadCommandLineToken(const char* position, char* token, bool* refused);
// Appends a copy of the token to ArgumentList (past kArgumentListMax: nothing).
void Runner_AppendArgument(const char* token);

// The launch arguments of a tkplayer: URL, or "" when none was given.
const char* Runner_LaunchArguments();
