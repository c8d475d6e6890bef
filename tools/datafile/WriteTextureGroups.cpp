// Texture group and embedded image chunks.
#include "tools/datafile/WriteTextureGroups.h"

#include <memory>

namespace {

// Builds the chunk sources for texture groups and embedded images, each holding its descriptions
// in shared storage until its lambda runs. A texture group is a fixed run of a name and five
// offset words, followed by the id lists, whose offsets IdList patches in. An empty list still
// gets an offset, to a count of 0. Embedded images have no offset table: their two-word entries
// follow the count directly.
void IdList(ChunkWriter& c, uint32_t slot, const std::vector<int32_t>& ids) {
    c.PatchOffset(slot, c.Here());
    c.U32(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids) c.I32(id);
}

}  // namespace

ChunkSource TextureGroupsChunk(std::vector<TextureGroupDesc> groups, uint32_t version) {
    auto held = std::make_shared<std::vector<TextureGroupDesc>>(std::move(groups));
    return {"TGIN", nullptr, [held, version](DataWriter& w, ChunkWriter& c) {
                c.U32(version);
                const uint32_t first = c.BeginList(static_cast<uint32_t>(held->size()));
                for (size_t i = 0; i < held->size(); ++i) {
                    const TextureGroupDesc& g = (*held)[i];
                    c.PatchOffset(first + 4 * uint32_t(i), c.Here());
                    // A missing name still takes one word, so the five list offsets stay at the
                    // same distance from the entry's start.
                    if (g.name)
                        c.String(*g.name);
                    else
                        c.U32(0);
                    uint32_t slots[5];
                    // Reserved as a block before any list is written, because the lists would
                    // otherwise land between the offset words. The slot order must match the
                    // IdList calls below.
                    for (uint32_t& s : slots) s = c.ReserveU32();
                    std::vector<int32_t> textures;
                    // Page names are looked up when the chunk is written, not when the source is
                    // built. Named pages come first and raw ids follow; duplicates are kept.
                    for (const std::string& page : g.textures) textures.push_back(w.IndexOf("texture", page));
                    textures.insert(textures.end(), g.textureIds.begin(), g.textureIds.end());
                    IdList(c, slots[0], textures);
                    IdList(c, slots[1], g.sprites);
                    IdList(c, slots[2], g.skeletonSprites);
                    IdList(c, slots[3], g.fonts);
                    IdList(c, slots[4], g.tilesets);
                }
            }};
}

ChunkSource EmbeddedImagesChunk(std::vector<EmbeddedImageDesc> images, uint32_t version) {
    auto held = std::make_shared<std::vector<EmbeddedImageDesc>>(std::move(images));
    return {"EMBI", nullptr, [held, version](DataWriter&, ChunkWriter& c) {
                c.U32(version);
                // A bare count without offsets, so an entry can't be left out without shifting the
                // ones after it.
                c.U32(static_cast<uint32_t>(held->size()));
                for (const EmbeddedImageDesc& e : *held) {
                    if (e.name)
                        c.String(*e.name);
                    else
                        c.U32(0);
                    // An image without a region gets 0. Otherwise the offset goes through a label
                    // built from the region's name, so this chunk needn't know where the region
                    // lies.
                    if (e.region.empty())
                        c.U32(0);
                    else
                        c.OffsetOfLabel(TextureRegionLabel(e.region));
                }
            }};
}
