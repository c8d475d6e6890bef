// The enemy step's contact with players: the touch that kills a player marked
// to die from any touch, the touch attack of kinds that hurt by touch, the
// needle item that hurts an enemy touching its carrier, and the burst of a
// kind 10 corpse a player steps on. Each section decides its gate once, then
// visits every player (the player as self, the enemy as other).
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/enemies/EnemyStepParts.h"

namespace enemies_contact {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kPuffusPuddle = game::object::o_puffus_puddle;
constexpr int32_t kPuffusBubble = game::object::o_puffus_bubble;
constexpr double kDyingRingSprite =
    game::sprite::s_enemy_contact_dying_ring;  // kind 5 still deadly while it shows this
constexpr double kFrogHidden1 = game::sprite::s_surface_and_fan_surfacing;  // kind 8 below ground
constexpr double kFrogHidden2 = game::sprite::s_surface_and_fan_burrowing;
constexpr double kBurstSprite = game::sprite::s_enemy_contact_burst;
constexpr double kInstantDeathDamage = 999;

// The player's bounding box less its top 8 pixels meets the enemy's hitbox.
// Every enemy asks this of every player several times a step, so the box is
// read as the bbox variables read it (brought up to date first) and the
// rectangles go to the test rectangle_in_rectangle makes, in its single
// precision.
inline bool Touches(CInstance* player, CInstance* enemy) {
    using namespace script;
    if (player->instanceFlags & kInstanceBBoxDirty) player->ComputeBoundingBox(true);
    const InstanceBBox& box = player->bbox;
    const double ex = Get(enemy, var::x), ey = Get(enemy, var::y);
    const int32_t overlap = RectangleInRectangle(
        float(box.left), float(double(box.top) + 8), float(box.right), float(box.bottom),
        float(ex + Get(enemy, var::x1)), float(ey + Get(enemy, var::y1)), float(ex + Get(enemy, var::x2)),
        float(ey + Get(enemy, var::y2)));
    return overlap > 0;
}

// A player who is moving or using an ability: hit, dying or winning players
// are left alone.
inline bool Playing(CInstance* player) {
    using namespace script;
    const double state = Get(player, var::state);
    return Eq(state, game::row::PlayerMoveState) || Eq(state, game::row::PlayerAbilityState);
}

// The combat rules hurt the player in the enemy's name: its id as the
// source, its name and picture as the killer's.
inline void HitPlayer(CInstance* player, CInstance* enemy, double damage, double knock, double fade, double direction) {
    using namespace script;
    Value name, sprite, r;
    Read(enemy, var::show_name.slot, *name);
    Read(enemy, var::show_sprite.slot, *sprite);
    const double id = double(enemy->id);
    combat::HitPlayer(player, enemy, r,
                      {.target = double(player->id), .damage = damage, .knock = knock, .fade = fade,
                       .direction = direction, .cause = id, .killed_by_name = name, .killed_by_sprite = sprite,
                       .attacker = id});
}

inline void Shake(double fade) {
    script::SetGlobal(var::ss_amp, 3);
    script::SetGlobal(var::ss_f, fade);
}

// What a burst corpse leaves: smoke, puddles and bubbles about it, a shake
// and a splash.
inline void BurstDebris(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double smokes = BuiltinReal(self, other, builtin::irandom_range, 4, 6);
    for (int32_t k = 0; k < int32_t(smokes); ++k) {
        const int32_t s = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, kSmoke));
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.2, 0.7));
    }
    const double puddles = BuiltinReal(self, other, builtin::irandom_range, 2, 3);
    for (int32_t k = 0; k < int32_t(puddles); ++k) {
        const double px = x + BuiltinReal(self, other, builtin::irandom_range, -10, 10);
        const double py = y + BuiltinReal(self, other, builtin::irandom_range, -10, 10);
        const int32_t p = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, px, py, 1, kPuffusPuddle));
        SetOf(p, var::sprite_index,
              BuiltinReal(self, other, builtin::choose, game::sprite::s_enemy_contact_burst_debris_1,
                          game::sprite::s_enemy_contact_burst_debris_2, game::sprite::s_enemy_contact_burst_debris_3));
        SetOf(p, var::delta_image_speed, 0);
    }
    const double bubbles = BuiltinReal(self, other, builtin::irandom_range, 3, 5);
    for (int32_t k = 0; k < int32_t(bubbles); ++k) {
        const double bx = x + BuiltinReal(self, other, builtin::irandom_range, -1, 1);
        const double by = y + BuiltinReal(self, other, builtin::irandom_range, -1, 1);
        BuiltinReal(self, other, builtin::instance_create_depth, bx, by, 0, kPuffusBubble);
    }
    Shake(0.1);
    Value r;
    settings::PlaySound(
        self, other, r,
        {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_contact_burst_debris_1,
                              game::sound::snd_enemy_contact_burst_debris_2),
         .priority = 12,
         .loop = 0,
         .pitch = -1});
}

}  // namespace enemies_contact

