// The other-platform service built-ins: argument checks, fixed answers and
// console lines. The platform hooks behind them are empty here, so a routine
// reads the arguments a hook would get (their type messages still apply) and
// stops there.
#include "engine/builtins/ServiceStubs.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/function/DsMap.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/platform/Fatal.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/AchievementCache.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/OSQueries.h"

#ifndef ENGINE_IAP_HELPDESK_URL
// Only a fallback: a build that already defines ENGINE_IAP_HELPDESK_URL keeps its own text,
// because the surrounding #ifndef skips this line. The value has to be a string literal, since
// ServiceStubs_HelpDeskAddress returns it directly as a const char*.
#define ENGINE_IAP_HELPDESK_URL "https://help.zarnicgames.invalid/iap-deprecated"
#endif

namespace {

// The number CloudAsync_Complete returns along with the map it filled, so the caller knows which
// kind of event the map belongs to. It must match the number the event side uses for cloud events.
constexpr int32_t kAsyncEventCloud = 67;
// An exclusive upper bound: AdSlotValid accepts slot numbers below it, so 4 is the last good slot
// and 5 is already refused.
constexpr int kAdSlotCount = 5;

// An exact match on the kind, with no conversion: a number that could be printed as text still
// fails. The checks that use it run before Arg_GetString, so they decide on the value as the
// script passed it.
bool IsString(const ScriptValue& v) { return v.Kind() == kKindString; }
// Four kinds count as numbers, booleans included, so a script may pass true where a score or an
// amount is expected. Text does not count even if it holds digits: "12" is refused by the callers
// that report a type error.
bool IsNumber(const ScriptValue& v) {
    const uint32_t k = v.Kind();
    return k == kKindReal || k == kKindInt32 || k == kKindInt64 || k == kKindBool;
}

// Reads the arguments the empty hook would be handed: texts and integers.
void ReadTexts(int argc, ScriptValue* args, int from, int count) {
    // Two limits apply: the end of the requested range and argc. With from 1, count 3 and argc 3,
    // indexes 1 and 2 are read and 3 is left alone, so a short call never reaches past the
    // arguments it was given. The cast to void marks the text as dropped on purpose; the call is
    // made for the checking it does.
    for (int i = from; i < from + count && i < argc; ++i) (void)Arg_GetString(args, i);
}
// The integer twin of ReadTexts, with the same half-open range and the same stop at argc. Routines
// that mix texts and integers call the two in argument order, so type messages come out from left
// to right.
void ReadInts(int argc, ScriptValue* args, int from, int count) {
    for (int i = from; i < from + count && i < argc; ++i) (void)Arg_GetInt32(args, i);
}

// ---------------------------------------------------------------------------
// Shared answers

void F_Nothing(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// Unlike F_Nothing, which leaves the result as the caller prepared it, this writes a real 0.
// Swapping one for the other in a table changes what a script gets back, even though neither looks
// at its arguments.
void F_Zero(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(0.0); }
// Gives the push queries and the whole console table their answer. Scripts see -1 here and 0 from
// F_Zero, so the two must not be merged.
void F_MinusOne(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.SetReal(-1.0); }

// ---------------------------------------------------------------------------
// Achievements and leaderboards

void F_AchievementAvailable(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Turns the cached flag into a real, as script results here are numbers: 1.0 for available,
    // 0.0 otherwise. AchievementPostCommon asks the same function, so this answer tells a script
    // whether its posts would reach a hook.
    result.SetReal(AchievementCache_IsAvailable() ? 1.0 : 0.0);
}

// achievement_post and its kin: a name and a number; the hook runs only when
// achievements are available (never here).
enum class PostKind { kPercent, kIncrement, kScore };
// Shared body of the three posting built-ins. The checks run in a fixed order: count, then kinds,
// then availability. Because availability comes last, a script with wrong arguments still gets its
// error on a platform without achievements. Each way out leaves the result at 0, so scripts cannot
// tell a refused post from an accepted one by the return value.
void AchievementPostCommon(ScriptValue& result, int argc, ScriptValue* args, PostKind kind) {
    // Set before the first check so that the early returns below need not set it themselves.
    result.SetReal(0.0);
    // Must come before the kind checks, which index args[0] and args[1] directly and do not look
    // at argc. A call with one argument would otherwise read past the end.
    if (argc != 2) {
        Error_Report("Illegal argument count", false);
        return;
    }
    // Both kinds have to fit: ("level", 50) passes, while (50, "level") and ("level", "50") stop
    // here with the type error.
    if (!IsString(args[0]) || !IsNumber(args[1])) {
        Error_Report("Illegal argument type", false);
        return;
    }
    // A silent exit, with no error and no console line, since the call itself was correct. The
    // arguments are fetched only after this point.
    if (!AchievementCache_IsAvailable()) return;
    (void)Arg_GetString(args, 0);
    // The kind also decides how the number is read: a score as a 32-bit integer, a percentage or
    // an increment as a floating-point value. A fraction such as 12.5 therefore goes through the
    // float reader only for the two non-score kinds.
    if (kind == PostKind::kScore) {
        (void)Arg_GetInt32(args, 1);
        OS_AchievementPostScore();
    } else {
        (void)Arg_GetFloat(args, 1);
        // Only kIncrement and kPercent can arrive here, so the else branch stands for kPercent. A
        // new PostKind value would fall into that branch too unless it gets its own test.
        if (kind == PostKind::kIncrement) OS_AchievementIncrement();
        else OS_AchievementPost();
    }
}
// This wrapper and the two after it exist because a table row holds a plain function with the
// common built-in signature, which has no room for a PostKind. Each fixes one kind and leaves all
// checking to AchievementPostCommon.
void F_AchievementPost(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    AchievementPostCommon(r, argc, args, PostKind::kPercent);
}
void F_AchievementIncrement(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    AchievementPostCommon(r, argc, args, PostKind::kIncrement);
}
void F_AchievementPostScore(ScriptValue& r, CInstance*, CInstance*, int argc, ScriptValue* args) {
    AchievementPostCommon(r, argc, args, PostKind::kScore);
}

void F_AchievementEvent(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Printed before the argument is read, so the line appears for every call and comes ahead of a
    // type message about the name.
    DebugConsole_Output("Calling F_Zarnic_AchievementEvent\n");
    result.SetReal(0.0);
    ReadTexts(argc, args, 0, 1);
}
void F_AchievementGetInfo(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The result is a real 0 no matter which name was passed; the name is read only for its type
    // check. F_AchievementGetPic reads the same argument but does not write a result.
    result.SetReal(0.0);
    ReadTexts(argc, args, 0, 1);
}
// The result parameter is unnamed because it is never written, so the script gets whatever value
// the caller had put there.
void F_AchievementGetPic(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ReadTexts(argc, args, 0, 1);
}
// Expects one text followed by three integers, at indexes 0 and 1 to 3, which matches the count of
// 4 in its table row. Changing the layout means changing the two ranges and the row together.
void F_AchievementLoadLeaderboard(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    ReadTexts(argc, args, 0, 1);
    ReadInts(argc, args, 1, 3);
}
// The five arguments are split as text, text, integer, integer, text. Three reads are needed
// because the last text follows the integers; each range starts where the one before it ended (0
// to 1, 2 to 3, then 4).
void F_AchievementSendChallenge(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    ReadTexts(argc, args, 0, 2);
    ReadInts(argc, args, 2, 2);
    ReadTexts(argc, args, 4, 1);
}
void F_AchievementShowChallengeNotifications(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ReadInts(argc, args, 0, 3);
}
// Argument order is integer, text, integer. The read at index 2 happens only when argc is at least
// 3; with two arguments ReadInts finds nothing in range and returns.
void F_AchievementShow(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ReadInts(argc, args, 0, 1);
    ReadTexts(argc, args, 1, 1);
    ReadInts(argc, args, 2, 1);
}
// Shared by the achievement mapping built-in and its Zarnic_ alias. The result stays untouched.
void F_TwoNames(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) { ReadTexts(argc, args, 0, 2); }
// Same two leading texts as F_TwoNames, plus an integer at index 2, which is why the leaderboard
// mappings need their own routine and a count of 3.
void F_MapLeaderboard(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ReadTexts(argc, args, 0, 2);
    ReadInts(argc, args, 2, 1);
}
// The hook's answer is passed on as a number without being reduced to 0 or 1; the cast only makes
// it fit a script real.
void F_LoginStatus(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(static_cast<double>(OS_AchievementIsOnline()));
}
// The text from the hook is owned by this routine and has to be given back with MM_FREE. A null
// answer becomes an empty string, so the script gets a string result either way.
void F_AcceptChallenge(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    char* text = OS_OFAcceptChallenge();
    result.SetString(text ? text : "");
    // The release has to come after SetString, which is handed the same pointer. Freeing first
    // would pass it memory that is already gone.
    if (text) MM_FREE(text);
}
// Passing argc as the count makes the range cover the whole call, so one routine serves rows that
// take from one to four texts. It suits only built-ins whose arguments are all texts, as the text
// reader is applied to each of them.
void F_AllTexts(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) { ReadTexts(argc, args, 0, argc); }

// ---------------------------------------------------------------------------
// Advertising and rating

// False (with the error) for a slot outside 0..4: the hook is not called.
bool AdSlotValid(int argc, ScriptValue* args, int n) {
    // The index n says which argument holds the slot: 0 for disabling and for the size queries, 2
    // for moving. Values 0 and 4 pass; -1 and 5 reach the error. The lower test matters because
    // the integer is signed.
    const int32_t slot = Arg_GivenInt32(argc, args, n);
    if (slot >= 0 && slot < kAdSlotCount) return true;
    Error_Report("Illegal advertising slot number", false);
    return false;
}
// A bad slot ends the call after the error that AdSlotValid has already reported, so nothing more
// is printed here. The hook's return value is dropped and the script result is left alone.
void F_AdsDisable(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (AdSlotValid(argc, args, 0)) (void)OS_DisableAds();
}
// Reads three leading integers with no slot check, so an out-of-range slot number causes no
// advertising error here, unlike in F_AdsDisable and F_AdsMove.
void F_AdsEnable(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) { ReadInts(argc, args, 0, 3); }
// Kept apart from F_AdsEnable because only the first two arguments are read as integers. Anything
// after them is ignored and gets no type message.
void F_ZarnicEnableAds(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) { ReadInts(argc, args, 0, 2); }
// The result is written only for a valid slot. After a slot error the caller's initial value
// stands, so a script should not take the return value as a width in that case. The height query
// below follows the same pattern.
void F_AdsDisplayWidth(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (AdSlotValid(argc, args, 0)) result.SetReal(static_cast<double>(OS_AdsGetDisplayWidth()));
}
void F_AdsDisplayHeight(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (AdSlotValid(argc, args, 0)) result.SetReal(static_cast<double>(OS_AdsGetDisplayHeight()));
}
void F_AdsMove(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The slot is the last of the three arguments but is checked first. A bad slot therefore gives
    // just the slot error, without type messages about the two integers in front of it.
    if (!AdSlotValid(argc, args, 2)) return;
    ReadInts(argc, args, 0, 2);
    OS_AdsMove();
}
// Serves several advertising rows and the plain analytics event. Only index 0 is read; ads_setup
// is registered with two arguments, and its second is ignored.
void F_FirstText(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) { ReadTexts(argc, args, 0, 1); }

// ---------------------------------------------------------------------------
// Analytics

void F_AnalyticsEventExt(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Pairs first: one malformed pair stops the event (an odd last value is ignored).
    for (int i = 1; i + 1 < argc; i += 2) {
        // The order inside a pair is fixed as text, then number. Because all pairs are tested
        // before a hook is called, a bad third pair prevents the event as a whole, and the first
        // two are not sent on their own.
        if (!IsString(args[i]) || !IsNumber(args[i + 1])) {
            Error_ShowMessage("malformed analytics parameter must be string, number pair", false);
            return;
        }
    }
    // The name is read only after the pairs passed, so a malformed pair is reported before a wrong
    // name would be.
    ReadTexts(argc, args, 0, 1);
    // Three arguments are the least that hold a complete pair: name, text, number. With argc 2 the
    // lone extra value was skipped by the loop, so the call counts as a plain event.
    if (argc >= 3) OS_AnalyticsEventExt();
    else OS_AnalyticsEvent();
}

// ---------------------------------------------------------------------------
// Cloud saving: the hook would finish through CloudAsync_Complete; it does
// nothing here, so no event follows and the request counter stays put.

bool CloudArgsValid(ScriptValue& result, int argc, ScriptValue* args) {
    // Besides judging the arguments this sets the default answer. The two save routines rely on
    // it: when it returns false they return at once, and the script reads 0 where a successful
    // request would give an id.
    result.SetReal(0.0);
    // Tested before the kinds, because the next check indexes args[0] and args[1] and needs both
    // to exist.
    if (argc != 2) {
        Error_Report("Illegal argument count", false);
        return false;
    }
    if (!IsString(args[0]) && !IsString(args[1])) {
        Error_Report("Illegal argument type", false);
        return false;
    }
    return true;
}
void F_CloudFileSave(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CloudArgsValid(result, argc, args)) return;
    // The pointer is kept, since it is used for up to four things below: the existence test, both
    // reads and the console line on failure.
    const char* name = Arg_GetString(args, 0);
    (void)Arg_GetString(args, 1);
    size_t length = 0;
    // A file in the save area wins over one of the same name in the bundle. Starting from null
    // when there is no such save file lets the next line handle both cases with one test.
    char* data = LoadSave_SaveFileExists(name) ? LoadSave_ReadSaveFile(name, &length) : nullptr;
    // Reached when there is no save file, but also when one exists and reading it gave null. Only
    // if both places fail does the routine report an error.
    if (!data) data = LoadSave_ReadBundleFile(name, &length);
    // Leaves with the result still 0 from CloudArgsValid. There is no buffer to release on this
    // path, so returning directly does not leak.
    if (!data) {
        DebugConsole_Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    OS_CloudSave();
    // The id is handed out only after the contents were loaded, so a missing file does not yield
    // one. Scripts can tell the two outcomes apart by comparing with the 0 of a failed call.
    result.SetReal(static_cast<double>(Async_NextRequestId()));
    // Both readers return a block that this routine owns, so one release covers whichever of them
    // supplied it. It comes after the hook so the contents are still there during the call.
    MM_FREE(data);
}
// Saves text passed by the script, so there is no file step and nothing that can fail after the
// argument check: once past it, the result is a request id.
void F_CloudStringSave(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (!CloudArgsValid(result, argc, args)) return;
    ReadTexts(argc, args, 0, 2);
    OS_CloudSave();
    result.SetReal(static_cast<double>(Async_NextRequestId()));
}
// Looks at no arguments and has no failing path. Like the two save routines it calls the hook
// first and then answers with a request id.
void F_CloudSynchronise(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    OS_CloudSynchronise();
    result.SetReal(static_cast<double>(Async_NextRequestId()));
}

// ---------------------------------------------------------------------------
// Phone and tablet tiles

constexpr const char* kWinPhoneNotSupported = "Windows Phone functionality not supported on this platform\n";

// The usage text is a template argument so that each tile built-in becomes a separate function
// with the plain signature a table row needs. C++ does not accept a string literal there, only the
// address of a named object with static storage, which is why the texts are declared as arrays
// first.
template <const char* Usage>
void F_WinPhoneTile(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    // argc is tested first, so args[0] is examined only when it is there. A correct call gets the
    // not-supported line and any other call the usage text; both return 0. The texts go through
    // "%s", so a percent sign in one would not be taken as a format code.
    if (argc == 1 && IsString(args[0])) DebugConsole_Output("%s", kWinPhoneNotSupported);
    else DebugConsole_Output("%s", Usage);
}
// Makes a named constexpr array, the form F_WinPhoneTile can take as its argument. The macro is
// undefined after the last text, so it stays local to this block.
#define WINPHONE_USAGE(id, text) constexpr char id[] = text;
// Each text names the built-in it is for, and nothing ties that name to the table row. When adding
// or renaming a tile built-in, change the array, its text and the row in kWinPhoneRows together.
WINPHONE_USAGE(kUsageTitle, "incorrect arguments to winphone_tile_title( title )\n")
WINPHONE_USAGE(kUsageBackTitle, "incorrect arguments to winphone_tile_back_title( title )\n")
WINPHONE_USAGE(kUsageBackContent, "incorrect arguments to winphone_tile_back_content( content )\n")
WINPHONE_USAGE(kUsageBackContentWide, "incorrect arguments to winphone_tile_back_content_wide( content )\n")
WINPHONE_USAGE(kUsageFrontImage, "incorrect arguments to winphone_tile_front_image( filename )\n")
WINPHONE_USAGE(kUsageFrontImageSmall, "incorrect arguments to winphone_tile_front_image_small( filename )\n")
WINPHONE_USAGE(kUsageFrontImageWide, "incorrect arguments to winphone_tile_front_image_wide( filename )\n")
WINPHONE_USAGE(kUsageBackImage, "incorrect arguments to winphone_tile_back_image( filename )\n")
WINPHONE_USAGE(kUsageBackImageWide, "incorrect arguments to winphone_tile_back_image_wide( filename )\n")
WINPHONE_USAGE(kUsageIconImage, "incorrect arguments to winphone_tile_icon_image( filename )\n")
WINPHONE_USAGE(kUsageSmallIconImage, "incorrect arguments to winphone_tile_small_icon_image( filename )\n")
WINPHONE_USAGE(kUsageSmallBackgroundImage,
               "incorrect arguments to winphone_tile_small_background_image( filename )\n")
#undef WINPHONE_USAGE

void F_WinPhoneCycleImages(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.SetReal(0.0);
    // The count is checked here because the row is registered with -1 and so accepts any number.
    // One to nine arguments pass; none or ten get the usage line and the error. Testing argc >= 1
    // first also protects the look at args[0], the only argument whose kind is tested.
    if (argc >= 1 && argc <= 9 && IsString(args[0])) {
        DebugConsole_Output("%s", kWinPhoneNotSupported);
        return;
    }
    DebugConsole_Output("incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    Error_Report("Illegal argument count", false);
}
// Prints the line but does not write the result, in contrast to F_WinPhoneZero just below, which
// answers 0. The rows choose between the two, so a script can see the difference.
void F_WinPhoneUntouched(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    DebugConsole_Output("%s", kWinPhoneNotSupported);
}
void F_WinPhoneZero(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(0.0);
    DebugConsole_Output("%s", kWinPhoneNotSupported);
}
// Serves all rows in kWin8Rows. The arguments are never examined, so wrong kinds cause no type
// message, and queries and commands alike answer 0.
void F_Win8NotSupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(0.0);
    DebugConsole_Output("Windows8 functionality not supported\n");
}
// The same behaviour as F_Win8NotSupported with a different line; it serves all rows in kUwpRows.
void F_UwpNotSupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.SetReal(0.0);
    DebugConsole_Output("Windows UWP functionality not supported\n");
}

// ---------------------------------------------------------------------------
// Push notifications and in-app purchase

void F_PushLocalNotification(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Answers 0, whereas the other push built-ins answer -1 through F_MinusOne and print nothing.
    result.SetReal(0.0);
    DebugConsole_Output("Push notification functionality not supported on this platform\n");
}
// Every purchase built-in ends here, queries included. The result is not written, so a script must
// not read meaning into what these calls return.
void F_IapDeprecated(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    DebugConsole_Output("IAP routine has been deprecated. Please see Helpdesk for more details. %s \n",
                        ServiceStubs_HelpDeskAddress());
}

// Each row gives the script name, the routine and the number of arguments, where -1 stands for any
// number. Several names may share a routine: the Zarnic_ entries are second names for the same
// behaviour, so a change to a routine affects both. The routines still check argc themselves when
// they index arguments.
const BuiltinRow kAchievementRows[] = {
    {"achievement_available", F_AchievementAvailable, 0},
    {"Zarnic_AchievementsAvailable", F_AchievementAvailable, 0},
    {"achievement_login", F_Nothing, 0},
    {"achievement_logout", F_Nothing, 0},
    {"Zarnic_LoginAchievements", F_Nothing, 0},
    {"Zarnic_LogoutAchievements", F_Nothing, 0},
    {"achievement_login_status", F_LoginStatus, 0},
    {"Zarnic_OF_IsOnline", F_LoginStatus, 0},
    {"achievement_post", F_AchievementPost, 2},
    {"Zarnic_PostAchievement", F_AchievementPost, 2},
    {"achievement_increment", F_AchievementIncrement, 2},
    {"achievement_post_score", F_AchievementPostScore, 2},
    {"Zarnic_PostScore", F_AchievementPostScore, 2},
    {"achievement_event", F_AchievementEvent, 1},
    {"achievement_get_info", F_AchievementGetInfo, 1},
    {"achievement_get_pic", F_AchievementGetPic, 1},
    {"achievement_load_leaderboard", F_AchievementLoadLeaderboard, 4},
    {"achievement_send_challenge", F_AchievementSendChallenge, 5},
    {"achievement_show_challenge_notifications", F_AchievementShowChallengeNotifications, 3},
    {"achievement_show", F_AchievementShow, 2},
    {"achievement_load_progress", F_Zero, 0},
    {"achievement_get_challenges", F_Nothing, 0},
    {"achievement_reset", F_Nothing, 0},
    {"achievement_load_friends", F_Nothing, 0},
    {"achievement_show_achievements", F_Nothing, 0},
    {"achievement_show_leaderboards", F_Nothing, 0},
    {"achievement_map_achievement", F_TwoNames, 2},
    {"Zarnic_OF_AddAchievement", F_TwoNames, 2},
    {"achievement_map_leaderboard", F_MapLeaderboard, 3},
    {"Zarnic_OF_AddLeaderboard", F_MapLeaderboard, 3},
    {"openfeint_accept_challenge", F_AcceptChallenge, 0},
    {"Zarnic_OF_AcceptChallenge", F_AcceptChallenge, 0},
    {"openfeint_send_challenge", F_AllTexts, 3},
    {"openfeint_send_result", F_AllTexts, 2},
    {"openfeint_send_invite", F_AllTexts, 1},
    {"openfeint_send_social", F_AllTexts, 3},
    {"openfeint_set_url", F_AllTexts, 1},
    {"openfeint_start", F_Nothing, 0},
    {"Zarnic_OF_SendChallenge", F_AllTexts, 3},
    {"Zarnic_OF_SendChallengeResult", F_AllTexts, 2},
    {"Zarnic_OF_SendInvite", F_AllTexts, 1},
    {"Zarnic_OF_SendSocial", F_AllTexts, 3},
    {"Zarnic_OF_SetURL", F_AllTexts, 1},
    {"Zarnic_OF_StartDashboard", F_Nothing, 0},
};

// The availability queries use F_Zero, so scripts read "not available" as a definite 0, while the
// launch and callback rows use F_Nothing and leave the result alone. Moving a query to F_Nothing
// would take that answer away.
const BuiltinRow kAdsRows[] = {
    {"ads_disable", F_AdsDisable, 1},
    {"Zarnic_DisableAds", F_AdsDisable, 0},
    {"ads_enable", F_AdsEnable, 3},
    {"Zarnic_EnableAds", F_ZarnicEnableAds, 5},
    {"ads_get_display_width", F_AdsDisplayWidth, 1},
    {"ads_get_display_height", F_AdsDisplayHeight, 1},
    {"ads_move", F_AdsMove, 3},
    {"ads_setup", F_FirstText, 2},
    {"ads_event", F_FirstText, 1},
    {"ads_event_preload", F_FirstText, 1},
    {"ads_engagement_active", F_Zero, 1},
    {"ads_engagement_available", F_Zero, 1},
    {"ads_interstitial_available", F_Zero, 0},
    {"ads_interstitial_display", F_Zero, 0},
    {"ads_engagement_launch", F_Nothing, 1},
    {"ads_set_reward_callback", F_Nothing, 1},
    {"shop_leave_rating", F_AllTexts, 4},
    {"Zarnic_LeaveRating", F_AllTexts, 4},
};

// analytics_event_ext is the only row here with -1, because it takes a name and then as many pairs
// as the script likes; its routine works out the pairs from argc.
const BuiltinRow kAnalyticsCloudRows[] = {
    {"analytics_event", F_FirstText, 1},
    {"analytics_event_ext", F_AnalyticsEventExt, -1},
    {"cloud_file_save", F_CloudFileSave, 2},
    {"cloud_string_save", F_CloudStringSave, 2},
    {"cloud_synchronise", F_CloudSynchronise, 0},
};

// The tile rows each use their own instance of F_WinPhoneTile, so the usage line names the
// built-in that was called. Both spellings of the background colour entry lead to the same
// routine.
const BuiltinRow kWinPhoneRows[] = {
    {"winphone_tile_title", F_WinPhoneTile<kUsageTitle>, 1},
    {"winphone_tile_back_title", F_WinPhoneTile<kUsageBackTitle>, 1},
    {"winphone_tile_back_content", F_WinPhoneTile<kUsageBackContent>, 1},
    {"winphone_tile_back_content_wide", F_WinPhoneTile<kUsageBackContentWide>, 1},
    {"winphone_tile_front_image", F_WinPhoneTile<kUsageFrontImage>, 1},
    {"winphone_tile_front_image_small", F_WinPhoneTile<kUsageFrontImageSmall>, 1},
    {"winphone_tile_front_image_wide", F_WinPhoneTile<kUsageFrontImageWide>, 1},
    {"winphone_tile_back_image", F_WinPhoneTile<kUsageBackImage>, 1},
    {"winphone_tile_back_image_wide", F_WinPhoneTile<kUsageBackImageWide>, 1},
    {"winphone_tile_icon_image", F_WinPhoneTile<kUsageIconImage>, 1},
    {"winphone_tile_small_icon_image", F_WinPhoneTile<kUsageSmallIconImage>, 1},
    {"winphone_tile_small_background_image", F_WinPhoneTile<kUsageSmallBackgroundImage>, 1},
    {"winphone_tile_cycle_images", F_WinPhoneCycleImages, -1},
    {"winphone_tile_count", F_WinPhoneUntouched, 1},
    {"winphone_tile_background_color", F_WinPhoneUntouched, 1},
    {"winphone_tile_background_colour", F_WinPhoneUntouched, 1},
    {"winphone_tile_wide_content", F_WinPhoneZero, 2},
};

// All of these ignore their arguments and print nothing. That includes clickable_add and
// clickable_exists, whose result is left as the caller prepared it.
const BuiltinRow kClickableRows[] = {
    {"clickable_add", F_Nothing, 6},    {"clickable_add_ext", F_Nothing, 8}, {"clickable_change", F_Nothing, 4},
    {"clickable_change_ext", F_Nothing, 5}, {"clickable_delete", F_Nothing, 1}, {"clickable_exists", F_Nothing, 1},
    {"clickable_set_style", F_Nothing, 2},
};

// Only push_local_notification tells the user anything on the console. The other five quietly
// answer -1, for the setters as well as the getters.
const BuiltinRow kPushRows[] = {
    {"push_local_notification", F_PushLocalNotification, 4},
    {"push_get_first_local_notification", F_MinusOne, 1},
    {"push_get_next_local_notification", F_MinusOne, 1},
    {"push_cancel_local_notification", F_MinusOne, 1},
    {"push_get_application_badge_number", F_MinusOne, 0},
    {"push_set_application_badge_number", F_MinusOne, 1},
};

// The rows differ only in name and argument count, as they share F_IapDeprecated. They are
// registered by IAP_RegisterFunctions and not by ServiceStubs_Register.
const BuiltinRow kIapRows[] = {
    {"iap_activate", F_IapDeprecated, 1},         {"iap_status", F_IapDeprecated, 0},
    {"iap_acquire", F_IapDeprecated, 2},          {"iap_consume", F_IapDeprecated, 1},
    {"iap_is_purchased", F_IapDeprecated, 1},     {"iap_enumerate_products", F_IapDeprecated, 1},
    {"iap_restore_all", F_IapDeprecated, 0},      {"iap_product_details", F_IapDeprecated, 2},
    {"iap_purchase_details", F_IapDeprecated, 2}, {"iap_store_status", F_IapDeprecated, 0},
    {"iap_event_queue", F_IapDeprecated, 0},      {"iap_product_status", F_IapDeprecated, 1},
    {"iap_is_downloaded", F_IapDeprecated, 1},    {"iap_product_files", F_IapDeprecated, 2},
    {"iap_files_purchased", F_IapDeprecated, 0},
};

// The console families answer -1 to any call; their argument counts are not
// known here, so every name takes any number of arguments.
const BuiltinRow kConsoleRows[] = {
    {"ps4_share_screenshot_enable", F_MinusOne, -1},
    {"ps4_share_video_enable", F_MinusOne, -1},
    {"ps4_touchpad_mouse_enable", F_MinusOne, -1},
    {"xboxone_get_user_count", F_MinusOne, -1},
    {"xboxone_get_user", F_MinusOne, -1},
    {"xboxone_get_activating_user", F_MinusOne, -1},
    {"xboxone_user_is_active", F_MinusOne, -1},
    {"xboxone_user_is_guest", F_MinusOne, -1},
    {"xboxone_user_is_signed_in", F_MinusOne, -1},
    {"xboxone_user_is_remote", F_MinusOne, -1},
    {"xboxone_gamedisplayname_for_user", F_MinusOne, -1},
    {"xboxone_appdisplayname_for_user", F_MinusOne, -1},
    {"xboxone_user_id_for_user", F_MinusOne, -1},
    {"xboxone_agegroup_for_user", F_MinusOne, -1},
    {"xboxone_gamerscore_for_user", F_MinusOne, -1},
    {"xboxone_reputation_for_user", F_MinusOne, -1},
    {"xboxone_user_for_pad", F_MinusOne, -1},
    {"xboxone_pad_count_for_user", F_MinusOne, -1},
    {"xboxone_pad_for_user", F_MinusOne, -1},
    {"xboxone_sponsor_for_user", F_MinusOne, -1},
    {"xboxone_show_account_picker", F_MinusOne, -1},
    {"xboxone_sprite_add_from_gamerpicture", F_MinusOne, -1},
    {"xboxone_show_profile_card_for_user", F_MinusOne, -1},
    {"xboxone_generate_player_session_id", F_MinusOne, -1},
    {"xboxone_set_savedata_user", F_MinusOne, -1},
    {"xboxone_get_savedata_user", F_MinusOne, -1},
    {"xboxone_get_file_error", F_MinusOne, -1},
    {"xboxone_was_terminated", F_MinusOne, -1},
    {"xboxone_is_suspending", F_MinusOne, -1},
    {"xboxone_is_constrained", F_MinusOne, -1},
    {"xboxone_suspend", F_MinusOne, -1},
    {"xboxone_show_help", F_MinusOne, -1},
    {"xboxone_check_privilege", F_MinusOne, -1},
    {"xboxone_fire_event", F_MinusOne, -1},
    {"xboxone_get_stats_for_user", F_MinusOne, -1},
    {"xboxone_stats_setup", F_MinusOne, -1},
    {"xboxone_stats_set_stat_real", F_MinusOne, -1},
    {"xboxone_stats_set_stat_int", F_MinusOne, -1},
    {"xboxone_stats_set_stat_string", F_MinusOne, -1},
    {"xboxone_stats_delete_stat", F_MinusOne, -1},
    {"xboxone_stats_get_stat", F_MinusOne, -1},
    {"xboxone_stats_get_stat_names", F_MinusOne, -1},
    {"xboxone_stats_add_user", F_MinusOne, -1},
    {"xboxone_stats_remove_user", F_MinusOne, -1},
    {"xboxone_stats_flush_user", F_MinusOne, -1},
    {"xboxone_stats_get_leaderboard", F_MinusOne, -1},
    {"xboxone_stats_get_social_leaderboard", F_MinusOne, -1},
    {"xboxone_achievements_set_progress", F_MinusOne, -1},
    {"xboxone_set_rich_presence", F_MinusOne, -1},
    {"xboxone_matchmaking_create", F_MinusOne, -1},
    {"xboxone_matchmaking_find", F_MinusOne, -1},
    {"xboxone_matchmaking_start", F_MinusOne, -1},
    {"xboxone_matchmaking_stop", F_MinusOne, -1},
    {"xboxone_matchmaking_session_get_users", F_MinusOne, -1},
    {"xboxone_matchmaking_session_leave", F_MinusOne, -1},
    {"xboxone_matchmaking_send_invites", F_MinusOne, -1},
    {"xboxone_matchmaking_set_joinable_session", F_MinusOne, -1},
    {"xboxone_matchmaking_join_invite", F_MinusOne, -1},
    {"xboxone_matchmaking_join_session", F_MinusOne, -1},
    {"xboxone_matchmaking_set_find_timeout", F_MinusOne, -1},
    {"xboxone_chat_add_user_to_channel", F_MinusOne, -1},
    {"xboxone_chat_remove_user_from_channel", F_MinusOne, -1},
    {"xboxone_chat_set_muted", F_MinusOne, -1},
    {"xboxone_chat_get_muted", F_MinusOne, -1},
    {"xboxone_chat_add_user", F_MinusOne, -1},
    {"xboxone_chat_remove_user", F_MinusOne, -1},
    {"xboxone_chat_set_communication_relationship", F_MinusOne, -1},
    {"xboxone_set_service_configuration_id", F_MinusOne, -1},
    {"xboxone_read_player_leaderboard", F_MinusOne, -1},
    {"xboxlive_get_user_count", F_MinusOne, -1},
    {"xboxlive_get_user", F_MinusOne, -1},
    {"xboxlive_get_activating_user", F_MinusOne, -1},
    {"xboxlive_user_is_active", F_MinusOne, -1},
    {"xboxlive_user_is_guest", F_MinusOne, -1},
    {"xboxlive_user_is_signed_in", F_MinusOne, -1},
    {"xboxlive_user_is_signing_in", F_MinusOne, -1},
    {"xboxlive_user_is_remote", F_MinusOne, -1},
    {"xboxlive_gamedisplayname_for_user", F_MinusOne, -1},
    {"xboxlive_appdisplayname_for_user", F_MinusOne, -1},
    {"xboxlive_gamertag_for_user", F_MinusOne, -1},
    {"xboxlive_user_id_for_user", F_MinusOne, -1},
    {"xboxlive_agegroup_for_user", F_MinusOne, -1},
    {"xboxlive_gamerscore_for_user", F_MinusOne, -1},
    {"xboxlive_reputation_for_user", F_MinusOne, -1},
    {"xboxlive_user_for_pad", F_MinusOne, -1},
    {"xboxlive_pad_count_for_user", F_MinusOne, -1},
    {"xboxlive_pad_for_user", F_MinusOne, -1},
    {"xboxlive_sponsor_for_user", F_MinusOne, -1},
    {"xboxlive_show_account_picker", F_MinusOne, -1},
    {"xboxlive_sprite_add_from_gamerpicture", F_MinusOne, -1},
    {"xboxlive_show_profile_card_for_user", F_MinusOne, -1},
    {"xboxlive_generate_player_session_id", F_MinusOne, -1},
    {"xboxlive_read_player_leaderboard", F_MinusOne, -1},
    {"xboxlive_set_savedata_user", F_MinusOne, -1},
    {"xboxlive_get_savedata_user", F_MinusOne, -1},
    {"xboxlive_get_file_error", F_MinusOne, -1},
    {"xboxlive_fire_event", F_MinusOne, -1},
    {"xboxlive_get_stats_for_user", F_MinusOne, -1},
    {"xboxlive_stats_setup", F_MinusOne, -1},
    {"xboxlive_stats_set_stat_real", F_MinusOne, -1},
    {"xboxlive_stats_set_stat_int", F_MinusOne, -1},
    {"xboxlive_stats_set_stat_string", F_MinusOne, -1},
    {"xboxlive_stats_delete_stat", F_MinusOne, -1},
    {"xboxlive_stats_get_stat", F_MinusOne, -1},
    {"xboxlive_stats_get_stat_names", F_MinusOne, -1},
    {"xboxlive_stats_add_user", F_MinusOne, -1},
    {"xboxlive_stats_remove_user", F_MinusOne, -1},
    {"xboxlive_stats_flush_user", F_MinusOne, -1},
    {"xboxlive_stats_get_leaderboard", F_MinusOne, -1},
    {"xboxlive_stats_get_social_leaderboard", F_MinusOne, -1},
    {"xboxlive_achievements_set_progress", F_MinusOne, -1},
    {"xboxlive_set_rich_presence", F_MinusOne, -1},
    {"xboxlive_matchmaking_create", F_MinusOne, -1},
    {"xboxlive_matchmaking_find", F_MinusOne, -1},
    {"xboxlive_matchmaking_start", F_MinusOne, -1},
    {"xboxlive_matchmaking_stop", F_MinusOne, -1},
    {"xboxlive_matchmaking_session_get_users", F_MinusOne, -1},
    {"xboxlive_matchmaking_session_leave", F_MinusOne, -1},
    {"xboxlive_matchmaking_send_invites", F_MinusOne, -1},
    {"xboxlive_matchmaking_set_joinable_session", F_MinusOne, -1},
    {"xboxlive_matchmaking_join_invite", F_MinusOne, -1},
    {"xboxlive_matchmaking_join_session", F_MinusOne, -1},
    {"xboxlive_matchmaking_set_find_timeout", F_MinusOne, -1},
    {"xboxlive_chat_add_user_to_channel", F_MinusOne, -1},
    {"xboxlive_chat_remove_user_from_channel", F_MinusOne, -1},
    {"xboxlive_chat_set_muted", F_MinusOne, -1},
    {"xboxlive_chat_get_muted", F_MinusOne, -1},
    {"xboxlive_chat_add_user", F_MinusOne, -1},
    {"xboxlive_chat_remove_user", F_MinusOne, -1},
    {"xboxlive_chat_set_communication_relationship", F_MinusOne, -1},
    {"xboxlive_set_service_configuration_id", F_MinusOne, -1},
    {"uwp_was_terminated", F_MinusOne, -1},
    {"uwp_is_suspending", F_MinusOne, -1},
    {"uwp_is_constrained", F_MinusOne, -1},
    {"uwp_suspend", F_MinusOne, -1},
    {"uwp_show_help", F_MinusOne, -1},
    {"uwp_check_privilege", F_MinusOne, -1},
    {"psn_get_leaderboard_score_range", F_MinusOne, -1},
    {"psn_default_user_name", F_MinusOne, -1},
    {"psn_name_for_pad", F_MinusOne, -1},
    {"psn_unlock_trophy", F_MinusOne, -1},
    {"psn_get_trophy_unlock_state", F_MinusOne, -1},
    {"psn_init_np_libs", F_MinusOne, -1},
    {"psn_exit_np_libs", F_MinusOne, -1},
    {"psn_get_leaderboard_score", F_MinusOne, -1},
    {"psn_post_leaderboard_score", F_MinusOne, -1},
    {"psn_post_leaderboard_score_comment", F_MinusOne, -1},
    {"psn_check_np_availability", F_MinusOne, -1},
    {"psn_tick_error_dialog", F_MinusOne, -1},
    {"psn_get_friends_scores", F_MinusOne, -1},
    {"psn_name_for_user", F_MinusOne, -1},
    {"psn_default_user", F_MinusOne, -1},
    {"psn_user_for_pad", F_MinusOne, -1},
    {"psn_np_check_plus", F_MinusOne, -1},
    {"psn_np_commerce_dialog_open", F_MinusOne, -1},
    {"psn_np_commerce_dialog_tick", F_MinusOne, -1},
    {"psn_np_notify_plus_feature", F_MinusOne, -1},
    {"psn_set_content_restriction", F_MinusOne, -1},
    {"psn_load_modules", F_MinusOne, -1},
    {"psn_get_avatar_url", F_MinusOne, -1},
    {"psn_get_tus_data", F_MinusOne, -1},
    {"psn_set_tus_data", F_MinusOne, -1},
    {"psn_get_tus_variable", F_MinusOne, -1},
    {"psn_set_tus_variable", F_MinusOne, -1},
    {"psn_delete_tus_data", F_MinusOne, -1},
    {"psn_content_restriction_add", F_MinusOne, -1},
    {"psn_net_check", F_MinusOne, -1},
    {"psn_setup_trophies", F_MinusOne, -1},
    {"psn_tick", F_MinusOne, -1},
    {"psn_init_trophy", F_MinusOne, -1},
    {"psn_np_status", F_MinusOne, -1},
    {"psn_show_error_dialog", F_MinusOne, -1},
    {"psn_check_free_space", F_MinusOne, -1},
    {"matchmaking_reset_create_params", F_MinusOne, -1},
    {"matchmaking_add_create_param", F_MinusOne, -1},
    {"matchmaking_session_create", F_MinusOne, -1},
    {"matchmaking_session_get_users", F_MinusOne, -1},
    {"matchmaking_session_get_owner", F_MinusOne, -1},
    {"matchmaking_session_set_closed", F_MinusOne, -1},
    {"matchmaking_session_set_open", F_MinusOne, -1},
    {"matchmaking_session_set_hidden", F_MinusOne, -1},
    {"matchmaking_reset_find_params", F_MinusOne, -1},
    {"matchmaking_add_find_param", F_MinusOne, -1},
    {"matchmaking_session_find", F_MinusOne, -1},
    {"matchmaking_session_join", F_MinusOne, -1},
    {"matchmaking_session_leave", F_MinusOne, -1},
    {"matchmaking_session_update", F_MinusOne, -1},
    {"matchmaking_start", F_MinusOne, -1},
    {"matchmaking_stop", F_MinusOne, -1},
    {"matchmaking_session_invite_start", F_MinusOne, -1},
    {"matchmaking_send_invites_no_ui", F_MinusOne, -1},
    {"matchmaking_send_invites", F_MinusOne, -1},
    {"matchmaking_tick_invites", F_MinusOne, -1},
    {"matchmaking_join_invite", F_MinusOne, -1},
    {"video_open", F_MinusOne, -1},
    {"video_close", F_MinusOne, -1},
    {"video_draw", F_MinusOne, -1},
    {"video_set_volume", F_MinusOne, -1},
    {"switch_get_operation_mode", F_MinusOne, -1},
    {"switch_get_performance_mode", F_MinusOne, -1},
    {"switch_set_performance_config", F_MinusOne, -1},
    {"switch_set_cpu_boost_mode", F_MinusOne, -1},
    {"switch_get_performance_config", F_MinusOne, -1},
    {"switch_language_get_desired_language", F_MinusOne, -1},
    {"switch_set_local_network_mode", F_MinusOne, -1},
    {"switch_controller_vibration_permitted", F_MinusOne, -1},
    {"switch_controller_show_strap_guide", F_MinusOne, -1},
    {"switch_controller_support_show", F_MinusOne, -1},
    {"switch_controller_support_set_defaults", F_MinusOne, -1},
    {"switch_controller_support_set_all", F_MinusOne, -1},
    {"switch_controller_support_set_identification_color", F_MinusOne, -1},
    {"switch_controller_support_set_identification_colour", F_MinusOne, -1},
    {"switch_controller_support_set_show_explain_text", F_MinusOne, -1},
    {"switch_controller_support_set_show_identification_colors", F_MinusOne, -1},
    {"switch_controller_support_set_show_identification_colours", F_MinusOne, -1},
    {"switch_controller_support_set_left_justify", F_MinusOne, -1},
    {"switch_controller_support_set_permit_joycon_dual", F_MinusOne, -1},
    {"switch_controller_support_set_singleplayer_only", F_MinusOne, -1},
    {"switch_controller_support_set_maintain_connections", F_MinusOne, -1},
    {"switch_controller_support_set_player_min", F_MinusOne, -1},
    {"switch_controller_support_set_player_max", F_MinusOne, -1},
    {"switch_controller_support_set_explain_text", F_MinusOne, -1},
    {"switch_controller_support_get_player_count", F_MinusOne, -1},
    {"switch_controller_support_get_selected_id", F_MinusOne, -1},
    {"switch_controller_joycon_set_holdtype", F_MinusOne, -1},
    {"switch_controller_joycon_get_holdtype", F_MinusOne, -1},
    {"switch_controller_joycon_left_connected", F_MinusOne, -1},
    {"switch_controller_joycon_right_connected", F_MinusOne, -1},
    {"switch_controller_set_supported_styles", F_MinusOne, -1},
    {"switch_controller_get_supported_styles", F_MinusOne, -1},
    {"switch_controller_set_handheld_activation_mode", F_MinusOne, -1},
    {"switch_controller_get_handheld_activation_mode", F_MinusOne, -1},
    {"switch_controller_vibrate_hd", F_MinusOne, -1},
    {"switch_controller_acceleration", F_MinusOne, -1},
    {"switch_controller_angular_velocity", F_MinusOne, -1},
    {"switch_controller_direction", F_MinusOne, -1},
    {"switch_controller_angle", F_MinusOne, -1},
    {"switch_controller_is_at_rest", F_MinusOne, -1},
    {"switch_controller_get_sixaxis_handle_count", F_MinusOne, -1},
    {"switch_controller_set_gyro_zero_drift_mode", F_MinusOne, -1},
    {"switch_controller_get_gyro_zero_drift_mode", F_MinusOne, -1},
    {"switch_controller_is_sensor_fusion_enabled", F_MinusOne, -1},
    {"switch_controller_enable_sensor_fusion", F_MinusOne, -1},
    {"switch_controller_set_sensor_fusion_params", F_MinusOne, -1},
    {"switch_controller_get_sensor_fusion_params", F_MinusOne, -1},
    {"switch_controller_reset_sensor_fusion_params", F_MinusOne, -1},
    {"switch_screenshot_disable", F_MinusOne, -1},
    {"switch_screenshot_enable", F_MinusOne, -1},
    {"switch_screenshot_set_orientation", F_MinusOne, -1},
    {"switch_recording_enable", F_MinusOne, -1},
    {"switch_recording_disable", F_MinusOne, -1},
    {"switch_save_data_mount", F_MinusOne, -1},
    {"switch_save_data_commit", F_MinusOne, -1},
    {"switch_save_data_unmount", F_MinusOne, -1},
    {"switch_theme_set", F_MinusOne, -1},
    {"switch_add_ssl_certificate", F_MinusOne, -1},
    {"switch_accounts_get_accounts", F_MinusOne, -1},
    {"switch_accounts_get_nickname", F_MinusOne, -1},
    {"switch_accounts_open_preselected_user", F_MinusOne, -1},
    {"switch_accounts_open_user", F_MinusOne, -1},
    {"switch_accounts_close_user", F_MinusOne, -1},
    {"switch_accounts_login_user", F_MinusOne, -1},
    {"switch_accounts_is_user_open", F_MinusOne, -1},
    {"switch_accounts_is_user_online", F_MinusOne, -1},
    {"switch_accounts_select_account", F_MinusOne, -1},
    {"switch_accounts_get_online_token", F_MinusOne, -1},
    {"switch_irsensor_get_mode", F_MinusOne, -1},
    {"switch_irsensor_set_mode", F_MinusOne, -1},
    {"switch_irsensor_common_config_set_all", F_MinusOne, -1},
    {"switch_irsensor_common_config_set_exposure_time", F_MinusOne, -1},
    {"switch_irsensor_common_config_set_light_target", F_MinusOne, -1},
    {"switch_irsensor_common_config_set_gain", F_MinusOne, -1},
    {"switch_irsensor_common_config_is_negative_image_used", F_MinusOne, -1},
    {"switch_irsensor_cluster_config_set_defaults", F_MinusOne, -1},
    {"switch_irsensor_cluster_config_set_window_of_interest", F_MinusOne, -1},
    {"switch_irsensor_cluster_config_set_object_pixel_count_min", F_MinusOne, -1},
    {"switch_irsensor_cluster_config_set_object_pixel_count_max", F_MinusOne, -1},
    {"switch_irsensor_cluster_config_set_object_intensity_min", F_MinusOne, -1},
    {"switch_irsensor_cluster_config_set_external_light_filtering", F_MinusOne, -1},
    {"switch_irsensor_cluster_create_state_buffer", F_MinusOne, -1},
    {"switch_irsensor_moment_config_set_defaults", F_MinusOne, -1},
    {"switch_irsensor_moment_config_set_window_of_interest", F_MinusOne, -1},
    {"switch_irsensor_moment_config_set_preprocess", F_MinusOne, -1},
    {"switch_irsensor_moment_config_set_preprocess_intensity_threshold", F_MinusOne, -1},
    {"switch_irsensor_moment_create_state_buffer", F_MinusOne, -1},
    {"switch_irsensor_image_config_set_defaults", F_MinusOne, -1},
    {"switch_irsensor_image_config_set_format", F_MinusOne, -1},
    {"switch_irsensor_image_config_set_orig_format", F_MinusOne, -1},
    {"switch_irsensor_image_config_set_trimming_format", F_MinusOne, -1},
    {"switch_irsensor_image_config_set_trimming_start", F_MinusOne, -1},
    {"switch_irsensor_image_config_set_external_light_filtering", F_MinusOne, -1},
    {"switch_irsensor_image_create_state_buffers", F_MinusOne, -1},
    {"switch_irsensor_hand_config_set_mode", F_MinusOne, -1},
    {"switch_irsensor_hand_create_state_buffers", F_MinusOne, -1},
    {"switch_bnvib_load", F_MinusOne, -1},
    {"switch_bnvib_unload", F_MinusOne, -1},
    {"switch_bnvib_get_value", F_MinusOne, -1},
    {"switch_bnvib_is_looping", F_MinusOne, -1},
    {"switch_bnvib_get_loop_end_position", F_MinusOne, -1},
    {"switch_bnvib_get_loop_interval", F_MinusOne, -1},
    {"switch_bnvib_get_loop_start_position", F_MinusOne, -1},
    {"switch_bnvib_get_length", F_MinusOne, -1},
    {"switch_bnvib_get_sampling_rate", F_MinusOne, -1},
    {"switch_matchmaking_start", F_MinusOne, -1},
    {"switch_matchmaking_stop", F_MinusOne, -1},
    {"switch_matchmaking_session_create", F_MinusOne, -1},
    {"switch_matchmaking_session_leave", F_MinusOne, -1},
    {"switch_matchmaking_session_find", F_MinusOne, -1},
    {"switch_matchmaking_session_join", F_MinusOne, -1},
    {"switch_matchmaking_session_autojoin", F_MinusOne, -1},
    {"switch_gameserver_login_user", F_MinusOne, -1},
    {"switch_gameserver_logout_user", F_MinusOne, -1},
    {"switch_controller_get_default joycon_assignment", F_MinusOne, -1},
    {"switch_controller_set_default_joycon_assignment", F_MinusOne, -1},
    {"switch_controller_start_lr_assignment", F_MinusOne, -1},
    {"switch_controller_stop_lr_assignment", F_MinusOne, -1},
    {"switch_leaderboard_get_scores", F_MinusOne, -1},
    {"switch_leaderboard_post_score", F_MinusOne, -1},
    {"switch_leaderboard_post_common_data", F_MinusOne, -1},
    {"switch_error_show_os_code", F_MinusOne, -1},
    {"switch_show_store", F_MinusOne, -1},
    {"switch_error_get_os_code_info", F_MinusOne, -1},
    {"switch_error_begin", F_MinusOne, -1},
    {"switch_error_end", F_MinusOne, -1},
    {"switch_error_set_application_code", F_MinusOne, -1},
    {"switch_error_set_dialog_message", F_MinusOne, -1},
    {"switch_error_set_fullscreen_message", F_MinusOne, -1},
    {"switch_error_set_language_code", F_MinusOne, -1},
};
// The counts are fixed here, unlike the -1 used throughout the console table, although
// F_Win8NotSupported does not use the arguments.
const BuiltinRow kWin8Rows[] = {
    {"win8_livetile_tile_notification", F_Win8NotSupported, 4},
    {"win8_livetile_tile_clear", F_Win8NotSupported, 0},
    {"win8_livetile_badge_notification", F_Win8NotSupported, 1},
    {"win8_livetile_badge_clear", F_Win8NotSupported, 0},
    {"win8_livetile_queue_enable", F_Win8NotSupported, 1},
    {"win8_appbar_enable", F_Win8NotSupported, 1},
    {"win8_appbar_add_element", F_Win8NotSupported, 6},
    {"win8_appbar_remove_element", F_Win8NotSupported, 1},
    {"win8_share_image", F_Win8NotSupported, 3},
    {"win8_share_screenshot", F_Win8NotSupported, 2},
    {"win8_share_file", F_Win8NotSupported, 3},
    {"win8_share_url", F_Win8NotSupported, 3},
    {"win8_share_text", F_Win8NotSupported, 3},
    {"win8_settingscharm_add_entry", F_Win8NotSupported, 2},
    {"win8_settingscharm_add_html_entry", F_Win8NotSupported, 3},
    {"win8_settingscharm_add_xaml_entry", F_Win8NotSupported, 4},
    {"win8_settingscharm_set_xaml_property", F_Win8NotSupported, 4},
    {"win8_settingscharm_get_xaml_property", F_Win8NotSupported, 3},
    {"win8_settingscharm_remove_entry", F_Win8NotSupported, 1},
    {"win8_search_enable", F_Win8NotSupported, 1},
    {"win8_search_disable", F_Win8NotSupported, 0},
    {"win8_search_add_suggestions", F_Win8NotSupported, 1},
    {"win8_device_touchscreen_available", F_Win8NotSupported, 0},
    {"win8_secondarytile_pin", F_Win8NotSupported, 8},
    {"win8_secondarytile_delete", F_Win8NotSupported, 1},
    {"win8_secondarytile_badge_notification", F_Win8NotSupported, 2},
    {"win8_livetile_notification_begin", F_Win8NotSupported, 1},
    {"win8_livetile_notification_secondary_begin", F_Win8NotSupported, 2},
    {"win8_livetile_notification_expiry", F_Win8NotSupported, 1},
    {"win8_livetile_notification_tag", F_Win8NotSupported, 1},
    {"win8_livetile_notification_text_add", F_Win8NotSupported, 1},
    {"win8_livetile_notification_image_add", F_Win8NotSupported, 1},
    {"win8_livetile_notification_end", F_Win8NotSupported, 0},
};
// Not all uwp_ names are in this table: uwp_was_terminated, uwp_suspend and four others are in
// kConsoleRows. Those answer -1 without a console line, while the ones here answer 0 and print
// one. Look in both places before adding a name.
const BuiltinRow kUwpRows[] = {
    {"uwp_livetile_tile_clear", F_UwpNotSupported, 0},
    {"uwp_livetile_badge_notification", F_UwpNotSupported, 1},
    {"uwp_livetile_badge_clear", F_UwpNotSupported, 0},
    {"uwp_livetile_queue_enable", F_UwpNotSupported, 1},
    {"uwp_secondarytile_pin", F_UwpNotSupported, 8},
    {"uwp_secondarytile_delete", F_UwpNotSupported, 1},
    {"uwp_secondarytile_badge_notification", F_UwpNotSupported, 2},
    {"uwp_secondarytile_tile_clear", F_UwpNotSupported, 1},
    {"uwp_secondarytile_badge_clear", F_UwpNotSupported, 1},
    {"uwp_livetile_notification_begin", F_UwpNotSupported, 1},
    {"uwp_livetile_notification_secondary_begin", F_UwpNotSupported, 2},
    {"uwp_livetile_notification_expiry", F_UwpNotSupported, 1},
    {"uwp_livetile_notification_tag", F_UwpNotSupported, 1},
    {"uwp_livetile_notification_text_add", F_UwpNotSupported, 1},
    {"uwp_livetile_notification_image_add", F_UwpNotSupported, 1},
    {"uwp_livetile_notification_end", F_UwpNotSupported, 0},
    {"uwp_livetile_notification_template_add", F_UwpNotSupported, 1},
    {"uwp_appbar_enable", F_UwpNotSupported, 1},
    {"uwp_appbar_add_element", F_UwpNotSupported, 7},
    {"uwp_appbar_remove_element", F_UwpNotSupported, 1},
    {"uwp_device_touchscreen_available", F_UwpNotSupported, 0},
};

}  // namespace

