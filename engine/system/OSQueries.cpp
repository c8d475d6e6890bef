// What the platform built-ins ask of the operating system, and the fixed
// answers this system gives.
#include "engine/system/OSQueries.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/function/DsMap.h"
#include "engine/io/Checksums.h"
#include "engine/platform/MemoryManager.h"
#include "engine/platform/QuitSignals.h"
#include "engine/system/AchievementCache.h"
#include "engine/system/WindowState.h"

extern char** environ;

// ---------------------------------------------------------------------------
// Language

const OSLanguageCode OS_LanguageCodes[kOSLanguageCodeCount] = {
    {0x36, "af"},  {0x1c, "sq"},  {0x84, "gsw"}, {0x5e, "am"},  {0x01, "ar"},  {0x2b, "hy"},  {0x4d, "as"},
    {0x2c, "az"},  {0x6d, "ba"},  {0x2d, "eu"},  {0x23, "be"},  {0x45, "bn"},  {0x7e, "br"},  {0x02, "bg"},
    {0x92, "ku"},  {0x5c, "chr"}, {0x03, "ca"},  {0x04, "zh"},  {0x83, "co"},  {0x1a, "hr"},  {0x05, "cs"},
    {0x06, "da"},  {0x8c, "prs"}, {0x65, "dv"},  {0x13, "nl"},  {0x09, "en"},  {0x25, "et"},  {0x38, "fo"},
    {0x64, "fil"}, {0x0b, "fi"},  {0x0c, "fr"},  {0x62, "fy"},  {0x56, "gl"},  {0x37, "ka"},  {0x07, "de"},
    {0x08, "el"},  {0x6f, "kl"},  {0x47, "gu"},  {0x68, "ha"},  {0x75, "haw"}, {0x0d, "he"},  {0x39, "hi"},
    {0x0e, "hu"},  {0x0f, "is"},  {0x70, "ig"},  {0x21, "id"},  {0x5d, "iu"},  {0x3c, "ga"},  {0x34, "xh"},
    {0x35, "zu"},  {0x10, "it"},  {0x11, "ja"},  {0x4b, "kn"},  {0x3f, "kk"},  {0x53, "kh"},  {0x86, "qut"},
    {0x87, "rw"},  {0x57, "kok"}, {0x12, "ko"},  {0x40, "ky"},  {0x54, "lo"},  {0x26, "lv"},  {0x27, "lt"},
    {0x2e, "dsb"}, {0x6e, "lb"},  {0x2f, "mk"},  {0x3e, "ms"},  {0x4c, "ml"},  {0x3a, "mt"},  {0x81, "mi"},
    {0x7a, "arn"}, {0x4e, "mr"},  {0x7c, "moh"}, {0x50, "mn"},  {0x61, "ne"},  {0x14, "no"},  {0x82, "oc"},
    {0x48, "or"},  {0x63, "ps"},  {0x15, "pl"},  {0x16, "pt"},  {0x67, "ff"},  {0x46, "pa"},  {0x6b, "quz"},
    {0x18, "ro"},  {0x17, "rm"},  {0x19, "ru"},  {0x85, "sah"}, {0x3b, "smn"}, {0x4f, "sa"},  {0x6c, "nso"},
    {0x32, "tn"},  {0x5b, "si"},  {0x1b, "sk"},  {0x24, "sl"},  {0x0a, "es"},  {0x41, "sw"},  {0x1d, "sv"},
    {0x5a, "syr"}, {0x28, "tg"},  {0x5f, "tzm"}, {0x49, "ta"},  {0x44, "tt"},  {0x4a, "te"},  {0x1e, "th"},
    {0x51, "bo"},  {0x73, "ti"},  {0x1f, "tr"},  {0x42, "tk"},  {0x22, "uk"},  {0x2e, "hsb"}, {0x20, "ur"},
    {0x80, "ug"},  {0x43, "uz"},  {0x03, "ca"},  {0x2a, "vi"},  {0x52, "cy"},  {0x88, "wo"},  {0x78, "ii"},
    {0x6a, "yo"},
};

