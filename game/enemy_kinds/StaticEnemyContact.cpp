// The pop-up enemy step's contact with players: the touch that kills a player
// marked to die from any touch, the touch damage of the types that hurt by
// touch, and the needles of players who carry them. Each section decides its
// gate once, then visits every player (the player as self, the enemy as other).
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/enemy_kinds/StaticEnemyStepParts.h"

namespace static_enemy_contact {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr double kInstantDeathDamage = 999;
constexpr double kSpikeCaster = 3;

// A living enemy that can touch: the spike caster hurts even while it is
// out of reach of shots; the player must also be on the enemy's mask.
inline bool CanTouch(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Gt(Get(self, var::enemy_lives), 0)) return false;
    if (!Eq(Get(self, var::invincible), 0) && !Eq(Get(self, var::enemy_type), kSpikeCaster)) return false;
    return Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), kPlayer));
}

// The player's box less its top 8 pixels meets the enemy's box.
inline bool Overlaps(CInstance* player, CInstance* enemy) {
    using namespace script;
    const double overlap = BuiltinReal(
        player, enemy, builtin::rectangle_in_rectangle, Get(player, var::bbox_left), Get(player, var::bbox_top) + 8,
        Get(player, var::bbox_right), Get(player, var::bbox_bottom), Get(enemy, var::bbox_left),
        Get(enemy, var::bbox_top), Get(enemy, var::bbox_right), Get(enemy, var::bbox_bottom));
    return Gt(overlap, 0);
}

// The combat rules hurt the player in the enemy's name: its id as the
// source, its name and picture as the killer's, the push toward where the
// enemy stood at the start of the step.
inline void HitPlayer(CInstance* player, CInstance* enemy, double damage, double knock, double fade) {
    using namespace script;
    Value name, sprite, r;
    Read(enemy, var::show_name.slot, *name);
    Read(enemy, var::show_sprite.slot, *sprite);
    const double toward = BuiltinReal(player, enemy, builtin::point_direction, Get(player, var::x), Get(player, var::y),
                                      Get(enemy, var::xprevious), Get(enemy, var::yprevious));
    const double id = double(enemy->id);
    combat::HitPlayer(player, enemy, r,
                      {.target = double(player->id), .damage = damage, .knock = knock, .fade = fade,
                       .direction = toward, .cause = id, .killed_by_name = name, .killed_by_sprite = sprite,
                       .attacker = id});
    SetGlobal(var::ss_amp, 3);
    SetGlobal(var::ss_f, 0.2);
}

// Moving, or using an ability that is one: hit, dying and winning players,
// and the ability state without an ability, take no touch.
inline bool Playing(CInstance* player) {
    using namespace script;
    const double state = Get(player, var::state);
    return Eq(state, game::row::PlayerMoveState) ||
           (Eq(state, game::row::PlayerAbilityState) && !Eq(Get(player, var::ability), 0));
}

}  // namespace static_enemy_contact

namespace static_enemies {

// Neither touch_attack nor the freeing of the enemies matter here: with the
// death artefact or in insta-death mode every living pop-up enemy kills.
void DeadlyTouch(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace static_enemy_contact;
    if (!CanTouch(self, other)) return;
    CInstance* enemy = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Gt(Get(in, var::player_lives), 0) || !Eq(Get(in, var::invincible), 0)) return;
        const int32_t number = int32_t(Get(in, var::player_number));
        if (!Eq(GetGlobal(var::artefact_death, number), 1) && !Eq(Get(in, var::insta_death), 1)) return;
        if (!Overlaps(in, enemy)) return;
        HitPlayer(in, enemy, kInstantDeathDamage, 2, 0.1);
    });
}

void TouchDamage(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace static_enemy_contact;
    if (!Eq(Get(self, var::touch_attack), 1) || !CanTouch(self, other)) return;
    CInstance* enemy = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Overlaps(in, enemy)) return;
        if (!Gt(Get(in, var::player_lives), 0) || !Playing(in) || !Eq(Get(in, var::invincible), 0)) return;
        HitPlayer(in, enemy, Get(enemy, var::enemy_touch_damage), Get(enemy, var::enemy_knockoff),
                  Get(enemy, var::enemy_knockoff_fade));
    });
}

// The cooldown flag is read once before the players: several players can
// needle the enemy in the same step.
void Needles(CInstance* self, CInstance* other) {
    using namespace script;
    using namespace static_enemy_contact;
    if (!Gt(Get(self, var::enemy_lives), 0) || !Eq(Get(self, var::damage_alarm_on), 0) ||
        !Eq(Get(self, var::invincible), 0))
        return;
    CInstance* enemy = self;
    CInstance* in = self;
    CInstance* out = other;
    const double enemyId = double(enemy->id);
    With(in, out, kPlayer, [&] {
        // Lives are read again for each player: an enemy that an earlier
        // player's needles killed is a corpse, and needling it again would
        // count a second kill.
        if (!Gt(Get(enemy, var::enemy_lives), 0)) return;
        if (!Gt(Get(in, var::player_lives), 0)) return;
        const double needle = GetGlobal(var::inv_needle, int32_t(Get(in, var::player_number)));
        if (!Gt(needle, 0)) return;
        if (!Truth(BuiltinReal(in, enemy, builtin::place_meeting, Get(in, var::x), Get(in, var::y), enemyId))) return;
        Value r;
        combat::HitStaticEnemy(in, enemy, r,
                               {.enemy = enemyId, .damage = needle, .splat = 0, .direction = 0, .alarm_on = 1,
                                .attacker = double(in->id)});
    });
}

}  // namespace static_enemies
