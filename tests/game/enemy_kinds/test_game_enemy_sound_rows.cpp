// The sound rows of the pop-up enemies' and the attack kinds' own roles, on
// the generated game: each role's rows are its own (no other role's, no
// walking kind's and no projectile's), and each is a short sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"

namespace enemy_sound_rows {

namespace var = game::var;
using controllerstep::Num;
using gametest::Find;
using script::Get;

// A role and the rows it plays (the tests of each role see it play them).
struct Role {
    const char* name;
    std::vector<double> rows;
};

// The roles whose sounds the game leaves to us, by their sounds' names.
namespace snd = game::sound;
const std::vector<Role> kRoles = {
    {"burster's death", {snd::snd_burster_death_1, snd::snd_burster_death_2, snd::snd_static_enemy_die_state_death_c}},
    {"ground emerger's death", {snd::snd_static_enemy_die_state_death_a_2, snd::snd_static_enemy_die_state_death_b_2}},
    {"lightning caster's death", {snd::snd_static_enemy_die_state_death_a_3, snd::snd_static_enemy_die_state_death_b_3}},
    {"spike caster's death", {snd::snd_spike_caster_death_1, snd::snd_static_enemy_die_state_death_b_4}},
    {"spawner's death", {snd::snd_static_enemy_die_state_death_a_5, snd::snd_static_enemy_die_state_death_b_5}},
    {"ground emerger's throw", {snd::snd_ground_emerger_throw_1, snd::snd_ground_emerger_throw_2}},
    {"ground emerger's emerging", {snd::snd_ground_emerger_appear_1, snd::snd_ground_emerger_appear_2}},
    {"ground emerger's sinking", {snd::snd_ground_emerger_sink_1, snd::snd_ground_emerger_sink_2}},
    {"lightning caster's attack start",
     {snd::snd_lightning_caster_start_1, snd::snd_lightning_caster_start_2, snd::snd_lightning_caster_start_3}},
    {"lightning caster's strike on a player", {snd::snd_lightning_caster_hit}},
    {"spike caster's emerging", {snd::snd_static_enemy_states_spiker_appear}},
    {"spike caster's sinking", {snd::snd_static_enemy_end_spiker_sink}},
    {"spike caster's spike line", {snd::snd_spike_caster_lay_1, snd::snd_spike_caster_lay_2}},
    {"spawner's release", {snd::snd_spawner_spawn_1, snd::snd_spawner_spawn_2}},
    {"pop-up enemy's remains striking", {snd::snd_static_enemy_end_strike_1, snd::snd_static_enemy_end_strike_2}},
    {"volley kind's aim", {snd::snd_gun_volley_aim}},
    {"surface-and-fan surfacing", {snd::snd_surface_and_fan_surface}},
    {"surface-and-fan burrowing", {snd::snd_surface_and_fan_burrow}},
    {"burrow-and-snap surfacing", {snd::snd_burrow_and_snap_surface_1, snd::snd_burrow_and_snap_surface_2}},
    {"aimed spark shot's charge", {snd::snd_aimed_spark_shot_charge}},
    {"aimed spark shot's shot", {snd::snd_aimed_spark_shot}},
    {"charge's start", {snd::snd_charge_1, snd::snd_charge_2, snd::snd_charge_3}},
    {"charge's contact", {snd::snd_charge_contact}},
    {"straight dash's cry", {snd::snd_straight_dash_cry_a, snd::snd_straight_dash_cry_b}},
    {"straight dash's hit", {snd::snd_straight_dash_hit}},
    {"arc jump's take-off", {snd::snd_arc_jump_take_off_1, snd::snd_arc_jump_take_off_2}},
    {"arc jump's crushing landing", {snd::snd_arc_jump_crush}},
    {"arc jump's landing", {snd::snd_arc_jump_land_1, snd::snd_arc_jump_land_2, snd::snd_arc_jump_land_3}},
    {"creeping lunge's hit", {snd::snd_creeping_lunge_hit}},
    {"steered tongue's hit", {snd::snd_steered_tongue_hit}},
    {"steered tongue's wall", {snd::snd_steered_tongue_wall_1, snd::snd_steered_tongue_wall_2}},
};

// Rows that the game's design gives other roles: the walking kinds' death
// sounds, the projectiles' own sounds and the egg's.
const std::vector<Role> kOwnedElsewhere = {
    {"walking kinds' deaths",
     {590, 591, 595, 596, 607, 608, 615, 616, 631, 632, 654, 655, 656, 668, 669, 670, 671, 683, 684, 712,
      713, 726, 727, 728, 729, 739, 740, 748, 749, 762, 763, 770, 771, 780, 781, 788, 789, 790, 791, 799,
      800, 807, 808, 812, 813, 833, 834, 843, 844, 851, 852, 862, 863, 874, 875}},
    {"puffus bullet's walls", {722, 723, 724}},
    {"spur bullet's hit", {755}},
    {"rat bullet's player hit", {810}},
    {"snowball spider bullet's bursts", {827, 828, 829}},
    {"moss projectile's walls", {865, 866, 867}},
    {"the egg's laying", {689}},
};

// The sounds a walking kind writes on itself.
const VariableRefEntry* const kKindSounds[] = {
    &var::sound_fire,   &var::sound_fire2,          &var::sound_fire3,          &var::sound_fire4,
    &var::sound_attack, &var::sound_attack2,        &var::sound_attack3,        &var::sound_before_attack,
    &var::sound_hit,    &var::sound_before_attack2, &var::sound_before_attack3, &var::sound_hit_wall,
    &var::sound_hit_wall2, &var::sound_hit_wall3,
};

double Number(CInstance* self, const VariableRefEntry& v, int32_t element = NoArrayIndex) {
    script::Value value;
    if (!script::Read(self, v.slot, *value, element) || !script::IsNumber(*value)) return -1;
    return value.Real();
}

TEST(EnemySoundRows, EachRoleOfThePopUpEnemiesAndTheAttackKindsHasShortRowsOfItsOwn) {
    gentest::GeneratorRun run;
    run.body = [&](CInstance* c) {
        // Who owns each row: every walking kind's own sounds, as its table writes them.
        std::map<int32_t, std::string> owner;
        const auto own = [&](int32_t row, const std::string& who) {
            auto [at, fresh] = owner.emplace(row, who);
            if (!fresh && at->second != who) run.Report("row " + Num(row) + ": " + who + " and " + at->second);
        };
        for (int32_t kind = 0; kind < 29; ++kind) {
            CInstance* e = Find(enemytest::Make(c, kind, 100, 100));
            if (!e) return run.Report("no enemy of kind " + Num(kind));
            const std::string who = "walking kind " + Num(kind);
            std::set<int32_t> rows;
            for (int32_t k = 0; k < 3; ++k) rows.insert(int32_t(Number(e, var::sound_mumble, k)));
            for (const VariableRefEntry* v : kKindSounds) rows.insert(int32_t(Number(e, *v)));
            rows.erase(-1);
            rows.erase(-4);  // a kind that mumbles nothing
            for (int32_t row : rows) owner.emplace(row, who);  // kinds may share their own sounds
            gentest::DestroyAll(enemytest::kEnemy);
        }
        for (const Role& r : kOwnedElsewhere)
            for (double row : r.rows) own(int32_t(row), r.name);
        for (const Role& r : kRoles)
            for (double row : r.rows) own(int32_t(row), r.name);
        // The pop-up enemies' attack sounds, as their type table writes them.
        const std::pair<double, const char*> attacks[] = {{1, "ground emerger's throw"}, {3, "spike caster's spike line"}};
        for (const auto& [type, role] : attacks) {
            CInstance* e = Find(staticenemytest::Make(c, type, 100, 100));
            if (!e) return run.Report("no pop-up enemy of type " + Num(type));
            std::string line = std::string(role) + " written:";
            for (int32_t k = 0; k < 2; ++k) line += " " + Num(Number(e, var::sound_attack, k));
            run.Report(line);
        }
        // Each role's row a short sound: a cry, a thud or a shot, not a track.
        for (const Role& r : kRoles)
            for (double row : r.rows) {
                const double seconds = controllerstep::Call(c, "audio_sound_length", {row});
                if (!(seconds > 0.05 && seconds <= 1.25))
                    run.Report(std::string(r.name) + ": row " + Num(row) + " lasts " + Num(seconds) + " s");
            }
        run.Report("done");
    };
    EXPECT_EQ(run.Go(),
              "ground emerger's throw written: 696 703\n"
              "spike caster's spike line written: 708 710\n"
              "done\n")
        << run.harness.output;
}

}  // namespace enemy_sound_rows
