// Writes the debug side file beside a bytecode game.
#include "tools/datafile/ZnDebugWriter.h"

#include <cstdio>

#include "tools/datafile/DataWriter.h"

namespace {

// Leaves Pos() just past the zero byte, so a caller finds the text's first byte by stepping back
// its size plus one. From an aligned position 8, "abc" puts its length at 8, its bytes at 12 to 14
// and the zero at 15. Pos() is then 16, and 16 - 3 - 1 = 12.
void Text(ChunkWriter& c, const std::string& text) {
    c.Align(4);
    c.U32(static_cast<uint32_t>(text.size()));
    c.Raw(text.data(), text.size());
    c.U8(0);
}

}  // namespace

bool ZnDebug_Write(const ZnDebugDesc& desc, std::vector<uint8_t>* out, std::string* error) {
    // All tables are checked before anything is built, so a refused description leaves *out
    // untouched. Equal neighbouring offsets pass; only a decrease or a negative value fails.
    for (size_t i = 0; i < desc.code.size(); ++i) {
        if (!desc.code[i].lines) continue;
        const std::vector<ZnDebugLine>& lines = *desc.code[i].lines;
        for (size_t k = 0; k < lines.size(); ++k) {
            // The runner's lookup walks the table in order and stops at the
            // first record past the offset; an unordered table would misplace lines.
            if ((k > 0 && lines[k].codeOffset < lines[k - 1].codeOffset) || lines[k].codeOffset < 0 ||
                lines[k].sourcePos < 0) {
                *error = "code " + std::to_string(i) + ": line record " + std::to_string(k) +
                         " is out of order or negative";
                return false;
            }
        }
    }
    DataWriter w;
    const uint32_t count = static_cast<uint32_t>(desc.code.size());

    ChunkWriter& dbgi = w.AddChunk("DBGI");
    uint32_t first = dbgi.BeginList(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The slot of an entry without a table is skipped, not removed, so slot i still belongs to
        // code index i.
        if (!desc.code[i].lines) continue;
        const std::vector<ZnDebugLine>& lines = *desc.code[i].lines;
        dbgi.PatchOffset(first + 4 * i, dbgi.Here());
        // Counts words, not records: three records give 6.
        dbgi.U32(static_cast<uint32_t>(lines.size() * 2));
        for (const ZnDebugLine& l : lines) {
            dbgi.I32(l.codeOffset);
            dbgi.I32(l.sourcePos);
        }
    }

    ChunkWriter& scpt = w.AddChunk("SCPT");
    first = scpt.BeginList(count);
    // Position of each entry's reserved word. SCPT is reached in two steps, list slot to word and
    // word to text, so the words are laid out first and filled in once the second loop knows where
    // each text landed.
    std::vector<uint32_t> textWords(count, 0);
    for (uint32_t i = 0; i < count; ++i) {
        if (!desc.code[i].source) continue;
        scpt.PatchOffset(first + 4 * i, scpt.Here());
        textWords[i] = scpt.ReserveU32();
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!desc.code[i].source) continue;
        Text(scpt, *desc.code[i].source);
        scpt.PatchOffset(textWords[i], {scpt.Index(), scpt.Pos() - static_cast<uint32_t>(desc.code[i].source->size()) - 1});
    }
    scpt.Align(4);  // keeps the next chunk's words aligned

    ChunkWriter& inst = w.AddChunk("INST");
    const uint32_t instances = static_cast<uint32_t>(desc.instances.size());
    first = inst.BeginList(instances);
    for (uint32_t i = 0; i < instances; ++i) {
        Text(inst, desc.instances[i]);
        inst.PatchOffset(first + 4 * i, {inst.Index(), inst.Pos() - static_cast<uint32_t>(desc.instances[i].size()) - 1});
    }
    inst.Align(4);

    if (!w.Finish(out)) {
        *error = w.ErrorText();
        return false;
    }
    return true;
}

bool ZnDebug_WriteFile(const ZnDebugDesc& desc, const std::string& path, std::string* error) {
    std::vector<uint8_t> bytes;
    if (!ZnDebug_Write(desc, &bytes, error)) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot write " + path;
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test, so the file is closed even after a short write. Its result
    // matters because buffered bytes may fail to reach the disk only at that point.
    if (std::fclose(f) != 0 || !ok) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

// A mark with a position of its own keeps it; a negative one is looked up by line number. Marks
// are not sorted here, so ZnDebug_Write refuses a table whose marks came out of order.
std::vector<ZnDebugLine> ZnDebug_LinesFromMarks(const std::vector<AsmLineMark>& marks, std::string_view source) {
    // Character position (UTF-8 code points) of the start of each line.
    std::vector<int32_t> lineStarts{0};
    int32_t chars = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(source[i]);
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        ++chars;
        if (c == '\n') lineStarts.push_back(chars);
    }
    std::vector<ZnDebugLine> out;
    for (const AsmLineMark& m : marks) {
        int32_t pos = m.position;
        if (pos < 0) {
            const size_t line = m.line < 1 ? 1 : size_t(m.line);
            pos = line <= lineStarts.size() ? lineStarts[line - 1] : chars;
        }
        const ZnDebugLine rec{static_cast<int32_t>(m.offset), pos};
        // Compares with the last record only, which is enough when marks ascend: offsets 0, 4, 4
        // leave two records.
        if (!out.empty() && out.back().codeOffset == rec.codeOffset)
            out.back() = rec;
        else
            out.push_back(rec);
    }
    return out;
}

ZnDebugCode ZnDebug_CodeFromAsm(const AsmResult& code, const std::string& source) {
    ZnDebugCode c;
    c.lines = ZnDebug_LinesFromMarks(code.lines, source);
    c.source = source;
    return c;
}

ZnDebugDesc ZnDebug_FromBytecode(const BytecodeLinkDesc& link) {
    ZnDebugDesc d;
    for (const BytecodeDesc& e : link.entries) {
        ZnDebugCode c;
        c.source = e.source;
        // A source without line records still gets a table, an empty one. An entry with neither is
        // pushed all the same, to keep the indices in step.
        if (e.source || !e.debugLines.empty()) {
            c.lines.emplace();
            for (const auto& [offset, pos] : e.debugLines) c.lines->push_back({offset, pos});
        }
        d.code.push_back(std::move(c));
    }
    return d;
}

bool ZnDebug_HasDebugInfo(const BytecodeLinkDesc& link) {
    for (const BytecodeDesc& e : link.entries)
        if (e.source || !e.debugLines.empty()) return true;
    return false;
}

std::string ZnDebug_PathFor(const std::string& gamePath) {
    const size_t slash = gamePath.find_last_of("/\\");
    const size_t dot = gamePath.find_last_of('.');
    // A dot before the last separator belongs to a folder: "a.b/game" gives an empty path,
    // "a.b/game.win" gives "a.b/game.zndebug".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return gamePath.substr(0, dot) + ".zndebug";
}
