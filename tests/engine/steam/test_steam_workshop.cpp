// Steam over the fake client library: Workshop items (the start-up listing
// and the whitelist of their folders, install and update information,
// queries, item updates, subscriptions, downloads and the item callbacks).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/code/ScriptValue.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/io/StringFilterList.h"
#include "engine/system/RunnerPaths.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/steam/SteamFakeSupport.h"

namespace steam_workshop {

using steamfake::Event;
using steamfake::g_events;

// State bits the fake Steam reports for an item, joined with |. For example kInstalled | kLegacy
// is 6, an installed item whose path names a single file instead of a folder.
constexpr uint32_t kInstalled = 4;
constexpr uint32_t kLegacy = 2;

// Shared fixture. The save area lies in a temporary folder, and the whitelist and the save prefix
// are global state, so SetUp and TearDown both reset them; otherwise folders allowed by one test
// would still be allowed in the next. Tests fill Fake() first and then call Start(), because
// start-up itself lists the items.
class SteamWorkshop : public steamfake::SteamFakeTest {
protected:
    void SetUp() override {
        SteamFakeTest::SetUp();
        // A fatal failure here leaves SetUp at once and googletest skips the test body, so no test
        // runs against unmapped folders. TearDown still runs.
        ASSERT_TRUE(dir_.Made());
        ASSERT_TRUE(folders_.Use(dir_.Path(), true, false));
        StringFilterList_Clear(SaveAllowList);
        Runner_SetSavePrePend(filetest::MappedFolders::save.c_str());
    }
    void TearDown() override {
        StringFilterList_Clear(SaveAllowList);
        Runner_SetSavePrePend(nullptr);
        folders_.Restore();
        SteamFakeTest::TearDown();
    }
    // Steam again from scratch, in the same folders.
    void Restart() {
        // The calls name the base class, so this fixture's own SetUp and TearDown are not entered
        // and the mapped folders survive. The whitelist is not part of the base class's state
        // here, so it is cleared by hand; without that, a later case would see the folders of an
        // earlier one.
        SteamFakeTest::TearDown();
        SteamFakeTest::SetUp();
        StringFilterList_Clear(SaveAllowList);
        Runner_SetSavePrePend(filetest::MappedFolders::save.c_str());
    }
    std::string Folder(const std::string& name) { return dir_.Path() + "/ws/" + name; }
    // The last three values describe a download: none running, 0 of 0 bytes. A test that needs one
    // pushes the item itself, as UpdateInfoAndProgress does. The size on disk is 2048 for each
    // item added here.
    void AddItem(uint64_t id, uint32_t state, bool installed, const std::string& folder) {
        Fake().items.push_back({id, state, installed, folder, 2048, false, 0, 0});
    }
    int32_t NewMap() { return DsMap_Create(); }
    std::string MapText(int32_t map) { return steamfake::RenderMap(map); }
    // The whitelist lines printed.
    static int32_t WhitelistLines(const std::string& text) {
        int32_t n = 0;
        // The ++at steps one past the start of the hit, so the next search cannot find the same
        // line again. The loop ends when find gives npos.
        for (size_t at = 0; (at = text.find("Adding Workshop Item to whitelist: ", at)) != std::string::npos; ++at) ++n;
        return n;
    }

