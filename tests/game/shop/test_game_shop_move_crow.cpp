// The move state at the crow of a shop the real generator built: the prompt
// and the crow's outline at the counter, the talk that refuses a player with
// nothing to sell (and the achievement of the third), and the deal that hands
// every artefact to the crow and strips the player; then a whole trade
// through the crow's own events, at both frame rates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/player_states/MoveStateParts.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace shop_move_crow {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCrow = game::object::o_shop_crow;
constexpr int32_t kShopGift = game::object::o_shop_gift;
constexpr int32_t kArtefactBubble = game::object::o_artefact_bubble;
constexpr double kSpotX = 196, kSpotY = 201;  // the counter

CInstance* Find(double id) { return gametest::FindLive(id); }
inline std::string G(double d) {
    char text[40];
    std::snprintf(text, sizeof text, "%.10g", d + 0.0);
    return text;
}
using gametest::NewList;
inline std::string ListText(CInstance* c, double list) {
    std::string out = "[";
    const double n = script::BuiltinReal(c, c, builtin::ds_list_size, list);
    for (double i = 0; i < n; ++i)
        out += (i > 0 ? " " : "") + G(script::BuiltinReal(c, c, builtin::ds_list_find_value, list, i));
    return out + "]";
}

// Steam as a case has it: up or down; what it was asked to set.
inline double g_steamUp = 1;
inline std::vector<std::string> g_achievements;
inline void SteamInitialised(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.Free();
    result.InitUnset();
    result.SetReal(g_steamUp);
}
inline std::vector<int32_t> g_achievementLines;  // the state's line at each call
inline void SetAchievement(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0 && args[0].Kind() == kKindString) g_achievements.push_back(args[0].GetStringText());
    const StackTraceRecord* head = StackTrace_Head();
    g_achievementLines.push_back(head ? head->line : -1);
    result.Free();
    result.InitUnset();
    result.SetReal(1);
}

// What one hero brings to the counter.
struct Hero {
    double dx = 0, dy = 0;  // from the spot
    double found = 0, weight = 0;
    double shown = -1;      // the weight display of the hero's entry; below 0: the hero's weight
    double itemDist = 0;
    const VariableRefEntry* key = nullptr;  // pressed this step
    std::vector<double> singles;
    double speedMp = 1;
};

// One step's case at the counter: the two heroes, the crow as it stands
// and the run around it.
struct Case {
    std::string name;
    Hero heroes[2];
    double interactible = 1;
    double talking = 0;      // the bubble shows a text, the talk timer at this
    bool artefactBubble = false;
    bool bubbleGone = false;  // the speech bubble's id names an instance that went
    double splinter = -1;    // artefact_splinter_found (the world is 0)
    double run = 0;
    double firstArea = -1;
    double drmFree = 0, steam = 1;
    double withKeyboard = -1;
    double asked = 0;        // the first hero's refusals so far
    std::vector<double> pool;
    std::string want;
};

Case C(const char* name, Hero first, Hero second) {
    Case k;
    k.name = name;
    k.heroes[0] = first;
    k.heroes[1] = second;
    return k;
}

// The crow back at rest between cases: listening, no deal, its bubble quiet,
// no hand-over under way and the tokens of the last one gone.
void CalmCrow(CInstance* c, CInstance* crow) {
    for (const VariableRefEntry* v : {&var::made_deal, &var::take_artefacts, &var::deal_artefacts_count,
                                      &var::deal_weight, &var::timer, &var::artefact_create_time,
                                      &var::artefacts_received, &var::artefacts_received_all, &var::amazed_animation,
                                      &var::gift_permission})
        Set(crow, *v, 0);
    Set(crow, var::curret_artefact, 1);
    Set(crow, var::deal_with_player, -1);
    Set(crow, var::deal_player_number, -1);
    Set(crow, var::delta_alarm, -1, 1);
    Set(crow, var::delta_alarm, -1, 2);
    for (int32_t p = 0; p < 4; ++p) Set(crow, var::show_outline, 0, p);
    if (CInstance* b = Find(Get(crow, var::text_bubble)))
        for (const VariableRefEntry* v : {&var::show_text, &var::show_text_switch, &var::made_deal}) Set(b, *v, 0);
    script::BuiltinReal(c, c, builtin::instance_destroy, game::object::o_shop_artefact);
    script::BuiltinReal(c, c, builtin::instance_destroy, kShopGift);
}

