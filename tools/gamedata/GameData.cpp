// Describes the game's data file from its manifest: objects, sprites, tile
// sets, fonts, sounds, shaders, room 0.
#include "tools/gamedata/GameData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "tools/datafile/PngImage.h"
#include "tools/datafile/WriteExtensions.h"
#include "tools/datafile/WriteResources.h"
#include "tools/datafile/WriteShaders.h"
#include "tools/datafile/WriteSounds.h"
#include "tools/gamedata/Art.h"
#include "tools/gamedata/Manifest.h"
#include "tools/gamedata/PixelFont.h"
#include "tools/gamedata/Placement.h"
#include "tools/gametable/EventKinds.h"

namespace {

constexpr int32_t kPageSize = 2048;
constexpr int32_t kGap = 1;  // empty texels between regions, so filtering never bleeds

// Places pictures on texture pages row by row and turns each into a region.
class Packer {
public:
    explicit Packer(GameDescription* desc) : desc_(desc) {}

    bool Add(const std::string& region, const Picture& pic, std::string* error) {
        if (pic.width + 2 * kGap > kPageSize || pic.height + 2 * kGap > kPageSize) {
            *error = region + ": picture larger than a texture page";
            return false;
        }
        if (pages_.empty() || x_ + pic.width + kGap > kPageSize) {
            x_ = kGap;
            y_ += rowHeight_ + kGap;
            rowHeight_ = 0;
        }
        if (pages_.empty() || y_ + pic.height + kGap > kPageSize) {
            pages_.emplace_back(kPageSize, kPageSize);
            x_ = y_ = kGap;
            rowHeight_ = 0;
        }
        Picture& page = pages_.back();
        for (int32_t y = 0; y < pic.height; ++y)
            std::copy_n(&pic.rgba[size_t(y) * size_t(pic.width) * 4], size_t(pic.width) * 4,
                        &page.rgba[(size_t(y_ + y) * kPageSize + size_t(x_)) * 4]);
        TextureRegionDesc r;
        r.name = region;
        r.x = int16_t(x_);
        r.y = int16_t(y_);
        r.width = r.targetWidth = r.fullWidth = int16_t(pic.width);
        r.height = r.targetHeight = r.fullHeight = int16_t(pic.height);
        r.page = PageName(pages_.size() - 1);
        desc_->textureRegions.push_back(r);
        x_ += pic.width + kGap;
        rowHeight_ = std::max(rowHeight_, pic.height);
        return true;
    }

    bool Finish(std::string* error) {
        for (size_t i = 0; i < pages_.size(); ++i) {
            TexturePageDesc page;
            page.name = PageName(i);
            // The last page ends below its last row; regions keep their places.
            const int32_t height = i + 1 == pages_.size() ? std::min(kPageSize, y_ + rowHeight_ + kGap) : kPageSize;
            if (!Png_EncodeRGBA(pages_[i].rgba.data(), kPageSize, uint32_t(height), &page.image)) {
                *error = "texture page " + page.name + " could not be encoded";
                return false;
            }
            desc_->texturePages.push_back(std::move(page));
        }
        return true;
    }

private:
    static std::string PageName(size_t i) { return "page" + std::to_string(i); }
    GameDescription* desc_;
    std::vector<Picture> pages_;
    int32_t x_ = 0, y_ = 0, rowHeight_ = 0;
};

struct Reader {
    std::string* error;
    bool ok = true;

    bool Fail(const ManifestTable& t, size_t row, const std::string& what) {
        if (ok) *error = t.path + ": row " + std::to_string(row + 1) + ": " + what;
        ok = false;
        return false;
    }
    int64_t Num(const ManifestTable& t, size_t row, const std::string& col, int64_t lo, int64_t hi) {
        bool good = true;
        const int64_t v = t.Number(row, col, lo, &good);
        if (!good || v < lo || v > hi)
            Fail(t, row, col + " \"" + t.Cell(row, col) + "\" is not a number from " + std::to_string(lo) + " to " +
                             std::to_string(hi));
        return v;
    }
};

bool AllDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ResourceRef RefOf(const std::string& cell) {
    if (cell.empty() || cell == "-") return ResourceRef::Index(-1);
    if (AllDigits(cell)) return ResourceRef::Index(std::atoi(cell.c_str()));
    return ResourceRef(cell);
}

bool CheckDense(Reader& rd, const ManifestTable& t, const char* what) {
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const int64_t index = rd.Num(t, i, "index", 0, 1 << 20);
        if (!rd.ok) return false;
        if (index != int64_t(i)) return rd.Fail(t, i, std::string(what) + " indices must run 0, 1, 2, ... in order");
    }
    return true;
}

// The scripts: script i is code row i, named as its function without the prefix.
bool ReadScripts(Reader& rd, const std::string& dir, ResourceSections* s) {
    ManifestTable t;
    // The script table arrives with the compiled function table; without it the game has no scripts.
    if (!Manifest_Read(dir + "/scripts.tsv", true, &t, rd.error)) return rd.ok = false;
    static const std::string kPrefix = "tsl_Script_";
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const int64_t row = rd.Num(t, i, "row", 0, 1 << 20);
        if (!rd.ok) return false;
        if (row != int64_t(i)) return rd.Fail(t, i, "script rows must run 0, 1, 2, ... in order");
        const std::string name = t.Cell(i, "name");
        if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0)
            return rd.Fail(t, i, "a script's name starts with " + kPrefix);
        ScriptDesc script;
        script.name = name.substr(kPrefix.size());
        s->scripts.push_back(std::move(script));
    }
    return true;
}