    filetest::TempFolder dir_{"steam_ws"};
    filetest::MappedFolders folders_;
};

TEST_F(SteamWorkshop, TheGamesFirstLoadListsItemsWhoseFoldersStartUpWhitelisted) {
    AddItem(12, kInstalled, true, Folder("12"));
    // Steam may give the folder with its slash already there. The whitelist line below must still
    // end in one slash, not two.
    AddItem(34, kInstalled, true, Folder("34") + "/");
    runnertest::ConsoleCapture capture;
    Start();
    EXPECT_TRUE(steamfake::InOrder(capture.debug.text,
                                   {"Found 2 subscribed items\n", "Adding Workshop Item to whitelist: " + Folder("12") + "/\n",
                                    "Adding Workshop Item to whitelist: " + Folder("34") + "/\n"}))
        << capture.debug.text;
    // Drops the start-up lines, so that the count of whitelist lines further down covers the
    // script calls alone.
    capture.debug.text.clear();

    const int32_t list = DsList_Create();
    EXPECT_EQ(Call("steam_ugc_get_subscribed_items", {list}), 2);
    CDS_List* ids = DsList_Find(list);
    // Fatal on purpose: the next lines dereference items 0 and 1.
    ASSERT_EQ(ids->Size(), 2);
    EXPECT_EQ(steamfake::Render(*ids->GetItem(0)), "i64:12");
    EXPECT_EQ(steamfake::Render(*ids->GetItem(1)), "i64:34");

    const int32_t map = NewMap();
    EXPECT_EQ(Call("steam_ugc_get_item_install_info", {int64_t{12}, map}), 1);
    // The whole map is compared as text, so an extra or renamed key fails too. Texts are rendered
    // in quotes and numbers bare.
    EXPECT_EQ(MapText(map), "{folder=\"" + Folder("12") + "\";legacy_item=0;size_on_disk=2048;}");
    EXPECT_EQ(WhitelistLines(capture.debug.text), 0);  // already there from start-up
    // One call comes from start-up and one from the script function. 1024 is the size of the
    // folder buffer, terminator included.
    EXPECT_EQ(Fake().Calls("GetItemInstallInfo 12"),
              (std::vector<std::string>{"GetItemInstallInfo 12 1024", "GetItemInstallInfo 12 1024"}));

    // The file built-ins may now open the item's files, and only those.
    char path[1024];
    LoadSave_ResolveSavePath(path, sizeof path, (Folder("12") + "/config.ini").c_str());
    EXPECT_EQ(std::string(path), Folder("12") + "/config.ini");
    // "12" is a prefix of "123", so this shows why the whitelist entry ends in a slash:
    // ".../ws/12/" does not match ".../ws/123/config.ini". A refused path comes back as an empty
    // text.
    LoadSave_ResolveSavePath(path, sizeof path, (Folder("123") + "/config.ini").c_str());
    EXPECT_EQ(std::string(path), "");
}

TEST_F(SteamWorkshop, InstallInfoOfItemsNotInstalledOrWithNoMap) {
    AddItem(5, 0, false, "");
    AddItem(6, kInstalled, true, Folder("6"));
    Start();
    const int32_t map = NewMap();
    // A leftover key shows that the map is emptied even when the call returns 0; a script must not
    // read the previous item's values as this one's.
    DsMap_AddReal(map, "stale", 1);
    EXPECT_EQ(Call("steam_ugc_get_item_install_info", {int64_t{5}, map}), 0);
    EXPECT_EQ(MapText(map), "{}");
    // Map -1 stands for no map. The result still tells whether the item is installed: 1 for item
    // 6, 0 for the unknown 999.
    EXPECT_EQ(Call("steam_ugc_get_item_install_info", {int64_t{6}, -1}), 1);
    EXPECT_EQ(Call("steam_ugc_get_item_install_info", {int64_t{999}, -1}), 0);
}

TEST_F(SteamWorkshop, ANegativeListIndexFetchesNothing) {
    AddItem(12, kInstalled, true, Folder("12"));
    Start();
    // Start-up has already asked for the subscribed items, so the log is emptied before checking
    // that the call below does not ask again.
    Fake().log.clear();
    EXPECT_EQ(Call("steam_ugc_get_subscribed_items", {-1}), 0);
    EXPECT_TRUE(Fake().Calls("GetSubscribedItems").empty());
    // The refused list index does not affect the count, which needs no list.
    EXPECT_EQ(Call("steam_ugc_num_subscribed_items"), 1);
}

TEST_F(SteamWorkshop, OnlyAbsoluteWholeFoldersAreWhitelisted) {
    struct Case {
        std::string folder;
        uint32_t state;
        std::string whitelisted;  // "" when refused
    };
    // 1031 characters, more than the 1024-byte buffer holds. A cut path could name some other
    // folder, so a text that fills the buffer is not whitelisted.
    const std::string longFolder = "/" + std::string(1030, 'a');
    // For a legacy item the part after the last slash is dropped: ".../ws/99/item.bin" gives
    // ".../ws/99/". "item.bin" has no slash, so nothing remains, and an empty entry must not be
    // added. In the "98" case the folder alone would fit, but the file name fills the buffer, so
    // the whole text is refused.
    const Case cases[] = {
        {Folder("99") + "/item.bin", kInstalled | kLegacy, Folder("99") + "/"},  // a legacy item names a file
        {"item.bin", kInstalled | kLegacy, ""},  // a bare name has no folder: nothing, never everything
        {"relative/ws/1", kInstalled, ""},
        {Folder("1") + "/../../etc", kInstalled, ""},
        {"", kInstalled, ""},
        {longFolder, kInstalled, ""},  // fills the buffer: it may be cut short
        {Folder("98") + "/" + std::string(1030, 'f'), kInstalled | kLegacy, ""},  // the same for a legacy file
        {Folder("..x"), kInstalled, Folder("..x") + "/"},  // a name with dots is no step up
    };
    for (const Case& c : cases) {
        // Only the first 60 characters go into a failure message, as two cases are over a thousand
        // long.
        SCOPED_TRACE(c.folder.substr(0, 60));
        // Each case adds item 7 anew and expects an empty whitelist, so Steam and the list both
        // start over.
        Restart();
        AddItem(7, c.state, true, c.folder);
        runnertest::ConsoleCapture capture;
        Start();
        if (c.whitelisted.empty()) {
            EXPECT_EQ(WhitelistLines(capture.debug.text), 0) << capture.debug.text;
            // Stronger than the missing print: no list was created at all.
            EXPECT_EQ(SaveAllowList, nullptr);
        } else {
            EXPECT_NE(capture.debug.text.find("Adding Workshop Item to whitelist: " + c.whitelisted + "\n"),
                      std::string::npos)
                << capture.debug.text;
        }
        const int32_t map = NewMap();
        EXPECT_EQ(Call("steam_ugc_get_item_install_info", {int64_t{7}, map}), 1);
        // The map's folder is the text as Steam gave it (cut to the buffer).
        const std::string expected = c.folder.substr(0, 1023);
        // Position 1 is right after the opening brace, so the folder is the first key rendered.
        EXPECT_EQ(MapText(map).find("folder=\"" + expected + "\""), 1u);
        EXPECT_NE(MapText(map).find((c.state & kLegacy) ? "legacy_item=1" : "legacy_item=0"), std::string::npos);
    }
}

TEST_F(SteamWorkshop, UpdateInfoAndProgress) {
    // The state 8 | 16 | 4 sets needs_update, is_downloading and is_installed; the legacy bit 2 is
    // absent, hence is_legacy=0. The trailing 300 and 900 are the bytes downloaded and the total.
    Fake().items.push_back({8, 8 | 16 | 4, true, Folder("8"), 1, true, 300, 900});
    Start();
    const int32_t map = NewMap();
    EXPECT_EQ(Call("steam_ugc_get_item_update_info", {int64_t{8}, map}), 1);
    EXPECT_EQ(MapText(map),
              "{bytes_downloaded=300;bytes_total=900;is_download_pending=0;is_downloading=1;is_installed=1;"
              "is_legacy=0;needs_update=1;}");
    // Item 9 does not exist: the result is 0 and the values of item 8 are gone from the same map.
    EXPECT_EQ(Call("steam_ugc_get_item_update_info", {int64_t{9}, map}), 0);
    EXPECT_EQ(MapText(map), "{}");
    // Codes 0 to 5 have names. 6 and -1 lie just outside either end and must give "unknown"
    // instead of indexing past a table, while status_code still carries the raw number.
    const std::pair<int32_t, const char*> statuses[] = {{0, "Invalid"},          {1, "PreparingConfig"},
                                                        {2, "PreparingContent"}, {3, "UploadingContent"},
                                                        {4, "UploadingPreviewFile"}, {5, "CommittingChanges"},
                                                        {6, "unknown"},          {-1, "unknown"}};
    for (const auto& [status, name] : statuses) {
        Fake().updateStatus = status;
        EXPECT_EQ(Call("steam_ugc_get_item_update_progress", {int64_t{0x7008}, map}), 1);
        EXPECT_EQ(MapText(map), "{bytes_processed=40;bytes_total=100;status_code=" + std::to_string(status) +
                                    ";status_string=\"" + name + "\";}");
    }
    EXPECT_EQ(Call("steam_ugc_get_item_update_progress", {int64_t{0x7008}, -1}), 1);
}

// Builds one query result. The owner id is chosen so that its low 32 bits, 0x42, give the account
// id 66 that the query test looks for, while the full 64-bit id is 76561197960265794.
SteamUGCDetails_t Details(uint64_t id, const char* title) {
    SteamUGCDetails_t d;
    // Zeroing the whole struct gives the fields not set below a known value and ends the unset
    // texts at once. The cast to void* keeps the compiler from warning about memset on a class
    // type.
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.publishedFileId = id;
    d.result = 1;
    d.consumerAppId = 480;
    std::snprintf(d.title, sizeof d.title, "%s", title);
    std::snprintf(d.tags, sizeof d.tags, "hero,bird");
    d.steamIdOwner = 0x0110000100000042ull;
    d.score = 0.5f;
    d.votesUp = 3;
    return d;
}

TEST_F(SteamWorkshop, AQueryAnswersWithItsResultsAndReleasesItsHandle) {
    Start();
    Fake().queryResults = {Details(21, "Duck hat"), Details(22, "Swan")};
    const ScriptValue query = CallValue("steam_ugc_create_query_user", {0, 1, 2, 3});
    // Query handles travel as 64-bit integers. The check is fatal because query.i64 is read from
    // here on.
    ASSERT_EQ(query.Kind(), kKindInt64);
    // The script passes list type, matching type, sort order and page (0, 1, 2, 3). The function
    // adds the user's account id in front and the creator and consumer apps, 0 and 480, before the
    // page.
    EXPECT_EQ(Fake().Calls("CreateQueryUserUGCRequest").back(), "CreateQueryUserUGCRequest 11259375 0 1 2 0 480 3");
    EXPECT_EQ(Call("steam_ugc_query_set_search_text", {query.i64, "duck"}), 1);
    EXPECT_EQ(Call("steam_ugc_query_set_return_total_only", {query.i64, 0}), 1);
    const double id = Call("steam_ugc_send_query", {query.i64});
    // The answer arrives only when a frame runs the callbacks; until then the request is pending
    // and no event exists.
    Frame();
    ASSERT_EQ(g_events.size(), 1u);
    const Event& e = g_events[0];
    EXPECT_EQ(e.at("id"), std::to_string(static_cast<int>(id)));
    EXPECT_EQ(e.at("result"), "1");
    EXPECT_EQ(e.at("num_results"), "2");
    EXPECT_EQ(e.at("total_matching"), "12");
    EXPECT_EQ(e.at("cached_data"), "1");
    EXPECT_EQ(e.at("ugc_query_handle"), "i64:" + std::to_string(query.i64));
    const std::string list = e.at("results_list");
    EXPECT_EQ(list.substr(0, 2), "[{");
    EXPECT_NE(list.find("title=\"Duck hat\""), std::string::npos);
    EXPECT_NE(list.find("},{"), std::string::npos);
    EXPECT_NE(list.find("account_id_owner=66;"), std::string::npos);
    EXPECT_NE(list.find("steam_id_owner=i64:76561197960265794;"), std::string::npos);
    EXPECT_NE(list.find("tags=\"hero,bird\";"), std::string::npos);
    EXPECT_NE(list.find("score=0.5;"), std::string::npos);
    size_t keys = 0;
    // Starts at the first map's opening brace and ends with its closing one: the length equals the
    // index of "},{", which makes up for skipping the leading "[". A semicolon follows each key's
    // value and no text in Details holds one, so counting them counts keys.
    const std::string first = list.substr(1, list.find("},{"));
    for (char ch : first) keys += ch == ';';
    EXPECT_EQ(keys, 27u);
    // Exactly one release, of this handle. The event still carries the handle's number, but by now
    // it no longer names a live query.
    EXPECT_EQ(Fake().releasedQueries, std::vector<uint64_t>{static_cast<uint64_t>(query.i64)});
}

TEST_F(SteamWorkshop, AFailedOrHostileQueryStillReleasesItsHandle) {
    // One bad answer each. An empty "reported" leaves the fake's own count of 2 in place.
    struct Case {
        int32_t resultCode;
        std::optional<uint32_t> reported;
        bool io;
        const char* numResults;
        int32_t listed;  // -1: no "results_list"
    };
    // 0xFFFFFFFF read as a signed 32-bit count is -1 and becomes 0. 5000 is limited to 1000, which
    // is also what num_results says; the fake has details for only two of those indexes, so the
    // list holds two maps.
    const Case cases[] = {
        {2, std::nullopt, false, "2", -1},   // not a success: no list
        {1, std::nullopt, true, "0", -1},    // an IO failure: result 0
        {1, 0xFFFFFFFFu, false, "0", -1},    // a negative count
        {1, 5000u, false, "1000", 2},        // more than it has: the walk is bounded, refusals are skipped
    };
    for (const Case& c : cases) {
        Restart();
        Start();
        Fake().queryResults = {Details(21, "a"), Details(22, "b")};
        Fake().queryResultCode = c.resultCode;
        Fake().queryCountOverride = c.reported;
        Fake().ioFailures = c.io ? 1 : 0;
        // The handle need not come from a create call here; what counts is that 0x900 is released
        // whatever the answer was.
        Call("steam_ugc_send_query", {int64_t{0x900}});
        Frame();
        ASSERT_EQ(g_events.size(), 1u);
        const Event& e = g_events[0];
        EXPECT_EQ(e.at("result"), c.io ? "0" : std::to_string(c.resultCode));
        EXPECT_EQ(e.at("num_results"), c.numResults);
        EXPECT_EQ(e.count("results_list"), c.listed < 0 ? 0u : 1u);
        if (c.listed >= 0) {
            const std::string list = e.at("results_list");
            // Each listed result renders as one map, and no text in it contains a brace, so the
            // braces count the results.
            EXPECT_EQ(std::count(list.begin(), list.end(), '{'), c.listed);
        }
        EXPECT_EQ(Fake().releasedQueries, std::vector<uint64_t>{0x900});
    }
}

TEST_F(SteamWorkshop, UnterminatedTextFieldsAreCutAtTheirSize) {
    Start();
    SteamUGCDetails_t d = Details(30, "");
    // Fills both fields to the last byte with no terminator. Read as plain C strings they would
    // run on into the following fields, so the lengths expected below, 129 and 256, are the full
    // field sizes.
    std::memset(d.title, 'T', sizeof d.title);
    std::memset(d.url, 'u', sizeof d.url);
    Fake().queryResults = {d};
    Call("steam_ugc_request_item_details", {int64_t{30}, 60});
    Frame();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0].at("event_type"), "\"ugc_item_details\"");
    EXPECT_EQ(g_events[0].at("title"), "\"" + std::string(129, 'T') + "\"");
    EXPECT_EQ(g_events[0].at("url"), "\"" + std::string(256, 'u') + "\"");
    EXPECT_EQ(g_events[0].at("published_file_id"), "i64:30");
}

