// Taking artefacts through the item action dispatch, on real players in a
// running level: what each one records for its taker (and nothing else), the
// ones that compound, cap or act on the world at once, and taking them in a
// new run made by the real loading state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/code/ValueConvert.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/items/ItemSupport.h"
#include "tests/game/run/NewRunSupport.h"

namespace items_artefacts {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Element;

// Fresh destroys every instance of these four objects, so the counts and lists that a case reads
// after a taking start from an empty room.
constexpr int32_t kPlusItem = game::object::o_ability_plus_item;
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr int32_t kRedWire = game::object::o_artefact_red_wire;
constexpr int32_t kPocketGhost = game::object::o_artefact_pocket_ghost;
constexpr double kMoveState = game::row::PlayerMoveState;

// Every per-player value an artefact may write, with the coins "trap" takes.
const VariableRefEntry* const kSlotValues[] = {
    &var::artefact_mp_reload_time, &var::artefact_mp_health_possibility, &var::artefact_mp_give_damage,
    &var::artefact_mp_weapon_range, &var::artefact_mp_weapon_accuracy, &var::artefact_mp_weapon_stuck,
    &var::artefact_mp_coin_blink, &var::artefact_mp_heart_blink, &var::artefact_mp_player_speed,
    &var::artefact_mp_bullet_speed, &var::artefact_mp_ability_cooldown, &var::artefact_mp_enemies_lives_p,
    &var::artefact_mp_enemies_speed, &var::artefact_oblivion_stone, &var::artefact_infected_bandages,
    &var::artefact_torn_bag, &var::artefact_toxic_substance, &var::artefact_nettle, &var::artefact_black_potato,
    &var::artefact_small_wallet, &var::artefact_monster_heart, &var::artefact_orb_of_spikes,
    &var::artefact_broken_lock, &var::artefact_grappling_hook, &var::artefact_toy_scanner, &var::artefact_venom,
    &var::artefact_handcuffs, &var::artefact_empty_box, &var::artefact_token, &var::artefact_ice_cube,
    &var::artefact_bait, &var::artefact_small_spore_p, &var::artefact_sand_p, &var::artefact_goblet_of_mire,
    &var::artefact_explosive_gold, &var::artefact_explosive_heart, &var::artefact_leech, &var::artefact_death,
    &var::artefact_hot_coin, &var::artefact_deadly_plant_p, &var::artefact_invisible_key, &var::artefact_guts,
    &var::artefact_magma_p, &var::artefact_dead_bug, &var::artefact_cage_p, &var::artefact_tangled_fingers_p,
    &var::artefact_rope_loop, &var::artefact_rusted_bolt, &var::artefact_sickle_disk, &var::artefact_newts_tongue,
    &var::artefact_shadow, &var::artefact_reaper, &var::artefact_slime, &var::artefact_radioactive_donut,
    &var::artefact_poop, &var::artefact_crutch, &var::artefact_paranoia, &var::artefact_red_wire_p,
    &var::artefact_surprise, &var::artefact_anomaly, &var::artefact_dust_p, &var::artefact_splitter,
    &var::artefact_barbed_wire, &var::artefact_scrap, &var::artefact_greed, &var::artefact_red_balloon,
    &var::artefact_pocket_ghost, &var::artefact_slag, &var::inv_coins, &var::coins_collected,
};
// The whole run's values.
const VariableRefEntry* const kRunValues[] = {
    &var::artefact_small_spore,  &var::artefact_sand,          &var::artefact_cage,  &var::artefact_tangled_fingers,
    &var::artefact_red_wire,     &var::artefact_dust,          &var::artefact_deadly_plant, &var::artefact_magma,
    &var::artefact_mp_enemies_lives, &var::artefact_splinter_found,
};
// The taking player's own values.
const VariableRefEntry* const kTakerValues[] = {&var::player_speed, &var::player_acc, &var::player_deacc, &var::gun};

// All those values, labelled: name[slot], name, or taker.name.
using Snapshot = std::vector<std::pair<std::string, double>>;
// Two snapshots can be compared because the entries come in the same order and number each time:
// four per per-player value, then the run's values, the gum's four and the taker's own. Changes
// pairs them by position, so an entry added here has to be added without any condition.
Snapshot Look(CInstance* taker) {
    using namespace script;
    Snapshot s;
    // All four slots are read even in a run of two, so that a write to a slot other than the
    // taker's shows up as an extra change instead of passing unseen.
    for (const VariableRefEntry* v : kSlotValues)
        for (int32_t k = 0; k < 4; ++k)
            s.emplace_back(std::string(v->name) + "[" + std::to_string(k) + "]", gametest::GlobalElementOr0(*v, k));
    for (const VariableRefEntry* v : kRunValues) s.emplace_back(v->name, GetGlobal(*v));
    // The gum's count has the two entries of a story's players.
    for (int32_t k = 0; k < 4; ++k)
        s.emplace_back("dirty_bubble_gun_count[" + std::to_string(k) + "]",
                       gametest::GlobalElementOr0(var::dirty_bubble_gun_count, k));
    // These live on the player instance, not in a global, so the taker has to exist both before
    // and after the taking.
    for (const VariableRefEntry* v : kTakerValues) s.emplace_back(std::string("taker.") + v->name, Get(taker, *v));
    return s;
}

// Words in byte order, so that a row may list its changes in any order.
std::string Sorted(const std::string& words) {
    // Splitting on white space also drops the leading blank that callers put before each word. No
    // label or value may therefore hold a space. For example " b=1 a=2" becomes "a=2 b=1", and an
    // empty text becomes "-", so "nothing changed" is visible in a report.
    std::istringstream in(words);
    std::vector<std::string> w;
    for (std::string word; in >> word;) w.push_back(word);
    std::sort(w.begin(), w.end());
    std::string out;
    for (const std::string& word : w) out += (out.empty() ? "" : " ") + word;
    return out.empty() ? "-" : out;
}

// What changed from a to b, as label=new value.
std::string Changes(const Snapshot& a, const Snapshot& b) {
    // Only the new value is written, not the step that led to it, so an expected row holds only
    // for the start values Fresh leaves. With a speed of 2 and a factor of 0.7 the entry reads
    // "taker.player_speed=1.4".
    std::string out;
    // script::Ne is the scripts' own inequality rather than the C++ one, so two values the game
    // takes as equal are not reported as a change.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (script::Ne(a[i].second, b[i].second)) out += " " + b[i].first + "=" + Num(b[i].second);
    return Sorted(out);
}

// The collection log's counters as the log would hold them: four rows of zeros.
void MakeCounts(CInstance* c) {
    // The counters are written on the instance given, not in a global, so Counted has to be asked
    // with the same instance. Without the zeros a count from an earlier case would still stand in
    // the next.
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t n = 0; n < 77; ++n) script::Set(c, var::col_count, 0, Element(row, n));
}
// The artefact columns that are not 0, as n=count.
std::string Counted(CInstance* c) {
    // Only row 1 is read, the one the artefacts are counted in. A column is the artefact's id less
    // 1000, so taking 1036 once gives "36=1", and a second column counted by mistake would be
    // listed beside it.
    std::string out;
    for (int32_t n = 0; n < 77; ++n)
        if (const double v = script::Get(c, var::col_count, Element(1, n)); script::Ne(v, 0))
            out += (out.empty() ? "" : " ") + std::to_string(n) + "=" + Num(v);
    return out.empty() ? "-" : out;
}

// The elements of a global one-row array.
int32_t Entries(const VariableRefEntry& v) {
    // The answer is the length of row 0. A value that is not an array, has no array behind it or
    // has no rows gives 0 instead of being read through.
    script::Value a;
    script::ReadGlobal(v.slot, *a);
    const ScriptValue& value = a.Get();
    if (value.Kind() != kKindArray || !value.arr || value.arr->rowCount < 1) return 0;
    return value.arr->rows[0].length;
}

// An instance that can still be found but is already marked counts as gone, so the answer is right
// straight after a destroy, within the same set-up call.
bool Alive(double id) {
    CInstance* i = itemtest::Find(id);
    return i && !i->IsMarked();
}

// Given an object index instead of an instance id, the builtin destroys every instance of that
// object, and does nothing when there are none.
void DestroyAll(CInstance* c, int32_t object) { script::BuiltinReal(c, c, builtin::instance_destroy, object); }

// A running level with players whose hits are noted: the rule's arguments,
// players named by their slot.
struct ArtefactRun : runstatetest::LevelRun {
    // One line per call of the hit rule, in call order. The watcher set in the constructor appends
    // to it and Hits empties it.
    std::vector<std::string> hits;

