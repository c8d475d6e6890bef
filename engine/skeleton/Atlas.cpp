// The text atlas, region placement of attachments, skins and name look-ups.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/code/CrMath.h"
#include "engine/skeleton/Skeleton.h"

namespace skel {

namespace {

constexpr int32_t kMaxPageSide = 65536;

struct Line {
    const char* begin;
    const char* end;
};

std::string Trimmed(const char* b, const char* e) {
    while (b < e && (*b == ' ' || *b == '\t' || *b == '\r')) ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r')) --e;
    return std::string(b, e);
}

// "key: a, b, ..." into key and up to four values.
bool SplitEntry(const std::string& line, std::string& key, std::string values[4], int32_t& count) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) return false;
    key = Trimmed(line.data(), line.data() + colon);
    count = 0;
    size_t start = colon + 1;
    while (count < 4) {
        const size_t comma = line.find(',', start);
        const size_t stop = comma == std::string::npos ? line.size() : comma;
        values[count++] = Trimmed(line.data() + start, line.data() + stop);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

bool ToInt(const std::string& text, int32_t& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value < -kMaxPageSide || value > kMaxPageSide) return false;
    out = static_cast<int32_t>(value);
    return true;
}

}  // namespace

bool Atlas::Parse(const char* text, size_t length, const std::string& directory, PageTextureHook hook, void* context,
                  std::string& error) {
    pages.clear();
    regions.clear();
    std::vector<Line> lines;
    for (size_t i = 0, start = 0; i <= length; ++i) {
        if (i == length || text[i] == '\n') {
            lines.push_back({text + start, text + i});
            start = i + 1;
        }
    }
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    int32_t pageIndex = -1;
    int32_t lineNumber = 0;
    auto fail = [&](const char* what) {
        error = "atlas line " + std::to_string(lineNumber) + ": " + what;
        pages.clear();
        regions.clear();
        return false;
    };
    auto finishPage = [&]() {
        if (page && hook) hook(context, *page, directory + page->name);
    };
    for (const Line& raw : lines) {
        ++lineNumber;
        const std::string line = Trimmed(raw.begin, raw.end);
        if (line.empty()) {
            if (page) finishPage();
            page = nullptr;
            region = nullptr;
            continue;
        }
        std::string key, values[4];
        int32_t count = 0;
        const bool entry = SplitEntry(line, key, values, count);
        if (!page) {
            if (entry) return fail("a page starts with its name");
            pages.push_back(AtlasPage{});
            pageIndex = static_cast<int32_t>(pages.size()) - 1;
            page = &pages.back();
            page->name = line;
            region = nullptr;
            continue;
        }
        if (!entry) {
            regions.push_back(AtlasRegion{});
            region = &regions.back();
            region->name = line;
            region->page = pageIndex;
            continue;
        }
        if (!region) {
            if (key == "size") {
                if (count < 2 || !ToInt(values[0], page->width) || !ToInt(values[1], page->height) ||
                    page->width < 0 || page->height < 0)
                    return fail("bad page size");
            }
            // format, filter and repeat change nothing here.
            continue;
        }
        if (key == "rotate") {
            region->rotate = values[0] == "true" || values[0] == "90";
        } else if (key == "xy") {
            if (count < 2 || !ToInt(values[0], region->x) || !ToInt(values[1], region->y)) return fail("bad xy");
        } else if (key == "size") {
            if (count < 2 || !ToInt(values[0], region->width) || !ToInt(values[1], region->height) ||
                region->width < 0 || region->height < 0)
                return fail("bad region size");
        } else if (key == "orig") {
            if (count < 2 || !ToInt(values[0], region->originalWidth) || !ToInt(values[1], region->originalHeight))
                return fail("bad orig");
        } else if (key == "offset") {
            int32_t ox = 0, oy = 0;
            if (count < 2 || !ToInt(values[0], ox) || !ToInt(values[1], oy)) return fail("bad offset");
            region->offsetX = float(ox);
            region->offsetY = float(oy);
        }
        // index, split and pad are not used.
    }
    if (page) finishPage();
    for (AtlasRegion& r : regions) {
        const AtlasPage& p = pages[size_t(r.page)];
        if (r.originalWidth <= 0) r.originalWidth = r.width;
        if (r.originalHeight <= 0) r.originalHeight = r.height;
        const float pw = p.width > 0 ? float(p.width) : 1.0f;
        const float ph = p.height > 0 ? float(p.height) : 1.0f;
        r.u = float(r.x) / pw;
        r.v = float(r.y) / ph;
        r.u2 = float(r.x + (r.rotate ? r.height : r.width)) / pw;
        r.v2 = float(r.y + (r.rotate ? r.width : r.height)) / ph;
    }
    return true;
}