// An array of texts and numbers: "#n" stands for the number n.
ScriptValue ArrayOf(const std::vector<std::string>& items) {
    ScriptValue v{};
    // The value turns into an array with the first element written. An empty list therefore yields
    // an undefined value, not an empty array. The caller owns the result and has to Free it.
    v.SetUndefined();
    for (size_t i = 0; i < items.size(); ++i) {
        ScriptValue* slot = v.ArrayElementForWrite(static_cast<int32_t>(i));
        if (items[i][0] == '#') slot->SetReal(std::stod(items[i].substr(1)));
        else slot->SetString(items[i].c_str());
    }
    return v;
}

TEST_F(SteamWorkshop, ItemTagsAreTheArraysTexts) {
    Start();
    int index = -1;
    // The routine is fetched by name and called directly, so the test builds the argument values
    // itself, array included, and frees them afterwards.
    ASSERT_TRUE(Function_FindIndex("steam_ugc_set_item_tags", &index));
    const char* name = nullptr;
    BuiltinRoutine routine = nullptr;
    int count = 0;
    Function_GetEntry(index, &name, &routine, &count);
    struct Case {
        std::vector<std::string> items;
        bool isArray;
        double result;
        const char* sent;  // "" when Steam is not asked
    };
    // Numbers are skipped, not converted: "hero", 3, "bird" sends "hero,bird" with no empty tag
    // between. If no text is left, or the argument is no array, the result is 0 and Steam is not
    // called. 28680 is the handle 0x7008 in decimal.
    const Case cases[] = {
        {{"#1", "#2"}, true, 0, ""},
        {{"hero", "#3", "bird"}, true, 1, "SetItemTags 28680 hero,bird"},
        {{}, false, 0, ""},
    };
    for (const Case& c : cases) {
        // Without this, back() could return the call logged by the case before.
        Fake().log.clear();
        ScriptValue args[2] = {};
        args[0].SetInt64(0x7008);
        if (c.isArray) args[1] = ArrayOf(c.items);
        else args[1].SetReal(5);
        ScriptValue result{};
        result.SetUndefined();
        routine(result, nullptr, nullptr, 2, args);
        EXPECT_EQ(result.real, c.result);
        EXPECT_EQ(Fake().log.empty() ? "" : Fake().log.back(), c.sent);
        args[1].Free();
    }
}

