// Vector sprite data as the loader reads it (little-endian words, 16-bit
// indices one to a word, twips): a description of the dictionary, timeline
// and masks, and its encoder. The same bytes go into a sprite record of kind 1
// or into a ".zns" file.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

// Matrices are (a, b, tx, c, d, ty): (x, y) -> (a x + b y + tx, c x + d y + ty).
struct VectorFillDesc {
    int32_t kind = 1;  // 1 solid, 2 gradient, 3 bitmap, other kinds no fill
    uint32_t colour = 0xFFFFFFFFu;
    int32_t gradientKind = 0;  // 0 linear, 1 radial
    int32_t entry = -1;        // written from version 8 on
    float matrix[6] = {1, 0, 0, 0, 1, 0};
    std::vector<std::pair<int32_t, uint32_t>> stops;  // ratio, colour
    int32_t repeat = 0;
    int32_t bitmapId = 0;
};

struct VectorSubshapeDesc {
    int32_t fill = 0, lineStyle = -1;
    std::vector<float> points;  // x, y pairs
    std::vector<uint32_t> edges;  // pairs
    std::vector<uint32_t> triangles;  // triples
    std::vector<float> outlinePoints;
    std::vector<uint32_t> outlineTriangles;
    std::vector<uint32_t> fringeEdges;  // pairs; from version 5
    std::vector<float> fringePoints;    // offset pairs; from version 5
    std::vector<uint32_t> outlineFringeEdges;  // from version 6
    std::vector<float> outlineFringePoints;
};

struct VectorGroupDesc {
    std::vector<VectorFillDesc> fills;
    int32_t lineStyles = 0;
    std::vector<VectorSubshapeDesc> subshapes;
};

struct VectorItemDesc {
    int32_t kind = 1;  // 1 shape, 2 bitmap, others empty
    int32_t id = 0;
    std::vector<VectorGroupDesc> groups;  // shape
    // Bitmap: format, size; before version 8 its bytes, from 8 on a frame entry.
    int32_t format = 6, width = 0, height = 0, entry = -1;
    std::vector<uint8_t> data, alpha, table;
};

struct VectorObjectDesc {
    bool present = true;
    int32_t item = 0;  // dictionary index
    int32_t depth = 1, clipDepth = 0;
    int32_t mul[4] = {256, 256, 256, 256};  // r, g, b, a
    int32_t add[4] = {0, 0, 0, 0};
    float matrix[6] = {1, 0, 0, 0, 1, 0};
};

struct VectorFrameDesc {
    float left = 0, right = 0, top = 0, bottom = 0;  // twips
    std::vector<VectorObjectDesc> objects;
};

struct VectorDesc {
    int32_t version = 8;  // 4 is written as a header without a version word
    std::vector<uint8_t> jpegTables;
    std::vector<VectorItemDesc> items;
    float left = 0, right = 0, top = 0, bottom = 0;  // twips
    int32_t width = 0, height = 0;                  // of the masks
    std::vector<VectorFrameDesc> frames;
    std::vector<std::vector<uint8_t>> masks;  // run-length bytes each
};

std::vector<uint8_t> VectorPayload_Encode(const VectorDesc& desc);

// One square shape of `size` pixels at the origin, two triangles in one
// solid colour, with a fringe from version 5 on: item id 1 on one frame.
VectorDesc VectorPayload_Square(int32_t version, float size, uint32_t colour);
