// The state of a dead enemy, run every step for as long as it exists: the
// first step of death, the loot, the corpse's see-through look over what it
// would hide, and the corpse's removal where it does not stay.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/enemies/EnemyDieParts.h"

namespace enemies_die_state {

namespace var = game::var;
namespace builtin = game::builtin;

// Runs a dead enemy step by step, steered by flags on the instance rather than by a stage counter.
// FirstStep runs while die_frame_first is 1 and clears it; the loot section waits for
// now_drop_loot, which for some kinds is raised only when a death animation ends; CorpseLook
// starts once delta_image_speed is 0. Two removal paths, each behind its own flag, count down
// destroy_self_timer and destroy the shadow along with the body. The order of the sections
// matters: the kill is counted before loot is worked out, and loot comes before the boss-level
// removal.
constexpr int32_t kDoor = game::object::o_door;
constexpr int32_t kValuableItems = game::object::o_valuable_items;
constexpr int32_t kGiftChest = game::object::o_gift_chest;
constexpr int32_t kAcidPuddle = game::object::o_acid_puddle;
constexpr int32_t kVomitDropPart = game::object::o_vomit_drop_part;
constexpr int32_t kFakePenguinBullet = game::object::o_fake_penguin_bullet;
constexpr int32_t kTurnipBullet = game::object::o_turnip_bullet;
constexpr double kSecondDeathSprite = game::sprite::s_enemy_contact_burst;  // kind 10's other death

// The death sounds by kind (0: none); kind 10's second pair is its die_type 1.
struct DeathSounds {
    // A zero in a makes the whole row silent; a zero in c means the choice is between a and b
    // only.
    game::SoundIndex a, b, c;
};
// Rows are indexed by enemy_type, so a new kind has to go in at its own number, and the loop bound
// in KindRow has to grow with the table. Kinds 5, 22 and 27 are silent here; 5 and 22 play their
// sound when they burst at the end of the death animation.
constexpr DeathSounds kDeathSounds[29] = {
    {game::sound::snd_walker_death_1, game::sound::snd_walker_death_2, 0},
    {game::sound::snd_armoured_charger_death_1, game::sound::snd_armoured_charger_death_2, 0},
    {game::sound::snd_grave_gunner_death_1, game::sound::snd_grave_gunner_death_2, 0},
    {game::sound::snd_swamp_gunner_death_1, game::sound::snd_swamp_gunner_death_2, 0},
    {game::sound::snd_fan_shooter_death_1, game::sound::snd_fan_shooter_death_2, 0},
    {0, 0, 0},
    {game::sound::snd_fan_spitter_death_1, game::sound::snd_fan_spitter_death_2, game::sound::snd_fan_spitter_death_3},
    {game::sound::snd_twin_walker_death_1, game::sound::snd_twin_walker_death_2, 0},
    {game::sound::snd_surfacing_diver_death_1, game::sound::snd_surfacing_diver_death_2, 0},
    {game::sound::snd_egg_layer_death_1, game::sound::snd_egg_layer_death_2, 0},
    {game::sound::snd_ring_sprayer_death_1, game::sound::snd_ring_sprayer_death_2, 0},
    {game::sound::snd_arc_jumper_death_1, game::sound::snd_arc_jumper_death_2, 0},
    {game::sound::snd_creeping_lunger_death_1, game::sound::snd_creeping_lunger_death_2, 0},
    {game::sound::snd_rolling_shooter_death_1, game::sound::snd_rolling_shooter_death_2, 0},
    {game::sound::snd_burrowing_snapper_death_1, game::sound::snd_burrowing_snapper_death_2, 0},
    {game::sound::snd_lake_volley_gunner_death_1, game::sound::snd_lake_volley_gunner_death_2, 0},
    {game::sound::snd_lake_gunner_death_1, game::sound::snd_lake_gunner_death_2, 0},
    {game::sound::snd_lake_walker_death_1, game::sound::snd_lake_walker_death_2, 0},
    {game::sound::snd_silent_walker_death_1, game::sound::snd_silent_walker_death_2, 0},
    {game::sound::snd_dasher_death_1, game::sound::snd_dasher_death_2, 0},
    {game::sound::snd_dungeon_gunner_death_1, game::sound::snd_dungeon_gunner_death_2, 0},
    {game::sound::snd_spark_shooter_death_1, game::sound::snd_spark_shooter_death_2, 0},
    {0, 0, 0},
    {game::sound::snd_tongue_lasher_death_1, game::sound::snd_tongue_lasher_death_2, 0},
    {game::sound::snd_dash_slammer_death_1, game::sound::snd_dash_slammer_death_2, 0},
    {game::sound::snd_laser_shooter_death_1, game::sound::snd_laser_shooter_death_2, 0},
    {game::sound::snd_rift_volley_shooter_death_1, game::sound::snd_rift_volley_shooter_death_2, 0},
    {0, 0, 0},
    {game::sound::snd_loop_charger_death_1, game::sound::snd_loop_charger_death_2, 0},
};
constexpr DeathSounds kSecondDeathSounds = {game::sound::snd_enemy_contact_burst_debris_1,
                                            game::sound::snd_enemy_contact_burst_debris_2, 0};

// The kind as a table row, or -1 for a kind outside 0..28.
inline int32_t KindRow(double kind) {
    for (int32_t k = 0; k < 29; ++k)
        if (script::Eq(kind, k)) return k;
    // FirstStep plays no sound for -1, which keeps an unknown kind from indexing past the table.
    return -1;
}

inline void PlayChosen(CInstance* self, CInstance* other, const DeathSounds& s) {
    using namespace script;
    // Leaving before choose means a silent kind uses up no random draw.
    if (s.a <= 0) return;
    // The zero in c must not be handed to choose, which could then pick it as a sound.
    const double sound = s.c > 0 ? BuiltinReal(self, other, builtin::choose, s.a, s.b, s.c)
                                 : BuiltinReal(self, other, builtin::choose, s.a, s.b);
    Value r;
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 12, .loop = 0, .pitch = -1});
}

