// fontgen: renders the engine's built-in default fonts from DejaVu Sans Mono
// with FreeType and writes them as a C++ source of constant data (see
// engine/font/DefaultFontData.h for the records it fills).
//
//   fontgen REGULAR.ttf BOLD.ttf OUT.cpp [PNG_DIR]
//
// The version-2 font is the bold face at 11 points, characters 32..127, each
// glyph boxed tightly across and a full line high, packed into a PNG image.
// The legacy "debug" font is the regular face at 10 points, characters
// 32..136, each a cell one advance wide and a line high on a 256 x 128 image.
// Codes the face has no glyph for get an empty box of the common advance.
// With PNG_DIR both images are also written there as files, for a look.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDpi = 96;
constexpr int kGap = 2;  // empty texels between boxes and at the image edge, so filtering never bleeds

struct Sheet {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

struct Glyph {
    int code = 0;
    int x = 0, y = 0, width = 0, height = 0, shift = 0, offset = 0;
    std::vector<std::pair<int, int>> kerning;  // (other code, amount)
};

struct Face {
    FT_Face face = nullptr;
    int ascender = 0;    // pixels above the baseline
    int lineHeight = 0;  // pixels
};

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "fontgen: %s\n", text.c_str());
    std::exit(1);
}

int CeilPixels(FT_Pos v) { return static_cast<int>(std::ceil(static_cast<double>(v) / 64.0)); }

Face OpenFace(FT_Library lib, const char* path, int points, bool bold) {
    Face f;
    if (FT_New_Face(lib, path, 0, &f.face) != 0) Fail(std::string("cannot open ") + path);
    if (!f.face->family_name || std::strcmp(f.face->family_name, "DejaVu Sans Mono") != 0)
        Fail(std::string(path) + " is not DejaVu Sans Mono");
    if (((f.face->style_flags & FT_STYLE_FLAG_BOLD) != 0) != bold)
        Fail(std::string(path) + (bold ? " is not the bold face" : " is not the regular face"));
    if (FT_Set_Char_Size(f.face, 0, points * 64, kDpi, kDpi) != 0) Fail("cannot set the size");
    if (FT_Select_Charmap(f.face, FT_ENCODING_UNICODE) != 0) Fail("no Unicode character map");
    f.ascender = CeilPixels(f.face->size->metrics.ascender);
    f.lineHeight = f.ascender + CeilPixels(-f.face->size->metrics.descender);
    return f;
}

// The face's rendering of one code: its coverage, where it sits from the pen
// and baseline, and its advance. False when the face has no glyph for it.
struct Rendered {
    int left = 0, top = 0, width = 0, rows = 0, advance = 0;
    std::vector<uint8_t> alpha;
};

bool Render(const Face& f, int code, Rendered* out) {
    const FT_UInt index = FT_Get_Char_Index(f.face, static_cast<FT_ULong>(code));
    if (index == 0) return false;
    if (FT_Load_Glyph(f.face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0)
        Fail("cannot render code " + std::to_string(code));
    const FT_GlyphSlot g = f.face->glyph;
    const FT_Bitmap& bm = g->bitmap;
    out->left = g->bitmap_left;
    out->top = g->bitmap_top;
    out->width = static_cast<int>(bm.width);
    out->rows = static_cast<int>(bm.rows);
    out->advance = CeilPixels(g->advance.x);
    out->alpha.assign(static_cast<size_t>(out->width) * out->rows, 0);
    for (int r = 0; r < out->rows; ++r) {
        const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (int c = 0; c < out->width; ++c) {
            uint8_t a = 0;
            if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) a = src[c];
            else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) a = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
            else Fail("unexpected pixel mode");
            out->alpha[static_cast<size_t>(r) * out->width + c] = a;
        }
    }
    return true;
}

// Copies the coverage into the box at (x, y) of size w x lineHeight, the
// baseline ascender rows down, its columns starting `column` into the box;
// what falls outside the box is dropped.
void Blit(Sheet& sheet, const Face& f, const Rendered& r, int x, int y, int w, int column) {
    const int firstRow = f.ascender - r.top;
    for (int row = 0; row < r.rows; ++row) {
        const int ty = firstRow + row;
        if (ty < 0 || ty >= f.lineHeight) continue;
        for (int c = 0; c < r.width; ++c) {
            const int tx = column + c;
            if (tx < 0 || tx >= w) continue;
            sheet.alpha[static_cast<size_t>(y + ty) * sheet.width + (x + tx)] =
                r.alpha[static_cast<size_t>(row) * r.width + c];
        }
    }
}

