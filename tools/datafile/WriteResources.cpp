// Writers of the resource chunks.
#include "tools/datafile/WriteResources.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/skeleton/SkeletonText.h"

namespace {

// With two resources of one name, references take the first.
template <typename Desc>
void DeclareKind(DataWriter& w, const char* kind, const std::vector<Desc>& list) {
    // Absent entries declare nothing but still use up their position: with entry 1 absent, entry 2
    // is declared as index 2, the same slot WriteList gives it.
    for (size_t i = 0; i < list.size(); ++i)
        if (!list[i].absent && !w.HasIndex(kind, list[i].name)) w.DeclareIndex(kind, list[i].name, int32_t(i));
}

// The resource list at the start of a chunk; `write` lays out entry i at the
// chunk's current position.
template <typename Desc, typename Write>
void WriteList(ChunkWriter& c, const std::vector<Desc>& list, Write write) {
    // The count covers absent entries too, since an entry's index is its slot number. Each slot is
    // 4 bytes, so entry 3 has its offset at slots + 12.
    const uint32_t slots = c.BeginList(uint32_t(list.size()));
    for (size_t i = 0; i < list.size(); ++i) {
        // The slot of an absent entry is never patched and no record is laid out for it.
        if (list[i].absent) continue;
        c.PatchOffset(slots + 4 * uint32_t(i), c.Here());
        write(i, list[i]);
    }
}

// Writes a texture region reference as one 32-bit word. The region is named by its label instead
// of a position, so the caller need not know where its entry lies. An empty name still takes up
// the word, which keeps the fields after it in place.
void RegionOffset(ChunkWriter& c, const std::string& region) {
    if (region.empty())
        c.U32(0);
    else
        c.OffsetOfLabel(TextureRegionLabel(region));
}

}  // namespace

// Declares the names of every section in one go, whichever chunks are written later. Each kind has
// its own names, so a sprite and an object may share one. The kind "code" is not declared here, so
// code given by name relies on a declaration made elsewhere.
void DeclareResources(DataWriter& w, const ResourceSections& s) {
    DeclareKind(w, "script", s.scripts);
    DeclareKind(w, "sprite", s.sprites);
    DeclareKind(w, "background", s.backgrounds);
    DeclareKind(w, "path", s.paths);
    DeclareKind(w, "font", s.fonts);
    DeclareKind(w, "timeline", s.timeLines);
    DeclareObjects(w, s.objects);
    DeclareKind(w, "room", s.rooms);
}

// ---------------------------------------------------------------------------
// SCPT

void WriteScripts(DataWriter& w, ChunkWriter& c, const std::vector<ScriptDesc>& scripts) {
    WriteList(c, scripts, [&](size_t i, const ScriptDesc& s) {
        c.String(s.name);
        // A name or an index of 0 or more counts as given. Otherwise the list position is written:
        // script 3 without code gets code index 3, with absent scripts before it counted.
        const bool given = !s.code.name.empty() || s.code.index >= 0;
        c.I32(given ? s.code.Resolve(w, "code") : int32_t(i));
    });
}

// ---------------------------------------------------------------------------
// SPRT

