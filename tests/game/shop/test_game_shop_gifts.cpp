// The crow's side of a trade in a running level: the traded artefacts' hop
// to the crow and their count on it, the gift's hop with its shadow and its
// burst, and the loot the gift's destruction drops by the deal, seeded per
// gift, at both frame rates and through a pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameMediaRefs.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/TranscriptFields.h"

namespace shop_gifts {

namespace var = game::var;
namespace builtin = game::builtin;
using controllerstep::Lines;
using controllerstep::Num;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;

constexpr int32_t kCrow = game::object::o_shop_crow;
constexpr int32_t kArtefact = game::object::o_shop_artefact;
constexpr int32_t kGift = game::object::o_shop_gift;
constexpr int32_t kShadow = game::object::o_shop_gift_shadow;

using gametest::Find;
// Creation runs with the given instance as both self and other, and Find turns the returned id
// into a pointer. That pointer can be null, so the callers test it before they read or set
// variables. The new object's creation code has already run on return, which lets Place read
// values it left behind.
inline CInstance* Make(CInstance* by, double x, double y, double depth, int32_t object) {
    return Find(script::BuiltinReal(by, by, builtin::instance_create_depth, x, y, depth, object));
}
using gametest::Arg;
using gametest::Whole;

// One run of the hop test. The dtr value goes into the game before the run, and the frames are the
// length of the run, with the report written on the last one.
struct Timeline {
    const char* name;
    double dtr;
    int32_t pauseFrom, pauseTo;  // paused in frames [from, to)
    int32_t frames;
};
// The paused run is the first run plus the held time: frames 20 to 26 are seven paused frames, and
// 100 + 7 = 107, so both get the same number of live frames. An empty range such as 0, 0 never
// pauses. At dtr 2 the run needs about half the frames, with a few spare.
constexpr Timeline kTimelines[] = {
    {"dtr 1", 1, 0, 0, 100},
    {"dtr 2", 2, 0, 0, 56},
    {"paused", 1, 20, 27, 107},
};

// ---------------------------------------------------------------------------
// Hops

// An artefact a deal sends: where the player stands, which artefact.
struct Hop {
    const char* name;
    // The id is written to the artefact's artefact_number after creation, and the sprite is the
    // one expected once the artefact has set itself up from that number.
    double x, y, id, sprite;
};
// The cases are laid around the landing line at y 199 and the column at x 196. Starting above,
// below or on the line changes the throw, and starting at x 196 leaves no way across. Ids 0 and
// 1075 both expect the same sprite as id 1000, which pins the fallback.
constexpr Hop kHops[] = {
    {"from above left, clock", 120, 150, 1016, game::sprite::s_cracked_clock_shop},
    {"from below right, anomaly", 300, 250, 1057, game::sprite::s_anomaly_shop},
    {"straight above, slag", 196, 150, 1074, game::sprite::s_slag_shop},
    {"straight below, spearhead", 196, 230, 1000, game::sprite::s_poison_spearhead_shop},
    {"on the line, none set", 60, 199, 0, game::sprite::s_poison_spearhead_shop},
    {"on the line, outside the table", 250, 199, 1075, game::sprite::s_poison_spearhead_shop},
};
constexpr int32_t kHopCount = int32_t(std::size(kHops));

// A gift as the crow throws it: from below the crow, to a player.
struct Throw {
    const char* name;
    double x, y;
};
constexpr Throw kThrows[] = {{"from the crow", 200, 135}, {"from the right of the spot", 300, 150}};
constexpr int32_t kThrowCount = int32_t(std::size(kThrows));

// What was seen of one artefact or gift from creation to landing. An id of -4 matches no instance,
// so a track whose object could not be made stays out of every lookup, and its empty results then
// fail the expectations.
struct Track {
    double id = -4;
    // Frame indices, with -1 for not yet. The last one is set when the landing sound plays, not
    // when the instance is destroyed; Report checks separately that the instance no longer exists.
    int32_t made = -1, setUp = -1, gone = -1;
    double spdY = 0, dropMp = 0, sprite = -1, destX = 0, destY = 0, seed = -1, number = -1, shadow = -4;
    // The minimum starts far above any real position so that the first counted step replaces it.
    // Smaller y is higher on the screen, so the rise is the starting y minus this value.
    double minY = 1e9, lastX = 0, lastY = 0, lastRealY = 0;
    int32_t moves = 0;
    bool movedPaused = false, stretchOff = false, shadowOff = false, shadowMovedPaused = false;
    std::string landing, loot;
    double countAfter = -1, landX = 0;
    int32_t smokes = 0;
    bool smokeOff = false;
};

// Place makes the objects and fills their ids, Look samples them on each controller step, and
// Sound closes a track at its landing. The script watchers add the seed and the loot. Everything
// is matched by instance id, so Place has to run before the other handlers can find anything.
struct HopRun : runstatetest::LevelRun {
    Timeline t;
    Track hops[kHopCount], gifts[kThrowCount];
    double crow = -4, player = -4;
    bool countOff = false;
    int32_t landed = 0;
    Track* landing = nullptr;  // whose landing this step is
    // Ids of puffs already credited to a landing. Several objects can land close together, and
    // without this set a later landing would count the puffs of an earlier one that are still
    // alive.
    std::set<int32_t> smokes;

