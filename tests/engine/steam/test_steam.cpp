// Steam start-up, frame step and shut-down: without a client library (as a
// game ships) and over a small fake library of the test's own; the steam_*
// built-ins' registration and their answers without Steam; where the frame
// and the pacer call the network, Steam and debugger hooks.
#include "engine/steam/Steam.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptValue.h"
#include "engine/datafile/GameHeader.h"
#include "engine/debugger/DebuggerHooks.h"
#include "engine/io/FileSupport.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/ServiceHookProbe.h"
#include "engine/runner/NetworkHooks.h"
#include "engine/runner/TimeLines.h"
#include "engine/system/DllCalls.h"
#include "engine/system/RunnerPaths.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/runner/FrameGameSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"
#include "tests/engine/steam/SteamIdFileSupport.h"

namespace steam_test {

std::string AppIdFile() { return steamtest::UseOwnIdFile(); }

// The file's bytes, or "<none>" when it does not exist.
std::string ReadAll(const std::string& path) {
    // Binary mode keeps the bytes as they are on disk, so an exact comparison such as "480" also
    // shows that no line end was added.
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return "<none>";
    std::string text;
    char buf[256];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

// True when the pieces appear in the text in this order.
bool InOrder(const std::string& text, std::initializer_list<const char*> pieces) {
    // The search position moves past each match, so pieces cannot overlap and a repeated piece
    // must occur twice. With "a\nb\n" and the pieces "b\n", "a\n", the first match ends at 4,
    // nothing is found from there, and the answer is false. Text between the pieces is allowed.
    size_t at = 0;
    for (const char* piece : pieces) {
        at = text.find(piece, at);
        if (at == std::string::npos) return false;
        at += std::strlen(piece);
    }
    return true;
}

// ---------------------------------------------------------------------------
// A fake client library: entry points of the test's own, served by name.

struct FakeSteam {
    // These two are answers the tests script, while the counters below record calls. SetUp assigns
    // a fresh FakeSteam, so neither carries over to the next test.
    bool initSafe = true;
    bool clientPresent = true;
    int32_t runCallbacks = 0;
    int32_t shutdowns = 0;
    int32_t initCalls = 0;
};
// The entry points are plain functions with no context argument, so their state has to be global.
FakeSteam g_fake;
// Only the address matters: it stands for the client object, and the tests check that this same
// pointer reaches the interface record.
int g_clientObject = 0;

// Counts its calls because start-up goes through SteamAPI_InitSafe. The entry must still resolve,
// and a test expects the count to stay 0.
bool FakeInit() {
    ++g_fake.initCalls;
    return true;
}
bool FakeInitSafe() { return g_fake.initSafe; }
void* FakeClient() { return g_fake.clientPresent ? &g_clientObject : nullptr; }
void FakeRunCallbacks() { ++g_fake.runCallbacks; }
void FakeShutdown() { ++g_fake.shutdowns; }
// The user and pipe numbers differ so that a swap would show: the acquire hook logs them as
// "acquire 7 9".
int32_t FakeUser() { return 7; }
int32_t FakePipe() { return 9; }
// The four registration entries do nothing, as no callback is delivered in these tests. They still
// have to exist, because start-up fails when one of its entry points cannot be found.
void FakeRegisterCallback(void*, int32_t) {}
void FakeUnregisterCallback(void*) {}
void FakeRegisterCallResult(void*, uint64_t) {}
void FakeUnregisterCallResult(void*, uint64_t) {}

struct FakeEntry {
    const char* name;
    void* address;
};
// Symbol searches this table by name. The addresses are stored as untyped pointers, as a dynamic
// library would hand them out, so each function's signature must match what the engine casts it
// back to.
const FakeEntry kEntries[] = {
    {"SteamAPI_Init", reinterpret_cast<void*>(FakeInit)},
    {"SteamAPI_InitSafe", reinterpret_cast<void*>(FakeInitSafe)},
    {"SteamClient", reinterpret_cast<void*>(FakeClient)},
    {"SteamAPI_RunCallbacks", reinterpret_cast<void*>(FakeRunCallbacks)},
    {"SteamAPI_Shutdown", reinterpret_cast<void*>(FakeShutdown)},
    {"SteamAPI_GetHSteamUser", reinterpret_cast<void*>(FakeUser)},
    {"SteamAPI_GetHSteamPipe", reinterpret_cast<void*>(FakePipe)},
    {"SteamAPI_RegisterCallback", reinterpret_cast<void*>(FakeRegisterCallback)},
    {"SteamAPI_UnregisterCallback", reinterpret_cast<void*>(FakeUnregisterCallback)},
    {"SteamAPI_RegisterCallResult", reinterpret_cast<void*>(FakeRegisterCallResult)},
    {"SteamAPI_UnregisterCallResult", reinterpret_cast<void*>(FakeUnregisterCallResult)},
};

// Plays both the loader and the loaded library: Open hands out the object's own address as the
// handle, which lets Symbol and Close recognise it. The tests script it through `missing` and
// `openFails` and read `opened` and `closes` afterwards.
class FakeLibraries final : public IDynamicLibraries {
public:
    void* Open(const char* path) override {
        // Recorded before the outcome is decided, so a failed attempt is listed too.
        opened.push_back(path);
        return openFails ? nullptr : this;
    }
    void* Symbol(void* handle, const char* name) override {
        if (handle != this) return nullptr;
        // The missing list is consulted before the table, so a test can hide an entry point
        // without changing kEntries.
        for (const std::string& m : missing)
            if (m == name) return nullptr;
        for (const FakeEntry& e : kEntries)
            if (std::strcmp(e.name, name) == 0) return e.address;
        return nullptr;
    }
    void Close(void* handle) override {
        // Counts closes of this library's own handle, so a value of 1 shows it was unloaded
        // exactly once.
        if (handle == this) ++closes;
    }
    const char* LastError() override { return "not there"; }

    std::vector<std::string> opened;
    std::vector<std::string> missing;
    int32_t closes = 0;
    bool openFails = false;
};

// What the subsystem hooks saw, in order.
std::vector<std::string> g_calls;
// The hook lambdas capture nothing, so what they answer and what they record lives in globals,
// which SetUp resets.
bool g_storeAccepts = false;
int32_t g_storeAttempts = 0;

// Builds a full set of hooks that note their name in g_calls instead of doing subsystem work. The
// tests compare that list exactly, so a change in the order or number of start-up or shut-down
// steps shows up there.
SteamSubsystemHooks RecordingHooks() {
    SteamSubsystemHooks h;
    h.acquire = [](SteamInterfaces* record, void* client, int32_t user, int32_t pipe) {
        g_calls.push_back("acquire " + std::to_string(user) + " " + std::to_string(pipe));
        // Passing the client into the record gives the test something to find there. The other
        // fields stay untouched, which is why the successful start-up can expect `video` to be
        // null.
        record->user = client;
        return true;
    };
    h.installWarningHook = [](void*, void (*)(int32_t, const char*)) { g_calls.push_back("warning hook"); };
    h.userStatsInit = [] { g_calls.push_back("stats init"); };
    h.remoteStorageInit = [] { g_calls.push_back("storage init"); };
    h.screenshotsInit = [] { g_calls.push_back("screenshots init"); };
    h.friendsInit = [] { g_calls.push_back("friends init"); };
    h.ugcInit = [] { g_calls.push_back("ugc init"); };
    h.userStatsShutdown = [] { g_calls.push_back("stats shutdown"); };
    h.remoteStorageShutdown = [] { g_calls.push_back("storage shutdown"); };
    h.screenshotsShutdown = [] { g_calls.push_back("screenshots shutdown"); };
    h.friendsShutdown = [] { g_calls.push_back("friends shutdown"); };
    h.ugcShutdown = [] { g_calls.push_back("ugc shutdown"); };
    // statsReady and storeStats stay out of g_calls, so the exact lists hold just the start-up and
    // shut-down steps. Store attempts have their own counter.
    h.statsReady = [] { return true; };
    h.storeStats = [] {
        ++g_storeAttempts;
        return g_storeAccepts;
    };
    return h;
}

// Steam's state, its library, its hooks and the id file outlive a single test, so the fixture
// clears them on both sides. By default a test has no library and empty hooks; StartWithFake
// supplies both.
class SteamTest : public ::testing::Test {
protected:
    void SetUp() override {
        MemoryManager::Init();
        GameHeader_Reset();
        Steam_Reset();
        Steam_SetLibrary(nullptr, nullptr);
        // The hooks in place before the test are kept so that TearDown can put them back for other
        // tests in the same program.
        oldHooks_ = Steam_SetSubsystemHooks(SteamSubsystemHooks{});
        std::remove(AppIdFile().c_str());
        g_fake = FakeSteam{};
        g_calls.clear();
        g_storeAccepts = false;
        g_storeAttempts = 0;
    }
    void TearDown() override {
        Steam_Reset();
        // The engine was given a pointer to `fake_`, a member of this fixture, so the pointer is
        // withdrawn before the fixture is destroyed.
        Steam_SetLibrary(nullptr, nullptr);
        Steam_SetSubsystemHooks(oldHooks_);
        steamtest::DropOwnIdFile();
        // Some tests fill the global built-in table. Emptying it here keeps their rows from
        // shifting the indices in a later test.
        Function_FreeTable();
    }
    // Starts Steam over the fake library with recording subsystem hooks.
    void StartWithFake(int32_t appId = 480) {
        // The library, hooks and app id must all be in place before Steam_Init, which uses them. A
        // positive id such as the default 480 also makes start-up write the id file.
        Steam_SetLibrary(&fake_, "/fake/libsteam.so");
        Steam_SetSubsystemHooks(RecordingHooks());
        Steam_SetAppIdOverride(appId);
        Steam_Init();
    }

    FakeLibraries fake_;
    SteamSubsystemHooks oldHooks_;
};

// ---------------------------------------------------------------------------
// Start-up without a library

TEST_F(SteamTest, StartUpWithoutALibraryPrintsItsLinesAndWritesTheIdFile) {
    const std::string file = AppIdFile();
    const std::string failed = "Error loading steam_api.dll";
    const std::string missing = "ERROR: Failed to load steam_api.dll error 126\n";
    struct Case {
        int32_t appId;
        std::string lines;
        std::string fileText;
        int32_t idInUse;
    };
    const Case cases[] = {
        {0, "", "<none>", 0},
        {12345,
         "steamfile:" + file + "\nSteam_Init\n" + missing + "Failed LoadSteamLib() call: " + failed +
             "\nSteamInit failed: " + failed + "\n",
         "12345", 12345},
        {-12345,
         "steamfile:" + file + "\nSteam being initialised with appId 12345\nSteam_Init\n" + missing +
             "Failed LoadSteamLib() call: " + failed + "\nSteamInit failed: " + failed + "\n",
         "<none>", 12345},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.appId);
        // Both the engine state and the file must be cleared between cases. Otherwise the "12345"
        // written by the second case would still be there when the third expects no file, and
        // start-up would report that it had already run.
        Steam_Reset();
        std::remove(file.c_str());
        Steam_SetLibrary(&fake_, nullptr);  // no path: nothing is ever opened
        // Created inside the loop, so each case compares against text that starts empty.
        runnertest::ConsoleCapture capture;
        Steam_SetAppIdOverride(c.appId);
        Steam_Init();
        EXPECT_EQ(capture.debug.text, c.lines);
        EXPECT_EQ(capture.output.text, "");
        EXPECT_EQ(ReadAll(file), c.fileText);
        EXPECT_FALSE(Steam_Initialised());
        // Wanted and initialised are separate answers: after a failed start-up with a non-zero id,
        // Steam is still wanted though it is not running.
        EXPECT_EQ(Steam_Wanted(), c.appId != 0);
        EXPECT_EQ(Steam_AppId(), c.idInUse);
        EXPECT_EQ(Steam_Api(), nullptr);
        EXPECT_TRUE(fake_.opened.empty());

        // A second start-up: only a failed one says it was done before.
        capture.debug.text.clear();
        Steam_Init();
        EXPECT_EQ(capture.debug.text, c.appId == 0 ? "" : "Steam already initialised\n");
    }
}

TEST_F(SteamTest, ALibraryThatDoesNotOpenFailsLikeAMissingOne) {
    fake_.openFails = true;
    runnertest::ConsoleCapture capture;
    StartWithFake(12345);
    // Comparing the whole list shows that the path was tried once and that no other path was tried
    // after the failure.
    EXPECT_EQ(fake_.opened, std::vector<std::string>{"/fake/libsteam.so"});
    EXPECT_NE(capture.debug.text.find("ERROR: Failed to load steam_api.dll error 126\n"), std::string::npos);
    EXPECT_FALSE(Steam_Initialised());
    // No hook ran, not even the acquisition, because loading fails before any subsystem is
    // reached.
    EXPECT_TRUE(g_calls.empty());
}

// ---------------------------------------------------------------------------
// Start-up over a library

TEST_F(SteamTest, MissingEntryPointsAreEachNamedAndTheLibraryIsUnloaded) {
    // Two names are hidden so the test can see that the search goes on after the first failure and
    // reports both before giving up.
    fake_.missing = {"SteamAPI_RunCallbacks", "SteamAPI_UnregisterCallResult"};
    runnertest::ConsoleCapture capture;
    StartWithFake();
    const std::string text = capture.debug.text;
    EXPECT_TRUE(InOrder(text, {"Steam_Init\n", "ERROR: Failed to find function SteamAPI_RunCallbacks error 127\n",
                                    "ERROR: Failed to find function SteamAPI_UnregisterCallResult error 127\n",
                                    "Failed LoadSteamLib() call: Failed to find steam api functions\n",
                                    "SteamInit failed: Failed to find steam api functions\n"}))
        << text;
    // The library did open here, so the failed start-up has to close it again, once.
    EXPECT_EQ(fake_.closes, 1);
    EXPECT_FALSE(Steam_Initialised());
    EXPECT_EQ(Steam_Api(), nullptr);
    EXPECT_EQ(g_fake.initCalls, 0);  // resolved but never called
}

// The library loads and resolves, but the client refuses. Start-up must then stop before the
// interfaces are acquired, so g_calls stays empty, and it must unload the library.
TEST_F(SteamTest, ARefusedInitSafeFailsWithItsTextAndUnloads) {
    g_fake.initSafe = false;
    runnertest::ConsoleCapture capture;
    StartWithFake();
    const std::string start = "steamfile:" + AppIdFile() + "\n";
    EXPECT_EQ(capture.debug.text, start +
                                      "Steam_Init\nSteam - SteamAPI_InitSafe\nSteamAPI_InitSafe() failed\nSteam_Init\n"
                                      "SteamInit failed: Steam must be running to play this game "
                                      "(SteamAPI_InitSafe() failed)\n");
    EXPECT_EQ(fake_.closes, 1);
    EXPECT_FALSE(Steam_Initialised());
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(SteamTest, ASuccessfulStartUpRunsEachStepInOrder) {
    runnertest::ConsoleCapture capture;
    StartWithFake();
    EXPECT_EQ(capture.debug.text,
              "steamfile:" + AppIdFile() +
                  "\nSteam_Init\nSteam - SteamAPI_InitSafe\nSteam - SteamClient()->SetWarningMessageHook()\n"
                  "Steam - Steam_UserStats_Init()\nSteam - Steam_RemoteStorage_Init()\n"
                  "Steam - Steam_Screenshots_Init()\nSteam - Steam_Friends_Init()\nSteam - Steam_UGC_Init()\n"
                  "g_bSteamInitialised being set to true\nSteam_Init\nLoadSteamLib and _steamInit both ok\n");
    // The numbers 7 and 9 come from FakeUser and FakePipe. Acquisition has to come first because
    // the subsystem steps after it rely on the interface record being filled.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"acquire 7 9", "warning hook", "stats init", "storage init",
                                                 "screenshots init", "friends init", "ugc init"}));
    EXPECT_TRUE(Steam_Initialised());
    ASSERT_NE(Steam_Interfaces(), nullptr);
    EXPECT_EQ(Steam_Interfaces()->user, &g_clientObject);
    EXPECT_EQ(Steam_Interfaces()->video, nullptr);
    ASSERT_NE(Steam_Api(), nullptr);
    EXPECT_EQ(ReadAll(AppIdFile()), "480");

    // A repeat after a success prints the same single line as a repeat after a failure, and runs
    // no step again.
    capture.debug.text.clear();
    Steam_Init();
    EXPECT_EQ(capture.debug.text, "Steam already initialised\n");
}