TEST_F(SteamWorkshop, ItemsAreCreatedUpdatedAndSubscribed) {
    Start();
    const double create = Call("steam_ugc_create_item", {480, 0});
    ScriptValue update = CallValue("steam_ugc_start_item_update", {480, int64_t{4242}});
    ASSERT_EQ(update.Kind(), kKindInt64);
    // The fake makes an update handle from 0x7000 plus the item id, so this shows that the id
    // reached it intact.
    EXPECT_EQ(update.i64, 0x7000 + 4242);
    EXPECT_EQ(Call("steam_ugc_set_item_title", {update.i64, "Hat"}), 1);
    EXPECT_EQ(Call("steam_ugc_set_item_visibility", {update.i64, 2}), 1);
    ::mkdir((filetest::MappedFolders::save + "content").c_str(), 0700);
    runnertest::ConsoleCapture capture;
    // A relative name is looked up in the save area, where the directory was just made. The two
    // names that do not exist print an error and return 0, with no SetItemContent result line
    // after them.
    EXPECT_EQ(Call("steam_ugc_set_item_content", {update.i64, "content"}), 1);
    EXPECT_EQ(Call("steam_ugc_set_item_content", {update.i64, "missing"}), 0);
    EXPECT_EQ(Call("steam_ugc_set_item_preview", {update.i64, "missing.png"}), 0);
    EXPECT_EQ(capture.debug.text, "Found content directory: " + filetest::MappedFolders::save +
                                      "content\nSetItemContent result=1\nERROR:failed to find content directory "
                                      "missing\nERROR:failed to find preview file missing.png\n");
    const double submit = Call("steam_ugc_submit_item_update", {update.i64, "first"});
    const double subscribe = Call("steam_ugc_subscribe_item", {int64_t{77}});
    const double unsubscribe = Call("steam_ugc_unsubscribe_item", {int64_t{78}});
    // No frame has run since the create call, so all four answers are delivered now, in the order
    // of the requests.
    Frame();
    ASSERT_EQ(g_events.size(), 4u);
    EXPECT_EQ(g_events[0], (Event{{"id", std::to_string(static_cast<int>(create))},
                                  {"event_type", "\"ugc_create_item\""},
                                  {"result", "1"},
                                  {"legal_agreement_required", "1"},
                                  {"published_file_id", "i64:4242"}}));
    // A result other than 1 is still posted, with Steam's code passed on, so the script learns of
    // the failure. Comparing the whole event also shows that it has no published_file_id.
    EXPECT_EQ(g_events[1], (Event{{"id", std::to_string(static_cast<int>(submit))},
                                  {"event_type", "\"ugc_update_item\""},
                                  {"result", "2"},
                                  {"legal_agreement_required", "0"}}));
    EXPECT_EQ(g_events[2], (Event{{"id", std::to_string(static_cast<int>(subscribe))},
                                  {"event_type", "\"ugc_subscribe_item\""},
                                  {"result", "1"},
                                  {"published_file_id", "i64:77"}}));
    EXPECT_EQ(g_events[3].at("event_type"), "\"ugc_unsubscribe_item\"");
    EXPECT_EQ(g_events[3].at("id"), std::to_string(static_cast<int>(unsubscribe)));
}