// A skeleton sprite's extended record and its payload.
static void WriteSkeletonPayload(ChunkWriter& c, const SpriteDesc& s, bool version2) {
    // This -1 stands where a plain sprite has its frame count and marks the record as extended;
    // the 2 after the version word is the kind.
    c.I32(-1);
    c.U32(1);  // record version, not read
    c.I32(2);
    if (version2) {
        c.F32(s.playbackSpeed);
        c.I32(s.playbackSpeedType);
    }
    // The scrambling works in place, so it is done on copies and the description keeps its
    // readable texts, ready to be written again.
    std::string json = s.skeletonJson, atlas = s.skeletonAtlas;
    SkeletonText_Scramble(reinterpret_cast<uint8_t*>(json.data()), json.size());
    SkeletonText_Scramble(reinterpret_cast<uint8_t*>(atlas.data()), atlas.size());
    // Stands in when an old-version skeleton has no texture, giving a data size, width and height
    // of 0 instead of reading the front of an empty vector.
    const SpriteDesc::SkeletonTexture none;
    c.I32(s.skeletonVersion);
    c.U32(uint32_t(json.size()));
    c.U32(uint32_t(atlas.size()));
    // Old layout: all three sizes and the texture's dimensions come first, then the JSON, atlas
    // and image bytes back to back. Nothing separates the blocks, so the sizes are what tells them
    // apart.
    if (s.skeletonVersion < 2) {
        const SpriteDesc::SkeletonTexture& t = s.skeletonTextures.empty() ? none : s.skeletonTextures.front();
        c.U32(uint32_t(t.data.size()));
        c.I32(t.width);
        c.I32(t.height);
        c.Raw(json.data(), json.size());
        c.Raw(atlas.data(), atlas.size());
        c.Raw(t.data.data(), t.data.size());
        return;
    }
    // From version 2 on a texture count takes the place of the single texture's fields, and each
    // texture carries its own dimensions and size just before its bytes.
    c.U32(uint32_t(s.skeletonTextures.size()));
    c.Raw(json.data(), json.size());
    c.Raw(atlas.data(), atlas.size());
    for (const SpriteDesc::SkeletonTexture& t : s.skeletonTextures) {
        c.I32(t.width);
        c.I32(t.height);
        c.U32(uint32_t(t.data.size()));
        c.Raw(t.data.data(), t.data.size());
    }
}

void WriteSprites(DataWriter& w, ChunkWriter& c, const std::vector<SpriteDesc>& sprites, uint32_t majorVersion) {
    // Selects the layouts that hold playback fields, going by the file's major version and not by
    // its format version.
    const bool version2 = majorVersion > 1;
    WriteList(c, sprites, [&](size_t, const SpriteDesc& s) {
        c.String(s.name);
        c.I32(s.width);
        c.I32(s.height);
        c.I32(s.bboxLeft);
        c.I32(s.bboxRight);
        // The bounds go out as left, right, bottom, top, which is not the usual rectangle order.
        c.I32(s.bboxBottom);
        c.I32(s.bboxTop);
        c.Bool32(s.transparent);
        c.Bool32(s.smooth);
        c.Bool32(s.preload);
        c.I32(s.bboxMode);
        c.I32(s.collisionShape);
        c.I32(s.xOrigin);
        c.I32(s.yOrigin);
        const uint32_t frames = uint32_t(s.frames.size());
        // The kind is tested before the extended flag, so vector and skeleton sprites get an
        // extended record even when that flag is false.
        if (s.kind == 1) {
            c.I32(-1);
            c.U32(1);  // record version, not read
            c.I32(1);
            if (version2) {
                c.F32(s.playbackSpeed);
                c.I32(s.playbackSpeedType);
            }
            c.I32(s.vectorRecordVersion);
            // With a version word of 7 or less the frame entries are left out altogether, count
            // included, and the vector data follows the word directly.
            if (s.vectorRecordVersion > 7) {
                c.U32(frames);
                for (const std::string& f : s.frames) RegionOffset(c, f);
            }
            c.Raw(s.vector.data(), s.vector.size());
            // Vector and skeleton sprites end here, without the bitmap frames and the collision
            // masks written below.
            return;
        }
        if (s.kind == 2) {
            WriteSkeletonPayload(c, s, version2);
            return;
        }
        if (s.extended) {
            c.I32(-1);
            c.U32(1);  // record version, not read
            c.I32(0);  // kind: bitmap
            if (version2) {
                c.F32(s.playbackSpeed);
                c.I32(s.playbackSpeedType);
                c.U32(frames);
            } else if (frames > 0) {
                // The extended layout of major version 1 has no frame count field, so nothing in
                // it could say how many frame offsets follow.
                w.Error("sprite %s: an extended record of this file version holds no frames", s.name.c_str());
            }
        } else {
            c.U32(frames);
            // The newer tool's files follow a frame count of 0 with the real one.
            if (version2 && frames == 0) c.U32(0);
        }
        for (const std::string& f : s.frames) RegionOffset(c, f);
        // Rows are padded to whole bytes: a width of 17 takes (17 + 7) / 8 = 3 bytes, so 10 rows
        // make a 30-byte mask. Negative dimensions are raised to 0 first, as they would otherwise
        // turn into huge unsigned sizes.
        const size_t maskBytes = size_t(std::max(s.height, 0)) * ((size_t(std::max(s.width, 0)) + 7) / 8);
        // Only the number of masks is stored, not their size, so a mask of any other length would
        // shift everything read after it.
        c.U32(uint32_t(s.masks.size()));
        for (const auto& m : s.masks) {
            if (m.size() != maskBytes)
                w.Error("sprite %s: a mask of %zu bytes, expected %zu", s.name.c_str(), m.size(), maskBytes);
            c.Raw(m.data(), m.size());
        }
    });
}

