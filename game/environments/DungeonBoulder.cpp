// The dungeon's rolling boulder: pushed out of its wall boulder's opening, it
// slides out showing itself emerge, then rolls straight on at a pixel a step,
// trailing dust. It hurts players on every step they can be hurt, enemies and
// static enemies once per contact, smashes the breakables in its way, and
// shatters on any other level object clear of its own wall or on another
// boulder.
#include <cmath>
#include <cstdint>

#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace dungeon_boulder {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;
using effect_common::IrandomRange;
using effect_common::RandomRange;

// Moves a boulder by frame time along one of four directions and settles, in a fixed order each
// step, what it looks like, what stops it and whom it hurts. It does nothing until it has an
// owner, the wall boulder it is measured against while it emerges. Its shadow and its hit list are
// made with it and have to be released with it: shattering destroys the shadow, and the Destroy
// script frees the list. The verdict on shattering is taken before the hurting but carried out
// after it, so the last step still does its damage.
constexpr int32_t kBoulder = game::object::o_dungeon_boulder;
constexpr int32_t kShadow = game::object::o_dungeon_boulder_shadow;
constexpr int32_t kPart = game::object::o_dungeon_boulder_part;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr int32_t kPlayer = effect_common::kPlayer;
constexpr int32_t kEnemy = effect_common::kEnemy;
constexpr int32_t kEnemyStatic = effect_common::kEnemyStatic;
constexpr int32_t kLevelObject = effect_common::kLevelObject;
constexpr int32_t kDestruct = effect_common::kDestruct;
constexpr double kNoone = -4;
// The kind number ds_exists expects for a list. Lists, maps and the other structures are numbered
// separately, so an id alone does not tell whether the list is there.
constexpr double kListKind = 2;
constexpr double kIcon = game::sprite::s_killedby_rolling_boulder;  // what hurt the player, in the death notes
constexpr double kSmokeDepth = -999;
constexpr double kFeet = 8;     // the top of a player's box is no body
constexpr double kDamage = 1, kKnock = 3, kKnockFade = 0.1;
constexpr double kRollSpeed = 0.2;
constexpr double kHitSounds[3] = {game::sound::snd_dungeon_boulder_hit_1, game::sound::snd_dungeon_boulder_hit_2,
                                  game::sound::snd_dungeon_boulder_hit_3};
constexpr double kBreakSounds[3] = {game::sound::snd_dungeon_boulder_break_1, game::sound::snd_dungeon_boulder_break_2,
                                    game::sound::snd_dungeon_boulder_break_3};

// How a boulder rolling one way shows itself emerging: the distance from its
// wall boulder along the way it rolls, the distance at which it is out, and
// its frame while it is not.
struct Way {
    double dir;
    game::SpriteIndex rolling;
    bool alongX;
    double out;
};
// The distances differ because the four openings lie differently about the wall boulder's origin:
// rolling right the boulder is out at 23.5 pixels, rolling up at 4.5.
constexpr Way kWays[4] = {{0, game::sprite::s_dungeon_boulder_ways_rolling_1, true, 23.5},
                          {90, game::sprite::s_dungeon_boulder_ways_rolling_2, false, 4.5},
                          {180, game::sprite::s_dungeon_boulder_ways_rolling_3, true, 7.5},
                          {270, game::sprite::s_dungeon_boulder_ways_rolling_4, false, 13.5}};

// Gives null for a direction that is not one of the four. Callers have to test for it: Emerge then
// leaves the boulder as it is, and the step leaves idle unset.
inline const Way* WayOf(double dir) {
    for (const Way& w : kWays)
        if (Eq(dir, w.dir)) return &w;
    return nullptr;
}

// A distance of exactly half a pixel rounds the way the frames were drawn for.
inline double Nudged(double d, double nudge) {
    return Eq(d - std::floor(d), 0.5) ? d + nudge : d;
}

// Writes on an instance just made or kept by id; nothing when there is none.
inline void SetOn(double id, const VariableRefEntry& v, double value) {
    if (id >= 100000) SetOf(int32_t(id), v, value);
}

