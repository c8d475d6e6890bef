// The loading screen's tile wave on the real controller after its real
// creation: the calls a cover and an uncover take at each frame-time factor,
// the grid's coordinates and delays, the clamping, the flags that only the
// last tile sets, the sounds of each transition and the surface freed at
// its end. The tests call the script as the loading state does, one call a
// step, from the controller's End Step.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace loading_tiles {

using settingsgame::Num;
using settingsgame::SettingsRun;
namespace var = game::var;

double Tile(CInstance* self, const VariableRefEntry& v, int32_t i, int32_t j) {
    return script::Get(self, v, script::Element(i, j));
}

double Tiles(CInstance* self, double mode) {
    script::Value r;
    script::Script(self, self, r, game::row::LoadingScreenTiles, mode);
    return r.Real();
}

// A built-in the game does not call, by its name.
double CallNamed(CInstance* self, const char* name, double a, double b) {
    int index = -1;
    if (!Function_FindIndex(name, &index)) {
        ADD_FAILURE() << "no built-in " << name;
        return -1;
    }
    script::Value result, x(a), y(b);
    ScriptValue* args[] = {x.Ptr(), y.Ptr()};
    CallBuiltinByIndex(self, self, *result, 2, index, args);
    return result.Real();
}

// The run: `body` runs once in frame 1's End Step as the controller, which
// its creation has just set up; sounds asked through PlaySound are reported,
// but for the title chime the first state plays before the body.
struct TileRun : SettingsRun {
    std::function<void(CInstance* self)> body;
    int32_t call = 0;  // the wave's calls so far, for the sound lines
    bool bodyStarted = false;
    TileRun() {
        harness.WatchScript(game::row::PlaySound, [this](CInstance*, CInstance*, int argc, ScriptValue** args) {
            if (!bodyStarted && argc >= 1 && ScriptValue_ToReal(*args[0]) == kTitleChime) return;
            std::string line = "call " + std::to_string(call) + ": sound";
            for (int i = 0; i < argc; ++i) line += " " + Num(ScriptValue_ToReal(*args[i]));
            harness.Report(line);
        });
        each = [this](int32_t frame, CInstance* self, CInstance*) {
            if (frame != 1 || !body) return;
            bodyStarted = true;
            body(self);
        };
    }
    // Calls with the mode until `done` holds after a call (at most `limit`
    // calls); the number of calls, or -1.
    int32_t Until(CInstance* self, double mode, const std::function<bool()>& done, int32_t limit = 400) {
        for (int32_t n = 1; n <= limit; ++n) {
            ++call;
            Tiles(self, mode);
            if (done()) return n;
        }
        return -1;
    }
};

// The creation's first values, which the first transition starts from.
TEST(GameLoadingTiles, TheControllerStartsIdle) {
    TileRun run;
    run.body = [&run](CInstance* self) {
        std::string line = "flip " + Num(script::Get(self, var::flip_speed));
        for (const VariableRefEntry* v : {&var::loading_first_time, &var::loading, &var::loading_screen_complete,
                                          &var::start_loading, &var::loaded, &var::play_loading_sound, &var::loading_surf})
            line += " " + Num(script::Get(self, *v));
        run.harness.Report(line);
    };
    EXPECT_EQ(run.Run(3), "flip 0.08 1 0 0 0 0 0 -1\n");
}

struct TimingCase {
    double dtr;
    int32_t firstTileCovered;  // the call in which tile (0, 1) reaches 1
    int32_t covered;           // the call that ends the cover, the building call counted
    int32_t firstTileUncovered;
    int32_t uncovered;
};

// Each transition at one frame-time factor: the calls until the first tile
// and the whole screen are covered, then uncovered; the flags as each ends.
TEST(GameLoadingTiles, TheWaveTakesItsCallsAtEachFrameTimeFactor) {
    const TimingCase cases[] = {
        {1, 14, 42, 14, 42}, {2, 7, 21, 7, 21}, {0.5, 28, 83, 28, 83}, {3, 5, 14, 5, 14}, {1.5, 10, 28, 10, 28},
    };
    for (const TimingCase& c : cases) {
        SCOPED_TRACE("dtr " + Num(c.dtr));
        TileRun run;
        run.body = [&run, c](CInstance* self) {
            auto flags = [self] {
                std::string text;
                for (const VariableRefEntry* v : {&var::loading, &var::loading_screen_complete, &var::start_loading,
                                                  &var::loaded, &var::loading_first_time, &var::play_loading_sound})
                    text += " " + Num(script::Get(self, *v));
                return text;
            };
            script::SetGlobal(var::dtr, c.dtr);
            script::Set(self, var::start_loading, 1);
            int32_t first = 0;
            const int32_t covered = run.Until(self, 1, [&] {
                if (first == 0 && script::Eq(Tile(self, var::tile_time, 0, 1), 1)) first = run.call;
                return script::Eq(script::Get(self, var::loading_screen_complete), 1);
            });
            run.harness.Report("covered at " + std::to_string(covered) + " first tile at " + std::to_string(first) +
                               ", flags" + flags());
            script::Set(self, var::reset_complete, 1);
            first = 0;
            const int32_t start = run.call;
            const int32_t uncovered = run.Until(self, 0, [&] {
                if (first == 0 && script::Eq(Tile(self, var::tile_dis_time, 0, 1), 0)) first = run.call - start;
                return script::Eq(script::Get(self, var::loaded), 1);
            });
            run.harness.Report("uncovered at " + std::to_string(uncovered) + " first tile at " + std::to_string(first) +
                               ", flags" + flags());
        };
        const std::string uncoverSound = "call " + std::to_string(c.covered + 1) + ": sound 196 10 0 -1\n";
        EXPECT_EQ(run.Run(3), "call 1: sound 195 10 0 -1\ncovered at " + std::to_string(c.covered) + " first tile at " +
                                  std::to_string(c.firstTileCovered) + ", flags 1 1 0 0 0 0\n" + uncoverSound +
                                  "uncovered at " + std::to_string(c.uncovered) + " first tile at " +
                                  std::to_string(c.firstTileUncovered) + ", flags 0 0 0 1 1 0\n");
    }
}

