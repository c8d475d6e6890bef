// The blast ring: the damaging disc of every explosion. It hurts each player,
// enemy, static enemy and boss inside it once, breaks one piece of decor a
// step, frees a statue's ghost, uncovers a hidden door, and shrinks ever
// faster until it is gone; its glow lives exactly as long as it does.
#include <algorithm>
#include <utility>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/common/EffectCommon.h"
#include "game/common/EngineParts.h"
#include "game/common/EventRows.h"

namespace explosion_ring {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;
using namespace effect_common;

// GameMaker draws lower depths in front, so a depth this far below zero puts the glow over
// instances of higher depth.
constexpr double kGlowDepth = -14000;
constexpr double kMinimumRadius = 8;
constexpr double kExplosionSprite = game::sprite::s_killedby_explosion;

// Where the blast is and what it has hit, read once per step.
struct Blast {
    // Inside a With block self is the victim, so the hit functions must reach the ring's variables
    // through this pointer.
    CInstance* ring;
    // The radius is the one from before this step's shrinking; targets is the handle of the
    // ds_list made in Create.
    double x, y, radius, targets;
};

// ds_list_find_index gives -1 for an id not in the list. The list lasts as long as the ring, which
// is what limits a victim to one hit per blast and not one per step.
inline bool AlreadyHit(CInstance* self, CInstance* other, const Blast& b, double id) {
    return !Eq(BuiltinReal(self, other, builtin::ds_list_find_index, b.targets, id), -1);
}
// Appends without looking for a duplicate, so callers ask AlreadyHit first.
inline void Mark(CInstance* self, CInstance* other, const Blast& b, double id) {
    Value r;
    Builtin(self, other, r, builtin::ds_list_add, b.targets, id);
}
// Another instance's variable; one it never set reads as 0 (or unset), not
// as an error, since creators may name any instance as the attacker.
inline double Field(double id, const VariableRefEntry& v) {
    CInstance* i = id >= 0 ? InstanceHash::Find(int32_t(id)) : nullptr;
    return i ? Get(i, v) : 0;
}
// Points from the victim to the blast, not away from it: a victim 50 to the right of the centre
// gets 180 degrees. Swapping the two points would turn every knock round.
inline double DirectionToBlast(CInstance* self, CInstance* other, const Blast& b) {
    return BuiltinReal(self, other, builtin::point_direction, Get(self, var::x), Get(self, var::y), b.x, b.y);
}
// A deviation of lo to hi degrees to either side, drawn anew for each hit.
inline double Deviation(CInstance* self, CInstance* other, double lo, double hi) {
    // The size and the side are separate draws: an amount of 25 with -1 turns a direction of 180
    // into 155.
    const double amount = IrandomRange(self, other, lo, hi);
    return amount * BuiltinReal(self, other, builtin::choose, 1, -1);
}

// Who caused an attacker-mode blast, as the hit sees it. While the attacker
// lives its values are read afresh at each hit; once it is gone the ring
// keeps what it read last and hits on behalf of no one (-1).
struct Attacker {
    bool player = false;
    double id = -1;
};
// Besides its result this writes to the ring: the player flag, and for other attackers the
// attacker_ values. Hit functions must therefore call it before they read those fields.
inline Attacker ReadAttacker(CInstance* ring, CInstance* other) {
    Attacker a;
    const double id = Get(ring, var::attacker_id);
    // The sign is tested first because negative numbers are keywords in GameMaker, such as -1 for
    // self, and not instances.
    if (id >= 0 && Exists(ring, other, id)) {
        a.id = id;
        a.player = Eq(Field(id, var::object_index), kPlayer);
        // Kept on the ring so that the fallback at the end can still choose between bomb_ and
        // attacker_ values when the attacker no longer exists.
        Set(ring, var::attacker_player, a.player ? 1 : 0);
        if (!a.player) {
            // What the attacker never set stays the ring's own default.
            Value v;
            CInstance* attacker = InstanceHash::Find(int32_t(id));
            // The name is text, so the pairs are copied as whole values through Read and Write and
            // not as doubles through Get and Set.
            const struct {
                const VariableRefEntry* from;
                const VariableRefEntry* to;
            } copies[] = {{&var::enemy_damage, &var::attacker_damage},
                          {&var::enemy_knockoff, &var::attacker_knockoff},
                          {&var::enemy_knockoff_fade, &var::attacker_knockoff_fade},
                          {&var::show_name, &var::attacker_name},
                          {&var::show_sprite, &var::attacker_sprite}};
            for (const auto& c : copies) {
                // Cleared on each round, or a variable that could not be read would pass on the
                // value of the pair before it.
                v.Reset();
                if (attacker) Read(attacker, c.from->slot, *v);
                if (v->Kind() != kKindUnset && v->Kind() != kKindUndefined) Write(ring, c.to->slot, *v);
            }
        }
        return a;
    }
    // The id stays -1 here; only the kind of attacker is remembered.
    a.player = Truth(Get(ring, var::attacker_player));
    return a;
}

// One set-up when the creator has configured the ring: the items and
// artefacts resize it (the minimum between jars and magma), and an
// attacker-mode blast whose attacker is negative or already gone hurts no one.
inline void SetUp(CInstance* self, CInstance* other, Frame& frame) {
    frame.Line(4);
    // The step calls SetUp only while this is 0, so the resizing below is applied once and does
    // not compound.
    Set(self, var::circle_size_set, 1);
    double radius = Get(self, var::circle_size_start);
    const double jars = GetGlobal(var::inv_jar_with_stardust);
    // Each jar takes a quarter off what is left: a start of 64 with two jars becomes 48, then 36.
    for (int32_t k = 0; Lt(k, jars); ++k) radius *= 0.75;
    // The floor comes before magma, so magma still enlarges a ring that was cut to the minimum: 20
    // with four jars falls to about 6.3, is raised to 8, and two magma make it 16.
    if (Lt(radius, kMinimumRadius)) radius = kMinimumRadius;
    const double magma = GetGlobal(var::artefact_magma);
    if (Gt(magma, 0)) radius *= 1 + 0.5 * magma;
    // The resized value replaces the start as well, so the ratio of radius to start, which drives
    // the glow's scale and the disc's alpha, begins at 1 whatever the items did.
    Set(self, var::circle_size_start, radius);
    Set(self, var::circle_size, radius);
    if (Ne(Get(self, var::no_attacker), 1)) {
        const double id = Get(self, var::attacker_id);
        // ReadAttacker is called for what it stores on the ring: an attacker that vanishes before
        // the first hit has then already left its damage, name and kind behind.
        if (id < 0 || !Exists(self, other, id))
            Set(self, var::attacker_id, -1);
        else
            ReadAttacker(self, other);
    }
}

// Runs with the player as self. The ring's mode picks the source of the numbers: simple_ without
// an attacker, bomb_ for a player's blast, attacker_ for the rest.
inline void HitPlayer(CInstance* self, CInstance* other, const Blast& b) {
    Value r, name, sprite;
    const double id = double(self->id), d0 = DirectionToBlast(self, other, b);
    CInstance* ring = b.ring;
    // This mode is settled before ReadAttacker, so it looks up no attacker, and its knock follows
    // the exact direction with no deviation.
    if (Eq(Get(ring, var::no_attacker), 1)) {
        Read(ring, var::info_name.slot, *name);
        Read(ring, var::info_sprite.slot, *sprite);
        combat::HitPlayer(self, other, r,
                          {.target = id, .damage = Get(ring, var::simple_damage),
                           .knock = Get(ring, var::simple_knockoff), .fade = Get(ring, var::simple_knockoff_fade),
                           .direction = d0, .cause = -1, .killed_by_name = name, .killed_by_sprite = sprite,
                           .attacker = -1});
        return;
    }
    const Attacker a = ReadAttacker(ring, other);
    // The lower bound of 10 means a player is never knocked exactly along the line to the blast.
    const double dir = d0 + Deviation(self, other, 10, 40);
    if (a.player) {
        Value map;
        // The name shown for a player's blast is looked up in the language map at each hit, while
        // the other modes use a name stored on the ring.
        ReadGlobal(var::lan_map.slot, *map);
        Builtin(self, other, name, builtin::ds_map_find_value, map, "explosion");
        // Players take bomb_damage_p, a separate figure from the bomb_damage dealt to enemies and
        // bosses. The id goes into cause alone, with attacker left at -1.
        combat::HitPlayer(self, other, r,
                          {.target = id, .damage = Get(ring, var::bomb_damage_p),
                           .knock = Get(ring, var::bomb_knockoff), .fade = Get(ring, var::bomb_knockoff_fade),
                           .direction = dir, .cause = a.id, .killed_by_name = name,
                           .killed_by_sprite = kExplosionSprite, .attacker = -1});
        return;
    }
    Read(ring, var::attacker_name.slot, *name);
    Read(ring, var::attacker_sprite.slot, *sprite);
    // The one call here that passes the id as attacker too; both fields become -1 once that
    // instance is gone.
    combat::HitPlayer(self, other, r,
                      {.target = id, .damage = Get(ring, var::attacker_damage),
                       .knock = Get(ring, var::attacker_knockoff), .fade = Get(ring, var::attacker_knockoff_fade),
                       .direction = dir, .cause = a.id, .killed_by_name = name, .killed_by_sprite = sprite,
                       .attacker = a.id});
}

// Runs with the enemy as self and chooses among the same three modes as HitPlayer. Only a player's
// id is passed on as attacker; a blast caused by anything else reports -1.
inline void HitEnemy(CInstance* self, CInstance* other, const Blast& b) {
    Value r;
    const double id = double(self->id), d0 = DirectionToBlast(self, other, b);
    CInstance* ring = b.ring;
    if (Eq(Get(ring, var::no_attacker), 1)) {
        combat::HitEnemy(self, other, r,
                         {.enemy = id, .damage = Get(ring, var::simple_damage),
                          .knock = Get(ring, var::simple_knockoff), .fade = Get(ring, var::simple_knockoff_fade),
                          .direction = d0, .alarm_on = 0, .attacker = -1});
        return;
    }
    const Attacker a = ReadAttacker(ring, other);
    // Unlike the player's deviation this one may be 0, so an enemy can be knocked straight along
    // the line.
    const double dir = d0 + Deviation(self, other, 0, 30);
    if (a.player)
        combat::HitEnemy(self, other, r,
                         {.enemy = id, .damage = Get(ring, var::bomb_damage), .knock = Get(ring, var::bomb_knockoff),
                          .fade = Get(ring, var::bomb_knockoff_fade), .direction = dir, .alarm_on = 0,
                          .attacker = a.id});
    else
        combat::HitEnemy(self, other, r,
                         {.enemy = id, .damage = Get(ring, var::attacker_damage),
                          .knock = Get(ring, var::attacker_knockoff), .fade = Get(ring, var::attacker_knockoff_fade),
                          .direction = dir, .alarm_on = 0, .attacker = -1});
}

// A static enemy's hit carries no knock or fade; the direction is still worked out and passed
// along with splat.
inline void HitStaticEnemy(CInstance* self, CInstance* other, const Blast& b) {
    Value r;
    const double id = double(self->id), d0 = DirectionToBlast(self, other, b);
    CInstance* ring = b.ring;
    if (Eq(Get(ring, var::no_attacker), 1)) {
        combat::HitStaticEnemy(self, other, r,
                               {.enemy = id, .damage = Get(ring, var::simple_damage), .splat = 1, .direction = d0,
                                .alarm_on = 0, .attacker = -1});
        return;
    }
    const Attacker a = ReadAttacker(ring, other);
    const double dir = d0 + Deviation(self, other, 0, 30);
    if (a.player)
        combat::HitStaticEnemy(self, other, r,
                               {.enemy = id, .damage = Get(ring, var::bomb_damage), .splat = 1, .direction = dir,
                                .alarm_on = 0, .attacker = a.id});
    else
        combat::HitStaticEnemy(self, other, r,
                               {.enemy = id, .damage = Get(ring, var::attacker_damage), .splat = 1, .direction = dir,
                                .alarm_on = 0, .attacker = -1});
}

// A boss's hit has only damage and attacker, so neither a direction nor a deviation is worked out,
// and no random number is used.
inline void HitBoss(CInstance* self, CInstance* other, const Blast& b) {
    Value r;
    const double id = double(self->id);
    CInstance* ring = b.ring;
    if (Eq(Get(ring, var::no_attacker), 1)) {
        combat::HitBoss(self, other, r, {.boss = id, .damage = Get(ring, var::simple_damage), .attacker = -1});
        return;
    }
    // Refreshes attacker_damage on the ring before the last branch reads it.
    const Attacker a = ReadAttacker(ring, other);
    if (a.player)
        combat::HitBoss(self, other, r, {.boss = id, .damage = Get(ring, var::bomb_damage), .attacker = a.id});
    else
        combat::HitBoss(self, other, r, {.boss = id, .damage = Get(ring, var::attacker_damage), .attacker = -1});
}

// The first instance of `object` the disc touches (imprecise, not the ring).
inline double Touched(CInstance* self, CInstance* other, const Blast& b, int32_t object) {
    // With nothing touched collision_circle returns noone, which is negative, so callers test for
    // an id of 0 or more.
    return BuiltinReal(self, other, builtin::collision_circle, b.x, b.y, b.radius, object, 0, 1);
}

inline void Players(CInstance* self, CInstance* other, const Blast& b) {
    // With rebinds these two to each victim in turn; copies are used so that the ring's own self
    // and other stay as they were.
    CInstance* s = self;
    CInstance* o = other;
    With(s, o, kPlayer, [&] {
        // Measured to a point 4 below the player's origin, as y grows downwards.
        const double dist = BuiltinReal(s, o, builtin::point_distance, b.x, b.y, Get(s, var::x), Get(s, var::y) + 4);
        // A distance equal to the radius still counts as a hit. The return leaves only this
        // player's turn, and the loop goes on with the next.
        if (Gt(dist, b.radius)) return;
        const double number = Get(s, var::player_number);
        // A protected player is skipped without being marked, so one whose protection ends while
        // the ring still reaches them is hit then.
        if (Ne(GetGlobal(var::inv_pillow, int32_t(number)), 0) || Ne(Get(s, var::invincible), 0)) return;
        if (AlreadyHit(s, o, b, double(s->id))) return;
        HitPlayer(s, o, b);
        // Marked even if the hit took no lives, as its outcome is not looked at.
        Mark(s, o, b, double(s->id));
    });
}

inline void Decor(CInstance* self, CInstance* other, const Blast& b) {
    Value r;
    // One touched piece per call; as it is destroyed below, a pile is cleared over several steps
    // while the disc lasts.
    const double decor = Touched(self, other, b, kDestruct);
    if (decor >= 0 && Exists(self, other, decor)) {
        const int32_t d = int32_t(decor);
        // Points from the blast to the decor, the reverse of DirectionToBlast, and is set first
        // because instance_destroy runs the piece's Destroy event, which could not see a later
        // value.
        SetOf(d, var::destruct_dir,
              BuiltinReal(self, other, builtin::point_direction, b.x, b.y, GetOf(d, var::x), GetOf(d, var::y)));
        Builtin(self, other, r, builtin::instance_destroy, decor);
    }
    // Statues are looked for only while world_number is 1, which spares the collision test
    // elsewhere.
    if (Eq(GetGlobal(var::world_number), 1)) {
        const double statue = Touched(self, other, b, kGhostStatue);
        if (statue >= 0 && Exists(self, other, statue)) {
            const int32_t s = int32_t(statue);
            // Both are read through Field, so a statue that never set with_ghost counts as having
            // none.
            if (Eq(Field(statue, var::with_ghost), 1) && Eq(Field(statue, var::ghost_away), 0)) {
                SetOf(s, var::release_ghost, 1);
                // From the statue towards the blast, the opposite sense to destruct_dir above.
                SetOf(s, var::first_dir,
                      BuiltinReal(self, other, builtin::point_direction, GetOf(s, var::x), GetOf(s, var::y), b.x, b.y));
            }
        }
    }
    const double door = Touched(self, other, b, kDoor);
    if (door >= 0 && Exists(self, other, door)) {
        const int32_t d = int32_t(door);
        // A door needs both flags, so one that is hidden but lacks can_unhide stays hidden however
        // often it is touched.
        if (Eq(Field(door, var::can_unhide), 1) && Eq(Field(door, var::hidden), 1)) SetOf(d, var::hidden, 0);
    }
}

inline void Enemies(CInstance* self, CInstance* other, const Blast& b) {
    CInstance* s = self;
    CInstance* o = other;
    // Both kinds share the target list and the tests below; only the hit call differs.
    for (const int32_t object : {kEnemy, kEnemyStatic}) {
        With(s, o, object, [&] {
            const double dist = BuiltinReal(s, o, builtin::point_distance, b.x, b.y, Get(s, var::x), Get(s, var::y));
            // Enemies without lives left are passed over, and the invincible ones are not marked,
            // so they can still be hit in a later step.
            if (Gt(dist, b.radius) || !Gt(Get(s, var::enemy_lives), 0) || Ne(Get(s, var::invincible), 0)) return;
            if (AlreadyHit(s, o, b, double(s->id))) return;
            if (object == kEnemy)
                HitEnemy(s, o, b);
            else
                HitStaticEnemy(s, o, b);
            Mark(s, o, b, double(s->id));
        });
    }
    With(s, o, kBoss, [&] {
        // Bosses alone are tested against their precise mask.
        const double touched = BuiltinReal(s, o, builtin::collision_circle, b.x, b.y, b.radius, double(s->id), 1, 0);
        // A boss that cannot take damage yet is left unmarked and is tried again on the next step.
        if (touched < 0 || !Gt(Get(s, var::boss_lives), 0) || Ne(Get(s, var::can_take_damage), 1)) return;
        if (AlreadyHit(s, o, b, double(s->id))) return;
        HitBoss(s, o, b);
        Mark(s, o, b, double(s->id));
    });
}

}  // namespace explosion_ring

