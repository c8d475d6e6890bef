// Skeleton sprites: loading from files and sprite records, drawing, and the
// draw entry points over temporary or instance poses.
#include "engine/sprite/SkeletonSprite.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/function/DsList.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/PngFile.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Shader.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/io/ByteStream.h"
#include "engine/object/RoomInstances.h"
#include "engine/sprite/Sprite.h"
#include "engine/variable/VariableServices.h"
#include "engine/skeleton/SkeletonText.h"

namespace {

// Loads skeleton sprites and draws them. Loading parses the atlas first, calling back to create
// each page's texture, and then reads the JSON against the finished atlas; the sprite owns those
// textures until it is destroyed. Each draw entry point takes the instance's own animation state
// or builds a temporary one, poses it, and hands the skeleton on to be turned into vertex batches
// or outlines. The last error, the error count and the tint value last sent are shared by all
// skeleton sprites.
std::string g_lastError;
int32_t g_loadErrors = 0;

// The embedded textures waiting to become atlas pages, in page order.
struct PendingPages {
    const SkeletonEmbeddedTexture* textures = nullptr;
    int32_t count = 0;
    // Advances by one for each page parsed, so the embedded textures must be in the same order as
    // the atlas pages.
    int32_t next = 0;
    // Chooses where CreatePageTexture looks: the embedded textures when set, files on disk when
    // not. In file mode only the made list is used.
    bool active = false;
    std::vector<int32_t> made;  // every texture made, freed again when the atlas does not read
    // The page made from the last embedded texture: later pages share it.
    int32_t lastTexture = -1;
    int32_t lastWidth = 0, lastHeight = 0;
};

void FreeTextures(const std::vector<int32_t>& slots) {
    // The list can hold negative entries for pages whose texture was never created.
    for (const int32_t slot : slots)
        if (slot >= 0) Texture_Free(slot);
}

// The pages' textures, each once: pages past the embedded textures share the last.
void FreePageTextures(const skel::Atlas& atlas) {
    std::vector<int32_t> freed;
    for (const skel::AtlasPage& page : atlas.pages) {
        // Pages holding textures 4, 5 and 5 free 4 and 5 once each. Freeing a shared slot twice
        // could hit a texture that has since taken that slot.
        if (page.texture < 0 || std::find(freed.begin(), freed.end(), page.texture) != freed.end()) continue;
        Texture_Free(page.texture);
        freed.push_back(page.texture);
    }
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    ByteStream file;
    if (!file.LoadFile(path.c_str(), 0)) return false;
    const uint8_t* bytes = file.GetBuffer();
    const int64_t size = file.GetSize();
    // Kept within 32 bits, as the PNG reader takes its length as an int32_t.
    if (size < 0 || size > INT32_MAX) return false;
    out.assign(reinterpret_cast<const char*>(bytes), size_t(size));
    return true;
}

// The page's texture: the next embedded image while a record loads (pages
// past the last image share the last one's texture), else the PNG file the
// atlas names.
void CreatePageTexture(void* context, skel::AtlasPage& page, const std::string& path) {
    auto* pending = static_cast<PendingPages*>(context);
    if (pending->active) {
        // A record without any images leaves the page as the parser set it up.
        if (pending->count <= 0) return;
        // With two images and three pages, the third page takes the second's texture and size. It
        // is not added to made, so a failed load frees that texture only once.
        if (pending->next >= pending->count) {
            page.texture = pending->lastTexture;
            if (pending->lastWidth > 0) page.width = pending->lastWidth;
            if (pending->lastHeight > 0) page.height = pending->lastHeight;
            return;
        }
        const SkeletonEmbeddedTexture& t = pending->textures[pending->next++];
        // A known size from the record replaces the one in the atlas text, and an unknown one
        // leaves the atlas's value.
        if (t.width > 0) page.width = t.width;
        if (t.height > 0) page.height = t.height;
        if (t.data && t.byteSize > 0) page.texture = Texture_CreateFromPixels(0, 0, t.data, t.byteSize);
        pending->made.push_back(page.texture);
        pending->lastTexture = page.texture;
        pending->lastWidth = t.width;
        pending->lastHeight = t.height;
        return;
    }
    std::string bytes;
    // A file that cannot be read is no error here: the page keeps the texture value it came with
    // and parsing goes on.
    if (!ReadWholeFile(path, bytes) || bytes.size() > size_t(INT32_MAX)) return;
    int32_t w = 0, h = 0;
    uint8_t* pixels = ReadPNG_Open(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), &w, &h, false);
    if (pixels && w > 0 && h > 0) {
        // Four bytes a pixel, multiplied in 64 bits so that a large image cannot overflow the
        // size.
        page.texture = Texture_CreateFromPixels(w, h, pixels, uint64_t(w) * uint64_t(h) * 4);
        page.width = w;
        page.height = h;
        pending->made.push_back(page.texture);
    }
    // Runs whether or not the image could be read, and only after the pixels have been used.
    ReadPNG_Close();
}

