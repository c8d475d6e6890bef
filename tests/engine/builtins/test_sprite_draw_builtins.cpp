// The sprite and background drawing built-ins on the recording device: each
// draws exactly what its core draws with the arguments in their places and
// the short forms' defaults (white, the draw alpha, scale 1, the room as the
// tiling area), a negative frame taken from the calling instance, the kind
// refusals, backgrounds drawn as frame 0 of a sprite in version-2 data, and
// the reports for missing sprites and backgrounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/draw/BackgroundTable.h"
#include "engine/draw/DrawEntries.h"
#include "engine/draw/LayerDraw.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/graphics/ViewBounds.h"
#include "engine/object/Instance.h"
#include "engine/object/RoomInstances.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/SpriteTable.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_sprite_draw_builtins {

using builtincall::Arg;

// The atlas, the frame entries and the expected frames rest on this count. A frame number of 4 is
// drawn as 1 and -1 as 2, because the sprite core wraps by 3, so a change here means working the
// expectations of the frame tests out again.
constexpr int32_t kFrames = 3;
constexpr uint32_t kWhite = 0xFFFFFFu;
// An index beyond anything the tests make: SetUp adds two sprites and one background, and the test
// for missing indices adds two more backgrounds.
constexpr int32_t kMissing = 99;
constexpr char kNoSprite[] = "Trying to draw non-existing sprite.";
constexpr char kNoBackground[] = "Trying to draw non-existing background.";

// The draw alpha the fixture sets: 0.5 kept as the byte 127.
const float kDrawAlpha = 127.0f / 255.0f;

// One draw as the device saw it.
struct Drawn {
    uint32_t topology;
    uint32_t stride;
    std::vector<uint8_t> bytes;
    // Equality covers the topology, the stride and the recorded bytes. The bound textures and the
    // device state are not part of it, so a test that cares about those has to look at the device
    // record itself.
    bool operator==(const Drawn&) const = default;
};