    explicit HopRun(const Timeline& tl) : t(tl) {
        *dtr = t.dtr;
        // The threshold tells 1 from 2 without comparing doubles for equality. The step time has
        // to change along with dtr, so that the game sees longer steps and not merely a different
        // factor.
        if (t.dtr > 1.5) harness.SetStepTime(1000000 / 30);
        setUp = [this](int32_t frame, CInstance* c) { Place(frame, c); };
        // The shake values are cleared before each step so that what Sound reads at a landing was
        // set in that same step, not left over from an earlier landing.
        beforeStep = [this](int32_t frame, CInstance*) {
            SetGlobal(var::paused, frame >= t.pauseFrom && frame < t.pauseTo ? 1 : 0);
            SetGlobal(var::ss_amp, 0);
            SetGlobal(var::ss_f, 0);
        };
        harness.WatchEvent(game::event::o_Delta_Step_2, [this](CInstance* self, CInstance*) { Look(self); });
        // A gift seeds its generator while it is being created, so this fires inside Make and
        // Place picks up both values right after. The gift number is taken at the moment of
        // seeding, which shows that the seed and the counter agree.
        harness.WatchScript(game::row::InitiateGenerator, [this](CInstance* self, CInstance*, int argc,
                                                                 ScriptValue** args) {
            if (self && self->objectIndex == kGift) {
                seedSeen = Arg(argc, args, 0);
                numberSeen = GetGlobal(var::gift_number);
            }
        });
        harness.WatchScript(game::row::PlaySound, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            Sound(self, argc, args);
        });
        // The leading arguments are the chances named in kLootChances. After them, argument 6 is
        // the throw direction, where undefined is reported as any, 7 is the speed, 8 and 9 the
        // position and 10 the receiving player. The position is reduced to within one pixel of the
        // gift, so the line stays the same wherever the gift lands.
        harness.WatchScript(game::row::DropLoot, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            for (Track& k : gifts)
                if (self && self->id == k.id) {
                    const bool any = argc > 6 && args[6] && args[6]->Kind() == kKindUndefined;
                    double chances[std::size(gametest::kLootChances)];
                    for (size_t c = 0; c < std::size(chances); ++c) chances[c] = Arg(argc, args, int(c));
                    k.loot = gametest::Fields(gametest::kLootChances, chances, Num) + " " +
                             gametest::Fields({{"throw", any ? "any" : "set"},
                                               {"speed", Num(Arg(argc, args, 7))},
                                               {"near_x", Num(std::fabs(Arg(argc, args, 8) - Get(self, var::x)) <= 1)},
                                               {"near_y", Num(std::fabs(Arg(argc, args, 9) - Get(self, var::y)) <= 1)},
                                               {"by_player", Num(Arg(argc, args, 10) == player)}});
                }
        });
    }
    double seedSeen = -1, numberSeen = -1;
    // Zero-based index of the frame in progress, on the same count as the frame passed to Place.
    // That makes the set-up frame minus the creation frame 0 when both happen in one frame.
    int32_t Frame() const { return harness.FramesStarted() - 1; }
    bool Paused() const { return script::Ne(GetGlobal(var::paused), 0); }

    void Place(int32_t frame, CInstance* c) {
        CInstance* p = PlayerIn(0);
        player = p ? p->id : -4;
        CInstance* k = Make(c, 200, 120, -100, kCrow);
        crow = k ? k->id : -4;
        // The count starts at zero to match landed, because Look compares the two on every
        // controller step.
        if (k) Set(k, var::artefacts_received, 0);
        for (int32_t i = 0; i < kHopCount; ++i) {
            CInstance* a = Make(c, kHops[i].x, kHops[i].y, -9990, kArtefact);
            if (!a) continue;
            hops[i].id = a->id;
            hops[i].made = frame;
            // The throw is read before the artefact number is set, so it can depend on the
            // position alone. The sprite depends on the number and is therefore read later, in
            // Follow.
            hops[i].spdY = Get(a, var::spd_y);
            hops[i].dropMp = Get(a, var::drop_mp);
            Set(a, var::artefact_number, kHops[i].id);
        }
        // Starting at 5 instead of 0 makes the number visible in the seeds: the two gifts must use
        // 5 and 6 and leave the counter at 7.
        SetGlobal(var::gift_number, 5);
        for (int32_t i = 0; i < kThrowCount; ++i) {
            CInstance* g = Make(c, kThrows[i].x, kThrows[i].y, -9990, kGift);
            if (!g) continue;
            Track& r = gifts[i];
            r.id = g->id;
            r.made = frame;
            // These hold the values from the Make call just above. Reading them after the next
            // gift is made would give both tracks the second gift's seed.
            r.seed = seedSeen;
            r.number = numberSeen;
            r.destX = Get(g, var::dest_x);
            r.destY = Get(g, var::dest_y);
            r.shadow = Get(g, var::shadow);
            r.spdY = Get(g, var::spd_y);
            Set(g, var::mp, 2);
            Set(g, var::gift_pl, player);
            Set(g, var::deal_weight, 1.1);
        }
    }

    // The sound played by a tracked instance marks its landing. The text records the four sound
    // arguments, the shake and the distance from the destination line, all as they stand when the
    // sound is called.
    void Sound(CInstance* self, int argc, ScriptValue** args) {
        if (!self) return;
        for (Track* list : {hops, gifts})
            for (int32_t i = 0; i < (list == hops ? kHopCount : kThrowCount); ++i)
                if (list[i].id == self->id) {
                    Track& k = list[i];
                    k.landing = Num(Arg(argc, args, 0)) + " " + Num(Arg(argc, args, 1)) + " " +
                                Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) + " shake " +
                                Num(GetGlobal(var::ss_amp)) + " " + Num(GetGlobal(var::ss_f)) + " at " +
                                Num(Get(self, var::y) - Get(self, var::dest_y));
                    k.landX = Get(self, var::x) - Get(self, var::dest_x);
                    // An artefact must already be counted when its sound plays, so the crow's
                    // count minus the landings including this one is 0. For example, on the third
                    // landing the count is 3 and landed is still 2, giving 3 - (2 + 1). This is
                    // why landed goes up only at the end of the block.
                    k.countAfter = GetOf(kCrow, var::artefacts_received) - (list == hops ? landed + 1 : 0);
                    k.smokes = 0;
                    // Puffs count for this landing if they are alive now and not yet credited.
                    // Each must sit exactly on the landing object and have a speed from 0.3 to
                    // 0.6; a single one that does not marks the whole landing.
                    for (int32_t s : gameharness::LiveInstances(game::object::o_smoke))
                        if (!smokes.count(s)) {
                            smokes.insert(s);
                            CInstance* puff = Find(s);
                            const double spd = puff ? Get(puff, var::smoke_spd) : -1;
                            if (!puff || spd < 0.3 || spd > 0.6 || puff->x != self->x || puff->y != self->y)
                                k.smokeOff = true;
                            ++k.smokes;
                        }
                    k.gone = Frame();
                    if (list == hops) ++landed;
                }
    }

    // The first sample after set-up is a baseline and is not counted as a move. The landing step
    // is not counted either, as Sound has closed the track by then. An object that sets up, moves
    // once and lands on its third step therefore reports 1 move.
    void Follow(Track& k, CInstance* i, bool gift) {
        const int32_t frame = Frame();
        if (k.setUp < 0) {
            if (!script::Eq(Get(i, var::first_time), 0)) return;
            k.setUp = frame;
            k.sprite = i->sprite_index;
            k.lastX = i->x;
            k.lastY = i->y;
            k.lastRealY = gift ? Get(i, var::real_y) : 0;
            return;
        }
        const bool moved = i->x != k.lastX || i->y != k.lastY;
        if (Paused() && moved) k.movedPaused = true;
        // Paused frames are left out of the count, which is what allows the paused run to report
        // exactly the same steps as the unpaused one.
        if (!Paused()) ++k.moves;
        k.lastX = i->x;
        k.lastY = i->y;
        if (i->y < k.minY) k.minY = i->y;
        const double ys = i->image_yscale;
        // While stretched, the width gives up what the height gains: at a y scale of 1.2 the x
        // scale must be 0.8. The height must also stay below 1.6.
        if (ys > 1 && (std::fabs(i->image_xscale - (2 - ys)) > 1e-4 || ys >= 1.6)) k.stretchOff = true;
        if (!gift) return;
        CInstance* s = Find(k.shadow);
        k.lastRealY = Get(i, var::real_y);
        // A missing shadow counts as off even during a pause, while its position is compared only
        // in live frames. It belongs at the gift's x but at real_y, the floor point below the hop,
        // not at the gift's drawn y.
        if (!s) {
            k.shadowOff = true;
        } else if (!Paused() && (std::fabs(s->x - i->x) > 1e-3 || std::fabs(s->y - k.lastRealY) > 1e-3)) {
            k.shadowOff = true;
        }
    }

    // The watched event can come from other objects too. Acting only for the main controller keeps
    // sampling at one fixed point of the step, so moves are counted once per step.
    void Look(CInstance* self) {
        if (!self || self->objectIndex != game::object::o_MainController) return;
        if (crow >= 0 && Find(crow)) {
            // The count on the crow is the number of artefacts landed, never more.
            if (!script::Eq(GetOf(kCrow, var::artefacts_received), landed)) countOff = true;
        }
        for (Track& k : hops)
            if (CInstance* i = Find(k.id); i && k.gone < 0) Follow(k, i, false);
        for (Track& k : gifts)
            if (CInstance* i = Find(k.id); i && k.gone < 0) Follow(k, i, true);
    }

    // Writes one "key = value" line per fact, and the test looks facts up by the exact key. A
    // change to a prefix or a name here has to be made in the expectations as well.
    void Report() {
        harness.Report("count off = " + Num(countOff) + " landed " + Num(landed));
        for (int32_t i = 0; i < kHopCount; ++i) {
            const Track& k = hops[i];
            const std::string p = std::string("hop ") + kHops[i].name + " ";
            harness.Report(p + "throw = " + Num(k.spdY) + " " + Num(k.dropMp));
            harness.Report(p + "set up = " + Num(k.setUp - k.made) + " sprite " + Num(k.sprite));
            harness.Report(p + "landing = " + k.landing + " count " + Num(k.countAfter));
            harness.Report(p + "steps = " + Num(k.moves) + " rise " + Num(kHops[i].y - k.minY));
            harness.Report(p + "smoke = " + Num(k.smokes) + " off " + Num(k.smokeOff));
            harness.Report(p + "moved paused, stretch off, gone = " + Num(k.movedPaused) + " " +
                           Num(k.stretchOff) + " " + Num(k.gone >= 0 && !Find(k.id)));
        }
        for (int32_t i = 0; i < kThrowCount; ++i) {
            const Track& k = gifts[i];
            const std::string p = std::string("gift ") + kThrows[i].name + " ";
            // The destination is partly random, so only its range is reported: a whole pixel in a
            // 16 by 16 square, x from 254 to 269 and y from 192 to 207.
            harness.Report(p + "spot = " + Num(k.destX >= 254 && k.destX <= 269 && Whole(k.destX)) + " " +
                           Num(k.destY >= 192 && k.destY <= 207 && Whole(k.destY)));
            // Taking away the part made from loop, world and level leaves the gift number. With
            // loop 0, world 1 and level 2 the base is 102, so a seed of 107 reports 5.
            harness.Report(p + "seed = " + Num(k.seed - (10000 * GetGlobal(var::loop_number) +
                                                         100 * GetGlobal(var::world_number) +
                                                         GetGlobal(var::level_number))) +
                           " number " + Num(k.number));
            harness.Report(p + "landing = " + k.landing);
            harness.Report(p + "loot = " + k.loot);
            harness.Report(p + "steps = " + Num(k.moves) + " rise " + Num(std::round(kThrows[i].y - k.minY)));
            harness.Report(p + "floor = " + Num(std::fabs(k.lastRealY - k.destY) < 0.5) + " shadow off " +
                           Num(k.shadowOff) + " shadow gone " + Num(!Find(k.shadow)));
            harness.Report(p + "across = " + Num(k.landX >= 0 && k.landX < 2));
            harness.Report(p + "smoke = " + Num(k.smokes) + " off " + Num(k.smokeOff));
            harness.Report(p + "moved paused, stretch off, gone = " + Num(k.movedPaused) + " " +
                           Num(k.stretchOff) + " " + Num(k.gone >= 0 && !Find(k.id)));
        }
        harness.Report("gift number = " + Num(GetGlobal(var::gift_number)));
    }
};