    // The player count has to be in place before Run builds the level. The watcher keeps a pointer
    // to this object, so an ArtefactRun must stay where it was made until its run has ended.
    explicit ArtefactRun(int32_t players) {
        level.players = players;
        harness.WatchScript(game::row::HitPlayer, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string line = "hit";
            for (int i = 0; i < argc; ++i) {
                const double a = ScriptValue_ToReal(*args[i]);
                // Arguments 0 and 5 are the player hit and the one the hit comes from, both
                // instance ids that differ from run to run, so they are named by slot. The rest
                // are plain numbers: "hit p0 3 0 0.1 D p1 -1 -1 -1" is 3 damage to p0, in
                // direction D, from p1.
                line += " " + ((i == 0 || i == 5) ? Who(a) : Num(a));
            }
            hits.push_back(line);
        });
    }
    // A slot whose stored id is negative is skipped, so the "no instance" value -1 is printed as
    // -1 and cannot be taken for a player. An id that belongs to no player is printed as its
    // number too.
    std::string Who(double id) const {
        for (size_t k = 0; k < playerIds.size(); ++k)
            if (playerIds[k] >= 0 && script::Eq(playerIds[k], id)) return "p" + std::to_string(k);
        return Num(id);
    }
    // Reading also clears the list, so it is called once after each taking. A second call would
    // say "no hit" whatever had happened.
    std::string Hits() {
        std::string out;
        for (const std::string& h : hits) out += (out.empty() ? "" : ", ") + h;
        hits.clear();
        return out.empty() ? "no hit" : out;
    }

    // The run as a new one leaves it (the real inventory and artefact
    // resets), the players at rest with known values, nothing of the
    // artefacts' making left in the room, and the log's counters at zero.
    void Fresh(CInstance* c) {
        using namespace script;
        // The two resets come first, since the values set further down have to stand on top of
        // whatever the resets write.
        Value r;
        Script(c, c, r, game::row::ResetInventory);
        Script(c, c, r, game::row::ResetArtefacts, 0, 3);
        // Leftovers would falsify later cases: an old wire or ghost would be counted with the new
        // one, old gun views would be listed again, and old enemies would be acted on.
        for (int32_t object : {kRedWire, kPocketGhost, kGunView, game::object::o_Enemy, kPlusItem, itemtest::kItem})
            DestroyAll(c, object);
        // A level_location of 0 is a place outside the shop, which a pocket ghost needs to appear.
        // A case about the shop sets 2 after calling Fresh, as this line would undo it.
        for (const VariableRefEntry* v : {&var::level_location, &var::level_with_platytpus,
                                          &var::level_with_seagull, &var::level_with_chicken, &var::t_on})
            SetGlobal(*v, 0);
        // The splinter records the area it was taken in, so this 3 is the value its row expects in
        // artefact_splinter_found.
        SetGlobal(var::world_number, 3);
        for (size_t k = 0; k < playerIds.size(); ++k) {
            CInstance* p = PlayerIn(int32_t(k));
            if (!p) continue;
            const double n = double(k);
            // Each player gets a place of its own, p0 at 100,120 and p1 at 160,120. The wire's
            // position and the gun views are matched to a player by these coordinates, which two
            // players at one spot would make ambiguous.
            Set(p, var::x, 100 + 60 * n);
            Set(p, var::y, 120);
            // Five lives leave room to tell hits apart: 3 damage leaves 2, 1 leaves 4 and 999
            // leaves 0.
            Set(p, var::player_lives, 5);
            Set(p, var::player_lives_max, 5);
            Set(p, var::state, kMoveState);
            Set(p, var::delta_alarm, 0, 0);
            // A hit in one case may leave its marks on the player. These are cleared so that the
            // next case's hit lands as it would on an untouched player.
            for (const VariableRefEntry* v : {&var::invincible, &var::hitpoints, &var::knockoff})
                Set(p, *v, 0);
            // Speed, acceleration and braking differ from each other so that a factor applied to
            // the wrong one shows. With 0.7 they become 1.4, 0.28 and 0.105.
            Set(p, var::player_speed, 2);
            Set(p, var::player_acc, 0.4);
            Set(p, var::player_deacc, 0.15);
            // Each player starts without a partner. A case that needs one calls Partners after
            // Fresh, since this line cuts the tie again.
            Set(p, var::player_coop, -1);
            Set(p, var::story_id, n);
            // The amounts differ by slot and none is 0: slot 0 holds 57 of 80 gathered and slot 1
            // holds 58 of 81. Coins taken from the wrong player, or from the gathered total, are
            // then visible as a change.
            SetGlobal(var::inv_coins, 57 + n, int32_t(k));
            SetGlobal(var::coins_collected, 80 + n, int32_t(k));
        }
        MakeCounts(c);
        hits.clear();
    }
    // The tie is written on both sides, since each player looks up its partner through its own
    // player_coop, which holds an instance id and not a slot.
    void Partners(CInstance* a, CInstance* b) {
        script::Set(a, var::player_coop, double(b->id));
        script::Set(b, var::player_coop, double(a->id));
    }
};

// The id of an instance that no longer exists.
double GoneId(CInstance* c) {
    // A real id that was in use a moment ago is a different case from noone: it is a positive
    // number that looks valid until it is looked up. The gun view made for it is destroyed at once
    // and so adds nothing to a later list of views.
    const double id = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kGunView);
    script::BuiltinReal(c, c, builtin::instance_destroy, id);
    return id;
}

// ---------------------------------------------------------------------------
// What each artefact records for its taker (slot 1 of two, story 1, in area
// 3, holding 57 coins of 80 gathered, speed 2, acceleration 0.4, braking
// 0.15), the taker's elements only, counted at its own column of the log.

struct Row {
    // The number handed to the dispatch. Less 1000 it is also the log column the taking is counted
    // in, which is how the expected count of each row is formed.
    double id;
    // A label for the report, so that a failing row can be found by name. Nothing is looked up
    // with it.
    const char* key;
    const char* changes;  // the artefact's effect, from the reset's start values
};

// Factors start at 1 and shares at 0, so most rows show one factor or one flag. The dead slug
// shows the arithmetic: 0.75 on the player's speed turns 2, 0.4 and 0.15 into 1.5, 0.3 and 0.1125.
// An empty text means that none of the watched values change. Those artefacts hit a player or swap
// guns, and the tests further down cover what they do.
const Row kRows[] = {
    {1000, "poison_spearhead", "artefact_mp_reload_time[1]=1.4"},
    {1001, "infected_bandages", "artefact_infected_bandages[1]=1"},
    {1002, "oblivion_stone", "artefact_oblivion_stone[1]=1"},
    {1003, "wooden_heart", "artefact_mp_health_possibility[1]=0.5"},
    {1004, "eye_mask", "artefact_mp_weapon_accuracy[1]=12"},
    {1005, "torn_bag", "artefact_torn_bag[1]=1"},
    {1006, "black_potato", "artefact_black_potato[1]=1"},
    {1007, "broken_lock", "artefact_broken_lock[1]=1"},
    {1008, "dagger_of_betrayal", ""},
    {1009, "enemy_eye", "artefact_mp_weapon_range[1]=0.6"},
    {1010, "green_crystal", "artefact_mp_give_damage[1]=0.7"},
    {1011, "monster_heart", "artefact_monster_heart[1]=1"},
    {1012, "nettle", "artefact_nettle[1]=1"},
    {1013, "orb_of_spikes", "artefact_orb_of_spikes[1]=1"},
    {1014, "small_wallet", "artefact_small_wallet[1]=1"},
    {1015, "toxic_substance", "artefact_toxic_substance[1]=1"},
    {1016, "cracked_clock", "artefact_mp_coin_blink[1]=0.5 artefact_mp_heart_blink[1]=0.5"},
    {1017, "grappling_hook", "artefact_grappling_hook[1]=1"},
    {1018, "trap", "inv_coins[1]=0"},
    {1019, "toy_gun", ""},
    {1020, "toy_scanner", "artefact_toy_scanner[1]=1"},
    {1021, "venom", "artefact_venom[1]=1"},
    {1022, "bogy_bone",
     "artefact_mp_player_speed[1]=0.7 taker.player_speed=1.4 taker.player_acc=0.28 taker.player_deacc=0.105"},
    {1023, "coal", "artefact_mp_bullet_speed[1]=0.5"},
    {1024, "shackle", "artefact_mp_ability_cooldown[1]=2"},
    {1025, "handcuffs", "artefact_handcuffs[1]=1"},
    {1026, "empty_box", "artefact_empty_box[1]=1"},
    {1027, "token", "artefact_token[1]=1"},
    {1028, "ice_cube", "artefact_ice_cube[1]=1"},
    {1029, "splinter", "artefact_splinter_found=3"},
    {1030, "bait", "artefact_bait[1]=1"},
    {1031, "small_spore", "artefact_small_spore_p[1]=1 artefact_small_spore=1"},
    {1032, "razor_blade", ""},
    {1033, "sand", "artefact_sand_p[1]=1 artefact_sand=1"},
    {1034, "dirty_bubble_gum", "artefact_mp_weapon_stuck[1]=15 dirty_bubble_gun_count[1]=1"},
    {1035, "guts", "artefact_guts[1]=1"},
    {1036, "horns", "artefact_mp_enemies_lives_p[1]=1.5 artefact_mp_enemies_lives=1.5"},
    {1037, "dead_slug",
     "artefact_mp_reload_time[1]=1.25 artefact_mp_give_damage[1]=0.75 artefact_mp_player_speed[1]=0.75 "
     "taker.player_speed=1.5 taker.player_acc=0.3 taker.player_deacc=0.1125"},
    {1038, "death", "artefact_death[1]=1"},
    {1039, "hot_coin", "artefact_hot_coin[1]=1"},
    {1040, "rope_loop", "artefact_rope_loop[1]=1"},
    {1041, "sickle_disk", "artefact_sickle_disk[1]=1"},
    {1042, "shadow", "artefact_shadow[1]=1"},
    {1043, "cage", "artefact_cage_p[1]=1 artefact_cage=1"},
    {1044, "dead_bug", "artefact_dead_bug[1]=1"},
    {1045, "tangled_fingers", "artefact_tangled_fingers_p[1]=1 artefact_tangled_fingers=1"},
    {1046, "deadly_plant", "artefact_deadly_plant_p[1]=1 artefact_deadly_plant=1"},
    {1047, "invisible_key", "artefact_invisible_key[1]=1"},
    {1048, "newts_tongue", "artefact_newts_tongue[1]=1"},
    {1049, "magma", "artefact_magma_p[1]=1 artefact_magma=1"},
    {1050, "old_slipper", "artefact_mp_enemies_speed[1]=0.4"},
    {1051, "rusted_bolt", "artefact_rusted_bolt[1]=1"},
    {1052, "leech", "artefact_leech[1]=1"},
    {1053, "explosive_gold", "artefact_explosive_gold[1]=1"},
    {1054, "explosive_heart", "artefact_explosive_heart[1]=1"},
    {1055, "goblet_of_mire", "artefact_goblet_of_mire[1]=1"},
    {1056, "black_matter", ""},
    {1057, "anomaly", "artefact_anomaly[1]=1"},
    {1058, "crutch", "artefact_crutch[1]=1"},
    {1059, "dust", "artefact_dust_p[1]=1 artefact_dust=1"},
    {1060, "grease", "artefact_mp_reload_time[1]=1.7 artefact_mp_ability_cooldown[1]=2"},
    {1061, "paranoia", "artefact_paranoia[1]=1"},
    {1062, "poop", "artefact_poop[1]=1"},
    {1063, "radioactive_donut", "artefact_radioactive_donut[1]=1"},
    {1064, "reaper", "artefact_reaper[1]=1"},
    {1065, "red_wire", "artefact_red_wire_p[1]=1 artefact_red_wire=1"},
    {1066, "slime", "artefact_slime[1]=1"},
    {1067, "splitter", "artefact_splitter[1]=1"},
    {1068, "surprise", "artefact_surprise[1]=1"},
    {1069, "barbed_wire", "artefact_barbed_wire[1]=2"},
    {1070, "greed", "artefact_greed[1]=1"},
    {1071, "pocket_ghost", "artefact_pocket_ghost[1]=1"},
    {1072, "red_balloon", "artefact_red_balloon[1]=1"},
    {1073, "scrap", "artefact_scrap[1]=1"},
    {1074, "slag", "artefact_slag[1]=1"},
};