// Builds one set of drawables per test and gives the tests two ways to look at the result. Draws()
// returns the raw records, for comparing a built-in with its core, while Vertices() and
// DrawnFrame() return decoded vertices, for checking a colour, an extent or a frame. The fixture
// changes globals (the data version, the current room, the draw state, the view, the built-in
// table), so whatever SetUp changes, TearDown has to put back or clear.
class SpriteDrawBuiltinsTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before anything that needs the device runs.
        if (HasFatalFailure()) return;
        savedVersion2_ = Version2Mode;
        savedRoom_ = CurrentRoom;
        Version2Mode = 0;
        room.width = 40;
        room.height = 20;
        CurrentRoom = &room;
        Draw_ResetState();
        // This has to follow the reset, which would otherwise discard it. The value is neither 0
        // nor 1, so a short form that ignored the draw alpha would give different vertex colours:
        // 0.5 * 255 is 127.5, which is kept as 127.
        Draw_SetAlpha(0.5f);
        GR_3D_SetDepth(0.0f);
        // The rectangle reaches far beyond the few dozen units the tests draw at, so the view does
        // not decide whether a sprite appears. The tiling test sets a small view of its own.
        Graphics_SetViewBoundsRect({-1000, -1000, 2000, 2000});
        // Emptying the table first means that the names looked up by Call come from the graphics
        // registration on the next line and not from an earlier test.
        Function_FreeTable();
        Function_Graphics_Init();
        Error_ResetState();

        // The paged sprite: three 10 x 10 frames side by side on a 64 x 32
        // page, so a quad's left texture coordinate tells its frame.
        page = graphicstest::MakeFilledTexture(64, 32, 0xFFFFFFFFu);
        // On failure SetUp ends here with page still negative, and TearDown tests for that before
        // it frees the texture.
        ASSERT_GE(page, 0);
        for (int16_t f = 0; f < kFrames; ++f)
            entries[f] = {int16_t(10 * f), 0, 10, 10, 0, 0, 10, 10, 10, 10, int16_t(page)};
        paged = Sprite_New();
        CSprite* s = Sprite_Get(paged);
        // The pointer array comes from the memory manager and hangs on the sprite, but the entries
        // it points to are members of the fixture. They outlive the sprite, because TearDown frees
        // the sprites before the fixture is destroyed.
        s->frameEntries = static_cast<TexturePageEntry**>(MM_ALLOC(sizeof(TexturePageEntry*) * kFrames, true));
        for (int32_t f = 0; f < kFrames; ++f) s->frameEntries[f] = &entries[f];
        s->frameEntryCount = kFrames;
        s->frameCount = kFrames;
        s->width = s->height = 10;
        // The radius is much larger than the 10 x 10 picture, in keeping with the wide view, so
        // that scaled, rotated or stretched draws are not left out for their position.
        s->cullRadius = 1000;

        // The own-texture sprite: one 10 x 10 texture of its own, which tiles
        // over the area it is given.
        owned = Sprite_New();
        CSprite* o = Sprite_Get(owned);
        // This sprite has no frame entries. Its one frame is the texture index stored in this
        // array, so DrawnFrame, which assumes the 64-pixel page, does not apply to it.
        o->textures = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t), true));
        o->textures[0] = graphicstest::MakeFilledTexture(10, 10, 0xFFFFFFFFu);
        ASSERT_GE(o->textures[0], 0);
        o->textureCount = 1;
        o->frameCount = 1;
        o->width = o->height = 10;
        o->cullRadius = 1000;

        // An 8 x 6 background with a texture of its own.
        background = Background_New();
        // The size differs from the 10 x 10 sprites on purpose of the checks: parts taken from it
        // must stay within 8 x 6, so the background cases read 6 x 3 pixels from (1, 2), ending at
        // (7, 5), where the sprite cases read 6 x 5.
        Background_Get(background)->CreateBlank(8, 6, 0x00FF00, false);
        ASSERT_GE(Background_Get(background)->GetTexture(), 0);
        // Whatever the set-up recorded on the device is dropped, so the first Draws() of a test
        // holds only what that test drew.
        dev->ClearRecords();
    }
    void TearDown() override {
        // Pending vertices go out while their textures still exist. Freeing the sprites,
        // backgrounds and page first would leave the batch referring to textures that are gone.
        Batch_Flush();
        for (CInstance* i : instances) delete i;
        Sprite_FreeAll();
        Background_FreeAll();
        // The page is freed on its own because the paged sprite only names it in its entries,
        // which belong to the fixture.
        if (page >= 0) Texture_Free(page);
        Function_FreeTable();
        Error_ResetState();
        Draw_ResetState();
        Graphics_SetViewBoundsRect({0, 0, 0, 0});
        CurrentRoom = savedRoom_;
        Version2Mode = savedVersion2_;
        DeviceTest::TearDown();
    }

    // The draws made since the last call.
    std::vector<Drawn> Draws() {
        // The drawing code collects vertices in a batch, so without the flush the last draws would
        // not have reached the device and would turn up in the next result instead.
        Batch_Flush();
        std::vector<Drawn> out;
        for (int32_t i = 0; i < dev->DrawCount(); ++i) {
            const GPURecord& r = dev->DrawAt(i);
            out.push_back({r.draw.topology, r.draw.stride, r.bytes});
        }
        // Clearing here is what separates one result from the next. ExpectSameDraws depends on it:
        // its second call must hold the core's draws without those of the built-in.
        dev->ClearRecords();
        return out;
    }
    std::vector<BatchVertex> Vertices() { return graphicstest::TakeDrawnVertices(*dev); }
    // The frame of the first quad drawn since the last call, from its left
    // texture coordinate; -1 when nothing was drawn.
    int32_t DrawnFrame() {
        const std::vector<BatchVertex> v = Vertices();
        if (v.empty()) return -1;
        float u = v[0].u;
        // The smallest coordinate is taken because the first vertex need not lie on the left edge
        // of the quad.
        for (const BatchVertex& x : v) u = std::min(u, x.u);
        // Multiplying by the page width gives the pixel column and dividing by the frame width
        // gives the frame: u = 0.3125 is column 20, so frame 2. Rounding absorbs float error, but
        // it also means that a part starting 5 or more pixels into a frame would count as the next
        // one. The callers therefore read parts from column 0.
        return int32_t(std::lround(u * 64.0f / 10.0f));
    }
    static void Call(const char* name, const std::vector<Arg>& args, CInstance* self = nullptr) {
        ScriptValue result = builtincall::Call(name, args, self);
        // The drawing built-ins give no value, so an undefined result is expected on the error
        // paths as well as after a successful draw.
        EXPECT_EQ(result.Kind(), kKindUndefined) << name << " leaves its result as it was";
        result.Free();
    }
    // The message of the last report without the frame around it; "" when
    // nothing was reported.
    static std::string LastError() {
        const char* t = error_last.GetStringText();
        // The flag decides whether there was a report. Tests call Error_ResetState between cases
        // so that a message from an earlier case is not read as a new one.
        if (!error_occurred || !t) return "";
        const std::string text = t;
        const size_t header = text.find(":\n\n\n");
        if (header == std::string::npos) return text;
        const size_t start = header + 4;
        // The message runs from behind the four header characters to the next line break. When no
        // break follows, find gives npos and the resulting large count makes substr take the rest
        // of the text.
        return text.substr(start, text.find('\n', start) - start);
    }
    CInstance* Instance(float imageIndex) {
        auto* i = new CInstance(0, 0, 1, -1, false);
        i->image_index = imageIndex;
        // The list owns the instance and TearDown deletes it, so tests can pass the returned
        // pointer on without keeping it.
        instances.push_back(i);
        return i;
    }
    struct Case {
        const char* name;
        std::vector<double> args;
        // The lambdas capture the fixture and locals of the test by reference. That holds because
        // ExpectSameDraws runs them before the test's scope ends.
        std::function<void()> core;
    };
    // Each case's built-in draws byte for byte what the core draws when given
    // the arguments the built-in should hand it, and reports nothing; a core
    // that draws nothing would prove nothing, so each must draw.
    void ExpectSameDraws(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.args.size()) + " arguments");
            Error_ResetState();
            // The built-in and the core run one after the other under the same draw state, room
            // and view, so a difference in the bytes can only come from the arguments or defaults
            // the built-in passed on.
            Call(c.name, std::vector<Arg>(c.args.begin(), c.args.end()));
            const std::vector<Drawn> byBuiltin = Draws();
            EXPECT_EQ(LastError(), "");
            c.core();
            const std::vector<Drawn> byCore = Draws();
            ASSERT_FALSE(byCore.empty());
            EXPECT_TRUE(byBuiltin == byCore);
        }
    }
    // The three accessors look the index up on each use, so the tests hold no pointer into the
    // tables while entries are being added.
    CSprite* Paged() { return Sprite_Get(paged); }
    CSprite* Owned() { return Sprite_Get(owned); }
    BackgroundImage* Back() { return Background_Get(background); }

    Room room;
    int32_t page = -1;
    TexturePageEntry entries[kFrames]{};
    int32_t paged = -1, owned = -1, background = -1;
    std::vector<CInstance*> instances;

