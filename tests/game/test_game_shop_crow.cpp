// The crow keeper in a running level, made where the shop's generator puts it:
// a deal written onto it as the player's move state writes one (amazed pose,
// the artefacts sent one by one, the column cleared, the give and its gift),
// and its talk through the thought bubble (the lines, the three growing
// parts, the bob), at both frame times and across a pause.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/RunStateSupport.h"

namespace shop_crow_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCrow = 347;          // o_shop_crow
constexpr int32_t kBubble = 359;        // o_shop_crow_text_bubble
constexpr int32_t kShopArtefact = 360;  // o_shop_artefact
constexpr int32_t kShopGift = 361;      // o_shop_gift
constexpr int32_t kArtefactBubble = 363;  // o_artefact_bubble
constexpr double kCrowX = 194, kCrowY = 177;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

inline CInstance* Find(double id) { return id >= 100000 ? InstanceHash::Find(int32_t(id)) : nullptr; }
inline double Make(CInstance* by, int32_t object, double x, double y, double depth) {
    return script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object);
}
inline double Arg(int argc, ScriptValue** args, int i) {
    return argc > i && args[i] ? ScriptValue_ToReal(*args[i]) : -99999;
}
inline std::string Text(const std::map<std::string, std::string>& lines, const std::string& key) {
    auto it = lines.find(key);
    return it == lines.end() ? "missing" : it->second;
}
inline double Cell(CInstance* c, double column, double row) {
    return script::BuiltinReal(c, c, builtin::ds_grid_get, script::GetGlobal(var::artefacts_grid), column, row);
}
inline void SetCell(CInstance* c, double column, double row, double v) {
    script::Value r;
    script::Builtin(c, c, r, builtin::ds_grid_set, script::GetGlobal(var::artefacts_grid), column, row, v);
}
// Which crow line a bubble shows: the number N of the key "crow_msg_N" whose
// text it holds, -1 for none.
inline int32_t LineOf(CInstance* c, CInstance* bubble) {
    script::Value said, texts;
    script::Read(bubble, var::bubble_text.slot, *said);
    const char* s = said->GetStringText();
    script::ReadGlobal(var::lan_map.slot, *texts);
    for (int32_t n = 0; n <= 18 && s; ++n) {
        script::Value text;
        const std::string key = "crow_msg_" + std::to_string(n);
        script::Builtin(c, c, text, builtin::ds_map_find_value, texts, key.c_str());
        const char* t = text->GetStringText();
        if (t && std::string(t) == s) return n;
    }
    return -1;
}

struct Sound {
    double sound, priority, pitch;
    int32_t frame;
};

// ---------------------------------------------------------------------------
// A deal