TEST(ShopGifts, ArtefactsAndGiftsHopToTheirSpotsAndBurst) {
    // Results are kept by timeline name because the comparisons between frame rates and with the
    // pause come after all three runs.
    std::map<std::string, std::map<std::string, std::string>> seen;
    for (const Timeline& t : kTimelines) {
        SCOPED_TRACE(t.name);
        HopRun run(t);
        run.afterStep = [&run, &t](int32_t frame, CInstance*) {
            if (frame == t.frames - 1) run.Report();
        };
        const auto lines = Lines(run.Run(t.frames));
        seen[t.name] = lines;
        // Checked first, and fatally, since the later lookups throw on a missing key. A run that
        // never reached its report then shows its output instead.
        ASSERT_EQ(lines.count("count off"), 1u) << run.harness.output;
        EXPECT_EQ(lines.at("count off"), "0 landed " + Num(kHopCount));
        for (int32_t i = 0; i < kHopCount; ++i) {
            SCOPED_TRACE(kHops[i].name);
            const std::string p = std::string("hop ") + kHops[i].name + " ";
            // Starting below the line needs a stronger throw: y 230 gives 3 + 31 * 0.2 = 9.2 and y
            // 250 gives 13.2. A start exactly on the line, at 199, counts as not below and gets
            // the plain 3.
            const bool below = kHops[i].y > 199;
            EXPECT_EQ(lines.at(p + "throw"), below ? Num(3 + (kHops[i].y - 199) * 0.2) + " 1.13" : "3 1.2");
            EXPECT_EQ(lines.at(p + "set up"), "0 sprite " + Num(kHops[i].sprite));
            const std::string& landing = lines.at(p + "landing");
            ASSERT_GE(landing.size(), 2u);
            // The text opens with a two-digit sound number from 47 to 49, so the second character
            // carries the variation. The size check above protects this index and the substr that
            // follows.
            const char sound = landing[1];
            EXPECT_TRUE(landing[0] == '4' && sound >= '7' && sound <= '9') << landing;
            // On the landing line, or where it stands when made below it; counted at once.
            EXPECT_EQ(landing.substr(2), " 10 0 -1 shake 2 0.2 at " + Num(below && kHops[i].x == 196
                                                                               ? kHops[i].y - 199 : 0) + " count 0")
                << landing;
            const std::string smoke = lines.at(p + "smoke");
            EXPECT_TRUE(smoke == "2 off 0" || smoke == "3 off 0") << smoke;
            EXPECT_EQ(lines.at(p + "moved paused, stretch off, gone"), Num(0) + " 0 1");
        }
        // Straight above: no rise, a fall from where it was made; straight
        // below: it lands on its third step, where it stands.
        EXPECT_EQ(lines.at("hop straight below, spearhead steps").substr(0, 2), "1 ");
        EXPECT_EQ(lines.at("hop straight above, slag steps").substr(
                      lines.at("hop straight above, slag steps").find(" rise")), " rise 0");
        for (int32_t i = 0; i < kThrowCount; ++i) {
            SCOPED_TRACE(kThrows[i].name);
            const std::string p = std::string("gift ") + kThrows[i].name + " ";
            EXPECT_EQ(lines.at(p + "spot"), "1 1");
            EXPECT_EQ(lines.at(p + "seed"), Num(5 + i) + " number " + Num(5 + i));
            const std::string& landing = lines.at(p + "landing");
            ASSERT_GE(landing.size(), 2u) << landing;
            EXPECT_TRUE(landing.substr(0, 3) == "55 " || landing.substr(0, 3) == "56 ") << landing;
            EXPECT_EQ(landing.substr(3), "10 0 -1 shake 2 0.2 at 0");
            // Weight 1.1: two items, no consolation, thrown anywhere at speed 2 by the gift.
            EXPECT_EQ(lines.at(p + "loot"), "coins=0 keys=0 hearts=0 items=200 artefacts=0 abilities=0 throw=any speed=2"
                                            " near_x=1 near_y=1 by_player=1");
            const std::string smoke = lines.at(p + "smoke");
            EXPECT_TRUE(smoke == "5 off 0" || smoke == "6 off 0" || smoke == "7 off 0") << smoke;
            EXPECT_EQ(lines.at(p + "moved paused, stretch off, gone"), "0 0 1");
        }
        // At dtr 1 the fall takes a few steps more than the 50 across: the
        // gift lands on its spot, its shadow under it all the way.
        const std::string floor = lines.at("gift from the crow floor");
        // The leading digit says whether the floor point reached the destination. It is skipped
        // here because it is required only at dtr 1, while the shadow must hold at both rates.
        EXPECT_EQ(floor.substr(1), " shadow off 0 shadow gone 1");
        if (t.dtr < 1.5) {
            EXPECT_EQ(floor.substr(0, 1) + " " + lines.at("gift from the crow across"), "1 1");
        }
        // From right of its spot: no way across, no rise; the floor point stays put.
        EXPECT_EQ(lines.at("gift from the right of the spot floor"), "0 shadow off 0 shadow gone 1");
        EXPECT_EQ(lines.at("gift number"), Num(5 + kThrowCount));
    }
    // The frame rate changes the steps, not the path: about half as many
    // steps at dtr 2, the same rise; a pause only holds the hop.
    const auto steps = [](const std::string& s) { return std::stod(s.substr(0, s.find(' '))); };
    const auto rise = [](const std::string& s) { return std::stod(s.substr(s.find("rise ") + 5)); };
    for (const char* key : {"hop from above left, clock steps", "hop from below right, anomaly steps",
                            "gift from the crow steps"}) {
        SCOPED_TRACE(key);
        const std::string one = seen["dtr 1"][key], two = seen["dtr 2"][key];
        // Compared as whole strings, so the pause may change neither the number of steps nor the
        // height.
        EXPECT_EQ(seen["paused"][key], one);
        EXPECT_NEAR(steps(two), steps(one) / 2, 3);
        // The tolerance is 8 percent of the rise but at least 3 pixels. A rise of 28 would allow
        // only 2.24, so 3 applies there; a rise of 50 allows 4.
        EXPECT_NEAR(rise(two), rise(one), std::max(3.0, rise(one) * 0.08));
    }
    // A hop from above rises about 28 pixels; the gift about 46 above its floor point.
    EXPECT_NEAR(rise(seen["dtr 1"]["hop from above left, clock steps"]), 28, 2);
    EXPECT_EQ(seen["dtr 1"]["gift from the right of the spot steps"].substr(
                  seen["dtr 1"]["gift from the right of the spot steps"].find(" rise")), " rise 0");
}

