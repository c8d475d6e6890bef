// Writer sections for the resource chunks: SCPT (scripts), SPRT (sprites),
// BGND (backgrounds), PATH (paths), FONT (fonts), TMLN (time lines), OBJT
// (objects) and ROOM (rooms with their backgrounds, views, placed instances,
// tiles and layers), each laid out as the
// loader reads it. Every section declares its names (kinds "script",
// "sprite", "background", "path", "font", "timeline", "object", "room") before
// any chunk is written, so chunks may refer to each other by name; the header's
// room order names rooms this way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/datafile/DataWriter.h"
#include "tools/datafile/GameDescription.h"
#include "tools/datafile/WriteObjects.h"

struct ScriptDesc {
    std::string name;
    bool absent = false;
    // The script's code; none means the script's own index (script i has code index i).
    CodeRef code;
};

struct SpriteDesc {
    std::string name;
    bool absent = false;
    int32_t width = 1, height = 1;
    int32_t bboxLeft = 0, bboxRight = 0, bboxBottom = 0, bboxTop = 0;
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;
    int32_t collisionShape = 1;  // 1 precise, 2 rotated rectangle
    int32_t xOrigin = 0, yOrigin = 0;
    // The extended record (frame count -1, then kind and, in files of the
    // newer tool, the playback fields). Only bitmap sprites are written.
    bool extended = false;
    float playbackSpeed = 30.0f;
    int32_t playbackSpeedType = 0;
    // The frames' texture regions by name; "" writes no entry for that frame.
    std::vector<std::string> frames;
    // Packed collision masks, each height rows of (width + 7) / 8 bytes.
    std::vector<std::vector<uint8_t>> masks;
    // The kind the extended record declares: 0 bitmap, 1 vector (the frames
    // are then the vector data's frame entries).
    int32_t kind = 0;
    // Kind 1: the record's vector version word (above 7 the frame entries
    // follow it) and the vector data (VectorPayload.h), written as given.
    int32_t vectorRecordVersion = 8;
    std::vector<uint8_t> vector;
    // Kind 2: the skeleton payload. The JSON and atlas texts are written
    // scrambled; versions 0 and 1 carry the first texture only.
    struct SkeletonTexture {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> data;  // an encoded image
    };
    int32_t skeletonVersion = 2;
    std::string skeletonJson, skeletonAtlas;
    std::vector<SkeletonTexture> skeletonTextures;
};

struct BackgroundDesc {
    std::string name;
    bool absent = false;
    bool transparent = false, smooth = false, preload = false;
    std::string region;  // texture region name; "" writes none
    // Entry version; above 1 (in files of the newer tool) the tileset follows.
    int32_t entryVersion = 1;
    int32_t tileWidth = 0, tileHeight = 0, borderX = 0, borderY = 0, columns = 0;
    int32_t framesPerTile = 0, tileCount = 0;
    int64_t frameTime = 0;
    std::vector<int32_t> tileIds;  // tileCount x framesPerTile
};

struct PathPointDesc {
    float x = 0, y = 0, speed = 100;
};
struct PathDesc {
    std::string name;
    bool absent = false;
    int32_t kind = 0;
    bool closed = true;
    int32_t precision = 4;
    std::vector<PathPointDesc> points;
};

struct FontGlyphDesc {
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t shift = 0, offset = 0;
    std::vector<std::pair<int16_t, int16_t>> kerning;  // (other character, amount)
};
struct FontDesc {
    std::string name;
    bool absent = false;
    std::string faceName;
    // Whole sizes are written as integers; others as a float (format 17 and above).
    float size = 12.0f;
    bool bold = false, italic = false;
    int32_t first = 32, last = 128;
    int32_t charset = 0;    // 0: not given
    int32_t antialias = -1; // -1: not given
    std::string region;     // texture region name; "" writes none
    float scaleX = 1.0f, scaleY = 1.0f;
    int32_t ascenderOffset = 0;  // format 17 and above
    std::vector<FontGlyphDesc> glyphs;
};

struct TimeLineMomentDesc {
    int32_t time = 0;
    CodeRef code;
};
struct TimeLineDesc {
    std::string name;
    bool absent = false;
    std::vector<TimeLineMomentDesc> moments;  // strictly ascending times
};

struct RoomInstanceDesc {
    int32_t x = 0, y = 0;
    ResourceRef object;     // kind "object"
    int32_t id = 0;
    CodeRef creationCode;   // none: -1
    float xscale = 1.0f, yscale = 1.0f;
    float imageSpeed = 1.0f;
    int32_t imageIndex = 0;
    uint32_t colour = 0xFFFFFFFF;
    float angle = 0.0f;
    CodeRef preCreateCode;  // none: -1
};
// A legacy background slot (records beyond eight are written as given).
struct RoomBackgroundDesc {
    bool visible = false, foreground = false;
    ResourceRef background;  // kind "background"; none: -1
    int32_t x = 0, y = 0;
    bool htiled = true, vtiled = true;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};
