// The debris the enemies and their shots throw out: pieces of eggs and
// bodies, clods, splashes, bubbles and drops. Every piece is an object of its
// own, but all of them set up and hop the same way and differ only in their
// numbers, so each object's two scripts hand their row of the table below to
// one Create and one Step.
#include "game/EffectsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace enemy_debris {

namespace var = game::var;
namespace builtin = game::builtin;

// One row drives both scripts of a piece. Create reads everything but stepName, while Step reads
// only stepName and spins, because the hop has been given all its numbers by then.
struct Part {
    const char* createName;  // the scripts' own names, for the error texts
    const char* stepName;
    bool jitters;  // the muck fly's pieces start right where the fly died
    // Whole-pixel offsets from the point of creation, both ends included, so -6 to 6 gives 13
    // equally likely places on an axis. They are read only when jitters is set; the muck fly's
    // zeros just fill the row.
    double xLow, xHigh, yLow, yHigh;
    // Read by both scripts: Create then gives the piece a rot_speed, and Step takes the route that
    // turns the sprite as well as hopping.
    bool spins;
    // Must lie between 1 and 5, since it bounds the loop over the five-slot arrays in PickLook.
    // Slots of `sprites` past this count are zero and are not offered to the pick.
    int32_t looks;  // how many of `sprites` it picks from
    double sprites[5];
    double spdLow, spdHigh;
    double bounces, hopHeight;
    double riseLow, riseHigh;
    // The rows with two bounces all pass 0 here. Of the single-bounce rows only the two kinds of
    // ground clod do, so they stay after landing.
    double removesItself;          // 1: gone after its first landing
    double shrinkLow, shrinkHigh;  // equal: a fixed shrink, no draw
};

// Every piece falls the same way.
constexpr double kFallLow = 1.08, kFallHigh = 1.12;

// Each value is the index of the kind's row in kParts, so a new kind has to go in at the same
// position in both lists. If it is added at the end, the static_assert below the table must name
// it instead of kSnapperDirt.
enum Member : int32_t {
    kZitEgg,
    kJutExplosion,
    kPin,
    kFatFly,
    kSnapperBody,
    kMuckFly,
    kWormProjectile,
    kWormProjectilePuddle,
    kPuffusBubble,
    kWormExplosion,
    kSnapperDrop,
    kWormGround,
    kSnapperDirt,
};