TEST_F(SteamTest, WithoutAClientTheRecordStaysEmptyAndStartUpGoesOn) {
    // SteamClient then returns null. That is not treated as a failed start-up: the record exists
    // with a null `user`, and the subsystems are still started, so code using the record has to
    // check its pointers.
    g_fake.clientPresent = false;
    StartWithFake();
    EXPECT_TRUE(Steam_Initialised());
    ASSERT_NE(Steam_Interfaces(), nullptr);
    EXPECT_EQ(Steam_Interfaces()->user, nullptr);
    EXPECT_EQ(g_calls.front(), "stats init");  // neither acquisition nor the warning hook ran
}

// ---------------------------------------------------------------------------
// The frame step

TEST_F(SteamTest, TheFrameStepDoesNothingWithoutSteam) {
    runnertest::ConsoleCapture capture;
    // A store is pending and the hooks would report the stats as ready, so the absent start-up is
    // the one thing left that holds the store back.
    Steam_SetStorePending(true);
    Steam_SetSubsystemHooks(RecordingHooks());
    Steam_Process();
    EXPECT_EQ(g_storeAttempts, 0);
    EXPECT_EQ(capture.debug.text, "");
}

TEST_F(SteamTest, ARefusedStoreIsTriedOncePerFrameUntilAccepted) {
    StartWithFake();
    // The capture begins after start-up, so the exact comparison at the end covers the frame steps
    // alone.
    runnertest::ConsoleCapture capture;
    Steam_Process();  // nothing pending: no store
    EXPECT_EQ(g_fake.runCallbacks, 1);
    EXPECT_EQ(g_storeAttempts, 0);
    Steam_SetStorePending(true);
    // The pending flag survives a refusal, so three frames make three attempts, one per frame
    // rather than a loop inside one frame.
    for (int32_t frame = 0; frame < 3; ++frame) Steam_Process();
    EXPECT_EQ(g_storeAttempts, 3);
    EXPECT_TRUE(Steam_StorePending());
    g_storeAccepts = true;
    // The first of these two frames makes the fourth attempt, which is accepted and clears the
    // flag; the second finds nothing pending. Callbacks ran in all frames: 1 + 3 + 2 = 6.
    Steam_Process();
    Steam_Process();
    EXPECT_EQ(g_storeAttempts, 4);
    EXPECT_FALSE(Steam_StorePending());
    EXPECT_EQ(g_fake.runCallbacks, 6);
    std::string expected;
    // The line is printed for each attempt whatever its answer: three refused and one accepted.
    for (int32_t i = 0; i < 4; ++i) expected += "StoreStats called\n";
    EXPECT_EQ(capture.debug.text, expected);
}