uint32_t PackColour(float r, float g, float b, float a) {
    // Not-a-number shares (a script's slot alpha) count as 0.
    auto byte = [](float v) { return uint32_t((v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f); };
    // Red goes in the low byte and alpha in the high one. Shares are cut, not rounded, so 0.5 is
    // 127: blue 1 with alpha 0.5 and no red or green gives 0x7FFF0000.
    return byte(r) | (byte(g) << 8) | (byte(b) << 16) | (byte(a) << 24);
}

// Blend factors of a slot's blend mode (the device's numbering).
void SlotBlendFactors(skel::Blend blend, uint32_t& source, uint32_t& destination) {
    enum : uint32_t { kOne = 2, kSrcColour = 3, kInvSrcColour = 4, kSrcAlpha = 5, kInvSrcAlpha = 6, kDestColour = 9 };
    // Additive puts the source, weighted by its alpha, on top of the full destination. Multiply
    // scales the source by the colour already there. Screen dims the destination where the source
    // is bright. A mode without its own case blends by source alpha.
    switch (blend) {
    case skel::Blend::Additive: source = kSrcAlpha; destination = kOne; break;
    case skel::Blend::Multiply: source = kDestColour; destination = kInvSrcAlpha; break;
    case skel::Blend::Screen: source = kOne; destination = kInvSrcColour; break;
    default: source = kSrcAlpha; destination = kInvSrcAlpha; break;
    }
    (void)kSrcColour;
}

// The tint uniform of the shader last seen and the value last sent.
struct TintUniform {
    const ShaderDef* shader = nullptr;
    int32_t handle = -1;
    float sent[4] = {-1, -1, -1, -1};
    // Set whenever the shader changes, because a newly seen shader has not been given a tint yet,
    // even if the numbers equal those last sent.
    bool force = true;
};
TintUniform g_tint;

// Without a shader the ordinary line drawing serves. With one, the line goes into the batch as two
// untextured vertices. Either way the colour comes from the draw state, so callers set that first.
void DrawLine(float x1, float y1, float x2, float y2) {
    if (!Shader_Current()) {
        Draw_Line(x1, y1, x2, y2);
        return;
    }
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(kPrim_LineList, nullptr, kVertexFormat_Batch, 2));
    if (!v) return;
    const uint32_t colour = Colour_WithAlpha(Draw_GetColour(), Draw_GetAlpha());
    const float z = GR_3D_GetDepth();
    v[0] = BatchVertex{0, 0, colour, x1, y1, z};
    v[1] = BatchVertex{0, 0, colour, x2, y2, z};
}

// Lets an empty name mean the same as no name throughout the draw calls.
const char* OrNull(const char* text) { return text && *text ? text : nullptr; }

// A temporary pose with the named animation (else the first) and skin (else
// the default).
std::unique_ptr<CSkeletonAnimation> TemporaryPose(CSkeletonSprite& sprite, const char* animation, const char* skin) {
    // The constructor already sets the first animation and the default skin, so a missing or
    // unknown name simply keeps those.
    auto state = std::make_unique<CSkeletonAnimation>(sprite);
    if (OrNull(animation)) state->SetAnimation(animation);
    if (OrNull(skin)) state->SetSkin(skin);
    state->SetSetupPose();
    return state;
}

}  // namespace

const char* Skeleton_LastError() { return g_lastError.c_str(); }

// Expects the loader to have left its reason in g_lastError. The message is built from that text
// first and then replaces it, so Skeleton_LastError returns the whole line with the sprite's name.
// Text past 511 characters is cut.
void Skeleton_ReportIncomplete(const char* spriteName) {
    static const char kRule[] = "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n";
    // The size counts the closing null too: 77 marks, 1 line break and 1 null make 79.
    static_assert(sizeof kRule == 79, "77 marks and a line break");
    char line[512];
    std::snprintf(line, sizeof line, "Spine Error Detected: %s - %s\n", spriteName ? spriteName : "",
                  g_lastError.c_str());
    tagIConsole* out = Console_Output();
    out->Output("%s", kRule);
    out->Output("%s", kRule);
    // Printed through "%s" so that a percent sign in a sprite name or error text is not read as a
    // format.
    out->Output("%s", line);
    out->Output("%s", kRule);
    out->Output("%s", kRule);
    g_lastError = line;
    ++g_loadErrors;
}

