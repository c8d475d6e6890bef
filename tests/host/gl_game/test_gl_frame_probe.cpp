// A layered room written with the data-file writer, run through the real
// start-up on the GL device and the SDL window, and read back from the window
// pixel by pixel: the colour fill, a tiled background, tilemap cells mirrored,
// flipped and turned, a sprite element, an instance drawing its sprite and a
// deactivated one that must not, a background made while the game runs
// (its bitmap keeps blue first, its texture red first), and a GUI square at
// the GUI's scale, with a square of alpha 0 added over the whole GUI, which
// changes no pixel and which a software rasterizer's device leaves out.
// Every image has its own colour with red and blue apart, so a swap of the
// two anywhere shows. The same room in a wide and in a tall window shows the
// application surface letterboxed between bars of the window colour.
#include "tests/host/gl_game/GLRunnerGameTest.h"

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/draw/BackgroundTable.h"
#include "engine/draw/FrameDraw.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/room/InstanceBuiltins.h"
#include "engine/room/LayerElementTypes.h"
#include "engine/room/Room.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/system/WindowState.h"
#include "host/gl/GLGPUDevice.h"
#include "host/gl/SDLRunnerWindow.h"
#include "tests/host/gl/GLTestSupport.h"

namespace test_gl_frame_probe {

using gltest::Frame;
using gltest::Rgb;
using gltest::Word;

// Each image its own colour, no two alike and red unlike blue in each.
constexpr Rgb kFill{0x20, 0x60, 0xA0};
constexpr Rgb kTileLeft{0xE0, 0x30, 0x00};   // tiled background, left half
constexpr Rgb kTileRight{0x00, 0x90, 0x40};  // tiled background, right half
constexpr Rgb kCellA{0xF0, 0x00, 0x50};      // tile: top-left quarter
constexpr Rgb kCellB{0x10, 0xD0, 0x70};      // tile: top-right quarter
constexpr Rgb kCellRest{0x30, 0x20, 0xB0};   // tile: bottom half
constexpr Rgb kSpriteElement{0xC0, 0xA0, 0x10};
constexpr Rgb kBox{0x90, 0x00, 0xF0};
constexpr Rgb kGui{0xFF, 0x80, 0x00};
constexpr Rgb kWindowColour{0x40, 0x80, 0xC0};
constexpr Rgb kMadeBackground{0xD0, 0x50, 0x20};  // a background made while the game runs

constexpr int32_t kRoomW = 64;
constexpr int32_t kRoomH = 48;
// The GUI square: where (GUI units) and its size.
constexpr float kGuiX = 20.0f, kGuiY = 2.0f, kGuiSize = 4.0f;

Frame g_frame;
int32_t g_steps = 0;
int32_t g_hiddenId = -1;
int32_t g_madeBackground = -1;
float g_guiWidth = -1.0f, g_guiHeight = -1.0f;  // display_set_gui_size; negative: the application surface's
int64_t g_drawsLeftOut = -1;  // by the GL device, when the third frame was read
bool g_warpDevice = false;

void ProbeStep(CInstance*, CInstance*) {
    ++g_steps;
    if (g_steps == 1) {
        // Deactivated before the first frame is drawn.
        Instance_Deactivate(Instance_FindById(g_hiddenId));
        g_madeBackground = int32_t(builtincall::Real("background_create_colour", {8, 8, double(Word(kMadeBackground, 0))}));
        // What display_set_gui_size sets.
        Frame_State().guiWidth = g_guiWidth;
        Frame_State().guiHeight = g_guiHeight;
    }
    if (g_steps < 4) return;
    // The window as the last present left it: the third frame.
    gltest::ReadWindow(&g_frame);
    GLDeviceCounts counts;
    if (GLGPUDevice_ReadCounts(Graphics_Device(), &counts)) g_drawsLeftOut = counts.drawsLeftOut;
    g_warpDevice = Graphics_Device()->DriverType() == kDriver_Warp;
    rungame::EndGame(0);
}

// The background made at the first step, at (56, 24).
void ProbeDraw(CInstance*, CInstance*) {
    if (const BackgroundImage* made = Background_Get(g_madeBackground)) made->Draw(56.0f, 24.0f);
}

// A square of the GUI colour at its GUI position, in GUI units; then, added
// over the whole GUI, a white square of alpha 0, which changes no pixel.
void ProbeGui(CInstance*, CInstance*) {
    Graphics_DrawTexture(Graphics_WhitePixelSlot(), 0, 0, kGuiX, kGuiY, kGuiSize, kGuiSize, 0, Word(kGui, 0xFF), 1.0f);
    Draw_SetBlendMode(1);
    Graphics_DrawTexture(Graphics_WhitePixelSlot(), 0, 0, 0, 0, float(kRoomW), float(kRoomH), 0, 0xFFFFFFu, 0.0f);
    Draw_SetBlendMode(0);
}

// Texture page pixels (RGBA bytes) of a w x h image, filled by colour(x, y).
template <typename Fn>
std::vector<uint8_t> Image(int32_t w, int32_t h, Fn colour) {
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const Rgb c = colour(x, y);
            uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 0xFF;
        }
    return px;
}