const AtlasRegion* Atlas::FindRegion(const std::string& name) const {
    for (const AtlasRegion& r : regions)
        if (r.name == name) return &r;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Attachments

void Attachment::SetRegion(const AtlasRegion& region, int32_t pageTexture) {
    texture = pageTexture;
    regionOffsetX = region.offsetX;
    regionOffsetY = region.offsetY;
    regionWidth = float(region.width);
    regionHeight = float(region.height);
    regionOriginalWidth = float(region.originalWidth);
    regionOriginalHeight = float(region.originalHeight);
    // Corners bottom-left, top-left, top-right, bottom-right of the image;
    // a turned region finds its image's bottom-left at the page's top-left.
    if (region.rotate) {
        const float uv[8] = {region.u, region.v, region.u2, region.v, region.u2, region.v2, region.u, region.v2};
        std::memcpy(quadUVs, uv, sizeof uv);
    } else {
        const float uv[8] = {region.u, region.v2, region.u, region.v, region.u2, region.v, region.u2, region.v2};
        std::memcpy(quadUVs, uv, sizeof uv);
    }
    if (type == AttachmentType::Mesh) {
        uvs.resize(regionUVs.size());
        const float du = region.u2 - region.u, dv = region.v2 - region.v;
        for (size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
            const float ru = regionUVs[i], rv = regionUVs[i + 1];
            if (region.rotate) {
                uvs[i] = region.u + (1.0f - rv) * du;
                uvs[i + 1] = region.v + ru * dv;
            } else {
                uvs[i] = region.u + ru * du;
                uvs[i + 1] = region.v + rv * dv;
            }
        }
    }
}

void Attachment::UpdateOffset() {
    const float ow = regionOriginalWidth > 0.0f ? regionOriginalWidth : 1.0f;
    const float oh = regionOriginalHeight > 0.0f ? regionOriginalHeight : 1.0f;
    const float rx = width / ow * scaleX, ry = height / oh * scaleY;
    const float left = -width / 2.0f * scaleX + regionOffsetX * rx;
    const float bottom = -height / 2.0f * scaleY + regionOffsetY * ry;
    const float right = left + regionWidth * rx;
    const float top = bottom + regionHeight * ry;
    const float radians = rotation * 3.14159265358979f / 180.0f;
    const float cs = CrMath_CosF(radians), sn = CrMath_SinF(radians);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    for (int32_t i = 0; i < 8; i += 2) {
        offset[i] = corners[i] * cs - corners[i + 1] * sn + x;
        offset[i + 1] = corners[i] * sn + corners[i + 1] * cs + y;
    }
}

Attachment* Skin::Find(int32_t slot, const std::string& attachmentName) const {
    for (const SkinEntry& e : entries)
        if (e.slot == slot && e.name == attachmentName) return e.attachment.get();
    return nullptr;
}

Attachment* Skin::Add(int32_t slot, const std::string& attachmentName, std::unique_ptr<Attachment> attachment) {
    for (SkinEntry& e : entries) {
        if (e.slot == slot && e.name == attachmentName) {
            e.attachment = std::move(attachment);
            return e.attachment.get();
        }
    }
    entries.push_back(SkinEntry{slot, attachmentName, std::move(attachment)});
    return entries.back().attachment.get();
}

// ---------------------------------------------------------------------------
// Look-ups

int32_t SkeletonData::FindBone(const std::string& name) const {
    for (const BoneData& b : bones)
        if (b.name == name) return b.index;
    return -1;
}

int32_t SkeletonData::FindSlot(const std::string& name) const {
    for (const SlotData& s : slots)
        if (s.name == name) return s.index;
    return -1;
}

Skin* SkeletonData::FindSkin(const std::string& name) const {
    for (const auto& s : skins)
        if (s->name == name) return s.get();
    return nullptr;
}

const Animation* SkeletonData::FindAnimation(const std::string& name) const {
    for (const Animation& a : animations)
        if (a.name == name) return &a;
    return nullptr;
}

const EventData* SkeletonData::FindEvent(const std::string& name) const {
    for (const EventData& e : events)
        if (e.name == name) return &e;
    return nullptr;
}

}  // namespace skel
