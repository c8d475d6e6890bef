// Writing a game description chunk by chunk.
#include "tools/datafile/GameDescription.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// ---------------------------------------------------------------------------
// GEN8

uint32_t RoomOrderAt(uint8_t version) {
    // The byte position in the header chunk where the room count must start. Up to version 7 that
    // is 4 bytes of flags and version, two 4-byte names, three words and 12 identifier bytes: 4 +
    // 8 + 12 + 12 = 36. Each later step is the size of the field that version adds, for example 8
    // bytes of build flags from 104 to 112.
    if (version <= 7) return 36;
    if (version <= 9) return 100;
    if (version == 10) return 104;
    if (version == 11) return 112;
    if (version == 12) return 120;
    if (version == 13) return 124;
    return 128;
}

// Writes fields in strict file order, since readers find them by position. Any field added here
// must also be counted in RoomOrderAt.
void WriteHeader(const HeaderDesc& h, DataWriter& w, ChunkWriter& c) {
    const uint8_t v = h.formatVersion;
    c.U8(h.debugByte);
    c.U8(v);
    c.U16(0);
    c.String(h.gameName);
    c.String(h.configName);
    c.U32(h.lastInstanceId);
    c.U32(h.lastTileId);
    c.U32(h.gameId);
    if (v <= 7) {
        // The old layout keeps its room order where the newer one has the rest of
        // the identifier and the names; the early reading still finds words at 40 and 44.
        c.Raw(h.gameIdentifier, 12);
    } else {
        c.Raw(h.gameIdentifier, 16);
        c.String(h.projectName);
        c.U32(h.majorVersion);
        for (uint32_t n : h.versionNumbers) c.U32(n);
        c.I32(h.windowWidth);
        c.I32(h.windowHeight);
        c.U32(h.infoFlags);
        c.Zeros(28);
        // The additions are cumulative: version 12 also carries what 10 and 11 brought in. The
        // order of these tests is the order in the file.
        if (v >= 10) {
            // A missing display name still takes its word, or everything after it would move up by
            // four bytes.
            if (h.displayName)
                c.String(*h.displayName);
            else
                c.U32(0);
        }
        if (v >= 11) c.U64(h.buildFlags);
        if (v >= 12) c.U64(h.featureFlags);
        if (v >= 13) c.I32(h.steamAppId);
        if (v >= 14) c.U32(h.word124);
    }
    // Catches a field list that no longer agrees with RoomOrderAt. Writing goes on, but the
    // recorded error makes WriteGameData fail.
    if (c.Pos() != RoomOrderAt(v)) w.Error("header layout: room order at %u, expected %u", c.Pos(), RoomOrderAt(v));
    // Names win over raw indices when both are given. With neither, the second branch writes a
    // count of 0.
    if (!h.roomOrder.empty()) {
        c.U32(static_cast<uint32_t>(h.roomOrder.size()));
        for (const auto& name : h.roomOrder) c.I32(w.IndexOf("room", name));
    } else {
        c.U32(static_cast<uint32_t>(h.roomOrderIndices.size()));
        for (int32_t index : h.roomOrderIndices) c.I32(index);
    }
    // These fields follow the variable-length room order, so their position depends on the number
    // of rooms.
    if (v >= 14 && h.majorVersion > 1) {
        c.Zeros(40);
        c.F32(h.gameSpeed);
    }
    // With no rooms the old header ends at 40 and gets 8 zero bytes; with one it ends at 44 and
    // gets 4. From two rooms on, the room order itself covers both words.
    if (v <= 7 && c.Pos() < 48) c.Zeros(48 - c.Pos());
}

// ---------------------------------------------------------------------------
// OPTN

void WriteConstants(const OptionsDesc& o, ChunkWriter& c) {
    // Sleep margin and draw colour travel as constants with reserved "@@" names, ahead of the
    // user's own. They are merged first so that the count covers them: both settings plus three
    // constants make 5.
    std::vector<std::pair<std::string, std::string>> all;
    if (o.sleepMargin) all.emplace_back("@@SleepMargin", std::to_string(*o.sleepMargin));
    if (o.drawColour) all.emplace_back("@@DrawColour", *o.drawColour);
    all.insert(all.end(), o.constants.begin(), o.constants.end());
    c.U32(static_cast<uint32_t>(all.size()));
    for (const auto& [name, value] : all) {
        c.String(name);
        c.String(value);
    }
}

