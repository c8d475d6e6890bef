// The vomit's puddles: each grows to full size, bubbles for two to three
// seconds and shrinks away, hurting every player who stands in it past the
// player's toxic limit; once in its life, while the boss still stands, it
// may raise a black-matter creature. Its bubbles play once and go.
#include <algorithm>

#include "game/CombatCalls.h"
#include "game/SettingsCalls.h"
#include "game/bosses/RiftBossShots.h"

namespace vomit_puddle {

namespace var = game::var;
namespace builtin = game::builtin;
using effect_common::IrandomRange;

constexpr int32_t kBubble = game::object::o_vomit_bubble;
constexpr int32_t kPenguin = game::object::o_black_matter_fake_penguin;
constexpr int32_t kTurnip = game::object::o_black_matter_turnip;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr double kNoOne = -4;
// The player's feet: its box without the top 8 pixels.
constexpr double kFeet = 8;
// Where a creature may rise: inside these, off the level's pieces.
constexpr double kRiseLeft = 64, kRiseRight = 480, kRiseTop = 96, kRiseBottom = 288;
// Creatures and risen enemies of kinds 2, 3 and 20 that may live at once.
constexpr double kMostRisen = 2;

inline void Bubble(CInstance* self, CInstance* other, double spread) {
    using namespace script;
    const double x = Get(self, var::x) + IrandomRange(self, other, -spread, spread);
    const int32_t bubble = effect_common::Create(self, other, x, Get(self, var::y) + IrandomRange(self, other, -spread, spread),
                                                 0, kBubble);
    SetOf(bubble, var::puddle_id, Get(self, var::id));
    Set(self, var::bubbles, Get(self, var::bubbles) + 1);
}

// Grown: full size, the shrink 2 to 3 seconds off, its bubbles, and its one
// roll armed where a creature may rise.
inline void Grown(CInstance* self, CInstance* other) {
    using namespace script;
    Set(self, var::image_xscale, 1);
    Set(self, var::scale_up, 0);
    Set(self, var::delta_alarm, QfSpeed() * effect_common::RandomRange(self, other, 2, 3), 0);
    const double most = Get(self, var::max_bubbles);
    for (int32_t k = 0; k < int32_t(most); ++k) Bubble(self, other, 3);
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!rift_shots::Meets(self, other, rift_shots::kLevelObject) && Lt(kRiseLeft, x) && Lt(x, kRiseRight) &&
        Lt(kRiseTop, y) && Lt(y, kRiseBottom))
        Set(self, var::can_spawn_enemy, 1);
}

inline void Grow(CInstance* self, CInstance* other, double d) {
    using namespace script;
    if (!Eq(Get(self, var::scale_up), 1)) return;
    const double grown = Get(self, var::image_xscale) + Get(self, var::scale_up_spd) * d;
    if (Lt(grown, 1))
        Set(self, var::image_xscale, grown);
    else
        Grown(self, other);
}

// Shrinking it goes once the next shrink would leave nothing; lying it
// bubbles anew, 1 in 3 a step, while more than half a second is left.
inline void ShrinkOrBubble(CInstance* self, CInstance* other, double d) {
    using namespace script;
    if (Eq(Get(self, var::scale_down), 1)) {
        const double left = Get(self, var::image_xscale) - Get(self, var::scale_down_spd) * d;
        if (Gt(left, 0))
            Set(self, var::image_xscale, left);
        else
            effect_common::Destroy(self, other);
        return;
    }
    if (!Lt(Get(self, var::bubbles), Get(self, var::max_bubbles))) return;
    if (!Le(effect_common::Irandom(self, other, 5), 1)) return;
    if (!Gt(Get(self, var::delta_alarm, 0), BuiltinReal(self, other, builtin::round, QfSpeed() * 0.5))) return;
    Bubble(self, other, 5);
}

// Every player standing in it with its feet, alive, hurtable and not using
// ability 0 gains the step's toxic time, or once past its limit takes one
// point of damage in the goo's name, pushed nowhere but away from the middle.
inline void Harm(CInstance* self, CInstance* other, double d) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    if (!Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, rift_shots::kPlayer))) return;
    CInstance* const puddle = self;
    const double id = Get(puddle, var::id), owner = Get(puddle, var::owner);
    Value name, sprite;
    Read(puddle, var::show_name.slot, *name);
    Read(puddle, var::show_sprite.slot, *sprite);
    With(self, other, rift_shots::kPlayer, [&] {
        const double feet = BuiltinReal(self, other, builtin::collision_rectangle, Get(self, var::bbox_left),
                                        Get(self, var::bbox_top) + kFeet, Get(self, var::bbox_right),
                                        Get(self, var::bbox_bottom), id, 0, 1);
        if (Eq(feet, kNoOne)) return;
        if (!Gt(Get(self, var::player_lives), 0) || !Eq(Get(self, var::invincible), 0)) return;
        if (Eq(Get(self, var::state), game::row::PlayerAbilityState) && Eq(Get(self, var::ability), 0)) return;
        const double timer = Get(self, var::toxic_damage_timer);
        if (!Gt(timer, Get(self, var::toxic_damage_timer_max))) {
            Set(self, var::toxic_damage_timer, timer + d);
            return;
        }
        const double away = BuiltinReal(self, other, builtin::point_direction, x, y, Get(self, var::x), Get(self, var::y));
        Value r;
        combat::HitPlayer(self, other, r,
                          {.target = Get(self, var::id), .damage = 1, .knock = -1, .fade = 0, .direction = away,
                           .cause = owner, .killed_by_name = name, .killed_by_sprite = sprite, .attacker = -1});
    });
}

