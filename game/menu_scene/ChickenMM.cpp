// The two chickens of the menu scene: each idles, and at random plays one of
// seven short animations, four of them with a sound. A choice made from the
// idle sounds only while the camera shows the chicken's part of the scene; a
// choice made as an animation ends always sounds.
#include <cstdint>

#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"

namespace chicken_mm {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kController = game::object::o_MainController;
constexpr double kSoundPriority = 10;
constexpr double kIdleWaitLow = 0.3, kIdleWaitHigh = 1.2;
// The camera band of the first chicken; the second sounds below its top.
constexpr double kBandTop = 235, kBandSplit = 585;

// The eight animations of one chicken, in the order its Create sets them.
struct Looks {
    double blink, bump, bump2, fly, yawn, turnLeft, turnRight, idle;
};
constexpr Looks kChickenOne{3503, 3504, 3505, 3506, 3507, 3508, 3509, 3510};
constexpr Looks kChickenTwo{3511, 3512, 3513, 3514, 3515, 3516, 3517, 3518};

void Create(CInstance* self, CInstance* other, script::Frame& frame, const Looks& looks, double chicken) {
    using namespace script;
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    frame.Line(3);
    Set(self, var::a_blink, looks.blink);
    Set(self, var::a_bump, looks.bump);
    Set(self, var::a_bump2, looks.bump2);
    Set(self, var::a_fly, looks.fly);
    Set(self, var::a_yawn, looks.yawn);
    Set(self, var::a_turn_left, looks.turnLeft);
    Set(self, var::a_turn_right, looks.turnRight);
    Set(self, var::a_idle, looks.idle);
    frame.Line(4);
    Set(self, var::sprite_index, Get(self, var::a_idle));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.17);
    Set(self, var::idle_end, 1);
    Set(self, var::chicken, chicken);
}

// What a draw of irandom(199) picks: the animation variable and its sound (-1: none).
struct Choice {
    const VariableRefEntry* look;
    double sound;
};

Choice ChoiceFor(double draw) {
    using script::Ge;
    if (Ge(draw, 40)) return {&var::a_idle, -1};
    if (Ge(draw, 25)) return {&var::a_blink, -1};
    if (Ge(draw, 20)) return {&var::a_bump, 201};
    if (Ge(draw, 15)) return {&var::a_bump2, 202};
    if (Ge(draw, 10)) return {&var::a_fly, 203};
    if (Ge(draw, 6)) return {&var::a_yawn, 204};
    if (Ge(draw, 3)) return {&var::a_turn_left, -1};
    return {&var::a_turn_right, -1};
}

bool InSoundBand(double chicken, double view) {
    using namespace script;
    if (Eq(chicken, 0)) return Gt(view, kBandTop) && Lt(view, kBandSplit);
    return Gt(view, kBandSplit);
}

// Sets the animation a draw picks and gives its sound (-1 for none).
double TakeChoice(CInstance* self, double draw) {
    using namespace script;
    const Choice choice = ChoiceFor(draw);
    Set(self, var::sprite_index, Get(self, *choice.look));
    return choice.sound;
}

void PlayChickenSound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
}

}  // namespace
}  // namespace chicken_mm

ScriptValue* tsl_Script_ChickenMMCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    chicken_mm::Create(self, other, frame, chicken_mm::kChickenOne, 0);
    return result;
}

ScriptValue* tsl_Script_Chicken2MMCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    chicken_mm::Create(self, other, frame, chicken_mm::kChickenTwo, 1);
    return result;
}

// From the idle: a choice when the chicken may choose; the idle again means a
// short wait before the next one. The new animation goes on from the idle's frame.
ScriptValue* tsl_Script_ChickenMM(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace chicken_mm;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Ne(Get(self, var::sprite_index), Get(self, var::a_idle)) || Ne(Get(self, var::idle_end), 1)) return result;
    frame.Line(2);
    const double sound = TakeChoice(self, BuiltinReal(self, other, builtin::irandom, 199));
    if (Ne(sound, -1) &&
        InSoundBand(Get(self, var::chicken), GetOf(kController, var::game_room_yview)))
        PlayChickenSound(self, other, sound);
    frame.Line(3);
    if (Eq(Get(self, var::sprite_index), Get(self, var::a_idle))) {
        Set(self, var::idle_end, 0);
        const double wait = BuiltinReal(self, other, builtin::random_range, kIdleWaitLow, kIdleWaitHigh);
        Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * wait), 0);
    }
    return result;
}

// The idle loops on its own; any other animation's end chooses again, from frame 0.
ScriptValue* tsl_Script_ChickenMMEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace chicken_mm;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(Get(self, var::sprite_index), Get(self, var::a_idle))) return result;
    frame.Line(2);
    const double sound = TakeChoice(self, BuiltinReal(self, other, builtin::irandom, 199));
    if (Ne(sound, -1)) PlayChickenSound(self, other, sound);
    frame.Line(3);
    Set(self, var::image_index, 0);
    return result;
}

ScriptValue* tsl_Script_ChickenMMAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    script::Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    script::Set(self, game::var::idle_end, 1);
    return result;
}
