// Steam over the fake client library: binding answers (call results, the
// zero handle, request ids, the app filter, shut-down), leaderboards (the
// lookup and its queue, uploads with details, downloads and their "entries"
// text, missing boards and IO failures) and stats and achievements.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/buffer/Buffer.h"
#include "engine/buffer/BufferTable.h"
#include "engine/function/JsonConvert.h"
#include "engine/steam/SteamServices.h"
#include "tests/engine/steam/SteamFakeSupport.h"

namespace steam_leaderboards {

using steamfake::Event;
using steamfake::g_events;

// Tests three areas over the fake client, with a fixture for each: how the binding starts, numbers
// and ends its requests, how stats and achievements are stored, and how leaderboard work is queued
// and answered. A test sets up Fake(), calls script functions, then uses Frame to let answers in
// and reads the results from g_events. Leaderboard work on a board whose handle is not yet known
// first waits for a lookup, so it takes one Frame for the lookup and another for the upload or
// download. Tests that loop over cases needing a fresh state tear the fixture down and start it
// again inside the loop.
class SteamBinding : public steamfake::SteamFakeTest {};

TEST_F(SteamBinding, StartUpAcquiresTheInterfacesInOrderAndStartsEachSubsystem) {
    // Opened before Start, because the lines checked below are printed during start-up.
    runnertest::ConsoleCapture capture;
    Start();
    ASSERT_TRUE(Steam_Initialised());
    const std::vector<std::string> asked = Fake().Calls("GetInterface");
    ASSERT_EQ(asked.size(), 20u);
    // The first number is the user handle and the second the pipe, followed by the version string
    // asked for.
    EXPECT_EQ(asked[0], "GetInterface 7 9 SteamUser018");
    EXPECT_EQ(asked[2], "GetInterface 0 9 SteamUtils007");  // the utilities take the pipe only
    EXPECT_EQ(asked[5], "GetInterface 7 9 STEAMUSERSTATS_INTERFACE_VERSION011");
    EXPECT_EQ(asked[19], "GetInterface 7 9 STEAMVIDEO_INTERFACE_V001");
    EXPECT_EQ(Fake().Calls("RequestCurrentStats").size(), 1u);
    EXPECT_EQ(Fake().Calls("HookScreenshots"), std::vector<std::string>{"HookScreenshots 1"});
    // Start-up also installs a warning hook in the client.
    EXPECT_NE(Fake().warningHook, nullptr);
    EXPECT_TRUE(steamfake::InOrder(capture.debug.text,
                                    {"Steam - Steam_UGC_Init()\n", "Logged in steam user id 76561197971525103\n",
                                     "Found 0 subscribed items\n", "g_bSteamInitialised being set to true\n"}))
        << capture.debug.text;
    // Eight callbacks live for the run.
    EXPECT_EQ(Fake().registeredCallbacks.size(), 8u);
}

TEST_F(SteamBinding, AMissingInterfaceStopsTheWalkAndLeavesTheRestUnset) {
    Fake().missingVersions = {"STEAMREMOTESTORAGE_INTERFACE_VERSION013"};
    Start();
    // A missing interface does not fail the start. What was acquired before it stays usable, and
    // script calls that need an unset interface give 0, as the last two lines check.
    ASSERT_TRUE(Steam_Initialised());
    EXPECT_NE(Steam_Interfaces()->userStats, nullptr);
    EXPECT_EQ(Steam_Interfaces()->remoteStorage, nullptr);
    EXPECT_EQ(Steam_Interfaces()->ugc, nullptr);  // after it in the walk
    EXPECT_EQ(Call("steam_file_exists", {"a"}), 0);
    EXPECT_EQ(Call("steam_ugc_num_subscribed_items"), 0);
}

TEST_F(SteamBinding, ACallThatDoesNotStartStillGivesItsIdAndNeverAnswers) {
    Start();
    // The first subscribe gets the zero handle and the second starts normally.
    Fake().callsThatDoNotStart = 1;
    const double first = Call("steam_ugc_subscribe_item", {int64_t{11}});
    const double second = Call("steam_ugc_subscribe_item", {int64_t{12}});
    EXPECT_EQ(second, first + 1);  // consecutive ids: nothing else made a record between them
    EXPECT_EQ(Fake().registeredResults.size(), 1u);  // the zero handle registered nothing
    // Several frames, so that a late or repeated answer would show. One event arrives, and it
    // carries the second id.
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].at("id"), std::to_string(static_cast<int>(second)));
    EXPECT_EQ(g_events[0].at("published_file_id"), "i64:12");
    EXPECT_EQ(Steam_WaitingCallResults(), 1);  // the one that never started waits until shut-down
    // The shut-down runs on the fake clock, and the system clock is put back straight after it, so
    // that nothing later runs on the fake one.
    runnertest::UseFakeClock(1000);
    Steam_Shutdown();
    runnertest::UseSystemClock();
    EXPECT_EQ(Steam_WaitingCallResults(), 0);
    // The fake's own lists are checked besides the layer's count: after the shut-down no result or
    // callback may still be registered with the client.
    EXPECT_TRUE(Fake().registeredResults.empty());
    EXPECT_TRUE(Fake().registeredCallbacks.empty());
}

