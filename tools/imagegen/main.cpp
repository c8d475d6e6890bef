// Draws the engine's built-in images into a C++ source that engine/runner
// builds:
//   imagegen OUT.cpp [PNG_DIR]
// The block holds a count, then per image {byte size, offset from the start of
// the block} (32-bit little-endian words), then the images, each starting on a
// 4-byte boundary:
//   0      plain white, raw 64 x 64
//   1..14  the particle shapes (pixel, disk, square, line, star, circle, ring,
//          sphere, flare, spark, explosion, cloud, smoke, snow): raw 64 x 64,
//          white with the shape in alpha
//   15     the legacy default font's glyph image as raw white texels with the
//          glyph coverage in alpha (256 x 128)
//   16, 17 two small PNG pictures: a checker board and a colour wheel
// A raw image is the tag "RAW ", width, height, a 16-bit flag (0), then
// width x height RGBA texels, red first. With PNG_DIR every image is also
// written there as a PNG file, for a look.
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/code/CrMath.h"
#include "engine/font/DefaultFontData.h"

namespace {

constexpr int kSide = 64;
constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void Fail(const std::string& text) {
    std::fprintf(stderr, "imagegen: %s\n", text.c_str());
    std::exit(1);
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;  // red first
};

uint8_t Byte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }
double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A 64 x 64 white image whose alpha is the coverage function of the texel
// centre, measured from the image centre (32, 32).
Image Shape(const std::function<double(double dx, double dy)>& coverage) {
    Image im{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4)};
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            uint8_t* p = &im.rgba[static_cast<size_t>(y * kSide + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = Byte(coverage(x + 0.5 - 32.0, y + 0.5 - 32.0));
        }
    }
    return im;
}

double Dist(double dx, double dy) { return std::sqrt(dx * dx + dy * dy); }

// Soft blobs: (x, y, radius, weight) around the centre.
struct Blob {
    double x, y, r, w;
};
double Blobs(const std::vector<Blob>& blobs, double dx, double dy) {
    double sum = 0.0;
    for (const Blob& b : blobs) {
        const double d = Dist(dx - b.x, dy - b.y) / b.r;
        if (d < 1.0) sum += b.w * (1.0 - d * d) * (1.0 - d * d);
    }
    return sum;
}

// Inside the five-pointed star of outer radius 30 and inner radius 12, point up.
bool InStar(double dx, double dy) {
    double vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? 30.0 : 12.0;
        const double a = -kPi / 2 + i * kPi / 5;
        vx[i] = r * CrMath_Cos(a);
        vy[i] = r * CrMath_Sin(a);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
        if ((vy[i] > dy) != (vy[j] > dy) && dx < (vx[j] - vx[i]) * (dy - vy[i]) / (vy[j] - vy[i]) + vx[i])
            inside = !inside;
    }
    return inside;
}

