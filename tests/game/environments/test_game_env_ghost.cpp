// The graveyard's fire statue and the ghost it frees: the release on a free
// cell, the cooldown and the flame, the ghost's rise, search, chase, strike
// and sink, in running levels at both frame times and paused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/common/TranscriptFields.h"
#include "tests/game/enemies/EnemySupport.h"
#include "tests/game/enemy_kinds/StaticEnemySupport.h"
#include "tests/game/generator/GeneratorSupport.h"
#include "tests/game/guns/BulletSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace env_ghost {

namespace var = game::var;
using controllerstep::Call;
using controllerstep::Lines;
using script::Get;
using script::GetGlobal;
using script::GetOf;
using script::Set;
using script::SetGlobal;

constexpr int32_t kStatue = game::object::o_graveyard_statue_01;
constexpr int32_t kFire = game::object::o_graveyard_ghost_statue_fire;
constexpr int32_t kGhost = game::object::o_graveyard_ghost;
constexpr int32_t kShadow = game::object::o_graveyard_ghost_shadow;
constexpr int32_t kWall = game::object::o_graveyard_wall_00;            // a level object with a box
constexpr int32_t kRock = game::object::o_swamp_solid_rock_00;             // the object whose index is 0
constexpr int32_t kLevelGenerator = game::object::o_LevelGenerator;
constexpr int32_t kPistolBullet = game::object::o_bullet_pistol;

// Writes a number with at most three decimals and no trailing zeros or point: 480 gives "480" and
// 0.30000001 gives "0.3". Values closer to zero than 0.0005 become plain zero first, or a tiny
// negative one would print as "-0". The expected texts rely on this form, and so do the
// comparisons that are made between strings to absorb rounding.
inline std::string N(double d) {
    if (std::fabs(d) < 0.0005) d = 0;
    char text[40];
    std::snprintf(text, sizeof text, "%.3f", d);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
using gametest::Find;
inline CInstance* Make(CInstance* c, int32_t object, double x, double y, double depth = 0) {
    return Find(Call(c, "instance_create_depth", {x, y, depth, double(object)}));
}
// Tells whether the instance holds the variable at all, which a value read through Get would not
// show. The tests use it to prove that a plain statue has no fire variable and that a bystander
// was not written to.
inline bool Has(CInstance* i, const VariableRefEntry& v) {
    script::Value out;
    return script::Read(i, v.slot, *out);
}

// A level generator that stays for the run, with an empty path grid of the
// level's size; the statues read their mark from it as they are made.
inline CInstance* KeepGenerator(CInstance* c) {
    // A generator already in the level is reused, otherwise one is added to the current room, so
    // the statues find one to read. Null comes back when neither works.
    const std::vector<int32_t> live = gameharness::LiveInstances(kLevelGenerator);
    CInstance* gen = live.empty() ? Room_AddInstanceAtDepth(Runner_CurrentRoom(), 16, 16, 0, kLevelGenerator)
                                  : InstanceHash::Find(live[0]);
    if (!gen) return nullptr;
    // The grid starts at (32, 32) and has 30 by 18 cells of 16 pixels. Cell (col, row) therefore
    // has its corner at 16 * col + 32, 16 * row + 32 and its centre 8 pixels further on both axes.
    // No cell is blocked until Block is called.
    Set(gen, var::enemy_grid, Call(c, "mp_grid_create", {32, 32, 30, 18, 16, 16}));
    Set(gen, var::graveyard_with_ghost, 0);
    return gen;
}
// Fills one cell of the generator's path grid, so that a statue's search for a place to free its
// ghost has to pass it over.
inline void Block(CInstance* gen, int32_t col, int32_t row) {
    Call(gen, "mp_grid_add_cell", {Get(gen, var::enemy_grid), double(col), double(row)});
}
// A statue made as the generator makes one: marked only while its Create runs.
inline CInstance* MakeStatue(CInstance* c, CInstance* gen, int32_t col, int32_t row, bool withGhost) {
    // The mark is read during Create, so it has to be set before the instance is made. Taking it
    // back afterwards keeps a statue made later from being marked by accident.
    Set(gen, var::graveyard_with_ghost, withGhost ? 1 : 0);
    // The statue stands at the corner of its cell: (10, 8) gives (192, 160).
    CInstance* s = Make(c, kStatue, 16.0 * col + 32, 16.0 * row + 32);
    Set(gen, var::graveyard_with_ghost, 0);
    return s;
}

// An argument the call did not pass reads as -999, so a watcher can ask for one without knowing
// how many there are.
inline double Real(ScriptValue** args, int argc, int i) { return i < argc ? ScriptValue_ToReal(*args[i]) : -999; }
// Joins the arguments with spaces, strings in single quotes and numbers through N, as in "6 15 0
// -1".
inline std::string Args(ScriptValue** args, int argc, int from = 0) {
    std::string s;
    for (int i = from; i < argc; ++i) {
        const char* text = args[i]->GetStringText();
        s += (i > from ? " " : "") + (text ? std::string("'") + text + "'" : N(ScriptValue_ToReal(*args[i])));
    }
    return s;
}

// ---------------------------------------------------------------------------
// The statue's release and the ghost's whole life, frame by frame.

struct Sample {
    // One frame as it stands before its step, so it shows what the step of the frame before left.
    // The ghost's fields stay 0 while there is no ghost, and the flame's read -1 without a flame;
    // the ghost flag must be looked at before the fields behind it.
    int32_t frame;
    double ghostAway, alarmEnded, release, alarm, firstDir;
    double fireSprite, fireIndex, fireSpeed;
    bool ghost;
    double gx, gy, gSprite, gIndex, appeared, target, targetType, alpha, xscale, depth, shadowScale, speed;
};

// A run with three statues. The set-up places them, Record takes a sample before each step and
// then makes this frame's interventions, and Analyse turns the samples into lines once the run is
// over. Instances are remembered by id and looked up again every frame, because the ghost and its
// shadow go during the run.
struct TimelineRun : runstatetest::LevelRun {
    CInstance* gen = nullptr;
    double statueA = -1, statueB = -1, statueC = -1, fire = -1, ghostId = -1, shadowId = -1;
    std::vector<Sample> samples;
    std::vector<std::string> plays;  // "frame sound" of PlaySound and PlayNewSound
    std::vector<std::string> hits, shakes;
    int32_t releaseFrame = -1;
    // With a length of 0 there is no pause and both bounds stay -1. Otherwise Record sets them
    // when the chase has begun; pauseTo is the first frame that runs again.
    int32_t pauseLength = 0, pauseFrom = -1, pauseTo = -1;  // frames with paused 1
    // Each of these two interventions happens once, and the second waits for the first.
    bool shortened = false, askedInCooldown = false;
    int32_t askedFrame = -1, alarmBeforeShortening = -1;
    double alarmSeen = -1;
    std::vector<double> otherFlame;  // B's flame sprites in turn

    explicit TimelineRun(double stepDtr) {
        *dtr = stepDtr;
        // The menu logo's opening would shake the screen well into the level.
        leaveMenuScene = true;
        // The number of the running frame is one less than the count of frames started, and it
        // stands in front of the arguments. That lets a sound be matched with the frame in which a
        // statue was struck.
        harness.WatchScript(game::row::PlaySound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            plays.push_back(std::to_string(harness.FramesStarted() - 1) + " " + Args(args, argc));
        });
        // The word "new" keeps these apart from the plain sounds in the same list, so Analyse can
        // search for either kind.
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            plays.push_back(std::to_string(harness.FramesStarted() - 1) + " new " + Args(args, argc));
        });
        // The shake as it was asked for, before the controller's shake lets it fade.
        harness.WatchScript(game::row::ScreenShake, [this](CInstance*, CInstance*, int, ScriptValue**) {
            if (GetGlobal(var::ss_amp) > 0)
                shakes.push_back(std::to_string(harness.FramesStarted() - 1) + " " + N(GetGlobal(var::ss_amp)) + " " +
                                 N(GetGlobal(var::ss_f)));
            // Cleared so that one request is noted once and not again at each later call while it
            // fades.
            SetGlobal(var::ss_amp, 0);
        });
        harness.WatchScript(game::row::HitPlayer, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            hits.push_back("player " + std::to_string(harness.FramesStarted() - 1) + " " + Args(args, argc));
        });
        setUp = [this](int32_t, CInstance* c) {
            gen = KeepGenerator(c);
            // A: free cells only from 90 degrees on; B: every neighbour blocked; C: a plain statue.
            Block(gen, 10, 8);
            // Together with the statue's own cell this closes the ways at 0 and 45 degrees: cells
            // (11, 8) and (11, 7). A search that starts at 0 and turns by 45 degrees is first free
            // at 90, in cell (10, 7), whose centre is 40 + 160 = 200 and 40 + 112 = 152.
            Block(gen, 11, 8);
            Block(gen, 11, 7);
            // Nine cells, the statue's own and its eight neighbours, so the search goes full
            // circle without finding a place.
            for (int32_t col = 3; col <= 5; ++col)
                for (int32_t row = 11; row <= 13; ++row) Block(gen, col, row);
            CInstance* a = MakeStatue(c, gen, 10, 8, true);
            CInstance* b = MakeStatue(c, gen, 4, 12, true);
            CInstance* p = MakeStatue(c, gen, 20, 12, false);
            statueA = a->id;
            statueB = b->id;
            statueC = p->id;
            fire = Get(a, var::fire);
            Set(a, var::attack_x, 7);
            Set(a, var::attack_y, 9);
            if (CInstance* player = PlayerIn(0)) {
                // The player stands on the row where the ghost comes out, 225 - 200 = 25 pixels to
                // its right. The chase then runs along x alone, and Analyse can take the distance
                // from x.
                runstatetest::AtRestInMoveState(player, 225, 152);
                Set(player, var::player_lives, 9);
                Set(player, var::player_lives_max, 9);
            }
            // Two of the three statues are marked, so two flames are expected; a third would mean
            // the plain one had got one too.
            harness.Report("flames = " + std::to_string(gameharness::LiveInstances(kFire).size()));
            CInstance* f = Find(fire);
            harness.Report("flame = " + (f ? N(f->x) + " " + N(f->y) + " " + N(f->depth - a->depth) + " " +
                                                 N(Get(f, var::sprite_index)) + " " +
                                                 N(Get(f, var::delta_image_speed)) +
                                                 " " + N(Get(f, var::statue_id) - a->id)
                                           : std::string("none")));
            harness.Report("plain fire = " + std::string(Has(p, var::fire) ? "set" : "unset"));
        };
    }

    // The sample is taken before anything is changed. In the other order it would show the values
    // forced here and not the outcome of the last step.
    void Record(int32_t frame) {
        CInstance* a = Find(statueA);
        if (!a) return;
        CInstance* f = Find(fire);
        Sample s{};
        s.frame = frame;
        s.ghostAway = Get(a, var::ghost_away);
        s.alarmEnded = Get(a, var::alarm_ended);
        s.release = Get(a, var::release_ghost);
        s.alarm = Get(a, var::delta_alarm, 0);
        s.firstDir = Get(a, var::first_dir);
        s.fireSprite = f ? Get(f, var::sprite_index) : -1;
        s.fireIndex = f ? Get(f, var::image_index) : -1;
        s.fireSpeed = f ? Get(f, var::delta_image_speed) : -1;
        // The id is kept after the ghost has gone. From then on a known id that finds no instance
        // means that the ghost has sunk, which the second strike below waits for.
        if (ghostId < 0) {
            const std::vector<int32_t> ghosts = gameharness::LiveInstances(kGhost);
            if (!ghosts.empty()) ghostId = ghosts[0];
        }
        CInstance* g = Find(ghostId);
        s.ghost = g != nullptr;
        if (g) {
            if (shadowId < 0) shadowId = Get(g, var::shadow);
            CInstance* sh = Find(shadowId);
            s.gx = g->x;
            s.gy = g->y;
            s.gSprite = Get(g, var::sprite_index);
            s.gIndex = Get(g, var::image_index);
            s.appeared = Get(g, var::appeared);
            s.target = Get(g, var::target_id);
            s.targetType = Get(g, var::target_type);
            s.alpha = Get(g, var::image_alpha);
            s.xscale = Get(g, var::image_xscale);
            s.depth = g->depth;
            s.shadowScale = sh ? Get(sh, var::image_xscale) : -1;
            s.speed = Get(g, var::delta_image_speed);
        }
        samples.push_back(s);
        // The pause comes a little into the chase.
        if (pauseLength > 0 && pauseFrom < 0 && s.ghost && s.target >= 0) {
            // The pause covers the frames from pauseFrom up to but not including pauseTo. Samples
            // lag one step, so the still ones are pauseFrom + 1 to pauseTo: a length of 8 gives
            // eight of them.
            pauseFrom = frame + 2;
            pauseTo = pauseFrom + pauseLength;
        }
        // Written in every recorded frame, so the game runs on by itself once the pause is over.
        SetGlobal(var::paused, pauseFrom >= 0 && frame >= pauseFrom && frame < pauseTo ? 1 : 0);
        // B and the plain statue are struck at once, B's flame still lighting
        // up; A once its flame burns.
        std::vector<double> struck;
        // The plain statue is struck as well, to show that the request stays unanswered there.
        if (frame == enterFrame + 1) struck = {statueB, statueC};
        // The first frame in which A's flame is seen burning is its release frame; the samples,
        // the cooldown and the sounds are later counted from it.
        if (releaseFrame < 0 && Eq(s.fireSprite, game::sprite::s_graveyard_statue_burning)) {
            releaseFrame = frame;
            struck.push_back(statueA);
        }
        for (double id : struck) {
            // A strike is a request flag together with the direction at which the search for a
            // free cell starts.
            Set(Find(id), var::release_ghost, 1);
            Set(Find(id), var::first_dir, 0);
        }
        if (CInstance* bf = Find(Get(Find(statueB), var::fire))) {
            // Kept without repeats, so the list shows the order of the flame's sprites whatever
            // the frame time. B's goes from lighting up straight to going out, with no burning
            // between.
            const double sprite = Get(bf, var::sprite_index);
            if (otherFlame.empty() || !Eq(sprite, otherFlame.back())) otherFlame.push_back(sprite);
        }
        // Struck again once the ghost has sunk while the cooldown still runs.
        if (!askedInCooldown && ghostId >= 0 && !g && Eq(s.alarmEnded, 0)) {
            // This request falls into the cooldown and must come to nothing: by the end no second
            // ghost is left and the flag is back at 0.
            askedInCooldown = true;
            askedFrame = frame;
            Set(a, var::release_ghost, 1);
        }
        // Once the flame rests, the cooldown is brought near its end.
        if (!shortened && askedInCooldown && f && Eq(s.fireSprite, game::sprite::s_graveyard_statue_going_out) &&
            Eq(s.fireSpeed, 0) && frame > askedFrame) {
            // Waiting until a later frame than the second strike gives the statue at least one
            // step to deal with that request while it still cools.
            shortened = true;
            // The value before the change is kept, since it shows how fast the cooldown ran from
            // 480 until now.
            alarmSeen = s.alarm;
            alarmBeforeShortening = frame;
            // Two steps' worth of time at either frame time. Without this the run would need the
            // full 480 units before the flame could light again.
            Set(a, var::delta_alarm, 2 * *dtr, 0);
        }
    }
    static bool Eq(double a, double b) { return std::fabs(a - b) < 1e-6; }
};

