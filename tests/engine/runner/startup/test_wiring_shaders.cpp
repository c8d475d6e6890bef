// Game shaders and vertex buffers through the real start-up, headless on the
// recording device: the data file's shaders load with the game, a Draw GUI
// event builds two vertex buffers by the built-ins' names and submits them,
// one under the GLSL shader with its colour uniform set (the draw uses that
// shader's vertex stage and carries the uniform in its pixel constants), one
// under a shader whose data held an error text (reported, drawn by the
// default shaders). A layer given a shader by `layer_shader` draws its
// instances under that shader and resets it before the next layer.
#include "tests/engine/runner/startup/ShaderGameSupport.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/graphics/Shader.h"
#include "host/gpu/RecordingGPUDevice.h"
#include "tools/datafile/WriteResources.h"

namespace wiring_shaders {

using shadergame::g_seen;

struct GuiVertex {
    float x, y;
    uint32_t colour;
};

struct QuadDraw {
    int32_t draws = 0;
    bool ourVertexShader = false;
    std::vector<float> tint;  // the first pixel constant buffer's first four floats
    std::vector<GuiVertex> vertices;
};

int32_t g_steps = 0;
bool g_shadersLoaded = false;
QuadDraw g_tinted, g_broken;

void Look(const RecordingGPUDevice& device, DevVertexShader* ours, int32_t draw, QuadDraw* out) {
    const GPURecord& r = device.DrawAt(draw);
    out->draws++;
    out->ourVertexShader = ours && r.draw.vertexShader == ours;
    const std::vector<uint8_t>& constants = device.DrawPSConstants(draw, 0);
    out->tint.assign(4, -1.0f);
    if (constants.size() >= 16) std::memcpy(out->tint.data(), constants.data(), 16);
    out->vertices = device.DrawVertices<GuiVertex>(draw);
}

void Step(CInstance*, CInstance*) {
    if (g_steps++ == 0) g_shadersLoaded = Shader_Count() == 2 && Shader_Get(0) && Shader_Get(0)->deviceShader >= 0;
    if (g_steps < 3) return;
    if (RecordingGPUDevice* device = RecordingGPUDevice_Last()) {
        DevVertexShader* ours = nullptr;
        for (const GPURecord* r : device->All(GPURecordKind::CreateVertexShader)) {
            const std::string text(r->bytes.begin(), r->bytes.end());
            if (text.find("tk_Matrices[4]") != std::string::npos)
                ours = static_cast<DevVertexShader*>(const_cast<void*>(r->object));
        }
        for (int32_t i = 0; i < device->DrawCount(); ++i) {
            if (device->DrawAt(i).draw.stride != sizeof(GuiVertex)) continue;
            const std::vector<GuiVertex> v = device->DrawVertices<GuiVertex>(i);
            if (v.empty()) continue;
            if (v[0].x == shadergame::kTintedX0) Look(*device, ours, i, &g_tinted);
            if (v[0].x == shadergame::kBrokenX0) Look(*device, ours, i, &g_broken);
        }
    }
    rungame::EndGame(0);
}

class ShaderWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        shadergame::Reset();
        g_steps = 0;
        g_shadersLoaded = false;
        g_tinted = QuadDraw{};
        g_broken = QuadDraw{};
        GPUDevice_SetFactory(RecordingGPUDevice_Factory);
    }
    void TearDown() override {
        GPUDevice_SetFactory(nullptr);
        RunnerGameTest::TearDown();
    }
};