TEST_F(SteamWorkshop, DownloadsStayInTheSaveArea) {
    Start();
    const int32_t before = Async_NextRequestId();
    // An absolute path, a step up at the start, one hidden after a folder ("mods/../../x" ends
    // above the root), a leading backslash and an empty name. Each is refused with -1 before Steam
    // is asked.
    for (const char* name : {"/etc/passwd", "../outside.dat", "mods/../../x", "\\windows", ""})
        EXPECT_EQ(Call("steam_ugc_download", {int64_t{55}, name}), -1) << name;
    EXPECT_EQ(Async_NextRequestId(), before);  // no id was used
    EXPECT_TRUE(Fake().Calls("UGCDownloadToLocation").empty());
    // 300 characters overfill the 260-byte name field, so the event must stop at 260.
    Fake().downloadFileName = std::string(300, 'n');  // no terminator in the answer
    // Two dots inside a name are no step up, so this one is accepted. Steam is given the full path
    // in the save area, while the event returns the name as the script wrote it.
    const double id = Call("steam_ugc_download", {int64_t{55}, "mods/hat..v2.dat"});
    EXPECT_EQ(Fake().Calls("UGCDownloadToLocation").back(),
              "UGCDownloadToLocation 55 " + filetest::MappedFolders::save + "mods/hat..v2.dat 0");
    Frame();
    ASSERT_EQ(g_events.size(), 1u);
    EXPECT_EQ(g_events[0], (Event{{"id", std::to_string(static_cast<int>(id))},
                                  {"event_type", "\"ugc_download\""},
                                  {"result", "1"},
                                  {"original_filename", "\"" + std::string(260, 'n') + "\""},
                                  {"dest_filename", "\"mods/hat..v2.dat\""},
                                  {"ugc_handle", "i64:55"}}));
}

