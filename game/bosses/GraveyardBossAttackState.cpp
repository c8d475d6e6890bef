// The graveyard boss's attack state: the first step of each visit chooses the
// bone throw or the roll and sets it up; each later step runs one step of it.
// After the first attack of the fight, rolls and throws alternate.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/GraveyardBossRoll.h"
#include "game/common/EffectCommon.h"

namespace graveyard_boss_attack_state {

namespace var = game::var;
namespace builtin = game::builtin;
using effect_common::IrandomRange;

constexpr int32_t kBone = game::object::o_graveyard_boss_bone;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr double kSetUpSprite = game::sprite::s_graveyard_boss_set_up,
                 kThrowSprite = game::sprite::s_graveyard_boss_throw, kEatSprite = game::sprite::s_graveyard_boss_eat;

inline void Choose(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(2);
    // Set at once so that the choice is made in one step only; AttackEnd clears it after the close
    // strip.
    Set(self, var::attack_type_selected, 1);
    // Levels other than 1 and 2 keep this value on their first attack, so they open with a throw.
    bool roll = false;
    if (Eq(Get(self, var::attack_first_time), 1)) {
        // The draw runs from 0 to 99, so at level 1 a 24 gives a roll and a 25 gives a throw.
        Set(self, var::attack_first_time, 0);
        const double level = Get(self, var::boss_level);
        // Level 1 opens with a roll a quarter of the time, level 2 half.
        if (Eq(level, 1) || Eq(level, 2)) roll = !Gt(effect_common::Irandom(self, other, 99), Eq(level, 1) ? 24 : 49);
        // An opening roll counts like any other, so a throw follows it. An opening throw leaves
        // the count at 0, so a roll follows.
        if (roll) Set(self, var::attack_roll_count, Get(self, var::attack_roll_count) + 1);
    } else if (Lt(Get(self, var::attack_roll_count), 1)) {
        // The count swings between 0 and 1: at 0 the boss rolls and the count becomes 1, at 1 it
        // throws and the count returns to 0.
        roll = true;
        Set(self, var::attack_roll_count, Get(self, var::attack_roll_count) + 1);
    } else {
        Set(self, var::attack_roll_count, 0);
    }
    Set(self, var::attack_type, roll ? 1 : 0);
    frame.Line(3);
    if (roll) {
        // The roll sets itself up, so the throw's set-up strip and sound below are skipped.
        graveyard_boss_roll::SetUp(self, other);
        return;
    }
    // The end of this strip moves attack_cycle to 1, which is what lets BoneThrow begin.
    Set(self, var::sprite_index, kSetUpSprite);
    Set(self, var::delta_image_speed, 0.15);
    Set(self, var::image_index, 0);
    settings::PlayNewSound(self, other,
                           {.sound = game::sound::snd_graveyard_boss_attack_state_choose, .priority = 15, .pitch = -1});
}

// Where the bone goes: at the target give or take 10 degrees, or, for the
// last bone, ahead of where the target is running. Without a target the
// boss's own place stands in.
inline double Aim(CInstance* self, CInstance* other, double target, bool last) {
    using namespace script;
    double tx = 0, ty = 0;
    graveyard_boss_roll::TargetPlace(self, target, tx, ty);
    const double x = Get(self, var::x), y = Get(self, var::y);
    // A target straight above, at 90, gets a bone sent somewhere from 80 to 100.
    if (!last)
        return BuiltinReal(self, other, builtin::point_direction, x, y, tx, ty) + IrandomRange(self, other, -10, 10);
    // With the target gone these stay 0, so the lead comes to nothing and the bone goes to the
    // place found above.
    double sx = 0, sy = 0, d = 0;
    if (effect_common::Live(self, other, target)) {
        const int32_t t = int32_t(target);
        sx = GetOf(t, var::player_speed_x), sy = GetOf(t, var::player_speed_y), d = GetOf(t, var::dir);
    }
    // Each axis draws its own lead. A speed of 1.5 with a draw of 60 leads by 90 along x; a target
    // standing still is aimed at exactly, without the spread of the other bones.
    const double l1 = IrandomRange(self, other, 40, 80) * std::fabs(sx);
    const double l2 = IrandomRange(self, other, 40, 80) * std::fabs(sy);
    // The leads are lengths without a sign, so the running direction supplies it: 90 at direction
    // 180 moves the aim 90 to the left.
    const double ax = tx + BuiltinReal(self, other, builtin::lengthdir_x, l1, d);
    const double ay = ty + BuiltinReal(self, other, builtin::lengthdir_y, l2, d);
    return BuiltinReal(self, other, builtin::point_direction, x, y, ax, ay);
}

inline void EmitBone(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(42);
    // Raised first so that one throw strip releases one bone, however many steps it spends past
    // frame 1.
    Set(self, var::bone_emitted, 1);
    Set(self, var::bones_count, Get(self, var::bones_count) - 1);
    // Tested after the count has gone down, so the bone that takes it from 1 to 0 is the last.
    const bool last = Eq(Get(self, var::bones_count), 0);
    // The target is picked anew for each bone, so one throw can be spread over several players.
    const double target = combat::PickRandomPlayer(self, other);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const int32_t bone = effect_common::Create(self, other, x, y, Get(self, var::depth) - 1, kBone);
    const double dir = Aim(self, other, target, last);
    // The bone's creation sets dir and special to 0, so both have to be written after Create.
    SetOf(bone, var::dir, dir);
    if (last) SetOf(bone, var::special, 1);
    const double puffs = IrandomRange(self, other, 2, 3);
    for (int32_t i = 0; i < int32_t(puffs); ++i) {
        const double px = x + IrandomRange(self, other, -3, 3), py = y + IrandomRange(self, other, -3, 3);
        const int32_t puff = effect_common::Create(self, other, px, py, -999, kSmokeSmall);
        SetOf(puff, var::smoke_spd, effect_common::RandomRange(self, other, 0.6, 1));
        // 270 points down the room, so the smoke leaves between 240 and 300.
        SetOf(puff, var::smoke_dir, 270 + IrandomRange(self, other, -30, 30));
    }
    SetGlobal(var::ss_amp, 1);
    SetGlobal(var::ss_f, 0.2);
    settings::PlayNewSound(
        self, other,
        {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_graveyard_boss_attack_state_emit_bone_1,
                              game::sound::snd_graveyard_boss_attack_state_emit_bone_2,
                              game::sound::snd_graveyard_boss_attack_state_emit_bone_3),
         .priority = 14,
         .pitch = -1});
}