TEST_F(ShaderWiring, AGameDrawsItsVertexBuffersThroughItsShaders) {
    desc.extraChunks.push_back(ShaderChunk(shadergame::GameShaders()));
    ObjectDesc& object = AddObject("o_draw", {{kEventStep, 0, Step}});
    On(object, 8, 64, Event("tsl_Object_o_draw_Draw_64", shadergame::GameGui));
    Place(AddRoom("r_draw", 80, 40), "o_draw", 0, 0);
    ASSERT_EQ(Run(), 0) << output;

    for (const BuiltinRefEntry& r : shadergame::g_refs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_TRUE(g_shadersLoaded);
    EXPECT_EQ(g_seen.guiDraws, 2);  // two frames drawn before the third step
    EXPECT_GE(g_seen.format, 0x1000000);
    EXPECT_GE(g_seen.tinted, 0);
    EXPECT_GE(g_seen.broken, 0);
    EXPECT_EQ(g_seen.compiled[0], 1);
    EXPECT_EQ(g_seen.compiled[1], 0);
    EXPECT_EQ(g_seen.name, "sh_tint");
    EXPECT_EQ(g_seen.currentWhileSet, 0);
    EXPECT_GE(g_seen.uniform, 0);

    ASSERT_EQ(g_tinted.draws, 2) << "one draw of the tinted buffer a frame";
    EXPECT_TRUE(g_tinted.ourVertexShader);
    EXPECT_EQ(g_tinted.tint, std::vector<float>(std::begin(shadergame::kTint), std::end(shadergame::kTint)));
    ASSERT_EQ(g_tinted.vertices.size(), 6u);
    EXPECT_EQ(g_tinted.vertices[2].x, shadergame::kTintedX1);
    EXPECT_EQ(g_tinted.vertices[2].y, shadergame::kQuadY1);
    EXPECT_EQ(g_tinted.vertices[2].colour, 0xFFFFFFFFu);

    ASSERT_EQ(g_broken.draws, 2);
    EXPECT_FALSE(g_broken.ourVertexShader) << "the default shaders draw it";
    ASSERT_EQ(g_broken.vertices.size(), 6u);
    EXPECT_EQ(g_broken.vertices[1].x, shadergame::kBrokenX1);
    // Setting the broken shader reported its text, each time it became current.
    size_t reports = 0;
    for (size_t at = output.find(shadergame::kBrokenText); at != std::string::npos;
         at = output.find(shadergame::kBrokenText, at + 1))
        ++reports;
    EXPECT_EQ(reports, 2u) << output;
}

// The shader the device recorded for the game's vertex stage, or null.
DevVertexShader* OurVertexShader(const RecordingGPUDevice& device) {
    for (const GPURecord* r : device.All(GPURecordKind::CreateVertexShader)) {
        const std::string text(r->bytes.begin(), r->bytes.end());
        if (text.find("tk_Matrices[4]") != std::string::npos)
            return static_cast<DevVertexShader*>(const_cast<void*>(r->object));
    }
    return nullptr;
}

// Layer shaders: the sprite of an instance on the shaded layer, a Draw event
// on that layer reading shader_current, and the sprite of an instance on the
// layer drawn after it.
constexpr float kShadedX = 40.0f, kPlainX = 100.0f;
enum LayerRef { kLayerShader, kLayerGetShader, kCurrent, kLayerRefCount };
BuiltinRefEntry g_layerRefs[kLayerRefCount] = {
    {"layer_shader", -7}, {"layer_get_shader", -7}, {"shader_current", -7}};
struct LayerSeen {
    int32_t steps = 0;
    double layerShader = -9;
    std::vector<double> currentInDraw;  // shader_current in the shaded layer's Draw event, per frame
    int32_t shadedDraws = 0, plainDraws = 0;
    bool shadedOurs = false, plainOurs = true;
};
LayerSeen g_layer;

void LayerStep(CInstance* self, CInstance*) {
    if (g_layer.steps++ == 0) {
        rungame::CallBoundReal(g_layerRefs[kLayerShader], self, {"Shaded", 0});
        g_layer.layerShader = rungame::CallBoundReal(g_layerRefs[kLayerGetShader], self, {"Shaded"});
        return;
    }
    if (g_layer.steps < 4) return;
    if (RecordingGPUDevice* device = RecordingGPUDevice_Last()) {
        DevVertexShader* ours = OurVertexShader(*device);
        g_layer.shadedOurs = ours != nullptr;
        for (int32_t i = 0; i < device->DrawCount(); ++i) {
            const GPURecord& r = device->DrawAt(i);
            if (r.draw.stride != sizeof(BatchVertex)) continue;
            for (const BatchVertex& v : device->DrawVertices<BatchVertex>(i)) {
                if (v.x == kShadedX) {
                    ++g_layer.shadedDraws;
                    g_layer.shadedOurs = g_layer.shadedOurs && r.draw.vertexShader == ours;
                    break;
                }
                if (v.x == kPlainX) {
                    ++g_layer.plainDraws;
                    g_layer.plainOurs = r.draw.vertexShader == ours;
                    break;
                }
            }
        }
    }
    rungame::EndGame(0);
}

void LayerDraw(CInstance* self, CInstance*) {
    g_layer.currentInDraw.push_back(rungame::CallBoundReal(g_layerRefs[kCurrent], self, {}));
}

TEST_F(ShaderWiring, ALayerWithAShaderDrawsItsInstancesUnderIt) {
    g_layer = LayerSeen{};
    rungame::BindBuiltinRefs(g_layerRefs);
    desc.extraChunks.push_back(ShaderChunk(shadergame::GameShaders()));
    AddSprite("s_box", 8, 8);
    ObjectDesc& box = AddObject("o_box");
    box.sprite = ResourceRef("s_box");
    ObjectDesc& probeObject = AddObject("o_probe", {{kEventStep, 0, LayerStep}});
    On(probeObject, 8, 0, Event("tsl_Object_o_probe_Draw_0", LayerDraw));
    RoomDesc& room = AddRoom("r_layers", 160, 80);
    room.roomFormat = 2;
    const int32_t probe = Place(room, "o_probe", 0, 0).id;
    const int32_t shaded = Place(room, "o_box", int32_t(kShadedX), 20).id;
    const int32_t plain = Place(room, "o_box", int32_t(kPlainX), 20).id;
    RoomLayerDesc shadedLayer;
    shadedLayer.name = "Shaded";
    shadedLayer.id = 1;
    shadedLayer.depth = 100;  // drawn first
    shadedLayer.instanceIds = {shaded, probe};
    RoomLayerDesc plainLayer;
    plainLayer.name = "Plain";
    plainLayer.id = 2;
    plainLayer.depth = 0;
    plainLayer.instanceIds = {plain};
    room.layers = {shadedLayer, plainLayer};
    ASSERT_EQ(Run(), 0) << output;

    for (const BuiltinRefEntry& r : g_layerRefs) EXPECT_GE(r.index, 0) << r.name;
    EXPECT_EQ(g_layer.layerShader, 0);
    // Each frame draws after its step: the Draw event runs with the layer's shader current.
    ASSERT_EQ(g_layer.currentInDraw.size(), 3u);
    for (size_t i = 0; i < g_layer.currentInDraw.size(); ++i) EXPECT_EQ(g_layer.currentInDraw[i], 0) << i;
    EXPECT_EQ(g_layer.shadedDraws, 3);
    EXPECT_TRUE(g_layer.shadedOurs) << "the shaded layer's sprite is drawn by the game's shader";
    EXPECT_EQ(g_layer.plainDraws, 3);
    EXPECT_FALSE(g_layer.plainOurs) << "the shader is reset after its layer";
}

}  // namespace wiring_shaders
