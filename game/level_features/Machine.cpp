// The item machine: stands in some layouts as a coin, health or key machine,
// puffs its chimney now and then, and once a payment has landed in it
// swallows it (stretch, squash, recover) and pays out or puffs. Every prize
// decision comes from its own stream seeded by the level, so the same uses
// of the same machine in a seeded run give the same prizes; the looks come
// from the engine's own random numbers.
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/EventRows.h"
#include "game/common/GameScript.h"

namespace level_features_machine {

namespace var = game::var;
using effect_common::Create;
using effect_common::IrandomRange;
using effect_common::Live;
using effect_common::RandomRange;

constexpr int32_t kCollider = game::object::o_machine_collider;
constexpr int32_t kOutline = game::object::o_machine_outline;
constexpr int32_t kShadow = game::object::o_machine_shadow;
constexpr int32_t kKey = game::object::o_key;
constexpr int32_t kCoin = game::object::o_coin;
constexpr int32_t kHearth = game::object::o_hearth;
constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kSmoke = game::object::o_smoke;

constexpr double kHealth = 1, kKeys = 2;
constexpr double kWinSound = game::sound::snd_machine_win, kMissSound = game::sound::snd_machine_miss,
                 kSoundPriority = 15;

// What a kind looks like and where its chimney is, relative to the machine.
struct Looks {
    game::SpriteIndex sprite, shadow, outline;
    double smokeDx, smokeDy, smokeDepth;
};
constexpr Looks kCoinLooks = {game::sprite::s_machine_collider_mask, game::sprite::s_machine_coin_shadow,
                              game::sprite::s_machine_coin_outline, -19, -26, 1};
constexpr Looks kHealthLooks = {game::sprite::s_machine_health, game::sprite::s_machine_health_shadow,
                                game::sprite::s_machine_health_outline, 10, -33, -2};
constexpr Looks kKeyLooks = {game::sprite::s_machine_key, game::sprite::s_machine_key_shadow,
                             game::sprite::s_machine_key_outline, 21, -28, -2};

// Any kind the machine does not know is a coin machine.
inline const Looks& LooksOf(double kind) {
    if (script::Eq(kind, kHealth)) return kHealthLooks;
    if (script::Eq(kind, kKeys)) return kKeyLooks;
    return kCoinLooks;
}

inline double Draw99(CInstance* self, CInstance* other) { return run::irand(self, other, {.n = 99}); }

inline void Sound(CInstance* self, CInstance* other, double sound) {
    script::Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = kSoundPriority, .loop = 0, .pitch = -1});
}

// Both scales onto the shadow, which squashes with the machine.
inline void CopyScales(CInstance* self, CInstance* other) {
    using namespace script;
    const double shadow = Get(self, var::shadow);
    if (!Live(self, other, shadow)) return;
    SetOf(Real_ToInt32(shadow), var::image_xscale, Get(self, var::image_xscale));
    SetOf(Real_ToInt32(shadow), var::image_yscale, Get(self, var::image_yscale));
}

// A pickup out of the slot, thrown as loot drops throw theirs.
inline void Throw(CInstance* self, CInstance* other, int32_t object) {
    using namespace script;
    const int32_t p = Create(self, other, Get(self, var::x) + 27, Get(self, var::y) + 13, Get(self, var::depth) - 1,
                             object);
    SetOf(p, var::kick_off, 1);
    SetOf(p, var::spd, RandomRange(self, other, 1.5, 3));
    SetOf(p, var::dir, 320 + IrandomRange(self, other, -10, 25));
    SetOf(p, var::dir2, 320 + IrandomRange(self, other, -10, 25));
}

// Nothing came out: three puffs in front of the machine.
inline void Miss(CInstance* self, CInstance* other, double kind) {
    using namespace script;
    const double smokeDepth = Get(self, var::smoke_depth);
    const double depth = Get(self, var::depth) + (Eq(kind, kHealth) ? smokeDepth : -smokeDepth);
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t s = Create(self, other, Get(self, var::x) + 20, Get(self, var::y) + 8, -999, kSmoke);
        SetOf(s, var::smoke_spd, RandomRange(self, other, 0.3, 0.7));
        SetOf(s, var::smoke_dir, IrandomRange(self, other, -35, 35));
        SetOf(s, var::depth, depth);
    }
    Sound(self, other, kMissSound);
}