private:
    uint8_t savedVersion2_ = 0;
    Room* savedRoom_ = nullptr;
};


TEST_F(SpriteDrawBuiltinsTest, SpriteFormsDrawWhatTheirCoresDrawWithTheArgumentsInPlace) {
    // The indices are turned into doubles first, because a brace list of doubles does not accept
    // an int32_t variable: that would be a narrowing conversion.
    const double p = paged, o = owned;
    const float a = kDrawAlpha;
    // Values that could be confused differ within a case. In draw_sprite_ext the position is 5, 7
    // and the scale 2, 3, so swapping either pair would move the vertices. draw_sprite_pos has no
    // colour argument, and its core is expected to receive 0xFFFFFFFF with the alpha apart. The
    // tiled cases use the own-texture sprite.
    ExpectSameDraws({
        {"draw_sprite", {p, 1, 5, 7}, [&] { Paged()->Draw(1, 5, 7); }},
        {"draw_sprite_ext", {p, 2, 5, 7, 2, 3, 30, 0x00FF00, 0.25},
         [&] { Paged()->DrawExt(2.0f, 5, 7, 2, 3, 30, 0x00FF00, 0.25f); }},
        {"draw_sprite_general", {p, 1, 1, 2, 6, 5, 10, 20, 2, 3, 15, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.75},
         [&] { Paged()->DrawGeneral(1, 1, 2, 6, 5, 10, 20, 2, 3, 15, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.75f); }},
        // The short part form: scale 1, white, the draw alpha.
        {"draw_sprite_part", {p, 2, 1, 2, 6, 5, 10, 20},
         [&] { Paged()->DrawPart(2, 1, 2, 6, 5, 10, 20, 1, 1, kWhite, a); }},
        {"draw_sprite_part_ext", {p, 1, 1, 2, 6, 5, 10, 20, 2, 3, 0xFF, 0.25},
         [&] { Paged()->DrawPart(1, 1, 2, 6, 5, 10, 20, 2, 3, 0xFF, 0.25f); }},
        {"draw_sprite_pos", {p, 1, 0, 0, 30, 2, 28, 25, 1, 22, 0.6},
         [&] { Paged()->DrawPos(1, 0, 0, 30, 2, 28, 25, 1, 22, 0xFFFFFFFFu, 0.6f); }},
        {"draw_sprite_stretched", {p, 0, 5, 6, 30, 12},
         [&] { Paged()->DrawStretched(0, 5, 6, 30, 12, kWhite, a); }},
        {"draw_sprite_stretched_ext", {p, 2, 5, 6, 30, 12, 0xFF00, 0.3},
         [&] { Paged()->DrawStretched(2, 5, 6, 30, 12, 0xFF00, 0.3f); }},
        // The tiled forms tile both ways over the room, 40 x 20 here.
        {"draw_sprite_tiled", {o, 0, 3, 4},
         [&] { Owned()->DrawTiled(0, 3, 4, 1, 1, true, true, 0, 0, 40, 20, kWhite, a); }},
        {"draw_sprite_tiled_ext", {o, 0, 3, 4, 2, 1.5, 0xFF, 0.8},
         [&] { Owned()->DrawTiled(0, 3, 4, 2, 1.5f, true, true, 0, 0, 40, 20, 0xFF, 0.8f); }},
    });
}

