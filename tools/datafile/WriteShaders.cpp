// Shader stage records and the SHDR chunk.
#include "tools/datafile/WriteShaders.h"

#include <memory>

namespace {

// Encodes shader stages into self-contained byte records and lays the whole shader list out as one
// chunk. Fixed fields go out first with zeroed offset words, and each word is patched once the
// position of its target is known. Inside a stage record, offsets count from the record's own
// start, so EncodeShaderStageRecord needs no chunk and ShaderChunk can place the result at any
// aligned position. Put32 overwrites four bytes, low byte first, that must already exist; Add32
// grows the buffer before calling it.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void Add32(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, v);
}
uint32_t Here(const std::vector<uint8_t>& out) { return static_cast<uint32_t>(out.size()); }

// Names go after the tables; each table entry's first word is patched to its name.
struct PendingName {
    // A byte offset rather than a pointer, because the buffer reallocates as it grows between
    // recording the slot and patching it.
    size_t slot;
    // Borrowed from the stage description, which has to outlive the encoding call.
    const std::string* text;
};

// Writes a raw block at the chunk's (aligned) end and points the slot at it;
// an empty block leaves the slot 0.
void Block(ChunkWriter& c, uint32_t slot, const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    // Aligning comes first: the slot must receive the position after the padding, where the bytes
    // really begin.
    c.Align(4);
    c.PatchOffset(slot, c.Here());
    c.Raw(bytes.data(), bytes.size());
}

}  // namespace

std::vector<uint8_t> EncodeShaderStageRecord(const ShaderStageDesc& s) {
    if (s.errorText) {
        std::vector<uint8_t> text(s.errorText->begin(), s.errorText->end());
        // The NUL makes even an empty error text one byte long, so Block still stores it and the
        // stage doesn't look like one that is missing.
        text.push_back(0);
        return text;
    }
    // The zero fill matters: a table without entries never patches its offset word, which
    // therefore stays 0.
    std::vector<uint8_t> out(kShaderRecord_HeaderBytes, 0);
    Put32(out, 0, s.word0);
    Put32(out, kShaderRecord_BufferCount, uint32_t(s.buffers.size()));
    Put32(out, kShaderRecord_UniformCount, uint32_t(s.uniforms.size()));
    Put32(out, kShaderRecord_SamplerCount, uint32_t(s.samplers.size()));
    Put32(out, kShaderRecord_FourthCount, uint32_t(s.fourthCount));
    Put32(out, kShaderRecord_InputCount, uint32_t(s.inputs.size()));
    Put32(out, kShaderRecord_CodeSize, uint32_t(s.code.size()));

    std::vector<PendingName> names;
    if (!s.buffers.empty()) Put32(out, kShaderRecord_Buffers, Here(out));
    for (const ShaderBufferDesc& b : s.buffers) {
        // Records where the name offset belongs before the placeholder is added. Buffer entries
        // are 20 bytes, so two of them start at 52 and 72 and the next table at 92.
        names.push_back({out.size(), &b.name});
        Add32(out, 0);
        Add32(out, uint32_t(b.slot));
        Add32(out, 0);
        Add32(out, 0);
        Add32(out, uint32_t(b.size));
    }
    if (!s.uniforms.empty()) Put32(out, kShaderRecord_Uniforms, Here(out));
    for (const ShaderUniformDesc& u : s.uniforms) {
        names.push_back({out.size(), &u.name});
        Add32(out, 0);
        // The order of this list is the stored word order; with the name offset an entry takes 32
        // bytes.
        for (int32_t v : {u.buffer, u.offset, u.size, u.type, u.columns, u.rows, u.elements}) Add32(out, uint32_t(v));
    }
    if (!s.samplers.empty()) Put32(out, kShaderRecord_Samplers, Here(out));
    for (const ShaderSamplerDesc& t : s.samplers) {
        names.push_back({out.size(), &t.name});
        Add32(out, 0);
        Add32(out, uint32_t(t.reg));
        Add32(out, 0);
    }
    if (s.fourthCount > 0) {
        Put32(out, kShaderRecord_Fourth, Here(out));
        out.resize(out.size() + 12 * size_t(s.fourthCount), 0);
    }
    if (!s.inputs.empty()) Put32(out, kShaderRecord_Inputs, Here(out));
    for (const ShaderInputDesc& in : s.inputs) {
        names.push_back({out.size(), &in.semantic});
        Add32(out, 0);
        Add32(out, uint32_t(in.index));
        Add32(out, 0);
        Add32(out, 0);
        Add32(out, 0);
    }
    for (const PendingName& n : names) {
        // The offset is taken before the text is appended. With a single buffer named "Globals"
        // and no other table, the entry fills 52 to 71, the name starts at 72 and, with its NUL,
        // ends at 80, which becomes the code offset.
        Put32(out, n.slot, Here(out));
        out.insert(out.end(), n.text->begin(), n.text->end());
        out.push_back(0);
    }
    while (out.size() % 4) out.push_back(0);
    // Patched even when the code is empty: the offset then points at the lone NUL while the size
    // word stays 0.
    Put32(out, kShaderRecord_Code, Here(out));
    out.insert(out.end(), s.code.begin(), s.code.end());
    out.push_back(0);
    while (out.size() % 4) out.push_back(0);
    return out;
}

