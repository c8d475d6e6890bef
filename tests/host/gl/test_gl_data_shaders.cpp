// Shaders as the data file brings them, on the GL device: a writer-made GLSL
// pair draws the batcher's quads through its uniforms, a shape pass samples
// page sprites between plain draws, and pairs that do not build report their
// stage and leave the draws to the default shaders.
#include <deque>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "tests/engine/code/ConsoleTestSupport.h"
#include "tests/host/gl/GLGraphicsTestSupport.h"
#include "tools/datafile/WriteShaders.h"

namespace test_gl_data_shaders {

using Bytes = std::vector<uint8_t>;

constexpr char kVertexCode[] =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants { mat4 tk_Matrices[5]; };\n"
    "in vec3 in_POSITION0;\n"
    "in vec4 in_COLOR0;\n"
    "in vec2 in_TEXCOORD0;\n"
    "out vec4 v_colour;\n"
    "void main() {\n"
    "    gl_Position = vec4(in_POSITION0, 1.0) * tk_Matrices[4];\n"
    "    v_colour = in_COLOR0 + 0.0 * vec4(in_TEXCOORD0, 0.0, 0.0);\n"
    "}\n";

constexpr char kPixelCode[] =
    "#version 330 core\n"
    "layout(std140) uniform PSConstants { vec4 tint; };\n"
    "in vec4 v_colour;\n"
    "out vec4 fragColour;\n"
    "void main() { fragColour = v_colour * tint; }\n";

ShaderStageDesc VertexStage(const char* code) {
    ShaderStageDesc s;
    s.buffers = {{"VSConstants", 0, 320}};
    s.uniforms = {{"tk_Matrices", 0, 0, 320, 5, 4, 4, 5}};
    s.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
    s.code = code;
    return s;
}

ShaderStageDesc PixelStage(const char* code) {
    ShaderStageDesc s;
    s.buffers = {{"PSConstants", 0, 16}};
    s.uniforms = {{"tint", 0, 0, 16, 3, 4, 1, 0}};
    s.code = code;
    return s;
}

constexpr uint32_t kGreen = 0xFF00FF00u, kMagenta = 0xFFFF00FFu, kRed = 0xFF0000FFu;  // RGBA words as read back

class GLDataShaderTest : public gltest::GLGraphicsTest {
protected:
    GLDataShaderTest() : GLGraphicsTest("data shaders", 64, 48) {}
    void SetUp() override {
        GLGraphicsTest::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        Shader_FreeAll();
        previousOutput_ = Console_SetOutput(&output_);
        previousDebug_ = Console_SetDebug(&debug_);
        wasHeadless_ = g_Headless;
        g_Headless = true;
        Error_ResetState();
    }
    void TearDown() override {
        if (Started()) {
            Shader_Reset();
            Shader_FreeAll();
            Console_SetOutput(previousOutput_);
            Console_SetDebug(previousDebug_);
            g_Headless = wasHeadless_;
            Error_ResetState();
        }
        GLGraphicsTest::TearDown();
    }

    // A shader of the two stage records, added and compiled as the loader does.
    ShaderDef* AddShader(const char* name, const ShaderStageDesc& vertex, const ShaderStageDesc& pixel) {
        records_.push_back(EncodeShaderStageRecord(vertex));
        const Bytes& vs = records_.back();
        records_.push_back(EncodeShaderStageRecord(pixel));
        const Bytes& ps = records_.back();
        ShaderDef fields;
        ShaderDef_Init(&fields);
        fields.name = name;
        fields.kind = 1;
        fields.code[6] = {vs.data(), vs.size()};
        fields.code[7] = {ps.data(), ps.size()};
        ShaderDef* def = Shader_Add(fields);
        Shader_Compile(def);
        return def;
    }

    // One frame: a white quad over (8, 8)-(32, 32) with the shader set (-1: none).
    std::vector<uint32_t> DrawWhiteQuad(int32_t shader, const float* tint, uint32_t colour = 0xFFFFFFFFu) {
        Begin();
        Shader_Set(shader);
        if (tint) {
            const int32_t handle = Shader_FindUniform(Shader_Get(shader), "tint");
            EXPECT_TRUE(Shader_SetUniformFloats(handle, 4, tint[0], tint[1], tint[2], tint[3]));
        }
        gltest::WriteQuad(nullptr, 8, 8, 32, 32, colour);
        std::vector<uint32_t> px = Finish();
        Shader_Reset();
        return px;
    }