// The label is set by WriteRegions, which normally runs after this chunk is written, so only a
// reference to it is stored here. Zero stands for no image.
void WriteLoadingImage(const OptionsDesc& o, ChunkWriter& c) {
    if (o.loadingImage.empty())
        c.U32(0);
    else
        c.OffsetOfLabel(TextureRegionLabel(o.loadingImage));
}

// Two layouts of the same settings: the old one spends a word on each switch, the new one packs
// the switches into one flag word. The numbers in the trailing comments are byte offsets in the
// chunk; inserting or dropping a field shifts all that follow.
void WriteOptions(const OptionsDesc& o, ChunkWriter& c) {
    if (o.oldLayout) {
        const bool words[] = {o.fullScreen, o.option1, o.newAudio, o.option3, o.showCursor};
        for (bool b : words) c.Bool32(b);
        c.I32(o.optionNumber1);   // 20
        c.Bool32(o.option5);
        c.Bool32(o.option6);
        c.I32(o.windowColour);    // 32
        c.Bool32(o.changeDisplayMode);
        c.I32(o.colourDepthCode);
        c.I32(o.resolutionCode);
        c.I32(o.frequencyCode);   // 48
        c.Bool32(o.option8);
        c.I32(o.optionNumber2);   // 56
        const bool block[] = {o.altEnter, o.option10, o.option11, o.option12, o.option13, o.option14};
        for (bool b : block) c.Bool32(b);  // 60 to 80
        c.I32(o.optionNumber3);   // 84
        c.Bool32(o.freezeWhenInactive);
        c.Bool32(o.option16);     // 92
        c.Zeros(8);               // 96
        WriteLoadingImage(o, c);  // 104
        c.Bool32(o.option17);
        c.U32(o.optionNumber4);   // 112
        c.Bool32(o.option18);
        c.U32(0);                 // 120
        c.Bool32(o.option20);
        c.Bool32(o.abortOnAllErrors);
        c.Bool32(o.option22);
        c.Bool32(o.option23);     // 136
        WriteConstants(o, c);     // 140
        return;
    }
    // The position in this array is the bit number: fullScreen is bit 0, newAudio bit 2,
    // fileSandboxOff bit 28. The bare false holds bit 19 open, just as the old layout writes a
    // zero word between option18 and option20. Removing it would shift every later flag down by
    // one.
    const bool bits[29] = {o.fullScreen, o.option1,  o.newAudio, o.option3,  o.showCursor, o.option5,
                           o.option6,    o.changeDisplayMode, o.option8, o.altEnter, o.option10, o.option11,
                           o.option12,   o.option13, o.option14, o.freezeWhenInactive, o.option16, o.option17,
                           o.option18,   false,      o.option20, o.abortOnAllErrors, o.option22, o.option23,
                           o.frontTouch, o.rearTouch, o.fastCollision, o.fastCollisionCompat, o.fileSandboxOff};
    uint32_t flags = 0;
    for (int i = 0; i < 29; ++i)
        if (bits[i]) flags |= 1u << i;
    // The new layout opens with -1, where the old one has the fullScreen switch, followed by its
    // own version number.
    c.I32(-1);
    c.U32(o.layoutVersion);
    c.U32(flags);
    c.U32(0);
    c.I32(o.optionNumber1);   // 16
    c.I32(o.windowColour);
    c.I32(o.colourDepthCode);
    c.I32(o.resolutionCode);
    c.I32(o.frequencyCode);   // 32
    c.I32(o.optionNumber2);
    c.I32(o.optionNumber3);   // 40
    c.Zeros(8);
    WriteLoadingImage(o, c);  // 52
    c.U32(o.optionNumber4);
    WriteConstants(o, c);     // 60
}

// ---------------------------------------------------------------------------
// LANG