TEST_F(SpriteDrawBuiltinsTest, BackgroundFormsDrawWhatTheBackgroundCoresDraw) {
    const double b = background;
    const float a = kDrawAlpha;
    // The built-ins take no frame here, so the arguments after the index go to the background core
    // in the same order. The short forms add the missing scale, colour and alpha behind them, as
    // the sprite forms do.
    ExpectSameDraws({
        {"draw_background", {b, 5, 7}, [&] { Back()->Draw(5, 7); }},
        {"draw_background_ext", {b, 5, 7, 2, 3, 30, 0xFF, 0.25},
         [&] { Back()->DrawExt(5, 7, 2, 3, 30, 0xFF, 0.25f); }},
        {"draw_background_stretched", {b, 5, 6, 30, 12}, [&] { Back()->DrawStretched(5, 6, 30, 12, kWhite, a); }},
        {"draw_background_stretched_ext", {b, 5, 6, 30, 12, 0xFF00, 0.3},
         [&] { Back()->DrawStretched(5, 6, 30, 12, 0xFF00, 0.3f); }},
        {"draw_background_part", {b, 1, 2, 6, 3, 10, 20},
         [&] { Back()->DrawPart(1, 2, 6, 3, 10, 20, 1, 1, kWhite, a); }},
        {"draw_background_part_ext", {b, 1, 2, 6, 3, 10, 20, 2, 3, 0xFF, 0.25},
         [&] { Back()->DrawPart(1, 2, 6, 3, 10, 20, 2, 3, 0xFF, 0.25f); }},
        {"draw_background_general", {b, 1, 2, 6, 3, 10, 20, 2, 3, 15, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.75},
         [&] { Back()->DrawGeneral(1, 2, 6, 3, 10, 20, 2, 3, 15, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.75f); }},
        {"draw_background_tiled", {b, 3, 4},
         [&] { Back()->DrawTiled(3, 4, 1, 1, true, true, 0, 0, 40, 20, kWhite, a); }},
        {"draw_background_tiled_ext", {b, 3, 4, 2, 1.5, 0xFF, 0.8},
         [&] { Back()->DrawTiled(3, 4, 2, 1.5f, true, true, 0, 0, 40, 20, 0xFF, 0.8f); }},
    });
}

// In version-2 data the background index names a sprite: each form draws
// frame 0 of it through the sprite core of the matching sprite form.
TEST_F(SpriteDrawBuiltinsTest, InVersion2DataBackgroundsAreFrameZeroOfASprite) {
    // The switch is read when a built-in is called, so setting it after the built-ins were
    // registered is enough. TearDown restores it.
    Version2Mode = 1;
    const double p = paged, o = owned;
    const float a = kDrawAlpha;
    // The first argument now selects a sprite and a frame of 0 is put in front of the others: {p,
    // 1, 2, 6, 5, 10, 20} becomes DrawPart(0, 1, 2, 6, 5, 10, 20, ...). The parts are 6 x 5 again,
    // since they are cut from a 10 x 10 frame.
    ExpectSameDraws({
        {"draw_background", {p, 5, 7}, [&] { Paged()->Draw(0, 5, 7); }},
        {"draw_background_ext", {p, 5, 7, 2, 3, 30, 0xFF, 0.25},
         [&] { Paged()->DrawExt(0.0f, 5, 7, 2, 3, 30, 0xFF, 0.25f); }},
        {"draw_background_stretched", {p, 5, 6, 30, 12},
         [&] { Paged()->DrawStretched(0, 5, 6, 30, 12, kWhite, a); }},
        {"draw_background_stretched_ext", {p, 5, 6, 30, 12, 0xFF00, 0.3},
         [&] { Paged()->DrawStretched(0, 5, 6, 30, 12, 0xFF00, 0.3f); }},
        {"draw_background_part", {p, 1, 2, 6, 5, 10, 20},
         [&] { Paged()->DrawPart(0, 1, 2, 6, 5, 10, 20, 1, 1, kWhite, a); }},
        {"draw_background_part_ext", {p, 1, 2, 6, 5, 10, 20, 2, 3, 0xFF, 0.25},
         [&] { Paged()->DrawPart(0, 1, 2, 6, 5, 10, 20, 2, 3, 0xFF, 0.25f); }},
        {"draw_background_general", {p, 1, 2, 6, 5, 10, 20, 2, 3, 15, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.75},
         [&] { Paged()->DrawGeneral(0, 1, 2, 6, 5, 10, 20, 2, 3, 15, 0xFF, 0xFF00, 0xFF0000, 0x808080, 0.75f); }},
        {"draw_background_tiled", {o, 3, 4},
         [&] { Owned()->DrawTiled(0, 3, 4, 1, 1, true, true, 0, 0, 40, 20, kWhite, a); }},
        {"draw_background_tiled_ext", {o, 3, 4, 2, 1.5, 0xFF, 0.8},
         [&] { Owned()->DrawTiled(0, 3, 4, 2, 1.5f, true, true, 0, 0, 40, 20, 0xFF, 0.8f); }},
    });
    // Frame 0, not the background record of the same index.
    Call("draw_background", {Arg(paged), 5, 7});
    EXPECT_EQ(DrawnFrame(), 0);
}

