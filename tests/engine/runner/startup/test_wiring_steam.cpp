// Steam as a shipped game finds it: no client library. A writer-made game
// with an app id prints the start-up lines, writes the id file, answers the
// steam_* built-ins with their absent values and shuts Steam down once.
// Then over the tests' fake client library, loaded through the real start-up:
// the game's Steam built-ins from the first load's Workshop listing to the
// leaderboard answers in its asynchronous event.
#include "tests/engine/steam/SteamIdFileSupport.h"
#include "tests/engine/runner/startup/RunnerGame.h"

#include <unistd.h>

#include <time.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Timing.h"
#include "tests/engine/steam/SteamFakeSupport.h"

#include "engine/io/FileSupport.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/ServiceHookProbe.h"
#include "engine/steam/Steam.h"
#include "engine/system/RunnerPaths.h"

namespace wiring_steam {

// Runs small writer-made games through the real start-up and checks, after Run returns, what their
// events left in the globals. The first fixture finds no client library: its step event calls
// three built-ins, stores the answers and ends the game. The second installs a fake library before
// Run; its first frame issues the requests, its asynchronous event gathers the answers, and its
// step ends the game once enough have come. Built-ins are called through a reference table bound
// in SetUp, which also clears the globals, since they outlive a single test.
enum Ref { kInitialised, kSteamId, kPersonaName, kRefCount };
// Indexed by Ref, so the entries must stand in the enum's order.
BuiltinRefEntry g_refs[kRefCount] = {
    {"steam_initialised", -7},
    {"steam_get_user_steam_id", -7},
    {"steam_get_persona_name", -7},
};

// None of these start values is an expected answer (0, -1 and an empty name), so a step event that
// never ran fails the first test instead of passing by chance.
double g_initialised = -99;
int64_t g_steamId = 0;
std::string g_persona = "<unset>";
std::vector<std::string> g_hooks;

void Step(CInstance* self, CInstance*) {
    g_initialised = rungame::CallBoundReal(g_refs[kInitialised], self, {});
    ScriptValue id = rungame::CallBound(g_refs[kSteamId], self, {});
    // An answer of another kind becomes 99, so the test's check for -1 proves the type as well as
    // the number.
    g_steamId = id.Kind() == kKindInt64 ? id.i64 : 99;
    id.Free();
    ScriptValue name = rungame::CallBound(g_refs[kPersonaName], self, {});
    // A null text gets its own marker, which keeps it apart from the empty string the test
    // expects. The text is copied out before Free.
    g_persona = name.GetStringText() ? name.GetStringText() : "<not a text>";
    name.Free();
    rungame::EndGame(0);
}

// Records names in call order, so comparing the whole vector checks the order and also that no
// hook came twice.
void Probe(const char* hook) {
    const std::string name = hook;
    // The per-frame hooks run every frame; only the once-only ones are counted.
    if (name == "Network_DestroyAll" || name == "Steam_Shutdown" || name == "Debug_InitRemoteInterface")
        g_hooks.push_back(name);
}

std::string AppIdFile() { return steamtest::UseOwnIdFile(); }

class SteamWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        Steam_Reset();  // an earlier game's failed start-up is final only for its own process
        // A file left by an earlier run could hide a missing write in one test and would break the
        // other's check that no file exists.
        std::remove(AppIdFile().c_str());
        g_initialised = -99;
        g_steamId = 0;
        g_persona = "<unset>";
        g_hooks.clear();
        oldProbe_ = ServiceHooks_SetProbe(Probe);
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_steam", {{kEventStep, 0, Step}});
        Place(AddRoom("r_steam"), "o_steam", 0, 0);
    }
    // GoogleTest also runs this after a failed ASSERT has left the test body, so the probe and the
    // Steam state do not leak into the next test.
    void TearDown() override {
        ServiceHooks_SetProbe(oldProbe_);
        Steam_Reset();
        steamtest::DropOwnIdFile();
        RunnerGameTest::TearDown();
    }
    ServiceHookProbe oldProbe_ = nullptr;
};

