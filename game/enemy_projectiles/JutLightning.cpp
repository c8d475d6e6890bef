// o_jut_lightning: the jut's beam, one per jut and reused for every strike.
// Its owner switches it on and moves its far end; it grows in, flickers and
// re-forms while on, fades out after, and its looping crackle follows its
// size while it holds one of the few places the crackles share.
#include <cstdint>

#include "game/EnemyProjectilesCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace jut_lightning {

namespace var = game::var;
namespace builtin = game::builtin;
using script::Element;

constexpr double kCrackle = game::sound::snd_jut_lightning_crackle, kCracklePriority = 15, kNaturalPitch = -1;
constexpr double kGlow = game::sprite::s_jut_lightning_glow, kWhite = 16777215;
constexpr double kBeamRed = 254, kBeamGreen = 255, kBeamBlue = 186;
constexpr double kStrokes = 12, kLineWidth = 2, kGrowth = 0.2, kFading = 0.1;
constexpr int32_t kEndRow = 12;  // the corner that follows the target
constexpr double kJitter = 5;
constexpr double kFlickerLow = 0.7, kReformAlways = 0.65;

// What the step keeps for its length: the frame-time factor, read once.
struct StepLocals {
    double dt = 0;
};

// The crackle's loudness. Only an id can name the sound instance: anything
// else would write to every instance of an object.
inline void Loudness(CInstance* self, double volume) {
    using namespace script;
    const double sound = Get(self, var::lightning_sound);
    if (Ge(sound, kFirstInstanceId)) SetOf(static_cast<int32_t>(sound), var::loop_volume, volume);
}

inline bool HoldsSoundPlace(CInstance* self) { return script::Eq(script::Get(self, var::can_play_sound), 1); }

// The straight line to the target cut into equal parts, each inner corner
// shaken by up to kJitter px on each axis; the first and last rows stay.
inline void Reform(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double ax = Get(self, var::attack_x), ay = Get(self, var::attack_y);
    const double dir = BuiltinReal(self, other, builtin::point_direction, x, y, ax, ay);
    const double dist = BuiltinReal(self, other, builtin::point_distance, x, y, ax, ay);
    const double spikes = Get(self, var::spikes);
    for (int32_t i = 1; Le(i, spikes - 1); ++i) {
        const double len = dist / spikes * i;
        Set(self, var::spike,
            x + BuiltinReal(self, other, builtin::lengthdir_x, len, dir) +
                BuiltinReal(self, other, builtin::irandom_range, -kJitter, kJitter),
            Element(i, 0));
        Set(self, var::spike,
            y + BuiltinReal(self, other, builtin::lengthdir_y, len, dir) +
                BuiltinReal(self, other, builtin::irandom_range, -kJitter, kJitter),
            Element(i, 1));
    }
}

inline void FollowTarget(CInstance* self) {
    using namespace script;
    Set(self, var::spike, Get(self, var::attack_x), Element(kEndRow, 0));
    Set(self, var::spike, Get(self, var::attack_y), Element(kEndRow, 1));
}

inline void Grow(CInstance* self, const StepLocals& s) {
    using namespace script;
    const double grown = Get(self, var::light_scale1) + Get(self, var::light_scale_up) * s.dt;
    if (Lt(grown, 1)) {
        if (Eq(Get(self, var::visible), 0)) Set(self, var::visible, 1);
        Set(self, var::light_scale1, grown);
        Set(self, var::light_scale2, grown);
        if (HoldsSoundPlace(self)) Loudness(self, grown);
        return;
    }
    Set(self, var::light_scale1, 1);
    Set(self, var::light_scale2, 1);
    Set(self, var::light_appeard, 1);
    if (Eq(Get(self, var::still_appear), 1)) Set(self, var::still_appear, 0);
    if (HoldsSoundPlace(self)) Loudness(self, 1);
}

inline void Full(CInstance* self, CInstance* other) {
    using namespace script;
    if (Lt(BuiltinReal(self, other, builtin::irandom, 5), 2)) {
        Set(self, var::light_scale1, BuiltinReal(self, other, builtin::random_range, kFlickerLow, 1));
        Set(self, var::light_scale2, BuiltinReal(self, other, builtin::random_range, kFlickerLow, 1));
    }
    // A lightning left without a place when it was switched on takes one as
    // soon as another has faded out.
    if (!HoldsSoundPlace(self) &&
        Gt(Get(self, var::lightning_sound_limit), GetGlobal(var::jut_lightning_limit))) {
        SetGlobal(var::jut_lightning_limit, GetGlobal(var::jut_lightning_limit) + 1);
        Set(self, var::can_play_sound, 1);
        Loudness(self, 1);
    }
}

inline void Lit(CInstance* self, CInstance* other, const StepLocals& s) {
    using namespace script;
    if (Eq(Get(self, var::light_appeard), 0) && Ne(Get(self, var::light_scale1), 1))
        Grow(self, s);
    else
        Full(self, other);
    // About half the steps at dtr 1, the same share of game time at any dtr.
    const double chance = BuiltinReal(self, other, builtin::random, 1) -
                          BuiltinReal(self, other, builtin::power, 0.5, s.dt);
    if (Gt(chance, 0) || Le(Get(self, var::light_scale1), kReformAlways)) Reform(self, other);
    FollowTarget(self);
}

