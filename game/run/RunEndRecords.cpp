// The item challenge's scan, which keeps a level's doors shut while an
// artefact pickup still lies in it, and the records a story run's end takes
// once: who was there, the end screen's item grids, the run's description
// line and the music fade.
#include <string>

#include "game/ItemsCalls.h"
#include "game/RunCalls.h"
#include "game/common/GameScript.h"
#include "game/common/RunTexts.h"
#include "game/run/GameStateBlocks.h"
#include "game/run/PlayerSlots.h"

namespace runstate {

namespace {

namespace var = game::var;
namespace builtin = game::builtin;

constexpr int32_t kItem = game::object::o_item;
constexpr double kFirstArtefact = 1000;   // item numbers from here on are artefacts
constexpr double kScanInterval = 60;
constexpr int32_t kItemSlots = 36;
constexpr int32_t kEndGridColumns = 9;


// Each held item goes into the end screen's grid of its player, nine to a row.
void EndScreenItems(CInstance* self, CInstance* other) {
    using namespace script;
    Value grid, r;
    ReadGlobal(var::list_items_grid.slot, *grid);
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        Value endGrid;
        ReadGlobal(var::list_items.slot, *endGrid, i);
        for (int32_t j = 0; j < kItemSlots; ++j) {
            Value item;
            Builtin(self, other, item, builtin::ds_grid_get, grid, i, j);
            if (Eq(item.Real(), -1)) continue;
            Value shown;
            items::SwitchItemsForEnd(self, other, shown, {.id = item});
            Builtin(self, other, r, builtin::ds_grid_set, endGrid, j % kEndGridColumns, j / kEndGridColumns, shown);
        }
    }
}

// The line under the results naming the kind of run.
std::string BannerLine(CInstance* self, CInstance* other, double run) {
    using namespace script;
    using runtexts::LanText;
    if (Eq(run, 2)) {
        Value date;
        Read(self, var::server_seed_date_text.slot, *date);
        return LanText(self, other, "daily_run") + " " + runtexts::TextOf(self, other, date.Get());
    }
    if (Eq(run, 3)) {
        Value number, digits;
        ReadGlobal(var::challenge.slot, *number);
        Builtin(self, other, digits, builtin::string, number);
        return LanText(self, other, "challenge") + ": " +
               LanText(self, other, ("challenge" + runtexts::TextOf(self, other, digits.Get())).c_str());
    }
    Value seed, seedText;
    ReadGlobal(var::seed.slot, *seed);
    run::ConvertSeedToText(self, other, seedText, {.seed = seed});
    return LanText(self, other, Eq(run, 1) ? "seeded_run" : "normal_run") + " / " + LanText(self, other, "seed") +
           ": " + runtexts::TextOf(self, other, seedText.Get());
}

}  // namespace

// Reached only in a challenge run's challenge 2, with every enemy dead and
// the doors still shut.
void ChallengeItemCheck(CInstance* self, CInstance* other, GameStateLocals& locals) {
    using namespace script;
    Frame frame("tsl_Script_GameState");
    frame.Line(1);
    const double timer = Get(self, var::challenge_check_timer);
    if (!Le(timer, 0)) {
        frame.Line(2);
        Set(self, var::challenge_check_timer, timer - locals.dt);
        return;
    }
    bool found = false;
    const double n = BuiltinReal(self, other, builtin::instance_number, kItem);
    for (int32_t i = 0; Gt(n, i); ++i) {
        const double item = BuiltinReal(self, other, builtin::instance_find, kItem, i);
        if (Ge(GetOf(int32_t(item), var::item_number), kFirstArtefact)) {
            found = true;
            break;
        }
    }
    Set(self, var::challenge_check_timer, kScanInterval);
    if (found) {
        locals.cleared = 0;
    } else {
        locals.cleared = 1;
        Set(self, var::challenge_check_timer, 0);
    }
}

// Once per story run end, right after the end positions are placed.
void RunEndRecords(CInstance* self, CInstance* other, GameStateLocals&) {
    using namespace script;
    Frame frame("tsl_Script_GameState");
    frame.Line(1);
    if (Eq(Get(self, var::story_ui_param), 0)) {
        Set(self, var::story_ui_param, 1);
        for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
            const double id = Get(self, SlotVariable(slot));
            if (Eq(id, -1)) continue;
            const double next = Get(self, var::story_end_player_number);
            Set(self, var::story_end_player, id, int32_t(next));
            Set(self, var::story_end_player_number, next + 1);
        }
    }
    frame.Line(2);
    EndScreenItems(self, other);
    frame.Line(3);
    const double run = GetGlobal(var::run);
    const Value banner(BannerLine(self, other, run).c_str());
    Write(self, var::menu_banner_seed.slot, banner.Get());
    if (Eq(run, 2)) SetGlobal(var::the_end, 1);
    frame.Line(4);
    SetGlobal(var::music_fade_out, 1);
}

}  // namespace runstate