// Each row is a fresh start, one snapshot, one taking and a second snapshot, all within one
// running level. The report names every watched value that moved, so a row fails both when its own
// effect is missing and when it touches something else.
TEST(ItemArtefacts, EachArtefactRecordsItsOwnValuesForItsTakerAndIsCountedAtItsNumber) {
    // The ids run from 1000 to 1074 without a gap, which makes 75 rows. A row dropped or added by
    // accident stops the build here.
    static_assert(sizeof kRows / sizeof kRows[0] == 75);
    ArtefactRun run(2);
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(1);
        // A missing player is put in the report, so the comparison at the end fails with a
        // readable text instead of the set-up reading through null.
        if (!p) return run.harness.Report("no player");
        for (const Row& row : kRows) {
            run.Fresh(c);
            // The snapshot has to come after Fresh, whose own writes would otherwise be listed
            // among the artefact's effects.
            const Snapshot before = Look(p);
            itemtest::Take(p, row.id);
            run.harness.Report(std::string(row.key) + ": " + Changes(before, Look(p)) + " | counted " + Counted(c));
        }
    };
    std::string expected;
    // Both sides go through Sorted, so the table may list a row's changes in reading order. The
    // count is expected as a single column, for example "18=1" for 1018.
    for (const Row& row : kRows)
        expected += std::string(row.key) + ": " + Sorted(row.changes) + " | counted " +
                    std::to_string(int32_t(row.id) - 1000) + "=1\n";
    EXPECT_EQ(run.Run(5), expected);
}

// With no live taker an artefact changes nothing and nothing is counted: a
// gone taker took nothing, and noone takes from no world.
TEST(ItemArtefacts, WithoutALiveTakerNothingChanges) {
    // The partner or bystander p is alive throughout and is the instance the script runs on, so
    // the outcome shows that the dispatch goes by the taker it is given and not by the instance
    // calling it.
    ArtefactRun run(2);
    run.setUp = [&run](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(1);
        if (!p) return run.harness.Report("no player");
        // One of each sort of effect: a per-player value with a count by story, a factor for the
        // player and the run, an act on the enemies, and two that would make an object.
        for (double id : {1034.0, 1036.0, 1050.0, 1065.0, 1071.0}) {
            // GoneId runs once for each artefact, before Fresh, which is harmless because the id
            // it returns is already dead. The order gone, then noone, is the one the expected text
            // is built in.
            for (double taker : {GoneId(c), itemtest::kNoone}) {
                run.Fresh(c);
                const Snapshot before = Look(p);
                script::Value r;
                // The script is called directly instead of through itemtest::Take, because the
                // taker has to be passed as a bare number that names no living instance.
                script::Script(p, p, r, game::row::SwitchItemActions, id, taker, 0);
                // Wires and ghosts are added up in one number, as any of either would be wrong
                // here. Fresh has emptied the room of both, so 0 means that this call made none.
                const double made = script::BuiltinReal(c, c, builtin::instance_number, kRedWire) +
                                    script::BuiltinReal(c, c, builtin::instance_number, kPocketGhost);
                run.harness.Report(Num(id) + (taker < 0 ? " noone: " : " gone: ") + Changes(before, Look(p)) +
                                   " made " + Num(made) + " counted " + Counted(c));
            }
        }
    };
    std::string expected;
    for (int n : {34, 36, 50, 65, 71})
        expected += std::to_string(1000 + n) + " gone: - made 0 counted -\n" +
                    std::to_string(1000 + n) + " noone: - made 0 counted -\n";
    EXPECT_EQ(run.Run(5), expected);
}

// A taker's slot is the whole part of its number, toward zero; a number that
// names no element gets no per-player writes (and no error), while the whole
// run's values and the gum's count by story still change.
TEST(ItemArtefacts, TheTakersSlotIsTheWholePartOfItsNumber) {
    // Cutting toward zero gives 1.75 the slot 1 and -0.5 the slot 0, where rounding down would
    // have given -1. The numbers -1 and 1e12 lie below and far above the array, so they name no
    // element, which nullptr stands for.
    const std::pair<double, const char*> numbers[] = {{1.75, "[1]"}, {-0.5, "[0]"}, {-1, nullptr}, {1e12, nullptr}};
    ArtefactRun run(2);
    run.setUp = [&run, &numbers](int32_t, CInstance* c) {
        CInstance* p = run.PlayerIn(1);
        for (const auto& [number, slot] : numbers) {
            // The four differ in what is left when the slot is lost: 1034 still counts by story,
            // 1036 and 1046 still change the run's value, and 1018 writes to the slot alone and so
            // changes nothing.
            for (double id : {1034.0, 1036.0, 1018.0, 1046.0}) {
                run.Fresh(c);
                // Fresh does not touch player_number, so it is set anew in every round, and before
                // the snapshot.
                script::Set(p, var::player_number, number);
                const Snapshot before = Look(p);
                itemtest::Take(p, id);
                run.harness.Report(Num(number) + " takes " + Num(id) + ": " + Changes(before, Look(p)));
            }
        }
        // Puts back the number the player had, since Fresh would not and the level still runs on
        // after the set-up.
        script::Set(p, var::player_number, 1);
    };
    std::string expected;
    for (const auto& [number, slot] : numbers) {
        const std::string n = Num(number), e = slot ? slot : "";
        // Gives the word for a per-player write, or nothing when the number names no slot. For -1
        // the trap's whole expectation is then empty, which Sorted turns into "-".
        const auto at = [&e](const char* name, const char* value) {
            return e.empty() ? std::string() : " " + std::string(name) + e + "=" + value;
        };
        // The gum's count stays at element 1 for every number because it goes by story_id, which
        // Fresh set to 1 for this player, and not by player_number.
        expected += n + " takes 1034: " + Sorted("dirty_bubble_gun_count[1]=1" + at("artefact_mp_weapon_stuck", "15")) +
                    "\n" + n + " takes 1036: " +
                    Sorted("artefact_mp_enemies_lives=1.5" + at("artefact_mp_enemies_lives_p", "1.5")) + "\n" + n +
                    " takes 1018: " + Sorted(at("inv_coins", "0")) + "\n" + n + " takes 1046: " +
                    Sorted("artefact_deadly_plant=1" + at("artefact_deadly_plant_p", "1")) + "\n";
    }
    EXPECT_EQ(run.Run(5), expected);
}

