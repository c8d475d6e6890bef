// The platform built-ins: Base64, digests, UTF-16 conversion, virtual keys,
// the GUI size and device conversions, the pause event and the fixed answers.
#include "engine/builtins/PlatformBuiltins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/draw/FrameDraw.h"
#include "engine/function/DsMap.h"
#include "engine/input/InputState.h"
#include "engine/input/VirtualKeys.h"
#include "engine/io/LoadSavePaths.h"
#include "engine/runner/CommandLine.h"
#include "engine/runner/Restart.h"
#include "engine/runner/RunnerServices.h"
#include "engine/runner/StartUp.h"
#include "engine/system/OSQueries.h"
#include "engine/system/PauseEvent.h"
#include "engine/system/WindowState.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/engine/variable/SaveAreaTestSupport.h"

namespace platformbuiltinstest {

using builtincall::Arg;
using builtincall::Real;
using builtincall::Text;

// Fixture that puts the process-wide state behind the built-ins into a known condition around a
// test: the function table, the frame state, the pause event, the input state and the runner
// calls. The table is emptied before PlatformBuiltins_Register, so tests that walk g_BuiltinTable
// see what that one call added.
class PlatformBuiltinsTest : public consoletest::QuietErrorsTest {
protected:
    void SetUp() override {
        QuietErrorsTest::SetUp();
        Function_FreeTable();
        PlatformBuiltins_Register();
        Frame_ResetState();
        PauseEvent_Reset();
        savedInput_ = IO_GetInputState();
        Runner_InstallCalls(true);
    }
    // The fixture's own state is undone before the base TearDown runs, the reverse of SetUp.
    // Virtual keys are freed here although SetUp doesn't touch them: the handle tests expect
    // numbering to start at 1, so keys left by one test would shift the handles of the next.
    void TearDown() override {
        Runner_InstallCalls(false);
        IO_MutableInputState() = savedInput_;
        VirtualKey_FreeTable();
        Frame_ResetState();
        PauseEvent_Reset();
        Function_FreeTable();
        QuietErrorsTest::TearDown();
    }
    // The text counts only while error_occurred is set, so an old message left in error_last reads
    // as no error. A null text also gives "", since a std::string must not be built from a null
    // pointer.
    static std::string LastError() {
        const char* t = error_last.GetStringText();
        return error_occurred && t ? t : "";
    }

private:
    InputState savedInput_{};
};

TEST_F(PlatformBuiltinsTest, Base64EncodesPaddedAndDecodesBack) {
    struct Case {
        const char* plain;
        const char* coded;
    };
    // Lengths of one, two and three bytes give two, one and no padding signs. "a" is 0x61, bits
    // 011000 01, which become 24 (Y) and, filled with zeros, 16 (Q), then "==". The last case has
    // three characters but five UTF-8 bytes, so its eight output characters show that bytes are
    // encoded, not characters.
    const Case cases[] = {
        {"", ""}, {"a", "YQ=="}, {"ab", "YWI="}, {"abc", "YWJj"}, {"foobar", "Zm9vYmFy"}, {"\xC3\xA9t\xC3\xA9", "w6l0w6k="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(Text("base64_encode", {c.plain}), c.coded);
        EXPECT_EQ(Text("base64_decode", {c.coded}), c.plain);
    }
}

TEST_F(PlatformBuiltinsTest, Base64DecodingStopsAtPaddingOrAForeignCharacterAndAtAZeroByte) {
    struct Case {
        const char* coded;
        const char* plain;
    };
    const Case cases[] = {
        {"Zm9v=YmFy", "foo"}, {"Zm9v!YmFy", "foo"}, {"Zm9v YmFy", "foo"}, {"=Zm9v", ""},
        {"AGFi", ""},      // the first byte is zero: the text ends there
        {"YQBi", "a"},     // a zero byte in the middle cuts the text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.coded);
        EXPECT_EQ(Text("base64_decode", {c.coded}), c.plain);
    }
    // "YQBi" is 24, 16, 1, 34 in six-bit groups, which regroup to the bytes 61 00 62. The raw
    // decoder keeps all three; the cut after "a" appears only in the text that the built-in
    // returns.
    const std::vector<uint8_t> bytes = Base64_Decode("YQBi");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{'a', 0, 'b'}));
}