std::vector<Image> ShapeImages() {
    std::vector<Image> out;
    // pixel: a soft dot of about 3 x 3 texels
    out.push_back(Shape([](double dx, double dy) { return Clamp01(2.2 - Dist(dx, dy)); }));
    // disk: a filled circle with a soft rim, filling the image
    out.push_back(Shape([](double dx, double dy) { return Clamp01((31.5 - Dist(dx, dy)) / 2.0); }));
    // square: 58 x 58, texels 3..60
    out.push_back(Shape([](double dx, double dy) { return (std::fabs(dx) < 29.0 && std::fabs(dy) < 29.0) ? 1.0 : 0.0; }));
    // line: 56 long (texels 4..59) and 4 thick (rows 30..33)
    out.push_back(Shape([](double dx, double dy) { return (std::fabs(dx) < 28.0 && std::fabs(dy) < 2.0) ? 1.0 : 0.0; }));
    // star
    out.push_back(Shape([](double dx, double dy) { return InStar(dx, dy) ? 1.0 : 0.0; }));
    // circle: a thin outline
    out.push_back(Shape([](double dx, double dy) { return Clamp01(1.5 - std::fabs(Dist(dx, dy) - 29.0)); }));
    // ring: bright at its rim, fading inwards
    out.push_back(Shape([](double dx, double dy) {
        const double d = Dist(dx, dy);
        if (d > 31.0) return 0.0;
        return Clamp01((d - 16.0) / 14.0) * Clamp01(31.0 - d + 0.5);
    }));
    // sphere: a radial gradient, opaque at the centre
    out.push_back(Shape([](double dx, double dy) { return Clamp01(1.0 - Dist(dx, dy) / 31.0); }));
    // flare: a small bright core with a glow
    out.push_back(Shape([](double dx, double dy) {
        const double d = Dist(dx, dy);
        const double glow = 0.7 * CrMath_Exp(-d / 7.0) * Clamp01((31.0 - d) / 4.0);
        return std::max(Clamp01(4.0 - d), glow);
    }));
    // spark: a small irregular star of thin rays of different lengths
    out.push_back(Shape([](double dx, double dy) {
        const double lengths[6] = {14.0, 8.0, 11.0, 6.0, 12.0, 9.0};
        double v = Clamp01(3.0 - Dist(dx, dy));
        for (int i = 0; i < 6; ++i) {
            const double a = i * kPi / 3 + 0.3 * (i % 2);
            const double along = dx * CrMath_Cos(a) + dy * CrMath_Sin(a);
            const double across = std::fabs(-dx * CrMath_Sin(a) + dy * CrMath_Cos(a));
            if (along < 0.0 || along > lengths[i]) continue;
            v = std::max(v, Clamp01(1.2 - across) * (1.0 - along / lengths[i]));
        }
        return v;
    }));
    // explosion: an irregular blotchy cloud
    out.push_back(Shape([](double dx, double dy) {
        static const std::vector<Blob> blobs = {{0, 0, 20, 1.0},   {-12, -8, 13, 0.9}, {13, -10, 12, 0.8},
                                                {10, 12, 14, 0.9}, {-11, 13, 11, 0.7}, {0, -19, 10, 0.6},
                                                {20, 2, 9, 0.6},   {-21, 0, 9, 0.7}};
        return Clamp01(Blobs(blobs, dx, dy) * 1.3 - 0.15);
    }));
    // cloud: faint and wispy, alpha at most 92
    out.push_back(Shape([](double dx, double dy) {
        static const std::vector<Blob> blobs = {{-14, 0, 14, 0.8}, {0, -4, 16, 1.0}, {14, 2, 13, 0.8},
                                                {-4, 8, 12, 0.6},  {22, -6, 8, 0.5}, {-24, 6, 7, 0.5}};
        return Clamp01(Blobs(blobs, dx, dy)) * (92.0 / 255.0);
    }));
    // smoke: a soft round puff
    out.push_back(Shape([](double dx, double dy) {
        const double d = Dist(dx, dy) / 30.0;
        return d < 1.0 ? 0.8 * (1.0 - d * d) * (1.0 - d * d) : 0.0;
    }));
    // snow: a round flake with six lobes
    out.push_back(Shape([](double dx, double dy) {
        const double r = 21.0 + 7.0 * CrMath_Cos(6.0 * CrMath_Atan2(dy, dx));
        return Clamp01((r - Dist(dx, dy)) / 1.5);
    }));
    return out;
}

Image White() {
    return Image{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4, 255)};
}

Image LegacyFont() {
    const DefaultLegacyFontData& font = DefaultFont_LegacyData();
    Image im{font.imageWidth, font.imageHeight, {}};
    const size_t texels = static_cast<size_t>(font.imageWidth) * static_cast<size_t>(font.imageHeight);
    im.rgba.resize(texels * 4);
    for (size_t i = 0; i < texels; ++i) {
        im.rgba[i * 4 + 0] = im.rgba[i * 4 + 1] = im.rgba[i * 4 + 2] = 255;
        im.rgba[i * 4 + 3] = font.alpha[i];
    }
    return im;
}

// 32 x 32, squares of 4 texels in two blues.
Image Checker() {
    Image im{32, 32, std::vector<uint8_t>(32 * 32 * 4)};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &im.rgba[static_cast<size_t>(y * 32 + x) * 4];
            const bool dark = ((x / 4) + (y / 4)) % 2 == 1;
            p[0] = dark ? 32 : 160;
            p[1] = dark ? 64 : 200;
            p[2] = dark ? 160 : 255;
            p[3] = 255;
        }
    }
    return im;
}

