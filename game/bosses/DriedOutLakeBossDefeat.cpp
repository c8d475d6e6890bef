// The dried-out lake boss's reaction to a hit, run by its Step: a tenth of a
// second of flash forms, or, for the last life, the defeat: the dead body,
// the mud's end, the rewards, the kill in the log, the unlock and the
// achievement.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BossRewards.h"
#include "game/bosses/DriedOutLakeBossCommon.h"
#include "game/common/Achievement.h"

namespace lake_boss {
namespace {

constexpr int32_t kKillColumn = 3;  // the lake boss in the boss log
constexpr double kDefeatSound = game::sound::snd_driedoutlake_boss_defeat;
constexpr double kLootSpreadX = 2, kLootSpreadY = 2;
constexpr const char* kUnlock = "slacker";

void HitSound(CInstance* self, CInstance* other) {
    NewSound(self, other,
             script::BuiltinReal(self, other, game::builtin::choose, game::sound::snd_291, game::sound::snd_292,
                                 game::sound::snd_293),
             15);
}

void Flash(CInstance* self, CInstance* other) {
    using namespace script;
    const double sprite = Get(self, var::sprite_index);
    if (Eq(sprite, Get(self, var::idle)))
        Set(self, var::sprite_index, kIdleFlash);
    else if (Eq(sprite, Get(self, var::attack)))
        Set(self, var::sprite_index, kAttackFlash);
    else if (Eq(sprite, Get(self, var::attack2)))
        Set(self, var::sprite_index, kAttack2Flash);
    Set(self, var::idle, kIdleFlash);
    Set(self, var::attack, kAttackFlash);
    Set(self, var::attack2, kAttack2Flash);
    Set(self, var::delta_alarm, Round(self, other, 0.1 * QfSpeed()), 1);
}

void Defeat(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(1);
    Set(self, var::boss_died_hit, 1);
    // What the later steps read of the boss is taken before it goes.
    const boss_rewards::Boss boss = boss_rewards::Take(self);
    frame.Line(2);
    const int32_t body = effect_common::Create(self, other, boss.x, boss.y, Get(self, var::depth), kDead);
    SetOf(body, var::image_xscale, Get(self, var::image_xscale));
    frame.Line(3);
    // A killer that is gone counts as none: the body keeps its own way.
    if (effect_common::Live(self, other, boss.killedBy))
        SetOf(body, var::dir,
              Direction(self, other, GetOf(int32_t(boss.killedBy), var::x), GetOf(int32_t(boss.killedBy), var::y),
                        boss.x, boss.y));
    frame.Line(4);
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) {
        CInstance* in = self;
        CInstance* by = other;
        With(in, by, int32_t(shadow), [&] { effect_common::Destroy(in, by); });
    }
    effect_common::Destroy(self, other);
    frame.Line(5);
    SetGlobal(var::music_fade_out, 1);
    frame.Line(6);
    const double sound = Get(self, var::attack_loop_sound);
    if (effect_common::Live(self, other, sound)) SetOf(int32_t(sound), var::loop_volume, 0);
    Set(self, var::attack_sound_fade, 0);
    frame.Line(7);
    if (effect_common::Exists(self, other, kMud))
        SetOf(kMud, var::delta_alarm, Round(self, other, 1.2 * QfSpeed()), 1);
    frame.Line(8);
    Shake(3, 0.2);
    frame.Line(9);
    Value r;
    settings::PlaySound(self, other, r, {.sound = kDefeatSound, .priority = 15, .loop = 0, .pitch = -1});
    frame.Line(10);
    boss_rewards::RewardPlayers(self, other, boss, kLootSpreadX, kLootSpreadY);
    frame.Line(14);
    boss_rewards::RecordKill(self, other, boss, kKillColumn);
    frame.Line(16);
    // Queued at every defeat, whether or not the hero is unlocked already.
    Builtin(self, other, r, builtin::ds_list_add, GetGlobal(var::unlock_now), kUnlock);
    frame.Line(17);
    achievement::SetGuarded(self, other, "ach_mud_thing");
}

}  // namespace

void HitReaction(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    const bool defeat = Eq(Get(self, var::boss_died), 1) && Eq(Get(self, var::boss_died_hit), 0);
    if (!(Eq(Get(self, var::hit_on_attack), 1) || defeat) || !Eq(Get(self, var::start_hit), 0)) return;
    Set(self, var::start_hit, 1);
    if (defeat)
        Defeat(self, other, frame);
    else
        Flash(self, other);
    frame.Line(18);
    HitSound(self, other);
}

}  // namespace lake_boss