    std::deque<Bytes> records_;  // the records stay where the shaders point
    consoletest::CaptureConsole output_, debug_;

private:
    tagIConsole* previousOutput_ = nullptr;
    tagIConsole* previousDebug_ = nullptr;
    bool wasHeadless_ = false;
};

TEST_F(GLDataShaderTest, TheUniformColoursTheDrawnPixels) {
    ShaderDef* def = AddShader("sh_tint", VertexStage(kVertexCode), PixelStage(kPixelCode));
    ASSERT_EQ(def->errorText, nullptr) << def->errorText;
    ASSERT_GE(def->deviceShader, 0);
    const float green[4] = {0, 1, 0, 1}, magenta[4] = {1, 0, 1, 1};
    std::vector<uint32_t> px = DrawWhiteQuad(def->index, green);
    EXPECT_EQ(At(px, 20, 20), kGreen) << std::hex << At(px, 20, 20) << Picture(px);
    EXPECT_EQ(At(px, 40, 20), gltest::kScreenBackground);
    EXPECT_EQ(At(px, 20, 40), gltest::kScreenBackground);
    px = DrawWhiteQuad(def->index, magenta);
    EXPECT_EQ(At(px, 20, 20), kMagenta) << std::hex << At(px, 20, 20);
    // The value stays with the shader: set again without a write, it draws the same.
    px = DrawWhiteQuad(def->index, nullptr);
    EXPECT_EQ(At(px, 20, 20), kMagenta) << std::hex << At(px, 20, 20);
    // Without the shader the default shaders draw the quad's own colour.
    px = DrawWhiteQuad(-1, nullptr, 0xFF0000FFu);
    EXPECT_EQ(At(px, 20, 20), kRed) << std::hex << At(px, 20, 20);
    EXPECT_EQ(output_.text, "");
}

struct BrokenCase {
    const char* what;
    const char* vertex;
    const char* pixel;
    const char* error;
};

// The vertex shader's colour output read as a vec2: both stages compile, the pair does not link.
constexpr char kMismatchedPixel[] =
    "#version 330 core\n"
    "layout(std140) uniform PSConstants { vec4 tint; };\n"
    "in vec2 v_colour;\n"
    "out vec4 fragColour;\n"
    "void main() { fragColour = vec4(v_colour, 0.0, 1.0) * tint; }\n";

TEST_F(GLDataShaderTest, PairsThatDoNotBuildReportAndFallBack) {
    const BrokenCase cases[] = {
        {"vertex code that does not compile", "#version 330 core\nvoid main() { gl_Position = nonsense; }\n",
         kPixelCode, "Vertex shader not compatible with this device"},
        {"pixel code that does not compile", kVertexCode, "#version 330 core\nout vec4 c;\nvoid main() { c = 1; }\n",
         "Pixel shader not compatible with this device"},
        {"a pair that does not link", kVertexCode, kMismatchedPixel, "Pixel shader not compatible with this device"},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShaderDef* def = AddShader(c.what, VertexStage(c.vertex), PixelStage(c.pixel));
        ASSERT_NE(def->errorText, nullptr);
        EXPECT_STREQ(def->errorText, c.error);
        EXPECT_EQ(def->deviceShader, -1);
        output_.text.clear();
        const std::vector<uint32_t> px = DrawWhiteQuad(def->index, nullptr, 0xFF0000FFu);
        EXPECT_NE(output_.text.find(c.error), std::string::npos) << output_.text;
        EXPECT_EQ(At(px, 20, 20), kRed) << std::hex << At(px, 20, 20);  // drawn by the default shaders
        EXPECT_EQ(At(px, 40, 40), gltest::kScreenBackground);
    }
}

// A shape-only pass as a game draws an entry not found yet: its own vertex
// stage, the sprite's alpha from the base texture at the interpolated
// coordinates (an implicit level), filled black.
constexpr char kShapeVertex[] =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants { mat4 tk_Matrices[5]; };\n"
    "in vec3 in_POSITION0;\n"
    "in vec4 in_COLOR0;\n"
    "in vec2 in_TEXCOORD0;\n"
    "out vec4 v_colour;\n"
    "out vec2 v_uv;\n"
    "void main() {\n"
    "    gl_Position = vec4(in_POSITION0, 1.0) * tk_Matrices[4];\n"
    "    v_colour = in_COLOR0;\n"
    "    v_uv = in_TEXCOORD0;\n"
    "}\n";

constexpr char kShapePixel[] =
    "#version 330 core\n"
    "uniform sampler2D tk_BaseTexture;\n"
    "in vec4 v_colour;\n"
    "in vec2 v_uv;\n"
    "out vec4 fragColour;\n"
    "void main() { fragColour = vec4(0.0, 0.0, 0.0, texture(tk_BaseTexture, v_uv).a * v_colour.a); }\n";

// A page of sprites: each a disc of its own colour with a light bar across,
// on clear texels, at kSprite texels apart along the first row.
constexpr int32_t kPage = 64, kSprite = 16, kSprites = 4;
std::vector<uint32_t> SpritePage(uint32_t salt) {
    std::vector<uint32_t> px(size_t(kPage) * kPage, 0u);
    for (int32_t n = 0; n < kSprites; ++n)
        for (int32_t y = 0; y < kSprite; ++y)
            for (int32_t x = 0; x < kSprite; ++x) {
                const int32_t dx = 2 * x - (kSprite - 1), dy = 2 * y - (kSprite - 1);
                if (dx * dx + dy * dy > (kSprite - 2) * (kSprite - 2)) continue;
                const uint32_t rgb = (y == kSprite / 2) ? 0xF0F0F0u : (0x2040E0u + 0x3A1C07u * uint32_t(n) + salt);
                px[size_t(y) * kPage + size_t(n * kSprite + x)] = 0xFF000000u | (rgb & 0xFFFFFFu);
            }
    return px;
}

// Sprite n of a page texel on pixel at (x, y).
void DrawSprite(GPUTexture* page, int32_t n, float x, float y) {
    const float corners[8] = {x, y, x + kSprite, y, x + kSprite, y + kSprite, x, y + kSprite};
    const float uv[4] = {float(n * kSprite) / kPage, 0.0f, float((n + 1) * kSprite) / kPage, float(kSprite) / kPage};
    const uint32_t white[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    ASSERT_TRUE(Graphics_WriteQuad4(page, corners, uv, white));
}

// Entries of a grid drawn as a game draws its log: found ones with the
// default shaders, the others one by one between shader_set and
// shader_reset, from two pages. Each shape pass covers its sprite's whole
// shape: as many pixels as the sprite drawn plainly lights, and black.
TEST_F(GLDataShaderTest, AShapePassCoversTheWholeSpriteOnEachPage) {
    ShaderStageDesc pixel;
    pixel.samplers = {{"tk_BaseTexture", 0}};
    pixel.code = kShapePixel;
    ShaderDef* def = AddShader("sh_shape", VertexStage(kShapeVertex), pixel);
    ASSERT_EQ(def->errorText, nullptr) << def->errorText;
    ASSERT_GE(def->deviceShader, 0);
    ASSERT_EQ(def->baseTextureSampler, 0);
    const std::vector<uint32_t> a = SpritePage(0), b = SpritePage(0x101010u);
    GPUTexture* pages[2] = {Texture_GetHandle(Texture_CreateFromPixels(kPage, kPage, a.data(), a.size() * 4)),
                            Texture_GetHandle(Texture_CreateFromPixels(kPage, kPage, b.data(), b.size() * 4))};
    ASSERT_NE(pages[0], nullptr);
    ASSERT_NE(pages[1], nullptr);
    constexpr uint32_t kGrey = 0xFF808080u, kBlack = 0xFF000000u;
    constexpr int32_t kRow = kSprite + 8;
    // Row 0: every sprite plainly; row 1: the same sprites, every other one a shape pass.
    Begin();
    gltest::WriteQuad(nullptr, 0, 0, 64, 48, kGrey);
    for (int32_t n = 0; n < kSprites; ++n) DrawSprite(pages[n % 2], n, float(n * kSprite), 0.0f);
    for (int32_t n = 0; n < kSprites; ++n) {
        const bool shape = n % 2 == 0;
        if (shape) Shader_Set(def->index);
        DrawSprite(pages[n % 2], n, float(n * kSprite), float(kRow));
        if (shape) Shader_Reset();
    }
    const std::vector<uint32_t> px = Finish();
    for (int32_t n = 0; n < kSprites; ++n) {
        SCOPED_TRACE("sprite " + std::to_string(n));
        int32_t plain = 0, black = 0, other = 0, same = 0;
        for (int32_t y = 0; y < kSprite; ++y)
            for (int32_t x = n * kSprite; x < (n + 1) * kSprite; ++x) {
                const uint32_t top = At(px, x, y), below = At(px, x, kRow + y);
                plain += top != kGrey ? 1 : 0;
                black += below == kBlack ? 1 : 0;
                other += below != kBlack && below != kGrey ? 1 : 0;
                same += below == top ? 1 : 0;
            }
        ASSERT_GT(plain, kSprite * kSprite / 2) << std::hex << At(px, n * kSprite + 8, 4);
        if (n % 2 == 0) {
            EXPECT_EQ(black, plain) << "the shape is cut";
            EXPECT_EQ(other, 0) << "the shape pass left colour";
        } else {
            EXPECT_EQ(same, kSprite * kSprite) << "a plain sprite after a shape pass differs";
        }
    }
    EXPECT_EQ(output_.text, "");
}
}  // namespace test_gl_data_shaders