// ---------------------------------------------------------------------------
// BGND

void WriteBackgrounds(DataWriter& w, ChunkWriter& c, const std::vector<BackgroundDesc>& backgrounds,
                      uint32_t majorVersion) {
    WriteList(c, backgrounds, [&](size_t, const BackgroundDesc& b) {
        c.String(b.name);
        c.Bool32(b.transparent);
        c.Bool32(b.smooth);
        c.Bool32(b.preload);
        RegionOffset(c, b.region);
        c.I32(b.entryVersion);
        // The tileset needs both a high enough entry version and the newer major version. The
        // entry version itself has been written as given in either case.
        if (b.entryVersion > 1 && majorVersion > 1) {
            c.I32(b.tileWidth);
            c.I32(b.tileHeight);
            c.I32(b.borderX);
            c.I32(b.borderY);
            c.I32(b.columns);
            c.I32(b.framesPerTile);
            c.I32(b.tileCount);
            c.Zeros(4);
            c.I64(b.frameTime);
            // The product is taken in 64 bits so that large counts cannot overflow; 10 tiles of 4
            // frames need exactly 40 ids. The ids carry no count of their own, so a reader depends
            // on the two counts above.
            if (int64_t(b.tileIds.size()) != int64_t(b.tileCount) * b.framesPerTile)
                w.Error("background %s: %zu tile ids for %d tiles of %d frames", b.name.c_str(), b.tileIds.size(),
                        b.tileCount, b.framesPerTile);
            for (int32_t id : b.tileIds) c.I32(id);
        }
    });
}

// ---------------------------------------------------------------------------
// PATH

void WritePaths(DataWriter& w, ChunkWriter& c, const std::vector<PathDesc>& paths) {
    WriteList(c, paths, [&](size_t, const PathDesc& p) {
        c.String(p.name);
        c.I32(p.kind);
        c.Bool32(p.closed);
        c.I32(p.precision);
        // Points are stored inline after their count, 12 bytes each, with no offset table as the
        // resource lists have.
        c.U32(uint32_t(p.points.size()));
        for (const PathPointDesc& pt : p.points) {
            c.F32(pt.x);
            c.F32(pt.y);
            c.F32(pt.speed);
        }
    });
}

// ---------------------------------------------------------------------------
// FONT