TEST_F(SteamBinding, RequestIdsComeFromTheSharedCounter) {
    Start();
    const double a = Call("steam_ugc_create_item", {480, 0});
    // The posted event takes an id from the same counter. If a is 10, the event takes 11 and b is
    // 12, and the next id is 13.
    Async_PostMapEvent(DsMap_CreateFromPairs(1, "event_type", 0.0, "other"), 75);  // a record between them
    const double b = Call("steam_ugc_create_item", {480, 0});
    EXPECT_EQ(b, a + 2);
    EXPECT_EQ(Async_NextRequestId(), static_cast<int32_t>(b) + 1);
}

TEST_F(SteamBinding, WaitingCallResultsAreFreedAtShutDown) {
    Start();
    // The client keeps its answers back, so both calls are still waiting after the frame.
    Fake().holdResults = true;
    Call("steam_ugc_subscribe_item", {int64_t{5}});
    Call("steam_ugc_send_query", {int64_t{0x900}});
    Frame();
    EXPECT_EQ(Steam_WaitingCallResults(), 2);
    runnertest::UseFakeClock(1000);
    Steam_Shutdown();
    runnertest::UseSystemClock();
    // Calls that were started but not answered are released too, both in the layer and in the
    // client.
    EXPECT_EQ(Steam_WaitingCallResults(), 0);
    EXPECT_TRUE(Fake().registeredResults.empty());
}

// ---------------------------------------------------------------------------
// Stats and achievements

class SteamStats : public steamfake::SteamFakeTest {
protected:
    // The defaults are a success for application 480. The frame is included, so the callback has
    // been handled on return. The struct takes the game id first, the reverse of the parameters
    // here.
    void StatsArrive(int32_t result = 1, uint64_t gameId = 480) {
        UserStatsReceived_t received{gameId, result};
        Fake().Broadcast(received);
        Frame();
    }
};

