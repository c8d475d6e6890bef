// Item action cases: the artefacts' values and their immediate acts (entries
// 1000 to 1074).
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/common/GameScript.h"
#include "game/common/HeldGun.h"
#include "game/items/ArtefactChanges.h"
#include "game/items/ItemActions.h"

namespace artefact_actions {

namespace var = game::var;
namespace builtin = game::builtin;
using artefact_changes::Change;
using artefact_changes::Op;
using artefact_changes::Scope;

constexpr int32_t kPlayer = game::object::o_Player;
constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kGunView = game::object::o_gun_view;
constexpr double kStuckMost = 90;         // the gum never sticks a gun more often than this
constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kRedWire = game::object::o_artefact_red_wire;
constexpr int32_t kPocketGhost = game::object::o_artefact_pocket_ghost;
constexpr double kShop = 2;            // level_location of the shop
constexpr double kFirstArtefact = 1000;
constexpr double kCrumbleSeconds = 4.5;
constexpr double kSlipperSpeed = 0.4, kSlipperImage = 0.05;
// The ghosts come in from the edges of the playing area.
constexpr double kAreaRight = 544, kAreaBottom = 334;

constexpr Scope S = Scope::kSlot, R = Scope::kRun, T = Scope::kTaker;
constexpr Op M = Op::kMul, A = Op::kAdd, E = Op::kSet;

inline constexpr Change kChanges[] = {
    {1000, &var::artefact_mp_reload_time, S, M, 1.4},
    {1001, &var::artefact_infected_bandages, S, E, 1},
    {1002, &var::artefact_oblivion_stone, S, E, 1},
    {1003, &var::artefact_mp_health_possibility, S, M, 0.5},
    {1004, &var::artefact_mp_weapon_accuracy, S, A, 12},
    {1005, &var::artefact_torn_bag, S, E, 1},
    {1006, &var::artefact_black_potato, S, E, 1},
    {1007, &var::artefact_broken_lock, S, E, 1},
    {1009, &var::artefact_mp_weapon_range, S, M, 0.6},
    {1010, &var::artefact_mp_give_damage, S, M, 0.7},
    {1011, &var::artefact_monster_heart, S, E, 1},
    {1012, &var::artefact_nettle, S, E, 1},
    {1013, &var::artefact_orb_of_spikes, S, E, 1},
    {1014, &var::artefact_small_wallet, S, E, 1},
    {1015, &var::artefact_toxic_substance, S, E, 1},
    {1016, &var::artefact_mp_coin_blink, S, M, 0.5},
    {1016, &var::artefact_mp_heart_blink, S, M, 0.5},
    {1017, &var::artefact_grappling_hook, S, E, 1},
    // The coins held go; what was gathered over the run stays counted.
    {1018, &var::inv_coins, S, E, 0},
    {1020, &var::artefact_toy_scanner, S, E, 1},
    {1021, &var::artefact_venom, S, E, 1},
    {1022, &var::artefact_mp_player_speed, S, M, 0.7},
    {1022, &var::player_speed, T, M, 0.7},
    {1022, &var::player_acc, T, M, 0.7},
    {1022, &var::player_deacc, T, M, 0.7},
    {1023, &var::artefact_mp_bullet_speed, S, M, 0.5},
    {1024, &var::artefact_mp_ability_cooldown, S, M, 2},
    {1025, &var::artefact_handcuffs, S, E, 1},
    {1026, &var::artefact_empty_box, S, E, 1},
    {1027, &var::artefact_token, S, E, 1},
    {1028, &var::artefact_ice_cube, S, E, 1},
    {1030, &var::artefact_bait, S, A, 1},
    {1031, &var::artefact_small_spore_p, S, E, 1},
    {1031, &var::artefact_small_spore, R, E, 1},
    {1033, &var::artefact_sand_p, S, E, 1},
    {1033, &var::artefact_sand, R, E, 1},
    {1035, &var::artefact_guts, S, A, 1},
    {1036, &var::artefact_mp_enemies_lives_p, S, M, 1.5},
    {1036, &var::artefact_mp_enemies_lives, R, M, 1.5},
    {1037, &var::artefact_mp_reload_time, S, M, 1.25},
    {1037, &var::artefact_mp_give_damage, S, M, 0.75},
    {1037, &var::artefact_mp_player_speed, S, M, 0.75},
    {1037, &var::player_speed, T, M, 0.75},
    {1037, &var::player_acc, T, M, 0.75},
    {1037, &var::player_deacc, T, M, 0.75},
    {1038, &var::artefact_death, S, E, 1},
    {1039, &var::artefact_hot_coin, S, A, 1},
    {1040, &var::artefact_rope_loop, S, E, 1},
    {1041, &var::artefact_sickle_disk, S, E, 1},
    {1042, &var::artefact_shadow, S, E, 1},
    {1043, &var::artefact_cage_p, S, E, 1},
    {1043, &var::artefact_cage, R, E, 1},
    {1044, &var::artefact_dead_bug, S, A, 1},
    {1045, &var::artefact_tangled_fingers_p, S, E, 1},
    {1045, &var::artefact_tangled_fingers, R, E, 1},
    {1046, &var::artefact_deadly_plant_p, S, A, 1},
    {1046, &var::artefact_deadly_plant, R, A, 1},
    {1047, &var::artefact_invisible_key, S, E, 1},
    {1048, &var::artefact_newts_tongue, S, E, 1},
    {1049, &var::artefact_magma_p, S, A, 1},
    {1049, &var::artefact_magma, R, A, 1},
    {1050, &var::artefact_mp_enemies_speed, S, A, kSlipperSpeed},
    {1051, &var::artefact_rusted_bolt, S, A, 1},
    {1052, &var::artefact_leech, S, E, 1},
    {1053, &var::artefact_explosive_gold, S, E, 1},
    {1054, &var::artefact_explosive_heart, S, E, 1},
    {1055, &var::artefact_goblet_of_mire, S, E, 1},
    {1057, &var::artefact_anomaly, S, A, 1},
    {1058, &var::artefact_crutch, S, E, 1},
    {1059, &var::artefact_dust_p, S, E, 1},
    {1059, &var::artefact_dust, R, E, 1},
    {1060, &var::artefact_mp_reload_time, S, M, 1.7},
    {1060, &var::artefact_mp_ability_cooldown, S, M, 2},
    {1061, &var::artefact_paranoia, S, A, 1},
    {1062, &var::artefact_poop, S, E, 1},
    {1063, &var::artefact_radioactive_donut, S, A, 1},
    {1064, &var::artefact_reaper, S, E, 1},
    {1065, &var::artefact_red_wire_p, S, E, 1},
    {1065, &var::artefact_red_wire, R, E, 1},
    {1066, &var::artefact_slime, S, A, 1},
    {1067, &var::artefact_splitter, S, E, 1},
    {1068, &var::artefact_surprise, S, A, 1},
    {1069, &var::artefact_barbed_wire, S, M, 2},
    {1070, &var::artefact_greed, S, E, 1},
    {1071, &var::artefact_pocket_ghost, S, A, 1},
    {1072, &var::artefact_red_balloon, S, E, 1},
    {1073, &var::artefact_scrap, S, E, 1},
    {1074, &var::artefact_slag, S, E, 1},
};

// A hurt of the artefacts: no knockback, a random direction, no killer's name.
inline void Hurt(items::ActionCall& call, CInstance* self, CInstance* target, double damage, CInstance* cause) {
    using namespace script;
    const double dir = BuiltinReal(self, call.other, builtin::irandom, 359);
    Value r;
    combat::HitPlayer(self, call.other, r,
                      {.target = double(target->id), .damage = damage, .knock = 0, .fade = 0.1, .direction = dir,
                       .cause = double(cause->id), .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
}

// The player holds gun `gun` afresh, and a living one is shown it.
inline void GiveGun(items::ActionCall& call, CInstance* p, double gun) {
    using namespace script;
    CInstance* in = call.self;
    CInstance* by = call.other;
    With(in, by, p->id, [&] {
        Set(in, var::gun, gun);
        // A player without its held gun has nothing to start afresh or show.
        const int32_t held = weapons::RefreshHeldGun(in, by);
        if (held < 0) return;
        if (Gt(Get(in, var::player_lives), 0)) {
            const double view = BuiltinReal(in, by, builtin::instance_create_depth, Get(in, var::x),
                                            Get(in, var::y) - 13, -5000, kGunView);
            SetOf(int32_t(view), var::sprite_index, GetOf(held, var::outline));
        }
    });
}

// The partners swap guns; without a partner the taker gets its own gun
// again. A partner that is gone has nothing to swap.
inline void ToyGun(items::ActionCall& call, CInstance* p) {
    using namespace script;
    CInstance* q = artefact_changes::Partner(p);
    if (!q) return;
    const double a = Get(p, var::gun), b = Get(q, var::gun);
    GiveGun(call, p, b);
    if (artefact_changes::Live(q->id)) GiveGun(call, q, a);
}

// One of the nearest and the furthest player, the first alive of the two in
// a random order, loses a point.
inline void RazorBlade(items::ActionCall& call, CInstance* p) {
    using namespace script;
    const double x = Get(p, var::x), y = Get(p, var::y);
    const double nearest = BuiltinReal(p, call.other, builtin::instance_nearest, x, y, kPlayer);
    const double furthest = BuiltinReal(p, call.other, builtin::instance_furthest, x, y, kPlayer);
    const bool nearFirst = Eq(BuiltinReal(p, call.other, builtin::irandom, 1), 0);
    for (const double victim : {nearFirst ? nearest : furthest, nearFirst ? furthest : nearest}) {
        CInstance* v = artefact_changes::Live(victim);
        if (v && Gt(Get(v, var::player_lives), 0)) {
            Hurt(call, p, v, 1, v);
            return;
        }
    }
}

// The enemies drop what they carry for the players.
inline void Sand(items::ActionCall& call, CInstance* p) {
    using namespace script;
    CInstance* in = p;
    CInstance* by = call.other;
    With(in, by, kEnemy, [&] {
        const double carried = Get(in, var::pl_ability_item);
        if (Eq(carried, -1)) return;
        // Only an instance is destroyed: a stray object index would take all of its kind.
        if (artefact_changes::Live(carried)) {
            CInstance* e = in;
            CInstance* eo = by;
            With(e, eo, int32_t(carried), [&] { BuiltinReal(e, eo, builtin::instance_destroy); });
        }
        Set(in, var::pl_ability_item, -1);
    });
}

inline void DirtyBubbleGum(CInstance* p, int32_t pn) {
    using namespace script;
    if (pn >= 0) {
        const double stuck = GetGlobal(var::artefact_mp_weapon_stuck, pn);
        SetGlobal(var::artefact_mp_weapon_stuck, Lt(stuck + 15, kStuckMost) ? stuck + 15 : kStuckMost, pn);
    }
    // The count has entries for the first two players only; a later one's
    // element, never written, reads as 0 and is made by this write.
    const double story = std::trunc(Get(p, var::story_id));
    if (story < 0 || story >= kArrayRowStride) return;
    const int32_t s = int32_t(story);
    SetGlobal(var::dirty_bubble_gun_count, GetGlobal(var::dirty_bubble_gun_count, s) + 1, s);
}

// A speed that is moving gets faster; a still one stays still.
inline void Raise(CInstance* e, const VariableRefEntry& v, double by) {
    using namespace script;
    const double now = Get(e, v);
    if (Gt(now, 0)) Set(e, v, now + by);
}

// The enemies alive now move (and, but for kind 11, walk and roam in their
// pictures) faster; the chargers of kinds 1, 5 and 12 attack faster too.
inline void OldSlipper(items::ActionCall& call, CInstance* p) {
    using namespace script;
    if (!Truth(BuiltinReal(p, call.other, builtin::instance_exists, kEnemy))) return;
    CInstance* in = p;
    CInstance* by = call.other;
    With(in, by, kEnemy, [&] {
        Raise(in, var::enemy_spd, kSlipperSpeed);
        Raise(in, var::enemy_roam_spd, kSlipperSpeed);
        const double kind = Get(in, var::enemy_type);
        if (!Eq(kind, 11)) {
            Raise(in, var::enemy_img_walk_spd, kSlipperImage);
            Raise(in, var::enemy_img_roam_spd, kSlipperImage);
        }
        if (Eq(kind, 1) || Eq(kind, 5) || Eq(kind, 12)) {
            Raise(in, var::enemy_attack_spd, kSlipperSpeed);
            Raise(in, var::enemy_img_attack_spd, kSlipperImage);
        }
    });
}

inline void BlackMatter(items::ActionCall& call, CInstance* p) {
    using namespace script;
    const double dir = BuiltinReal(p, call.other, builtin::irandom, 359);
    Value r;
    combat::HitPlayer(p, call.other, r,
                      {.target = double(p->id), .damage = 999, .knock = 0, .fade = 0.1, .direction = dir,
                       .cause = double(p->id), .killed_by_name = -1, .killed_by_sprite = -1, .attacker = -1});
}

// Every artefact pickup lying in the level starts to crumble afresh.
inline void Dust(items::ActionCall& call, CInstance* p) {
    using namespace script;
    for (int32_t i = 0; Lt(i, BuiltinReal(p, call.other, builtin::instance_number, kItem)); ++i) {
        const int32_t pickup = int32_t(BuiltinReal(p, call.other, builtin::instance_find, kItem, i));
        if (!artefact_changes::Live(pickup)) continue;
        if (Ge(GetOf(pickup, var::item_number), kFirstArtefact))
            SetOf(pickup, var::delta_alarm, QfSpeed() * kCrumbleSeconds, 2);
    }
}

// One wire ties the taker to its partner, made by the first taker of a run
// with more than one player.
inline void RedWire(items::ActionCall& call, CInstance* p) {
    using namespace script;
    if (Truth(BuiltinReal(p, call.other, builtin::instance_exists, kRedWire))) return;
    if (Le(GetGlobal(var::players), 1)) return;
    const double wire =
        BuiltinReal(p, call.other, builtin::instance_create_depth, Get(p, var::x), Get(p, var::y), -1999, kRedWire);
    SetOf(int32_t(wire), var::pl, double(p->id), 0);
    SetOf(int32_t(wire), var::pl, Get(p, var::player_coop), 1);
}

// A ghost comes in from a random point of the area's edge to follow the taker.
inline void PocketGhost(items::ActionCall& call, CInstance* p) {
    using namespace script;
    if (Eq(GetGlobal(var::level_location), kShop)) return;
    CInstance* o = call.other;
    const double r = BuiltinReal(p, o, builtin::irandom, 3);
    double x, y;
    if (Eq(r, 0) || Eq(r, 1)) {
        x = BuiltinReal(p, o, builtin::irandom_range, 0, kAreaRight);
        y = BuiltinReal(p, o, builtin::choose, 0, kAreaBottom);
    } else {
        x = BuiltinReal(p, o, builtin::choose, 0, kAreaRight);
        y = BuiltinReal(p, o, builtin::irandom_range, 0, kAreaBottom);
    }
    const double ghost = BuiltinReal(p, o, builtin::instance_create_depth, x, y, -600, kPocketGhost);
    SetOf(int32_t(ghost), var::follow, double(p->id));
}

}  // namespace artefact_actions

namespace items {

void ArtefactActions(ActionCall& call, int32_t id) {
    using namespace script;
    namespace a = artefact_actions;
    if (CInstance* p = call.taker) {
        const int32_t pn = artefact_changes::Slot(p);
        artefact_changes::ApplyChanges(a::kChanges, p, id);
        switch (id) {
        case 1008:
            if (CInstance* q = artefact_changes::Partner(p)) a::Hurt(call, p, q, 3, p);
            break;
        case 1019: a::ToyGun(call, p); break;
        case 1029: SetGlobal(game::var::artefact_splinter_found, GetGlobal(game::var::world_number)); break;
        case 1032: a::RazorBlade(call, p); break;
        case 1033: a::Sand(call, p); break;
        case 1034: a::DirtyBubbleGum(p, pn); break;
        case 1050: a::OldSlipper(call, p); break;
        case 1056: a::BlackMatter(call, p); break;
        case 1059: a::Dust(call, p); break;
        case 1065: a::RedWire(call, p); break;
        case 1071: a::PocketGhost(call, p); break;
        default: break;
        }
    }
    call.logNumber = id - 1000;
}

}  // namespace items