void WriteFonts(DataWriter& w, ChunkWriter& c, const std::vector<FontDesc>& fonts, uint8_t formatVersion) {
    const bool v17 = formatVersion >= 17;
    WriteList(c, fonts, [&](size_t, const FontDesc& f) {
        c.String(f.name);
        c.StringOrNull(f.faceName.empty() ? nullptr : f.faceName.c_str());
        // True only for sizes an int32 holds exactly. The upper limit is 2 to the power 31 and is
        // excluded, which keeps the cast below defined; a NaN fails the first comparison.
        const bool whole = f.size >= 0.0f && f.size < 2147483648.0f && std::floor(f.size) == f.size;
        if (whole) {
            c.I32(static_cast<int32_t>(f.size));
        } else if (v17 && f.size > 0.0f) {
            // The float's bits are stored with the sign bit set. Whole sizes never have that bit,
            // so it tells the two forms apart: 12 is written as 0x0000000C, 12.5 (0x41480000) as
            // 0xC1480000. This works only for positive sizes, whose own sign bit is clear.
            uint32_t bits;
            std::memcpy(&bits, &f.size, sizeof bits);
            c.U32(bits | 0x80000000u);
        } else {
            w.Error("font %s: size %g cannot be stored in this file version", f.name.c_str(), double(f.size));
            // The word is written even after the error, so the fields that follow keep their
            // places.
            c.I32(0);
        }
        c.Bool32(f.bold);
        c.Bool32(f.italic);
        // Three values share one word: the first character in the low 16 bits, the charset in the
        // next 8 and antialias plus one in the top 8. The added one turns "not given" (-1) into 0;
        // first 32, charset 0 and antialias 1 give 0x02000020.
        c.U32((uint32_t(f.first) & 0xffffu) | ((uint32_t(f.charset) & 0xffu) << 16) |
              ((uint32_t(f.antialias + 1) & 0xffu) << 24));
        c.I32(f.last);
        RegionOffset(c, f.region);
        c.F32(f.scaleX);
        c.F32(f.scaleY);
        // Present only from format 17, so the glyph list starts 4 bytes earlier in older formats.
        if (v17) c.I32(f.ascenderOffset);
        const uint32_t slots = c.BeginList(uint32_t(f.glyphs.size()));
        for (size_t g = 0; g < f.glyphs.size(); ++g) {
            const FontGlyphDesc& gl = f.glyphs[g];
            c.PatchOffset(slots + 4 * uint32_t(g), c.Here());
            c.U16(gl.character);
            c.I16(gl.x);
            c.I16(gl.y);
            c.I16(gl.width);
            c.I16(gl.height);
            c.I16(gl.shift);
            c.I16(gl.offset);
            // Kerning pairs sit at the end of the glyph record, which makes its length vary;
            // glyphs are therefore reached through their offsets and not by a fixed stride.
            c.U16(uint16_t(gl.kerning.size()));
            for (const auto& k : gl.kerning) {
                c.I16(k.first);
                c.I16(k.second);
            }
        }
    });
}

// ---------------------------------------------------------------------------
// TMLN

void WriteTimeLines(DataWriter& w, ChunkWriter& c, const std::vector<TimeLineDesc>& timeLines) {
    WriteList(c, timeLines, [&](size_t, const TimeLineDesc& t) {
        c.String(t.name);
        c.U32(uint32_t(t.moments.size()));
        // Positions of the offset words between the times. The table of (time, offset) pairs has
        // to be complete before the first action list starts, so the offsets are filled in by a
        // second pass.
        std::vector<uint32_t> actionSlots;
        for (size_t m = 0; m < t.moments.size(); ++m) {
            // Equal times are refused as well as falling ones: 10 followed by 10 is an error.
            if (m > 0 && t.moments[m].time <= t.moments[m - 1].time)
                w.Error("time line %s: moment times must ascend (%d after %d)", t.name.c_str(), t.moments[m].time,
                        t.moments[m - 1].time);
            c.I32(t.moments[m].time);
            actionSlots.push_back(c.ReserveU32());
        }
        for (size_t m = 0; m < t.moments.size(); ++m) {
            // A moment without code still gets a valid offset, leading to an action list with a
            // count of 0.
            c.PatchOffset(actionSlots[m], c.Here());
            WriteActionList(c, t.moments[m].code.Resolve(w, "code"));
        }
    });
}

// ---------------------------------------------------------------------------
// ROOM

