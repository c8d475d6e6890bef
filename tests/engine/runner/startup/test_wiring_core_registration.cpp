// The maths and misc registrars through the real start-up: a writer-made
// game's reference table binds their names; the extension-call and native
// window names are withheld in sandbox mode (the game's header asks for no
// external libraries, or -steam), the file-attribute constants when -steam
// asked for it before the constants were made, and the GIF names are not
// there outside a debug run.
#include "tests/engine/runner/startup/RunnerGame.h"

#include "engine/code/Constants.h"
#include "tools/datafile/GameDescription.h"

namespace wiring_core_registration {

enum Ref {
    kStringLength,
    kDateGetYear,
    kRandom,
    kCallstack,
    kGameSetSpeed,
    kExternalCall,
    kWindowHandle,
    kWindowDevice,
    kGifSave,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"string_length", -7}, {"date_get_year", -7},  {"random", -7},        {"debug_get_callstack", -7},
    {"game_set_speed", -7}, {"external_call", -7}, {"window_handle", -7}, {"window_device", -7},
    {"gif_save", -7},
};

int32_t g_steps = 0;
double g_length = -1;
bool g_fileAttributes = false;

void Step(CInstance* self, CInstance*) {
    ++g_steps;
    g_length = rungame::CallBoundReal(g_refs[kStringLength], self, {"h\xC3\xA9llo"});
    g_fileAttributes = Constant_Find("fa_readonly") && Constant_Find("fa_archive");
    rungame::EndGame(0);
}

class CoreRegistrationWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_steps = 0;
        g_length = -1;
        rungame::BindBuiltinRefs(g_refs);
        AddObject("o_core", {{kEventStep, 0, Step}});
        Place(AddRoom("r_core"), "o_core", 0, 0);
        desc.header.lastInstanceId += 1;
    }
};

TEST_F(CoreRegistrationWiring, SandboxModeLeavesOutTheExternalCallsAndTheWindowHandles) {
    struct Case {
        const char* what;
        uint32_t infoFlags;
        std::vector<std::string> extra;
        bool native;          // external calls and the window's handles
        bool fileAttributes;  // the fa_* constants
    };
    const Case cases[] = {
        {"plain", 0, {}, true, true},
        // The constants were made before the header was read.
        {"no external libraries", 1u << 12, {}, false, true},
        {"-steam", 0, {"-steam"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        desc.header.infoFlags = c.infoFlags;
        g_steps = 0;
        ASSERT_EQ(Run(c.extra), 0) << output;
        ASSERT_EQ(g_steps, 1);
        EXPECT_EQ(g_length, 5);
        for (Ref r : {kStringLength, kDateGetYear, kRandom, kCallstack, kGameSetSpeed})
            EXPECT_GE(g_refs[r].index, 0) << g_refs[r].name;
        for (Ref r : {kExternalCall, kWindowHandle, kWindowDevice})
            EXPECT_EQ(g_refs[r].index >= 0, c.native) << g_refs[r].name;
        EXPECT_EQ(g_fileAttributes, c.fileAttributes);
        EXPECT_EQ(g_refs[kGifSave].index, -1);
    }
}

}  // namespace wiring_core_registration
