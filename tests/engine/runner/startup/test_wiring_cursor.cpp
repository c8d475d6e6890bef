// The cursor through the real start-up, on a window that notes each cursor
// it is asked to show: a game that hid its cursor (action_set_cursor) shows
// none from its end to its restart, nor in the restarted game; one that did
// not shows the default cursor again as it ends.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "tests/engine/runner/startup/SizedWindow.h"

namespace wiring_cursor {

enum Ref { kSetCursor, kRestart, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"action_set_cursor", -7}, {"game_restart", -7}};

struct Seen {
    bool hide = true;  // the first game hides its cursor
    int frames = 0;    // over both games
    size_t hiddenAt = 0;  // the cursors asked before the game hid it
};
Seen g_seen;

// A window noting the cursors shown over it.
class CursorWindow final : public rungame::SizedWindow {
public:
    void SetCursor(int32_t cursor) override { cursors.push_back(cursor); }
    std::vector<int32_t> cursors;
};
CursorWindow* g_window = nullptr;

// The first game hides its cursor (or shows it) in its first frame and
// restarts in its second; the restarted game ends in its first.
void Step(CInstance* self, CInstance*) {
    ++g_seen.frames;
    if (g_seen.frames == 1) {
        g_seen.hiddenAt = g_window->cursors.size();
        rungame::CallBound(g_refs[kSetCursor], self, {-1, g_seen.hide ? 0 : 1}).Free();
    }
    if (g_seen.frames == 2) rungame::CallBound(g_refs[kRestart], self, {}).Free();
    if (g_seen.frames == 3) rungame::EndGame(0);
}

class CursorWiring : public rungame::RunnerGameTest {
protected:
    // The cursors shown from the moment the game hid its cursor or showed it.
    std::vector<int32_t> RunAndSeeCursors(bool hide) {
        g_seen = Seen{};
        g_seen.hide = hide;
        CursorWindow window;
        g_window = &window;
        RunnerDisplayPlatform platform;
        platform.window = &window;
        Runner_SetDisplayPlatform(&platform);
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_cursor", {{kEventStep, 0, Step}});
        Place(AddRoom("r_cursor"), "o_cursor", 0, 0);
        const int code = Run({}, false);
        Runner_SetDisplayPlatform(nullptr);
        g_window = nullptr;
        EXPECT_EQ(code, 0) << output;
        EXPECT_EQ(g_seen.frames, 3);
        return std::vector<int32_t>(window.cursors.begin() + std::ptrdiff_t(g_seen.hiddenAt), window.cursors.end());
    }
};

TEST_F(CursorWiring, AHiddenCursorStaysHiddenFromTheGamesEndThroughItsRestart) {
    const std::vector<int32_t> cursors = RunAndSeeCursors(true);
    ASSERT_FALSE(cursors.empty());
    for (size_t i = 0; i < cursors.size(); ++i) EXPECT_EQ(cursors[i], -1) << "cursor " << i << " shown";
}

TEST_F(CursorWiring, AShownCursorIsTheDefaultOneAgainAsTheGameEnds) {
    const std::vector<int32_t> cursors = RunAndSeeCursors(false);
    ASSERT_GE(cursors.size(), 2u);
    EXPECT_EQ(cursors.front(), 0) << "action_set_cursor's arrow";
    EXPECT_EQ(cursors.back(), 0) << "the default cursor at the last game's end";
}

}  // namespace wiring_cursor