// What a timeline showed, as "key = value" lines (the run is a child process).
void Analyse(TimelineRun& run, double d) {
    auto report = [&run](const std::string& key, const std::string& value) { run.harness.Report(key + " = " + value); };
    const auto& s = run.samples;
    const int32_t release = run.releaseFrame;
    // Finds the first sample after the release frame, the first that can show the ghost. If the
    // run ended before that, nothing is reported and the expectations read "missing".
    size_t at = 0;
    while (at < s.size() && s[at].frame <= release) ++at;
    if (at >= s.size()) return;
    // One step of the cooldown has already been taken off in this sample, so adding d gives back
    // the value it started from: 479 + 1 or 478 + 2, both 480. The flags are written without
    // spaces, so "010" means cooldown not ended, ghost away, request cleared.
    report("release", std::string(s[at].ghost ? "ghost" : "none") + " " + N(s[at].gx) + " " + N(s[at].gy) + " dir " +
                          N(s[at].firstDir) + " cooldown " + N(s[at].alarm + d) + " flags " + N(s[at].alarmEnded) +
                          N(s[at].ghostAway) + N(s[at].release));
    CInstance* b = Find(run.statueB);
    CInstance* c = Find(run.statueC);
    // The direction 360 shows that the search went all the way round. The statue nevertheless
    // counts its ghost as away and starts to cool.
    if (b) report("all blocked", N(Get(b, var::first_dir)) + " " + N(Get(b, var::ghost_away)) + " " +
                                     N(Get(b, var::alarm_ended)));
    if (c) report("plain", N(Get(c, var::release_ghost)) + " " + N(Get(c, var::delta_alarm, 0)) + " " +
                               N(Get(c, var::ghost_away)) + " " + (Has(c, var::fire) ? "fire" : "no fire"));
    std::string sixes, appears;
    int32_t threes = 0;
    for (const std::string& p : run.plays) {
        // Sorts the plays by their arguments. The release sounds keep their frame numbers, the
        // strike sounds are counted, and the appear sounds should be absent, because a ghost that
        // does not hide has nothing to fade in from.
        if (p.find(" 6 15 0 -1") != std::string::npos) sixes += (sixes.empty() ? "" : "|") + p;
        if (p.find("new 3 15 -1") != std::string::npos) ++threes;
        if (p.find(" 4 15 0 -1") != std::string::npos || p.find(" 5 15 0 -1") != std::string::npos) appears += p;
    }
    report("release sounds", sixes);
    std::string other;
    for (double sprite : run.otherFlame) other += (other.empty() ? "" : " ") + N(sprite);
    report("blocked flame", other);
    // The sum drops the ghost's own y, so the expected value holds wherever it comes out: on
    // creation the depth is -y - 2.
    report("creation depth", N(s[at].depth + s[at].gy));
    report("strike sounds", std::to_string(threes));
    report("appear sounds", appears.empty() ? "none" : appears);

    std::string phases;
    double lastShadow = -1, lastX = -1;
    int32_t rising = 0, strikeFrame = -1, strikeEnd = -1, gone = -1, targetFrame = -1, errors = 0;
    std::string errorText;
    // Counts each breach but spells out the first three, so that a rule broken in every frame does
    // not flood the report.
    auto error = [&](const char* what, int32_t frame) {
        if (++errors < 4) errorText += std::string(what) + "@" + std::to_string(frame) + " ";
    };
    double strikeDistance = -1;
    int32_t pausedSeen = 0;
    for (size_t k = at; k < s.size(); ++k) {
        const Sample& q = s[k];
        if (!q.ghost) {
            // The first sample without the ghost marks the end of its sinking.
            if (gone < 0) gone = q.frame;
            continue;
        }
        const std::string phase = N(q.gSprite);
        // The sprite numbers here have three digits, so the last three characters are the phase
        // noted last, and a phase is added when it changes. The whole life reads "124 127 125
        // 126": rising, hovering, striking, sinking.
        if (phases.size() < 3 || phases.substr(phases.size() - 3) != phase)
            phases += (phases.empty() ? "" : " ") + phase;
        if (q.frame > run.pauseFrom && q.frame <= run.pauseTo) {
            // Paused: nothing of the ghost changes.
            // The frame's animation step was taken before the pause began.
            const Sample& p = s[k - 1];
            const bool first = q.frame == run.pauseFrom + 1;
            // Each still sample is compared with the one before. Animation indices are excused in
            // the first, and the cooldown's alarm has to read -1 as long as the pause lasts.
            if (q.gx != p.gx || q.gy != p.gy || q.alpha != p.alpha || q.depth != p.depth ||
                q.shadowScale != p.shadowScale || q.gSprite != p.gSprite || q.target != p.target ||
                (!first && (q.gIndex != p.gIndex || q.fireIndex != p.fireIndex)) || q.alarm != -1)
                error("moved while paused", q.frame);
            ++pausedSeen;
            continue;
        }
        // From its first step on the ghost's depth is -y + 2, 4 more than at creation, which is
        // why the first sample is left out.
        if (k > at && N(q.depth) != N(-q.gy + 2)) error("depth", q.frame);
        if (N(q.alpha) != "1") error("alpha", q.frame);
        if (q.gSprite == game::sprite::s_graveyard_ghost_rising) {
            ++rising;
            if (q.appeared != 0) error("appeared while rising", q.frame);
            // The shadow grows in quarters and must not shrink while the ghost rises: 0, 0.25, 0.5
            // and so on up to 1.
            if (q.shadowScale < lastShadow || N(std::fmod(q.shadowScale, 0.25)) != "0") error("rising shadow", q.frame);
            lastShadow = q.shadowScale;
        } else if (q.gSprite == game::sprite::s_graveyard_ghost_hovering) {
            if (q.appeared != 1 || q.shadowScale != 1) error("hover", q.frame);
            if (q.target >= 0 && targetFrame < 0) targetFrame = q.frame;
            if (q.target >= 0) {
                if (q.targetType != 2) error("target type", q.frame);
                // Checked from the second chasing sample, when there is an earlier x to compare
                // with: facing right, animation at 0.2, and d pixels further in a step. Still
                // samples are skipped before they reach this, so the first step after a pause is
                // measured from the last place before it.
                if (lastX >= 0 && (q.xscale != -1 || N(q.speed) != "0.2" || N(q.gx - lastX) != N(d)))
                    error("chase", q.frame);
                lastX = q.gx;
            }
        } else if (q.gSprite == game::sprite::s_graveyard_ghost_striking) {
            // Measured to the player's x of 225 in the first striking frame, before the ghost can
            // follow any further.
            if (strikeFrame < 0) strikeFrame = q.frame, strikeDistance = 225 - q.gx;
        } else if (q.gSprite == game::sprite::s_graveyard_ghost_sinking) {
            // The shadow shrinks by a fifth a frame of the sinking.
            if (strikeEnd < 0) strikeEnd = q.frame, lastShadow = 1;
            // The small addition keeps a scale such as 0.6, which may be stored slightly below
            // three times 0.2, from leaving a remainder of nearly 0.2.
            if (q.shadowScale > lastShadow || N(std::fmod(q.shadowScale + 1e-9, 0.2)) != "0")
                error("sinking shadow", q.frame);
            lastShadow = q.shadowScale;
        }
    }
    report("phases", phases);
    report("paused frames", std::to_string(pausedSeen));
    report("errors", std::to_string(errors) + " " + errorText);
    report("rising steps", std::to_string(rising));
    report("searched", targetFrame > 0 ? "yes" : "no");
    report("strike distance", N(strikeDistance));
    report("strike steps", std::to_string(strikeEnd - strikeFrame));
    report("sink steps", std::to_string(gone - strikeEnd));
    std::string hits;
    for (const std::string& h : run.hits) hits += (hits.empty() ? "" : "|") + h;
    report("hits", hits);
    report("ghost id", N(run.ghostId));
    report("strike end", std::to_string(strikeEnd));
    std::string shakes;
    for (const std::string& q : run.shakes) shakes += q + ";";
    report("shakes", shakes);
    // Since the shadow may not grow while sinking, the last value seen is also the lowest.
    report("lowest sinking shadow", N(lastShadow));
    report("asked in cooldown", run.askedInCooldown ? "yes" : "no");
    // Gives the alarm's value just before it was shortened and the frames since the release, so
    // the caller can work out what should be left.
    report("cooldown left", N(run.alarmSeen) + " after " + std::to_string(run.alarmBeforeShortening - release));
    std::string flame;
    int32_t relit = -1;
    for (size_t k = 1; k < s.size(); ++k) {
        const std::string sprite = N(s[k].fireSprite);
        if (flame.size() < 3 || flame.substr(flame.size() - 3) != sprite) {
            flame += (flame.empty() ? "" : " ") + sprite;
            // Lighting up again is sprite 121 seen after the release. The same sprite at the start
            // of the run comes before that sample and does not count.
            if (sprite == "121" && k > at) relit = s[k].frame;
        }
    }
    report("flame", flame);
    for (const Sample& q : s) {
        // The first field tells whether the flame came back after the cooldown had been brought
        // near its end and not earlier. "1 100 0 0.15" then reads: yes; cooldown ended, ghost
        // home, no request; first image at speed 0.15.
        if (q.frame == relit)
            report("relit", std::to_string(relit > run.alarmBeforeShortening) + " " + N(q.alarmEnded) +
                                N(q.ghostAway) + N(q.release) + " " + N(q.fireIndex) + " " + N(q.fireSpeed));
        // An extinguished flame rests on image 4 with speed 0.
        if (q.frame == run.alarmBeforeShortening) report("resting", N(q.fireIndex) + " " + N(q.fireSpeed));
    }
    report("left", std::to_string(gameharness::LiveInstances(kGhost).size()) + " " +
                       std::to_string(gameharness::LiveInstances(kShadow).size()));
}