// The shop of seed 7 built by the real generator, two heroes in the move
// state, the first in the first screen place; one case a step from frame
// kFirst, looked at once every Step of that frame has run.
struct CrowRun : runstatetest::LevelRun {
    static constexpr int32_t kFirst = 6;
    double crow = -1, bubble = -1, artefactBubble = -1, gone = -1;
    std::vector<std::vector<double>> resets;  // ResetArtefacts calls (first, last)

    CrowRun() {
        level.players = 2;
        harness.WatchScript(game::row::ResetArtefacts, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::vector<double> call;
            for (int i = 0; i < argc; ++i) call.push_back(args[i] ? ScriptValue_ToReal(*args[i]) : -99999);
            resets.push_back(call);
        });
        setUp = [this](int32_t, CInstance* c) {
            controllerstep::Replace("steam_initialised", SteamInitialised);
            controllerstep::Replace("steam_set_achievement", SetAchievement);
            gentest::Build(c, gentest::Spec(7, 1, 0, 2, 2));
            const std::vector<int32_t> crows = gameharness::LiveInstances(kCrow);
            if (crows.size() != 1) return harness.Report("crows = " + Num(double(crows.size())));
            crow = crows[0];
            bubble = Get(Find(crow), var::text_bubble);
            artefactBubble = script::BuiltinReal(c, c, builtin::instance_create_depth, 180, 182, -14990, kArtefactBubble);
            gone = script::BuiltinReal(c, c, builtin::instance_create_depth, 0, 0, 0, kArtefactBubble);
            script::BuiltinReal(c, c, builtin::instance_destroy, gone);
            Set(c, var::story_ui_text, playerIds[0], 0);
            Set(c, var::story_ui_text, playerIds[1], 1);
        };
    }
    CInstance* Crow() const { return Find(crow); }
    CInstance* P(int32_t slot) const { return PlayerIn(slot); }
};

// Puts case `k` in place before the heroes' steps.
void Stage(CrowRun& run, const Case& k, CInstance* c) {
    CInstance* crow = run.Crow();
    if (!crow) return;
    CalmCrow(c, crow);
    Set(crow, var::interactible, k.interactible);
    Set(crow, var::text_bubble, k.bubbleGone ? run.gone : run.bubble);
    if (k.talking > 0) {
        if (CInstance* b = Find(run.bubble)) Set(b, var::show_text, 1);
        Set(crow, var::delta_alarm, k.talking, 1);
    }
    Set(crow, var::artefact_bubble, k.artefactBubble ? run.artefactBubble : -1);
    if (CInstance* ab = Find(run.artefactBubble)) Set(ab, var::visible, 1);
    SetGlobal(var::world_number, 0);
    SetGlobal(var::loop_number, 1);
    SetGlobal(var::artefact_splinter_found, k.splinter);
    SetGlobal(var::run, k.run);
    SetGlobal(var::first_area_crow, k.firstArea);
    SetGlobal(var::first_loop_crow, k.firstArea < 0 ? 1 : 7);
    SetGlobal(var::drm_free, k.drmFree);
    SetGlobal(var::with_keyboard, k.withKeyboard);
    SetGlobal(var::shop_do_nothing, 1);
    SetGlobal(var::artefacts_available, NewList(c, {}));
    for (double v : k.pool) script::BuiltinReal(c, c, builtin::ds_list_add, GetGlobal(var::artefacts_available), v);
    g_steamUp = k.steam;
    g_achievements.clear();
    run.resets.clear();
    Set(c, var::daily_score, 100);
    for (int32_t s = 0; s < 2; ++s) {
        const Hero& h = k.heroes[s];
        CInstance* p = run.P(s);
        if (!p) continue;
        runstatetest::AtRestInMoveState(p, kSpotX + h.dx, kSpotY + h.dy);
        Set(p, var::xprevious, kSpotX + h.dx);
        Set(p, var::yprevious, kSpotY + h.dy);
        Set(p, var::player_lives, 1);
        Set(p, var::item_dist, h.itemDist);
        Set(p, var::asked_crow, s == 0 ? k.asked : 0);
        Set(p, var::player_speed, 9);
        Set(p, var::player_acc, 9);
        Set(p, var::player_deacc, 9);
        script::SetOf(int32_t(Get(p, var::take_button)), var::visible, 0);
        for (const VariableRefEntry* key : {&var::key_action, &var::key_action2}) Set(p, *key, 0);
        if (h.key) Set(p, *h.key, 1);
        SetGlobal(var::artefacts_found, h.found, s);
        SetGlobal(var::artefacts_weight, h.weight, s);
        SetGlobal(var::mp_player_speed, h.speedMp, s);
        SetGlobal(var::deals_made_counter, 4, s);
        SetGlobal(var::artefacts_singles_collected, NewList(c, {}), s);
        for (double v : h.singles)
            script::BuiltinReal(c, c, builtin::ds_list_add, GetGlobal(var::artefacts_singles_collected, s), v);
        Set(c, var::artefact_weight_old, h.shown < 0 ? h.weight : h.shown, s);
        Set(c, var::artefact_w_level, 0.5, s);
        Set(c, var::artefact_w_left, 0.7, s);
        Set(c, var::daily_mp, 3, s);
    }
}

