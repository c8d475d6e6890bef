// The shader table, the current and pending shader, and the uniform copies.
//
// The data file is read before the graphics device exists, so a device shader
// can be made without its device objects: its reflection and constant-buffer
// copies are kept, and the objects are made when the device comes (the same
// path a device reset takes).
#include "engine/graphics/Shader.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "engine/code/Console.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/IntegerHelpers.h"
#include "engine/code/RunState.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/DisplayDevice.h"
#include "engine/graphics/StateManager.h"
#include "engine/graphics/Transform.h"
#include "engine/platform/MemoryManager.h"

namespace {

// Direct3D's limit on a constant buffer (4096 registers of 16 bytes): a
// larger size from the data file cannot be a real buffer.
constexpr int32_t kMaxBufferBytes = 65536;

// MarkFailed copies one of these two texts into a def's errorText, and Shader_Apply reports it
// when that def becomes current.
constexpr char kVertexFailed[] = "Vertex shader not compatible with this device";
constexpr char kPixelFailed[] = "Pixel shader not compatible with this device";

// Two separate lists: defs are the shaders the game addresses by index, and devices are what was
// built from them. A def points at its device shader by index, not by pointer, and -1 means none.
// The table owns both lists and everything they point to.
struct ShaderTable {
    ShaderDef** defs = nullptr;
    int32_t count = 0;
    DeviceShader** devices = nullptr;
    int32_t deviceCount = 0;
    // Null current means the default shaders draw. changePending is kept equal to "pending differs
    // from current" by the functions that write either field, so new code that writes one of them
    // must keep this up too.
    ShaderDef* current = nullptr;
    ShaderDef* pending = nullptr;
    bool changePending = false;
    int32_t baseStage = 0;
    // Set just around the Error_Report call in Shader_Apply; Shader_ReportName and
    // Shader_ReportPixelStage read it.
    const ShaderDef* reporting = nullptr;
};
ShaderTable g_table;

// Takes the pointer by reference and nulls it, so a second call on the same field does nothing.
void FreeText(char*& text) {
    if (text) MM_FREE(text);
    text = nullptr;
}

template <typename T>
void ReleaseAs(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// Usage code of an input's semantic name; names the table does not know feed
// as texture coordinates.
int32_t UsageOf(const char* semantic) {
    // The order is the encoding: a name's position plus one is its usage code, so POSITION gives 1
    // and COLOR gives 2. Inserting or reordering names would shift the codes. Case is ignored when
    // comparing.
    static const char* const kNames[] = {"POSITION", "COLOR",      "NORMAL",  "TEXCOORD", "BLENDWEIGHT", "BLENDINDICES",
                                         "PSIZE",    "TANGENT",    "BINORMAL", "TESSFACTOR", "POSITIONT", "FOG"};
    if (semantic)
        for (int32_t i = 0; i < static_cast<int32_t>(sizeof kNames / sizeof kNames[0]); ++i)
            if (strcasecmp(semantic, kNames[i]) == 0) return i + 1;
    return kVertexUsage_TexCoord;
}

// ---------------------------------------------------------------------------
// Device shader parts

// The bindings of one stage for the device: its constant buffers by block
// name and its samplers by name. Freed by FreeBindings.
struct StageBindings {
    // The arrays are owned here, but the name pointers inside them are borrowed from the
    // reflection.
    GPUShaderBinding* buffers = nullptr;
    GPUShaderBinding* samplers = nullptr;
};

// The returned source owns nothing: its text and names point into r and its arrays into b. Both
// must outlive its use, so MakeObjects frees the bindings after the last device call.
GPUShaderSource SourceOf(const ShaderReflection& r, StageBindings& b) {
    GPUShaderSource source;
    source.text = reinterpret_cast<const char*>(r.code);
    source.length = r.codeSize;
    if (r.bufferCount > 0) {
        b.buffers = static_cast<GPUShaderBinding*>(MM_ALLOC(sizeof(GPUShaderBinding) * size_t(r.bufferCount), true));
        for (int32_t i = 0; i < r.bufferCount; ++i) b.buffers[i] = {r.buffers[i].name, r.buffers[i].slot};
        source.buffers = b.buffers;
        source.bufferCount = r.bufferCount;
    }
    if (r.samplerCount > 0) {
        b.samplers = static_cast<GPUShaderBinding*>(MM_ALLOC(sizeof(GPUShaderBinding) * size_t(r.samplerCount), true));
        for (int32_t i = 0; i < r.samplerCount; ++i) b.samplers[i] = {r.samplers[i].name, r.samplers[i].reg};
        source.samplers = b.samplers;
        source.samplerCount = r.samplerCount;
    }
    return source;
}

void FreeBindings(StageBindings& b) {
    if (b.buffers) MM_FREE(b.buffers);
    if (b.samplers) MM_FREE(b.samplers);
    b = StageBindings{};
}

void ReleaseObjects(DeviceShader* ds) {
    ReleaseAs(ds->vertex);
    ReleaseAs(ds->pixel);
}

// The two shader objects: 0, or -1 / -2 for the stage that could not be made
// (nothing is kept then).
int32_t MakeObjects(DeviceShader* ds, IGPUDevice* dev) {
    // Both object pointers must be null on entry, since creation writes over them. Because a
    // failure releases both, a device shader ends up with the pair or with neither.
    StageBindings vb, pb;
    const GPUShaderSource vs = SourceOf(ds->vertexRecord, vb);
    const GPUShaderSource ps = SourceOf(ds->pixelRecord, pb);
    int32_t code = 0;
    // The chain stops at the first failing stage: when the vertex shader fails, the pixel shader
    // is not attempted and the result is -1 even if the pixel record is bad as well.
    if (!ds->vertexRecord.code || GPU_Failed(dev->CreateVertexShader(vs, &ds->vertex)) || !ds->vertex)
        code = -1;
    else if (!ds->pixelRecord.code || GPU_Failed(dev->CreatePixelShader(ps, &ds->pixel)) || !ds->pixel)
        code = -2;
    else if (GPU_Failed(dev->LinkShaders(ds->vertex, ds->pixel)))
        code = -2;  // a pixel stage that does not fit its vertex stage
    FreeBindings(vb);
    FreeBindings(pb);
    if (code != 0) ReleaseObjects(ds);
    return code;
}

// The device buffers of the constant-buffer copies, marked changed so the
// kept values reach the device at the next draw.
void MakeBuffers(DeviceShader* ds, IGPUDevice* dev) {
    for (int32_t i = 0; i < ds->bufferCount; ++i) {
        DeviceConstantBuffer& b = ds->buffers[i];
        // Set before the skip below, so a buffer that already exists is uploaded again too.
        b.changed = true;
        // An existing buffer is kept, which makes repeated calls harmless. A size of 0 has neither
        // a CPU copy nor a device buffer.
        if (b.buffer || b.size <= 0) continue;
        GPUBufferDesc desc;
        desc.byteWidth = static_cast<uint32_t>(b.size);
        desc.usage = kUsage_Default;
        desc.bindFlags = kBind_ConstantBuffer;
        const GPUResult r = dev->CreateBuffer(desc, nullptr, &b.buffer);
        D3D_CheckResult(r, "GR_D3D_Device->CreateBuffer", __FILE__, __LINE__);
        // The copy stays usable without its device buffer: uniform writes still land in it, and
        // DeviceShader_CommitConstantBuffers skips the entry.
        if (GPU_Failed(r)) b.buffer = nullptr;
    }
}

// The CPU copies are left alone, so uniform values survive a device reset and MakeBuffers can send
// them again.
void ReleaseBuffers(DeviceShader* ds) {
    for (int32_t i = 0; i < ds->bufferCount; ++i) ReleaseAs(ds->buffers[i].buffer);
}

// The combined constant-buffer list with zeroed copies, vertex stage first.
void BuildBuffers(DeviceShader* ds) {
    // Pixel buffers follow the vertex buffers in one list. With 2 vertex and 3 pixel buffers,
    // pixel buffer 1 sits at index 3; BuildLists uses the same arithmetic to find a uniform's
    // buffer.
    const ShaderReflection* stages[2] = {&ds->vertexRecord, &ds->pixelRecord};
    const int32_t count = std::max(0, stages[0]->bufferCount) + std::max(0, stages[1]->bufferCount);
    ds->bufferCount = count;
    ds->buffers = count > 0
                      ? static_cast<DeviceConstantBuffer*>(MM_ALLOC(sizeof(DeviceConstantBuffer) * size_t(count), true))
                      : nullptr;
    int32_t at = 0;
    for (int32_t stage = 0; stage < 2; ++stage) {
        for (int32_t i = 0; i < stages[stage]->bufferCount; ++i, ++at) {
            const ShaderBufferInfo& info = stages[stage]->buffers[i];
            DeviceConstantBuffer& b = ds->buffers[at];
            b.slot = info.slot;
            // A negative size becomes 0 and 100000 becomes 65536. The uniform check in BuildLists
            // tests against this clamped size, so a uniform past the limit is left out.
            b.size = std::clamp(info.size, 0, kMaxBufferBytes);
            b.stage = stage;
            b.cpu = b.size > 0 ? static_cast<uint8_t*>(MM_ALLOC(size_t(b.size), true)) : nullptr;
            b.buffer = nullptr;
            b.changed = true;
        }
    }
}

// The sampler, uniform and input lists, rebuilt from the kept reflection (so
// handles stay the same across a device reset).
void BuildLists(DeviceShader* ds) {
    // BuildBuffers must have run, because uniforms point into its copies. The old lists must be
    // freed first, since the pointers are overwritten here.
    const ShaderReflection* stages[2] = {&ds->vertexRecord, &ds->pixelRecord};
    const int32_t samplers = std::max(0, stages[0]->samplerCount) + std::max(0, stages[1]->samplerCount);
    ds->samplerCount = 0;
    ds->samplers = samplers > 0 ? static_cast<DeviceSampler*>(MM_ALLOC(sizeof(DeviceSampler) * size_t(samplers), true))
                                : nullptr;
    for (int32_t stage = 0; stage < 2; ++stage)
        for (int32_t i = 0; i < stages[stage]->samplerCount; ++i)
            ds->samplers[ds->samplerCount++] = {String_Duplicate(stages[stage]->samplers[i].name), stages[stage]->samplers[i].reg,
                                                stage};

    const int32_t uniforms = std::max(0, stages[0]->uniformCount) + std::max(0, stages[1]->uniformCount);
    ds->uniformCount = 0;
    // Room for the full number of reflected uniforms; uniformCount ends lower when some are
    // skipped below.
    ds->uniforms = uniforms > 0 ? static_cast<DeviceUniform*>(MM_ALLOC(sizeof(DeviceUniform) * size_t(uniforms), true))
                                : nullptr;
    const int32_t vertexBuffers = std::max(0, stages[0]->bufferCount);
    for (int32_t stage = 0; stage < 2; ++stage) {
        const int32_t stageBuffers = std::max(0, stages[stage]->bufferCount);
        for (int32_t i = 0; i < stages[stage]->uniformCount; ++i) {
            const ShaderUniformInfo& u = stages[stage]->uniforms[i];
            // The index in the reflection counts within its own stage. A skipped uniform takes no
            // handle, and the tests depend just on the reflection and the clamped buffer sizes, so
            // a rebuild skips the same ones and the numbering holds.
            if (u.buffer < 0 || u.buffer >= stageBuffers) continue;
            const int32_t combined = u.buffer + (stage == 1 ? vertexBuffers : 0);
            const DeviceConstantBuffer& b = ds->buffers[combined];
            // A uniform must lie inside its buffer, or writes to it would leave the copy.
            if (u.offset < 0 || u.size < 0 || int64_t(u.offset) + u.size > b.size) continue;
            // data is a direct pointer into the buffer's copy, so the copy must not be reallocated
            // while the list lives. It is null for an empty buffer, which Shader_SetUniformData
            // answers with false.
            ds->uniforms[ds->uniformCount++] = {String_Duplicate(u.name), b.cpu ? b.cpu + u.offset : nullptr,
                                                combined,           u.offset,
                                                u.size,             u.type,
                                                u.columns,          u.rows,
                                                u.elements};
        }
    }

    // The inputs come from the vertex stage alone, since they describe the vertex data that an
    // input layout feeds.
    const int32_t inputs = std::max(0, stages[0]->inputCount);
    ds->inputCount = inputs;
    ds->inputs = inputs > 0 ? static_cast<ShaderInput*>(MM_ALLOC(sizeof(ShaderInput) * size_t(inputs), true)) : nullptr;
    for (int32_t i = 0; i < inputs; ++i)
        ds->inputs[i] = {UsageOf(stages[0]->inputs[i].semantic), stages[0]->inputs[i].index};
}

// The counts are zeroed last because the loops need them. With uniformCount at 0, uniform writes
// and lookups fail cleanly until BuildLists runs again. The layout cache goes too, as its layouts
// were made for the inputs freed here.
void FreeLists(DeviceShader* ds) {
    for (int32_t i = 0; i < ds->samplerCount; ++i) FreeText(ds->samplers[i].name);
    for (int32_t i = 0; i < ds->uniformCount; ++i) FreeText(ds->uniforms[i].name);
    if (ds->samplers) MM_FREE(ds->samplers);
    if (ds->uniforms) MM_FREE(ds->uniforms);
    if (ds->inputs) MM_FREE(ds->inputs);
    ds->samplers = nullptr;
    ds->uniforms = nullptr;
    ds->inputs = nullptr;
    ds->samplerCount = ds->uniformCount = ds->inputCount = 0;
    InputLayoutCache_Clear(&ds->layouts);
}

// Also used on a half-built shader from DeviceShader_Create: the zeroed allocation makes missing
// parts null and missing counts 0. Device buffers and CPU copies must go before the array that
// holds them.
void FreeDeviceShader(DeviceShader* ds) {
    if (!ds) return;
    ReleaseObjects(ds);
    FreeLists(ds);
    ReleaseBuffers(ds);
    for (int32_t i = 0; i < ds->bufferCount; ++i)
        if (ds->buffers[i].cpu) MM_FREE(ds->buffers[i].cpu);
    if (ds->buffers) MM_FREE(ds->buffers);
    ShaderReflection_Free(&ds->vertexRecord);
    ShaderReflection_Free(&ds->pixelRecord);
    MM_FREE(ds);
}

// The def's name and the attribute names belong to the data image, so just the array holding them
// is freed. The device shader is owned by the device list and freed from there.
void FreeDef(ShaderDef* def) {
    if (!def) return;
    FreeText(def->errorText);
    if (def->attributes) MM_FREE(def->attributes);
    MM_FREE(def);
}

// A def whose device shader cannot be made takes the compile failure's path.
void MarkFailed(ShaderDef* def, int32_t code) {
    // Expects the codes of DeviceShader_Create and MakeObjects: -2 blames the pixel stage, and
    // other values blame the vertex stage.
    FreeText(def->errorText);
    def->errorText = String_Duplicate(code == -2 ? kPixelFailed : kVertexFailed);
    def->errorStage = code == -2 ? kShaderStage_Pixel : kShaderStage_Vertex;
    def->deviceShader = -1;
}

void ResolveBuiltinNames(ShaderDef* def) {
    // The lookups go through def->deviceShader, so it must be set first. The sampler result is a
    // register while the others are uniform handles; a name the shader lacks gives -1, and a write
    // to handle -1 does nothing.
    def->baseTextureSampler = Shader_FindSampler(def, "tk_BaseTexture");
    def->uMatrices = Shader_FindUniform(def, "tk_Matrices");
    def->uLightsDirection = Shader_FindUniform(def, "tk_Lights_Direction");
    def->uLightsPosRange = Shader_FindUniform(def, "tk_Lights_PosRange");
    def->uLightsColour = Shader_FindUniform(def, "tk_Lights_Colour");
    def->uAmbientColour = Shader_FindUniform(def, "tk_AmbientColour");
    def->uLightingEnabled = Shader_FindUniform(def, "tk_LightingEnabled");
}

DeviceShader* DeviceOf(const ShaderDef* def) {
    return def ? DeviceShader_Get(def->deviceShader) : nullptr;
}

// Where a uniform handle of the current shader writes, or null.
DeviceUniform* CurrentUniform(int32_t handle) {
    // Does not ask for finished device objects. A shader made before the device exists therefore
    // accepts writes, and the values wait in the CPU copy.
    if (handle < 0) return nullptr;
    DeviceShader* ds = DeviceOf(g_table.current);
    if (!ds || handle >= ds->uniformCount) return nullptr;
    return &ds->uniforms[handle];
}

void SetBuiltinUniforms(const ShaderDef* def) {
    // The uniform writers below act on the current shader, not on def, so def must already be
    // current; Shader_Apply sets it just before. The matrices are packed one after another, 16
    // floats apiece, to go out in a single write.
    float matrices[kMatrixCount * 16];
    for (int32_t i = 0; i < kMatrixCount; ++i) {
        Matrix m;
        Matrix_Identity(m);
        GR_3D_GetMatrix(i, m);
        std::memcpy(matrices + 16 * i, m.m, sizeof m.m);
    }
    Shader_SetUniformMatrix(def->uMatrices, kMatrixCount, matrices);

    const LightTable& lights = Graphics_Lights();
    // The lowest byte becomes the first component: 0xFF804000 gives 0, 64/255, 128/255 and 1.
    const uint32_t a = lights.ambient;
    Shader_SetUniformFloats(def->uAmbientColour, 4, double(a & 0xFF) / 255.0, double((a >> 8) & 0xFF) / 255.0,
                            double((a >> 16) & 0xFF) / 255.0, double(a >> 24) / 255.0);
    Shader_SetUniformFloatArray(def->uLightsDirection, kLightCount * 4, &lights.direction[0][0]);
    // The enable value is folded into the colour, so a light whose enable is 0 reaches the shader
    // with a colour of zeros.
    float colours[kLightCount][4];
    for (int32_t i = 0; i < kLightCount; ++i)
        for (int32_t c = 0; c < 4; ++c) colours[i][c] = lights.colour[i][c] * lights.enable[i];
    Shader_SetUniformFloatArray(def->uLightsColour, kLightCount * 4, &colours[0][0]);
    Shader_SetUniformFloatArray(def->uLightsPosRange, kLightCount * 4, &lights.position[0][0]);
    Shader_SetUniformInts(def->uLightingEnabled, 1, lights.lighting, 0, 0, 0);
}

// Walks a name list for name, or the prefix followed by name.
template <typename Entry>
int32_t FindNamed(const Entry* entries, int32_t count, const char* prefix, const char* name) {
    // Returns the first match in list order; vertex-stage entries come first, so they win over a
    // pixel-stage entry of the same name. With prefix "_", asking for "tk_Matrices" also finds
    // "_tk_Matrices".
    if (!name) return -1;
    const size_t prefixLength = std::strlen(prefix);
    for (int32_t i = 0; i < count; ++i) {
        const char* n = entries[i].name;
        if (!n) continue;
        if (std::strcmp(n, name) == 0) return i;
        // The prefix test has to come first: it proves n is at least prefixLength characters long
        // before the second comparison starts there.
        if (std::strncmp(n, prefix, prefixLength) == 0 && std::strcmp(n + prefixLength, name) == 0) return i;
    }
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The table

void ShaderDef_Init(ShaderDef* def) {
    if (!def) return;
    *def = ShaderDef{};
    // The -1 values matter because 0 is a valid device shader index, sampler register and uniform
    // handle; a zeroed def would appear to use the first of them.
    def->errorStage = kShaderStage_Vertex;
    def->deviceShader = -1;
    def->baseTextureSampler = -1;
    def->uMatrices = def->uLightsDirection = def->uLightsPosRange = -1;
    def->uLightsColour = def->uAmbientColour = def->uLightingEnabled = -1;
}

ShaderDef* Shader_Add(const ShaderDef& fields) {
    auto* def = static_cast<ShaderDef*>(MM_ALLOC(sizeof(ShaderDef), true));
    ShaderDef_Init(def);
    // Keeps the defaults, because the assignment below overwrites the whole def, including handles
    // that may belong to another shader.
    const ShaderDef init = *def;
    *def = fields;
    def->index = g_table.count;
    def->errorText = String_Duplicate(fields.errorText);
    def->attributeCount = std::max(0, fields.attributeCount);
    // The assignment copied the caller's pointer. It is dropped before a private array is made,
    // otherwise FreeDef would free the caller's list.
    def->attributes = nullptr;
    if (def->attributeCount > 0 && fields.attributes) {
        def->attributes = static_cast<const char**>(MM_ALLOC(sizeof(const char*) * size_t(def->attributeCount), false));
        // Copies the pointers, not the characters, so the attribute names must outlive the table,
        // as must the name taken over from fields.
        std::memcpy(def->attributes, fields.attributes, sizeof(const char*) * size_t(def->attributeCount));
    } else {
        def->attributeCount = 0;
    }
    // Made by Shader_Compile, never handed in.
    def->deviceShader = init.deviceShader;
    def->baseTextureSampler = init.baseTextureSampler;
    def->uMatrices = init.uMatrices;
    def->uLightsDirection = init.uLightsDirection;
    def->uLightsPosRange = init.uLightsPosRange;
    def->uLightsColour = init.uLightsColour;
    def->uAmbientColour = init.uAmbientColour;
    def->uLightingEnabled = init.uLightingEnabled;

    // The list holds pointers, so growing it may move the list but not the defs; a ShaderDef
    // pointer stays valid until Shader_FreeAll.
    g_table.defs = static_cast<ShaderDef**>(MM_REALLOC(g_table.defs, sizeof(ShaderDef*) * size_t(g_table.count + 1)));
    g_table.defs[g_table.count++] = def;
    return def;
}

bool Shader_Compile(ShaderDef* def) {
    if (!def) return false;
    FreeText(def->errorText);
    def->deviceShader = -1;
    const ShaderRecordRef vertex = def->code[6];
    const ShaderRecordRef pixel = def->code[7];
    if (vertex.data && pixel.data) {
        // A negative result is no index but the failed stage, -1 or -2, which MarkFailed turns
        // into the error text.
        const int32_t index = DeviceShader_Create(vertex, pixel);
        if (index < 0) {
            MarkFailed(def, index);
            return false;
        }
        def->deviceShader = index;
        ResolveBuiltinNames(def);
        return true;
    }
    if (vertex.data || pixel.data) {
        // A stage that failed to build holds its error text instead of code.
        def->errorText = ShaderRecord_CopyText(vertex.data ? vertex : pixel);
        // Shader_Apply treats a null errorText as nothing to report, so a record whose text cannot
        // be copied still gets a non-null one.
        if (!def->errorText) def->errorText = String_Duplicate("");
        def->errorStage = vertex.data ? kShaderStage_Vertex : kShaderStage_Pixel;
    }
    // With neither record present, errorText stays null: the def does not compile, nothing is
    // reported when it is set, and the default shaders draw.
    return false;
}

void Shader_FreeAll() {
    for (int32_t i = 0; i < g_table.count; ++i) FreeDef(g_table.defs[i]);
    for (int32_t i = 0; i < g_table.deviceCount; ++i) FreeDeviceShader(g_table.devices[i]);
    if (g_table.defs) MM_FREE(g_table.defs);
    if (g_table.devices) MM_FREE(g_table.devices);
    // Also clears current, pending and reporting, which would otherwise point at freed defs.
    g_table = ShaderTable{};
}

int32_t Shader_Count() { return g_table.count; }

ShaderDef* Shader_Get(int32_t index) {
    return index >= 0 && index < g_table.count ? g_table.defs[index] : nullptr;
}

bool Shader_Exists(int32_t index) { return Shader_Get(index) != nullptr; }

int32_t Shader_FindByName(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_table.count; ++i)
        if (g_table.defs[i]->name && std::strcmp(g_table.defs[i]->name, name) == 0) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Current and pending shader

void Shader_Set(int32_t index) {
    // -1 selects no shader. An index outside the table is reported and leaves the current and
    // pending shaders as they were.
    ShaderDef* def = nullptr;
    if (index != -1) {
        def = Shader_Get(index);
        if (!def) {
            Error_Report("Illegal shader handle", false);
            return;
        }
    }
    if (def != g_table.pending) {
        g_table.pending = def;
        // Going back before the change was applied cancels it: with A current and B pending,
        // setting A clears the flag and Shader_Apply is not run.
        g_table.changePending = def != g_table.current;
    }
    if (g_table.changePending) Shader_Apply();
}

void Shader_Reset() {
    // Flushes even when no shader is set, so callers can count on the batch being flushed on
    // return.
    Batch_Flush();
    if (g_table.pending) {
        g_table.pending = nullptr;
        g_table.changePending = g_table.current != nullptr;
    }
    if (g_table.changePending) Shader_Apply();
}

// Only records the wish; the switch happens at the next Shader_Apply, and until then uniform
// writes still go to the old current shader.
void Shader_SetPending(ShaderDef* def) {
    if (def == g_table.pending) return;
    g_table.pending = def;
    g_table.changePending = def != g_table.current;
}

void Shader_Apply() {
    // Must come before current changes, so that what is already batched is drawn with the shader
    // it was queued under.
    Batch_Flush();
    ShaderDef* def = g_table.pending;
    g_table.current = def;
    g_table.changePending = false;
    if (def && def->errorText) {
        // The report names the shader; the event context is put back after,
        // so later errors of the running code still name their event.
        const EventContextRecord saved = EventContext;
        EventContext = {-1, kEventContextShader, 0};
        // errorText is not cleared after the report, so a failed shader reports again whenever it
        // is applied.
        g_table.reporting = def;
        Error_Report(def->errorText, false);
        g_table.reporting = nullptr;
        EventContext = saved;
    }
    // A shader that cannot draw leaves the default shaders drawing, and they
    // sample stage 0.
    if (!Shader_CurrentDevice()) {
        g_table.baseStage = 0;
        return;
    }
    // def cannot be null here, since a null current shader has no device shader. The stage is -1
    // when the shader has no tk_BaseTexture sampler.
    g_table.baseStage = def->baseTextureSampler;
    SetBuiltinUniforms(def);
}

ShaderDef* Shader_Current() { return g_table.current; }
ShaderDef* Shader_Pending() { return g_table.pending; }
int32_t Shader_BaseTextureStage() { return g_table.baseStage; }

DeviceShader* Shader_CurrentDevice() {
    DeviceShader* ds = DeviceOf(g_table.current);
    // Both objects are required, so this is null before the device exists even though uniform
    // writes to the same shader already succeed.
    return ds && ds->vertex && ds->pixel ? ds : nullptr;
}

const char* Shader_ReportName() {
    return g_table.reporting && g_table.reporting->name ? g_table.reporting->name : "";
}
bool Shader_ReportPixelStage() { return g_table.reporting && g_table.reporting->errorStage == kShaderStage_Pixel; }

int32_t Shader_FindSampler(const ShaderDef* def, const char* name) {
    const DeviceShader* ds = DeviceOf(def);
    if (!ds) return -1;
    const int32_t i = FindNamed(ds->samplers, ds->samplerCount, "sampler__", name);
    // Gives the register, not the list position: a sampler first in the list with register 2
    // yields 2. Shader_FindUniform differs and returns the position, which is the handle.
    return i < 0 ? -1 : ds->samplers[i].reg;
}

int32_t Shader_FindUniform(const ShaderDef* def, const char* name) {
    const DeviceShader* ds = DeviceOf(def);
    if (!ds) return -1;
    return FindNamed(ds->uniforms, ds->uniformCount, "_", name);
}

// ---------------------------------------------------------------------------
// Uniforms

bool Shader_SetUniformFloats(int32_t handle, int32_t count, double a, double b, double c, double d) {
    if (!CurrentUniform(handle)) return false;
    const float values[4] = {float(a), float(b), float(c), float(d)};
    // Four bytes per component, at most four components: a count of 3 sends 12 bytes and a count
    // of 9 sends 16.
    return Shader_SetUniformData(g_table.current, handle, values, std::clamp(count, 0, 4) * 4);
}

bool Shader_SetUniformInts(int32_t handle, int32_t count, double a, double b, double c, double d) {
    if (!CurrentUniform(handle)) return false;
    const int32_t values[4] = {Real_ToInt32(a), Real_ToInt32(b), Real_ToInt32(c), Real_ToInt32(d)};
    return Shader_SetUniformData(g_table.current, handle, values, std::clamp(count, 0, 4) * 4);
}

bool Shader_SetUniformFloatArray(int32_t handle, int32_t count, const float* values) {
    if (!CurrentUniform(handle) || (!values && count > 0)) return false;
    // The clamp comes before the multiplication so the byte count cannot overflow: the largest
    // count, 536870911, gives 2147483644 bytes.
    return Shader_SetUniformData(g_table.current, handle, values, static_cast<int32_t>(std::clamp(count, 0, INT32_MAX / 4) * 4));
}

bool Shader_SetUniformIntArray(int32_t handle, int32_t count, const int32_t* values) {
    if (!CurrentUniform(handle) || (!values && count > 0)) return false;
    return Shader_SetUniformData(g_table.current, handle, values, std::clamp(count, 0, INT32_MAX / 4) * 4);
}

bool Shader_SetUniformMatrix(int32_t handle, int32_t matrixCount, const float* matrices) {
    if (!CurrentUniform(handle) || (!matrices && matrixCount > 0)) return false;
    // A matrix is 16 floats, 64 bytes. Shader_SetUniformData decides from the uniform's type and
    // the shader's kind whether it is transposed.
    return Shader_SetUniformData(g_table.current, handle, matrices, std::clamp(matrixCount, 0, INT32_MAX / 64) * 64);
}

bool Shader_SetUniformData(ShaderDef* def, int32_t handle, const void* data, int32_t bytes) {
    // Works on the given def, which need not be current. Input is taken as tightly packed and is
    // then spread into registers, transposed or copied as it is. BuildLists has already checked
    // that the uniform's size bytes lie inside the copy, so staying within u.size is enough here.
    DeviceShader* ds = DeviceOf(def);
    if (!ds || handle < 0 || handle >= ds->uniformCount || bytes < 0) return false;
    DeviceUniform& u = ds->uniforms[handle];
    if (!u.data || !data) return false;
    const auto* in = static_cast<const uint8_t*>(data);
    if (u.columns != 4 && u.elements > 0 && u.rows == 1) {
        // Vectors of an array each start a 16-byte register.
        const int32_t length = std::max(u.columns, 0) * 4;
        // Guards the division below against a uniform with no columns.
        if (length == 0) return false;
        const int32_t count = bytes / length;
        if (count == 0) {
            Console_Debug()->Output("Trying to set too little data for shader uniform %s...\n", u.name);
            return false;
        }
        // The last vector needs its own length, not a full register. For an array of four
        // 3-component vectors, u.size can be 3 * 16 + 12 = 60: four vectors need 64 + 12 - 16 = 60
        // and fit, while five need 76 and are refused with nothing written.
        if (int64_t(count) * 16 + length - 16 > u.size) {
            Console_Debug()->Output("Trying to set too much data for shader uniform %s...\n", u.name);
            return false;
        }
        for (int32_t i = 0; i < count; ++i) std::memcpy(u.data + 16 * i, in + size_t(length) * size_t(i), size_t(length));
        // Bytes left after the last whole vector go to the start of the next register, cut at the
        // uniform's end. With 40 bytes and 12-byte vectors, three vectors land at 0, 16 and 32,
        // and the remaining 4 bytes at 48.
        const int32_t rest = bytes - count * length;
        const int64_t restAt = int64_t(count) * 16;
        if (rest > 0 && restAt < u.size)
            std::memcpy(u.data + restAt, in + size_t(count) * size_t(length), size_t(std::min<int64_t>(rest, u.size - restAt)));
    } else if (def->kind == 1 && u.columns == 4 && u.rows == 4 && u.type == 5) {
        // Whole matrices only, as many as the uniform holds; each transposed.
        const int32_t n = std::min(bytes / 64, u.size / 64);
        for (int32_t k = 0; k < n; ++k) {
            float given[16], stored[16];
            // Copied through a local array because the input is a byte pointer with no promise of
            // float alignment.
            std::memcpy(given, in + 64 * size_t(k), 64);
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c) stored[4 * r + c] = given[4 * c + r];
            std::memcpy(u.data + 64 * k, stored, 64);
        }
    } else {
        // Extra input is cut off at the uniform's size; shorter input leaves the rest of the old
        // value in place.
        std::memcpy(u.data, in, size_t(std::min(bytes, u.size)));
    }
    // The whole buffer is marked, since DeviceShader_CommitConstantBuffers uploads buffers whole.
    ds->buffers[u.buffer].changed = true;
    return true;
}

// ---------------------------------------------------------------------------
// Device shaders

int32_t DeviceShader_Create(ShaderRecordRef vertexRecord, ShaderRecordRef pixelRecord) {
    auto* ds = static_cast<DeviceShader*>(MM_ALLOC(sizeof(DeviceShader), true));
    // Set before the first failure path, because FreeDeviceShader clears this cache.
    ds->layouts = InputLayoutCache{-1, 0, 0, nullptr};
    // A record that cannot be read cannot make its stage either.
    if (!ShaderReflection_Parse(vertexRecord, &ds->vertexRecord)) {
        FreeDeviceShader(ds);
        return -1;
    }
    if (!ShaderReflection_Parse(pixelRecord, &ds->pixelRecord)) {
        FreeDeviceShader(ds);
        return -2;
    }
    // Comes first because MakeBuffers and BuildLists both work on this list.
    BuildBuffers(ds);
    // Without a device this step is skipped and creation still succeeds; Shader_RecreateAllDevice
    // makes the objects and buffers later.
    if (IGPUDevice* dev = Graphics_Device()) {
        const int32_t code = MakeObjects(ds, dev);
        if (code != 0) {
            FreeDeviceShader(ds);
            return code;
        }
        MakeBuffers(ds, dev);
    }
    BuildLists(ds);
    g_table.devices =
        static_cast<DeviceShader**>(MM_REALLOC(g_table.devices, sizeof(DeviceShader*) * size_t(g_table.deviceCount + 1)));
    // Appended after everything that can fail, so a failed shader takes no index and existing
    // indices stay put.
    g_table.devices[g_table.deviceCount] = ds;
    return g_table.deviceCount++;
}

DeviceShader* DeviceShader_Get(int32_t index) {
    return index >= 0 && index < g_table.deviceCount ? g_table.devices[index] : nullptr;
}

void DeviceShader_CommitConstantBuffers(DeviceShader* shader) {
    IGPUDevice* dev = Graphics_Device();
    if (!shader || !dev) return;
    for (int32_t i = 0; i < shader->bufferCount; ++i) {
        DeviceConstantBuffer& b = shader->buffers[i];
        if (!b.buffer) continue;
        if (b.changed) {
            // No size is passed: the device buffer was created with b.size bytes, the length of
            // the CPU copy.
            dev->UpdateBuffer(b.buffer, b.cpu);
            b.changed = false;
        }
        // Binding is repeated on every call, even for unchanged buffers, as another shader may
        // have taken the slot since. A negative slot is skipped because the unsigned cast would
        // turn it into a huge one.
        if (b.slot < 0) continue;
        if (b.stage == kShaderStage_Vertex)
            dev->VSSetConstantBuffer(static_cast<uint32_t>(b.slot), b.buffer);
        else
            dev->PSSetConstantBuffer(static_cast<uint32_t>(b.slot), b.buffer);
    }
}

DevInputLayout* DeviceShader_GetInputLayout(DeviceShader* shader, int32_t format) {
    if (!shader) return nullptr;
    // The cache belongs to the shader because a layout depends on its inputs as well as on the
    // vertex format.
    return InputLayout_ForFormat(format, &shader->layouts, shader->inputs, shader->inputCount, shader->vertex);
}

// Keeps the reflection and the CPU copies, from which Shader_RecreateAllDevice rebuilds the rest.
// In between, the uniform lists are empty and uniform writes return false.
void Shader_ReleaseAllDevice() {
    for (int32_t i = 0; i < g_table.deviceCount; ++i) {
        DeviceShader* ds = g_table.devices[i];
        ReleaseObjects(ds);
        ReleaseBuffers(ds);
        FreeLists(ds);
    }
}

void Shader_RecreateAllDevice() {
    IGPUDevice* dev = Graphics_Device();
    if (!dev) return;
    for (int32_t i = 0; i < g_table.deviceCount; ++i) {
        DeviceShader* ds = g_table.devices[i];
        // Shaders that still have both objects keep them; their buffers are marked changed and
        // their lists rebuilt all the same.
        if (!ds->vertex || !ds->pixel) {
            const int32_t code = MakeObjects(ds, dev);
            if (code != 0) {
                // Shaders read before the device existed learn here that
                // this device cannot make them.
                for (int32_t d = 0; d < g_table.count; ++d)
                    if (g_table.defs[d]->deviceShader == i) MarkFailed(g_table.defs[d], code);
                continue;
            }
        }
        MakeBuffers(ds, dev);
        // The lists may still exist here, for example when the shader was made before the device,
        // so they are freed before being built again.
        FreeLists(ds);
        BuildLists(ds);
    }
    // The current shader may have just failed above; drawing then falls to the default shaders,
    // which sample stage 0.
    if (g_table.current && !Shader_CurrentDevice()) g_table.baseStage = 0;
}
