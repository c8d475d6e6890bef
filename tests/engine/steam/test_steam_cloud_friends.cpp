// Steam over the fake client library: cloud files, sharing and Workshop
// publishing; screenshots, the overlay, names, ids and languages.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "engine/steam/SteamServices.h"
#include "engine/system/RunnerPaths.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/steam/SteamFakeSupport.h"

namespace steam_cloud_friends {

using steamfake::Event;
using steamfake::g_events;

// Calls the script functions through Call and CallText over the fake client, then checks the
// result, the fake's log, the debug console text and the events in g_events. The fixture maps the
// save area onto a temporary folder, so local files can be planted there with SaveFile. Settings
// on Fake() made before a call decide how the client answers it. Answers to asynchronous work
// arrive in Frame, so the number of Frame calls in a test is part of what it checks: a publish,
// for example, needs one for its shares and one for its own answer.
class SteamWithFiles : public steamfake::SteamFakeTest {
protected:
    void SetUp() override {
        // The folders are mapped before Start, so Steam already sees the temporary save area when
        // it comes up. ASSERT stops the set-up there if the folder could not be made or mapped.
        SteamFakeTest::SetUp();
        ASSERT_TRUE(dir_.Made());
        ASSERT_TRUE(folders_.Use(dir_.Path(), true, false));
        Start();
    }
    void TearDown() override {
        // The mapping is undone while dir_ still exists, because the members are destroyed after
        // TearDown has returned.
        folders_.Restore();
        SteamFakeTest::TearDown();
    }
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on return. Binary mode keeps the bytes as given, and the name is joined on without a
    // separator, so the save path must end in one.
    void SaveFile(const std::string& name, const std::string& bytes) {
        std::ofstream(filetest::MappedFolders::save + name, std::ios::binary) << bytes;
    }
    // Declared before folders_, and so destroyed after it: the mapping goes first, then the folder
    // it points to.
    filetest::TempFolder dir_{"steam_cloud"};
    filetest::MappedFolders folders_;
};

// ---------------------------------------------------------------------------
// Cloud files

TEST_F(SteamWithFiles, FilesAreWrittenAndReadBack) {
    // Drops the start-up calls, so that the exact comparison below sees this write alone.
    Fake().log.clear();
    EXPECT_EQ(Call("steam_file_write", {"save.txt", "hello", 5}), 1);
    // One script write makes three client calls, and their order is checked along with their
    // arguments.
    EXPECT_EQ(Fake().log, (std::vector<std::string>{"FileForget save.txt", "FileWrite save.txt 5",
                                                      "SetSyncPlatforms save.txt -1"}));
    // CallText renders a string inside quotes, which is how a text result is told from a number.
    EXPECT_EQ(CallText("steam_file_read", {"save.txt"}), "\"hello\"");
    EXPECT_EQ(Call("steam_file_exists", {"save.txt"}), 1);
    EXPECT_EQ(Call("steam_file_persisted", {"save.txt"}), 1);
    EXPECT_EQ(Call("steam_file_size", {"save.txt"}), 5);
    EXPECT_EQ(Call("steam_get_quota_total"), 1000000);
    EXPECT_EQ(Call("steam_get_quota_free"), 600000);
    // The account and application switches give different answers, so mixing the two up would fail
    // here.
    EXPECT_EQ(Call("steam_is_cloud_enabled_for_account"), 1);
    EXPECT_EQ(Call("steam_is_cloud_enabled_for_app"), 0);
    EXPECT_EQ(Call("steam_file_delete", {"save.txt"}), 1);
    // The second delete finds no file and gives 0.
    EXPECT_EQ(Call("steam_file_delete", {"save.txt"}), 0);
}

TEST_F(SteamWithFiles, AWriteNeverReadsPastItsText) {
    // The length is clamped to the three characters of the text: 100 becomes 3, 2 stays 2 and -4
    // becomes 0.
    const std::pair<int32_t, const char*> cases[] = {{100, "FileWrite a 3"}, {2, "FileWrite a 2"}, {-4, "FileWrite a 0"}};
    for (const auto& [length, sent] : cases) {
        Fake().log.clear();
        Call("steam_file_write", {"a", "abc", length});
        // Entry 0 is the FileForget that goes before the write, so the write itself is entry 1.
        EXPECT_EQ(Fake().log.at(1), sent);
    }
}

TEST_F(SteamWithFiles, ReadsOfMissingOrUntrustedFilesGiveTheEmptyString) {
    runnertest::ConsoleCapture capture;
    EXPECT_EQ(CallText("steam_file_read", {"none"}), "\"\"");
    EXPECT_EQ(capture.debug.text, "File read failed: file does not exist\n");
    Fake().files["big"] = "0123456789";
    // The file holds ten bytes. A size that is negative, zero or larger than the content gives the
    // empty string, not a shortened or padded text.
    for (int32_t size : {INT32_MAX, -1, 0, 20}) {  // a size the file does not have
        Fake().fileSizeOverride = size;
        EXPECT_EQ(CallText("steam_file_read", {"big"}), "\"\"") << size;
    }
}

TEST_F(SteamWithFiles, ALocalFileIsWrittenFromTheSaveArea) {
    // The explicit length of 3 keeps the zero byte in the middle; built from the bare literal, the
    // string would end after "a".
    SaveFile("local.bin", std::string("a\0b", 3));
    EXPECT_EQ(Call("steam_file_write_file", {"cloud.bin", "local.bin"}), 1);
    EXPECT_EQ(Fake().files["cloud.bin"], std::string("a\0b", 3));
    runnertest::ConsoleCapture capture;
    EXPECT_EQ(Call("steam_file_write_file", {"cloud.bin", "nowhere.bin"}), 0);
    EXPECT_EQ(capture.debug.text, "Failed to find local file nowhere.bin\n");
}

TEST_F(SteamWithFiles, SharingAFile) {
    struct Case {
        bool loggedOn;
        bool exists;
        int32_t io;
        int32_t answer;
        // What the call returns at once. An upload that starts gives 1 even if it fails later, as
        // with answer 5 or the IO failure; such a failure shows in the console lines after the
        // frame.
        double result;
        std::string lines;
    };
    const Case cases[] = {
        {false, true, 0, 1, 0, "File share failed: must be logged on\n"},
        {true, false, 0, 1, 0, "File share failed: \"f\" does not exist, must write first\n"},
        {true, true, 0, 1, 1, "Uploading f to cloud...\nFile share success\n"},
        {true, true, 0, 5, 1, "Uploading f to cloud...\nFile share failed with error: 5\n"},
        {true, true, 1, 1, 1, "Uploading f to cloud...\nFile share failed : IO Failure\n"},
    };
    for (const Case& c : cases) {
        Fake().loggedOn = c.loggedOn;
        // The fake lives through the whole loop, so the file of the previous case has to go before
        // "f" is set or left out.
        Fake().files.clear();
        if (c.exists) Fake().files["f"] = "x";
        Fake().ioFailures = c.io;
        Fake().shareResult = c.answer;
        runnertest::ConsoleCapture capture;
        EXPECT_EQ(Call("steam_file_share", {"f"}), c.result);
        // Delivers the answer to the share. The first two cases started none, and their text stays
        // at the one refusal line.
        Frame();
        EXPECT_EQ(capture.debug.text, c.lines);
    }
}

// ---------------------------------------------------------------------------
// Publishing

TEST_F(SteamWithFiles, APublishWithoutPreviewSharesOneFileThenPublishes) {
    Fake().files["mod.zip"] = "zip";
    runnertest::ConsoleCapture capture;
    EXPECT_EQ(Call("steam_publish_workshop_file", {"mod.zip", "", "Hat", "A hat"}), 1);
    EXPECT_TRUE(Steam_PublishInProgress());
    // While the first publish runs, a second one is refused with 0 and shares nothing, which is
    // why a single FileShare is logged.
    EXPECT_EQ(Call("steam_publish_workshop_file", {"mod.zip", "", "Hat", "A hat"}), 0);
    EXPECT_EQ(Fake().Calls("FileShare"), std::vector<std::string>{"FileShare mod.zip"});
    Frame();  // the share answers: the publish starts
    // The preview name is empty, which leaves the two spaces between "mod.zip" and 480.
    EXPECT_EQ(Fake().Calls("PublishWorkshopFile"),
              std::vector<std::string>{"PublishWorkshopFile mod.zip  480 Hat A hat 0 0 0"});
    EXPECT_TRUE(Steam_PublishInProgress());
    Frame();
    EXPECT_FALSE(Steam_PublishInProgress());
    EXPECT_EQ(capture.debug.text,
              "workshop publish - uploading to cloud...\nWorkshop publish already in progress...\n"
              "File share success\nworkshop publish success\n");
    EXPECT_TRUE(g_events.empty());  // nothing reaches the scripts
}

TEST_F(SteamWithFiles, AFailedShareMakesNoPublishAndANewOneMayStart) {
    Fake().files = {{"mod.zip", "zip"}, {"pic.png", "png"}};
    // This one answer serves both shares, the file's and the preview's.
    Fake().shareResult = 9;
    EXPECT_EQ(Call("steam_publish_workshop_file", {"mod.zip", "pic.png", "Hat", "A hat"}), 1);
    // Both shares go out within the call, before either has answered.
    EXPECT_EQ(Fake().Calls("FileShare").size(), 2u);
    Frame();
    // The failed shares end the publish and release the in-progress state, or the second attempt
    // below would be refused.
    EXPECT_TRUE(Fake().Calls("PublishWorkshopFile").empty());
    EXPECT_FALSE(Steam_PublishInProgress());
    Fake().shareResult = 1;
    // Now the shares succeed and the publish fails instead. The first Frame answers the shares and
    // starts the publish, the second brings its error code 2.
    Fake().publishResult = 2;
    runnertest::ConsoleCapture capture;
    EXPECT_EQ(Call("steam_publish_workshop_file", {"mod.zip", "pic.png", "Hat 2", "again"}), 1);
    Frame();
    Frame();
    EXPECT_EQ(Fake().Calls("PublishWorkshopFile").size(), 1u);
    EXPECT_NE(capture.debug.text.find("Error publishing to workshop - error code 2\n"), std::string::npos);
    EXPECT_FALSE(Steam_PublishInProgress());
}

TEST_F(SteamWithFiles, APublishThatCannotStartDoesNotHoldTheNextOne) {
    Fake().files = {{"mod.zip", "zip"}, {"pic.png", "png"}};
    struct Case {
        // With 0 the file's share is refused and with 1 the preview's, both inside the call, so it
        // returns 0. With 2 both shares start and the publish is refused during the frame, when
        // the call has already returned 1.
        int32_t startingFirst;  // calls that start before the one that does not
        double result;
        const char* line;
    };
    // The file's share, the preview's share, then the publish call.
    const Case cases[] = {
        {0, 0, "Workshop publish error - the file share could not start\n"},
        {1, 0, "Workshop publish error - the file share could not start\n"},
        {2, 1, "Error publishing to workshop - the publish could not start\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startingFirst);
        Fake().callsThatDoNotStart = 1;
        Fake().callsStartingFirst = c.startingFirst;
        // Taken before the call as the level to return to. In the second case the file's share has
        // already started when the preview's is refused, and it must not stay behind either.
        const int32_t waiting = Steam_WaitingCallResults();
        runnertest::ConsoleCapture capture;
        EXPECT_EQ(Call("steam_publish_workshop_file", {"mod.zip", "pic.png", "T", "D"}), c.result);
        Frame();
        EXPECT_FALSE(Steam_PublishInProgress());
        EXPECT_NE(capture.debug.text.find(c.line), std::string::npos) << capture.debug.text;
        EXPECT_EQ(Steam_WaitingCallResults(), waiting);  // nothing is left waiting for an answer that never comes
        // The fake has used up its one refusal, so the case did reach the call it was aimed at.
        EXPECT_EQ(Fake().callsThatDoNotStart, 0);
    }
}

TEST_F(SteamWithFiles, APublishNeedsItsFilesAndALoggedOnUser) {
    runnertest::ConsoleCapture capture;
    // Three calls meet the three checks in turn: the file, the preview, then the log-on. The cause
    // of the refusal before is removed each time, so the next line of text comes from the next
    // check.
    EXPECT_EQ(Call("steam_publish_workshop_file", {"mod.zip", "", "T", "D"}), 0);
    Fake().files["mod.zip"] = "zip";
    EXPECT_EQ(Call("steam_publish_workshop_file", {"mod.zip", "pic.png", "T", "D"}), 0);
    Fake().loggedOn = false;
    EXPECT_EQ(Call("steam_publish_workshop_file", {"mod.zip", "", "T", "D"}), 0);
    EXPECT_EQ(capture.debug.text, "Write file \"mod.zip\" to remote storage first\n"
                                  "Write file \"pic.png\" to remote storage first\n"
                                  "Workshop publish error - user must be logged on\n");
    // All three refusals come before the first share.
    EXPECT_TRUE(Fake().Calls("FileShare").empty());
}

// ---------------------------------------------------------------------------
// Screenshots, overlay, names

TEST_F(SteamWithFiles, TwoScreenshotRequestsBetweenPollsAreOne) {
    Fake().Broadcast(ScreenshotRequested_t{});
    Fake().Broadcast(ScreenshotRequested_t{});
    Frame();
    // The request is a flag and not a count: two callbacks raise it once, and reading it lowers
    // it, so the second read gives 0.
    EXPECT_EQ(Call("steam_is_screenshot_requested"), 1);
    EXPECT_EQ(Call("steam_is_screenshot_requested"), 0);
}

TEST_F(SteamWithFiles, AScreenshotIsSentFromTheSaveAreaOrNotAtAll) {
    SaveFile("shot.png", "png");
    EXPECT_EQ(Call("steam_send_screenshot", {"shot.png", 640, 360}), 77);
    // The client gets the full path in the save area, no thumbnail, then the width and height.
    EXPECT_EQ(Fake().Calls("AddScreenshotToLibrary"),
              std::vector<std::string>{"AddScreenshotToLibrary " + filetest::MappedFolders::save +
                                       "shot.png <null> 640 360"});
    runnertest::ConsoleCapture capture;
    EXPECT_EQ(Call("steam_send_screenshot", {"gone.png", 640, 360}), -1);
    EXPECT_EQ(capture.debug.text, "steam_send_screenshot: failed to find file gone.png\n");
    // Still the one call from above: a missing file is caught before the client is asked.
    EXPECT_EQ(Fake().Calls("AddScreenshotToLibrary").size(), 1u);
}

TEST_F(SteamWithFiles, TheOverlayOpensItsSixDialogsAndFollowsItsCallback) {
    const char* names[] = {"Friends", "Community", "Players", "Settings", "OfficialGameGroup", "Achievements"};
    // Runs from one below the valid range 0 to 5 to one above it. Both ends must give 0 and leave
    // the log empty.
    for (int32_t i = -1; i <= 6; ++i) {
        Fake().log.clear();
        const bool known = i >= 0 && i < 6;
        EXPECT_EQ(Call("steam_activate_overlay", {i}), known ? 1 : 0) << i;
        EXPECT_EQ(Fake().log, known ? std::vector<std::string>{std::string("ActivateGameOverlay ") + names[i]}
                                    : std::vector<std::string>{});
    }
    EXPECT_EQ(Call("steam_is_overlay_enabled"), 1);
    runnertest::ConsoleCapture capture;
    // The state changes when the callback is dispatched in Frame, not when it is broadcast.
    Fake().Broadcast(GameOverlayActivated_t{1});
    Frame();
    EXPECT_EQ(Call("steam_is_overlay_activated"), 1);
    Fake().Broadcast(GameOverlayActivated_t{0});
    Frame();
    EXPECT_EQ(Call("steam_is_overlay_activated"), 0);
    EXPECT_EQ(capture.debug.text, "Steam overlay now active\nSteam overlay now inactive\n");
    EXPECT_EQ(Call("steam_activate_overlay_browser", {"https://example.invalid/"}), 1);
    EXPECT_EQ(Call("steam_activate_overlay_store", {480}), 1);
    EXPECT_EQ(Call("steam_activate_overlay_user", {"steamid", int64_t{99}}), 1);
    // The common start of the three names gathers the page, store and user calls and leaves out
    // the plain dialogs.
    EXPECT_EQ(Fake().Calls("ActivateGameOverlayTo"),
              (std::vector<std::string>{"ActivateGameOverlayToWebPage https://example.invalid/",
                                        "ActivateGameOverlayToStore 480 0", "ActivateGameOverlayToUser steamid 99"}));
}

TEST_F(SteamWithFiles, PlayerAndApplicationAnswers) {
    EXPECT_EQ(CallText("steam_get_persona_name"), "\"Player One\"");
    EXPECT_EQ(CallText("steam_get_user_steam_id"), "i64:76561197971525103");
    // The account id is the low 32 bits of the Steam id: 76561197971525103 - 76561197960265728 =
    // 11259375.
    EXPECT_EQ(Call("steam_get_user_account_id"), 11259375);
    EXPECT_EQ(Call("steam_is_user_logged_on"), 1);
    EXPECT_EQ(Call("steam_get_app_id"), 480);
    EXPECT_EQ(CallText("steam_current_game_language", {0}), "\"english\"");
    EXPECT_EQ(CallText("steam_available_languages", {"ignored"}), "\"english,german\"");
    // Null texts from the library read as empty.
    Fake().personaName = std::nullopt;
    Fake().language = std::nullopt;
    EXPECT_EQ(CallText("steam_get_persona_name"), "\"\"");
    EXPECT_EQ(CallText("steam_current_game_language", {0}), "\"\"");
}

TEST_F(SteamWithFiles, ANameSteamKnowsArrivesAfterTheStepAndOneItFetchesOnceKnown) {
    Fake().friendNames[5] = std::string("Known");
    Fake().friendNames[6] = std::string("Fetched");
    // The fake reports this name as still being fetched for two requests: the one made by the call
    // and the one in the first Frame. The third request, in the second Frame, finds it.
    Fake().namesToFetch[6] = 2;
    const double known = Call("steam_get_user_persona_name", {int64_t{5}});
    const double fetched = Call("steam_get_user_persona_name", {int64_t{6}});
    EXPECT_NE(known, fetched);
    // The known name already has its event posted and only waits for delivery, so the pending
    // count covers user 6 alone.
    EXPECT_EQ(Steam_PendingPersonaNames(), 1);
    Frame();  // asked again: still fetching; the known one is delivered
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0], (Event{{"id", std::to_string(static_cast<int>(known))},
                                  {"event_type", "\"user_persona_name\""},
                                  {"persona_name", "\"Known\""},
                                  {"steamid", "i64:5"}}));
    Frame();  // now known: posted, delivered at this walk
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[1].at("id"), std::to_string(static_cast<int>(fetched)));
    EXPECT_EQ(g_events[1].at("persona_name"), "\"Fetched\"");
    EXPECT_EQ(Steam_PendingPersonaNames(), 0);
    Frame();
    // A further frame neither repeats an event nor asks again: the three requests are one from the
    // call and two from the frames.
    EXPECT_EQ(g_events.size(), 2u);
    EXPECT_EQ(Fake().Calls("RequestUserInformation 6").size(), 3u);
}

}  // namespace steam_cloud_friends
