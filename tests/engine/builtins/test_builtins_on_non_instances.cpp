// The per-instance built-ins called by code that runs on no game instance:
// the global instance (code outside every instance, and the tk calls when no
// instance runs) or a script object. Through the script engine's tk
// namespace, as a script calls them, each refuses such a self or other as it
// refuses no instance at all: the same result and the same message, no read
// of an instance's fields in a smaller record. A game instance running the
// same code still gets its own answers.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/graphics/Texture.h"
#include "engine/javascript/Intrinsics.h"
#include "engine/javascript/Library.h"
#include "engine/javascript/ObjectRuntimeInstall.h"
#include "engine/object/Instance.h"
#include "engine/path/MotionPlanners.h"
#include "engine/physics/PhysicsBuiltins.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/Mutex.h"
#include "engine/room/InstanceBuiltins.h"
#include "engine/room/LayerResources.h"
#include "engine/room/Tilemaps.h"
#include "engine/runner/StartUp.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "engine/variable/BuiltinVariablesRegister.h"
#include "tests/engine/javascript/ObjectRuntimeTestSupport.h"
#include "tests/engine/javascript/ScriptSteps.h"
#include "tests/engine/javascript/StandInInterpreter.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace builtins_on_non_instances {

namespace si = standin;
using scriptsteps::CallMethod;
using scriptsteps::GetMember;
using scriptsteps::PushGlobal;
using scriptsteps::ReadMember;
using scriptsteps::WriteMember;

constexpr int32_t kTileset = 2;

// Tileset 2: 16 x 8 tiles, 4 tile indices of 2 frames.
class OneTileset final : public TilesetSource {
public:
    bool Find(int32_t background, TilesetInfo& out) override {
        if (background != kTileset) return false;
        out = TilesetInfo{};
        out.tileWidth = 16;
        out.tileHeight = 8;
        out.columns = 8;
        out.framesPerTile = 2;
        out.tileCount = 4;
        out.frameTime = 100000;
        return true;
    }
};

// The depth every tile was drawn at.
class DepthRecorder final : public TilemapDrawer {
public:
    void DrawTilemap(const TilemapElement*, float, float, float depth) override { depths.push_back(depth); }
    void DrawTile(int32_t, uint32_t, float, float, float, float depth) override { depths.push_back(depth); }
    std::vector<float> depths;
};

// tk.name(arguments...) as a script calls it.
std::vector<si::Step> Tk(const char* name, std::vector<si::Step> arguments) {
    std::vector<si::Step> steps{PushGlobal("tk")};
    const int argc = static_cast<int>(arguments.size());
    for (si::Step& a : arguments) steps.push_back(std::move(a));
    steps.push_back(CallMethod(name, argc));
    return steps;
}
std::vector<si::Step> Numbers(std::initializer_list<double> numbers) {
    std::vector<si::Step> steps;
    for (double d : numbers) steps.push_back(si::PushNumber(d));
    return steps;
}

// Replaces an engine array on top by its first row's numbers joined by ",".
si::Step RowText() {
    return [](si::Run& r) {
        ScriptValue top = r.Pop();
        std::string text = "<no array>";
        if (top.Kind() == kKindArray && top.arr && top.arr->rowCount > 0 && top.arr->rows) {
            text.clear();
            const ScriptArrayRow& row = top.arr->rows[0];
            for (int32_t i = 0; i < row.length; ++i) {
                char number[32];
                std::snprintf(number, sizeof number, "%s%g", i ? "," : "", row.values[i].real);
                text += number;
            }
        }
        top.Free();
        ScriptValue v;
        v.InitUnset();
        v.SetNewString(text.c_str());
        r.Push(v);
        v.Free();
    };
}

