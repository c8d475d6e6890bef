// The runner's folders reach the file mapping: names map into the data
// file's folder for reading and into the save-area root for writing.
#include "engine/runner/FilePathSources.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/datafile/Options.h"
#include "engine/system/RunnerPaths.h"
#include "engine/variable/BuiltinVariablesRegister.h"

namespace file_path_sources {

TEST(FilePathSources, TheMappingUsesTheRunnersFolders) {
    Runner_SetDataFilePath("/games/bird/data.win");
    Variable_FreeWorkingDirectory();  // it is set once per run
    Variable_SetWorkingDirectory("/games/bird/data.win");
    Runner_SetSavePrePend("/home/ann/.local/share/bird/");
    const LoadSavePathSources old = LoadSave_SetPathSources(Runner_FilePathSources());

    const LoadSavePathSources sources = Runner_FilePathSources();
    EXPECT_STREQ(sources.gameDirectory(), "/games/bird/");
    EXPECT_STREQ(sources.workingDirectory(), "/games/bird/");
    EXPECT_STREQ(sources.saveRoot(), "/home/ann/.local/share/bird/");
    EXPECT_EQ(sources.sandboxOff(), Option_Get().fileSandboxOff);

    char out[2048];
    LoadSave_ResolveBundlePath(out, sizeof out, "/games/bird/level1.txt");
    EXPECT_STREQ(out, "/games/bird/level1.txt");
    LoadSave_ResolveSavePath(out, sizeof out, "/games/bird/gamedata.sav");
    EXPECT_STREQ(out, "/home/ann/.local/share/bird/gamedata.sav");

    LoadSave_SetPathSources(old);
    Runner_SetSavePrePend(nullptr);
    Variable_FreeWorkingDirectory();
    Runner_SetDataFilePath(nullptr);
    Runner_ForgetGameDirectory();
}

}  // namespace file_path_sources