// The first draw is made on every payout, so the stream does not depend on
// how many misses came before.
inline void Payout(CInstance* self, CInstance* other) {
    using namespace script;
    const double kind = Get(self, var::machine);
    const double used = Get(self, var::used_times);
    if (Eq(kind, kHealth)) {
        double win = 40, item = 5;
        if (Eq(GetGlobal(var::run), 3) && Eq(GetGlobal(var::challenge), 1)) win = 15, item = 100;
        if (Ge(Draw99(self, other), win) && Le(used, 3)) return Miss(self, other, kind);
        SetGlobal(var::item_is, Lt(Draw99(self, other), item) ? 0 : 1);
        Throw(self, other, kItem);
        Sound(self, other, kWinSound);
        Set(self, var::used_times, 0);
        return;
    }
    if (Eq(kind, kKeys)) {
        if (Lt(Draw99(self, other), 95)) {
            if (Lt(Draw99(self, other), 33)) {
                Throw(self, other, kHearth);
            } else {
                double n = run::irand_range(self, other, {.low = 3, .high = 5});
                if (Lt(Draw99(self, other), 5)) n *= 3;
                for (int32_t i = 0; i < Real_ToInt32(n); ++i) Throw(self, other, kCoin);
            }
        } else {
            Throw(self, other, kCoin);
        }
        Sound(self, other, kWinSound);
        return;
    }
    if (Ge(Draw99(self, other), 33) && Le(used, 4)) return Miss(self, other, kind);
    Throw(self, other, Lt(Draw99(self, other), 10) ? kKey : kHearth);
    Sound(self, other, kWinSound);
    Set(self, var::used_times, 0);
}

// A phase of the swallow that ends at a target x-scale: the x-scale moves
// towards it by its rate a frame, the y-scale the other way by its own.
struct Stretch {
    double target;
    double xRate, yRate;  // per frame at a frame time of 1
    bool rising;          // the x-scale grows to the target (the y-scale shrinks)
};
constexpr Stretch kStretch = {1.4, 0.037, 0.03, true};
constexpr Stretch kSquash = {0.85, 0.074, 0.07, false};

// One frame of the phase, with the frame time d: a full step while it stays
// short of the target (the phase's own test, whatever d is: a frame of no
// time takes a step of 0); else the last bit, cut to the target, the y-scale
// moved by the part of its step the x-scale still had to go. True when the
// phase has ended.
inline bool Ease(CInstance* self, CInstance* other, const Stretch& p, double d) {
    using namespace script;
    const double xs = Get(self, var::image_xscale), ys = Get(self, var::image_yscale);
    const double next = p.rising ? xs + p.xRate * d : xs - p.xRate * d;
    if (p.rising ? Lt(next, p.target) : Gt(next, p.target)) {
        Set(self, var::image_xscale, next);
        Set(self, var::image_yscale, p.rising ? ys - p.yRate * d : ys + p.yRate * d);
        CopyScales(self, other);
        return false;
    }
    if (p.rising ? Lt(xs, p.target) : Gt(xs, p.target)) {
        Set(self, var::image_xscale, p.target);
        // (the x-scale's way left) x y rate / x rate, in that order.
        const double change = ((p.rising ? p.target - xs : xs - p.target) * p.yRate) / p.xRate;
        Set(self, var::image_yscale, p.rising ? ys - change : ys + change);
        CopyScales(self, other);
    }
    return true;
}

}  // namespace level_features_machine

