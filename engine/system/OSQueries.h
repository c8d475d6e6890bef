// The thin platform layer under the platform built-ins and the service stubs:
// everything they ask of the operating system goes through an OS_ call here.
// On this system a few calls query the machine (locale, kernel version,
// network, machine id, the desktop opener); the rest are empty hooks that
// report there is nothing.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Language

struct OSLanguageCode {
    int32_t primaryId;  // primary language id (the table's numbering)
    const char* code;   // the code text scripts see
};
inline constexpr int kOSLanguageCodeCount = 120;
// Searched in order; the first match wins.
extern const OSLanguageCode OS_LanguageCodes[kOSLanguageCodeCount];

// The table's code for a POSIX locale text ("da_DK.UTF-8", "pt_BR", "C"):
// its language part is looked up (with a few locale-only spellings mapped to
// their table rows, e.g. "nb" to "no", "km" to "kh") and the FIRST table row
// with the same primary id answers; "--" when the language is not in the table
// or the text is null, empty, "C" or "POSIX". Static text.
const char* OS_LanguageFromLocale(const char* locale);
// The territory part of a POSIX locale text ("DK" of "da_DK.UTF-8"), copied
// into out (at most outSize - 1 characters, two or three letters); "" when
// there is none.
void OS_RegionFromLocale(const char* locale, char* out, size_t outSize);
// The user's message locale: the first non-empty of LC_ALL, LC_MESSAGES, LANG.
// Null when none is set.
const char* OS_UserLocale();

// Language code of the user's locale ("--" when unknown). Static text.
const char* OS_GetLanguage();
// The user's country code as a new memory-manager text ("" when unknown).
char* OS_GetRegion();

// ---------------------------------------------------------------------------
// Version, display, network

// Major times 65536 plus minor of a kernel release text ("6.5.0-14-generic");
// 0 when the text has no leading number.
double OS_VersionFromRelease(const char* release);
// The running kernel's version (uname), same form; 0 when it cannot be read.
double OS_GetVersion();

// DPI comes from the window host when it installs a query (a value of 0 or
// less counts as unknown); otherwise, and when unknown, 96.
using OSDpiQuery = double (*)(bool vertical);
OSDpiQuery OS_SetDpiQuery(OSDpiQuery query);  // returns the previous one
double OS_GetDpiX();
double OS_GetDpiY();

// True when a network interface other than loopback is up and running.
bool OS_IsNetworkConnected();

// The window's client size as the display keeps it.
double OS_GetWindowWidth();
double OS_GetWindowHeight();

// 0: the value of os_type.
int32_t OS_GetType();

// ---------------------------------------------------------------------------
// Machine id. Scripts and the secure map save never see the raw id: it is
// salted and hashed (40 lower-case hex digits).

inline constexpr const char* kOSMachineIdUnsupported = "NOT SUPPORTED";
// The hashed form of a raw id text (trailing blanks and line ends trimmed);
// false for null or an id that is empty after trimming. out gets 40 digits
// and the terminator.
bool OS_HashMachineId(const char* raw, char out[41]);
// The hashed id of this machine (from /etc/machine-id, else
// /var/lib/dbus/machine-id), or "NOT SUPPORTED" when neither can be read.
// Static text, read once and kept; never free it.
const char* OS_GetMachineId();
// Where the raw id is read from: a null-terminated list of paths (tests);
// null restores the default. Forgets the kept id.
void OS_SetMachineIdSources(const char* const* paths);

// ---------------------------------------------------------------------------
// Graphics adapter (the display host fills it at start-up; zeros until then)

struct OSAdapterInfo {
    char description[256] = {};
    uint32_t vendorId = 0, deviceId = 0, subsysId = 0, revision = 0;
    uint32_t dedicatedVideoMemory = 0, dedicatedSystemMemory = 0, sharedSystemMemory = 0;
};
void OS_SetAdapterInfo(const OSAdapterInfo& info);
const OSAdapterInfo& OS_AdapterInfo();
// A new ds_map describing the adapter; its index.
int32_t OS_GetInfoMap();

// ---------------------------------------------------------------------------
// Opening web addresses

// The address as the opener gets it: every backslash a slash, every run of
// slashes made one, except right after a colon, where up to three stay (the
// scheme's "//", and "file:///" before an absolute path). False (out untouched) when the address holds a double quote.
// out receives a new memory-manager text on success.
bool OS_NormaliseUrl(const char* address, char** out);
// Starts the program (looked up on the search path) with the one argument,
// no shell between; the child is reaped off the main thread. True when it
// started.
bool OS_SpawnWithArgument(const char* program, const char* argument);
// Starts the desktop opener ("xdg-open") with the address as its one
// argument; true when it was started. Tests replace it.
using OSUrlLauncher = bool (*)(const char* address);
OSUrlLauncher OS_SetUrlLauncher(OSUrlLauncher launcher);  // null restores the default
// 0 when the opener was started, 1 on failure (a message on the debug console
// and the non-fatal runtime error "Could not launch openUrl").
int32_t OpenURL(const char* address);

// ---------------------------------------------------------------------------
// Achievements: never available here; switches the achievement cache off.
void OS_InitAchievements();

// ---------------------------------------------------------------------------
// Empty hooks: each ignores whatever it is given.

void OS_AchievementEvent();
void OS_AchievementGetInfo();
void OS_AchievementLoadLeaderboard();
void OS_AchievementGetPic();
int32_t OS_AchievementIsOnline();           // 0
const char* OS_AchievementCacheFolder();    // "player"
bool OS_PostAchievement(const char* name, int32_t value);  // false
bool OS_PostScore(const char* name, int32_t value);        // false
void OS_AchievementSendChallenge();
void OS_AchievementShow();
void OS_AchievementShowChallengeNotifications();
void OS_AchievementPost();
void OS_AchievementIncrement();
void OS_AchievementPostScore();
int32_t OS_AdsGetDisplayHeight();  // 0
int32_t OS_AdsGetDisplayWidth();   // 0
void OS_AdsEvent();
void OS_AdsEventPreload();
void OS_AdsSetup();
void OS_AdsMove();
int32_t OS_DisableAds();  // 0
int32_t OS_EnableAds();   // 0
void OS_CloudSave();
void OS_CloudSynchronise();
int32_t OS_GetCPUDetails();  // 0
int32_t OS_GetDevice();      // -1
int32_t OS_LeaveRating();    // 0
void OS_LockOrientation(bool landscape, bool reverseLandscape, bool portrait, bool reversePortrait);
int32_t OS_GetDisplayOrientation();  // 0
void OS_AnalyticsEvent();
void OS_AnalyticsEventExt();
void OS_PowerSaveEnable(bool enable);
char* OS_OFAcceptChallenge();  // a new empty memory-manager text
void OS_OFAddAchievement();
void OS_OFAddLeaderboard();
void OS_OFSendChallenge();
void OS_OFSendChallengeResult();
void OS_OFSendInvite();
void OS_OFSendSocial();
void OS_OFSetURL();
void OS_RegisterConstants();
void OS_FrameTick();
