// The shader built-ins and the module's registrar.
#include "engine/graphics/ShaderBuiltins.h"

#include <algorithm>
#include <cstdint>

#include "engine/code/BuiltinArgs.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RuntimeError.h"
#include "engine/code/ScriptValue.h"
#include "engine/code/ValueConvert.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/MemoryManager.h"

namespace {

using Args = ScriptValue*;
#define SHADER_BUILTIN(name) void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, Args args)

constexpr char kIllegalHandle[] = "Illegal shader handle";

// The shader an argument names, after "Illegal shader handle" when none.
ShaderDef* ShaderArg(int argc, Args args) {
    ShaderDef* def = Shader_Get(Arg_GivenInt32(argc, args, 0));
    if (!def) Error_Report(kIllegalHandle, false);
    return def;
}

// Uniform writes land in the shader shader_set chose: what is queued is drawn
// with the shader it was queued under, then a pending change takes effect.
void PrepareUniformWrite() {
    Batch_Flush();
    if (Shader_Pending() != Shader_Current()) Shader_Apply();
}

// Conversion space for the array forms; it grows to the largest array a
// script has passed and is kept, so repeated calls allocate nothing.
struct Scratch {
    void* data = nullptr;
    size_t bytes = 0;
};
Scratch g_scratch;

void* ScratchFor(size_t bytes) {
    if (bytes > g_scratch.bytes) {
        g_scratch.data = MM_REALLOC(g_scratch.data, bytes);
        g_scratch.bytes = bytes;
    }
    return g_scratch.data;
}

// The first row of an array argument, after the messages of the array forms
// when it is no array or holds fewer than `least` elements.
const ScriptArrayRow* ArrayArg(int argc, Args args, int n, int32_t least) {
    const ScriptValue* v = n < argc ? &args[n] : nullptr;
    if (!v || v->Kind() != kKindArray || !v->arr) {
        Error_Report("Illegal argument type", false);
        return nullptr;
    }
    const ScriptArray* a = v->arr;
    const ScriptArrayRow* row = a->rowCount > 0 && a->rows ? &a->rows[0] : nullptr;
    if (!row || row->length < least || !row->values) {
        Error_Report("Illegal array count", false);
        return nullptr;
    }
    return row;
}

float* FloatsOf(const ScriptArrayRow& row, int32_t count) {
    auto* out = static_cast<float*>(ScratchFor(sizeof(float) * size_t(count)));
    for (int32_t i = 0; i < count; ++i) out[i] = static_cast<float>(ScriptValue_ToReal(row.values[i]));
    return out;
}

// What a texture argument binds: a valid slot's texture; no texture for -1
// or another value below the slot count; a held page entry's texture.
// False when the value names nothing that can be bound.
bool ResolveTexture(int64_t value, GPUTexture** out) {
    *out = nullptr;
    if (value >= 0 && value <= INT32_MAX && Texture_Exists(static_cast<int32_t>(value))) {
        *out = Texture_GetHandle(static_cast<int32_t>(value));
        return true;
    }
    if (value == -1 || (value >= 0 && value < TextureSlot_Count())) return true;
    const TexturePageEntry* entry = TextureValue_Entry(value);
    if (!entry || !Texture_Exists(entry->texture)) return false;
    *out = Texture_GetHandle(entry->texture);
    return true;
}

SHADER_BUILTIN(F_ShaderSet) { Shader_Set(Arg_GivenInt32(argc, args, 0)); }

SHADER_BUILTIN(F_ShaderGetName) {
    const int32_t index = Arg_GivenInt32(argc, args, 0);
    const ShaderDef* def = Shader_Get(index);
    if (!def) {
        Error_Runtime("Illegal shader index %d", index);
        return;
    }
    result.SetString(def->name ? def->name : "");
}

SHADER_BUILTIN(F_ShaderReset) { Shader_Reset(); }

SHADER_BUILTIN(F_ShaderCurrent) {
    const ShaderDef* pending = Shader_Pending();
    result.SetReal(pending ? pending->index : -1);
}

SHADER_BUILTIN(F_ShaderGetUniform) {
    const ShaderDef* def = ShaderArg(argc, args);
    result.SetReal(def && argc > 1 ? Shader_FindUniform(def, Arg_GetString(args, 1)) : -1);
}

SHADER_BUILTIN(F_ShaderGetSamplerIndex) {
    const ShaderDef* def = ShaderArg(argc, args);
    result.SetReal(def && argc > 1 ? Shader_FindSampler(def, Arg_GetString(args, 1)) : -1);
}

// The scalar forms: up to four values after the handle, the count passed on
// being how many were given.
void SetScalars(int argc, Args args, bool ints) {
    PrepareUniformWrite();
    const int32_t handle = Arg_GivenInt32(argc, args, 0);
    const int32_t count = std::clamp(argc - 1, 0, 4);
    double v[4] = {0, 0, 0, 0};
    for (int32_t i = 0; i < count; ++i) v[i] = Arg_GetReal(args, i + 1);
    if (ints)
        Shader_SetUniformInts(handle, count, v[0], v[1], v[2], v[3]);
    else
        Shader_SetUniformFloats(handle, count, v[0], v[1], v[2], v[3]);
}

SHADER_BUILTIN(F_ShaderSetUniformI) { SetScalars(argc, args, true); }
SHADER_BUILTIN(F_ShaderSetUniformF) { SetScalars(argc, args, false); }

SHADER_BUILTIN(F_ShaderSetUniformIArray) {
    PrepareUniformWrite();
    const ScriptArrayRow* row = ArrayArg(argc, args, 1, 1);
    if (!row) return;
    auto* values = static_cast<int32_t*>(ScratchFor(sizeof(int32_t) * size_t(row->length)));
    for (int32_t i = 0; i < row->length; ++i) values[i] = Real_ToInt32(ScriptValue_ToReal(row->values[i]));
    Shader_SetUniformIntArray(Arg_GivenInt32(argc, args, 0), row->length, values);
}

SHADER_BUILTIN(F_ShaderSetUniformFArray) {
    PrepareUniformWrite();
    const ScriptArrayRow* row = ArrayArg(argc, args, 1, 1);
    if (!row) return;
    Shader_SetUniformFloatArray(Arg_GivenInt32(argc, args, 0), row->length, FloatsOf(*row, row->length));
}

SHADER_BUILTIN(F_ShaderSetUniformMatrix) {
    PrepareUniformWrite();
    Matrix world;
    Matrix_Identity(world);
    GR_3D_GetMatrix(kMatrix_World, world);
    Shader_SetUniformMatrix(Arg_GivenInt32(argc, args, 0), 1, world.m);
}

SHADER_BUILTIN(F_ShaderSetUniformMatrixArray) {
    PrepareUniformWrite();
    const ScriptArrayRow* row = ArrayArg(argc, args, 1, 16);
    if (!row) return;
    const int32_t matrices = row->length / 16;
    Shader_SetUniformMatrix(Arg_GivenInt32(argc, args, 0), matrices, FloatsOf(*row, matrices * 16));
}

SHADER_BUILTIN(F_ShaderIsCompiled) {
    const ShaderDef* def = ShaderArg(argc, args);
    result.SetReal(def && !def->errorText ? 1.0 : 0.0);
}

SHADER_BUILTIN(F_ShadersAreSupported) { result.SetReal(1.0); }

SHADER_BUILTIN(F_TextureSetStage) {
    Batch_Flush();
    GPUTexture* texture = nullptr;
    if (!ResolveTexture(argc > 1 ? static_cast<int64_t>(Arg_GetPtr(args, 1)) : 0, &texture)) return;
    Texture_SetStage(Arg_GivenInt32(argc, args, 0), texture);
}

// 1 / the side of the texture's device texture; 1 when it does not resolve.
double TexelSize(int argc, Args args, bool width) {
    GPUTexture* texture = nullptr;
    if (argc < 1 || !ResolveTexture(static_cast<int64_t>(Arg_GetPtr(args, 0)), &texture) || !texture) return 1.0;
    const int32_t side = width ? texture->width : texture->height;
    return side > 0 ? 1.0 / side : 1.0;
}

SHADER_BUILTIN(F_TextureGetTexelWidth) { result.SetReal(TexelSize(argc, args, true)); }
SHADER_BUILTIN(F_TextureGetTexelHeight) { result.SetReal(TexelSize(argc, args, false)); }

#undef SHADER_BUILTIN

}  // namespace

void Function_Shader_Init() {
    static const BuiltinRow kRows[] = {
        {"shader_set", F_ShaderSet, 1},
        {"shader_get_name", F_ShaderGetName, 1},
        {"shader_reset", F_ShaderReset, 1},
        {"shader_current", F_ShaderCurrent, 0},
        {"shader_get_uniform", F_ShaderGetUniform, 2},
        {"shader_get_sampler_index", F_ShaderGetSamplerIndex, 2},
        {"shader_set_uniform_i", F_ShaderSetUniformI, -1},
        {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, 2},
        {"shader_set_uniform_f", F_ShaderSetUniformF, -1},
        {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, 2},
        {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, 1},
        {"shader_set_uniform_matrix_array", F_ShaderSetUniformMatrixArray, 2},
        {"shader_is_compiled", F_ShaderIsCompiled, 1},
        {"shaders_are_supported", F_ShadersAreSupported, 0},
        {"texture_set_stage", F_TextureSetStage, 2},
        {"texture_get_texel_width", F_TextureGetTexelWidth, 1},
        {"texture_get_texel_height", F_TextureGetTexelHeight, 1},
    };
    Function_AddRows(kRows);
    ShaderRows_VertexFormats();
}