namespace {

// Locale language codes the table spells differently (or shares a row with).
struct LocaleAlias {
    const char* locale;
    const char* table;
};
constexpr LocaleAlias kLocaleAliases[] = {
    {"nb", "no"}, {"nn", "no"}, {"km", "kh"}, {"tl", "fil"}, {"iw", "he"}, {"in", "id"},
    {"sr", "hr"}, {"bs", "hr"}, {"se", "smn"}, {"sma", "smn"}, {"smj", "smn"}, {"sms", "smn"},
    {"ckb", "ku"}, {"ful", "ff"}, {"quc", "qut"}, {"qu", "quz"},
};

// The locale's language part, lower-cased, into out; false when it is not
// 2 to 3 letters.
bool LanguagePart(const char* locale, char out[4]) {
    size_t n = 0;
    while (locale[n] != '\0' && locale[n] != '_' && locale[n] != '.' && locale[n] != '@' && locale[n] != '-') {
        if (n >= 3 || !std::isalpha(static_cast<unsigned char>(locale[n]))) return false;
        out[n] = static_cast<char>(std::tolower(static_cast<unsigned char>(locale[n])));
        ++n;
    }
    out[n] = '\0';
    return n >= 2;
}

const char* g_noLanguage = "--";

}  // namespace

const char* OS_LanguageFromLocale(const char* locale) {
    if (locale == nullptr || locale[0] == '\0' || std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0)
        return g_noLanguage;
    char language[4];
    if (!LanguagePart(locale, language)) return g_noLanguage;
    const char* code = language;
    for (const LocaleAlias& alias : kLocaleAliases) {
        if (std::strcmp(alias.locale, language) == 0) {
            code = alias.table;
            break;
        }
    }
    int32_t id = -1;
    for (const OSLanguageCode& row : OS_LanguageCodes) {
        if (std::strcmp(row.code, code) == 0) {
            id = row.primaryId;
            break;
        }
    }
    if (id < 0) return g_noLanguage;
    // The system answers by primary id, so rows sharing one answer as the first.
    for (const OSLanguageCode& row : OS_LanguageCodes)
        if (row.primaryId == id) return row.code;
    return g_noLanguage;
}

void OS_RegionFromLocale(const char* locale, char* out, size_t outSize) {
    if (out == nullptr || outSize == 0) return;
    out[0] = '\0';
    if (locale == nullptr) return;
    const char* underscore = std::strchr(locale, '_');
    if (underscore == nullptr) return;
    const char* region = underscore + 1;
    size_t n = 0;
    while (region[n] != '\0' && region[n] != '.' && region[n] != '@') {
        if (n >= 3 || !std::isalnum(static_cast<unsigned char>(region[n]))) return;
        ++n;
    }
    if (n < 2 || n + 1 > outSize) return;
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(region[i])));
    out[n] = '\0';
}

const char* OS_UserLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return nullptr;
}

const char* OS_GetLanguage() { return OS_LanguageFromLocale(OS_UserLocale()); }

char* OS_GetRegion() {
    char region[10];
    OS_RegionFromLocale(OS_UserLocale(), region, sizeof(region));
    size_t n = std::strlen(region);
    char* text = static_cast<char*>(MemAlloc(n + 1));
    std::memcpy(text, region, n + 1);
    return text;
}

// ---------------------------------------------------------------------------
// Version, display, network

double OS_VersionFromRelease(const char* release) {
    if (release == nullptr || !std::isdigit(static_cast<unsigned char>(release[0]))) return 0.0;
    // Parts beyond 16 bits are clamped: the packed form has 16 bits for each.
    auto number = [](const char*& p) {
        uint32_t value = 0;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            if (value < 0xffff) value = value * 10 + static_cast<uint32_t>(*p - '0');
            if (value > 0xffff) value = 0xffff;
            ++p;
        }
        return value;
    };
    const char* p = release;
    uint32_t major = number(p);
    uint32_t minor = 0;
    if (*p == '.') {
        ++p;
        minor = number(p);
    }
    return static_cast<double>(major) * 65536.0 + static_cast<double>(minor);
}

double OS_GetVersion() {
    struct utsname name;
    if (uname(&name) != 0) return 0.0;
    return OS_VersionFromRelease(name.release);
}

namespace {
OSDpiQuery g_dpiQuery = nullptr;

double Dpi(bool vertical) {
    if (g_dpiQuery != nullptr) {
        double dpi = g_dpiQuery(vertical);
        if (dpi > 0.0) return dpi;
    }
    return 96.0;
}
}  // namespace

OSDpiQuery OS_SetDpiQuery(OSDpiQuery query) {
    return std::exchange(g_dpiQuery, query);
}
double OS_GetDpiX() { return Dpi(false); }
double OS_GetDpiY() { return Dpi(true); }

bool OS_IsNetworkConnected() {
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool connected = false;
    for (struct ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        unsigned flags = entry->ifa_flags;
        if (entry->ifa_addr == nullptr || (flags & IFF_LOOPBACK) != 0) continue;
        if ((flags & IFF_UP) != 0 && (flags & IFF_RUNNING) != 0) {
            connected = true;
            break;
        }
    }
    freeifaddrs(list);
    return connected;
}

