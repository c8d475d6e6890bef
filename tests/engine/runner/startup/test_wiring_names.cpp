// Name lookups through the real start-up: scripts hide built-ins of their name
// when the built-in references are bound, asset_get_index finds every kind of
// resource, the running code is known to the variable names, and error and
// crash reports name the failing function.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <signal.h>

#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Constants.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ValueConvert.h"
#include "engine/code/VariableNames.h"
#include "engine/object/Instance.h"
#include "engine/room/InstanceLifecycle.h"

namespace wiring_names {

ScriptValue* ScriptBody(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**) { return result; }

// ---------------------------------------------------------------------------
// Built-in references

class NameWiring : public rungame::RunnerGameTest {};

std::string g_boundName;

BuiltinRefEntry g_refs[] = {
    {"ds_list_create", -7},           // hidden by the script of that name
    {"ds_map_create", -7},            // a built-in
    {"Helper", -7},               // a script that no built-in shares its name with
    {"no_such_function_at_all", -7},  // nothing
};

void ReadBoundEntry(CInstance*, CInstance*) {
    const char* name = nullptr;
    Function_GetEntry(g_refs[1].index, &name, nullptr, nullptr);
    g_boundName = name ? name : "";
    rungame::EndGame(0);
}

TEST_F(NameWiring, AScriptHidesTheBuiltInOfItsNameInTheBoundReferences) {
    g_boundName.clear();
    rungame::BindBuiltinRefs(g_refs);
    Script("ds_list_create", ScriptBody);
    Script("Helper", ScriptBody);
    AddObject("o_probe", {{kEventStep, 0, ReadBoundEntry}});
    Place(AddRoom("r_names"), "o_probe", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_refs[0].index, kCallIndexScriptBase + 0);
    EXPECT_GE(g_refs[1].index, 0);
    EXPECT_LT(g_refs[1].index, kCallIndexScriptBase);
    EXPECT_EQ(g_boundName, "ds_map_create");
    EXPECT_EQ(g_refs[2].index, kCallIndexScriptBase + 1);
    EXPECT_EQ(g_refs[3].index, -1);
}

// ---------------------------------------------------------------------------
// asset_get_index

struct AssetCase {
    std::string name;
    bool found;
    double value;
};
std::vector<AssetCase> g_assetQueries;  // names to look up; found and value are filled in

void LookUpAssets(CInstance*, CInstance*) {
    for (AssetCase& c : g_assetQueries) {
        ScriptValue result;
        result.InitUnset();
        c.found = Asset_FindByName(c.name.c_str(), result);
        c.value = ScriptValue_ToReal(result);
        result.Free();
    }
    rungame::EndGame(0);
}

TEST_F(NameWiring, AssetLookupFindsEveryKindOfResourceInOrder) {
    Script("First", ScriptBody);
    Script("Helper", ScriptBody);
    AddSprite("s_hero", 4, 4);
    AddSprite("shared_name", 4, 4);
    AddObject("o_probe", {{kEventStep, 0, LookUpAssets}});
    AddObject("o_thing");
    AddObject("shared_name");
    BackgroundDesc background;
    background.name = "bg_sky";
    resources.backgrounds.push_back(background);
    PathDesc path;
    path.name = "pt_route";
    path.points = {{0, 0, 100}, {10, 0, 100}};
    resources.paths.push_back(path);
    TimeLineDesc timeLine;
    timeLine.name = "tl_intro";
    resources.timeLines.push_back(timeLine);
    Place(AddRoom("r_first"), "o_probe", 0, 0);
    AddRoom("r_second");

    const std::vector<AssetCase> expected = {
        {"s_hero", true, double(IndexOf(resources.sprites, "s_hero"))},
        {"o_thing", true, double(IndexOf(resources.objects, "o_thing"))},
        {"bg_sky", true, double(IndexOf(resources.backgrounds, "bg_sky"))},
        {"pt_route", true, double(IndexOf(resources.paths, "pt_route"))},
        {"tl_intro", true, double(IndexOf(resources.timeLines, "tl_intro"))},
        {"Helper", true, double(IndexOf(resources.scripts, "Helper"))},
        {"r_second", true, double(IndexOf(resources.rooms, "r_second"))},
        // A sprite and an object of one name: the sprite comes first.
        {"shared_name", true, double(IndexOf(resources.sprites, "shared_name"))},
        // No resource: the constant of that name, whose case counts.
        {"c_red", true, 255.0},
        {"C_RED", false, -1.0},
        {"no_such_asset", false, -1.0},
    };
    ASSERT_EQ(IndexOf(resources.objects, "shared_name"), 2);  // differs from the sprite's index
    g_assetQueries.clear();
    for (const AssetCase& c : expected) g_assetQueries.push_back({c.name, !c.found, -99.0});

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_assetQueries.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(g_assetQueries[i].found, expected[i].found) << expected[i].name;
        EXPECT_EQ(g_assetQueries[i].value, expected[i].value) << expected[i].name;
    }
}