void WriteLanguages(const LanguagesDesc& l, DataWriter& w, ChunkWriter& c) {
    // Keys are stored once and each language then lists its texts in key order, so a text is
    // matched to its key by position alone.
    c.U32(0);
    c.U32(static_cast<uint32_t>(l.languages.size()));
    c.U32(static_cast<uint32_t>(l.keys.size()));
    for (const auto& key : l.keys) c.String(key);
    for (const auto& lang : l.languages) {
        if (lang.texts.size() != l.keys.size())
            w.Error("language \"%s\" has %zu texts for %zu keys", lang.name.c_str(), lang.texts.size(), l.keys.size());
        c.String(lang.name);
        c.String(lang.region);
        // Exactly one text per key is written whatever the language supplies: with 3 keys and 2
        // texts the third becomes an empty string, and surplus texts are dropped. The following
        // language therefore still starts where it should, although the mismatch has been recorded
        // as an error.
        for (size_t k = 0; k < l.keys.size(); ++k) c.String(k < lang.texts.size() ? lang.texts[k] : std::string());
    }
}

// ---------------------------------------------------------------------------
// TPAG and TXTR

void WriteRegions(const GameDescription& d, DataWriter& w, ChunkWriter& c) {
    // BeginList returns the position of the first slot in the offset table; slot i lies 4 * i
    // bytes further and is filled in once its record's place is known. The other lists in this
    // code work the same way.
    const uint32_t first = c.BeginList(static_cast<uint32_t>(d.textureRegions.size()));
    for (size_t i = 0; i < d.textureRegions.size(); ++i) {
        const TextureRegionDesc& r = d.textureRegions[i];
        c.PatchOffset(first + 4 * uint32_t(i), c.Here());
        // Lets other chunks refer to the region by name, as the loading image in OPTN does.
        w.Label(TextureRegionLabel(r.name), c.Here());
        const int16_t fields[] = {r.x,           r.y,          r.width,     r.height,     r.xOffset, r.yOffset,
                                  r.targetWidth, r.targetHeight, r.fullWidth, r.fullHeight};
        for (int16_t f : fields) c.I16(f);
        // A raw page index takes precedence. Otherwise the page name is looked up among the
        // texture indices that WriteGameData declares before any chunk is written.
        c.I16(r.pageIndex ? *r.pageIndex : static_cast<int16_t>(w.IndexOf("texture", r.page)));
    }
}

// Works in two passes: first all the page records, each with a reserved slot for its data offset,
// then the image data behind them.
void WritePages(const GameDescription& d, ChunkWriter& c) {
    const bool major2 = d.header.majorVersion > 1;
    const uint32_t first = c.BeginList(static_cast<uint32_t>(d.texturePages.size()));
    std::vector<uint32_t> dataSlots;
    for (size_t i = 0; i < d.texturePages.size(); ++i) {
        const TexturePageDesc& p = d.texturePages[i];
        c.PatchOffset(first + 4 * uint32_t(i), c.Here());
        c.U32(p.flags);
        // The extra word makes a record 12 bytes long instead of 8, depending on the header's
        // major version.
        if (major2) c.U32(p.extra);
        dataSlots.push_back(c.ReserveU32());
    }
    for (size_t i = 0; i < d.texturePages.size(); ++i) {
        const TexturePageDesc& p = d.texturePages[i];
        // A page without image data keeps its record, so the indices of the pages after it do not
        // change.
        if (p.image.empty()) continue;
        // Padding has to come before Here(), or the stored offset would point at the padding
        // instead of the image.
        c.Align(16);
        c.PatchOffset(dataSlots[i], c.Here());
        c.Raw(p.image.data(), p.image.size());
    }
}

// ---------------------------------------------------------------------------
// GLOB, TKEN

void WriteCodeList(const std::vector<std::string>& names, DataWriter& w, ChunkWriter& c) {
    // Shared by GLOB and TKEN: a count followed by code indices, resolved from the names declared
    // under "code".
    c.U32(static_cast<uint32_t>(names.size()));
    for (const auto& name : names) c.I32(w.IndexOf("code", name));
}

// ---------------------------------------------------------------------------
// CODE, FUNC, VARI

