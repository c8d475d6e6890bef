// The platform built-ins through the real start-up, headless: every name is
// registered once, the window's pause hook reaches the pause event, and
// os_is_paused is true in exactly the one frame after the window lost the
// activation; os_device, os_version and the browser size come from the
// platform layer.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdio>

#include <fstream>
#include <set>
#include <string>

#include "engine/code/BuiltinTable.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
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
    Place(AddRoom("r_platform"), "o_platform", 0, 0);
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

// The pause is reported with the frame's input, before Begin Step: every
// event of a frame sees the same os_is_paused.
struct PauseSeen {
    int32_t begins = 0, steps = 0;
    double begin[4] = {-1, -1, -1, -1};
    double step[4] = {-1, -1, -1, -1};
};
PauseSeen g_pause;

void PauseBeginStep(CInstance*, CInstance*) {
    if (g_pause.begins < 4) g_pause.begin[g_pause.begins] = builtincall::Real("os_is_paused", {});
    ++g_pause.begins;
}

void PauseStep(CInstance*, CInstance*) {
    const int32_t n = g_pause.steps++;
    if (n < 4) g_pause.step[n] = builtincall::Real("os_is_paused", {});
    if (n == 0) {
        // Another application takes the activation during this frame.
        const WindowPauseHook hook = Window_SetPauseHook(nullptr);
        Window_SetPauseHook(hook);
        if (hook) hook();
    }
    if (n == 3) rungame::EndGame(0);
}

TEST_F(PlatformWiring, BeginStepAndStepOfAFrameSeeTheSamePauseState) {
    g_pause = PauseSeen{};
    AddObject("o_pause", {{kEventStep, 1, PauseBeginStep}, {kEventStep, 0, PauseStep}});
    Place(AddRoom("r_pause"), "o_pause", 0, 0);
    desc.header.lastInstanceId += 1;
    ASSERT_EQ(Run(), 0) << output;
    ASSERT_EQ(g_pause.steps, 4);
    ASSERT_EQ(g_pause.begins, 4);
    const double want[4] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g_pause.begin[i], want[i]) << "Begin Step of frame " << i;
        EXPECT_EQ(g_pause.step[i], want[i]) << "Step of frame " << i;
    }
}

struct PlatformValues {
    double device = 0, version = 0, browserWidth = 0, browserHeight = 0, type = -9, browser = 0;
};
PlatformValues g_values;

void ReadPlatform(CInstance* self, CInstance*) {
    g_values.device = rungame::ReadBuiltIn(self, "os_device");
    g_values.version = rungame::ReadBuiltIn(self, "os_version");
    g_values.browserWidth = rungame::ReadBuiltIn(self, "browser_width");
    g_values.browserHeight = rungame::ReadBuiltIn(self, "browser_height");
    g_values.type = rungame::ReadBuiltIn(self, "os_type");
    g_values.browser = rungame::ReadBuiltIn(self, "os_browser");
    rungame::EndGame(0);
}

// A window whose client area keeps the size it was made with.
class SizedWindow : public IRunnerWindow {
public:
    bool Create(int32_t width, int32_t height) override {
        width_ = width;
        height_ = height;
        return true;
    }
    void ClientSize(int32_t* width, int32_t* height) override {
        *width = width_;
        *height = height_;
    }

private:
    int32_t width_ = 0, height_ = 0;
};

TEST_F(PlatformWiring, TheOsVariablesReadThePlatform) {
    g_values = PlatformValues{};
    SizedWindow window;
    RunnerDisplayPlatform platform;
    platform.window = &window;
    Runner_SetDisplayPlatform(&platform);
    desc.header.windowWidth = 320;
    desc.header.windowHeight = 200;
    AddObject("o_platform", {{kEventStep, 0, ReadPlatform}});
    Place(AddRoom("r_platform"), "o_platform", 0, 0);
    const int code = Run({}, false);
    Runner_SetDisplayPlatform(nullptr);
    ASSERT_EQ(code, 0) << output;

    // The running kernel's "major.minor" as major * 65536 + minor.
    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    int major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(name.release, "%d.%d", &major, &minor), 2) << name.release;
    EXPECT_GT(major, 0);
    EXPECT_EQ(g_values.version, major * 65536.0 + minor) << name.release;
    EXPECT_EQ(g_values.device, -1);
    EXPECT_EQ(g_values.type, 0);
    EXPECT_EQ(g_values.browser, -1);
    EXPECT_EQ(g_values.browserWidth, 320);
    EXPECT_EQ(g_values.browserHeight, 200);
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
    Place(AddRoom("r_end"), "o_end", 0, 0);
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