using script::Round;

// The emerging frame for the distance d from the wall boulder.
double EmergingFrame(CInstance* self, CInstance* other, double dir, double d, double ownerX) {
    // Rolling right, a distance of 20 shows frame 20 - 12 = 8. At 23 the sum gives 11, and the cap
    // holds the last emerging frame, 10, until the boulder is out at 23.5.
    if (Eq(dir, 0)) return std::min(10.0, Round(self, other, Nudged(d, 0.01)) - 12);
    if (Eq(dir, 90)) return std::min(1.0, Round(self, other, Nudged(d, -0.01)) - 3);
    if (Eq(dir, 270)) return std::min(1.0, Round(self, other, Nudged(d, 0.01)) - 12);
    // Leftward the boulder passes its wall boulder's origin on the way out.
    if (Lt(ownerX, Get(self, var::x))) return std::max(0.0, Round(self, other, 3 - Nudged(d, -0.01)));
    // The two leftward formulas join at the origin, where both give 3: two pixels before it the
    // frame is 3 - 2 = 1, two pixels past it 2 + 3 = 5.
    return std::min(10.0, Round(self, other, Nudged(d, 0.01)) + 3);
}

void Emerge(CInstance* self, CInstance* other, double owner) {
    const Way* w = WayOf(Get(self, var::dir));
    if (!w) return;
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double ox = GetOf(int32_t(owner), var::x), oy = GetOf(int32_t(owner), var::y);
    // Both points get the same coordinate on the other axis, so only the way travelled along the
    // roll counts and a sideways offset from the wall boulder does not.
    const double d = w->alongX ? BuiltinReal(self, other, builtin::point_distance, x, y, ox, y)
                               : BuiltinReal(self, other, builtin::point_distance, x, y, x, oy);
    if (Lt(d, w->out)) {
        Set(self, var::image_index, EmergingFrame(self, other, w->dir, d, ox));
        return;
    }
    // From here on the boulder is out: it takes the rolling sprite kept in idle and starts to
    // animate. Setting idle_active ends the calls to this function, so a later change of distance
    // cannot bring the emerging frames back.
    Set(self, var::sprite_index, Get(self, var::idle));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, kRollSpeed);
    // Something lower on the screen gets a smaller depth and is drawn in front. For a sideways
    // roll y stays the same, so this one setting is enough; the step renews it for the vertical
    // ways.
    Set(self, var::depth, -y - 6);
    Set(self, var::idle_active, 1);
}

void Dust(CInstance* self, CInstance* other) {
    const double x = Get(self, var::x), y = Get(self, var::y), dir = Get(self, var::dir);
    const double gone = BuiltinReal(self, other, builtin::point_distance, x, y, Get(self, var::last_x),
                                    Get(self, var::last_y));
    // Dust goes by distance, not time, so a slow frame rate does not thin or thicken the trail.
    // The distance runs from the place of the last puff, and a new one of 20 to 40 pixels is drawn
    // after each.
    if (!Gt(gone, Get(self, var::spawn_smoke_dist))) return;
    // The puff appears behind the boulder and a little low: rolling right from (100, 50), it is
    // made at (95, 53).
    const double px = x + BuiltinReal(self, other, builtin::lengthdir_x, 5, dir + 180);
    const double py = y + 3 + BuiltinReal(self, other, builtin::lengthdir_y, 5, dir + 180);
    const double puff = BuiltinReal(self, other, builtin::instance_create_depth, px, py, kSmokeDepth, kSmokeSmall);
    // Both numbers are drawn in statements of their own, which fixes their order, and before the
    // id is tested, so the random stream moves on equally whether or not a puff was made.
    const double spd = RandomRange(self, other, 0.15, 0.4);
    const double turn = IrandomRange(self, other, -20, 20);
    SetOn(puff, var::smoke_spd, spd);
    SetOn(puff, var::smoke_dir, dir + turn);
    Set(self, var::last_x, x);
    Set(self, var::last_y, y);
    Set(self, var::spawn_smoke_dist, IrandomRange(self, other, 20, 40));
}