double OS_GetWindowWidth() { return Window_GetWidth(); }
double OS_GetWindowHeight() { return Window_GetHeight(); }

int32_t OS_GetType() { return 0; }

// ---------------------------------------------------------------------------
// Machine id

namespace {

// Fixed for the engine so a saved secure map keeps binding to the same
// machine across runs, while the raw id never leaves this file.
constexpr char kMachineSalt[] = "engine machine binding 1:";
constexpr size_t kMachineIdMaxBytes = 1024;

const char* const kDefaultMachineIdSources[] = {"/etc/machine-id", "/var/lib/dbus/machine-id", nullptr};
const char* const* g_machineIdSources = kDefaultMachineIdSources;
bool g_machineIdRead = false;
std::mutex g_machineIdMutex;  // secure map saves may ask from other threads
char g_machineId[41];

bool ReadRawId(const char* path, char* out, size_t outSize) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    size_t n = std::fread(out, 1, outSize - 1, file);
    std::fclose(file);
    out[n] = '\0';
    return n > 0;
}

}  // namespace

bool OS_HashMachineId(const char* raw, char out[41]) {
    if (raw == nullptr) return false;
    size_t n = strnlen(raw, kMachineIdMaxBytes);
    while (n > 0 && (raw[n - 1] == '\n' || raw[n - 1] == '\r' || raw[n - 1] == ' ' || raw[n - 1] == '\t')) --n;
    if (n == 0) return false;
    SHA1Context context;
    Sha1_Reset(&context);
    Sha1_AddBytes(&context, kMachineSalt, sizeof(kMachineSalt) - 1);
    Sha1_AddBytes(&context, raw, n);
    if (!Sha1_Finish(&context)) return false;
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 5; ++i) {
        uint32_t word = context.intermediateHash[i];
        for (int j = 0; j < 8; ++j) out[i * 8 + j] = kHex[(word >> (28 - 4 * j)) & 0xf];
    }
    out[40] = '\0';
    return true;
}

const char* OS_GetMachineId() {
    std::lock_guard<std::mutex> lock(g_machineIdMutex);
    if (!g_machineIdRead) {
        g_machineIdRead = true;
        g_machineId[0] = '\0';
        char raw[kMachineIdMaxBytes + 1];
        for (const char* const* path = g_machineIdSources; *path != nullptr; ++path) {
            if (ReadRawId(*path, raw, sizeof(raw)) && OS_HashMachineId(raw, g_machineId)) break;
            g_machineId[0] = '\0';
        }
    }
    return g_machineId[0] != '\0' ? g_machineId : kOSMachineIdUnsupported;
}

void OS_SetMachineIdSources(const char* const* paths) {
    std::lock_guard<std::mutex> lock(g_machineIdMutex);
    g_machineIdSources = paths != nullptr ? paths : kDefaultMachineIdSources;
    g_machineIdRead = false;
}

// ---------------------------------------------------------------------------
// Graphics adapter

namespace {
OSAdapterInfo g_adapter;
}

void OS_SetAdapterInfo(const OSAdapterInfo& info) {
    g_adapter = info;
    g_adapter.description[sizeof(g_adapter.description) - 1] = '\0';
}
const OSAdapterInfo& OS_AdapterInfo() { return g_adapter; }

int32_t OS_GetInfoMap() {
    // Each add takes DsMutex itself.
    int32_t map = DsMap_Create();
    DsMap_AddString(map, "video_adapter_description", g_adapter.description);
    DsMap_AddReal(map, "video_adapter_vendorid", g_adapter.vendorId);
    DsMap_AddReal(map, "video_adapter_deviceid", g_adapter.deviceId);
    DsMap_AddReal(map, "video_adapter_subsysid", g_adapter.subsysId);
    DsMap_AddReal(map, "video_adapter_revision", g_adapter.revision);
    DsMap_AddReal(map, "video_adapter_dedicatedvideomemory", g_adapter.dedicatedVideoMemory);
    DsMap_AddReal(map, "video_adapter_dedicatedsystemmemory", g_adapter.dedicatedSystemMemory);
    DsMap_AddReal(map, "video_adapter_sharedsystemmemory", g_adapter.sharedSystemMemory);
    // No such device objects on this system: null pointers, as reals.
    DsMap_AddReal(map, "video_d3d11_device", 0.0);
    DsMap_AddReal(map, "video_d3d11_context", 0.0);
    return map;
}

// ---------------------------------------------------------------------------
// Opening web addresses