void CheckTimeline(TimelineRun& run, double d, int32_t frames) {
    // The steps before the last frame are recorded, and the analysis runs in the last one while
    // the instances can still be asked. The references are valid because the run takes place
    // inside this function.
    run.beforeStep = [&run, d, frames](int32_t frame, CInstance*) {
        if (frame >= frames) {
            if (frame == frames) Analyse(run, d);
            return;
        }
        run.Record(frame);
    };
    const auto lines = Lines(run.Run(frames));
    const int32_t paused = run.pauseLength;
    // A key that was not reported gives the text "missing", so the failing expectation names it
    // instead of throwing.
    auto at = [&lines](const char* key) {
        auto it = lines.find(key);
        return it == lines.end() ? std::string("missing") : it->second;
    };
    EXPECT_EQ(at("flames"), "2");
    EXPECT_EQ(at("flame"), "121 123 122 121");
    EXPECT_EQ(lines.count("plain fire") ? lines.at("plain fire") : "", "unset");
    EXPECT_EQ(at("release"), "ghost 200 152 dir 90 cooldown 480 flags 010");
    EXPECT_EQ(at("all blocked"), "360 1 0");
    EXPECT_EQ(at("plain"), "1 0 0 no fire");
    // Each marked statue's release sounds once, in the frame it was struck.
    const std::string sounds = at("release sounds");
    // B is struck first, in the frame after the level is entered, so its sound must open the list.
    // One separator means two sounds, and the other is A's.
    EXPECT_EQ(sounds.rfind(std::to_string(run.enterFrame + 1) + " 6 15 0 -1|", 0), 0u) << sounds;
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), '|'), 1) << sounds;
    EXPECT_EQ(at("blocked flame"), "121 122");
    EXPECT_EQ(at("creation depth"), "-2");
    EXPECT_EQ(at("lowest sinking shadow"), "0");
    EXPECT_EQ(at("strike sounds"), "1");
    EXPECT_EQ(at("appear sounds"), "none");
    EXPECT_EQ(at("phases"), "124 127 125 126");
    EXPECT_EQ(at("errors"), "0 ");
    // Rising takes 5 images at 0.3 a step: about 16.7 steps at single frame time and 8.3 at
    // double. The allowance of 1.5 covers where in a step the animation starts and ends.
    EXPECT_NEAR(std::stod(at("rising steps")), 5 / (0.3 * d), 1.5);
    EXPECT_EQ(at("searched"), "yes");
    const double strike = std::stod(at("strike distance"));
    // The strike starts at the first step that finds the player within 8 pixels. The distance
    // shrinks from 25 by d a step, so it ends at 8 with d = 1 and at 7 with d = 2, and it cannot
    // have fallen to 8 - d or below.
    EXPECT_LE(strike, 8 + 1e-6);
    EXPECT_GT(strike, 8 - d - 1e-6);
    // Four images of striking take about 13.3 steps at single frame time, and the six of sinking,
    // checked below, take 20.
    EXPECT_NEAR(std::stod(at("strike steps")), 4 / (0.3 * d), 1.5);
    EXPECT_EQ(at("paused frames"), std::to_string(paused));
    EXPECT_NEAR(std::stod(at("sink steps")), 6 / (0.3 * d), 1.5);
    const std::string ghost = at("ghost id");
    // The frame number is left out of the search, but the ghost's own id and name must be among
    // the arguments, so the player is told who struck.
    EXPECT_NE(at("hits").find(" 2 2.5 0.1 180 " + ghost + " 'Ghost' 3357 -1"), std::string::npos) << at("hits");
    EXPECT_EQ(at("hits").find('|'), std::string::npos) << "one hit only";
    // The shake is noted in the frame that runs it, while the sinking sprite is first sampled one
    // frame later; hence the difference of one.
    EXPECT_EQ(at("shakes"), std::to_string(std::stoi(at("strike end")) - 1) + " 3.5 0.2;");
    EXPECT_EQ(at("asked in cooldown"), "yes");
    const std::string left = at("cooldown left");
    const double after = std::stod(left.substr(left.find("after ") + 6));
    // Paused frames do not count towards the cooldown. With d = 1 and a pause of 8, for example,
    // 58 frames after the release must leave 480 - 50 = 430.
    EXPECT_EQ(left.substr(0, left.find(" after")), N(480 - d * (after - paused)));
    EXPECT_EQ(at("resting"), "4 0");
    EXPECT_EQ(at("relit"), "1 100 0 0.15");
    EXPECT_EQ(at("left"), "0 0");
}

TEST(GraveyardStatue, StruckItFreesAGhostThatRisesHuntsTheNearPlayerStrikesAndSinksAndTheFlameFollows) {
    TimelineRun run(1);
    // The number of frames has to cover the whole story: lighting, release, chase, strike,
    // sinking, the second request, the flame's rest and its new lighting.
    CheckTimeline(run, 1, 112);
}

TEST(GraveyardStatue, AtDoubleFrameTimeTheSameLifeTakesHalfTheSteps) {
    TimelineRun run(2);
    // The engine's step time is set to a thirtieth of a second to go with the factor of 2, and
    // about half as many frames are then enough.
    run.harness.SetStepTime(1000000 / 30);
    CheckTimeline(run, 2, 60);
}

TEST(GraveyardStatue, WhilePausedNeitherTheGhostNorTheFlameNorTheCooldownMove) {
    TimelineRun run(1);
    run.pauseLength = 8;
    // The eight paused frames are added to the 112 of the run without a pause.
    CheckTimeline(run, 1, 120);
}

// ---------------------------------------------------------------------------
// The ghost's rules case by case: ghosts made in a running level, set up as a
// phase leaves them, each case's script run once, one case a frame.

constexpr double kGx = 240, kGy = 160;  // where each case's ghost hovers
// At x 500 the player is 260 pixels from the ghost's 240, far outside its reach of 100, so a case
// that does not name the player cannot find one by accident.
constexpr double kAway = 500;           // where the player waits when not in a case

// Something near the case's ghost: an enemy 'e', a static enemy 's', the
// player 'p' or a wall 'w', at (dx, dy) from the ghost.
struct Thing {
    // The flags are bits and may be added together. For a wall the code below ignores the
    // invincible bit.
    char kind;
    double dx, dy;
    int flags = 0;  // 1 dying, 2 invincible
};
constexpr int kDying = 1, kGuarded = 2;

// Runs a list of cases in one level. Each gets one frame, in which the things are placed, a ghost
// is made, the case's body is run and everything is cleared away again, so the cases do not see
// each other.
struct CaseRun : enemytest::EnemyRun {
    struct Case {
        std::string name;
        std::vector<Thing> things;
        // Sets the ghost up (things by label: e0, e1, s0, p, w0 ...) and runs
        // the script; returns what the case reports.
        std::function<std::string(CaseRun& run, CInstance* ghost)> body;
    };
    std::vector<Case> cases;
    // Ids differ from run to run, so the cases speak of labels and the reports are translated back
    // into them.
    std::map<std::string, double> ids;  // the case's things by label
    std::vector<std::string> calls;      // the damage calls of the running case
    std::vector<std::string> sounds;