namespace {

void WriteLayerBackground(DataWriter& w, ChunkWriter& c, const RoomLayerBackgroundDesc& b) {
    c.Bool32(b.visible);
    c.Bool32(b.foreground);
    c.I32(b.sprite.Resolve(w, "sprite"));
    c.Bool32(b.htiled);
    c.Bool32(b.vtiled);
    c.Bool32(b.stretch);
    c.U32(b.blend);
    c.F32(b.imageIndex);
    c.F32(b.imageSpeed);
    c.I32(b.speedType);
}

// The assets payload: the offsets of the tile and sprite lists, then each
// list (count and record offsets) followed by its records.
void WriteLayerAssets(DataWriter& w, ChunkWriter& c, const RoomLayerDesc& l) {
    // Both offset words come before either list, so the sprite list can be found without walking
    // the tiles.
    const uint32_t tileListAt = c.ReserveU32();
    const uint32_t spriteListAt = c.ReserveU32();
    // The flag and not the vector decides: an empty vector with the flag set still writes a list,
    // with a count of 0.
    if (l.tileList) {
        c.PatchOffset(tileListAt, c.Here());
        const uint32_t slots = c.BeginList(uint32_t(l.tiles.size()));
        for (size_t i = 0; i < l.tiles.size(); ++i) {
            const RoomLayerTileDesc& t = l.tiles[i];
            c.PatchOffset(slots + 4 * uint32_t(i), c.Here());
            c.I32(t.x);
            c.I32(t.y);
            c.I32(t.sprite.Resolve(w, "sprite"));
            c.I32(t.left);
            c.I32(t.top);
            c.I32(t.width);
            c.I32(t.height);
            c.I32(t.word28);
            c.I32(t.word32);
            c.F32(t.xscale);
            c.F32(t.yscale);
            c.U32(t.blend);
        }
    }
    if (l.spriteList) {
        c.PatchOffset(spriteListAt, c.Here());
        const uint32_t slots = c.BeginList(uint32_t(l.sprites.size()));
        for (size_t i = 0; i < l.sprites.size(); ++i) {
            const RoomLayerSpriteDesc& s = l.sprites[i];
            c.PatchOffset(slots + 4 * uint32_t(i), c.Here());
            // A name that is present but empty is written as an empty string; only a missing one
            // goes out as null.
            c.StringOrNull(s.name ? s.name->c_str() : nullptr);
            c.I32(s.sprite.Resolve(w, "sprite"));
            c.I32(s.x);
            c.I32(s.y);
            c.F32(s.xscale);
            c.F32(s.yscale);
            c.U32(s.blend);
            c.F32(s.imageSpeed);
            c.I32(s.speedType);
            c.F32(s.imageIndex);
            c.F32(s.angle);
        }
    }
}

void WriteLayerTilemap(DataWriter& w, ChunkWriter& c, const std::string& room, const RoomLayerDesc& l) {
    // Multiplied in 64 bits, as two int32 dimensions can overflow 32. The signs are tested
    // separately because -2 x -3 would match a layer of 6 cells.
    const int64_t cells = int64_t(l.width) * int64_t(l.height);
    if (l.width < 0 || l.height < 0 || cells != int64_t(l.cells.size()))
        w.Error("room %s: tilemap layer %d of %d x %d cells has %zu cell words", room.c_str(), l.id, l.width,
                l.height, l.cells.size());
    c.I32(l.tileSet.Resolve(w, "background"));
    c.I32(l.width);
    c.I32(l.height);
    // No cell count is written; a reader has to derive it from width and height, which is why the
    // check above compares them with the vector.
    for (uint32_t cell : l.cells) c.U32(cell);
}

}  // namespace

// The layer list: count, the record offsets, then each record with its payload.
void WriteRoomLayers(DataWriter& w, ChunkWriter& c, const RoomDesc& r) {
    const uint32_t slots = c.BeginList(uint32_t(r.layers.size()));
    for (size_t i = 0; i < r.layers.size(); ++i) {
        const RoomLayerDesc& l = r.layers[i];
        c.PatchOffset(slots + 4 * uint32_t(i), c.Here());
        c.StringOrNull(l.name ? l.name->c_str() : nullptr);
        c.I32(l.id);
        c.I32(l.type);
        c.I32(l.depth);
        c.F32(l.x);
        c.F32(l.y);
        c.F32(l.hspeed);
        c.F32(l.vspeed);
        c.Bool32(l.visible);
        // The type written in the head decides which payload follows. Data filled in for another
        // type is ignored without an error.
        switch (l.type) {
            case kLayerTypeBackground:
                WriteLayerBackground(w, c, l.background);
                break;
            case kLayerTypeInstances:
                // The ids are written as given, with no check that the room's instance list
                // contains them.
                c.U32(uint32_t(l.instanceIds.size()));
                for (int32_t id : l.instanceIds) c.I32(id);
                break;
            case kLayerTypeAssets:
                WriteLayerAssets(w, c, l);
                break;
            case kLayerTypeTiles:
                WriteLayerTilemap(w, c, r.name, l);
                break;
            default:
                break;
        }
    }
}