class BuiltinsOnNonInstancesTest : public jstest::ObjectRuntimeTest {
protected:
    void SetUp() override {
        jstest::ObjectRuntimeTest::SetUp();
        Thread_MarkMainThread();
        Function_FreeTable();
        {
            runnertest::ConsoleCapture console;  // the registration's progress line
            InitTSLFunctions();
        }
        MotionPlan_Install();  // the mp_* built-ins reach the real planners
        Variable_BuiltIn_Init();
        JS_InstallObjectRuntime();  // instances get the built-in variables' accessors
        JS_InitGlobal();            // tk with every built-in
        Error_ResetState();
        m_oldTilesets = Tilesets_SetSource(&m_tilesets);
        m_oldDrawer = Tilemaps_SetDrawer(&drawer);

        m_script = jstest::NewObject();
        vm.Pin(m_script);
        m_instance = new CInstance(10.0f, 20.0f, kFirstInstanceId + 1, -1, false);
        m_instance->bbox = {0, 0, 10, 10};
        m_instance->instanceFlags &= ~kInstanceBBoxDirty;
        m_instance->depth = -30.0f;
        vm.Pin(m_instance);
        m_vectorSprite = Sprite_New();
        Sprite_Get(m_vectorSprite)->kind = kSpriteKindVector;
        Sprite_Get(m_vectorSprite)->frameCount = 1;
        // One frame on no texture page: its UVs are the whole-page ones.
        m_pagedSprite = Sprite_New();
        CSprite* paged = Sprite_Get(m_pagedSprite);
        paged->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*), true));
        paged->frameEntries[0] = &m_frame;
        paged->frameEntryCount = 1;
        paged->frameCount = 1;
    }
    void TearDown() override {
        Sprite_FreeAll();
        vm.Unpin(m_instance);
        delete m_instance;
        Tilemaps_SetDrawer(m_oldDrawer);
        Tilesets_SetSource(m_oldTilesets);
        Error_ResetState();
        jstest::ObjectRuntimeTest::TearDown();
        Function_FreeTable();
    }

    std::string LastError() const {
        const char* text = error_last.Kind() == kKindString ? error_last.GetStringText() : nullptr;
        return text ? text : "";
    }

public:
    si::Interpreter vm;
    DepthRecorder drawer;
    ZNObjectBase* m_script = nullptr;
    CInstance* m_instance = nullptr;
    int32_t m_vectorSprite = -1;
    int32_t m_pagedSprite = -1;
    TexturePageEntry m_frame{};

private:
    OneTileset m_tilesets;
    TilesetSource* m_oldTilesets = nullptr;
    TilemapDrawer* m_oldDrawer = nullptr;
};

// A script as a row: its name, what it stands for, its steps (made with the
// fixture's objects), what it gives and the message it leaves ("" none).
struct Row {
    const char* name;
    const char* family;
    const char* script;
    std::vector<si::Step> (*steps)(const BuiltinsOnNonInstancesTest& t);
    const char* result;
    const char* message;
};

// [3, 1, 2].sort(comparison).join(" ") with the comparison on top of the stack.
std::vector<si::Step> SortedBy(std::vector<si::Step> comparison) {
    std::vector<si::Step> steps{si::PushNumber(3), si::PushNumber(1), si::PushNumber(2),
                                si::Builtin(JS_Intrinsic_NewArray, 3)};
    for (si::Step& s : comparison) steps.push_back(std::move(s));
    steps.push_back(CallMethod("sort", 1));
    steps.push_back(si::PushString(" "));
    steps.push_back(CallMethod("join", 1));
    return steps;
}