TEST_F(SteamStats, StatsForAnotherApplicationChangeNothing) {
    struct Case {
        uint64_t gameId;
        int32_t result;
        // The stats become ready on a success for our application alone. Other game ids are
        // ignored without a line, while a failure for our own id prints one and leaves the stats
        // not ready.
        double ready;
        const char* line;
    };
    // The second id is 4294967296 + 480 = 4294967776. Cut to 32 bits it would read 480, so the
    // comparison has to use the whole id.
    const Case cases[] = {
        {481, 1, 0, ""},
        {480 | (uint64_t{1} << 32), 1, 0, ""},  // our id in the low bits, but not a plain app
        {480, 2, 0, "RequestStats - failed: 2\n"},
        {480, 1, 1, "Received stats and achievements from Steam\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gameId);
        // Once the stats are ready they would stay so for the next case, so each case gets a fresh
        // fixture. TearDown comes first to close the SetUp that gtest, or the previous round, has
        // already run.
        TearDown();
        SetUp();
        Start();
        runnertest::ConsoleCapture capture;
        StatsArrive(c.result, c.gameId);
        EXPECT_EQ(Call("steam_stats_ready"), c.ready);
        EXPECT_EQ(capture.debug.text, c.line);
    }
}

TEST_F(SteamStats, NothingChangesBeforeTheStatsArrive) {
    Start();
    EXPECT_EQ(Call("steam_set_achievement", {"ach_berserk"}), 0);
    EXPECT_EQ(Call("steam_set_stat_int", {"kills", 3}), 0);
    EXPECT_EQ(Call("steam_get_stat_int", {"kills"}), 0);
    // The short prefix covers the achievement and the stat setters together.
    EXPECT_TRUE(Fake().Calls("Set").empty());
    // The stats arrive after the refused changes. Those changes were not kept, so neither a set
    // nor a store follows, even after another frame.
    StatsArrive();
    Frame();
    EXPECT_TRUE(Fake().Calls("Set").empty());  // nothing retries it
    EXPECT_TRUE(Fake().Calls("StoreStats").empty());
}

TEST_F(SteamStats, ThreeAchievementsBetweenTwoStepsAreStoredOnce) {
    Start();
    StatsArrive();
    runnertest::ConsoleCapture capture;
    for (const char* name : {"ach_berserk", "ach_first_blood", "ach_swamp"})
        EXPECT_EQ(Call("steam_set_achievement", {name}), 1);
    // The first frame stores the three changes with one call; the second finds nothing pending and
    // stays silent.
    Frame();
    Frame();
    EXPECT_EQ(capture.debug.text, "StoreStats called\n");
    EXPECT_EQ(Fake().Calls("StoreStats").size(), 1u);
    EXPECT_EQ(Call("steam_get_achievement", {"ach_swamp"}), 1);
    // An unknown name reads as 0, the same as an achievement that is not unlocked.
    EXPECT_EQ(Call("steam_get_achievement", {"ach_unknown"}), 0);
}

TEST_F(SteamStats, ARefusedStoreIsRetriedEachStepUntilAccepted) {
    Start();
    StatsArrive();
    // Answers for three successive StoreStats calls: two refusals, then an acceptance.
    Fake().storeAnswers = {false, false, true};
    Call("steam_clear_achievement", {"ach_swamp"});
    runnertest::ConsoleCapture capture;
    // Five frames give three stores. The first three frames each try once, and after the
    // acceptance the last two have nothing to do.
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(capture.debug.text, "StoreStats called\nStoreStats called\nStoreStats called\n");
    EXPECT_FALSE(Steam_StorePending());
}

TEST_F(SteamStats, StatsAreSetAndReadBack) {
    Start();
    StatsArrive();
    EXPECT_EQ(Call("steam_set_stat_int", {"kills", 12}), 1);
    EXPECT_EQ(Call("steam_get_stat_int", {"kills"}), 12);
    EXPECT_EQ(Call("steam_set_stat_float", {"accuracy", 0.5}), 1);
    // 0.5 and the 2.5 below are exact in single precision, so plain equality holds after the trip
    // through a float.
    EXPECT_EQ(Call("steam_get_stat_float", {"accuracy"}), 0.5);
    EXPECT_EQ(Call("steam_set_stat_avg_rate", {"rate", 10.0, 4.0}), 1);
    // The rate is the count over the session length: 10.0 / 4.0 = 2.5. The next line shows that
    // the float getter reads the same value.
    EXPECT_EQ(Call("steam_get_stat_avg_rate", {"rate"}), 2.5);
    EXPECT_EQ(Call("steam_get_stat_avg_rate", {"rate"}), Call("steam_get_stat_float", {"rate"}));
    Fake().setAnswer = false;
    // The successful sets above left a store pending, since no frame has run. It is lowered by
    // hand so that the check below can tell whether the refused set raised it again.
    Steam_SetStorePending(false);
    EXPECT_EQ(Call("steam_set_stat_int", {"kills", 13}), 0);
    EXPECT_FALSE(Steam_StorePending());
    EXPECT_EQ(CallText("steam_reset_all_stats_achievements"), "<kind 5>");  // the result stays undefined
    // The 1 asks the client to reset the achievements along with the stats.
    EXPECT_EQ(Fake().Calls("ResetAllStats"), std::vector<std::string>{"ResetAllStats 1"});
    // A reset is a change like any other and leaves a store pending for the next frame.
    EXPECT_TRUE(Steam_StorePending());
}

TEST_F(SteamStats, StoredAnswersPrintTheirLines) {
    Start();
    // Results 1 and 8 have their own lines; 3 stands for the other errors, which share the general
    // one.
    const std::pair<int32_t, const char*> cases[] = {
        {1, "StoreStats - success\n"}, {8, "StoreStats - some failed to validate\n"}, {3, "Error storing stats\n"}};
    for (const auto& [result, line] : cases) {
        runnertest::ConsoleCapture capture;
        Fake().Broadcast(UserStatsStored_t{480, result});
        Fake().Broadcast(UserStatsStored_t{999, result});  // another app's: dropped
        Frame();
        // The exact comparison also covers the filter: if the second broadcast got through, the
        // line would appear twice.
        EXPECT_EQ(capture.debug.text, line);
    }
    runnertest::ConsoleCapture capture;
    Fake().Broadcast(UserAchievementStored_t{480});
    Frame();
    EXPECT_EQ(capture.debug.text, "achievement store SUCCESS\n");
}

// ---------------------------------------------------------------------------
// Leaderboards

class SteamLeaderboards : public steamfake::SteamFakeTest {
protected:
    void SetUp() override {
        SteamFakeTest::SetUp();
        Start();
    }
    // The returned reference points into Fake().boards, so use it before another board is added.
    fakesteam::Board& AddBoard(const std::string& name, uint64_t handle) {
        Fake().boards.push_back(fakesteam::Board{name, handle, {}, std::nullopt});
        return Fake().boards.back();
    }
};

TEST_F(SteamLeaderboards, UploadsWaitingForTheLookupGoOutOldestFirst) {
    AddBoard("daily", 0x501);
    runnertest::ConsoleCapture capture;
    // Returns the post id, counted from 1. The id is given out at once, though the score itself
    // still waits for the board's handle.
    EXPECT_EQ(Call("steam_upload_score", {"daily", 100}), 1);
    EXPECT_EQ(Call("steam_upload_score_ext", {"daily", 50, 1.0}), 2);  // forced, while the lookup runs
    // The second upload joins the lookup already running and does not start its own.
    EXPECT_EQ(Fake().Calls("FindLeaderboard"), std::vector<std::string>{"FindLeaderboard daily"});
    EXPECT_EQ(Leaderboard_QueuedCount(), 2);
    Frame();  // the lookup answers: both go out, the older first, each with its method
    // 1281 is the handle 0x501. Next come the method, 1 to keep the best score and 2 to force the
    // new one, then the score and the detail words.
    EXPECT_EQ(Fake().Calls("UploadLeaderboardScore"),
              (std::vector<std::string>{"UploadLeaderboardScore 1281 1 100 []", "UploadLeaderboardScore 1281 2 50 []"}));
    EXPECT_EQ(Leaderboard_QueuedCount(), 0);
    EXPECT_TRUE(steamfake::InOrder(capture.debug.text, {"found leaderboard: daily\n",
                                                         "Sending queued LB post: daily, 100 \n",
                                                         "Sending queued LB post: daily, 50 \n"}))
        << capture.debug.text;
    // The uploads went out during the previous frame, so their answers need this one.
    Frame();
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0], (Event{{"event_type", "\"leaderboard_upload\""},
                                  {"lb_name", "\"daily\""},
                                  {"success", "1"},
                                  {"updated", "1"},
                                  {"post_id", "1"},
                                  {"score", "100"}}));
    EXPECT_EQ(g_events[1].at("post_id"), "2");
    // The handle is known now: the next upload goes out at once.
    EXPECT_EQ(Call("steam_upload_score", {"daily", 7}), 3);
    EXPECT_EQ(Fake().Calls("UploadLeaderboardScore").back(), "UploadLeaderboardScore 1281 1 7 []");
    // Still the single lookup from the start of the test.
    EXPECT_EQ(Fake().Calls("FindLeaderboard").size(), 1u);
}

