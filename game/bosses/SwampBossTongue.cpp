// The swamp boss's tongue body: it carries the boss's name as a killer, and
// while it is out, the mouth open and the tongue not stuck in a log, it hurts
// the players and enemies its mask touches. The tenth enemy it hits in a
// fight queues the barbed wire for unlocking.
#include <string>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace swamp_boss_tongue {

namespace var = game::var;
namespace builtin = game::builtin;

// Objects named here are passed to With and Exists as object indexes, while the tongue itself is
// passed to the collision test by instance id.
constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kBoss = game::object::o_Boss;
constexpr double kInstantDeathDamage = 999;
// Counts hits, not deaths, in spite of the name of the variable compared with it: one enemy struck
// twice counts as two.
constexpr int32_t kCountedHits = 10;

// The test runs from the side of `who`: its own mask at its own position against the one tongue
// instance whose id is given. A different tongue instance would not count.
inline bool Touches(CInstance* who, double tongue) {
    using namespace script;
    return Truth(BuiltinReal(who, who, builtin::place_meeting, Get(who, var::x), Get(who, var::y), tongue));
}

inline void HitSound(CInstance* self, CInstance* other) {
    script::Value r;
    settings::PlayNewSound(self, other, r,
                           {.sound = game::sound::snd_swamp_boss_tongue_hit_sound, .priority = 14, .pitch = -1});
}

// Whatever belongs to the tongue or is global to the hit is read before the With loop, because
// inside it `in` stands for the player being visited. The pointer `tongue` keeps the original
// instance at hand for the calls that need it.
inline void HurtPlayers(CInstance* self, CInstance* other) {
    using namespace script;
    const double id = double(self->id);
    Value name, sprite, r;
    Read(self, var::show_name.slot, *name);
    Read(self, var::show_sprite.slot, *sprite);
    // Twice the shared enemy damage, so a setting of 1.5 gives 3. HurtEnemies uses the same sum.
    const double damage = 2 * GetGlobal(var::mp_enemies_damage);
    const double bossId = GetGlobal(var::boss_id);
    const double tx = Get(self, var::x), ty = Get(self, var::y);
    CInstance* tongue = self;
    // With rebinds these two for its loop, which is why they are copies: self and other keep their
    // meaning for the rest of the method.
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Touches(in, id)) return;
        // A player is open to the hit just in the move state and with `invincible` at 0, so one
        // already in another state is passed over even while touching the tongue.
        if (!Eq(Get(in, var::state), game::row::PlayerMoveState) || !Eq(Get(in, var::invincible), 0)) return;
        // Measured from the player to the tongue. A player at (10, 50) with the tongue at (30, 50)
        // gets 0, which is to the right in GameMaker's degrees.
        const double toward =
            BuiltinReal(in, tongue, builtin::point_direction, Get(in, var::x), Get(in, var::y), tx, ty);
        const int32_t number = int32_t(Get(in, var::player_number));
        // Two separate switches lead to the 999 damage: the artefact_death entry for this player's
        // number, or the player's own insta_death. The rest of the call stays the same except for
        // a knock of 2 instead of 3.
        if (Eq(GetGlobal(var::artefact_death, number), 1) || Eq(Get(in, var::insta_death), 1))
            combat::HitPlayer(tongue, in, r,
                              {.target = double(in->id), .damage = kInstantDeathDamage, .knock = 2, .fade = 0.1,
                               .direction = toward, .cause = id, .killed_by_name = name, .killed_by_sprite = sprite,
                               .attacker = bossId});
        else
            combat::HitPlayer(tongue, in, r,
                              {.target = double(in->id), .damage = damage, .knock = 3, .fade = 0.1, .direction = toward,
                               .cause = id, .killed_by_name = name, .killed_by_sprite = sprite, .attacker = bossId});
        HitSound(tongue, in);
    });
}