// ---------------------------------------------------------------------------
// Takings again: factors compound, counters count, flags stay, the gum's
// stuck chance stops at 90, the whole-run values follow every taker.

struct Again {
    const char* name;
    // The slot is part of each step because some cases let both players take the same artefact in
    // turn, to tell a player's share from the run's value.
    std::vector<std::pair<int32_t, double>> takes;  // (slot, id) in order
    std::function<void()> start;                    // after the fresh start, before the takes
    const VariableRefEntry* v;
    int32_t element;  // -1: the whole run's value
    // One value per taking, separated by blanks. It is not used by a case without takings.
    const char* expected;  // the value after each take
};

// A case is read after every single taking, not just at the end, so the text shows where a value
// stops growing or which player's taking moved it.
TEST(ItemArtefacts, TakenAgainFactorsCompoundCountersCountAndTheGumStopsAt90) {
    using script::SetGlobal;
    const auto none = [] {};
    // The numbers follow from three rules. Factors multiply: 1.4 * 1.4 = 1.96, and 1.4 * 1.25 =
    // 1.75. Shares and counters add: 12, 24, 36, or 0.4 and 0.8. The gum adds 15 and stops at 90,
    // so 74 gives 89 and then 90, 75 reaches 90 exactly, and 80 would give 95 and is held at 90.
    // With two takers the run's plant goes 1, 2, 3 while player 1's share goes 1, 1, 2.
    const std::vector<Again> cases = {
        {"poison twice", {{1, 1000}, {1, 1000}}, none, &var::artefact_mp_reload_time, 1, "1.4 1.96"},
        {"poison and slug", {{1, 1000}, {1, 1037}}, none, &var::artefact_mp_reload_time, 1, "1.4 1.75"},
        {"crystal and slug", {{1, 1010}, {1, 1037}}, none, &var::artefact_mp_give_damage, 1, "0.7 0.525"},
        {"bone and slug", {{1, 1022}, {1, 1037}}, none, &var::artefact_mp_player_speed, 1, "0.7 0.525"},
        {"eye mask thrice", {{1, 1004}, {1, 1004}, {1, 1004}}, none, &var::artefact_mp_weapon_accuracy, 1,
         "12 24 36"},
        {"gum from 0", {{1, 1034}, {1, 1034}, {1, 1034}, {1, 1034}, {1, 1034}, {1, 1034}, {1, 1034}}, none,
         &var::artefact_mp_weapon_stuck, 1, "15 30 45 60 75 90 90"},
        {"gum from 80", {{1, 1034}, {1, 1034}}, [] { SetGlobal(var::artefact_mp_weapon_stuck, 80, 1); },
         &var::artefact_mp_weapon_stuck, 1, "90 90"},
        {"gum from 74", {{1, 1034}, {1, 1034}}, [] { SetGlobal(var::artefact_mp_weapon_stuck, 74, 1); },
         &var::artefact_mp_weapon_stuck, 1, "89 90"},
        {"gum from 75", {{1, 1034}}, [] { SetGlobal(var::artefact_mp_weapon_stuck, 75, 1); },
         &var::artefact_mp_weapon_stuck, 1, "90"},
        {"gum's count", {{1, 1034}, {1, 1034}, {1, 1034}}, none, &var::dirty_bubble_gun_count, 1, "1 2 3"},
        {"horns share", {{1, 1036}, {1, 1036}}, none, &var::artefact_mp_enemies_lives_p, 1, "1.5 2.25"},
        {"horns by two", {{1, 1036}, {0, 1036}}, none, &var::artefact_mp_enemies_lives, -1, "1.5 2.25"},
        {"grease reload", {{1, 1060}, {1, 1060}}, none, &var::artefact_mp_reload_time, 1, "1.7 2.89"},
        {"grease cooldown", {{1, 1060}, {1, 1060}}, none, &var::artefact_mp_ability_cooldown, 1, "2 4"},
        {"shackle and grease", {{1, 1024}, {1, 1060}}, none, &var::artefact_mp_ability_cooldown, 1, "2 4"},
        {"barbed wire", {{1, 1069}, {1, 1069}}, none, &var::artefact_barbed_wire, 1, "2 4"},
        {"slipper", {{1, 1050}, {1, 1050}}, none, &var::artefact_mp_enemies_speed, 1, "0.4 0.8"},
        {"bait", {{1, 1030}, {1, 1030}, {1, 1030}}, none, &var::artefact_bait, 1, "1 2 3"},
        {"a flag stays", {{1, 1001}, {1, 1001}}, none, &var::artefact_infected_bandages, 1, "1 1"},
        {"plant by two", {{1, 1046}, {0, 1046}, {1, 1046}}, none, &var::artefact_deadly_plant, -1, "1 2 3"},
        {"plant share", {{1, 1046}, {0, 1046}, {1, 1046}}, none, &var::artefact_deadly_plant_p, 1, "1 1 2"},
        {"magma by two", {{0, 1049}, {1, 1049}}, none, &var::artefact_magma, -1, "1 2"},
        {"trap with none", {{1, 1018}}, [] { SetGlobal(var::inv_coins, 0, 1); }, &var::inv_coins, 1, "0"},
        {"trap keeps the gathered", {{1, 1018}}, none, &var::coins_collected, 1, "81"},
        {"splinter before", {}, none, &var::artefact_splinter_found, -1, ""},
        {"splinter in area 0", {{1, 1029}}, [] { SetGlobal(var::world_number, 0); }, &var::artefact_splinter_found,
         -1, "0"},
    };
    ArtefactRun run(2);
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        for (const Again& k : cases) {
            run.Fresh(c);
            // The case's own start values come after Fresh, whose resets would wipe them out.
            k.start();
            std::string line = std::string(k.name) + ":";
            for (const auto& [slot, id] : k.takes) {
                itemtest::Take(run.PlayerIn(slot), id);
                // The same variable is read after each taking whoever took, so a taking by the
                // other player shows the value unchanged if it is a share and grown if it belongs
                // to the run.
                line += " " + Num(k.element < 0 ? GetGlobal(*k.v) : GetGlobal(*k.v, k.element));
            }
            // A case without takings reports the value the reset leaves. For the splinter this is
            // 99, which cannot be mistaken for area 0, a valid record.
            if (k.takes.empty()) line += " start " + Num(GetGlobal(*k.v));
            run.harness.Report(line);
        }
    };
    std::string expected;
    for (const Again& k : cases)
        expected += std::string(k.name) + ":" + (k.takes.empty() ? " start 99" : " " + std::string(k.expected)) + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// The gum's count has entries for the two players a story admits; a third
// or fourth player taking it (a story the join never makes) reads past them,
// the runtime's error.
TEST(ItemArtefacts, TheGumIsCountedForEachOfOneToFourPlayers) {
    // The player count is fixed when a run is made, so each count needs a level of its own. The
    // trace adds the count to a failure's message.
    for (int32_t players = 1; players <= 4; ++players) {
        SCOPED_TRACE(players);
        ArtefactRun run(players);
        // Fresh gives every player its slot as its story number, so players 0 and 1 still fit and
        // the third asks for element 2 of an array whose last index is 1. The run ends there,
        // which is why four players give the same message as three.
        if (players > 2) {
            run.setUp = [&run, players](int32_t, CInstance* c) {
                run.Fresh(c);
                for (int32_t k = 0; k < players; ++k) itemtest::Take(run.PlayerIn(k), 1034);
            };
            const std::string said = run.RunToItsError(5);
            EXPECT_NE(said.find("second index out of bounds request 0,2 maximum size is 1"), std::string::npos) << said;
            EXPECT_NE(said.find("called from - tsl_Script_SwitchItemActions"), std::string::npos) << said;
            continue;
        }
        run.setUp = [&run, players](int32_t, CInstance* c) {
            run.Fresh(c);
            // The array has two entries even with a single player, so its length does not follow
            // the number of players.
            run.harness.Report("entries " + std::to_string(Entries(var::dirty_bubble_gun_count)));
            // Two full rounds show that the counts and chances of different players do not run
            // into each other: each taker ends with a count of 2 and a chance of 2 * 15 = 30, and
            // the slots without a player read 0.
            for (int32_t round = 0; round < 2; ++round)
                for (int32_t k = 0; k < players; ++k) itemtest::Take(run.PlayerIn(k), 1034);
            std::string line = "counts";
            for (int32_t k = 0; k < 4; ++k)
                line += " " + Num(gametest::GlobalElementOr0(var::dirty_bubble_gun_count, k));
            std::string stuck = "stuck";
            for (int32_t k = 0; k < 4; ++k)
                stuck += " " + Num(gametest::GlobalElementOr0(var::artefact_mp_weapon_stuck, k));
            run.harness.Report(line + ", " + stuck);
        };
        std::string counts = "counts", stuck = "stuck";
        for (int32_t k = 0; k < 4; ++k) {
            counts += k < players ? " 2" : " 0";
            stuck += k < players ? " 30" : " 0";
        }
        EXPECT_EQ(run.Run(5), "entries 2\n" + counts + ", " + stuck + "\n");
    }
}