ScriptValue* tsl_Script_ExplosionRingCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                            ScriptValue**) {
    using namespace explosion_ring;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Runs first so that the values below win over whatever the parent event sets.
    event_rows::Inherited(self, other);
    frame.Line(2);
    // These are the values for a ring not yet configured. A circle_size_start of -1 keeps the step
    // idle until the creator replaces it, and no_attacker at 1 selects the simple_ values unless
    // the creator clears it.
    const std::pair<const VariableRefEntry*, double> start[] = {{&var::circle_size_start, -1},
                                                                {&var::circle_size, -1},
                                                                {&var::circle_size_set, 0},
                                                                {&var::spd, 0.01},
                                                                {&var::circle_alpha, 0},
                                                                {&var::ignore_alpha, 0},
                                                                {&var::attacker_id, -1},
                                                                {&var::no_attacker, 1},
                                                                {&var::simple_damage, 0},
                                                                {&var::simple_knockoff, 0},
                                                                {&var::simple_knockoff_fade, 0},
                                                                {&var::info_sprite, -1},
                                                                {&var::bomb_damage, 0},
                                                                {&var::bomb_damage_p, 0},
                                                                {&var::bomb_knockoff, 0},
                                                                {&var::bomb_knockoff_fade, 0},
                                                                {&var::pause_started, 0},
                                                                {&var::attacker_player, 0},
                                                                {&var::attacker_damage, 0},
                                                                {&var::attacker_knockoff, 0},
                                                                {&var::attacker_knockoff_fade, 0},
                                                                {&var::attacker_sprite, -1}};
    for (const auto& [v, value] : start) Set(self, *v, value);
    // The two names are text, so they cannot go through the table of doubles above.
    Value text(" ");
    Write(self, var::info_name.slot, *text);
    Write(self, var::attacker_name.slot, *text);
    frame.Line(3);
    // Crowded blasts get fewer additive glows; a ring without one draws no disc.
    const double glows = Count(self, other, kExplosionGlow);
    bool make = Lt(glows, 10);
    // The ranges do not overlap, so at most one draw is made: 12 glows get the draw up to 2 and no
    // second chance, while 30 or more get only the rarer one up to 8.
    if (!make && Lt(glows, 30)) make = Eq(Irandom(self, other, 2), 0);
    if (!make && Ge(glows, 30)) make = Eq(Irandom(self, other, 8), 0);
    if (make) {
        // The position is given once; the step changes only the glow's scale.
        Set(self, var::glow, Create(self, other, Get(self, var::x), Get(self, var::y), kGlowDepth, kExplosionGlow));
    } else {
        Set(self, var::glow, kNoOne);
        // Makes the ring's Draw return at once, while its hits go on as usual.
        Set(self, var::ignore_alpha, 1);
    }
    frame.Line(4);
    // A ds_list is not freed with the instance that holds its handle; the ring's Destroy has to do
    // it.
    Set(self, var::targets, BuiltinReal(self, other, builtin::ds_list_create));
    return result;
}