TEST_F(SteamLeaderboards, ABufferGivesDetailWordsUpToItsPosition) {
    AddBoard("daily", 0x501);
    struct Case {
        // How many bytes are written, and so where the buffer's position stands. Full words are
        // little-endian: bytes 1, 2, 3, 4 give 0x04030201 = 67305985, and byte 5 alone gives 5. At
        // 300 the data is cut to 256 bytes, which is 64 words.
        int32_t position;
        const char* sent;
        bool truncated;
    };
    const Case cases[] = {
        {5, "[67305985,5]", false},  // bytes 1..5: the last word keeps three zero bytes
        {0, "[]", false},
        {300, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        // 512 bytes leave room for the longest case of 300.
        const int32_t buffer = Buffer_Create(512, kBufferFixed, 1);
        std::vector<uint8_t> bytes(static_cast<size_t>(c.position));
        // The value wraps in a byte, so the byte at index 255 is 0 again.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i + 1);
        // With nothing to write the position stays at 0, which is the case without details.
        if (!bytes.empty()) Buffer_WriteBytes(buffer, bytes.data(), c.position);
        runnertest::ConsoleCapture capture;
        Call("steam_upload_score_buffer", {"daily", 9, buffer});
        // In the first round this frame answers the lookup and sends the waiting upload. Later
        // rounds know the handle and send within the call.
        Frame();
        // The log keeps the uploads of earlier rounds, so the last one is the one to check.
        const std::string sent = Fake().Calls("UploadLeaderboardScore").back();
        if (c.truncated) {
            EXPECT_NE(capture.debug.text.find("steam_upload_score_buffer: requested upload of 300 bytes was truncated "
                                              "to max of 256 bytes\n"),
                      std::string::npos);
            EXPECT_EQ(std::count(sent.begin(), sent.end(), ','), 63);  // 64 words
        } else {
            EXPECT_EQ(sent.substr(sent.find('[')), c.sent);
        }
        Buffer_Free(buffer);
    }
    runnertest::ConsoleCapture capture;
    // The three rounds above took post ids 1 to 3. A buffer that does not exist prints its line
    // but does not refuse the call, so this one still gets 4.
    EXPECT_EQ(Call("steam_upload_score_buffer_ext", {"daily", 9, 999, 0.0}), 4);
    EXPECT_EQ(capture.debug.text, "buffer index 999 does not exist - no data will be uploaded\n");
}

TEST_F(SteamLeaderboards, ADownloadGivesAtMostAHundredEntriesAsJsonText) {
    fakesteam::Board& board = AddBoard("daily", 0x501);
    // User 1000 + i has rank i + 1 and score 5000 - i, so the first entry is rank 1 with 5000 and
    // the second rank 2 with 4999.
    for (int32_t i = 0; i < 150; ++i) {
        board.entries.push_back({1000u + i, i + 1, 5000 - i, {}, std::nullopt});
        Fake().friendNames[1000u + i] = "p" + std::to_string(i);
    }
    // Replaces "p0" with a name holding a quote, a backslash and a line break, which all need
    // escaping in JSON.
    Fake().friendNames[1000] = std::string("a \"quoted\\ name\nwith a line");
    // The words 1 and -1 are the bytes 01 00 00 00 FF FF FF FF, which give "AQAAAP////8=" in
    // base64.
    board.entries[1].details = {1, -1};
    const double id = Call("steam_download_scores", {"daily", 1, 150});
    // The id was the last one taken from the shared counter, so the next one is exactly one
    // higher.
    EXPECT_EQ(id, Async_NextRequestId() - 1);
    Frame();  // the lookup
    // The full range up to 150 is passed on to the client with request type 0, the global list.
    // The limit of 100 shows in the event, not in this request.
    EXPECT_EQ(Fake().Calls("DownloadLeaderboardEntries"),
              std::vector<std::string>{"DownloadLeaderboardEntries 1281 0 1 150"});
    EXPECT_TRUE(g_events.empty());  // the record waits without progress events
    Frame();  // the download's answer, delivered at the same walk
    ASSERT_EQ(g_events.size(), 1u);
    const Event& e = g_events[0];
    EXPECT_EQ(e.at("event_type"), "\"leaderboard_download\"");
    EXPECT_EQ(e.at("id"), std::to_string(static_cast<int>(id)));
    EXPECT_EQ(e.at("status"), "0");
    EXPECT_EQ(e.at("lb_name"), "\"daily\"");
    EXPECT_EQ(e.at("num_entries"), "100");
    // The rendered value has a quote on either side; taking off the first and last character
    // leaves the JSON text itself.
    std::string text = e.at("entries").substr(1, e.at("entries").size() - 2);
    EXPECT_EQ(text.substr(0, 15), "{\n\"entries\": [\n");
    EXPECT_NE(text.find("{ \"name\":\"a \\\"quoted\\\\ name\\u000awith a line\" , \"score\":5000 , \"rank\":1 }"),
              std::string::npos);
    EXPECT_NE(text.find("{ \"name\":\"p1\" , \"score\":4999 , \"rank\":2, \"data\":\"AQAAAP////8=\" }"),
              std::string::npos);
    // Decoding the text shows that the whole of it is valid JSON, which the searches above cannot.
    const int32_t decoded = Json_Decode(text.c_str());
    ASSERT_GE(decoded, 0) << text;
    const std::string all = steamfake::RenderMap(decoded);
    EXPECT_NE(all.find("entries="), std::string::npos);
    // The key must be initialised before it takes a string, and it is freed once the lookup is
    // done.
    ScriptValue key;
    key.InitUnset();
    key.SetString("entries");
    const DsMapEntry* entries = DsMap_Get(decoded)->Find(key);
    key.Free();
    ASSERT_NE(entries, nullptr);
    // The decoded array is held as a list id in the real part of the value, so it is cast back to
    // find the list.
    CDS_List* list = DsList_Find(static_cast<int32_t>(entries->value.real));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->Size(), 100);
    // Each list item checked here is again an id, this time of a map.
    const std::string first = steamfake::RenderMap(static_cast<int32_t>(list->GetItem(0)->real));
    // The name comes back with its escapes undone. RenderMap does not escape, so the inner quotes
    // and the line break stand as they are.
    EXPECT_EQ(first, "{name=\"a \"quoted\\ name\nwith a line\";rank=1;score=5000;}");
    // Comes last, because entries points into this map.
    DsMap_DestroyDirect(decoded);
}

