// The fixture of the real runner on GL: an SDL window with the GL device
// installed as the runner's display for the game the test writes, and
// everything let go again after it (skipped without a display unless
// ENGINE_REQUIRE_GL is set).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Display.h"
#include "engine/room/Room.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/OSQueries.h"
#include "engine/system/WindowState.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLErrorDialog.h"
#include "host/gl/SDLPlatformQueries.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/engine/runner/startup/RunnerGame.h"
#include "tests/host/gl/GLTestSupport.h"

namespace gltest {

struct Rgb {
    uint8_t r, g, b;
};
inline bool operator==(const Rgb& a, const Rgb& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return os << text;
}
// The engine's colour word of a colour: red in the low byte, alpha on top.
inline uint32_t Word(const Rgb& c, uint8_t alpha = 0) {
    return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(alpha) << 24;
}

// Window pixels as a present left them: RGBA, rows top to bottom.
struct Frame {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Rgb At(int32_t x, int32_t y) const {
        const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

// Reads the window's top-left w x h pixels; no pixels when it cannot be read.
inline void ReadWindow(Frame* frame, int32_t w, int32_t h) {
    frame->width = w;
    frame->height = h;
    frame->pixels.assign(size_t(w) * size_t(h) * 4, 0);
    if (!GLGPUDevice_ReadWindow(Graphics_Device(), 0, 0, w, h, frame->pixels.data())) frame->pixels.clear();
}
// Reads the window's whole client area.
inline void ReadWindow(Frame* frame) {
    int32_t w = 0, h = 0;
    RunnerHost_Window().ClientSize(&w, &h);
    ReadWindow(frame, w, h);
}

// A room background layer of one colour (no sprite) named "Fill".
inline RoomLayerDesc FillLayer(int32_t id, int32_t depth, uint32_t blend) {
    RoomLayerDesc fill;
    fill.name = "Fill";
    fill.id = id;
    fill.type = kLayerTypeBackground;
    fill.depth = depth;
    fill.background.sprite = ResourceRef::Index(-1);
    fill.background.blend = blend;
    return fill;
}
// The room's instance layer at depth 0, named "Instances".
inline RoomLayerDesc InstanceLayer(int32_t id, std::vector<int32_t> instanceIds) {
    RoomLayerDesc instances;
    instances.name = "Instances";
    instances.id = id;
    instances.type = kLayerTypeInstances;
    instances.depth = 0;
    instances.instanceIds = std::move(instanceIds);
    return instances;
}

// What the runs' boxes showed: nothing may wait for a click under test, so
// every box is answered at once (Ignore when offered, else the first button).
struct ShownBox {
    std::string title, text;
    std::vector<int> buttons;
};
inline std::vector<ShownBox> g_shownBoxes;
inline int AnswerBox(const SDL_MessageBoxData* data, int* buttonId) {
    ShownBox box{data->title ? data->title : "", data->message ? data->message : "", {}};
    for (int i = 0; i < data->numbuttons; ++i) box.buttons.push_back(data->buttons[i].buttonid);
    *buttonId = data->numbuttons > 0 ? data->buttons[0].buttonid : -1;
    for (int id : box.buttons)
        if (id == kErrorButtonIgnore) *buttonId = id;
    g_shownBoxes.push_back(std::move(box));
    return 0;
}

class GLRunnerGameTest : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        HoldVideo(sdl_);
        if (!sdl_) return;
        g_shownBoxes.clear();
        oldBoxRunner_ = SDLMessageBox_SetRunner(AnswerBox);
        InstallPlatform(nullptr);
        SDLPlatform_InstallQueries(true);
        installed_ = true;
    }
    void TearDown() override {
        if (installed_) {
            Runner_SetDisplayPlatform(nullptr);
            SDLPlatform_InstallQueries(false);
            OS_SetAdapterInfo(OSAdapterInfo{});
            IErrorDialog* current = ErrorDialog_SetHandler(nullptr);
            if (current != &errorDialog_) ErrorDialog_SetHandler(current);
            SDLMessageBox_SetRunner(oldBoxRunner_);
        }
        window_.Destroy();
        // The run's window and frame state must not reach the next test
        // (nor a display reset it left to come: see RunnerGameTest).
        Window_FreeState();
        Frame_ResetState();
        if (sdl_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        rungame::RunnerGameTest::TearDown();
    }

    // The platform as the runner program gives it (the window, the GL
    // device, the error dialog), with `forms` as its dialog forms.
    void InstallPlatform(IDialogForms* forms) {
        RunnerDisplayPlatform platform;
        platform.window = &window_;
        platform.factory = GLGPUDevice_FactoryWithAdapter;
        platform.desktopMode = SDLDesktop_Mode;
        platform.errorDialog = &errorDialog_;
        platform.dialogForms = forms;
        Runner_SetDisplayPlatform(&platform);
    }

    // A game of one window-sized room filled with one colour, holding at
    // (0, 0) one instance of an object with the given Step and Draw GUI events.
    void MakeOneObjectGame(uint32_t majorVersion, int32_t w, int32_t h, const Rgb& fill, EventFunction step,
                           EventFunction gui) {
        desc.header.majorVersion = majorVersion;
        desc.header.windowWidth = w;
        desc.header.windowHeight = h;
        ObjectDesc& object = AddObject("o_probe", {{kEventStep, 0, step}});
        On(object, 8, 64, Event("tsl_Object_o_probe_Draw_64", gui));
        RoomDesc& room = AddRoom("r_probe", w, h);
        room.roomFormat = 2;
        room.flags = kRoomFlagClearDisplayBuffer;
        const int32_t id = Place(room, "o_probe", 0, 0).id;
        room.layers = {FillLayer(1, 100, Word(fill, 0xFF)), InstanceLayer(2, {id})};
    }

    SDLRunnerWindow window_;
    SDLErrorDialog errorDialog_{&window_};

private:
    SDLMessageBoxRunner oldBoxRunner_ = nullptr;
    bool sdl_ = false;
    bool installed_ = false;
};

}  // namespace gltest
