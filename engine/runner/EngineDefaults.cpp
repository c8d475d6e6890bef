// Start-up defaults of the runner's engine globals.
#include "engine/runner/EngineDefaults.h"

#include "engine/code/ScriptValue.h"
#include "engine/function/RandomSeed.h"
#include "engine/runstate/GameSpeed.h"

namespace {

// Sets up and tears down process-wide defaults behind a ready flag, so repeating either call has
// no effect, while an init after a release creates the texts afresh.
bool g_ready = false;
ScoreFormTexts g_scoreForm;

SharedString* NewText(const char* text) {
    SharedString* s = SharedString::Create();
    // Null when no string could be created, so a text can be null even once the defaults are
    // ready.
    return s ? s->Init(text) : nullptr;
}

// Takes the pointer's address so that it can be cleared, leaving no dangling text behind.
void Release(SharedString** text) {
    if (*text) (*text)->Release();
    *text = nullptr;
}

}  // namespace

void EngineDefaults_Init() {
    if (g_ready) return;
    GameSpeed_Get().Reset();
    Random_SetSeed(0);
    g_scoreForm.caption = NewText("Top Ten Players");
    g_scoreForm.closeHint = NewText("press <Escape> to close");
    g_scoreForm.fontName = NewText("Times New Roman");
    g_scoreForm.emptyName = NewText("<nobody>");
    g_ready = true;
}

void EngineDefaults_Release() {
    if (!g_ready) return;
    Release(&g_scoreForm.emptyName);
    Release(&g_scoreForm.fontName);
    Release(&g_scoreForm.closeHint);
    Release(&g_scoreForm.caption);
    g_ready = false;
}

bool EngineDefaults_Ready() { return g_ready; }
const ScoreFormTexts& ScoreForm_Texts() { return g_scoreForm; }