const Row kRows[] = {
    {"DistanceToPoint", "collision and motion", "tk.distance_to_point(3, 4)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("distance_to_point", Numbers({3, 4})); }, "0", ""},
    {"PlaceMeetingOther", "collision and motion", "tk.place_meeting(0, 0, other)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("place_meeting", Numbers({0, 0, -2})); }, "0", ""},
    {"CollisionPointNotMe", "collision and motion", "tk.collision_point(0, 0, all, false, true)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("collision_point", Numbers({0, 0, -3, 0, 1})); }, "-4", ""},
    {"MotionSet", "collision and motion", "tk.motion_set(90, 2)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("motion_set", Numbers({90, 2})); }, "undefined", ""},
    {"MpLinearStep", "collision and motion", "tk.mp_linear_step(10, 10, 1, false)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("mp_linear_step", Numbers({10, 10, 1, 0})); }, "0", ""},
    // A native comparison runs with the running code's instance too (the sort's short path).
    {"SortByDistanceToPoint", "collision and motion", "[3, 1, 2].sort(tk.distance_to_point).join(\" \")",
     [](const BuiltinsOnNonInstancesTest&) { return SortedBy({PushGlobal("tk"), GetMember("distance_to_point")}); },
     "3 1 2", ""},
    {"InstanceExistsSelf", "instances", "tk.instance_exists(self)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("instance_exists", Numbers({-1})); }, "0", ""},
    {"InstanceNumberOther", "instances", "tk.instance_number(other)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("instance_number", Numbers({-2})); }, "0", ""},
    {"InstanceDestroy", "instances", "tk.instance_destroy()",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("instance_destroy", {}); }, "undefined", ""},
    {"PhysicsApplyForce", "physics", "tk.physics_apply_force(0, 0, 1, 1)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("physics_apply_force", Numbers({0, 0, 1, 1})); },
     "undefined", kPhysicsNoBody},
    {"SkeletonAnimationGet", "skeletons", "tk.skeleton_animation_get()",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("skeleton_animation_get", {}); }, "", ""},
    {"DrawSelf", "sprite draws", "tk.draw_self()",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("draw_self", {}); }, "undefined", ""},
    {"DrawSpritePart", "sprite draws", "tk.draw_sprite_part(vector sprite, -1, 0, 0, 1, 1, 0, 0)",
     [](const BuiltinsOnNonInstancesTest& t) {
         return Tk("draw_sprite_part", Numbers({double(t.m_vectorSprite), -1, 0, 0, 1, 1, 0, 0}));
     },
     "undefined", "draw_sprite_part: not supported for vector sprites"},
    {"SpriteGetUvs", "textures", "tk.sprite_get_uvs(sprite, -1)",
     [](const BuiltinsOnNonInstancesTest& t) {
         std::vector<si::Step> steps = Tk("sprite_get_uvs", Numbers({double(t.m_pagedSprite), -1}));
         steps.push_back(RowText());
         return steps;
     },
     "0,0,1,1,0,0,1,1", ""},
    // Drawn where no instance draws: at depth 0 (see the check below).
    {"DrawTile", "tilemaps", "tk.draw_tile(2, 0, 0, 0, 0)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("draw_tile", Numbers({kTileset, 0, 0, 0, 0})); }, "-1", ""},
    {"ActionMove", "actions", "tk.action_move(\"111111111\", 2)",
     [](const BuiltinsOnNonInstancesTest&) {
         return Tk("action_move", {si::PushString("111111111"), si::PushNumber(2)});
     },
     "undefined", ""},
    {"ActionIfAligned", "actions", "tk.action_if_aligned(16, 16)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("action_if_aligned", Numbers({16, 16})); }, "undefined", ""},
    {"ActionKillObject", "actions", "tk.action_kill_object()",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("action_kill_object", {}); }, "undefined", ""},
    // An action that hands the call on to a built-in of another family.
    {"ActionSnap", "actions", "tk.action_snap(16, 16)",
     [](const BuiltinsOnNonInstancesTest&) { return Tk("action_snap", Numbers({16, 16})); }, "undefined", ""},
    // A built-in variable's accessor on an object that inherits it from an instance.
    {"VariableGetter", "variables", "Object.create(instance).x",
     [](const BuiltinsOnNonInstancesTest& t) {
         return std::vector<si::Step>{PushGlobal("Object"), si::PushObject(t.m_instance), CallMethod("create", 1),
                                      ReadMember("x")};
     },
     "undefined", ""},
    {"VariableSetter", "variables", "o = Object.create(instance); o.x = 5; instance.x",
     [](const BuiltinsOnNonInstancesTest& t) {
         return std::vector<si::Step>{PushGlobal("Object"), si::PushObject(t.m_instance), CallMethod("create", 1),
                                      si::SetLocal("o"),    si::PushLocal("o"),         si::PushNumber(5),
                                      WriteMember("x"),     si::PushObject(t.m_instance), ReadMember("x")};
     },
     "10", ""},
};

// The code runs on the global instance (what runs outside every instance)
// or on a script object; neither is a game instance.
enum class Runner { kGlobalInstance, kScriptObject };

class NonInstanceRowTest : public BuiltinsOnNonInstancesTest,
                           public ::testing::WithParamInterface<std::tuple<size_t, Runner>> {};

TEST_P(NonInstanceRowTest, RefusedAsNoInstanceAtAll) {
    const Row& row = kRows[std::get<0>(GetParam())];
    ZNObjectBase* self = std::get<1>(GetParam()) == Runner::kGlobalInstance ? m_global : m_script;
    EXPECT_EQ(scriptsteps::Outcome(vm, row.steps(*this), self), row.result) << row.family << ": " << row.script;
    const std::string message = LastError();
    if (*row.message)
        EXPECT_NE(message.find(row.message), std::string::npos) << row.script << ": " << message;
    else
        EXPECT_EQ(message, "") << row.script;
    if (std::string(row.name) == "DrawTile") {
        EXPECT_EQ(drawer.depths, std::vector<float>{0.0f});
    }
    // Nothing reached the instance's fields either.
    EXPECT_EQ(m_instance->x, 10.0f);
    EXPECT_EQ(m_instance->speed, 0.0f);
    EXPECT_FALSE(m_instance->IsMarked());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NonInstanceRowTest,
    ::testing::Combine(::testing::Range<size_t>(0, std::size(kRows)),
                       ::testing::Values(Runner::kGlobalInstance, Runner::kScriptObject)),
    [](const ::testing::TestParamInfo<NonInstanceRowTest::ParamType>& info) {
        return std::string(kRows[std::get<0>(info.param)].name) +
               (std::get<1>(info.param) == Runner::kGlobalInstance ? "ByTheGlobalInstance" : "ByAScriptObject");
    });

// The entries compiled code calls instead of the table take -1 and -2 as
// self and other the same way: neither names the global instance.
TEST_F(BuiltinsOnNonInstancesTest, TheEntriesCompiledCodeCallsDirectlySeeNoInstanceInIt) {
    CInstance* global = JS_AsSelf(m_global);
    EXPECT_FALSE(Instance_Exists(global, global, -1));
    EXPECT_FALSE(Instance_IsLive(global, global, -1));
    EXPECT_FALSE(Instance_IsLive(global, global, -2));
    Instance_DestroyFromCode(global, global, 0, nullptr);  // the default target: self
    // A game instance is still found as self and other.
    EXPECT_TRUE(Instance_Exists(m_instance, global, -1));
    EXPECT_TRUE(Instance_IsLive(global, m_instance, -2));
    EXPECT_FALSE(m_instance->IsMarked());
}

// The same calls run by a game instance answer for it.
TEST_F(BuiltinsOnNonInstancesTest, AGameInstanceRunningTheSameCallsGetsItsOwnAnswers) {
    struct InstanceRow {
        const char* script;
        std::vector<si::Step> steps;
        const char* result;
    };
    std::vector<InstanceRow> rows;
    rows.push_back({"tk.distance_to_point(13, 14)", Tk("distance_to_point", Numbers({13, 14})), "5"});
    rows.push_back({"tk.instance_exists(self)", Tk("instance_exists", Numbers({-1})), "1"});
    rows.push_back({"tk.instance_number(other)", Tk("instance_number", Numbers({-2})), "1"});
    rows.push_back({"tk.action_if_aligned(5, 5)", Tk("action_if_aligned", Numbers({5, 5})), "1"});
    rows.push_back({"tk.draw_tile(2, 0, 0, 0, 0)", Tk("draw_tile", Numbers({kTileset, 0, 0, 0, 0})), "-1"});
    rows.push_back({"instance.x", {si::PushObject(m_instance), ReadMember("x")}, "10"});
    rows.push_back({"tk.motion_set(90, 2)", Tk("motion_set", Numbers({90, 2})), "undefined"});
    for (InstanceRow& row : rows)
        EXPECT_EQ(scriptsteps::Outcome(vm, std::move(row.steps), m_instance), row.result) << row.script;
    EXPECT_EQ(drawer.depths, std::vector<float>{-30.0f});
    EXPECT_EQ(m_instance->speed, 2.0f);
    EXPECT_EQ(m_instance->direction, 90.0f);
    EXPECT_EQ(LastError(), "");
}

}  // namespace builtins_on_non_instances