int32_t Skeleton_LoadErrorCount() { return g_loadErrors; }

void Skeleton_ResetLoadErrors() {
    g_loadErrors = 0;
    g_lastError.clear();
}

// Sets the rate that turns animation seconds into frames, so each conversion for one pose must
// pass the same sprite. A 2 second animation is 30 frames for a sprite playing at 15 a second, and
// 60 where the rate is 30.
double Skeleton_FramesPerSecond(const CSprite* sprite) {
    if (Version2Mode) {
        // A speed counted per game frame is not a rate per second, so such sprites use the game's
        // own rate, as do those whose speed is zero or less.
        if (sprite && sprite->playbackSpeedType != kSpritePlaybackPerGameFrame && sprite->playbackSpeed > 0.0f)
            return sprite->playbackSpeed;
        return VariableServices_Runner().GetFPS();
    }
    return CurrentRoom ? double(CurrentRoom->speed) : 30.0;
}

// ---------------------------------------------------------------------------
// Loading

CSkeletonSprite::~CSkeletonSprite() {
    // The pages' textures go with the atlas.
    if (m_atlas) FreePageTextures(*m_atlas);
}

// Needs m_atlas in place, since attachments are looked up in it. The data is built apart and moved
// in only on success, so a failed read never leaves half a skeleton in m_data.
bool CSkeletonSprite::ReadData(const char* jsonText, size_t jsonLength) {
    auto data = std::make_unique<skel::SkeletonData>();
    if (!skel::ReadSkeletonJson(jsonText, jsonLength, *m_atlas, *data, m_error)) return false;
    m_data = std::move(data);
    // Parts of the JSON the reader skipped do not fail the load and are only listed in the debug
    // console.
    if (!m_data->ignored.empty()) {
        std::string list;
        for (const std::string& s : m_data->ignored) list += (list.empty() ? "" : ", ") + s;
        Console_Debug()->Output("Skeleton: ignoring %s\n", list.c_str());
    }
    return true;
}

bool CSkeletonSprite::LoadFromFile(const char* path) {
    if (!path) return false;
    const std::string text(path);
    const size_t dot = text.rfind('.');
    const size_t slash = text.find_last_of("\\/");
    // A name without a folder is looked for where plain file names are.
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    // The last dot must lie in the file name itself: "v1.2/hero" has its dot before the name
    // starts and is refused. "skins/hero.json" splits into the folder "skins/" and the base name
    // "hero". The extension itself is not looked at, as both file names are built from the base.
    if (dot == std::string::npos || dot < start) return false;
    return LoadFromText(text.substr(start, dot - start), text.substr(0, start));
}

bool CSkeletonSprite::LoadFromText(const std::string& baseName, const std::string& folder) {
    // The data goes before the atlas it was read against.
    m_data.reset();
    m_atlas.reset();
    std::string atlasText, jsonText;
    // Both files are read before any parsing, so a missing one fails without having created
    // textures.
    if (!ReadWholeFile(folder + baseName + ".atlas", atlasText) || !ReadWholeFile(folder + baseName + ".json", jsonText))
        return false;
    auto atlas = std::make_unique<skel::Atlas>();
    PendingPages files;
    if (!atlas->Parse(atlasText.data(), atlasText.size(), folder, CreatePageTexture, &files, m_error)) {
        Console_Debug()->Output("Error: %s\n", m_error.c_str());
        // The atlas never reached m_atlas, so the textures made so far are known only through this
        // list.
        FreeTextures(files.made);
        return false;
    }
    m_atlas = std::move(atlas);
    if (!m_atlas->regions.empty()) {
        const skel::AtlasRegion& r = m_atlas->regions.front();
        Console_Debug()->Output("First region name: %s, x: %d, y: %d\n", r.name.c_str(), r.x, r.y);
    }
    if (!m_atlas->pages.empty()) {
        const skel::AtlasPage& p = m_atlas->pages.front();
        Console_Debug()->Output("First page name: %s, size: %d, %d\n", p.name.c_str(), p.width, p.height);
    }
    if (!ReadData(jsonText.data(), jsonText.size())) {
        Console_Debug()->Output("Error: %s\n", m_error.c_str());
        // From here on the textures are reached through the atlas pages, so they are freed that
        // way before the atlas is dropped.
        FreePageTextures(*m_atlas);
        m_atlas.reset();
        return false;
    }
    Console_Debug()->Output("Default skin name: %s\n",
                            m_data->defaultSkin ? m_data->defaultSkin->name.c_str() : "(null)");
    return true;
}