TEST_F(SteamLeaderboards, ZeroEntriesGiveTheOpeningLineThenTheClose) {
    AddBoard("friends", 0x502);
    Call("steam_download_friends_scores", {"friends"});
    Frame();
    // 1282 is the handle 0x502, and type 2 asks for friends, for which the range is 0 to 0.
    EXPECT_EQ(Fake().Calls("DownloadLeaderboardEntries").back(), "DownloadLeaderboardEntries 1282 2 0 0");
    Frame();
    ASSERT_EQ(g_events.size(), 1u);
    // The outer quotes come from the rendering. With no entries the text goes straight from the
    // opening line to "]}".
    EXPECT_EQ(g_events[0].at("entries"), "\"{\n\"entries\": [\n]}\"");
    EXPECT_EQ(g_events[0].at("num_entries"), "0");
}

TEST_F(SteamLeaderboards, AMissingBoardAnswersItsDownloadsAndDropsItsUploads) {
    runnertest::ConsoleCapture capture;
    Call("steam_upload_score", {"nowhere", 1});
    const double id = Call("steam_download_scores_around_user", {"nowhere", -2, 2});
    // One frame is enough: the failed lookup answers the waiting download itself, and no download
    // reaches the client.
    Frame();
    ASSERT_EQ(g_events.size(), 1u);
    // The board name and the entries are the number 0 here, not empty strings, which is why they
    // carry no quotes.
    EXPECT_EQ(g_events[0], (Event{{"event_type", "\"leaderboard_download\""},
                                  {"id", std::to_string(static_cast<int>(id))},
                                  {"status", "-1"},
                                  {"lb_name", "0"},
                                  {"num_entries", "0"},
                                  {"entries", "0"}}));
    EXPECT_NE(capture.debug.text.find("Failed to find leaderboard \"nowhere\"\n"), std::string::npos);
    // The failed lookup leaves neither a row for the board nor anything in its queue. The upload
    // is dropped without an event.
    EXPECT_EQ(Leaderboard_RowCount(), 0);
    EXPECT_EQ(Leaderboard_QueuedCount(), 0);
    Frame();
    EXPECT_EQ(g_events.size(), 1u);
    EXPECT_TRUE(Fake().Calls("Upload").empty());
}