struct BytecodeLayout {
    // Filled by WriteCode and read by WriteChain. The pointer stays null when no CODE chunk has
    // been written, and WriteChain tests for that.
    ChunkWriter* code = nullptr;
    // The length is that of the entry's own words even for a parent, so a site inside a child must
    // name the child.
    std::map<std::string, std::pair<uint32_t, uint32_t>> where;  // name -> (position in CODE, length)
};

// String operands hold the index of their text in the file's string table.
void PatchCodeStrings(const BytecodeDesc& e, DataWriter& w, ChunkWriter& c, uint32_t codeAt) {
    for (const auto& [offset, text] : e.strings) {
        // The sum is made in 64 bits so that an offset near the 32-bit limit cannot wrap round and
        // pass. In 8 bytes of code, offset 4 is the last that fits.
        if (uint64_t(offset) + 4 > e.code.size()) {
            w.Error("code \"%s\": string operand at %u lies outside the code", e.name.c_str(), offset);
            continue;
        }
        c.PatchU32(codeAt + offset, w.Intern(text));
    }
}

// Writes the entry records and the bytecode, and notes where each entry landed for the reference
// chains. Old-format code follows its record directly; new-format code comes after all the records
// and is reached through an offset field.
void WriteCode(const BytecodeLinkDesc& b, bool newFormat, DataWriter& w, ChunkWriter& c, BytecodeLayout* layout) {
    layout->code = &c;
    // A parent's block holds its own words and then its children's; only
    // top-level entries have one.
    std::map<std::string, uint32_t> blockLength;
    // Top-level entries are collected first because a child may be listed ahead of its parent.
    // Children are not in the map, so naming one as a parent is reported as an error: nesting goes
    // one level deep.
    for (const BytecodeDesc& e : b.entries)
        if (e.parent.empty()) blockLength[e.name] = static_cast<uint32_t>(e.code.size());
    for (const BytecodeDesc& e : b.entries) {
        if (e.parent.empty()) continue;
        if (!newFormat)
            w.Error("code \"%s\": files of format 14 and below hold no child functions", e.name.c_str());
        else if (!blockLength.count(e.parent))
            w.Error("code \"%s\": its parent \"%s\" is no top-level entry", e.name.c_str(), e.parent.c_str());
        else
            blockLength[e.parent] += static_cast<uint32_t>(e.code.size());
    }
    const uint32_t first = c.BeginList(static_cast<uint32_t>(b.entries.size()));
    std::vector<uint32_t> offsetFields(b.entries.size());
    for (size_t i = 0; i < b.entries.size(); ++i) {
        const BytecodeDesc& e = b.entries[i];
        c.PatchOffset(first + 4 * uint32_t(i), c.Here());
        c.String(e.name);
        // A parent of 40 bytes with children of 12 and 8 is recorded as 60, while each child
        // records only its own size.
        c.U32(e.parent.empty() ? blockLength[e.name] : static_cast<uint32_t>(e.code.size()));
        if (newFormat) {
            c.U16(e.localsCount);
            c.U16(e.argCount);
            // The code's position is unknown until all records are written, so the field is
            // reserved here and patched by place().
            offsetFields[i] = c.ReserveU32();
            c.U32(e.parent.empty() ? 0 : 1);
        } else {
            // The position must be taken before Raw moves it on, since string operands and chain
            // sites are counted from the entry's first byte.
            layout->where[e.name] = {c.Pos(), static_cast<uint32_t>(e.code.size())};
            c.Raw(e.code.data(), e.code.size());
            PatchCodeStrings(e, w, c, layout->where[e.name].first);
        }
    }
    if (!newFormat) return;
    auto place = [&](size_t i) {
        const BytecodeDesc& e = b.entries[i];
        // Relative to the address of the offset field itself.
        c.PatchI32(offsetFields[i], static_cast<int32_t>(c.Pos()) - static_cast<int32_t>(offsetFields[i]));
        layout->where[e.name] = {c.Pos(), static_cast<uint32_t>(e.code.size())};
        c.Raw(e.code.data(), e.code.size());
        PatchCodeStrings(e, w, c, layout->where[e.name].first);
    };
    // Each parent is followed at once by its children in list order. Only the parent is aligned,
    // because padding between them would make the block longer than the length recorded for it.
    for (size_t i = 0; i < b.entries.size(); ++i) {
        if (!b.entries[i].parent.empty()) continue;
        c.Align(4);
        place(i);
        for (size_t j = 0; j < b.entries.size(); ++j)
            if (b.entries[j].parent == b.entries[i].name) place(j);
    }
}

