// Writes the vector fuzzer's seed files: vector data of every version (fills
// of each kind, clips, bitmap items, masks) and 3D model texts, each behind
// the byte that picks its reader.
//
//   fuzz_vector_seeds FOLDER
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datafile/VectorPayload.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds vector descriptions and model texts in memory and writes each as one file: the reader
// byte, then the encoded bytes. Each format version from 4 to 8 gets a plain square and a richer
// variant derived from it, and the model texts follow. The folder must already exist, because
// opening a file does not create it. A failed write doesn't stop the rest but makes the exit code
// 1.
bool WriteSeed(const std::string& path, uint8_t pick, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fputc(pick, f) != EOF && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The close comes first in the expression, so the file is closed even when a write has failed.
    return std::fclose(f) == 0 && ok;
}

VectorDesc Rich(int32_t version) {
    VectorDesc d = VectorPayload_Square(version, 8, 0xFF336699u);
    VectorItemDesc bitmap;
    bitmap.kind = 2;
    bitmap.id = 9;
    bitmap.format = 5;
    bitmap.width = bitmap.height = 2;
    bitmap.data = {0, 1, 0, 0, 1, 0, 0, 0};
    bitmap.table = {1, 2, 3, 4, 5, 6, 7, 8};
    // Goes in at the front so that the shape stays last, where the code below looks for it. It
    // must also precede taking the shape reference, which an insertion would invalidate.
    if (version < 8) d.items.insert(d.items.begin(), bitmap);
    VectorFillDesc gradient, image;
    gradient.kind = 2;
    gradient.gradientKind = 1;
    gradient.stops = {{0, 0xFF000000u}, {128, 0xFF00FF00u}, {255, 0xFFFFFFFFu}};
    image.kind = 3;
    image.bitmapId = 9;
    VectorItemDesc& shape = d.items.back();
    shape.groups[0].fills.push_back(gradient);
    shape.groups[0].fills.push_back(image);
    // Copied after the fills are added, so both groups carry the gradient and the image; only the
    // copy's first subshape is switched to fill 2.
    shape.groups.push_back(shape.groups[0]);
    shape.groups[1].subshapes[0].fill = 2;
    VectorObjectDesc clip, inside, after;
    // All three objects draw the last item, the shape. With a clip depth of 3, the object at depth
    // 2 falls within the clip's range and the one at 5 beyond it.
    clip.item = inside.item = after.item = int32_t(d.items.size()) - 1;
    clip.clipDepth = 3;
    inside.depth = 2;
    after.depth = 5;
    d.frames[0].objects = {clip, inside, after};
    // The second frame is a copy, so the objects must be in place first.
    d.frames.push_back(d.frames[0]);
    d.width = d.height = 8;
    d.masks = {{0x7F, 0xBF}};
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_vector_seeds FOLDER\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = true;
    for (int32_t v = 4; v <= 8; ++v) {
        // The write stands before "&& ok", so an earlier failure does not skip it. The reader
        // bytes 0 and 2 are both even and pick the vector reader.
        ok = WriteSeed(dir + "square" + std::to_string(v), 0, VectorPayload_Encode(VectorPayload_Square(v, 8, ~0u))) && ok;
        ok = WriteSeed(dir + "rich" + std::to_string(v), 2, VectorPayload_Encode(Rich(v))) && ok;
    }
    const std::string models[] = {
        "100\n3\n0 4 0 0 0 0 0 0 0 0 0\n2 1 2 3 0 0 0 0 0 0 0\n1 0 0 0 0 0 0 0 0 0 0\n",
        "100\n4\n10 0 0 0 1 1 1 1 1 0 0\n11 0 0 0 2 2 2 1 1 1 24\n13 0 0 0 1 1 1 1 1 8 0\n14 0 0 0 3 4 1 1 1 0 0\n",
        "100\r\n2\r\n0 5\r\n7 1 2 3 0 0 1 255 0.5\r\n",
        // A vertex before any primitive has begun in the process.
        "100\n2\n3 0 0 0\n1\n",
    };
    for (size_t i = 0; i < sizeof models / sizeof models[0]; ++i)
        ok = WriteSeed(dir + "model" + std::to_string(i), 1, Bytes(models[i].begin(), models[i].end())) && ok;
    return ok ? 0 : 1;
}
