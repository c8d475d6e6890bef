// The game's extension package through the real start-up on the SDL window:
// the EXTN chunk names the display library in the game's folder, an object
// locks the cursor to the window's screen rectangle every step (repeats change
// nothing), unlocks it, locks it again, and the package's final function
// frees it at game end. The same game asks a local server over HTTP, as the
// real game asks for its daily seed, and its HTTP event sees the answer.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/host/http/LocalHttpServer.h"
#include "tools/datafile/WriteExtensions.h"

namespace test_display_mouse_game {

namespace fs = std::filesystem;

constexpr int32_t kOtherHttp = 62;

enum Ref { kLock, kUnlock, kHttpGet, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {{"display_mouse_lock", -7}, {"display_mouse_unlock", -7}, {"http_get", -7}};

SDLRunnerWindow* g_runnerWindow = nullptr;  // the fixture's, made by the start-up
SDL_Window* g_window = nullptr;
int g_frame = 0;
int g_focusFrames = 0;  // frames spent waiting for the focus
std::vector<double> g_results;      // what each call gave
std::vector<SDL_Rect> g_confined;   // the window's confinement after each call ({-1..} for none)
SDL_Rect g_expected{};
std::string g_seedUrl;
double g_seedId = -9;
std::vector<std::string> g_answers;  // "id status http_status result" of each final HTTP event

double CallExtension(int32_t index, CInstance* self, std::vector<double> numbers) {
    std::vector<ScriptValue> values(numbers.size());
    std::vector<ScriptValue*> pointers;
    for (size_t i = 0; i < numbers.size(); ++i) {
        values[i].InitUnset();
        values[i].SetReal(numbers[i]);
        pointers.push_back(&values[i]);
    }
    ScriptValue result;
    result.InitUnset();
    result.SetUndefined();
    CallExtensionFunction(self, self, result, static_cast<int>(values.size()), index, pointers.data());
    const double r = result.Kind() == kKindReal ? result.real : -99.0;
    result.Free();
    return r;
}

void Note(double result) {
    g_results.push_back(result);
    const SDL_Rect* r = SDL_GetWindowMouseRect(g_window);
    g_confined.push_back(r ? *r : SDL_Rect{-1, -1, -1, -1});
}

void Step(CInstance* self, CInstance*) {
    if (!g_window && g_runnerWindow) g_window = g_runnerWindow->Handle();
    // As the game does it: the window's own screen rectangle, once it has the focus.
    if (SDL_GetKeyboardFocus() != g_window) {
        SDL_SetWindowInputFocus(g_window);
        if (++g_focusFrames > 300) rungame::EndGame(3);
        return;
    }
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(g_window, &x, &y);
    SDL_GetWindowSize(g_window, &w, &h);
    g_expected = SDL_Rect{0, 0, w, h};
    const std::vector<double> rect{double(x), double(y), double(w), double(h)};
    switch (g_frame++) {
        case 0:
            g_seedId = rungame::CallBoundReal(g_refs[kHttpGet], self, {g_seedUrl});
            Note(CallExtension(g_refs[kLock].index, self, rect));
            break;
        case 1:
            Note(CallExtension(g_refs[kLock].index, self, rect));
            break;
        case 2:
            Note(CallExtension(g_refs[kUnlock].index, self, {}));
            break;
        case 3:
            Note(CallExtension(g_refs[kLock].index, self, rect));
            break;
        default:
            if (!g_answers.empty()) rungame::EndGame(0);
            if (g_frame > 20000) rungame::EndGame(4);  // the answer never came
            break;
    }
}

void OnHttp(CInstance*, CInstance*) {
    using dsmapvalues::MapReal;
    using dsmapvalues::MapText;
    const int32_t map = Async_LoadMap();
    if (MapReal(map, "status") == 1.0) return;  // still arriving
    g_answers.push_back(std::to_string(int(MapReal(map, "id"))) + " " + std::to_string(int(MapReal(map, "status"))) +
                        " " + std::to_string(int(MapReal(map, "http_status"))) + " " + MapText(map, "result"));
}

class DisplayMouseGameTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        g_runnerWindow = &window_;
        g_window = nullptr;
        g_frame = g_focusFrames = 0;
        g_results.clear();
        g_confined.clear();
        g_answers.clear();
        g_seedId = -9;
        rungame::BindBuiltinRefs(g_refs);
        ASSERT_TRUE(server_.Start());
        httptest::ScriptedResponse seed;
        seed.body = "seed=777";
        server_.Respond("/seed.php", seed);
        g_seedUrl = server_.Url("/seed.php");
        std::error_code error;
        fs::copy_file(TESSIC_DISPLAY_LIBRARY, dir_ + "/libtessic_display.so", error);
        ASSERT_FALSE(error) << error.message();
    }

    void BuildGame() {
        auto function = [](const char* name, int32_t id, std::vector<int32_t> args) {
            ExtensionFunctionDesc f;
            f.name = name;
            f.id = id;
            f.externalName = name;
            f.returnType = 2;
            f.argTypes = std::move(args);
            return f;
        };
        ExtensionFileDesc file;
        file.fileName = "libtessic_display.so";
        file.finalFunction = "display_mouse_final";
        file.functions = {function("display_mouse_lock", 1, {0, 0, 0, 0}), function("display_mouse_unlock", 2, {}),
                          function("display_mouse_final", 3, {})};
        ExtensionPackageDesc package;
        package.name = "Display";
        package.files = {file};
        desc.extraChunks.push_back(ExtensionChunk({package}));
        AddObject("o_lock", {{kEventStep, 0, Step}, {kEventOther, kOtherHttp, OnHttp}});
        Place(AddRoom("r_lock", 64, 48), "o_lock", 0, 0);
    }

    void TearDown() override {
        server_.Stop();
        gltest::GLRunnerGameTest::TearDown();
    }

    httptest::LocalHttpServer server_;
};

TEST_F(DisplayMouseGameTest, TheGamesPackageConfinesTheCursorToTheWindowAndFreesIt) {
    BuildGame();
    ASSERT_EQ(Run({}, false), 0) << output << debugLog;
    ASSERT_NE(g_window, nullptr);
    EXPECT_EQ(debugLog.find("LoadLibraryA failed"), std::string::npos) << debugLog;
    const SDL_Rect none{-1, -1, -1, -1};
    ASSERT_EQ(g_results, (std::vector<double>{1, 1, 1, 1}));
    ASSERT_EQ(g_confined.size(), 4u);
    EXPECT_TRUE(SDL_RectEquals(&g_confined[0], &g_expected));
    EXPECT_TRUE(SDL_RectEquals(&g_confined[1], &g_expected));
    EXPECT_TRUE(SDL_RectEquals(&g_confined[2], &none));
    EXPECT_TRUE(SDL_RectEquals(&g_confined[3], &g_expected));
    ASSERT_EQ(g_answers.size(), 1u);
    EXPECT_EQ(g_answers[0], std::to_string(int(g_seedId)) + " 0 200 seed=777");
    ASSERT_EQ(server_.RequestCount(), 1u);
    EXPECT_EQ(server_.Requests()[0].target, "/seed.php");
    // Game end found the package's final function in the library and ran it
    // (what it does is the library's own test).
    EXPECT_EQ((output + debugLog).find("Could not locate finalization function"), std::string::npos)
        << output << debugLog;
}

}  // namespace test_display_mouse_game
