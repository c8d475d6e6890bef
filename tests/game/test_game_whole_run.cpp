// The whole story run of the generated game, played through the real
// start-up with no save file: the menus by key presses into a seeded run on
// the easy difficulty, then the bot through every area's levels and boss in
// order (the swamp, the graveyard, the red forest or the dried-out lake, as
// the bot chooses the graveyard boss's door, the dungeon, the rift), the
// rift boss's final shot, the black explosion and the escape, the end
// credits' pages, the results, and back to the main menu. Each run is
// recorded with the engine's input recording and played back twice with no
// input of the test's: the same digest at every level start and at the end,
// the same save files byte for byte.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/game/RunDigest.h"
#include "tests/game/WholeRunSupport.h"

namespace whole_run_test {

// The frames a whole run may take: about a thousand for the menus, one to
// three thousand a level, up to twenty thousand a boss, six thousand for
// the credits.
constexpr int32_t kFrameBudget = 200000;

// Under the address sanitizer the runs are not played back (the program is
// built in the optimised tree only; this guards a build that adds it).
#if defined(__SANITIZE_ADDRESS__)
constexpr int kPlaybacks = 0;
#else
constexpr int kPlaybacks = 2;
#endif

struct Level {
    int32_t area = -1, number = -1, location = -1, frame = -1;
};
inline std::vector<Level> Levels(const std::string& report) {
    std::vector<Level> out;
    for (const std::string& line : Reported(report, "level ")) {
        Level l;
        std::sscanf(line.c_str(), "%d %d %d at %d", &l.area, &l.number, &l.location, &l.frame);
        out.push_back(l);
    }
    return out;
}
inline std::string Place(const Level& l) {
    return std::to_string(l.area) + " " + std::to_string(l.number) + " " + std::to_string(l.location);
}
inline int32_t At(const std::string& report, const std::string& what) {
    const std::vector<std::string> at = Reported(report, what + " at ");
    return at.empty() ? -1 : std::stoi(at.front());
}

// How far a run got, in a line: its last level, its end and why.
inline std::string HowFar(const std::string& report) {
    const std::vector<Level> levels = Levels(report);
    std::string out = levels.empty() ? "no level" : "last level " + Place(levels.back());
    out += ", bosses beaten " + std::to_string(Reported(report, "defeat ").size());
    for (const char* end : {"out of lives", "stuck", "main menu"})
        for (const std::string& line : Reported(report, std::string(end) + " "))
            out += ", " + std::string(end) + " " + line;
    const std::vector<std::string> lost = Reported(report, "life lost at ");
    out += ", lives lost " + std::to_string(lost.size());
    if (!lost.empty()) out += " (the last by " + lost.back().substr(lost.back().find(" by ") + 4) + ")";
    return out;
}

// The areas a run goes through, in story order.
inline std::vector<int32_t> Route(bool lake) { return {0, 1, lake ? 3 : 2, 4, 5}; }

// The run as far as it went: from its first start back to the main menu
// with no runtime error and no level that held the bot; the tutorial, its
// shop and the swamp's first level; then the areas in story order, each from
// its first level through its levels (numbers never going back, shops and
// secret levels between) to its boss's level, the boss beaten there before
// the next area's first level; foes killed by the bot's bullets, most of
// them; pickups taken.
inline void CheckRunSoFar(const rundigest::Run& run, bool lake) {
    const std::string& report = run.report;
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_TRUE(Reported(report, "stuck ").empty()) << HowFar(report);
    EXPECT_GE(At(report, "main menu"), 0) << HowFar(report);
    EXPECT_LT(run.frames, kFrameBudget - 1);
    const std::vector<Level> levels = Levels(report);
    ASSERT_GE(levels.size(), 4u) << HowFar(report) << "\n" << report;
    std::printf("levels:");
    for (const Level& l : levels) std::printf(" %s@%d", Place(l).c_str(), l.frame);
    std::printf("\n");
    EXPECT_EQ(Place(levels[0]), "0 0 3");
    EXPECT_EQ(Place(levels[1]), "0 0 2");
    EXPECT_EQ(Place(levels[2]), "0 0 0");
    const std::vector<int32_t> route = Route(lake);
    const std::vector<std::string> defeats = Reported(report, "defeat ");
    size_t area = 0;
    int32_t last = 0;
    for (size_t k = 2; k < levels.size(); ++k) {
        SCOPED_TRACE(Place(levels[k]));
        if (levels[k].area != route[area]) {
            // A new area: the next of the story, from its first level, after
            // the boss of the one before fell in its boss's level.
            ASSERT_LT(area + 1, route.size());
            EXPECT_EQ(levels[k].area, route[area + 1]);
            EXPECT_EQ(Place(levels[k]), std::to_string(route[area + 1]) + " 0 0");
            EXPECT_EQ(levels[k - 1].location, 1) << Place(levels[k - 1]);
            ASSERT_GT(defeats.size(), area) << HowFar(report);
            int32_t beaten = -1, frame = -1;
            std::sscanf(defeats[area].c_str(), "%d at %d", &beaten, &frame);
            EXPECT_EQ(beaten, route[area]) << defeats[area];
            EXPECT_GT(frame, levels[k - 1].frame) << defeats[area];
            EXPECT_LT(frame, levels[k].frame) << defeats[area];
            ++area;
            last = 0;
        }
        EXPECT_GE(levels[k].number, last);
        last = levels[k].number;
    }
    // Foes died of the bot's bullets, most of them; what lay on the floor was taken.
    const std::vector<std::string> kills = Reported(report, "kill ");
    size_t byBullets = 0;
    for (const std::string& k : kills) byBullets += k.find(" by o_bullet_") != std::string::npos;
    EXPECT_GE(byBullets, 20u);
    EXPECT_GT(byBullets * 2, kills.size());
    EXPECT_GE(Reported(report, "pickup ").size(), 3u);
    std::printf("kills %zu (by bullets %zu), pickups %zu, lives lost %zu\n", kills.size(), byBullets,
                Reported(report, "pickup ").size(), Reported(report, "life lost at ").size());
}

// The whole run: as far as it went, every area and its boss, the rift
// boss's level last; the final shot, the black explosion, then the run's
// end and the escape (the end comes first), the credits' thirteen pages in
// order, the results, the main menu; no life lost to the last.
inline void CheckWholeRun(const rundigest::Run& run, bool lake) {
    const std::string& report = run.report;
    CheckRunSoFar(run, lake);
    EXPECT_TRUE(Reported(report, "out of lives ").empty()) << HowFar(report);
    const std::vector<Level> levels = Levels(report);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(Reported(report, "defeat ").size(), Route(lake).size()) << HowFar(report);
    EXPECT_EQ(levels.back().area, 5);
    EXPECT_EQ(levels.back().location, 1);
    int32_t before = levels.back().frame;
    for (const char* scene : {"final shot", "black explosion"}) {
        const int32_t frame = At(report, scene);
        EXPECT_GT(frame, before) << scene;
        before = std::max(before, frame);
    }
    const int32_t end = At(report, "the end"), escape = At(report, "escape");
    EXPECT_GT(end, before);
    EXPECT_GT(escape, before);
    before = std::max({before, end, escape});
    EXPECT_GT(At(report, "end credits"), before);
    for (int32_t page = 0; page <= 12; ++page) {
        const int32_t frame = At(report, "page " + std::to_string(page));
        EXPECT_GT(frame, before) << "page " << page;
        before = std::max(before, frame);
    }
    EXPECT_EQ(At(report, "page 13"), -1);
    for (const char* scene : {"credits over", "results", "main menu"}) {
        const int32_t frame = At(report, scene);
        EXPECT_GT(frame, before) << scene;
        before = std::max(before, frame);
    }
    const std::vector<std::string> kills = Reported(report, "kill ");
    size_t byBullets = 0;
    for (const std::string& k : kills) byBullets += k.find(" by o_bullet_") != std::string::npos;
    EXPECT_GE(byBullets, 100u);
    EXPECT_GE(Reported(report, "pickup ").size(), 10u);
}

// A seed's run recorded, then played back; every check on it.
inline void RecordPlayBackAndCheck(int32_t seed, bool lake, bool whole) {
    rundigest::Replay replay;
    ASSERT_TRUE(rundigest::MakeReplayFolder(replay, "whole_input"));
    const std::string recording = replay.recording;
    std::unique_ptr<WholeRun> played;
    auto start = std::chrono::steady_clock::now();
    replay.recorded = rundigest::Record(kFrameBudget, recording, [&](gameharness::GameHarness& h) {
        h.recordDraws = false;
        played = std::make_unique<WholeRun>(h, seed, lake);
    });
    const auto seconds = [&start] {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        return s;
    };
    std::printf("[ whole run %d ] recorded: %d frames in %.1f s\n", seed, replay.recorded.frames, seconds());
    std::printf("[ whole run %d ] %s\n", seed, HowFar(replay.recorded.report).c_str());
    if (whole) CheckWholeRun(replay.recorded, lake);
    else CheckRunSoFar(replay.recorded, lake);
    // The playbacks: no input of the test's, as many frames.
    const rundigest::Run& run = replay.recorded;
    ASSERT_EQ(run.code, 0);
    const std::vector<Level> levels = Levels(run.report);
    ASSERT_EQ(run.digests.size(), levels.size() + 1);
    for (size_t k = 0; k < levels.size(); ++k) {
        EXPECT_FALSE(run.digests[k].end);
        std::ostringstream place;
        place << run.digests[k].world << " " << run.digests[k].level << " " << run.digests[k].location;
        EXPECT_EQ(place.str(), Place(levels[k]));
    }
    EXPECT_TRUE(run.digests.back().end);
    EXPECT_FALSE(rundigest::SavedFiles(run).empty());
    for (int i = 0; i < kPlaybacks; ++i) {
        replay.playbacks.push_back(rundigest::PlayBack(run.frames, recording));
        const rundigest::Run& back = replay.playbacks.back();
        std::printf("[ whole run %d ] playback %d: %d frames in %.1f s\n", seed, i + 1, back.frames, seconds());
        EXPECT_EQ(back.code, 0) << back.output;
        EXPECT_EQ(back.frames, run.frames);
        EXPECT_EQ(back.digests, run.digests) << rundigest::Differences(run, back);
        EXPECT_EQ(rundigest::SavedFiles(back), rundigest::SavedFiles(run));
    }
}

// The fixed seeds: the first run goes through the red forest, the second
// through the dried-out lake. Each is one test, so that the program's
// shards run them side by side.
TEST(GameWholeRun, SeedOneThroughTheRedForestToTheCreditsAndBack) { RecordPlayBackAndCheck(11, false, true); }
TEST(GameWholeRun, SeedTwoThroughTheDriedOutLakeToTheCreditsAndBack) { RecordPlayBackAndCheck(61, true, true); }

// Runs the bot loses, each as far as it gets, from the first start back to
// the main menu through the lost run's results, in story order, recorded
// and played back twice to the same digests and save files.
TEST(GameWholeRun, ALostRunThroughTheRedForestBackToTheMainMenuPlaysBackTheSame) { RecordPlayBackAndCheck(4242, false, false); }
TEST(GameWholeRun, ALostRunThroughTheDriedOutLakeBackToTheMainMenuPlaysBackTheSame) { RecordPlayBackAndCheck(4243, true, false); }

// WHOLE_RUN_SEEDS (seeds apart by spaces or commas; a seed followed by
// "lake" takes the lake's door): each played once, by hand, how far each got
// printed, and each checked as every whole run is at its end: no runtime
// error, no level that held the bot, the results and then the main menu
// within the frames a run may take. WHOLE_RUN_TRACE adds a line a second of
// what the bot saw. Without seeds it is skipped, so it costs the CI nothing.
TEST(GameWholeRun, SeedsByHand) {
    const char* list = std::getenv("WHOLE_RUN_SEEDS");
    if (!list) GTEST_SKIP() << "WHOLE_RUN_SEEDS not set";
    std::string text = list;
    for (char& ch : text)
        if (ch == ',') ch = ' ';
    std::istringstream in(text);
    std::string word;
    std::vector<std::pair<int32_t, bool>> seeds;
    while (in >> word) {
        if (word == "lake" && !seeds.empty()) seeds.back().second = true;
        else seeds.push_back({std::atoi(word.c_str()), false});
    }
    ASSERT_FALSE(seeds.empty()) << "no seed in WHOLE_RUN_SEEDS";
    for (const auto& [seed, lake] : seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed) + (lake ? " lake" : ""));
        const auto start = std::chrono::steady_clock::now();
        gameharness::GameHarness h;
        gametest::UseGameTable(h);
        h.recordDraws = false;
        WholeRun run(h, seed, lake);
        const int code = h.RunInChild(gametest::GeneratedDataFile(), kFrameBudget);
        std::printf("[ seed %d%s ] code %d in %.1f s: %s\n", seed, lake ? " lake" : "", code,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                    HowFar(h.report).c_str());
        if (std::getenv("WHOLE_RUN_REPORT")) std::printf("%s\n", h.report.c_str());
        EXPECT_EQ(code, 0) << h.output;
        EXPECT_TRUE(Reported(h.report, "stuck ").empty()) << HowFar(h.report);
        const int32_t results = At(h.report, "results"), menu = At(h.report, "main menu");
        EXPECT_GE(results, 0) << HowFar(h.report);
        EXPECT_GT(menu, results) << HowFar(h.report);
    }
}

}  // namespace whole_run_test