// The scripts run once at start with the global instance (optional table).
bool ReadGlobalInit(Reader& rd, const std::string& dir, GameDescription* desc) {
    ManifestTable t;
    if (!Manifest_Read(dir + "/globalinit.tsv", true, &t, rd.error)) return rd.ok = false;
    if (t.rows.empty()) return true;
    std::vector<std::string> names;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const std::string name = t.Cell(i, "name");
        if (std::find(desc->codeNames.begin(), desc->codeNames.end(), name) == desc->codeNames.end())
            return rd.Fail(t, i, "no script row is named " + name);
        names.push_back(name);
    }
    desc->globalInitCode = std::move(names);
    return true;
}

// Every parent names an object of the table (by name or by its index), and
// walking up from any object ends: an object receives the events its parents
// define, so a loop would leave no first parent to take them from.
bool CheckParents(Reader& rd, const ManifestTable& t, const std::map<std::string, size_t>& byName) {
    const size_t n = t.rows.size();
    std::vector<int64_t> parent(n, -1);
    for (size_t i = 0; i < n; ++i) {
        const std::string& cell = t.Cell(i, "parent");
        if (cell.empty() || cell == "-") continue;
        if (AllDigits(cell)) {
            parent[i] = std::atoll(cell.c_str());
            if (cell.size() > 7 || parent[i] >= int64_t(n))
                return rd.Fail(t, i, "parent " + cell + " is not an object index of the table");
        } else {
            auto it = byName.find(cell);
            if (it == byName.end()) return rd.Fail(t, i, "parent \"" + cell + "\" is not an object of the table");
            parent[i] = int64_t(it->second);
        }
    }
    // 0: not visited, 1: on the current walk, 2: its chain is known to end.
    std::vector<uint8_t> mark(n, 0);
    for (size_t start = 0; start < n; ++start) {
        std::vector<size_t> path;
        int64_t cur = int64_t(start);
        while (cur >= 0 && mark[size_t(cur)] == 0) {
            mark[size_t(cur)] = 1;
            path.push_back(size_t(cur));
            cur = parent[size_t(cur)];
        }
        if (cur >= 0 && mark[size_t(cur)] == 1) {
            std::string loop = t.Cell(size_t(cur), "name");
            for (int64_t k = parent[size_t(cur)]; k != cur; k = parent[size_t(k)])
                loop += " -> " + t.Cell(size_t(k), "name");
            return rd.Fail(t, size_t(cur), "the parents lead back to the object: " + loop + " -> " +
                                               t.Cell(size_t(cur), "name"));
        }
        for (size_t k : path) mark[k] = 2;
    }
    return true;
}

bool ReadObjects(Reader& rd, const std::string& dir, ResourceSections* s) {
    ManifestTable t, events;
    if (!Manifest_Read(dir + "/objects.tsv", false, &t, rd.error)) return rd.ok = false;
    // The event table arrives with the compiled function table; without it objects have no events.
    if (!Manifest_Read(dir + "/events.tsv", true, &events, rd.error)) return rd.ok = false;
    if (!CheckDense(rd, t, "object")) return false;
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        ObjectDesc o;
        o.name = t.Cell(i, "name");
        if (o.name.empty() || !byName.emplace(o.name, i).second) return rd.Fail(t, i, "empty or repeated name");
        o.parent = RefOf(t.Cell(i, "parent"));
        o.sprite = RefOf(t.Cell(i, "sprite"));
        o.mask = RefOf(t.Cell(i, "mask"));
        o.depth = int32_t(rd.Num(t, i, "depth", -1000000, 1000000));
        o.visible = rd.Num(t, i, "visible", 0, 1) != 0;
        o.solid = rd.Num(t, i, "solid", 0, 1) != 0;
        o.persistent = rd.Num(t, i, "persistent", 0, 1) != 0;
        if (!rd.ok) return false;
        s->objects.push_back(std::move(o));
    }
    if (!CheckParents(rd, t, byName)) return false;
    for (size_t i = 0; i < events.rows.size(); ++i) {
        const int64_t row = rd.Num(events, i, "row", 0, 1 << 24);
        const int64_t number = rd.Num(events, i, "number", 0, 1 << 24);
        if (!rd.ok) return false;
        // Spare rows that no object uses yet.
        if (events.Cell(i, "object") == "Unused") continue;
        auto it = byName.find(events.Cell(i, "object"));
        if (it == byName.end()) return rd.Fail(events, i, "no object \"" + events.Cell(i, "object") + "\"");
        const int32_t type = gametable::EventKindNumber(events.Cell(i, "event"));
        if (type < 0) return rd.Fail(events, i, "unknown event \"" + events.Cell(i, "event") + "\"");
        ObjectEventDesc e;
        e.type = type;
        e.subtype = int32_t(number);
        e.code = CodeRef::Index(int32_t(row));
        s->objects[it->second].events.push_back(e);
    }
    return true;
}

// A packed mask of one frame: rows of (width + 7) / 8 bytes, the leftmost pixel in the top bit.
std::vector<uint8_t> MaskOf(const Picture& pic) {
    const size_t stride = size_t(pic.width + 7) / 8;
    std::vector<uint8_t> mask(stride * size_t(pic.height), 0);
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x)
            if (pic.Alpha(x, y) != 0) mask[size_t(y) * stride + size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
    return mask;
}

