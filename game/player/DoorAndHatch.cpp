// The two scripted jumps during which a player cannot act: into the open
// exit door at a level's end (whose landing starts the next level's
// loading) and out of the hatch at a level's start. The player's alarm 4
// turns the jump's frames; the step only moves the player within a frame.
#include <cmath>
#include <cstdint>

#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/player/PlayerParts.h"

namespace player_door_and_hatch {

namespace var = game::var;
namespace builtin = game::builtin;
using namespace script;

// An object index, not an instance id, so writing through it reaches all of that object's
// instances.
constexpr int32_t kShopIcePrice = game::object::o_shop_ice_price;
constexpr int32_t kSmoke = game::object::o_smoke;
constexpr double kShop = 2;
constexpr double kBlackFireSkin = 8;
constexpr double kDoorHalf = 16;        // the door's centre from its corner
constexpr double kDepthOffset = 6;
constexpr double kShadowDrop = 7;
constexpr double kMarkerRise = 18;
constexpr double kPull = 0.1;           // of the way to the target a step at dtr 1
constexpr double kRiseFade = 0.8, kFallGrowth = 1.3;
constexpr double kShadowStep = 0.1;
constexpr double kJumpPriority = 13;
constexpr double kDoorSound = game::sound::snd_door_and_hatch;

// Variables hold instance ids as reals, while GetOf and SetOf take an int32_t.
inline int32_t Id(double v) { return Real_ToInt32(v); }

// The variable keeps its id after the marker is destroyed, so the marker is looked up before each
// write to it.
inline bool MarkerExists(CInstance* self, CInstance* other) {
    return Truth(BuiltinReal(self, other, builtin::instance_exists, Get(self, var::player_marker)));
}


// Setup of the door jump, run for one step. It moves nothing; the flag first_on_jump_in_door sends
// the following steps to DoorJumpStep.
void DoorJumpFirst(CInstance* self, CInstance* other) {
    Value r;
    // Distance a step at dtr 1; DoorJumpStep shrinks it while rising and grows it again while
    // falling.
    Set(self, var::jump_speed, 6.65);
    Set(self, var::first_on_jump_in_door, 1);
    Set(self, var::knockoff, 0);
    // The keyboard player aiming with its mouse keeps its crosshair.
    if (!(Eq(GetGlobal(var::with_keyboard), Get(self, var::player_number)) && !Eq(GetGlobal(var::no_mouse), 1)))
        SetOf(Id(Get(self, var::crosshair)), var::visible, 0);
    SetOf(Id(Get(self, var::player_gun)), var::visible, 0);
    SetOf(Id(Get(self, var::gun_tip)), var::visible, 0);
    if (MarkerExists(self, other)) SetOf(Id(Get(self, var::player_marker)), var::visible, 0);
    // With its own animation stopped, image_index can serve as the phase of the jump: 0 wait, 1
    // rise, 2 fall, 3 landed.
    Set(self, var::delta_image_speed, 0);
    Set(self, var::sprite_index, Get(self, var::jump_ingame));
    Set(self, var::image_index, 0);
    // The scale is 1 when the door's centre is left of the player, otherwise -1. With the door at
    // x 100 the centre is 116: a player at 120 gets 1, one at 116 or 110 gets -1.
    const double doorX = GetOf(Id(Get(self, var::door_number)), var::x);
    Set(self, var::image_xscale, Lt(doorX + kDoorHalf, Get(self, var::x)) ? 1 : -1);
    // A tenth of a second in steps: at 60 steps a second the alarm is set to 6.
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.1), 4);
    // From here y carries the height of the jump, while real_y is the spot on the ground that the
    // shadow and the depth follow.
    Set(self, var::real_y, Get(self, var::y));
    settings::PlayNewSound(self, other, r, {.sound = kDoorSound, .priority = kJumpPriority, .pitch = -1});
    if (!Eq(Get(self, var::player_alpha), 1)) {
        Set(self, var::player_alpha, 1);
        Set(self, var::image_alpha, 1);
        SetOf(Id(Get(self, var::player_gun)), var::image_alpha, 1);
        SetOf(Id(Get(self, var::gun_tip)), var::image_alpha, 1);
    }
}

// The end of the door jump. Setting jump_over closes the test in DoorJumpStep, so the smoke, the
// sound and the request to load the next level come once, though the player stays on frame 3.
void DoorLanding(CInstance* self, CInstance* other) {
    Value r;
    Set(self, var::jump_over, 1);
    Set(self, var::sprite_index, Get(self, var::idle));
    Set(self, var::image_index, 0);
    Set(self, var::delta_image_speed, 0.1);
    Set(self, var::visible, 0);
    SetGlobal(var::start_load_next, 1);
    if (Eq(Get(self, var::skin), kBlackFireSkin)) Set(self, var::spawn_black_fire, 0);
    // Both bounds are included, so 4, 5 or 6 puffs; the number is drawn once, before the loop.
    const double n = BuiltinReal(self, other, builtin::irandom_range, 4, 6);
    for (int32_t i = 0; i < Id(n); ++i) {
        const int32_t smoke = Id(BuiltinReal(self, other, builtin::instance_create_depth, Get(self, var::x),
                                             Get(self, var::y), -999, kSmoke));
        SetOf(smoke, var::smoke_spd, BuiltinReal(self, other, builtin::random_range, 0.3, 0.6));
    }
    SetGlobal(var::ss_amp, 4);
    SetGlobal(var::ss_f, 0.5);
    settings::PlaySound(
        self, other, r,
        {.sound = Get(self, var::sound_enter_through_door), .priority = kJumpPriority, .loop = 0, .pitch = -1});
}