bool CSkeletonSprite::LoadFromChunk(const uint8_t* json, uint32_t jsonLength, const uint8_t* atlasText,
                                    uint32_t atlasLength, const SkeletonEmbeddedTexture* textures,
                                    int32_t textureCount) {
    m_data.reset();
    m_atlas.reset();
    // The texts are copied because SkeletonText_Restore works in place, and the record's own bytes
    // are const and must stay as they are.
    std::string jsonCopy(reinterpret_cast<const char*>(json), jsonLength);
    std::string atlasCopy(reinterpret_cast<const char*>(atlasText), atlasLength);
    SkeletonText_Restore(reinterpret_cast<uint8_t*>(jsonCopy.data()), jsonCopy.size());
    SkeletonText_Restore(reinterpret_cast<uint8_t*>(atlasCopy.data()), atlasCopy.size());
    PendingPages pending;
    pending.textures = textures;
    // A negative count becomes 0, which leaves the pages without textures.
    pending.count = std::max(textureCount, 0);
    pending.active = true;
    auto atlas = std::make_unique<skel::Atlas>();
    const bool parsed = atlas->Parse(atlasCopy.data(), atlasCopy.size(), "", CreatePageTexture, &pending, m_error);
    if (!parsed) {
        FreeTextures(pending.made);
        g_lastError = m_error;
        return false;
    }
    m_atlas = std::move(atlas);
    // The atlas stays in place when this fails, and its textures are freed by the destructor. The
    // error goes to g_lastError for Skeleton_ReportIncomplete to print.
    if (!ReadData(jsonCopy.data(), jsonCopy.size())) {
        g_lastError = m_error;
        m_data.reset();
        return false;
    }
    return true;
}

int32_t CSkeletonSprite::GetAtlasPageCount() const { return m_atlas ? int32_t(m_atlas->pages.size()) : 0; }

int32_t CSkeletonSprite::GetAtlasPageTexture(int32_t page) const {
    if (!m_atlas || page < 0 || size_t(page) >= m_atlas->pages.size()) return -1;
    return m_atlas->pages[size_t(page)].texture;
}

// Tells a sprite without a complete skeleton, -1, from one whose atlas has no pages, 0.
int32_t Skeleton_SpritePageCount(const CSprite* sprite) {
    return sprite && sprite->skeleton && sprite->skeleton->IsComplete() ? sprite->skeleton->GetAtlasPageCount() : -1;
}

int32_t Skeleton_SpritePageTexture(const CSprite* sprite, int32_t page) {
    return sprite && sprite->skeleton ? sprite->skeleton->GetAtlasPageTexture(page) : -1;
}

// ---------------------------------------------------------------------------
// Drawing

