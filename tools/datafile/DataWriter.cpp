// The data-file writer core: chunks, interned strings, fixups and layout.
#include "tools/datafile/DataWriter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Collects the chunks of a data file in memory and writes them out as one FORM container.
// ChunkWriter methods append little-endian values; a reference whose file offset is not yet known
// gets a reserved word and a fixup naming a position, label or string. DataWriter::Finish builds
// the string chunk, lays the chunks out, copies them and resolves the fixups against that layout.
// Errors are gathered along the way instead of stopping the caller, and they make Finish fail.
void Store32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Finish copies exactly four tag bytes into the chunk head, so a shorter tag must not get that
// far.
bool ValidTag(std::string_view tag) {
    if (tag.size() != 4) return false;
    for (char c : tag)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// ChunkWriter

void ChunkWriter::U16(uint16_t v) {
    m_bytes.push_back(uint8_t(v));
    m_bytes.push_back(uint8_t(v >> 8));
}

void ChunkWriter::U32(uint32_t v) {
    const size_t at = m_bytes.size();
    m_bytes.resize(at + 4);
    Store32(m_bytes.data() + at, v);
}

// Low half first, which keeps all eight bytes in little-endian order.
void ChunkWriter::U64(uint64_t v) {
    U32(uint32_t(v));
    U32(uint32_t(v >> 32));
}

// Writes the bit pattern, not a converted number: 1.0f becomes 0x3F800000.
void ChunkWriter::F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

void ChunkWriter::F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    U64(bits);
}

// The data must not lie inside this chunk's own buffer, since the insert may move it.
void ChunkWriter::Raw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void ChunkWriter::Zeros(size_t count) { m_bytes.resize(m_bytes.size() + count, 0); }

// Pads with zeros, counting from the start of the chunk and not of the file; Finish adds no
// padding between chunks. The early return also keeps n = 0 out of the modulo.
void ChunkWriter::Align(uint32_t n) {
    if (n <= 1) return;
    while (m_bytes.size() % n) m_bytes.push_back(0);
}

void ChunkWriter::PatchU32(uint32_t at, uint32_t value) {
    // Widened to size_t before adding, so an offset near the 32-bit limit does not wrap on a
    // 64-bit build and pass the test.
    if (size_t(at) + 4 > m_bytes.size()) {
        m_owner->Error("chunk %s: patch at %u lies past its end (%zu)", m_tag.c_str(), at, m_bytes.size());
        return;
    }
    Store32(m_bytes.data() + at, value);
}

void ChunkWriter::String(std::string_view text) {
    const uint32_t id = m_owner->Intern(text);
    // Stores the string's id, because its file offset is unknown until Finish has built STRG.
    m_fixups.push_back({ReserveU32(), FixKind::String, {}, {}, id});
}

// Null becomes a zero word, while an empty string is interned and gets a real offset. StringOrNone
// writes zero for the empty string instead.
void ChunkWriter::StringOrNull(const char* text) {
    if (text)
        String(text);
    else
        U32(0);
}

void ChunkWriter::StringOrNone(std::string_view text) {
    if (text.empty())
        U32(0);
    else
        String(text);
}

void ChunkWriter::OffsetOf(DataPos target) { PatchOffset(ReserveU32(), target); }

void ChunkWriter::PatchOffset(uint32_t at, DataPos target) {
    if (!target.Valid()) {
        m_owner->Error("chunk %s: offset at %u names no position", m_tag.c_str(), at);
        return;
    }
    m_fixups.push_back({at, FixKind::Pos, target, {}, 0});
}

void ChunkWriter::OffsetOfLabel(const std::string& label) { PatchOffsetToLabel(ReserveU32(), label); }

// The name is looked up in Finish, so the label may be defined after this call.
void ChunkWriter::PatchOffsetToLabel(uint32_t at, const std::string& label) {
    m_fixups.push_back({at, FixKind::Label, {}, label, 0});
}

// Writes the count and that many zero words, and returns the position of the first. The caller
// fills slot i at first + 4 * i; a slot left alone stays 0.
uint32_t ChunkWriter::BeginList(uint32_t count) {
    U32(count);
    const uint32_t first = Pos();
    Zeros(size_t(count) * 4);
    return first;
}

// ---------------------------------------------------------------------------
// DataWriter

DataWriter::DataWriter() = default;
DataWriter::~DataWriter() = default;