// Writes the occurrence chain of one name: the first site's file offset goes
// into the record, and the word after each site's instruction holds the byte
// distance to the next site, in its low `bits` bits (the bits above are kept).
void WriteChain(const std::vector<CodeSite>& sites, const BytecodeLayout& layout, int bits, DataWriter& w,
                ChunkWriter& c, const std::string& name) {
    // The count includes sites that turn out to be bad; those record an error, which fails the
    // whole write.
    c.U32(static_cast<uint32_t>(sites.size()));
    std::vector<uint32_t> positions;
    for (const CodeSite& s : sites) {
        auto it = layout.where.find(s.code);
        if (it == layout.where.end() || !layout.code) {
            w.Error("\"%s\" is used in unknown code \"%s\"", name.c_str(), s.code.c_str());
            // The zero keeps this list in step with the sites, so the remaining ones can still be
            // checked and reported in the same run.
            positions.push_back(0);
            continue;
        }
        // A site needs 8 bytes: its instruction and the word after it, which holds the link. In 16
        // bytes of code offset 8 is accepted and offset 12 is not.
        if (uint64_t(s.offset) + 8 > it->second.second) {
            w.Error("\"%s\": site %u lies outside code \"%s\"", name.c_str(), s.offset, s.code.c_str());
            positions.push_back(0);
            continue;
        }
        positions.push_back(it->second.first + s.offset);
    }
    if (sites.empty() || !layout.code)
        c.U32(0);
    else
        c.OffsetOf({layout.code->Index(), positions[0]});
    if (!layout.code) return;
    // Shifting a 32-bit value by 32 is undefined in C++, hence the separate case. 28 bits give
    // 0x0FFFFFFF and 29 give 0x1FFFFFFF.
    const uint32_t mask = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    for (size_t i = 0; i < positions.size(); ++i) {
        // Sites at 100, 140 and 160 store 40, 20 and 0; the last has no successor. A site that
        // lies before its predecessor gives a negative distance, kept as two's complement in the
        // low bits.
        const int64_t distance = i + 1 < positions.size() ? int64_t(positions[i + 1]) - int64_t(positions[i]) : 0;
        const uint32_t at = positions[i] + 4;
        const std::vector<uint8_t>& bytes = layout.code->Bytes();
        if (size_t(at) + 4 > bytes.size()) continue;
        // The old word is put together byte by byte in little-endian order, so the result does not
        // depend on the host. With 28 bits, an old word of 0xA0000000 and a distance of 40 become
        // 0xA0000028.
        const uint32_t old = uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
                             (uint32_t(bytes[at + 3]) << 24);
        layout.code->PatchU32(at, (old & ~mask) | (static_cast<uint32_t>(distance) & mask));
    }
}

// The code-locals table: the entries that have locals, each with its name
// and its local names in slot order (a word the loader does not use before
// each name).
void WriteCodeLocals(const BytecodeLinkDesc& b, ChunkWriter& c) {
    // The count stands ahead of the records and covers only entries with locals, so it takes a
    // pass of its own.
    uint32_t count = 0;
    for (const BytecodeDesc& e : b.entries)
        if (!e.localNames.empty()) ++count;
    c.U32(count);
    for (const BytecodeDesc& e : b.entries) {
        if (e.localNames.empty()) continue;
        c.U32(static_cast<uint32_t>(e.localNames.size()));
        c.String(e.name);
        for (size_t slot = 0; slot < e.localNames.size(); ++slot) {
            c.U32(static_cast<uint32_t>(slot));
            c.String(e.localNames[slot]);
        }
    }
}