TEST_F(SteamWorkshop, ItemCallbacksForOurAppPostAndAnInstalledItemIsWhitelisted) {
    Start();
    // Added after Start(), so start-up has not whitelisted the folder; the line printed below can
    // only come from the install callback.
    AddItem(90, kInstalled, true, Folder("90"));
    runnertest::ConsoleCapture capture;
    Fake().Broadcast(RemoteStoragePublishedFileSubscribed_t{90, 480});
    Fake().Broadcast(RemoteStoragePublishedFileSubscribed_t{91, 481});  // another app's
    // The field order differs between these structs: app then item here, item then app in the
    // subscription ones.
    Fake().Broadcast(ItemInstalled_t{480, 90});
    Fake().Broadcast(RemoteStoragePublishedFileUnsubscribed_t{90, 480});
    Frame();
    // The install line prints the id in hexadecimal, 5a for 90; the other two print it in decimal.
    // Item 91 of app 481 leaves no line.
    EXPECT_EQ(capture.debug.text, "Steam UGC - an item was subscribed (90)\nSteamUGC - an item was installed (5a)\n"
                                  "Adding Workshop Item to whitelist: " +
                                      Folder("90") + "/\nSteam UGC - an item was unsubscribed (90)\n");
    // Four broadcasts give three events. They have no "id" key, as no script request started them.
    ASSERT_EQ(g_events.size(), 3u);
    EXPECT_EQ(g_events[0], (Event{{"event_type", "\"ugc_item_subscribed\""}, {"published_file_id", "i64:90"}}));
    EXPECT_EQ(g_events[1], (Event{{"event_type", "\"ugc_item_installed\""}, {"published_file_id", "i64:90"}}));
    EXPECT_EQ(g_events[2], (Event{{"event_type", "\"ugc_item_unsubscribed\""}, {"published_file_id", "i64:90"}}));
}

TEST_F(SteamWorkshop, UntrustedSubscriptionCountsAreClamped) {
    struct Case {
        std::optional<uint32_t> reported;
        uint32_t extra;
        double got;
    };
    // 0xFFFFFFF0 is -16 as a signed count and yields no items. With 50 extra ids reported as
    // written, the two subscribed ones remain the limit. A count of 1 keeps one of the two items.
    const Case cases[] = {{0xFFFFFFF0u, 0, 0}, {std::nullopt, 50, 2}, {1u, 0, 1}};
    for (const Case& c : cases) {
        Restart();
        AddItem(1, kInstalled, true, Folder("1"));
        AddItem(2, kInstalled, true, Folder("2"));
        // Set before Start(), so the start-up listing has to cope with the same counts as the
        // script call.
        Fake().numSubscribedOverride = c.reported;
        Fake().extraIdsWritten = c.extra;
        Start();
        const int32_t list = DsList_Create();
        EXPECT_EQ(Call("steam_ugc_get_subscribed_items", {list}), c.got);
        // The list must hold as many entries as the result says, since a script loops up to that
        // number.
        EXPECT_EQ(DsList_Find(list)->Size(), static_cast<int32_t>(c.got));
    }
}

}  // namespace steam_workshop
