// Shared by the tests that need the real window system: whether they must
// run (ENGINE_REQUIRE_GL, set by scripts/test.sh) and a start of SDL's video
// subsystem that survives a busy machine.
#pragma once

#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define DISPLAYTEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DISPLAYTEST_ASAN 1
#endif
#endif

namespace displaytest {

inline bool RequireGL() {
    const char* v = std::getenv("ENGINE_REQUIRE_GL");
    return v && *v && std::strcmp(v, "0") != 0;
}

// Sanitizer runs keep the GL libraries and the software rasterizer's driver
// loaded for the whole process. Closing the window system unloads them, and
// then the leak checker can no longer name the driver's lifetime blocks by
// module (so their suppressions miss), and it reads the unloaded GL
// dispatch's thread-local block through stale bookkeeping and crashes.
inline void KeepDisplayDriverLoaded() {
#ifdef DISPLAYTEST_ASAN
    static bool pinned = false;
    if (pinned) return;
    pinned = true;
    dlopen("libGL.so.1", RTLD_LAZY | RTLD_NODELETE);
    dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);
    std::string dirs;
    if (const char* env = std::getenv("LIBGL_DRIVERS_PATH")) dirs = std::string(env) + ":";
    dirs += "/usr/lib/x86_64-linux-gnu/dri:/usr/lib64/dri:/usr/lib/dri";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string path = dirs.substr(start, end - start) + "/swrast_dri.so";
        if (dlopen(path.c_str(), RTLD_LAZY | RTLD_NODELETE)) return;
        start = end + 1;
    }
#endif
}

// Takes one reference to the video subsystem on a real window system. With
// many test programs starting at once, SDL now and then fails to reach the
// display server (the connection is refused, or it falls back to an
// offscreen driver without cursors, modes or GL): such a start is retried
// for about a second. False with SDL's error set when it never succeeds.
inline bool InitWindowSystem() {
    KeepDisplayDriverLoaded();
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (attempt > 0) SDL_Delay(50);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) continue;
        const char* driver = SDL_GetCurrentVideoDriver();
        if (driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_SetError("only an offscreen video driver");
    }
    return false;
}

// A test on the real window system: skipped without a display, failed where
// one is required; it holds the video subsystem while it runs. A derived
// fixture's SetUp goes on only when HasWindowSystem(), and its TearDown ends
// with this one's.
class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!InitWindowSystem()) {
            if (RequireGL()) FAIL() << "no display: " << SDL_GetError();
            GTEST_SKIP() << "no display (" << SDL_GetError() << ")";
        }
        m_sdl = true;
    }
    void TearDown() override {
        if (m_sdl) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m_sdl = false;
    }
    bool HasWindowSystem() const { return m_sdl; }

private:
    bool m_sdl = false;
};

}  // namespace displaytest