// A hero as the step left it: the prompt, the crow's outline for it, the
// refusals, and what it still carries.
std::string HeroLine(CrowRun& run, CInstance* c, int32_t s) {
    CInstance* p = run.P(s);
    CInstance* crow = run.Crow();
    if (!p || !crow) return "gone";
    std::string line = "button " + G(script::GetOf(int32_t(Get(p, var::take_button)), var::visible)) + " outline " +
                       G(Get(crow, var::show_outline, s)) + " asked " + G(Get(p, var::asked_crow)) + " carries " +
                       G(GetGlobal(var::artefacts_found, s)) + "/" + G(GetGlobal(var::artefacts_weight, s)) +
                       " speeds " + G(Get(p, var::player_speed)) + " " + G(Get(p, var::player_acc)) + " " +
                       G(Get(p, var::player_deacc)) + " deals " + G(GetGlobal(var::deals_made_counter, s)) +
                       " display " + G(Get(c, var::artefact_weight_old, s)) + " " + G(Get(c, var::artefact_w_level, s)) +
                       " " + G(Get(c, var::artefact_w_left, s)) + " singles " +
                       ListText(c, GetGlobal(var::artefacts_singles_collected, s));
    return line;
}

// The crow, its bubbles and the run as the step left them.
// The talk timer is shown as it was set: the crow's count-down has taken
// one step's dtr from it by the time the step is over.
std::string CrowLine(CrowRun& run, CInstance* c, double d) {
    CInstance* crow = run.Crow();
    if (!crow) return "no crow";
    CInstance* b = Find(run.bubble);
    CInstance* ab = Find(run.artefactBubble);
    const double dealer = Get(crow, var::deal_with_player);
    const double alarm = Get(crow, var::delta_alarm, 1);
    std::string line = "crow " + G(Get(crow, var::interactible)) + " alarm " + G(alarm > 0 ? alarm + d : alarm) +
                       " bubble " + (b ? G(Get(b, var::show_text_switch)) + G(Get(b, var::show_text)) +
                                             G(Get(b, var::made_deal))
                                       : "gone") +
                       " wish " + (ab ? G(Get(ab, var::visible)) : "gone");
    if (script::Eq(Get(crow, var::made_deal), 1) || script::Eq(Get(crow, var::take_artefacts), 1))
        line += " deal " + G(Get(crow, var::made_deal)) + G(Get(crow, var::take_artefacts)) + " with " +
                (dealer == run.playerIds[0] ? "first" : dealer == run.playerIds[1] ? "second" : G(dealer)) + " " +
                G(Get(crow, var::deal_player_number)) + " count " + G(Get(crow, var::deal_artefacts_count)) +
                " weight " + G(Get(crow, var::deal_weight));
    line += " | idle " + G(GetGlobal(var::shop_do_nothing)) + " first " + G(GetGlobal(var::first_area_crow)) + "/" +
            G(GetGlobal(var::first_loop_crow)) + " daily " + G(Get(c, var::daily_mp, 0)) + " " +
            G(Get(c, var::daily_mp, 1)) + " " + G(Get(c, var::daily_score)) + " pool " +
            ListText(c, GetGlobal(var::artefacts_available)) + " resets";
    for (const std::vector<double>& r : run.resets) {
        line += " (";
        for (size_t i = 0; i < r.size(); ++i) line += (i ? "," : "") + G(r[i]);
        line += ")";
    }
    line += " ach";
    for (const std::string& a : g_achievements) line += " " + a;
    return line;
}

