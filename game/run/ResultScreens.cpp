// The keys of the result screens: on to the next tournament round, a retry,
// back to the main menu, from the unlocks to the scores; and while a run is
// finished for good, the end credits' skip and the daily boards' switch.
#include "game/GameMediaRefs.h"
#include "game/SettingsCalls.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"
#include "game/run/PlayerSlots.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kLoadingState = game::row::LoadingState;
constexpr int32_t kUnlockLock = game::object::o_unlock_lock;
constexpr int32_t kUnlockLockText = game::object::o_unlock_lock_text;
constexpr int32_t kEndCredits = game::object::o_end_credits;
constexpr double kDailyRun = 2;
constexpr int32_t kDailyRows = 10;

// Some present player's key flag is up this step.
bool Pressed(CInstance* self, const VariableRefEntry& key) { return FirstSlotPressing(self, key) >= 0; }
bool PressedAction(CInstance* self) { return FirstSlotPressing(self, var::key_action, &var::key_action2) >= 0; }

void StartLoading(CInstance* self, double loadType) {
    script::Set(self, var::start_loading, 1);
    script::Set(self, var::load_type, loadType);
    script::Set(self, var::state, kLoadingState);
}

// The unlock panel gives way to the scores, unless a daily run's board was
// up with unlocks still to show: then only the board goes.
void CloseUnlockPanel(CInstance* self, CInstance* other) {
    using namespace script;
    Value r;
    bool close = true;
    Value unlocked;
    ReadGlobal(var::end_unlocked.slot, *unlocked);
    if (Eq(GetGlobal(var::run), kDailyRun) && Eq(Get(self, var::daily_score_show), 1)) {
        Set(self, var::daily_score_show, 0);
        if (Gt(BuiltinReal(self, other, builtin::ds_list_size, unlocked), 0)) {
            close = false;
            Set(self, var::delta_alarm, QfSpeed() * 0.2, 6);
        }
    }
    if (!close) return;
    SetGlobal(var::show_unlocks, 0);
    Builtin(self, other, r, builtin::ds_list_clear, unlocked);
    for (int32_t object : {kUnlockLock, kUnlockLockText})
        if (Truth(BuiltinReal(self, other, builtin::instance_exists, object)))
            Builtin(self, other, r, builtin::instance_destroy, object);
    SetGlobal(var::show_scores, 1);
    settings::PlaySound(
        self, other, r,
        {.sound = game::sound::snd_main_controller_alarms_thud, .priority = 10, .loop = 0, .pitch = -1});
    SetGlobal(var::ss_amp, 4);
    SetGlobal(var::ss_f, 0.2);
}

// Same players from the run's first level; normal and challenge runs get a
// new seed, seeded and daily runs keep theirs.
void Retry(CInstance* self, CInstance* other) {
    using namespace script;
    StartLoading(self, 1);
    SetGlobal(var::level_number, 0);
    SetGlobal(var::level_location, 0);
    SetGlobal(var::world_number_new, -1);
    SetGlobal(var::level_number_new, 0);
    SetGlobal(var::level_location_new, 0);
    SetGlobal(var::boss_doors, 0);
    SetGlobal(var::workshop_doors, 0);
    SetGlobal(var::secret_doors, 0);
    SetGlobal(var::player_to_revive, -1);
    const double run = GetGlobal(var::run);
    if (!Eq(run, 0) && !Eq(run, 3)) return;
    Value drawn, digits, seed;
    Builtin(self, other, drawn, builtin::irandom, 999999999);
    Builtin(self, other, digits, builtin::string, drawn);
    Builtin(self, other, seed, builtin::int64, digits);
    WriteGlobal(var::seed.slot, seed.Get());
}

void StoryResults(CInstance* self, CInstance* other, script::Frame& frame) {
    using namespace script;
    frame.Line(31);
    if (PressedAction(self)) {
        if (Eq(GetGlobal(var::show_unlocks), 1))
            CloseUnlockPanel(self, other);
        else if (Ne(GetGlobal(var::the_end), 0))
            StartLoading(self, 0);
        else
            Retry(self, other);
    }
    frame.Line(32);
    const bool unlocks = Eq(GetGlobal(var::show_unlocks), 1);
    const bool finished = !Eq(GetGlobal(var::the_end), 0);
    double hints = finished ? 240 : 160;
    if (unlocks) hints = Eq(GetGlobal(var::run), kDailyRun) && Eq(Get(self, var::daily_score_show), 1) ? 160 : 240;
    Set(self, var::ui_hints, hints);
    frame.Line(33);
    if (!unlocks && !finished && Pressed(self, var::key_back)) StartLoading(self, 0);
}

// The end credits' timer that is running runs out in the next step; or,
// with none running, the second one.
void SkipCredits(CInstance* self, CInstance* other) {
    using namespace script;
    CInstance* credits = self;
    CInstance* outside = other;
    With(credits, outside, kEndCredits, [&] {
        Set(credits, var::show, 1);
        if (Gt(Get(credits, var::delta_alarm, 0), 0))
            Set(credits, var::delta_alarm, 1, 0);
        else
            Set(credits, var::delta_alarm, 1, 1);
    });
}

// The shown rows go until the new board's answer fills them again.
void NextDailyBoard(CInstance* self) {
    using namespace script;
    const Value empty("");
    for (int32_t i = 0; i < kDailyRows; ++i) {
        Write(self, var::daily_name.slot, empty.Get(), i);
        Set(self, var::daily_points, 0, i);
        Set(self, var::daily_rank, 0, i);
    }
    Set(self, var::daily_size, 0, 0);
    Set(self, var::daily_results_ready, 0);
    // Without Steam there is no friends board.
    const double last = Eq(GetGlobal(var::drm_free), 1) ? 1 : 2;
    const double board = Get(self, var::daily_board_type);
    Set(self, var::daily_board_type, Lt(board, last) ? board + 1 : 0);
}

}  // namespace

// Lines: 1 and 2 the tournament's results, 31 to 33 a story run's.
void ResultScreens(CInstance* self, CInstance* other, GameStateLocals&) {
    using namespace script;
    if (!Eq(GetGlobal(var::levelend), 1)) return;
    if (!Eq(GetGlobal(var::show_scores), 1) && !Eq(GetGlobal(var::show_unlocks), 1)) return;
    Frame frame("tsl_Script_GameState");
    Value r;
    frame.Line(1);
    settings::InputUsage(self, other, r);
    if (Eq(GetGlobal(var::t_on), 1)) {
        frame.Line(2);
        if (PressedAction(self)) StartLoading(self, Gt(GetGlobal(var::rounds), 0) ? 1 : 0);
        Set(self, var::ui_hints, 240);
        return;
    }
    StoryResults(self, other, frame);
}

void FinishedRun(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    if (!Eq(GetGlobal(var::the_end), 1)) return;
    Frame frame("tsl_Script_GameState");
    frame.Line(1);
    if (PressedAction(self) && Truth(BuiltinReal(self, other, builtin::instance_exists, kEndCredits)))
        SkipCredits(self, other);
    frame.Line(2);
    if (Eq(Get(self, var::daily_score_show), 1) && Pressed(self, var::key_dismis)) {
        NextDailyBoard(self);
        DailyBoardRequest(self, other, locals);
    }
}

}  // namespace runstate