TEST_F(SteamLeaderboards, IoFailedLookupsRetryABoundedNumberOfTimes) {
    AddBoard("daily", 0x501);
    struct Case {
        // How many answers in a row fail. After 3 failures the third retry succeeds; with 4 that
        // retry fails too and the download is answered with -1.
        int32_t failures;
        bool found;
    };
    for (const Case c : {Case{3, true}, Case{4, false}}) {
        SCOPED_TRACE(c.failures);
        TearDown();
        // The base SetUp is named because this fixture's own version also runs Start, which the
        // next line does.
        SteamFakeTest::SetUp();
        Start();
        // The new set-up starts from a fresh fake, so the board has to be added again.
        AddBoard("daily", 0x501);
        Fake().ioFailures = c.failures;
        runnertest::ConsoleCapture capture;
        Call("steam_download_scores", {"daily", 1, 10});
        // The found case needs four frames for the lookups and a fifth for the download; the sixth
        // would show an answer too many.
        for (int i = 0; i < 6; ++i) Frame();
        // The first lookup and three retries make four in both cases; the outcomes differ only in
        // how the fourth one ends.
        EXPECT_EQ(Fake().Calls("FindLeaderboard").size(), c.found ? 4u : 4u);
        size_t retries = 0;
        // Moving on by one character after a match keeps the search from finding the same one
        // again.
        for (size_t at = 0; (at = capture.debug.text.find("- retrying\n", at)) != std::string::npos; ++at) ++retries;
        EXPECT_EQ(retries, 3u);
        ASSERT_EQ(g_events.size(), 1u);
        EXPECT_EQ(g_events[0].at("status"), c.found ? "0" : "-1");
    }
}

