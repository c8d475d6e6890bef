// Vector sprites and the legacy 3D names through the real start-up of a
// writer-made game, headless: a vector sprite record loads and its instance
// is drawn, collision_shape and draw_shape reach its shapes, sprite_add reads
// ".zns" files (and refuses a bad one) but sprite_replace takes none, a model
// is built, drawn, saved and loaded again, fog reaches the render states; a
// vector record whose payload is cut short fails the load with a line naming
// the sprite.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/graphics/GPUState.h"
#include "tools/datafile/VectorPayload.h"

namespace wiring_vector3d {

enum Ref {
    kCollisionShape,
    kDrawShape,
    kSpriteAdd,
    kSpriteWidth,
    kModelCreate,
    kModelBlock,
    kModelDraw,
    kModelSave,
    kModelLoad,
    kSetFog,
    kSpriteReplace,
    kSpriteNumber,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"collision_shape", -7}, {"draw_shape", -7},     {"sprite_add", -7},     {"sprite_get_width", -7},
    {"d3d_model_create", -7}, {"d3d_model_block", -7}, {"d3d_model_draw", -7}, {"d3d_model_save", -7},
    {"d3d_model_load", -7},  {"d3d_set_fog", -7},     {"sprite_replace", -7}, {"sprite_get_number", -7},
};

struct Seen {
    int32_t steps = 0;
    double hit = -2, miss = -2, added = -2, addedWidth = -2, upperWidth = -2, bad = -2, model = -2, loaded = -2;
    float fogStart = -2;
};
Seen g_seen;

// A bool result as 1 or 0, -1 for a value of another kind.
double CallBool(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    ScriptValue r = rungame::CallBound(g_refs[ref], self, args);
    const double v = r.Kind() == kKindBool ? r.real : -1.0;
    r.Free();
    return v;
}
double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}
void CallNone(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    rungame::CallBound(g_refs[ref], self, args).Free();
}

void Probe(CInstance* self, CInstance*) {
    if (++g_seen.steps == 1) {
        // sprite, shape id, x, y, angle, xscale, yscale, point
        g_seen.hit = CallBool(kCollisionShape, self, {0, 1, 100, 100, 0, 1, 1, 108, 108});
        g_seen.miss = CallBool(kCollisionShape, self, {0, 1, 100, 100, 0, 1, 1, 130, 108});
        g_seen.added = Call(kSpriteAdd, self, {"shape.zns", 1, 0, 0, 3, 4});
        g_seen.addedWidth = Call(kSpriteWidth, self, {g_seen.added});
        // The extension in any case.
        g_seen.upperWidth = Call(kSpriteWidth, self, {Call(kSpriteAdd, self, {"upper.ZNS", 1, 0, 0, 0, 0})});
        g_seen.bad = Call(kSpriteAdd, self, {"bad.zns", 1, 0, 0, 0, 0});
        g_seen.model = Call(kModelCreate, self, {});
        CallNone(kModelBlock, self, {g_seen.model, 0, 0, 0, 10, 10, 10, 1, 1});
        CallNone(kModelDraw, self, {g_seen.model, 0, 0, 0, -1});
        CallNone(kModelSave, self, {g_seen.model, "model.txt"});
        g_seen.loaded = CallBool(kModelLoad, self, {g_seen.model, "model.txt"});
        CallNone(kSetFog, self, {1, 0x404040, 70000, 100});
        g_seen.fogStart = GPUState_BitsFloat(GPUState_GetRenderState(kRSFogStart));
        return;
    }
    rungame::EndGame(0);
}

void DrawShapes(CInstance* self, CInstance*) {
    // sprite, id, depth, clip depth, x, y, xscale, yscale, angle, colour, second colour, alpha
    CallNone(kDrawShape, self, {0, -1, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1});
    CallNone(kDrawShape, self, {0, 1, 1, 5, 10, 10, 1, 1, 0, 0xFFFFFF, 0, 1});
    CallNone(kDrawShape, self, {0, 1, 2, 0, 12, 12, 1, 1, 0, 0xFFFFFF, 0, 1});
    CallNone(kDrawShape, self, {0, -2, 0, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 0, 1});
}

class VectorWiring : public rungame::RunnerGameTest {
protected:
    static constexpr int32_t kDrawEvent = 8;
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        desc.header.majorVersion = 1;  // the legacy 3D names
    }
    // A vector sprite record holding a 16-pixel square (shape id 1).
    SpriteDesc& AddVectorSprite(const std::string& name, const std::vector<uint8_t>& payload) {
        SpriteDesc s;
        s.name = name;
        s.kind = 1;
        s.width = s.height = 16;
        s.bboxRight = s.bboxBottom = 15;
        s.collisionShape = 0;
        s.vector = payload;
        resources.sprites.push_back(s);
        return resources.sprites.back();
    }
};