// ---------------------------------------------------------------------------
// Shut-down on the fake clock

TEST_F(SteamTest, ShutDownWithoutSteamPrintsOneLineAndDoesNotSleep) {
    // On the fake clock a sleep moves g_now on instead of waiting, so the test can measure it
    // without delay.
    runnertest::UseFakeClock(1000);
    const uint64_t before = runnertest::g_now;
    runnertest::ConsoleCapture capture;
    Steam_SetAppIdOverride(12345);
    // With an id but no library this start-up fails, which leaves Steam wanted yet not
    // initialised, the state the shut-down is tested in.
    Steam_Init();
    capture.debug.text.clear();
    Steam_Shutdown();
    EXPECT_EQ(capture.output.text, "Not shutting down steam as it is not initialised\n");
    EXPECT_EQ(capture.debug.text, "");
    // The clock counts microseconds, so the limit is a tenth of a second. It allows for small
    // steps of the clock but not for the one-second sleep of a real shut-down.
    EXPECT_LT(runnertest::g_now - before, 100000u);
    runnertest::UseSystemClock();
}

TEST_F(SteamTest, ShutDownWithSteamStopsEachSubsystemAndSleepsASecond) {
    runnertest::UseFakeClock(1000);
    StartWithFake();
    // Drops the start-up entries so that the list below holds the shut-down steps alone.
    g_calls.clear();
    runnertest::ConsoleCapture capture;
    const uint64_t before = runnertest::g_now;
    Steam_Shutdown();
    // Read before the system clock is restored, since g_now belongs to the fake one.
    const uint64_t slept = runnertest::g_now - before;
    runnertest::UseSystemClock();
    std::string expected;
    // Builds "Steam_Shutdown1" to "Steam_Shutdown9", one line per stage. They go to the output
    // console, unlike the start-up lines, which go to the debug console.
    for (int32_t i = 1; i <= 9; ++i) expected += "Steam_Shutdown" + std::to_string(i) + "\n";
    EXPECT_EQ(capture.output.text, expected);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"stats shutdown", "storage shutdown", "screenshots shutdown",
                                                 "friends shutdown", "ugc shutdown"}));
    // The client is shut down once and its library closed once; the handle must not be used after
    // that, so Steam_Api is null again.
    EXPECT_EQ(g_fake.shutdowns, 1);
    EXPECT_EQ(fake_.closes, 1);
    EXPECT_FALSE(Steam_Initialised());
    EXPECT_EQ(Steam_Api(), nullptr);
    EXPECT_GE(slept, 1000000u);
}