// Rows of boxes from the top-left, kGap apart and from the edges.
struct Packer {
    int sheetWidth;
    int x = kGap, y = kGap;
    int lineHeight;
    void Place(int w, int* outX, int* outY) {
        if (x + w + kGap > sheetWidth) {
            x = kGap;
            y += lineHeight + kGap;
        }
        *outX = x;
        *outY = y;
        x += w + kGap;
    }
    int UsedHeight() const { return y + lineHeight + kGap; }
};

int SpaceAdvance(const Face& f) {
    Rendered space;
    if (!Render(f, 32, &space)) Fail("the face has no space");
    return space.advance;
}

// The version-2 font: tight boxes across, a line high, on a sheet 256 wide.
void BuildVersion2(const Face& f, int first, int last, Sheet* sheet, std::vector<Glyph>* glyphs) {
    const int advance = SpaceAdvance(f);
    std::vector<Rendered> renders(static_cast<size_t>(last - first + 1));
    std::vector<bool> present(renders.size());
    sheet->width = 256;
    Packer packer{sheet->width, kGap, kGap, f.lineHeight};
    for (int code = first; code <= last; ++code) {
        Rendered& r = renders[static_cast<size_t>(code - first)];
        present[static_cast<size_t>(code - first)] = Render(f, code, &r);
        Glyph g;
        g.code = code;
        g.height = f.lineHeight;
        if (present[static_cast<size_t>(code - first)]) {
            g.width = r.width;
            g.shift = r.advance;
            g.offset = r.left;
        } else {
            g.shift = advance;
        }
        packer.Place(g.width, &g.x, &g.y);
        glyphs->push_back(g);
    }
    sheet->height = packer.UsedHeight();
    sheet->alpha.assign(static_cast<size_t>(sheet->width) * sheet->height, 0);
    for (Glyph& g : *glyphs) {
        const size_t i = static_cast<size_t>(g.code - first);
        if (present[i]) Blit(*sheet, f, renders[i], g.x, g.y, g.width, 0);
    }
    if (FT_HAS_KERNING(f.face)) {
        for (Glyph& g : *glyphs) {
            for (const Glyph& other : *glyphs) {
                FT_Vector k{};
                FT_Get_Kerning(f.face, FT_Get_Char_Index(f.face, static_cast<FT_ULong>(other.code)),
                               FT_Get_Char_Index(f.face, static_cast<FT_ULong>(g.code)), FT_KERNING_DEFAULT, &k);
                const int amount = CeilPixels(k.x);
                if (amount != 0) g.kerning.emplace_back(other.code, amount);
            }
        }
    }
}

// The legacy font: cells one advance wide, a line high, on a 256 x 128 sheet.
void BuildLegacy(const Face& f, int first, int last, Sheet* sheet, std::vector<Glyph>* glyphs) {
    const int advance = SpaceAdvance(f);
    sheet->width = 256;
    sheet->height = 128;
    sheet->alpha.assign(static_cast<size_t>(sheet->width) * sheet->height, 0);
    Packer packer{sheet->width, kGap, kGap, f.lineHeight};
    for (int code = first; code <= last; ++code) {
        Rendered r;
        const bool present = Render(f, code, &r);
        Glyph g;
        g.code = code;
        g.width = present ? r.advance : advance;
        g.height = f.lineHeight;
        g.shift = g.width;
        packer.Place(g.width, &g.x, &g.y);
        if (packer.UsedHeight() > sheet->height) Fail("the legacy glyphs do not fit 256 x 128");
        if (present) {
            // Keep the whole glyph inside its cell when it is no wider than it.
            int column = r.left;
            if (r.width <= g.width) column = std::clamp(column, 0, g.width - r.width);
            Blit(*sheet, f, r, g.x, g.y, g.width, column);
        }
        glyphs->push_back(g);
    }
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}

// libpng reports an error by jumping back to the setjmp, so the frame that
// holds it keeps no local that changes after it.
bool WriteRows(png_structp png, png_infop info, std::vector<uint8_t>* out, int width, int height, png_bytep* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, PngWrite, PngFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

// White texels with the sheet's coverage as alpha, as an 8-bit RGBA PNG.
std::vector<uint8_t> EncodePng(const Sheet& sheet) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) Fail("libpng could not start");
    std::vector<uint8_t> rgba(static_cast<size_t>(sheet.width) * sheet.height * 4);
    for (size_t i = 0; i < sheet.alpha.size(); ++i) {
        rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = 255;
        rgba[i * 4 + 3] = sheet.alpha[i];
    }
    std::vector<png_bytep> rows(static_cast<size_t>(sheet.height));
    for (int y = 0; y < sheet.height; ++y) rows[static_cast<size_t>(y)] = rgba.data() + static_cast<size_t>(y) * sheet.width * 4;
    const bool written = WriteRows(png, info, &out, sheet.width, sheet.height, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!written) Fail("libpng could not encode");
    return out;
}

