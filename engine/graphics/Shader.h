// The game's own shaders: the shader table loaded from the data file, the
// device shaders made from it, the current and pending shader the batcher
// draws with, and the CPU copies of the constant buffers that uniform writes
// land in. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/graphics/Batch.h"

class DevVertexShader;
class DevPixelShader;
class DevBuffer;

// ---------------------------------------------------------------------------
// Reflection of one stage's record (vertex or pixel), parsed from the data
// file; names and the shader code are owned copies.

struct ShaderBufferInfo {
    char* name;
    int32_t slot;  // register
    int32_t size;  // bytes
};
struct ShaderUniformInfo {
    char* name;
    int32_t buffer;  // constant buffer index within its stage
    int32_t offset;  // bytes into that buffer
    int32_t size;    // bytes
    int32_t type;
    int32_t columns;
    int32_t rows;
    int32_t elements;  // array elements, 0 for a plain value
};
struct ShaderSamplerInfo {
    char* name;
    int32_t reg;
};
struct ShaderInputInfo {
    char* semantic;
    int32_t index;
};
struct ShaderReflection {
    uint32_t word0;
    int32_t bufferCount;
    int32_t uniformCount;
    int32_t samplerCount;
    int32_t fourthCount;
    int32_t inputCount;
    uint32_t codeSize;
    ShaderBufferInfo* buffers;
    ShaderUniformInfo* uniforms;
    ShaderSamplerInfo* samplers;
    ShaderInputInfo* inputs;
    uint8_t* code;  // codeSize bytes: GLSL 3.30 source on this platform
};

// A stage record of the data file: where it starts in the loaded image and
// how many bytes of the image follow it (offsets inside must stay below).
struct ShaderRecordRef {
    const uint8_t* data;
    size_t available;
};

// Parses a stage record (bounds-checked, little-endian). False, with *out
// emptied, when a count, offset or name leaves the available bytes.
bool ShaderReflection_Parse(ShaderRecordRef record, ShaderReflection* out);
void ShaderReflection_Free(ShaderReflection* reflection);
// An owned copy (MM_FREE) of the NUL-terminated text a record holds when its
// stage failed to build; null when no NUL lies within the available bytes.
char* ShaderRecord_CopyText(ShaderRecordRef record);

// ---------------------------------------------------------------------------
// Shader table

enum : int32_t { kShaderStage_Vertex = 0, kShaderStage_Pixel = 1 };

struct DeviceShader;

struct ShaderDef {
    int32_t index;
    const char* name;  // in the image
    int32_t kind;
    bool extended;
    ShaderRecordRef code[8];  // words 2..9; 6 and 7 are this platform's vertex and pixel records
    ShaderRecordRef extra[4];
    uint32_t extraSize[4];
    ShaderRecordRef further[2];
    char* errorText;  // null when compiled; owned
    int32_t errorStage;
    int32_t attributeCount;
    const char** attributes;  // owned array of names in the image
    int32_t deviceShader;     // -1 none
    int32_t baseTextureSampler;
    int32_t uMatrices;
    int32_t uLightsDirection;
    int32_t uLightsPosRange;
    int32_t uLightsColour;
    int32_t uAmbientColour;
    int32_t uLightingEnabled;
};

// Frees every shader (and device shader) and empties the table.
void Shader_FreeAll();
// A new shader at the end of the table, filled by ShaderDef_Init and then
// from fields (whose index is ignored); the table owns it. The attribute list
// and an error text are copied: the caller keeps its own.
ShaderDef* Shader_Add(const ShaderDef& fields);
void ShaderDef_Init(ShaderDef* def);
bool Shader_Compile(ShaderDef* def);
int32_t Shader_Count();
ShaderDef* Shader_Get(int32_t index);
bool Shader_Exists(int32_t index);
// The lowest index whose name equals the text exactly, or -1.
int32_t Shader_FindByName(const char* name);

void Shader_Set(int32_t index);
void Shader_Reset();
void Shader_SetPending(ShaderDef* def);
void Shader_Apply();
ShaderDef* Shader_Current();
ShaderDef* Shader_Pending();
// The sampler stage the batcher binds its texture at.
int32_t Shader_BaseTextureStage();
// The current shader's device shader when it can draw (made and compiled),
// else null: the batcher then draws with the default shaders.
DeviceShader* Shader_CurrentDevice();
// While Shader_Apply reports a shader's error text: that shader's name and
// whether the pixel stage failed (the error report's shader context).
const char* Shader_ReportName();
bool Shader_ReportPixelStage();

int32_t Shader_FindSampler(const ShaderDef* def, const char* name);
int32_t Shader_FindUniform(const ShaderDef* def, const char* name);

// Uniform writes into the current shader; false when the handle is negative
// or past the uniform count, or no compiled shader is current.
bool Shader_SetUniformFloats(int32_t handle, int32_t count, double a, double b, double c, double d);
bool Shader_SetUniformInts(int32_t handle, int32_t count, double a, double b, double c, double d);
bool Shader_SetUniformFloatArray(int32_t handle, int32_t count, const float* values);
bool Shader_SetUniformIntArray(int32_t handle, int32_t count, const int32_t* values);
bool Shader_SetUniformMatrix(int32_t handle, int32_t matrixCount, const float* matrices);
bool Shader_SetUniformData(ShaderDef* def, int32_t handle, const void* data, int32_t bytes);

// ---------------------------------------------------------------------------
// Device shaders

struct DeviceConstantBuffer {
    int32_t slot;
    int32_t size;
    int32_t stage;
    uint8_t* cpu;  // size bytes
    DevBuffer* buffer;
    bool changed;
};
struct DeviceSampler {
    char* name;
    int32_t reg;
    int32_t stage;
};
struct DeviceUniform {
    char* name;
    uint8_t* data;  // into the CPU copy of its buffer
    int32_t buffer;  // index in the combined list
    int32_t offset;
    int32_t size;
    int32_t type;
    int32_t columns;
    int32_t rows;
    int32_t elements;
};
struct DeviceShader {
    DevVertexShader* vertex;
    DevPixelShader* pixel;
    ShaderReflection vertexRecord;
    ShaderReflection pixelRecord;
    int32_t bufferCount;
    DeviceConstantBuffer* buffers;
    int32_t samplerCount;
    DeviceSampler* samplers;
    int32_t uniformCount;
    DeviceUniform* uniforms;
    int32_t inputCount;
    ShaderInput* inputs;
    InputLayoutCache layouts;
};

// Index of the new device shader; -1 when the vertex shader cannot be made,
// -2 when the pixel shader cannot.
int32_t DeviceShader_Create(ShaderRecordRef vertexRecord, ShaderRecordRef pixelRecord);
DeviceShader* DeviceShader_Get(int32_t index);
void DeviceShader_CommitConstantBuffers(DeviceShader* shader);
DevInputLayout* DeviceShader_GetInputLayout(DeviceShader* shader, int32_t format);

void Shader_ReleaseAllDevice();
void Shader_RecreateAllDevice();
