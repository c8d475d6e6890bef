// The platform built-ins through the real start-up, headless: every name is
// registered once, the window's pause hook reaches the pause event, and
// os_is_paused is true in exactly the one frame after the window lost the
// activation; os_device, os_version and the browser size come from the
// platform layer; the platform's constants are registered, by name and
// value, under data files of either major version.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <sys/stat.h>
#include <sys/utsname.h>

#include <cstdio>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Constants.h"
#include "engine/code/RunState.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/runner/MainWindow.h"
#include "engine/system/AchievementCache.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/runner/startup/SizedWindow.h"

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

TEST_F(PlatformWiring, TheOsVariablesReadThePlatform) {
    g_values = PlatformValues{};
    rungame::SizedWindow window;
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

// ---------------------------------------------------------------------------
// The platform's constants

// Each as its list gives it: its value, and which data files have it.
enum ConstantWhen { kAlways, kBeforeVersion2, kVersion2 };
struct PlatformConstant {
    const char* name;
    double value;
    ConstantWhen when;
};
const PlatformConstant kPlatformList[] = {
    {"os_unknown", -1, kAlways},
    {"os_win32", 0, kAlways},
    {"os_windows", 0, kAlways},
    {"os_macosx", 1, kAlways},
    {"os_psp", 2, kBeforeVersion2},
    {"os_ios", 3, kAlways},
    {"os_android", 4, kAlways},
    {"os_symbian", 5, kAlways},
    {"os_linux", 6, kAlways},
    {"os_winphone", 7, kAlways},
    {"os_tizen", 8, kAlways},
    {"os_win8native", 9, kAlways},
    {"os_wiiu", 10, kAlways},
    {"os_3ds", 11, kAlways},
    {"os_psvita", 12, kAlways},
    {"os_bb10", 13, kAlways},
    {"os_ps4", 14, kAlways},
    {"os_xboxone", 15, kAlways},
    {"os_ps3", 16, kAlways},
    {"os_xbox360", 17, kAlways},
    {"os_uwp", 18, kAlways},
    {"os_amazon", 19, kAlways},
    {"os_llvm_win32", 65536, kAlways},
    {"os_llvm_macosx", 65537, kAlways},
    {"os_llvm_psp", 65538, kAlways},
    {"os_llvm_ios", 65539, kAlways},
    {"os_llvm_android", 65540, kAlways},
    {"os_llvm_symbian", 65541, kAlways},
    {"os_llvm_linux", 65542, kAlways},
    {"os_llvm_winphone", 65543, kAlways},
    {"device_ios_unknown", -1, kAlways},
    {"device_ios_iphone", 0, kAlways},
    {"device_ios_iphone_retina", 1, kAlways},
    {"device_ios_ipad", 2, kAlways},
    {"device_ios_ipad_retina", 3, kAlways},
    {"device_ios_iphone5", 4, kAlways},
    {"device_emulator", 256, kAlways},
    {"device_tablet", 2, kAlways},
    {"browser_not_a_browser", -1, kAlways},
    {"browser_unknown", 0, kAlways},
    {"browser_ie", 1, kAlways},
    {"browser_firefox", 2, kAlways},
    {"browser_chrome", 3, kAlways},
    {"browser_safari", 4, kAlways},
    {"browser_safari_mobile", 5, kAlways},
    {"browser_opera", 6, kAlways},
    {"browser_android_default", 7, kAlways},
    {"browser_windows_store", 8, kAlways},
    {"browser_tizen", 9, kAlways},
    {"browser_ie_mobile", 10, kAlways},
    {"of_challenge_win", 0, kAlways},
    {"of_challenge_lose", 1, kAlways},
    {"of_challenge_tie", 2, kAlways},
    {"leaderboard_type_number", 0, kAlways},
    {"leaderboard_type_time_mins_secs", 1, kAlways},
    {"achievement_our_info", 1002, kAlways},
    {"achievement_friends_info", 1003, kAlways},
    {"achievement_leaderboard_info", 1004, kAlways},
    {"achievement_achievement_info", 1005, kAlways},
    {"achievement_pic_loaded", 1006, kAlways},
    {"achievement_challenge_completed", 1007, kAlways},
    {"achievement_challenge_completed_by_remote", 1008, kAlways},
    {"achievement_challenge_received", 1009, kAlways},
    {"achievement_challenge_list_received", 1010, kAlways},
    {"achievement_challenge_launched", 1011, kAlways},
    {"achievement_stat_event", 1015, kAlways},
    {"achievement_filter_all_players", 0, kAlways},
    {"achievement_filter_friends_only", 1, kAlways},
    {"achievement_filter_favorites_only", 2, kAlways},
    {"achievement_filter_friends_alt", 3, kAlways},
    {"achievement_type_achievement_challenge", 0, kAlways},
    {"achievement_type_achievement_score", 1, kAlways},
    {"asset_unknown", -1, kAlways},
    {"asset_object", 0, kAlways},
    {"asset_sprite", 1, kAlways},
    {"asset_sound", 2, kAlways},
    {"asset_room", 3, kAlways},
    {"asset_background", 4, kAlways},
    {"asset_path", 5, kAlways},
    {"asset_script", 6, kAlways},
    {"asset_font", 7, kAlways},
    {"asset_timeline", 8, kAlways},
    {"ds_type_map", 1, kAlways},
    {"ds_type_list", 2, kAlways},
    {"ds_type_stack", 3, kAlways},
    {"ds_type_queue", 4, kAlways},
    {"ds_type_grid", 5, kAlways},
    {"ds_type_priority", 6, kAlways},
    {"kbv_type_default", 0, kVersion2},
    {"kbv_type_ascii", 1, kVersion2},
    {"kbv_type_url", 2, kVersion2},
    {"kbv_type_email", 3, kVersion2},
    {"kbv_type_numbers", 4, kVersion2},
    {"kbv_type_phone", 5, kVersion2},
    {"kbv_type_phone_name", 6, kVersion2},
    {"kbv_returnkey_default", 0, kVersion2},
    {"kbv_returnkey_go", 1, kVersion2},
    {"kbv_returnkey_google", 2, kVersion2},
    {"kbv_returnkey_join", 3, kVersion2},
    {"kbv_returnkey_next", 4, kVersion2},
    {"kbv_returnkey_route", 5, kVersion2},
    {"kbv_returnkey_search", 6, kVersion2},
    {"kbv_returnkey_send", 7, kVersion2},
    {"kbv_returnkey_yahoo", 8, kVersion2},
    {"kbv_returnkey_done", 9, kVersion2},
    {"kbv_returnkey_continue", 10, kVersion2},
    {"kbv_returnkey_emergency", 11, kVersion2},
    {"kbv_autocapitalize_none", 0, kVersion2},
    {"kbv_autocapitalize_words", 1, kVersion2},
    {"kbv_autocapitalize_sentences", 2, kVersion2},
    {"kbv_autocapitalize_characters", 3, kVersion2},
};

BuiltinRefEntry g_assetRefs[] = {{"asset_get_index", -7}};

// Per start, each constant of the list that asset_get_index and the table
// did not answer as expected for the game's major version.
uint32_t g_major = 0;
int32_t g_passes = 0;
std::vector<std::string> g_wrong[2];

void ReadPlatformConstants(CInstance* self, CInstance*) {
    const int32_t pass = g_passes++;
    if (pass > 1) return rungame::EndGame(9);
    // Each start registers before it reads its data file, with the switch
    // the file read before set: clear at the first start.
    const bool version2 = pass == 1 && g_major == 2;
    for (const PlatformConstant& c : kPlatformList) {
        const bool expected = c.when == kAlways || (c.when == kVersion2) == version2;
        const double got = rungame::CallBoundReal(g_assetRefs[0], self, {c.name});
        const bool inTable = Constant_Find(c.name) != nullptr;
        if (got != (expected ? c.value : -1.0) || inTable != expected)
            g_wrong[pass].push_back(std::string(c.name) + " = " + std::to_string(got) + (inTable ? " (in the table)" : ""));
    }
    rungame::EndGame(20 + pass);
}

// A first start registers before its data file is read: without the
// major-version switch (os_psp, no kbv_*), whatever the file. Restarted
// (-exit), the runner registers again with the switch the file set: a file
// of major version 2 then has the kbv_* and no os_psp, one of version 1 the
// same set as before.
TEST_F(PlatformWiring, ThePlatformsConstantsAreRegisteredForEachDataFileVersion) {
    const uint8_t savedVersion2 = Version2Mode;
    for (const uint32_t major : {1u, 2u}) {
        if (major != 1u) StartNewGame();
        g_major = major;
        g_passes = 0;
        g_wrong[0].clear();
        g_wrong[1].clear();
        rungame::BindBuiltinRefs(g_assetRefs);
        desc.header.majorVersion = major;
        AddObject("o_constants", {{kEventStep, 0, ReadPlatformConstants}});
        Place(AddRoom("r_constants"), "o_constants", 0, 0);
        Version2Mode = 0;  // as in a new process
        EXPECT_EQ(Run({"-exit", dir_ + "/game.win"}), 21) << output;
        ASSERT_EQ(g_passes, 2) << "major " << major;
        for (int pass = 0; pass < 2; ++pass)
            for (const std::string& wrong : g_wrong[pass])
                ADD_FAILURE() << "major " << major << ", start " << pass + 1 << ": " << wrong;
    }
    Version2Mode = savedVersion2;
}

}  // namespace wiring_platform