// True when the boulder shatters this step; a breakable in its way is
// smashed instead, one a step.
bool Blocked(CInstance* self, CInstance* other, double owner) {
    const double x = Get(self, var::x), y = Get(self, var::y);
    // Contact with a level object does not count while the boulder still overlaps its own wall
    // boulder; otherwise it would break in the opening it comes from.
    const bool meets = Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, kLevelObject)) &&
                       !Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, owner));
    if (!meets && !Eq(Get(self, var::boulder_destroy), 1)) return false;
    // A breakable takes precedence over both reasons to shatter. If the boulder still meets
    // something next step, the question is asked afresh, so it gets through a row of breakables
    // one by one.
    if (!Truth(BuiltinReal(self, other, builtin::place_meeting, x, y, kDestruct))) return true;
    const double hit = BuiltinReal(self, other, builtin::instance_place, x, y, kDestruct);
    if (hit < 100000) return false;
    // This has to come before the destroying: the breakable's own Destroy reads destruct_dir for
    // the way its loot is thrown.
    SetOn(hit, var::destruct_dir, Get(self, var::dir));
    Value r;
    Builtin(self, other, r, builtin::instance_destroy, hit);
    return false;
}

// One hit sound a step for all boulders together.
inline void HitSound(CInstance* self, CInstance* other) {
    // The counter is shared by all boulders and all their targets. A hit that finds it at 1 or
    // more still does its damage, only silently.
    if (!Lt(GetGlobal(var::boulder_hit_limit), 1)) return;
    Value r;
    const double sound = BuiltinReal(self, other, builtin::choose, kHitSounds[0], kHitSounds[1], kHitSounds[2]);
    settings::PlayNewSound(self, other, r, {.sound = sound, .priority = 12, .pitch = -1});
    SetGlobal(var::boulder_hit_limit, GetGlobal(var::boulder_hit_limit) + 1);
}

// The lives variable is passed in because players and enemies keep theirs under different names.
inline bool MayBeHurt(CInstance* target, const VariableRefEntry& lives) {
    return Gt(Get(target, lives), 0) && Eq(Get(target, var::invincible), 0);
}

// Enemies and static enemies: once per contact, the list holding who is
// still touching since its hit.
template <typename HitFn>
void HurtOncePerContact(CInstance* self, CInstance* other, int32_t object, double list, double boulder, double bx,
                        double by, HitFn&& hit) {
    CInstance* s = self;
    CInstance* o = other;
    Value r;
    With(s, o, object, [&] {
        if (!MayBeHurt(s, var::enemy_lives)) return;
        const double id = double(s->id);
        const double ex = Get(s, var::x), ey = Get(s, var::y);
        const double at = BuiltinReal(s, o, builtin::ds_list_find_index, list, id);
        const bool touching = Truth(BuiltinReal(s, o, builtin::place_meeting, ex, ey, boulder));
        if (!Eq(at, -1)) {
            // Leaving the boulder clears the entry and makes the enemy open to a new hit. One that
            // stays in contact for 30 steps is hit on the first; if it steps out and comes back,
            // it is hit again.
            if (!touching) Builtin(s, o, r, builtin::ds_list_delete, list, at);
            return;
        }
        if (!touching) return;
        hit(s, o, id, BuiltinReal(s, o, builtin::point_direction, ex, ey, bx, by));
        Builtin(s, o, r, builtin::ds_list_add, list, id);
        HitSound(s, o);
    });
}