void RunCases(const std::vector<Case>& cases, double d) {
    CrowRun run;
    *run.dtr = d;
    if (d == 2) run.harness.SetStepTime(1000000 / 30);
    std::map<int32_t, size_t> at;
    for (size_t k = 0; k < cases.size(); ++k) at[CrowRun::kFirst + int32_t(k)] = k;
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const auto it = at.find(frame);
        if (it != at.end()) Stage(run, cases[it->second], c);
    };
    run.afterStep = [&](int32_t frame, CInstance* c) {
        const auto it = at.find(frame);
        if (it == at.end()) return;
        const Case& k = cases[it->second];
        run.harness.Report(k.name + " = " + HeroLine(run, c, 0) + " || " + HeroLine(run, c, 1) + " || " +
                           CrowLine(run, c, d));
    };
    const auto lines = controllerstep::Lines(run.Run(CrowRun::kFirst + int32_t(cases.size()) + 1));
    EXPECT_EQ(lines.count("crows"), 0u) << lines.at("crows");
    for (const Case& k : cases) {
        const auto it = lines.find(k.name);
        EXPECT_EQ(it == lines.end() ? "missing" : it->second, k.want) << k.name;
    }
}

// The second hero stands well away unless a case brings it in.
constexpr double kAway = 120;
Hero Away() {
    Hero h;
    h.dx = kAway;
    return h;
}
Hero At(double dx, double found, double weight, const VariableRefEntry* key = &var::key_action) {
    Hero h;
    h.dx = dx;
    h.found = found;
    h.weight = weight;
    h.key = key;
    return h;
}

// A hero away from the counter with nothing, as the second one stands in
// most cases, seen after its step.
const std::string kAwayLine = "button 0 outline 0 asked 0 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles []";
const std::string kQuiet = " | idle 1 first -1/1 daily 3 3 100 pool [] resets ach";

TEST(ShopCrowMove, ThePromptShowsOnlyAtTheCounterWhileTheCrowCanHearTheHero) {
    std::vector<Case> cases;
    auto add = [&](Case k) { cases.push_back(k); };
    // Standing, no key: the prompt and the outline only.
    Case k = C("29.99 away, no key", At(29.99, 0, 0, nullptr), Away());
    k.want = "button 1 outline 1 asked 0 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " +
             kAwayLine + " || crow 1 alarm -1 bubble 000 wish 1" + kQuiet;
    add(k);
    k = C("30 away, pressed", At(30, 0, 0), Away());
    k.want = "button 0 outline 0 asked 0 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " +
             kAwayLine + " || crow 1 alarm -1 bubble 000 wish 1" + kQuiet;
    add(k);
    k = C("display behind the weight, pressed", At(5, 2, 1.1), Away());
    k.heroes[0].shown = 0.6;
    k.want = "button 0 outline 0 asked 0 carries 2/1.1 speeds 9 9 9 deals 4 display 0.6 0.5 0.7 singles [] || " +
             kAwayLine + " || crow 1 alarm -1 bubble 000 wish 1" + kQuiet;
    add(k);
    k = C("an item in reach, pressed", At(5, 2, 1.1), Away());
    k.heroes[0].itemDist = 1;
    k.want = "button 0 outline 0 asked 0 carries 2/1.1 speeds 9 9 9 deals 4 display 1.1 0.5 0.7 singles [] || " +
             kAwayLine + " || crow 1 alarm -1 bubble 000 wish 1" + kQuiet;
    add(k);
    // Busy with a talk: only a hero with artefacts is heard.
    k = C("talking, nothing carried, pressed", At(5, 0, 0), Away());
    k.interactible = 0;
    k.talking = 200;
    k.want = "button 0 outline 0 asked 0 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " +
             kAwayLine + " || crow 0 alarm 200 bubble 010 wish 1" + kQuiet;
    add(k);
    k = C("busy and silent, carrying, pressed", At(5, 2, 1.1), Away());
    k.interactible = 0;
    k.want = "button 0 outline 0 asked 0 carries 2/1.1 speeds 9 9 9 deals 4 display 1.1 0.5 0.7 singles [] || " +
             kAwayLine + " || crow 0 alarm -1 bubble 000 wish 1" + kQuiet;
    add(k);
    k = C("busy, its bubble gone, carrying, pressed", At(5, 2, 1.1), Away());
    k.interactible = 0;
    k.bubbleGone = true;
    k.want = "button 0 outline 0 asked 0 carries 2/1.1 speeds 9 9 9 deals 4 display 1.1 0.5 0.7 singles [] || " +
             kAwayLine + " || crow 0 alarm -1 bubble 000 wish 1" + kQuiet;
    add(k);
    // The second action key is the keyboard hero's alone.
    k = C("second key, not the keyboard hero", At(5, 0, 0, &var::key_action2), Away());
    k.withKeyboard = 1;
    k.want = "button 1 outline 1 asked 0 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " +
             kAwayLine + " || crow 1 alarm -1 bubble 000 wish 1" + kQuiet;
    add(k);
    k = C("second key, the keyboard hero", At(5, 0, 0, &var::key_action2), Away());
    k.withKeyboard = 0;
    k.want = "button 1 outline 1 asked 1 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " +
             kAwayLine + " || crow 0 alarm 360 bubble 110 wish 1 | idle 0 first -1/1 daily 3 3 100 pool [] resets ach";
    add(k);
    RunCases(cases, 1);
}