// One step of the door jump, chosen by image_index. The pull towards the door works on x and
// real_y, the rise and fall on y alone, so the arc is laid over a straight slide along the ground.
void DoorJumpStep(CInstance* self, CInstance* other, double dtr) {
    const int32_t door = Id(Get(self, var::door_number));
    const double doorX = GetOf(door, var::x), floor = GetOf(door, var::y) + kDoorHalf;
    const int32_t shadow = Id(Get(self, var::player_shadow));
    // Frame 0 is the wait before the first alarm: no pull yet.
    if (Gt(Get(self, var::image_index), 0)) {
        // Each step covers a share of what is left, so the slide slows as it nears the door: at
        // dtr 1, 20 away becomes 18, then 16.2.
        Set(self, var::x, BuiltinReal(self, other, builtin::lerp, Get(self, var::x), doorX + kDoorHalf, kPull * dtr));
        Set(self, var::real_y, BuiltinReal(self, other, builtin::lerp, Get(self, var::real_y), floor, kPull * dtr));
        Set(self, var::depth, -Get(self, var::real_y) - kDepthOffset);
        SetOf(shadow, var::x, Get(self, var::x) + Get(self, var::image_xscale));
        SetOf(shadow, var::y, Get(self, var::real_y) + kShadowDrop);
    }
    const double frame = Get(self, var::image_index);
    const double speed = Get(self, var::jump_speed);
    if (Eq(frame, 1)) {
        // Up is towards smaller y. At dtr 1 the first rise is 6.65, the next 5.32. Raising the
        // factor to the power dtr makes two half steps slow the jump as much as one whole step.
        Set(self, var::y, Get(self, var::y) - speed * dtr);
        Set(self, var::jump_speed, speed * BuiltinReal(self, other, builtin::power, kRiseFade, dtr));
        const double scale = GetOf(shadow, var::image_xscale);
        SetOf(shadow, var::image_xscale, Le(scale, 0) ? 0 : scale - kShadowStep * dtr);
        SetOf(shadow, var::image_yscale, GetOf(shadow, var::image_xscale));
    } else if (Eq(frame, 2)) {
        // Tests whether a full step would still end above the floor; if not, the player is put on
        // it exactly. With floor 216, speed 5 and dtr 1, y 210 moves to 215 and the speed to 6.5;
        // the next step lands on 216.
        if (Lt(Get(self, var::y), floor - speed * dtr)) {
            Set(self, var::y, Get(self, var::y) + speed * dtr);
            Set(self, var::jump_speed, speed * BuiltinReal(self, other, builtin::power, kFallGrowth, dtr));
        } else {
            Set(self, var::y, floor);
            // The frame was read before this write, so DoorLanding runs on the next step at the
            // earliest.
            Set(self, var::image_index, 3);
        }
    } else if (Eq(frame, 3)) {
        if (Eq(Get(self, var::jump_over), 0)) DoorLanding(self, other);
    }
}

// Setup of the jump out of the hatch, run for one step; player_appear_first_time then hands over
// to HatchStep. It starts on frame 1, so unlike the door jump there is no waiting frame.
void HatchFirst(CInstance* self, CInstance* other) {
    Value r;
    Set(self, var::player_appear_first_time, 1);
    if (Eq(Get(self, var::player_dead), 1)) {
        // A dead player's jump goes higher: at dtr 1 the rise adds up to at most 10 / (1 - 0.8) =
        // 50, against 30 for a speed of 6.
        Set(self, var::jump_speed, 10);
    } else {
        Set(self, var::jump_speed, 6);
        // With several players, each living one that comes out writes its own id here, so the last
        // to start its jump is the one that stays.
        if (Eq(GetGlobal(var::level_location), kShop) && Gt(GetGlobal(var::players), 1) &&
            Truth(BuiltinReal(self, other, builtin::instance_exists, kShopIcePrice)))
            SetOf(kShopIcePrice, var::player, Get(self, var::id));
    }
    Set(self, var::visible, 1);
    const int32_t shadow = Id(Get(self, var::player_shadow));
    SetOf(shadow, var::visible, 1);
    // The shadow starts at nothing and grows in HatchStep during the fall.
    SetOf(shadow, var::image_xscale, 0);
    SetOf(shadow, var::image_yscale, 0);
    if (MarkerExists(self, other)) SetOf(Id(Get(self, var::player_marker)), var::visible, 1);
    Set(self, var::real_y, Get(self, var::y));
    Set(self, var::delta_image_speed, 0);
    Set(self, var::sprite_index, Get(self, var::jump_ingame));
    Set(self, var::image_index, 1);
    Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.25), 4);
    Set(self, var::depth, -Get(self, var::real_y) - kDepthOffset);
    // Switched on here and off again in DoorLanding, for this skin only.
    if (Eq(Get(self, var::skin), kBlackFireSkin)) Set(self, var::spawn_black_fire, 1);
    settings::PlaySound(
        self, other, r,
        {.sound = Get(self, var::sound_jumps_out_hatch), .priority = kJumpPriority, .loop = 0, .pitch = -1});
}

