// The end credits' timeline: after four seconds of black the first page is
// there at once; each page then holds its time, fades out, and after a short
// gap the next fades in. After the last page the level ends and the music
// fades out. The two delta alarms drive it all; the run state's action key
// makes the running one come at once.
#include <cstddef>
#include <iterator>

#include "game/common/GameScript.h"

namespace end_credits {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kMusic = game::object::o_music;
constexpr double kLastPage = 12;
constexpr double kWaitBeforeFirst = 4, kFirstHold = 6;  // seconds
constexpr double kGap = 0.5, kLastGap = 1;              // seconds
constexpr double kFade = 0.1;                           // alpha per reference step
constexpr double kLight = 220, kDark = 136;             // grey levels of the texts

// Seconds each page stays, from its fade-in to the start of its fade-out.
constexpr double kHold[] = {6, 6, 6, 6, 6, 9, 6, 9, 9, 9, 9, 6, 6};

double HoldOf(double page) {
    for (size_t i = 0; i < std::size(kHold); ++i)
        if (script::Eq(page, double(i))) return kHold[i];
    // A page number the sequence never makes holds as long as most pages.
    return kFirstHold;
}

double Grey(CInstance* self, CInstance* other, double level) {
    return script::BuiltinReal(self, other, builtin::make_colour_rgb, level, level, level);
}

}  // namespace end_credits

ScriptValue* tsl_Script_EndCreditsCreate(CInstance* self, CInstance* other, ScriptValue* result, int,
                                         ScriptValue**) {
    using namespace script;
    using namespace end_credits;
    Frame frame(__func__);
    result->SetReal(0.0);
    StartPausable(self, other, frame, 2);
    frame.Line(4);
    // Without a music player there is no credits track to ask for: track 0.
    const bool music = Truth(BuiltinReal(self, other, builtin::instance_exists, kMusic));
    SetGlobal(var::music_track, music ? GetOf(kMusic, var::music_end_credits) : 0);
    SetGlobal(var::change_music, 1);
    SetGlobal(var::music_fade_out, 0);
    SetGlobal(var::music_fade_in, 0);
    frame.Line(5);
    Set(self, var::show, 0);
    Set(self, var::stage, 0);
    frame.Line(6);
    Set(self, var::delta_alarm, Seconds(kWaitBeforeFirst), 0);
    frame.Line(7);
    Set(self, var::credits_surf, -1);
    frame.Line(8);
    Set(self, var::color_light, Grey(self, other, kLight));
    Set(self, var::color_dark, Grey(self, other, kDark));
    frame.Line(9);
    Set(self, var::fade_out, 0);
    Set(self, var::fade_in, 0);
    Set(self, var::alpha, 0);
    return result;
}

ScriptValue* tsl_Script_EndCredits(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace end_credits;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double dt = Dtr();
    if (HeldByPause(self, other, frame, 2, 3)) return result;
    frame.Line(4);
    if (Eq(Get(self, var::fade_out), 1)) {
        const double alpha = Get(self, var::alpha) - kFade * dt;
        if (Gt(alpha, 0)) {
            Set(self, var::alpha, alpha);
        } else {
            Set(self, var::alpha, 0);
            Set(self, var::fade_out, 0);
        }
    }
    frame.Line(5);
    if (Eq(Get(self, var::fade_in), 1)) {
        const double alpha = Get(self, var::alpha) + kFade * dt;
        if (Lt(alpha, 1)) {
            Set(self, var::alpha, alpha);
        } else {
            Set(self, var::alpha, 1);
            Set(self, var::fade_in, 0);
        }
    }
    return result;
}

// The first page comes at full strength, without a fade.
ScriptValue* tsl_Script_EndCreditsAlarm0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace end_credits;
    Frame frame(__func__);
    result->SetReal(0.0);
    frame.Line(1);
    Set(self, var::show, 1);
    frame.Line(2);
    Set(self, var::alpha, 1);
    frame.Line(3);
    Set(self, var::delta_alarm, Seconds(kFirstHold), 1);
    return result;
}

// A shown page starts to fade out; after its gap the next page fades in, or,
// after the last, the level ends and the music fades.
ScriptValue* tsl_Script_EndCreditsAlarm1(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    using namespace script;
    using namespace end_credits;
    Frame frame(__func__);
    result->SetReal(0.0);
    const double page = Get(self, var::stage);
    frame.Line(1);
    if (Eq(Get(self, var::show), 1)) {
        frame.Line(2);
        Set(self, var::show, 0);
        Set(self, var::fade_out, 1);
        Set(self, var::fade_in, 0);
        frame.Line(3);
        Set(self, var::delta_alarm, Seconds(Eq(page, kLastPage) ? kLastGap : kGap), 1);
        return result;
    }
    if (!Eq(page, kLastPage)) {
        frame.Line(5);
        Set(self, var::show, 1);
        Set(self, var::fade_out, 0);
        Set(self, var::fade_in, 1);
        frame.Line(6);
        Set(self, var::stage, page + 1);
        frame.Line(7);
        Set(self, var::delta_alarm, Seconds(HoldOf(page + 1)), 1);
        return result;
    }
    frame.Line(9);
    SetGlobal(var::levelend, 1);
    frame.Line(10);
    SetGlobal(var::music_fade_out, 1);
    return result;
}