TEST_F(SteamWiring, AGameWithAnAppIdFindsSteamAbsentAndRunsOn) {
    desc.header.steamAppId = 12345;
    ASSERT_EQ(Run(), 0) << output;
    const std::string failure = "Error loading steam_api.dll";
    // The pieces must appear in this order: the id file is reported before the load is tried, and
    // the failed load does not stop the start-up, which goes on to Run_Start.
    EXPECT_TRUE(e2e::InOrder(debugLog, {"Shaders..", "steamfile:" + AppIdFile() + "\n", "Steam_Init\n",
                                        "ERROR: Failed to load steam_api.dll error 126\n",
                                        "Failed LoadSteamLib() call: " + failure + "\n",
                                        "SteamInit failed: " + failure + "\n", "Zarnic..", "Run_Start"}))
        << debugLog;
    EXPECT_EQ(e2e::ReadFile(AppIdFile()), "12345");
    EXPECT_EQ(g_initialised, 0);
    EXPECT_EQ(g_steamId, -1);
    EXPECT_EQ(g_persona, "");
    EXPECT_NE(output.find("Not shutting down steam as it is not initialised\n"), std::string::npos) << output;
    // The Steam_Shutdown hook is expected once even though Steam never came up, and after the
    // network's.
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"Debug_InitRemoteInterface", "Network_DestroyAll", "Steam_Shutdown"}));
}

TEST_F(SteamWiring, AGameWithoutAnAppIdSaysNothingOfSteamAtStartUp) {
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(debugLog.find("steamfile:"), std::string::npos) << debugLog;
    EXPECT_EQ(debugLog.find("Steam_Init"), std::string::npos) << debugLog;
    // SetUp removed the file, so finding one here would mean that this run wrote it.
    EXPECT_NE(::access(AppIdFile().c_str(), F_OK), 0);
    EXPECT_EQ(g_initialised, 0);
    EXPECT_EQ(g_hooks, (std::vector<std::string>{"Debug_InitRemoteInterface", "Network_DestroyAll", "Steam_Shutdown"}));
}

// ---------------------------------------------------------------------------
// Over the fake client library