// ---------------------------------------------------------------------------
// Hurting artefacts.

TEST(ItemArtefacts, TheDaggerHurtsThePartnerThroughTheRule) {
    struct Case {
        const char* name;
        char partner;  // 'a' alive, 'n' none, 'g' gone
        const char* expected;
    };
    // The hit takes 3 of 5 lives, leaving 2. With no partner the rule falls on the taker itself,
    // while a partner id that no longer exists means that nobody is hit.
    const Case cases[] = {
        {"partner", 'a', "hit p0 3 0 0.1 D p1 -1 -1 -1; lives p0 2 p1 5"},
        {"no partner names the taker", 'n', "hit p1 3 0 0.1 D p1 -1 -1 -1; lives p0 5 p1 2"},
        {"partner gone", 'g', "no hit; lives p0 5 p1 5"},
    };
    ArtefactRun run(2);
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        for (const Case& k : cases) {
            run.Fresh(c);
            if (k.partner == 'a') run.Partners(p0, p1);
            // Just the taker's side is changed, as the dagger finds its victim through the taker's
            // player_coop. The case without a partner needs no line, because Fresh leaves -1
            // there.
            if (k.partner == 'g') Set(p1, var::player_coop, GoneId(c));
            // The direction is foretold by drawing it: seed, draw from 0 to 359, then seed again
            // so that the taking gets the same number. All set-up comes before this, as any other
            // draw between the second seed and the hit would shift the result.
            BuiltinReal(c, c, builtin::random_set_seed, 7);
            const double d = BuiltinReal(c, c, builtin::irandom, 359);
            BuiltinReal(c, c, builtin::random_set_seed, 7);
            itemtest::Take(p1, 1008);
            std::string hits = run.Hits();
            // The drawn direction is replaced by D to keep the table free of generator values. The
            // search includes the hitter's name after it, so that an equal number elsewhere in the
            // line is not taken for it. A hit in another direction is left as it is and fails the
            // comparison.
            if (const size_t at = hits.find(" " + Num(d) + " p1"); at != std::string::npos)
                hits.replace(at + 1, Num(d).size(), "D");
            run.harness.Report(std::string(k.name) + ": " + hits + "; lives p0 " + Num(Get(p0, var::player_lives)) +
                               " p1 " + Num(Get(p1, var::player_lives)));
        }
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(5), expected);
}

// The victim is the nearest player (the taker itself) or the furthest, as the
// engine's generator draws 0 or 1, the other one when the first is not alive;
// its hit has a direction of its own draw.
TEST(ItemArtefacts, TheRazorBladeHitsOnePlayerAsTheGeneratorDraws) {
    struct Case {
        const char* name;
        int32_t players;
        // The lives each player is given just before the taking; 0 makes it not alive. With one
        // player there is no other, and otherLives is not used.
        double takerLives, otherLives;
    };
    const Case cases[] = {
        {"two alive", 2, 5, 5}, {"other dead", 2, 5, 0}, {"taker dead", 2, 0, 5},
        {"both dead", 2, 0, 0}, {"alone", 1, 5, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ArtefactRun run(k.players);
        run.setUp = [&run, &k](int32_t, CInstance* c) {
            using namespace script;
            // The taker is the last slot: p1 in a run of two and p0 when alone.
            const int32_t takerSlot = k.players - 1;
            CInstance* p = run.PlayerIn(takerSlot);
            std::set<std::string> victims;
            int32_t asDrawn = 0;
            // Sixteen seeds let the 0-or-1 draw fall both ways, which the expected list of victims
            // relies on when both players are alive.
            for (double seed = 1; seed <= 16; ++seed) {
                run.Fresh(c);
                // The lives go in after Fresh, which gives everybody 5 again for each seed.
                Set(p, var::player_lives, k.takerLives);
                if (k.players == 2) Set(run.PlayerIn(0), var::player_lives, k.otherLives);
                BuiltinReal(c, c, builtin::random_set_seed, seed);
                // The two draws have to be made in the order the razor blade makes them, first
                // which player, then the direction. Swapped, both predictions would be off.
                const bool nearFirst = Eq(BuiltinReal(c, c, builtin::irandom, 1), 0);
                const double d = BuiltinReal(c, c, builtin::irandom, 359);
                BuiltinReal(c, c, builtin::random_set_seed, seed);
                itemtest::Take(p, 1032);
                const std::string taker = "p" + std::to_string(takerSlot);
                // Alone, the furthest player is the taker too, so both outcomes of the draw name
                // p0.
                const std::string other = k.players == 2 ? "p0" : taker;
                const bool takerAlive = k.takerLives > 0, otherAlive = k.otherLives > 0 || k.players == 1;
                std::string victim = "";
                // The first choice is the taker for a draw of 0 and the other player for 1, and if
                // that one is dead the second choice takes its place. With the taker dead and a 0
                // drawn, the hit goes to p0. With both dead the text stays empty and no hit is
                // expected.
                if (nearFirst ? takerAlive : otherAlive) victim = nearFirst ? taker : other;
                else if (nearFirst ? otherAlive : takerAlive) victim = nearFirst ? other : taker;
                // The victim stands in both places, as the hit names the player it falls on as its
                // own source, even when somebody else took the razor blade.
                const std::string want =
                    victim.empty() ? "no hit" : "hit " + victim + " 1 0 0.1 " + Num(d) + " " + victim + " -1 -1 -1";
                const std::string got = run.Hits();
                // Matches are just counted, and a mismatch is reported with its seed, so a failure
                // says which draw to replay.
                if (got == want) ++asDrawn;
                else run.harness.Report("seed " + Num(seed) + ": " + got + " instead of " + want);
                victims.insert(victim.empty() ? "nobody" : victim);
            }
            std::string seen;
            for (const std::string& v : victims) seen += " " + v;
            run.harness.Report("as drawn " + std::to_string(asDrawn) + ", victims" + seen);
        };
        // The set keeps the names sorted and single, so this lists who was hit at least once over
        // all seeds: both when both live, the one survivor otherwise.
        const char* victims = k.players == 1 ? " p0"
                              : k.takerLives > 0 && k.otherLives > 0 ? " p0 p1"
                              : k.takerLives > 0                     ? " p1"
                              : k.otherLives > 0                     ? " p0"
                                                                     : " nobody";
        EXPECT_EQ(run.Run(5), std::string("as drawn 16, victims") + victims + "\n");
    }
}

TEST(ItemArtefacts, BlackMatterHitsItsTakerWith999) {
    ArtefactRun run(2);
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(1);
        run.Fresh(c);
        // The taker has a living partner here, so the report also shows that the partner keeps its
        // 5 lives.
        run.Partners(run.PlayerIn(0), p);
        // The seed is set twice around one draw so that the hit's direction is the number just
        // drawn. It goes into the report because it is needed outside the run.
        BuiltinReal(c, c, builtin::random_set_seed, 3);
        const double d = BuiltinReal(c, c, builtin::irandom, 359);
        BuiltinReal(c, c, builtin::random_set_seed, 3);
        itemtest::Take(p, 1056);
        run.harness.Report(run.Hits() + " | direction drawn " + Num(d) +
                           " | lives p0 " + Num(Get(run.PlayerIn(0), var::player_lives)) + " p1 " +
                           Num(Get(p, var::player_lives)));
    };
    // The direction is the generator's next draw after the seed.
    const std::string report = run.Run(5);
    // The words searched for are 16 characters long, so the number starts 16 further on and ends
    // at the next blank. It is then put into both places of the expected text, which holds only if
    // the hit used the number drawn. The life count ends at 0 and not at 5 - 999.
    const size_t at = report.find("direction drawn ");
    ASSERT_NE(at, std::string::npos) << report;
    const std::string d = report.substr(at + 16, report.find(' ', at + 16) - at - 16);
    EXPECT_EQ(report, "hit p1 999 0 0.1 " + d + " p1 -1 -1 -1 | direction drawn " + d + " | lives p0 5 p1 0\n");
}

// ---------------------------------------------------------------------------
// The toy gun: the partners swap guns, each held gun starts afresh, and a
// living player is shown its new gun above it.