// ---------------------------------------------------------------------------
// The built-ins

enum class Answer { kReal, kInt64, kText, kZero, kNone };
// `absent` is the answer when Steam is not running: kReal is -1, kZero is a real 0, kInt64 is a
// 64-bit -1, kText is an empty text and kNone leaves the result undefined. `argCount` is checked
// against the registered count and also decides how many arguments the test passes.
struct BuiltinCase {
    const char* name;
    int32_t argCount;
    Answer absent;
};
// Every steam_* built-in in registration order, with its answer without Steam.
const BuiltinCase kBuiltins[] = {
    {"steam_activate_overlay", 1, Answer::kReal},
    {"steam_is_overlay_enabled", 0, Answer::kReal},
    {"steam_is_overlay_activated", 0, Answer::kReal},
    {"steam_get_persona_name", 0, Answer::kText},
    {"steam_initialised", 0, Answer::kZero},
    {"steam_is_cloud_enabled_for_app", 0, Answer::kReal},
    {"steam_is_cloud_enabled_for_account", 0, Answer::kReal},
    {"steam_file_persisted", 1, Answer::kReal},
    {"steam_get_quota_total", 0, Answer::kReal},
    {"steam_get_quota_free", 0, Answer::kReal},
    {"steam_file_write", 3, Answer::kReal},
    {"steam_file_write_file", 2, Answer::kReal},
    {"steam_file_read", 1, Answer::kText},
    {"steam_file_delete", 1, Answer::kReal},
    {"steam_file_exists", 1, Answer::kReal},
    {"steam_file_size", 1, Answer::kReal},
    {"steam_file_share", 1, Answer::kReal},
    {"steam_publish_workshop_file", 4, Answer::kReal},
    {"steam_is_screenshot_requested", 0, Answer::kReal},
    {"steam_send_screenshot", 3, Answer::kReal},
    {"steam_is_user_logged_on", 0, Answer::kReal},
    {"steam_get_user_steam_id", 0, Answer::kInt64},
    {"steam_current_game_language", 1, Answer::kText},
    {"steam_available_languages", 1, Answer::kText},
    {"steam_activate_overlay_browser", 1, Answer::kZero},
    {"steam_activate_overlay_user", 2, Answer::kZero},
    {"steam_activate_overlay_store", 1, Answer::kZero},
    {"steam_get_user_persona_name", 1, Answer::kZero},
    {"steam_set_achievement", 1, Answer::kReal},
    {"steam_get_achievement", 1, Answer::kReal},
    {"steam_clear_achievement", 1, Answer::kReal},
    {"steam_set_stat_int", 2, Answer::kReal},
    {"steam_set_stat_float", 2, Answer::kReal},
    {"steam_set_stat_avg_rate", 3, Answer::kReal},
    {"steam_get_stat_int", 1, Answer::kReal},
    {"steam_get_stat_float", 1, Answer::kReal},
    {"steam_get_stat_avg_rate", 1, Answer::kReal},
    {"steam_reset_all_stats", 0, Answer::kNone},
    {"steam_reset_all_stats_achievements", 0, Answer::kNone},
    {"steam_stats_ready", 0, Answer::kReal},
    {"steam_create_leaderboard", 3, Answer::kReal},
    {"steam_upload_score", 2, Answer::kReal},
    {"steam_download_scores_around_user", 3, Answer::kReal},
    {"steam_download_scores", 3, Answer::kReal},
    {"steam_download_friends_scores", 1, Answer::kReal},
    {"steam_upload_score_buffer", 3, Answer::kReal},
    {"steam_upload_score_ext", 3, Answer::kReal},
    {"steam_upload_score_buffer_ext", 4, Answer::kReal},
    {"steam_get_app_id", 0, Answer::kReal},
    {"steam_get_user_account_id", 0, Answer::kReal},
    {"steam_ugc_download", 2, Answer::kReal},
    {"steam_ugc_create_item", 2, Answer::kReal},
    {"steam_ugc_start_item_update", 2, Answer::kNone},
    {"steam_ugc_set_item_title", 2, Answer::kReal},
    {"steam_ugc_set_item_description", 2, Answer::kReal},
    {"steam_ugc_set_item_visibility", 2, Answer::kReal},
    {"steam_ugc_set_item_tags", 2, Answer::kReal},
    {"steam_ugc_set_item_content", 2, Answer::kReal},
    {"steam_ugc_set_item_preview", 2, Answer::kReal},
    {"steam_ugc_submit_item_update", 2, Answer::kReal},
    {"steam_ugc_get_item_update_progress", 2, Answer::kReal},
    {"steam_ugc_subscribe_item", 1, Answer::kReal},
    {"steam_ugc_unsubscribe_item", 1, Answer::kReal},
    {"steam_ugc_num_subscribed_items", 0, Answer::kReal},
    {"steam_ugc_get_subscribed_items", 1, Answer::kReal},
    {"steam_ugc_get_item_install_info", 2, Answer::kReal},
    {"steam_ugc_get_item_update_info", 2, Answer::kReal},
    {"steam_ugc_request_item_details", 2, Answer::kReal},
    {"steam_ugc_create_query_user", 4, Answer::kInt64},
    {"steam_ugc_create_query_user_ex", 7, Answer::kInt64},
    {"steam_ugc_create_query_all", 3, Answer::kInt64},
    {"steam_ugc_create_query_all_ex", 5, Answer::kInt64},
    {"steam_ugc_query_set_cloud_filename_filter", 2, Answer::kReal},
    {"steam_ugc_query_set_match_any_tag", 2, Answer::kReal},
    {"steam_ugc_query_set_search_text", 2, Answer::kReal},
    {"steam_ugc_query_set_ranked_by_trend_days", 2, Answer::kReal},
    {"steam_ugc_query_add_required_tag", 2, Answer::kReal},
    {"steam_ugc_query_add_excluded_tag", 2, Answer::kReal},
    {"steam_ugc_query_set_return_long_description", 2, Answer::kReal},
    {"steam_ugc_query_set_return_total_only", 2, Answer::kReal},
    {"steam_ugc_query_set_allow_cached_response", 2, Answer::kReal},
    {"steam_ugc_send_query", 1, Answer::kReal},
};