ChunkWriter& DataWriter::AddChunk(std::string_view tag) {
    // A bad tag is recorded but the chunk is still added, so the caller gets a usable reference
    // and Finish refuses the file.
    if (!ValidTag(tag)) Error("chunk tag \"%.*s\" is not four printable characters", int(tag.size()), tag.data());
    const int index = static_cast<int>(m_chunks.size());
    // Chunks are held by pointer, so references returned earlier stay valid as the list grows. The
    // index is what a DataPos uses to name its chunk.
    m_chunks.emplace_back(new ChunkWriter(this, std::string(tag), index));
    if (tag == "STRG") {
        if (m_stringChunk >= 0) Error("the string chunk STRG was added twice");
        m_stringChunk = index;
    }
    return *m_chunks.back();
}

ChunkWriter* DataWriter::FindChunk(std::string_view tag) {
    for (auto& c : m_chunks)
        if (c->Tag() == tag) return c.get();
    return nullptr;
}

// Equal texts share one id, which is the position in m_strings and later the slot in STRG.
uint32_t DataWriter::Intern(std::string_view text) {
    auto it = m_stringIds.find(text);
    if (it != m_stringIds.end()) return it->second;
    const uint32_t id = static_cast<uint32_t>(m_strings.size());
    m_strings.emplace_back(text);
    m_stringIds.emplace(std::string(text), id);
    return id;
}

void DataWriter::Label(const std::string& name, DataPos pos) {
    if (!pos.Valid()) {
        Error("label \"%s\" names no position", name.c_str());
        return;
    }
    if (!m_labels.emplace(name, pos).second) Error("label \"%s\" is defined twice", name.c_str());
}

void DataWriter::DeclareIndex(const std::string& kind, const std::string& name, int32_t index) {
    // emplace leaves an existing entry alone, so the first index stays after a duplicate is
    // reported.
    if (!m_indices[kind].emplace(name, index).second) Error("%s \"%s\" is declared twice", kind.c_str(), name.c_str());
}

// A missing name records an error and gives -1, so the caller can go on and further problems
// surface in the same run. HasIndex asks without recording anything.
int32_t DataWriter::IndexOf(const std::string& kind, const std::string& name) {
    auto k = m_indices.find(kind);
    if (k != m_indices.end()) {
        auto n = k->second.find(name);
        if (n != k->second.end()) return n->second;
    }
    Error("unknown %s \"%s\"", kind.c_str(), name.c_str());
    return -1;
}

bool DataWriter::HasIndex(const std::string& kind, const std::string& name) const {
    auto k = m_indices.find(kind);
    return k != m_indices.end() && k->second.count(name) != 0;
}

void DataWriter::Error(const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    // Messages longer than 511 characters are cut, not overrun.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    m_errors.emplace_back(text);
}

std::string DataWriter::ErrorText() const {
    std::string s;
    for (const auto& e : m_errors) s += e + "\n";
    return s;
}

// Meaningful once Finish has laid the chunks out; before that m_chunkOffsets is empty and the
// answer is 0.
uint64_t DataWriter::FileOffset(DataPos pos) const {
    if (!pos.Valid() || size_t(pos.chunk) >= m_chunkOffsets.size()) return 0;
    return m_chunkOffsets[size_t(pos.chunk)] + pos.offset;
}

// STRG: u32 count, count offsets of records {u32 length, bytes, 0}. References
// elsewhere point at the text, 4 bytes into the record.
void DataWriter::BuildStringChunk(ChunkWriter& strg) {
    // Starts from nothing, so a second Finish does not append the strings again.
    strg.m_bytes.clear();
    strg.m_fixups.clear();
    const uint32_t count = static_cast<uint32_t>(m_strings.size());
    const uint32_t first = strg.BeginList(count);
    m_stringTextPos.assign(count, 0);
    // For "ab" and "c" the slots sit at 4 and 8. The first record starts at 12 with its text at
    // 16; its zero byte is at 18, so the next record is aligned to 20 and its text lies at 24.
    for (uint32_t i = 0; i < count; ++i) {
        strg.Align(4);
        strg.PatchOffset(first + 4 * i, strg.Here());
        strg.U32(static_cast<uint32_t>(m_strings[i].size()));
        m_stringTextPos[i] = strg.Pos();
        strg.Raw(m_strings[i].data(), m_strings[i].size());
        strg.U8(0);
    }
}