bool ReadSprites(Reader& rd, const std::string& dir, Packer& packer, ResourceSections* s) {
    ManifestTable t;
    if (!Manifest_Read(dir + "/sprites.tsv", false, &t, rd.error)) return rd.ok = false;
    if (!CheckDense(rd, t, "sprite")) return false;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        SpriteDesc sp;
        sp.name = t.Cell(i, "name");
        if (sp.name.empty()) return rd.Fail(t, i, "empty name");
        sp.width = int32_t(rd.Num(t, i, "width", 1, 1024));
        sp.height = int32_t(rd.Num(t, i, "height", 1, 1024));
        const int32_t frames = int32_t(rd.Num(t, i, "frames", 1, 64));
        sp.xOrigin = int32_t(rd.Num(t, i, "xorigin", -4096, 4096));
        sp.yOrigin = int32_t(rd.Num(t, i, "yorigin", -4096, 4096));
        sp.bboxLeft = int32_t(rd.Num(t, i, "bbox_left", 0, 1023));
        sp.bboxTop = int32_t(rd.Num(t, i, "bbox_top", 0, 1023));
        sp.bboxRight = int32_t(rd.Num(t, i, "bbox_right", 0, 1023));
        sp.bboxBottom = int32_t(rd.Num(t, i, "bbox_bottom", 0, 1023));
        if (!rd.ok) return false;
        const std::string& mask = t.Cell(i, "mask");
        const std::string& art = t.Cell(i, "art");
        if (mask != "rect" && mask != "precise") return rd.Fail(t, i, "mask must be rect or precise");
        if (!Art_IsKind(art)) return rd.Fail(t, i, "unknown art kind \"" + art + "\"");
        const bool precise = mask == "precise";
        sp.collisionShape = precise ? 1 : 0;
        sp.bboxMode = 2;  // the box as the manifest gives it
        // Playback counts in frames per game frame: image_speed 1 shows one frame a step.
        sp.extended = true;
        sp.playbackSpeed = 1.0f;
        sp.playbackSpeedType = 1;
        for (int32_t f = 0; f < frames; ++f) {
            const Picture pic = Art_Draw(art, sp.width, sp.height, f, frames, uint32_t(i));
            const std::string region = sp.name + "#" + std::to_string(f);
            if (!packer.Add(region, pic, rd.error)) return rd.ok = false;
            sp.frames.push_back(region);
            if (precise) sp.masks.push_back(MaskOf(pic));
        }
        s->sprites.push_back(std::move(sp));
    }
    return true;
}

// The sprites against how the screens draw them (placements.tsv): a data
// file whose pictures break a screen is not written.
bool CheckPlacements(Reader& rd, const std::string& dir) {
    ManifestTable sprites, placements;
    if (!Manifest_Read(dir + "/sprites.tsv", false, &sprites, rd.error)) return rd.ok = false;
    if (!Manifest_Read(dir + "/placements.tsv", true, &placements, rd.error)) return rd.ok = false;
    std::vector<std::string> failures;
    if (Placement_Check(sprites, placements, &failures)) return true;
    *rd.error = "sprites that do not fit how the screens draw them:";
    for (const std::string& f : failures) *rd.error += "\n  " + f;
    return rd.ok = false;
}

bool ReadTilesets(Reader& rd, const std::string& dir, Packer& packer, ResourceSections* s) {
    ManifestTable t;
    if (!Manifest_Read(dir + "/tilesets.tsv", false, &t, rd.error)) return rd.ok = false;
    if (!CheckDense(rd, t, "tile set")) return false;
    // Each set's colour, and by area the colour of the set that paints it, for the cover tiles.
    std::vector<uint32_t> colours(t.rows.size());
    std::vector<uint32_t> areaColours;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const std::string& colourText = t.Cell(i, "colour");
        char* end = nullptr;
        colours[i] = uint32_t(std::strtoul(colourText.c_str(), &end, 16));
        if (colourText.size() != 6 || *end != '\0') return rd.Fail(t, i, "colour must be six hex digits");
        const std::string& area = t.Cell(i, "area");
        if (area.empty() || area == "-") continue;
        const int64_t a = rd.Num(t, i, "area", 0, 63);
        if (!rd.ok) return false;
        if (areaColours.size() <= size_t(a)) areaColours.resize(size_t(a) + 1, colours[i]);
        areaColours[size_t(a)] = colours[i];
    }
    for (size_t i = 0; i < t.rows.size(); ++i) {
        BackgroundDesc b;
        b.name = t.Cell(i, "name");
        if (b.name.empty()) return rd.Fail(t, i, "empty name");
        const int32_t tiles = int32_t(rd.Num(t, i, "tiles", 1, 4096));
        const int32_t columns = int32_t(rd.Num(t, i, "columns", 1, 64));
        if (!rd.ok) return false;
        const std::string layout = t.Cell(i, "layout").empty() ? "area" : t.Cell(i, "layout");
        if (!Art_IsTileLayout(layout)) return rd.Fail(t, i, "unknown layout \"" + layout + "\"");
        const int32_t rows = (tiles + columns - 1) / columns;
        Picture sheet(columns * 16, rows * 16);
        for (int32_t k = 0; k < tiles; ++k) {
            const Picture tile = Art_LayoutTile(layout, colours[i], areaColours, k);
            for (int32_t y = 0; y < 16; ++y)
                std::copy_n(&tile.rgba[size_t(y) * 16 * 4], 16 * 4,
                            &sheet.rgba[(size_t((k / columns) * 16 + y) * size_t(sheet.width) + size_t(k % columns) * 16) * 4]);
        }
        b.region = b.name + "#sheet";
        if (!packer.Add(b.region, sheet, rd.error)) return rd.ok = false;
        b.transparent = true;
        b.entryVersion = 2;
        b.tileWidth = b.tileHeight = 16;
        b.columns = columns;
        b.framesPerTile = 1;
        b.tileCount = tiles;
        for (int32_t k = 0; k < tiles; ++k) b.tileIds.push_back(k);
        s->backgrounds.push_back(std::move(b));
    }
    return true;
}

