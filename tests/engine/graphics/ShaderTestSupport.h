// Shaders for tests: stage records made by the data-file writer's encoder,
// kept alive while their shaders are in the table, added and compiled as the
// SHDR loader does; and the bytes of a shader's constant-buffer copies.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/graphics/Shader.h"
#include "tools/datafile/WriteShaders.h"

namespace shadertest {

// A vertex stage of one constant buffer at slot 0 holding the given uniforms,
// with position, colour and texture-coordinate inputs.
inline ShaderStageDesc VertexStage(int32_t bufferSize, std::vector<ShaderUniformDesc> uniforms) {
    ShaderStageDesc s;
    s.buffers = {{"VSGlobals", 0, bufferSize}};
    s.uniforms = std::move(uniforms);
    s.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
    s.code =
        "#version 330 core\n"
        "in vec3 in_POSITION0;\nin vec4 in_COLOR0;\nin vec2 in_TEXCOORD0;\n"
        "out vec4 v_colour;\nout vec2 v_uv;\n"
        "void main() { gl_Position = vec4(in_POSITION0, 1.0); v_colour = in_COLOR0; v_uv = in_TEXCOORD0; }\n";
    return s;
}

// A pixel stage of one constant buffer at slot 1 and the given samplers.
inline ShaderStageDesc PixelStage(int32_t bufferSize, std::vector<ShaderUniformDesc> uniforms,
                                  std::vector<ShaderSamplerDesc> samplers = {}) {
    ShaderStageDesc s;
    s.buffers = {{"PSGlobals", 1, bufferSize}};
    s.uniforms = std::move(uniforms);
    s.samplers = std::move(samplers);
    s.code =
        "#version 330 core\n"
        "in vec4 v_colour;\nin vec2 v_uv;\nout vec4 colour;\n"
        "void main() { colour = v_colour; }\n";
    return s;
}

// The records of the shaders a test makes; they must outlive the table's use.
class ShaderMaker {
public:
    // Adds the shader (either stage may be absent) and compiles it.
    ShaderDef* Add(const char* name, const ShaderStageDesc* vertex, const ShaderStageDesc* pixel, int32_t kind = 0) {
        ShaderDef fields;
        ShaderDef_Init(&fields);
        names_.emplace_back(name ? name : "");
        fields.name = name ? names_.back().c_str() : nullptr;
        fields.kind = kind;
        if (vertex) fields.code[6] = Keep(EncodeShaderStageRecord(*vertex));
        if (pixel) fields.code[7] = Keep(EncodeShaderStageRecord(*pixel));
        ShaderDef* def = Shader_Add(fields);
        Shader_Compile(def);
        return def;
    }
    ShaderDef* Add(const char* name, const ShaderStageDesc& vertex, const ShaderStageDesc& pixel, int32_t kind = 0) {
        return Add(name, &vertex, &pixel, kind);
    }

private:
    ShaderRecordRef Keep(std::vector<uint8_t> bytes) {
        records_.push_back(std::move(bytes));
        return {records_.back().data(), records_.back().size()};
    }
    std::deque<std::vector<uint8_t>> records_;
    std::deque<std::string> names_;
};

// The CPU copy of a shader's constant buffer (combined index).
inline std::vector<uint8_t> BufferBytes(const ShaderDef* def, int32_t buffer) {
    const DeviceShader* ds = def ? DeviceShader_Get(def->deviceShader) : nullptr;
    if (!ds || buffer < 0 || buffer >= ds->bufferCount || !ds->buffers[buffer].cpu) return {};
    const DeviceConstantBuffer& b = ds->buffers[buffer];
    return std::vector<uint8_t>(b.cpu, b.cpu + b.size);
}

inline std::vector<float> FloatsAt(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
    std::vector<float> out(count, -1.0f);
    if (offset + count * 4 <= bytes.size()) std::memcpy(out.data(), bytes.data() + offset, count * 4);
    return out;
}

inline std::vector<int32_t> IntsAt(const std::vector<uint8_t>& bytes, size_t offset, size_t count) {
    std::vector<int32_t> out(count, -1);
    if (offset + count * 4 <= bytes.size()) std::memcpy(out.data(), bytes.data() + offset, count * 4);
    return out;
}

}  // namespace shadertest
