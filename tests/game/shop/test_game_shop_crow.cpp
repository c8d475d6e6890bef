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
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"

namespace shop_crow_test {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Num;
using script::Get;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCrow = game::object::o_shop_crow;
constexpr int32_t kBubble = game::object::o_shop_crow_text_bubble;
constexpr int32_t kGiftShadow = game::object::o_shop_gift_shadow;    // plain decor
constexpr double kCrowX = 194, kCrowY = 177;
constexpr uint64_t kHalfSpeedStep = 1000000 / 30;  // dtr 2

using gametest::Find;
using gametest::Make;
using gametest::Arg;
using gametest::Text;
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
inline std::map<std::string, std::string> DealRun(bool halfSpeed, bool goneDealer) {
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
        double keptColumn = -1, alarmAfterGive = -1, dealer = -1;
    };
    Seen seen;
    const auto sound = [&run, &seen](int pitchArg) {
        return [&run, &seen, pitchArg](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (self == seen.crow)
                seen.sounds.push_back(
                    {Arg(argc, args, 0), Arg(argc, args, 1), Arg(argc, args, pitchArg),
                     run.harness.FramesStarted() - 1});
        };
    };
    run.harness.WatchScript(game::row::PlayNewSound, sound(2));
    run.harness.WatchScript(game::row::PlaySound, sound(3));
    // The gift, as the crow has just put it down and told it the deal.
    run.harness.WatchScript(game::row::PlaySound, [&run, &seen](CInstance* self, CInstance*, int, ScriptValue**) {
        if (self != seen.crow) return;
        const std::vector<int32_t> gifts = gameharness::LiveInstances(game::object::o_shop_gift);
        CInstance* g = gifts.empty() ? nullptr : InstanceHash::Find(gifts.back());
        if (!g) return;
        seen.gift = run.harness.FramesStarted() - 1;
        seen.giftSeen = Num(double(gifts.size())) + " at " + Num(g->x) + " " + Num(g->y) + " depth " +
                        Num(Get(g, var::depth)) + " mp " + Num(Get(g, var::mp)) + " weight " +
                        Num(Get(g, var::deal_weight)) + " player " +
                        (Get(g, var::gift_pl) == seen.dealer ? "dealer" : Num(Get(g, var::gift_pl)));
    });
    run.harness.WatchEvent(game::event::o_shop_crow_Step_0, [&run, &seen](CInstance* self, CInstance*) {
        if (self == seen.crow) seen.stepIndex[run.harness.FramesStarted() - 1] = Get(self, var::image_index);
    });
    run.setUp = [&run, &seen, goneDealer](int32_t frame, CInstance* c) {
        // A dealer that is gone: an instance made and destroyed at once.
        seen.dealer = run.playerIds[1];
        if (goneDealer) {
            seen.dealer = Make(c, kGiftShadow, 0, 0, 0);
            script::Value r;
            script::Builtin(c, c, r, builtin::instance_destroy, seen.dealer);
        }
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
            Set(crow, var::deal_with_player, seen.dealer);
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
        for (int32_t id : gameharness::LiveInstances(game::object::o_shop_artefact)) {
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
        if (seen.giveStart < 0 && sprite == game::sprite::s_shop_crow_anim_4) {
            seen.giveStart = step - 1;
            seen.giveHand = "mp " + Num(Get(crow, var::gift_mp)) + " player " +
                            (Get(crow, var::gift_pl) == seen.dealer ? "dealer" : "other") + " dealer " +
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
        if (seen.giveStart >= 0 && seen.idleAgain < 0 && sprite == game::sprite::s_shop_crow_anim_1) {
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
            if (rec.object == game::object::o_shop_artefact) made += Num(rec.frame - deal + 1) + " ";
        run.harness.Report("artefacts at = " + made);
        std::string list;
        for (const std::string& a : seen.artefacts) list += a + "; ";
        run.harness.Report("artefacts = " + list);
        std::string sends, amazedSounds, giftSounds;
        for (const Sound& s : seen.sounds) {
            const std::string at = Num(s.frame - deal + 1) + " p" + Num(s.priority) + " " + Num(s.pitch) + ";";
            if (s.sound >= game::sound::snd_move_machine_throw_in_1 &&
                s.sound <= game::sound::snd_move_machine_throw_in_3) sends += at;
            if (s.sound >= game::sound::snd_shop_crow_1_2 &&
                s.sound <= game::sound::snd_shop_crow_3) amazedSounds += at;
            if (s.sound == game::sound::snd_shop_crow_1 || s.sound == game::sound::snd_shop_crow_2)
                giftSounds += Num(s.frame - seen.gift) + " p" + Num(s.priority) + " " + Num(s.pitch) + ";";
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
        const bool past = giftFrame > 0 && seen.stepIndex.count(giftFrame) &&
                          script::Gt(seen.stepIndex[giftFrame], 2) &&
                          script::Le(seen.stepIndex[giftFrame - 1], 2) && seen.sprite[giftFrame] == 624;
        run.harness.Report("gift index = " + std::string(past ? "first past 2" : "wrong"));
        run.harness.Report("gifts made = " + Num(double(gameharness::LiveInstances(game::object::o_shop_gift).size())));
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
    bool halfSpeed, goneDealer;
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
        {false, false, "1 9 18 ", "1 p10 -1;9 p10 -1;18 p10 -1;", "19 kept 7", "29", "60", "62"},
        {true, false, "1 5 10 ", "1 p10 -1;5 p10 -1;10 p10 -1;", "11 kept 7", "14", "30", "32"},
        // A dealer gone before its artefacts left: they leave from the crow
        // and the deal still ends with its gift.
        {true, true, "1 5 10 ", "1 p10 -1;5 p10 -1;10 p10 -1;", "11 kept 7", "14", "30", "32"},
    };
    for (const DealCase& k : cases) {
        SCOPED_TRACE(std::string(k.halfSpeed ? "dtr 2" : "dtr 1") + (k.goneDealer ? ", dealer gone" : ""));
        const std::map<std::string, std::string> lines = DealRun(k.halfSpeed, k.goneDealer);
        EXPECT_EQ(Text(lines, "artefacts at"), k.artefactsAt);
        EXPECT_EQ(Text(lines, "artefacts"), k.goneDealer ? "5 194 177; 17 194 177; 33 194 177; "
                                                         : "5 150 205; 17 150 205; 33 150 205; ");
        EXPECT_EQ(Text(lines, "send sounds"), k.sends);
        EXPECT_EQ(Text(lines, "amazed sounds"), "1 p11 -1;");
        EXPECT_EQ(Text(lines, "amazed"), "623 shadow 625 still 0 idle alarm -1 outline 0");
        EXPECT_EQ(Text(lines, "cleared"), k.cleared);
        EXPECT_EQ(Text(lines, "give after last arrival"), k.give);
        EXPECT_EQ(Text(lines, "give hand"),
                  "mp 3 player dealer dealer -1 -1 take 0 count 0 received 0 next 1 weight 1.1");
        EXPECT_EQ(Text(lines, "gift"), "1 at 194 192 depth -9990 mp 3 weight 1.1 player dealer");
        EXPECT_EQ(Text(lines, "gift sounds"), "0 p10 -1;");  // once, with the gift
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

// ---------------------------------------------------------------------------
// Talk

// Crow A (made outside the tutorial) is asked to talk where the run found the
// splinter; six more bubbles are asked for a line every step elsewhere; crow B
// is made in the tutorial. A player stands in reach of crow A for a while.
// With a pause, the move state's six-second talk runs out through Alarm 1;
// without, the move state cuts it short.
inline std::map<std::string, std::string> TalkRun(bool halfSpeed, int32_t pauseSteps) {
    runstatetest::LevelRun run;
    run.entrySeed = 11;
    if (halfSpeed) {
        run.harness.SetStepTime(kHalfSpeedStep);
        *run.dtr = 2;
    }
    const int32_t talkSteps = int32_t(std::lround(360 / (halfSpeed ? 2.0 : 1.0)));
    const int32_t frames = pauseSteps > 0 ? run.enterFrame + talkSteps + pauseSteps + 6 : run.enterFrame + 106;
    constexpr int32_t kExtras = 6, kAsking = 15, kCut = 100, kPauseAt = 40;
    struct Seen {
        CInstance* a = nullptr;
        CInstance* b = nullptr;
        CInstance* bubble = nullptr;
        std::vector<CInstance*> extras;
        int32_t t0 = -1, talkEnd = -1, cleared = -1, secondIdle = -1, changeMarked = -1;
        int32_t partAt[3] = {-1, -1, -1};
        std::vector<std::string> bob;
        std::set<int32_t> lines;
        int32_t firstLine = -2;
        double lastY = 0, indexBefore = -1;
        std::string frozenBefore, outline, tutorial;
        bool frozen = false;
    };
    Seen seen;
    const auto frozenState = [&seen]() {
        CInstance* a = seen.a;
        CInstance* bb = seen.bubble;
        return Num(Get(a, var::image_index)) + " " + Num(Get(a, var::sprite_index)) + " " + Num(Get(bb, var::y)) +
               " " + Num(Get(bb, var::bubble_on, 2));
    };
    run.setUp = [&seen](int32_t frame, CInstance* c) {
        const double tutorial = script::GetGlobal(var::tutorial);
        SetGlobal(var::tutorial, 0);
        seen.a = Find(Make(c, kCrow, kCrowX, kCrowY, 0));
        SetGlobal(var::tutorial, 1);
        seen.b = Find(Make(c, kCrow, kCrowX + 400, kCrowY, 0));
        SetGlobal(var::tutorial, tutorial);
        for (int32_t k = 0; k < kExtras; ++k) seen.extras.push_back(Find(Make(c, kBubble, 600 + 40 * k, 60, 0)));
        seen.bubble = seen.a ? Find(Get(seen.a, var::text_bubble)) : nullptr;
        seen.t0 = frame + 1;
        std::string look;
        for (int32_t id : gameharness::LiveInstances(game::object::o_artefact_bubble))
            if (CInstance* i = InstanceHash::Find(id))
                look += Num(i->x) + " " + Num(i->y) + " depth " + Num(Get(i, var::depth)) + " speed " +
                        Num(Get(i, var::delta_image_speed)) + (seen.b && Get(seen.b, var::artefact_bubble) == id
                                                                   ? " of B"
                                                                   : " of none");
        seen.tutorial = look + "; A " + Num(seen.a ? Get(seen.a, var::artefact_bubble) : -99);
    };
    run.beforeStep = [&run, &seen, &frozenState, frames, talkSteps, pauseSteps](int32_t frame, CInstance* c) {
        CInstance* a = seen.a;
        CInstance* bubble = seen.bubble;
        if (!a || !bubble || frame < seen.t0) return;
        const int32_t step = frame - seen.t0 + 1;  // the talk step this frame's steps are
        const int32_t done = step - 1;             // the step whose outcome this frame reads
        // The splinter was found in this area for the first line only.
        const double world = script::GetGlobal(var::world_number);
        SetGlobal(var::artefact_splinter_found, step == 1 ? world : world + 1);
        if (step == 1) {
            // The move state's start of a talk.
            Set(bubble, var::show_text_switch, 1);
            Set(bubble, var::show_text, 1);
            Set(a, var::delta_alarm, 360, 1);
        }
        if (step == 2) seen.firstLine = LineOf(c, bubble);
        for (CInstance* e : seen.extras) {
            if (!e) continue;
            if (step > 2 && step <= kAsking + 2) seen.lines.insert(LineOf(c, e));
            if (step > 1 && step <= kAsking + 1) Set(e, var::show_text_switch, 1);
        }
        for (int32_t k = 0; k < 3; ++k)
            if (seen.partAt[k] < 0 && Get(bubble, var::bubble_on, k) == 1) seen.partAt[k] = done;
        const double y = Get(bubble, var::y);
        if (step == 1) seen.lastY = y;
        if (y != seen.lastY && seen.bob.size() < 7) seen.bob.push_back(Num(done) + ":" + Num(y - 172));
        seen.lastY = y;
        // A player in reach of crow A from step 5 to 10.
        Set(a, var::show_outline, step >= 5 && step <= 10 ? 1 : 0, 2);
        CInstance* outline = Find(Get(a, var::outline));
        if (outline && Get(outline, var::visible) == 1) seen.outline += Num(done) + " ";
        if (pauseSteps > 0) {
            // What the paused steps leave, from the second on (the first
            // still runs out the frame's own advance).
            if (step == kPauseAt + 2) seen.frozenBefore = frozenState();
            if (step == kPauseAt + pauseSteps) seen.frozen = frozenState() == seen.frozenBefore;
            SetGlobal(var::paused, step >= kPauseAt && step < kPauseAt + pauseSteps ? 1 : 0);
        }
        if (seen.talkEnd < 0 && step > 1 && Get(bubble, var::show_text) == 0) seen.talkEnd = done;
        if (seen.talkEnd >= 0 && seen.cleared < 0 && Get(bubble, var::bubble_on, 0) == 0 &&
            Get(bubble, var::bubble_on, 1) == 0 && Get(bubble, var::bubble_on, 2) == 0 && Get(bubble, var::appear) == 0)
            seen.cleared = done;
        if (pauseSteps == 0 && step == kCut) Set(bubble, var::show_text, 0);  // the move state's cut
        if (seen.changeMarked < 0 && Get(a, var::change_anim) == 1) seen.changeMarked = done;
        if (seen.secondIdle < 0 && Get(a, var::sprite_index) == game::sprite::s_shop_crow_anim_2)
            seen.secondIdle = done;
        if (seen.secondIdle < 0) seen.indexBefore = Get(a, var::image_index);
        if (frame != frames - 1) return;
        run.harness.Report("tutorial = " + seen.tutorial);
        run.harness.Report("first line = " + Num(seen.firstLine));
        std::string lines;
        for (int32_t n : seen.lines) lines += Num(n) + " ";
        run.harness.Report("lines = " + lines);
        run.harness.Report("parts = " + Num(seen.partAt[0]) + " " + Num(seen.partAt[1]) + " " + Num(seen.partAt[2]));
        std::string bob;
        for (const std::string& b : seen.bob) bob += b + " ";
        run.harness.Report("bob = " + bob);
        run.harness.Report("outline = " + seen.outline);
        run.harness.Report("talk end = " + Num(seen.talkEnd) + " cleared " + Num(seen.cleared - seen.talkEnd));
        run.harness.Report("talk steps = " + Num(talkSteps));
        if (pauseSteps > 0) run.harness.Report("frozen = " + std::string(seen.frozen ? "yes" : "no"));
        // The second idle comes only at the end of an idle loop (6 frames)
        // after Alarm 0 marked it.
        const bool atEnd = seen.secondIdle > seen.changeMarked && seen.changeMarked > 0 && seen.indexBefore > 5;
        const char* idle = seen.secondIdle < 0 ? "none" : atEnd ? "at loop end" : "mid-loop";
        run.harness.Report("second idle = " + std::string(idle));
        // The bubble's own draws, by the frame of the first text bubble.
        const int32_t id = bubble->id;
        int32_t textFrame = -1;
        bool early = false;
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.instance != id || d.function != "draw_sprite" || d.numbers.empty()) continue;
            if (d.numbers[0] == 675 && textFrame < 0) textFrame = d.frame;
            if (d.numbers[0] == 3714 && textFrame < 0 && d.frame < seen.t0 + seen.partAt[0] - 1) early = true;
        }
        std::string calls;
        for (const gameharness::DrawCall& d : run.harness.draws) {
            if (d.instance != id || d.frame != textFrame) continue;
            calls += d.function;
            for (double n : d.numbers) calls += " " + Num(n);
            if (!d.text.empty()) calls += " '" + d.text + "'";
            calls += " c" + Num(d.colour) + ";";
        }
        run.harness.Report("text drawn from = " + Num(textFrame - seen.t0 + 1) + (early ? " early circle" : ""));
        run.harness.Report("text draws = " + calls);
    };
    return controllerstep::Lines(run.Run(frames));
}

TEST(ShopCrow, TheCrowTalksInAGrowingBobbingBubbleUntilItsTalkEnds) {
    struct Case {
        bool halfSpeed;
        int32_t pause;
        std::string parts, bob, talkEnd;
    };
    // The line is chosen in step 1; the growth timer (0.1 s, 6 reference
    // steps) is armed the step after and again the step after each part. The
    // bob (0.3 s, 18 reference steps) starts with the small circle.
    const Case cases[] = {
        {false, 0, "7 13 19", "25:-1 61:0 79:1 ", "100 cleared 1"},
        {true, 10, "4 7 10", "13:-1 31:0 50:1 68:0 77:-1 95:0 104:1 ", "190 cleared 2"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.halfSpeed ? "dtr 2, paused" : "dtr 1");
        const std::map<std::string, std::string> lines = TalkRun(k.halfSpeed, k.pause);
        EXPECT_EQ(Text(lines, "tutorial"), "180 182 depth -14990 speed 0.08 of B; A -1");
        EXPECT_EQ(Text(lines, "first line"), "0");
        EXPECT_EQ(Text(lines, "lines"), "1 2 3 4 5 6 7 8 9 ");
        EXPECT_EQ(Text(lines, "parts"), k.parts);
        EXPECT_EQ(Text(lines, "bob").rfind(k.bob, 0), 0u) << Text(lines, "bob");
        EXPECT_EQ(Text(lines, "outline"), "5 6 7 8 9 10 ");
        EXPECT_EQ(Text(lines, "talk end"), k.talkEnd);
        if (k.pause > 0) {
            EXPECT_EQ(Text(lines, "frozen"), "yes");
        }
        EXPECT_EQ(Text(lines, "text drawn from").rfind(" early"), std::string::npos);
        // At (171, 172) with one line of text (8 high): the bottom, the top 8 + 4
        // higher, the body between, the text inside; then the circles, the
        // whole bubble's bob (-1 then) taken out of theirs (0 and 1).
        EXPECT_EQ(Text(lines, "text draws"),
                  "draw_sprite 675 0 171 172 c16777215;draw_sprite 676 0 171 152 c16777215;"
                  "draw_rectangle 68 155 182 166 0 c14673637;"
                  "draw_text_ext 72 153 8 107 'Not here. I make no deals in this area.' c3487543;"
                  "draw_sprite 3714 0 183 179 c3487543;draw_sprite 3713 0 176 177 c3487543;");
        // 400 reference steps pass the idle alarm (3 to 6 s); 106 do not.
        EXPECT_EQ(Text(lines, "second idle"), k.pause > 0 ? "at loop end" : "none");
    }
}

}  // namespace shop_crow_test