TEST_F(PlatformBuiltinsTest, DigestsOfStringsMatchTheStandardVectors) {
    struct Case {
        const char* name;
        const char* text;
        const char* digest;
    };
    // The 56-byte SHA-1 message is there for its length: with the 0x80 marker and the 8-byte
    // length it no longer fits one 64-byte block, so padding has to run on into a second one.
    // Comparison is by exact text, so the hex digits must be lower case.
    const Case cases[] = {
        {"md5_string_utf8", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"md5_string_utf8", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"md5_string_utf8", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"sha1_string_utf8", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"sha1_string_utf8", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"sha1_string_utf8", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.text);
        EXPECT_EQ(Text(c.name, {c.text}), c.digest);
    }
}

TEST_F(PlatformBuiltinsTest, UnicodeDigestsTakeTwoLittleEndianBytesPerUnit) {
    // A brace list adds no terminator, so sizeof is exactly the 6 bytes to hash. The length has to
    // be passed explicitly because the zero high bytes would end a C string after "a".
    const char widened[] = {'a', 0, 'b', 0, 'c', 0};
    EXPECT_EQ(Text("md5_string_unicode", {"abc"}), Digest_MD5Hex(widened, sizeof widened));
    EXPECT_EQ(Text("sha1_string_unicode", {"abc"}), Digest_SHA1Hex(widened, sizeof widened));
    EXPECT_NE(Text("md5_string_unicode", {"abc"}), Text("md5_string_utf8", {"abc"}));
    // U+00E9 is one unit E9 00; the empty text digests no bytes.
    const char e[] = {'\xE9', 0};
    EXPECT_EQ(Text("md5_string_unicode", {"\xC3\xA9"}), Digest_MD5Hex(e, sizeof e));
    // This is the MD5 of zero bytes, so a terminating zero unit must not be fed to the digest
    // either.
    EXPECT_EQ(Text("md5_string_unicode", {""}), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(PlatformBuiltinsTest, Utf16ConversionWritesWideCodePointsLowBitsFirst) {
    struct Case {
        const char* text;
        std::vector<uint16_t> units;
    };
    // A code point above FFFF is split into its low and high 16 bits: 0x1F600 gives F600, then
    // 0001. A real surrogate pair would be D83D DE00. The closing zero unit is part of the vector,
    // so even the empty text yields one element.
    const Case cases[] = {
        {"", {0}},
        {"Ab", {0x41, 0x62, 0}},
        {"\xC3\xA9\xE2\x82\xAC", {0xE9, 0x20AC, 0}},
        {"\xF0\x9F\x98\x80z", {0xF600, 0x0001, 0x7A, 0}},  // U+1F600: not a surrogate pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The vector starts with two junk units so that a conversion which appended to it, or left
        // old elements behind, would fail the comparison.
        std::vector<uint16_t> out = {9, 9};
        UTF8_ToUTF16(c.text, out);
        EXPECT_EQ(out, c.units);
    }
}

TEST_F(PlatformBuiltinsTest, VirtualKeysAreAddedShownHiddenAndDeletedByHandle) {
    // The arguments are x, y, width, height and key, while the slot stores edges: right is 10 + 30
    // = 40 and bottom is 20 + 40 = 60. The handle is the slot index plus one, which is why handle
    // 1 is looked up as VirtualKey_Get(0).
    const double handle = Real("virtual_key_add", {10, 20, 30, 40, 65});
    ASSERT_EQ(handle, 1.0);
    const VirtualKey* vk = VirtualKey_Get(0);
    ASSERT_NE(vk, nullptr);
    EXPECT_EQ(vk->x, 10);
    EXPECT_EQ(vk->y, 20);
    EXPECT_EQ(vk->right, 40);
    EXPECT_EQ(vk->bottom, 60);
    EXPECT_EQ(vk->key, 65);
    EXPECT_EQ(vk->flags, kVirtualKeyInUse);
    EXPECT_EQ(Real("Zarnic_AddVirtualKey", {0, 0, 1, 1, 66}), 2.0);

    builtincall::ExpectUndefined("virtual_key_show", {handle});
    // vk still points at slot 0 from before the second key was added, so these checks also need
    // the slots to stay where they are in memory.
    EXPECT_EQ(vk->flags, kVirtualKeyInUse | kVirtualKeyVisible);
    builtincall::ExpectUndefined("Zarnic_HideVirtualKey", {handle});
    EXPECT_EQ(vk->flags, kVirtualKeyInUse);
    builtincall::ExpectUndefined("virtual_key_delete", {handle});
    EXPECT_EQ(vk->flags, 0);
    // Slot 1 is still held by key 66. Getting 1 rather than 3 shows that a new key takes the free
    // slot 0 instead of being placed after the last one.
    EXPECT_EQ(Real("virtual_key_add", {1, 1, 1, 1, 67}), 1.0);  // the freed slot is taken again
    EXPECT_EQ(LastError(), "");
}

TEST_F(PlatformBuiltinsTest, AnIllegalVirtualKeyHandleIsReportedAndChangesNothing) {
    ASSERT_EQ(Real("virtual_key_add", {0, 0, 8, 8, 32}), 1.0);
    for (const char* name : {"virtual_key_delete", "virtual_key_show", "virtual_key_hide"}) {
        // Valid handles run from 1 to kVirtualKeySlots. The three values are the one just below
        // the range, a negative one and the one just above it.
        for (double handle : {0.0, -1.0, double(kVirtualKeySlots + 1)}) {
            SCOPED_TRACE(std::string(name) + " " + std::to_string(handle));
            // Without this reset, the message from the previous round would satisfy the check even
            // if the current call reported nothing.
            Error_ResetState();
            builtincall::ExpectUndefined(name, {handle});
            EXPECT_NE(LastError().find("Illegal virtual key handle"), std::string::npos) << LastError();
            // The one existing key is in use and hidden. A delete that wrongly reached it would
            // leave 0, and a show would add the visible bit.
            EXPECT_EQ(VirtualKey_Get(0)->flags, kVirtualKeyInUse);
        }
    }
}

TEST_F(PlatformBuiltinsTest, AFullVirtualKeyTableGivesMinusOne) {
    // Handles are handed out in slot order, so the loop expects 1, 2 and so on up to
    // kVirtualKeySlots. The next request finds no free slot and must give -1, which can't be
    // mistaken for a handle.
    for (int32_t i = 0; i < kVirtualKeySlots; ++i) ASSERT_EQ(Real("virtual_key_add", {0, 0, 1, 1, 1}), double(i + 1));
    EXPECT_EQ(Real("virtual_key_add", {0, 0, 1, 1, 1}), -1.0);
}

TEST_F(PlatformBuiltinsTest, GuiSizeFallsBackToTheWindowUntilSetAndMaximiseClearsIt) {
    EXPECT_EQ(Real("display_get_gui_width", {}), double(Window_GetWidth()));
    EXPECT_EQ(Real("display_get_gui_height", {}), double(Window_GetHeight()));
    EXPECT_EQ(Real("display_set_gui_size", {320, 200}), 0.0);
    EXPECT_EQ(Real("display_get_gui_width", {}), 320.0);
    EXPECT_EQ(Real("display_get_gui_height", {}), 200.0);
    EXPECT_FALSE(Frame_State().guiMaximise);

    // An offset is read as a float: its fraction stays.
    builtincall::ExpectUndefined("display_set_gui_maximise", {2.0, 3.0, 5.75});
    // s is a reference to the live frame state, so the checks after the second
    // display_set_gui_size below see the new values without fetching it again.
    const FrameState& s = Frame_State();
    EXPECT_TRUE(s.guiMaximise);
    // A width of -1 marks the GUI size as unset. It replaces the 320 set earlier, and the width
    // getter then falls back to the window again.
    EXPECT_EQ(s.guiWidth, -1.0f);
    EXPECT_EQ(s.guiMaxScaleX, 2.0f);
    EXPECT_EQ(s.guiMaxScaleY, 3.0f);
    EXPECT_EQ(s.guiOffsetX, 5.75f);
    // 2147483648 is 2^31, a power of two that a float holds exactly, so comparing with == is
    // reliable here.
    EXPECT_EQ(s.guiOffsetY, 2147483648.0f);  // not given
    EXPECT_EQ(Real("display_get_gui_width", {}), double(Window_GetWidth()));

    // An explicit size ends maximise mode and also drops its settings: the scale returns from 2 to
    // 1 and the offset from 5.75 to the "not given" value. Otherwise they would carry over into
    // the fixed-size layout.
    EXPECT_EQ(Real("display_set_gui_size", {64, 48}), 0.0);
    EXPECT_FALSE(s.guiMaximise);
    EXPECT_EQ(s.guiMaxScaleX, 1.0f);
    EXPECT_EQ(s.guiOffsetX, 2147483648.0f);
}

TEST_F(PlatformBuiltinsTest, RawDevicePositionsAndTheirGuiConversion) {
    InputState& in = IO_MutableInputState();
    in.mouse[0].x = 37;
    in.mouse[0].y = 11;
    in.mouse[9].x = -4;
    in.mouse[9].y = 8;
    EXPECT_EQ(Real("device_mouse_raw_x", {0}), 37.0);
    EXPECT_EQ(Real("Zarnic_MouseYRaw", {0}), 11.0);
    EXPECT_EQ(Real("Zarnic_MouseXRaw", {9}), -4.0);
    // Devices run from 0 to 9. The raw readers answer 0 outside that range, unlike the GUI
    // conversions at the end of this test, which leave the result undefined.
    EXPECT_EQ(Real("device_mouse_raw_x", {10}), 0.0);
    EXPECT_EQ(Real("device_mouse_raw_y", {-1}), 0.0);

    // Before the GUI projection is first built the window position is the GUI's.
    EXPECT_EQ(Real("device_mouse_x_to_gui", {0}), 37.0);
    EXPECT_EQ(Real("device_mouse_y_to_gui", {0}), 11.0);
    // The identity transform returns the raw position.
    float* m = Frame_State().guiInverse;
    // Indices 0, 5, 10 and 15 are the multiples of 5 below 16, which is the diagonal of a 4x4
    // matrix.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    EXPECT_EQ(Real("device_mouse_x_to_gui", {0}), 37.0);
    EXPECT_EQ(Real("device_mouse_y_to_gui", {9}), 8.0);
    // Halving with an offset, rounded down.
    m[0] = 0.5f;
    m[5] = 0.5f;
    // Elements 12 and 13 hold the translation, added after scaling by elements 0 and 5. For device
    // 0, x is 37 * 0.5 - 1 = 17.5 and y is 11 * 0.5 + 0.25 = 5.75.
    m[12] = -1.0f;
    m[13] = 0.25f;
    EXPECT_EQ(Real("device_mouse_x_to_gui", {0}), 17.0);   // 18.5 - 1
    EXPECT_EQ(Real("device_mouse_y_to_gui", {0}), 5.0);    // 5.5 + 0.25
    EXPECT_EQ(Real("device_mouse_x_to_gui", {9}), -3.0);   // -2 - 1
    float gx = 0, gy = 0;
    // The transform itself returns the unrounded 17.5 and 5.75. Rounding down to 17 and 5 belongs
    // to the built-ins, so code that calls this function directly gets fractions.
    GUI_TransformPoint(37.0f, 11.0f, &gx, &gy);
    EXPECT_FLOAT_EQ(gx, 17.5f);
    EXPECT_FLOAT_EQ(gy, 5.75f);
    // Outside 0-9 the result stays as the caller left it.
    builtincall::ExpectUndefined("device_mouse_x_to_gui", {10});
    builtincall::ExpectUndefined("device_mouse_y_to_gui", {-1});
}

TEST_F(PlatformBuiltinsTest, ThePauseEventLastsExactlyOneFrame) {
    int hookRuns = 0;
    // The hook is a lambda without captures, so it can't reach the local counter by itself; the
    // static pointer gives it a way there. It is set before the hook is installed, because the
    // hook dereferences it.
    static int* s_runs = nullptr;
    s_runs = &hookRuns;
    const PauseEventFrameHook old = PauseEvent_SetFrameHook([] { ++*s_runs; });
    EXPECT_EQ(Real("os_is_paused", {}), 0.0);
    PauseEvent_Register();
    EXPECT_EQ(Real("os_is_paused", {}), 0.0);  // not before the frame's tick
    const double expected[] = {1.0, 0.0, 0.0};
    // Registering only arms the event. The first tick turns it on, the second turns it off and the
    // third leaves it off. Reading it through both names in one frame shows that a read doesn't
    // use the event up.
    for (double e : expected) {
        PauseEvent_Tick();
        EXPECT_EQ(Real("os_is_paused", {}), e);
        EXPECT_EQ(Real("Zarnic_OSPauseEvent", {}), e);
    }
    // One hook run per tick makes 3; PauseEvent_Register adds none.
    EXPECT_EQ(hookRuns, 3);
    // The old hook goes back before hookRuns leaves scope, since s_runs would then point at a dead
    // local.
    PauseEvent_SetFrameHook(old);
}

TEST_F(PlatformBuiltinsTest, FixedAnswersOfThisPlatform) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        double value;
    };
    // Each name is paired with arguments that match its count. Most answers are 0; the exceptions
    // are Zarnic_GetDevice with -1 and code_is_compiled with 1.
    const Case cases[] = {
        {"Zarnic_GetPlatform", {}, 0},     {"Zarnic_GetSessionKey", {}, 0}, {"Zarnic_GetCPUDetails", {}, 0},
        {"Zarnic_GetDevice", {}, -1},      {"device_get_tilt_x", {}, 0},    {"device_get_tilt_y", {}, 0},
        {"device_get_tilt_z", {}, 0},      {"Zarnic_GetTiltX", {}, 0},      {"Zarnic_GetTiltY", {}, 0},
        {"Zarnic_GetTiltZ", {}, 0},        {"device_is_keypad_open", {}, 0}, {"Zarnic_IsKeypadOpen", {}, 0},
        {"os_check_permission", {"x"}, 0}, {"os_request_permission", {"x"}, 0}, {"code_is_compiled", {}, 1},
        {"extension_stubfunc_real", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Real(c.name, c.args), c.value);
    }
    EXPECT_EQ(Text("url_get_domain", {"anything"}), "localhost");
    EXPECT_EQ(Text("extension_stubfunc_string", {}), "");
}