class GLFrameProbeTest : public gltest::GLRunnerGameTest {
protected:
    void SetUp() override {
        gltest::GLRunnerGameTest::SetUp();
        g_frame = Frame{};
        g_steps = 0;
        g_hiddenId = -1;
        g_guiWidth = g_guiHeight = -1.0f;
        g_drawsLeftOut = -1;
    }

    // A texture page of its own holding one region of the image's size.
    void AddPage(const std::string& name, int32_t w, int32_t h, const std::vector<uint8_t>& rgba) {
        TexturePageDesc page;
        page.name = "page_" + name;
        ASSERT_TRUE(Png_EncodeRGBA(rgba.data(), uint32_t(w), uint32_t(h), &page.image));
        desc.texturePages.push_back(page);
        TextureRegionDesc region;
        region.name = name;
        region.width = region.targetWidth = region.fullWidth = int16_t(w);
        region.height = region.targetHeight = region.fullHeight = int16_t(h);
        region.page = page.name;
        desc.textureRegions.push_back(region);
    }
    template <typename Fn>
    void AddColouredSprite(const std::string& name, int32_t w, int32_t h, Fn colour) {
        AddPage(name + "_0", w, h, Image(w, h, colour));
        SpriteDesc sprite;
        sprite.name = name;
        sprite.width = w;
        sprite.height = h;
        sprite.bboxRight = w - 1;
        sprite.bboxBottom = h - 1;
        sprite.frames.push_back(name + "_0");
        sprite.masks.emplace_back(size_t((w + 7) / 8) * size_t(h), 0xff);
        resources.sprites.push_back(sprite);
    }

