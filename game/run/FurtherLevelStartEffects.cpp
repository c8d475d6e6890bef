// More level-start effects of what the players hold: per player number the
// duct tape's seeded chance of artefact weight and the slime's slowing; then
// once the lunch box, splinter, ice cube and scrap notices and the red wire
// that joins the first two players shown.
#include <cmath>

#include "game/GameMediaRefs.h"
#include "game/OnlineCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/run/LevelStartEffectsShared.h"
#include "game/run/LoadingPass.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;
using levelstart::Notice;

constexpr int32_t kPlayerObject = game::object::o_Player;
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kRedWireObject = game::object::o_artefact_red_wire;
constexpr double kRedWireDepth = -1999;
constexpr double kDailyRun = 2;
constexpr double kChallengeRun = 3;
constexpr double kSplinterChallenge = 2;
constexpr double kShopLocation = 2;
constexpr double kSpecialLocation = 3;

constexpr double kDuctTapeSprite = game::sprite::s_duct_tape_picture;
constexpr double kSlimeSprite = game::sprite::s_slime_picture;
constexpr double kLunchBoxSprite = game::sprite::s_lunch_box_picture;
constexpr double kSplinterSprite = game::sprite::s_splinter_picture;
constexpr double kIceCubeSprite = game::sprite::s_ice_cube_picture;
constexpr double kScrapSprite = game::sprite::s_scrap_picture;

constexpr double kSlimeFactor = 0.9;
constexpr double kSlowestSpeed = 0.1;

void NoticeToEverySlot(CInstance* self, CInstance* other, double sprite) {
    using namespace script;
    const double players = GetGlobal(var::players);
    for (int32_t j = 0; Lt(j, players); ++j) Notice(self, other, j, sprite);
}

// The draw comes from the controller's seeded generator, only for a player
// who has found artefacts, so the run's later draws repeat for its seed.
void DuctTape(CInstance* self, CInstance* other, int32_t i) {
    using namespace script;
    const double tape = GetGlobal(var::inv_duct_tape, i);
    if (!Gt(tape, 0)) return;
    const double chance = tape * 20 < 99 ? tape * 20 : 99;
    const double found = GetGlobal(var::artefacts_found, i);
    if (!Gt(found, 0)) return;
    if (!Le(run::irand(self, other, {.n = 99}), chance)) return;
    SetGlobal(var::artefacts_weight, GetGlobal(var::artefacts_weight, i) + found * 0.1, i);
    if (Eq(GetGlobal(var::run), kDailyRun))
        Set(self, var::daily_mp, online::SetDailyMP(self, other, {.weight = GetGlobal(var::artefacts_weight, i)}), i);
    if (levelstart::SlotShows(self, other, 0, i)) {
        Set(self, var::artefacts_weight_change, 1, 0);
        Notice(self, other, 0, kDuctTapeSprite);
    }
    if (Gt(GetGlobal(var::players), 1) && levelstart::SlotShows(self, other, 1, i)) {
        Set(self, var::artefacts_weight_change, 1, 1);
        Notice(self, other, 1, kDuctTapeSprite);
    }
}

void Slime(CInstance* self, CInstance* other, int32_t i, int32_t p) {
    using namespace script;
    const double slime = GetGlobal(var::artefact_slime, i);
    if (!Gt(slime, 0)) return;
    const int32_t target = levelstart::PlayerOfNumber(self, other, i);
    if (target == -1 || !Gt(GetOf(target, var::player_lives), 0)) return;
    // Once the multiplier is down to the floor the remaining repetitions
    // change nothing, so they are not run.
    for (double n = std::trunc(slime); Ge(n, 1) && Gt(GetGlobal(var::artefact_mp_player_speed, i), kSlowestSpeed); --n) {
        SetGlobal(var::artefact_mp_player_speed, GetGlobal(var::artefact_mp_player_speed, i) * kSlimeFactor, i);
        for (const VariableRefEntry* v : {&var::player_speed, &var::player_acc, &var::player_deacc})
            SetOf(target, *v, GetOf(target, *v) * kSlimeFactor);
    }
    Notice(self, other, p, kSlimeSprite);
}

// The first dead player found, in instance order.
bool SomePlayerDead(CInstance* self, CInstance* other) {
    using namespace script;
    for (int32_t n = 0; Lt(n, BuiltinReal(self, other, builtin::instance_number, kPlayerObject)); ++n) {
        const int32_t player =
            levelstart::LiveInstance(self, other, BuiltinReal(self, other, builtin::instance_find, kPlayerObject, n));
        if (player != -1 && Le(GetOf(player, var::player_lives), 0)) return true;
    }
    return false;
}

bool AnyScrap() {
    using namespace script;
    for (int32_t k = 0; k < levelstart::kPlayerNumbers; ++k)
        if (Eq(GetGlobal(var::artefact_scrap, k), 1)) return true;
    return false;
}

// The wire starts at the first shown player and joins the first two.
void RedWire(CInstance* self, CInstance* other) {
    using namespace script;
    Value first, second;
    Read(self, var::story_ui_text.slot, *first, 0);
    Read(self, var::story_ui_text.slot, *second, 1);
    const int32_t shown = levelstart::LiveInstance(self, other, IsNumber(*first) ? first.Real() : -4);
    if (shown == -1) return;
    const double wire = BuiltinReal(self, other, builtin::instance_create_depth, GetOf(shown, var::x),
                                    GetOf(shown, var::y), kRedWireDepth, kRedWireObject);
    const int32_t w = levelstart::LiveInstance(self, other, wire);
    if (w == -1) return;
    WriteTo(w, var::pl.slot, *first, 0);
    WriteTo(w, var::pl.slot, *second, 1);
}

}  // namespace

namespace levelstart {

void FurtherEffectsOfPlayer(CInstance* self, CInstance* other, int32_t i, int32_t p) {
    DuctTape(self, other, i);
    Slime(self, other, i, p);
}

}  // namespace levelstart

void FurtherLevelStartEffects(CInstance* self, CInstance* other, LoadingLocals&) {
    using namespace script;
    if (Ne(GetGlobal(var::t_on), 0)) return;
    const double location = GetGlobal(var::level_location);
    if (Eq(GetGlobal(var::inv_lunch_box), 1) && Eq(location, kSpecialLocation))
        NoticeToEverySlot(self, other, kLunchBoxSprite);
    if (!(Eq(GetGlobal(var::run), kChallengeRun) && Eq(GetGlobal(var::challenge), kSplinterChallenge)) &&
        Eq(GetGlobal(var::artefact_splinter_found), GetGlobal(var::world_number)) && Eq(location, kShopLocation))
        NoticeToEverySlot(self, other, kSplinterSprite);
    // The level generator stays after its build; without one no ice cube works.
    if (Truth(BuiltinReal(self, other, builtin::instance_exists, kLevelGenerator)) &&
        Eq(GetOf(kLevelGenerator, var::ice_cube_working), 1) && Eq(location, kShopLocation) &&
        SomePlayerDead(self, other))
        NoticeToEverySlot(self, other, kIceCubeSprite);
    if (AnyScrap() && Eq(location, kShopLocation)) NoticeToEverySlot(self, other, kScrapSprite);
    if (Eq(GetGlobal(var::artefact_red_wire), 1) &&
        !Truth(BuiltinReal(self, other, builtin::instance_exists, kRedWireObject)) && Gt(GetGlobal(var::players), 1))
        RedWire(self, other);
}

}  // namespace runstate