struct FtLibrary {
    FT_Library lib = nullptr;
    ~FtLibrary() {
        if (lib) FT_Done_FreeType(lib);
    }
};
struct FtFace {
    FT_Face face = nullptr;
    ~FtFace() {
        if (face) FT_Done_Face(face);
    }
};

// The characters a text file shows: every code point of its UTF-8 text, with
// the JSON escapes \uXXXX decoded; control characters and the byte-order
// mark show nothing. False with *error for bytes that are not UTF-8 and for
// characters beyond U+FFFF, which a font's glyph table cannot hold.
bool TextCharacters(const std::string& path, std::set<int32_t>* codes, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = path + ": cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    auto hex4 = [&](size_t at, int32_t* value) {
        if (at + 4 > text.size()) return false;
        *value = 0;
        for (size_t k = at; k < at + 4; ++k) {
            const char c = text[k];
            const int32_t digit = c >= '0' && c <= '9' ? c - '0'
                                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                         : -1;
            if (digit < 0) return false;
            *value = *value * 16 + digit;
        }
        return true;
    };
    auto fail = [&](size_t at, const std::string& what) {
        *error = path + ": byte " + std::to_string(at) + ": " + what;
        return false;
    };
    for (size_t i = 0; i < text.size();) {
        const size_t at = i;
        const auto byte = uint8_t(text[i]);
        int32_t code = 0;
        if (byte == '\\' && i + 1 < text.size() && text[i + 1] == 'u') {
            if (!hex4(i + 2, &code)) return fail(at, "\\u is not followed by four hex digits");
            i += 6;
        } else if (byte == '\\' && i + 1 < text.size()) {
            code = uint8_t(text[i + 1]);  // \" \\ \/ stand for themselves; \n and the like are control characters
            i += 2;
        } else if (byte < 0x80) {
            code = byte;
            i += 1;
        } else {
            const int32_t extra = (byte & 0xE0) == 0xC0 ? 1 : (byte & 0xF0) == 0xE0 ? 2 : (byte & 0xF8) == 0xF0 ? 3 : -1;
            if (extra < 0 || i + size_t(extra) >= text.size()) return fail(at, "not UTF-8");
            code = byte & (0x3F >> extra);
            for (int32_t k = 1; k <= extra; ++k) {
                const auto next = uint8_t(text[i + size_t(k)]);
                if ((next & 0xC0) != 0x80) return fail(at, "not UTF-8");
                code = (code << 6) | (next & 0x3F);
            }
            i += size_t(extra) + 1;
        }
        if (code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF))
            return fail(at, "a character beyond U+FFFF, which a font cannot hold");
        if (code >= 32 && code != 0x7F && code != 0xFEFF) codes->insert(code);
    }
    return true;
}

std::string CodeName(int32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", unsigned(code));
    return name;
}

// A glyph trimmed to its inked columns, drawn a pixel right of the pen (as
// the face's own bearing sets most letters, so a text keeps a pixel from the
// icon before it) and set `gap` pixels before the next one; a blank glyph
// (the space) keeps its advance, a pixel more where the letters stand more
// than one apart.
void SpaceEvenly(std::vector<uint8_t>* bits, int32_t* width, int32_t rows, int32_t* left, int32_t* advance,
                 int32_t gap) {
    int32_t lo = *width, hi = -1;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < *width; ++x)
            if ((*bits)[size_t(y * *width + x)]) lo = std::min(lo, x), hi = std::max(hi, x);
    if (hi < lo) {
        // Letters two pixels apart need a word's space a pixel wider than the face's.
        if (gap > 1) *advance += 1;
        return;
    }
    std::vector<uint8_t> trimmed;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = lo; x <= hi; ++x) trimmed.push_back((*bits)[size_t(y * *width + x)]);
    *bits = std::move(trimmed);
    *width = hi - lo + 1;
    *left = 1;
    *advance = *width + gap;
}

// A font row's face: the game's sans face (regular or bold), the CJK face,
// or the manifest's hand-drawn pixel glyphs.
bool FontFace(Reader& rd, const ManifestTable& t, size_t row, const GameDataInputs& in, bool bold, std::string* path) {
    const std::string& face = t.Cell(row, "face");
    if (face.empty() || face == "sans") {
        *path = bold ? in.boldFont : in.regularFont;
        return true;
    }
    if (face == "cjk") {
        *path = in.cjkFont;
        return true;
    }
    if (face == "pixel") {
        *path = in.manifestDir + "/pixel_glyphs.txt";
        return true;
    }
    return rd.Fail(t, row, "face \"" + face + "\" is not sans, cjk or pixel");
}