// Calls a registered routine with `argc` arguments of the given kind (texts
// or reals); the result starts undefined, as the call path leaves it.
ScriptValue CallEntry(int32_t index, int32_t argc, bool textArgs) {
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    // No row of kBuiltins has -2 as its count, so a lookup that left this untouched would not
    // match by chance.
    int count = -2;
    Function_GetEntry(index, &name, &routine, &count);
    std::vector<ScriptValue> args(static_cast<size_t>(argc));
    for (ScriptValue& a : args) {
        a.InitUnset();
        if (textArgs) a.SetString("x");
        else a.SetReal(3.0);
    }
    ScriptValue result;
    result.InitUnset();
    result.SetUndefined();
    // No instances are passed, so a routine tested this way must be able to answer without
    // touching self or other.
    if (routine) routine(result, nullptr, nullptr, argc, args.data());
    // The arguments are released here, but the result passes to the caller, who has to free it.
    for (ScriptValue& a : args) a.Free();
    return result;
}

TEST_F(SteamTest, TheRegistrarAddsEveryBuiltinInOrderEachAnsweringItsAbsentValue) {
    constexpr int32_t kCount = static_cast<int32_t>(sizeof kBuiltins / sizeof kBuiltins[0]);
    ASSERT_EQ(Steam_BuiltinCount(), kCount);
    // Emptying the table first makes the registrar's first row index 0, so index i in the table
    // lines up with kBuiltins[i].
    Function_FreeTable();
    runnertest::ConsoleCapture capture;
    Function_Steam_Init();
    // An assertion rather than an expectation, since the loop indexes the table up to this count.
    ASSERT_EQ(g_BuiltinTable.count, kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        const BuiltinCase& c = kBuiltins[i];
        SCOPED_TRACE(c.name);
        const char* name = nullptr;
        BuiltinRoutine routine = nullptr;
        int count = -2;
        Function_GetEntry(i, &name, &routine, &count);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(count, c.argCount);
        EXPECT_STREQ(Steam_BuiltinAt(i).name, c.name);
        EXPECT_EQ(Steam_BuiltinAt(i).argCount, c.argCount);
        // Each routine runs once with reals and once with texts. Without Steam the kind of the
        // arguments must not change the answer.
        for (bool textArgs : {false, true}) {
            // steam_activate_overlay reads its argument even without Steam, so
            // a text there raises the argument error (and it still answers -1).
            const bool readsFirst = std::strcmp(c.name, "steam_activate_overlay") == 0;
            consoletest::g_fatalErrors.clear();
            // The recording handler is in place just around the call, so an argument error is
            // stored and counted instead of ending the test program.
            const FatalHandler oldFatal = Fatal_SetHandler(consoletest::RecordFatal);
            ScriptValue r = CallEntry(i, c.argCount, textArgs);
            Fatal_SetHandler(oldFatal);
            // Clears the error state a failed argument leaves behind, so it cannot affect the next
            // routine called in this loop.
            Error_ResetState();
            EXPECT_EQ(consoletest::g_fatalErrors.size(), readsFirst && textArgs ? 1u : 0u);
            if (readsFirst) capture.output.text.clear();  // the error's report
            switch (c.absent) {
                case Answer::kReal:
                case Answer::kZero:
                    ASSERT_EQ(r.Kind(), kKindReal);
                    EXPECT_EQ(r.real, c.absent == Answer::kReal ? -1.0 : 0.0);
                    break;
                case Answer::kInt64:
                    ASSERT_EQ(r.Kind(), kKindInt64);
                    EXPECT_EQ(r.i64, -1);
                    break;
                case Answer::kText:
                    ASSERT_NE(r.GetStringText(), nullptr);
                    EXPECT_STREQ(r.GetStringText(), "");
                    break;
                case Answer::kNone: EXPECT_EQ(r.Kind(), kKindUndefined); break;
            }
            r.Free();
        }
    }
    // One index past the end and one below zero both give a row with a null name, so a caller can
    // stop on that instead of knowing the count.
    EXPECT_EQ(Steam_BuiltinAt(kCount).name, nullptr);
    EXPECT_EQ(Steam_BuiltinAt(-1).name, nullptr);
    EXPECT_EQ(capture.debug.text, "");  // app id 0: no line, and the answers print none
    EXPECT_EQ(capture.output.text, "");
}

