// The graveyard boss's last alarm: it bursts into a splash, splats,
// explosion parts, drops, body parts and smoke, the players are rewarded,
// the boss goes and the seagull hero is queued for unlocking.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BossRewards.h"
#include "game/common/Achievement.h"
#include "game/common/EffectCommon.h"

namespace graveyard_boss_defeat {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kDrop = game::object::o_graveyard_boss_drop;
constexpr int32_t kSplat = game::object::o_graveyard_boss_splat;
constexpr int32_t kPart = game::object::o_graveyard_boss_part;
constexpr int32_t kExplosionPart = game::object::o_graveyard_boss_explosion_part;
constexpr int32_t kSplash = game::object::o_graveyard_boss_spash;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kKillColumn = 1;       // the graveyard boss in the boss log
constexpr double kBurstSound = game::sound::snd_graveyard_boss_defeat_burst;
// The same string is searched for and added in QueueUnlock, so the duplicate test holds only while
// both use this constant.
constexpr const char* kUnlock = "seagull";

// Makes `count` instances of `object`, each `spread` px about the boss at most.
void Scatter(CInstance* self, CInstance* other, const boss_rewards::Boss& boss, double count, double spread,
             double depth, int32_t object) {
    using effect_common::IrandomRange;
    // The count is cut to a whole number, and zero or less makes nothing.
    for (int32_t k = 0; k < int32_t(count); ++k) {
        // The axes are drawn separately, so the pieces fill a square: with a spread of 30 a corner
        // lies about 42 px from the boss.
        const double x = boss.x + IrandomRange(self, other, -spread, spread);
        const double y = boss.y + IrandomRange(self, other, -spread, spread);
        effect_common::Create(self, other, x, y, depth, object);
    }
}

// Looks the name up first and adds it only when ds_list_find_index answers -1, so a second defeat
// while the name is still queued leaves one entry.
void QueueUnlock(CInstance* self, CInstance* other) {
    using namespace script;
    const double list = GetGlobal(var::unlock_now);
    if (!Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, kUnlock), -1)) return;
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, list, kUnlock);
}

}  // namespace
}  // namespace graveyard_boss_defeat

// Effects come first, then the rewards, then the boss and its shadow are destroyed, and the sound,
// kill record, unlock and achievement follow.
ScriptValue* tsl_Script_GraveyardBossAlarm2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace graveyard_boss_defeat;
    using effect_common::Create;
    using effect_common::IrandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    // Held by value because RecordKill still needs it after the boss has been destroyed.
    const boss_rewards::Boss boss = boss_rewards::Take(self);
    const double depth = Get(self, var::depth);
    frame.Line(1);
    SetGlobal(var::music_fade_out, 1);
    frame.Line(2);
    SetOf(Create(self, other, boss.x, boss.y, depth, kSplash), var::delta_image_speed, 0.25);
    frame.Line(3);
    // Larger depths are drawn further back, so splats at 2 lie under the drops and shards at -999.
    Scatter(self, other, boss, IrandomRange(self, other, 6, 8), 30, 2, kSplat);
    frame.Line(4);
    // Rolled once before the loop; a roll inside the loop condition would change the limit on
    // every pass. The shards start on the boss's own point because their create script scatters
    // them.
    const int32_t bits = int32_t(IrandomRange(self, other, 12, 18));
    for (int32_t k = 0; k < bits; ++k) Create(self, other, boss.x, boss.y, -999, kExplosionPart);
    frame.Line(5);
    Scatter(self, other, boss, IrandomRange(self, other, 10, 14), 20, -999, kDrop);
    frame.Line(6);
    Scatter(self, other, boss, IrandomRange(self, other, 8, 12), 20, depth, kPart);
    frame.Line(7);
    SetGlobal(var::ss_amp, 7);
    SetGlobal(var::ss_f, 0.2);
    frame.Line(8);
    const int32_t puffs = int32_t(IrandomRange(self, other, 15, 20));
    for (int32_t k = 0; k < puffs; ++k) {
        const double x = boss.x + IrandomRange(self, other, -15, 15);
        const double y = boss.y + IrandomRange(self, other, -15, 15);
        const int32_t smoke = Create(self, other, x, y, -999, kSmoke);
        // The instance is looked up again by id, and a puff that can't be found is skipped before
        // its fields are written.
        CInstance* s = effect_common::Live(self, other, smoke) ? InstanceHash::Find(smoke) : nullptr;
        if (!s) continue;
        // Each puff has its own speed, so the cloud spreads unevenly instead of as a ring.
        Set(s, var::smoke_spd, effect_common::RandomRange(self, other, 0.5, 2));
        // Straight away from the boss's centre, along the puff's own offset.
        Set(s, var::smoke_dir,
            BuiltinReal(self, other, builtin::point_direction, boss.x, boss.y, Get(s, var::x), Get(s, var::y)));
    }
    frame.Line(9);
    boss_rewards::RewardPlayers(self, other, boss);
    frame.Line(12);
    // The shadow's id lives on the boss, so it is read and used before the boss is destroyed.
    const double shadow = Get(self, var::shadow);
    if (effect_common::Live(self, other, shadow)) {
        // With works on these copies, so self and other still name the boss for the Destroy that
        // follows.
        CInstance* in = self;
        CInstance* by = other;
        With(in, by, int32_t(shadow), [&] { effect_common::Destroy(in, by); });
    }
    // From here on self only serves as the calling instance; what is needed of the boss comes from
    // the copy taken at the start.
    effect_common::Destroy(self, other);
    frame.Line(13);
    Value r;
    settings::PlaySound(self, other, r, {.sound = kBurstSound, .priority = 15, .loop = 0, .pitch = -1});
    frame.Line(14);
    boss_rewards::RecordKill(self, other, boss, kKillColumn);
    frame.Line(16);
    QueueUnlock(self, other);
    frame.Line(17);
    achievement::SetGuarded(self, other, "ach_red_blob");
    return result;
}