bool RenderFonts(Reader& rd, const GameDataInputs& in, std::vector<RenderedFont>* out) {
    ManifestTable t;
    if (!Manifest_Read(in.manifestDir + "/fonts.tsv", false, &t, rd.error)) return rd.ok = false;
    if (!CheckDense(rd, t, "font")) return false;
    FtLibrary ft;
    if (FT_Init_FreeType(&ft.lib) != 0) {
        *rd.error = "the font renderer could not start";
        return rd.ok = false;
    }
    PixelFont pixelFont;  // read when a row first asks for it
    for (size_t i = 0; i < t.rows.size(); ++i) {
        FontDesc font;
        font.name = t.Cell(i, "name");
        const int32_t pixels = int32_t(rd.Num(t, i, "pixels", 4, 64));
        const int32_t first = int32_t(rd.Num(t, i, "first", 32, 0xffff));
        const int32_t last = int32_t(rd.Num(t, i, "last", first, 0xffff));
        font.bold = rd.Num(t, i, "bold", 0, 1) != 0;
        if (!rd.ok) return false;
        if (font.name.empty()) return rd.Fail(t, i, "empty name");
        std::string path;
        if (!FontFace(rd, t, i, in, font.bold, &path)) return false;
        const bool pixel = t.Cell(i, "face") == "pixel";
        const bool sans = !pixel && path != in.cjkFont;
        FtFace face;
        auto setSize = [&](int32_t size) { return FT_Set_Pixel_Sizes(face.face, 0, FT_UInt(size)) == 0; };
        if (pixel) {
            if (pixelFont.glyphs.empty() && !PixelFont_Read(path, &pixelFont, rd.error)) return rd.ok = false;
        } else if (FT_New_Face(ft.lib, path.c_str(), 0, &face.face) != 0 || !setSize(pixels)) {
            *rd.error = path + ": cannot be opened as a font at " + std::to_string(pixels) + " pixels";
            return rd.ok = false;
        }
        auto hasGlyph = [&](int32_t code) {
            return pixel ? pixelFont.glyphs.count(code) != 0 : FT_Get_Char_Index(face.face, FT_ULong(code)) != 0;
        };
        // The characters: the row's range, and every character the texts it
        // shows use, so the glyphs follow the language files.
        std::set<int32_t> codes;
        for (int32_t code = first; code <= last; ++code) {
            if (pixel && !hasGlyph(code)) {
                *rd.error = font.name + ": " + path + " has no glyph for " + CodeName(code) + " of its range";
                return rd.ok = false;
            }
            codes.insert(code);
        }
        std::istringstream texts(t.Cell(i, "texts"));
        for (std::string name; texts >> name;) {
            std::set<int32_t> used;
            if (!TextCharacters(in.textDir + "/" + name, &used, rd.error)) return rd.ok = false;
            for (const int32_t code : used)
                if (!hasGlyph(code) && codes.count(code) == 0) {
                    *rd.error = font.name + ": " + name + " uses " + CodeName(code) + ", which " + path +
                                " has no glyph for";
                    return rd.ok = false;
                }
            codes.insert(used.begin(), used.end());
        }
        // Characters the game's code writes itself, in hex, which no text holds.
        std::istringstream also(t.Cell(i, "also"));
        for (std::string hex; also >> hex;) {
            char* end = nullptr;
            const long code = std::strtol(hex.c_str(), &end, 16);
            if (end == hex.c_str() || *end != '\0' || code < 32 || code > 0xffff)
                return rd.Fail(t, i, "also \"" + hex + "\" is no character code in hex");
            if (!hasGlyph(int32_t(code))) {
                *rd.error = font.name + ": " + path + " has no glyph for " + CodeName(int32_t(code));
                return rd.ok = false;
            }
            codes.insert(int32_t(code));
        }
        font.first = *codes.begin();
        font.last = *codes.rbegin();
        font.faceName = pixel ? "Quillfray Pixel" : face.face->family_name ? face.face->family_name : "";
        font.size = float(pixels);
        // Drawn this many pixels above the point a draw names (below it where
        // negative), where the layout counts on a face that sits otherwise in
        // its line; none where the row leaves it empty.
        font.ascenderOffset = t.Cell(i, "raise").empty() ? 0 : int32_t(rd.Num(t, i, "raise", -32, 32));
        if (!rd.ok) return false;
        font.antialias = 0;
        // A line height the game's layout counts on: the face's line is trimmed
        // or padded evenly; the pixel glyphs are their own line.
        const int64_t wanted = rd.Num(t, i, "line_height", 0, 128);
        if (!rd.ok) return false;
        int32_t ascender = 0, lineHeight = pixelFont.rows;
        if (pixel) {
            if (wanted > 0 && wanted != pixelFont.rows)
                return rd.Fail(t, i, "line_height " + std::to_string(wanted) + " is not the " +
                                         std::to_string(pixelFont.rows) + " rows of the pixel glyphs");
        } else {
            ascender = int32_t((face.face->size->metrics.ascender + 63) / 64);
            lineHeight = std::max<int32_t>(1, int32_t((face.face->size->metrics.height + 63) / 64));
        }
        if (!pixel && wanted > 0) {
            ascender -= (lineHeight - int32_t(wanted)) / 2;
            // The sans face keeps its descenders whole (g, p and y read as o
            // without their tails); a capital's accent, cut above, is drawn smaller.
            if (sans) ascender = int32_t(wanted) - int32_t((-face.face->size->metrics.descender + 63) / 64);
            lineHeight = int32_t(wanted);
        }
        // Glyphs sit side by side in rows a full line high, as many rows as the
        // characters need; monochrome, so they stay crisp when scaled.
        struct Rendered {
            uint16_t code;
            int32_t left, top, advance, width, rows;
            std::vector<uint8_t> bits;
        };
        // The sans face through the auto-hinter: at the game's few pixels its
        // own hints merge the strokes of S, w, m and the Cyrillic letters.
        // Its letters are then set a fixed gap apart, as a pixel font's are: the
        // face's rounded advances leave gaps that split words. The CJK face
        // keeps its own hints and its full-width cells.
        const FT_Int32 renderFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME |
                                     (sans ? FT_LOAD_FORCE_AUTOHINT : 0);
        const int32_t gap = font.bold || pixels < 10 ? 1 : 2;
        std::vector<Rendered> glyphs;
        auto render = [&](int32_t code, Rendered* g) {
            *g = Rendered{uint16_t(code), 0, 0, 0, 0, 0, {}};
            if (FT_Load_Char(face.face, FT_ULong(code), renderFlags) != 0) return false;
            const FT_GlyphSlot slot = face.face->glyph;
            g->left = slot->bitmap_left;
            g->top = slot->bitmap_top;
            g->advance = int32_t((slot->advance.x + 63) / 64);
            g->width = int32_t(slot->bitmap.width);
            g->rows = int32_t(slot->bitmap.rows);
            for (int32_t y = 0; y < g->rows; ++y)
                for (int32_t x = 0; x < g->width; ++x)
                    g->bits.push_back((slot->bitmap.buffer[y * slot->bitmap.pitch + x / 8] >> (7 - x % 8)) & 1);
            return g->rows == 0 || ascender - g->top >= 0;
        };
        for (const int32_t code : codes) {
            Rendered g;
            if (pixel) {
                // As drawn, a pixel right of the pen and a pixel before the next
                // glyph; the space advances by its width.
                const PixelGlyph& drawn = pixelFont.glyphs.at(code);
                const PixelGlyph glyph = font.bold ? PixelFont_Bold(drawn) : drawn;
                const bool blank = glyph.Blank();
                g = Rendered{uint16_t(code), blank ? 0 : 1, 0, glyph.width + (blank ? 0 : 1), glyph.width, lineHeight,
                             glyph.bits};
                glyphs.push_back(std::move(g));
                continue;
            }
            // A sans glyph reaching above the line (a capital's accent) is drawn
            // a pixel smaller on the same baseline rather than cut.
            if (!render(code, &g) && sans) {
                Rendered smaller;
                bool fits = false;
                for (int32_t size = pixels - 1; size >= 4 && !fits; --size) {
                    setSize(size);
                    fits = render(code, &smaller);
                }
                setSize(pixels);
                if (fits) g = std::move(smaller);
            }
            // Figures stand a pixel apart in every sans font, as the face's own
            // tabular advance sets them: a nine-digit seed fits its field.
            const bool figure = code >= '0' && code <= '9';
            if (sans) SpaceEvenly(&g.bits, &g.width, g.rows, &g.left, &g.advance, figure ? 1 : gap);
            glyphs.push_back(std::move(g));
        }
        constexpr int32_t kSheetWidth = kPageSize - 2 * kGap;
        struct Place {
            int32_t x, y;
        };
        std::vector<Place> places;
        int32_t x = 0, y = 0, sheetWidth = 1;
        for (const Rendered& g : glyphs) {
            const int32_t w = std::max(g.width, 1);
            if (x > 0 && x + w > kSheetWidth) {
                x = 0;
                y += lineHeight + 1;
            }
            places.push_back({x, y});
            x += w + 1;
            sheetWidth = std::max(sheetWidth, x - 1);
        }
        Picture sheet(sheetWidth, y + lineHeight);
        for (size_t k = 0; k < glyphs.size(); ++k) {
            const Rendered& g = glyphs[k];
            for (int32_t gy = 0; gy < g.rows; ++gy) {
                const int32_t row = ascender - g.top + gy;
                if (row < 0 || row >= lineHeight) continue;  // trimmed to the line, so rows never touch
                for (int32_t gx = 0; gx < g.width; ++gx)
                    if (g.bits[size_t(gy * g.width + gx)]) sheet.Set(places[k].x + gx, places[k].y + row, 0xffffff);
            }
            FontGlyphDesc d;
            d.character = g.code;
            d.x = int16_t(places[k].x);
            d.y = int16_t(places[k].y);
            d.width = int16_t(std::max(g.width, 1));
            d.height = int16_t(lineHeight);
            d.shift = int16_t(g.advance);
            d.offset = int16_t(g.left);
            font.glyphs.push_back(d);
        }
        font.region = font.name + "#glyphs";
        out->push_back({std::move(font), std::move(sheet)});
    }
    return true;
}

