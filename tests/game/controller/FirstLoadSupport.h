// A start of the real controller in an empty save area of the test's own,
// with files put there before the first room, and the mod loads it asked
// for (name, folder below the game's, Workshop flag).
#pragma once

#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/LoadSavePaths.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"

namespace first_load {

using gameharness::GameHarness;

struct ModLoadCall {
    std::string name, folder;
    double workshop;
};
inline std::vector<ModLoadCall> g_modLoads;

inline std::string TextArgument(int argc, ScriptValue** args, int i) {
    if (i >= argc || !args[i] || args[i]->Kind() != kKindString || !args[i]->GetStringText()) return "(not a text)";
    return args[i]->GetStringText();
}

inline std::string Num(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d);
    return text;
}

// The game's folder as working_directory names it: the data file's folder with its separator.
inline std::string GameFolder() {
    const std::string data = gametest::GeneratedDataFile();
    return data.substr(0, data.rfind('/') + 1);
}

// Where the engine keeps a file the game names below its folder (the save area).
inline std::string SavePath(const std::string& underGame) {
    char path[PATH_MAX];
    const std::string name = GameFolder() + underGame;
    // The path is empty when the engine refuses the name.
    if (LoadSave_ResolveSavePath(path, sizeof path, name.c_str()) < 0) return "";
    return path;
}

// The bytes of a file, with line ends and tabs shown; "(none)" when it is missing.
inline std::string Bytes(const std::string& path) {
    std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) return "(none)";
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) {
        if (c == '\r')
            text += "\\r";
        else if (c == '\n')
            text += "\\n";
        else
            text += char(c);
    }
    std::fclose(f);
    return text;
}

inline bool WriteFile(const std::string& path, const std::string& bytes) {
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

using gametest::EnvSetting;

using gametest::Controller;

// A start in an empty save area of the test's own: `files` (paths below the
// game's folder, and their bytes) are put there before the first room; the
// mod loads are noted as they are asked for.
struct FirstLoadRun {
    std::string folder = gameharness::NewScratchFolder("first_load");
    bool made = !folder.empty();
    EnvSetting dataHome{"XDG_DATA_HOME", folder};
    EnvSetting noSeedServer{"QUILLFRAY_SEED_SERVER", nullptr};
    EnvSetting page;
    GameHarness harness;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> folders;

    explicit FirstLoadRun(const char* modsPage = nullptr) : page("QUILLFRAY_MODS_PAGE", modsPage) {
        EXPECT_TRUE(made);
        gametest::UseGameTable(harness);
        harness.WatchScript(game::row::ModLoad, [](CInstance*, CInstance*, int argc, ScriptValue** args) {
            g_modLoads.push_back({TextArgument(argc, args, 0), TextArgument(argc, args, 1),
                                  argc > 2 && args[2] ? ScriptValue_ToReal(*args[2]) : -1});
        });
        harness.beforeFirstRoom = [this] {
            g_modLoads.clear();
            for (const auto& [name, bytes] : files)
                if (!WriteFile(SavePath(name), bytes)) harness.Report("could not write " + name);
            for (const std::string& name : folders) {
                std::error_code error;
                std::filesystem::create_directories(SavePath(name), error);
            }
        };
    }
    ~FirstLoadRun() {
        const std::string command = std::string("rm -rf '") + folder + "'";
        if (made && std::system(command.c_str()) != 0) ADD_FAILURE() << "could not remove " << folder;
    }
    FirstLoadRun(const FirstLoadRun&) = delete;
    FirstLoadRun& operator=(const FirstLoadRun&) = delete;

    std::string Run(int32_t frames) {
        const int code = harness.RunInChild(gametest::GeneratedDataFile(), frames);
        EXPECT_EQ(code, 0) << harness.output;
        return harness.report;
    }
};

// The mods loaded so far: name, folder below the game's, Workshop flag.
inline std::string ModLoads() {
    std::string text;
    const std::string base = GameFolder();
    for (const ModLoadCall& m : g_modLoads) {
        const std::string folder =
            m.folder.rfind(base, 0) == 0 ? "<game>" + m.folder.substr(base.size()) : m.folder;
        text += " " + m.name + "|" + folder + "|" + Num(m.workshop);
    }
    return text.empty() ? " none" : text;
}

}  // namespace first_load