// The crow's two answers, at both frame rates: the talk (and the achievement
// of the third ask and later, where Steam can take it), and the deal, which
// cuts a talk short, strips only the dealer and counts once.
TEST(ShopCrowMove, TheCrowTalksToAHeroWithNothingToSellAndTakesEveryArtefactOfOneWhoHasSome) {
    std::vector<Case> cases;
    auto add = [&](Case k) { cases.push_back(k); };
    const std::string nobody = "button 0 outline 0 asked 0 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles []";
    const std::string talks = " || crow 0 alarm 360 bubble 110 wish ";
    const std::string after = " | idle 0 first -1/1 daily 3 3 100 pool [] resets ach";
    Case k = C("first refusal", At(5, 0, 0), Away());
    k.want = "button 1 outline 1 asked 1 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " + nobody +
             talks + "1" + after;
    add(k);
    k = C("third refusal", At(5, 0, 0), Away());
    k.asked = 2;
    k.artefactBubble = true;
    k.want = "button 1 outline 1 asked 3 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " + nobody +
             talks + "0" + after + " ach_annoying_customer";
    add(k);
    k = C("fourth refusal, no Steam in the build", At(5, 0, 0), Away());
    k.asked = 3;
    k.drmFree = 1;
    k.want = "button 1 outline 1 asked 4 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " + nobody +
             talks + "1" + after;
    add(k);
    k = C("fifth refusal, Steam down", At(5, 0, 0), Away());
    k.asked = 4;
    k.steam = 0;
    k.want = "button 1 outline 1 asked 5 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " + nobody +
             talks + "1" + after;
    add(k);
    k = C("sixth refusal", At(5, 0, 0), Away());
    k.asked = 5;
    k.want = "button 1 outline 1 asked 6 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " + nobody +
             talks + "1" + after + " ach_annoying_customer";
    add(k);
    k = C("the splinter's world, carrying", At(5, 2, 1.1), Away());
    k.splinter = 0;
    k.want = "button 1 outline 1 asked 1 carries 2/1.1 speeds 9 9 9 deals 4 display 1.1 0.5 0.7 singles [] || " +
             nobody + talks + "1" + after;
    add(k);
    // Its speech bubble gone: the crow still answers, and nothing is
    // written through the stale id.
    k = C("refusal, the speech bubble gone", At(5, 0, 0), Away());
    k.bubbleGone = true;
    k.want = "button 1 outline 1 asked 1 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " + nobody +
             " || crow 0 alarm 360 bubble 000 wish 1" + after;
    add(k);
    // The second hero (the other screen place) deals while the crow talks
    // to someone: the talk is cut, only its display entry empties, its
    // singles go back once each, the daily run scores 30.
    Hero first = Away();
    first.found = 1;
    first.weight = 0.9;
    Hero dealer = At(-5, 3, 1.7);
    dealer.singles = {5, 17};
    dealer.speedMp = 1.5;
    k = C("deal cutting a talk, daily run", first, dealer);
    k.interactible = 0;
    k.talking = 200;
    k.artefactBubble = true;
    k.run = 2;
    k.pool = {17, 40};
    k.want = "button 0 outline 0 asked 0 carries 1/0.9 speeds 9 9 9 deals 4 display 0.9 0.5 0.7 singles [] || "
             "button 1 outline 1 asked 0 carries 0/0 speeds 3 0.6 0.225 deals 5 display 0 0 0.1 singles [] || "
             "crow 0 alarm -1 bubble 001 wish 0 deal 11 with second 1 count 3 weight 1.7"
             " | idle 0 first 0/1 daily 3 1 130 pool [17 40 5] resets (1,1) ach";
    add(k);
    // A listening crow: nothing to cut; the first deal was made long ago.
    Hero seller = At(5, 1, 0.4);
    seller.singles = {8, 8};
    k = C("deal, a later one, normal run", seller, Away());
    k.firstArea = 3;
    k.want = "button 1 outline 1 asked 0 carries 0/0 speeds 2 0.4 0.15 deals 5 display 0 0 0.1 singles [] || " +
             nobody +
             " || crow 0 alarm -1 bubble 001 wish 1 deal 11 with first 0 count 1 weight 0.4"
             " | idle 0 first 3/7 daily 3 3 100 pool [8] resets (0,0) ach";
    add(k);
    // Both press in one step: the first in step order is answered; the
    // other then finds the crow busy and, carrying nothing, no prompt.
    k = C("two heroes, neither carrying", At(5, 0, 0), At(-5, 0, 0));
    k.want = "button 1 outline 1 asked 1 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || " + nobody +
             talks + "1" + after;
    add(k);
    k = C("two heroes, the second carrying", At(5, 0, 0), At(-5, 2, 0.8));
    k.want = "button 1 outline 1 asked 1 carries 0/0 speeds 9 9 9 deals 4 display 0 0.5 0.7 singles [] || "
             "button 1 outline 1 asked 0 carries 0/0 speeds 2 0.4 0.15 deals 5 display 0 0 0.1 singles [] || "
             "crow 0 alarm -1 bubble 101 wish 1 deal 11 with second 1 count 2 weight 0.8"
             " | idle 0 first 0/1 daily 3 3 100 pool [] resets (1,1) ach";
    add(k);
    for (double d : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + Num(d));
        RunCases(cases, d);
    }
}

