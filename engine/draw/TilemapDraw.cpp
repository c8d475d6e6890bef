// Tilemap and tile drawing.
#include "engine/draw/TilemapDraw.h"

#include <algorithm>

#include "engine/code/IntegerHelpers.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/QuadWriters.h"
#include "engine/graphics/Transform.h"
#include "engine/room/Layers.h"
#include "engine/room/Tilemaps.h"

namespace {

// Turns tilemap cells and single tile words into textured quads. A draw first resolves the tileset
// into one local record holding the texture and the texel mapping, then masks the word, picks the
// tile for the animation frame and writes it. Untrimmed images go as six vertices a tile straight
// into the batch; trimmed ones go through the general page-entry writer, which works at the global
// draw depth, so that depth is set around the call where needed and put back. The image look-up
// must be installed beforehand, since without it nothing draws.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kMinusQuarterTurn = -1.57079632679489662f;  // -90 degrees in radians

TilesetImageFn g_imageSource = nullptr;

// Everything a draw needs of the tileset, looked up once per draw.
struct Tileset {
    TilesetInfo info;
    TilesetImage image;
    bool whole = false;
    GPUTexture* texture = nullptr;
    // Texel rectangle (image pixels) to texture coordinates: u = (baseU + px * scaleU) * texelU.
    float baseU = 0.0f, baseV = 0.0f, scaleU = 1.0f, scaleV = 1.0f, texelU = 0.0f, texelV = 0.0f;
};

// False when the tileset cannot draw: no such tileset, no image or texture,
// frames or columns missing, or a tile size below 1 (the culling divides by it).
bool LoadTileset(int32_t index, Tileset& t) {
    if (!g_imageSource || !Tileset_Find(index, t.info) || !Tileset_IsUsable(t.info)) return false;
    if (t.info.tileWidth < 1 || t.info.tileHeight < 1) return false;
    if (!g_imageSource(index, t.image)) return false;
    const int32_t slotIndex = t.image.onPage ? t.image.entry.texture : t.image.slot;
    TextureSlot* slot = Texture_GetSlot(slotIndex);
    if (!slot || !slot->inUse || !slot->texture) return false;
    t.texture = slot->texture;
    t.whole = TilesetImage_IsWhole(t.image);
    t.texelU = slot->texelWidth;
    t.texelV = slot->texelHeight;
    if (t.image.onPage) {
        const TexturePageEntry& e = t.image.entry;
        if (e.fullWidth <= 0 || e.fullHeight <= 0) return false;
        t.baseU = float(e.x);
        t.baseV = float(e.y);
        // Tile texels count in the image's full size, which the page may store scaled. An image
        // 512 wide stored 256 wide gives 0.5, so texel 64 lies 32 page texels right of the entry's
        // x.
        t.scaleU = float(e.width) / float(e.fullWidth);
        t.scaleV = float(e.height) / float(e.fullHeight);
    }
    return true;
}

// The tile of the image a masked word draws at the frame; 0 draws nothing.
inline int32_t DrawnTile(const Tileset& t, uint32_t word, int32_t frame) {
    const uint32_t index = TilemapCell_Index(word);
    // Index 0 is the empty cell. A frame outside 0 to framesPerTile - 1 is refused because the sum
    // below would land among another tile's frames.
    if (index == 0 || int64_t(index) >= int64_t(t.info.tileCount) || frame < 0 || frame >= t.info.framesPerTile)
        return 0;
    // The frames of one tile lie side by side: index 3 with 4 frames a tile at frame 2 looks up
    // entry 3 * 4 + 2 = 14.
    return Tileset_TileIdAt(t.info, int64_t(index) * t.info.framesPerTile + frame);
}

inline void Put(BatchVertex& v, float x, float y, float z, float u, float tv) {
    v.u = u;
    v.v = tv;
    v.colour = kWhite;
    v.x = x;
    v.y = y;
    v.z = z;
}

// Six vertices of one tile: (top-left, top-right, bottom-left), (bottom-left,
// top-right, bottom-right), the corners' texture coordinates mirrored,
// flipped and then turned by the word's bits.
void WriteTile(BatchVertex* v, const Tileset& t, uint32_t word, int32_t tile, float left, float top, float z) {
    TileTexels texels;
    Tileset_TileTexels(t.info, tile, texels);
    // With baseU 100, scaleU 0.5, texelU 1/1024 and a tile 32 wide at texel 64, l is 132/1024 and
    // r is 148/1024.
    const float l = (t.baseU + float(texels.left) * t.scaleU) * t.texelU;
    const float tp = (t.baseV + float(texels.top) * t.scaleV) * t.texelV;
    const float r = (t.baseU + float(texels.left + texels.width) * t.scaleU) * t.texelU;
    const float b = (t.baseV + float(texels.top + texels.height) * t.scaleV) * t.texelV;
    // Corners: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
    float u[4] = {l, r, l, r};
    float w[4] = {tp, tp, b, b};
    // Mirror and flip must come before the turn, because the operations do not commute; the
    // offsets in DrawTileGeneral rest on the same order.
    if (word & kTileMirrorBit) {
        std::swap(u[0], u[1]);
        std::swap(u[2], u[3]);
    }
    if (word & kTileFlipBit) {
        std::swap(w[0], w[2]);
        std::swap(w[1], w[3]);
    }
    // The net effect is a clockwise quarter turn: what was at the bottom left shows at the top
    // left.
    if (word & kTileRotateBit) {
        // Each corner takes its counter-clockwise neighbour's coordinates.
        const float u0 = u[0], w0 = w[0];
        u[0] = u[2], w[0] = w[2];  // top-left from bottom-left
        u[2] = u[3], w[2] = w[3];  // bottom-left from bottom-right
        u[3] = u[1], w[3] = w[1];  // bottom-right from top-right
        u[1] = u0, w[1] = w0;      // top-right from top-left
    }
    // The box keeps the cell's width and height even for a turned tile; just the texture
    // coordinates move between its corners.
    const float right = left + float(t.info.tileWidth), bottom = top + float(t.info.tileHeight);
    Put(v[0], left, top, z, u[0], w[0]);
    Put(v[1], right, top, z, u[1], w[1]);
    Put(v[2], left, bottom, z, u[2], w[2]);
    Put(v[3], left, bottom, z, u[2], w[2]);
    Put(v[4], right, top, z, u[1], w[1]);
    Put(v[5], right, bottom, z, u[3], w[3]);
}

// One tile through the general page-entry writer at the current draw depth.
void DrawTileGeneral(Tileset& t, uint32_t word, int32_t tile, float left, float top) {
    TileTexels texels;
    Tileset_TileTexels(t.info, tile, texels);
    const bool mirror = (word & kTileMirrorBit) != 0, flip = (word & kTileFlipBit) != 0;
    const bool rotate = (word & kTileRotateBit) != 0;
    const float tw = float(t.info.tileWidth), th = float(t.info.tileHeight);
    float dx, dy;
    // Negative scales and the turn swing the tile out of its cell around the anchor, so the anchor
    // is shifted to bring it back. A plain turn makes the tile extend left by its height, hence dx
    // = th: a 16 x 16 tile for the cell at (32, 48) is anchored at (48, 48). A flip already
    // reverses that direction and needs no dx, while a mirror makes the turned tile extend upwards
    // and needs dy = tw.
    if (rotate) {
        dx = flip ? 0.0f : th;
        dy = mirror ? tw : 0.0f;
    } else {
        dx = mirror ? tw : 0.0f;
        dy = flip ? th : 0.0f;
    }
    // The writer works in full-image units and scales to the page itself.
    Graphics_DrawTPEGeneral(&t.image.entry, float(texels.left), float(texels.top), tw, th, left + dx, top + dy,
                            mirror ? -1.0f : 1.0f, flip ? -1.0f : 1.0f, rotate ? kMinusQuarterTurn : 0.0f, kWhite,
                            kWhite, kWhite, kWhite, 1.0f);
}

// Keeps the draw depth at a given value for the general writer, restoring it after.
class DepthScope {
public:
    // With set false the scope changes nothing, which leaves a layer's tilemap at the depth
    // already current.
    DepthScope(bool set, float depth) : set_(set), previous_(GR_3D_GetDepth()) {
        if (set_) GR_3D_SetDepth(depth);
    }
    ~DepthScope() {
        if (set_) GR_3D_SetDepth(previous_);
    }
    DepthScope(const DepthScope&) = delete;
    DepthScope& operator=(const DepthScope&) = delete;

private:
    bool set_;
    float previous_;
};

// Writes the cells in view as batch vertices. It relies on the caller having checked that the
// image is untrimmed, since WriteTile maps texels linearly over the page entry.
void DrawFast(const ViewBounds& view, const TilemapElement* e, Tileset& t, uint32_t mask, int32_t frame, float ox,
              float oy, float z) {
    const int64_t tw = t.info.tileWidth, th = t.info.tileHeight;
    const int64_t ix = Real_ToInt64(ox), iy = Real_ToInt64(oy);
    // The range is half open and clamped to the map. With origin 0, 16-wide tiles and a view from
    // 100 to 420, the columns run from 100 / 16 = 6 up to but excluding (420 + 16) / 16 = 27. A
    // map wholly outside the view ends up with an empty range and returns below.
    const int64_t firstColumn = std::max<int64_t>(0, (int64_t(view.left) - ix) / tw);
    const int64_t endColumn = std::min<int64_t>(e->width, (int64_t(view.right) - ix + tw) / tw);
    const int64_t firstRow = std::max<int64_t>(0, (int64_t(view.top) - iy) / th);
    const int64_t endRow = std::min<int64_t>(e->height, (int64_t(view.bottom) - iy + th) / th);
    if (firstColumn >= endColumn || firstRow >= endRow) return;
    const int64_t columns = endColumn - firstColumn;
    // Cells still to visit, the current one included, and so an upper bound on the quads still
    // needed. It is decremented in the loop header so that skipped empty cells count too.
    int64_t toVisit = columns * (endRow - firstRow);
    BatchVertex* chunk = nullptr;
    int32_t left = 0;  // quads left in the chunk
    for (int64_t row = firstRow; row < endRow; ++row) {
        const TilemapCell* cells = e->cells + row * e->width;
        const float top = oy + float(row * th);
        for (int64_t column = firstColumn; column < endColumn; ++column, --toVisit) {
            const uint32_t word = cells[column] & mask;
            const int32_t tile = DrawnTile(t, word, frame);
            if (tile == 0) continue;
            // Memory is taken when a tile needs it, so a view of empty cells allocates nothing.
            // With 6000 filled cells the chunks are 2730, 2730 and 540 quads.
            if (left == 0) {
                const int32_t quads = int32_t(std::min<int64_t>(toVisit, kTilemapChunkQuads));
                chunk = static_cast<BatchVertex*>(
                    Batch_AllocVertices(kPrim_TriangleList, t.texture, kVertexFormat_Batch, quads * 6));
                // Nothing has to be handed back here: the previous chunk was used up, and its
                // tiles stay in the batch.
                if (!chunk) return;
                left = quads;
            }
            // Positions are computed from the column number rather than summed up, so rounding
            // errors do not build up along a row.
            WriteTile(chunk, t, word, tile, ox + float(column * tw), top, z);
            chunk += 6;
            --left;
        }
    }
    // Empty cells leave part of the last chunk unwritten. Those vertices go back so that they are
    // not drawn, and no other allocation may come between the chunk and this call.
    if (left > 0) Batch_ReturnVertices(left * 6);
}

// Visits the whole map without culling, so the cost grows with the map's size rather than the
// view's. Depth is the caller's job.
void DrawPerTile(const TilemapElement* e, Tileset& t, uint32_t mask, int32_t frame, float ox, float oy) {
    const int64_t tw = t.info.tileWidth, th = t.info.tileHeight;
    for (int64_t row = 0; row < e->height; ++row) {
        const TilemapCell* cells = e->cells + row * e->width;
        for (int64_t column = 0; column < e->width; ++column) {
            const uint32_t word = cells[column] & mask;
            const int32_t tile = DrawnTile(t, word, frame);
            if (tile != 0) DrawTileGeneral(t, word, tile, ox + float(column * tw), oy + float(row * th));
        }
    }
}

class Drawer final : public TilemapDrawer {
public:
    void DrawTilemap(const TilemapElement* element, float x, float y, float depth) override {
        // The null layer makes Tilemap_Draw use the given position and depth instead of the
        // element's own placement.
        Tilemap_Draw(Graphics_GetViewBounds(), nullptr, element, x, y, depth);
    }
    void DrawTile(int32_t tileset, uint32_t word, float frame, float x, float y, float depth) override {
        Tile_Draw(Graphics_GetViewBounds(), tileset, word, frame, x, y, depth);
    }
};

Drawer g_drawer;

}  // namespace

