// The tealt: a small critter that stands, now and then scurries a short way,
// trots after a living player who comes close for as long as it sees them,
// and once led to the first hole settles there and throws out one item.
#include "game/CombatCalls.h"
#include "game/GameMediaRefs.h"
#include "game/RunCalls.h"
#include "game/common/EffectCommon.h"
#include "game/common/GameScript.h"

namespace tealt {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kShadow = game::object::o_tealt_shadow;
constexpr int32_t kHole = game::object::o_redforest_hole0;
constexpr double kStanding = game::sprite::s_tealt, kRunning = game::sprite::s_tealt_running;
constexpr double kAnimation = 0.08;
constexpr double kSpeed = 0.2;
constexpr double kLastStartFrame = 13;
// The notice distance matters only for taking up a player; being farther away does not end a chase
// already begun. The close distance has to stay below it, or a player would be noticed and the
// tealt stopped at the same range.
constexpr double kNoticeDistance = 50, kCloseDistance = 35, kHoleDistance = 10;
constexpr double kRewardDelay = 0.7;  // seconds after its last moving step at the hole
constexpr double kRunOffChance = 20;
// GameMaker counts directions counterclockwise from the right, with 270 straight down, so 240 to
// 280 throws the item downwards and mostly a little to the left.
constexpr double kItemChance = 100, kThrowSpeed = 2.5, kThrowMinDir = 240, kThrowMaxDir = 280;
constexpr double kThrowOffsetX = -8;

using effect_common::Irandom;
using effect_common::kNoOne;

// Starts an animation from its first frame and sets can_move along with it. Tealt moves only when
// can_move is 1 and the running sprite is shown, so the two belong together.
inline void Show(CInstance* self, double sprite, double canMove) {
    using namespace script;
    Set(self, var::sprite_index, sprite);
    Set(self, var::image_index, 0);
    Set(self, var::can_move, canMove);
}

// The player it follows, or noone; a followed player who has left the room
// is followed no more.
inline double Followed(CInstance* self, CInstance* other) {
    using namespace script;
    // Checked through Live on each call, so callers may read the returned player's position at
    // once unless they get noone.
    const double follow = Get(self, var::follow);
    if (Eq(follow, kNoOne)) return kNoOne;
    if (effect_common::Live(self, other, follow)) return follow;
    Set(self, var::follow, kNoOne);
    return kNoOne;
}

}  // namespace tealt

ScriptValue* tsl_Script_TealtCreate(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace tealt;
    result->SetReal(0.0);
    Frame frame(__func__);
    Value r;
    script::StartPausable(self, other, frame, 1);
    frame.Line(3);
    // The seed packs three counters into one number: loop 1, world 2, level 3 gives 10203. Tealts
    // created in the same level of the same loop therefore pass the same seed.
    run::InitiateGenerator(self, other, r,
                           {.seed = GetGlobal(var::loop_number) * 10000 + GetGlobal(var::world_number) * 100 +
                                    GetGlobal(var::level_number)});
    frame.Line(4);
    Set(self, var::delta_image_speed, kAnimation);
    frame.Line(5);
    Set(self, var::shadow, effect_common::Create(self, other, Get(self, var::x), Get(self, var::y), 0, kShadow));
    frame.Line(6);
    const double dir = Irandom(self, other, 359);
    Set(self, var::dir, dir);
    frame.Line(7);
    Set(self, var::spd, kSpeed);
    frame.Line(8);
    // A random first frame from 0 to 13 keeps several tealts from animating in step.
    Set(self, var::image_index, Irandom(self, other, kLastStartFrame));
    frame.Line(9);
    // Only the tealt turns here: its shadow keeps its own facing until it runs.
    Set(self, var::image_xscale, Ge(dir, 90) && Lt(dir, 270) ? 1 : -1);
    frame.Line(10);
    // It begins standing and alone. The heading drawn above is used if TealtEnd later sends it
    // running with nobody to follow.
    Set(self, var::follow, kNoOne);
    Set(self, var::reached_dest, 0);
    Set(self, var::can_move, 0);
    return result;
}