// A whole trade through the real input and the crow's own events, at both
// frame rates: the press at the counter, the crow's two artefacts, the one
// gift, and the crow listening again once its alarms have run, when the
// hero, now carrying nothing, has the prompt again and a press is a talk.
TEST(ShopCrowMove, AfterATradeTheCrowListensAgainAndTalksToTheStrippedHero) {
    for (double d : {1.0, 2.0}) {
        SCOPED_TRACE("dtr " + Num(d));
        CrowRun run;
        *run.dtr = d;
        if (d == 2) run.harness.SetStepTime(1000000 / 30);
        constexpr int32_t kDeal = 8, kFrames = 400;
        int32_t reopened = -1, gift = -1, askedAgain = -1;
        std::string made;
        run.beforeStep = [&](int32_t frame, CInstance* c) {
            CInstance* crow = run.Crow();
            CInstance* p = run.P(0);
            if (!crow || !p) return;
            if (frame == kDeal - 1) {
                Case k = C("trade", At(5, 2, 0.6, nullptr), Away());
                Stage(run, k, c);
            }
            if (frame > kDeal && reopened < 0 && script::Eq(Get(crow, var::interactible), 1)) {
                reopened = frame - 1;
                run.Press(frame + 1, 0, var::key_action);
            }
            if (frame > kDeal && gift < 0 && !gameharness::LiveInstances(kShopGift).empty()) gift = frame - 1;
            if (reopened >= 0 && frame == reopened + 3) {
                askedAgain = int32_t(Get(p, var::asked_crow));
                for (const gameharness::InstanceRecord& r : run.harness.created)
                    if (r.object == game::object::o_shop_artefact) made += "a";
                    else if (r.object == kShopGift) made += "g";
                run.harness.Report("made = " + made);
                run.harness.Report("order = " + std::string(gift > kDeal && reopened > gift ? "gift, then listening"
                                                                                             : "out of order"));
                run.harness.Report("again = asked " + Num(askedAgain) + " " + HeroLine(run, c, 0) + " || " +
                                   CrowLine(run, c, d));
                run.harness.FinishAfterThisFrame();
            }
        };
        run.Press(kDeal, 0, var::key_action);
        run.afterStep = [&](int32_t frame, CInstance* c) {
            if (frame == kDeal) run.harness.Report("deal = " + HeroLine(run, c, 0) + " || " + CrowLine(run, c, d));
        };
        const auto lines = controllerstep::Lines(run.Run(kFrames));
        auto at = [&](const char* key) {
            const auto it = lines.find(key);
            return it == lines.end() ? std::string("missing") : it->second;
        };
        EXPECT_EQ(at("deal"), "button 1 outline 1 asked 0 carries 0/0 speeds 2 0.4 0.15 deals 5 display 0 0 0.1 "
                              "singles [] || crow 0 alarm -1 bubble 001 wish 1 deal 11 with first 0 count 2 weight 0.6"
                              " | idle 0 first 0/1 daily 3 3 100 pool [] resets (0,0) ach");
        EXPECT_EQ(at("made"), "aag");
        EXPECT_EQ(at("order"), "gift, then listening");
        EXPECT_EQ(at("again"), "asked 1 button 1 outline 1 asked 1 carries 0/0 speeds 2 0.4 0.15 deals 5 display 0 "
                               "0 0.1 singles [] || crow 0 alarm 360 bubble 111 wish 1 deal 10 with -1 -1 count 0 "
                               "weight 0.6 | idle 0 first 0/1 daily 3 3 100 pool [] resets (0,0) ach");
    }
}

