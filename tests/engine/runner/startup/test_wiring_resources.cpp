// The resource module's asset and script built-ins through the real start-up:
// asset_get_index and asset_get_type by name over the loaded tables and the
// asset constants, script_execute by the index found, and the registration
// values taken from a GEN8 or GEN7 header.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/builtins/ResourceFrameBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/code/ScriptArguments.h"
#include "engine/datafile/GameHeader.h"

namespace wiring_resources {

// Each value is the position of its name in g_refs, so the two lists must keep the same order;
// kRefCount sizes the array.
enum Ref { kIndex, kType, kExecute, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"asset_get_index", -7}, {"asset_get_type", -7}, {"script_execute", -7}};

double AskByName(Ref ref, CInstance* self, const char* name) { return rungame::CallBoundReal(g_refs[ref], self, {name}); }

// Probe fills this during the run and the tests read it once Run has returned. The starting
// numbers all differ from the expected ones, so a probe that never ran fails the checks instead of
// passing by chance.
struct Seen {
    std::vector<double> indices;  // asset_get_index of each name asked
    std::vector<double> types;    // asset_get_type of each
    double executed = -1;         // script_execute(asset_get_index("Add"), 1, 2, 3)
    int scriptArgc = -1;
    int scriptArgumentCount = -1;  // what the argument variables saw
    double quiet = -1;            // script_execute of a script that returns nothing
    ResourceRegistration registration{0, false};
    int32_t tagVersion = 0;
    int spriteAddCount = -99;  // as the start-up registered it
    bool roomSetViewFound = false;
};
Seen g_seen;
// Names for Probe to look up, set before Run. Answers are pushed in the same order, so entry i of
// indices and types belongs to name i. When left empty, the lookups are skipped and the rest of
// Probe still runs.
std::vector<std::string> g_names;

// Adds up its real arguments, counting other kinds as 0, so 1, 2, 3 gives 6. The count is taken
// both from argc and from g_ScriptArguments, because a script can see its arguments either way and
// the two must agree.
ScriptValue* AddScript(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args) {
    g_seen.scriptArgc = argc;
    g_seen.scriptArgumentCount = g_ScriptArguments.count;
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += args[i]->Kind() == kKindReal ? args[i]->real : 0;
    result->SetReal(sum);
    return result;
}
// Leaves result untouched, so the caller reads whatever the call set up beforehand.
ScriptValue* QuietScript(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) { return result; }

// Runs as o_probe's Step and does all its work in one step, since it ends the game with code 0,
// which the tests expect from Run.
void Probe(CInstance* self, CInstance*) {
    for (const std::string& name : g_names) {
        g_seen.indices.push_back(AskByName(kIndex, self, name.c_str()));
        g_seen.types.push_back(AskByName(kType, self, name.c_str()));
    }
    // The first value picks the script and is not handed on: four values go in, and the script
    // sees an argc of 3.
    g_seen.executed = rungame::CallBoundReal(g_refs[kExecute], self, {AskByName(kIndex, self, "Add"), 1, 2, 3});
    g_seen.quiet = rungame::CallBoundReal(g_refs[kExecute], self, {AskByName(kIndex, self, "Quiet")});
    g_seen.registration = Resource_RegistrationFromHeader();
    g_seen.tagVersion = GameHeader_Get().tagVersion;
    int index = -1;
    // If sprite_add is not found, the count keeps its -99 and the test fails on it.
    if (Function_FindIndex("sprite_add", &index)) Function_GetEntry(index, nullptr, nullptr, &g_seen.spriteAddCount);
    g_seen.roomSetViewFound = Function_FindIndex("room_set_view", &index);
    rungame::EndGame(0);
}

class ResourceWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        // These globals outlive a test, so results and names of an earlier one are dropped here.
        g_seen = Seen{};
        g_names.clear();
        rungame::BindBuiltinRefs(g_refs);
    }
    // The order of adding matters: hero is the second sprite but the third object, after o_probe
    // and o_other. Without o_other both would share one index.
    void BuildGame() {
        Script("Add", AddScript);
        Script("Quiet", QuietScript);
        AddSprite("s_wall", 4, 4);
        AddSprite("hero", 8, 8);
        AddObject("o_probe", {{kEventStep, 0, Probe}});
        AddObject("o_other");
        AddObject("hero");
        Place(AddRoom("r_main"), "o_probe", 0, 0);
        desc.header.lastInstanceId += 1;
    }
};

TEST_F(ResourceWiring, AssetLookupsAndScriptExecuteByName) {
    BuildGame();
    struct Case {
        const char* name;
        double index;
        double type;
    };
    // Types are the values of the asset constants: 0 object, 1 sprite, 3 room, 6 script, and -1
    // for unknown.
    const Case cases[] = {
        // A sprite and an object of one name: the sprite's index, the object's type.
        {"hero", double(IndexOf(resources.sprites, "hero")), 0},
        {"s_wall", double(IndexOf(resources.sprites, "s_wall")), 1},
        {"Quiet", double(IndexOf(resources.scripts, "Quiet")), 6},
        {"r_main", double(IndexOf(resources.rooms, "r_main")), 3},
        {"o_probe", double(IndexOf(resources.objects, "o_probe")), 0},
        // A constant that no resource carries: only the index finds it.
        {"asset_sprite", 1, -1},
        {"asset_timeline", 8, -1},
        {"no_such_asset", -1, -1},
    };
    // With equal indices the hero row could not tell which of the two resources had answered.
    ASSERT_NE(IndexOf(resources.sprites, "hero"), IndexOf(resources.objects, "hero"));
    for (const Case& c : cases) g_names.push_back(c.name);

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_refs[kIndex].index, 0);
    // Guards the loop below, which indexes both vectors; Probe pushes to them in pairs, so one
    // size check covers both.
    ASSERT_EQ(g_seen.indices.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(g_seen.indices[i], cases[i].index) << cases[i].name;
        EXPECT_EQ(g_seen.types[i], cases[i].type) << cases[i].name;
    }
    EXPECT_EQ(g_seen.executed, 6.0);
    EXPECT_EQ(g_seen.scriptArgc, 3);
    EXPECT_EQ(g_seen.scriptArgumentCount, 3);
    EXPECT_EQ(g_seen.quiet, 0.0) << "nothing returned reads as 0";
    EXPECT_EQ(g_seen.registration.formatVersion, 800);
    EXPECT_TRUE(g_seen.registration.version2);
    EXPECT_EQ(g_seen.spriteAddCount, 6);
    EXPECT_FALSE(g_seen.roomSetViewFound);
}

// No names are set, so this checks only the script calls and what the header decides: sprite_add
// takes 8 arguments instead of 6, and room_set_view exists.
TEST_F(ResourceWiring, AGenSevenHeaderRegistersTheSevenHundredForms) {
    desc.header.tag = "GEN7";
    desc.header.majorVersion = 1;
    BuildGame();
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_seen.tagVersion, 700);
    EXPECT_EQ(g_seen.registration.formatVersion, 700);
    EXPECT_FALSE(g_seen.registration.version2);
    EXPECT_EQ(g_seen.spriteAddCount, 8);
    EXPECT_TRUE(g_seen.roomSetViewFound);
    EXPECT_EQ(g_seen.executed, 6.0);
}

}  // namespace wiring_resources