ScriptValue* tsl_Script_ExplosionRing(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace explosion_ring;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double d = Dtr();
    // A held ring neither hits nor shrinks, as everything below is skipped.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    // Waits for the creator. Running SetUp on -1 would raise the radius to the minimum and lock it
    // in.
    if (Eq(Get(self, var::circle_size_start), -1)) return result;
    // Must come before the start and the Blast are read, since it rewrites both circle sizes.
    if (Eq(Get(self, var::circle_size_set), 0)) SetUp(self, other, frame);
    frame.Line(5);
    const double start = Get(self, var::circle_size_start);
    Blast b{self, Get(self, var::x), Get(self, var::y), Get(self, var::circle_size), Get(self, var::targets)};
    const double glow = Get(self, var::glow);
    if (Ne(glow, kNoOne)) {
        // A radius of 30 from a start of 40 gives 0.75. The radius is held at 0.01 or more so the
        // glow does not reach a scale of 0, and SetUp leaves the start at 8 or more, so the
        // division does not meet 0.
        const double s = std::max(0.0, std::max(0.01, b.radius) / start);
        SetOf(int32_t(glow), var::image_xscale, s);
        SetOf(int32_t(glow), var::image_yscale, s);
    }
    // -1 hurts no one; decor, ghosts and doors go all the same.
    frame.Line(6);
    // This gate covers the simple mode too: such a ring hits only if its creator gave attacker_id
    // something other than the -1 set in Create. An attacker lost after SetUp leaves its old id
    // here, so that blast goes on hitting.
    if (Ne(Get(self, var::attacker_id), -1)) Players(self, other, b);
    frame.Line(7);
    Decor(self, other, b);
    frame.Line(10);
    if (Ne(Get(self, var::attacker_id), -1)) Enemies(self, other, b);
    frame.Line(11);
    // Shrinks after all the hits, so the first step strikes at full size. The step uses the
    // current speed, and the speed grows only afterwards.
    const double radius = Get(self, var::circle_size) - Get(self, var::spd) * d;
    Set(self, var::circle_size, radius);
    // The power keeps the growth even across step lengths: two steps with d at 0.5 multiply by
    // 1.35 together, as one with d at 1 does. At d = 1 a ring of 40 is gone on its 25th step.
    Set(self, var::spd, Get(self, var::spd) * BuiltinReal(self, other, builtin::power, 1.35, d));
    // The disc fades with its size, from just under 0.4 down to 0.2 at half the radius.
    Set(self, var::circle_alpha, radius / start * 0.4);
    // The last steps are large and may carry the radius below 0, so the test is a bound and not an
    // equality.
    if (Le(radius, 0.5)) Destroy(self, other);
    return result;
}