TEST(ItemArtefacts, TheToyGunSwapsThePartnersGuns) {
    struct Case {
        const char* name;
        char partner;  // 'a' alive, 'd' dead, 'n' none, 'g' gone, 'h' alive without its held gun
        const char* expected;
    };
    // The guns start as 7 for p0 and 3 for p1. Without a partner the taker swaps with itself: it
    // keeps 3, its held gun is still restarted, and it is shown twice. With a partner that is gone
    // nothing happens at all. A dead partner swaps but gets no view, and neither does one whose
    // held gun is gone.
    const Case cases[] = {
        {"partners", 'a', "guns p0 3 p1 7; held p0 fresh p1 fresh; views p1 p0"},
        {"dead partner", 'd', "guns p0 3 p1 7; held p0 fresh p1 fresh; views p1"},
        {"no partner", 'n', "guns p0 7 p1 3; held p0 junk p1 fresh; views p1 p1"},
        {"partner gone", 'g', "guns p0 7 p1 3; held p0 junk p1 junk; views -"},
        {"partner without its held gun", 'h', "guns p0 3 p1 7; held p0 none p1 fresh; views p1"},
    };
    ArtefactRun run(2);
    run.setUp = [&run, &cases](int32_t, CInstance* c) {
        using namespace script;
        CInstance* ps[2] = {run.PlayerIn(0), run.PlayerIn(1)};
        // Writes to each field a value that differs from its fresh one, for example cooldown_end 0
        // where fresh is 1. This list and the one in held have to name the same fields, or a field
        // that was not restarted would go unnoticed.
        const auto junk = [](CInstance* p) {
            const int32_t held = int32_t(Get(p, var::player_gun));
            SetOf(held, var::delta_alarm, 9, 0);
            SetOf(held, var::delta_alarm, 9, 1);
            SetOf(held, var::cooldown_end, 0);
            SetOf(held, var::gun_flash_cooldown, 4);
            SetOf(held, var::shot_multi, 3);
            SetOf(held, var::bullets, 5);
        };
        const auto held = [](CInstance* p) {
            const int32_t g = int32_t(Get(p, var::player_gun));
            // The id is looked up first, as the fields of a held gun that no longer exists cannot
            // be read.
            if (!Alive(g)) return std::string("none");
            const bool fresh = Eq(GetOf(g, var::delta_alarm, 0), 0) && Eq(GetOf(g, var::delta_alarm, 1), 0) &&
                               Eq(GetOf(g, var::cooldown_end), 1) && Eq(GetOf(g, var::gun_flash_cooldown), 0) &&
                               Eq(GetOf(g, var::shot_multi), 1) && Eq(GetOf(g, var::bullets), 0);
            return std::string(fresh ? "fresh" : "junk");
        };
        for (const Case& k : cases) {
            run.Fresh(c);
            for (int32_t s = 0; s < 2; ++s) {
                Set(ps[s], var::gun, s == 0 ? 7 : 3);
                Value r;
                // GunStats brings the held gun in line with the number just set in gun. The junk
                // goes on afterwards, so that nothing GunStats writes can make a field look fresh.
                Script(ps[s], ps[s], r, game::row::GunStats);
                junk(ps[s]);
            }
            if (k.partner == 'a' || k.partner == 'd') run.Partners(ps[0], ps[1]);
            if (k.partner == 'd') Set(ps[0], var::player_lives, 0);
            if (k.partner == 'g') Set(ps[1], var::player_coop, GoneId(c));
            // The held gun's id is remembered before the last case overwrites it with a dead one,
            // and is put back after the report. Fresh does not restore it, and the outline check
            // after the loop still needs the real gun.
            const double held0 = Get(ps[0], var::player_gun);
            if (k.partner == 'h') {
                run.Partners(ps[0], ps[1]);
                Set(ps[0], var::player_gun, GoneId(c));
            }
            itemtest::Take(ps[1], 1019);
            std::string views;
            for (int32_t id : gameharness::LiveInstances(kGunView)) {
                // Each view stands 13 above its player, in front, showing the outline of its new gun.
                std::string who = "?";
                // All four properties have to fit one player. The outline is compared with the
                // held gun as it is after the swap, so a view of the old gun would match nobody
                // and print "?".
                for (int32_t s = 0; s < 2; ++s)
                    if (Eq(GetOf(id, var::x), Get(ps[s], var::x)) && Eq(GetOf(id, var::y), Get(ps[s], var::y) - 13) &&
                        Eq(GetOf(id, var::depth), -5000) &&
                        Eq(GetOf(id, var::sprite_index), GetOf(int32_t(Get(ps[s], var::player_gun)), var::outline)))
                        who = "p" + std::to_string(s);
                views += " " + who;
            }
            run.harness.Report(std::string(k.name) + ": guns p0 " + Num(Get(ps[0], var::gun)) + " p1 " +
                               Num(Get(ps[1], var::gun)) + "; held p0 " + held(ps[0]) + " p1 " + held(ps[1]) +
                               "; views" + (views.empty() ? " -" : views));
            Set(ps[0], var::player_gun, held0);
        }
        // The two guns look different, so a view shows which one it is.
        Set(ps[0], var::gun, 3);
        Value r;
        Script(ps[0], ps[0], r, game::row::GunStats);
        const double outline3 = GetOf(int32_t(Get(ps[0], var::player_gun)), var::outline);
        Set(ps[0], var::gun, 7);
        Script(ps[0], ps[0], r, game::row::GunStats);
        run.harness.Report(Ne(outline3, GetOf(int32_t(Get(ps[0], var::player_gun)), var::outline))
                               ? "outlines differ"
                               : "outlines alike");
    };
    std::string expected;
    for (const Case& k : cases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(5), expected + "outlines differ\n");
}

// ---------------------------------------------------------------------------
// Acts on the enemies.

TEST(ItemArtefacts, SandTakesTheEnemiesAbilityPlusItems) {
    ArtefactRun run(1);
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        const auto count = [c](int32_t object) { return Num(BuiltinReal(c, c, builtin::instance_number, object)); };
        // No enemies: only the marks.
        run.Fresh(c);
        // A plus item with no enemy to carry it. It has to stay, which shows that sand goes
        // through the enemies and does not clear the items themselves.
        BuiltinReal(c, c, builtin::instance_create_depth, 50, 50, 0, kPlusItem);
        itemtest::Take(p, 1033);
        run.harness.Report("no enemies: marks " + Num(GetGlobal(var::artefact_sand_p, 0)) + " " +
                           Num(GetGlobal(var::artefact_sand)) + ", plus items " + count(kPlusItem));
        // Carrying, not carrying, and carrying one that is gone.
        run.Fresh(c);
        // Three enemies cover the three states of pl_ability_item: a living item, -1 for none, and
        // the id of an item that is gone. All have to end at -1, the last without an error.
        std::vector<CInstance*> enemies;
        for (int32_t n = 0; n < 3; ++n) enemies.push_back(enemytest::Find(enemytest::Make(c, 0, 200 + 30 * n, 200)));
        const double carried = BuiltinReal(c, c, builtin::instance_create_depth, 200, 180, 0, kPlusItem);
        // The second item belongs to nobody, so after the taking it must be the one left of the
        // two, which gives the count of 1.
        const double lying = BuiltinReal(c, c, builtin::instance_create_depth, 50, 50, 0, kPlusItem);
        Set(enemies[0], var::pl_ability_item, carried);
        Set(enemies[1], var::pl_ability_item, -1);
        Set(enemies[2], var::pl_ability_item, GoneId(c));
        itemtest::Take(p, 1033);
        std::string carries;
        for (CInstance* e : enemies) carries += " " + Num(Get(e, var::pl_ability_item));
        run.harness.Report(std::string("enemies carry") + carries + ", carried one " +
                           (Alive(carried) ? "left" : "gone") + ", lying one " +
                           (Alive(lying) ? "left" : "gone") + ", plus items " + count(kPlusItem));
    };
    EXPECT_EQ(run.Run(5), "no enemies: marks 1 1, plus items 1\n"
                          "enemies carry -1 -1 -1, carried one gone, lying one left, plus items 1\n");
}