void Hurt(CInstance* self, CInstance* other) {
    const double list = Get(self, var::hit_list);
    // Without the list there is no telling who was already hit, so the whole pass is skipped,
    // players included.
    if (!Truth(BuiltinReal(self, other, builtin::ds_exists, list, kListKind))) return;
    const double boulder = double(self->id), bx = Get(self, var::x), by = Get(self, var::y);
    Value name, sprite, r;
    // Name and picture are read while self is still the boulder; in the loop below the current
    // instance is the player.
    Read(self, var::show_name.slot, *name);
    Read(self, var::show_sprite.slot, *sprite);
    {
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, kPlayer, [&] {
            if (!MayBeHurt(s, var::player_lives)) return;
            // The test box is the player's own with its top lowered: a bbox_top of 40 is tested
            // from 48, so a boulder that overlaps just the upper 8 pixels does no harm. Players
            // are not put on the list; their invincible flag is what spaces the hits.
            const double hit = BuiltinReal(s, o, builtin::collision_rectangle, Get(s, var::bbox_left),
                                           Get(s, var::bbox_top) + kFeet, Get(s, var::bbox_right),
                                           Get(s, var::bbox_bottom), boulder, 0, 0);
            if (Eq(hit, kNoone)) return;
            const double dir =
                BuiltinReal(s, o, builtin::point_direction, Get(s, var::x), Get(s, var::y) + 4, bx, by);
            combat::HitPlayer(s, o, r,
                              {.target = double(s->id), .damage = kDamage, .knock = kKnock, .fade = kKnockFade,
                               .direction = dir, .cause = -1, .killed_by_name = name, .killed_by_sprite = sprite,
                               .attacker = -1});
            HitSound(s, o);
            SetGlobal(var::ss_amp, 3);
            SetGlobal(var::ss_f, 0.2);
        });
    }
    HurtOncePerContact(self, other, kEnemy, list, boulder, bx, by,
                       [&r](CInstance* s, CInstance* o, double id, double dir) {
                           combat::HitEnemy(s, o, r,
                                            {.enemy = id, .damage = kDamage, .knock = kKnock, .fade = kKnockFade,
                                             .direction = dir, .alarm_on = 0, .attacker = -1});
                       });
    HurtOncePerContact(
        self, other, kEnemyStatic, list, boulder, bx, by, [&r](CInstance* s, CInstance* o, double id, double dir) {
            combat::HitStaticEnemy(
                s, o, r, {.enemy = id, .damage = kDamage, .splat = 1, .direction = dir, .alarm_on = 0, .attacker = -1});
        });
}

void Shatter(CInstance* self, CInstance* other) {
    Value r;
    // The shadow is an instance of its own and would stay on the floor after the boulder, so it is
    // destroyed by hand.
    const double shadow = Get(self, var::shadow);
    if (shadow >= 100000) Builtin(self, other, r, builtin::instance_destroy, shadow);
    // Destroying does not end the script: the instance's variables can still be read until the
    // event is over, which the position and depth below rely on. The Destroy event runs within
    // this call and frees the hit list.
    Builtin(self, other, r, builtin::instance_destroy);
    const double x = Get(self, var::x), y = Get(self, var::y), depth = Get(self, var::depth);
    const double chips = IrandomRange(self, other, 10, 12);
    for (int32_t i = 0; i < int32_t(chips); ++i) {
        // Drawn one after the other because C++ leaves the order of evaluating call arguments
        // open, and the random stream would then depend on it.
        const double dx = IrandomRange(self, other, -1, 1);
        const double dy = IrandomRange(self, other, -1, 1);
        BuiltinReal(self, other, builtin::instance_create_depth, x + dx, y + dy, depth, kPart);
    }
    const double puffs = IrandomRange(self, other, 4, 6);
    for (int32_t i = 0; i < int32_t(puffs); ++i) {
        const double puff = BuiltinReal(self, other, builtin::instance_create_depth, x, y, kSmokeDepth, kSmoke);
        SetOn(puff, var::smoke_spd, RandomRange(self, other, 0.3, 0.6));
    }
    SetGlobal(var::ss_amp, 2);
    SetGlobal(var::ss_f, 0.2);
    const double sound =
        BuiltinReal(self, other, builtin::choose, kBreakSounds[0], kBreakSounds[1], kBreakSounds[2]);
    settings::PlaySound(self, other, r, {.sound = sound, .priority = 11, .loop = 0, .pitch = 0});
}

}  // namespace dungeon_boulder

