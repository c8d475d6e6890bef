// A whole trade with the crow of a shop the real generator built: the deal
// written onto the crow as the player's move state writes one; the crow sends
// the dealer's artefacts, the artefacts themselves hop over and count
// themselves on the crow, the crow gives one gift, and the gift's burst hands
// its reward to the real loot drop, which makes the pickups.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace shop_trade_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;

constexpr int32_t kCrow = game::object::o_shop_crow;

using gametest::Find;
inline double Cell(CInstance* c, double column, double row) {
    return script::BuiltinReal(c, c, builtin::ds_grid_get, script::GetGlobal(var::artefacts_grid), column, row);
}
inline void SetCell(CInstance* c, double column, double row, double v) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_grid_set, script::GetGlobal(var::artefacts_grid), column, row, v);
}
using gametest::Arg;

struct Trade {
    double crow = -1, dealer = -1, gift = -1;
    int32_t dealFrame = -1, giftGone = -1;
    double mostReceived = 0;
    std::string column = "not cleared", loot = "none";
    std::map<double, std::string> shown;  // the picture each artefact shows, by its id
    int32_t lootCalls = 0;
};

// Player 1 trades the three artefacts of its column (the splitter, the slime
// and the poison spearhead) at weight 1.1: two items and no roll. Each shows
// its own picture on its hop. The run ends two frames after the gift's burst.
TEST(ShopTrade, TheCrowsArtefactsLandAndCountAndItsGiftBurstsIntoTheDealsLoot) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    auto seen = std::make_shared<Trade>();
    run.harness.WatchScript(game::row::DropLoot, [seen](CInstance* self, CInstance*, int argc, ScriptValue** args) {
        if (!self || self->objectIndex != game::object::o_shop_gift) return;
        ++seen->lootCalls;
        seen->loot = "items " + Num(Arg(argc, args, 3)) + " style " + Num(Arg(argc, args, 7)) + " player " +
                     (Arg(argc, args, 10) == seen->dealer ? "dealer" : Num(Arg(argc, args, 10)));
    });
    run.harness.WatchEvent(game::event::o_shop_gift_Destroy_0, [&run, seen](CInstance*, CInstance*) {
        if (seen->giftGone < 0) seen->giftGone = run.harness.FramesStarted() - 1;
    });
    run.setUp = [&run, seen](int32_t frame, CInstance* c) {
        gentest::Build(c, gentest::Spec(7, 1, 0, 2, 2));
        const std::vector<int32_t> crows = gameharness::LiveInstances(kCrow);
        if (crows.size() != 1) return run.harness.Report("crows = " + Num(double(crows.size())));
        seen->crow = crows[0];
        seen->dealer = run.playerIds[1];
        SetCell(c, 1, 0, 1067);
        SetCell(c, 1, 1, 1066);
        SetCell(c, 1, 2, 1000);
        seen->dealFrame = frame + 2;
    };
    constexpr int32_t kFrames = 420;
    run.beforeStep = [&run, seen](int32_t frame, CInstance* c) {
        CInstance* crow = Find(seen->crow);
        CInstance* dealer = Find(seen->dealer);
        if (!crow || !dealer) return;
        if (frame == seen->dealFrame) {
            Set(dealer, var::x, 150);
            Set(dealer, var::y, 205);
            // The move state's write of a deal.
            Set(crow, var::made_deal, 1);
            if (CInstance* bubble = Find(Get(crow, var::text_bubble))) Set(bubble, var::made_deal, 1);
            Set(crow, var::deal_with_player, seen->dealer);
            Set(crow, var::deal_player_number, 1);
            Set(crow, var::take_artefacts, 1);
            Set(crow, var::deal_artefacts_count, 3);
            Set(crow, var::deal_weight, 1.1);
            Set(crow, var::interactible, 0);
        }
        for (int32_t id : gameharness::LiveInstances(game::object::o_shop_artefact)) {
            CInstance* a = Find(id);
            if (!a || Get(a, var::first_time) != 0 || seen->shown.count(Get(a, var::artefact_number))) continue;
            script::Value name;
            script::Builtin(c, c, name, builtin::sprite_get_name, Get(a, var::sprite_index));
            seen->shown[Get(a, var::artefact_number)] = name->Kind() == kKindString ? name->GetStringText() : "?";
        }
        if (frame > seen->dealFrame) {
            seen->mostReceived = std::max(seen->mostReceived, Get(crow, var::artefacts_received));
            if (seen->column == "not cleared" && Cell(c, 1, 0) == 0 && Cell(c, 1, 1) == 0 && Cell(c, 1, 2) == 0)
                seen->column = "cleared";
        }
        if (seen->giftGone >= 0 && frame >= seen->giftGone + 2) {
            std::string made, gone;
            for (const gameharness::InstanceRecord& r : run.harness.created)
                if (r.object == game::object::o_shop_artefact) made += "a";
                else if (r.object == game::object::o_shop_gift) made += "g";
            for (const gameharness::InstanceRecord& r : run.harness.destroyed)
                if (r.object == game::object::o_shop_artefact) gone += "a";
                else if (r.object == game::object::o_shop_gift) gone += "g";
            // What the loot drop made in the burst's frame.
            int32_t pickups = 0;
            for (const gameharness::InstanceRecord& r : run.harness.created)
                if (r.frame == seen->giftGone && r.object != game::object::o_shop_gift) ++pickups;
            std::string shown;
            for (const auto& [id, name] : seen->shown) shown += Num(id) + " " + name + "; ";
            run.harness.Report("shown = " + shown);
            run.harness.Report("made = " + made);
            run.harness.Report("gone = " + gone);
            run.harness.Report("received = " + Num(seen->mostReceived));
            run.harness.Report("column = " + seen->column);
            run.harness.Report("loot = " + seen->loot + " calls " + Num(seen->lootCalls));
            run.harness.Report(std::string("pickups = ") + (pickups > 0 ? "some" : "none"));
            run.harness.FinishAfterThisFrame();
        } else if (frame == kFrames - 1) {
            run.harness.Report("unfinished = gift gone " + Num(seen->giftGone));
        }
    };
    const auto lines = controllerstep::Lines(run.Run(kFrames));
    EXPECT_EQ(lines.count("unfinished"), 0u) << lines.at("unfinished");
    EXPECT_EQ(lines.count("crows"), 0u);
    const std::map<std::string, std::string> want = {
        {"shown", "1000 s_poison_spearhead_shop; 1066 s_slime_shop; 1067 s_splitter_shop; "},
        {"made", "aaag"},   {"gone", "aaag"},  {"received", "3"}, {"column", "cleared"},
        {"loot", "items 200 style 2 player dealer calls 1"}, {"pickups", "some"},
    };
    for (const auto& [key, value] : want) {
        const auto it = lines.find(key);
        EXPECT_EQ(it == lines.end() ? "missing" : it->second, value) << key;
    }
}

}  // namespace shop_trade_test
