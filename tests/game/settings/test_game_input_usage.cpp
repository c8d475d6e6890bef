// The device flags of a run's players, worked out by the controller of the
// generated game in its real start-up from o_Player instances in its slots.
#include "game/common/GameScript.h"
#include "tests/game/settings/SettingsGameSupport.h"
#include "tests/game/player/PlayerSupport.h"

namespace input_usage {

using settingsgame::Num;
using settingsgame::SettingsRun;
namespace var = game::var;

constexpr int32_t kPlayerObject = game::object::o_Player;

// slot picks one of player0_id to player3_id, so it must stay within 0 to 3. playerNumber is the
// index into set_player_pad and the number with_keyboard names. The two are independent: {1, 2}
// puts player number 2 in the second slot.
struct Slot {
    int32_t slot;
    double playerNumber;
    bool destroyed = false;  // the player has gone, its id left behind
};

struct Case {
    const char* name;
    std::vector<Slot> players;
    double withKeyboard;
    std::vector<double> pads;  // set_player_pad by player number
    const char* expected;      // popup_use_keyboard popup_use_controller
};

TEST(GameInputUsage, TheFlagsSayWhetherAKeyboardPlayerAndAGamepadPlayerAreInTheRun) {
    const Case cases[] = {
        {"no players", {}, 0, {-1, -1, -1, -1}, "0 0"},
        {"the keyboard player alone", {{0, 0}}, 0, {-1, -1, -1, -1}, "1 0"},
        {"keyboard and a gamepad", {{0, 0}, {1, 1}}, 0, {-1, 0, -1, -1}, "1 1"},
        {"two gamepads, no keyboard", {{0, 1}, {2, 2}}, 0, {-1, 0, 1, -1}, "0 1"},
        {"the keyboard player's own pad does not count", {{0, 0}}, 0, {3, -1, -1, -1}, "1 0"},
        {"a player with no device counts for neither", {{3, 1}}, 0, {-1, -1, -1, -1}, "0 0"},
        {"the keyboard player in a later slot", {{1, 2}, {3, 3}}, 3, {-1, -1, 0, -1}, "1 1"},
        {"a gone player is skipped", {{0, 1, true}, {1, 0}}, 0, {-1, 2, -1, -1}, "1 0"},
    };
    for (const Case& c : cases) {
        SettingsRun run;
        run.each = [&](int32_t frame, CInstance* self, CInstance* other) {
            // The expected text is a single line, so the work and its report happen in one frame
            // only.
            if (frame != 1) return;
            const VariableRefEntry* slots[] = {&var::player0_id, &var::player1_id, &var::player2_id,
                                               &var::player3_id};
            // A slot the case does not list must hold -1, so no id from the start-up can be
            // counted.
            for (const VariableRefEntry* s : slots) script::Set(self, *s, -1);
            script::SetGlobal(var::with_keyboard, c.withKeyboard);
            for (size_t i = 0; i < c.pads.size(); ++i) script::SetGlobal(var::set_player_pad, c.pads[i], int32_t(i));
            for (const Slot& p : c.players) {
                playertest::SpawnAsGenerator spawn(int32_t(p.playerNumber), true);  // the player's Create reads its number there
                const double id =
                    script::BuiltinReal(self, other, game::builtin::instance_create_depth, 0, 0, 0, kPlayerObject);
                script::SetOf(int32_t(id), var::player_number, p.playerNumber);
                // The id is stored before the destroy below, which leaves a gone player's stale id
                // in the slot.
                script::Set(self, *slots[p.slot], id);
                // In the case with a gone player, number 1 has pad 2 and would raise the
                // controller flag. Only number 0, the keyboard player, is left, so the result is
                // "1 0".
                if (p.destroyed) {
                    // The body of With passes s and o on as its self and other. Working on copies
                    // keeps the controller's own pointers for the script call and the reads after
                    // it.
                    CInstance* s = self;
                    CInstance* o = other;
                    script::With(s, o, int32_t(id), [&] {
                        script::Value r;
                        script::Builtin(s, o, r, game::builtin::instance_destroy);
                    });
                }
            }
            // Both flags are set anew by each call.
            script::Set(self, var::popup_use_keyboard, 7);
            // 7 is neither 0 nor 1, so a flag the script failed to write shows up as 7 and cannot
            // pass for a result.
            script::Set(self, var::popup_use_controller, 7);
            script::Value r;
            script::Script(self, other, r, game::row::InputUsage);
            run.harness.Report(Num(script::Get(self, var::popup_use_keyboard)) + " " +
                               Num(script::Get(self, var::popup_use_controller)));
        };
        EXPECT_EQ(run.Run(3), std::string(c.expected) + "\n") << c.name;
    }
}

}  // namespace input_usage