// The living enemies move faster; only speeds above 0 rise; kind 11 keeps its
// walking and roaming pictures' speeds; kinds 1, 5 and 12 also attack faster.
TEST(ItemArtefacts, TheOldSlipperSpeedsUpTheLivingEnemies) {
    struct Case {
        double kind;
        bool still;  // every speed 0
        bool gone;   // destroyed before the taking
        const char* once;
        const char* twice;
    };
    // A taking adds 0.4 to spd and roam_spd and 0.05 to the picture speeds, so 1, 0.5 and 0.1
    // become 1.4, 0.9 and 0.15, and a second one adds the same again. For kinds 1, 5 and 12 the
    // attack goes from 2 to 2.4 and its picture from 0.3 to 0.35. An enemy whose speeds are 0
    // stays at 0, and a destroyed one keeps its start values.
    const Case cases[] = {
        {0, false, false, "spd=1.4 roam_spd=0.9 attack_spd=2 img_walk_spd=0.15 img_roam_spd=0.25 img_attack_spd=0.3",
         "spd=1.8 roam_spd=1.3 attack_spd=2 img_walk_spd=0.2 img_roam_spd=0.3 img_attack_spd=0.3"},
        {11, false, false, "spd=1.4 roam_spd=0.9 attack_spd=2 img_walk_spd=0.1 img_roam_spd=0.2 img_attack_spd=0.3",
         "spd=1.8 roam_spd=1.3 attack_spd=2 img_walk_spd=0.1 img_roam_spd=0.2 img_attack_spd=0.3"},
        {1, false, false, "spd=1.4 roam_spd=0.9 attack_spd=2.4 img_walk_spd=0.15 img_roam_spd=0.25 img_attack_spd=0.35",
         "spd=1.8 roam_spd=1.3 attack_spd=2.8 img_walk_spd=0.2 img_roam_spd=0.3 img_attack_spd=0.4"},
        {5, false, false, "spd=1.4 roam_spd=0.9 attack_spd=2.4 img_walk_spd=0.15 img_roam_spd=0.25 img_attack_spd=0.35",
         "spd=1.8 roam_spd=1.3 attack_spd=2.8 img_walk_spd=0.2 img_roam_spd=0.3 img_attack_spd=0.4"},
        {12, false, false, "spd=1.4 roam_spd=0.9 attack_spd=2.4 img_walk_spd=0.15 img_roam_spd=0.25 img_attack_spd=0.35",
         "spd=1.8 roam_spd=1.3 attack_spd=2.8 img_walk_spd=0.2 img_roam_spd=0.3 img_attack_spd=0.4"},
        {3, false, false, "spd=1.4 roam_spd=0.9 attack_spd=2 img_walk_spd=0.15 img_roam_spd=0.25 img_attack_spd=0.3",
         "spd=1.8 roam_spd=1.3 attack_spd=2 img_walk_spd=0.2 img_roam_spd=0.3 img_attack_spd=0.3"},
        {1, true, false, "spd=0 roam_spd=0 attack_spd=0 img_walk_spd=0 img_roam_spd=0 img_attack_spd=0",
         "spd=0 roam_spd=0 attack_spd=0 img_walk_spd=0 img_roam_spd=0 img_attack_spd=0"},
        {1, false, true, "spd=1 roam_spd=0.5 attack_spd=2 img_walk_spd=0.1 img_roam_spd=0.2 img_attack_spd=0.3",
         "spd=1 roam_spd=0.5 attack_spd=2 img_walk_spd=0.1 img_roam_spd=0.2 img_attack_spd=0.3"},
    };
    // The order is shared by the start values below and by the expected texts, so the three have
    // to be changed together.
    const VariableRefEntry* const speeds[] = {&var::enemy_spd,          &var::enemy_roam_spd,
                                              &var::enemy_attack_spd,   &var::enemy_img_walk_spd,
                                              &var::enemy_img_roam_spd, &var::enemy_img_attack_spd};
    const double start[] = {1, 0.5, 2, 0.1, 0.2, 0.3};
    enemytest::EnemyRun run;
    run.level.players = 1;
    run.setUp = [&run, &cases, &speeds, &start](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        Value r;
        // This run is not an ArtefactRun and has no Fresh, so the artefacts are reset here.
        // Otherwise the share reported after each taking would not be known to start from 0.
        Script(c, c, r, game::row::ResetArtefacts, 0, 3);
        std::vector<CInstance*> enemies;
        for (const Case& k : cases) {
            CInstance* e = enemytest::Find(enemytest::Make(c, k.kind, 200, 200));
            enemytest::HoldStill(e);
            // The kind as the enemy's table names it: the slipper reads enemy_type.
            Set(e, var::enemy_type, k.kind);
            // The speeds are written last, after the enemy is made and held still, so that the
            // table's start values are the ones the slipper finds.
            for (size_t s = 0; s < 6; ++s) Set(e, *speeds[s], k.still ? 0 : start[s]);
            // The destroyed enemy stays in the list on purpose. Its values are read through the
            // kept pointer within this same call, to show that the slipper passed it by.
            if (k.gone) BuiltinReal(e, e, builtin::instance_destroy);
            enemies.push_back(e);
        }
        // All enemies stand in the room together, so a single taking has to treat each by its own
        // kind. Both takings act on the same enemies, which shows that the steps add up.
        for (int32_t take = 1; take <= 2; ++take) {
            itemtest::Take(p, 1050);
            for (size_t n = 0; n < enemies.size(); ++n) {
                std::string line = "take " + std::to_string(take) + " kind " + Num(cases[n].kind) + ":";
                // Each speed by its variable's name less the "enemy_" they all start with.
                std::string fields;
                // The name is moved on by 6 characters, the length of "enemy_", so enemy_roam_spd
                // is printed as roam_spd.
                for (const VariableRefEntry* v : speeds) gametest::AddField(fields, v->name + 6, Num(Get(enemies[n], *v)));
                run.harness.Report(line + " " + fields);
            }
            run.harness.Report("share " + Num(GetGlobal(var::artefact_mp_enemies_speed, 0)));
        }
    };
    std::string expected;
    for (int32_t take = 1; take <= 2; ++take) {
        for (const Case& k : cases)
            expected += "take " + std::to_string(take) + " kind " + Num(k.kind) + ": " +
                        (take == 1 ? k.once : k.twice) + "\n";
        expected += take == 1 ? "share 0.4\n" : "share 0.8\n";
    }
    EXPECT_EQ(run.Run(5), expected);
}

// ---------------------------------------------------------------------------
// Acts on the pickups and the artefacts' own objects.

// The kind of pickup an id names.
const char* KindOf(double n) {
    // The ranges include both ends and do not overlap, so their order does not matter. A number
    // outside all of them gives "?", which matches no expected text.
    if (n >= 1000 && n <= 1074) return "artefact";
    if (n >= 800 && n <= 813) return "ability";
    if (n >= 600 && n <= 656) return "gun";
    if (n >= 0 && n <= 76) return "item";
    return "?";
}

// Every artefact pickup lying in the level, made by its own creation, gets
// 4.5 s on its alarm 2 again; item, gun and ability pickups keep theirs.
TEST(ItemArtefacts, DustRestartsTheCrumbleOfLyingArtefactPickups) {
    struct Lying {
        double kind, given;  // the gun or ability asked for, -1 for a pick
        const char* expected;
    };
    // Each pickup starts with 7 on the timer and the artefacts are expected at 4.5 s * 60 steps =
    // 270. They stand first, in the middle and last among the others, so stopping after the first
    // or restarting everything would both show.
    const Lying pickups[] = {
        {itemtest::kKindArtefact, -1, "artefact 270"}, {itemtest::kKindItem, -1, "item 7"},
        {itemtest::kKindGun, 602, "gun 7"},            {itemtest::kKindAbility, 801, "ability 7"},
        {itemtest::kKindAbility, 813, "ability 7"},    {itemtest::kKindArtefact, -1, "artefact 270"},
        {itemtest::kKindAbility, -1, "ability 7"},     {itemtest::kKindArtefact, -1, "artefact 270"},
    };
    ArtefactRun run(1);
    run.setUp = [&run, &pickups](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(0);
        run.Fresh(c);
        std::vector<double> ids;
        for (const Lying& l : pickups) {
            // The places are 20 apart, from 150 on. An id of -1 for the gun or ability leaves the
            // choice to the pickup's own creation, so the report names the kind by the item number
            // it ended up with.
            const double id = itemtest::MakePickup(c, l.kind, 150 + 20 * double(ids.size()), 150, l.given);
            // A start of its own on the crumble's timer, which only dust restarts.
            if (Alive(id)) Set(itemtest::Find(id), var::delta_alarm, 7, 2);
            ids.push_back(id);
        }
        itemtest::Take(p, 1059);
        std::string line = "pickups";
        for (double id : ids) {
            CInstance* i = Alive(id) ? itemtest::Find(id) : nullptr;
            line += i ? std::string(" ") + KindOf(Get(i, var::item_number)) + " " + Num(Get(i, var::delta_alarm, 2))
                      : std::string(" gone");
        }
        // The step rate is reported too because the 270 rests on it: at another rate the same 4.5
        // s would be another number.
        run.harness.Report(line + ", qf_speed " + Num(QfSpeed()));
    };
    std::string expected = "pickups";
    for (const Lying& l : pickups) expected += std::string(" ") + l.expected;
    EXPECT_EQ(run.Run(5), expected + ", qf_speed 60\n");
}