ChunkSource ShaderChunk(std::vector<ShaderDesc> shaders, std::vector<size_t> absent) {
    // Shared ownership keeps the list alive for as long as the returned source exists, and copies
    // of the lambda refer to one list instead of duplicating every code block.
    auto held = std::make_shared<std::vector<ShaderDesc>>(std::move(shaders));
    return {"SHDR", nullptr, [held, absent](DataWriter&, ChunkWriter& c) {
                const uint32_t first = c.BeginList(static_cast<uint32_t>(held->size()));
                for (size_t i = 0; i < held->size(); ++i) {
                    bool skip = false;
                    for (size_t a : absent) skip = skip || a == i;
                    // The entry is skipped but still counted, so later shaders keep their ids.
                    // Positions beyond the list match nothing.
                    if (skip) continue;
                    const ShaderDesc& d = (*held)[i];
                    c.Align(4);
                    c.PatchOffset(first + 4 * uint32_t(i), c.Here());
                    c.String(d.name);
                    // Bit 31 is the extended flag: kind 1 gives 0x80000001 when extended and 1
                    // otherwise.
                    c.U32(uint32_t(d.kind) | (d.extended ? 0x80000000u : 0u));
                    uint32_t code[8];
                    // All eight words are reserved together so that they stay contiguous; the
                    // blocks they point to can only follow the last fixed field. Indexes 0 to 5
                    // belong to otherCode, 6 to the vertex stage and 7 to the pixel stage.
                    for (uint32_t& slot : code) slot = c.ReserveU32();
                    c.U32(static_cast<uint32_t>(d.attributes.size()));
                    for (const std::string& a : d.attributes) c.String(a);
                    // These hold slot positions in the chunk, not code offsets. They are valid
                    // only under the same version tests that reserve them, so the patching
                    // conditions further down must match these.
                    uint32_t further[4] = {}, furtherSize[4] = {}, last[2] = {};
                    if (d.extended) {
                        c.U32(d.version);
                        if (d.version > 0)
                            for (int k = 0; k < 4; ++k) {
                                further[k] = c.ReserveU32();
                                furtherSize[k] = c.ReserveU32();
                            }
                        if (d.version >= 2)
                            for (uint32_t& slot : last) {
                                slot = c.ReserveU32();
                                c.U32(0);  // not read
                            }
                    }
                    for (int k = 0; k < 6; ++k) Block(c, code[k], d.otherCode[size_t(k)]);
                    if (d.vertex) Block(c, code[6], EncodeShaderStageRecord(*d.vertex));
                    if (d.pixel) Block(c, code[7], EncodeShaderStageRecord(*d.pixel));
                    if (d.extended && d.version > 0)
                        for (int k = 0; k < 4; ++k) {
                            // The size is patched for an empty block too, giving the pair offset
                            // 0, size 0.
                            c.PatchU32(furtherSize[k], static_cast<uint32_t>(d.furtherCode[size_t(k)].size()));
                            Block(c, further[k], d.furtherCode[size_t(k)]);
                        }
                    if (d.extended && d.version >= 2)
                        for (int k = 0; k < 2; ++k) Block(c, last[k], d.lastCode[size_t(k)]);
                }
                // A text block may end on any byte: the chunks after this one
                // (texture page entries, read in place) keep their alignment.
                c.Align(4);
            }};
}
