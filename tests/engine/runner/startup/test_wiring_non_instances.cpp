// Code outside every instance runs on the global instance, which is no game
// instance: the game's global-initialisation code always, room creation code
// with the collector on. The per-instance built-ins it calls, as compiled
// code calls them, see no instance there (the result and the message they
// give without one) and never read an instance's fields in the global
// instance's smaller record; called by an instance they answer for it.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstdio>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/datafile/GameHeader.h"
#include "engine/object/Instance.h"
#include "engine/physics/PhysicsBuiltins.h"
#include "engine/runner/RunnerCode.h"

namespace wiring_non_instances {

BuiltinRefEntry g_refs[] = {
    {"distance_to_point", -7},   {"place_meeting", -7},      {"collision_point", -7},
    {"motion_set", -7},          {"mp_linear_step", -7},     {"instance_exists", -7},
    {"instance_number", -7},     {"instance_destroy", -7},   {"physics_apply_force", -7},
    {"skeleton_animation_get", -7}, {"draw_self", -7},       {"sprite_get_uvs", -7},
    {"action_move", -7},         {"action_if_aligned", -7},  {"action_kill_object", -7},
};
enum Ref {
    kDistanceToPoint, kPlaceMeeting, kCollisionPoint, kMotionSet, kMpLinearStep, kInstanceExists,
    kInstanceNumber, kInstanceDestroy, kPhysicsApplyForce, kSkeletonAnimationGet, kDrawSelf, kSpriteGetUvs,
    kActionMove, kActionIfAligned, kActionKillObject,
};

// The text of a call's result: a number, a text, an array's numbers, or
// "none" when the built-in left its result unset.
std::string TextOf(const ScriptValue& v) {
    char number[32];
    switch (v.Kind()) {
        case kKindReal:
            std::snprintf(number, sizeof number, "%g", v.real);
            return number;
        case kKindString: return v.GetStringText() ? v.GetStringText() : "";
        case kKindUnset: return "none";
        case kKindUndefined: return "undefined";
        case kKindArray: {
            std::string text;
            if (v.arr && v.arr->rowCount > 0 && v.arr->rows)
                for (int32_t i = 0; i < v.arr->rows[0].length; ++i) {
                    std::snprintf(number, sizeof number, "%s%g", i ? "," : "", v.arr->rows[0].values[i].real);
                    text += number;
                }
            return "[" + text + "]";
        }
        default: return "<kind " + std::to_string(v.Kind()) + ">";
    }
}

// One call, as compiled code makes it: its result's text, then what
// error_last says after it ("" for no message).
struct Call {
    Ref ref;
    std::vector<builtincall::Arg> args;
};
struct Answer {
    std::string result;
    std::string message;
};

std::vector<Answer> Run(CInstance* self, const std::vector<Call>& calls) {
    std::vector<Answer> answers;
    for (const Call& c : calls) {
        error_last.SetString("");
        ScriptValue r = rungame::CallBound(g_refs[c.ref], self, c.args);
        const char* message = error_last.GetStringText();
        answers.push_back({TextOf(r), message ? message : ""});
        r.Free();
    }
    return answers;
}

// Every call on the global instance; those that change an instance, too.
std::vector<Call> AllCalls() {
    return {
        {kDistanceToPoint, {3, 4}},
        {kPlaceMeeting, {0, 0, -2}},
        {kCollisionPoint, {0, 0, -3, 0, 1}},
        {kMotionSet, {90, 2}},
        {kMpLinearStep, {10, 10, 1, 0}},
        {kInstanceExists, {-1}},
        {kInstanceNumber, {-2}},
        {kInstanceDestroy, {}},
        {kPhysicsApplyForce, {0, 0, 1, 1}},
        {kSkeletonAnimationGet, {}},
        {kDrawSelf, {}},
        {kSpriteGetUvs, {0, -1}},
        {kSpriteGetUvs, {0, 0}},
        {kActionMove, {"111111111", 2}},
        {kActionIfAligned, {16, 16}},
        {kActionKillObject, {}},
    };
}
// What each gives without an instance.
const std::vector<std::string> kRefusedResults = {
    "0", "0", "-4", "undefined", "0", "0", "0", "undefined", "undefined", "", "undefined", "<uvs>", "<uvs>", "undefined", "undefined", "undefined",
};
constexpr size_t kPhysicsCall = 8;
constexpr size_t kUvsOfFrameMinusOne = 11;
constexpr size_t kUvsOfFrameZero = 12;

// The calls that only look, for an instance to make on itself.
std::vector<Call> LookingCalls() {
    return {{kInstanceExists, {-1}}, {kInstanceNumber, {-2}}, {kActionIfAligned, {5, 5}}, {kDistanceToPoint, {10, 13}}};
}

// Where the calls are made from: code of the game that runs outside every
// instance, with the collector off or on.
enum class Entry { kGlobalInitialisation, kGlobalInitialisationCollectorOn, kRoomCreationCollectorOn };

struct Seen {
    int runs = 0;
    bool onGlobal = false;  // self was the global instance
    std::vector<Answer> answers;
};
Seen g_outside, g_instance;
bool g_enderAlive = false;

void Record(Seen& seen, CInstance* self, const std::vector<Call>& calls) {
    ++seen.runs;
    seen.onGlobal = self && static_cast<ZNObjectBase*>(self) == Runner_GlobalInstance();
    seen.answers = Run(self, calls);
}

void OutsideCode(CInstance* self, CInstance*) { Record(g_outside, self, AllCalls()); }
void EnderCreate(CInstance* self, CInstance*) { Record(g_instance, self, LookingCalls()); }
void EnderStep(CInstance* self, CInstance*) {
    g_enderAlive = !self->IsMarked();
    rungame::EndGame(4);
}

class NonInstanceWiring : public rungame::RunnerGameTest, public ::testing::WithParamInterface<Entry> {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_outside = g_instance = Seen{};
        g_enderAlive = false;
        rungame::g_linkVariableCount = 8;
        rungame::BindBuiltinRefs(g_refs);
        const Entry entry = GetParam();
        if (entry != Entry::kGlobalInitialisation) desc.header.infoFlags |= kInfoNewRuntime;
        const std::string outside = Event("tsl_Object_o_outside_Other_0", OutsideCode);
        if (entry != Entry::kRoomCreationCollectorOn) desc.globalInitCode = std::vector<std::string>{outside};
        AddSprite("s_box", 16, 16);
        AddObject("o_ender", {{kEventCreate, 0, EnderCreate}, {kEventStep, 0, EnderStep}});
        RoomDesc& room = AddRoom("r_one");
        if (entry == Entry::kRoomCreationCollectorOn) room.creationCode = CodeRef(outside);
        Place(room, "o_ender", 10, 10);
    }
};

