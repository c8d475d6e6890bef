// The data-file writer core: builds a "FORM" container chunk by chunk, the way
// the engine's loader reads it back.
//
// Chunks are filled with little-endian values. Anything that the file stores
// as a file offset (string references, resource lists, pointers between
// records) is written as a fixup that names its target (a position in some
// chunk, a named label, or a string) and is patched once the layout is known,
// so callers never compute offsets. Strings are interned: each distinct text
// is written once into the "STRG" chunk and every reference points at its text.
//
//   DataWriter w;
//   ChunkWriter& c = w.AddChunk("LANG");
//   c.U32(1); c.String("English"); ...
//   std::vector<uint8_t> bytes;
//   if (!w.Finish(&bytes)) puts(w.ErrorText().c_str());
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataWriter;

// A position in the file under construction: a chunk and an offset in its data.
struct DataPos {
    int chunk = -1;
    uint32_t offset = 0;
    bool Valid() const { return chunk >= 0; }
};

class ChunkWriter {
public:
    const std::string& Tag() const { return m_tag; }
    int Index() const { return m_index; }
    // Bytes written so far = offset of the next byte in the chunk's data.
    uint32_t Pos() const { return static_cast<uint32_t>(m_bytes.size()); }
    // The position of the next byte, for offsets that point here.
    DataPos Here() const { return {m_index, Pos()}; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16(uint16_t v);
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v);
    void I64(int64_t v) { U64(static_cast<uint64_t>(v)); }
    void F32(float v);
    void F64(double v);
    void Bool32(bool v) { U32(v ? 1u : 0u); }
    void Raw(const void* data, size_t size);
    void Zeros(size_t count);
    // Pads with zeros until the chunk-relative position is a multiple of n.
    void Align(uint32_t n);

    // A u32 written now and set later with PatchU32 (counts known at the end).
    uint32_t ReserveU32() {
        const uint32_t at = Pos();
        U32(0);
        return at;
    }
    void PatchU32(uint32_t at, uint32_t value);
    void PatchI32(uint32_t at, int32_t value) { PatchU32(at, static_cast<uint32_t>(value)); }

    // String reference: a u32 file offset of the interned text.
    void String(std::string_view text);
    // Null-able form: null writes 0 (no string).
    void StringOrNull(const char* text);
    // An empty text writes 0 (no string).
    void StringOrNone(std::string_view text);
    // Offset references, resolved when the file is laid out.
    void OffsetOf(DataPos target);                  // writes the u32 now
    void PatchOffset(uint32_t at, DataPos target);  // sets a reserved u32
    void OffsetOfLabel(const std::string& label);   // defined with DataWriter::Label, before or after
    void PatchOffsetToLabel(uint32_t at, const std::string& label);

    // A resource list: u32 count, then count reserved offsets. Returns the
    // position of the first entry slot; fill slot i with
    // PatchOffset(first + 4 * i, pos), or leave it 0 for an absent entry.
    uint32_t BeginList(uint32_t count);

private:
    friend class DataWriter;
    ChunkWriter(DataWriter* owner, std::string tag, int index) : m_owner(owner), m_tag(std::move(tag)), m_index(index) {}

    enum class FixKind { Pos, Label, String };
    struct Fixup {
        uint32_t at;
        FixKind kind;
        DataPos pos;
        std::string label;  // Label
        uint32_t string;    // String: interned id
    };

    DataWriter* m_owner;
    std::string m_tag;
    int m_index;
    std::vector<uint8_t> m_bytes;
    std::vector<Fixup> m_fixups;
};

class DataWriter {
public:
    DataWriter();
    ~DataWriter();
    DataWriter(const DataWriter&) = delete;
    DataWriter& operator=(const DataWriter&) = delete;

    // Appends a chunk; chunks are written in the order they are added. The
    // returned writer stays valid for the writer's lifetime. Tags are four characters.
    ChunkWriter& AddChunk(std::string_view tag);
    // Places the string table here. When never called and a string was used,
    // "STRG" is appended at the end.
    ChunkWriter& AddStringChunk() { return AddChunk("STRG"); }
    ChunkWriter* FindChunk(std::string_view tag);
    ChunkWriter& Chunk(int index) { return *m_chunks[static_cast<size_t>(index)]; }
    int ChunkCount() const { return static_cast<int>(m_chunks.size()); }

    // Interns a text (each distinct text is stored once) and returns its id.
    uint32_t Intern(std::string_view text);
    uint32_t StringCount() const { return static_cast<uint32_t>(m_strings.size()); }

    // Names a position so that other chunks can point at it by name.
    void Label(const std::string& name, DataPos pos);
    bool HasLabel(const std::string& name) const { return m_labels.count(name) != 0; }

    // Resource indices by name, per kind ("sprite", "object", "room", ...): the
    // description layer declares every resource before writing, so that any
    // chunk can turn a name into an index.
    void DeclareIndex(const std::string& kind, const std::string& name, int32_t index);
    // The index of a declared name; -1 and an error when it is not declared.
    int32_t IndexOf(const std::string& kind, const std::string& name);
    // As IndexOf for an optional reference: an empty name gives -1 without an error.
    int32_t IndexOfOptional(const std::string& kind, const std::string& name) {
        return name.empty() ? -1 : IndexOf(kind, name);
    }
    bool HasIndex(const std::string& kind, const std::string& name) const;

    // Records an error; Finish fails when any was recorded.
    void Error(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    bool HasErrors() const { return !m_errors.empty(); }
    const std::vector<std::string>& Errors() const { return m_errors; }
    std::string ErrorText() const;  // all errors, one a line

    // Lays the file out, patches every reference and returns the bytes. False
    // (with errors) for an undefined label, a bad tag or a file of 4 GiB or more.
    bool Finish(std::vector<uint8_t>* out);
    // Finish, then write the bytes to a file (replaced atomically).
    bool WriteFile(const std::string& path);

    // File offset of a position; valid only inside Finish and after it.
    uint64_t FileOffset(DataPos pos) const;

private:
    void BuildStringChunk(ChunkWriter& strg);

    std::vector<std::unique_ptr<ChunkWriter>> m_chunks;
    std::vector<std::string> m_strings;
    std::map<std::string, uint32_t, std::less<>> m_stringIds;
    std::vector<uint32_t> m_stringTextPos;  // per string: offset of its text in STRG's data
    std::map<std::string, DataPos> m_labels;
    std::map<std::string, std::map<std::string, int32_t>> m_indices;
    std::vector<uint64_t> m_chunkOffsets;   // file offset of each chunk's data, after layout
    std::vector<std::string> m_errors;
    int m_stringChunk = -1;
};

// Reads a whole file into bytes; false when it cannot be read.
bool DataWriter_ReadFile(const std::string& path, std::vector<uint8_t>* out);