namespace game_builtins {

// The 13 built-ins the game calls, and json_decode for the scores' text.
enum Ref {
    kInit, kAchievement, kPersona, kSteamId, kUpload, kDownload, kAroundUser, kFriends, kShotRequested, kSendShot,
    kSubscribed, kInstallInfo, kUpdateInfo, kJsonDecode, kRefCount
};
// Hides the outer table of the same name, as Ref and Step here hide theirs. The entries must
// follow this enum's order.
BuiltinRefEntry g_refs[kRefCount] = {
    {"steam_initialised", -7},
    {"steam_set_achievement", -7},
    {"steam_get_persona_name", -7},
    {"steam_get_user_steam_id", -7},
    {"steam_upload_score", -7},
    {"steam_download_scores", -7},
    {"steam_download_scores_around_user", -7},
    {"steam_download_friends_scores", -7},
    {"steam_is_screenshot_requested", -7},
    {"steam_send_screenshot", -7},
    {"steam_ugc_get_subscribed_items", -7},
    {"steam_ugc_get_item_install_info", -7},
    {"steam_ugc_get_item_update_info", -7},
    {"json_decode", -7},
};

// Filled by the events and read after the run. The test reads answers by position: 4 general ones,
// 4 for each of the two items (4 + 2 * 4 = 12), then 8 more, 20 in all. Adding or moving an answer
// in FirstFrame shifts those positions.
struct Seen {
    std::vector<std::string> answers;  // "name=value", the first frame's
    std::vector<std::string> events;   // one line per Steam event
    std::string modFile;               // a mod file read from an item's folder
    int32_t frames = 0;
};
Seen g_seen;

// Takes over the value: it is freed here once rendered, so the caller must not use it again.
// Rendered strings carry quotes and 64-bit integers an i64: prefix, as the expected answers show.
std::string Text(ScriptValue v) {
    const std::string text = steamfake::Render(v);
    v.Free();
    return text;
}

// The value stays with the map and is not freed here. A missing key yields an unquoted marker,
// which cannot be mistaken for a rendered string.
std::string MapValue(int32_t map, const char* key) {
    const DsMapEntry* entry = rungame::MapEntry(DsMap_Get(map), key);
    return entry ? steamfake::Render(entry->value) : "<none>";
}

void FirstFrame(CInstance* self) {
    auto answer = [](const std::string& name, const std::string& value) { g_seen.answers.push_back(name + "=" + value); };
    answer("initialised", Text(rungame::CallBound(g_refs[kInit], self, {})));
    answer("persona", Text(rungame::CallBound(g_refs[kPersona], self, {})));
    answer("steam id", Text(rungame::CallBound(g_refs[kSteamId], self, {})));
    // The first load's Workshop listing: ids, their folders, their state.
    const int32_t list = DsList_Create();
    // The built-in fills the list it is given by id and returns the item count.
    answer("subscribed", Text(rungame::CallBound(g_refs[kSubscribed], self, {list})));
    CDS_List* ids = DsList_Find(list);
    for (int32_t i = 0; ids && i < ids->Size(); ++i) {
        ScriptValue id{};
        id.SetInt64(ids->GetItem(i)->i64);
        ScriptValue mapArg{};
        const int32_t map = DsMap_Create();
        mapArg.SetReal(map);
        ScriptValue idCopy = id;
        answer("install " + std::to_string(i), Text(rungame::CallBoundValues(g_refs[kInstallInfo], self, {id, mapArg})));
        const std::string folder = MapValue(map, "folder");
        answer("folder " + std::to_string(i), folder);
        const int32_t update = DsMap_Create();
        mapArg.SetReal(update);
        answer("update " + std::to_string(i), Text(rungame::CallBoundValues(g_refs[kUpdateInfo], self, {idCopy, mapArg})));
        answer("needs update " + std::to_string(i), MapValue(update, "needs_update"));
        // The test puts a file only in the first item's folder; the second item's folder is never
        // created.
        if (i == 0) {
            char path[2048];
            // The folder was rendered with quotes, which substr strips: of the 8 characters
            // "/ws/12" with its quotes, the 6 inside remain. The path goes through the engine's
            // own read resolution, so a folder outside the save area is put to the test.
            LoadSave_ResolveReadPath(path, sizeof path, (folder.substr(1, folder.size() - 2) + "/config.ini").c_str());
            size_t length = 0;
            char* bytes = LoadSave_ReadWholeFile(path, &length);
            // Built with the length, so a zero byte in the file would not cut the text short. The
            // buffer is the caller's to free.
            g_seen.modFile = bytes ? std::string(bytes, length) : "<not readable>";
            if (bytes) MM_FREE(bytes);
        }
    }
    answer("achievement", Text(rungame::CallBound(g_refs[kAchievement], self, {"ach_berserk"})));
    // Asking takes the request away: two requests were broadcast before the run, yet the second
    // question must already answer 0.
    answer("screenshot requested", Text(rungame::CallBound(g_refs[kShotRequested], self, {})));
    answer("screenshot requested again", Text(rungame::CallBound(g_refs[kShotRequested], self, {})));
    answer("screenshot", Text(rungame::CallBound(g_refs[kSendShot], self, {"shot.png", 64, 32})));
    // These four calls are answered later, in SteamEvent: one event for the upload and one for
    // each download, the four that Step waits for.
    answer("upload", Text(rungame::CallBound(g_refs[kUpload], self, {"daily", 1234})));
    answer("download", Text(rungame::CallBound(g_refs[kDownload], self, {"daily", 1, 10})));
    answer("around user", Text(rungame::CallBound(g_refs[kAroundUser], self, {"daily", -1, 1})));
    answer("friends", Text(rungame::CallBound(g_refs[kFriends], self, {"daily"})));
}

void Step(CInstance* self, CInstance*) {
    if (++g_seen.frames == 1) FirstFrame(self);
    // The frame limit ends the run at frame 31 if an answer never comes, so the test fails on its
    // event count instead of hanging.
    if (g_seen.events.size() >= 4 || g_seen.frames > 30) rungame::EndGame(0);
}

void SteamEvent(CInstance* self, CInstance*) {
    const int32_t map = Async_LoadMap();
    std::string line = MapValue(map, "event_type");
    // MapValue renders strings with their quotes, so the comparison needs them too.
    if (line == "\"leaderboard_upload\"") {
        line += " post " + MapValue(map, "post_id") + " " + MapValue(map, "lb_name") + " score " +
                MapValue(map, "score");
    } else {
        // Any other event type is read as a download. Its type stays at the front of the line, so
        // an unexpected one matches no expected text.
        line += " id " + MapValue(map, "id") + " status " + MapValue(map, "status") + " entries " +
                MapValue(map, "num_entries");
        // The game reads the scores' text with json_decode.
        const DsMapEntry* text = rungame::MapEntry(DsMap_Get(map), "entries");
        ScriptValue decoded = rungame::CallBound(g_refs[kJsonDecode], self,
                                                 {text && text->value.GetStringText() ? text->value.GetStringText() : ""});
        // Ids of maps and lists travel as reals: the decoded map holds a list's id under
        // "entries", and each item of that list is the id of one row's map.
        const int32_t decodedMap = static_cast<int32_t>(decoded.real);
        const DsMapEntry* entries = rungame::MapEntry(DsMap_Get(decodedMap), "entries");
        CDS_List* rows = entries ? DsList_Find(static_cast<int32_t>(entries->value.real)) : nullptr;
        for (int32_t i = 0; rows && i < rows->Size(); ++i) {
            const int32_t row = static_cast<int32_t>(rows->GetItem(i)->real);
            line += " | " + MapValue(row, "name") + " " + MapValue(row, "score") + " " + MapValue(row, "rank");
        }
        // Comes last because the rows are reached through this map; by now they have been turned
        // into text.
        if (DsMap_Get(decodedMap)) DsMap_DestroyDirect(decodedMap);
    }
    g_seen.events.push_back(line);
}

int64_t g_longestSleep = 0;
// Keeps the longest single wait asked for and still really waits, so code that watches the clock
// sees the time pass. tv_nsec must stay below one second, hence the split: 1500 ms gives 1 s and
// 500 * 1000000 = 500000000 ns.
void RecordingSleeper(int64_t milliseconds) {
    if (milliseconds > g_longestSleep) g_longestSleep = milliseconds;
    const timespec wait{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    clock_nanosleep(CLOCK_MONOTONIC, 0, &wait, nullptr);
}

class SteamGameWiring : public rungame::SaveAreaGameTest {
protected:
    void SetUp() override {
        SaveAreaGameTest::SetUp();
        Steam_Reset();
        steamtest::UseOwnIdFile();
        // The fixture only points at the library and does not own it. Reset clears what an earlier
        // test may have left in it.
        library_ = &steamfake::Library::Get("../../steam");
        library_->Reset();
        // Must be in place before Run, whose start-up loads the library.
        Steam_SetLibrary(&library_->Back(), library_->Path().c_str());
        g_seen = Seen{};
        g_longestSleep = 0;
        Timing_SetCoarseSleeper(RecordingSleeper);
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_steam", {{kEventStep, 0, Step}, {kEventOther, 69, SteamEvent}});
        Place(AddRoom("r_steam"), "o_steam", 0, 0);
    }
    void TearDown() override {
        Timing_SetCoarseSleeper(nullptr);
        Steam_SetLibrary(nullptr, nullptr);
        Steam_Reset();
        steamtest::DropOwnIdFile();
        SaveAreaGameTest::TearDown();
    }
    fakesteam::Control& Fake() { return library_->Control(); }
    steamfake::Library* library_ = nullptr;
};

TEST_F(SteamGameWiring, TheGamesSteamBuiltinsWorkThroughTheRealStartUp) {
    desc.header.steamAppId = 480;
    // Two installed Workshop items, the first with a mod file in its folder.
    const std::string ws = dir_ + "/workshop";
    ::mkdir(ws.c_str(), 0700);
    ::mkdir((ws + "/12").c_str(), 0700);
    // The temporary stream closes at the end of the statement, so the text is written before Run.
    std::ofstream(ws + "/12/config.ini") << "[info]\nname=Gull\n";
    // The items differ in the 8 of their state: 4 alone must answer "needs update" with 0, 4 | 8
    // with 1.
    Fake().items = {{12, 4, true, ws + "/12", 100, true, 100, 100}, {34, 4 | 8, true, ws + "/34", 50, true, 10, 50}};
    // A leaderboard of two players, one with a name a JSON reader would choke on unescaped.
    Fake().boards.push_back(fakesteam::Board{"daily", 0x501, {{5, 1, 9000, {}, std::nullopt}, {6, 2, 800, {3}, std::nullopt}}, std::nullopt});
    Fake().friendNames[5] = std::string("Quill \"the\" Gull\n");
    Fake().friendNames[6] = std::string("Back\\slash");
    // Steam's answers that are already on their way when the game starts.
    Fake().Broadcast(UserStatsReceived_t{480, 1});
    Fake().Broadcast(ScreenshotRequested_t{});
    Fake().Broadcast(ScreenshotRequested_t{});
    ::mkdir((dir_ + "/wiring").c_str(), 0700);
    std::ofstream(dir_ + "/wiring/shot.png") << "png";

    ASSERT_EQ(Run(), 0) << output;
    const std::string shot = dir_ + "/wiring/shot.png";
    // Fatal, because the checks below index up to answers[19].
    ASSERT_GE(g_seen.answers.size(), 20u) << debugLog;
    EXPECT_EQ(std::vector<std::string>(g_seen.answers.begin(), g_seen.answers.begin() + 12),
              (std::vector<std::string>{"initialised=1", "persona=\"Player One\"", "steam id=i64:76561197971525103",
                                        "subscribed=2", "install 0=1", "folder 0=\"" + ws + "/12\"",
                                        "update 0=1", "needs update 0=0", "install 1=1",
                                        "folder 1=\"" + ws + "/34\"", "update 1=1", "needs update 1=1"}));
    EXPECT_EQ(g_seen.modFile, "[info]\nname=Gull\n");
    EXPECT_EQ(std::vector<std::string>(g_seen.answers.begin() + 12, g_seen.answers.begin() + 17),
              (std::vector<std::string>{"achievement=1", "screenshot requested=1", "screenshot requested again=0",
                                        "screenshot=77", "upload=1"}));
    // The test does not fix the first id: it reads it after the 9 characters of "download=" and
    // expects the next two to follow on. With download=5 they would be 6 and 7.
    const double download = std::stod(g_seen.answers[17].substr(9));
    EXPECT_EQ(g_seen.answers[18], "around user=" + std::to_string(static_cast<int>(download) + 1));
    EXPECT_EQ(g_seen.answers[19], "friends=" + std::to_string(static_cast<int>(download) + 2));
    // The game passed only "shot.png"; the library must receive the full path in the save area.
    EXPECT_EQ(Fake().Calls("AddScreenshotToLibrary"),
              std::vector<std::string>{"AddScreenshotToLibrary " + shot + " <null> 64 32"});

    // The upload's answer and the three downloads' (their records wait at the list's head).
    ASSERT_EQ(g_seen.events.size(), 4u) << debugLog;
    // Searched for rather than indexed, so the answers may arrive in any order.
    EXPECT_NE(std::find(g_seen.events.begin(), g_seen.events.end(), "\"leaderboard_upload\" post 1 \"daily\" score 1234"),
              g_seen.events.end());
    // The names are back in raw form, with bare quotes and a real line break, so the escaping and
    // json_decode must cancel out.
    const std::string rows = " status 0 entries 2 | \"Quill \"the\" Gull\n\" 9000 1 | \"Back\\slash\" 800 2";
    for (int32_t i = 0; i < 3; ++i) {
        const std::string id = std::to_string(static_cast<int>(download) + i);
        EXPECT_NE(std::find(g_seen.events.begin(), g_seen.events.end(), "\"leaderboard_download\" id " + id + rows),
                  g_seen.events.end())
            << id << "\n" << g_seen.events[0] << "\n" << g_seen.events[1] << "\n" << g_seen.events[2];
    }
    // 1281 is the board's handle, 0x501. The next number tells the requests apart: 0 for the plain
    // range, 1 around the user, 2 for friends, whose range goes out as 0 0.
    EXPECT_EQ(Fake().Calls("DownloadLeaderboardEntries"),
              (std::vector<std::string>{"DownloadLeaderboardEntries 1281 0 1 10", "DownloadLeaderboardEntries 1281 1 -1 1",
                                        "DownloadLeaderboardEntries 1281 2 0 0"}));

    // Start-up, the one store of the achievement, shut-down with its sleep.
    EXPECT_TRUE(steamfake::InOrder(debugLog, {"Steam_Init\n", "Found 2 subscribed items\n",
                                              "Adding Workshop Item to whitelist: " + ws + "/12/\n",
                                              "Adding Workshop Item to whitelist: " + ws + "/34/\n",
                                              "LoadSteamLib and _steamInit both ok\n",
                                              "Received stats and achievements from Steam\n", "StoreStats called\n"}))
        << debugLog;
    // First and last occurrence coincide, so there is just one. Were the line absent, both would
    // be npos and still equal; the ordered check above rules that out.
    EXPECT_EQ(debugLog.find("StoreStats called\n"), debugLog.rfind("StoreStats called\n"));
    EXPECT_EQ(Fake().achievements["ach_berserk"], true);
    std::string shutdown;
    // Builds one unbroken text from Steam_Shutdown1 to Steam_Shutdown9, so a missing step or other
    // output in between fails the search.
    for (int32_t i = 1; i <= 9; ++i) shutdown += "Steam_Shutdown" + std::to_string(i) + "\n";
    EXPECT_NE(output.find(shutdown), std::string::npos) << output;
    EXPECT_GE(g_longestSleep, 900);  // the shut-down's second, less the spin at its end
    EXPECT_EQ(Fake().shutdowns, 1);
    // Whatever the run registered with the library must be unregistered again by the time it has
    // shut down.
    EXPECT_TRUE(Fake().registeredCallbacks.empty());
    EXPECT_TRUE(Fake().registeredResults.empty());
}

}  // namespace game_builtins

}  // namespace wiring_steam