// The section on its own, as the move state runs it after the other shop
// interactions: a prompt one of them showed stays when the hero is away from
// the counter, but the crow's outline for the hero goes either way; the
// crow's prompt claims the step's prompt; the achievement and the artefact
// reset run under their own lines of the state.
TEST(ShopCrowMove, AwayFromTheCounterAPromptShownBeforeStaysAndTheOutlineGoes) {
    CrowRun run;
    std::vector<int32_t> resetLines;
    run.harness.WatchScript(game::row::ResetArtefacts, [&resetLines](CInstance*, CInstance*, int, ScriptValue**) {
        const StackTraceRecord* head = StackTrace_Head();
        resetLines.push_back(head ? head->line : -1);
    });
    struct Direct {
        const char* name;
        Hero hero;
        double claimed;  // prompt_shown when the section begins
        double asked;
        std::string want;
    };
    Hero away = Away();
    away.dx = 40;
    const std::vector<Direct> cases = {
        {"away, claimed", away, 1, 0, "button 1 outline 0 claimed 1 asked 0 lines"},
        {"away, unclaimed", away, 0, 0, "button 0 outline 0 claimed 0 asked 0 lines"},
        {"at the counter", At(5, 0, 0, nullptr), 0, 0, "button 1 outline 1 claimed 1 asked 0 lines"},
        {"third ask", At(5, 0, 0), 0, 2, "button 1 outline 1 claimed 1 asked 3 lines achievement@1326"},
        {"deal", At(5, 1, 0.3), 1, 0, "button 1 outline 1 claimed 1 asked 0 lines reset@1362"},
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        if (frame != CrowRun::kFirst) return;
        CInstance* p = run.P(0);
        CInstance* crow = run.Crow();
        if (!p || !crow) return;
        for (const Direct& d : cases) {
            Case k = C(d.name, d.hero, Away());
            k.asked = d.asked;
            Stage(run, k, c);
            script::SetOf(int32_t(Get(p, var::take_button)), var::visible, 1);
            Set(crow, var::show_outline, 1, 0);
            g_achievementLines.clear();
            resetLines.clear();
            player_states::MoveLocals m;
            m.prompt_shown = d.claimed;
            {
                script::Frame state("tsl_Script_PlayerMoveState");
                player_states::ShopCrowDeal(p, p, m);
            }
            std::string line = "button " + G(script::GetOf(int32_t(Get(p, var::take_button)), var::visible)) +
                               " outline " + G(Get(crow, var::show_outline, 0)) + " claimed " + G(m.prompt_shown) +
                               " asked " + G(Get(p, var::asked_crow)) + " lines";
            for (int32_t l : g_achievementLines) line += " achievement@" + Num(l);
            for (int32_t l : resetLines) line += " reset@" + Num(l);
            run.harness.Report(std::string(d.name) + " = " + line);
        }
        Stage(run, C("rest", Away(), Away()), c);
    };
    const auto lines = controllerstep::Lines(run.Run(CrowRun::kFirst + 1));
    for (const Direct& d : cases) {
        const auto it = lines.find(d.name);
        EXPECT_EQ(it == lines.end() ? "missing" : it->second, d.want) << d.name;
    }
}

