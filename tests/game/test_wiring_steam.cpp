// Steam as a shipped game finds it: no client library. A writer-made game
// with an app id prints the start-up lines, writes the id file, answers the
// steam_* built-ins with their absent values and shuts Steam down once.
#include "tests/game/RunnerGame.h"
#include "tests/engine/runner/SteamIdFileSupport.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/io/FileSupport.h"
#include "engine/platform/MemoryManager.h"
#include "engine/runner/RunnerPaths.h"
#include "engine/platform/ServiceHookProbe.h"
#include "engine/runner/Steam.h"

namespace wiring_steam {

// A game object's Step calls three steam_* built-ins from inside the running game, keeps their
// answers in globals and ends the game, after which the tests compare those answers, the logs and
// the id file. A probe on the service hooks gathers the once-only calls in order. SetUp must reset
// Steam, remove the id file and bind the references before Run; TearDown puts the old probe back
// and resets Steam again, since that state outlives a single test.
enum Ref { kInitialised, kSteamId, kPersonaName, kRefCount };
// The rows stand in the order of Ref, whose values index this table.
BuiltinRefEntry g_refs[kRefCount] = {
    {"steam_initialised", -7},
    {"steam_get_user_steam_id", -7},
    {"steam_get_persona_name", -7},
};

// These start values differ from the expected answers 0, -1 and the empty text, so a Step that did
// not run cannot pass.
double g_initialised = -99;
int64_t g_steamId = 0;
std::string g_persona = "<unset>";
std::vector<std::string> g_hooks;

void Step(CInstance* self, CInstance*) {
    g_initialised = rungame::CallBoundReal(g_refs[kInitialised], self, {});
    ScriptValue id = rungame::CallBound(g_refs[kSteamId], self, {});
    // The 99 stands for a result of another kind: a real -1 would fail here, since the absent id
    // has to come back as a 64-bit integer.
    g_steamId = id.Kind() == kKindInt64 ? id.i64 : 99;
    id.Free();
    ScriptValue name = rungame::CallBound(g_refs[kPersonaName], self, {});
    // A missing text is given a wording of its own to keep it apart from the empty text the test
    // expects. It is copied into g_persona before Free releases the value.
    g_persona = name.GetStringText() ? name.GetStringText() : "<not a text>";
    name.Free();
    rungame::EndGame(0);
}

void Probe(const char* hook) {
    const std::string name = hook;
    // The per-frame hooks run every frame; only the once-only ones are counted.
    if (name == "Network_DestroyAll" || name == "Steam_Shutdown" || name == "Debug_InitRemoteInterface")
        g_hooks.push_back(name);
}

std::string AppIdFile() { return steamtest::UseOwnIdFile(); }

class SteamWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        Steam_Reset();  // an earlier game's failed start-up is final only for its own process
        // With no file left over, finding 12345 afterwards shows that this run wrote it, and
        // finding none shows that this run wrote none.
        std::remove(AppIdFile().c_str());
        g_initialised = -99;
        g_steamId = 0;
        g_persona = "<unset>";
        g_hooks.clear();
        oldProbe_ = ServiceHooks_SetProbe(Probe);
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_steam", {{kEventStep, 0, Step}});
        Place(AddRoom("rm_steam"), "o_steam", 0, 0);
    }
    void TearDown() override {
        ServiceHooks_SetProbe(oldProbe_);
        Steam_Reset();
        steamtest::DropOwnIdFile();
        RunnerGameTest::TearDown();
    }
    ServiceHookProbe oldProbe_ = nullptr;
};

TEST_F(SteamWiring, AGameWithAnAppIdFindsSteamAbsentAndRunsOn) {
    desc.header.steamAppId = 12345;
    ASSERT_EQ(Run(), 0) << output;
    const std::string failure = "Error loading steam_api.dll";
    EXPECT_TRUE(e2e::InOrder(debugLog, {"Shaders..", "steamfile:" + AppIdFile() + "\n", "Steam_Init\n",
                                        "ERROR: Failed to load steam_api.dll error 126\n",
                                        "Failed LoadSteamLib() call: " + failure + "\n",
                                        "SteamInit failed: " + failure + "\n", "Zarnic..", "Run_Start"}))
        << debugLog;
    EXPECT_EQ(e2e::ReadFile(AppIdFile()), "12345");
    EXPECT_EQ(g_initialised, 0);
    EXPECT_EQ(g_steamId, -1);
    EXPECT_EQ(g_persona, "");
    EXPECT_NE(output.find("Not shutting down steam as it is not initialised\n"), std::string::npos) << output;
    // Comparing the whole list checks the order and also that each of the three hooks was called
    // exactly once.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"Debug_InitRemoteInterface", "Network_DestroyAll", "Steam_Shutdown"}));
}

TEST_F(SteamWiring, AGameWithoutAnAppIdSaysNothingOfSteamAtStartUp) {
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(debugLog.find("steamfile:"), std::string::npos) << debugLog;
    EXPECT_EQ(debugLog.find("Steam_Init"), std::string::npos) << debugLog;
    // access gives 0 when the file exists, so any other result means that no id file was written.
    EXPECT_NE(::access(AppIdFile().c_str(), F_OK), 0);
    EXPECT_EQ(g_initialised, 0);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"Debug_InitRemoteInterface", "Network_DestroyAll", "Steam_Shutdown"}));
}

}  // namespace wiring_steam