bool ReadFonts(Reader& rd, const GameDataInputs& in, Packer& packer, ResourceSections* s) {
    std::vector<RenderedFont> fonts;
    if (!RenderFonts(rd, in, &fonts)) return false;
    for (RenderedFont& f : fonts) {
        if (!packer.Add(f.font.region, f.sheet, rd.error)) return rd.ok = false;
        s->fonts.push_back(std::move(f.font));
    }
    return true;
}

// A sound row's kind and length, checked: a sound kept in the data file
// lasts at most 60 seconds, one streamed from its own file (a long track,
// whose samples the data file need not carry) at most 600.
bool ReadSoundRow(Reader& rd, const ManifestTable& t, size_t i, bool* streamed, double* seconds) {
    const std::string& kind = t.Cell(i, "kind");
    *seconds = std::atof(t.Cell(i, "seconds").c_str());
    rd.Num(t, i, "loop", 0, 1);
    *streamed = rd.Num(t, i, "stream", 0, 1) == 1;
    if (!rd.ok) return false;
    if (t.Cell(i, "name").empty()) return rd.Fail(t, i, "empty name");
    if (!Art_IsSoundKind(kind)) return rd.Fail(t, i, "kind must be tone, noise, music, song, chime, whoosh_up, whoosh_down, ambience, thud, beeps_up, beeps_down, click, beep, beep_high, rise, chirp, warble or snap");
    if (*streamed && !(*seconds > 0 && *seconds <= kStreamedSoundSeconds))
        return rd.Fail(t, i, "seconds must be above 0 and at most 600 for a streamed sound");
    if (!*streamed && !(*seconds > 0 && *seconds <= 60))
        return rd.Fail(t, i, "seconds must be above 0 and at most 60 (a longer sound streams: stream 1)");
    return true;
}