// ---------------------------------------------------------------------------
// The reward

enum class Who { kPlayer, kPenguin, kNone, kGone, kNotAPlayer, kNoOneWithoutPenguin };
// Whether the deal leaves a fraction to draw for and how that draw must come out. With kNone the
// gift must make no draw at all.
enum class Roll { kNone, kPass, kFail };

// A deal and what its gift hands DropLoot: key, heart and item chances.
struct Deal {
    const char* name;
    double weight;
    Who who;
    bool hurt;
    Roll roll;
    const char* loot;
};
// The item chance follows from the weight less 0.1. For 1.5 that is 1.4: the whole part gives 100
// * (1 + 1) = 200, and the remaining 0.4 is a 40 percent roll for another 100. A failed roll gives
// a key chance of 10 instead, plus 100 for hearts if the player is hurt. The penguin's hearts add
// to that, hence 200 for the hurt penguin.
constexpr Deal kDeals[] = {
    {"1.0, second item", 1.0, Who::kPlayer, false, Roll::kPass, "0 0 200"},
    {"1.0, consolation", 1.0, Who::kPlayer, false, Roll::kFail, "10 0 100"},
    {"1.0, consolation, hurt", 1.0, Who::kPlayer, true, Roll::kFail, "10 100 100"},
    {"1.0, second item, hurt", 1.0, Who::kPlayer, true, Roll::kPass, "0 0 200"},
    {"1.1, two items", 1.1, Who::kPlayer, true, Roll::kNone, "0 0 200"},
    {"1.1, penguin", 1.1, Who::kPenguin, false, Roll::kNone, "0 100 200"},
    {"1.05, penguin below 1.1", 1.05, Who::kPenguin, false, Roll::kPass, "0 0 200"},
    {"1.5, penguin, third item", 1.5, Who::kPenguin, false, Roll::kPass, "0 100 300"},
    {"1.5, penguin, consolation, hurt", 1.5, Who::kPenguin, true, Roll::kFail, "10 200 200"},
    {"2.0, third item", 2.0, Who::kPlayer, false, Roll::kPass, "0 0 300"},
    {"2.1, three items", 2.1, Who::kPlayer, false, Roll::kNone, "0 0 300"},
    {"3.1, penguin", 3.1, Who::kPenguin, false, Roll::kNone, "0 200 400"},
    {"0, nothing", 0, Who::kPlayer, true, Roll::kNone, "0 0 0"},
    {"1.0, consolation, nobody", 1.0, Who::kNone, false, Roll::kFail, "10 0 100"},
    {"1.0, consolation, id gone", 1.0, Who::kGone, false, Roll::kFail, "10 0 100"},
    {"1.0, consolation, not a player", 1.0, Who::kNotAPlayer, false, Roll::kFail, "10 0 100"},
    // No penguin in the run: its id and the gift's player are both no instance.
    {"1.1, nobody, no penguin", 1.1, Who::kNoOneWithoutPenguin, false, Roll::kNone, "0 0 200"},
};