// One step of the hatch jump: the same slide and arc as DoorJumpStep, but towards
// player_appear_place and with the shadow growing instead of shrinking.
void HatchStep(CInstance* self, CInstance* other, double dtr) {
    Value r;
    if (MarkerExists(self, other)) {
        const int32_t marker = Id(Get(self, var::player_marker));
        // The marker takes y and so rises with the body, while the shadow below takes real_y and
        // stays on the ground.
        SetOf(marker, var::x, Get(self, var::x));
        SetOf(marker, var::y, Get(self, var::y) - kMarkerRise);
    }
    const double placeX = Get(self, var::player_appear_place_x), placeY = Get(self, var::player_appear_place_y);
    Set(self, var::x, BuiltinReal(self, other, builtin::lerp, Get(self, var::x), placeX, kPull * dtr));
    Set(self, var::real_y, BuiltinReal(self, other, builtin::lerp, Get(self, var::real_y), placeY, kPull * dtr));
    const int32_t shadow = Id(Get(self, var::player_shadow));
    SetOf(shadow, var::x, Get(self, var::x) + Get(self, var::image_xscale));
    SetOf(shadow, var::y, Get(self, var::real_y) + kShadowDrop);
    const double frame = Get(self, var::image_index);
    const double speed = Get(self, var::jump_speed);
    if (Eq(frame, 1)) {
        Set(self, var::y, Get(self, var::y) - speed * dtr);
        Set(self, var::jump_speed, speed * BuiltinReal(self, other, builtin::power, kRiseFade, dtr));
    } else if (Eq(frame, 2)) {
        // Same landing test as at the door, with the appear place as the floor. The landing sound
        // belongs to the step that sets frame 3, so it plays once.
        if (Lt(Get(self, var::y), placeY - speed * dtr)) {
            Set(self, var::y, Get(self, var::y) + speed * dtr);
            Set(self, var::jump_speed, speed * BuiltinReal(self, other, builtin::power, kFallGrowth, dtr));
        } else {
            Set(self, var::y, placeY);
            Set(self, var::image_index, 3);
            settings::PlaySound(
                self, other, r,
                {.sound = Get(self, var::sound_landing_hatch), .priority = kJumpPriority, .loop = 0, .pitch = -1});
        }
        // Grows by 0.1 a step at dtr 1, so about ten such steps from nothing to full size; a scale
        // that has reached 1 is set to exactly 1.
        const double scale = GetOf(shadow, var::image_xscale);
        SetOf(shadow, var::image_xscale, Lt(scale, 1) ? scale + kShadowStep * dtr : 1);
        SetOf(shadow, var::image_yscale, GetOf(shadow, var::image_xscale));
    } else if (Eq(frame, 3)) {
        // Alarm 4 is started one last time. Without the flag each step on frame 3 would set it
        // back to its full length and it would never run out.
        if (Eq(Get(self, var::jump_hatch_over), 0)) {
            Set(self, var::jump_hatch_over, 1);
            Set(self, var::delta_alarm, BuiltinReal(self, other, builtin::round, QfSpeed() * 0.1), 4);
            // The marker's own alarm ends its display two seconds on.
            if (MarkerExists(self, other))
                SetOf(Id(Get(self, var::player_marker)), var::delta_alarm, QfSpeed() * 2, 0);
        }
    }
    // Taken from real_y after the pull, so the height of the jump does not change what the player
    // is drawn in front of.
    Set(self, var::depth, -Get(self, var::real_y) - kDepthOffset);
}

}  // namespace player_door_and_hatch

namespace player {

// Runs each jump as one setup step followed by movement steps. The two tests are independent, and
// the flags that open them are set elsewhere; here only the first-step flags change.
void DoorAndHatch(CInstance* self, CInstance* other, const StepLocals& s) {
    using namespace player_door_and_hatch;
    if (Eq(Get(self, var::jump_in_door), 1)) {
        if (Eq(Get(self, var::first_on_jump_in_door), 0))
            DoorJumpFirst(self, other);
        else
            DoorJumpStep(self, other, s.dtr);
    }
    // The hatch steps go on after the landing, holding the marker and shadow in place, until
    // player_ready_to_fight or another of these conditions changes.
    if (Gt(Get(self, var::player_lives), 0) && Eq(Get(self, var::player_ready_to_fight), 0) &&
        Eq(Get(self, var::player_appear), 1)) {
        if (Eq(Get(self, var::player_appear_first_time), 0))
            HatchFirst(self, other);
        else
            HatchStep(self, other, s.dtr);
    }
}

}  // namespace player
