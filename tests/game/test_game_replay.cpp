// A run of the generated game recorded with the engine's input recording and
// played back headless: from a first start with no save file, the menus by
// key presses to a seeded story run with one player, then a fixed pattern of
// walking, aiming with the mouse and firing. The playback, with no input of
// the test's, must reach the same digest of the run's globals, players and
// enemies at every level start and at the end, in the same frames: twice.
// Beside it, a record of the view matrix a script reads of a perspective
// camera that the engine set up at an angle.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/InputRecord.h"
#include "engine/code/Calls.h"
#include "engine/code/CrMath.h"
#include "engine/object/Instance.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "game/common/MenuScene.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"
#include "tests/game/common/GameTestSupport.h"
#include "tests/game/RunDigest.h"

namespace game_replay_test {

namespace var = game::var;
using controllerstep::Controller;
using controllerstep::Num;

constexpr int32_t kEnter = 13, kEscape = 27, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kNumpad0 = 96;
constexpr int32_t kMouseLeft = 1;
constexpr double kMainMenuState = game::row::MainMenuState, kSelectState = game::row::SelectPlayersState,
                 kGameState = game::row::GameState;
constexpr double kPlayModePage = 7;
constexpr double kHero = 2;
constexpr const char* kSeed = "000001066";

// The run's frames: the menus take some 600, the rest is played.
constexpr int32_t kFrames = 2400;
// Frames of play before the restart through the pause panel.
constexpr int32_t kRestartAfter = 600;
constexpr double kRestartEntry = 3;

// The recorded run's driver: key presses through the menus (one press at a
// time, a pause after each so the menus' repeat gates see a fresh press),
// then, once the run's first level is under way, the fixed pattern.
class Driver {
public:
    explicit Driver(gameharness::GameHarness& h) : h_(h) {}

    void Tick(int32_t frame) {
        frame_ = frame;
        CInstance* c = Controller();
        if (!c) return;
        const double state = script::Get(c, var::state);
        if (!script::Eq(state, lastState_)) {
            h_.Report("state " + Num(state) + " at " + std::to_string(frame));
            lastState_ = state;
        }
        if (playFrom_ >= 0) {
            if (wait_ > 0) --wait_;
            return Play(frame - playFrom_);
        }
        if (script::Eq(state, kGameState) && script::Eq(script::GetGlobal(var::level_start), 1)) {
            playFrom_ = frame;
            h_.Report("play from = " + std::to_string(frame));
            return;
        }
        if (wait_ > 0) {
            --wait_;
            return;
        }
        if (script::Eq(state, kMainMenuState)) Menu(c);
        else if (script::Eq(state, kSelectState)) Select();
    }

private:
    void Press(int32_t key, int32_t pause = 6) {
        h_.KeyDown(frame_ + 1, key);
        h_.KeyUp(frame_ + 2, key);
        wait_ = pause;
    }

    // The main page's story entry; on the play mode page the seed's half of
    // the top row, its editor, the digits on the keypad, then the seeded run.
    void Menu(CInstance* c) {
        using namespace script;
        if (!Eq(GetGlobal(var::menu_lock), 0) || !Eq(Get(c, var::stone_go), 0) ||
            Truth(BuiltinReal(c, c, game::builtin::instance_exists, double(game::object::o_logo))))
            return;
        const double page = GetGlobal(var::menu_content), at = GetGlobal(var::menu_index);
        if (Eq(page, 0)) {
            const double story = Get(c, var::menu_main_story);
            if (Lt(at, story)) Press(kDown);
            else if (Gt(at, story)) Press(kUp);
            else Press(kEnter, 20);
            return;
        }
        if (!Eq(page, kPlayModePage)) return;
        if (typed_ < 9) {
            if (!Eq(at, 0)) return Press(kUp);
            if (Eq(GetGlobal(var::edit_seed), 0)) {
                if (!Eq(GetGlobal(var::menu_story_setting), 1)) return Press(kRight);
                return Press(kEnter);
            }
            if (!Eq(GetGlobal(var::edit_seed_num), typed_)) return Press(kRight);
            Press(kNumpad0 + (kSeed[typed_] - '0'));
            ++typed_;
            return;
        }
        if (!Eq(GetGlobal(var::edit_seed), 0)) return Press(kEnter);
        const double seeded = Get(c, var::menu_story_seeded);
        if (Lt(at, seeded)) Press(kDown);
        else if (Gt(at, seeded)) Press(kUp);
        else Press(kEnter, 20);
    }