// Adds the tables that have no entry point of their own. The purchase, Windows 8, UWP and push
// names are not included, so a start-up that wants every built-in defined here must also call the
// three functions that follow.
void ServiceStubs_Register() {
    Function_AddRows(kAchievementRows);
    Function_AddRows(kAdsRows);
    Function_AddRows(kAnalyticsCloudRows);
    Function_AddRows(kWinPhoneRows);
    Function_AddRows(kClickableRows);
    Function_AddRows(kConsoleRows);
}

// Separate from ServiceStubs_Register, so the purchase names exist for scripts only if this is
// called as well.
void IAP_RegisterFunctions() { Function_AddRows(kIapRows); }

// Covers two tables: despite its name it is also the only place that adds kUwpRows. Leaving this
// call out would remove the uwp_ live tile, secondary tile and app bar names too.
void Win8_RegisterFunctions() {
    Function_AddRows(kWin8Rows);
    Function_AddRows(kUwpRows);
}

void Push_RegisterFunctions() {
    // Printed before the rows are added, so it shows in the console that registration was reached
    // even if adding them fails.
    DebugConsole_Output("InitPushFunctions...");
    Function_AddRows(kPushRows);
}

// Returns a string literal, which lives as long as the program. Callers may keep the pointer but
// must not free or change it. F_IapDeprecated prints it at the end of its message.
const char* ServiceStubs_HelpDeskAddress() { return ENGINE_IAP_HELPDESK_URL; }

