// The other-platform service stubs: fixed answers, argument checks and their
// messages, the ad slot range, cloud calls that leave the request counter
// alone, the tile and push lines and the console families answering -1.
#include "engine/builtins/ServiceStubs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/function/DsMap.h"
#include "engine/system/AchievementCache.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/io/FileTestSupport.h"
#include "tests/engine/runner/RunnerTestSupport.h"

namespace service_stubs {

using builtincall::Arg;
using builtincall::Call;

// No table below lists this number as a real answer, and a double holds it exactly, so comparing
// with EXPECT_EQ shows whether a routine wrote its result at all.
constexpr double kUntouched = -12345.0;  // marks "the result stays as the caller set it"

// Error state and captured console text outlast a single call, so a test clears whichever it is
// about to check before each Run; otherwise a row would see what the row before it left behind.
class ServiceStubsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        // Registering appends to the shared g_BuiltinTable even when the names are already there,
        // so this probe keeps each test's SetUp from adding another full set. Finding one name
        // stands for all four registrations.
        if (!builtincall::RoutineOf("achievement_post")) {
            IAP_RegisterFunctions();
            ServiceStubs_Register();
            Win8_RegisterFunctions();
            Push_RegisterFunctions();
        }
        // Set again for every test, outside the guard, so an earlier test in the same process
        // cannot change what the achievement rows get.
        AchievementCache_SetAvailable(false);
    }
    // Runs a built-in whose result starts as kUntouched; returns the result
    // (kUntouched when it was left alone, NaN for a text).
    double Run(const char* name, const std::vector<Arg>& args) {
        BuiltinRoutine routine = builtincall::RoutineOf(name);
        if (!routine) {
            // ADD_FAILURE records the failure but does not leave the function, so the return is
            // what prevents a call through an empty routine. The 0 may equal a row's expected
            // answer, yet the test has already failed.
            ADD_FAILURE() << "no built-in " << name;
            return 0;
        }
        std::vector<ScriptValue> values;
        for (const Arg& a : args) values.push_back(a.ToValue());
        ScriptValue result{};
        // The marker goes in before the call, so a routine that never writes its result hands it
        // back unchanged.
        result.SetReal(kUntouched);
        routine(result, nullptr, nullptr, static_cast<int>(values.size()), values.empty() ? nullptr : values.data());
        // The loop takes references so that Free acts on the stored values and not on copies, and
        // it runs only once the routine is done with them.
        for (ScriptValue& v : values) v.Free();
        // The number is read before Free. Any other kind becomes NaN, which equals nothing, so a
        // routine that answers with a text fails every numeric EXPECT_EQ.
        const double d = result.Kind() == kKindReal ? result.real : std::nan("");
        result.Free();
        return d;
    }
    std::string LastError() const {
        // The stored text counts only while error_occurred is set. An error raised with a null
        // text also comes back as "", the same as no error.
        const char* t = error_last.GetStringText();
        return error_occurred && t ? t : "";
    }
    void ClearError() { Error_ResetState(); }

    runnertest::ConsoleCapture consoles;
};

