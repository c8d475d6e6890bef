// The small teal's return after the black explosion: it runs to the crow,
// which carries it off, its shadow drifts after it and fades, the rift's
// dark patches and then the picture and the ambience fade, and the end
// credits start.
#include "game/GameMediaRefs.h"
#include "game/bosses/RiftCreatures.h"
#include "game/bosses/SmallTealStages.h"
#include "game/common/Achievement.h"

namespace small_teal {

namespace var = game::var;
using namespace rift_creatures;

constexpr double kCreditsDepth = -14995;

// Moves the small teal along dir from the run_start point that its second alarm 2 recorded. Until
// alarm 3 has set run_to_crow, the step leaves here without moving anything.
void RunToCrow(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(60);
    if (!Eq(Get(self, var::run_to_crow), 1)) return;
    frame.Line(61);
    const double dir = Get(self, var::dir), step = Get(self, var::spd_run) * d;
    const double h = LengthX(self, other, step, dir), v = LengthY(self, other, step, dir);
    const double x = Get(self, var::x), y = Get(self, var::y);
    const double fromX = Get(self, var::run_start_x), fromY = Get(self, var::run_start_y);
    const double length = Get(self, var::run_dist);
    const int32_t shadow = ShadowOf(self);
    frame.Line(62);
    // The step is tried before it is taken: the distance from the start to the would-be place is
    // held against the whole length, run_dist. At 48 of 50 with a step of 3 the trial gives 51, so
    // the arrival branch runs and the run ends at 50.
    if (Lt(Distance(self, other, fromX, fromY, x + h, y + v), length)) {
        Set(self, var::x, x + h);
        Set(self, var::y, y + v);
    } else {
        // The run ends on its length exactly, however far the step went.
        frame.Line(631);
        Set(self, var::x, fromX + LengthX(self, other, length, dir));
        Set(self, var::y, fromY + LengthY(self, other, length, dir));
        frame.Line(632);
        Set(self, var::delta_image_speed, 0);
        Set(self, var::visible, 0);
        frame.Line(633);
        SetLook(kCrow, game::sprite::s_rift_crow_ending_greet, 0, 0.15);
        frame.Line(634);
        Set(self, var::stage, 7);
        frame.Line(635);
        // The run_start fields and run_dist now serve a second time, for the shadow's way to the
        // crow; ShadowLeftBehind measures its drift from them. The heading goes into shadow_dir,
        // so dir keeps the run's own.
        const double sx = GetOf(shadow, var::x), sy = GetOf(shadow, var::y);
        const Point crow = CrowOr(self, other);
        Set(self, var::run_start_x, sx);
        Set(self, var::run_start_y, sy);
        Set(self, var::run_dist, Distance(self, other, sx, sy, crow.x, crow.y));
        Set(self, var::shadow_dir, Direction(self, other, sx, sy, crow.x, crow.y));
        frame.Line(636);
        // Alarm 5 rings first, after 2 seconds, and lets the dark patches fade; alarm 4 follows 13
        // seconds later and starts the fade of the picture.
        Set(self, var::delta_alarm, Seconds(15), 4);
        Set(self, var::delta_alarm, Seconds(2), 5);
        frame.Line(637);
        Sound(self, other, game::sound::snd_small_teal_ending_to_crow, 17);
        frame.Line(638);
        achievement::SetGuarded(self, other, "ach_little_friend");
    }
    frame.Line(64);
    // A place lower on the screen gets a lower depth and is drawn in front: y 200 gives -203.
    // Depth and shadow both follow from the position just set, so they come after the move.
    Set(self, var::depth, -Get(self, var::y) - 3);
    SetOf(shadow, var::x, Get(self, var::x) + Get(self, var::image_xscale));
    SetOf(shadow, var::y, Get(self, var::y) + 2);
}

// The drift and the fade run side by side, and the fade alone ends the stage, whether or not the
// shadow has come to rest by then.
void ShadowLeftBehind(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    const int32_t shadow = ShadowOf(self);
    frame.Line(71);
    if (Eq(Get(self, var::still_shadow), 0)) {
        const double dir = Get(self, var::shadow_dir), step = Get(self, var::spd_run) * 0.5 * d;
        const double h = LengthX(self, other, step, dir), v = LengthY(self, other, step, dir);
        const double sx = GetOf(shadow, var::x), sy = GetOf(shadow, var::y);
        if (Lt(Distance(self, other, Get(self, var::run_start_x), Get(self, var::run_start_y), sx + h, sy + v),
               Get(self, var::run_dist))) {
            SetOf(shadow, var::x, sx + h);
            SetOf(shadow, var::y, sy + v);
        } else {
            // The step that would reach the full length is dropped, not shortened, so the shadow
            // rests up to one step short.
            Set(self, var::still_shadow, 1);
        }
    }
    frame.Line(72);
    // The small teal holds the value and copies it to the shadow, whose draw caps it at 0.5. From
    // 0.5, with d at 1, it is used up in about ten steps, while the shadow's scales lose about
    // 0.1.
    const double alpha = Get(self, var::shadow_alpha) - 0.05 * d;
    if (Gt(alpha, 0)) {
        Set(self, var::shadow_alpha, alpha);
        SetOf(shadow, var::shadow_alpha, alpha);
        SetOf(shadow, var::image_xscale, GetOf(shadow, var::image_xscale) - 0.01 * d);
        SetOf(shadow, var::image_yscale, GetOf(shadow, var::image_yscale) - 0.01 * d);
    } else {
        frame.Line(73);
        SetOf(shadow, var::visible, 0);
        Set(self, var::stage, 8);
    }
}

// The level's ambient voice, when it has one still playing.
bool AmbiencePlaying(CInstance* self, CInstance* other) {
    using namespace script;
    const double voice = GetGlobal(var::level_ambient);
    // A voice of -1 stands for none; testing for it first keeps it from reaching audio_is_playing.
    return !Eq(voice, -1) && Truth(BuiltinReal(self, other, game::builtin::audio_is_playing, voice));
}

void TheEnd(CInstance* self, CInstance* other, script::Frame& frame, double d) {
    using namespace script;
    frame.Line(81);
    if (Eq(Get(self, var::fade_dark_patches), 1)) {
        // With binds s and o to each patch in turn; working on copies leaves self naming the small
        // teal for the code below.
        CInstance* s = self;
        CInstance* o = other;
        With(s, o, kDarkPatch, [&] {
            const double a = Get(s, var::image_alpha) - 0.002 * d;
            Set(s, var::image_alpha, Gt(a, 0) ? a : 0);
        });
    }
    frame.Line(82);
    if (!Eq(Get(self, var::the_end_fade_out), 1)) return;
    Value r;
    // From 0, with d at 1, step 181 reaches 0.9955 and step 182 gives 1.001, which is no longer
    // below 1 and goes on to the credits.
    const double fade = Get(self, var::the_end_fade) + 0.0055 * d;
    if (Lt(fade, 1)) {
        frame.Line(821);
        Set(self, var::the_end_fade, fade);
        SetOf(kController, var::black_alpha, fade);
        if (AmbiencePlaying(self, other)) {
            // Loudness mirrors darkness: a fade of 0.25 leaves a gain of 0.75. The closing 0 in
            // the next call is a fade time, so the gain applies at once.
            const double gain = BuiltinReal(self, other, game::builtin::clamp, 1 - fade, 0, 1);
            Builtin(self, other, r, game::builtin::audio_sound_gain, GetGlobal(var::level_ambient), gain, 0);
        }
        return;
    }
    frame.Line(822);
    Set(self, var::the_end_fade, 1);
    SetOf(kController, var::black_alpha, 0);
    SetOf(kController, var::start_black, 0);
    if (AmbiencePlaying(self, other)) {
        Builtin(self, other, r, game::builtin::audio_stop_sound, GetGlobal(var::level_ambient));
        SetGlobal(var::level_ambient, -1);
    }
    Create(self, other, 0, 0, kCreditsDepth, kEndCredits);
    // Leaving stage 8 matters: another pass through here would create a second set of credits.
    Set(self, var::stage, 9);
}

void Returned(CInstance* self) {
    using namespace script;
    Set(self, var::image_index, 6);
    Set(self, var::delta_image_speed, 0);
    Set(self, var::delta_alarm, Seconds(1.2), 3);
}

}  // namespace small_teal