// ---------------------------------------------------------------------------
// The running code: a local name of the running entry is found by name, and
// only while that entry runs.

int32_t g_localInStep = -2;
int32_t g_localInCreate = -2;

void FindLocalInCreate(CInstance*, CInstance*) { g_localInCreate = Variable_FindForDebugger("counter", kVarSearchLocal); }
void FindLocalInStep(CInstance*, CInstance*) {
    g_localInStep = Variable_FindForDebugger("counter", kVarSearchLocal);
    rungame::EndGame(0);
}

TEST_F(NameWiring, LocalNamesAreThoseOfTheRunningCode) {
    g_localInStep = g_localInCreate = -2;
    const std::string create = Event("tsl_Object_o_probe_Create_0", FindLocalInCreate);
    const std::string step = Event("tsl_Object_o_probe_Step_0", FindLocalInStep);
    ObjectDesc& probe = AddObject("o_probe");
    On(probe, kEventCreate, 0, create);
    On(probe, kEventStep, 0, step);
    Place(AddRoom("r_names"), "o_probe", 0, 0);
    // A function-reference chunk with no references, then the code locals:
    // the step event has one local, "unused" then "counter".
    desc.extraChunks.push_back({"FUNC", {}, [step](DataWriter&, ChunkWriter& c) {
                                    c.U32(0);  // no function references
                                    c.U32(1);  // one code entry with locals
                                    c.U32(2);
                                    c.String(step);
                                    c.U32(0);
                                    c.String("unused");
                                    c.U32(0);
                                    c.String("counter");
                                }});

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_localInStep, kVariableIdBase + 1);
    EXPECT_EQ(g_localInCreate, -1);
}

// ---------------------------------------------------------------------------
// Reports of a fatal error and of a crash name the failing function.

void ReadMissingSelfVariable(CInstance*, CInstance*) {
    ScriptValue value;
    value.InitUnset();
    Variable_GetValue_OrError(-1, kVariableIdBase + 500, NoArrayIndex, value);
    rungame::EndGame(0);
}

void FailInCreate(CInstance*, CInstance*) { Error_Runtime("Deliberate failure %d", 7); }

void CreateFailingInstance(CInstance*, CInstance*) {
    Command_CreateInstance(1, 5, 5);  // o_spawned
    rungame::EndGame(0);
}

TEST_F(NameWiring, AFatalErrorReportNamesTheObjectEventAndTheRunningFunction) {
    AddObject("o_bad", {{kEventStep, 0, ReadMissingSelfVariable}});
    const int32_t id = Place(AddRoom("r_names"), "o_bad", 0, 0).id;

    EXPECT_EQ(RunInChild(), 1) << output;
    const std::string message = "Variable Get " + std::to_string(id) + " (100500, -2147483648)";
    EXPECT_TRUE(e2e::InOrder(output, {"ERROR!!! :: ", "FATAL ERROR in\naction number 1\nof  Step Event0\nfor object o_bad:",
                                      message, "at tsl_Object_o_bad_Step_0"}))
        << output;
}

TEST_F(NameWiring, AnErrorInNestedCodeNamesTheInnermostFunction) {
    AddObject("o_spawner", {{kEventStep, 0, CreateFailingInstance}});
    AddObject("o_spawned", {{kEventCreate, 0, FailInCreate}});
    Place(AddRoom("r_names"), "o_spawner", 0, 0);

    EXPECT_EQ(RunInChild(), 1) << output;
    EXPECT_TRUE(e2e::InOrder(output, {"FATAL ERROR in\naction number 1\nof Create Event\nfor object o_spawned:",
                                      "Deliberate failure 7", "at tsl_Object_o_spawned_Create_0"}))
        << output;
    EXPECT_EQ(output.find("at tsl_Object_o_spawner_Step_0"), std::string::npos) << output;
}

void CrashInScript(CInstance*, CInstance*) {
    StackTraceRecord event;
    StackTrace_Push(event, "tsl_Object_o_crash_Step_0");
    StackTraceRecord script;
    StackTrace_Push(script, "tsl_Script_Deep");
    ::raise(SIGSEGV);
    StackTrace_Restore(&event);
}

TEST_F(NameWiring, TheHeadlessCrashReportNamesTheFailingFunction) {
    Script("Deep", ScriptBody);
    AddObject("o_crash", {{kEventStep, 0, CrashInScript}});
    Place(AddRoom("r_names"), "o_crash", 0, 0);

    EXPECT_EQ(RunInChild(), 1) << output;
    EXPECT_TRUE(e2e::InOrder(output, {"Exception detected during headless!", "TSL stack frame is!",
                                      "tsl_Script_Deep", "tsl_Object_o_crash_Step_0",
                                      "Failing function is\ntsl_Object_o_crash_Step_0\n",
                                      "Exception happened code=0000000b"}))
        << output;
}

}  // namespace wiring_names