ScriptValue* tsl_Script_DungeonBoulderCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                             ScriptValue**) {
    using namespace script;
    using namespace dungeon_boulder;
    result->SetReal(0.0);
    Frame frame(__func__);
    StartPausable(self, other, frame);
    frame.Line(3);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::first_time, 1);
    // With no owner the step returns before moving. Whoever makes the boulder has to give it owner
    // and dir, and these come after this script has run.
    Set(self, var::owner, kNoone);
    Set(self, var::dir, 0);
    Set(self, var::idle, kNoone);
    Set(self, var::idle_active, 0);
    frame.Line(4);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::shadow, BuiltinReal(self, other, builtin::instance_create_depth, x, y, 0, kShadow));
    frame.Line(5);
    Set(self, var::boulder_destroy, 0);
    Set(self, var::last_x, x);
    Set(self, var::last_y, y);
    Set(self, var::spawn_smoke_dist, IrandomRange(self, other, 20, 40));
    frame.Line(6);
    // Lists are not freed along with the instance that holds their id; the Destroy script does
    // that.
    Set(self, var::hit_list, BuiltinReal(self, other, builtin::ds_list_create));
    frame.Line(7);
    // The name is looked up once and kept with the boulder, ready to be handed over with a hit on
    // a player.
    Value texts, name;
    ReadGlobal(var::lan_map.slot, *texts);
    Builtin(self, other, name, builtin::ds_map_find_value, texts, "boulder");
    Write(self, var::show_name.slot, *name);
    Set(self, var::show_sprite, kIcon);
    return result;
}

ScriptValue* tsl_Script_DungeonBoulder(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace dungeon_boulder;
    result->SetReal(0.0);
    Frame frame(__func__);
    const double dtr = Dtr();
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    const double owner = Get(self, var::owner);
    if (Eq(owner, kNoone)) return result;
    frame.Line(4);
    const double dir = Get(self, var::dir);
    if (Eq(Get(self, var::first_time), 1)) {
        Set(self, var::first_time, 0);
        // The rolling sprite is chosen here and not in Create because dir is not known there yet.
        if (const Way* w = WayOf(dir)) Set(self, var::idle, w->rolling);
    }
    frame.Line(5);
    // The frame time is the length of the move: at 1 with dir 270, y grows by 1, since y counts
    // downward; at 2 it grows by 2. What follows works from the new position.
    Set(self, var::x, Get(self, var::x) + BuiltinReal(self, other, builtin::lengthdir_x, dtr, dir));
    Set(self, var::y, Get(self, var::y) + BuiltinReal(self, other, builtin::lengthdir_y, dtr, dir));
    frame.Line(6);
    if (Eq(Get(self, var::idle_active), 0)) Emerge(self, other, owner);
    frame.Line(7);
    if (Eq(dir, 90) || Eq(dir, 270)) Set(self, var::depth, -Get(self, var::y) - 6);
    frame.Line(8);
    const double shadow = Get(self, var::shadow);
    SetOn(shadow, var::x, Get(self, var::x));
    SetOn(shadow, var::y, Get(self, var::y));
    frame.Line(9);
    Dust(self, other);
    frame.Line(10);
    // The answer is kept and not acted on at once: shattering frees the hit list, and Hurt needs
    // it.
    const bool shatters = Blocked(self, other, owner);
    frame.Line(11);
    Hurt(self, other);
    frame.Line(12);
    if (shatters) Shatter(self, other);
    frame.Line(13);
    // The meeting is noted for the next step rather than acted on now. If the first boulder
    // vanished at once, the second would find nothing to touch and roll on; this way both can note
    // the contact before either breaks.
    if (Truth(BuiltinReal(self, other, builtin::place_meeting, Get(self, var::x), Get(self, var::y), kBoulder)))
        Set(self, var::boulder_destroy, 1);
    return result;
}

ScriptValue* tsl_Script_DungeonBoulderDestroy(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**) {
    using namespace script;
    using namespace dungeon_boulder;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    const double list = Get(self, var::hit_list);
    Value r;
    // The list is tested first because destroying one that does not exist is an error in the
    // engine.
    if (Truth(BuiltinReal(self, other, builtin::ds_exists, list, kListKind)))
        Builtin(self, other, r, builtin::ds_list_destroy, list);
    return result;
}