inline void Fade(CInstance* self, CInstance* other, const StepLocals& s) {
    using namespace script;
    const double fadeBy = Get(self, var::light_scale_down) * s.dt;
    const double left = Get(self, var::light_scale1) - fadeBy;
    if (Gt(left, 0)) {
        Set(self, var::light_scale1, left);
        Set(self, var::light_scale2, left);
        if (HoldsSoundPlace(self)) Loudness(self, left);
        // The strokes thin out twice as fast, but never to nothing.
        const double width = Get(self, var::line_width) - fadeBy * 2;
        if (Gt(width, 0)) Set(self, var::line_width, width);
        if (Eq(BuiltinReal(self, other, builtin::irandom, 1), 0)) Reform(self, other);
        FollowTarget(self);
        return;
    }
    Set(self, var::light_scale1, 0);
    Set(self, var::light_scale2, 0);
    Loudness(self, 0);
    if (HoldsSoundPlace(self)) {
        Set(self, var::can_play_sound, 0);
        SetGlobal(var::jut_lightning_limit, GetGlobal(var::jut_lightning_limit) - 1);
    }
    Set(self, var::visible, 0);
    Set(self, var::line_width, kLineWidth);
    Set(self, var::light_appeard, 0);
}

}  // namespace jut_lightning

ScriptValue* tsl_Script_JutLightningCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace jut_lightning;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    for (const VariableRefEntry* v : {&var::pause_started, &var::on, &var::attack_x, &var::attack_y,
                                      &var::light_scale1, &var::light_scale2, &var::light_appeard,
                                      &var::still_appear})
        Set(self, *v, 0);
    frame.Line(3);
    Set(self, var::spikes, kStrokes);
    Set(self, var::line_width, kLineWidth);
    Set(self, var::light_scale_up, kGrowth);
    Set(self, var::light_scale_down, kFading);
    frame.Line(4);
    Set(self, var::spike, Get(self, var::x), Element(0, 0));
    Set(self, var::spike, Get(self, var::y), Element(0, 1));
    for (int32_t i = 1; Le(i, Get(self, var::spikes)); ++i) {
        Set(self, var::spike, 0, Element(i, 0));
        Set(self, var::spike, 0, Element(i, 1));
    }
    frame.Line(5);
    // The crackle loops silently from the start; the step gives it a volume.
    const double sound =
        settings::PlayNewSound(self, other, {.sound = kCrackle, .priority = kCracklePriority, .pitch = kNaturalPitch});
    Set(self, var::lightning_sound, sound);
    if (Ge(sound, kFirstInstanceId)) SetOf(static_cast<int32_t>(sound), var::loop, 1);
    frame.Line(6);
    Set(self, var::can_play_sound, 0);
    Set(self, var::lightning_sound_limit, 0);
    return result;
}

ScriptValue* tsl_Script_JutLightning(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace jut_lightning;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Until the level lets its enemies loose nothing runs, not even the pause.
    if (Eq(GetGlobal(var::free_enemies), 0)) return result;
    frame.Line(2);
    StepLocals s;
    s.dt = Dtr();
    if (HeldByPauseAt(self, other, frame, 3)) return result;
    if (Eq(Get(self, var::on), 1) || Eq(Get(self, var::still_appear), 1)) {
        frame.Line(4);
        Lit(self, other, s);
    } else if (Ne(Get(self, var::light_scale1), 0)) {
        frame.Line(5);
        Fade(self, other, s);
    }
    return result;
}

ScriptValue* tsl_Script_JutLightningDraw(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace jut_lightning;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (Eq(Get(self, var::visible), 0)) return result;
    Value r;
    frame.Line(1);
    Builtin(self, other, r, builtin::draw_set_colour,
            BuiltinReal(self, other, builtin::make_colour_rgb, kBeamRed, kBeamGreen, kBeamBlue));
    frame.Line(2);
    const double width = Get(self, var::line_width);
    for (int32_t i = 1; Le(i, Get(self, var::spikes)); ++i)
        Builtin(self, other, r, builtin::draw_line_width, Get(self, var::spike, Element(i - 1, 0)),
                Get(self, var::spike, Element(i - 1, 1)), Get(self, var::spike, Element(i, 0)),
                Get(self, var::spike, Element(i, 1)), width);
    frame.Line(3);
    Builtin(self, other, r, builtin::draw_set_colour, kWhite);
    frame.Line(4);
    const double near = Get(self, var::light_scale1), far = Get(self, var::light_scale2);
    Builtin(self, other, r, builtin::draw_sprite_ext, kGlow, 0, Get(self, var::x), Get(self, var::y), near, near, 0,
            kWhite, 1);
    frame.Line(5);
    Builtin(self, other, r, builtin::draw_sprite_ext, kGlow, 0, Get(self, var::attack_x), Get(self, var::attack_y),
            far, far, 0, kWhite, 1);
    return result;
}

void tsl_Object_o_jut_lightning_Create_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    enemy_projectiles::JutLightningCreate(self, other);
}

void tsl_Object_o_jut_lightning_Step_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    enemy_projectiles::JutLightning(self, other);
}

void tsl_Object_o_jut_lightning_Draw_0(CInstance* self, CInstance* other) {
    script::Frame frame(__func__);
    frame.Line(1);
    enemy_projectiles::JutLightningDraw(self, other);
}
