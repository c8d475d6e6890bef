// The platform built-ins through the real start-up, headless: every name is
// registered once, the window's pause hook reaches the pause event, and
// os_is_paused is true in exactly the one frame after the window lost the
// activation.
#include "tests/game/RunnerGame.h"

#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>

#include "engine/code/BuiltinTable.h"
#include "engine/runner/MainWindow.h"
#include "engine/system/AchievementCache.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"

namespace wiring_platform {

struct Seen {
    int32_t steps = 0;
    double paused[4] = {-1, -1, -1, -1};
    bool hookInstalled = false;
    std::string duplicate;
    double guiWidth = -1;
};
Seen g_seen;

void PlatformStep(CInstance*, CInstance*) {
    const int32_t n = g_seen.steps++;
    g_seen.paused[n] = builtincall::Real("os_is_paused", {});
    if (n == 0) {
        std::set<std::string> names;
        for (int32_t i = 0; i < g_BuiltinTable.count; ++i) {
            if (!names.insert(g_BuiltinTable.entries[i].name).second && g_seen.duplicate.empty()) {
                g_seen.duplicate = g_BuiltinTable.entries[i].name;
            }
        }
        g_seen.guiWidth = builtincall::Real("display_get_gui_width", {});
        // What the window procedure does when another application takes the activation.
        const WindowPauseHook hook = Window_SetPauseHook(nullptr);
        Window_SetPauseHook(hook);
        g_seen.hookInstalled = hook != nullptr;
        if (hook) hook();
    }
    if (n == 3) rungame::EndGame(0);
}

class PlatformWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
    }
};

TEST_F(PlatformWiring, NamesAreUniqueAndThePauseEventLastsOneFrame) {
    AddObject("o_platform", {{kEventStep, 0, PlatformStep}});
    Place(AddRoom("rm_platform"), "o_platform", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_seen.steps, 4);
    EXPECT_EQ(g_seen.duplicate, "") << "registered twice";
    EXPECT_TRUE(g_seen.hookInstalled);
    EXPECT_GE(g_seen.guiWidth, 0.0);
    const double want[4] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(g_seen.paused[i], want[i]) << "frame " << i;
    EXPECT_NE(output.find("Pause event has been registered for this frame"), std::string::npos);
    EXPECT_NE(output.find("Pause event has been unregistered"), std::string::npos);
    // The runner takes its hook away with its input.
    const WindowPauseHook after = Window_SetPauseHook(nullptr);
    Window_SetPauseHook(after);
    EXPECT_EQ(after, nullptr);
}

int g_cacheCount = -1;
void EndAtOnce(CInstance*, CInstance*) {
    g_cacheCount = AchievementCache_Count();
    rungame::EndGame(0);
}

// One cache entry as the file holds it: kind, the name with its zero, value.
std::string CacheEntry(uint32_t kind, const std::string& name, uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((kind >> (8 * i)) & 0xFF);
    bytes += name;
    bytes += '\0';
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

class AchievementCacheWiring : public rungame::SaveAreaGameTest {};

// The kept posts are loaded at registration and written back at shut-down:
// whole entries come back byte for byte, a cut-off last one does not.
TEST_F(AchievementCacheWiring, TheCacheIsWrittenBackAtShutDown) {
    AddObject("o_end", {{kEventStep, 0, EndAtOnce}});
    Place(AddRoom("rm_end"), "o_end", 0, 0);
    desc.header.lastInstanceId += 1;
    const std::string whole = CacheEntry(1, "board", 120) + CacheEntry(2, "medal", 0);
    const std::string path = dir_ + "/wiring/playerachievementcache.dat";
    ASSERT_EQ(::mkdir((dir_ + "/wiring").c_str(), 0700), 0);
    {
        std::ofstream f(path, std::ios::binary);
        f << whole << std::string("\x03\x00\x00", 3);
    }
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_cacheCount, 2);
    EXPECT_EQ(filetest::ReadFile(path), whole);
}

}  // namespace wiring_platform