ScriptValue* tsl_Script_MachineCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_machine;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    event_rows::Inherited(self, other);
    frame.Line(2);
    Set(self, var::delta_alarms, 1);
    frame.Line(3);
    run::InitiateGenerator(self, other, r,
                           {.seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100 +
                                    GetGlobal(var::level_number)});
    frame.Line(4);
    Set(self, var::pause_started, 0);
    Set(self, var::delta_image_speed, 0.2);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y - 16);
    const double kind = GetGlobal(var::temp_var);
    Set(self, var::machine, kind);
    frame.Line(5);
    const int32_t shadow = Create(self, other, x, y + 6, 0, kShadow);
    Set(self, var::shadow, shadow);
    const int32_t outline = Create(self, other, x, y, Get(self, var::depth) - 1, kOutline);
    Set(self, var::outline, outline);
    SetOf(outline, var::delta_image_speed, 0);
    Create(self, other, x, y, 20, kCollider);
    frame.Line(6);
    const Looks& looks = LooksOf(kind);
    Set(self, var::sprite_index, looks.sprite);
    SetOf(shadow, var::sprite_index, looks.shadow);
    SetOf(outline, var::sprite_index, looks.outline);
    Set(self, var::smoke_x, x + looks.smokeDx);
    Set(self, var::smoke_y, y + looks.smokeDy);
    Set(self, var::smoke_depth, looks.smokeDepth);
    frame.Line(7);
    Set(self, var::spawn_smoke, 0);
    // The first puff 1.5 to 2 s after the machine appears.
    const double firstPuff =
        BuiltinReal(self, other, game::builtin::round, QfSpeed() * RandomRange(self, other, 1.5, 2));
    Set(self, var::delta_alarm, firstPuff, 0);
    frame.Line(8);
    Set(self, var::scale_phase, 0);
    Set(self, var::interactible, 1);
    Set(self, var::used_times, 0);
    return result;
}

ScriptValue* tsl_Script_MachineAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::spawn_smoke, 1);
    return result;
}

ScriptValue* tsl_Script_Machine(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace level_features_machine;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    if (Eq(Get(self, var::machine), kKeys)) {
        const double outline = Get(self, var::outline);
        if (Live(self, other, outline)) SetOf(Real_ToInt32(outline), var::image_index, Get(self, var::image_index));
    }
    frame.Line(4);
    if (Eq(Get(self, var::spawn_smoke), 1)) {
        Set(self, var::spawn_smoke, 0);
        const int32_t s = Create(self, other, Get(self, var::smoke_x), Get(self, var::smoke_y), -999, kSmoke);
        SetOf(s, var::smoke_dir, IrandomRange(self, other, 45, 60));
        SetOf(s, var::smoke_spd, RandomRange(self, other, 0.3, 0.45));
        SetOf(s, var::smoke_rotation, RandomRange(self, other, -1.5, -2.5));
        SetOf(s, var::smoke_s_spd, 0.015);
        SetOf(s, var::depth, Get(self, var::depth) + Get(self, var::smoke_depth));
        Set(self, var::delta_alarm,
            BuiltinReal(self, other, game::builtin::round, QfSpeed() * RandomRange(self, other, 0.5, 2)), 0);
    }
    frame.Line(5);
    const double phase = Get(self, var::scale_phase);
    if (Eq(phase, 1)) {
        if (Ease(self, other, kStretch, d)) Set(self, var::scale_phase, 2);
    } else if (Eq(phase, 2)) {
        if (Ease(self, other, kSquash, d)) Set(self, var::scale_phase, 3);
    } else if (Eq(phase, 3)) {
        const double xs = Get(self, var::image_xscale);
        if (Lt(xs + 0.106 * d, 1)) {
            Set(self, var::image_xscale, xs + 0.106 * d);
            Set(self, var::image_yscale, Get(self, var::image_yscale) - 0.074 * d);
            CopyScales(self, other);
            return result;
        }
        Set(self, var::image_xscale, 1);
        Set(self, var::image_yscale, 1);
        CopyScales(self, other);
        Set(self, var::scale_phase, 0);
        Set(self, var::interactible, 1);
        Set(self, var::used_times, Get(self, var::used_times) + 1);
        frame.Line(6);
        Payout(self, other);
    }
    return result;
}
