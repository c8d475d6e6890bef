// The ambient loop and the music requests the loading pass leaves for the
// coming level: the loop by area or the shop, the level left's loop and the
// menu's loop stopped, and the track chosen from the music player's table
// with the change and fade requests (or none) the music rules give.
// The cases run the pass's last step on the real start-up's controller and
// music player; two runs go through the real loading state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/GameMediaRefs.h"
#include "game/run/LoadingPass.h"
#include "tests/game/run/LoadingStateSupport.h"

namespace ambience_music {

using loadingtest::LoadingRun;
using runstatetest::Controller;
using runstatetest::Num;
namespace var = game::var;
namespace builtin = game::builtin;

constexpr double kMenuLoop = game::sound::snd_menu_ambience;
constexpr double kNone = -1;

// A track of the music player's table by its name there.
double Track(const std::string& name) {
    using script::GetOf;
    if (name == "menu") return GetOf(game::object::o_music, var::music_menu, 0);
    if (name == "boss") return GetOf(game::object::o_music, var::music_boss, 0);
    if (name == "end_boss") return GetOf(game::object::o_music, var::music_end_boss);
    if (name == "shop") return GetOf(game::object::o_music, var::music_shop, 0);
    if (name.rfind("level", 0) == 0) return GetOf(game::object::o_music, var::music_level, std::stoi(name.substr(5)));
    return -99;
}
std::string TrackName(double track) {
    for (const char* n : {"menu", "boss", "end_boss", "shop", "level0", "level1", "level2", "level3", "level4", "level5"})
        if (script::Eq(Track(n), track)) return n;
    return Num(track);
}

// The menu track's place as the pass keeps it. The track was set to 2.5 s
// just before, but the mixer plays it on in real time meanwhile: on a busy
// machine a few hundredths more. Within half a second it reads as 2.5.
std::string MenuTime(double t) {
    if (t >= 2.5 && t < 3.0) return "2.5";
    return Num(t);
}

struct MusicCase {
    const char* name;
    double location;
    double world;
    double ambient;      // level_ambient as the level left it
    bool ambientPlays;   // and whether that loop still plays
    bool menuLoopPlays;  // sound 197
    const char* oldTrack;
    double restart;
    // level_ambient, the sounds stopped, music_track, change_music,
    // music_fade_out, menu_music_time (-1: untouched)
    const char* expected;
};

const MusicCase kMusicCases[] = {
    {"from the menu to area 0", 0, 0, kNone, false, true, "menu", 0,
     "ambient 9 stopped 197 track level0 change 1 fade 1 menu_time 2.5"},
    {"two levels of one area", 0, 2, 18, true, false, "level2", 0,
     "ambient 18 stopped - track level2 change 0 fade 0 menu_time -1"},
    {"two levels of one area in a new run", 0, 2, 18, true, false, "level2", 1,
     "ambient 18 stopped - track level2 change 1 fade 1 menu_time -1"},
    {"the menu track restarted keeps its place", 0, 1, 2, true, true, "menu", 1,
     "ambient 2 stopped 197 track level1 change 1 fade 1 menu_time 2.5"},
    {"into the shop", 2, 1, 2, true, false, "level1", 0,
     "ambient 39 stopped 2 track shop change 1 fade 1 menu_time -1"},
    {"out of the shop", 0, 4, 39, true, false, "shop", 0,
     "ambient 24 stopped 39 track level4 change 1 fade 1 menu_time -1"},
    {"the same shop again", 2, 3, 39, true, false, "shop", 0,
     "ambient 39 stopped - track shop change 0 fade 0 menu_time -1"},
    {"onto a boss level", 1, 3, 21, true, false, "level3", 0,
     "ambient 21 stopped - track boss change 0 fade 1 menu_time -1"},
    {"onto the last area's boss level", 1, 5, 36, true, false, "level5", 0,
     "ambient 36 stopped - track end_boss change 0 fade 1 menu_time -1"},
    {"from a boss level to the shop", 2, 3, 21, true, false, "boss", 0,
     "ambient 39 stopped 21 track shop change 1 fade 0 menu_time -1"},
    {"a boss level with the boss track last", 1, 2, 18, true, false, "boss", 0,
     "ambient 18 stopped boss track boss change 0 fade 0 menu_time -1"},
    {"a boss level with the boss track last, restarted", 1, 2, 18, true, false, "boss", 1,
     "ambient 18 stopped - track boss change 0 fade 0 menu_time -1"},
    {"the last boss after a boss", 1, 5, 24, true, false, "boss", 0,
     "ambient 36 stopped 24 track end_boss change 0 fade 0 menu_time -1"},
    {"a special level of the graveyard", 3, 1, 9, true, false, "level0", 0,
     "ambient 2 stopped 9 track level1 change 1 fade 1 menu_time -1"},
    {"the old loop no longer plays", 0, 1, 9, false, false, "level1", 0,
     "ambient 2 stopped - track level1 change 0 fade 0 menu_time -1"},
    {"an area above the last", 0, 7, 24, true, false, "level4", 0,
     "ambient 24 stopped - track level5 change 1 fade 1 menu_time -1"},
    {"an area below the first", 0, -1, kNone, false, false, "level3", 0,
     "ambient -1 stopped - track level0 change 1 fade 1 menu_time -1"},
    {"a fractional area", 0, 2.5, 18, true, false, "level2", 0,
     "ambient 18 stopped - track level2 change 0 fade 0 menu_time -1"},
};

// Every case in one run: each sets the sounds and the music player's state
// the level left behind, runs the step on the controller and reports.
TEST(AmbienceAndMusic, TheLoopAndTheMusicRequestsFollowTheLevel) {
    runstatetest::LevelRun run;
    run.setUp = [&run](int32_t, CInstance* c) {
        using namespace script;
        for (const MusicCase& k : kMusicCases) {
            Value r;
            Builtin(c, c, r, builtin::audio_stop_all);
            SetGlobal(var::level_location, k.location);
            SetGlobal(var::world_number, k.world);
            SetGlobal(var::level_ambient, k.ambient);
            if (k.ambientPlays) BuiltinReal(c, c, builtin::audio_play_sound, k.ambient, 1, 1);
            if (k.menuLoopPlays) BuiltinReal(c, c, builtin::audio_play_sound, kMenuLoop, 1, 1);
            const double old = Track(k.oldTrack);
            SetGlobal(var::music_track_old, old);
            const double voice = BuiltinReal(c, c, builtin::audio_play_sound, old, 20, 1);
            Builtin(c, c, r, builtin::audio_sound_set_track_position, voice, 2.5);
            SetGlobal(var::game_music, voice);
            SetGlobal(var::music_track, -1);
            SetGlobal(var::change_music, 0);
            SetGlobal(var::music_fade_out, 0);
            SetGlobal(var::menu_music_time, -1);
            const size_t before = run.harness.soundChanges.size();
            runstate::LoadingLocals locals;
            locals.musicRestart = k.restart;
            runstate::AmbienceAndMusic(c, c, locals);
            std::string stopped;
            for (size_t i = before; i < run.harness.soundChanges.size(); ++i) {
                const gameharness::BuiltinCall& call = run.harness.soundChanges[i];
                if (call.function != "audio_stop_sound" || call.numbers.empty()) continue;
                const double s = call.numbers[0];
                stopped += (stopped.empty() ? "" : ",") + (s > 800 ? TrackName(s) : Num(s));
            }
            run.harness.Report(std::string(k.name) + ": ambient " + Num(GetGlobal(var::level_ambient)) + " stopped " +
                               (stopped.empty() ? "-" : stopped) + " track " +
                               TrackName(GetGlobal(var::music_track)) + " change " +
                               Num(GetGlobal(var::change_music)) + " fade " + Num(GetGlobal(var::music_fade_out)) +
                               " menu_time " + MenuTime(GetGlobal(var::menu_music_time)));
        }
    };
    std::string expected;
    for (const MusicCase& k : kMusicCases) expected += std::string(k.name) + ": " + k.expected + "\n";
    EXPECT_EQ(run.Run(4), expected);
}

// Through the real loading: the running level plays its area's loop; the
// pass into the shop stops it and leaves the shop's loop, which the running
// level starts after the hand-over, and asks for the shop's track.
TEST(AmbienceAndMusicLoading, TheShopsLoopFollowsTheLevelsLoop) {
    LoadingRun run;
    // The shop's player, made by the level generator as the level's are.
    run.BuildLevelInGenerator();
    run.setUp = [](int32_t, CInstance*) {
        script::SetGlobal(var::level_ambient, 9);
        script::SetGlobal(var::world_number, 0);
        for (int32_t n = 0; n < 4; ++n) script::SetGlobal(var::artefacts_weight, 0, n);
    };
    run.beforeLoad = [](int32_t, CInstance* c) {
        using namespace script;
        for (const VariableRefEntry* v : {&var::world_number, &var::world_number_new}) SetGlobal(*v, 0);
        for (const VariableRefEntry* v : {&var::level_number, &var::level_number_new}) SetGlobal(*v, 2);
        // A run under way drew its level counts when it began.
        for (int32_t k = 0; k < 10; ++k) Set(c, var::world_levels, 6, k);
        for (const VariableRefEntry* v : {&var::level_location, &var::level_location_new}) SetGlobal(*v, 2);
        // Past the tutorial: a fresh save's first run would make the level a tutorial one.
        SetGlobal(var::tutorial_level, 0);
        SetGlobal(var::music_track_old, Track("level0"));
        SetGlobal(var::change_music, 0);
        SetGlobal(var::music_fade_out, 0);
    };
    bool reported = false;
    run.afterStep = [&run, &reported](int32_t frame, CInstance* c) {
        using namespace script;
        if (frame == 98) {
            // The loops started from the level on and the ones stopped, in order (the
            // child's records); the menu's loop of the start-up plays on until the pass stops it.
            std::string loops = "loops";
            for (const gameharness::SoundStart& s : run.harness.sounds)
                if (s.frame >= run.enterFrame &&
                    (s.sound == game::sound::snd_swamp_ambience || s.sound == game::sound::snd_shop_ambience ||
                     s.sound == game::sound::snd_menu_ambience))
                    loops += " " + Num(s.sound) + (s.loop ? " loop" : " once");
            run.harness.Report(loops);
            std::string stops = "stopped";
            for (const gameharness::BuiltinCall& call : run.harness.soundChanges)
                if (call.function == "audio_stop_sound" && !call.numbers.empty() && call.numbers[0] < 800)
                    stops += " " + Num(call.numbers[0]);
            run.harness.Report(stops);
            run.harness.Report("state " + Num(Get(c, var::state)) + " ambient " + Num(GetGlobal(var::level_ambient)));
        }
        if (reported || !Eq(Get(c, var::reset_complete), 1)) return;
        reported = true;
        run.harness.Report("ambient " + Num(GetGlobal(var::level_ambient)) + " track " +
                           TrackName(GetGlobal(var::music_track)) + " change " + Num(GetGlobal(var::change_music)) +
                           " fade " + Num(GetGlobal(var::music_fade_out)));
    };
    EXPECT_EQ(run.Run(100),
              "ambient 39 track shop change 1 fade 1\nloops 9 loop 39 loop\nstopped 9 197\nstate 1210 ambient 39\n");
}

// A tournament's first round starts its area's track again even when it is
// the one already playing; a later round lets it play on.
struct RoundCase {
    double round;
    double area;
    const char* expected;
};

TEST(AmbienceAndMusicLoading, TheFirstTournamentRoundRestartsTheTrack) {
    const RoundCase cases[] = {
        {1, 4, "world 4 ambient 24 track level4 change 1 fade 1"},
        {2, 4, "world 4 ambient 24 track level4 change 0 fade 0"},
        {3, 1, "world 1 ambient 2 track level1 change 1 fade 1"},
    };
    for (const RoundCase& k : cases) {
        LoadingRun run;
        run.level.tOn = 1;
        run.level.players = 2;
        run.beforeLoad = [&k](int32_t, CInstance* c) {
            using namespace script;
            for (const VariableRefEntry* v : {&var::world_number, &var::world_number_new}) SetGlobal(*v, 0);
            for (const VariableRefEntry* v : {&var::level_location, &var::level_location_new}) SetGlobal(*v, 0);
            SetGlobal(var::settings_area, k.area);
            SetGlobal(var::round_current, k.round);
            SetGlobal(var::rounds, 0);
            Set(c, var::tournament_random, 0);
            // The round before played area 4's track.
            SetGlobal(var::music_track_old, Track("level4"));
            SetGlobal(var::change_music, 0);
            SetGlobal(var::music_fade_out, 0);
        };
        bool reported = false;
        run.afterStep = [&run, &reported](int32_t, CInstance* c) {
            using namespace script;
            if (reported || !Eq(Get(c, var::reset_complete), 1)) return;
            reported = true;
            run.harness.Report("world " + Num(GetGlobal(var::world_number)) + " ambient " +
                               Num(GetGlobal(var::level_ambient)) + " track " +
                               TrackName(GetGlobal(var::music_track)) + " change " +
                               Num(GetGlobal(var::change_music)) + " fade " + Num(GetGlobal(var::music_fade_out)));
        };
        EXPECT_EQ(run.Run(60), std::string(k.expected) + "\n") << "round " << k.round;
    }
}

}  // namespace ambience_music
