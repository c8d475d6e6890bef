/*
 * Checks the engine's operating system queries: language and region, version, DPI, hashed machine
 * id, adapter map, and the opening of web addresses. Pure helpers are run over tables of input and
 * expected output; queries that read the environment, files or hooks are first given known values.
 * Those settings outlive a single test, so the fixtures put them back in TearDown and the plain
 * tests do so in their last lines. Strings returned through the engine's allocator are released
 * here with MemFree, while the machine id is only read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <chrono>
#include <string>
#include <vector>

#include "engine/code/ErrorReport.h"
#include "engine/function/DsMap.h"
#include "engine/io/Checksums.h"
#include "engine/platform/MemoryManager.h"
#include "engine/system/AchievementCache.h"
#include "engine/system/OSQueries.h"

namespace {

// ---------------------------------------------------------------------------
// Language and region

TEST(OSQueries, LanguageTableHoldsItsTellingRows) {
    struct Row {
        int32_t id;
        const char* code;
    };
    const Row rows[] = {{0x01, "ar"}, {0x02, "bg"}, {0x03, "ca"}, {0x04, "zh"}, {0x05, "cs"}, {0x06, "da"},
                        {0x07, "de"}, {0x08, "el"}, {0x09, "en"}, {0x0a, "es"}, {0x0c, "fr"}, {0x10, "it"},
                        {0x11, "ja"}, {0x12, "ko"}, {0x13, "nl"}, {0x14, "no"}, {0x15, "pl"}, {0x16, "pt"},
                        {0x19, "ru"}, {0x1d, "sv"}, {0x1f, "tr"}, {0x22, "uk"}, {0x53, "kh"}};
    for (const Row& row : rows) {
        const OSLanguageCode* found = nullptr;
        // The search stops at the first match because an id may occur in several rows, as 0x03 and
        // 0x2e do. The first row is therefore the one whose code counts.
        for (const OSLanguageCode& entry : OS_LanguageCodes)
            if (entry.primaryId == row.id) {
                found = &entry;
                break;
            }
        // Must be an ASSERT: the next line dereferences the pointer, which stays null when no row
        // has the id.
        ASSERT_NE(found, nullptr) << row.code;
        EXPECT_STREQ(found->code, row.code);
    }
    // "ca" twice, both for the same id; the Sorbians share one id, "dsb" first.
    int caRows = 0, sorbianRows = 0;
    for (const OSLanguageCode& entry : OS_LanguageCodes) {
        if (std::strcmp(entry.code, "ca") == 0) {
            ++caRows;
            EXPECT_EQ(entry.primaryId, 0x03);
        }
        if (entry.primaryId == 0x2e) ++sorbianRows;
    }
    EXPECT_EQ(caRows, 2);
    EXPECT_EQ(sorbianRows, 2);
    // The first and last rows pin both ends of the table, so a row added outside them, or a count
    // that no longer matches, shows up here.
    EXPECT_STREQ(OS_LanguageCodes[0].code, "af");
    EXPECT_STREQ(OS_LanguageCodes[kOSLanguageCodeCount - 1].code, "yo");
}

TEST(OSQueries, LocalesMapOntoTheTable) {
    struct Case {
        const char* locale;
        const char* code;
    };
    // Only the part before the territory, encoding or modifier decides, and case is ignored, so
    // "DE_de" gives "de". Some codes are folded onto a table row: "nb" and "nn" give "no", "km"
    // gives "kh", "hsb" gives the first Sorbian row "dsb". Three letters can be valid, as "fil"
    // shows, but "english", "e" and "d4" are not language codes and give "--", as do null, empty,
    // "C" and "POSIX".
    const Case cases[] = {
        {"da_DK.UTF-8", "da"}, {"en_US", "en"},       {"pt_BR.UTF-8", "pt"},  {"DE_de", "de"},
        {"nb_NO.UTF-8", "no"}, {"nn_NO", "no"},       {"km_KH", "kh"},        {"hsb_DE", "dsb"},
        {"sr_RS@latin", "hr"}, {"ca_ES@valencia", "ca"}, {"fil_PH", "fil"},   {"zh_TW.Big5", "zh"},
        {"ja", "ja"},          {"fa_IR", "--"},       {"xx_YY", "--"},        {"C", "--"},
        {"POSIX", "--"},       {"C.UTF-8", "--"},     {"", "--"},             {nullptr, "--"},
        {"english", "--"},     {"e", "--"},           {"d4_DK", "--"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(OS_LanguageFromLocale(c.locale), c.code) << (c.locale ? c.locale : "(null)");
}

TEST(OSQueries, RegionIsTheLocalesTerritory) {
    struct Case {
        const char* locale;
        const char* region;
    };
    // The territory comes back in upper case, so "en_gb" gives "GB", and three digits such as
    // "419" are accepted. One letter, or four as in "USAX", gives an empty region rather than a
    // shortened one.
    const Case cases[] = {
        {"da_DK.UTF-8", "DK"}, {"sr_RS@latin", "RS"}, {"es_419", "419"}, {"en_gb", "GB"}, {"en", ""},
        {"C", ""},             {nullptr, ""},         {"en_USAX", ""},   {"en_U", ""},    {"en_", ""},
    };
    for (const Case& c : cases) {
        // Filled beforehand so that an expected empty region proves the call wrote a terminator,
        // even for a null locale.
        char out[10] = "junk";
        OS_RegionFromLocale(c.locale, out, sizeof(out));
        EXPECT_STREQ(out, c.region) << (c.locale ? c.locale : "(null)");
    }
    // "419" needs four bytes with its terminator and only three are offered. A region that does
    // not fit is dropped whole, never cut to "41".
    char tiny[3] = "xx";
    OS_RegionFromLocale("es_419", tiny, sizeof(tiny));  // does not fit: nothing
    EXPECT_STREQ(tiny, "");
}

// Sets the locale variables for one test and puts them back.
class LocaleEnvironment : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // An optional keeps "not set" apart from "set to empty", so that TearDown can unset
            // the one and restore the other.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
            else unsetenv(kNames[i]);
        }
    }
    // A null argument unsets its variable, while "" sets it to an empty value. The cases need both
    // states.
    static void Set(const char* all, const char* messages, const char* lang) {
        const char* values[] = {all, messages, lang};
        for (int i = 0; i < 3; ++i) {
            if (values[i]) setenv(kNames[i], values[i], 1);
            else unsetenv(kNames[i]);
        }
    }
    // Listed in order of precedence. Set's parameters and the entries of saved_ follow the same
    // order and are paired with these names by index.
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, TheFirstSetVariableDecides) {
    struct Case {
        const char *all, *messages, *lang;
        const char* language;
        const char* region;
    };
    // An empty LC_ALL is passed over, so "fr_CA" answers in the second row. In the last row "C" is
    // a set value and ends the search: the result is "--" although LC_MESSAGES names French.
    const Case cases[] = {
        {"da_DK.UTF-8", "fr_FR", "de_DE", "da", "DK"},
        {"", "fr_CA", "de_DE", "fr", "CA"},
        {nullptr, nullptr, "de_AT.UTF-8", "de", "AT"},
        {nullptr, nullptr, nullptr, "--", ""},
        {"C", "fr_FR", nullptr, "--", ""},
    };
    for (const Case& c : cases) {
        Set(c.all, c.messages, c.lang);
        EXPECT_STREQ(OS_GetLanguage(), c.language);
        char* region = OS_GetRegion();
        // Even an empty region is an allocated string, so the result is never null here and must
        // be freed each time.
        ASSERT_NE(region, nullptr);
        EXPECT_STREQ(region, c.region);
        MemFree(region);
    }
}

// ---------------------------------------------------------------------------
// Version, DPI, window, type

TEST(OSQueries, KernelReleasesPackMajorAndMinor) {
    struct Case {
        const char* release;
        double version;
    };
    // The major number goes above the low 16 bits: "6.5.0-14-generic" gives 6 * 65536 + 5 =
    // 393221, and what follows the minor number is ignored. A major number too large is held at
    // 65535, so "99999999.1" gives 4294901761, which a signed 32-bit integer could not hold. Text
    // that does not begin with a digit gives 0.
    const Case cases[] = {
        {"6.5.0-14-generic", 6 * 65536.0 + 5}, {"5.15", 5 * 65536.0 + 15}, {"4", 4 * 65536.0},
        {"3.10.", 3 * 65536.0 + 10},           {"99999999.1", 65535 * 65536.0 + 1},
        {"", 0},                               {nullptr, 0},              {"v6.1", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OS_VersionFromRelease(c.release), c.version) << (c.release ? c.release : "(null)");

    struct utsname name;
    ASSERT_EQ(uname(&name), 0);
    EXPECT_EQ(OS_GetVersion(), OS_VersionFromRelease(name.release));
    // Release 1.0 would give exactly 65536, so this holds for any kernel from 1.1 on and fails if
    // the release could not be parsed.
    EXPECT_GT(OS_GetVersion(), 65536.0);
}

// Index 0 is the horizontal answer, 1 the vertical. It is a global because the hook is a plain
// function pointer and cannot carry state.
double g_dpiAnswer[2] = {0, 0};
double FakeDpi(bool vertical) { return g_dpiAnswer[vertical ? 1 : 0]; }

TEST(OSQueries, DpiComesFromTheHostOrIs96) {
    // With no hook set both axes fall back to 96. The previous hook is kept so that the last line
    // can put it back.
    OSDpiQuery old = OS_SetDpiQuery(nullptr);
    EXPECT_EQ(OS_GetDpiX(), 96.0);
    EXPECT_EQ(OS_GetDpiY(), 96.0);
    OS_SetDpiQuery(&FakeDpi);
    g_dpiAnswer[0] = 144;
    g_dpiAnswer[1] = 120;
    EXPECT_EQ(OS_GetDpiX(), 144.0);
    EXPECT_EQ(OS_GetDpiY(), 120.0);
    // Zero and negative answers are both replaced by 96, each axis on its own.
    g_dpiAnswer[0] = 0;   // unknown
    g_dpiAnswer[1] = -3;  // nonsense
    EXPECT_EQ(OS_GetDpiX(), 96.0);
    EXPECT_EQ(OS_GetDpiY(), 96.0);
    EXPECT_EQ(OS_SetDpiQuery(old), &FakeDpi);
}

TEST(OSQueries, FixedAnswersAndHooks) {
    EXPECT_EQ(OS_GetType(), 0);
    EXPECT_EQ(OS_GetDevice(), -1);
    EXPECT_EQ(OS_GetCPUDetails(), 0);
    EXPECT_EQ(OS_AchievementIsOnline(), 0);
    EXPECT_STREQ(OS_AchievementCacheFolder(), "player");
    EXPECT_FALSE(OS_PostAchievement("a", 100));
    EXPECT_FALSE(OS_PostScore("b", 5));
    EXPECT_EQ(OS_AdsGetDisplayWidth(), 0);
    EXPECT_EQ(OS_AdsGetDisplayHeight(), 0);
    EXPECT_EQ(OS_EnableAds(), 0);
    EXPECT_EQ(OS_DisableAds(), 0);
    EXPECT_EQ(OS_LeaveRating(), 0);
    EXPECT_EQ(OS_GetDisplayOrientation(), 0);
    char* challenge = OS_OFAcceptChallenge();
    ASSERT_NE(challenge, nullptr);
    EXPECT_STREQ(challenge, "");
    MemFree(challenge);
}

TEST(OSQueries, AchievementsAreSwitchedOff) {
    // Switched on first, so that the false below can only come from OS_InitAchievements.
    AchievementCache_SetAvailable(true);
    OS_InitAchievements();
    EXPECT_FALSE(AchievementCache_IsAvailable());
}

// ---------------------------------------------------------------------------
// Machine id

bool IsHex40(const char* text) {
    // A SHA-1 digest has 20 bytes, written as two hex digits each. Only lower case passes the loop
    // below.
    if (std::strlen(text) != 40) return false;
    for (const char* p = text; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f'))) return false;
    return true;
}

TEST(OSQueries, MachineIdIsSaltedAndHashed) {
    const char* raw = "0123456789abcdef0123456789abcdef";
    char a[41], b[41], c[41];
    ASSERT_TRUE(OS_HashMachineId(raw, a));
    EXPECT_TRUE(IsHex40(a));
    EXPECT_EQ(std::string(a).find(raw), std::string::npos);
    ASSERT_TRUE(OS_HashMachineId("0123456789abcdef0123456789abcdef\n", b));
    EXPECT_STREQ(a, b);  // the file's line end is not part of the id
    // Differs from the first id in its last digit only, so the whole text must enter the hash.
    ASSERT_TRUE(OS_HashMachineId("0123456789abcdef0123456789abcdee", c));
    EXPECT_STRNE(a, c);
    char none[41] = "untouched";
    EXPECT_FALSE(OS_HashMachineId(nullptr, none));
    EXPECT_FALSE(OS_HashMachineId("", none));
    // Trimming leaves nothing of this text, so it is refused just like an empty one.
    EXPECT_FALSE(OS_HashMachineId(" \n\r\t", none));

    // Not the bare digest of the id: a salt goes in first.
    SHA1Context bare;
    Sha1_Reset(&bare);
    Sha1_AddBytes(&bare, raw, std::strlen(raw));
    ASSERT_TRUE(Sha1_Finish(&bare));
    // Eight digits and a terminator. The first 32-bit word of the digest corresponds to the first
    // eight characters of the hex text, so comparing that prefix is enough.
    char bareHex[9];
    std::snprintf(bareHex, sizeof(bareHex), "%08x", bare.intermediateHash[0]);
    EXPECT_NE(std::string(a).substr(0, 8), bareHex);
}

class MachineIdFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be a writable array: mkdtemp replaces the X characters in place with the name it
        // made.
        char pattern[] = "/tmp/os_queries_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        present_ = folder_ + "/machine-id";
        missing_ = folder_ + "/absent";
        empty_ = folder_ + "/empty";
        FILE* file = std::fopen(present_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The line end is written on purpose: the expected hash is computed from the text without
        // it.
        std::fputs("feedfacefeedfacefeedfacefeedface\n", file);
        std::fclose(file);
        file = std::fopen(empty_.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    void TearDown() override {
        // The sources are reset before the files go, so that no later test is left with this one's
        // list. The files must be removed before rmdir, which only takes an empty folder.
        OS_SetMachineIdSources(nullptr);
        std::remove(present_.c_str());
        std::remove(empty_.c_str());
        rmdir(folder_.c_str());
    }
    std::string folder_, present_, missing_, empty_;
};

TEST_F(MachineIdFiles, TheFirstReadableSourceAnswers) {
    char expected[41];
    ASSERT_TRUE(OS_HashMachineId("feedfacefeedfacefeedfacefeedface", expected));

    // The list ends with a null pointer. A file that is missing and one that is empty are both
    // skipped, so the third entry answers.
    const char* later[] = {missing_.c_str(), empty_.c_str(), present_.c_str(), nullptr};
    OS_SetMachineIdSources(later);
    EXPECT_STREQ(OS_GetMachineId(), expected);
    // Compares the addresses of the returned text, not its characters.
    EXPECT_EQ(OS_GetMachineId(), OS_GetMachineId());  // kept, not re-read

    const char* none[] = {missing_.c_str(), empty_.c_str(), nullptr};
    // A new list must also discard the answer kept from the old one, or the earlier hash would
    // still be returned.
    OS_SetMachineIdSources(none);
    EXPECT_STREQ(OS_GetMachineId(), "NOT SUPPORTED");
}

// ---------------------------------------------------------------------------
// Adapter map

TEST(OSQueries, InfoMapDescribesTheAdapter) {
    OSAdapterInfo info;
    std::snprintf(info.description, sizeof(info.description), "%s", "Test Adapter 9000");
    info.vendorId = 0x10de;
    info.deviceId = 0xffffffffu;  // unsigned, kept as a positive real
    info.subsysId = 7;
    info.revision = 161;
    // The product is 2^32, which wraps to 0 in 32-bit unsigned arithmetic; taking 1 away wraps
    // again to 4294967295. The largest 32-bit value is thus checked here as well as for the device
    // id.
    info.dedicatedVideoMemory = 4096u * 1024u * 1024u - 1u;
    info.dedicatedSystemMemory = 12;
    info.sharedSystemMemory = 34;
    OS_SetAdapterInfo(info);

    int32_t handle = OS_GetInfoMap();
    CDS_HashMap* map = DsMap_Get(handle);
    ASSERT_NE(map, nullptr);
    // Looks up an entry by text. The key value is built for the lookup and freed only after Find
    // has used it; the entry returned belongs to the map, so it must not be used after
    // DsMap_Destroy.
    auto find = [&](const char* key) {
        ScriptValue k;
        k.InitUnset().SetString(key);
        DsMapEntry* entry = map->Find(k);
        k.Free();
        return entry;
    };
    DsMapEntry* description = find("video_adapter_description");
    ASSERT_NE(description, nullptr);
    EXPECT_STREQ(description->value.GetStringText(), "Test Adapter 9000");
    struct Key {
        const char* key;
        double value;
    };
    const Key reals[] = {
        {"video_adapter_vendorid", 0x10de},
        {"video_adapter_deviceid", 4294967295.0},
        {"video_adapter_subsysid", 7},
        {"video_adapter_revision", 161},
        {"video_adapter_dedicatedvideomemory", 4294967295.0},
        {"video_adapter_dedicatedsystemmemory", 12},
        {"video_adapter_sharedsystemmemory", 34},
        {"video_d3d11_device", 0},
        {"video_d3d11_context", 0},
    };
    for (const Key& key : reals) {
        DsMapEntry* entry = find(key.key);
        ASSERT_NE(entry, nullptr) << key.key;
        // The kind is checked as well as the number, since the real member is only meaningful for
        // a value of that kind.
        EXPECT_EQ(entry->value.Kind(), static_cast<uint32_t>(kKindReal)) << key.key;
        EXPECT_EQ(entry->value.real, key.value) << key.key;
    }
    EXPECT_TRUE(DsMap_Destroy(handle));
    OS_SetAdapterInfo(OSAdapterInfo{});
}

// ---------------------------------------------------------------------------
// Opening web addresses

TEST(OSQueries, AddressesAreNormalisedBeforeTheOpener) {
    struct Case {
        const char* address;
        const char* opened;  // null: refused
    };
    const Case cases[] = {
        {"http://example.com//a\\\\b\\c", "http://example.com/a/b/c"},
        {"https://example.com/x//y///z", "https://example.com/x/y/z"},
        {"http:\\\\example.com\\a", "http://example.com/a"},
        {"//lead/x", "/lead/x"},
        {"file:///home/u/a.txt", "file:///home/u/a.txt"},
        {"file:////home//u", "file:///home/u"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"http://a.b/?q=1//2", "http://a.b/?q=1/2"},
        {"", ""},
        {"http://a.b/\"x\"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases) {
        char* out = nullptr;
        bool ok = OS_NormaliseUrl(c.address, &out);
        if (c.opened == nullptr) {
            EXPECT_FALSE(ok) << (c.address ? c.address : "(null)");
            // A refusal leaves the pointer null, so there is nothing to free on this path.
            EXPECT_EQ(out, nullptr);
        } else {
            ASSERT_TRUE(ok) << c.address;
            EXPECT_STREQ(out, c.opened);
            MemFree(out);
        }
    }
}

// Stands in for the error dialog so that a reported failure neither waits for a user nor ends the
// test: it records the form and answers "ignore".
class FakeDialog final : public IErrorDialog {
public:
    int Run(const ErrorForm& form) override {
        ++runs;
        lastText = form.text ? form.text : "";
        return kErrorDialogIgnore;
    }
    int runs = 0;
    std::string lastText;
};

// Globals, because the launcher is a plain function pointer. Each address is copied into a string,
// so it can be examined after OpenURL has returned.
std::vector<std::string> g_opened;
bool g_openerWorks = true;
bool RecordingOpener(const char* address) {
    g_opened.emplace_back(address);
    return g_openerWorks;
}

class OpenUrl : public ::testing::Test {
protected:
    void SetUp() override {
        g_opened.clear();
        g_openerWorks = true;
        oldLauncher_ = OS_SetUrlLauncher(&RecordingOpener);
        oldDialog_ = ErrorDialog_SetHandler(&dialog_);
        Error_ResetState();
    }
    // The handler points at dialog_, a member of this fixture, so it has to be replaced before the
    // fixture is destroyed.
    void TearDown() override {
        OS_SetUrlLauncher(oldLauncher_);
        ErrorDialog_SetHandler(oldDialog_);
        Error_ResetState();
    }
    std::string LastError() const { return error_last.GetStringText() ? error_last.GetStringText() : ""; }
    OSUrlLauncher oldLauncher_ = nullptr;
    IErrorDialog* oldDialog_ = nullptr;
    FakeDialog dialog_;
};

TEST_F(OpenUrl, TheOpenerGetsTheNormalisedAddressAsOneArgument) {
    // Blanks, semicolons and shell characters stay inside the one argument.
    EXPECT_EQ(OpenURL("http://example.com//a b;$(x)&y"), 0);
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_EQ(g_opened[0], "http://example.com/a b;$(x)&y");
    EXPECT_EQ(LastError(), "");
}

TEST_F(OpenUrl, FailuresReportAndGiveOne) {
    g_openerWorks = false;
    EXPECT_EQ(OpenURL("http://example.com"), 1);
    EXPECT_EQ(g_opened.size(), 1u);
    EXPECT_NE(LastError().find("Could not launch openUrl"), std::string::npos);

    // Without this reset the message of the first failure would still be there and would satisfy
    // the second search.
    Error_ResetState();
    g_openerWorks = true;
    EXPECT_EQ(OpenURL("http://a.b/\"quoted\""), 1);
    EXPECT_EQ(g_opened.size(), 1u);  // never reached the opener
    EXPECT_NE(LastError().find("Could not launch openUrl"), std::string::npos);
}

TEST(OSQueries, TheDefaultOpenerIsPutBack) {
    OSUrlLauncher original = OS_SetUrlLauncher(&RecordingOpener);
    // Passing null installs the default opener. The next line receives what null installed and
    // compares it with the original.
    EXPECT_EQ(OS_SetUrlLauncher(nullptr), &RecordingOpener);
    EXPECT_EQ(OS_SetUrlLauncher(original), original);
}

TEST(OSQueries, SpawnedProgramsGetTheTextAsOneArgument) {
    char pattern[] = "/tmp/os_spawn_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // A shell would split this at the blank and the semicolon.
    const std::string name = folder + "/a b;c $(d)";
    ASSERT_TRUE(OS_SpawnWithArgument("touch", name.c_str()));
    struct stat info;
    bool made = false;
    // Waits up to 500 * 10 ms, about five seconds, and leaves as soon as the file exists.
    for (int i = 0; i < 500 && !made; ++i) {  // the child runs on its own
        made = stat(name.c_str(), &info) == 0;
        if (!made) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // An EXPECT rather than an ASSERT, so that the clean-up below still runs when the file never
    // appeared.
    EXPECT_TRUE(made);
    // Cutting the argument at the semicolon would have made a file with this shorter name.
    EXPECT_NE(stat((folder + "/a b").c_str(), &info), 0);
    std::remove(name.c_str());
    rmdir(folder.c_str());

    // A program that cannot be found must be reported to the caller as false, not just fail in the
    // child.
    EXPECT_FALSE(OS_SpawnWithArgument("no-such-program-anywhere", "x"));
    EXPECT_FALSE(OS_SpawnWithArgument(nullptr, "x"));
    EXPECT_FALSE(OS_SpawnWithArgument("touch", nullptr));
}

}  // namespace
