// The pop-up enemies' type table: one column per enemy_type (0 burster,
// 1 ground emerger, 2 lightning caster, 3 spike caster, 4 spawner) written on
// the enemy, in the table's row order. It is plain data; the pop-up enemy's
// Create applies it before it sets its sprite, depth and shadow.
#include <cstdint>
#include <string>

#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"

namespace static_enemy_kinds {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int kTypes = 5;
constexpr double kNone = -1;         // a type without that animation
constexpr double kCommonIce = game::sprite::s_enemy_ice_block;  // the ice block four types share
constexpr double kNoSound = -1;      // types with no attack sounds write none

struct Type {
    int nameKey;  // the enemy's number in the collection log and the name keys
    game::SpriteIndex idle, attack, hit, dead, appear, disappear;
    double alphaY, mumbleDist;
    game::SpriteIndex shadow;
    double depthBelow, shadowY;
    game::SpriteIndex ice;
    double iceY;
    double imgIdle, imgAttack, imgAppear, imgDisappear;
    double lives, touchAttack;
    game::SpriteIndex showSprite;
    double damage, touchDamage, knockoff, knockoffFade;
    double x1, y1, x2, y2;
    game::SoundIndex sounds[2];
};

// Each type has sprites of its own; only the common ice block is shared.
// clang-format off
constexpr Type kTable[kTypes] = {
    {2,  game::sprite::s_trap_idle, game::sprite::s_trap_idle, game::sprite::s_trap_hit, game::sprite::s_trap_dead, kNone, kNone,   0, 18, game::sprite::s_trap_shadow, 4, 3, kCommonIce, 4,
     0, 0, 0, 0,          1, 0, game::sprite::s_killedby_trap, 0, 0, 0, 0,        -10, -10, 10, 10,   {kNoSound, kNoSound}},
    {9,  game::sprite::s_spore_cloud_idle, game::sprite::s_spore_cloud_attack, game::sprite::s_spore_cloud_hit, game::sprite::s_spore_cloud_dead, game::sprite::s_spore_cloud_appear, game::sprite::s_spore_cloud_disappear,    -1, 20, game::sprite::s_spore_cloud_shadow, 4, 3, game::sprite::s_spore_cloud_ice, 2,
     0, 0.1, 0.15, 0.15,  3, 1, game::sprite::s_killedby_spore_cloud, 2, 1, 1.6, 0.1,    -6, -15, 6, 4,      {game::sound::snd_ground_emerger_throw_1, game::sound::snd_ground_emerger_throw_2}},
    {14, game::sprite::s_swamp_boss_idle_2, game::sprite::s_swamp_boss_attack, game::sprite::s_swamp_boss_hit, game::sprite::s_swamp_boss_dead, kNone, kNone,  -3, 23, game::sprite::s_swamp_boss_shadow_2, 4, 2, kCommonIce, 3,
     0.12, 0.14, 0, 0,    6, 1, game::sprite::s_killedby_swamp_boss, 2, 1, 1.6, 0.1,    -7, -14, 7, 4,      {kNoSound, kNoSound}},
    {19, game::sprite::s_acid_idle, game::sprite::s_acid_attack, game::sprite::s_acid_hit, game::sprite::s_acid_dead, game::sprite::s_acid_appear, game::sprite::s_acid_disappear,     0, 16, game::sprite::s_acid_shadow, 1, 1, kCommonIce, 3,
     0.1, 0.1, 0.15, 0.15, 5, 1, game::sprite::s_killedby_acid, 1, 1, 1.6, 0.1,   -6, -15, 6, 4,      {game::sound::snd_spike_caster_lay_1, game::sound::snd_spike_caster_lay_2}},
    {23, game::sprite::s_spawner_idle, game::sprite::s_spawner_attack, game::sprite::s_spawner_hit, game::sprite::s_spawner_dead, kNone, kNone,   0, 16, game::sprite::s_spawner_shadow, 4, 0, kCommonIce, 4,
     0, 0.18, 0, 0,       13, 1, game::sprite::s_killedby_spawner, 0, 1, 1.6, 0.1,   -8, -12, 9, 4,      {kNoSound, kNoSound}},
};
// clang-format on

void WriteType(CInstance* self, CInstance* other, const Type& t, const char* suffix) {
    using namespace script;
    Set(self, var::idle, t.idle);
    Set(self, var::attack, t.attack);
    Set(self, var::hit, t.hit);
    Set(self, var::dead, t.dead);
    Set(self, var::appear, t.appear);
    Set(self, var::disappear, t.disappear);
    Set(self, var::alpha_y, t.alphaY);
    Set(self, var::mumble_dist, t.mumbleDist);
    Set(self, var::shadow, t.shadow);
    // The depth follows where the enemy stands when the table runs.
    Set(self, var::enemy_depth, -Get(self, var::y) - t.depthBelow);
    Set(self, var::shadow_y, t.shadowY);
    Set(self, var::ice_sprite, t.ice);
    Set(self, var::ice_offest_y, t.iceY);
    Set(self, var::enemy_img_idle_spd, t.imgIdle);
    Set(self, var::enemy_img_attack_spd, t.imgAttack);
    Set(self, var::enemy_img_appear_spd, t.imgAppear);
    Set(self, var::enemy_img_disappear_spd, t.imgDisappear);
    Set(self, var::enemy_lives, t.lives);
    Set(self, var::touch_attack, t.touchAttack);

    Value map, name;
    ReadGlobal(var::lan_map.slot, *map);
    const std::string key = "enemy_name_" + std::to_string(t.nameKey) + suffix;
    Builtin(self, other, name, builtin::ds_map_find_value, map, key.c_str());
    Write(self, var::show_name.slot, *name);

    Set(self, var::show_sprite, t.showSprite);
    Set(self, var::enemy_damage, t.damage);
    Set(self, var::enemy_touch_damage, t.touchDamage);
    Set(self, var::enemy_knockoff, t.knockoff);
    Set(self, var::enemy_knockoff_fade, t.knockoffFade);
    Set(self, var::x1, t.x1);
    Set(self, var::y1, t.y1);
    Set(self, var::x2, t.x2);
    Set(self, var::y2, t.y2);
    if (t.sounds[0] < 0) return;
    for (int32_t i = 0; i < 2; ++i) Set(self, var::sound_attack, t.sounds[i], i);
}

}  // namespace
}  // namespace static_enemy_kinds

ScriptValue* tsl_Script_SwitchEnemyStatic(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    namespace var = game::var;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const char* suffix = Eq(GetGlobal(var::lan_number), 1) ? "b" : "";
    frame.Line(2);
    // Any other value is no type: nothing is written.
    const double type = Get(self, var::enemy_type);
    for (int kind = 0; kind < static_enemy_kinds::kTypes; ++kind) {
        if (!Eq(type, kind)) continue;
        static_enemy_kinds::WriteType(self, other, static_enemy_kinds::kTable[kind], suffix);
        break;
    }
    return result;
}