// Kind 10 dies the other way by a door: the door nearest its feet decides.
inline double KindTenDieType(CInstance* self, CInstance* other) {
    using namespace script;
    // A result of 1 selects the dead sprite and 0 the other death. Without any door the answer is
    // 1, and the return also keeps the lookups below from reading a door that does not exist.
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, kDoor))) return 1;
    const double x = Get(self, var::x), y = Get(self, var::y);
    // The offset only affects which door is picked; the distance below is measured from the
    // enemy's own x and y to the door's origin.
    const double door = BuiltinReal(self, other, builtin::instance_nearest, x + 15, y + 17, kDoor);
    const double d = BuiltinReal(self, other, builtin::point_distance, x, y, GetOf(int32_t(door), var::x),
                                 GetOf(int32_t(door), var::y));
    if (Lt(d, 50)) return 1;
    // Only with the door 50 or more away can the result be 0, at even odds: irandom(1) gives 0 or
    // 1.
    return BuiltinReal(self, other, builtin::irandom, 1);
}

void FirstStep(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    Value r;
    frame.Line(1);
    // Cleared first so that the rest of this function, with its kill count, sounds and rewards,
    // happens once per death.
    Set(self, var::die_frame_first, 0);
    frame.Line(2);
    const double kind = Get(self, var::enemy_type);
    if (Eq(kind, 10)) {
        Set(self, var::die_type, KindTenDieType(self, other));
        // die_type is stored as well as used, because the sound choice further down has to agree
        // with the sprite picked here.
        Set(self, var::sprite_index, Eq(Get(self, var::die_type), 0) ? kSecondDeathSprite : Get(self, var::dead));
    } else {
        Set(self, var::sprite_index, Get(self, var::dead));
    }
    frame.Line(3);
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.15);
    frame.Line(4);
    // Counted before any loot is worked out, so the threshold test in LevelLoot already includes
    // this kill.
    SetGlobal(var::enemies_dead, GetGlobal(var::enemies_dead) + 1);
    frame.Line(5);
    // enemy_gun is used as an instance id only when have_gun says there is one. The gun is hidden,
    // not destroyed.
    if (Eq(Get(self, var::have_gun), 1)) SetOf(int32_t(Get(self, var::enemy_gun)), var::visible, 0);
    frame.Line(6);
    // Has to follow the default sprite and speed set above, which would otherwise overwrite a
    // special death animation started in there.
    enemies_die::DeathEffects(self, other);
    frame.Line(7);
    const int32_t row = KindRow(kind);
    if (row == 7) {
        const double started = GetGlobal(var::acid_zit_die_limit);
        // Caps how many kind 7 deaths are heard: with a die_sound_limit of 3, the counter goes
        // from 0 to 3 over three sounds, and further deaths are silent while it stays there.
        if (Gt(Get(self, var::die_sound_limit), started)) {
            SetGlobal(var::acid_zit_die_limit, started + 1);
            PlayChosen(self, other, kDeathSounds[row]);
        }
    } else if (row == 10) {
        PlayChosen(self, other, Eq(Get(self, var::die_type), 0) ? kDeathSounds[row] : kSecondDeathSounds);
    } else if (row >= 0) {
        PlayChosen(self, other, kDeathSounds[row]);
    }
    frame.Line(8);
    const double bubble = Get(self, var::mumble_bubble);
    if (Ne(bubble, -1)) {
        Builtin(self, other, r, builtin::instance_destroy, bubble);
        // -1 is the mark for having no bubble, so the destroyed id is not used again.
        Set(self, var::mumble_bubble, -1);
    }
    frame.Line(9);
    if (Gt(Get(self, var::freeze_time), 0)) Set(self, var::freeze_time, 0);
    frame.Line(10);
    const double ice = Get(self, var::ice_base);
    // Checked by existence rather than by a marker value, so an ice block that has already gone is
    // passed over.
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, ice))) {
        Builtin(self, other, r, builtin::instance_destroy, ice);
        Set(self, var::ice_base, enemies_die::kNoOne);
    }
    frame.Line(11);
    // killed_by may name something other than a player, or a player that has since gone; neither
    // earns rewards.
    if (enemies_die::IsLivePlayer(self, other, Get(self, var::killed_by))) enemies_die::KillRewards(self, other);
}