void CSkeletonSprite::Render(const skel::Skeleton& skeleton, uint32_t colour, float alpha) {
    uint32_t savedSource = 0, savedDestination = 0, savedSourceAlpha = 0, savedDestinationAlpha = 0;
    // Read once, so the states restored at the end are exactly those saved here, even if the
    // setting changes meanwhile.
    const bool blendModes = Skeleton_BlendModesEnabled;
    if (blendModes) {
        savedSource = GPUState_GetRenderState(kRSSrcBlend);
        savedDestination = GPUState_GetRenderState(kRSDestBlend);
        savedSourceAlpha = GPUState_GetRenderState(kRSSrcBlendAlpha);
        savedDestinationAlpha = GPUState_GetRenderState(kRSDestBlendAlpha);
    }
    const ShaderDef* shader = Shader_Current();
    // The uniform is looked up by name only when the shader differs from the last draw's. A
    // negative handle means it has no such uniform, and the tint is skipped.
    if (shader != g_tint.shader) {
        g_tint.shader = shader;
        g_tint.handle = shader ? Shader_FindUniform(shader, "tk_SpineTintBlackColour") : -1;
        g_tint.force = true;
    }
    // Only the low 24 bits of colour count here. Opacity comes from the separate alpha argument.
    const float drawR = float(colour & 0xFF) / 255.0f, drawG = float((colour >> 8) & 0xFF) / 255.0f,
                drawB = float((colour >> 16) & 0xFF) / 255.0f;
    const float depth = GR_3D_GetDepth();
    // A region's four corners as two triangles that share the edge between corners 0 and 2.
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 2, 3, 0};

    for (const int32_t slotIndex : skeleton.drawOrder) {
        const skel::Slot& slot = skeleton.slots[size_t(slotIndex)];
        const skel::Attachment* a = slot.attachment;
        if (!a) {
            // A clip can be set to end at a slot that shows nothing, so the clipper is told about
            // empty slots too. Otherwise the clip would run on over later slots.
            if (m_clipper) m_clipper->EndAfter(slotIndex);
            continue;
        }
        if (blendModes) {
            uint32_t source = 0, destination = 0;
            SlotBlendFactors(slot.data->blend, source, destination);
            GPUState_SetRenderState(kRSSrcBlend, source);
            GPUState_SetRenderState(kRSDestBlend, destination);
            GPUState_SetRenderState(kRSSrcBlendAlpha, source);
            GPUState_SetRenderState(kRSDestBlendAlpha, destination);
        }
        // Other kinds of attachment count with the default colour instead of their own.
        const skel::Colour attachmentColour =
            a->type == skel::AttachmentType::Region || a->type == skel::AttachmentType::Mesh ? a->colour
                                                                                              : skel::Colour{};
        // Skeleton, slot, attachment and draw colour multiply channel by channel: a slot red of
        // 0.5 with the others at 1 gives 127.
        const uint32_t vertexColour =
            PackColour(skeleton.colour.r * slot.colour.r * attachmentColour.r * drawR,
                       skeleton.colour.g * slot.colour.g * attachmentColour.g * drawG,
                       skeleton.colour.b * slot.colour.b * attachmentColour.b * drawB,
                       skeleton.colour.a * slot.colour.a * attachmentColour.a * alpha);
        if (g_tint.handle >= 0) {
            // A slot without a dark colour sends black. The fourth value is the draw's alpha, not
            // the dark colour's.
            const skel::Colour dark = slot.data->hasDark ? slot.dark : skel::Colour{0, 0, 0, 1};
            const float value[4] = {dark.r * drawR, dark.g * drawG, dark.b * drawB, alpha};
            if (g_tint.force || std::memcmp(value, g_tint.sent, sizeof value) != 0) {
                // Vertices already queued belong to the old tint, so they must be drawn before the
                // uniform changes. Sending only real changes keeps slots of equal tint in one
                // batch.
                Batch_Flush();
                Shader_SetUniformFloats(g_tint.handle, 4, value[0], value[1], value[2], value[3]);
                std::memcpy(g_tint.sent, value, sizeof value);
                g_tint.force = false;
            }
        }

        const float* worldVertices = nullptr;
        const float* uvs = nullptr;
        const uint16_t* indices = nullptr;
        int32_t indexCount = 0;
        const size_t need = a->type == skel::AttachmentType::Region ? 8 : size_t(a->worldLength);
        // The buffer is kept between draws and grows to the next power of two, so 20 floats make
        // room for 32 and repeated draws seldom allocate. Four region corners need 8 floats.
        if (m_scratch.size() < need) m_scratch.resize(std::bit_ceil(need));
        if (a->type == skel::AttachmentType::Region) {
            skel::ComputeWorldVertices(skeleton, slot, *a, m_scratch.data());
            worldVertices = m_scratch.data();
            uvs = a->quadUVs;
            indices = kQuadIndices;
            indexCount = 6;
        } else if (a->type == skel::AttachmentType::Mesh) {
            skel::ComputeWorldVertices(skeleton, slot, *a, m_scratch.data());
            worldVertices = m_scratch.data();
            uvs = a->uvs.data();
            indices = a->triangles.data();
            indexCount = int32_t(a->triangles.size());
        } else if (a->type == skel::AttachmentType::Clipping) {
            // The clipper is made when the first clipping attachment is drawn, hence the null
            // tests elsewhere in the loop.
            if (!m_clipper) m_clipper = std::make_unique<skel::SkeletonClipping>();
            m_clipper->Start(skeleton, slot, *a);
            // Goes on without the EndAfter call below, which is for the slots that come after the
            // start of the clip.
            continue;
        }
        // From here on the arrays are the clipper's own, which its next ClipTriangles call may
        // replace, so they are copied into the batch within this same pass. Clipping may leave no
        // triangles, and the index count test below covers that.
        if (worldVertices && m_clipper && m_clipper->Active()) {
            m_clipper->ClipTriangles(worldVertices, uvs, indices, indexCount);
            worldVertices = m_clipper->vertices.data();
            uvs = m_clipper->uvs.data();
            indices = m_clipper->triangles.data();
            indexCount = int32_t(m_clipper->triangles.size());
        }
        const int32_t texture = a->texture;
        if (worldVertices && indexCount > 0 && texture >= 0) {
            GPUTexture* handle = Texture_GetHandle(texture);
            // The coordinates are shares of the image, and these factors scale them to the part of
            // the texture it covers: 0.5 with a width of 0.75 gives 0.375.
            const float uScale = Texture_GetUVWidth(texture), vScale = Texture_GetUVHeight(texture);
            // The batch takes no indices, so each index becomes a vertex of its own and a region's
            // four corners are written as six vertices.
            auto* v = static_cast<BatchVertex*>(
                Batch_AllocVertices(kPrim_TriangleList, handle, kVertexFormat_Batch, indexCount));
            if (v) {
                for (int32_t i = 0; i < indexCount; ++i) {
                    const size_t k = size_t(indices[i]) * 2;
                    v[i] = BatchVertex{uvs[k] * uScale, uvs[k + 1] * vScale, vertexColour, worldVertices[k],
                                       worldVertices[k + 1], depth};
                }
            }
        }
        if (m_clipper) m_clipper->EndAfter(slotIndex);
    }
    // Ends a clip whose end slot was never reached, so that it cannot cut the next skeleton this
    // sprite draws.
    if (m_clipper) m_clipper->End();
    if (blendModes) {
        GPUState_SetRenderState(kRSSrcBlend, savedSource);
        GPUState_SetRenderState(kRSDestBlend, savedDestination);
        GPUState_SetRenderState(kRSSrcBlendAlpha, savedSourceAlpha);
        GPUState_SetRenderState(kRSDestBlendAlpha, savedDestinationAlpha);
    }
}