    CaseRun() : enemytest::EnemyRun(1) {
        // Makes a watcher for one kind of damage call. The first argument is the creature that was
        // hit and is written as its label; the others appear as they are, strings in quotes.
        const auto hit = [this](const char* kind) {
            return [this, kind](CInstance*, CInstance*, int argc, ScriptValue** args) {
                std::string text = kind;
                for (int i = 0; i < argc; ++i) {
                    const char* t = args[i]->GetStringText();
                    if (t)
                        text += std::string(" '") + t + "'";
                    else
                        text += " " + (i == 0 ? Label(Real(args, argc, 0)) : N(Real(args, argc, i)));
                }
                calls.push_back(text);
            };
        };
        harness.WatchScript(game::row::HitEnemy, hit("enemy"));
        harness.WatchScript(game::row::HitStaticEnemy, hit("static"));
        harness.WatchScript(game::row::HitPlayer, hit("player"));
        harness.WatchScript(game::row::PlaySound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            sounds.push_back(Args(args, argc));
        });
        harness.WatchScript(game::row::PlayNewSound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            sounds.push_back("new " + Args(args, argc));
        });
        // The statues that some cases make read their mark from the generator, so one has to be
        // there for the whole run.
        setUp = [](int32_t, CInstance* c) { KeepGenerator(c); };
        beforeStep = [this](int32_t frame, CInstance* c) {
            // Case 0 runs in the frame after the level is entered, when the set-up has been done.
            const int32_t k = frame - enterFrame - 1;
            if (k >= 0 && k < int32_t(cases.size())) RunCase(c, cases[size_t(k)]);
        };
    }
    // The lookup goes from id to label. An id of -1 stays "-1", meaning no target, and one that
    // belongs to none of the things prints as "#" and its number, which no expected text contains.
    std::string Label(double id) const {
        for (const auto& [label, value] : ids)
            if (script::Eq(value, id)) return label;
        return script::Eq(id, -1) ? "-1" : "#" + N(id);
    }
    CInstance* Of(const std::string& label) { return Find(ids.count(label) ? ids[label] : -1); }

    void RunCase(CInstance* c, const Case& k) {
        // A case may pause the game, send the players on or shake the screen. Resetting these
        // values first makes the result independent of the order of the cases.
        SetGlobal(var::dtr, 1);
        SetGlobal(var::paused, 0);
        SetGlobal(var::player_enter_next_level, 0);
        SetGlobal(var::ss_amp, 0);
        SetGlobal(var::ss_f, 0);
        ids.clear();
        calls.clear();
        sounds.clear();
        CInstance* player = PlayerIn(0);
        if (player) {
            runstatetest::AtRestInMoveState(player, kAway, 30);
            Set(player, var::player_lives, 9);
            Set(player, var::player_lives_max, 9);
        }
        std::vector<CInstance*> made;
        // One counter for each kind letter, so the things are numbered in the order they are
        // listed: e0, e1, s0, w0. The player has no number.
        int counts[128] = {};
        for (const Thing& t : k.things) {
            const double x = kGx + t.dx, y = kGy + t.dy;
            CInstance* i = nullptr;
            double dieState = 0;
            if (t.kind == 'e') {
                i = enemytest::Find(enemytest::Make(c, 0, x, y));
                // Without this the enemy could leave the spot from which the case's distance is
                // measured.
                enemytest::HoldStill(i);
                dieState = game::row::EnemyDieState;
            } else if (t.kind == 's') {
                i = Find(staticenemytest::Make(c, 0, x, y));
                dieState = game::row::EnemyStaticDieState;
            } else if (t.kind == 'w') {
                i = Make(c, kWall, x, y);
            } else if (t.kind == 'p' && player) {
                // The player is moved here, not made, which is why it stays out of the list of
                // things destroyed at the end.
                i = player;
                Set(i, var::x, x);
                Set(i, var::y, y);
                dieState = game::row::PlayerDieState;
            }
            if (!i) continue;
            // Dying is a value of the state variable, a different one for each of the three kinds
            // of creature.
            if (t.flags & kDying) Set(i, var::state, dieState);
            // Written either way, so that the value a creature is made with does not decide the
            // case.
            if (t.kind != 'w') Set(i, var::invincible, t.flags & kGuarded ? 1 : 0);
            const std::string label =
                t.kind == 'p' ? "p" : std::string(1, t.kind) + std::to_string(counts[int(t.kind)]++);
            ids[label] = i->id;
            if (i != player) made.push_back(i);
        }
        CInstance* ghost = Make(c, kGhost, kGx, kGy);
        if (!ghost) return;
        ids["ghost"] = ghost->id;
        // Remembered now because the shadow's id is stored on the ghost and could not be asked for
        // once the ghost is gone.
        ids["shadow"] = Get(ghost, var::shadow);
        harness.Report(k.name + " = " + k.body(*this, ghost));
        // The body may have destroyed the ghost, so it is looked up afresh by id. A destroyed
        // instance can still be found until the frame ends, hence the mark is checked too. The
        // shadow goes first, since its id is read from the ghost.
        if ((ghost = Find(ids["ghost"])) != nullptr && (ghost->instanceFlags & kInstanceMarkedForDestruction) == 0) {
            if (CInstance* sh = Find(Get(ghost, var::shadow))) Call(sh, "instance_destroy", {});
            Call(ghost, "instance_destroy", {});
        }
        for (CInstance* i : made)
            if (Find(i->id)) Call(i, "instance_destroy", {});
        if (player) {
            // A case may have left the player dying or invincible, and the frames that follow
            // would act on that.
            Set(player, var::state, game::row::PlayerMoveState);
            Set(player, var::invincible, 0);
            runstatetest::AtRestInMoveState(player, kAway, 30);
        }
        SetGlobal(var::player_enter_next_level, 0);
        SetGlobal(var::paused, 0);
    }
    std::string Go() {
        // The last of n cases runs in frame enterFrame + n, so the run reaches a little beyond it.
        const int32_t frames = enterFrame + 2 + int32_t(cases.size());
        return Run(frames);
    }
};

// A ghost as the end of its rise leaves it: hovering, no target yet.
inline void Hovering(CInstance* g) {
    Set(g, var::sprite_index, game::sprite::s_graveyard_ghost_hovering);
    Set(g, var::appeared, 1);
    // With the search not yet due, a step does not look for a target by itself. Cases that want a
    // search set this to 1 or run the alarm script.
    Set(g, var::start_search, 0);
}
inline void Holding(CaseRun& run, CInstance* g, const std::string& label, double type, double attackStart = 0) {
    Hovering(g);
    Set(g, var::target_selected, 1);
    // The types are 0 for an enemy, 1 for a static enemy and 2 for a player. A label the case has
    // not made, such as "none", yields the id 0 here.
    Set(g, var::target_id, run.ids[label]);
    Set(g, var::target_type, type);
    Set(g, var::attack_start, attackStart);
    // A strike that has begun is two things at once, the flag and the striking sprite; one without
    // the other would be a state the rules do not produce.
    if (attackStart > 0) Set(g, var::sprite_index, game::sprite::s_graveyard_ghost_striking);
}
// Calls the game's script once with the ghost or other instance as both self and other, outside
// the order of the frame's events, so a case sees the effect of that one script.
inline void RunScript(CInstance* g, int32_t row) {
    script::Value r;
    script::Script(g, g, r, row);
}
// Puts the five variables of the search into one line. After a search without success they read
// "-1 type 0 dist 999 selected 0 hide 1".
inline std::string Target(CaseRun& run, CInstance* g) {
    return run.Label(Get(g, var::target_id)) + " type " + N(Get(g, var::target_type)) + " dist " +
           N(Get(g, var::target_dist)) + " selected " + N(Get(g, var::target_selected)) + " hide " +
           N(Get(g, var::hide));
}
// The offset from where the ghost was made, so "1,0" is one pixel to the right.
inline std::string Where(CInstance* g) {
    return N(Get(g, var::x) - kGx) + "," + N(Get(g, var::y) - kGy);
}
inline std::string Calls(CaseRun& run) {
    std::string s;
    for (const std::string& c : run.calls) s += (s.empty() ? "" : "|") + c;
    return s.empty() ? "no hit" : s;
}

// Runs the search alone, without the step around it, so neither movement nor fading takes part.
std::string Search(CaseRun& run, CInstance* g) {
    RunScript(g, game::row::GhostSearchForTarget);
    return Target(run, g);
}

TEST(GraveyardGhost, ItPicksTheNearestLivingCreatureInSightWithinAHundredEnemiesFirstOnATie) {
    CaseRun run;
    // On a tie the enemy goes before the static enemy and that before the player; otherwise the
    // smallest distance wins. A distance of 99 is in range and 100 is not, and a wall on the line
    // hides the target while one 20 pixels beside it does not. Invincible enemies and static ones
    // are passed over, but an invincible player is still chosen.
    const struct {
        const char* name;
        std::vector<Thing> things;
        const char* expect;
    } table[] = {
        {"tie of all three", {{'p', 0, 50}, {'s', -50, 0}, {'e', 50, 0}}, "e0 type 0 dist 50 selected 1 hide 0"},
        {"tie of static and player", {{'p', 0, 50}, {'s', 0, -50}}, "s0 type 1 dist 50 selected 1 hide 0"},
        {"nearest wins", {{'e', 60, 0}, {'s', 0, 55}, {'p', 0, -40}}, "p type 2 dist 40 selected 1 hide 0"},
        {"at 100 is out of range", {{'e', 100, 0}}, "-1 type 0 dist 999 selected 0 hide 1"},
        {"just inside range", {{'e', 0, 99}}, "e0 type 0 dist 99 selected 1 hide 0"},
        {"a wall in between", {{'e', 60, 0}, {'w', 30, 0}}, "-1 type 0 dist 999 selected 0 hide 1"},
        {"a wall beside the line", {{'e', 60, 0}, {'w', 30, 20}}, "e0 type 0 dist 60 selected 1 hide 0"},
        {"dying enemy", {{'e', 30, 0, kDying}, {'p', 0, 60}}, "p type 2 dist 60 selected 1 hide 0"},
        {"invincible enemy and static", {{'e', 30, 0, kGuarded}, {'s', 0, 40, kGuarded}, {'p', 0, -70}},
         "p type 2 dist 70 selected 1 hide 0"},
        {"dying static", {{'s', 20, 0, kDying}, {'e', 0, 90}}, "e0 type 0 dist 90 selected 1 hide 0"},
        {"invincible player", {{'p', 0, 30, kGuarded}}, "p type 2 dist 30 selected 1 hide 0"},
        {"dying player", {{'p', 0, 30, kDying}}, "-1 type 0 dist 999 selected 0 hide 1"},
        {"nobody", {}, "-1 type 0 dist 999 selected 0 hide 1"},
    };
    for (const auto& row : table) run.cases.push_back({row.name, row.things, Search});
    // Of two at the same distance the one the iteration meets first stays.
    for (const char* name : {"equal enemies", "equal enemies made the other way"}) {
        // "equal enemies" has 13 characters, so the character at 13 is the terminating zero for
        // the first name and a space for the second. That puts e0 on the right in the first case
        // and on the left in the second.
        const double side = name[13] ? -40 : 40;
        run.cases.push_back({name, {{'e', side, 0}, {'e', -side, 0}}, [](CaseRun& r, CInstance* g) {
                                 CInstance* self = g;
                                 CInstance* other = g;
                                 std::string first;
                                 // Walks the instances with the engine's own iteration and keeps
                                 // the first it meets. The test does not assume an order but
                                 // compares the search with this one.
                                 script::With(self, other, 652, [&] {
                                     if (first.empty()) first = r.Label(self->id);
                                 });
                                 const std::string found = Search(r, g);
                                 return found + (r.Label(Get(g, var::target_id)) == first ? " first met" : "");
                             }});
    }
    const auto lines = Lines(run.Go());
    for (const auto& row : table)
        EXPECT_EQ(lines.count(row.name) ? lines.at(row.name) : "missing", row.expect) << row.name;
    // The label at the front is cut off, because either enemy may be met first. The ending "first
    // met" carries the check.
    for (const char* name : {"equal enemies", "equal enemies made the other way"})
        EXPECT_EQ(lines.count(name) ? lines.at(name).substr(2) : "missing",
                  " type 0 dist 40 selected 1 hide 0 first met")
            << name;
}