// Rings twice, and image_index tells the passes apart. The first finds it below 1, sets it to 1
// and arms the same alarm again; the second finds 1, starts the animation and records where the
// run begins and how long it is.
ScriptValue* tsl_Script_SmallTealAlarm2(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_creatures;
    namespace var = game::var;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    if (Lt(Get(self, var::image_index), 1)) {
        // The first time: it looks up, and the crow turns to it.
        Set(self, var::image_index, 1);
        Set(self, var::delta_alarm, Seconds(1.5), 2);
        SetLook(kCrow, game::sprite::s_rift_crow_ending_still, 0, 0);
        Sound(self, other, game::sound::snd_small_teal_ending_alarm2, 16);
        return result;
    }
    frame.Line(2);
    Set(self, var::delta_image_speed, 0.12);
    const double x = Get(self, var::x), y = Get(self, var::y);
    Set(self, var::run_start_x, x);
    Set(self, var::run_start_y, y);
    const Point crow = CrowOr(self, other);
    // The run's length is measured to a point 7 below the crow's position, whereas the shadow's
    // later way is measured to the position itself.
    Set(self, var::run_dist, Distance(self, other, x, y, crow.x, crow.y + 7));
    return result;
}

ScriptValue* tsl_Script_SmallTealAlarm3(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace rift_creatures;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    Set(self, game::var::run_to_crow, 1);
    SetLook(self, game::sprite::s_small_teal_run, 0, 0.15);
    SetOf(kCrow, game::var::sprite_index, game::sprite::s_rift_crow_ending_look);
    return result;
}

ScriptValue* tsl_Script_SmallTealAlarm4(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    result->SetReal(0.0);
    Frame frame(__func__);
    frame.Line(1);
    // The overlay goes on, still clear; the step darkens it.
    SetOf(rift_creatures::kController, game::var::start_black, 1);
    SetOf(rift_creatures::kController, game::var::black_alpha, 0);
    Set(self, game::var::the_end_fade_out, 1);
    return result;
}

ScriptValue* tsl_Script_SmallTealAlarm5(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    result->SetReal(0.0);
    script::Frame frame(__func__);
    frame.Line(1);
    script::Set(self, game::var::fade_dark_patches, 1);
    return result;
}