TEST_F(SteamLeaderboards, IoFailuresOfUploadsAndDownloadsAnswerWithFailure) {
    AddBoard("daily", 0x501).entries.push_back({1, 1, 10, {}, std::nullopt});
    // The board is found before any failure is set. The upload and the download then go straight
    // out, and the two failures hit them and not the lookup.
    Call("steam_create_leaderboard", {"daily", 1, 0});
    Frame();
    EXPECT_EQ(Fake().Calls("FindOrCreateLeaderboard"), std::vector<std::string>{"FindOrCreateLeaderboard daily 1 0"});
    runnertest::ConsoleCapture capture;
    Fake().ioFailures = 2;
    Call("steam_upload_score", {"daily", 10});
    Call("steam_download_scores", {"daily", 1, 5});
    Frame();
    ASSERT_EQ(g_events.size(), 2u);
    // Picked by type, so the order in which the two events arrive does not matter.
    const Event upload = steamfake::EventOf("leaderboard_upload");
    EXPECT_EQ(upload.at("success"), "0");
    EXPECT_EQ(upload.at("updated"), "0");
    const Event download = steamfake::EventOf("leaderboard_download");
    EXPECT_EQ(download.at("status"), "-1");
    EXPECT_EQ(download.at("num_entries"), "0");
    EXPECT_TRUE(steamfake::InOrder(capture.debug.text, {"IO Error uploading score 10 to \"daily\"\n",
                                                         "Download leaderboard scores: IO Failure\n"}))
        << capture.debug.text;
}