using Body = std::function<std::string(CaseRun&, CInstance*)>;
struct Row {
    const char* name;
    std::vector<Thing> things;
    Body body;
    const char* expect;
};
// Runs a whole table in one level and compares by name, so the names within a table must differ. A
// row that did not get to report fails as "missing".
void RunRows(const std::vector<Row>& rows) {
    CaseRun run;
    for (const Row& r : rows) run.cases.push_back({r.name, r.things, r.body});
    const auto lines = Lines(run.Go());
    for (const Row& r : rows) EXPECT_EQ(lines.count(r.name) ? lines.at(r.name) : "missing", r.expect) << r.name;
}
// The shadow has to fade along with its ghost, so both are shown, as in "0.98/0.98".
inline std::string Alpha(CInstance* g) {
    CInstance* sh = Find(Get(g, var::shadow));
    return N(Get(g, var::image_alpha)) + "/" + (sh ? N(Get(sh, var::image_alpha)) : std::string("no shadow"));
}
inline std::string Sounds(CaseRun& run) {
    std::string s;
    for (const std::string& x : run.sounds) s += (s.empty() ? "" : "|") + x;
    return s.empty() ? "silent" : s;
}
// Live: not destroyed, nor marked to be at the frame's end.
inline bool Live(double id) {
    CInstance* i = Find(id);
    return i && (i->instanceFlags & kInstanceMarkedForDestruction) == 0;
}
// Uses the ids noted before the body ran, which still serve when the ghost itself can no longer be
// asked for its shadow.
inline std::string Gone(CaseRun& run) {
    return std::string(Live(run.ids["ghost"]) ? "ghost" : "no ghost") + " " +
           (Live(run.ids["shadow"]) ? "shadow" : "no shadow");
}

TEST(GraveyardGhost, ItChasesAHeldTargetAtOnePixelAStepAndDropsItOnlyBeforeTheStrike) {
    RunRows({
        {"chase right", {{'e', 50, 0}}, [](CaseRun& r, CInstance* g) {
             // One step at a frame time of 1 moves the ghost one pixel towards the enemy. Going
             // right turns the sprite to a scale of -1, the hovering animation runs at 0.2, and
             // the depth follows as -y + 2.
             Holding(r, g, "e0", 0);
             RunScript(g, game::row::GraveyardGhost);
             return Where(g) + " scale " + N(Get(g, var::image_xscale)) + " speed " +
                    N(Get(g, var::delta_image_speed)) +
                    " depth " + N(g->depth + Get(g, var::y));
         }, "1,0 scale -1 speed 0.2 depth 2"},
        {"chase left", {{'e', -50, 0}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "e0", 0);
             RunScript(g, game::row::GraveyardGhost);
             return Where(g) + " scale " + N(Get(g, var::image_xscale));
         }, "-1,0 scale 1"},
        {"straight down", {{'p', 0, 50}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "p", 2);
             // Set to the opposite first, so that the -1 must come from the step: a target
             // straight below counts as being to the right.
             Set(g, var::image_xscale, 1);
             RunScript(g, game::row::GraveyardGhost);
             return Where(g) + " scale " + N(Get(g, var::image_xscale)) + " move " +
                    N(Get(g, var::move_check_x)) + "," +
                    N(Get(g, var::move_check_y));
         }, "0,1 scale -1 move 0,1"},
        {"at 8 the strike starts", {{'s', 8, 0}}, [](CaseRun& r, CInstance* g) {
             // Exactly 8 pixels is near enough. The ghost stays where it is, changes to the
             // striking sprite at image 0 and sounds.
             Holding(r, g, "s0", 1);
             RunScript(g, game::row::GraveyardGhost);
             const std::string first = Where(g) + " sprite " + N(Get(g, var::sprite_index)) + " index " +
                                       N(Get(g, var::image_index)) + " speed " + N(Get(g, var::delta_image_speed)) +
                                       " started " + N(Get(g, var::attack_start)) + " " + Sounds(r);
             // Cleared so that the second step speaks for itself: a strike already started must
             // not sound again.
             r.sounds.clear();
             RunScript(g, game::row::GraveyardGhost);
             return first + "; again " + Sounds(r);
         }, "0,0 sprite 125 index 0 speed 0.3 started 1 new 3 15 -1; again silent"},
        {"just over 8 it moves", {{'e', 8.5, 0}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "e0", 0);
             RunScript(g, game::row::GraveyardGhost);
             return Where(g) + " started " + N(Get(g, var::attack_start));
         }, "1,0 started 0"},
        {"out of range drops", {{'e', 100, 0}}, [](CaseRun& r, CInstance* g) {
             // At 100 the target is lost: the variables go back to their defaults, a new search is
             // due and the animation slows to 0.1. The ghost is not told to hide yet; that is left
             // to a search that finds nobody.
             Holding(r, g, "e0", 0);
             RunScript(g, game::row::GraveyardGhost);
             return Target(r, g) + " search " + N(Get(g, var::start_search)) + " speed " +
                    N(Get(g, var::delta_image_speed)) + " at " + Where(g);
         }, "-1 type 0 dist 999 selected 0 hide 0 search 1 speed 0.1 at 0,0"},
        {"a wall drops", {{'e', 60, 0}, {'w', 30, 0}}, [](CaseRun& r, CInstance* g) {
             // The enemy is well within 100, so the drop is due to the wall on the line to it.
             Holding(r, g, "e0", 0);
             RunScript(g, game::row::GraveyardGhost);
             return Target(r, g) + " search " + N(Get(g, var::start_search));
         }, "-1 type 0 dist 999 selected 0 hide 0 search 1"},
        {"striking keeps it out of range", {{'e', 120, 0}}, [](CaseRun& r, CInstance* g) {
             // A started strike holds on to its target beyond the range, but at 120 the ghost no
             // longer follows it. The first nine characters are the label and the type.
             Holding(r, g, "e0", 0, 1);
             RunScript(g, game::row::GraveyardGhost);
             return Target(r, g).substr(0, 9) + " at " + Where(g);
         }, "e0 type 0 at 0,0"},
        {"striking follows a target that moved off", {{'p', 20, 0}}, [](CaseRun& r, CInstance* g) {
             // At 20 pixels the ghost goes on following by a pixel while it strikes, and the
             // sprite must not fall back to hovering.
             Holding(r, g, "p", 2, 1);
             RunScript(g, game::row::GraveyardGhost);
             return Where(g) + " sprite " + N(Get(g, var::sprite_index));
         }, "1,0 sprite 125"},
        {"a target gone before the strike is dropped", {{'e', 30, 0}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "e0", 0);
             // The instance is destroyed between the set-up and the step, so the step meets a
             // target id without a living creature behind it.
             Call(r.Of("e0"), "instance_destroy", {});
             RunScript(g, game::row::GraveyardGhost);
             return Target(r, g).substr(0, 2) + " selected " + N(Get(g, var::target_selected)) + " search " +
                    N(Get(g, var::start_search)) + " at " + Where(g);
         }, "-1 selected 0 search 1 at 0,0"},
        {"a target gone in the strike stays and only shakes", {{'e', 5, 0}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "e0", 0, 1);
             // Noted before the enemy goes, so that the difference of 0 later proves the target id
             // was not reset. The end of the strike then hits nothing, but the sinking and the
             // shake still happen.
             const double id = r.ids["e0"];
             Call(r.Of("e0"), "instance_destroy", {});
             RunScript(g, game::row::GraveyardGhost);
             const std::string kept = N(Get(g, var::target_id) - id) + " at " + Where(g);
             RunScript(g, game::row::GraveyardGhostEnd);
             return kept + " " + Calls(r) + " sprite " + N(Get(g, var::sprite_index)) + " shake " +
                    N(GetGlobal(var::ss_amp)) + " " + N(GetGlobal(var::ss_f));
         }, "0 at 0,0 no hit sprite 126 shake 3.5 0.2"},
        {"fading in with the sound", {{'e', 50, 0}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "e0", 0);
             // Fades in by 0.1 a step, here from 0.5 to 0.6. The sound is armed when a ghost is
             // made, and playing it disarms it.
             Set(g, var::image_alpha, 0.5);
             RunScript(g, game::row::GraveyardGhost);
             const std::string sound = Sounds(r);
             // One of two sounds is played, so both are accepted and the report uses a common
             // wording.
             const bool known = sound == "4 15 0 -1" || sound == "5 15 0 -1";
             return Alpha(g) + " " + (known ? "appear sound" : sound) + " armed " + N(Get(g, var::unhide_sound));
         }, "0.6/0.6 appear sound armed 0"},
        {"fading in to full without a sound", {{'e', 50, 0}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "e0", 0);
             // 0.95 and 0.1 would go past full, so 1 shows that the value is capped. The sound is
             // disarmed beforehand and has to stay away.
             Set(g, var::image_alpha, 0.95);
             Set(g, var::unhide_sound, 0);
             RunScript(g, game::row::GraveyardGhost);
             return Alpha(g) + " " + Sounds(r);
         }, "1/1 silent"},
        {"a hidden ghost holding a target stays faint", {{'e', 50, 0}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "e0", 0);
             // Hiding goes before having a target: the alpha falls by 0.02 to 0.48 although an
             // enemy is held.
             Set(g, var::hide, 1);
             Set(g, var::image_alpha, 0.5);
             RunScript(g, game::row::GraveyardGhost);
             return Alpha(g);
         }, "0.48/0.48"},
        {"fading out arms the sound", {}, [](CaseRun&, CInstance* g) {
             Hovering(g);
             Set(g, var::hide, 1);
             // One step of 0.02 would end below zero, so the 0 shows the lower bound. Reaching it
             // arms the sound for the next time the ghost appears.
             Set(g, var::image_alpha, 0.01);
             Set(g, var::unhide_sound, 0);
             RunScript(g, game::row::GraveyardGhost);
             return Alpha(g) + " armed " + N(Get(g, var::unhide_sound));
         }, "0/0 armed 1"},
        {"a due search finding nobody", {}, [](CaseRun& r, CInstance* g) {
             Hovering(g);
             // The failed search asks the ghost to hide and sets the alarm for another try in 30.
             // The fading starts in the same step, as the 0.98 shows.
             Set(g, var::start_search, 1);
             RunScript(g, game::row::GraveyardGhost);
             return Target(r, g) + " search " + N(Get(g, var::start_search)) + " alarm " +
                    N(Get(g, var::delta_alarm, 0)) + " alpha " + Alpha(g);
         }, "-1 type 0 dist 999 selected 0 hide 1 search 0 alarm 30 alpha 0.98/0.98"},
        {"no search before it is due", {{'e', 20, 0}}, [](CaseRun& r, CInstance* g) {
             Hovering(g);
             // The enemy is near, but a step without a due search leaves it alone. The alarm
             // script makes the search due and the following step finds it.
             RunScript(g, game::row::GraveyardGhost);
             const std::string before = Target(r, g).substr(0, 2);
             RunScript(g, game::row::GraveyardGhostAlarm0);
             RunScript(g, game::row::GraveyardGhost);
             return before + " then " + Target(r, g).substr(0, 2);
         }, "-1 then e0"},
        {"still rising", {{'e', 20, 0}}, [](CaseRun& r, CInstance* g) {
             // While it rises the ghost takes no notice of the players leaving: it neither looks
             // for a target nor fades. At image 2.5 the shadow has two quarters, 0.5, and lies 2
             // pixels below.
             SetGlobal(var::player_enter_next_level, 1);
             Set(g, var::image_index, 2.5);
             RunScript(g, game::row::GraveyardGhost);
             CInstance* sh = Find(Get(g, var::shadow));
             return Target(r, g).substr(0, 2) + " alpha " + Alpha(g) + " shadow " +
                    N(Get(sh, var::image_xscale)) + "," +
                    N(Get(sh, var::image_yscale)) + " at " + N(Get(sh, var::x) - kGx) + "," + N(Get(sh, var::y) - kGy);
         }, "-1 alpha 1/1 shadow 0.5,0.5 at 0,2"},
        {"paused", {{'e', 20, 0}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "e0", 0);
             SetGlobal(var::paused, 1);
             // Kept from before the step, since the depth at creation differs from the one a step
             // would set, and a paused step must leave it as it was.
             const double depth = g->depth;
             RunScript(g, game::row::GraveyardGhost);
             return Where(g) + " depth " + N(g->depth - depth) + " " + Sounds(r);
         }, "0,0 depth 0 silent"},
    });
}