// When the gift goes: the controller's state, the tournament and tutorial flags.
struct Gate {
    const char* name;
    double state, tOn, tutorial;
    const char* seen;  // dropped?, then all_doors_open after
};
// The drop needs state 1210 and no tournament. The tutorial flag opens the doors whether or not
// loot is dropped, as the last two rows show.
constexpr Gate kGates[] = {
    {"running", 1210, 0, 0, "1 0"},
    {"tournament", 1210, 1, 0, "0 0"},
    {"not running, tutorial", 1209, 0, 1, "0 1"},
    {"running, tutorial", 1210, 0, 1, "1 1"},
};

// Everything happens in one setUp call: gifts are made and destroyed on the spot, with no steps in
// between. giftId names the gift under test, and outside Give it is -4 so that the watchers ignore
// all other draws and drops.
struct RewardRun : runstatetest::LevelRun {
    double giftId = -4;
    bool inLoot = false;
    int32_t rolls = 0;
    std::string loot;
    int32_t pickups = 0;

    RewardRun() {
        level.players = 2;
        setUp = [this](int32_t, CInstance* c) { Deals(c); };
        harness.WatchScript(game::row::irand, [this](CInstance* self, CInstance*, int, ScriptValue**) {
            // Draws made inside DropLoot also come from the gift, so counting stops once that call
            // has begun. What remains is the gift's own roll.
            if (self && self->id == giftId && !inLoot) ++rolls;
        });
        harness.WatchScript(game::row::DropLoot, [this](CInstance* self, CInstance*, int argc, ScriptValue** args) {
            if (!self || self->id != giftId) return;
            inLoot = true;
            loot = Num(Arg(argc, args, 1)) + " " + Num(Arg(argc, args, 2)) + " " + Num(Arg(argc, args, 3)) +
                   " for " + Num(Arg(argc, args, 10));
        });
    }