// The build: row y in column 0, the tiles' x on the 32-pixel pitch, each
// tile's delay 0.1 per step along its row and down its column.
TEST(GameLoadingTiles, TheBuildLaysOutTheGridAndItsDelays) {
    TileRun run;
    run.body = [&run](CInstance* self) {
        Tiles(self, 7);  // neither mode: only the build
        std::string lines;
        for (int32_t i = 0; i < 9; ++i) {
            if (!script::Eq(Tile(self, var::loading_tile, i, 0), 7 + 32 * i)) lines += "row y " + std::to_string(i) + "\n";
            for (int32_t j = 1; j <= 15; ++j) {
                const double delay = (i + j) / 10.0;
                if (!script::Eq(Tile(self, var::loading_tile, i, j), 16 + 32 * (j - 1)) ||
                    !script::Eq(Tile(self, var::tile_time, i, j), -delay) ||
                    !script::Eq(Tile(self, var::tile_dis_time, i, j), 1 + delay))
                    lines += "tile " + std::to_string(i) + "," + std::to_string(j) + "\n";
            }
        }
        run.harness.Report(lines + "corners " + Num(Tile(self, var::loading_tile, 8, 0)) + " " +
                           Num(Tile(self, var::loading_tile, 8, 15)) + " " + Num(Tile(self, var::tile_time, 8, 15)) +
                           " " + Num(Tile(self, var::tile_dis_time, 8, 15)) + ", first " +
                           Num(script::Get(self, var::loading_first_time)) + " loading " +
                           Num(script::Get(self, var::loading)));
        // Built once: a second call of neither mode leaves the delays alone.
        script::Set(self, var::tile_time, 0.5, script::Element(3, 3));
        Tiles(self, 7);
        run.harness.Report("kept " + Num(Tile(self, var::tile_time, 3, 3)));
    };
    EXPECT_EQ(run.Run(3), "call 0: sound 195 10 0 -1\ncorners 263 464 -2.3 3.3, first 0 loading 0\nkept 0.5\n");
}

// One call short of the end every other tile is done, and still nothing says
// so; the last tile's own call sets the flags.
TEST(GameLoadingTiles, OnlyTheLastTileEndsATransition) {
    TileRun run;
    run.body = [&run](CInstance* self) {
        script::SetGlobal(var::dtr, 1);
        script::Set(self, var::start_loading, 1);
        for (int32_t n = 0; n < 41; ++n) Tiles(self, 1);
        auto others = [self](const VariableRefEntry& v, double limit) {
            int32_t done = 0;
            for (int32_t i = 0; i < 9; ++i)
                for (int32_t j = 1; j <= 15; ++j) done += script::Eq(Tile(self, v, i, j), limit) ? 1 : 0;
            return std::to_string(done);
        };
        run.harness.Report("cover 41: done " + others(var::tile_time, 1) + " last " +
                           Num(Tile(self, var::tile_time, 8, 15)) + " complete " +
                           Num(script::Get(self, var::loading_screen_complete)) + " start " +
                           Num(script::Get(self, var::start_loading)));
        Tiles(self, 1);
        run.harness.Report("cover 42: done " + others(var::tile_time, 1) + " complete " +
                           Num(script::Get(self, var::loading_screen_complete)) + " start " +
                           Num(script::Get(self, var::start_loading)));
        for (int32_t n = 0; n < 41; ++n) Tiles(self, 0);
        run.harness.Report("uncover 41: done " + others(var::tile_dis_time, 0) + " last " +
                           Num(Tile(self, var::tile_dis_time, 8, 15)) + " loaded " + Num(script::Get(self, var::loaded)) +
                           " complete " + Num(script::Get(self, var::loading_screen_complete)));
        Tiles(self, 0);
        run.harness.Report("uncover 42: done " + others(var::tile_dis_time, 0) + " loaded " +
                           Num(script::Get(self, var::loaded)) + " complete " +
                           Num(script::Get(self, var::loading_screen_complete)));
    };
    EXPECT_EQ(run.Run(3),
              "call 0: sound 195 10 0 -1\ncover 41: done 134 last 0.98 complete 0 start 1\n"
              "cover 42: done 135 complete 1 start 0\ncall 0: sound 196 10 0 -1\n"
              "uncover 41: done 134 last 0.02 loaded 0 complete 1\nuncover 42: done 135 loaded 1 complete 0\n");
}