TEST(GraveyardGhost, WhenThePlayersLeaveItLetsGoOfThemFinishesAStrikeAndFadesAwayWithoutTellingTheStatue) {
    RunRows({
        {"a player target is let go", {{'p', 20, 0}}, [](CaseRun& r, CInstance* g) {
             Holding(r, g, "p", 2);
             // From this point the ghost gives up a player it holds, stays where it is and fades,
             // by 0.02 in the first step.
             SetGlobal(var::player_enter_next_level, 1);
             RunScript(g, game::row::GraveyardGhost);
             return Target(r, g).substr(0, 18) + " alpha " + Alpha(g) + " at " + Where(g);
         }, "-1 type 0 dist 999 alpha 0.98/0.98 at 0,0"},
        {"an enemy target is kept while fading", {{'e', 20, 0}}, [](CaseRun& r, CInstance* g) {
             // The target is an enemy, who does not leave, so it is kept; the ghost fades all the
             // same and does not move on.
             Holding(r, g, "e0", 0);
             SetGlobal(var::player_enter_next_level, 1);
             RunScript(g, game::row::GraveyardGhost);
             return Target(r, g).substr(0, 2) + " alpha " + Alpha(g) + " at " + Where(g);
         }, "e0 alpha 0.98/0.98 at 0,0"},
        {"a strike plays on", {{'p', 5, 0}}, [](CaseRun& r, CInstance* g) {
             // With the strike begun, the player is let go but the alpha stays at 1. The end of
             // the strike then has nobody to hit and still shakes the screen.
             Holding(r, g, "p", 2, 1);
             SetGlobal(var::player_enter_next_level, 1);
             RunScript(g, game::row::GraveyardGhost);
             const std::string step = Target(r, g).substr(0, 2) + " alpha " + Alpha(g);
             RunScript(g, game::row::GraveyardGhostEnd);
             return step + " " + Calls(r) + " shake " + N(GetGlobal(var::ss_amp));
         }, "-1 alpha 1/1 no hit shake 3.5"},
        {"faded out it goes", {}, [](CaseRun& r, CInstance* g) {
             Hovering(g);
             CInstance* st = Make(g, kStatue, 400, 300);
             // Marks the ghost as away by hand. That it is still 1 after the ghost has gone shows
             // that this way out does not report back, unlike the sinking.
             Set(st, var::ghost_away, 1);
             Set(g, var::statue_id, st->id);
             // Already faded out, so one step is enough for the ghost and its shadow to be
             // destroyed.
             Set(g, var::image_alpha, 0);
             SetGlobal(var::player_enter_next_level, 1);
             RunScript(g, game::row::GraveyardGhost);
             const std::string out = Gone(r) + " statue " + N(Get(st, var::ghost_away));
             Call(st, "instance_destroy", {});
             return out;
         }, "no ghost no shadow statue 1"},
    });
}

TEST(GraveyardGhost, TheStrikeHitsAtItsEndAnEnemyAnywhereAPlayerWithinThirtyAndAlwaysShakes) {
    // Builds the body of a strike row: the ghost holds the labelled target with its strike begun,
    // and the script for the end of the animation runs once.
    const auto strike = [](const char* label, double type) {
        return [label, type](CaseRun& r, CInstance* g) {
            Holding(r, g, label, type, 1);
            RunScript(g, game::row::GraveyardGhostEnd);
            const std::string out = Calls(r) + " sprite " + N(Get(g, var::sprite_index)) + " index " +
                                    N(Get(g, var::image_index)) + " shake " + N(GetGlobal(var::ss_amp)) + " " +
                                    N(GetGlobal(var::ss_f));
            // The player's row passes the ghost's id along. It differs between runs, so it is
            // replaced by the word "ghost" before the comparison.
            const std::string ghost = N(r.ids["ghost"]);
            const size_t at = out.find(ghost);
            return at == std::string::npos ? out : out.substr(0, at) + "ghost" + out.substr(at + ghost.size());
        };
    };
    // An enemy is hit even 60 pixels away, a player at 29 but not at 30. Invincible targets, a
    // missing one and an unknown type get no hit. In each of these rows the ghost goes on to sink,
    // with the same shake.
    RunRows({
        {"enemy far off", {{'e', 0, 60}}, strike("e0", 0),
         "enemy e0 2 2.5 0.1 90 1 -1 sprite 126 index 0 shake 3.5 0.2"},
        {"static enemy", {{'s', -50, 0}}, strike("s0", 1), "static s0 2 1 0 0 -1 sprite 126 index 0 shake 3.5 0.2"},
        {"player at 29", {{'p', 29, 0}}, strike("p", 2),
         "player p 2 2.5 0.1 180 ghost 'Ghost' 3357 -1 sprite 126 index 0 shake 3.5 0.2"},
        {"player at 30", {{'p', 0, 30}}, strike("p", 2), "no hit sprite 126 index 0 shake 3.5 0.2"},
        {"invincible enemy", {{'e', 5, 0, kGuarded}}, strike("e0", 0), "no hit sprite 126 index 0 shake 3.5 0.2"},
        {"invincible player", {{'p', 5, 0, kGuarded}}, strike("p", 2), "no hit sprite 126 index 0 shake 3.5 0.2"},
        {"no target", {}, strike("none", 0), "no hit sprite 126 index 0 shake 3.5 0.2"},
        {"odd kind", {{'e', 5, 0}}, strike("e0", 3), "no hit sprite 126 index 0 shake 3.5 0.2"},
        {"risen", {}, [](CaseRun&, CInstance* g) {
             // Near the end of the rising images, as the animation leaves it. The script changes
             // to hovering from image 0 at speed 0.1, marks the ghost as appeared and gives the
             // shadow its full size.
             Set(g, var::image_index, 4.9);
             RunScript(g, game::row::GraveyardGhostEnd);
             CInstance* sh = Find(Get(g, var::shadow));
             return N(Get(g, var::sprite_index)) + " " + N(Get(g, var::image_index)) + " " +
                    N(Get(g, var::delta_image_speed)) + " appeared " + N(Get(g, var::appeared)) + " shadow " +
                    N(Get(sh, var::image_xscale)) + "," + N(Get(sh, var::image_yscale));
         }, "127 0 0.1 appeared 1 shadow 1,1"},
        {"hovering loops", {}, [](CaseRun& r, CInstance* g) {
             Hovering(g);
             // Hovering has no end of its own, so the script must leave sprite and image as they
             // are and keep ghost and shadow.
             Set(g, var::image_index, 3);
             RunScript(g, game::row::GraveyardGhostEnd);
             return N(Get(g, var::sprite_index)) + " " + N(Get(g, var::image_index)) + " " + Gone(r);
         }, "127 3 ghost shadow"},
        {"sunk, it tells its statue", {}, [](CaseRun& r, CInstance* g) {
             CInstance* st = Make(g, kStatue, 400, 300);
             Set(st, var::ghost_away, 1);
             Set(g, var::statue_id, st->id);
             // The end of the sinking is where the ghost and its shadow are destroyed, and the
             // statue's mark goes back to 0 so that it may light its flame again.
             Set(g, var::sprite_index, game::sprite::s_graveyard_ghost_sinking);
             RunScript(g, game::row::GraveyardGhostEnd);
             const std::string out = Gone(r) + " statue " + N(Get(st, var::ghost_away));
             Call(st, "instance_destroy", {});
             return out;
         }, "no ghost no shadow statue 0"},
        {"sunk with no statue named", {}, [](CaseRun& r, CInstance* g) {
             // A ghost's statue_id is 0 until it is set, and 0 is also the index of this object.
             // Used as it stands, the number would address the rock, so the rock must not end up
             // with the statue's variable.
             CInstance* rock = Make(g, kRock, 400, 300);
             Set(g, var::sprite_index, game::sprite::s_graveyard_ghost_sinking);
             RunScript(g, game::row::GraveyardGhostEnd);
             const std::string out = Gone(r) + " rock " + (Has(rock, var::ghost_away) ? "written" : "untouched");
             Call(rock, "instance_destroy", {});
             return out;
         }, "no ghost no shadow rock untouched"},
        {"sunk after its statue went", {}, [](CaseRun& r, CInstance* g) {
             CInstance* st = Make(g, kStatue, 400, 300);
             Set(g, var::statue_id, st->id);
             // The ghost now names a statue that no longer exists; it must still go, and its
             // shadow with it.
             Call(st, "instance_destroy", {});
             Set(g, var::sprite_index, game::sprite::s_graveyard_ghost_sinking);
             RunScript(g, game::row::GraveyardGhostEnd);
             return Gone(r);
         }, "no ghost no shadow"},
    });
}