// 48 x 48: hues round a disk, fading to white at its centre; clear outside.
Image ColourWheel() {
    Image im{48, 48, std::vector<uint8_t>(48 * 48 * 4)};
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            uint8_t* p = &im.rgba[static_cast<size_t>(y * 48 + x) * 4];
            const double dx = x + 0.5 - 24.0, dy = y + 0.5 - 24.0;
            const double d = Dist(dx, dy) / 23.0;
            const double hue = (CrMath_Atan2(dy, dx) + kPi) / (2 * kPi) * 6.0;
            const double c[3] = {Clamp01(std::fabs(hue - 3.0) - 1.0), Clamp01(2.0 - std::fabs(hue - 2.0)),
                                 Clamp01(2.0 - std::fabs(hue - 4.0))};
            for (int k = 0; k < 3; ++k) p[k] = Byte(1.0 - Clamp01(d) * (1.0 - c[k]));
            p[3] = Byte((1.0 - d) * 23.0);
        }
    }
    return im;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

std::vector<uint8_t> Raw(const Image& im) {
    std::vector<uint8_t> out = {'R', 'A', 'W', ' '};
    Put32(out, static_cast<uint32_t>(im.width));
    Put32(out, static_cast<uint32_t>(im.height));
    Put32(out, 0);
    out.insert(out.end(), im.rgba.begin(), im.rgba.end());
    return out;
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void PngFlush(png_structp) {}

// The encoding itself, with nothing but plain locals around the setjmp.
bool EncodeRows(png_bytep* rows, int width, int height, std::vector<uint8_t>* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) return false;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, PngWrite, PngFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

std::vector<uint8_t> Png(const Image& im) {
    std::vector<uint8_t> out;
    std::vector<png_bytep> rows(static_cast<size_t>(im.height));
    for (int y = 0; y < im.height; ++y)
        rows[static_cast<size_t>(y)] = const_cast<uint8_t*>(im.rgba.data()) + static_cast<size_t>(y) * im.width * 4;
    if (!EncodeRows(rows.data(), im.width, im.height, &out)) Fail("libpng could not encode");
    return out;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) Fail("could not write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: imagegen OUT.cpp [PNG_DIR]\n");
        return 2;
    }
    std::vector<Image> pictures;
    pictures.push_back(White());
    for (Image& shape : ShapeImages()) pictures.push_back(std::move(shape));
    pictures.push_back(LegacyFont());
    pictures.push_back(Checker());
    pictures.push_back(ColourWheel());

    std::vector<std::vector<uint8_t>> encoded;
    for (size_t i = 0; i < pictures.size(); ++i) encoded.push_back(i < 16 ? Raw(pictures[i]) : Png(pictures[i]));

    std::vector<uint8_t> block;
    Put32(block, static_cast<uint32_t>(encoded.size()));
    const size_t table = block.size();
    block.resize(table + encoded.size() * 8);
    for (size_t i = 0; i < encoded.size(); ++i) {
        while (block.size() % 4) block.push_back(0);
        const uint32_t size = static_cast<uint32_t>(encoded[i].size()), offset = static_cast<uint32_t>(block.size());
        for (int k = 0; k < 4; ++k) {
            block[table + i * 8 + k] = static_cast<uint8_t>(size >> (8 * k));
            block[table + i * 8 + 4 + k] = static_cast<uint8_t>(offset >> (8 * k));
        }
        block.insert(block.end(), encoded[i].begin(), encoded[i].end());
    }

    std::ostringstream os;
    os << "// Generated by tools/imagegen. Do not edit.\n"
          "#include \"engine/runner/BuiltinImageBlock.h\"\n\n"
          "namespace {\n\n"
          "alignas(4) const uint8_t kBlock[] = {";
    for (size_t i = 0; i < block.size(); ++i) {
        if (i % 32 == 0) os << "\n   ";
        os << " " << static_cast<int>(block[i]) << ",";
    }
    os << "\n};\n\n}  // namespace\n\n"
          "const uint8_t* BuiltinImage_Block() { return kBlock; }\n"
          "uint64_t BuiltinImage_BlockSize() { return sizeof kBlock; }\n";
    const std::string text = os.str();
    WriteFile(argv[1], std::vector<uint8_t>(text.begin(), text.end()));

    if (argc == 3) {
        for (size_t i = 0; i < pictures.size(); ++i)
            WriteFile(std::string(argv[2]) + "/builtin_image_" + std::to_string(i) + ".png", Png(pictures[i]));
    }
    return 0;
}