// Each function is a name followed by its chain, and the link takes the full 32-bit word. The
// leading count and the locals table exist only in the new format.
void WriteFunctions(const BytecodeLinkDesc& b, bool newFormat, const BytecodeLayout& layout, DataWriter& w,
                    ChunkWriter& c) {
    if (newFormat) c.U32(static_cast<uint32_t>(b.functions.size()));
    for (const auto& f : b.functions) {
        c.String(f.name);
        WriteChain(f.sites, layout, 32, w, c, f.name);
    }
    if (!newFormat) return;
    // A ready-made locals table is copied as it is and replaces the one that would be built from
    // localNames.
    if (b.codeLocals) {
        c.Raw(b.codeLocals->data(), b.codeLocals->size());
        return;
    }
    WriteCodeLocals(b, c);
}

// No count of variables is written in either format. Unlike functions, a variable's link shares
// its word with other bits: the new format leaves the top 4 alone and the old one the top 3.
void WriteVariables(const BytecodeLinkDesc& b, bool newFormat, const BytecodeLayout& layout, DataWriter& w,
                    ChunkWriter& c) {
    if (newFormat) {
        c.I32(b.globalCount);
        c.I32(b.instanceCount);
        c.I32(b.localCount);
    }
    for (const auto& v : b.variables) {
        c.String(v.name);
        if (newFormat) {
            c.I32(v.kind);
            c.I32(v.index);
        }
        WriteChain(v.sites, layout, newFormat ? 28 : 29, w, c, v.name);
    }
}

// ---------------------------------------------------------------------------

struct PlannedChunk {
    std::string tag;
    // Empty for the string table, which has no writer of its own because the other chunks fill it.
    std::function<void(ChunkWriter&)> write;
};

// A smaller rank comes earlier in the file. An unlisted tag gets 25, one below STRG's 26 and equal
// to FUNC's; the stable sort then leaves it behind FUNC, because extra and raw chunks are planned
// later.
int Rank(const std::string& tag) {
    const auto& order = DataFile_ChunkOrder();
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == tag) return int(i);
    // Not in the list: just before the string table.
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] == "STRG") return int(i) - 1;
    return int(order.size());
}

}  // namespace

const std::vector<std::string>& DataFile_ChunkOrder() {
    // Positions in this list are the ranks used for sorting, so moving a tag here moves its chunk
    // in every file written.
    static const std::vector<std::string> kOrder = {
        "GEN8", "GEN7", "GENL", "OPTN", "LANG", "EXTN", "SOND", "AGRP", "SPRT", "BGND", "PATH", "SCPT", "GLOB", "TKEN",
        "SHDR", "FONT", "TMLN", "OBJT", "ROOM", "DAFL", "EMBI", "TGIN", "TPAG", "CODE", "VARI", "FUNC", "STRG", "TXTR",
        "AUDO"};
    return kOrder;
}