void WriteRooms(DataWriter& w, ChunkWriter& c, const std::vector<RoomDesc>& rooms, uint8_t formatVersion) {
    WriteList(c, rooms, [&](size_t, const RoomDesc& r) {
        c.String(r.name);
        c.String(r.caption);
        c.I32(r.width);
        c.I32(r.height);
        c.I32(r.speed);
        c.Bool32(r.persistent);
        c.U32(r.colour);
        c.Bool32(r.showColour);
        c.I32(r.creationCode.Resolve(w, "code"));
        c.U16(r.flags);
        c.I16(r.roomFormat);
        // The four offsets are reserved in the order backgrounds, views, instances, tiles, but the
        // tiles' data is laid out before the instances. Each offset is patched separately, so the
        // lists may be moved in the file, while the order of these words is fixed.
        const uint32_t backgrounds = c.ReserveU32();
        const uint32_t views = c.ReserveU32();
        const uint32_t instances = c.ReserveU32();
        const uint32_t tiles = c.ReserveU32();
        c.Bool32(r.physicsWorld);
        c.Zeros(16);
        c.F32(r.gravityX);
        c.F32(r.gravityY);
        c.F32(r.pixelsToMetres);
        // The 0 is only a filler: the position is used again solely under the same room format
        // test at the end, so it is never patched. Rooms of the older format lack this word, and
        // their background list starts 4 bytes sooner.
        const uint32_t layers = r.roomFormat > 1 ? c.ReserveU32() : 0;
        if (r.roomFormat <= 1 && !r.layers.empty())
            w.Error("room %s: layers need a room format above 1", r.name.c_str());
        // Only the flag is refused in older formats. The physics words are written for every
        // format version, so the record's layout does not depend on it.
        if (formatVersion < 6 && r.physicsWorld)
            w.Error("room %s: format version %u has no physics fields", r.name.c_str(), unsigned(formatVersion));

        c.PatchOffset(backgrounds, c.Here());
        // An empty list still writes its count of 0, so the offset patched above always leads to a
        // list. The same holds for the views, tiles and instances.
        const uint32_t backgroundSlots = c.BeginList(uint32_t(r.backgrounds.size()));
        for (size_t i = 0; i < r.backgrounds.size(); ++i) {
            const RoomBackgroundDesc& b = r.backgrounds[i];
            c.PatchOffset(backgroundSlots + 4 * uint32_t(i), c.Here());
            c.Bool32(b.visible);
            c.Bool32(b.foreground);
            c.I32(b.background.Resolve(w, "background"));
            c.I32(b.x);
            c.I32(b.y);
            c.Bool32(b.htiled);
            c.Bool32(b.vtiled);
            c.I32(b.hspeed);
            c.I32(b.vspeed);
            c.Bool32(b.stretch);
        }
        c.PatchOffset(views, c.Here());
        const uint32_t viewSlots = c.BeginList(uint32_t(r.views.size()));
        for (size_t i = 0; i < r.views.size(); ++i) {
            const RoomViewDesc& v = r.views[i];
            c.PatchOffset(viewSlots + 4 * uint32_t(i), c.Here());
            c.Bool32(v.visible);
            c.I32(v.x);
            c.I32(v.y);
            c.I32(v.width);
            c.I32(v.height);
            c.I32(v.portX);
            c.I32(v.portY);
            c.I32(v.portWidth);
            c.I32(v.portHeight);
            c.I32(v.hborder);
            c.I32(v.vborder);
            c.I32(v.hspeed);
            c.I32(v.vspeed);
            // A view without an object writes -1, the default index of a reference.
            c.I32(v.object.Resolve(w, "object"));
        }
        c.PatchOffset(tiles, c.Here());
        const uint32_t tileSlots = c.BeginList(uint32_t(r.tiles.size()));
        for (size_t i = 0; i < r.tiles.size(); ++i) {
            const RoomTileDesc& t = r.tiles[i];
            c.PatchOffset(tileSlots + 4 * uint32_t(i), c.Here());
            c.I32(t.x);
            c.I32(t.y);
            c.I32(t.background.Resolve(w, "background"));
            c.I32(t.left);
            c.I32(t.top);
            c.I32(t.width);
            c.I32(t.height);
            c.I32(t.depth);
            c.I32(t.id);
            c.F32(t.xscale);
            c.F32(t.yscale);
            c.U32(t.colour);
        }
        c.PatchOffset(instances, c.Here());
        // Object and code references are resolved while each record is written, so their names
        // must be declared by then.
        const uint32_t slots = c.BeginList(uint32_t(r.instances.size()));
        for (size_t i = 0; i < r.instances.size(); ++i) {
            const RoomInstanceDesc& in = r.instances[i];
            c.PatchOffset(slots + 4 * uint32_t(i), c.Here());
            c.I32(in.x);
            c.I32(in.y);
            c.I32(in.object.Resolve(w, "object"));
            c.I32(in.id);
            c.I32(in.creationCode.Resolve(w, "code"));
            c.F32(in.xscale);
            c.F32(in.yscale);
            c.F32(in.imageSpeed);
            c.I32(in.imageIndex);
            c.U32(in.colour);
            c.F32(in.angle);
            c.I32(in.preCreateCode.Resolve(w, "code"));
        }
        // Must stay the same condition as the one that reserved the layer offset; otherwise
        // position 0 would be patched, or a reserved word left unset.
        if (r.roomFormat > 1) {
            c.PatchOffset(layers, c.Here());
            WriteRoomLayers(w, c, r);
        }
    });
}

