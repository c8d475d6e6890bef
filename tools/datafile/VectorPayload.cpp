// The vector data encoder.
#include "tools/datafile/VectorPayload.h"

#include <cstring>

namespace {

// Flattens a VectorDesc into one byte vector: header and tables, dictionary items, frame records,
// then masks. Out is the append-only buffer that Fill, Subshape and VectorPayload_Encode share, so
// the order of their calls is the layout itself. Counts go ahead of the data they measure and
// nothing is patched afterwards. The version is handed down because versions 5, 6 and 8 change
// which fields are present.
class Out {
public:
    void U32(uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(v >> (8 * k)));
    }
    void I32(int32_t v) { U32(uint32_t(v)); }
    // Copies the bit pattern rather than converting the value: 1.0f becomes 0x3F800000 and is
    // stored as 00 00 80 3F.
    void F32(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        U32(b);
    }
    void Raw(const std::vector<uint8_t>& v) { bytes.insert(bytes.end(), v.begin(), v.end()); }
    // Aligns against the start of the whole buffer, so after 5 raw bytes at an aligned position it
    // adds three zeros, and at an aligned size none.
    void Pad4() {
        while (bytes.size() % 4) bytes.push_back(0);
    }
    // Takes nine words, 36 bytes: the two rows of the matrix, then three zeros.
    void Matrix(const float m[6]) {
        for (int k = 0; k < 6; ++k) F32(m[k]);
        for (int k = 0; k < 3; ++k) F32(0.0f);
    }
    void Floats(const std::vector<float>& v) {
        for (float f : v) F32(f);
    }
    void Words(const std::vector<uint32_t>& v) {
        for (uint32_t w : v) U32(w);
    }
    std::vector<uint8_t> bytes;
};

// The kind word is written for every fill. A solid one takes 8 bytes in all, and a kind other than
// 1, 2 or 3 ends after its 4.
void Fill(Out& o, const VectorFillDesc& f, int32_t version) {
    o.I32(f.kind);
    if (f.kind == 1) {
        o.U32(f.colour);
    } else if (f.kind == 2) {
        o.I32(f.gradientKind);
        if (version >= 8) o.I32(f.entry);
        o.Matrix(f.matrix);
        o.U32(uint32_t(f.stops.size()));
        for (const auto& s : f.stops) {
            o.I32(s.first);
            o.U32(s.second);
        }
    } else if (f.kind == 3) {
        o.I32(f.repeat);
        o.I32(f.bitmapId);
        o.Matrix(f.matrix);
    }
}

// All counts come first, then the arrays in the same order. Counts are in pairs or triples while
// the arrays are written whole, so each length must be a multiple of its group: 8 floats in points
// give a count of 4.
void Subshape(Out& o, const VectorSubshapeDesc& s, int32_t version) {
    o.U32(0);
    o.I32(s.fill);
    o.I32(s.lineStyle);
    o.U32(uint32_t(s.points.size() / 2));
    o.U32(uint32_t(s.edges.size() / 2));
    o.U32(uint32_t(s.triangles.size() / 3));
    o.U32(uint32_t(s.outlinePoints.size() / 2));
    o.U32(uint32_t(s.outlineTriangles.size() / 3));
    if (version >= 5) {
        o.U32(uint32_t(s.fringeEdges.size() / 2));
        o.U32(uint32_t(s.fringePoints.size() / 2));
    }
    if (version >= 6) {
        o.U32(uint32_t(s.outlineFringeEdges.size() / 2));
        o.U32(uint32_t(s.outlineFringePoints.size() / 2));
    }
    o.Floats(s.points);
    o.Words(s.edges);
    o.Words(s.triangles);
    o.Floats(s.outlinePoints);
    o.Words(s.outlineTriangles);
    // These version tests must match the ones around the counts above, or the arrays no longer
    // line up with their counts.
    if (version >= 5) {
        o.Words(s.fringeEdges);
        o.Floats(s.fringePoints);
    }
    if (version >= 6) {
        o.Words(s.outlineFringeEdges);
        o.Floats(s.outlineFringePoints);
    }
}

}  // namespace

