// The runner's start-up and shut-down, once per pass of the restart loop:
// early init before the window exists, the announced start-up steps, the
// preparation of the loaded game with its failure texts, the registration of
// the built-in function modules, the splash, the end of the run and the
// shut-down that frees every subsystem in a fixed order.
#pragma once

#include <cstdint>

#include "engine/datafile/CodeLink.h"

// Banner numbers: version 1.0, build 999, revision 32908.
inline constexpr int kRunnerVersionMajor = 1;
inline constexpr int kRunnerVersionMinor = 0;
inline constexpr int kRunnerBuild = 999;
inline constexpr int kRunnerRevision = 32908;

// The compiled game code's link record filler that RunnerLoadGame hands to the loader.
void Runner_SetLinkFill(CodeLinkFillFn fill);

// Sets the run defaults (the three captions "Score: '", "Lives: " and
// "Health: " made anew, score 0, lives -1, health 100, ...) and RunState 0.
void Common_Init();
// Frees the captions, the last load file name, the data file path, the
// working directory and the game-folder cache, releases the global instance
// and returns every other common value to its default.
void Common_Shutdown();

// Always true.
bool Runner_EarlyInit();
void Runner_StartUp();
// Registers every built-in function module, printing its progress line.
void InitTSLFunctions();
// Loads the game's chunks and prepares its resources, then starts it. False
// (exit code 1) when the game cannot be loaded or prepared.
bool PrepareGame();
// The message box of a game file that is missing or damaged: the advice to a
// player first, then "Failed to load the game" and what is wrong (also on the
// console, and printed there whole where no box can show).
void Runner_ReportDamagedGameFile(const char* what);
// The splash, as the header's info flags ask for it (bit 16); never headless.
void Runner_ShowSplash();
void Runner_ShowSplash(uint32_t infoFlags);
bool Runner_SplashWanted();
bool Runner_SplashWanted(uint32_t infoFlags);
void Runner_FinishRun();
void Runner_Shutdown();
void Platform_Init();

// StdOut_Printf: text to the process's standard output, not the debug console.
void StdOut_Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Trace_Printf: a trace output that prints nothing in this runner.
void Trace_Printf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The wall-clock start time of the game (seconds since 1970).
int64_t Runner_StartTime();
