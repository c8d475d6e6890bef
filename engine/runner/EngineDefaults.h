// The initial state of engine globals that must hold before the process
// entry runs, for the owners that live in the runner: the game speed record,
// the engine's random generator (seed 0) and the texts of the high-score
// display. The other owners (instance hash, collector, name tables, ...)
// construct their globals themselves.
#pragma once

struct SharedString;

// Once per process, before the first pass; a second call does nothing.
void EngineDefaults_Init();
// At process exit, in the reverse order of construction.
void EngineDefaults_Release();
bool EngineDefaults_Ready();

// The high-score display's texts, each a shared text with reference count 1.
struct ScoreFormTexts {
    SharedString* caption = nullptr;    // "Top Ten Players"
    SharedString* closeHint = nullptr;  // "press <Escape> to close"
    SharedString* fontName = nullptr;   // "Times New Roman"
    SharedString* emptyName = nullptr;  // "<nobody>"
};
const ScoreFormTexts& ScoreForm_Texts();