// A negative frame is the calling instance's image_index, wrapped into the
// sprite's frames and rounded down; with no instance it is frame 0.
TEST_F(SpriteDrawBuiltinsTest, ANegativeFrameIsTheInstancesFrame) {
    struct FrameCase {
        double frame;
        float imageIndex;
        int32_t drawn;
    };
    // With three frames, 2.7 rounds down to 2, 4.2 wraps to 1.2 and gives 1, and -0.5 wraps to 2.5
    // and gives 2. The -3 row shows that a negative frame other than -1 means the same. The last
    // two rows have a frame of their own, so image_index is ignored: 1 stays 1, and 4 wraps to 1.
    const FrameCase cases[] = {
        {-1, 2.7f, 2}, {-1, 4.2f, 1}, {-1, -0.5f, 2}, {-3, 1.0f, 1}, {-1, 0.0f, 0}, {1, 2.7f, 1}, {4, 0.0f, 1},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.frame) + " at image_index " + std::to_string(c.imageIndex));
        Call("draw_sprite", {Arg(paged), c.frame, 5, 7}, Instance(c.imageIndex));
        EXPECT_EQ(DrawnFrame(), c.drawn);
    }
    // Frame 0 here tells the missing instance apart from a -1 that reaches the core unchanged,
    // which would wrap to frame 2.
    Call("draw_sprite", {Arg(paged), -1, 5, 7}, nullptr);
    EXPECT_EQ(DrawnFrame(), 0) << "no instance";

    // The rule holds for every form that takes a frame but the free-corner one.
    const std::vector<std::pair<const char*, std::vector<double>>> others = {
        {"draw_sprite_ext", {5, 7, 1, 1, 0, 0xFFFFFF, 1}},
        {"draw_sprite_general", {0, 0, 10, 10, 5, 7, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}},
        {"draw_sprite_part", {0, 0, 10, 10, 5, 7}},
        {"draw_sprite_part_ext", {0, 0, 10, 10, 5, 7, 1, 1, 0xFFFFFF, 1}},
        {"draw_sprite_stretched", {5, 7, 20, 20}},
        {"draw_sprite_stretched_ext", {5, 7, 20, 20, 0xFFFFFF, 1}},
    };
    for (const auto& [name, rest] : others) {
        SCOPED_TRACE(name);
        std::vector<Arg> args = {Arg(paged), -1};
        args.insert(args.end(), rest.begin(), rest.end());
        // An image_index of 2.7 rounds down to frame 2 in each of these forms.
        Call(name, args, Instance(2.7f));
        EXPECT_EQ(DrawnFrame(), 2);
    }
}

// draw_sprite_pos hands its frame over as given: -1 wraps to the last frame
// in the core whatever the instance's frame.
TEST_F(SpriteDrawBuiltinsTest, TheFreeCornerFormTakesItsFrameAsGiven) {
    // The instance stands at frame 1, so the two readings of -1 give different pictures: 1 if the
    // instance were asked, and -1 + 3 = 2 if the core wraps the number.
    Call("draw_sprite_pos", {Arg(paged), -1, 0, 0, 30, 0, 30, 20, 0, 20, 1}, Instance(1.0f));
    EXPECT_EQ(DrawnFrame(), kFrames - 1);
    EXPECT_EQ(LastError(), "");
}

