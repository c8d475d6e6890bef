// The file mapping through the real start-up: a game's code reads a name from
// the save area before the game's folder, writes only into the save area
// (its folders made as needed), is refused a name outside both areas, and an
// ini file it writes lands in the save area.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>

#include <fstream>

#include "engine/io/IniFile.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/MemoryManager.h"

namespace wiring_file_paths {

struct Seen {
    int32_t steps = 0;
    std::string shadowed, bundleOnly, outside;
    bool wrote = false, refused = false;
};
Seen g_seen;

std::string ReadMapped(const char* name) {
    char path[2048];
    LoadSave_ResolveReadPath(path, sizeof path, name);
    size_t length = 0;
    char* text = LoadSave_ReadWholeFile(path, &length);
    std::string s = text ? std::string(text, length) : "<none>";
    if (text) MM_FREE(text);
    return s;
}

void Probe(CInstance*, CInstance*) {
    ++g_seen.steps;
    g_seen.shadowed = ReadMapped("shadowed.txt");
    g_seen.bundleOnly = ReadMapped("bundle.txt");
    g_seen.wrote = LoadSave_WriteSaveFile("notes/today.txt", "saved", 5);
    g_seen.refused = !LoadSave_WriteSaveFile("/etc/wiring-never.txt", "x", 1);
    IniFile ini("gamedata.sav", true);
    ini.SetValue("game", "level", "7");
    MM_FREE(ini.Write());
    rungame::EndGame(0);
}

class FilePathWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        g_seen = Seen{};
    }
};

TEST_F(FilePathWiring, TheGamesNamesMapIntoTheSaveAreaAndTheGamesFolder) {
    WriteGameFile("bundle.txt", "from the game folder");
    WriteGameFile("shadowed.txt", "the game folder's copy");
    ASSERT_EQ(::mkdir((dir_ + "/wiring").c_str(), 0700), 0);
    std::ofstream(dir_ + "/wiring/shadowed.txt", std::ios::binary) << "the save area's copy";
    AddObject("o_probe", {{kEventStep, 0, Probe}});
    Place(AddRoom("r_main"), "o_probe", 0, 0);
    desc.header.lastInstanceId += 1;

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 1);
    EXPECT_EQ(g_seen.shadowed, "the save area's copy");
    EXPECT_EQ(g_seen.bundleOnly, "from the game folder");
    EXPECT_TRUE(g_seen.wrote);
    EXPECT_EQ(e2e::ReadFile(dir_ + "/wiring/notes/today.txt"), "saved");
    EXPECT_TRUE(g_seen.refused);
    EXPECT_NE(debugLog.find("Error! not allowing file operation with filename '/etc/wiring-never.txt'."),
              std::string::npos)
        << debugLog;
    EXPECT_EQ(e2e::ReadFile(dir_ + "/wiring/gamedata.sav"), "[game]\r\nlevel=\"7\"\r\n");
}

}  // namespace wiring_file_paths