bool OS_NormaliseUrl(const char* address, char** out) {
    if (address == nullptr || out == nullptr) return false;
    if (std::strchr(address, '"') != nullptr) return false;  // a valid address holds one only percent-encoded
    size_t n = std::strlen(address);
    char* text = static_cast<char*>(MemAlloc(n + 1));
    size_t length = 0;
    for (size_t i = 0; i < n; ++i) {
        char c = address[i] == '\\' ? '/' : address[i];
        if (c == '/' && length > 0 && text[length - 1] == '/') {
            // A run of slashes becomes one, except right after a colon: the
            // scheme's "//" stays, and so does a third one, since a local file's
            // address here is "file:///" and an absolute path.
            size_t start = length;
            while (start > 0 && text[start - 1] == '/') --start;
            bool afterColon = start > 0 && text[start - 1] == ':';
            if (!afterColon || length - start >= 3) continue;
        }
        text[length++] = c;
    }
    text[length] = '\0';
    *out = text;
    return true;
}

namespace {

bool LaunchDesktopOpener(const char* address) { return OS_SpawnWithArgument("xdg-open", address); }

OSUrlLauncher g_urlLauncher = &LaunchDesktopOpener;

int32_t OpenUrlFailed(const char* message) {
    Console_Debug()->Output("%s\n", message);
    Error_Report("Could not launch openUrl", false);
    return 1;
}

}  // namespace

bool OS_SpawnWithArgument(const char* program, const char* argument) {
    if (program == nullptr || argument == nullptr) return false;
    // The argument is one entry of the child's argv: no shell ever parses it.
    char* argv[] = {const_cast<char*>(program), const_cast<char*>(argument), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // Openers hand the address on and exit; reap them without waiting here.
    // The process's quit signals stay with the main thread.
    const QuitSignalsHeldBack held;
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

OSUrlLauncher OS_SetUrlLauncher(OSUrlLauncher launcher) {
    return std::exchange(g_urlLauncher, launcher != nullptr ? launcher : &LaunchDesktopOpener);
}

int32_t OpenURL(const char* address) {
    char* url = nullptr;
    if (!OS_NormaliseUrl(address, &url)) return OpenUrlFailed("OpenURL: The address holds a double quote.");
    bool started = g_urlLauncher(url);
    MemFree(url);
    if (!started) return OpenUrlFailed("OpenURL: Failed to start the desktop opener.");
    return 0;
}

// ---------------------------------------------------------------------------
// Achievements and the empty hooks

void OS_InitAchievements() { AchievementCache_SetAvailable(false); }

void OS_AchievementEvent() {}
void OS_AchievementGetInfo() {}
void OS_AchievementLoadLeaderboard() {}
void OS_AchievementGetPic() {}
int32_t OS_AchievementIsOnline() { return 0; }
const char* OS_AchievementCacheFolder() { return "player"; }
bool OS_PostAchievement(const char*, int32_t) { return false; }
bool OS_PostScore(const char*, int32_t) { return false; }
void OS_AchievementSendChallenge() {}
void OS_AchievementShow() {}
void OS_AchievementShowChallengeNotifications() {}
void OS_AchievementPost() {}
void OS_AchievementIncrement() {}
void OS_AchievementPostScore() {}
int32_t OS_AdsGetDisplayHeight() { return 0; }
int32_t OS_AdsGetDisplayWidth() { return 0; }
void OS_AdsEvent() {}
void OS_AdsEventPreload() {}
void OS_AdsSetup() {}
void OS_AdsMove() {}
int32_t OS_DisableAds() { return 0; }
int32_t OS_EnableAds() { return 0; }
void OS_CloudSave() {}
void OS_CloudSynchronise() {}
int32_t OS_GetCPUDetails() { return 0; }
int32_t OS_GetDevice() { return -1; }
int32_t OS_LeaveRating() { return 0; }
void OS_LockOrientation(bool, bool, bool, bool) {}
int32_t OS_GetDisplayOrientation() { return 0; }
void OS_AnalyticsEvent() {}
void OS_AnalyticsEventExt() {}
void OS_PowerSaveEnable(bool) {}
char* OS_OFAcceptChallenge() {
    char* text = static_cast<char*>(MemAlloc(1));
    text[0] = '\0';
    return text;
}
void OS_OFAddAchievement() {}
void OS_OFAddLeaderboard() {}
void OS_OFSendChallenge() {}
void OS_OFSendChallengeResult() {}
void OS_OFSendInvite() {}
void OS_OFSendSocial() {}
void OS_OFSetURL() {}
void OS_RegisterConstants() {}
void OS_FrameTick() {}
