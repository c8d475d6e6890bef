// Item action cases: the later artefacts' values and their immediate acts.
#include <cstdint>

#include "game/common/GameScript.h"
#include "game/items/ArtefactChanges.h"
#include "game/items/ItemActions.h"

namespace artefact_actions_1040 {

namespace var = game::var;
namespace builtin = game::builtin;
using artefact_changes::Change;
using artefact_changes::Op;
using artefact_changes::Scope;

constexpr int32_t kEnemy = game::object::o_Enemy;
constexpr int32_t kItem = game::object::o_item;
constexpr int32_t kRedWire = game::object::o_artefact_red_wire;
constexpr int32_t kPocketGhost = game::object::o_artefact_pocket_ghost;
constexpr double kShop = 2;            // level_location of the shop
constexpr double kFirstArtefact = 1000;
constexpr double kCrumbleSeconds = 4.5;
// Id 1050 uses kSlipperSpeed twice: its table row adds it to artefact_mp_enemies_speed, and
// OldSlipper adds it to enemies already alive. Changing it here keeps the two in step.
constexpr double kSlipperSpeed = 0.4, kSlipperImage = 0.05;
// The ghosts come in from the edges of the playing area.
constexpr double kAreaRight = 544, kAreaBottom = 334;

// Short names keep the rows below on one line. The scope matters when the taker has no slot:
// ApplyChanges then skips the S rows but still writes the R rows.
constexpr Scope S = Scope::kSlot, R = Scope::kRun;
constexpr Op M = Op::kMul, A = Op::kAdd, E = Op::kSet;

// ApplyChanges runs every row whose id matches, in this order, so one id may change several
// values: 1043 sets both a slot value and a run value. The op decides what a repeated pickup does.
// E leaves the same 1, A counts up (a second 1044 gives 2), and M compounds (1060 taken twice
// multiplies the reload time by 1.7 * 1.7 = 2.89). Id 1056 has no row because all of its effect is
// in BlackMatter.
inline constexpr Change kChanges[] = {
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

// A speed that is moving gets faster; a still one stays still.
inline void Raise(CInstance* e, const VariableRefEntry& v, double by) {
    using namespace script;
    const double now = Get(e, v);
    // The test is strict, so zero and negative values are left alone; a speed of 1 raised by 0.4
    // becomes 1.4.
    if (Gt(now, 0)) Set(e, v, now + by);
}

// The enemies alive now move (and, but for kind 11, walk and roam in their
// pictures) faster; the chargers of kinds 1, 5 and 12 attack faster too.
inline void OldSlipper(items::ActionCall& call, CInstance* p) {
    using namespace script;
    if (!Truth(BuiltinReal(p, call.other, builtin::instance_exists, kEnemy))) return;
    // With gets these copies to work on: inside the lambda `in` is the enemy being visited, while
    // p stays the taker.
    CInstance* in = p;
    CInstance* by = call.other;
    With(in, by, kEnemy, [&] {
        Raise(in, var::enemy_spd, kSlipperSpeed);
        Raise(in, var::enemy_roam_spd, kSlipperSpeed);
        const double kind = Get(in, var::enemy_type);
        // Kind 11 still gets the two movement raises above; only its picture speeds are left out.
        if (!Eq(kind, 11)) {
            Raise(in, var::enemy_img_walk_spd, kSlipperImage);
            Raise(in, var::enemy_img_roam_spd, kSlipperImage);
        }
        // Kind 11 is not in this list either, so it gets two raises in all, most kinds get four,
        // and kinds 1, 5 and 12 get all six.
        if (Eq(kind, 1) || Eq(kind, 5) || Eq(kind, 12)) {
            Raise(in, var::enemy_attack_spd, kSlipperSpeed);
            Raise(in, var::enemy_img_attack_spd, kSlipperImage);
        }
    });
}

inline void BlackMatter(items::ActionCall& call, CInstance* p) {
    using namespace script;
    // irandom includes its upper bound, so 359 gives each whole degree from 0 to 359 once; 360
    // would count the direction 0 twice.
    const double dir = BuiltinReal(p, call.other, builtin::irandom, 359);
    Value r;
    // The taker's id is passed both as the first argument and after the direction. The script's
    // result in r is not used.
    Script(p, call.other, r, game::row::HitPlayer, double(p->id), 999, 0, 0.1, dir, double(p->id), -1, -1, -1);
}

// Every artefact pickup lying in the level starts to crumble afresh.
inline void Dust(items::ActionCall& call, CInstance* p) {
    using namespace script;
    // The count is read again on each pass, so the index stays within the pickups that exist at
    // that moment.
    for (int32_t i = 0; Lt(i, BuiltinReal(p, call.other, builtin::instance_number, kItem)); ++i) {
        const int32_t pickup = int32_t(BuiltinReal(p, call.other, builtin::instance_find, kItem, i));
        // An index that gives no live instance is skipped before item_number is read from it.
        if (!artefact_changes::Live(pickup)) continue;
        // Ids below 1000 are guns, abilities and other items, which keep their timers. Alarm 2 is
        // overwritten, not added to, so a pickup that was already counting gets the full 4.5
        // seconds again: 270 steps if QfSpeed() is 60.
        if (Ge(GetOf(pickup, var::item_number), kFirstArtefact))
            SetOf(pickup, var::delta_alarm, QfSpeed() * kCrumbleSeconds, 2);
    }
}

// One wire ties the taker to its partner, made by the first taker of a run
// with more than one player.
inline void RedWire(items::ActionCall& call, CInstance* p) {
    using namespace script;
    // A second taker stops here, so the wire keeps the pair it was first given.
    if (Truth(BuiltinReal(p, call.other, builtin::instance_exists, kRedWire))) return;
    if (Le(GetGlobal(var::players), 1)) return;
    const double wire =
        BuiltinReal(p, call.other, builtin::instance_create_depth, Get(p, var::x), Get(p, var::y), -1999, kRedWire);
    // Element 0 holds the taker and element 1 its player_coop; both are written right after
    // creation, as the new wire needs its two ends.
    SetOf(int32_t(wire), var::pl, double(p->id), 0);
    SetOf(int32_t(wire), var::pl, Get(p, var::player_coop), 1);
}

// A ghost comes in from a random point of the area's edge to follow the taker.
inline void PocketGhost(items::ActionCall& call, CInstance* p) {
    using namespace script;
    // Only the ghost is left out in the shop: the table row for 1071 has already raised the
    // taker's count.
    if (Eq(GetGlobal(var::level_location), kShop)) return;
    CInstance* o = call.other;
    // Two of the four values pick the top or bottom edge with a random x, the other two the left
    // or right edge with a random y. With r = 2, a chosen x of 544 and a random y of 100, the
    // ghost starts at (544, 100) on the right edge.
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

}  // namespace artefact_actions_1040

namespace items {

// Applies the id's table rows first and then its immediate act, if it has one, so an act runs with
// the taker's values already changed. Without a taker both are skipped.
void ArtefactActions1040To1074(ActionCall& call, int32_t id) {
    namespace a = artefact_actions_1040;
    if (CInstance* p = call.taker) {
        artefact_changes::ApplyChanges(a::kChanges, p, id);
        switch (id) {
        case 1050: a::OldSlipper(call, p); break;
        case 1056: a::BlackMatter(call, p); break;
        case 1059: a::Dust(call, p); break;
        case 1065: a::RedWire(call, p); break;
        case 1071: a::PocketGhost(call, p); break;
        // For the other ids the table rows are the whole effect.
        default: break;
        }
    }
    // Set outside the taker test, so the caller gets it in every case. It is the artefact's number
    // within its kind, the same as GetItemText works out: 1056 gives 56.
    call.logNumber = id - 1000;
}

}  // namespace items