// One wire, at the taker, tied to the taker and its partner, made by the
// first red wire of a run with more than one player.
TEST(ItemArtefacts, TheRedWireIsMadeOnceInARunOfTwoOrMore) {
    ArtefactRun run(2);
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p0 = run.PlayerIn(0);
        CInstance* p1 = run.PlayerIn(1);
        // The wire's two ends are ids, printed by slot through Who, with -1 left as a number when
        // there is no partner.
        const auto wires = [&run]() {
            std::string out;
            for (int32_t id : gameharness::LiveInstances(kRedWire))
                out += " [" + Num(GetOf(id, var::x)) + "," + Num(GetOf(id, var::y)) + " depth " +
                       Num(GetOf(id, var::depth)) + " pl " + run.Who(GetOf(id, var::pl, 0)) + " " +
                       run.Who(GetOf(id, var::pl, 1)) + "]";
            return out.empty() ? std::string(" none") : out;
        };
        // Partners: the first taking makes it, the partner's later one none.
        run.Fresh(c);
        run.Partners(p0, p1);
        // The taker is p1, so the wire has to be at p1's place, 160,120, and name p1 first. This
        // tells the taker from the first player.
        itemtest::Take(p1, 1065);
        run.harness.Report("first:" + wires());
        // The partner's taking still sets its own flag, while the wire listed is the same single
        // one as before.
        itemtest::Take(p0, 1065);
        run.harness.Report("again:" + wires() + " flags " + Num(GetGlobal(var::artefact_red_wire_p, 0)) + " " +
                           Num(GetGlobal(var::artefact_red_wire_p, 1)) + " " + Num(GetGlobal(var::artefact_red_wire)));
        // No partner: the wire's other end is -1.
        run.Fresh(c);
        itemtest::Take(p0, 1065);
        run.harness.Report("no partner:" + wires());
        // A run of one player: the marks only.
        run.Fresh(c);
        // The count is read from the global, so setting it to 1 is enough to stand for a run of
        // one player although p1 is still in the room. Fresh does not write it, hence the 2 put
        // back below.
        SetGlobal(var::players, 1);
        itemtest::Take(p0, 1065);
        run.harness.Report("one player:" + wires() + " flags " + Num(GetGlobal(var::artefact_red_wire_p, 0)) + " " +
                           Num(GetGlobal(var::artefact_red_wire)));
        SetGlobal(var::players, 2);
    };
    EXPECT_EQ(run.Run(5), "first: [160,120 depth -1999 pl p1 p0]\n"
                          "again: [160,120 depth -1999 pl p1 p0] flags 1 1 1\n"
                          "no partner: [100,120 depth -1999 pl p0 -1]\n"
                          "one player: none flags 1 1\n");
}

// Outside the shop each taking sends one more ghost, from a point of the
// area's edge the engine's generator draws, after the taker.
TEST(ItemArtefacts, EachPocketGhostComesFromTheEdgeToFollowItsTaker) {
    ArtefactRun run(2);
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        CInstance* p = run.PlayerIn(1);
        run.Fresh(c);
        // Set after Fresh, which writes 0. In the shop both takings are counted but no ghost is
        // made, and those ghosts do not come later either: the next count starts from the Fresh
        // below.
        SetGlobal(var::level_location, 2);
        itemtest::Take(p, 1071);
        itemtest::Take(p, 1071);
        run.harness.Report("shop: ghosts " + Num(BuiltinReal(c, c, builtin::instance_number, kPocketGhost)) +
                           " counter " + Num(GetGlobal(var::artefact_pocket_ghost, 1)));
        run.Fresh(c);
        std::set<std::string> edges;
        int32_t asDrawn = 0;
        for (double seed = 1; seed <= 12; ++seed) {
            BuiltinReal(c, c, builtin::random_set_seed, seed);
            // The draws are repeated in the ghost's own order. The first, 0 to 3, picks the pair
            // of edges: 0 or 1 means top or bottom, with any x from 0 to 544 and y either 0 or
            // 334, while 2 or 3 means left or right, with x either 0 or 544 and any y. Asking for
            // y before x would use up the generator differently.
            const double r = BuiltinReal(c, c, builtin::irandom, 3);
            double x, y;
            if (r < 2) {
                x = BuiltinReal(c, c, builtin::irandom_range, 0, 544);
                y = BuiltinReal(c, c, builtin::choose, 0, 334);
            } else {
                x = BuiltinReal(c, c, builtin::choose, 0, 544);
                y = BuiltinReal(c, c, builtin::irandom_range, 0, 334);
            }
            BuiltinReal(c, c, builtin::random_set_seed, seed);
            // The loop has no Fresh in it, so ghosts pile up to 12. The new one is found as the id
            // that was not in the list before the taking.
            const std::vector<int32_t> before = gameharness::LiveInstances(kPocketGhost);
            itemtest::Take(p, 1071);
            const std::vector<int32_t> after = gameharness::LiveInstances(kPocketGhost);
            for (int32_t id : after) {
                if (std::find(before.begin(), before.end(), id) != before.end()) continue;
                const double gx = GetOf(id, var::x), gy = GetOf(id, var::y);
                // Besides the drawn point, the ghost must have its depth and follow the taker's
                // instance id, or it is not counted and its place is reported.
                if (Eq(gx, x) && Eq(gy, y) && Eq(GetOf(id, var::depth), -600) &&
                    Eq(GetOf(id, var::follow), double(p->id)))
                    ++asDrawn;
                else
                    run.harness.Report("seed " + Num(seed) + ": ghost at " + Num(gx) + "," + Num(gy));
                // A ghost in a corner counts for both edges it lies on, which is why these are
                // four separate tests.
                if (Eq(gy, 0) && gx >= 0 && gx <= 544) edges.insert("top");
                if (Eq(gy, 334) && gx >= 0 && gx <= 544) edges.insert("bottom");
                if (Eq(gx, 0) && gy >= 0 && gy <= 334) edges.insert("left");
                if (Eq(gx, 544) && gy >= 0 && gy <= 334) edges.insert("right");
            }
        }
        std::string seen;
        for (const std::string& e : edges) seen += " " + e;
        run.harness.Report("ghosts " + Num(BuiltinReal(c, c, builtin::instance_number, kPocketGhost)) + ", as drawn " +
                           std::to_string(asDrawn) + ", counter " + Num(GetGlobal(var::artefact_pocket_ghost, 1)) +
                           ", edges" + seen);
    };
    // The edge names come out of a set and so stand in alphabetical order. With twelve seeds all
    // four edges are reached.
    EXPECT_EQ(run.Run(5), "shop: ghosts 0 counter 2\n"
                          "ghosts 12, as drawn 12, counter 12, edges bottom left right top\n");
}

// ---------------------------------------------------------------------------
// A new run made by the real loading state: its players, as the level's
// spawning made them, take artefacts from their reset start values.

TEST(ItemArtefacts, PlayersOfANewRunTakeArtefactsFromTheirStartValues) {
    newruntest::PassRun run;
    run.level.players = 2;
    run.beforeLoad = [](int32_t, CInstance*) {
        using namespace script;
        // The run before left its marks; the new one starts from nothing.
        SetGlobal(var::world_number, -1);
        SetGlobal(var::artefact_mp_weapon_stuck, 45, 1);
        SetGlobal(var::dirty_bubble_gun_count, 3, 1);
        SetGlobal(var::artefact_mp_enemies_lives, 4);
        SetGlobal(var::artefact_mp_enemies_lives_p, 4, 0);
    };
    run.afterPass = [&run](CInstance*) {
        using namespace script;
        std::vector<CInstance*> ps;
        // An id that no longer leads to an instance is skipped, and the count is checked next, so
        // a run that made too few players reports that number instead of indexing past the list.
        for (double id : run.generatorIds)
            if (CInstance* p = itemtest::Find(id)) ps.push_back(p);
        if (ps.size() != 2) return run.harness.Report("players " + std::to_string(ps.size()));
        // Both players take the gum, which shows that the loading gave each a slot and a story
        // number of its own: two counts of 1 instead of one of 2.
        for (CInstance* p : ps) itemtest::Take(p, 1034);
        itemtest::Take(ps[0], 1036);
        // No partner is set by hand here. The wire's second end can match only if the spawning
        // tied the two players together.
        itemtest::Take(ps[1], 1065);
        itemtest::Take(ps[0], 1029);
        std::string line;
        for (CInstance* p : ps) {
            // The slot is read from the player itself, as its place in the list of ids does not
            // have to be its number.
            const int32_t pn = int32_t(Get(p, var::player_number));
            line += "p" + std::to_string(pn) + " story " + Num(Get(p, var::story_id)) + " stuck " +
                    Num(GetGlobal(var::artefact_mp_weapon_stuck, pn)) + "; ";
        }
        line += "counts " + Num(GetGlobal(var::dirty_bubble_gun_count, 0)) + " " +
                Num(GetGlobal(var::dirty_bubble_gun_count, 1)) + "; horns " +
                Num(GetGlobal(var::artefact_mp_enemies_lives_p, 0)) + " " +
                Num(GetGlobal(var::artefact_mp_enemies_lives));
        const std::vector<int32_t> wires = gameharness::LiveInstances(kRedWire);
        line += "; wires " + std::to_string(wires.size());
        // The ends are read only when there is exactly one wire. With none or several, the count
        // alone already makes the report differ.
        if (wires.size() == 1)
            line += std::string(" from p1 ") + (Eq(GetOf(wires[0], var::pl, 0), double(ps[1]->id)) ? "yes" : "no") +
                    " to its partner " + (Eq(GetOf(wires[0], var::pl, 1), Get(ps[1], var::player_coop)) ? "yes" : "no");
        line += "; splinter " + Num(GetGlobal(var::artefact_splinter_found)) + " in area " +
                Num(GetGlobal(var::world_number));
        run.harness.Report(line);
    };
    // The splinter records 0 because the loading moved the run from -1 to area 0, and that is told
    // apart from the 99 of a splinter not yet taken.
    EXPECT_EQ(run.Run(60), "p0 story 0 stuck 15; p1 story 1 stuck 15; counts 1 1; horns 1.5 1.5; wires 1 from p1 yes "
                           "to its partner yes; splinter 0 in area 0\n");
}

}  // namespace items_artefacts