// Turns a finished request into a map for the cloud event. The block is split at the download
// offset: the bytes before it become the description, the text after it the result or the error.
// Both record and mapOut are used without a null test, so callers must pass real objects. The new
// map is handed over through mapOut and is not destroyed here, so from then on it is the caller's
// concern.
int32_t CloudAsync_Complete(HttpRequestContext* record, void*, int32_t* mapOut) {
    // The record's block is outside input: the offset and the text stay inside it.
    const int32_t size = record->block ? record->blockSize : 0;
    // Held in 64 bits until it has been limited, so that the later narrowing to int works on a
    // value already known to be no larger than size.
    int64_t offset = record->sizeDownloaded;
    if (offset < 0) offset = 0;
    // With a size of 10, an offset of 4 stays 4, while 25 becomes 10: the whole block is then
    // description and nothing is left for the rest.
    if (offset > size) offset = size;
    const char* block = reinterpret_cast<const char*>(record->block);
    const int descriptionLength = static_cast<int>(offset);
    // Pointer arithmetic is done only on a real block. The empty literal gives the console line
    // below something valid to print when there is none.
    const char* rest = block ? block + offset : "";
    // The bytes left after the split: size 10 and offset 4 leave 6. This is the limit for the
    // search for a terminator on the next line.
    const int restMax = size - descriptionLength;
    // The rest need not end in a zero byte, so the search is bounded by restMax. If a zero byte
    // comes earlier the text ends there: six bytes holding "ok", a zero and three more bytes give
    // a length of 2.
    const int restLength = static_cast<int>(block ? strnlen(rest, static_cast<size_t>(restMax)) : 0);
    // The precision in %.*s limits the output to restLength characters, which is needed because
    // rest points into the block and may have no terminator. It must be passed as an int, hence
    // the type of restLength.
    DebugConsole_Output("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %.*s.\n", size,
                        descriptionLength, restLength, rest);
    const int32_t map = DsMap_Create();
    // Read once and used for all the choices below, so the strings and the reported status agree
    // with each other.
    const int32_t status = record->httpStatus;
    // One extra byte for the terminator, so even an empty text gets a block of one byte that can
    // hold it. The texts have to be copied because DsMap_AddString is given no length and the
    // block may not be terminated.
    char* result = static_cast<char*>(MM_ALLOC(static_cast<size_t>(restLength) + 1, false));
    char* description = static_cast<char*>(MM_ALLOC(static_cast<size_t>(descriptionLength) + 1, false));
    if (restLength) std::memcpy(result, rest, static_cast<size_t>(restLength));
    result[restLength] = '\0';
    // Skipped for length 0, where block may be null and must not be passed to memcpy. Unlike the
    // rest, all descriptionLength bytes are copied, zero bytes included; the next line shortens
    // the text.
    if (descriptionLength) std::memcpy(description, block, static_cast<size_t>(descriptionLength));
    // Ends the text at its first zero byte, or in the extra byte if there is none. Four bytes
    // "ab", zero, "d" are cut at index 2; four bytes "abcd" get the terminator at index 4. For
    // length 0 strnlen reads nothing, so the fresh block is not examined before it is written.
    description[strnlen(description, static_cast<size_t>(descriptionLength))] = '\0';
    // Carries the record's own id, which lets a script match the event to the request it started.
    DsMap_AddReal(map, "id", static_cast<double>(record->id));
    // The sign of the status decides where the rest goes. Below 0 it is the error text, at exactly
    // 0 the result text, and above 0 neither: both strings are then empty. The keys are present in
    // all three cases, so a script can read them without testing first.
    DsMap_AddString(map, "errorString", status < 0 ? result : "");
    DsMap_AddString(map, "resultString", status == 0 ? result : "");
    DsMap_AddReal(map, "status", static_cast<double>(status));
    // Held back only for a negative status. For 0 and for positive values the description is
    // passed on, so with a positive status it is the one text that can be filled.
    DsMap_AddString(map, "description", status < 0 ? "" : description);
    // Released only after the last map call, since the copies are still passed to DsMap_AddString
    // above. Both were allocated without conditions, so both are freed the same way.
    MM_FREE(result);
    MM_FREE(description);
    *mapOut = map;
    // Tells the caller which event to raise with the map that was just stored.
    return kAsyncEventCloud;
}