TEST_F(SpriteDrawBuiltinsTest, FormsOfBitmapSpritesRefuseVectorAndSkeletonSprites) {
    struct Refusal {
        const char* name;
        std::vector<double> rest;  // the arguments after sprite and frame
    };
    const Refusal forms[] = {
        {"draw_sprite_general", {0, 0, 10, 10, 5, 7, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1}},
        {"draw_sprite_part", {0, 0, 10, 10, 5, 7}},
        {"draw_sprite_part_ext", {0, 0, 10, 10, 5, 7, 1, 1, 0xFFFFFF, 1}},
        {"draw_sprite_pos", {0, 0, 30, 0, 30, 20, 0, 20, 1}},
    };
    // A null suffix marks the kind that is accepted. The same four calls must draw for it, which
    // shows that the refusals in the other rows come from the kind and not from the arguments.
    const std::pair<int32_t, const char*> kinds[] = {
        {kSpriteKindVector, ": not supported for vector sprites"},
        {kSpriteKindSkeleton, ": not supported for skeleton based sprites"},
        {kSpriteKindBitmap, nullptr},
    };
    for (const auto& [kind, suffix] : kinds) {
        Paged()->kind = kind;
        for (const Refusal& f : forms) {
            SCOPED_TRACE(std::string(f.name) + " kind " + std::to_string(kind));
            Error_ResetState();
            std::vector<Arg> args = {Arg(paged), 1};
            args.insert(args.end(), f.rest.begin(), f.rest.end());
            Call(f.name, args);
            if (suffix) {
                // The report begins with the name of the built-in that was called, for example
                // "draw_sprite_part: not supported for vector sprites", so forms that share a
                // check still need their own name in the text.
                EXPECT_EQ(LastError(), std::string(f.name) + suffix);
                EXPECT_TRUE(Draws().empty());
            } else {
                EXPECT_EQ(LastError(), "");
                EXPECT_EQ(DrawnFrame(), 1);
            }
        }
    }
}

// A background that is a sprite is drawn through the sprite core whatever
// its kind: no refusal.
TEST_F(SpriteDrawBuiltinsTest, BackgroundsThatAreSpritesAreNeverRefused) {
    Version2Mode = 1;
    for (const int32_t kind : {kSpriteKindVector, kSpriteKindSkeleton}) {
        Paged()->kind = kind;
        Error_ResetState();
        // The three calls are collected into one result and compared with three core calls in the
        // same order. The short form stands for scale 1, white and the draw alpha, while the other
        // two pass an alpha of 1.
        Call("draw_background_part", {Arg(paged), 0, 0, 10, 10, 5, 7});
        Call("draw_background_part_ext", {Arg(paged), 0, 0, 10, 10, 5, 7, 1, 1, 0xFFFFFF, 1});
        Call("draw_background_general",
             {Arg(paged), 0, 0, 10, 10, 5, 7, 1, 1, 0, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 1});
        EXPECT_EQ(LastError(), "") << kind;
        const std::vector<Drawn> byBuiltins = Draws();
        Paged()->DrawPart(0, 0, 0, 10, 10, 5, 7, 1, 1, kWhite, kDrawAlpha);
        Paged()->DrawPart(0, 0, 0, 10, 10, 5, 7, 1, 1, kWhite, 1);
        Paged()->DrawGeneral(0, 0, 0, 10, 10, 5, 7, 1, 1, 0, kWhite, kWhite, kWhite, kWhite, 1);
        EXPECT_TRUE(byBuiltins == Draws()) << kind;
    }
}