TilesetImageFn TilemapDraw_SetImageSource(TilesetImageFn source) {
    TilesetImageFn previous = g_imageSource;
    g_imageSource = source;
    return previous;
}

bool TilesetImage_IsWhole(const TilesetImage& image) {
    if (!image.onPage) return true;
    const TexturePageEntry& e = image.entry;
    // Page entries stored at a reduced size still count as whole, because LoadTileset's scale
    // covers that; a trimmed border would shift the texels.
    return e.xOffset == 0 && e.yOffset == 0 && e.targetWidth == e.fullWidth && e.targetHeight == e.fullHeight;
}

void Tilemap_Draw(const ViewBounds& view, const RoomLayer* layer, const TilemapElement* element, float x, float y,
                  float depth) {
    if (!element || !element->cells || element->width < 1 || element->height < 1) return;
    Tileset t;
    if (!LoadTileset(element->tileset, t)) return;
    // With a layer the x, y and depth arguments are ignored: an element at 8 on a layer at 100
    // draws from 108.
    const float ox = layer ? element->x + layer->x : x;
    const float oy = layer ? element->y + layer->y : y;
    const float z = layer ? GR_3D_GetDepth() : depth;
    // A bit survives only when both masks keep it, so either can switch off index or orientation
    // bits for the whole map.
    const uint32_t mask = element->mask & Tilemap_GlobalMask;
    const int32_t frame = Real_ToInt32(element->frame);
    if (t.whole) {
        DrawFast(view, element, t, mask, frame, ox, oy, z);
    } else {
        // The fast path carries z in its vertices; the general writer needs the global depth
        // changed, and only when no layer has set it.
        DepthScope scope(layer == nullptr, depth);
        DrawPerTile(element, t, mask, frame, ox, oy);
    }
}

void Tile_Draw(const ViewBounds&, int32_t tileset, uint32_t word, float frame, float x, float y, float depth) {
    Tileset t;
    if (!LoadTileset(tileset, t)) return;
    // A single tile has no element, so the global mask alone applies.
    const uint32_t w = word & Tilemap_GlobalMask;
    const int32_t tile = DrawnTile(t, w, Real_ToInt32(frame));
    if (tile == 0) return;
    if (t.whole) {
        auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(kPrim_TriangleList, t.texture, kVertexFormat_Batch, 6));
        if (v) WriteTile(v, t, w, tile, x, y, depth);
    } else {
        DepthScope scope(true, depth);
        DrawTileGeneral(t, w, tile, x, y);
    }
}

void TilemapDraw_InstallDrawer(bool on) {
    TilemapDrawer* current = Tilemaps_Drawer();
    if (on) {
        Tilemaps_SetDrawer(&g_drawer);
    } else if (current == &g_drawer) {
        Tilemaps_SetDrawer(nullptr);
    }
}