    // The gift's first draw for a gift number, from a stream seeded as its own.
    double FirstRoll(CInstance* c, double number) {
        CInstance* probe = Make(c, 0, 0, 0, kShadow);
        if (!probe) return -1;
        script::Value r;
        script::Script(probe, probe, r, game::row::InitiateGenerator,
                       10000 * GetGlobal(var::loop_number) + 100 * GetGlobal(var::world_number) +
                           GetGlobal(var::level_number) + number);
        const double roll = script::ScriptReal(probe, probe, game::row::irand, 99);
        script::BuiltinReal(probe, probe, builtin::instance_destroy);
        return roll;
    }
    // A gift number whose first draw passes or fails the deal's roll.
    double NumberFor(CInstance* c, const Deal& d) {
        // The fraction left after the whole items: 1.0 gives 0.9, so a draw below 90 passes. The
        // small addition keeps a difference that rounding left just under a whole number from
        // losing one.
        const double part = (d.weight - 0.1) - std::trunc(d.weight - 0.1 + 1e-9);
        for (double n = 0; n < 200; ++n) {
            if (d.roll == Roll::kNone) return n;
            const bool pass = FirstRoll(c, n) < part * 100;
            if (pass == (d.roll == Roll::kPass)) return n;
        }
        return -1;
    }