inline void BoneThrow(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(4);
    // A hit or death halts throwing and eating alike. The end of the hit strip clears
    // hit_on_attack, and the throw goes on from there.
    if (!Eq(Get(self, var::hit_on_attack), 0) || !Eq(Get(self, var::boss_died), 0)) return;
    if (Eq(Get(self, var::attack_cycle), 1)) {
        frame.Line(41);
        // attack allows one throw strip at a time: it drops to 0 here and must be 1 again before
        // the next.
        if (Gt(Get(self, var::bones_count), 0) && Eq(Get(self, var::attack), 1)) {
            Set(self, var::attack, 0);
            Set(self, var::sprite_index, kThrowSprite);
            Set(self, var::delta_image_speed, 0.2);
            Set(self, var::image_index, 0);
        }
        // The bone leaves once the strip is past frame 1, so it matches the swing and not the
        // start of the strip.
        if (Gt(Get(self, var::image_index), 1) && Eq(Get(self, var::bone_emitted), 0)) EmitBone(self, other, frame);
        frame.Line(43);
        // The last bone ends the throwing stage in the same step; from then on the boss only waits
        // and eats.
        if (Le(Get(self, var::bones_count), 0)) Set(self, var::attack_cycle, 2);
    }
    frame.Line(44);
    // A bone that returns while others are still to be thrown leaves eat_bone at 1, and the flag
    // keeps until the cycle reaches 2. It is a flag and not a count, so two bones arriving before
    // it is read give one eat strip.
    if (Eq(Get(self, var::attack_cycle), 2) && Eq(Get(self, var::eat_bone), 1) && Eq(Get(self, var::boss_died), 0)) {
        Set(self, var::eat_bone, 0);
        Set(self, var::sprite_index, kEatSprite);
        Set(self, var::delta_image_speed, 0.2);
        Set(self, var::image_index, 0);
        settings::PlayNewSound(self, other,
                               {.sound = BuiltinReal(self, other, builtin::choose,
                                                     game::sound::snd_graveyard_boss_attack_state_bone_throw_1,
                                                     game::sound::snd_graveyard_boss_attack_state_bone_throw_2,
                                                     game::sound::snd_graveyard_boss_attack_state_bone_throw_3),
                                .priority = 13,
                                .pitch = -1});
    }
}

}  // namespace graveyard_boss_attack_state

ScriptValue* tsl_Script_GraveyardBossAttackState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss_attack_state;
    Frame frame(__func__);
    result->SetReal(0);
    frame.Line(1);
    const double t = Dtr();
    // The step that chooses does nothing else, so attack_type has been written for this visit
    // before the branches below read it.
    if (Eq(Get(self, var::attack_type_selected), 0)) {
        Choose(self, other, frame);
    } else if (Eq(Get(self, var::attack_type), 0)) {
        BoneThrow(self, other, frame);
    } else {
        frame.Line(5);
        graveyard_boss_roll::Run(self, other, t);
    }
    return result;
}