// A step far past a tile's limit stops at it: 1 when covering, 0 when
// uncovering, in the one call that does it all.
TEST(GameLoadingTiles, ALargeStepIsClampedAtTheLimits) {
    for (const double dtr : {3.0, 40.0}) {
        SCOPED_TRACE("dtr " + Num(dtr));
        TileRun run;
        run.body = [&run, dtr](CInstance* self) {
            script::Set(self, var::flip_speed, 0.5);
            script::SetGlobal(var::dtr, dtr);
            std::string text;
            for (const double mode : {1.0, 0.0}) {
                const VariableRefEntry& v = mode == 1 ? var::tile_time : var::tile_dis_time;
                for (int32_t n = 0; n < 3; ++n) {
                    Tiles(self, mode);
                    double low = 1e9, high = -1e9;
                    for (int32_t i = 0; i < 9; ++i)
                        for (int32_t j = 0; j <= 15; ++j) {
                            low = std::fmin(low, Tile(self, v, i, j));
                            high = std::fmax(high, Tile(self, v, i, j));
                        }
                    text += " " + Num(low) + ".." + Num(high);
                }
            }
            run.harness.Report("ranges" + text);
        };
        // At dtr 3 a step of 1.5: the tiles still waiting keep their delay's
        // share, the others stop at the limit; both halves end in their third call.
        const std::string expected = dtr == 3.0 ? "ranges -0.8..1 0.7..1 1..1 0..1.8 0..0.3 0..0\n"
                                                : "ranges 1..1 1..1 1..1 0..0 0..0 0..0\n";
        const std::string report = run.Run(3);
        EXPECT_EQ(report.substr(report.find("ranges")), expected);
    }
}

// Each transition has its own two sounds, and after an uncover the next
// cover rebuilds the grid, so it starts from the same delays.
TEST(GameLoadingTiles, EveryTransitionStartsAfreshWithItsSounds) {
    TileRun run;
    run.body = [&run](CInstance* self) {
        script::SetGlobal(var::dtr, 1);
        for (int32_t t = 0; t < 2; ++t) {
            script::Set(self, var::start_loading, 1);
            const int32_t covered =
                run.Until(self, 1, [self] { return script::Eq(script::Get(self, var::loading_screen_complete), 1); });
            // A step of the loading state between the halves calls neither.
            const int32_t uncovered = run.Until(self, 0, [self] { return script::Eq(script::Get(self, var::loaded), 1); });
            script::Set(self, var::loaded, 0);
            run.harness.Report("transition " + std::to_string(t) + ": " + std::to_string(covered) + " " +
                               std::to_string(uncovered));
        }
        ++run.call;
        Tiles(self, 1);
        run.harness.Report("third cover's first call: " + Num(Tile(self, var::tile_time, 0, 1)) + " " +
                           Num(Tile(self, var::tile_time, 8, 15)));
    };
    EXPECT_EQ(run.Run(3),
              "call 1: sound 195 10 0 -1\ncall 43: sound 196 10 0 -1\ntransition 0: 42 42\n"
              "call 85: sound 195 10 0 -1\ncall 127: sound 196 10 0 -1\ntransition 1: 42 42\n"
              "call 169: sound 195 10 0 -1\nthird cover's first call: -0.02 -2.22\n");
}

// The end of the uncover frees the loading surface when it exists; a
// surface id that names none is left alone.
TEST(GameLoadingTiles, TheUncoverFreesTheLoadingSurface) {
    for (const bool made : {true, false}) {
        SCOPED_TRACE(made ? "a surface" : "no surface");
        TileRun run;
        run.body = [&run, made](CInstance* self) {
            const double surface = made ? CallNamed(self, "surface_create", 64, 32) : -1;
            script::Set(self, var::loading_surf, surface);
            auto exists = [self, surface] {
                return Num(script::BuiltinReal(self, self, game::builtin::surface_exists, surface));
            };
            script::SetGlobal(var::dtr, 1);
            for (int32_t n = 0; n < 42; ++n) Tiles(self, 1);
            for (int32_t n = 0; n < 41; ++n) Tiles(self, 0);
            std::string line = "before the last call " + exists();
            Tiles(self, 0);
            run.harness.Report(line + ", after " + exists() + ", made " + (surface >= 0 ? "yes" : "no"));
        };
        const std::string report = run.Run(3);
        EXPECT_EQ(report.substr(report.find("before")),
                  made ? "before the last call 1, after 0, made yes\n" : "before the last call 0, after 0, made no\n");
    }
}

}  // namespace loading_tiles
