// The running level's small upkeep of every unpaused step: the window after
// which the frequent effects may play again, the level's ambient loop kept
// sounding, and the clock and score texts of the daily line of the HUD.
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

// Units of dtr after which the limit counters start again from 0.
constexpr double kLimitWindow = 5;
constexpr double kAmbientPriority = 20;

// Cleared together, in this order, when the window is over.
const VariableRefEntry* const kLimitCounters[] = {
    &var::destruct_limit,  &var::inv_frog_proj_limit, &var::acid_zit_die_limit,
    &var::unfreeze_limit,  &var::boulder_hit_limit,   &var::piranha_en_hit_limit,
};

}  // namespace

void LimitWindowAndAmbience(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    // The step that finds the window over clears instead of adding.
    const double counter = Get(self, var::limits_frame_counter);
    if (Lt(counter, kLimitWindow)) {
        Set(self, var::limits_frame_counter, counter + locals.dt);
    } else {
        Set(self, var::limits_frame_counter, 0);
        for (const VariableRefEntry* limit : kLimitCounters) SetGlobal(*limit, 0);
    }

    // A loop that stopped for any reason starts again here; a playing one is
    // left as it is, whatever the volume did meanwhile.
    const double sound = GetGlobal(var::level_ambient);
    if (Truth(BuiltinReal(self, other, builtin::audio_is_playing, sound)) || Eq(sound, -1)) return;
    const double voice = BuiltinReal(self, other, builtin::audio_play_sound, sound, kAmbientPriority, 1);
    Set(self, var::ambient, voice);
    Value r;
    Builtin(self, other, r, builtin::audio_sound_gain, voice, GetGlobal(var::snd_volume), 0);
}

void DailyTexts(CInstance* self, CInstance* other, GameStateLocals&) {
    using namespace script;
    // Once the level has ended or the daily run is won the texts keep their last values.
    if (Eq(GetGlobal(var::t_on), 1) || Ne(GetGlobal(var::levelend), 0) || Ne(Get(self, var::daily_win), 0)) return;
    Value clock;
    ReadGlobal(var::game_time.slot, *clock);
    Write(self, var::daily_time_text.slot, clock.Get());

    Value score, number;
    Read(self, var::daily_score.slot, *score);
    Builtin(self, other, number, builtin::string, score);
    Value text(" / ");
    ScriptValue_AddAssign(*text, number.Get());
    Write(self, var::daily_score_text.slot, text.Get());
}

}  // namespace runstate