// The rows are filled by position, so a field added in the middle of Part shifts every value after
// it. Read the first row as: offsets of -6 to 6 on both axes, spinning, four looks, speed 0.2 to
// 0.4, two bounces, hop height 28, rise 0.9 to 0.92, not removed on landing, shrink fixed at 0.03.
constexpr Part kParts[] = {
    {"tsl_Script_ZitEggPartCreate", "tsl_Script_ZitEggPart", true, -6, 6, -6, 6, true,
     4, {1671, 1672, 1673, 1674}, 0.2, 0.4, 2, 28, 0.9, 0.92, 0, 0.03, 0.03},
    {"tsl_Script_JutExplosionPartCreate", "tsl_Script_JutExplosionPart", true, -6, 6, -6, 6, true,
     4, {1732, 1733, 1734, 1735}, 0.2, 0.4, 2, 28, 0.9, 0.92, 0, 0.03, 0.03},
    {"tsl_Script_PinPartCreate", "tsl_Script_PinPart", true, -5, 5, -5, 5, true,
     4, {1833, 1834, 1835, 1836}, 0.2, 0.4, 2, 28, 0.9, 0.92, 0, 0.03, 0.03},
    {"tsl_Script_FatFlyPartCreate", "tsl_Script_FatFlyPart", true, -6, 6, -6, 6, true,
     5, {1692, 1693, 1694, 1695, 1696}, 0.2, 0.4, 2, 28, 0.9, 0.92, 0, 0.03, 0.03},
    {"tsl_Script_SnapperBodyPartCreate", "tsl_Script_SnapperBodyPart", true, -5, 5, -5, 5, true,
     3, {1821, 1822, 1823}, 0.2, 0.4, 2, 28, 0.9, 0.92, 0, 0.03, 0.03},
    {"tsl_Script_MuckFlyPartCreate", "tsl_Script_MuckFlyPart", false, 0, 0, 0, 0, true,
     3, {1876, 1877, 1878}, 0.4, 0.6, 1, 20, 0.9, 0.92, 1, 0.02, 0.02},
    {"tsl_Script_WormProjectilePartCreate", "tsl_Script_WormProjectilePart", true, -2, 2, -2, 2, false,
     2, {1747, 1748}, 0.3, 0.8, 1, 14, 0.9, 0.92, 1, 0.02, 0.03},
    {"tsl_Script_WormProjectilePuddlePartCreate", "tsl_Script_WormProjectilePuddlePart", true, -6, 6, -6, 6, false,
     2, {1747, 1748}, 0.2, 0.4, 1, 21, 0.9, 0.92, 1, 0.02, 0.02},
    {"tsl_Script_PuffusBubbleCreate", "tsl_Script_PuffusBubble", true, -6, 6, -6, 6, false,
     2, {1787, 1788}, 0.2, 0.9, 1, 21, 0.9, 0.95, 1, 0.02, 0.02},
    // Thrown up out of a worm's hole: more of them fly up than down.
    {"tsl_Script_WormExplosionPartCreate", "tsl_Script_WormExplosionPart", true, -6, 6, -8, 4, false,
     2, {1757, 1758}, 0.5, 0.9, 1, 28, 0.9, 0.94, 1, 0.012, 0.02},
    {"tsl_Script_SnapperDropCreate", "tsl_Script_SnapperDrop", true, -5, 5, -5, 5, false,
     3, {1824, 1825, 1826}, 0.5, 0.9, 1, 28, 0.9, 0.94, 1, 0.012, 0.02},
    // Ground clods: one low hop, then they lie shrinking until they are gone.
    {"tsl_Script_WormGroundPartCreate", "tsl_Script_WormGroundPart", true, -5, 5, -5, 5, false,
     3, {1754, 1755, 1756}, 0.5, 0.9, 1, 3.5, 0.96, 0.98, 0, 0.02, 0.02},
    {"tsl_Script_SnapperDritPartCreate", "tsl_Script_SnapperDritPart", true, -5, 5, -5, 5, false,
     3, {1818, 1819, 1820}, 0.5, 0.9, 1, 3.5, 0.96, 0.98, 0, 0.02, 0.02},
};
// This compares counts only: 13 rows against kSnapperDirt, which is 12, plus 1. Two swapped rows
// would still pass, so their order has to be kept by hand.
static_assert(sizeof(kParts) / sizeof(kParts[0]) == kSnapperDirt + 1, "one row per kind, in the kinds' order");

// What a and b mean depends on the builtin: the ends of a range for random_range and
// irandom_range, the two candidates for choose.
inline double Draw(CInstance* self, CInstance* other, const BuiltinRefEntry& f, double a, double b) {
    return script::BuiltinReal(self, other, f, a, b);
}

// One of the piece's looks, each as likely.
inline double PickLook(CInstance* self, CInstance* other, const Part& part) {
    // choose takes a varying number of arguments, so they are handed over as an array of pointers.
    // Both arrays are local and have to outlive the call below.
    ScriptValue values[5];
    ScriptValue* args[5];
    for (int32_t i = 0; i < part.looks; ++i) {
        values[i].InitUnset();
        values[i].SetReal(part.sprites[i]);
        args[i] = &values[i];
    }
    script::Value r;
    // The count passed is part.looks and not 5, so the bubble with two looks gets 1787 or 1788,
    // each half the time, and never an empty slot.
    CallBuiltinByIndex(self, other, *r, part.looks, builtin::choose.index, args);
    // Should the result not be a number, the piece still gets a valid picture, the first of its
    // row.
    return script::IsNumber(*r) ? r.Real() : part.sprites[0];
}