// The instance of an object nearest to a point lies within a distance of it.
inline bool NearestWithin(CInstance* self, CInstance* other, int32_t object, double px, double py, double range) {
    using namespace script;
    const double nearest = BuiltinReal(self, other, builtin::instance_nearest, px, py, object);
    // instance_nearest gives noone when there is no such object, and reading x and y from that
    // would fail.
    if (!Truth(BuiltinReal(self, other, builtin::instance_exists, nearest))) return false;
    const int32_t n = int32_t(nearest);
    return Lt(BuiltinReal(self, other, builtin::point_distance, px, py, GetOf(n, var::x), GetOf(n, var::y)),
              range);
}

// A stopped corpse shows what lies under it: valuables, a chest, acid or a
// shown door.
void CorpseLook(CInstance* self, CInstance* other) {
    using namespace script;
    // alpha_y shifts the test point for valuables and acid; the chest and door tests use the plain
    // position.
    const double x = Get(self, var::x), y = Get(self, var::y), ay = y + Get(self, var::alpha_y);
    const bool sorted = Eq(Get(self, var::depth_after_death), 1);
    bool covers = sorted && NearestWithin(self, other, kValuableItems, x, ay, 15);
    covers = covers || (sorted && NearestWithin(self, other, kGiftChest, x, y, 15));
    // Acid is tested for every stopped corpse, whatever its depth_after_death.
    covers = covers || NearestWithin(self, other, kAcidPuddle, x, ay, 12);
    if (!covers && sorted) {
        // Searching from x - 15, y - 12 ranks doors by the distance from the corpse to a point 15
        // right of and 12 below each door's origin, the same point that is measured against 20
        // below.
        const double door = BuiltinReal(self, other, builtin::instance_nearest, x - 15, y - 12, kDoor);
        if (Truth(BuiltinReal(self, other, builtin::instance_exists, door))) {
            const int32_t d = int32_t(door);
            covers = Eq(GetOf(d, var::hidden), 0) &&
                     Lt(BuiltinReal(self, other, builtin::point_distance, x, y, GetOf(d, var::x) + 15,
                                    GetOf(d, var::y) + 12),
                        20);
        }
    }
    // Written on every pass in both directions, so the corpse turns solid again once the thing
    // under it is gone or the door is hidden.
    Set(self, var::image_alpha, covers ? 0.4 : 1);
}