TEST_F(PlatformBuiltinsTest, TheTimerCountsMicrosecondsForward) {
    const double a = Real("get_timer", {});
    const double b = Real("Zarnic_GetTimer", {});
    EXPECT_GE(a, 0.0);
    // Two quick calls may read the same count, so equality has to pass; only going backwards is an
    // error.
    EXPECT_GE(b, a);
}

TEST_F(PlatformBuiltinsTest, ApplicationPositionIsTheWindowDrawRectangle) {
    ScriptValue r = builtincall::Call("application_get_position", {});
    ASSERT_EQ(r.Kind(), static_cast<uint32_t>(kKindArray));
    ASSERT_NE(r.arr, nullptr);
    // The four values are read from row 0 by index below, so a wrong kind, a null array or a
    // different length has to stop the test first.
    ASSERT_EQ(r.arr->rows[0].length, 4);
    const WindowDrawRect rect = Window_GetDrawRect();
    // The last two elements are the right and bottom edges, not a width and height.
    const double want[4] = {double(rect.left), double(rect.top), double(rect.right), double(rect.bottom)};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.arr->rows[0].values[i].real, want[i]) << i;
    // The returned array is released by the test, once its values have been compared.
    r.Free();
}

TEST_F(PlatformBuiltinsTest, ApplicationSurfaceFlagFollowsTheArgument) {
    struct Case {
        double arg;
        double enabled;
    };
    // The flag turns on only above one half: 0.5 is still off and 0.51 is on. This differs from
    // tsl_release_mode, where 0.5 already counts as on. A negative number is off, although plain
    // C++ truth would make it on.
    const Case cases[] = {{0.0, 0}, {1.0, 1}, {0.5, 0}, {0.51, 1}, {-3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        builtincall::ExpectUndefined("application_surface_enable", {c.arg});
        EXPECT_EQ(Real("application_surface_is_enabled", {}), c.enabled);
        EXPECT_EQ(Frame_State().appSurfaceEnabled, c.enabled != 0);
    }
}

TEST_F(PlatformBuiltinsTest, NamesAreRegisteredOnceWithTheirCounts) {
    const builtincall::Row rows[] = {
        {"virtual_key_add", 5}, {"display_set_gui_maximize", 2}, {"url_open_full", 3},
        {"dad_player_run", 4},  {"os_get_info", 0},               {"url_get_domain", 1},
    };
    for (const auto& r : rows) EXPECT_EQ(builtincall::RegisteredCount(r.name), r.argCount) << r.name;
    std::set<std::string> seen;
    // std::set::insert reports false in its second member when the name is already there, so a
    // name registered twice fails with that name in the message.
    for (int32_t i = 0; i < g_BuiltinTable.count; ++i) {
        EXPECT_TRUE(seen.insert(g_BuiltinTable.entries[i].name).second) << g_BuiltinTable.entries[i].name;
    }
}

}  // namespace platformbuiltinstest