    // The keyboard player joins, browses to the hero and readies.
    void Select() {
        using namespace script;
        if (!Eq(GetGlobal(var::menu_lock), 0)) return;
        CInstance* figure = menuscene::MenuPlayer(menuscene::Generator(), 0);
        if (!figure) return;
        if (!Truth(Get(figure, var::active))) return Press(kEnter, 10);
        if (Truth(Get(figure, var::player_ready))) return;
        const double skin = Get(figure, var::skin);
        if (Lt(skin, kHero)) return Press(kRight, 10);
        if (Gt(skin, kHero)) return Press(kLeft, 10);
        Press(kEnter, 10);
    }

    // Steps of 40 frames: a direction of the eight held (the game's own key
    // bindings), the mouse moved round a circle every 4 frames, the fire
    // button held for 30 frames of each 40. Once, after kRestartAfter
    // frames, the pause panel and its restart entry (with one player the
    // entries from 2 are continue, restart, quit), which loads the run's
    // first level afresh; then the pattern goes on.
    void Play(int32_t n) {
        using namespace script;
        if (restart_ == 0 && n >= kRestartAfter) {
            restart_ = 1;
            Hold({});
            h_.MouseUp(frame_ + 1, kMouseLeft);
            return Press(kEscape, 20);
        }
        if (restart_ == 1) {
            if (wait_ > 0) return;
            if (!Eq(GetGlobal(var::paused), 1)) return;
            if (Lt(GetGlobal(var::popup_index), kRestartEntry)) return Press(kDown, 10);
            restart_ = 2;
            h_.Report("restart at = " + std::to_string(frame_));
            return Press(kEnter, 10);
        }
        if (n % 40 == 0) {
            const int32_t right = int32_t(GetGlobal(var::bind_key_right)), left = int32_t(GetGlobal(var::bind_key_left));
            const int32_t up = int32_t(GetGlobal(var::bind_key_up)), down = int32_t(GetGlobal(var::bind_key_down));
            const std::vector<std::vector<int32_t>> ways = {{right}, {right, down}, {down}, {left, down},
                                                            {left},  {left, up},    {up},   {right, up}};
            // A walk that turns three eighths a step covers every direction.
            Hold(ways[size_t((n / 40) * 3 % 8)]);
        }
        if (n % 4 == 0) {
            const double a = n * 0.05;
            h_.MouseMove(frame_ + 1, int32_t(std::lround(240 + 90 * CrMath_Cos(a))),
                         int32_t(std::lround(135 + 60 * CrMath_Sin(a))));
        }
        if (n % 40 == 0) h_.MouseDown(frame_ + 1, kMouseLeft);
        if (n % 40 == 30) h_.MouseUp(frame_ + 1, kMouseLeft);
    }
    void Hold(const std::vector<int32_t>& keys) {
        for (int32_t k : held_) h_.KeyUp(frame_ + 1, k);
        for (int32_t k : keys) h_.KeyDown(frame_ + 1, k);
        held_ = keys;
    }