    // The layered room of 64 x 48, from the back:
    //   fill of kFill over the room;
    //   rows 40-47: the 8 x 8 tiled sprite repeated across (left half, right half);
    //   rows 8-15: five tilemap cells of 8 x 8 at x 0, 8, ..., 32: plain,
    //     mirrored, flipped, turned, and all three;
    //   an 8 x 8 sprite element at (48, 8);
    //   instances of a box sprite at (8, 24), drawn, and (40, 24), deactivated.
    void MakeGame(int32_t windowW, int32_t windowH) {
        desc.header.windowWidth = windowW;
        desc.header.windowHeight = windowH;
        desc.header.infoFlags = 0x10;  // keep the aspect ratio
        OptionsDesc options;
        options.windowColour = int32_t(Word(kWindowColour, 0));
        desc.options = options;

        AddColouredSprite("s_tiled", 8, 8, [](int32_t x, int32_t) { return x < 4 ? kTileLeft : kTileRight; });
        AddColouredSprite("s_element", 8, 8, [](int32_t, int32_t) { return kSpriteElement; });
        AddColouredSprite("s_box", 8, 8, [](int32_t, int32_t) { return kBox; });
        // Tile 0 is empty; tile 1 has its top quarters apart and its bottom half alike.
        AddPage("bg_tiles_0", 16, 8, Image(16, 8, [](int32_t x, int32_t y) {
                    if (x < 8) return kFill;
                    if (y >= 4) return kCellRest;
                    return x < 12 ? kCellA : kCellB;
                }));
        BackgroundDesc tileset;
        tileset.name = "bg_tiles";
        tileset.region = "bg_tiles_0";
        tileset.entryVersion = 2;
        tileset.tileWidth = tileset.tileHeight = 8;
        tileset.columns = 2;
        tileset.framesPerTile = 1;
        tileset.tileCount = 2;
        tileset.frameTime = 66666;  // tilesets without a frame time draw nothing
        tileset.tileIds = {0, 1};
        resources.backgrounds.push_back(tileset);

        ObjectDesc& probe = AddObject("o_probe", {{kEventStep, 0, ProbeStep}});
        On(probe, 8, 0, Event("tsl_Object_o_probe_Draw_0", ProbeDraw));
        On(probe, 8, 64, Event("tsl_Object_o_probe_Draw_64", ProbeGui));
        AddObject("o_box").sprite = "s_box";

        RoomDesc& room = AddRoom("r_probe", kRoomW, kRoomH);
        room.roomFormat = 2;
        room.colour = 0x000000;  // never seen: the fill covers the room
        // The window is cleared to the window colour: the bars beside the picture.
        room.flags = kRoomFlagClearDisplayBuffer;
        const int32_t probeId = Place(room, "o_probe", 0, 0).id;
        const int32_t boxId = Place(room, "o_box", 8, 24).id;
        g_hiddenId = Place(room, "o_box", 40, 24).id;

        const RoomLayerDesc fill = gltest::FillLayer(1, 400, Word(kFill, 0xFF));
        RoomLayerDesc tiled;
        tiled.name = "Tiled";
        tiled.id = 2;
        tiled.type = kLayerTypeBackground;
        tiled.depth = 300;
        tiled.y = 40.0f;
        tiled.background.sprite = "s_tiled";
        tiled.background.htiled = true;
        RoomLayerDesc tiles;
        tiles.name = "Tiles";
        tiles.id = 3;
        tiles.type = kLayerTypeTiles;
        tiles.depth = 200;
        tiles.y = 8.0f;
        tiles.tileSet = "bg_tiles";
        tiles.width = 5;
        tiles.height = 1;
        tiles.cells = {1, 1 | kTileMirrorBit, 1 | kTileFlipBit, 1 | kTileRotateBit,
                       1 | kTileMirrorBit | kTileFlipBit | kTileRotateBit};
        RoomLayerDesc assets;
        assets.name = "Assets";
        assets.id = 4;
        assets.type = kLayerTypeAssets;
        assets.depth = 100;
        assets.sprites.resize(1);
        assets.sprites[0].name = "graphic_1";
        assets.sprites[0].sprite = "s_element";
        assets.sprites[0].x = 48;
        assets.sprites[0].y = 8;
        // The deactivated box last: a deactivated instance ends its layer's walk.
        const RoomLayerDesc instances = gltest::InstanceLayer(5, {probeId, boxId, g_hiddenId});
        room.layers = {fill, tiled, tiles, assets, instances};
    }

    // Runs the game and reads its third frame from the window.
    void RunAndRead() {
        ASSERT_EQ(Run({}, false), 0) << output;
        ASSERT_EQ(4, g_steps);
        ASSERT_FALSE(g_frame.pixels.empty()) << "the window could not be read";
    }

};