// ---------------------------------------------------------------------------

void AddResourceSections(GameDescription& desc, const ResourceSections& sections) {
    // The writers below run after this call has returned, so they share ownership of one copy of
    // the sections. Later changes to the caller's sections do not reach the file.
    auto s = std::make_shared<const ResourceSections>(sections);
    // Both versions are read now and captured by value, so a header changed after this call would
    // no longer match the layouts chosen here.
    const uint8_t format = desc.header.formatVersion;
    const uint32_t major = desc.header.majorVersion;
    // Set once the first present section has taken on the declarations for all of them; a repeat
    // would be needless, as DeclareResources covers every kind.
    bool declared = false;
    auto add = [&](const char* tag, bool present, std::function<void(DataWriter&, ChunkWriter&)> write) {
        // Leaves before the declared flag is touched, so an empty sprite section passes the
        // declaring on to the next section that has entries. If all are empty, nothing is added.
        if (!present) return;
        ChunkSource source;
        source.tag = tag;
        if (!declared) source.declare = [s](DataWriter& w) { DeclareResources(w, *s); };
        declared = true;
        source.write = std::move(write);
        desc.extraChunks.push_back(std::move(source));
    };
    // The calls fix the order in which the chunks are appended. A section counts as present if its
    // list has any entry, even an absent one, since the slots still have to be written.
    add("SPRT", !s->sprites.empty(),
        [s, major](DataWriter& w, ChunkWriter& c) { WriteSprites(w, c, s->sprites, major); });
    add("BGND", !s->backgrounds.empty(),
        [s, major](DataWriter& w, ChunkWriter& c) { WriteBackgrounds(w, c, s->backgrounds, major); });
    add("PATH", !s->paths.empty(), [s](DataWriter& w, ChunkWriter& c) { WritePaths(w, c, s->paths); });
    add("SCPT", !s->scripts.empty(), [s](DataWriter& w, ChunkWriter& c) { WriteScripts(w, c, s->scripts); });
    add("FONT", !s->fonts.empty(), [s, format](DataWriter& w, ChunkWriter& c) { WriteFonts(w, c, s->fonts, format); });
    add("TMLN", !s->timeLines.empty(), [s](DataWriter& w, ChunkWriter& c) { WriteTimeLines(w, c, s->timeLines); });
    add("OBJT", !s->objects.empty(),
        [s, format](DataWriter& w, ChunkWriter& c) { WriteObjects(w, c, s->objects, format); });
    // Rooms refer to sprites, backgrounds and objects, but coming last is not what makes that
    // work: all names are declared up front, so references do not depend on the chunk order.
    add("ROOM", !s->rooms.empty(), [s, format](DataWriter& w, ChunkWriter& c) { WriteRooms(w, c, s->rooms, format); });
}