// Player 1 hands over three artefacts (5, 17, 33 in its column of the grid;
// player 0's column holds 7 and stays). The test stands in for the move
// state's write of the deal and, since it takes each artefact away on the
// frame after it leaves, for its landing (1 added to `artefacts_received`).
// Steps are counted from the deal's first step (1).
inline std::map<std::string, std::string> DealRun(bool halfSpeed) {
    runstatetest::LevelRun run;
    run.level.players = 2;
    const double dtr = halfSpeed ? 2 : 1;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    const int32_t frames = halfSpeed ? 72 : 130;
    constexpr double kPx = 150, kPy = 205;
    struct Seen {
        CInstance* crow = nullptr;
        int32_t dealFrame = -1;
        std::vector<Sound> sounds;
        std::vector<std::string> artefacts;  // "number x y" in the order they left
        std::map<int32_t, double> sprite, stepIndex;
        int32_t cleared = -1, giveStart = -1, idleAgain = -1, interactible = -1, gift = -1, talkEnd = -1;
        std::string amazed, gone, giveHand, giftSeen, idleLook, line = "none";
        double keptColumn = -1, alarmAfterGive = -1;
    };
    Seen seen;
    const auto sound = [&run, &seen](int pitchArg) {
        return [&run, &seen, pitchArg](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (self == seen.crow)
                seen.sounds.push_back(
                    {Arg(argc, args, 0), Arg(argc, args, 1), Arg(argc, args, pitchArg), run.harness.FramesStarted() - 1});
        };
    };
    run.harness.WatchScript(game::row::PlayNewSound, sound(2));
    run.harness.WatchScript(game::row::PlaySound, sound(3));
    // The gift, as the crow has just put it down and told it the deal.
    run.harness.WatchScript(game::row::PlaySound, [&run, &seen](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self != seen.crow) return;
        const std::vector<int32_t> gifts = gameharness::LiveInstances(kShopGift);
        CInstance* g = gifts.empty() ? nullptr : InstanceHash::Find(gifts.back());
        if (!g) return;
        seen.gift = run.harness.FramesStarted() - 1;
        seen.giftSeen = Num(double(gifts.size())) + " at " + Num(g->x) + " " + Num(g->y) + " depth " +
                        Num(Get(g, var::depth)) + " mp " + Num(Get(g, var::mp)) + " weight " +
                        Num(Get(g, var::deal_weight)) + " player " +
                        (Get(g, var::gift_pl) == run.playerIds[1] ? "1" : Num(Get(g, var::gift_pl)));
    });
    run.harness.WatchEvent(game::event::o_shop_crow_Step_0, [&run, &seen](CInstance* self, CInstance*) {
        if (self == seen.crow) seen.stepIndex[run.harness.FramesStarted() - 1] = Get(self, var::image_index);
    });
    run.setUp = [&seen](int32_t frame, CInstance* c) {
        SetCell(c, 0, 0, 7);
        SetCell(c, 1, 0, 5);
        SetCell(c, 1, 1, 17);
        SetCell(c, 1, 2, 33);
        seen.crow = Find(Make(c, kCrow, kCrowX, kCrowY, 0));
        seen.dealFrame = frame + 2;
    };
    run.beforeStep = [&run, &seen, dtr, frames](int32_t frame, CInstance* c) {
        CInstance* crow = seen.crow;
        CInstance* p1 = run.PlayerIn(1);
        if (!crow || !p1) return;
        Set(p1, var::x, kPx);
        Set(p1, var::y, kPy);
        const int32_t step = frame - seen.dealFrame + 1;  // the deal step this frame's crow step is
        CInstance* bubble = Find(Get(crow, var::text_bubble));
        if (frame == seen.dealFrame) {
            // The move state's write of a deal.
            Set(crow, var::made_deal, 1);
            if (bubble) Set(bubble, var::made_deal, 1);
            Set(crow, var::deal_with_player, run.playerIds[1]);
            Set(crow, var::deal_player_number, 1);
            Set(crow, var::take_artefacts, 1);
            Set(crow, var::deal_artefacts_count, 3);
            Set(crow, var::deal_weight, 1.1);
            Set(crow, var::interactible, 0);
        }
        if (frame == seen.dealFrame + 1) {
            CInstance* shadow = Find(Get(crow, var::shadow));
            CInstance* outline = Find(Get(crow, var::outline));
            seen.amazed = Num(Get(crow, var::sprite_index)) + " shadow " +
                          Num(shadow ? Get(shadow, var::sprite_index) : -1) + " still " +
                          Num(Get(crow, var::delta_image_speed)) + " idle alarm " +
                          Num(Get(crow, var::delta_alarm, 0)) + " outline " +
                          Num(outline ? Get(outline, var::visible) : -1);
        }
        // Each artefact that left in the last step: noted, taken away, counted.
        for (int32_t id : gameharness::LiveInstances(kShopArtefact)) {
            CInstance* a = InstanceHash::Find(id);
            if (!a) continue;
            seen.artefacts.push_back(Num(Get(a, var::artefact_number)) + " " + Num(a->x) + " " + Num(a->y));
            script::Value r;
            script::Builtin(c, c, r, builtin::instance_destroy, double(id));
            Set(crow, var::artefacts_received, Get(crow, var::artefacts_received) + 1);
        }
        if (seen.cleared < 0 && step > 1 && Cell(c, 1, 0) == 0 && Cell(c, 1, 1) == 0 && Cell(c, 1, 2) == 0) {
            seen.cleared = step - 1;
            seen.keptColumn = Cell(c, 0, 0);
        }
        const double sprite = Get(crow, var::sprite_index);
        seen.sprite[frame] = sprite;
        if (seen.giveStart < 0 && sprite == 624) {
            seen.giveStart = step - 1;
            seen.giveHand = "mp " + Num(Get(crow, var::gift_mp)) + " player " +
                            (Get(crow, var::gift_pl) == run.playerIds[1] ? "1" : "other") + " dealer " +
                            Num(Get(crow, var::deal_with_player)) + " " + Num(Get(crow, var::deal_player_number)) +
                            " take " + Num(Get(crow, var::take_artefacts)) + " count " +
                            Num(Get(crow, var::deal_artefacts_count)) + " received " +
                            Num(Get(crow, var::artefacts_received)) + " next " +
                            Num(Get(crow, var::curret_artefact)) + " weight " + Num(Get(crow, var::deal_weight));
            // A line asked for after the deal.
            if (bubble) {
                Set(bubble, var::show_text_switch, 1);
                Set(bubble, var::show_text, 1);
            }
        }
        if (seen.giveStart >= 0 && seen.line == "none" && bubble && Get(bubble, var::show_text_switch) == 0)
            seen.line = Num(LineOf(c, bubble));
        if (seen.interactible < 0 && step > 1 && Get(crow, var::interactible) == 1) seen.interactible = step - 1;
        if (seen.talkEnd < 0 && seen.giveStart >= 0 && bubble && Get(bubble, var::show_text) == 0)
            seen.talkEnd = step - 1;
        if (seen.giveStart >= 0 && seen.idleAgain < 0 && sprite == 619) {
            seen.idleAgain = step - 1;
            CInstance* shadow = Find(Get(crow, var::shadow));
            CInstance* outline = Find(Get(crow, var::outline));
            seen.idleLook = "shadow " + Num(shadow ? Get(shadow, var::sprite_index) : -1) + " outline " +
                            Num(outline ? Get(outline, var::sprite_index) : -1) + " speed " +
                            Num(Get(crow, var::delta_image_speed));
            seen.alarmAfterGive = Get(crow, var::delta_alarm, 0);
        }
        if (frame != frames - 1) return;
        const int32_t deal = seen.dealFrame;
        std::string made;
        for (const gameharness::InstanceRecord& rec : run.harness.created)
            if (rec.object == kShopArtefact) made += Num(rec.frame - deal + 1) + " ";
        run.harness.Report("artefacts at = " + made);
        std::string list;
        for (const std::string& a : seen.artefacts) list += a + "; ";
        run.harness.Report("artefacts = " + list);
        std::string sends, amazedSounds, giftSounds;
        for (const Sound& s : seen.sounds) {
            const std::string at = Num(s.frame - deal + 1) + " p" + Num(s.priority) + " " + Num(s.pitch) + ";";
            if (s.sound >= 50 && s.sound <= 52) sends += at;
            if (s.sound >= 57 && s.sound <= 59) amazedSounds += at;
            if (s.sound == 53 || s.sound == 54) giftSounds += at;
        }
        run.harness.Report("send sounds = " + sends);
        run.harness.Report("amazed sounds = " + amazedSounds);
        run.harness.Report("gift sounds = " + giftSounds);
        run.harness.Report("amazed = " + seen.amazed);
        run.harness.Report("cleared = " + Num(seen.cleared) + " kept " + Num(seen.keptColumn));
        run.harness.Report("give after last arrival = " + Num(seen.giveStart - seen.cleared));
        run.harness.Report("give hand = " + seen.giveHand);
        run.harness.Report("gift = " + seen.giftSeen);
        const int32_t giftFrame = seen.gift;
        const bool past = giftFrame > 0 && seen.stepIndex.count(giftFrame) && script::Gt(seen.stepIndex[giftFrame], 2) &&
                          script::Le(seen.stepIndex[giftFrame - 1], 2) && seen.sprite[giftFrame] == 624;
        run.harness.Report("gift index = " + std::string(past ? "first past 2" : "wrong"));
        run.harness.Report("gifts made = " + Num(double(gameharness::LiveInstances(kShopGift).size())));
        run.harness.Report("talk ends after give = " + Num(seen.talkEnd - seen.giveStart));
        run.harness.Report("interactible after give = " + Num(seen.interactible - seen.giveStart));
        run.harness.Report("line after deal = " + seen.line);
        run.harness.Report("give length = " + Num(seen.idleAgain - seen.giveStart));
        run.harness.Report("idle again = " + seen.idleLook);
        const double a = seen.alarmAfterGive;
        run.harness.Report("idle alarm = " + std::string(a >= 180 - 2 * dtr && a <= 360 ? "3-6 s" : Num(a)));
    };
    return controllerstep::Lines(run.Run(frames));
}

