// Shared by the end-to-end tests of game shaders and vertex buffers (headless
// and on GL): a game whose data file holds a GLSL shader with a colour
// uniform and a shader whose vertex stage failed to build, and an object
// whose Draw GUI event builds a vertex buffer once and submits it twice each
// frame by the built-ins' names: under the good shader with the uniform set,
// and under the broken one, which reports its text and leaves the draw to the
// default shaders.
#pragma once

#include <string>
#include <vector>

#include "tests/engine/runner/startup/RunnerGame.h"
#include "tools/datafile/WriteShaders.h"

namespace shadergame {

constexpr char kVertexCode[] =
    "#version 330 core\n"
    "layout(std140) uniform VSConstants { mat4 tk_Matrices[5]; };\n"
    "in vec3 in_POSITION0;\n"
    "in vec4 in_COLOR0;\n"
    "out vec4 v_colour;\n"
    "void main() {\n"
    "    gl_Position = vec4(in_POSITION0, 1.0) * tk_Matrices[4];\n"
    "    v_colour = in_COLOR0;\n"
    "}\n";

constexpr char kPixelCode[] =
    "#version 330 core\n"
    "layout(std140) uniform PSConstants { vec4 tint; };\n"
    "in vec4 v_colour;\n"
    "out vec4 fragColour;\n"
    "void main() { fragColour = v_colour * tint; }\n";

constexpr char kBrokenText[] = "vertex stage: 'nonsense' : undeclared identifier";

// Shader 0 draws; shader 1 carries only its vertex stage's error text.
inline std::vector<ShaderDesc> GameShaders() {
    ShaderDesc tint;
    tint.name = "sh_tint";
    tint.kind = 1;
    ShaderStageDesc vs;
    vs.buffers = {{"VSConstants", 0, 320}};
    vs.uniforms = {{"tk_Matrices", 0, 0, 320, 5, 4, 4, 5}};
    vs.inputs = {{"POSITION", 0}, {"COLOR", 0}};
    vs.code = kVertexCode;
    ShaderStageDesc ps;
    ps.buffers = {{"PSConstants", 0, 16}};
    ps.uniforms = {{"tint", 0, 0, 16, 3, 4, 1, 0}};
    ps.code = kPixelCode;
    tint.vertex = vs;
    tint.pixel = ps;
    ShaderDesc broken;
    broken.name = "sh_broken";
    ShaderStageDesc error;
    error.errorText = kBrokenText;
    broken.vertex = error;
    return {tint, broken};
}

// The quads, in GUI pixels: the tinted one, then the one under the broken shader.
constexpr float kTintedX0 = 8, kTintedX1 = 32, kBrokenX0 = 40, kBrokenX1 = 64, kQuadY0 = 8, kQuadY1 = 32;
constexpr float kTint[4] = {0.0f, 1.0f, 0.0f, 1.0f};  // green
constexpr uint32_t kVertexColour = 0xFFFFFF;         // white, alpha 1

enum Ref {
    kFormatBegin,
    kFormatAddPosition,
    kFormatAddColour,
    kFormatEnd,
    kCreateBuffer,
    kBegin,
    kPosition,
    kColour,
    kEnd,
    kSubmit,
    kShaderSet,
    kShaderReset,
    kShaderCurrent,
    kGetUniform,
    kSetUniformF,
    kIsCompiled,
    kGetName,
    kRefCount
};
inline BuiltinRefEntry g_refs[kRefCount] = {
    {"vertex_format_begin", -7}, {"vertex_format_add_position", -7}, {"vertex_format_add_colour", -7},
    {"vertex_format_end", -7},   {"vertex_create_buffer", -7},       {"vertex_begin", -7},
    {"vertex_position", -7},     {"vertex_colour", -7},              {"vertex_end", -7},
    {"vertex_submit", -7},       {"shader_set", -7},                 {"shader_reset", -7},
    {"shader_current", -7},      {"shader_get_uniform", -7},         {"shader_set_uniform_f", -7},
    {"shader_is_compiled", -7},  {"shader_get_name", -7},
};

// What the game saw through the built-ins.
struct Seen {
    int32_t guiDraws = 0;
    double tinted = -9, broken = -9, format = -9, uniform = -9, currentWhileSet = -9;
    double compiled[2] = {-9, -9};
    std::string name;
};
inline Seen g_seen;

inline double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args = {}) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

inline void Quad(CInstance* self, double buffer, float x0, float x1) {
    const float corners[6][2] = {{x0, kQuadY0}, {x1, kQuadY0}, {x1, kQuadY1},
                                 {x0, kQuadY0}, {x1, kQuadY1}, {x0, kQuadY1}};
    for (const auto& c : corners) {
        Call(kPosition, self, {buffer, c[0], c[1]});
        Call(kColour, self, {buffer, double(kVertexColour), 1.0});
    }
}

inline double MakeBuffer(CInstance* self, float x0, float x1) {
    const double buffer = Call(kCreateBuffer, self);
    Call(kBegin, self, {buffer, g_seen.format});
    Quad(self, buffer, x0, x1);
    Call(kEnd, self, {buffer});
    return buffer;
}

// The Draw GUI event.
inline void GameGui(CInstance* self, CInstance*) {
    if (g_seen.guiDraws++ == 0) {
        Call(kFormatBegin, self);
        Call(kFormatAddPosition, self);
        Call(kFormatAddColour, self);
        g_seen.format = Call(kFormatEnd, self);
        g_seen.tinted = MakeBuffer(self, kTintedX0, kTintedX1);
        g_seen.broken = MakeBuffer(self, kBrokenX0, kBrokenX1);
        g_seen.compiled[0] = Call(kIsCompiled, self, {0});
        g_seen.compiled[1] = Call(kIsCompiled, self, {1});
        ScriptValue name = rungame::CallBound(g_refs[kGetName], self, {0});
        if (const char* text = name.GetStringText()) g_seen.name = text;
        name.Free();
    }
    Call(kShaderSet, self, {0});
    g_seen.currentWhileSet = Call(kShaderCurrent, self);
    g_seen.uniform = Call(kGetUniform, self, {0, "tint"});
    Call(kSetUniformF, self, {g_seen.uniform, kTint[0], kTint[1], kTint[2], kTint[3]});
    Call(kSubmit, self, {g_seen.tinted, 4, -1});  // a triangle list, no texture
    Call(kShaderReset, self);
    Call(kShaderSet, self, {1});
    Call(kSubmit, self, {g_seen.broken, 4, -1});
    Call(kShaderReset, self);
}

// Binds the names to the game's link and empties what was seen.
inline void Reset() {
    g_seen = Seen{};
    rungame::BindBuiltinRefs(g_refs);
}

}  // namespace shadergame