std::vector<uint8_t> VectorPayload_Encode(const VectorDesc& d) {
    Out o;
    if (d.version == 4) {
        o.U32(uint32_t(d.jpegTables.size()));
    } else {
        // The top bit marks that a version word follows, which leaves 31 bits for the table size.
        // With 16 table bytes and version 8 the words are 0x80000010 and 8.
        o.U32(uint32_t(d.jpegTables.size()) | 0x80000000u);
        o.I32(d.version);
    }
    o.Raw(d.jpegTables);
    o.Pad4();
    o.U32(uint32_t(d.items.size()));
    for (const VectorItemDesc& item : d.items) {
        o.I32(item.kind);
        o.I32(item.id);
        if (item.kind == 1) {
            for (int k = 0; k < 4; ++k) o.U32(0);  // bounds, not read
            o.U32(uint32_t(item.groups.size()));
            for (const VectorGroupDesc& g : item.groups) {
                o.U32(uint32_t(g.fills.size()));
                o.I32(g.lineStyles);
                o.U32(uint32_t(g.subshapes.size()));
                for (const VectorFillDesc& f : g.fills) Fill(o, f, d.version);
                // Only the number of line styles is kept in the description; each one becomes a
                // single zero word.
                for (int32_t k = 0; k < g.lineStyles; ++k) o.U32(0);
                for (const VectorSubshapeDesc& s : g.subshapes) Subshape(o, s, d.version);
            }
        } else if (item.kind == 2) {
            o.I32(item.format);
            o.I32(item.width);
            o.I32(item.height);
            if (d.version >= 8) {
                o.I32(item.entry);
            } else {
                o.U32(uint32_t(item.data.size()));
                o.U32(uint32_t(item.alpha.size()));
                o.U32(uint32_t(item.table.size()));
                o.Raw(item.data);
                o.Raw(item.alpha);
                o.Raw(item.table);
                // The three byte runs lie back to back and are padded once, after the last: sizes
                // 5, 2 and 0 make 7 bytes and one zero.
                o.Pad4();
            }
        }
    }
    o.U32(0);
    o.U32(uint32_t(d.frames.size()));
    o.F32(d.left);
    o.F32(d.right);
    o.F32(d.top);
    o.F32(d.bottom);
    // The mask count belongs to this header, although the mask bytes come after the last frame.
    o.U32(uint32_t(d.masks.size()));
    o.I32(d.width);
    o.I32(d.height);
    for (const VectorFrameDesc& f : d.frames) {
        o.U32(uint32_t(f.objects.size()));
        o.F32(f.left);
        o.F32(f.right);
        o.F32(f.top);
        o.F32(f.bottom);
        for (const VectorObjectDesc& obj : f.objects) {
            o.U32(obj.present ? 1 : 0);
            o.I32(obj.item);
            o.I32(obj.depth);
            o.I32(obj.clipDepth);
            // Stored with the first and third channels exchanged.
            const int32_t order[4] = {2, 1, 0, 3};
            // A mul of {10, 20, 30, 40} goes out as 30, 20, 10, 40.
            for (int32_t k : order) o.I32(obj.mul[k]);
            for (int32_t k : order) o.I32(obj.add[k]);
            for (int k = 0; k < 4; ++k) o.F32(0.0f);
            o.Matrix(obj.matrix);
        }
    }
    for (const auto& m : d.masks) {
        // The count is the length before padding; the padding keeps the next mask's count on a
        // word boundary.
        o.U32(uint32_t(m.size()));
        o.Raw(m);
        o.Pad4();
    }
    return o.bytes;
}

VectorDesc VectorPayload_Square(int32_t version, float size, uint32_t colour) {
    const float t = size * 20.0f;  // twips
    VectorSubshapeDesc s;
    s.fill = 0;
    s.points = {0, 0, t, 0, t, t, 0, t};
    s.triangles = {0, 1, 2, 0, 2, 3};
    if (version >= 5) {
        // The edges walk the four corners and close with 3, 0. Each corner has one offset,
        // pointing away from the centre.
        s.fringeEdges = {0, 1, 1, 2, 2, 3, 3, 0};
        s.fringePoints = {-1, -1, 1, -1, 1, 1, -1, 1};
    }
    VectorGroupDesc g;
    g.fills.push_back(VectorFillDesc{});
    g.fills[0].colour = colour;
    g.subshapes.push_back(s);
    VectorItemDesc item;
    item.id = 1;
    item.groups.push_back(g);
    VectorDesc d;
    d.version = version;
    d.items.push_back(item);
    d.right = t;
    d.bottom = t;
    VectorFrameDesc f;
    f.right = t;
    f.bottom = t;
    // The default object shows item 0, which is the position in d.items and not the id 1 set
    // above.
    f.objects.push_back(VectorObjectDesc{});
    d.frames.push_back(f);
    return d;
}
