// The player's slide state (script 290): the feather's glide against
// slide_dir at the slide speed, one axis at a time against the level's
// walls, a trail of puffs behind it; it ends at the slide's length or at a
// wall (with a bump), then the move state takes over with a short push on.
// Gun, tip and take prompt stay hidden while the slide runs.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"

namespace slide_state {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kLevelObject = game::object::o_LevelObject;  // the walls and blocks
constexpr int32_t kSmokeSmall = game::object::o_smoke_small;
constexpr double kNoOne = -4;
constexpr double kFeather = 0;
constexpr double kFootHalfWidth = 6;  // the foot box: 12 wide, from 1 above to 6 below the origin
constexpr double kFootTop = 1;
constexpr double kFootBottom = 6;
constexpr double kPuffDepth = -999;
constexpr int32_t kBumpPuffs = 4;
constexpr double kBumpShake = 2, kBumpShakeFade = 0.2;
constexpr double kBumpSound = game::sound::snd_slide_state_bump, kSoundPriority = 11, kOwnPitch = -1;
constexpr double kPush = 1.5, kPushFade = 0.1;
constexpr double kTrailGap = 4;  // frame time between two trail puffs
constexpr double kTrailSpeed = 0.5;

int32_t Id(double v) { return Real_ToInt32(v); }

bool FootMeetsWall(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2) {
    return script::BuiltinReal(self, other, builtin::collision_rectangle, x1, y1, x2, y2, kLevelObject, 0, 1) !=
           kNoOne;
}

// The slide is over: the gun back in hand, the move state from the next
// step; `push` carries the player on unless a push already runs.
void EndSlide(CInstance* self, bool push, script::Frame& frame, int32_t line) {
    using namespace script;
    frame.Line(line);
    SetOf(Id(Get(self, var::player_gun)), var::visible, 1);
    frame.Line(line + 1);
    Set(self, var::slide_dist_current, 0);
    frame.Line(line + 2);
    Set(self, var::state, game::row::PlayerMoveState);
    if (!push) return;
    frame.Line(line + 3);
    if (Eq(Get(self, var::knockoff), 0)) {
        frame.Line(line + 4);
        Set(self, var::knockoff, kPush);
        Set(self, var::knockoff_dir, Get(self, var::slide_dir));
        Set(self, var::knockoff_fade, kPushFade);
    }
    frame.Line(line + 5);
    Set(self, var::toxic_damage_timer, 0);
}

}  // namespace slide_state

ScriptValue* tsl_Script_PlayerAbilityState(CInstance* self, CInstance* other, ScriptValue* result, int,
                                           ScriptValue**) {
    using namespace script;
    using namespace slide_state;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    const double dt = Dtr();
    frame.Line(2);
    // An ability taken in the step the slide began leaves no slide to run:
    // the player goes back to the move state as it stands.
    if (Ne(Get(self, var::ability), kFeather)) {
        EndSlide(self, false, frame, 3);
        return result;
    }

    frame.Line(6);
    bool blocked = false;
    frame.Line(7);
    const double length = Get(self, var::slide_speed) * dt, dir = Get(self, var::slide_dir);
    const double hx = BuiltinReal(self, other, builtin::lengthdir_x, length, dir);
    const double hy = BuiltinReal(self, other, builtin::lengthdir_y, length, dir);

    // Each axis on its own, so a diagonal into a wall still slides along it.
    frame.Line(8);
    double x = Get(self, var::x), y = Get(self, var::y);
    if (FootMeetsWall(self, other, x - kFootHalfWidth - hx, y - kFootTop, x + kFootHalfWidth - hx, y + kFootBottom)) {
        blocked = true;
    } else {
        frame.Line(9);
        x -= hx;
        Set(self, var::x, x);
    }
    frame.Line(10);
    if (FootMeetsWall(self, other, x - kFootHalfWidth, y - kFootTop - hy, x + kFootHalfWidth, y + kFootBottom - hy)) {
        blocked = true;
    } else {
        frame.Line(11);
        y -= hy;
        Set(self, var::y, y);
    }

    frame.Line(12);
    const double covered = BuiltinReal(self, other, builtin::point_distance, Get(self, var::x), Get(self, var::y),
                                       Get(self, var::slide_start_x), Get(self, var::slide_start_y));
    Set(self, var::slide_dist_current, covered);

    Value r;
    frame.Line(13);
    if (blocked) {
        // The bump. The slide ends on the wall itself: slide_dist keeps the
        // slide's full length for the next one.
        frame.Line(14);
        SetGlobal(var::ss_amp, kBumpShake);
        SetGlobal(var::ss_f, kBumpShakeFade);
        frame.Line(15);
        for (int32_t k = 0; k < kBumpPuffs; ++k)
            BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x), Get(self, var::y), kPuffDepth,
                        kSmokeSmall);
        frame.Line(16);
        settings::PlayNewSound(self, other, r, {.sound = kBumpSound, .priority = kSoundPriority, .pitch = kOwnPitch});
        frame.Line(17);
        Set(self, var::toxic_damage_timer, 0);
    }
    frame.Line(18);
    if (blocked || Ge(covered, Get(self, var::slide_dist))) EndSlide(self, true, frame, 19);

    frame.Line(25);
    SetOf(Id(Get(self, var::take_button)), var::visible, 0);
    frame.Line(26);
    SetOf(Id(Get(self, var::gun_tip)), var::visible, 0);

    frame.Line(27);
    Set(self, var::slide_smoke, Get(self, var::slide_smoke) - dt);
    if (Le(Get(self, var::slide_smoke), 0)) {
        frame.Line(28);
        Set(self, var::slide_smoke, kTrailGap);
        frame.Line(29);
        // The x offset is drawn before the y offset.
        const double ox = BuiltinReal(self, other, builtin::irandom_range, -3, 3);
        const double oy = BuiltinReal(self, other, builtin::irandom_range, 0, 6);
        const double puff = BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x) + ox,
                                        Get(self, var::y) + oy, kPuffDepth, kSmokeSmall);
        frame.Line(30);
        // Along the slide's motion, give or take 30 degrees.
        SetOf(Id(puff), var::smoke_dir, dir + 180 + BuiltinReal(self, other, builtin::irandom_range, -30, 30));
        frame.Line(31);
        SetOf(Id(puff), var::smoke_spd, kTrailSpeed);
    }
    return result;
}