// Draws the box around all polygons and then each polygon, closed by starting from its last point.
// The polygons are already in world space, so no placement is needed.
void CSkeletonSprite::DrawBoundsOutline(const skel::SkeletonBounds& bounds) {
    DrawLine(bounds.minX, bounds.minY, bounds.minX, bounds.maxY);
    DrawLine(bounds.minX, bounds.maxY, bounds.maxX, bounds.maxY);
    DrawLine(bounds.maxX, bounds.maxY, bounds.maxX, bounds.minY);
    DrawLine(bounds.maxX, bounds.minY, bounds.minX, bounds.minY);
    for (int32_t i = 0; i < bounds.count; ++i) {
        const std::vector<float>& p = bounds.polygons[size_t(i)].points;
        const size_t n = p.size() / 2;
        for (size_t k = 0, j = n - 1; k < n; j = k++) DrawLine(p[j * 2], p[j * 2 + 1], p[k * 2], p[k * 2 + 1]);
    }
}

void CSkeletonSprite::DrawFrame(float frame, float x, float y, float xScale, float yScale, float angle,
                                uint32_t colour, float alpha) {
    if (!IsComplete()) return;
    CInstance* instance = CurrentDrawInstance;
    // The instance may still hold a skeleton made for another sprite. Its bones and slots would
    // not match this data, so only a state of this very sprite is used.
    if (CSkeletonAnimation* state = instance ? instance->GetSkeleton() : nullptr; state && &state->Sprite() == this) {
        // The guard inside Pose ends when Pose returns. Without this outer one, a deletion asked
        // for during the pose would take the state away before Render reads it.
        const CSkeletonAnimation::Use use(*state);
        state->Pose(frame, x, y, xScale, yScale, angle, instance, m_owner);
        if (state->DeletePending()) return;
        Render(state->Skeleton(), colour, alpha);
        if (state->drawCollision) DrawBoundsOutline(state->Bounds());
        return;
    }
    DrawAnimation(nullptr, nullptr, frame, x, y, xScale, yScale, angle, colour, alpha, nullptr);
}

// Works on the instance's own state when it belongs to this sprite, and the animation and skin set
// here then stay with the instance. With no instance, or one of another sprite, a temporary state
// is used.
void CSkeletonSprite::DrawAnimation(const char* animation, const char* skin, float frame, float x, float y,
                                    float xScale, float yScale, float angle, uint32_t colour, float alpha,
                                    CInstance* instance) {
    if (!IsComplete()) return;
    CSkeletonAnimation* state = instance ? instance->GetSkeleton() : nullptr;
    if (state && &state->Sprite() != this) state = nullptr;
    // Declared before the guard below, so it is destroyed after it: the guard still writes to the
    // state as it ends.
    std::unique_ptr<CSkeletonAnimation> temporary;
    if (!state) {
        temporary = std::make_unique<CSkeletonAnimation>(*this);
        state = temporary.get();
    }
    const CSkeletonAnimation::Use use(*state);
    const char* current = state->GetAnimationName(0);
    if (OrNull(animation)) {
        // The names are compared first because setting an animation restarts it. Done on every
        // draw, that would keep it from playing on. The slots are reset only when the change
        // worked.
        if (std::strcmp(current, animation) != 0 && state->SetAnimation(animation)) state->SetSetupPose();
    } else if (!m_data->animations.empty() && std::strcmp(current, m_data->animations.front().name.c_str()) != 0) {
        state->SetAnimation(m_data->animations.front().name.c_str());
        state->SetSetupPose();
    }
    const char* skinName = state->GetSkinName();
    if (OrNull(skin)) {
        if (std::strcmp(skinName, skin) != 0 && state->SetSkin(skin)) state->SetSetupPose();
    } else if (m_data->defaultSkin && std::strcmp(skinName, m_data->defaultSkin->name.c_str()) != 0) {
        state->SetSkin(m_data->defaultSkin->name.c_str());
        state->SetSetupPose();
    }
    // The null instance means no pose event is raised, even when the state is an instance's own.
    state->Pose(frame, x, y, xScale, yScale, angle, nullptr, m_owner);
    if (!state->DeletePending()) Render(state->Skeleton(), colour, alpha);
}

