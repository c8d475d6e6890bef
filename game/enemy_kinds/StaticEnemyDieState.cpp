// The state of a dead pop-up enemy, never left: its first step plays the
// death (effects, count, sound, loot, companions gone, the killer's credit);
// once the animation end has stopped the remains, every step lets valuables
// and acid under them show through.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/enemy_kinds/StaticEnemyDieParts.h"

namespace static_enemy_die_state {

namespace var = game::var;
namespace builtin = game::builtin;
using static_enemy_die::Exists;

constexpr int32_t kValuableItems = game::object::o_valuable_items;
constexpr int32_t kAcidPuddle = game::object::o_acid_puddle;
constexpr double kDeathImageSpeed = 0.15;
constexpr double kShowThroughRange = 15;
constexpr double kSeeThrough = 0.4;

// The death sounds of each type; c is 0 where the type has two.
struct DeathSounds {
    game::SoundIndex a, b, c;
};
constexpr DeathSounds kDeathSounds[5] = {
    {game::sound::snd_burster_death_1, game::sound::snd_burster_death_2, game::sound::snd_static_enemy_die_state_death_c},
    {game::sound::snd_static_enemy_die_state_death_a_2, game::sound::snd_static_enemy_die_state_death_b_2, 0},
    {game::sound::snd_static_enemy_die_state_death_a_3, game::sound::snd_static_enemy_die_state_death_b_3, 0},
    {game::sound::snd_spike_caster_death_1, game::sound::snd_static_enemy_die_state_death_b_4, 0},
    {game::sound::snd_static_enemy_die_state_death_a_5, game::sound::snd_static_enemy_die_state_death_b_5, 0},
};

void PlayDeathSound(CInstance* self, CInstance* other, int32_t row) {
    using namespace script;
    if (row < 0) return;
    const DeathSounds& s = kDeathSounds[row];
    const double sound = s.c > 0 ? BuiltinReal(self, other, builtin::choose, s.a, s.b, s.c)
                                 : BuiltinReal(self, other, builtin::choose, s.a, s.b);
    Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 15, .loop = 0, .pitch = -1});
}

// Destroys a companion through its own destroy event.
void DestroyCompanion(CInstance* self, CInstance* other, double id) {
    using namespace script;
    With(self, other, int32_t(id), [&] {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy);
    });
}

void FirstStep(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(2);
    Set(self, var::die_frame_first, 0);
    Set(self, var::sprite_index, Get(self, var::dead));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, kDeathImageSpeed);
    Set(self, var::attack_now, 0);
    Set(self, var::attack_end, 1);
    frame.Line(3);
    const double type = Get(self, var::enemy_type);
    const int32_t row = static_enemy_die::TypeRow(type);
    static_enemy_die::DeathEffects(self, other, type);
    frame.Line(4);
    SetGlobal(var::enemies_dead, GetGlobal(var::enemies_dead) + 1);
    frame.Line(5);
    PlayDeathSound(self, other, row);
    frame.Line(6);
    static_enemy_die::DeathLoot(self, other, row);
    frame.Line(7);
    if (Gt(Get(self, var::freeze_time), 0)) Set(self, var::freeze_time, 0);
    const double ice = Get(self, var::ice_base);
    if (Exists(self, other, ice)) {
        DestroyCompanion(self, other, ice);
        Set(self, var::ice_base, static_enemy_die::kNoOne);
    }
    frame.Line(8);
    const double mark = Get(self, var::pl_ability_item);
    if (Ne(mark, -1) && Exists(self, other, mark)) DestroyCompanion(self, other, mark);
    Set(self, var::pl_ability_item, -1);
    frame.Line(9);
    static_enemy_die::KillCredit(self, other, row);
}

// The instance of an object nearest to a point lies closer than the range.
bool NearestWithin(CInstance* self, CInstance* other, int32_t object, double px, double py) {
    using namespace script;
    const double nearest = BuiltinReal(self, other, builtin::instance_nearest, px, py, object);
    if (!Exists(self, other, nearest)) return false;
    const int32_t n = int32_t(nearest);
    return Lt(BuiltinReal(self, other, builtin::point_distance, px, py, GetOf(n, var::x), GetOf(n, var::y)),
              kShowThroughRange);
}

// Stopped remains show what lies under them; a burster's never fade over
// valuables, only over acid.
void RemainsLook(CInstance* self, CInstance* other) {
    using namespace script;
    const double px = Get(self, var::x), py = Get(self, var::y) + Get(self, var::alpha_y);
    const bool overValuable = NearestWithin(self, other, kValuableItems, px, py) && Ne(Get(self, var::enemy_type), 0);
    const bool overAcid = NearestWithin(self, other, kAcidPuddle, px, py);
    Set(self, var::image_alpha, overValuable || overAcid ? kSeeThrough : 1);
}

}  // namespace static_enemy_die_state

ScriptValue* tsl_Script_EnemyStaticDieState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace script;
    using namespace static_enemy_die_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    if (Eq(Get(self, var::die_frame_first), 1)) FirstStep(self, other, frame);
    frame.Line(10);
    if (Eq(Get(self, var::delta_image_speed), 0)) RemainsLook(self, other);
    return result;
}
