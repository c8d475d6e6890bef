// The game's shaders (SHDR) for the writer, and the encoder of one shader
// stage record on its own, so that tests can hand a record to the shader
// table without writing a whole file.
//
// A stage record is self-contained: a 52-byte header of counts and offsets
// relative to the record's start, then the tables, their names and the code
// (GLSL 3.30 source on this platform). A stage that failed to build is stored
// as its error text alone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/datafile/GameDescription.h"

struct ShaderBufferDesc {  // a constant buffer: a uniform block of vec4s in GLSL
    std::string name;
    int32_t slot = 0;  // register
    int32_t size = 16; // bytes
};
struct ShaderUniformDesc {
    std::string name;
    int32_t buffer = 0;  // constant buffer index within the stage
    int32_t offset = 0;  // bytes into that buffer
    int32_t size = 16;   // bytes
    int32_t type = 3;    // type code (5: float matrices)
    int32_t columns = 4, rows = 1;
    int32_t elements = 0;  // array elements, 0 for a plain value
};
struct ShaderSamplerDesc {
    std::string name;
    int32_t reg = 0;  // texture unit
};
struct ShaderInputDesc {
    std::string semantic;  // "POSITION", "COLOR", "TEXCOORD", ...
    int32_t index = 0;
};

struct ShaderStageDesc {
    // Set: the record is this text and a NUL, nothing else.
    std::optional<std::string> errorText;
    uint32_t word0 = 0;  // copied along, not interpreted
    std::vector<ShaderBufferDesc> buffers;
    std::vector<ShaderUniformDesc> uniforms;
    std::vector<ShaderSamplerDesc> samplers;
    int32_t fourthCount = 0;  // entries of the unread fourth table (written as zeros)
    std::vector<ShaderInputDesc> inputs;
    std::string code;  // GLSL 3.30 source; written with a NUL that the size does not count
};

// The bytes of one stage record.
std::vector<uint8_t> EncodeShaderStageRecord(const ShaderStageDesc& stage);

// Byte offsets of the stage record header's words.
enum : uint32_t {
    kShaderRecord_BufferCount = 4,
    kShaderRecord_UniformCount = 8,
    kShaderRecord_SamplerCount = 12,
    kShaderRecord_FourthCount = 16,
    kShaderRecord_InputCount = 20,
    kShaderRecord_CodeSize = 24,
    kShaderRecord_Buffers = 28,
    kShaderRecord_Uniforms = 32,
    kShaderRecord_Samplers = 36,
    kShaderRecord_Fourth = 40,
    kShaderRecord_Inputs = 44,
    kShaderRecord_Code = 48,
    kShaderRecord_HeaderBytes = 52,
};

struct ShaderDesc {
    std::string name;
    int32_t kind = 1;  // 1: matrices are stored transposed (GLSL blocks are column-major)
    std::optional<ShaderStageDesc> vertex;  // word 8; none: offset 0
    std::optional<ShaderStageDesc> pixel;   // word 9; none: offset 0
    std::vector<std::string> attributes;
    // Code for other targets (words 2..7), kept by the loader: raw blocks, empty ones written as 0.
    std::array<std::vector<uint8_t>, 6> otherCode;
    // Extended records: bit 31 of the kind word, then the version and, from
    // version 1, four (offset, size) blocks, from version 2 two more blocks.
    bool extended = false;
    uint32_t version = 0;
    std::array<std::vector<uint8_t>, 4> furtherCode;
    std::array<std::vector<uint8_t>, 2> lastCode;
};

// SHDR: count, then count offsets of shader records (0 for an absent entry).
// `absent` entries (by position) are written as offset 0.
ChunkSource ShaderChunk(std::vector<ShaderDesc> shaders, std::vector<size_t> absent = {});
