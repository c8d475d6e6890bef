// The controller's system event through the real start-up, driven by the
// harness's virtual pads: a watcher per announced pad, the first free player
// place offered, the connect and disconnect sounds, and the pause when a
// playing player's pad goes away in a running level.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/input/Gamepad.h"
#include "engine/system/AsyncEvents.h"
#include "game/GameCodeRefs.h"
#include "game/GameMediaRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/common/RunStateSupport.h"
#include "tests/game/player/PlayerSupport.h"
#include "tests/game/settings/SettingsGameSupport.h"

namespace controller_pads {

using settingsgame::Num;
using settingsgame::SettingsRun;
namespace var = game::var;
constexpr double kMainMenuState = game::row::MainMenuState;

int32_t Make(CInstance* self, int32_t object, double depth = 0) {
    return int32_t(script::BuiltinReal(self, self, game::builtin::instance_create_depth, 0, 0, depth, object));
}

bool Live(double id) {
    for (int32_t live : gameharness::LiveInstances(game::object::o_GamepadController))
        if (live == int32_t(id)) return true;
    return false;
}

// The controller's watcher entries of pads 0 to 3 ("w" and the watched pad,
// "-" for noone), the four player places and the live watchers.
std::string PadsText() {
    std::string text = "players";
    for (int32_t pad = 0; pad < 4; ++pad) {
        const double w = script::GetOf(game::object::o_MainController, var::player, pad);
        if (script::Eq(w, -4))
            text += " -";
        else if (Live(w))
            text += " w" + Num(script::GetOf(int32_t(w), var::pad_num));
        else
            text += " dead " + Num(w);
    }
    text += "\nslots";
    for (int32_t i = 0; i < 4; ++i) text += " " + Num(script::GetGlobal(var::player_gamepad, i));
    return text + "\nwatchers " + std::to_string(gameharness::LiveInstances(game::object::o_GamepadController).size());
}

// A system event map the engine did not make itself, as another source would post it.
void PostSystemEvent(const char* type, double pad) {
    const int32_t map = DsMap_CreateFromPairs(2, "event_type", 0.0, type, "pad_index", pad, static_cast<const char*>(nullptr));
    Async_PostMapEvent(map, kAsyncEventSystem);
}

// One pad sequence: the controller's state and the players set up in frame
// 0's End Step, pads plugged and unplugged from frame 1 on. The report: each
// pad sound asked for and each pause, with its frame, then PadsText.
//
// The run starts in the main menu's state without the logo: left in the
// first state, its next step would hand over to the main menu with the logo
// up, which holds the connect sound back. A setup may set another state.
struct PadRun : SettingsRun {
    std::function<void(CInstance* self)> setup;
    PadRun() {
        const auto frameNow = [this] { return std::to_string(harness.FramesStarted() - 1); };
        harness.WatchScript(game::row::PlayNewSound, [this, frameNow](CInstance*, CInstance*, int argc, ScriptValue** args) {
            std::string line = frameNow() + ": sound";
            for (int i = 0; i < argc; ++i) line += " " + Num(ScriptValue_ToReal(*args[i]));
            harness.Report(line);
        });
        harness.WatchScript(game::row::GamePauseInitiate, [this, frameNow](CInstance* self, CInstance*, int, ScriptValue**) {
            harness.Report(frameNow() + ": pause" + (self && self->objectIndex == game::object::o_MainController ? "" : " not as the controller"));
        });
        each = [this](int32_t frame, CInstance* self, CInstance*) {
            if (frame != 0) return;
            script::Set(self, var::state, kMainMenuState);
            if (setup) setup(self);
        };
        harness.beforeFrame = [this](int32_t frame) {
            if (frame == harness.Frames()) harness.Report(PadsText());
        };
    }
    void Plug(int32_t frame, int32_t pad) { harness.PlugPad(frame, pad, true); }
    void Unplug(int32_t frame, int32_t pad) { harness.PlugPad(frame, pad, false); }
};

// Pads plugged one after another take the places in order, each with its
// own watcher and the connect sound, from the first frame on.
TEST(GameControllerPads, EachNewPadGetsAWatcherThePlaceInOrderAndTheConnectSound) {
    PadRun run;
    run.Plug(1, 0);
    run.Plug(2, 2);
    run.Plug(3, 1);
    // The sound objects the script asks for play the connect sound, each once.
    run.harness.beforeFrame = [&run](int32_t frame) {
        if (frame != run.harness.Frames()) return;
        int32_t played = 0;
        for (const gameharness::SoundStart& s : run.harness.sounds)
            played += s.sound == game::sound::snd_main_controller_system_connect ? 1 : 0;
        run.harness.Report(PadsText() + "\nplayed " + std::to_string(played));
    };
    EXPECT_EQ(run.Run(5),
              "1: sound 412 14 -1\n2: sound 412 14 -1\n3: sound 412 14 -1\n"
              "players w0 w1 w2 -\nslots 0 2 1 -1\nwatchers 3\nplayed 3\n");
}

struct SequenceCase {
    const char* name;
    std::function<void(PadRun&)> pads;
    std::function<void(CInstance* self)> setup;
    const char* expected;
};

void Places(std::initializer_list<double> pads) {
    int32_t i = 0;
    for (double p : pads) script::SetGlobal(var::player_gamepad, p, i++);
}

TEST(GameControllerPads, PadSequences) {
    const SequenceCase cases[] = {
        {"unplugged: the watcher goes, the disconnect sound plays; plugged again, a new watcher",
         [](PadRun& r) {
             r.Plug(1, 0);
             r.Plug(2, 1);
             r.Unplug(3, 0);
             r.Plug(5, 0);
         },
         nullptr,
         // The watcher's Destroy gives its place back (outside the menu scene too), so the pad comes back to it.
         "1: sound 412 14 -1\n2: sound 412 14 -1\n3: sound 413 14 -1\n5: sound 412 14 -1\n"
         "players w0 w1 - -\nslots 0 1 -1 -1\nwatchers 2\n"},
        {"unplugged and not plugged again",
         [](PadRun& r) {
             r.Plug(1, 3);
             r.Unplug(2, 3);
         },
         nullptr, "1: sound 412 14 -1\n2: sound 413 14 -1\nplayers - - - -\nslots -1 -1 -1 -1\nwatchers 0\n"},
        {"announced again while known: nothing new, no sound",
         [](PadRun& r) {
             r.Plug(1, 0);
             r.Plug(2, 1);
             r.harness.At(3, [] { Gamepad_AnnounceAll(); });
             r.harness.At(4, [] { PostSystemEvent("gamepad discovered", 1); });
         },
         nullptr, "1: sound 412 14 -1\n2: sound 412 14 -1\nplayers w0 w1 - -\nslots 0 1 -1 -1\nwatchers 2\n"},
        {"every place taken: a watcher, no place, the sound",
         [](PadRun& r) { r.Plug(1, 2); }, [](CInstance*) { Places({7, 8, 9, 10}); },
         "1: sound 412 14 -1\nplayers - - w2 -\nslots 7 8 9 10\nwatchers 1\n"},
        {"the last free place goes to the first new pad; the next pad gets none",
         [](PadRun& r) {
             r.Plug(1, 0);
             r.Plug(2, 1);
         },
         [](CInstance*) { Places({7, -1, 9, 10}); },
         "1: sound 412 14 -1\n2: sound 412 14 -1\nplayers w0 w1 - -\nslots 7 0 9 10\nwatchers 2\n"},
        {"four pads with one place taken: the fourth pad is offered none",
         [](PadRun& r) {
             for (int32_t pad = 0; pad < 4; ++pad) r.Plug(1 + pad, pad);
         },
         [](CInstance*) { Places({9, -1, -1, -1}); },
         "1: sound 412 14 -1\n2: sound 412 14 -1\n3: sound 412 14 -1\n4: sound 412 14 -1\n"
         "players w0 w1 w2 w3\nslots 9 0 1 2\nwatchers 4\n"},
        {"lost without a watcher, and other event types: nothing",
         [](PadRun& r) {
             r.harness.At(1, [] { PostSystemEvent("gamepad lost", 2); });
             r.harness.At(2, [] { PostSystemEvent("gamepad found", 1); });
             r.harness.At(3, [] { PostSystemEvent("", 0); });
         },
         nullptr, "players - - - -\nslots -1 -1 -1 -1\nwatchers 0\n"},
    };
    for (const SequenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        PadRun run;
        run.setup = c.setup;
        c.pads(run);
        EXPECT_EQ(run.Run(7), c.expected);
    }
}

struct MenuSoundCase {
    double state;
    bool logo;
    bool sound;
};

// The logo's own chime stands alone: no connect sound on the main menu while
// the logo is up; in any other state, or without the logo, the sound plays.
// The first state does not stay: its next step (frame 1) hands over to the
// main menu with a logo of its own, so the pads of frames 2 and 3 are silent.
TEST(GameControllerPads, NoConnectSoundOnTheMainMenuWhileTheLogoIsUp) {
    const MenuSoundCase cases[] = {{1212, true, false}, {1212, false, true}, {1209, true, false},
                                   {1224, true, true},  {1211, true, true},  {1210, true, true}};
    for (const MenuSoundCase& c : cases) {
        SCOPED_TRACE("state " + Num(c.state) + (c.logo ? " with the logo" : " without the logo"));
        PadRun run;
        run.setup = [c](CInstance* self) {
            script::Set(self, var::state, c.state);
            if (c.logo) Make(self, game::object::o_logo);
        };
        run.Plug(2, 1);
        run.Plug(3, 0);
        const std::string sounds = c.sound ? "2: sound 412 14 -1\n3: sound 412 14 -1\n" : "";
        EXPECT_EQ(run.Run(5), sounds + "players w0 w1 - -\nslots 1 0 -1 -1\nwatchers 2\n");
    }
}

// A running level's players: player k at slot `slots[k]` (-1 none) plays on pad
// `pads[k]` with number k.
struct PauseCase {
    const char* name;
    double state, canPause, paused, withKeyboard;
    int32_t slotOfPlayer[2];  // the id variable (0 to 3) of players 0 and 1, -1: not placed
    double padOfPlayer[2];
    std::vector<int32_t> lost;  // pads unplugged, one a frame from frame 3
    const char* expected;       // the pause and sound lines
};

TEST(GameControllerPads, LosingAPlayersPadPausesARunningLevelOnce) {
    const PauseCase cases[] = {
        {"a player's pad", 1210, 1, 0, 3, {0, -1}, {1, -1}, {1}, "3: pause\n3: sound 413 14 -1\n"},
        {"a player in a later slot", 1210, 1, 0, 3, {2, -1}, {0, -1}, {0}, "3: pause\n3: sound 413 14 -1\n"},
        {"two players' pads: the first loss pauses, the second finds the game paused", 1210, 1, 0, 3, {0, 1}, {0, 1},
         {1, 0}, "3: pause\n3: sound 413 14 -1\n4: sound 413 14 -1\n"},
        {"may not pause", 1210, 0, 0, 3, {0, -1}, {1, -1}, {1}, "3: sound 413 14 -1\n"},
        {"already paused", 1210, 1, 1, 3, {0, -1}, {1, -1}, {1}, "3: sound 413 14 -1\n"},
        {"the keyboard player's pad", 1210, 1, 0, 0, {0, -1}, {1, -1}, {1}, "3: sound 413 14 -1\n"},
        {"a pad no player plays on", 1210, 1, 0, 3, {0, 1}, {2, 3}, {1}, "3: sound 413 14 -1\n"},
        {"a player whose slot was emptied", 1210, 1, 0, 3, {-1, -1}, {1, -1}, {1}, "3: sound 413 14 -1\n"},
        {"loading", 1211, 1, 0, 3, {0, -1}, {1, -1}, {1}, "3: sound 413 14 -1\n"},
        {"main menu", 1212, 1, 0, 3, {0, -1}, {1, -1}, {1}, "3: sound 413 14 -1\n"},
        {"player select", 1224, 1, 0, 3, {0, -1}, {1, -1}, {1}, "3: sound 413 14 -1\n"},
    };
    const VariableRefEntry* slots[4] = {&var::player0_id, &var::player1_id, &var::player2_id, &var::player3_id};
    for (const PauseCase& c : cases) {
        SCOPED_TRACE(c.name);
        PadRun run;
        run.Plug(1, 0);
        run.Plug(1, 1);
        run.setup = [&c, &slots](CInstance* self) {
            script::Set(self, var::state, c.state);
            // A level under way: its first step would allow pausing again.
            script::SetGlobal(var::level_start, 1);
            script::SetGlobal(var::can_pause, c.canPause);
            script::SetGlobal(var::paused, c.paused);
            script::SetGlobal(var::with_keyboard, c.withKeyboard);
            // The run's inventory counts, which the pause's strips read.
            for (int32_t n = 0; n < 4; ++n) {
                script::SetGlobal(var::list_items_found, 0, n);
                script::SetGlobal(var::artefacts_found, 0, n);
            }
            int32_t players[2];
            for (int32_t k = 0; k < 2; ++k) {
                playertest::SpawnAsGenerator spawn(k, true);  // the player's Create reads its number there
                players[k] = Make(self, game::object::o_Player);
                if (CInstance* p = InstanceHash::Find(players[k])) runstatetest::ReadyPlayer(p, k);
                script::SetOf(players[k], var::player_pad, c.padOfPlayer[k]);
            }
            // The slots as the case has them, over those the players' creation took.
            for (const VariableRefEntry* slot : slots) script::Set(self, *slot, -1);
            for (int32_t k = 0; k < 2; ++k)
                if (c.slotOfPlayer[k] >= 0) script::Set(self, *slots[c.slotOfPlayer[k]], players[k]);
        };
        for (size_t n = 0; n < c.lost.size(); ++n) run.Unplug(3 + int32_t(n), c.lost[n]);
        const std::string report = run.Run(6);
        // The two connections of frame 1 come first; the state's tail is not read here.
        const std::string head = "1: sound 412 14 -1\n1: sound 412 14 -1\n";
        ASSERT_EQ(report.substr(0, head.size()), head) << report;
        const size_t tail = report.find("players");
        ASSERT_NE(tail, std::string::npos) << report;
        EXPECT_EQ(report.substr(head.size(), tail - head.size()), c.expected);
    }
}

// A connect sound is asked for in the main menu's state only when the logo is
// gone: the controller's own step may run the main menu with a logo that the
// first state left behind; plugged while it is up, plugged after it went.
TEST(GameControllerPads, TheLogoGoneTheMainMenuPlaysTheConnectSound) {
    PadRun run;
    int32_t logo = -1;
    run.setup = [&logo](CInstance* self) {
        script::Set(self, var::state, game::row::MainMenuState);
        logo = Make(self, game::object::o_logo);
    };
    run.each = [&run, &logo](int32_t frame, CInstance* self, CInstance*) {
        if (frame == 0) run.setup(self);
        if (frame == 2) {
            CInstance* saved = self;
            CInstance* other = self;
            script::With(saved, other, logo, [&] {
                script::Value r;
                script::Builtin(saved, other, r, game::builtin::instance_destroy);
            });
        }
    };
    run.Plug(1, 0);
    run.Plug(3, 1);
    EXPECT_EQ(run.Run(5), "3: sound 412 14 -1\nplayers w0 w1 - -\nslots 0 1 -1 -1\nwatchers 2\n");
}

}  // namespace controller_pads
