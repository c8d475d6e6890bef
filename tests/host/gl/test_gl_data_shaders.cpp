// Shaders as the data file brings them, on the GL device: a writer-made GLSL
// pair draws the batcher's quads through its uniforms, and pairs that do not
// build report their stage and leave the draws to the default shaders.
#include <deque>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Shader.h"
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

}  // namespace test_gl_data_shaders