// A boss-level corpse waits for its own bullets, then vanishes in smoke.
void BossLevelRemoval(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    const double timer = Get(self, var::destroy_self_timer);
    // Counts down by the step's dt and does nothing else until the time is used up; with 1.5 left
    // and a dt of 1, it stores 0.5 and acts on the next step.
    if (Gt(timer - dt, 0)) {
        Set(self, var::destroy_self_timer, timer - dt);
        return;
    }
    const double kind = Get(self, var::enemy_type);
    // Only kinds 2 and 3 have bullets to wait for; -1 skips the search and lets the others go at
    // once.
    const int32_t bullets = Eq(kind, 2) ? kFakePenguinBullet : Eq(kind, 3) ? kTurnipBullet : -1;
    bool wait = false;
    if (bullets >= 0) {
        const double me = double(self->id);
        for (double i = 0; Lt(i, BuiltinReal(self, other, builtin::instance_number, bullets)); ++i) {
            const double b = BuiltinReal(self, other, builtin::instance_find, bullets, i);
            // Bullets of the same object fired by other enemies do not hold this corpse back.
            if (Eq(GetOf(int32_t(b), var::owner), me)) {
                wait = true;
                break;
            }
        }
    }
    if (wait) {
        // Rearms the timer so the bullets are searched again later rather than on every step; a
        // qf_speed of 60 would give 48 to 72, and the random factor spreads out corpses that wait
        // together.
        Set(self, var::destroy_self_timer,
            GetGlobal(var::qf_speed) * BuiltinReal(self, other, builtin::random_range, 0.8, 1.2));
        return;
    }
    Value r;
    const double x = Get(self, var::x), y = Get(self, var::y);
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t s = int32_t(BuiltinReal(self, other, builtin::instance_create_depth, x, y, -999, enemies_die::kSmoke));
        SetOf(s, var::sprite_index,
              BuiltinReal(self, other, builtin::choose, game::sprite::s_enemy_die_state_boss_level_removal_1,
                          game::sprite::s_enemy_die_state_boss_level_removal_2));
        SetOf(s, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.2, 0.3));
    }
    for (int32_t i = 0; i < 5; ++i) Builtin(self, other, r, builtin::instance_create_depth, x, y, 0, kVomitDropPart);
    settings::PlaySound(
        self, other, r,
        {.sound = BuiltinReal(self, other, builtin::choose, game::sound::snd_enemy_die_state_boss_level_removal_1,
                              game::sound::snd_enemy_die_state_boss_level_removal_2,
                              game::sound::snd_enemy_die_state_boss_level_removal_3),
         .priority = 10,
         .loop = 0,
         .pitch = -1});
    // Comes last, after the smoke, parts and sound have used the body's position; the shadow goes
    // first, while its id is read from the enemy.
    Builtin(self, other, r, builtin::instance_destroy, Get(self, var::enemy_shadow));
    Builtin(self, other, r, builtin::instance_destroy);
}

// The quiet removal: the same timer as the boss-level path, but no wait for bullets, no smoke and
// no sound.
void ShortLivedCorpse(CInstance* self, CInstance* other, double dt) {
    using namespace script;
    const double timer = Get(self, var::destroy_self_timer);
    if (Le(timer - dt, 0)) {
        Value r;
        Builtin(self, other, r, builtin::instance_destroy, Get(self, var::enemy_shadow));
        Builtin(self, other, r, builtin::instance_destroy);
    } else {
        Set(self, var::destroy_self_timer, timer - dt);
    }
}

}  // namespace enemies_die_state

ScriptValue* tsl_Script_EnemyDieState(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace enemies_die_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = GetGlobal(var::dtr);
    if (Eq(Get(self, var::die_frame_first), 1)) FirstStep(self, other, frame);
    frame.Line(12);
    // DeathLoot resets now_drop_loot, so both calls run once per request and not on every step of
    // the corpse.
    if (Eq(Get(self, var::now_drop_loot), 1)) {
        enemies_die::DeathLoot(self, other);
        enemies_die::CopyAndBomb(self, other);
    }
    frame.Line(13);
    if (Eq(Get(self, var::delta_image_speed), 0)) CorpseLook(self, other);
    frame.Line(14);
    // die_loot_droped is set by DeathLoot, so a boss-level corpse cannot be removed before it has
    // given its loot, however long its death animation takes.
    if (Eq(Get(self, var::destroy_self_in_boss_level), 1) && Eq(Get(self, var::die_loot_droped), 1))
        BossLevelRemoval(self, other, dt);
    frame.Line(15);
    if (Eq(Get(self, var::self_destroy_in_a_moment), 1)) ShortLivedCorpse(self, other, dt);
    return result;
}
