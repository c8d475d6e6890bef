// The swamp boss's last alarm: the boss and its companions go, it bursts
// into spots, body parts, drops, a splash and smoke, and the players are
// rewarded.
#include <string>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/bosses/BossRewards.h"
#include "game/common/Achievement.h"
#include "game/common/EffectCommon.h"

namespace swamp_boss_defeat {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kDrop = game::object::o_swamp_boss_drop;
constexpr int32_t kLightSpot = game::object::o_swamp_boss_light_spot;
constexpr int32_t kDarkSpot = game::object::o_swamp_boss_dark_spot;
constexpr int32_t kDieSplash = game::object::o_swamp_boss_die_splash;
constexpr int32_t kBodyPart = game::object::o_swamp_boss_body_part;
constexpr int32_t kBodyPartShadow = game::object::o_swamp_boss_body_part_shadow;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kKillColumn = 0;         // the swamp boss in the boss log
constexpr int32_t kBodyParts = 5;          // parts 00-04 burst out; the drops carry the rest
constexpr int32_t kDrops = 35;
// Numbers 5 to 13 make nine parts, carried by the first nine of the 35 drops. All lie above 3, the
// number a drop must exceed to leave a part where it lands.
constexpr double kFirstCarriedPart = 5, kLastCarriedPart = 13;
constexpr double kBurstSound = game::sound::snd_swamp_boss_defeat_burst;

// With runs the body with in and by standing for the companion, so Destroy takes the companion and
// not the boss. A companion already gone is skipped.
void DestroyIfAny(CInstance* self, CInstance* other, const VariableRefEntry& companion) {
    CInstance* in = self;
    CInstance* by = other;
    const double id = script::Get(self, companion);
    // Only an instance id: an object index here would sweep a whole object.
    if (!effect_common::Live(self, other, id)) return;
    script::With(in, by, int32_t(id), [&] { effect_common::Destroy(in, by); });
}

// Looked up by name at run time: a name the game data lacks gives -1, so a renamed sprite shows up
// as an invisible part and not as a build error.
double SpriteNamed(CInstance* self, CInstance* other, const std::string& name) {
    return script::BuiltinReal(self, other, builtin::asset_get_index, name.c_str());
}

}  // namespace
}  // namespace swamp_boss_defeat

ScriptValue* tsl_Script_SwampBossAlarm4(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_defeat;
    using effect_common::Create;
    using effect_common::IrandomRange;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Position and depth are read before anything is destroyed; the burst, the rewards and the
    // kill record below all work from these values.
    const boss_rewards::Boss boss = boss_rewards::Take(self);
    const double depth = Get(self, var::depth);
    DestroyIfAny(self, other, var::shadow);
    DestroyIfAny(self, other, var::tongue);
    DestroyIfAny(self, other, var::tongue_tip);
    // The companions go first, as their ids are held in the boss's own variables. GameMaker lets a
    // destroyed instance finish its running event, so the rest of the script still runs with self.
    effect_common::Destroy(self, other);
    frame.Line(2);
    // The minimum of 6 exceeds kBodyParts, so all five parts come out on any draw. A minimum below
    // 5 would drop the last ones.
    const int32_t spots = int32_t(IrandomRange(self, other, 6, 9));
    for (int32_t k = 0; k < spots; ++k) {
        // The draw is 0 to 9 inclusive; 0 to 6 give a dark spot, so about seven in ten are dark.
        const double c = effect_common::Irandom(self, other, 9);
        const double px = boss.x + IrandomRange(self, other, -25, 25);
        const double py = boss.y + IrandomRange(self, other, -12, 12);
        Create(self, other, px, py, 2, Lt(c, 7) ? kDarkSpot : kLightSpot);
        if (k >= kBodyParts) continue;
        // The fixed 0 before k gives two digits, as in s_swamp_boss_body_part04, and holds only
        // while k stays below 10.
        const std::string name = "s_swamp_boss_body_part0" + std::to_string(k);
        // Depth -py puts parts lower on the screen in front: one at y 200 gets -200 and covers one
        // at 190. The shadow at 0 lies behind them but above the spots at 2.
        const int32_t part = Create(self, other, px, py, -py, kBodyPart);
        SetOf(part, var::sprite_index, SpriteNamed(self, other, name));
        const int32_t shadow = Create(self, other, px, py, 0, kBodyPartShadow);
        SetOf(shadow, var::sprite_index, SpriteNamed(self, other, name + "_shadow"));
    }
    frame.Line(3);
    double n = kFirstCarriedPart;
    for (int32_t k = 0; k < kDrops; ++k) {
        const double dx = IrandomRange(self, other, -28, 22);
        const double dy = IrandomRange(self, other, -28, 0);
        const int32_t drop = Create(self, other, boss.x + dx, boss.y + dy, 0, kDrop);
        // After the ninth drop n is 14 and the remaining 26 keep the 0 from their create script,
        // so they leave just a spot.
        if (!Le(n, kLastCarriedPart)) continue;
        SetOf(drop, var::part_number, n);
        n += 1;
    }
    frame.Line(4);
    SetOf(Create(self, other, boss.x, boss.y, depth, kDieSplash), var::delta_image_speed, 0.2);
    frame.Line(5);
    const int32_t puffs = int32_t(IrandomRange(self, other, 10, 15));
    for (int32_t k = 0; k < puffs; ++k) {
        const double dx = IrandomRange(self, other, -28, 22);
        const double dy = IrandomRange(self, other, -28, 0);
        // At -999 the smoke is drawn over the drops and spots.
        const int32_t smoke = Create(self, other, boss.x + dx, boss.y + dy, -999, kSmoke);
        SetOf(smoke, var::smoke_spd, effect_common::RandomRange(self, other, 1, 2));
    }
    frame.Line(6);
    SetGlobal(var::ss_amp, 7);
    SetGlobal(var::ss_f, 0.2);
    Value r;
    settings::PlayNewSound(self, other, r, {.sound = kBurstSound, .priority = 14, .pitch = -1});
    frame.Line(7);
    boss_rewards::RewardPlayers(self, other, boss);
    frame.Line(11);
    boss_rewards::RecordKill(self, other, boss, kKillColumn);
    frame.Line(13);
    achievement::SetGuarded(self, other, "ach_slimy_salamander");
    return result;
}