TEST_F(ServiceStubsTest, FixedAnswers) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        double result;
    };
    // An expected 0 or -1 means the routine wrote that number, while kUntouched means it returned
    // without writing: achievement_login leaves the marker in place, achievement_login_status
    // replaces it with 0.
    const Case cases[] = {
        {"achievement_available", {}, 0},
        {"Zarnic_AchievementsAvailable", {}, 0},
        {"achievement_login", {}, kUntouched},
        {"achievement_login_status", {}, 0},
        {"Zarnic_OF_IsOnline", {}, 0},
        {"achievement_get_info", {"id"}, 0},
        {"achievement_get_pic", {"id"}, kUntouched},
        {"achievement_load_leaderboard", {"board", 1, 2, 3}, 0},
        {"achievement_send_challenge", {"a", "b", 1, 2, "c"}, 0},
        {"achievement_show", {1, "board"}, kUntouched},
        {"achievement_load_progress", {}, 0},
        {"achievement_reset", {}, kUntouched},
        {"achievement_map_leaderboard", {"a", "b", 1}, kUntouched},
        {"openfeint_start", {}, kUntouched},
        {"ads_get_display_width", {0}, 0},
        {"ads_get_display_height", {4}, 0},
        {"ads_engagement_available", {0}, 0},
        {"ads_interstitial_display", {}, 0},
        {"ads_engagement_launch", {0}, kUntouched},
        {"shop_leave_rating", {"a", "b", "c", "d"}, kUntouched},
        {"analytics_event", {"started"}, kUntouched},
        {"clickable_add", {0, 0, 0, 0, 0, 0}, kUntouched},
        {"push_local_notification", {1, 2, "t", "d"}, 0},
        {"push_get_first_local_notification", {0}, -1},
        {"push_get_application_badge_number", {}, -1},
        {"winphone_tile_title", {"t"}, 0},
        {"winphone_tile_count", {1}, kUntouched},
        {"winphone_tile_wide_content", {"a", "b"}, 0},
        {"win8_livetile_tile_clear", {}, 0},
        {"uwp_appbar_enable", {1}, 0},
        {"iap_status", {}, kUntouched},
        {"xboxone_get_user_count", {}, -1},
        {"switch_controller_get_default joycon_assignment", {}, -1},
        {"psn_tick", {}, -1},
        {"video_open", {"movie.mp4"}, -1},
    };
    for (const Case& c : cases) {
        ClearError();
        EXPECT_EQ(Run(c.name, c.args), c.result) << c.name;
        EXPECT_EQ(LastError(), "") << c.name;
    }
    // This one answers with an empty text, which Run would turn into NaN, so it goes through Call
    // and TakeText instead.
    ScriptValue r = Call("openfeint_accept_challenge", {});
    EXPECT_EQ(builtincall::TakeText(r, "openfeint_accept_challenge"), "");
}

TEST_F(ServiceStubsTest, AchievementPostsCheckTheirArguments) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* error;  // "" for none
    };
    // Types are checked strictly: the text "50" is refused where the number 50 passes, and the
    // number 3 is refused as a name. A surplus argument is refused just like a missing one.
    const Case cases[] = {
        {"achievement_post", {"medal", 50}, ""},
        {"achievement_post", {3, 50}, "Illegal argument type"},
        {"achievement_post", {"medal", "50"}, "Illegal argument type"},
        {"achievement_post", {"medal", 50, 1}, "Illegal argument count"},
        {"Zarnic_PostAchievement", {"medal"}, "Illegal argument count"},
        {"achievement_increment", {"medal", 1}, ""},
        {"achievement_increment", {1, 1}, "Illegal argument type"},
        {"achievement_post_score", {"board", 900}, ""},
        {"Zarnic_PostScore", {"board", "900"}, "Illegal argument type"},
    };
    for (const Case& c : cases) {
        ClearError();
        // Accepted and refused posts both answer 0, so only the error text below tells them apart.
        EXPECT_EQ(Run(c.name, c.args), 0) << c.name;
        if (c.error[0]) EXPECT_NE(LastError().find(c.error), std::string::npos) << c.name << ": " << LastError();
        else EXPECT_EQ(LastError(), "") << c.name;
    }
}

TEST_F(ServiceStubsTest, AdSlotsOutsideZeroToFourAreRefused) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        bool refused;
    };
    // The slot is the last argument of ads_move: {10, 20, 5} is refused for its 5, while {10, 20,
    // 2} passes although 10 and 20 lie outside the range. Zarnic_DisableAds takes no slot, so
    // there is nothing to refuse.
    const Case cases[] = {
        {"ads_get_display_width", {5}, true},  {"ads_get_display_width", {-1}, true},
        {"ads_get_display_height", {0}, false}, {"ads_disable", {4}, false},
        {"ads_disable", {7}, true},             {"ads_move", {10, 20, 5}, true},
        {"ads_move", {10, 20, 2}, false},       {"Zarnic_DisableAds", {}, false},
    };
    for (const Case& c : cases) {
        ClearError();
        (void)Run(c.name, c.args);
        EXPECT_EQ(LastError().find("Illegal advertising slot number") != std::string::npos, c.refused) << c.name;
    }
    ClearError();
    // A refused slot leaves the result unwritten, unlike an accepted one: slot 0 answers 0 in
    // FixedAnswers, slot 5 keeps the marker.
    EXPECT_EQ(Run("ads_get_display_width", {5}), kUntouched);  // the hook is not asked
}