TEST_F(SteamTest, SteamInitialisedAnswersOneOnceSteamStarted) {
    StartWithFake();
    Function_FreeTable();
    Function_Steam_Init();  // a second start-up only says so; the rows are added all the same
    int index = -1;
    // Looked up by name, which leaves this test independent of the row's position.
    ASSERT_TRUE(Function_FindIndex("steam_initialised", &index));
    ScriptValue r = CallEntry(index, 0, false);
    ASSERT_EQ(r.Kind(), kKindReal);
    EXPECT_EQ(r.real, 1.0);
    EXPECT_EQ(g_BuiltinTable.count, Steam_BuiltinCount());
}

// ---------------------------------------------------------------------------
// Where the hooks run

using frametest::g_log;

// Lets one begin-step handler serve both order tests; SetUp clears it.
bool g_changeRoomInBeginStep = false;
void OnBegin(CInstance* self, CInstance*) {
    frametest::Log("begin", self);
    if (g_changeRoomInBeginStep) PendingRoom = 1;
}
void OnEnd(CInstance* self, CInstance*) { frametest::Log("end", self); }
// Runs as the time line's moment script. Its log entry marks where time lines are processed in the
// frame, between Steam's step and the end step.
ScriptValue* Moment(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**) {
    frametest::Log("time line", self);
    return result;
}
const ScriptTableEntry kMomentRow{"moment", Moment, nullptr};
const ScriptTableEntry kRows[] = {{"begin", nullptr, OnBegin}, {"end", nullptr, OnEnd}};