TEST(GraveyardGhost, ItIsMadeRisingWithAFlatShadowAndItsDefaults) {
    RunRows({
        {"made", {}, [](CaseRun& r, CInstance* g) {
             CInstance* sh = Find(Get(g, var::shadow));
             std::string out = N(Get(g, var::sprite_index)) + " " + N(Get(g, var::image_index)) + " " +
                               N(Get(g, var::delta_image_speed)) + " depth " + N(g->depth + kGy) + " scale " +
                               (std::fabs(Get(g, var::image_xscale)) == 1 ? "1" : "?");
             out += " shadow " + (sh ? N(sh->x - kGx) + "," + N(sh->y - kGy) + " " + N(Get(sh, var::image_xscale)) +
                                           "," + N(Get(sh, var::image_yscale))
                                     : std::string("none"));
             // The expected text lists the values in this order: no target is -1 at distance 999,
             // a search is due at once, damage is 2, and the fading speeds are 0.02 out and 0.1
             // in. Moving an entry here means moving its number there.
             for (const VariableRefEntry* v : {&var::appeared, &var::start_search, &var::target_selected,
                                               &var::target_id, &var::target_dist, &var::target_type,
                                               &var::attack_start, &var::statue_id, &var::damage, &var::hide,
                                               &var::hide_spd, &var::unhide_spd, &var::unhide_sound,
                                               &var::show_sprite, &var::delta_alarms, &var::pause_started})
                 out += " " + N(Get(g, *v));
             // The name is a string, so it is read as a value and not through Get, which gives
             // numbers.
             script::Value name;
             script::Read(g, var::show_name.slot, *name);
             const char* text = name->GetStringText();
             out += std::string(" '") + (text ? text : "?") + "' alpha " + N(Get(g, var::image_alpha));
             (void)r;
             return out;
         }, "124 0 0.3 depth -2 scale 1 shadow 0,2 0,0 0 1 0 -1 999 0 0 0 2 0 0.02 0.1 1 3357 1 0 'Ghost' alpha 1"},
    });
}

// ---------------------------------------------------------------------------
// A graveyard level the real generator builds: its one marked statue carries
// the flame and frees a ghost on a free cell of the level's own path grid.

struct RealLevelRun : controllerstep::StepRun {
    // The level is built after this frame's step, and the outcome is looked at three frames later.
    int32_t buildFrame = 3;
    double statue = -1, gen = -1;
    std::vector<std::string> sixes;
    RealLevelRun() {
        harness.WatchScript(game::row::PlaySound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            // Keeps the frames of the release sound alone; the first argument tells it from the
            // others.
            if (Real(args, argc, 0) == 6) sixes.push_back(std::to_string(harness.FramesStarted() - 1));
        });
        afterStep = [this](int32_t f, CInstance* c) {
            if (f == buildFrame) Build(c);
            // The bullet meets the statue in its second step, after the statue's own; the statue answers in the next.
            if (f == buildFrame + 3) Look();
        };
    }
    void Build(CInstance* c) {
        // Not each level has a marked statue, so seeds are tried in turn until one does, up to 30.
        for (double seed = 1; seed <= 30 && statue < 0; ++seed) {
            gentest::Sweep(c);
            CInstance* g = gentest::Build(c, gentest::Spec(seed, 1, 1, 0));
            if (!g) continue;
            int32_t statues = 0, marked = 0, flamesRight = 0;
            for (int32_t id : gameharness::LiveInstances(kStatue)) {
                CInstance* st = InstanceHash::Find(id);
                ++statues;
                if (Get(st, var::with_ghost) != 1) {
                    // The test expects this key to be absent, so a single such statue is enough to
                    // fail it.
                    if (Has(st, var::fire)) harness.Report("plain statue with a flame = " + N(id));
                    continue;
                }
                ++marked;
                CInstance* f = Find(Get(st, var::fire));
                // A flame counts as right when it sits 9 pixels above its statue, one depth in
                // front of it, is lighting up and points back to the statue.
                if (f && f->x == st->x && f->y == st->y - 9 && f->depth == st->depth - 1 &&
                    Get(f, var::sprite_index) == game::sprite::s_graveyard_statue_lighting &&
                    Get(f, var::statue_id) == id)
                    ++flamesRight;
                statue = id;
            }
            if (statue < 0) continue;
            gen = g->id;
            // Written as 2 for any number above one, because the test needs other, plain statues
            // in the level but not a fixed number of them.
            harness.Report("level = seed " + N(seed) + " statues " + std::to_string(statues > 1 ? 2 : statues));
            harness.Report("marked = " + std::to_string(marked) + " flames " +
                           std::to_string(gameharness::LiveInstances(kFire).size()) + " right " +
                           std::to_string(flamesRight));
            // Struck by a player's pistol bullet flying right, made inside the
            // statue's box: the search starts on the left.
            CInstance* st = Find(statue);
            bullettest::Gun gun;
            gun.speed = 10;
            bullettest::Fire(c, kPistolBullet, st->x + 2, st->y + 8, gun);
        }
    }
    void Look() {
        CInstance* st = Find(statue);
        CInstance* g = Find(gen);
        if (!st || !g) return;
        const std::vector<int32_t> ghosts = gameharness::LiveInstances(kGhost);
        harness.Report("ghosts = " + std::to_string(ghosts.size()));
        if (ghosts.size() != 1) return;
        CInstance* ghost = InstanceHash::Find(ghosts[0]);
        // Turns positions back into cells. The ghost stands in the middle of its cell and the
        // statue at the corner of its own, hence 40 for one and 32 for the other.
        const double col = (ghost->x - 40) / 16, row = (ghost->y - 40) / 16;
        const double scol = (st->x - 32) / 16, srow = (st->y - 32) / 16;
        const double cell = Call(g, "mp_grid_get_cell", {Get(g, var::enemy_grid), col, row});
        // The cells tried before the one taken, from 180 on by 45 degrees, are all blocked.
        std::string before;
        // Goes through the directions the search must have turned down, from 180 up to the one it
        // took, and collects the grid's value for each cell. A 0 among them would be a free cell
        // that was passed over.
        for (double dir = 180; dir < Get(st, var::first_dir) - 1e-6; dir += 45) {
            // Measures from the middle of the statue's cell, 8 past its corner and less the grid's
            // origin of 32, which makes -24. At x 192 and 180 degrees that is 152 / 16 = 9.5, cell
            // 9, left of the statue's 10. The row has a minus because y grows downwards.
            const double cx = std::trunc(st->x - 24 + 16 * std::cos(dir * M_PI / 180)) / 16;
            const double cy = std::trunc(st->y - 24 - 16 * std::sin(dir * M_PI / 180)) / 16;
            before += N(Call(g, "mp_grid_get_cell", {Get(g, var::enemy_grid), std::trunc(cx), std::trunc(cy)}));
        }
        harness.Report("ghost cell = " + N(cell) + " off " + N(col - scol) + "," + N(row - srow) + " turned " +
                       N(Get(st, var::first_dir) - 180) + " blocked before " + (before.empty() ? "none" : before));
        // "100" stands for ghost away, cooldown running and request cleared; the statue and the
        // ghost must also name each other.
        harness.Report("statue = " + N(Get(st, var::ghost_away)) + N(Get(st, var::alarm_ended)) +
                       N(Get(st, var::release_ghost)) + " ghost " + (Get(st, var::ghost) == ghosts[0] ? "named" : "?") +
                       " statue_id " + (Get(ghost, var::statue_id) == statue ? "set" : "?"));
        std::string frames;
        for (const std::string& f : sixes) frames += f + " ";
        harness.Report("release sounds = " + frames);
    }
};

TEST(GraveyardStatue, InARealGraveyardLevelTheOneMarkedStatueBurnsAndFreesItsGhostOnAFreeNeighbouringCell) {
    RealLevelRun run;
    const auto lines = Lines(run.Run(run.buildFrame + 4));
    auto at = [&lines](const char* key) { return lines.count(key) ? lines.at(key) : std::string("missing"); };
    // Stops the test here, since without such a level the other lines were not written and would
    // bury the reason.
    ASSERT_NE(at("level"), "missing") << "no graveyard level with a ghost statue in 30 seeds";
    // The text is compared from "statues" on, so the seed that happened to fit is not part of the
    // expectation.
    EXPECT_EQ(at("level").substr(at("level").find("statues")), "statues 2") << "more than one statue in the level";
    EXPECT_EQ(at("marked"), "1 flames 1 right 1");
    EXPECT_EQ(lines.count("plain statue with a flame"), 0u);
    EXPECT_EQ(at("ghosts"), "1");
    const std::string cell = at("ghost cell");
    // The first field is the grid's value at the ghost's cell, and 0 means free.
    EXPECT_EQ(cell.substr(0, 6), "0 off ") << cell;
    const std::string off = cell.substr(6, cell.find(" turned") - 6);
    const double dx = std::stod(off.substr(0, off.find(','))), dy = std::stod(off.substr(off.find(',') + 1));
    // At most one cell away on each axis, and not the statue's own cell.
    EXPECT_TRUE(std::fabs(dx) <= 1 && std::fabs(dy) <= 1 && (dx != 0 || dy != 0)) << cell;
    const std::string blocked = cell.substr(cell.find("blocked before ") + 15);
    EXPECT_TRUE(blocked == "none" || blocked.find('0') == std::string::npos) << cell;
    EXPECT_EQ(at("statue"), "100 ghost named statue_id set");
    // The sound falls in the frame in which the statue answers the bullet, and one entry means it
    // was played once.
    EXPECT_EQ(at("release sounds"), std::to_string(run.buildFrame + 3) + " ");
}

// ---------------------------------------------------------------------------
// The statue's and the flame's rules case by case, on statues made as the
// generator makes them, one case a frame.

