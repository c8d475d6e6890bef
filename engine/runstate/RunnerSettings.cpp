// The run-wide settings, ArgumentList and the command-line tokenizer.
#include "engine/runstate/RunnerSettings.h"

#include <cstddef>

#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/platform/MemoryManager.h"

namespace {

RunnerSettings g_settings;
char* g_arguments[kArgumentListMax];
int32_t g_argumentCount = 0;

bool IsBlank(char c) { return static_cast<unsigned char>(c) < static_cast<unsigned char>('!'); }

}  // namespace

RunnerSettings& Runner_Settings() { return g_settings; }

void Runner_ResetSettings() {
    RunnerSettings& s = g_settings;
    char** owned[] = {&s.exitTarget,   &s.dir,        &s.zndebugPath,     &s.recordFile,     &s.playbackFile,
                      &s.outputFile,   &s.debugOutputFile, &s.profileDumpFile, &s.launchArguments};
    for (char** slot : owned) {
        if (*slot) MM_FREE(*slot);
        *slot = nullptr;
    }
    s = RunnerSettings{};
    // Kept from pass to pass, but not beyond the process's run.
    g_Headless = false;
    g_ErrorsShown = true;
    Runner_ClearArguments();
}

int32_t Runner_ArgumentCount() { return g_argumentCount; }
const char* Runner_Argument(int32_t index) {
    return (index >= 0 && index < g_argumentCount) ? g_arguments[index] : nullptr;
}
void Runner_ClearArguments() {
    for (int32_t i = 0; i < g_argumentCount; ++i) MM_FREE(g_arguments[i]);
    g_argumentCount = 0;
}
void Runner_AppendArgument(const char* token) {
    if (g_argumentCount >= kArgumentListMax) return;
    g_arguments[g_argumentCount++] = String_Duplicate(token);
}

const char* Runner_ReadCommandLineToken(const char* position, char* token, bool* refused) {
    token[0] = 0;
    if (refused) *refused = false;
    while (*position && IsBlank(*position)) ++position;
    if (!*position) return nullptr;
    bool quoted = false;
    size_t n = 0;
    bool tooLong = false;
    for (; *position && (quoted || !IsBlank(*position)); ++position) {
        if (*position == '"') {
            quoted = !quoted;
            continue;
        }
        if (n < static_cast<size_t>(kCommandLineTokenMax)) {
            token[n++] = *position;
        } else {
            tooLong = true;
        }
    }
    // A cut token could name a different file than the one meant; refuse it whole.
    token[tooLong ? 0 : n] = 0;
    if (refused) *refused = tooLong;
    return position;
}

const char* Runner_LaunchArguments() { return g_settings.launchArguments ? g_settings.launchArguments : ""; }