// The probes of the room, in room pixels: where, what colour, and what it shows.
struct Probe {
    int32_t x, y;
    Rgb colour;
    const char* what;
};
const std::vector<Probe>& RoomProbes() {
    static const std::vector<Probe> probes = {
        {12, 4, kFill, "colour fill"},
        {30, 20, kFill, "colour fill between the elements"},
        {2, 44, kTileLeft, "tiled background, first copy, left half"},
        {6, 44, kTileRight, "tiled background, first copy, right half"},
        {58, 44, kTileLeft, "tiled background, last copy, left half"},
        {62, 46, kTileRight, "tiled background, last copy, right half"},
        {44, 36, kFill, "above the tiled background"},
        // Plain cell at x 0: A top-left, B top-right, the rest below.
        {2, 10, kCellA, "plain cell, top-left"},
        {6, 10, kCellB, "plain cell, top-right"},
        {2, 14, kCellRest, "plain cell, bottom-left"},
        {6, 14, kCellRest, "plain cell, bottom-right"},
        // Mirrored at x 8: B A over the rest.
        {10, 10, kCellB, "mirrored cell, top-left"},
        {14, 10, kCellA, "mirrored cell, top-right"},
        {10, 14, kCellRest, "mirrored cell, bottom-left"},
        // Flipped at x 16: the rest over A B.
        {18, 10, kCellRest, "flipped cell, top-left"},
        {18, 14, kCellA, "flipped cell, bottom-left"},
        {22, 14, kCellB, "flipped cell, bottom-right"},
        // A quarter turn clockwise at x 24: A top-right, B bottom-right, the rest on the left.
        {26, 10, kCellRest, "turned cell, top-left"},
        {26, 14, kCellRest, "turned cell, bottom-left"},
        {30, 10, kCellA, "turned cell, top-right"},
        {30, 14, kCellB, "turned cell, bottom-right"},
        // Mirrored, flipped, then turned at x 32: B top-left, A bottom-left, the rest on the right.
        {34, 10, kCellB, "mirrored, flipped and turned cell, top-left"},
        {34, 14, kCellA, "mirrored, flipped and turned cell, bottom-left"},
        {38, 10, kCellRest, "mirrored, flipped and turned cell, top-right"},
        {38, 14, kCellRest, "mirrored, flipped and turned cell, bottom-right"},
        {44, 12, kFill, "beyond the last cell"},
        {49, 9, kSpriteElement, "sprite element, top-left"},
        {54, 14, kSpriteElement, "sprite element, bottom-right"},
        {58, 12, kFill, "right of the sprite element"},
        {9, 25, kBox, "instance's sprite, top-left"},
        {14, 30, kBox, "instance's sprite, bottom-right"},
        {44, 28, kFill, "deactivated instance: not drawn"},
        {57, 25, kMadeBackground, "background made while the game runs, top-left"},
        {62, 30, kMadeBackground, "background made while the game runs, bottom-right"},
    };
    return probes;
}

// The room's probes where the application surface shows at (left, top)
// scaled by scale, and the GUI square at the GUI's scale guiScale.
void ExpectRoom(const Frame& f, int32_t left, int32_t top, int32_t scale, int32_t guiScale) {
    for (const Probe& p : RoomProbes()) {
        // The middle of the probed room pixel.
        const int32_t x = left + p.x * scale + scale / 2, y = top + p.y * scale + scale / 2;
        EXPECT_EQ(p.colour, f.At(x, y)) << p.what << " at room (" << p.x << ", " << p.y << "), window (" << x << ", "
                                        << y << ")";
    }
    // The GUI square, 1 in from its edges, and just outside it.
    const int32_t gx = left + int32_t(kGuiX) * guiScale, gy = top + int32_t(kGuiY) * guiScale;
    const int32_t gs = int32_t(kGuiSize) * guiScale;
    EXPECT_EQ(kGui, f.At(gx + 1, gy + 1)) << "GUI square, top-left";
    EXPECT_EQ(kGui, f.At(gx + gs - 2, gy + gs - 2)) << "GUI square, bottom-right";
    EXPECT_EQ(kFill, f.At(gx + gs + 1, gy + 1)) << "right of the GUI square";
    EXPECT_EQ(kFill, f.At(gx + 1, gy + gs + 1)) << "below the GUI square";
}