struct StatueCaseRun : runstatetest::LevelRun {
    // The body is given a fresh marked statue at cell (12, 6) and its flame, and returns the text
    // to compare.
    struct Case {
        std::string name;
        std::function<std::string(CInstance* c, CInstance* gen, CInstance* statue, CInstance* fire)> body;
    };
    std::vector<Case> cases;
    CInstance* gen = nullptr;
    StatueCaseRun() {
        setUp = [this](int32_t, CInstance* c) { gen = KeepGenerator(c); };
        beforeStep = [this](int32_t frame, CInstance* c) {
            const int32_t k = frame - enterFrame - 1;
            // Without a generator the cases are skipped, and each then reads "missing".
            if (k < 0 || k >= int32_t(cases.size()) || !gen) return;
            SetGlobal(var::paused, 0);
            CInstance* st = MakeStatue(c, gen, 12, 6, true);
            CInstance* f = Find(Get(st, var::fire));
            harness.Report(cases[size_t(k)].name + " = " + cases[size_t(k)].body(c, gen, st, f));
            // Several cases count the living ghosts, so those of one case must be gone before the
            // next begins. The flame and the statue are checked first, because a body may have
            // destroyed its statue.
            for (int32_t id : gameharness::LiveInstances(kGhost)) Call(InstanceHash::Find(id), "instance_destroy", {});
            for (int32_t id : gameharness::LiveInstances(kShadow)) Call(InstanceHash::Find(id), "instance_destroy", {});
            if (Live(f ? f->id : -1)) Call(f, "instance_destroy", {});
            if (Live(st->id)) Call(st, "instance_destroy", {});
        };
    }
};
inline std::string FlameState(CInstance* f) {
    return N(Get(f, var::sprite_index)) + " " + N(Get(f, var::image_index)) + " " + N(Get(f, var::delta_image_speed));
}
inline std::string FlameEnd(CInstance* st, CInstance* f, double sprite, double away) {
    Set(st, var::ghost_away, away);
    Set(f, var::sprite_index, sprite);
    // Image 2 and speed 0.15 are recognisable starting values: a script that leaves the flame
    // alone gives them back, as in "121 2 0.15" for a statue that is plain or gone.
    Set(f, var::image_index, 2);
    Set(f, var::delta_image_speed, 0.15);
    RunScript(f, game::row::GraveyardStatue01FireEnd);
    return FlameState(f);
}

TEST(GraveyardStatue, TheFlameSwitchesAtTheEndOfEachAnimationByTheGhostsStateAndTheStatueRelightsOnlyAnOutFlame) {
    StatueCaseRun run;
    using F = CInstance*;
    // The end of lighting up (121) leads to burning (123) with the ghost home and to going out
    // (122) with it away. Burning repeats untouched while the ghost is home and otherwise turns to
    // going out, and an extinguished flame stops at image 4.
    run.cases = {
        {"lit with the ghost home",
         [](F, F, F st, F f) { return FlameEnd(st, f, game::sprite::s_graveyard_statue_lighting, 0); }},
        {"lit with the ghost out",
         [](F, F, F st, F f) { return FlameEnd(st, f, game::sprite::s_graveyard_statue_lighting, 1); }},
        {"burning with the ghost home",
         [](F, F, F st, F f) { return FlameEnd(st, f, game::sprite::s_graveyard_statue_burning, 0); }},
        {"burning with the ghost out",
         [](F, F, F st, F f) { return FlameEnd(st, f, game::sprite::s_graveyard_statue_burning, 1); }},
        {"gone out", [](F, F, F st, F f) { return FlameEnd(st, f, game::sprite::s_graveyard_statue_going_out, 1); }},
        {"its statue plain",
         [](F, F, F st, F f) {
             // The flame still names a living statue, but one without a ghost, so its sprite must
             // not change.
             Set(st, var::with_ghost, 0);
             return FlameEnd(st, f, game::sprite::s_graveyard_statue_lighting, 0);
         }},
        {"its statue gone",
         [](F, F, F st, F f) {
             // Destroyed before FlameEnd, so the script runs with a statue id that leads nowhere
             // and has to leave the flame as it is.
             Call(st, "instance_destroy", {});
             return FlameEnd(st, f, game::sprite::s_graveyard_statue_lighting, 0);
         }},
        {"made",
         [](F, F, F st, F f) {
             const auto valueOf = [](CInstance* i) { return [i](const VariableRefEntry& v) { return N(Get(i, v)); }; };
             return gametest::VariableFields({&var::delta_alarms, &var::with_ghost, &var::alarm_ended,
                                              &var::release_ghost, &var::ghost_away},
                                             valueOf(st)) +
                    " flame " + FlameState(f) + " " + gametest::VariableFields({&var::pause_started}, valueOf(f));
         }},
        {"relit when out",
         [](F, F, F st, F f) {
             // An extinguished flame at rest, with the ghost home and the cooldown over: the one
             // combination here in which the statue's step lights it again, from image 0 at 0.15.
             Set(f, var::sprite_index, game::sprite::s_graveyard_statue_going_out);
             Set(f, var::image_index, 4);
             Set(f, var::delta_image_speed, 0);
             RunScript(st, game::row::GraveyardStatue01);
             return FlameState(f);
         }},
        {"burning keeps burning",
         [](F, F, F st, F f) {
             Set(f, var::sprite_index, game::sprite::s_graveyard_statue_burning);
             Set(f, var::image_index, 2);
             RunScript(st, game::row::GraveyardStatue01);
             return FlameState(f);
         }},
        {"out stays out while the ghost is away",
         [](F, F, F st, F f) {
             Set(f, var::sprite_index, game::sprite::s_graveyard_statue_going_out);
             Set(f, var::image_index, 4);
             Set(f, var::delta_image_speed, 0);
             // The flame is at rest as in the case that relights it; the ghost being away is the
             // sole difference and keeps it out.
             Set(st, var::ghost_away, 1);
             RunScript(st, game::row::GraveyardStatue01);
             return FlameState(f);
         }},
        {"out stays out while cooling",
         [](F, F, F st, F f) {
             Set(f, var::sprite_index, game::sprite::s_graveyard_statue_going_out);
             Set(f, var::image_index, 4);
             Set(f, var::delta_image_speed, 0);
             // Here the ghost is home but the cooldown still runs, which is enough to keep the
             // flame out.
             Set(st, var::alarm_ended, 0);
             RunScript(st, game::row::GraveyardStatue01);
             return FlameState(f);
         }},
        {"a request while cooling",
         [](F, F, F st, F) {
             // A request during the cooldown is dropped and not stored: after the alarm has ended
             // the cooldown, the next step still frees no ghost and the flag reads 0.
             Set(st, var::alarm_ended, 0);
             Set(st, var::release_ghost, 1);
             RunScript(st, game::row::GraveyardStatue01);
             const std::string during = std::to_string(gameharness::LiveInstances(kGhost).size());
             RunScript(st, game::row::GraveyardStatue01Alarm0);
             RunScript(st, game::row::GraveyardStatue01);
             return during + " " + std::to_string(gameharness::LiveInstances(kGhost).size()) + " ended " +
                    N(Get(st, var::alarm_ended)) + " request " + N(Get(st, var::release_ghost));
         }},
        {"a request while paused",
         [](F, F, F st, F f) {
             // Unlike during the cooldown, a request made while paused waits: it still reads 1,
             // the flame's animation stands at speed 0, and the first step after the pause frees
             // the ghost.
             Set(st, var::release_ghost, 1);
             SetGlobal(var::paused, 1);
             RunScript(st, game::row::GraveyardStatue01);
             RunScript(f, game::row::PauseStep);
             const std::string during = std::to_string(gameharness::LiveInstances(kGhost).size()) + " request " +
                                        N(Get(st, var::release_ghost)) + " flame " + FlameState(f);
             SetGlobal(var::paused, 0);
             RunScript(st, game::row::GraveyardStatue01);
             return during + "; then " + std::to_string(gameharness::LiveInstances(kGhost).size());
         }},
        {"a plain statue ignores a request",
         [](F c, F gen, F, F) {
             // A second statue, apart from the case's own marked one. Its step leaves the request
             // standing: "011" is ghost not away, cooldown ended, request still 1.
             CInstance* plain = MakeStatue(c, gen, 20, 6, false);
             Set(plain, var::release_ghost, 1);
             RunScript(plain, game::row::GraveyardStatue01);
             const std::string out = std::to_string(gameharness::LiveInstances(kGhost).size()) + " " +
                                     N(Get(plain, var::ghost_away)) + N(Get(plain, var::alarm_ended)) +
                                     N(Get(plain, var::release_ghost)) + " " +
                                     (Has(plain, var::fire) ? "fire" : "no fire");
             Call(plain, "instance_destroy", {});
             return out;
         }},
        {"a statue without a generator is plain",
         [](F c, F gen, F, F) {
             // The generator steps aside while the statue is made.
             const int32_t before = int32_t(gameharness::LiveInstances(kFire).size());
             // The mark is set on purpose, so that a statue which still reached the generator
             // would come out marked and show the difference.
             Set(gen, var::graveyard_with_ghost, 1);
             Call(gen, "instance_deactivate_object", {double(kLevelGenerator)});
             CInstance* lone = Make(c, kStatue, 16 * 20 + 32, 16 * 6 + 32);
             // Brought back before the mark is cleared, since the cases after this one make their
             // statues with the same generator.
             Call(c, "instance_activate_object", {double(kLevelGenerator)});
             Set(gen, var::graveyard_with_ghost, 0);
             // Counted against the number from before, because the case's own statue already has a
             // flame.
             const std::string out = N(Get(lone, var::with_ghost)) + " flames " +
                                     std::to_string(int32_t(gameharness::LiveInstances(kFire).size()) - before);
             Call(lone, "instance_destroy", {});
             return out;
         }},
    };
    const auto lines = Lines(run.Run(run.enterFrame + 2 + int32_t(run.cases.size())));
    const std::map<std::string, std::string> expect = {
        {"lit with the ghost home", "123 0 0.15"},
        {"lit with the ghost out", "122 0 0.15"},
        {"burning with the ghost home", "123 2 0.15"},
        {"burning with the ghost out", "122 0 0.15"},
        {"gone out", "122 4 0"},
        {"its statue plain", "121 2 0.15"},
        {"its statue gone", "121 2 0.15"},
        {"made",
         "delta_alarms=1 with_ghost=1 alarm_ended=1 release_ghost=0 ghost_away=0 flame 121 0 0.15 pause_started=0"},
        {"relit when out", "121 0 0.15"},
        {"burning keeps burning", "123 2 0.15"},
        {"out stays out while the ghost is away", "122 4 0"},
        {"out stays out while cooling", "122 4 0"},
        {"a request while cooling", "0 0 ended 1 request 0"},
        {"a request while paused", "0 request 1 flame 121 0 0; then 1"},
        {"a plain statue ignores a request", "0 011 no fire"},
        {"a statue without a generator is plain", "0 flames 0"},
    };
    // Goes by the expected names, so a case that did not run is named in the failure as "missing".
    for (const auto& [name, value] : expect) EXPECT_EQ(lines.count(name) ? lines.at(name) : "missing", value) << name;
}

}  // namespace env_ghost