    // Makes a gift as the crow does, gives it the deal and destroys it; what it dropped.
    std::string Give(CInstance* c, double number, double pl, double weight) {
        SetGlobal(var::gift_number, number);
        CInstance* g = Make(c, 230, 150, -9990, kGift);
        if (!g) return "no gift";
        // Set after creation and before destruction, so draws made while the gift is created are
        // not counted. The destroy call runs the gift's destruction code before it returns, so the
        // loot text is complete by then.
        giftId = g->id;
        Set(g, var::mp, 1);
        Set(g, var::gift_pl, pl);
        Set(g, var::deal_weight, weight);
        rolls = 0;
        inLoot = false;
        loot = "none";
        // Only instances created from this point on are counted, which leaves out the gift itself
        // and everything from earlier deals.
        const size_t before = harness.created.size();
        script::BuiltinReal(g, g, builtin::instance_destroy);
        pickups = 0;
        for (size_t k = before; k < harness.created.size(); ++k) {
            const int32_t o = harness.created[k].object;
            if (o == 649 || o == 780 || o == 782 || o == 785) ++pickups;  // key, coin, heart, item
        }
        giftId = -4;
        return loot;
    }

    // Prepares one receiver of each kind: two players, the second serving as the penguin, an id
    // whose instance is already destroyed, and a live instance that is not a player. Without both
    // players nothing is reported, and the test stops at the first missing key.
    void Deals(CInstance* c) {
        CInstance* p0 = PlayerIn(0);
        CInstance* p1 = PlayerIn(1);
        if (!p0 || !p1) return;
        CInstance* gone = Make(c, 0, 0, 0, kShadow);
        const double goneId = gone ? gone->id : -4;
        if (gone) script::BuiltinReal(gone, gone, builtin::instance_destroy);
        CInstance* thing = Make(c, 0, 0, 0, kShadow);
        for (const Deal& d : kDeals) {
            // In the case without a penguin, both this id and the gift's player are -4. The two
            // being equal must not earn the penguin's hearts.
            SetGlobal(var::penguin_id, d.who == Who::kNoOneWithoutPenguin ? -4 : p1->id);
            const double pl = d.who == Who::kNoOneWithoutPenguin ? -4
                            : d.who == Who::kPlayer ? p0->id
                            : d.who == Who::kPenguin ? p1->id
                            : d.who == Who::kNone ? -1
                            : d.who == Who::kGone ? goneId
                                                  : (thing ? thing->id : -4);
            // Both players get the same lives, 1 of 2 or 2 of 2, so the hurt case holds whichever
            // of them the gift is for.
            for (CInstance* p : {p0, p1}) {
                Set(p, var::player_lives, d.hurt ? 1 : 2);
                Set(p, var::player_lives_max, 2);
            }
            const double number = NumberFor(c, d);
            const std::string got = Give(c, number, pl, d.weight);
            harness.Report(std::string("deal ") + d.name + " = " + got + " rolls " + Num(rolls) + " pickups " +
                           Num(pickups) + " number " + Num(number >= 0) + " next " +
                           Num(GetGlobal(var::gift_number) - number));
        }
        // The gates overwrite the controller's state and two flags. The state is put back and the
        // flags cleared at the end, so the remaining frames do not run on the last gate's values.
        const double state = Get(c, var::state);
        for (const Gate& g : kGates) {
            Set(c, var::state, g.state);
            SetGlobal(var::t_on, g.tOn);
            SetGlobal(var::tutorial, g.tutorial);
            SetGlobal(var::all_doors_open, 0);
            // Weight 1.1 leaves no fraction, so gift number 0 will do and the result depends on
            // the gate alone. A text of none means DropLoot was not called.
            const std::string got = Give(c, 0, p0->id, 1.1);
            harness.Report(std::string("gate ") + g.name + " = " + Num(got != "none") + " " +
                           Num(GetGlobal(var::all_doors_open)));
        }
        Set(c, var::state, state);
        SetGlobal(var::t_on, 0);
        SetGlobal(var::tutorial, 0);
    }
};