    gameharness::GameHarness& h_;
    int32_t frame_ = 0, wait_ = 0, typed_ = 0, playFrom_ = -1, restart_ = 0;
    double lastState_ = -1;
    std::vector<int32_t> held_;
};

// The recorded run's driver, kept alive for the child run.
struct DrivenRun {
    std::unique_ptr<Driver> driver;
    std::function<void(gameharness::GameHarness&)> Drive() {
        return [this](gameharness::GameHarness& h) {
            driver = std::make_unique<Driver>(h);
            h.beforeFrame = [this](int32_t frame) { driver->Tick(frame); };
        };
    }
};

std::string Digests(const rundigest::Run& run) {
    std::string out;
    for (const rundigest::Digest& d : run.digests) out += "  " + testing::PrintToString(d) + "\n";
    return out;
}

TEST(GameReplay, TheRecordedRunPlaysBackTwiceToTheSameDigestsInTheSameFrames) {
    const auto start = std::chrono::steady_clock::now();
    DrivenRun driven;
    const rundigest::Replay replay = rundigest::RecordAndPlayBack(kFrames, driven.Drive());
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("[ replay ] three runs of %d frames in %.1f s\n", replay.recorded.frames, seconds);

    const rundigest::Run& recorded = replay.recorded;
    ASSERT_EQ(recorded.code, 0) << recorded.output;
    // The recorded run went from the menus into the run and played in it.
    ASSERT_NE(recorded.report.find("play from = "), std::string::npos) << recorded.report;
    EXPECT_EQ(recorded.frames, kFrames);
    EXPECT_EQ(replay.recordingBytes % kInputRecordFrameBytes, 0u);
    EXPECT_GE(replay.recordingBytes, size_t(kFrames) * kInputRecordFrameBytes);
    ASSERT_NE(recorded.report.find("restart at = "), std::string::npos) << recorded.report;
    // The first level's start, its start again after the restart, and the end;
    // a player and the level's enemies in each.
    ASSERT_EQ(recorded.digests.size(), 3u) << recorded.report;
    EXPECT_FALSE(recorded.digests[0].end);
    EXPECT_FALSE(recorded.digests[1].end);
    EXPECT_TRUE(recorded.digests[2].end);
    for (const rundigest::Digest& d : recorded.digests) {
        EXPECT_EQ(d.players, 1);
        EXPECT_GT(d.enemies, 0);
    }
    EXPECT_NE(recorded.digests[0].hash, recorded.digests[1].hash);
    std::printf("[ replay ] recorded:\n%s", Digests(recorded).c_str());
    const auto saved = rundigest::SavedFiles(recorded);
    for (const auto& [name, bytes] : saved) std::printf("[ replay ] saved %s, %zu bytes\n", name.c_str(), bytes.size());
    EXPECT_FALSE(saved.empty());

    ASSERT_EQ(replay.playbacks.size(), 2u);
    for (const rundigest::Run& played : replay.playbacks) {
        ASSERT_EQ(played.code, 0) << played.output;
        EXPECT_EQ(played.frames, recorded.frames);
        // No state of the menus' or the run's was seen by the playback's test.
        EXPECT_EQ(played.report.find("state "), std::string::npos);
        // The save file the run wrote, byte for byte.
        EXPECT_EQ(rundigest::SavedFiles(played), rundigest::SavedFiles(recorded));
        EXPECT_EQ(played.digests, recorded.digests)
            << "recorded:\n" << Digests(recorded) << "played back:\n" << Digests(played)
            << rundigest::Differences(recorded, played);
    }
}

// The playback follows the file: a recording cut short a while into the
// play holds its last frame's input from there, and the run parts from the
// recorded one after the first level's start.
TEST(GameReplay, ARecordingCutShortPartsFromTheRecordedRun) {
    DrivenRun driven;
    rundigest::Replay replay = rundigest::RecordAndPlayBack(kFrames, driven.Drive(), {}, 0);
    const rundigest::Run& recorded = replay.recorded;
    ASSERT_EQ(recorded.code, 0) << recorded.output;
    const auto lines = controllerstep::Lines(recorded.report);
    ASSERT_TRUE(lines.count("play from")) << recorded.report;
    const int32_t cutAt = std::stoi(lines.at("play from")) + 200;
    const std::string cut = replay.recording + ".cut";
    {
        std::ifstream in(replay.recording, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(bytes.size(), size_t(cutAt) * kInputRecordFrameBytes);
        std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(size_t(cutAt) * kInputRecordFrameBytes));
    }
    const rundigest::Run played = rundigest::PlayBack(recorded.frames, cut);
    ASSERT_EQ(played.code, 0) << played.output;
    ASSERT_GE(played.digests.size(), 2u) << played.report;
    ASSERT_GE(recorded.digests.size(), 2u);
    // The same up to the cut ...
    EXPECT_EQ(played.digests[0], recorded.digests[0]);
    // ... then another run: no restart, and the end elsewhere.
    EXPECT_EQ(played.digests.size(), 2u);
    EXPECT_NE(played.digests.back().hash, recorded.digests.back().hash);
    EXPECT_NE(rundigest::Differences(recorded, played), "");
}

// A replay's scratch folders lie under TMPDIR where it is set, and go with
// the replay whatever ends the test: here a return half-way, as a failed
// assertion's. Nothing is left under TMPDIR.
TEST(GameReplay, AReplaysScratchFoldersLieUnderTmpdirAndGoWithIt) {
    std::string tmp = std::filesystem::temp_directory_path().string() + "/replay_tmpdir_XXXXXX";
    ASSERT_NE(::mkdtemp(tmp.data()), nullptr);
    std::vector<std::string> made;
    {
        const gametest::EnvSetting tmpdir("TMPDIR", tmp);
        [&made] {
            const rundigest::Replay replay = rundigest::RecordAndPlayBack(5, {}, {}, 1);
            made = {replay.folder, replay.recorded.dumps, replay.recorded.saves};
            for (const rundigest::Run& run : replay.playbacks) made.insert(made.end(), {run.dumps, run.saves});
            ASSERT_EQ(made.size(), 5u);
            return;  // before any clean-up a test could name
        }();
    }
    for (const std::string& folder : made) {
        EXPECT_EQ(folder.rfind(tmp + "/", 0), 0u) << folder;
        EXPECT_FALSE(std::filesystem::exists(folder)) << folder;
    }
    std::error_code ignored;
    EXPECT_TRUE(std::filesystem::is_empty(tmp, ignored));
    std::filesystem::remove_all(tmp, ignored);
}

// The digest at the first level's start of the real run sees a change of a
// global, of a player's built-in field and own variable and of an enemy's
// alarm, and not a change of the sound device's reading; taking it changes
// nothing.
TEST(GameReplay, TheDigestSeesEveryPartOfTheRunsState) {
    gameharness::GameHarness h;
    gametest::UseGameTable(h);
    Driver driver(h);
    bool checked = false;
    h.beforeFrame = [&](int32_t frame) {
        driver.Tick(frame);
        if (checked || !script::Eq(script::GetGlobal(var::level_start), 1)) return;
        checked = true;
        using namespace script;
        const std::vector<int32_t> players = gameharness::LiveInstances(rundigest::kPlayer);
        const std::vector<int32_t> enemies =
            rundigest::detail::Live({rundigest::kEnemy, rundigest::kEnemyStatic, rundigest::kBoss});
        CInstance* player = players.empty() ? nullptr : InstanceHash::Find(players[0]);
        CInstance* enemy = enemies.empty() ? nullptr : InstanceHash::Find(enemies[0]);
        if (!player || !enemy) return h.Report("no player or enemy");
        const uint64_t base = rundigest::Take();
        h.Report("again = " + std::to_string(rundigest::Take() == base));
        const auto changed = [&](const char* name, const std::function<void()>& change,
                                 const std::function<void()>& undo) {
            change();
            const bool differs = rundigest::Take() != base;
            undo();
            h.Report(std::string(name) + " = " + std::to_string(differs) + " " +
                     std::to_string(rundigest::Take() == base));
        };
        const double dead = GetGlobal(var::enemies_dead);
        changed("global", [&] { SetGlobal(var::enemies_dead, dead + 1); }, [&] { SetGlobal(var::enemies_dead, dead); });
        const float x = player->x;
        changed("player field", [&] { player->x = x + 1; }, [&] { player->x = x; });
        const double dir = Get(player, var::crosshair_dir);
        changed("player variable", [&] { Set(player, var::crosshair_dir, dir + 0.5); },
                [&] { Set(player, var::crosshair_dir, dir); });
        const int32_t alarm = enemy->alarms[0];
        changed("enemy alarm", [&] { enemy->alarms[0] = alarm + 7; }, [&] { enemy->alarms[0] = alarm; });
        const double music = GetGlobal(var::menu_music_time);
        changed("device reading", [&] { SetGlobal(var::menu_music_time, music + 3); },
                [&] { SetGlobal(var::menu_music_time, music); });
        h.FinishAfterThisFrame();
    };
    ASSERT_EQ(h.RunInChild(gametest::GeneratedDataFile(), kFrames), 0) << h.output;
    const auto lines = controllerstep::Lines(h.report);
    ASSERT_TRUE(lines.count("again")) << h.report;
    EXPECT_EQ(lines.at("again"), "1");
    // Each change seen, each undo back to the same digest.
    EXPECT_EQ(lines.at("global"), "1 1");
    EXPECT_EQ(lines.at("player field"), "1 1");
    EXPECT_EQ(lines.at("player variable"), "1 1");
    EXPECT_EQ(lines.at("enemy alarm"), "1 1");
    EXPECT_EQ(lines.at("device reading"), "0 1");
}

// A built-in by its name with the values given, into `out`.
void CallWithValues(CInstance* self, const char* name, std::vector<ScriptValue*> args, script::Value& out) {
    out.Reset();
    int index = -1;
    if (!Function_FindIndex(name, &index)) {
        ADD_FAILURE() << "no built-in " << name;
        return;
    }
    CallBuiltinByIndex(self, self, *out, int(args.size()), index, args.data());
}

// The 16 entries of a matrix a built-in gave, bit for bit.
std::string MatrixBits(const script::Value& m) {
    if (m.Get().Kind() != kKindArray) return "no array";
    std::string text;
    for (int32_t i = 0; i < 16; ++i) {
        const ScriptValue* e = m.Get().ArrayElementArg(i);
        char entry[40];
        std::snprintf(entry, sizeof entry, "%s%a", i ? " " : "", e ? ScriptValue_ToReal(*e) : -1.0);
        text += entry;
    }
    return text;
}

// A perspective camera's view as the engine sets it up at 30 degrees, where
// one unit of the sine's last bit shows in the matrix: a script reads it with
// camera_get_view_mat whenever it likes, here in the controller's End Step,
// so the up vector's sine and cosine are the engine's own, not the C
// library's. The view gets its angle from a surface target set while no
// camera is active: the legacy view a camera's reset left (camera Q's, at 30
// degrees), taken up by the default camera P when the target is reset. The
// matrix goes to a record that the test command compares across compilers
// and against a run under another C library's sine. This program links the
// physics module, which defines the float sine and cosine as the engine's,
// so a float call of the C library's in the view's set-up would still get
// the engine's bits here: the layering check over the engine's objects is
// what refuses such a call.
TEST(GameViewMatrix, APerspectiveViewSetUpAtAnAngleReadsTheSameWhateverTheCLibrarysSine) {
    controllerstep::StepRun run;
    constexpr int32_t kAt = 3;
    run.afterStep = [&run](int32_t frame, CInstance* self) {
        if (frame != kAt) return;
        using controllerstep::Call;
        using controllerstep::CallValue;
        const double defaultCamera = Call(self, "camera_get_default", {});
        script::Value projection;
        CallValue(self, "matrix_build_projection_perspective_fov", {60, 16.0 / 9.0, 1, 32000}, projection);
        const double p = Call(self, "camera_create", {}), q = Call(self, "camera_create", {});
        script::Value ignored, camera;
        for (double c : {p, q}) {
            camera.SetReal(c);
            CallWithValues(self, "camera_set_proj_mat", {camera.Ptr(), projection.Ptr()}, ignored);
        }
        Call(self, "camera_set_view_pos", {q, 100, 60});
        Call(self, "camera_set_view_size", {q, 320, 180});
        Call(self, "camera_set_view_angle", {q, 30});
        const double s1 = Call(self, "surface_create", {64, 64}), s2 = Call(self, "surface_create", {64, 64}),
                     s3 = Call(self, "surface_create", {64, 64});
        // Q becomes the active camera, then its angle passes to the legacy view.
        Call(self, "camera_set_default", {q});
        const double set1 = Call(self, "surface_set_target", {s1});
        const double set2 = Call(self, "surface_set_target", {s2});
        const double reset2 = Call(self, "surface_reset_target", {});
        // No camera active: the next target takes the legacy view, and its
        // reset sets P up from it.
        Call(self, "camera_destroy", {q});
        Call(self, "camera_set_default", {p});
        const double set3 = Call(self, "surface_set_target", {s3});
        const double reset3 = Call(self, "surface_reset_target", {});
        script::Value view, lookAt;
        CallValue(self, "camera_get_view_mat", {p}, view);
        const double reset1 = Call(self, "surface_reset_target", {});
        // The same look-at with the engine's own correctly rounded up vector.
        const float radians = -30.0f * 0.017453292f;
        CallValue(self, "matrix_build_lookat",
                  {260, 150, -320, 260, 150, 0, double(CrMath_SinF(radians)), double(CrMath_CosF(radians)), 0},
                  lookAt);
        for (double s : {s1, s2, s3}) Call(self, "surface_free", {s});
        Call(self, "camera_destroy", {p});
        Call(self, "camera_set_default", {defaultCamera});
        run.harness.Report("targets = " + controllerstep::Num(set1 + set2 + set3 + reset1 + reset2 + reset3));
        run.harness.Report("view = " + MatrixBits(view));
        run.harness.Report("look-at = " + MatrixBits(lookAt));
    };
    const std::string report = run.Run(kAt + 2);
    const auto lines = controllerstep::Lines(report);
    ASSERT_TRUE(lines.count("view")) << report;
    EXPECT_EQ(lines.at("targets"), "6");
    EXPECT_EQ(lines.at("view"), lines.at("look-at"));
    if (const std::unique_ptr<std::ofstream> file = rundigest::RecordFile("view"))
        *file << "camera_get_view_mat " << lines.at("view") << "\n";
}

}  // namespace game_replay_test