TEST_F(SpriteDrawBuiltinsTest, MissingSpritesAndBackgroundsAreReportedAndNothingIsDrawn) {
    // Two more backgrounds, so index 2 names a background but no sprite.
    Background_New();
    const int32_t third = Background_New();
    ASSERT_EQ(third, 2);
    // The version-2 row below needs an index that is a valid background and an invalid sprite. If
    // the fixture gained a third sprite, that row would draw instead of reporting.
    ASSERT_FALSE(Sprite_IsValid(third));
    struct Miss {
        uint8_t version2;
        const char* name;
        std::vector<double> args;
        const char* text;
    };
    const double m = kMissing;
    // Both an index past the end and -1 count as missing. The draw_sprite_ext row also passes
    // frame -1 without an instance, and the missing sprite must still be what is reported.
    const Miss cases[] = {
        {0, "draw_sprite", {m, 0, 5, 7}, kNoSprite},
        {0, "draw_sprite", {-1, 0, 5, 7}, kNoSprite},
        {0, "draw_sprite_ext", {m, -1, 5, 7, 1, 1, 0, 0xFFFFFF, 1}, kNoSprite},
        {0, "draw_sprite_general", {m, 0, 0, 0, 10, 10, 5, 7, 1, 1, 0, 1, 1, 1, 1, 1}, kNoSprite},
        {0, "draw_sprite_part", {m, 0, 0, 0, 10, 10, 5, 7}, kNoSprite},
        {0, "draw_sprite_part_ext", {m, 0, 0, 0, 10, 10, 5, 7, 1, 1, 0xFFFFFF, 1}, kNoSprite},
        {0, "draw_sprite_pos", {m, 0, 0, 0, 30, 0, 30, 20, 0, 20, 1}, kNoSprite},
        {0, "draw_sprite_stretched", {m, 0, 5, 7, 20, 20}, kNoSprite},
        {0, "draw_sprite_stretched_ext", {m, 0, 5, 7, 20, 20, 0xFFFFFF, 1}, kNoSprite},
        {0, "draw_sprite_tiled", {m, 0, 5, 7}, kNoSprite},
        {0, "draw_sprite_tiled_ext", {m, 0, 5, 7, 1, 1, 0xFFFFFF, 1}, kNoSprite},
        {0, "draw_background", {m, 5, 7}, kNoBackground},
        {0, "draw_background_ext", {-1, 5, 7, 1, 1, 0, 0xFFFFFF, 1}, kNoBackground},
        {0, "draw_background_stretched", {m, 5, 7, 20, 20}, kNoBackground},
        {0, "draw_background_stretched_ext", {m, 5, 7, 20, 20, 0xFFFFFF, 1}, kNoBackground},
        {0, "draw_background_part", {m, 0, 0, 4, 4, 5, 7}, kNoBackground},
        {0, "draw_background_part_ext", {m, 0, 0, 4, 4, 5, 7, 1, 1, 0xFFFFFF, 1}, kNoBackground},
        {0, "draw_background_general", {m, 0, 0, 4, 4, 5, 7, 1, 1, 0, 1, 1, 1, 1, 1}, kNoBackground},
        {0, "draw_background_tiled", {m, 5, 7}, kNoBackground},
        {0, "draw_background_tiled_ext", {m, 5, 7, 1, 1, 0xFFFFFF, 1}, kNoBackground},
        // Version-2 data looks the index up among the sprites only.
        {1, "draw_background", {double(third), 5, 7}, kNoBackground},
        {1, "draw_background_tiled_ext", {m, 5, 7, 1, 1, 0xFFFFFF, 1}, kNoBackground},
    };
    for (const Miss& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.args[0]) + " v2 " + std::to_string(c.version2));
        // The version is set for each row before the call, since the same index can be found in
        // one mode and missing in the other.
        Version2Mode = c.version2;
        Error_ResetState();
        Call(c.name, std::vector<Arg>(c.args.begin(), c.args.end()));
        EXPECT_EQ(LastError(), c.text);
        EXPECT_TRUE(Draws().empty());
    }
    // Outside version-2 data the same index draws the background.
    Version2Mode = 0;
    Error_ResetState();
    // The background was only added to the table so far, so it needs a picture before a draw can
    // leave a record.
    Background_Get(third)->CreateBlank(4, 4, 0xFF, false);
    Call("draw_background", {Arg(third), 5, 7});
    EXPECT_EQ(LastError(), "");
    EXPECT_FALSE(Draws().empty());
}

// The short forms use white and the draw alpha of the moment of the call.
TEST_F(SpriteDrawBuiltinsTest, ShortFormsUseWhiteAndTheDrawAlphaOfTheMoment) {
    const std::pair<const char*, std::vector<Arg>> calls[] = {
        {"draw_sprite_stretched", {Arg(paged), 0, 5, 6, 30, 12}},
        {"draw_sprite_part", {Arg(paged), 0, 0, 0, 10, 10, 5, 6}},
        {"draw_sprite_tiled", {Arg(owned), 0, 5, 6}},
        {"draw_background_stretched", {Arg(background), 5, 6, 30, 12}},
        {"draw_background_part", {Arg(background), 0, 0, 4, 4, 5, 6}},
        {"draw_background_tiled", {Arg(background), 5, 6}},
    };
    // A colour other than white makes the check meaningful: a short form that took the draw colour
    // would put 0x0000FF into the vertices.
    Draw_SetColour(0x0000FF);  // the draw colour plays no part
    // The expected word is the alpha byte above white. 0.5 * 255 = 127.5 gives 0x7F and 0.25 * 255
    // = 63.75 gives 0x3F, so the fraction is cut off and not rounded.
    const std::pair<float, uint32_t> alphas[] = {{0.5f, 0x7FFFFFFFu}, {1.0f, 0xFFFFFFFFu}, {0.25f, 0x3FFFFFFFu}};
    for (const auto& [alpha, word] : alphas) {
        Draw_SetAlpha(alpha);
        for (const auto& [name, args] : calls) {
            SCOPED_TRACE(std::string(name) + " at alpha " + std::to_string(alpha));
            Call(name, args);
            const std::vector<BatchVertex> v = Vertices();
            ASSERT_FALSE(v.empty());
            for (const BatchVertex& x : v) EXPECT_EQ(x.colour, word);
        }
    }
}