namespace enemies {

void InstantDeathTouch(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_contact;
    const double kind = Get(self, var::enemy_type);
    const double sprite = Get(self, var::sprite_index);
    const bool living = !Eq(Get(self, var::state), game::row::EnemyDieState);
    if (!living && !(Eq(kind, 5) && Eq(sprite, kDyingRingSprite))) return;
    if (!Eq(Get(self, var::invincible), 0)) return;
    if (Eq(kind, 8) && (!Truth(Get(self, var::visible)) || Eq(sprite, kFrogHidden1) || Eq(sprite, kFrogHidden2)))
        return;
    CInstance* enemy = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Gt(Get(in, var::player_lives), 0) || !Eq(Get(in, var::invincible), 0)) return;
        const int32_t number = int32_t(Get(in, var::player_number));
        if (!Eq(GetGlobal(var::artefact_death, number), 1) && !Eq(Get(in, var::insta_death), 1)) return;
        if (!Touches(in, enemy)) return;
        const double toward = BuiltinReal(in, enemy, builtin::point_direction, Get(in, var::x), Get(in, var::y),
                                          Get(enemy, var::xprevious), Get(enemy, var::yprevious));
        HitPlayer(in, enemy, kInstantDeathDamage, 2, 0.1, toward);
        Shake(0.2);
    });
}

void TouchAttack(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_contact;
    const double state = Get(self, var::state);
    if (!Eq(Get(self, var::touch_attack), 1) || !Eq(GetGlobal(var::free_enemies), 1) ||
        Eq(state, game::row::EnemyHitState) || Eq(state, game::row::EnemyDieState) ||
        !Eq(Get(self, var::invincible), 0))
        return;
    CInstance* enemy = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Touches(in, enemy)) return;
        if (!Gt(Get(in, var::player_lives), 0) || !Playing(in) || !Eq(Get(in, var::invincible), 0)) return;
        const double kind = Get(enemy, var::enemy_type);
        // The light ones push less.
        double knock = Get(enemy, var::enemy_knockoff);
        if (Eq(kind, 5) || Eq(kind, 11)) knock /= 2;
        const double toward = BuiltinReal(in, enemy, builtin::point_direction, Get(in, var::x), Get(in, var::y),
                                          Get(enemy, var::xprevious), Get(enemy, var::yprevious));
        HitPlayer(in, enemy, Get(enemy, var::enemy_touch_damage), knock, Get(enemy, var::enemy_knockoff_fade), toward);
        Shake(0.2);
        // Kind 7 spends itself on its touch.
        if (Eq(kind, 7) && Gt(Get(enemy, var::enemy_lives), 0)) {
            Set(enemy, var::enemy_lives, 0);
            Set(enemy, var::state, game::row::EnemyDieState);
        }
        if (Lt(BuiltinReal(in, enemy, builtin::irandom, 99), 60) && Gt(Get(enemy, var::enemy_lives), 0) &&
            (Eq(kind, 0) || Eq(kind, 5))) {
            const int32_t which = int32_t(BuiltinReal(enemy, in, builtin::irandom, 2));
            Value sound, r;
            Read(enemy, var::sound_mumble.slot, *sound, which);
            settings::PlayNewSound(enemy, in, r, {.sound = sound, .priority = 12, .pitch = -1});
        }
    });
}

void NeedleItem(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_contact;
    if (!Gt(Get(self, var::enemy_lives), 0) || !Eq(Get(self, var::invincible), 0) ||
        !Eq(Get(self, var::damage_alarm_on), 0))
        return;
    CInstance* enemy = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Gt(Get(in, var::player_lives), 0)) return;
        const double needle = GetGlobal(var::inv_needle, int32_t(Get(in, var::player_number)));
        if (!Gt(needle, 0) || !Touches(in, enemy)) return;
        Value r;
        combat::HitEnemy(in, enemy, r,
                         {.enemy = double(enemy->id), .damage = needle, .knock = 0, .fade = 0.1, .direction = 0,
                          .alarm_on = 1, .attacker = double(in->id)});
    });
}

void CorpseBurst(CInstance* self, CInstance* other, StepLocals&) {
    using namespace script;
    using namespace enemies_contact;
    if (!Eq(Get(self, var::enemy_type), 10) || !Eq(Get(self, var::state), game::row::EnemyDieState) ||
        !Eq(Get(self, var::die_type), 0))
        return;
    CInstance* enemy = self;
    CInstance* in = self;
    CInstance* out = other;
    With(in, out, kPlayer, [&] {
        if (!Touches(in, enemy) || !Playing(in)) return;
        Set(enemy, var::die_type, 1);
        Set(enemy, var::sprite_index, kBurstSprite);
        Set(enemy, var::image_index, 1);
        Set(enemy, var::delta_image_speed, 0);
        if (Eq(Get(in, var::invincible), 0)) {
            const double toward = BuiltinReal(in, enemy, builtin::point_direction, Get(in, var::x), Get(in, var::y),
                                              Get(enemy, var::x), Get(enemy, var::y));
            HitPlayer(in, enemy, Get(enemy, var::enemy_touch_damage), 2, 0.1, toward);
            Set(in, var::puffus_dead, Le(Get(enemy, var::enemy_lives), 0) ? 1 : 0);
        }
        BurstDebris(enemy, in);
    });
}

}  // namespace enemies