TEST_F(GLFrameProbeTest, TheLayeredRoomShowsInTheWindowPixelForPixel) {
    MakeGame(kRoomW, kRoomH);
    // GUI units of half the application surface: the GUI shows at twice its size.
    g_guiWidth = kRoomW / 2;
    g_guiHeight = kRoomH / 2;
    RunAndRead();
    ASSERT_EQ(kRoomW, g_frame.width);
    ASSERT_EQ(kRoomH, g_frame.height);
    ExpectRoom(g_frame, 0, 0, 1, 2);
    // On a software rasterizer the square of alpha 0 of each frame is left out.
    EXPECT_EQ(g_warpDevice ? 3 : 0, g_drawsLeftOut);
}

// The room letterboxed: bars of the window colour at the sides of a wide
// window at scale 1, above and below in a tall one at scale 2; the GUI of the
// application surface's size at the picture's scale.
TEST_F(GLFrameProbeTest, WideAndTallWindowsLetterboxTheRoomAndScaleTheGui) {
    struct Case {
        int32_t windowW, windowH;
        int32_t left, top, scale;
    };
    const Case cases[] = {{128, 48, 32, 0, 1}, {128, 192, 0, 48, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowW) + " x " + std::to_string(c.windowH));
        StartNewGame();
        g_frame = Frame{};
        g_steps = 0;
        MakeGame(c.windowW, c.windowH);
        RunAndRead();
        ASSERT_EQ(c.windowW, g_frame.width);
        ASSERT_EQ(c.windowH, g_frame.height);
        ExpectRoom(g_frame, c.left, c.top, c.scale, c.scale);
        const int32_t shownW = kRoomW * c.scale, shownH = kRoomH * c.scale;
        if (c.left > 0) {
            EXPECT_EQ(kWindowColour, g_frame.At(0, c.windowH / 2)) << "left bar";
            EXPECT_EQ(kWindowColour, g_frame.At(c.left - 1, c.windowH / 2)) << "left bar, inner edge";
            EXPECT_EQ(kFill, g_frame.At(c.left, 2)) << "the picture's left edge";
            EXPECT_EQ(kFill, g_frame.At(c.left + shownW - 1, 2)) << "the picture's right edge";
            EXPECT_EQ(kWindowColour, g_frame.At(c.left + shownW, c.windowH / 2)) << "right bar, inner edge";
            EXPECT_EQ(kWindowColour, g_frame.At(c.windowW - 1, c.windowH - 1)) << "right bar";
        }
        if (c.top > 0) {
            EXPECT_EQ(kWindowColour, g_frame.At(c.windowW / 2, 0)) << "top bar";
            EXPECT_EQ(kWindowColour, g_frame.At(c.windowW / 2, c.top - 1)) << "top bar, inner edge";
            EXPECT_EQ(kFill, g_frame.At(c.windowW / 2, c.top)) << "the picture's top edge";
            EXPECT_EQ(kFill, g_frame.At(c.windowW / 2, c.top + 2 * c.scale)) << "the picture near its top edge";
            EXPECT_EQ(kTileRight, g_frame.At(c.windowW - 1, c.top + shownH - 1)) << "the picture's bottom edge";
            EXPECT_EQ(kWindowColour, g_frame.At(c.windowW / 2, c.top + shownH)) << "bottom bar, inner edge";
            EXPECT_EQ(kWindowColour, g_frame.At(0, c.windowH - 1)) << "bottom bar";
        }
    }
}

}  // namespace test_gl_frame_probe