bool DataWriter::Finish(std::vector<uint8_t>* out) {
    out->clear();
    // Must precede the layout, since the string chunk's size counts there. A STRG added by the
    // caller keeps its place in the order.
    if (m_stringChunk < 0 && !m_strings.empty()) AddStringChunk();
    if (m_stringChunk >= 0) BuildStringChunk(*m_chunks[size_t(m_stringChunk)]);

    // Layout: the container head, then each chunk's tag, length and data.
    m_chunkOffsets.assign(m_chunks.size(), 0);
    uint64_t at = 8;
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        // Records where the data begins, past the tag and length. If the first chunk holds 12
        // bytes, its data is at 16, the next head at 28 and that chunk's data at 36.
        m_chunkOffsets[i] = at + 8;
        at += 8 + m_chunks[i]->m_bytes.size();
    }
    if (at > UINT32_MAX) Error("the file would be %llu bytes; the container holds at most 4 GiB", (unsigned long long)at);
    // Leaves before anything is copied: the casts to 32 bits below rely on the size check, and the
    // tag copy on valid tags.
    if (HasErrors()) return false;

    out->resize(static_cast<size_t>(at));
    uint8_t* p = out->data();
    std::memcpy(p, "FORM", 4);
    Store32(p + 4, static_cast<uint32_t>(at - 8));
    for (size_t i = 0; i < m_chunks.size(); ++i) {
        ChunkWriter& c = *m_chunks[i];
        uint8_t* head = p + m_chunkOffsets[i] - 8;
        std::memcpy(head, c.m_tag.data(), 4);
        Store32(head + 4, static_cast<uint32_t>(c.m_bytes.size()));
        if (!c.m_bytes.empty()) std::memcpy(head + 8, c.m_bytes.data(), c.m_bytes.size());
        // Fixups are written into the output, not the chunk's own bytes, so the chunks keep their
        // placeholders.
        for (const auto& f : c.m_fixups) {
            uint64_t target = 0;
            switch (f.kind) {
                case ChunkWriter::FixKind::Pos:
                    // An offset equal to the size is allowed and means the end of the chunk.
                    if (size_t(f.pos.chunk) >= m_chunks.size() ||
                        f.pos.offset > m_chunks[size_t(f.pos.chunk)]->m_bytes.size()) {
                        Error("chunk %s: offset at %u points outside its target chunk", c.m_tag.c_str(), f.at);
                        // Goes on to the next fixup, so one run can report several bad references.
                        continue;
                    }
                    target = FileOffset(f.pos);
                    break;
                case ChunkWriter::FixKind::Label: {
                    auto it = m_labels.find(f.label);
                    if (it == m_labels.end()) {
                        Error("chunk %s: label \"%s\" is not defined", c.m_tag.c_str(), f.label.c_str());
                        continue;
                    }
                    target = FileOffset(it->second);
                    break;
                }
                case ChunkWriter::FixKind::String:
                    // m_stringTextPos points past the length word, so the reference lands on the
                    // text.
                    target = FileOffset({m_stringChunk, m_stringTextPos[f.string]});
                    break;
            }
            if (size_t(f.at) + 4 > c.m_bytes.size()) {
                Error("chunk %s: fixup at %u lies past its end", c.m_tag.c_str(), f.at);
                continue;
            }
            Store32(head + 8 + f.at, static_cast<uint32_t>(target));
        }
    }
    // Checked again because resolving fixups can add errors; the half-patched output is then
    // discarded.
    if (HasErrors()) {
        out->clear();
        return false;
    }
    return true;
}

bool DataWriter::WriteFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!Finish(&bytes)) return false;
    // Written beside the target and renamed afterwards, so a failed Finish or write leaves an
    // existing file at `path` untouched. The inner block closes the stream before the rename.
    const std::string tmp = path + ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) {
            Error("cannot create %s", tmp.c_str());
            return false;
        }
        f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!f) {
            Error("cannot write %s", tmp.c_str());
            return false;
        }
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        Error("cannot replace %s", path.c_str());
        return false;
    }
    return true;
}

bool DataWriter_ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    f.seekg(0, std::ios::end);
    const std::streamoff size = f.tellg();
    // tellg gives -1 on failure, which must not reach the resize.
    if (size < 0) return false;
    f.seekg(0);
    out->resize(size_t(size));
    if (size > 0) f.read(reinterpret_cast<char*>(out->data()), size);
    // An empty file succeeds with an empty vector. After a failed read `out` already has its new
    // size, so its content counts only when this is true.
    return bool(f);
}