// Every call starts from a fresh state, so the look depends only on the arguments and nothing
// carries over between draws.
void CSkeletonSprite::DrawAtTime(const char* animation, const char* skin, float time, float x, float y, float xScale,
                                 float yScale, float angle, uint32_t colour, float alpha) {
    if (!IsComplete()) return;
    auto state = TemporaryPose(*this, animation, skin);
    state->PoseAtTime(time, x, y, xScale, yScale, angle);
    Render(state->Skeleton(), colour, alpha);
}

void CSkeletonSprite::DrawInstanceCopy(CInstance* instance, const char* animation, const char* skin, float frame,
                                       float x, float y, float xScale, float yScale, float angle, uint32_t colour,
                                       float alpha) {
    CSkeletonAnimation* source = instance ? instance->GetSkeleton() : nullptr;
    if (!IsComplete() || !source) return;
    // Built on the sprite the instance's skeleton came from, which need not be this one, so the
    // copied names are found in the right data. The instance's own pose is not changed.
    auto state = std::make_unique<CSkeletonAnimation>(source->Sprite());
    state->CopyFrom(*source);
    // No animation named: the data's first, whatever the instance plays. No
    // skin named: the default skin, as every other draw of a temporary
    // skeleton takes it (a data without one keeps the instance's).
    const skel::SkeletonData& data = *source->Sprite().Data();
    if (OrNull(animation))
        state->SetAnimation(animation);
    else if (!data.animations.empty())
        state->SetAnimation(data.animations.front().name.c_str());
    if (OrNull(skin))
        state->SetSkin(skin);
    else if (data.defaultSkin)
        state->SetSkin(data.defaultSkin->name.c_str());
    // Clears the slots after the skin is chosen. The attachments the instance shows are put back
    // further down, after the pose.
    state->SetSetupPose();
    state->Pose(frame, x, y, xScale, yScale, angle, nullptr, m_owner);
    // Every slot shows what the instance's slot shows.
    skel::Skeleton& copy = state->Skeleton();
    // Done after Pose because the reset and the tracks may have set other attachments. They are
    // looked up in the copy, which holds its own duplicates of the made ones.
    const skel::Skeleton& shown = source->Skeleton();
    for (size_t i = 0; i < copy.slots.size() && i < shown.slots.size(); ++i) {
        const skel::Attachment* a = shown.slots[i].attachment;
        copy.slots[i].attachment = a ? state->FindAttachment(int32_t(i), a->name) : nullptr;
    }
    copy.UpdateWorldTransform();
    Render(copy, colour, alpha);
}

void CSkeletonSprite::DrawCollision(const char* animation, float frame, float x, float y, float xScale,
                                    float yScale, float angle, uint32_t colour) {
    if (!IsComplete()) return;
    auto state = TemporaryPose(*this, animation, nullptr);
    state->Pose(frame, x, y, xScale, yScale, angle, nullptr, m_owner);
    const uint32_t saved = Draw_GetColour();
    // Takes the colour but keeps the draw alpha in the top byte: saved 0x80FFFFFF with colour
    // 0x0000FF gives 0x800000FF. The bounds are drawn with the current draw colour, so it is set
    // just for them and put back.
    Draw_SetColour((saved & 0xFF000000u) | (colour & 0xFFFFFFu));
    DrawBoundsOutline(state->Bounds());
    Draw_SetColour(saved);
}

namespace {

// Strictly on one side of every edge of the polygon (closing edge included).
// Either side counts: a mirrored pose turns its polygons over.
bool StrictlyInside(const float* p, int32_t n, float px, float py) {
    // Fewer than three points enclose nothing.
    if (n < 3) return false;
    int32_t negative = 0, positive = 0;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t j = (i + 1) % n;
        // The sign tells the side of the edge. For the edge from 0,0 to 4,0 and the point 1,1 it
        // is 4 * 1 - 0 * 1 = 4, so positive. Zero means the point is on the line through the edge,
        // which does not count as inside.
        const float cross = (p[j * 2] - p[i * 2]) * (py - p[i * 2 + 1]) - (p[j * 2 + 1] - p[i * 2 + 1]) * (px - p[i * 2]);
        if (cross < 0.0f) ++negative;
        else if (cross > 0.0f) ++positive;
        else return false;
    }
    return negative == n || positive == n;
}

}  // namespace