template <typename T>
void WriteArray(std::ostringstream& os, const char* type, const char* name, const std::vector<T>& values) {
    os << "const " << type << " " << name << "[] = {";
    for (size_t i = 0; i < values.size(); ++i) {
        if (i % 24 == 0) os << "\n   ";
        os << " " << static_cast<int>(values[i]) << ",";
    }
    os << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: fontgen REGULAR.ttf BOLD.ttf OUT.cpp [PNG_DIR]\n");
        return 2;
    }
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) Fail("FreeType could not start");

    constexpr int kV2Size = 11, kV2First = 32, kV2Last = 127;
    constexpr uint32_t kV2RangeWord = kV2First | (1u << 16) | (3u << 24);  // charset 1, antialias 2
    constexpr int kLegacySize = 10, kLegacyFirst = 32, kLegacyLast = 136;

    const Face bold = OpenFace(lib, argv[2], kV2Size, true);
    Sheet v2Sheet;
    std::vector<Glyph> v2Glyphs;
    BuildVersion2(bold, kV2First, kV2Last, &v2Sheet, &v2Glyphs);
    const std::vector<uint8_t> v2Png = EncodePng(v2Sheet);
    const std::string family = bold.face->family_name;
    FT_Done_Face(bold.face);

    const Face regular = OpenFace(lib, argv[1], kLegacySize, false);
    Sheet legacySheet;
    std::vector<Glyph> legacyGlyphs;
    BuildLegacy(regular, kLegacyFirst, kLegacyLast, &legacySheet, &legacyGlyphs);
    FT_Done_Face(regular.face);
    FT_Done_FreeType(lib);

    std::vector<int16_t> v2Words;
    for (const Glyph& g : v2Glyphs) {
        for (int v : {g.code, g.x, g.y, g.width, g.height, g.shift, g.offset, static_cast<int>(g.kerning.size())})
            v2Words.push_back(static_cast<int16_t>(v));
        for (const auto& [other, amount] : g.kerning) {
            v2Words.push_back(static_cast<int16_t>(other));
            v2Words.push_back(static_cast<int16_t>(amount));
        }
    }
    std::vector<int16_t> boxes;
    for (const Glyph& g : legacyGlyphs)
        for (int v : {g.x, g.y, g.width, g.height}) boxes.push_back(static_cast<int16_t>(v));

    std::ostringstream os;
    os << "// Generated by tools/fontgen from " << family << " rendered with FreeType. Do not edit.\n"
       << "#include \"engine/font/DefaultFontData.h\"\n\nnamespace {\n\n";
    WriteArray(os, "int16_t", "kVersion2Glyphs", v2Words);
    WriteArray(os, "uint8_t", "kVersion2Png", v2Png);
    WriteArray(os, "int16_t", "kLegacyBoxes", boxes);
    WriteArray(os, "uint8_t", "kLegacyAlpha", legacySheet.alpha);
    os << "const DefaultFontRecord kVersion2 = {\"" << family << "\", " << kV2Size << ", true, " << kV2RangeWord
       << "u, " << kV2Last << ", " << v2Glyphs.size() << ", kVersion2Glyphs, " << v2Words.size()
       << ", kVersion2Png, " << v2Png.size() << "};\n"
       << "const DefaultLegacyFontData kLegacy = {\"debug\", " << kLegacySize << ", " << kLegacyFirst << ", "
       << kLegacyLast << ", kLegacyBoxes, " << legacySheet.width << ", " << legacySheet.height
       << ", kLegacyAlpha};\n\n}  // namespace\n\n"
       << "const DefaultFontRecord& DefaultFont_Version2Record() { return kVersion2; }\n"
       << "const DefaultLegacyFontData& DefaultFont_LegacyData() { return kLegacy; }\n";

    // Written whole, then renamed, so an interrupted run leaves no half file behind.
    const std::string out = argv[3], tmp = out + ".tmp";
    {
        std::ofstream file(tmp, std::ios::binary);
        file << os.str();
        if (!file) Fail("cannot write " + tmp);
    }
    if (std::rename(tmp.c_str(), out.c_str()) != 0) Fail("cannot write " + out);

    if (argc == 5) {
        const std::string dir = argv[4];
        std::ofstream(dir + "/default_font_v2.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(v2Png.data()), static_cast<std::streamsize>(v2Png.size()));
        const std::vector<uint8_t> legacyPng = EncodePng(legacySheet);
        std::ofstream(dir + "/default_font_legacy.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(legacyPng.data()), static_cast<std::streamsize>(legacyPng.size()));
    }
    return 0;
}