namespace platformbuiltinstest {

// A map's string value under a text key, or null.
const char* MapText(int32_t map, const char* key) {
    CDS_HashMap* m = DsMap_Get(map);
    if (!m) return nullptr;
    // The key is built only for the lookup and can be freed straight after it, because the entry
    // found belongs to the map and not to the key.
    ScriptValue k{};
    k.SetString(key);
    const DsMapEntry* e = m->Find(k);
    k.Free();
    // The pointer leads into the map's own value. Callers must finish with it before they call
    // DsMap_Destroy.
    return e ? e->value.GetStringText() : nullptr;
}

// This is at namespace scope because RecordOpen is a plain function that receives just the
// address. Tests clear it before the calls they count.
std::vector<std::string> g_opened;
// Takes the place of the system's opener: it copies the address, so later checks don't depend on
// the caller's buffer, and reports success without opening anything.
bool RecordOpen(const char* address) {
    g_opened.emplace_back(address);
    return true;
}

// Adds the recording launcher on top of the base fixture, so url_open calls in these tests end in
// g_opened rather than in a browser. The previous launcher is kept in old_ and put back before the
// base TearDown.
class UrlOpenTest : public PlatformBuiltinsTest {
protected:
    void SetUp() override {
        PlatformBuiltinsTest::SetUp();
        g_opened.clear();
        old_ = OS_SetUrlLauncher(RecordOpen);
    }
    void TearDown() override {
        OS_SetUrlLauncher(old_);
        PlatformBuiltinsTest::TearDown();
    }
    // The call's real result and the error it left ("" for none).
    std::pair<double, std::string> Open(const char* name, const std::vector<Arg>& args) {
        // The error state is cleared first, so the returned text can only come from this call.
        Error_ResetState();
        const double r = Real(name, args);
        return {r, LastError()};
    }

private:
    OSUrlLauncher old_ = nullptr;
};

TEST_F(UrlOpenTest, AddressesWithAProtocolGoToTheOpenerAsGiven) {
    for (const char* name : {"url_open", "Zarnic_OpenURL"}) {
        g_opened.clear();
        const auto [r, error] = Open(name, {"https://example.org/a?b=c d"});
        EXPECT_EQ(r, 0.0);
        EXPECT_EQ(error, "");
        ASSERT_EQ(g_opened.size(), 1u) << name;
        // The space in the query arrives unescaped, so the address is passed on byte for byte.
        EXPECT_EQ(g_opened[0], "https://example.org/a?b=c d");
    }
    g_opened.clear();
    EXPECT_EQ(Open("url_open_ext", {"mailto:someone@example.org", "_blank"}).first, 0.0);
    EXPECT_EQ(Open("url_open_full", {"http://example.org", "_self", "opts"}).first, 0.0);
    // The window target and options of the longer forms are accepted, but only the address reaches
    // the launcher.
    ASSERT_EQ(g_opened.size(), 2u);
    EXPECT_EQ(g_opened[0], "mailto:someone@example.org");
    EXPECT_EQ(g_opened[1], "http://example.org");
}

TEST_F(UrlOpenTest, RefusedAddressesAndArgumentsOpenNothing) {
    struct Case {
        const char* name;
        std::vector<Arg> args;
        double result;
        const char* error;
    };
    // "FILE:" in capitals is refused like "file:", so the protocol match ignores case. "C:" counts
    // as no protocol at all, unlike "mailto:" in the test above. A refused address returns 1, but
    // a wrong argument type returns 0, the same as a successful open, which is why the error text
    // is compared too.
    const Case cases[] = {
        {"url_open", {"FILE:/etc/passwd"}, 1, "file URI protocol not support."},
        {"url_open", {"file:///tmp/x"}, 1, "file URI protocol not support."},
        {"url_open", {"no_such_file_anywhere.txt"}, 1, "Protocol missing from URL."},
        {"url_open", {"C:no_such_file.txt"}, 1, "Protocol missing from URL."},
        {"url_open", {7.0}, 0, "Illegal argument type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [r, error] = Open(c.name, c.args);
        EXPECT_EQ(r, c.result);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    ScriptValue args[2] = {};
    args[0].SetString("http://a");
    args[1].SetString("http://b");
    ScriptValue result{};
    result.SetUndefined();
    Error_ResetState();
    // The routine is called directly with two arguments, so it is its own count check that must
    // object. Here too the result is 0, and only the message tells this from success.
    builtincall::RoutineOf("url_open")(result, nullptr, nullptr, 2, args);
    EXPECT_EQ(result.real, 0.0);
    EXPECT_NE(LastError().find("Illegal argument count"), std::string::npos);
    args[0].Free();
    args[1].Free();
    EXPECT_TRUE(g_opened.empty());
}

TEST_F(PlatformBuiltinsTest, OsQueriesAnswerThroughThePlatformLayer) {
    // The expected values come from the platform layer at run time, so the test holds on machines
    // with different displays, languages or network states.
    EXPECT_EQ(Real("display_get_dpi_x", {}), OS_GetDpiX());
    EXPECT_EQ(Real("display_get_dpi_y", {}), OS_GetDpiY());
    EXPECT_EQ(Text("os_get_language", {}), OS_GetLanguage());
    EXPECT_EQ(Real("os_is_network_connected", {}), OS_IsNetworkConnected() ? 1.0 : 0.0);
    // No GUI size has been set since SetUp reset the frame state, so the getter answers with the
    // window's width.
    EXPECT_EQ(Real("display_get_gui_width", {}), OS_GetWindowWidth());
}

TEST_F(PlatformBuiltinsTest, OsInfoHoldsTheHashedMachineIdNeverTheRawOne) {
    const std::string dir = ::testing::TempDir();
    const std::string file = dir + "/q3-machine-id";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789abcdef0123456789abcdef\n", f);
    std::fclose(f);
    // The list of candidate files ends with a null pointer.
    const char* sources[] = {file.c_str(), nullptr};
    OS_SetMachineIdSources(sources);
    const int32_t map = int32_t(Real("os_get_info", {}));
    const char* udid = MapText(map, "udid");
    ASSERT_NE(udid, nullptr);
    EXPECT_EQ(std::string(udid), OS_GetMachineId());
    // 40 characters is the length of a SHA-1 digest in hex. The raw id written above has 32, and
    // the next check looks for its first 16 characters, so even a partial copy would be caught.
    EXPECT_EQ(std::strlen(udid), 40u);
    EXPECT_EQ(std::string(udid).find("0123456789abcdef"), std::string::npos);
    DsMap_Destroy(map);

    const char* none[] = {"/nonexistent/q3-machine-id", nullptr};
    OS_SetMachineIdSources(none);
    const int32_t bare = int32_t(Real("os_get_info", {}));
    // When no source can be read, the key must be missing from the map. An empty string would come
    // back from MapText as a non-null pointer and fail here.
    EXPECT_EQ(MapText(bare, "udid"), nullptr);
    DsMap_Destroy(bare);
    // The source lists are local arrays, so the setting is changed before they go out of scope.
    OS_SetMachineIdSources(nullptr);
    std::remove(file.c_str());
}

}  // namespace platformbuiltinstest

namespace platformbuiltinstest {

TEST_F(PlatformBuiltinsTest, ReleaseModeSwitchesTheRuntimeChecksBelowOneHalf) {
    const bool before = Runner_DebugChecks();
    struct Case {
        double arg;
        bool checks;
    };
    // The argument is compared with one half: 0.49 keeps the checks on and 0.5 turns them off.
    // Negative values count as below, so -2 leaves them on.
    const Case cases[] = {{0.0, true}, {1.0, false}, {0.49, true}, {0.5, false}, {-2.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arg);
        builtincall::ExpectUndefined("tsl_release_mode", {c.arg});
        EXPECT_EQ(Runner_DebugChecks(), c.checks);
    }
    Runner_SetReleaseMode(before);
}

TEST_F(PlatformBuiltinsTest, RestartedAnswersOnceTheFirstPassIsOver) {
    // FirstPass is a global of the runner, so its value is saved here and put back once both
    // states have been tried.
    const uint8_t saved = FirstPass;
    FirstPass = 1;
    EXPECT_EQ(Real("dad_player_restarted", {}), 0.0);
    FirstPass = 0;
    EXPECT_EQ(Real("dad_player_restarted", {}), 1.0);
    FirstPass = saved;
    EXPECT_EQ(Text("dad_player_launch_args", {}), Runner_LaunchArguments());
}

}  // namespace platformbuiltinstest

namespace platformbuiltinstest {

// Fixture for built-ins that touch files. It builds on the save-area fixture instead of
// PlatformBuiltinsTest, so it has to fill the function table itself, and it directs both the save
// root and the game directory to the test's own folder.
class PlatformFilesTest : public savetest::SaveAreaTest {
protected:
    PlatformFilesTest() : SaveAreaTest("platform-files") {}
    void SetUp() override {
        SaveAreaTest::SetUp();
        // The root is set before the path sources are installed, because their lambdas read it
        // whenever they are called. It is static since lambdas without captures can't reach a
        // member of the fixture object. Assigning to it later moves both folders at once.
        s_root = prefix_;
        LoadSavePathSources sources;
        sources.saveRoot = [] { return s_root.c_str(); };
        sources.gameDirectory = [] { return s_root.c_str(); };
        previousSources_ = LoadSave_SetPathSources(sources);
        Function_FreeTable();
        PlatformBuiltins_Register();
    }
    void TearDown() override {
        Function_FreeTable();
        LoadSave_SetPathSources(previousSources_);
        SaveAreaTest::TearDown();
    }
    static inline std::string s_root;

private:
    LoadSavePathSources previousSources_;
};

// dad_player_run leaves a game change for the end of the frame and keeps
// this game's save-area root as the parent folder, whose full paths the
// launched game, with a save area of its own, still reaches.
TEST_F(PlatformFilesTest, RunLeavesAGameChangeAndKeepsThisSaveAreaForTheLaunchedGame) {
    Runner_InstallCalls(true);
    ASSERT_FALSE(Runner_PendingGameChangeExists());
    builtincall::ExpectUndefined("dad_player_run", {"other.win", "other_save", 0, 0});
    EXPECT_TRUE(Runner_PendingGameChangeExists());
    // This has to be a copy: s_root itself changes a few lines below, while the checks still need
    // the first game's folder.
    const std::string parent = s_root;
    ASSERT_NE(LoadSave_ParentAppWorkingDir(), nullptr);
    EXPECT_EQ(std::string(LoadSave_ParentAppWorkingDir()), parent);
    // Plays the part of the launched game, whose save area is a subfolder of this one. The closing
    // slash matters because the expected paths are formed by plain concatenation.
    s_root = parent + "other_save/";
    char out[1024];
    LoadSave_ResolveSavePath(out, sizeof out, (parent + "scores.txt").c_str());
    // A full path inside the remembered parent folder comes back unchanged, although it lies
    // outside the current save root.
    EXPECT_EQ(std::string(out), parent + "scores.txt");
    LoadSave_ResolveSavePath(out, sizeof out, "scores.txt");
    EXPECT_EQ(std::string(out), parent + "other_save/scores.txt");  // its own area for its own names
    // Back in a game that nothing launched, the folder is refused again.
    Runner_ClearPendingGameChange();
    // This is the step after which the parent folder is gone. The same full path that resolved
    // above now gives an empty string.
    Restart_FreeAll();
    EXPECT_EQ(LoadSave_ParentAppWorkingDir(), nullptr);
    LoadSave_ResolveSavePath(out, sizeof out, (parent + "scores.txt").c_str());
    EXPECT_EQ(std::string(out), "");
    s_root = parent;
    Runner_InstallCalls(false);
}

TEST_F(PlatformFilesTest, FileDigestsReadTheSaveAreaAndGiveNothingForAMissingFile) {
    const char data[] = "message digest";
    // sizeof counts the terminating zero, so 1 is taken off and 14 bytes are written. The MD5 must
    // then equal that of the same text in the string test; a stored terminator would change it.
    ASSERT_TRUE(LoadSave_WriteSaveFile("d.txt", data, sizeof data - 1));
    EXPECT_EQ(Text("md5_file", {"d.txt"}), "f96b697d7cb7938d525a2f31aaf161d0");
    EXPECT_EQ(Text("sha1_file", {"d.txt"}), Digest_SHA1Hex(data, sizeof data - 1));
    // A missing file gives an empty text, which keeps it apart from an existing but empty file,
    // whose MD5 would be d41d8cd98f00b204e9800998ecf8427e.
    EXPECT_EQ(Text("md5_file", {"missing.txt"}), "");
    EXPECT_EQ(Text("sha1_file", {"missing.txt"}), "");
}

TEST_F(PlatformFilesTest, UrlOpenOfASavedFileOpensItsSaveAreaPath) {
    ASSERT_TRUE(LoadSave_WriteSaveFile("page.html", "<p>", 3));
    g_opened.clear();
    const OSUrlLauncher old = OS_SetUrlLauncher(RecordOpen);
    EXPECT_EQ(Real("url_open", {"page.html"}), 0.0);
    // The launcher is put back before the ASSERT below, which leaves the test on failure and would
    // skip a later restore.
    OS_SetUrlLauncher(old);
    ASSERT_EQ(g_opened.size(), 1u);
    // The whole absolute path follows "file://", so the address names no host.
    EXPECT_EQ(g_opened[0].rfind("file://", 0), 0u) << g_opened[0];
    EXPECT_EQ(g_opened[0].substr(7, 1), "/") << g_opened[0];
    EXPECT_NE(g_opened[0].find(area_ + "/page.html"), std::string::npos) << g_opened[0];
    // "/page.html" has 10 characters, so finding it at size - 10 means that the address ends there
    // with nothing added.
    EXPECT_EQ(g_opened[0].rfind("/page.html"), g_opened[0].size() - 10) << g_opened[0];
}

}  // namespace platformbuiltinstest