// One step: place the shadow, move if running, then look for a player if none is followed.
// TealtEnd makes the other changes between standing and running, so the two scripts share
// can_move, sprite_index, follow and reached_dest.
ScriptValue* tsl_Script_Tealt(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace tealt;
    result->SetReal(0.0);
    Frame frame(__func__);
    const double d = Dtr();
    // While held, nothing below runs: the tealt neither moves nor notices anyone, and its reward
    // timer is not set again.
    if (HeldByPause(self, other, frame)) return result;
    frame.Line(3);
    double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::depth, -y - 2);
    frame.Line(4);
    const int32_t shadow = int32_t(Get(self, var::shadow));
    SetOf(shadow, var::x, x);
    SetOf(shadow, var::y, y);
    frame.Line(5);
    // Both tests are needed: at the hole TealtEnd changes the sprite to standing but leaves
    // can_move as it was, and the sprite test is what then keeps the tealt in place.
    if (Eq(Get(self, var::can_move), 1) && Eq(Get(self, var::sprite_index), kRunning)) {
        frame.Line(6);
        double follow = Followed(self, other);
        double dir = Get(self, var::dir);
        if (Ne(follow, kNoOne)) {
            const double fx = GetOf(int32_t(follow), var::x), fy = GetOf(int32_t(follow), var::y);
            const double wall = BuiltinReal(self, other, builtin::collision_line, x, y, fx, fy,
                                            effect_common::kLevelObject, 0, 1);
            // Something of the level stands between them, so the player is dropped. The heading is
            // left alone, and this step still moves along the old one.
            if (Ne(wall, kNoOne)) {
                follow = kNoOne;
                Set(self, var::follow, kNoOne);
            } else {
                dir = BuiltinReal(self, other, builtin::point_direction, x, y, fx, fy);
                Set(self, var::dir, dir);
            }
        }
        frame.Line(7);
        // The step length is scaled by the delta factor, so the speed does not depend on the frame
        // rate.
        const double step = Get(self, var::spd) * d;
        const double dx = BuiltinReal(self, other, builtin::lengthdir_x, step, dir);
        const double dy = BuiltinReal(self, other, builtin::lengthdir_y, step, dir);
        frame.Line(8);
        // A heading in the left half, such as 180, gives scale 1, and one in the right half, such
        // as 0, gives -1. Here the shadow turns as well.
        const double scale = Ge(dir, 90) && Lt(dir, 270) ? 1 : -1;
        Set(self, var::image_xscale, scale);
        SetOf(shadow, var::image_xscale, scale);
        frame.Line(9);
        // The new place is tested before moving there. If it is blocked, the tealt stays put for
        // this step and takes a random heading; while it follows a player, the next moving step
        // aims at them again.
        if (Truth(BuiltinReal(self, other, builtin::place_meeting, x + dx, y + dy, effect_common::kLevelObject))) {
            Set(self, var::dir, Irandom(self, other, 360));
        } else {
            frame.Line(10);
            // The local position is moved as well, since the distance tests below have to use the
            // new place.
            x += dx;
            y += dy;
            Set(self, var::x, x);
            Set(self, var::y, y);
            frame.Line(11);
            // The count comes first because the hole is read through its object index, which needs
            // an instance to read from.
            if (Gt(effect_common::Count(self, other, kHole), 0)) {
                const double hx = GetOf(kHole, var::x), hy = GetOf(kHole, var::y);
                if (Lt(BuiltinReal(self, other, builtin::point_distance, x, y, hx, hy), kHoleDistance)) {
                    // Reaching the hole doesn't stop the tealt at once: it may run on until its
                    // animation ends or it comes close to the player.
                    Set(self, var::reached_dest, 1);
                    // Set again on every moving step at the hole: it runs out once the tealt stops.
                    Set(self, var::delta_alarm, Seconds(kRewardDelay), 0);
                }
            }
            frame.Line(12);
            if (Ne(follow, kNoOne)) {
                const double fx = GetOf(int32_t(follow), var::x), fy = GetOf(int32_t(follow), var::y);
                // Near enough, it stops but keeps follow. The next TealtEnd then finds it standing
                // with someone to follow and sets it running again, so it trots in short bursts
                // behind a player who stays near.
                if (Lt(BuiltinReal(self, other, builtin::point_distance, x, y, fx, fy), kCloseDistance)) {
                    Set(self, var::can_move, 0);
                    Set(self, var::sprite_index, kStanding);
                }
            }
        }
    }
    frame.Line(13);
    // reached_dest shuts this off for good, so a tealt settled at the hole takes up no one again.
    if (Eq(Followed(self, other), kNoOne) && Eq(Get(self, var::reached_dest), 0)) {
        // Only the nearest player counts, and only while they have lives left.
        const double nearest = BuiltinReal(self, other, builtin::instance_nearest, x, y, effect_common::kPlayer);
        if (Ne(nearest, kNoOne) && effect_common::Live(self, other, nearest)) {
            const int32_t n = int32_t(nearest);
            const double px = GetOf(n, var::x), py = GetOf(n, var::y);
            if (Gt(GetOf(n, var::player_lives), 0) &&
                Lt(BuiltinReal(self, other, builtin::point_distance, x, y, px, py), kNoticeDistance)) {
                frame.Line(14);
                Set(self, var::follow, GetOf(n, var::id));
                Show(self, kRunning, 1);
            }
        }
    }
    return result;
}

// Chooses the next animation from the current one: a run without a player to follow ends in
// standing, a run behind a player goes on, and standing turns into a run if there is someone to
// follow or by chance.
ScriptValue* tsl_Script_TealtEnd(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace tealt;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    // Tested before anything else, so neither a player nor the random run can move the tealt away
    // from the hole.
    if (Ne(Get(self, var::reached_dest), 0)) {
        Set(self, var::sprite_index, kStanding);
        Set(self, var::image_index, 0);
        return result;
    }
    const double follow = Followed(self, other);
    if (Eq(Get(self, var::sprite_index), kRunning)) {
        frame.Line(2);
        if (Eq(follow, kNoOne)) Show(self, kStanding, 0);
        return result;
    }
    frame.Line(3);
    // With nobody to follow, a roll of 0 to 19 out of 0 to 99 starts a run, which is 20 chances in
    // 100; otherwise the standing animation starts over.
    if (Ne(follow, kNoOne)) {
        Show(self, kRunning, 1);
    } else if (Lt(Irandom(self, other, 99), kRunOffChance)) {
        // Off along whatever heading it last had.
        Show(self, kRunning, 1);
    } else {
        Show(self, kStanding, 0);
    }
    return result;
}

ScriptValue* tsl_Script_TealtAlarm0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace tealt;
    result->SetReal(0.0);
    Frame frame(__func__);
    Value r;
    frame.Line(1);
    // Only the item chance is above zero, and it is 100, so the other kinds of loot are ruled out.
    // The item starts 8 to the left of the tealt's origin.
    const double dir = effect_common::IrandomRange(self, other, kThrowMinDir, kThrowMaxDir);
    combat::DropLoot(self, other, r,
                     {.coin = 0, .key = 0, .heart = 0, .item = kItemChance, .artefact = 0, .ability = 0,
                      .direction = dir, .speed = kThrowSpeed, .x = Get(self, var::x) + kThrowOffsetX,
                      .y = Get(self, var::y), .player = -1});
    return result;
}