ScriptValue* tsl_Script_ExplosionRingDraw(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace explosion_ring;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    // Returns before any draw state is touched, so there is nothing to restore.
    if (Eq(Get(self, var::ignore_alpha), 1)) return result;
    Value r;
    Builtin(self, other, r, builtin::draw_set_circle_precision, 32);
    Builtin(self, other, r, builtin::draw_set_alpha, Get(self, var::circle_alpha));
    const double centre = BuiltinReal(self, other, builtin::make_colour_rgb, 255, 236, 77);
    const double rim = BuiltinReal(self, other, builtin::make_colour_rgb, 220, 133, 21);
    // The colour runs from yellow at the centre to orange at the rim; the final 0 asks for a
    // filled disc and not an outline.
    Builtin(self, other, r, builtin::draw_circle_colour, Get(self, var::x), Get(self, var::y),
            Get(self, var::circle_size), centre, rim, 0);
    // Alpha is shared draw state, so it goes back to 1 for whatever is drawn next.
    Builtin(self, other, r, builtin::draw_set_alpha, 1);
    return result;
}

ScriptValue* tsl_Script_ExplosionRingDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace explosion_ring;
    Frame frame(__func__);
    result->SetReal(0.0);
    Value r;
    frame.Line(1);
    const double glow = Get(self, var::glow);
    // Covers both a ring made without a glow, whose handle is kNoOne, and a glow that has already
    // gone.
    if (Exists(self, other, glow)) Builtin(self, other, r, builtin::instance_destroy, glow);
    frame.Line(2);
    const double targets = Get(self, var::targets);
    // Type 2 is a ds_list. The check keeps a list that was freed earlier from being destroyed a
    // second time.
    if (Truth(BuiltinReal(self, other, builtin::ds_exists, targets, 2)))
        Builtin(self, other, r, builtin::ds_list_destroy, targets);
    return result;
}
