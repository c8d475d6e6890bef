// Extension packages through the real start-up: a written EXTN chunk is read,
// its functions bind by name at their call index, the files' start scripts
// run before the first room and their end scripts at game end (again around
// a restart), a missing start function stops the run before any room, and a
// corrupt chunk fails the load.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "tools/datafile/WriteExtensions.h"

namespace wiring_extensions {

enum Ref { kTwice, kRestart, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"ext_twice", -7}, {"game_restart", -7}};

std::string g_log;
int g_games = 0;       // game starts seen by the start script
bool g_restart = false;  // the first game restarts
ScriptValue g_called;  // what the extension call gave

ScriptValue* StartScript(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    g_log += "start;";
    ++g_games;
    return result;
}
ScriptValue* EndScript(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) {
    g_log += "stop;";
    return result;
}
void Create(CInstance*, CInstance*) { g_log += "create;"; }
void Step(CInstance* self, CInstance*) {
    g_log += "step;";
    ScriptValue arg;
    arg.InitUnset();
    arg.SetReal(21.0);
    ScriptValue* args[1] = {&arg};
    g_called.Free();
    g_called.InitUnset();
    CallExtensionFunction(self, self, g_called, 1, g_refs[kTwice].index, args);
    if (g_restart && g_games == 1) {
        ScriptValue r = rungame::CallBound(g_refs[kRestart], self, {});
        r.Free();
    } else {
        rungame::EndGame(0);
    }
}

class ExtensionWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_log.clear();
        g_games = 0;
        g_restart = false;
        g_called.InitUnset();
        rungame::BindBuiltinRefs(g_refs);
    }
    void TearDown() override {
        g_called.Free();
        RunnerGameTest::TearDown();
    }

    // One package whose file (not present in the game's folder) names the
    // start and end functions and offers ext_twice with id 5.
    void BuildGame(const std::string& start, int32_t id = 5) {
        Script("ext_start", StartScript);
        Script("ext_stop", EndScript);
        ExtensionFunctionDesc twice;
        twice.name = "ext_twice";
        twice.id = id;
        twice.externalName = "twice";
        twice.argTypes = {0};
        ExtensionFileDesc file;
        file.fileName = "libabsent.so";
        file.initFunction = start;
        file.finalFunction = "ext_stop";
        file.functions = {twice};
        ExtensionPackageDesc package;
        package.name = "Helpers";
        package.files = {file};
        desc.extraChunks.push_back(ExtensionChunk({package}));
        AddObject("o_watch", {{kEventCreate, 0, Create}, {kEventStep, 0, Step}});
        Place(AddRoom("r_watch"), "o_watch", 0, 0);
        desc.header.lastInstanceId += 1;
    }
};

TEST_F(ExtensionWiring, StartAndEndFunctionsFrameTheGameAndNamesBindAtTheirCallIndex) {
    BuildGame("ext_start");
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_log, "start;create;step;stop;");
    EXPECT_EQ(g_refs[kTwice].index, kCallIndexExtensionBase + 5);
    // The library is not in the game's folder: the definition failed and the call gives real 0.
    EXPECT_NE(debugLog.find("LoadLibraryA failed with error code"), std::string::npos) << debugLog;
    EXPECT_EQ(g_called.Kind(), kKindReal);
    EXPECT_EQ(g_called.real, 0.0);
}

TEST_F(ExtensionWiring, ARestartedGameRunsTheEndAndTheStartFunctionsAgain) {
    g_restart = true;
    BuildGame("ext_start");
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_log, "start;create;step;stop;start;create;step;stop;");
}

TEST_F(ExtensionWiring, AMissingStartFunctionStopsTheRunBeforeAnyRoom) {
    BuildGame("nowhere");
    EXPECT_EQ(Run(), 1) << output;
    EXPECT_NE(output.find("Could not locate initialization function nowhere"), std::string::npos) << output;
    EXPECT_EQ(g_log.find("create;"), std::string::npos) << g_log;
}

TEST_F(ExtensionWiring, ANegativeFunctionIdFailsTheLoad) {
    BuildGame("ext_start", -2);
    EXPECT_EQ(Run(), 1) << output;
    EXPECT_NE(output.find("Failed to load the game"), std::string::npos) << output;
    EXPECT_NE(output.find("EXTN"), std::string::npos) << output;
    EXPECT_NE(output.find("negative id (-2)"), std::string::npos) << output;
    EXPECT_EQ(g_log, "");
}

}  // namespace wiring_extensions