bool ReadSounds(Reader& rd, const std::string& dir, GameDescription* desc) {
    ManifestTable t;
    if (!Manifest_Read(dir + "/sounds.tsv", false, &t, rd.error)) return rd.ok = false;
    if (!CheckDense(rd, t, "sound")) return false;
    AudioDesc& audio = DescriptionAudio(*desc);
    AudioGroupDesc group;
    group.name = "audiogroup_default";
    audio.groups.push_back(group);
    for (size_t i = 0; i < t.rows.size(); ++i) {
        bool streamed = false;
        double seconds = 0;
        if (!ReadSoundRow(rd, t, i, &streamed, &seconds)) return false;
        SoundDesc snd;
        snd.name = t.Cell(i, "name");
        if (streamed) {
            // Played from its Ogg Vorbis file beside the data file, which the
            // build writes with GameData_WriteStreamedSound and the encoder.
            snd.kind = 100;
            snd.extension = ".ogg";
            snd.fileName = GameData_StreamedSoundFile(snd.name);
        } else {
            snd.kind = 0;
            snd.extension = ".wav";
            snd.data = Art_Sound(t.Cell(i, "kind"), seconds, uint32_t(i));
        }
        audio.sounds.push_back(std::move(snd));
    }
    return true;
}

bool ReadFile(const std::filesystem::path& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    *text = ss.str();
    return true;
}

bool ReadShaders(Reader& rd, const std::string& dir, GameDescription* desc) {
    namespace fs = std::filesystem;
    std::map<int32_t, std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir + "/shaders", ec)) {
        const std::string file = entry.path().filename().string();
        if (entry.path().extension() != ".vsh") continue;
        const size_t bar = file.find('_');
        if (bar == std::string::npos || !AllDigits(file.substr(0, bar))) {
            *rd.error = entry.path().string() + ": shader files are named <index>_<name>.vsh";
            return rd.ok = false;
        }
        names[std::atoi(file.substr(0, bar).c_str())] = file.substr(bar + 1, file.size() - bar - 5);
    }
    if (ec) {
        *rd.error = dir + "/shaders: " + ec.message();
        return rd.ok = false;
    }
    std::vector<ShaderDesc> shaders;
    for (const auto& [index, name] : names) {
        if (index != int32_t(shaders.size())) {
            *rd.error = dir + "/shaders: shader indices must run 0, 1, 2, ... (" + std::to_string(shaders.size()) +
                        " is missing)";
            return rd.ok = false;
        }
        const std::string stem = dir + "/shaders/" + std::to_string(index) + "_" + name;
        ShaderDesc sh;
        sh.name = name;
        sh.kind = 1;
        ShaderStageDesc vs, ps;
        if (!ReadFile(stem + ".vsh", &vs.code) || !ReadFile(stem + ".fsh", &ps.code)) {
            *rd.error = stem + ": needs both .vsh and .fsh";
            return rd.ok = false;
        }
        vs.buffers = {{"VSConstants", 0, 320}};
        vs.uniforms = {{"tk_Matrices", 0, 0, 320, 5, 4, 4, 5}};
        vs.inputs = {{"POSITION", 0}, {"COLOR", 0}, {"TEXCOORD", 0}};
        ps.samplers = {{"tk_BaseTexture", 0}};
        sh.vertex = vs;
        sh.pixel = ps;
        sh.attributes = {"in_POSITION0", "in_COLOR0", "in_TEXCOORD0"};
        shaders.push_back(std::move(sh));
    }
    desc->extraChunks.push_back(ShaderChunk(std::move(shaders)));
    return true;
}

// The extension packages: one row per function, the rows of one file
// together; args are the argument kinds, r (real) or s (string), "-" for none.
bool ReadExtensions(Reader& rd, const std::string& dir, GameDescription* desc) {
    ManifestTable t;
    if (!Manifest_Read(dir + "/extensions.tsv", true, &t, rd.error)) return rd.ok = false;
    std::vector<ExtensionPackageDesc> packages;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        const std::string& package = t.Cell(i, "package");
        const std::string& file = t.Cell(i, "file");
        const std::string& name = t.Cell(i, "function");
        const std::string& args = t.Cell(i, "args");
        const int64_t id = rd.Num(t, i, "id", 1, 1 << 20);
        if (!rd.ok) return false;
        if (package.empty() || file.empty() || name.empty()) return rd.Fail(t, i, "package, file and function are needed");
        if (file.find('/') != std::string::npos) return rd.Fail(t, i, "the file is a name in the game's folder");
        ExtensionFunctionDesc f;
        f.name = f.externalName = name;
        f.id = int32_t(id);
        if (args != "-")
            for (char c : args) {
                if (c != 'r' && c != 's') return rd.Fail(t, i, "args are r or s for each argument, or -");
                f.argTypes.push_back(c == 's' ? 1 : 0);
            }
        if (packages.empty() || packages.back().name != package) {
            packages.emplace_back();
            packages.back().name = package;
        }
        std::vector<ExtensionFileDesc>& files = packages.back().files;
        if (files.empty() || files.back().fileName != file) {
            files.emplace_back();
            files.back().fileName = file;
            const std::string& final = t.Cell(i, "final");
            if (final != "-") files.back().finalFunction = final;
        }
        files.back().functions.push_back(std::move(f));
    }
    if (!packages.empty()) desc->extraChunks.push_back(ExtensionChunk(std::move(packages)));
    return true;
}