// A third hero has no display entry of its own: like every hero but the
// first screen place's, it is weighed against entry 1 and its deal empties
// entry 1.
TEST(ShopCrowMove, AThirdHeroIsWeighedAgainstTheSecondEntryOfTheDisplay) {
    CrowRun run;
    run.level.players = 3;
    struct Third {
        const char* name;
        double entry1;  // what display entry 1 shows
        std::string want;
    };
    const std::vector<Third> cases = {
        {"entry 1 shows another weight", 0.9, "button 0 outline 0 carries 1/0.5 display 0.2 0.9"},
        {"entry 1 shows its weight", 0.5, "button 1 outline 1 carries 0/0 display 0.2 0 deal count 1 weight 0.5"},
    };
    run.beforeStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = frame - CrowRun::kFirst;
        CInstance* p = run.PlayerIn(2);
        if (k < 0 || k >= int32_t(cases.size()) || !p) return;
        Stage(run, C(cases[size_t(k)].name, Away(), Away()), c);
        runstatetest::AtRestInMoveState(p, kSpotX, kSpotY + 3);
        Set(p, var::xprevious, kSpotX);
        Set(p, var::yprevious, kSpotY + 3);
        Set(p, var::player_lives, 1);
        Set(p, var::item_dist, 0);
        Set(p, var::key_action, 1);
        script::SetOf(int32_t(Get(p, var::take_button)), var::visible, 0);
        SetGlobal(var::artefacts_found, 1, 2);
        SetGlobal(var::artefacts_weight, 0.5, 2);
        SetGlobal(var::mp_player_speed, 1, 2);
        SetGlobal(var::artefacts_singles_collected, NewList(c, {}), 2);
        Set(c, var::artefact_weight_old, 0.2, 0);
        Set(c, var::artefact_weight_old, cases[size_t(k)].entry1, 1);
        Set(c, var::story_ui_text, run.playerIds[2], 2);
    };
    run.afterStep = [&](int32_t frame, CInstance* c) {
        const int32_t k = frame - CrowRun::kFirst;
        CInstance* p = run.PlayerIn(2);
        CInstance* crow = run.Crow();
        if (k < 0 || k >= int32_t(cases.size()) || !p || !crow) return;
        std::string line = "button " + G(script::GetOf(int32_t(Get(p, var::take_button)), var::visible)) +
                           " outline " + G(Get(crow, var::show_outline, 2)) + " carries " +
                           G(GetGlobal(var::artefacts_found, 2)) + "/" + G(GetGlobal(var::artefacts_weight, 2)) +
                           " display " + G(Get(c, var::artefact_weight_old, 0)) + " " +
                           G(Get(c, var::artefact_weight_old, 1));
        if (script::Eq(Get(crow, var::take_artefacts), 1) && Get(crow, var::deal_with_player) == run.playerIds[2])
            line += " deal count " + G(Get(crow, var::deal_artefacts_count)) + " weight " +
                    G(Get(crow, var::deal_weight));
        run.harness.Report(std::string(cases[size_t(k)].name) + " = " + line);
    };
    const auto lines = controllerstep::Lines(run.Run(CrowRun::kFirst + int32_t(cases.size()) + 1));
    for (const Third& t : cases) {
        const auto it = lines.find(t.name);
        EXPECT_EQ(it == lines.end() ? "missing" : it->second, t.want) << t.name;
    }
}

}  // namespace shop_move_crow