// Fills the list with the names of the slots under the point, topmost first, and returns how many
// there are. A missing list or incomplete skeleton gives 0 before the list is touched.
int32_t CSkeletonSprite::FindSlotsAtPoint(CInstance* instance, const char* animation, const char* skin, float frame,
                                          float x, float y, float xScale, float yScale, float angle, float px,
                                          float py, int32_t list) {
    CDS_List* out = DsList_Find(list);
    if (!out || !IsComplete()) return 0;
    out->Clear();
    CSkeletonAnimation* state = instance ? instance->GetSkeleton() : nullptr;
    if (state && &state->Sprite() != this) state = nullptr;
    std::unique_ptr<CSkeletonAnimation> temporary;
    if (state) {
        // These change the instance's own state and remain after the call. Empty names keep what
        // it is playing and wearing.
        if (OrNull(animation)) state->SetAnimation(animation);
        if (OrNull(skin)) state->SetSkin(skin);
    } else {
        temporary = TemporaryPose(*this, animation, skin);
        state = temporary.get();
    }
    const CSkeletonAnimation::Use use(*state);
    // The instance is passed on, so its pose event can move bones before the point is tested, and
    // the check after it is needed for the same reason.
    state->Pose(frame, x, y, xScale, yScale, angle, instance, m_owner);
    if (state->DeletePending()) return 0;
    const skel::Skeleton& s = state->Skeleton();
    std::vector<int32_t> hits;
    std::vector<float> world;
    for (const int32_t slotIndex : s.drawOrder) {
        const skel::Slot& slot = s.slots[size_t(slotIndex)];
        const skel::Attachment* a = slot.attachment;
        if (!a) continue;
        bool hit = false;
        if (a->type == skel::AttachmentType::Region) {
            world.resize(8);
            skel::ComputeWorldVertices(s, slot, *a, world.data());
            hit = StrictlyInside(world.data(), 4, px, py);
        } else if (a->type == skel::AttachmentType::BoundingBox) {
            // worldLength counts floats, two for each point, hence the half passed to the test.
            world.resize(size_t(a->worldLength));
            skel::ComputeWorldVertices(s, slot, *a, world.data());
            hit = StrictlyInside(world.data(), a->worldLength / 2, px, py);
        } else if (a->type == skel::AttachmentType::Mesh) {
            world.resize(size_t(a->worldLength));
            skel::ComputeWorldVertices(s, slot, *a, world.data());
            // A mesh may have hollows, which a test for one side of every edge cannot follow, so
            // each triangle is tested by itself. The first hit ends the loop, and a last group of
            // fewer than three indices is ignored.
            for (size_t t = 0; t + 2 < a->triangles.size() && !hit; t += 3) {
                float tri[6];
                for (size_t k = 0; k < 3; ++k) {
                    tri[k * 2] = world[size_t(a->triangles[t + k]) * 2];
                    tri[k * 2 + 1] = world[size_t(a->triangles[t + k]) * 2 + 1];
                }
                hit = StrictlyInside(tri, 3, px, py);
            }
        }
        if (hit) hits.push_back(slotIndex);
    }
    // The draw order runs from back to front, so reading the hits backwards puts the slot drawn
    // last first in the list.
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        ScriptValue name;
        name.SetNewString(s.slots[size_t(*it)].data->name.c_str());
        out->Add(name);
        name.Free();
    }
    return int32_t(hits.size());
}

bool CSprite::FindSkeletonSlots(CInstance* instance, float px, float py, int32_t list) {
    if (kind != kSpriteKindSkeleton || !skeleton || !instance || !DsList_Find(list)) return false;
    CSkeletonAnimation* state = instance->GetSkeleton();
    // The loop length uses this sprite's own rate, so the image index wraps as it does when the
    // instance is drawn. An instance without a state gives 0.
    const float frames = state ? state->GetAnimationFrames(this, 0) : 0.0f;
    skeleton->FindSlotsAtPoint(instance, nullptr, nullptr, Sprite_WrapFrame(instance->GetImageIndex(), frames),
                               instance->x, instance->y, instance->image_xscale, instance->image_yscale,
                               instance->image_angle, px, py, list);
    // True means the test could be made, even when no slot was hit.
    return true;
}