bool WriteGameData(const GameDescription& d, DataWriter& w) {
    // Names first, so that any chunk may refer to any other.
    for (size_t i = 0; i < d.codeNames.size(); ++i) w.DeclareIndex("code", d.codeNames[i], int32_t(i));
    for (size_t i = 0; i < d.texturePages.size(); ++i) w.DeclareIndex("texture", d.texturePages[i].name, int32_t(i));
    // Extra chunks declare their names before anything is written, so built-in chunks can refer to
    // them and they to each other. The hook is optional.
    for (const auto& extra : d.extraChunks)
        if (extra.declare) extra.declare(w);

    const bool newBytecode = d.header.formatVersion > 14;
    // The chunk writers that need the layout each hold a share of it: the CODE writer fills it,
    // and the FUNC and VARI writers read it.
    auto layout = std::make_shared<BytecodeLayout>();
    std::vector<PlannedChunk> plan;
    plan.push_back({d.header.tag, [&](ChunkWriter& c) { WriteHeader(d.header, w, c); }});
    if (d.options) plan.push_back({"OPTN", [&](ChunkWriter& c) { WriteOptions(*d.options, c); }});
    if (d.languages) plan.push_back({"LANG", [&](ChunkWriter& c) { WriteLanguages(*d.languages, w, c); }});
    if (!d.textureRegions.empty()) plan.push_back({"TPAG", [&](ChunkWriter& c) { WriteRegions(d, w, c); }});
    if (!d.texturePages.empty()) plan.push_back({"TXTR", [&](ChunkWriter& c) { WritePages(d, c); }});
    if (d.globalInitCode) plan.push_back({"GLOB", [&](ChunkWriter& c) { WriteCodeList(*d.globalInitCode, w, c); }});
    if (d.gameEndCode) plan.push_back({"TKEN", [&](ChunkWriter& c) { WriteCodeList(*d.gameEndCode, w, c); }});
    if (d.bytecode) {
        const BytecodeLinkDesc& b = *d.bytecode;
        plan.push_back({"CODE", [&, layout](ChunkWriter& c) { WriteCode(b, newBytecode, w, c, layout.get()); }});
        // The new format gets a FUNC chunk even without functions, since it also carries the
        // code-locals table. VARI is left out when there are no variables.
        if (!b.functions.empty() || newBytecode)
            plan.push_back({"FUNC", [&, layout](ChunkWriter& c) { WriteFunctions(b, newBytecode, *layout, w, c); }});
        if (!b.variables.empty())
            plan.push_back({"VARI", [&, layout](ChunkWriter& c) { WriteVariables(b, newBytecode, *layout, w, c); }});
    }
    for (const ChunkSource& extra : d.extraChunks) {
        // The lambda runs after the loop has ended, so it captures a pointer to the element in the
        // description, not the loop variable.
        const ChunkSource* e = &extra;
        plan.push_back({e->tag, [&w, e](ChunkWriter& c) {
                            if (e->write) e->write(w, c);
                        }});
    }
    for (const auto& raw : d.rawChunks) {
        // Pointing at the bytes avoids copying a possibly large chunk; the description outlives
        // the plan.
        const std::vector<uint8_t>* bytes = &raw.second;
        plan.push_back({raw.first, [bytes](ChunkWriter& c) { c.Raw(bytes->data(), bytes->size()); }});
    }
    plan.push_back({"STRG", nullptr});
    // Leading chunks get negative ranks, which puts them ahead of everything in the standard
    // order: three of them receive -3, -2 and -1 in the order given.
    auto rank = [&d](const std::string& tag) {
        for (size_t i = 0; i < d.leadingChunks.size(); ++i)
            if (d.leadingChunks[i] == tag) return int(i) - int(d.leadingChunks.size());
        return Rank(tag);
    };
    // The sort must be stable, because chunks of equal rank are to keep the order in which they
    // were planned.
    std::stable_sort(plan.begin(), plan.end(),
                     [&rank](const PlannedChunk& a, const PlannedChunk& b) { return rank(a.tag) < rank(b.tag); });

    // The file order puts VARI and FUNC after CODE, whose bytes they patch;
    // write CODE first whatever else happens.
    std::vector<ChunkWriter*> writers;
    // All chunks are created in file order before any is filled, which separates their place in
    // the file from the order of writing below. The stored pointers rely on earlier writers
    // staying put while more are added.
    for (const auto& p : plan) writers.push_back(p.tag == "STRG" ? &w.AddStringChunk() : &w.AddChunk(p.tag));
    // This matters even though CODE ranks before VARI and FUNC, since leadingChunks can put either
    // of them first. Their chains would then find no layout.
    for (size_t i = 0; i < plan.size(); ++i)
        if (plan[i].tag == "CODE") plan[i].write(*writers[i]);
    for (size_t i = 0; i < plan.size(); ++i)
        if (plan[i].write && plan[i].tag != "CODE") plan[i].write(*writers[i]);
    // Errors are collected along the way and do not stop the writing, so one run can report
    // several of them.
    return !w.HasErrors();
}

// Finish runs only if every chunk was written without an error. The errors argument may be null
// and is left alone on success.
bool WriteGameDataBytes(const GameDescription& desc, std::vector<uint8_t>* out, std::string* errors) {
    DataWriter w;
    const bool ok = WriteGameData(desc, w) && w.Finish(out);
    if (!ok && errors) *errors = w.ErrorText();
    return ok;
}

// WriteFile is not reached when the description has errors, so a failed description does not touch
// a file already at that path.
bool WriteGameDataFile(const GameDescription& desc, const std::string& path, std::string* errors) {
    DataWriter w;
    const bool ok = WriteGameData(desc, w) && w.WriteFile(path);
    if (!ok && errors) *errors = w.ErrorText();
    return ok;
}