// Hook names go into the same log as the object events, so a single list shows the order of both.
void Probe(const char* hook) { g_log.push_back(hook); }

class ServiceHookOrder : public frametest::GameFixture {
protected:
    const ScriptTableEntry* Rows() const override { return kRows; }
    int32_t RowCount() const override { return 2; }
    void SetUp() override {
        GameFixture::SetUp();
        // Installed before a test calls Start, and the former probe is put back first in TearDown,
        // ahead of the game's own clean-up.
        oldProbe_ = ServiceHooks_SetProbe(Probe);
        g_changeRoomInBeginStep = false;
    }
    void TearDown() override {
        ServiceHooks_SetProbe(oldProbe_);
        GameFixture::TearDown();
    }
    ServiceHookProbe oldProbe_ = nullptr;
};

TEST_F(ServiceHookOrder, AFrameRunsTheNetworkPollAndSteamStepAfterBeginStepThenTheDebuggerAfterTheFrame) {
    const int32_t script = Script_New();
    // The script has no source here; it is tied straight to the row whose function is Moment.
    Script_Get(script)->compiledRow = &kMomentRow;
    const int32_t line = TimeLine_New();
    TimeLine_Get(line)->AddMomentScript(0, script);
    MakeRooms(MakeObject({{3, 1, 0}, {3, 2, 1}}), {{0.0f, 0.0f}});
    Start();
    CInstance* instance = Nth(0);
    ASSERT_NE(instance, nullptr);
    InstancePathTimeline* record = instance->EnsurePathTimeline();
    // The moment sits at step 0, so the position starts at 0 and moves at speed 1 to make it run
    // in the first frame. Without the running flag the time line would not advance and its log
    // entry would be absent.
    record->timeline_index = line;
    record->timeline_position = 0.0f;
    record->timelinePositionPrevious = 0.0f;
    record->timeline_speed = 1.0f;
    instance->instanceFlags |= kInstanceTimelineRunning;

    TimingWait();
    // One call to TimingWait runs one frame, so each entry appears once. The trailing 0 identifies
    // the instance made above, and the hooks carry no number.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0", "Network_Poll", "Steam_Process", "time line 0", "end 0",
                                               "Debugger_Service", "Debug_RearmAfterRestart"}));
}

TEST_F(ServiceHookOrder, ARoomChangeInBeginStepSkipsTheNetworkPollAndSteamStepButNotTheDebugger) {
    // The last argument asks for two rooms, so the pending room 1 set by OnBegin exists.
    MakeRooms(MakeObject({{3, 1, 0}, {3, 2, 1}}), {{0.0f, 0.0f}}, 2);
    Start();
    // Set after Start, so the change is requested in the frame under test and not while the game
    // is starting.
    g_changeRoomInBeginStep = true;
    TimingWait();
    // Compared with the full frame, the time line and the end step are gone as well as the two
    // service calls: the pending room cuts the rest of the step short, while the debugger hooks
    // run outside it.
    EXPECT_EQ(g_log, (std::vector<std::string>{"begin 0", "Debugger_Service", "Debug_RearmAfterRestart"}));
}

}  // namespace steam_test