// The roll's chance in percent by the live enemies: 50 below six, from 30
// down by 1.785 a head to nineteen, 5 from twenty on.
inline double Chance(double alive) {
    using script::Ge;
    using script::Lt;
    if (!Ge(alive, 6)) return 50;
    return Lt(alive, 20) ? 30 - std::max(0.0, alive - 6) * 1.785 : 5;
}

// Live enemies of the kinds the creatures become (and kind 20).
inline double Risen(CInstance* self, CInstance* other) {
    using namespace script;
    const int32_t enemies = int32_t(effect_common::Count(self, other, kEnemy));
    double risen = 0;
    for (int32_t k = 0; k < enemies; ++k) {
        const int32_t enemy = int32_t(BuiltinReal(self, other, builtin::instance_find, kEnemy, k));
        if (!Gt(GetOf(enemy, var::enemy_lives), 0)) continue;
        const double kind = GetOf(enemy, var::enemy_type);
        if (Eq(kind, 2) || Eq(kind, 3) || Eq(kind, 20)) ++risen;
    }
    return risen;
}

inline void Rise(CInstance* self, CInstance* other) {
    using namespace script;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double kind = script::BuiltinReal(self, other, game::builtin::choose, kPenguin, kTurnip);
    const int32_t creature = effect_common::Create(self, other, x, y, -y, int32_t(kind));
    SetOf(creature, var::delta_image_speed, 0.15);
    SetOf(creature, var::image_xscale, script::BuiltinReal(self, other, game::builtin::choose, -1, 1));
    rift_shots::Splash(self, other, x, y);
    settings::PlaySound(
        self, other,
        {.sound = script::BuiltinReal(self, other, game::builtin::choose, game::sound::snd_vomit_puddle_splash_1,
                                      game::sound::snd_vomit_puddle_splash_2, game::sound::snd_vomit_puddle_splash_3),
         .priority = 10,
         .loop = 0,
         .pitch = -1});
}

// Armed, and only while the boss stands with more than one life: the wait
// runs out, then the one roll.
inline void Roll(CInstance* self, CInstance* other, double d) {
    using namespace script;
    if (!Eq(Get(self, var::can_spawn_enemy), 1)) return;
    const double boss = GetGlobal(var::boss_id);
    if (!effect_common::Live(self, other, boss) || !Gt(GetOf(int32_t(boss), var::boss_lives), 1)) return;
    const double wait = Get(self, var::spawn_enemy_time);
    if (Gt(wait, 0)) {
        Set(self, var::spawn_enemy_time, wait - d);
        return;
    }
    Set(self, var::can_spawn_enemy, 0);
    const double creatures = effect_common::Count(self, other, kPenguin) + effect_common::Count(self, other, kTurnip);
    const double chance = Chance(GetGlobal(var::enemies_count) - GetGlobal(var::enemies_dead));
    const double risen = Risen(self, other);
    if (Lt(effect_common::Irandom(self, other, 99), chance) && Lt(creatures + risen, kMostRisen)) Rise(self, other);
}

}  // namespace vomit_puddle

ScriptValue* tsl_Script_VomitPuddleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame, 1);
    frame.Line(3);
    Set(self, var::sprite_index,
        script::BuiltinReal(self, other, game::builtin::choose, game::sprite::s_vomit_puddle_1,
                            game::sprite::s_vomit_puddle_2));
    Set(self, var::image_xscale, 0.1);
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    Set(self, var::scale_up, 1);
    Set(self, var::scale_up_spd, 0.15);
    Set(self, var::scale_down, 0);
    Set(self, var::scale_down_spd, 0.02);
    Set(self, var::bubbles, 0);
    Set(self, var::max_bubbles, 1);
    Set(self, var::owner, -1);
    frame.Line(4);
    Value map, name;
    ReadGlobal(var::lan_map.slot, *map);
    Builtin(self, other, name, game::builtin::ds_map_find_value, map, "goo");
    Write(self, var::show_name.slot, *name);
    Set(self, var::show_sprite, game::sprite::s_killedby_vomit_puddle);
    Set(self, var::check_frames, 0);
    Set(self, var::can_spawn_enemy, 0);
    Set(self, var::spawn_enemy_time, QfSpeed() * effect_common::RandomRange(self, other, 0.5, 1));
    return result;
}

ScriptValue* tsl_Script_VomitPuddle(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    if (HeldByPauseAt(self, other, frame, 1)) return result;
    const double d = Dtr();
    frame.Line(2);
    vomit_puddle::Grow(self, other, d);
    frame.Line(3);
    vomit_puddle::ShrinkOrBubble(self, other, d);
    frame.Line(4);
    Set(self, var::image_yscale, Get(self, var::image_xscale));
    frame.Line(5);
    vomit_puddle::Harm(self, other, d);
    frame.Line(6);
    vomit_puddle::Roll(self, other, d);
    return result;
}

ScriptValue* tsl_Script_VomitPuddleAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, game::var::scale_down, 1);
    return result;
}

ScriptValue* tsl_Script_VomitBubbleCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                          ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::puddle_id, 0);
    Set(self, var::depth, -Get(self, var::y));
    Set(self, var::delta_image_speed, effect_common::RandomRange(self, other, 0.1, 0.3));
    return result;
}

ScriptValue* tsl_Script_VomitBubbleEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double puddle = Get(self, var::puddle_id);
    if (effect_common::Live(self, other, puddle))
        SetOf(int32_t(puddle), var::bubbles, GetOf(int32_t(puddle), var::bubbles) - 1);
    frame.Line(2);
    effect_common::Destroy(self, other);
    return result;
}