struct DealCase {
    bool halfSpeed;
    std::string artefactsAt, sends, cleared, give, interactible, giveLength;
};

TEST(ShopCrow, ADealSendsEachArtefactInTurnAndGivesOneGiftForThemAll) {
    // Artefacts leave when the timer (dtr a step) reaches 0, 9 and 18; a
    // step of 1/30 s is a dtr just under 2, so the third waits for step 10.
    // The column clears on the step after the last left, which is also the
    // step the last landing is noticed: the give starts 30 reference steps
    // later, counting that step. The give (6 frames at 0.1) plays its 60
    // reference steps, and the idle shows on the step after its end; the
    // talk ends one second into the give.
    const DealCase cases[] = {
        {false, "1 9 18 ", "1 p10 -1;9 p10 -1;18 p10 -1;", "19 kept 7", "29", "60", "62"},
        {true, "1 5 10 ", "1 p10 -1;5 p10 -1;10 p10 -1;", "11 kept 7", "14", "30", "32"},
    };
    for (const DealCase& k : cases) {
        SCOPED_TRACE(k.halfSpeed ? "dtr 2" : "dtr 1");
        const std::map<std::string, std::string> lines = DealRun(k.halfSpeed);
        EXPECT_EQ(Text(lines, "artefacts at"), k.artefactsAt);
        EXPECT_EQ(Text(lines, "artefacts"), "5 150 205; 17 150 205; 33 150 205; ");
        EXPECT_EQ(Text(lines, "send sounds"), k.sends);
        EXPECT_EQ(Text(lines, "amazed sounds"), "1 p11 -1;");
        EXPECT_EQ(Text(lines, "amazed"), "623 shadow 625 still 0 idle alarm -1 outline 0");
        EXPECT_EQ(Text(lines, "cleared"), k.cleared);
        EXPECT_EQ(Text(lines, "give after last arrival"), k.give);
        EXPECT_EQ(Text(lines, "give hand"), "mp 3 player 1 dealer -1 -1 take 0 count 0 received 0 next 1 weight 1.1");
        EXPECT_EQ(Text(lines, "gift"), "1 at 194 192 depth -9990 mp 3 weight 1.1 player 1");
        EXPECT_EQ(Text(lines, "gift sounds").size() > 0 && Text(lines, "gift sounds").find(';') ==
                      Text(lines, "gift sounds").size() - 1,
                  true)
            << Text(lines, "gift sounds");
        EXPECT_EQ(Text(lines, "gift index"), "first past 2");
        EXPECT_EQ(Text(lines, "talk ends after give"), k.interactible);
        EXPECT_EQ(Text(lines, "interactible after give"), k.interactible);
        const int32_t line = std::stoi(Text(lines, "line after deal"));
        EXPECT_GE(line, 10);
        EXPECT_LE(line, 18);
        EXPECT_EQ(Text(lines, "give length"), k.giveLength);
        EXPECT_EQ(Text(lines, "idle again"), "shadow 621 outline 622 speed 0.13");
        EXPECT_EQ(Text(lines, "idle alarm"), "3-6 s");
    }
}

}  // namespace shop_crow_test