// Makes two random draws and stores their product in rot_speed. Create calls it only for kinds
// whose row spins.
inline void PickSpin(CInstance* self, CInstance* other) {
    // The sign first, so a spin is never 0.
    const double sign = Draw(self, other, builtin::choose, -1, 1);
    // The size is a whole number from 4 to 10, so with the sign there are 14 equally likely
    // speeds: a sign of -1 and a size of 7 give -7.
    script::Set(self, var::rot_speed, sign * Draw(self, other, builtin::irandom_range, 4, 10));
}

// Sets up a new piece from its row. The random draws come in a fixed order: offsets, look and
// spin, direction, speed, rise, fall, shrink. Moving one keeps the odds but changes what a given
// random seed produces.
inline ScriptValue* Create(Member member, CInstance* self, CInstance* other, ScriptValue* result) {
    using namespace script;
    // The index is not checked, so member has to be one of the enumerators.
    const Part& part = kParts[member];
    Frame frame(part.createName);
    result->SetReal(0);
    frame.Line(1);
    Value r;
    // The parent's Create event runs first, so that the values written below win over whatever it
    // set in the same variables.
    Builtin(self, other, r, builtin::event_inherited);
    frame.Line(2);
    Set(self, var::pause_started, 0);
    if (part.jitters) {
        frame.Line(3);
        // The offset is added to the position the piece was created at, with a separate draw for
        // each axis. As y grows downwards, the worm explosion's -8 to 4 puts 8 of its 13 values
        // above the start and only 4 below.
        Set(self, var::x, Get(self, var::x) + Draw(self, other, builtin::irandom_range, part.xLow, part.xHigh));
        Set(self, var::y, Get(self, var::y) + Draw(self, other, builtin::irandom_range, part.yLow, part.yHigh));
    }
    // The muck fly's pieces take their look before their spin.
    const bool lookFirst = member == kMuckFly;
    if (lookFirst) {
        frame.Line(5);
        Set(self, var::sprite_index, PickLook(self, other, part));
    }
    // Kinds that don't spin make no draw here, and their rot_speed stays as the parent's Create
    // left it.
    if (part.spins) {
        frame.Line(4);
        PickSpin(self, other);
    }
    // Exactly one of the two look branches runs, so a piece picks its look once; only the place of
    // that draw among the others differs.
    if (!lookFirst) {
        frame.Line(5);
        Set(self, var::sprite_index, PickLook(self, other, part));
    }
    frame.Line(6);
    // The draws in the order the hop takes its settings.
    const double dir = BuiltinReal(self, other, builtin::irandom, 360);
    // These stay real numbers, unlike the whole-number offsets, direction and spin. All draws are
    // finished before BounceParticlesCreate starts.
    const double spd = Draw(self, other, builtin::random_range, part.spdLow, part.spdHigh);
    const double rise = Draw(self, other, builtin::random_range, part.riseLow, part.riseHigh);
    const double fall = Draw(self, other, builtin::random_range, kFallLow, kFallHigh);
    // The exact comparison works because a fixed shrink is written as the same literal twice: 0.03
    // and 0.03 give 0.03 and use up no random number, while 0.012 and 0.02 give a draw between
    // them.
    const double shrink = part.shrinkLow == part.shrinkHigh
                              ? part.shrinkLow
                              : Draw(self, other, builtin::random_range, part.shrinkLow, part.shrinkHigh);
    // From here on the hop's numbers belong to the effect code, and Step does not pass them again.
    // The initializers are named and must stay in the order in which the settings struct declares
    // its fields.
    effects::BounceParticlesCreate(self, other, r,
                                   {.dir = dir, .spd = spd, .bounce_max = part.bounces, .part_y = part.hopHeight,
                                    .spd_up = rise, .spd_down = fall, .inst_destroy = part.removesItself,
                                    .scale_down_spd = shrink});
    return result;
}

