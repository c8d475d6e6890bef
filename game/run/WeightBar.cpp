// The artefact weight bar of each HUD slot: a gain of weight is poured into
// the bar in portions, with a fill sound, one level of 1.0 at a time; a full
// bar counts a level, plays the level-up sound and waits before the next.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kPlayerObject = game::object::o_Player;
constexpr int32_t kPlayerNumbers = 4;
constexpr double kSecondsPerWeight = 0.6;
constexpr double kLevelUpWait = 30;
constexpr double kFillSound = game::sound::snd_weight_bar_fill;
constexpr double kFillPriority = 12;
constexpr double kLevelUpSound = game::sound::snd_weight_bar_level_up;
constexpr double kLevelUpPriority = 13;

// The player_number of the live o_Player that HUD slot i shows, or false: a
// slot past the display list's end, or one whose entry names no player (the
// unused slots of a smaller party), has no weight to show.
bool ShownPlayer(CInstance* self, CInstance* other, int32_t i, int32_t* number) {
    script::Value entry;
    if (!script::Read(self, var::story_ui_text.slot, *entry, i) || !script::IsNumber(*entry)) return false;
    const double id = entry.Real();
    if (id < kFirstInstanceId || !script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, id)))
        return false;
    const auto player = static_cast<int32_t>(id);
    if (!script::Eq(script::GetOf(player, var::object_index), kPlayerObject)) return false;
    const double n = script::GetOf(player, var::player_number);
    for (int32_t k = 0; k < kPlayerNumbers; ++k)
        if (script::Eq(n, k)) {
            *number = k;
            return true;
        }
    return false;
}

// The next portion: what is still to show, but no more than the room left
// in this level (a tie pours all of it).
void PlanPortion(CInstance* self, int32_t i, int32_t player) {
    using namespace script;
    const double diff = GetGlobal(var::artefacts_weight, player) - Get(self, var::artefact_weight_old, i);
    Set(self, var::aw_diff, diff, i);
    const double left = Get(self, var::artefact_w_left, i);
    const double portion = Lt(left, diff) ? left : diff;
    Set(self, var::aw_left_diff, portion, i);
    Set(self, var::aw_lerp_time, portion * kSecondsPerWeight, i);
}

}  // namespace

void ArtefactWeightBar(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    if (Ne(GetGlobal(var::t_on), 0)) return;
    const double players = GetGlobal(var::players);
    // Seconds of fill per step (1/60 at dtr 1), written so that a step of no
    // time divides nothing by 0.
    const double step = locals.dt / 60.0;
    Value r;
    for (int32_t i = 0; Lt(i, players); ++i) {
        if (Ne(Get(self, var::artefacts_weight_change, i), 1)) continue;
        int32_t player = 0;
        if (!ShownPlayer(self, other, i, &player)) continue;

        const double wait = Get(self, var::artefact_w_wait, i);
        if (Ne(wait, 0)) {
            Set(self, var::artefact_w_wait, Lt(wait - locals.dt, 0) ? 0 : wait - locals.dt, i);
            continue;
        }
        if (Eq(Get(self, var::aw_lerp_time, i), 0)) PlanPortion(self, i, player);

        const double timer = Get(self, var::aw_fill_timer, i);
        const double length = Get(self, var::aw_lerp_time, i);
        const double portion = Get(self, var::aw_left_diff, i);
        if (Lt(timer + step, length)) {
            // The filled part shown is the one before this step's time.
            Set(self, var::aw_filler, portion * (timer / length), i);
            Set(self, var::aw_fill_timer, timer + step, i);
            if (Eq(Get(self, var::artefact_fillup_sound, i), -1)) {
                const double voice = BuiltinReal(self, other, builtin::audio_play_sound, kFillSound, kFillPriority, 0);
                Set(self, var::artefact_fillup_sound, voice, i);
                Builtin(self, other, r, builtin::audio_sound_gain, voice, GetGlobal(var::snd_volume), 0);
            }
            continue;
        }

        // The portion ends. A portion of a step or less never started its
        // sound: the stop is then given -1, which stops nothing.
        Set(self, var::aw_filler, 0, i);
        Set(self, var::aw_fill_timer, 0, i);
        Builtin(self, other, r, builtin::audio_stop_sound, Get(self, var::artefact_fillup_sound, i));
        Set(self, var::artefact_fillup_sound, -1, i);
        const double diff = Get(self, var::aw_diff, i);
        const double left = Get(self, var::artefact_w_left, i);
        Set(self, var::artefact_weight_old, Get(self, var::artefact_weight_old, i) + portion, i);
        if (Eq(diff, portion) && Ne(left - portion, 0)) {
            Set(self, var::artefact_w_left, left - portion, i);
            Set(self, var::artefacts_weight_change, 0, i);
            Set(self, var::aw_lerp_time, 0, i);
            continue;
        }
        // A full level (also one filled exactly): the bar starts again empty
        // after the wait, with the next portion planned now.
        Set(self, var::artefact_w_level, Get(self, var::artefact_w_level, i) + 1, i);
        Set(self, var::artefact_w_left, 1, i);
        Set(self, var::artefact_w_wait, kLevelUpWait, i);
        settings::PlayNewSound(self, other, r, {.sound = kLevelUpSound, .priority = kLevelUpPriority, .pitch = -1});
        PlanPortion(self, i, player);
    }
}

}  // namespace runstate