struct RoomViewDesc {
    bool visible = false;
    int32_t x = 0, y = 0, width = 640, height = 480;
    int32_t portX = 0, portY = 0, portWidth = 640, portHeight = 480;
    int32_t hborder = 32, vborder = 32;
    int32_t hspeed = -1, vspeed = -1;
    ResourceRef object;  // kind "object"; none: -1
};
struct RoomTileDesc {
    int32_t x = 0, y = 0;
    ResourceRef background;  // kind "background"; none: -1
    int32_t left = 0, top = 0, width = 16, height = 16;
    int32_t depth = 0;
    int32_t id = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t colour = 0xFFFFFFFF;
};
// The layer list of a layer-format room (roomFormat above 1). Each layer is a
// head (name, id, type, depth, offset, speeds, visibility) and the payload of
// its type: 1 one background, 2 instance ids, 3 asset tiles and sprites, 4 one
// tilemap. Any other type writes the head alone.
inline constexpr int32_t kLayerTypeBackground = 1;
inline constexpr int32_t kLayerTypeInstances = 2;
inline constexpr int32_t kLayerTypeAssets = 3;
inline constexpr int32_t kLayerTypeTiles = 4;

struct RoomLayerBackgroundDesc {
    bool visible = true, foreground = false;
    ResourceRef sprite;  // kind "sprite"; none: -1
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t blend = 0xFFFFFFFF;  // colour in the low 24 bits, alpha in the top byte
    float imageIndex = 0.0f, imageSpeed = 1.0f;
    int32_t speedType = 0;
};
struct RoomLayerTileDesc {  // 48 bytes
    int32_t x = 0, y = 0;
    ResourceRef sprite;  // kind "sprite"; none: -1
    int32_t left = 0, top = 0, width = 16, height = 16;
    int32_t word28 = 0, word32 = 0;  // stored, not read by the layer loader
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t blend = 0xFFFFFFFF;
};
struct RoomLayerSpriteDesc {  // 44 bytes
    std::optional<std::string> name;  // none: reference 0
    ResourceRef sprite;               // kind "sprite"; none: -1
    int32_t x = 0, y = 0;
    float xscale = 1.0f, yscale = 1.0f;
    uint32_t blend = 0xFFFFFFFF;
    float imageSpeed = 1.0f;
    int32_t speedType = 0;
    float imageIndex = 0.0f, angle = 0.0f;
};
struct RoomLayerDesc {
    std::optional<std::string> name;  // none: reference 0
    int32_t id = 0;
    int32_t type = kLayerTypeInstances;
    int32_t depth = 0;
    float x = 0.0f, y = 0.0f, hspeed = 0.0f, vspeed = 0.0f;
    bool visible = true;
    RoomLayerBackgroundDesc background;        // type 1
    std::vector<int32_t> instanceIds;          // type 2
    bool tileList = true, spriteList = true;   // type 3: false writes offset 0 (no list)
    std::vector<RoomLayerTileDesc> tiles;      // type 3
    std::vector<RoomLayerSpriteDesc> sprites;  // type 3
    ResourceRef tileSet;                       // type 4: kind "background"; none: -1
    int32_t width = 0, height = 0;             // type 4, in cells
    std::vector<uint32_t> cells;               // type 4: width x height words, row by row
};

struct RoomDesc {
    std::string name;
    bool absent = false;
    std::string caption;
    int32_t width = 640, height = 480;
    int32_t speed = 30;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;
    bool showColour = true;
    CodeRef creationCode;   // none: -1
    uint16_t flags = 0;
    int16_t roomFormat = 1; // above 1: the entry has a layer list (`layers`)
    bool physicsWorld = false;  // format version 6 and above, as the gravity and scale
    float gravityX = 0.0f, gravityY = 10.0f, pixelsToMetres = 0.1f;
    std::vector<RoomInstanceDesc> instances;
    std::vector<RoomBackgroundDesc> backgrounds;
    std::vector<RoomViewDesc> views;
    std::vector<RoomTileDesc> tiles;
    std::vector<RoomLayerDesc> layers;  // written when roomFormat is above 1
};

// Every resource section of a file. Empty sections write no chunk.
struct ResourceSections {
    std::vector<ScriptDesc> scripts;
    std::vector<SpriteDesc> sprites;
    std::vector<BackgroundDesc> backgrounds;
    std::vector<PathDesc> paths;
    std::vector<FontDesc> fonts;
    std::vector<TimeLineDesc> timeLines;
    std::vector<ObjectDesc> objects;
    std::vector<RoomDesc> rooms;
};

// Adds the chunks of the non-empty sections to the description. The layouts
// follow the header's format and major versions as they stand at this call.
void AddResourceSections(GameDescription& desc, const ResourceSections& sections);

// The single steps, for writers that lay out their own files.
void DeclareResources(DataWriter& w, const ResourceSections& sections);
void WriteScripts(DataWriter& w, ChunkWriter& c, const std::vector<ScriptDesc>& scripts);
void WriteSprites(DataWriter& w, ChunkWriter& c, const std::vector<SpriteDesc>& sprites, uint32_t majorVersion);
void WriteBackgrounds(DataWriter& w, ChunkWriter& c, const std::vector<BackgroundDesc>& backgrounds,
                      uint32_t majorVersion);
void WritePaths(DataWriter& w, ChunkWriter& c, const std::vector<PathDesc>& paths);
void WriteFonts(DataWriter& w, ChunkWriter& c, const std::vector<FontDesc>& fonts, uint8_t formatVersion);
void WriteTimeLines(DataWriter& w, ChunkWriter& c, const std::vector<TimeLineDesc>& timeLines);
void WriteRooms(DataWriter& w, ChunkWriter& c, const std::vector<RoomDesc>& rooms, uint8_t formatVersion);
// A room's layer list at the chunk's current position (count, record offsets, records).
void WriteRoomLayers(DataWriter& w, ChunkWriter& c, const RoomDesc& room);