bool ReadRoom(Reader& rd, const std::string& dir, GameDescription* desc, ResourceSections* s) {
    ManifestTable t;
    if (!Manifest_Read(dir + "/room.tsv", false, &t, rd.error)) return rd.ok = false;
    std::map<std::string, std::string> kv;
    for (size_t i = 0; i < t.rows.size(); ++i) kv[t.Cell(i, "key")] = t.Cell(i, "value");
    auto num = [&](const char* key) -> int32_t {
        const std::string& v = kv[key];
        char* end = nullptr;
        const long n = std::strtol(v.c_str(), &end, v.size() == 6 && std::string(key).find("colour") != std::string::npos ? 16 : 10);
        if (v.empty() || *end != '\0') {
            if (rd.ok) *rd.error = t.path + ": \"" + key + "\" needs a number";
            rd.ok = false;
        }
        return int32_t(n);
    };
    RoomDesc room;
    room.name = kv["name"];
    room.width = num("width");
    room.height = num("height");
    room.speed = num("speed");
    room.colour = uint32_t(num("colour"));
    room.roomFormat = 2;
    // Views on, and the display buffer cleared every frame: the window
    // around the scaled application surface shows the window colour, not
    // what earlier frames left there (the GUI's panels slide in across it).
    room.flags = 0x1 | 0x2;
    // That colour is the room's (the data file's default would be white).
    if (desc->options) desc->options->windowColour = int32_t(room.colour & 0xFFFFFFu);
    RoomViewDesc view;
    view.visible = true;
    view.width = view.portWidth = num("view_width");
    view.height = view.portHeight = num("view_height");
    room.views.push_back(view);
    for (int v = 1; v < 8; ++v) room.views.emplace_back();
    RoomInstanceDesc controller;
    controller.object = ResourceRef(kv["controller"]);
    controller.x = num("controller_x");
    controller.y = num("controller_y");
    controller.id = int32_t(desc->header.lastInstanceId) + 1;
    room.instances.push_back(controller);
    RoomLayerDesc background;
    background.name = kv["background_layer"];
    background.id = 1;
    background.type = kLayerTypeBackground;
    background.depth = num("background_depth");
    background.background.sprite = ResourceRef(kv["background_sprite"]);
    background.background.htiled = background.background.vtiled = true;
    background.background.blend = 0xFF000000u | (uint32_t(num("background_colour")) & 0xFFFFFF);
    RoomLayerDesc instances;
    instances.name = kv["instances_layer"];
    instances.id = 2;
    instances.type = kLayerTypeInstances;
    instances.depth = num("instances_depth");
    instances.instanceIds.push_back(controller.id);
    room.layers = {background, instances};
    if (!rd.ok) return false;
    if (room.name.empty() || kv["controller"].empty() || kv["background_sprite"].empty()) {
        *rd.error = t.path + ": name, controller and background_sprite are needed";
        return rd.ok = false;
    }
    desc->header.roomOrder.push_back(room.name);
    desc->header.lastInstanceId = uint32_t(controller.id);
    desc->header.windowWidth = view.width;
    desc->header.windowHeight = view.height;
    desc->header.gameSpeed = float(room.speed);
    s->rooms.push_back(std::move(room));
    return true;
}

}  // namespace

bool GameData_Fonts(const GameDataInputs& in, std::vector<RenderedFont>* fonts, std::string* error) {
    Reader rd{error};
    return RenderFonts(rd, in, fonts);
}

bool GameData_Describe(const GameDataInputs& in, GameDescription* desc, std::string* error) {
    Reader rd{error};
    GameDescription& d = *desc;
    d.header.gameName = d.header.projectName = "game";  // also the save area's folder
    d.header.displayName = "Quillfray";                  // the window's title
    d.options = OptionsDesc{};
    d.options->newAudio = true;  // the sound chunks go to the audio engine
    ResourceSections s;
    Packer packer(desc);
    if (!ReadScripts(rd, in.manifestDir, &s)) return false;
    // Code rows by name, so that the global initialisation list can name its scripts.
    for (const ScriptDesc& script : s.scripts) d.codeNames.push_back("tsl_Script_" + script.name);
    if (!ReadGlobalInit(rd, in.manifestDir, desc)) return false;
    if (!ReadObjects(rd, in.manifestDir, &s)) return false;
    if (!ReadSprites(rd, in.manifestDir, packer, &s)) return false;
    if (!CheckPlacements(rd, in.manifestDir)) return false;
    if (!ReadTilesets(rd, in.manifestDir, packer, &s)) return false;
    if (!ReadFonts(rd, in, packer, &s)) return false;
    if (!packer.Finish(error)) return false;
    if (!ReadSounds(rd, in.manifestDir, desc)) return false;
    if (!ReadShaders(rd, in.manifestDir, desc)) return false;
    if (!ReadExtensions(rd, in.manifestDir, desc)) return false;
    if (!ReadRoom(rd, in.manifestDir, desc, &s)) return false;
    AddResourceSections(d, s);
    return true;
}

std::string GameData_StreamedSoundFile(const std::string& name) { return name + ".ogg"; }

bool GameData_WriteStreamedSound(const std::string& manifestDir, const std::string& name, const std::string& wavPath,
                                 std::string* error) {
    Reader rd{error};
    ManifestTable t;
    if (!Manifest_Read(manifestDir + "/sounds.tsv", false, &t, error)) return false;
    for (size_t i = 0; i < t.rows.size(); ++i) {
        if (t.Cell(i, "name") != name) continue;
        bool streamed = false;
        double seconds = 0;
        if (!ReadSoundRow(rd, t, i, &streamed, &seconds)) return false;
        if (!streamed) return rd.Fail(t, i, name + " is kept in the data file, not streamed (stream 0)");
        const std::vector<uint8_t> wav = Art_Sound(t.Cell(i, "kind"), seconds, uint32_t(i));
        std::ofstream out(wavPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        out.close();
        if (!out) return *error = wavPath + ": cannot be written", false;
        return true;
    }
    return *error = manifestDir + "/sounds.tsv: no sound is named " + name, false;
}
