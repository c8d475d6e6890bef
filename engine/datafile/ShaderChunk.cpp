// The SHDR chunk loader. Records point at code anywhere in the image, so each
// reference is checked against the image before the shader table sees it,
// and the two stage records this platform uses are read through once here:
// damage stops the load instead of surfacing later as a device failure.
#include "engine/datafile/ShaderChunk.h"

#include <cstring>

#include "engine/code/Console.h"
#include "engine/datafile/DataReader.h"
#include "engine/datafile/ResourceTables.h"
#include "engine/graphics/Shader.h"
#include "engine/platform/MemoryManager.h"

namespace {

constexpr uint32_t kExtendedBit = 0x80000000u;
constexpr int32_t kVertexCode = 6, kPixelCode = 7;  // words 8 and 9
// Attribute lists longer than this are taken as damage (the reads are checked
// anyway; this keeps a bad count from sizing a large array).
constexpr uint32_t kMaxAttributes = 4096;

const char* const kStageNames[2] = {"vertex", "pixel"};

// The bytes from a file offset to the end of the image; 0 is "absent".
bool CodeRef(DataReader& file, uint32_t offset, uint64_t size, ShaderRecordRef* out, const char* what) {
    *out = ShaderRecordRef{};
    if (offset == 0) return true;
    if (!file.Check(offset, size == 0 ? 1 : size, what)) return false;
    *out = {file.Image() + offset, file.ImageSize() - offset};
    return true;
}

// A stage record this platform compiles: both present means compiled code
// with reflection tables; one alone is an error text.
bool CheckStage(DataReader& file, ShaderRecordRef record, bool compiled, int32_t stage, uint32_t index) {
    if (!record.data) return true;
    if (compiled) {
        ShaderReflection reflection;
        const bool ok = ShaderReflection_Parse(record, &reflection);
        ShaderReflection_Free(&reflection);
        if (ok) return true;
        return file.Fail("shader %u: the %s code record is damaged", index, kStageNames[stage]);
    }
    char* text = ShaderRecord_CopyText(record);
    if (text) {
        MM_FREE(text);
        return true;
    }
    return file.Fail("shader %u: the %s error text has no end", index, kStageNames[stage]);
}

bool ReadShader(DataReader& file, uint32_t index, uint64_t at) {
    if (!file.CheckArray(at, 11, 4, "shader record")) return false;
    ShaderDef fields;
    ShaderDef_Init(&fields);
    const char* name = file.StringRef(at, "shader name");
    if (file.Failed()) return false;
    fields.name = name ? name : "";
    const uint32_t kindWord = file.U32(at + 4);
    fields.extended = (kindWord & kExtendedBit) != 0;
    fields.kind = static_cast<int32_t>(kindWord & ~kExtendedBit);
    for (int32_t k = 0; k < 8; ++k)
        if (!CodeRef(file, file.U32(at + 8 + 4 * uint64_t(k)), 0, &fields.code[k], "shader code")) return false;

    const uint32_t attributeCount = file.U32(at + 40);
    if (attributeCount > kMaxAttributes) return file.Fail("shader %u: %u attributes", index, attributeCount);
    if (!file.CheckArray(at + 44, attributeCount, 4, "shader attributes")) return false;
    const char** attributes = nullptr;
    if (attributeCount > 0) {
        attributes = static_cast<const char**>(MM_ALLOC(sizeof(const char*) * attributeCount, true));
        for (uint32_t a = 0; a < attributeCount; ++a) {
            const char* attribute = file.StringRef(at + 44 + 4 * uint64_t(a), "shader attribute");
            attributes[a] = attribute ? attribute : "";
        }
    }
    uint64_t word = at + 44 + 4 * uint64_t(attributeCount);
    if (fields.extended && !file.Failed()) {
        const uint32_t version = file.U32(word, "shader version");
        if (version > 0)
            for (int32_t k = 0; k < 4 && !file.Failed(); ++k) {
                const uint32_t offset = file.U32(word + 4 + 8 * uint64_t(k), "shader code block");
                fields.extraSize[k] = file.U32(word + 8 + 8 * uint64_t(k), "shader code block");
                if (!file.Failed()) CodeRef(file, offset, fields.extraSize[k], &fields.extra[k], "shader code block");
            }
        if (version >= 2)
            for (int32_t k = 0; k < 2 && !file.Failed(); ++k) {
                const uint32_t offset = file.U32(word + 36 + 8 * uint64_t(k), "shader code block");
                if (!file.Failed()) CodeRef(file, offset, 0, &fields.further[k], "shader code block");
            }
    }
    const bool compiled = fields.code[kVertexCode].data && fields.code[kPixelCode].data;
    if (!file.Failed()) {
        CheckStage(file, fields.code[kVertexCode], compiled, kShaderStage_Vertex, index);
        if (!file.Failed()) CheckStage(file, fields.code[kPixelCode], compiled, kShaderStage_Pixel, index);
    }
    if (file.Failed()) {
        if (attributes) MM_FREE(attributes);
        return false;
    }
    fields.attributeCount = static_cast<int32_t>(attributeCount);
    fields.attributes = attributes;
    ShaderDef* def = Shader_Add(fields);
    if (attributes) MM_FREE(attributes);  // the table keeps its own copy
    if (!Shader_Compile(def) && !def->errorText) {
        Console_Debug()->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                def->name);
        static const char kInvalid[] = "Invalid shader";
        def->errorText = static_cast<char*>(MM_ALLOC(sizeof kInvalid, false));
        memcpy(def->errorText, kInvalid, sizeof kInvalid);
    }
    return true;
}

}  // namespace

bool Shader_LoadChunk(DataChunk& chunk) {
    return Resource_ReadList(
        chunk, "shader list",
        [](int32_t) {
            Shader_FreeAll();
            return true;
        },
        [&chunk](int32_t i, uint64_t entry) { return ReadShader(chunk.file, static_cast<uint32_t>(i), entry); });
}

void ShaderChunk_Register() { DataFile_RegisterChunk("SHDR", &Shader_LoadChunk, &Shader_FreeAll); }
