// The folders and the sandbox switch the runner gives the file mapping at
// start-up.
#include "engine/runner/FilePathSources.h"

#include "engine/datafile/Options.h"
#include "engine/system/RunnerPaths.h"
#include "engine/variable/BuiltinVariablesRegister.h"

namespace {

bool SandboxOff() { return Option_Get().fileSandboxOff; }

}  // namespace

LoadSavePathSources Runner_FilePathSources() {
    LoadSavePathSources sources;
    sources.gameDirectory = GetGameDirectory;
    sources.workingDirectory = Variable_GetWorkingDirectory;
    sources.saveRoot = GetSavePrePend;
    sources.sandboxOff = SandboxOff;
    return sources;
}