// The tiled forms cover the room rectangle from (0, 0), whatever the view.
TEST_F(SpriteDrawBuiltinsTest, TiledFormsCoverTheRoomWhateverTheView) {
    Graphics_SetViewBoundsRect({0, 0, 10, 10});
    struct Area {
        int32_t width, height;
    };
    for (const Area r : {Area{40, 20}, Area{60, 30}, Area{95, 12}}) {
        // CurrentRoom points at this member, so changing its size is enough for the next call to
        // see a new tiling area.
        room.width = r.width;
        room.height = r.height;
        for (const bool sprite : {true, false}) {
            SCOPED_TRACE(std::string(sprite ? "sprite" : "background") + " room " + std::to_string(r.width) + "x" +
                         std::to_string(r.height));
            if (sprite) Call("draw_sprite_tiled", {Arg(owned), 0, 3, 4});
            else Call("draw_background_tiled", {Arg(background), 3, 4});
            const std::vector<BatchVertex> v = Vertices();
            ASSERT_FALSE(v.empty());
            // The box around the vertices of the whole result is measured, because the number and
            // order of the tiles are left to the core.
            float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
            for (const BatchVertex& x : v) {
                minX = std::min(minX, x.x);
                maxX = std::max(maxX, x.x);
                minY = std::min(minY, x.y);
                maxY = std::max(maxY, x.y);
            }
            const float tileW = sprite ? 10.0f : 8.0f, tileH = sprite ? 10.0f : 6.0f;
            // The tiles must reach both edges of the room without a full spare tile beyond the far
            // ones. With the sprite at x = 3 in a room 40 wide, tiles can end at 33, 43 or 53, and
            // only 43 is at least 40 and less than 50.
            EXPECT_LE(minX, 0.0f);
            EXPECT_LE(minY, 0.0f);
            EXPECT_GE(maxX, float(r.width));
            EXPECT_GE(maxY, float(r.height));
            EXPECT_LT(maxX, float(r.width) + tileW);
            EXPECT_LT(maxY, float(r.height) + tileH);
        }
    }
    // Without a room (global initialisation) the area is empty.
    CurrentRoom = nullptr;
    // The expected area is 0 x 0, yet ExpectSameDraws still demands at least one draw, so the core
    // is expected to emit something even for an empty area.
    ExpectSameDraws({
        {"draw_sprite_tiled", {double(owned), 0, 3, 4},
         [&] { Owned()->DrawTiled(0, 3, 4, 1, 1, true, true, 0, 0, 0, 0, kWhite, kDrawAlpha); }},
        {"draw_background_tiled_ext", {double(background), 3, 4, 1, 1, 0xFF, 1},
         [&] { Back()->DrawTiled(3, 4, 1, 1, true, true, 0, 0, 0, 0, 0xFF, 1); }},
    });
}

// A call with fewer arguments than the form reads takes the missing ones as 0.
TEST_F(SpriteDrawBuiltinsTest, ArgumentsNotGivenReadAsZero) {
    const double p = paged;
    // For the stretched form the missing colour and alpha become 0, so it is drawn black and fully
    // transparent instead of with the short form's white and draw alpha. Such a draw still reaches
    // the device and can be compared.
    ExpectSameDraws({
        {"draw_sprite", {p, 1}, [&] { Paged()->Draw(1, 0, 0); }},
        {"draw_sprite_stretched_ext", {p, 2, 5, 6, 30, 12},
         [&] { Paged()->DrawStretched(2, 5, 6, 30, 12, 0, 0.0f); }},
        {"draw_sprite_pos", {p, 1, 0, 0, 30, 2, 28, 25, 1, 22},
         [&] { Paged()->DrawPos(1, 0, 0, 30, 2, 28, 25, 1, 22, 0xFFFFFFFFu, 0.0f); }},
    });
}

TEST_F(SpriteDrawBuiltinsTest, DrawSelfDrawsTheCallingInstance) {
    CInstance* self = Instance(1.0f);
    self->sprite_index = paged;
    self->x = 20;
    self->y = 30;
    Call("draw_self", {}, self);
    const std::vector<Drawn> byBuiltin = Draws();
    Draw_Self(self);
    const std::vector<Drawn> byCore = Draws();
    ASSERT_FALSE(byCore.empty());
    EXPECT_TRUE(byBuiltin == byCore);

    // draw_self takes its sprite from the instance, so a bad sprite_index there must lead to the
    // same text as a bad index argument.
    self->sprite_index = kMissing;
    Call("draw_self", {}, self);
    EXPECT_EQ(LastError(), kNoSprite);
    EXPECT_TRUE(Draws().empty());
}

}  // namespace test_sprite_draw_builtins
