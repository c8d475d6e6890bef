// The running level's clear check (the doors open once every enemy is dead),
// the hand-over to loading for the next level, the count of living players
// and spear holders, and the level's end with the one-time start of the
// tournament round's or the story run's end.
#include "game/common/EngineParts.h"
#include "game/common/GameScript.h"
#include "game/run/GameStateBlocks.h"
#include "game/run/PlayerSlots.h"

namespace runstate {
namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kBoss = game::object::o_Boss;
constexpr int32_t kGoldenSkull = game::object::o_goldenskull;
constexpr double kLoadingState = game::row::LoadingState;

bool Exists(CInstance* self, CInstance* other, int32_t object) {
    return script::Truth(script::BuiltinReal(self, other, builtin::instance_exists, object));
}

// The skull and its shadow and circle stay out of sight while the round waits
// for its players to stand frozen.
void HideGoldenSkull(CInstance* self, CInstance* other) {
    using namespace script;
    if (!Exists(self, other, kGoldenSkull)) return;
    SetOf(kGoldenSkull, var::visible, 0);
    SetOf(Real_ToInt32(GetOf(kGoldenSkull, var::shadow)), var::visible, 0);
    SetOf(Real_ToInt32(GetOf(kGoldenSkull, var::circle)), var::visible, 0);
}

// A tournament round ends only once every player stands frozen; until then
// the test repeats every step.
void RoundEndStart(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    SetGlobal(var::can_pause, 0);
    HideGoldenSkull(self, other);
    double frozen = 0;
    for (int32_t k = 0; k < kPlayerSlots; ++k) {
        const int32_t player = SlotPlayer(self, k);
        if (player != -1 && Eq(GetOf(player, var::player_freeze), 1)) frozen += 1;
    }
    if (!Eq(frozen, GetGlobal(var::players))) return;
    SetGlobal(var::levelend_start, 1);
    Set(self, var::delta_alarm, QfSpeed(), 4);
    // Every slot's round points go into the totals here, once; the scoring
    // that follows only reads them.
    for (int32_t k = 0; k < kPlayerSlots; ++k) {
        const int32_t player = SlotPlayer(self, k);
        if (player == -1) continue;
        SetGlobal(var::points_p, GetGlobal(var::points_p, k) + GetOf(player, var::survival_points), k);
    }
    RoundScoring(self, other, locals);
}

void StoryEndStart(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    SetGlobal(var::levelend_start, 1);
    Set(self, var::delta_alarm, QfSpeed(), 4);
    SetGlobal(var::can_pause, 0);
    // The end screen is placed once; a second end of the same run keeps it.
    if (Eq(Get(self, var::story_ui_param), 0)) {
        const bool several = Gt(GetGlobal(var::players), 1);
        Set(self, var::story_end_pos, several ? 32 : 138, 0);
        Set(self, var::story_end_pos, several ? 244 : 138, 1);
    }
    // The records keep their own guard for the player list; the rest of them
    // belongs to every end.
    RunEndRecords(self, other, locals);
}

}  // namespace

void LevelClear(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    if (!Eq(GetGlobal(var::t_on), 0)) return;
    if (!Eq(GetGlobal(var::all_doors_open), 0)) return;
    if (!Eq(GetGlobal(var::enemies_count), GetGlobal(var::enemies_dead))) return;
    const double location = GetGlobal(var::level_location);
    if (Eq(location, 1) && (Exists(self, other, kBoss) || !Eq(GetGlobal(var::the_end), 0))) return;
    locals.cleared = 0;
    if (Eq(GetGlobal(var::run), 3) && Eq(GetGlobal(var::challenge), 2))
        ChallengeItemCheck(self, other, locals);
    else
        locals.cleared = 1;
    const double tutorial = GetGlobal(var::tutorial);
    if ((Eq(tutorial, 0) || (Eq(tutorial, 1) && !Eq(location, 2))) && Eq(locals.cleared, 1))
        SetGlobal(var::all_doors_open, 1);
}

void NextLevel(CInstance* self, CInstance*, GameStateLocals&) {
    using namespace script;
    if (!Eq(GetGlobal(var::t_on), 0) || !Eq(GetGlobal(var::start_load_next), 1)) return;
    SetGlobal(var::start_load_next, 0);
    Set(self, var::start_loading, 1);
    Set(self, var::load_type, 1);
    Set(self, var::state, kLoadingState);
}

void CountPlayers(CInstance* self, CInstance*, GameStateLocals& locals) {
    using namespace script;
    locals.living = 0;
    locals.spearHolders = 0;
    for (int32_t k = 0; k < kPlayerSlots; ++k) {
        const int32_t player = SlotPlayer(self, k);
        if (player == -1 || !Gt(GetOf(player, var::player_lives), 0)) continue;
        locals.living += 1;
        if (Eq(GetOf(player, var::got_spear), 1)) locals.spearHolders += 1;
    }
}

void LevelEnd(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    const bool tournament = Eq(GetGlobal(var::t_on), 1);
    if (tournament ? locals.living <= 1 : locals.living == 0) SetGlobal(var::levelend, 1);
    if (!Eq(GetGlobal(var::levelend), 1) || !Eq(GetGlobal(var::levelend_start), 0)) return;
    if (tournament)
        RoundEndStart(self, other, locals);
    else
        StoryEndStart(self, other, locals);
}

}  // namespace runstate