TEST_F(SteamLeaderboards, CreatingAFoundOrRunningBoardStartsNothingNew) {
    EXPECT_EQ(Call("steam_create_leaderboard", {"new board", 2, 1}), 1);
    EXPECT_EQ(Call("steam_create_leaderboard", {"new board", 2, 1}), 1);  // in flight
    Frame();
    EXPECT_EQ(Call("steam_create_leaderboard", {"new board", 2, 1}), 1);  // found
    // Three calls give 1, yet one request reaches the client and one row exists, whether the board
    // was in flight or already found.
    EXPECT_EQ(Fake().Calls("FindOrCreate").size(), 1u);
    EXPECT_EQ(Leaderboard_RowCount(), 1);
}

TEST_F(SteamLeaderboards, WithoutALoggedOnUserNothingStarts) {
    Fake().loggedOn = false;
    runnertest::ConsoleCapture capture;
    EXPECT_EQ(Call("steam_create_leaderboard", {"daily", 1, 0}), 0);
    // Uploads and downloads return an id on success, so their refusal is -1, while creating a
    // board answers 0.
    EXPECT_EQ(Call("steam_upload_score", {"daily", 1}), -1);
    EXPECT_EQ(Call("steam_download_scores", {"daily", 1, 2}), -1);
    EXPECT_EQ(capture.debug.text,
              "Create leaderboard failed: must be logged on\nUpload score failed: must be logged on\n"
              "Download scores failed: must be logged on\n");
    // The prefix covers both the plain lookup and the one that creates a board.
    EXPECT_TRUE(Fake().Calls("Find").empty());
    Fake().loggedOn = true;
    EXPECT_EQ(Call("steam_upload_score", {"daily", 1}), 1);  // no post id was used up
}

// Hostile answers: counts out of range, null names, detail counts past the block.
TEST_F(SteamLeaderboards, UntrustedCountsAndNamesAreClamped) {
    struct Case {
        // What the client claims, set apart from what the board holds: two entries, the first with
        // a single detail word.
        int32_t reportedCount;
        int32_t detailCount;
        bool nullNames;
        const char* entries;
    };
    // A count of -5 reads as none, and INT32_MAX still gives the two entries there are. A detail
    // count of 1000 is held to 64 words, and -3 gives no details.
    const Case cases[] = {
        {-5, 0, false, "0"},
        {INT32_MAX, 1000, false, "2"},
        {2, -3, true, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reportedCount);
        TearDown();
        // Named for the base again, since Start follows on its own.
        SteamFakeTest::SetUp();
        Start();
        fakesteam::Board& board = AddBoard("daily", 0x501);
        board.entries = {{1, 1, 10, {7}, c.detailCount}, {2, 2, 9, {}, std::nullopt}};
        board.reportedCount = c.reportedCount;
        if (c.nullNames) {
            // Both the player name and the board name come back null, and both must read as empty
            // strings.
            Fake().friendNames[1] = std::nullopt;
            Fake().boardNameOverride[0x501] = std::nullopt;
        }
        Call("steam_download_scores", {"daily", 1, 10});
        Frame();
        Frame();
        ASSERT_EQ(g_events.size(), 1u);
        EXPECT_EQ(g_events[0].at("num_entries"), c.entries);
        const std::string text = g_events[0].at("entries");
        if (c.detailCount > 0) {
            // 64 words at most, the first the entry's own and the rest zero.
            EXPECT_NE(text.find("\"data\":\"BwAAAAAAAAAAAAAA"), std::string::npos) << text;
            // The 8 skips the marker itself, so data stands on the first base64 character.
            const size_t data = text.find("\"data\":\"") + 8;
            // 256 bytes make 86 groups of three, the last one padded, and 86 * 4 = 344 characters.
            EXPECT_EQ(text.find('"', data) - data, 344u);  // base64 of 256 bytes
        }
        if (c.nullNames) {
            EXPECT_EQ(g_events[0].at("lb_name"), "\"\"");
            // The closing brace directly after the rank shows that the negative detail count wrote
            // no "data" field.
            EXPECT_NE(text.find("{ \"name\":\"\" , \"score\":10 , \"rank\":1 }"), std::string::npos) << text;
        }
        // Whatever counts and names the client reports, the text without its outer quotes must
        // still decode.
        EXPECT_EQ(Json_Decode(text.substr(1, text.size() - 2).c_str()) >= 0, true);
    }
}

}  // namespace steam_leaderboards