TEST_F(VectorWiring, VectorSpritesShapesAndModelsRunInAGame) {
    AddVectorSprite("s_vector", VectorPayload_Encode(VectorPayload_Square(8, 16, 0xFF00FF00u)));
    const std::vector<uint8_t> file = VectorPayload_Encode(VectorPayload_Square(6, 8, 0xFFFFFFFFu));
    WriteGameFile("shape.zns", std::string(file.begin(), file.end()));
    WriteGameFile("upper.ZNS", std::string(file.begin(), file.end()));
    WriteGameFile("bad.zns", std::string(file.begin(), file.begin() + 30));
    const std::string draw = Event("tsl_Object_o_probe_Draw_0", DrawShapes);
    ObjectDesc& probe = AddObject("o_probe", {{kEventStep, 0, Probe}});
    probe.sprite = ResourceRef("s_vector");
    On(probe, kDrawEvent, 0, draw);
    ObjectDesc& shown = AddObject("o_shown");
    shown.sprite = ResourceRef("s_vector");
    RoomDesc& room = AddRoom("r_vector");
    Place(room, "o_probe", 0, 0);
    Place(room, "o_shown", 40, 40);
    desc.header.lastInstanceId += 2;

    ASSERT_EQ(Run(), 0) << output;
    for (const BuiltinRefEntry& r : g_refs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_EQ(g_seen.steps, 2);
    EXPECT_EQ(g_seen.hit, 1);
    EXPECT_EQ(g_seen.miss, 0);
    EXPECT_EQ(g_seen.added, 1) << "after the data file's sprite";
    EXPECT_EQ(g_seen.addedWidth, 8);
    EXPECT_EQ(g_seen.upperWidth, 8);
    EXPECT_EQ(g_seen.bad, -1);
    EXPECT_EQ(g_seen.model, 0);
    EXPECT_EQ(g_seen.loaded, 1);
    EXPECT_FLOAT_EQ(g_seen.fogStart, 4464.0f);
}

TEST_F(VectorWiring, AVectorRecordCutShortFailsTheLoad) {
    const std::vector<uint8_t> payload = VectorPayload_Encode(VectorPayload_Square(8, 16, 0xFF00FF00u));
    AddVectorSprite("s_cut", std::vector<uint8_t>(payload.begin(), payload.begin() + 64));
    // Vector data whose triangle names a point it does not have.
    VectorDesc bad = VectorPayload_Square(8, 16, 0xFF00FF00u);
    bad.items[0].groups[0].subshapes[0].triangles[2] = 7;
    AddObject("o_none");
    Place(AddRoom("r_cut"), "o_none", 0, 0);
    EXPECT_NE(Run(), 0);
    EXPECT_NE(output.find("Failed to load the game"), std::string::npos) << output;
    EXPECT_NE(output.find("s_cut"), std::string::npos) << output;

    StartNewGame();
    rungame::BindBuiltinRefs(g_refs);
    desc.header.majorVersion = 1;
    AddVectorSprite("s_bad_index", VectorPayload_Encode(bad));
    AddObject("o_none");
    Place(AddRoom("r_bad"), "o_none", 0, 0);
    EXPECT_NE(Run(), 0);
    EXPECT_NE(output.find("Failed to load the game"), std::string::npos) << output;
    EXPECT_NE(output.find("index 7"), std::string::npos) << output;
}

// What sprite_replace made of a bitmap sprite: its answer, then its width and frames.
struct Replaced {
    double answer = -2, width = -2, frames = -2;
};
Replaced g_vectorReplace, g_imageReplace;
double g_widthBefore = -2;

Replaced ReplaceWith(CInstance* self, const char* file) {
    Replaced r;
    // sprite, file, frames, precise, transparent, smooth, preload, x origin, y origin
    r.answer = Call(kSpriteReplace, self, {0, file, 1, 0, 0, 0, 1, 3, 4});
    r.width = Call(kSpriteWidth, self, {0});
    r.frames = Call(kSpriteNumber, self, {0});
    return r;
}

void ReplaceProbe(CInstance* self, CInstance*) {
    g_widthBefore = Call(kSpriteWidth, self, {0});
    g_vectorReplace = ReplaceWith(self, "shape.zns");
    g_imageReplace = ReplaceWith(self, "wide.png");
    rungame::EndGame(0);
}

// A vector file loads into new sprites only: replacing a sprite with one
// answers 0 and leaves the sprite as it was, where an image replaces it.
TEST_F(VectorWiring, AVectorFileDoesNotReplaceASprite) {
    g_vectorReplace = g_imageReplace = Replaced{};
    g_widthBefore = -2;
    AddSprite("s_plain", 10, 6);
    const std::vector<uint8_t> file = VectorPayload_Encode(VectorPayload_Square(6, 8, 0xFFFFFFFFu));
    WriteGameFile("shape.zns", std::string(file.begin(), file.end()));
    std::vector<uint8_t> png;
    const std::vector<uint8_t> pixels(12 * 3 * 4, 0xff);
    ASSERT_TRUE(Png_EncodeRGBA(pixels.data(), 12, 3, &png));
    WriteGameFile("wide.png", std::string(png.begin(), png.end()));
    AddObject("o_replacer", {{kEventStep, 0, ReplaceProbe}});
    Place(AddRoom("r_replace"), "o_replacer", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_GE(g_refs[kSpriteReplace].index, 0);
    EXPECT_EQ(g_widthBefore, 10);
    EXPECT_EQ(g_vectorReplace.answer, 0);
    EXPECT_EQ(g_vectorReplace.width, 10) << "the sprite as it was";
    EXPECT_EQ(g_vectorReplace.frames, 1);
    EXPECT_EQ(g_imageReplace.answer, 1);
    EXPECT_EQ(g_imageReplace.width, 12);
}

}  // namespace wiring_vector3d
