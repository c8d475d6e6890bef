// The shader table, the current and pending shader, and the uniform copies.
#include "engine/graphics/Shader.h"

void Shader_FreeAll() {}
ShaderDef* Shader_Add(const ShaderDef&) { return nullptr; }
void ShaderDef_Init(ShaderDef*) {}
bool Shader_Compile(ShaderDef*) { return false; }
int32_t Shader_Count() { return 0; }
ShaderDef* Shader_Get(int32_t) { return nullptr; }
bool Shader_Exists(int32_t) { return false; }
void Shader_Set(int32_t) {}
void Shader_Reset() {}
void Shader_SetPending(ShaderDef*) {}
void Shader_Apply() {}
ShaderDef* Shader_Current() { return nullptr; }
ShaderDef* Shader_Pending() { return nullptr; }
int32_t Shader_BaseTextureStage() { return 0; }
int32_t Shader_FindSampler(const ShaderDef*, const char*) { return -1; }
int32_t Shader_FindUniform(const ShaderDef*, const char*) { return -1; }
bool Shader_SetUniformFloats(int32_t, int32_t, double, double, double, double) { return false; }
bool Shader_SetUniformInts(int32_t, int32_t, double, double, double, double) { return false; }
bool Shader_SetUniformFloatArray(int32_t, int32_t, const float*) { return false; }
bool Shader_SetUniformIntArray(int32_t, int32_t, const int32_t*) { return false; }
bool Shader_SetUniformMatrix(int32_t, int32_t, const float*) { return false; }
bool Shader_SetUniformData(ShaderDef*, int32_t, const void*, int32_t) { return false; }
int32_t DeviceShader_Create(ShaderRecordRef, ShaderRecordRef) { return -1; }
DeviceShader* DeviceShader_Get(int32_t) { return nullptr; }
void DeviceShader_CommitConstantBuffers(DeviceShader*) {}
DevInputLayout* DeviceShader_GetInputLayout(DeviceShader*, int32_t) { return nullptr; }
void Shader_ReleaseAllDevice() {}
void Shader_RecreateAllDevice() {}