TEST_F(ServiceStubsTest, AnalyticsParametersComeInTextNumberPairs) {
    struct Case {
        std::vector<Arg> args;
        bool malformed;
    };
    // Pairs start after the event name. In the last row "level", 3 is a good pair, but "time",
    // "slow" has a text for its value, so checking must go on past the first pair.
    const Case cases[] = {
        {{"level_up"}, false},
        {{"level_up", "level", 3}, false},
        {{"level_up", "level", 3, "odd"}, false},  // an odd last value is ignored
        {{"level_up", 3, "level"}, true},
        {{"level_up", "level", 3, "time", "slow"}, true},
    };
    for (const Case& c : cases) {
        ClearError();
        (void)Run("analytics_event_ext", c.args);
        EXPECT_EQ(LastError().find("malformed analytics parameter must be string, number pair") != std::string::npos,
                  c.malformed)
            << c.args.size();
    }
}

TEST_F(ServiceStubsTest, TileCallsPrintTheirLines) {
    const char* notSupported = "Windows Phone functionality not supported on this platform\n";
    struct Case {
        const char* name;
        std::vector<Arg> args;
        std::string line;
        bool countError;
    };
    // A wrong type usually prints only the usage line and raises no error, as with
    // winphone_tile_title given 1. winphone_tile_cycle_images differs: ten names, one over its
    // limit of nine, and a lone number both print the usage line and raise the count error.
    const Case cases[] = {
        {"winphone_tile_title", {"t"}, notSupported, false},
        {"winphone_tile_title", {1}, "incorrect arguments to winphone_tile_title( title )\n", false},
        {"winphone_tile_back_content_wide", {2}, "incorrect arguments to winphone_tile_back_content_wide( content )\n",
         false},
        {"winphone_tile_small_background_image", {3},
         "incorrect arguments to winphone_tile_small_background_image( filename )\n", false},
        {"winphone_tile_cycle_images", {"a", "b"}, notSupported, false},
        {"winphone_tile_cycle_images", {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
         "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n", true},
        {"winphone_tile_cycle_images", {1}, "incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n", true},
        {"winphone_tile_background_colour", {0}, notSupported, false},
        {"win8_share_url", {"a", "b", "c"}, "Windows8 functionality not supported\n", false},
        {"uwp_secondarytile_pin", {1, 2, 3, 4, 5, 6, 7, 8}, "Windows UWP functionality not supported\n", false},
        {"push_local_notification", {1, 2, "t", "d"}, "Push notification functionality not supported on this platform\n",
         false},
        {"achievement_event", {"e"}, "Calling F_Zarnic_AchievementEvent\n", false},
    };
    for (const Case& c : cases) {
        ClearError();
        consoles.debug.text.clear();
        (void)Run(c.name, c.args);
        // The whole captured text is compared, so any extra line from the routine fails the row.
        // That is why the capture is emptied for each one.
        EXPECT_EQ(consoles.debug.text, c.line) << c.name;
        EXPECT_EQ(LastError().find("Illegal argument count") != std::string::npos, c.countError) << c.name;
    }
}

TEST_F(ServiceStubsTest, PurchaseRoutinesPointAtTheHelpDesk) {
    consoles.debug.text.clear();
    EXPECT_EQ(Run("iap_acquire", {"sword", 1}), kUntouched);
    // The address comes from the same function the library exposes, so the test holds when the
    // address changes; only the wording around it is fixed here, including the space before the
    // newline.
    EXPECT_EQ(consoles.debug.text, std::string("IAP routine has been deprecated. Please see Helpdesk for more details. ") +
                                       ServiceStubs_HelpDeskAddress() + " \n");
}

TEST_F(ServiceStubsTest, CloudCallsAnswerTheRequestCounterWithoutAdvancingIt) {
    filetest::TempFolder dir("service_stubs");
    filetest::MappedFolders folders;
    // An ASSERT, because the file rows below depend on the mapped folders and would fail
    // misleadingly without them.
    ASSERT_TRUE(folders.Use(dir.Path(), true, false));
    { std::ofstream(filetest::MappedFolders::save + "slot.sav") << "saved"; }
    { std::ofstream(filetest::MappedFolders::game + "bundled.dat") << "shipped"; }
    // Reading the next id does not use it up, which lets the same call be compared with this value
    // at the end.
    const double next = Async_NextRequestId();
    const int32_t listed = Async_RequestCount();
    struct Case {
        const char* name;
        std::vector<Arg> args;
        double result;
        const char* error;
    };
    // The repeated slot.sav row expects the same id twice, which would fail if the first call had
    // advanced the counter. bundled.dat exists only in the game folder, so a save must also find
    // files there. Refused calls answer 0 instead of an id.
    const Case cases[] = {
        {"cloud_file_save", {"slot.sav", "desc"}, next, ""},
        {"cloud_file_save", {"slot.sav", "desc"}, next, ""},
        {"cloud_file_save", {"bundled.dat", "desc"}, next, ""},
        {"cloud_file_save", {"slot.sav"}, 0, "Illegal argument count"},
        {"cloud_file_save", {1, 2}, 0, "Illegal argument type"},
        {"cloud_string_save", {"data", "desc"}, next, ""},
        {"cloud_string_save", {1, 2}, 0, "Illegal argument type"},
        {"cloud_synchronise", {}, next, ""},
    };
    for (const Case& c : cases) {
        ClearError();
        EXPECT_EQ(Run(c.name, c.args), c.result) << c.name;
        if (c.error[0]) EXPECT_NE(LastError().find(c.error), std::string::npos) << c.name;
        else EXPECT_EQ(LastError(), "") << c.name;
    }
    EXPECT_EQ(Async_NextRequestId(), next);
    EXPECT_EQ(Async_RequestCount(), listed);  // no event follows

    consoles.debug.text.clear();
    // A missing file is reported on the console and answers 0, not the counter, so a script can
    // tell it from an accepted save.
    EXPECT_EQ(Run("cloud_file_save", {"nowhere.sav", "desc"}), 0);
    EXPECT_EQ(consoles.debug.text, "ERROR!!! :: Failed to open file: nowhere.sav\n");
}

TEST_F(ServiceStubsTest, TheConsoleFamiliesAreAllRegisteredAndAnswerMinusOne) {
    const char* const prefixes[] = {"ps4_", "xboxone_", "xboxlive_", "psn_", "matchmaking_", "video_", "switch_"};
    // Runs parallel to prefixes, entry by entry. The seven counts add up to 322; a built-in added
    // to or removed from a family needs its number changed here and the totals in this test and
    // the next.
    const int counts[] = {3, 66, 62, 36, 21, 4, 130};
    int total = 0;
    for (size_t p = 0; p < std::size(prefixes); ++p) {
        int found = 0;
        for (int i = 0; i < g_BuiltinTable.count; ++i) {
            const char* name = g_BuiltinTable.entries[i].name;
            if (std::strncmp(name, prefixes[p], std::strlen(prefixes[p])) != 0) continue;
            int first = -1;
            // Other tests register the families again, which leaves duplicate names in the table.
            // Only the entry the lookup returns is counted, so the counts do not depend on which
            // tests ran earlier.
            if (!Function_FindIndex(name, &first) || first != i) continue;  // a second registration
            ++found;
            // The same two arguments go to every name whatever count it was registered with, so
            // the answer must not depend on them.
            EXPECT_EQ(Run(name, {1, "x"}), -1) << name;
        }
        EXPECT_EQ(found, counts[p]) << prefixes[p];
        total += found;
    }
    // These are named one by one because the uwp_ prefix also covers routines with other answers,
    // such as uwp_appbar_enable, which gives 0.
    for (const char* name : {"uwp_was_terminated", "uwp_is_suspending", "uwp_is_constrained", "uwp_suspend",
                             "uwp_show_help", "uwp_check_privilege"}) {
        EXPECT_EQ(Run(name, {}), -1) << name;
        ++total;
    }
    // The 322 names found by prefix plus the six uwp_ ones.
    EXPECT_EQ(total, 328);
}

TEST_F(ServiceStubsTest, FamiliesAreRegisteredInTheirOrder) {
    // New entries go at the end, so the old count is the index of the first one. The offsets below
    // are running sums of the family sizes: 44, then 62, 67, 84 and 91. Resizing one family shifts
    // all those after it.
    const int from = g_BuiltinTable.count;
    ServiceStubs_Register();
    // 44 achievement, 18 advertising, 5 analytics and cloud, 17 tile, 7
    // clickable and 328 console names.
    EXPECT_EQ(g_BuiltinTable.count - from, 44 + 18 + 5 + 17 + 7 + 328);
    // The number beside each name is its registered argument count, such as 6 for clickable_add;
    // -1 appears for analytics_event_ext, which accepts varying numbers of arguments.
    const builtincall::Row achievements[] = {
        {"achievement_available", 0}, {"Zarnic_AchievementsAvailable", 0}, {"achievement_login", 0}};
    builtincall::ExpectRegisteredRows(achievements, from);
    const builtincall::Row ads[] = {{"ads_disable", 1}, {"Zarnic_DisableAds", 0}, {"ads_enable", 3}};
    builtincall::ExpectRegisteredRows(ads, from + 44);
    const builtincall::Row analytics[] = {{"analytics_event", 1}, {"analytics_event_ext", -1}};
    builtincall::ExpectRegisteredRows(analytics, from + 62);
    const builtincall::Row tiles[] = {{"winphone_tile_title", 1}};
    builtincall::ExpectRegisteredRows(tiles, from + 67);
    const builtincall::Row clickables[] = {{"clickable_add", 6}};
    builtincall::ExpectRegisteredRows(clickables, from + 84);
    // This local array hides the fixture's consoles member for the rest of the test.
    const builtincall::Row consoles[] = {{"ps4_share_screenshot_enable", -1}, {"ps4_share_video_enable", -1}};
    builtincall::ExpectRegisteredRows(consoles, from + 91);
    const int before = g_BuiltinTable.count;
    Win8_RegisterFunctions();
    EXPECT_EQ(g_BuiltinTable.count - before, 33 + 21);
    const builtincall::Row win8[] = {{"win8_livetile_tile_notification", 4}, {"win8_livetile_tile_clear", 0}};
    builtincall::ExpectRegisteredRows(win8, before);
}

TEST_F(ServiceStubsTest, PushRegistrationAnnouncesItself) {
    // SetUp may itself have registered the push functions for this test, so its output is dropped
    // before the exact comparison.
    consoles.debug.text.clear();
    const int before = g_BuiltinTable.count;
    Push_RegisterFunctions();
    EXPECT_EQ(consoles.debug.text, "InitPushFunctions...");
    EXPECT_EQ(g_BuiltinTable.count - before, 6);
}

TEST_F(ServiceStubsTest, ACloudCompletionSplitsTheBufferIntoDescriptionAndResult) {
    using dsmapvalues::MapReal;
    using dsmapvalues::MapText;
    struct Case {
        int32_t status;
        int64_t offset;
        const char* error;
        const char* result;
        const char* description;
    };
    // The block holds "descsaved" and the offset splits it: at 4, "desc" is the description and
    // "saved" the rest. Status 0 puts the rest in resultString; -1 puts it in errorString and
    // leaves the description empty; 5 keeps the description and drops the rest. Offset 0 leaves no
    // description, and 500 leaves no result.
    const Case cases[] = {
        {0, 4, "", "saved", "desc"},
        {-1, 4, "saved", "", ""},
        {5, 4, "", "", "desc"},
        {0, 0, "", "descsaved", ""},
        {0, 500, "", "", "descsaved"},  // an offset past the block stays inside it
    };
    for (const Case& c : cases) {
        HttpRequestContext* record = new HttpRequestContext(nullptr, 16, CloudAsync_Complete, nullptr, nullptr, false);
        ASSERT_NE(record, nullptr);
        // Ten bytes are the nine letters and the terminating zero, which fits the 16 requested for
        // the block.
        std::memcpy(record->block, "descsaved", 10);
        // The completion takes its split point from sizeDownloaded, so here the field carries the
        // offset and not the length of the text.
        record->sizeDownloaded = c.offset;
        record->httpStatus = c.status;
        int32_t map = -1;
        consoles.debug.text.clear();
        EXPECT_EQ(CloudAsync_Complete(record, nullptr, &map), 67);
        // rfind with position 0 matches only at the very start, making this a prefix check; the
        // offset printed after it varies by row and is not compared.
        EXPECT_EQ(consoles.debug.text.rfind("CloudFuncAsync. nDownloadBufferSize: 16. nDownloadOffset: ", 0), 0u);
        EXPECT_EQ(MapReal(map, "id"), static_cast<double>(record->id)) << c.status;
        EXPECT_EQ(MapReal(map, "status"), static_cast<double>(c.status));
        EXPECT_EQ(MapText(map, "errorString"), c.error) << c.status << " " << c.offset;
        EXPECT_EQ(MapText(map, "resultString"), c.result) << c.status << " " << c.offset;
        EXPECT_EQ(MapText(map, "description"), c.description) << c.status << " " << c.offset;
        DsMap_Destroy(map);
        // Comes last because the id check above still reads the record; the test itself never
        // deletes it.
        Async_FreeRequests();
    }
}

}  // namespace service_stubs