// Compares the text before " for " with the table, then looks for the roll count and the counter's
// advance by one in the rest of the line.
TEST(ShopGifts, TheGiftPaysByTheDealFromItsOwnStream) {
    RewardRun run;
    const auto lines = Lines(run.Run(run.enterFrame + 2));
    for (const Deal& d : kDeals) {
        SCOPED_TRACE(d.name);
        const std::string key = std::string("deal ") + d.name;
        ASSERT_EQ(lines.count(key), 1u) << run.harness.output;
        const std::string& got = lines.at(key);
        const std::string head = got.substr(0, got.find(" for "));
        EXPECT_EQ(head, d.loot);
        // One draw of the gift's own before the drop, and only with a fraction left.
        EXPECT_NE(got.find(" rolls " + Num(d.roll == Roll::kNone ? 0 : 1) + " "), std::string::npos) << got;
        EXPECT_NE(got.find(" number 1 next 1"), std::string::npos) << got;
        // Sure pieces come out: at least one per full hundred of item chance.
        const double items = std::stod(std::string(d.loot).substr(std::string(d.loot).rfind(' ') + 1));
        const double made = std::stod(got.substr(got.find(" pickups ") + 9));
        EXPECT_GE(made, std::floor(items / 100)) << got;
    }
    // The id of a missing player must reach DropLoot unchanged as -1.
    EXPECT_NE(lines.at("deal 1.0, consolation, nobody").find(" for -1 "), std::string::npos);
    for (const Gate& g : kGates) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(lines.at(std::string("gate ") + g.name), g.seen);
    }
}

}  // namespace shop_gifts