// Run by HurtEnemies after each hit it deals. Hits one to nine store the new count and return at
// the comparison; the tenth stores 10, passes it and switches the counting off, so an eleventh
// returns on the first line.
inline void CountEnemyHit(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Eq(Get(self, var::enm_count_active), 1)) return;
    const double hits = Get(self, var::enm_killed_with_tongue) + 1;
    Set(self, var::enm_killed_with_tongue, hits);
    if (Lt(hits, kCountedHits)) return;
    Set(self, var::enm_count_active, 0);
    const double list = GetGlobal(var::unlock_now);
    // ds_list_find_index gives -1 when the value is not in the list. The flag above stops a second
    // entry from this tongue, and this test stops one when the name had been queued already by
    // something else.
    if (Eq(BuiltinReal(self, other, builtin::ds_list_find_index, list, "barbed_wire"), -1)) {
        Value r;
        Builtin(self, other, r, builtin::ds_list_add, list, "barbed_wire");
    }
}

// Follows HurtPlayers, but with its own conditions, no killer name or sprite, and -1 as the
// attacker instead of the boss id.
inline void HurtEnemies(CInstance* self, CInstance* other) {
    using namespace script;
    if (!effect_common::Exists(self, other, kEnemy)) return;
    const double id = double(self->id);
    const double damage = 2 * GetGlobal(var::mp_enemies_damage);
    const double tx = Get(self, var::x), ty = Get(self, var::y);
    CInstance* tongue = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kEnemy, [&] {
        if (!Touches(in, id)) return;
        // Skips enemies without lives and those still in the hit state or with damage_alarm_on
        // set. While either of the last two holds, a tongue resting on an enemy does not hit it
        // again, which also keeps the hit count from running up on successive steps.
        if (!Gt(Get(in, var::enemy_lives), 0) || Eq(Get(in, var::state), game::row::EnemyHitState) ||
            !Eq(Get(in, var::damage_alarm_on), 0))
            return;
        const double toward =
            BuiltinReal(in, tongue, builtin::point_direction, Get(in, var::x), Get(in, var::y), tx, ty);
        Value r;
        combat::HitEnemy(tongue, in, r,
                         {.enemy = double(in->id), .damage = damage, .knock = 3, .fade = 0.1, .direction = toward,
                          .alarm_on = 0, .attacker = -1});
        HitSound(tongue, in);
        CountEnemyHit(tongue, in);
    });
}

}  // namespace swamp_boss_tongue

// Prepares what HurtPlayers and CountEnemyHit read later: the killer name and sprite, and the hit
// count with its flag. A new tongue therefore starts counting from 0.
ScriptValue* tsl_Script_SwampBossTongueCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    script::StartPausable(self, other, frame);
    frame.Line(3);
    // Language number 1 has its own form of the name, looked up as boss_name_0b. show_name takes
    // the form chosen here, while show_name2 below takes boss_name_0 whatever the language.
    const char* suffix = Eq(GetGlobal(var::lan_number), 1) ? "b" : "";
    frame.Line(4);
    Value map, name, plain;
    ReadGlobal(var::lan_map.slot, *map);
    const std::string key = std::string("boss_name_0") + suffix;
    Builtin(self, other, name, game::builtin::ds_map_find_value, map, key.c_str());
    Write(self, var::show_name.slot, *name);
    Builtin(self, other, plain, game::builtin::ds_map_find_value, map, "boss_name_0");
    Write(self, var::show_name2.slot, *plain);
    frame.Line(5);
    Set(self, var::show_sprite, game::sprite::s_killedby_swamp_boss);
    Set(self, var::enm_killed_with_tongue, 0);
    Set(self, var::enm_count_active, 1);
    return result;
}

// Runs the gates from the outside in, first the pause, then the tongue's visibility and the boss's
// existence, then the boss's attack state, and deals hits just when they have all let it through.
ScriptValue* tsl_Script_SwampBossTongue(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace swamp_boss_tongue;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Only an open-mouthed, free tongue hurts; no boss, no hurt.
    if (!Eq(Get(self, var::visible), 1) || !effect_common::Exists(self, other, kBoss)) return result;
    // The existence test has to come first, as these reads go through the boss object.
    // attack_cycle leaves 2 when PullIn has drawn the tongue in, and tongue_hook becomes 1 when
    // Hook catches a log, so either event ends the hurting.
    if (!Eq(GetOf(kBoss, var::attack_cycle), 2) || !Eq(GetOf(kBoss, var::tongue_hook), 0)) return result;
    frame.Line(4);
    HurtPlayers(self, other);
    frame.Line(5);
    HurtEnemies(self, other);
    return result;
}