TEST_P(NonInstanceWiring, ThePerInstanceBuiltinsSeeNoInstanceThere) {
    // Room creation code runs to its end only in a windowed run.
    EXPECT_EQ(Run({"-noerrors"}, false), 4) << output;
    ASSERT_EQ(g_outside.runs, 1);
    EXPECT_TRUE(g_outside.onGlobal);
    ASSERT_EQ(g_outside.answers.size(), kRefusedResults.size());
    for (size_t i = 0; i < kRefusedResults.size(); ++i) {
        const Answer& a = g_outside.answers[i];
        const char* name = g_refs[AllCalls()[i].ref].name;
        if (i != kUvsOfFrameMinusOne && i != kUvsOfFrameZero) {
            EXPECT_EQ(a.result, kRefusedResults[i]) << name;
        }
        if (i == kPhysicsCall)
            EXPECT_NE(a.message.find(kPhysicsNoBody), std::string::npos) << a.message;
        else
            EXPECT_EQ(a.message, "") << name;
    }
    // A negative frame is frame 0 where no instance has an image_index.
    EXPECT_EQ(g_outside.answers[kUvsOfFrameMinusOne].result, g_outside.answers[kUvsOfFrameZero].result);
    EXPECT_EQ(g_outside.answers[kUvsOfFrameZero].result.front(), '[');
    // The room's own instance answers for itself, and nothing above touched it.
    ASSERT_EQ(g_instance.runs, 1);
    ASSERT_EQ(g_instance.answers.size(), 4u);
    EXPECT_EQ(g_instance.answers[0].result, "1");  // instance_exists(self)
    EXPECT_EQ(g_instance.answers[1].result, "1");  // instance_number(other)
    EXPECT_EQ(g_instance.answers[2].result, "1");  // action_if_aligned(5, 5) at (10, 10)
    EXPECT_EQ(g_instance.answers[3].result, "3");  // distance_to_point(10, 13) from its box at (10, 10)
    EXPECT_TRUE(g_enderAlive);
}

INSTANTIATE_TEST_SUITE_P(Entries, NonInstanceWiring,
                         ::testing::Values(Entry::kGlobalInitialisation, Entry::kGlobalInitialisationCollectorOn,
                                           Entry::kRoomCreationCollectorOn),
                         [](const ::testing::TestParamInfo<Entry>& info) {
                             switch (info.param) {
                                 case Entry::kGlobalInitialisation: return "GlobalInitialisation";
                                 case Entry::kGlobalInitialisationCollectorOn: return "GlobalInitialisationCollectorOn";
                                 case Entry::kRoomCreationCollectorOn: return "RoomCreationCollectorOn";
                             }
                             return "";
                         });

}  // namespace wiring_non_instances