// Moves a piece by one step along one of two routes, chosen by the row's spins flag. Both test the
// pause before anything moves, so a held piece neither hops nor turns.
inline ScriptValue* Step(Member member, CInstance* self, CInstance* other, ScriptValue* result) {
    using namespace script;
    const Part& part = kParts[member];
    Frame frame(part.stepName);
    result->SetReal(0);
    if (!part.spins) {
        if (HeldByPause(self, other, frame)) return result;
        frame.Line(3);
        effect_common::Hop(self, other);
        return result;
    }
    frame.Line(1);
    const double dt = Dtr();  // the frame's time as the step began, whatever the hop does to it
    // A held step drops the dt just read; nothing is saved up for the step after the pause.
    if (HeldByPause(self, other, frame, 2, 3)) return result;
    // The turn comes also in the step whose hop has just removed the piece:
    // it is not drawn again.
    effect_common::HopAndSpin(self, other, frame, 4, dt);
    return result;
}

}  // namespace enemy_debris

// The entry points below only bind a kind to the shared code and ignore the script arguments. The
// two scripts of an object must name the same kind, as Step turns a piece by the rot_speed that
// Create gave it.
ScriptValue* tsl_Script_ZitEggPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kZitEgg, self, other, result);
}

ScriptValue* tsl_Script_ZitEggPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kZitEgg, self, other, result);
}

ScriptValue* tsl_Script_JutExplosionPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kJutExplosion, self, other, result);
}

ScriptValue* tsl_Script_JutExplosionPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kJutExplosion, self, other, result);
}

ScriptValue* tsl_Script_PinPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kPin, self, other, result);
}

ScriptValue* tsl_Script_PinPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kPin, self, other, result);
}

// The only kind that fills all five sprite slots; a sixth look would need larger arrays in Part
// and in PickLook.
ScriptValue* tsl_Script_FatFlyPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kFatFly, self, other, result);
}

ScriptValue* tsl_Script_FatFlyPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kFatFly, self, other, result);
}

ScriptValue* tsl_Script_SnapperBodyPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kSnapperBody, self, other, result);
}

ScriptValue* tsl_Script_SnapperBodyPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kSnapperBody, self, other, result);
}

// No offsets are drawn for this kind, and its look is drawn before its spin.
ScriptValue* tsl_Script_MuckFlyPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kMuckFly, self, other, result);
}

// The only kind that both spins and removes itself on landing, so it is the one whose turn can
// follow its own removal.
ScriptValue* tsl_Script_MuckFlyPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kMuckFly, self, other, result);
}

ScriptValue* tsl_Script_WormProjectilePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kWormProjectile, self, other, result);
}

ScriptValue* tsl_Script_WormProjectilePart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kWormProjectile, self, other, result);
}

// Uses the same two sprites as the projectile's own pieces, but scatters them over -6 to 6 instead
// of -2 to 2 and shrinks them at a fixed 0.02.
ScriptValue* tsl_Script_WormProjectilePuddlePartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kWormProjectilePuddle, self, other, result);
}

ScriptValue* tsl_Script_WormProjectilePuddlePart(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kWormProjectilePuddle, self, other, result);
}

ScriptValue* tsl_Script_PuffusBubbleCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kPuffusBubble, self, other, result);
}

ScriptValue* tsl_Script_PuffusBubble(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kPuffusBubble, self, other, result);
}

ScriptValue* tsl_Script_WormExplosionPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kWormExplosion, self, other, result);
}

ScriptValue* tsl_Script_WormExplosionPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kWormExplosion, self, other, result);
}

// Shares its speed, hop and shrink numbers with the worm explosion; only the sprites and the
// starting offsets differ.
ScriptValue* tsl_Script_SnapperDropCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kSnapperDrop, self, other, result);
}

ScriptValue* tsl_Script_SnapperDrop(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kSnapperDrop, self, other, result);
}

// With a hop height of 3.5 against 28 for the explosion pieces, a clod is given an eighth of their
// height.
ScriptValue* tsl_Script_WormGroundPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kWormGround, self, other, result);
}

ScriptValue* tsl_Script_WormGroundPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kWormGround, self, other, result);
}

// Drit in the script names and kSnapperDirt mean the same kind; the row's strings follow the
// spelling of the functions.
ScriptValue* tsl_Script_SnapperDritPartCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    return enemy_debris::Create(enemy_debris::kSnapperDirt, self, other, result);
}

ScriptValue* tsl_Script_SnapperDritPart(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    return enemy_debris::Step(enemy_debris::kSnapperDirt, self, other, result);
}
