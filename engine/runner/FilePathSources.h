// The runner's folders as the file mapping reads them: the data file's
// folder, working_directory, the save-area root and the sandbox switch of the
// game's options. Start-up installs them with LoadSave_SetPathSources.
#pragma once

#include "engine/io/LoadSavePaths.h"

LoadSavePathSources Runner_FilePathSources();
