// The pictures test's probe of a shown frame: from the frame's draw records,
// the box each text covers on the window (its font's glyphs laid out as the
// text draw lays them, through the surfaces it was drawn into), the texts
// that overlap one another, the opaque sprites drawn over a text later
// (their pixels read from the data file's texture pages) and, for the panels
// a screen names, the texts and labels that meet a panel's border, reported
// as lines; each text's contrast against what is drawn under it (the
// sprites' pixels and the filled rectangles laid down before it, blended as
// drawn); and the shape of a sprite's frame, to tell two pictures apart by it.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/datafile/TextureChunk.h"
#include "engine/draw/FrameDraw.h"
#include "engine/draw/LayerDraw.h"
#include "engine/font/Font.h"
#include "engine/font/Text.h"
#include "engine/graphics/PngFile.h"
#include "engine/object/Instance.h"
#include "engine/sprite/Sprite.h"
#include "engine/sprite/SpriteTable.h"
#include "game/GameCodeRefs.h"
#include "game/common/GameScript.h"
#include "tests/game/Contrast.h"
#include "tests/game/controller/ControllerStepSupport.h"
#include "tests/game/common/GameHarness.h"

namespace pictureprobe {

using contrast::ContrastRatio;
using contrast::Luminance;
using controllerstep::Call;
using controllerstep::Num;

struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    Box Cut(const Box& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    Box Join(const Box& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    std::string Text() const {
        return Num(std::round(x0)) + " " + Num(std::round(y0)) + " " + Num(std::round(x1)) + " " + Num(std::round(y1));
    }
};

// A space's place on the window: window x = ox + sx * x, likewise y.
struct Affine {
    double sx = 1, ox = 0, sy = 1, oy = 0;
    Box Map(const Box& b) const {
        const double ax = ox + sx * b.x0, bx = ox + sx * b.x1, ay = oy + sy * b.y0, by = oy + sy * b.y1;
        return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
    }
    // This space drawn inside another at (x, y) scaled by (xs, ys).
    Affine Inner(double x, double y, double xs, double ys) const {
        return {sx * xs, ox + sx * x, sy * ys, oy + sy * y};
    }
};

// Where each frame's window pass begins (the controller's post draw, after
// every room draw and before the GUI's): a draw record from there on is drawn
// in the GUI's space.
struct FramePasses {
    std::vector<size_t> postDraw;
    void Watch(gameharness::GameHarness& h) {
        h.WatchEvent(game::event::o_MainController_Draw_77,
                     [this, &h](CInstance*, CInstance*) { postDraw.push_back(h.draws.size()); });
    }
};

// The alpha of sprite pixels, read from the data file's texture pages.
class PagePixels {
public:
    // The alpha (0-255) of frame `frame` of the sprite at frame pixel (fx, fy); -1 when it cannot be read.
    int Alpha(int32_t sprite, int32_t frame, int32_t fx, int32_t fy) {
        const int64_t rgba = Rgba(sprite, frame, fx, fy);
        return rgba < 0 ? -1 : int(rgba & 0xFF);
    }
    // The colour and alpha (0xRRGGBBAA) of frame `frame` of the sprite at
    // frame pixel (fx, fy); 0 where the frame is clear, -1 when it cannot be read.
    int64_t Rgba(int32_t sprite, int32_t frame, int32_t fx, int32_t fy) {
        CSprite* s = Sprite_Get(sprite);
        if (!s) return -1;
        const TexturePageEntry* entry = s->GetFrameEntry(frame);
        if (!entry) return -1;
        TexturePageEntry e;
        std::memcpy(&e, entry, sizeof e);
        if (fx < e.xOffset || fy < e.yOffset || fx >= e.xOffset + e.targetWidth || fy >= e.yOffset + e.targetHeight)
            return 0;
        const Page* page = PageOf(e.texture);
        const int32_t px = e.x + (fx - e.xOffset) * e.width / std::max<int32_t>(1, e.targetWidth);
        const int32_t py = e.y + (fy - e.yOffset) * e.height / std::max<int32_t>(1, e.targetHeight);
        if (!page || px < 0 || py < 0 || px >= page->w || py >= page->h) return -1;
        const uint8_t* p = &page->rgba[(size_t(py) * size_t(page->w) + size_t(px)) * 4];
        return int64_t(p[0]) << 24 | int64_t(p[1]) << 16 | int64_t(p[2]) << 8 | int64_t(p[3]);
    }
    // The alpha of a pixel of a texture page; -1 when it cannot be read.
    int PageAlpha(int32_t texture, int32_t px, int32_t py) {
        const Page* page = PageOf(texture);
        if (!page || px < 0 || py < 0 || px >= page->w || py >= page->h) return -1;
        return page->rgba[(size_t(py) * size_t(page->w) + size_t(px)) * 4 + 3];
    }
    // The inked part of a font's glyph cell (cell pixels, right and bottom
    // exclusive); the whole cell when the page cannot be read, nothing when
    // the cell is clear.
    Box GlyphInk(const CFontTK& font, const FontGlyph& g) {
        const Box cell{0, 0, double(g.width), double(g.height)};
        if (!font.page) return cell;
        TexturePageEntry e;
        std::memcpy(&e, font.page, sizeof e);
        Box ink{1e9, 1e9, -1e9, -1e9};
        for (int32_t y = 0; y < g.height; ++y)
            for (int32_t x = 0; x < g.width; ++x) {
                const int a = PageAlpha(e.texture, e.x + g.x + x, e.y + g.y + y);
                if (a < 0) return cell;
                if (a < 64) continue;
                ink = {std::min(ink.x0, double(x)), std::min(ink.y0, double(y)), std::max(ink.x1, double(x + 1)),
                       std::max(ink.y1, double(y + 1))};
            }
        return ink.Empty() ? Box{} : ink;
    }

private:
    struct Page {
        int32_t w = 0, h = 0;
        std::vector<uint8_t> rgba;
    };
    const Page* PageOf(int32_t texture) {
        const auto known = pages_.find(texture);
        if (known != pages_.end()) return known->second.w > 0 ? &known->second : nullptr;
        Page& page = pages_[texture];
        for (int32_t i = 0; i < Texture_PageCount(); ++i) {
            const TexturePage* p = Texture_Page(i);
            if (!p || p->textureId != texture || !p->data) continue;
            int32_t w = 0, h = 0;
            if (const uint8_t* rgba = ReadPNG_Open(p->data, int32_t(p->dataLimit), &w, &h, false)) {
                page.rgba.assign(rgba, rgba + size_t(w) * size_t(h) * 4);
                page.w = w;
                page.h = h;
            }
            ReadPNG_Close();
            break;
        }
        return page.w > 0 ? &page : nullptr;
    }
    std::map<int32_t, Page> pages_;
};

// The shape of a sprite's frame as the data file holds it: its opaque pixels
// (alpha 128 and over) inside their bounding box.
struct Silhouette {
    int32_t w = 0, h = 0;
    std::vector<uint8_t> inked;  // w x h, row by row
    bool Empty() const { return w <= 0 || h <= 0; }
    // How many times wider than tall its inked box is.
    double Aspect() const { return Empty() ? 0 : double(w) / double(h); }
    // Whether the point (u, v) of the unit square, the box stretched over it, is inked.
    bool At(double u, double v) const {
        const int32_t x = std::min(w - 1, int32_t(u * w)), y = std::min(h - 1, int32_t(v * h));
        return inked[size_t(y) * size_t(w) + size_t(x)] != 0;
    }
};
inline Silhouette SilhouetteOf(PagePixels& pixels, int32_t sprite, int32_t frame) {
    Silhouette out;
    CSprite* s = Sprite_Get(sprite);
    if (!s || s->width <= 0 || s->height <= 0) return out;
    int32_t x0 = s->width, y0 = s->height, x1 = -1, y1 = -1;
    std::vector<uint8_t> all(size_t(s->width) * size_t(s->height), 0);
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x) {
            if (pixels.Alpha(sprite, frame, x, y) < 128) continue;
            all[size_t(y) * size_t(s->width) + size_t(x)] = 1;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (x1 < 0) return out;
    out.w = x1 - x0 + 1;
    out.h = y1 - y0 + 1;
    out.inked.resize(size_t(out.w) * size_t(out.h));
    for (int32_t y = 0; y < out.h; ++y)
        for (int32_t x = 0; x < out.w; ++x)
            out.inked[size_t(y) * size_t(out.w) + size_t(x)] = all[size_t(y0 + y) * size_t(s->width) + size_t(x0 + x)];
    return out;
}
// How unlike two shapes are, each stretched over the same square: the share of
// the cells either inks that the other leaves clear (0 alike, 1 apart).
inline double ShapesUnlike(const Silhouette& a, const Silhouette& b) {
    if (a.Empty() || b.Empty()) return 1;
    constexpr int32_t kCells = 24;
    int32_t either = 0, one = 0;
    for (int32_t y = 0; y < kCells; ++y)
        for (int32_t x = 0; x < kCells; ++x) {
            const double u = (x + 0.5) / kCells, v = (y + 0.5) / kCells;
            const bool ia = a.At(u, v), ib = b.At(u, v);
            either += ia || ib;
            one += ia != ib;
        }
    return either ? double(one) / either : 0;
}

// A panel's border: how many pixels of its frame, in from each edge at that
// edge's middle, are of the edge's own colour before its face begins; none
// where the edge is clear or the frame is of one colour all through.
struct Border {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
inline Border BorderOf(PagePixels& pixels, int32_t sprite, int32_t frame) {
    Border out;
    CSprite* s = Sprite_Get(sprite);
    if (!s || s->width <= 0 || s->height <= 0) return out;
    const auto run = [&](int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t most) {
        const int64_t edge = pixels.Rgba(sprite, frame, x, y);
        if (edge <= 0 || (edge & 0xFF) == 0) return 0;
        int32_t n = 0;
        while (n < most && pixels.Rgba(sprite, frame, x + dx * n, y + dy * n) == edge) ++n;
        return n < most ? n : 0;
    };
    const int32_t w = s->width, h = s->height;
    out.left = run(0, h / 2, 1, 0, w / 2);
    out.right = run(w - 1, h / 2, -1, 0, w / 2);
    out.top = run(w / 2, 0, 0, 1, h / 2);
    out.bottom = run(w / 2, h - 1, 0, -1, h / 2);
    return out;
}
// The box of a sprite frame's inked pixels (alpha 128 and over), in frame pixels.
inline Box InkOf(PagePixels& pixels, int32_t sprite, int32_t frame) {
    CSprite* s = Sprite_Get(sprite);
    Box ink{1e9, 1e9, -1e9, -1e9};
    if (!s) return Box{};
    for (int32_t y = 0; y < s->height; ++y)
        for (int32_t x = 0; x < s->width; ++x)
            if (pixels.Alpha(sprite, frame, x, y) >= 128)
                ink = {std::min(ink.x0, double(x)), std::min(ink.y0, double(y)), std::max(ink.x1, double(x + 1)),
                       std::max(ink.y1, double(y + 1))};
    return ink.Empty() ? Box{} : ink;
}

// The panels whose borders what is drawn over them must stand clear of, and
// the sprites that are labels (their inked pixels count, as a text's do).
struct Panels {
    std::set<int32_t> panels, labels;
};

// A text as drawn (its copies at one place taken together: an engraved
// label's light and dark draws, an outline's draws), its lines' boxes on
// the window, and where it lies in the drawing order.
struct Label {
    std::string text;
    double font = -1, x = 0, y = 0;
    double colour = -1;  // of the copy drawn last (-1: a gradient's)
    std::vector<Box> lines;
    Box all;
    std::vector<size_t> order;  // the outermost surface draw first, the record itself last
};
// A sprite drawn, its box on the window and how its frame maps there.
struct SpriteDraw {
    int32_t sprite = -1, frame = 0;
    Box window;
    Affine frameToWindow;  // frame pixel -> window
    std::vector<size_t> order;
    size_t record = 0;
    double blend = 0xFFFFFF, alpha = 1;  // the colour it was drawn in (blue in the high byte) and its alpha
};
// A filled rectangle drawn: its box on the window, colour and alpha.
struct FillDraw {
    Box window;
    double colour = 0, alpha = 1;
    std::vector<size_t> order;
};

inline bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }
// A text fit for one report line.
inline std::string Shown(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == '\n') out += "\\n";
        else if (ch == '\r') continue;
        else if (ch == '|') out += '/';
        else out += ch;
    }
    return out;
}

class Probe {
public:
    Probe(gameharness::GameHarness& h, CInstance* c, const FramePasses& passes, int32_t frame) : h_(h), c_(c) {
        for (size_t k = 0; k < h.draws.size(); ++k) {
            if (h.draws[k].frame != frame) continue;
            if (begin_ == SIZE_MAX) begin_ = k;
            end_ = k + 1;
        }
        if (begin_ == SIZE_MAX) begin_ = end_ = 0;
        gui_ = end_;
        for (size_t at : passes.postDraw)
            if (at >= begin_ && at <= end_) {
                gui_ = at;
                break;
            }
        appSurface_ = script::Get(c, game::var::application_surface);
        ReadMappings();
    }

    // Reports the texts, their overlaps and the sprites over them under the screen's name.
    void Report(const std::string& screen) {
        Collect();
        h_.Report("labels " + screen + " = " + Num(double(labels_.size())) + " unplaced " + Num(double(unplaced_)));
        for (size_t n = 0; n < labels_.size(); ++n)
            h_.Report("label " + screen + " " + Num(double(n)) + " = " + Shown(labels_[n].text) + " | " +
                      labels_[n].all.Text() + " | " + Num(labels_[n].colour));
        int32_t overlaps = 0, covers = 0, beneath = 0;
        for (size_t a = 0; a < labels_.size(); ++a)
            for (size_t b = a + 1; b < labels_.size(); ++b) {
                if (!Overlap(labels_[a], labels_[b])) continue;
                h_.Report("overlap " + screen + " " + Num(overlaps++) + " = " + Shown(labels_[a].text) + " | " +
                          Shown(labels_[b].text) + " | " + labels_[a].all.Text() + " | " + labels_[b].all.Text());
            }
        for (const Label& l : labels_) {
            const Hidden hidden = Covered(l);
            if (hidden.share < kCoverShare) continue;
            std::string others;
            Box over;
            for (const auto& [pixels, sprite] : hidden.by) {
                others += (others.empty() ? "" : ", ") + Num(sprite.first) + " (" + Num(pixels) + " px)";
                over = over.Join(sprite.second);
            }
            h_.Report("cover " + screen + " " + Num(covers++) + " = " + Shown(l.text) + " | sprite " +
                      Num(hidden.by.empty() ? -1 : hidden.by.front().second.first) + " | " + l.all.Text() + " | " +
                      over.Text() + " | " + Num(std::round(hidden.share * 100)) + "% | " + others);
        }
        for (const Label& l : beneath_)
            h_.Report("beneath " + screen + " " + Num(beneath++) + " = " + Shown(l.text) + " | " + l.all.Text());
    }

    // Reports, under the screen's name, how many window pixels of each text
    // drawn in `colour` and of each filled box drawn in `box` (colours with
    // blue in the high byte) opaque sprites drawn after it hide, however few:
    // a label, its box and its words, that nothing may touch.
    //   hidden <screen> <n> = text (or "box") | pixels
    void ReportHidden(const std::string& screen, double colour, double box) {
        Collect();
        int32_t n = 0;
        for (const Label& l : labels_) {
            if (l.colour != colour) continue;
            h_.Report("hidden " + screen + " " + Num(n++) + " = " + Shown(l.text) + " | " + Num(Covered(l).pixels));
        }
        for (const FillDraw& f : fills_) {
            if (f.colour != box) continue;
            // The box's own end cap, drawn with it into its surface, is the label's.
            h_.Report("hidden " + screen + " " + Num(n++) + " = box | " +
                      Num(Covered({f.window}, f.order, true).pixels));
        }
        h_.Report("hiddens " + screen + " = " + Num(n));
    }

    // Reports, under the screen's name, each of the named panels drawn (its
    // box on the window and its border, from its frame's pixels), each label
    // sprite drawn, and each text line or label drawn after a panel whose
    // inked box meets the panel's border: neither inside it with a pixel of
    // the panel's face between nor apart from the panel by a pixel.
    void ReportBorders(const std::string& screen, const Panels& check) {
        Collect();
        struct Piece {
            std::string what;
            Box box;
            const std::vector<size_t>* order;
        };
        std::vector<Piece> pieces;
        for (const Label& l : labels_)
            for (const Box& b : l.lines) pieces.push_back({Shown(l.text), b, &l.order});
        int32_t panels = 0, keycaps = 0, crossings = 0;
        for (const SpriteDraw& s : sprites_) {
            if (!check.labels.count(s.sprite)) continue;
            const Box ink = InkOf(pixels_, s.sprite, s.frame);
            if (ink.Empty()) continue;
            const Box b = s.frameToWindow.Map(ink);
            pieces.push_back({"sprite " + Num(s.sprite), b, &s.order});
            h_.Report("keycap " + screen + " " + Num(keycaps++) + " = sprite " + Num(s.sprite) + " | " + b.Text());
        }
        for (const SpriteDraw& p : sprites_) {
            if (!check.panels.count(p.sprite)) continue;
            CSprite* sprite = Sprite_Get(p.sprite);
            const Border border = BorderOf(pixels_, p.sprite, p.frame);
            const double w = sprite->width, hh = sprite->height;
            const Box outer = p.frameToWindow.Map({0, 0, w, hh});
            const Box face = p.frameToWindow.Map(
                {double(border.left), double(border.top), w - border.right, hh - border.bottom});
            // One of the panel's pixels on the window, a hair less so that a
            // pixel's gap is one.
            const double gx = std::fabs(p.frameToWindow.sx) * 0.99, gy = std::fabs(p.frameToWindow.sy) * 0.99;
            h_.Report("panel " + screen + " " + Num(panels++) + " = sprite " + Num(p.sprite) + " | " + outer.Text() +
                      " | border " + Num(border.left) + " " + Num(border.top) + " " + Num(border.right) + " " +
                      Num(border.bottom));
            const Box round{outer.x0 - gx, outer.y0 - gy, outer.x1 + gx, outer.y1 + gy};
            for (const Piece& piece : pieces) {
                if (!(*piece.order > p.order)) continue;
                const Box& b = piece.box;
                if (b.Cut(round).Empty()) continue;  // apart from the panel
                const char* side = b.y0 < face.y0 + gy   ? "top"
                                   : b.y1 > face.y1 - gy ? "bottom"
                                   : b.x0 < face.x0 + gx ? "left"
                                   : b.x1 > face.x1 - gx ? "right"
                                                         : nullptr;
                if (!side) continue;  // inside, clear of the border
                h_.Report("border " + screen + " " + Num(crossings++) + " = " + piece.what + " | sprite " +
                          Num(p.sprite) + " | " + b.Text() + " | " + outer.Text() + " | " + side);
            }
        }
        h_.Report("panels " + screen + " = " + Num(panels) + " keycaps " + Num(keycaps));
    }

    // Reports, under the screen's name, each text's contrast against what is
    // drawn under its lines: for every window pixel of its lines' inked
    // boxes, the sprites and filled rectangles laid down before it there,
    // blended in their drawing order as drawn (their colour, their alpha);
    // the contrast a text keeps over nine in ten of those pixels, with the
    // colour under it there. A pixel with nothing opaque under it shows the
    // scene, which no panel decides; a text of which most pixels lie so is
    // reported as over the scene. Only what reaches across most of a line's
    // width counts as its panel; a text that a subtracting draw over it (a
    // window's fading edge) takes most of is reported as faded.
    //   contrast <screen> <n> = text | ratio | text colour | colour under | box
    // (colours as RRGGBB, the ratio to one decimal; "scene" or "faded" for
    // the ratio of a text over the scene or faded out).
    void ReportContrast(const std::string& screen) {
        Collect();
        struct Layer {
            const SpriteDraw* sprite;
            const FillDraw* fill;
            const std::vector<size_t>* order;
        };
        std::vector<Layer> layers;
        for (const SpriteDraw& s : sprites_) layers.push_back({&s, nullptr, &s.order});
        for (const FillDraw& f : fills_) layers.push_back({nullptr, &f, &f.order});
        std::stable_sort(layers.begin(), layers.end(), [](const Layer& a, const Layer& b) { return *a.order < *b.order; });
        const auto channels = [](double bgr, double* rgb) {
            const uint32_t c = uint32_t(bgr);
            rgb[0] = c & 0xFF, rgb[1] = (c >> 8) & 0xFF, rgb[2] = (c >> 16) & 0xFF;
        };
        const auto hex = [](const double* rgb) {
            char text[8];
            std::snprintf(text, sizeof text, "%02X%02X%02X", int(std::lround(rgb[0])), int(std::lround(rgb[1])),
                          int(std::lround(rgb[2])));
            return std::string(text);
        };
        int32_t n = 0;
        for (const Label& l : labels_) {
            if (l.colour < 0) continue;  // a gradient's colours are its own
            double ink[3];
            channels(l.colour, ink);
            const double inkLight = Luminance(ink[0], ink[1], ink[2]);
            std::vector<std::pair<double, std::array<double, 3>>> under;  // contrast, colour
            int32_t pixels = 0, faded = 0;
            // The subtracting draws over the text.
            std::vector<const SpriteDraw*> over;
            for (const SpriteDraw& f : fades_)
                if (f.order > l.order) over.push_back(&f);
            for (const Box& line : l.lines) {
                // A panel, or a part of one (a speech bubble's top, body and
                // foot), reaches across most of the line; a smaller sprite
                // under part of it (a figure walking by, a floor's tile) is
                // the scene's.
                const auto covers = [&line](const Box& b) {
                    const double across = std::min(b.x1, line.x1) - std::max(b.x0, line.x0);
                    return across >= 0.8 * (line.x1 - line.x0);
                };
                // What is laid down before the text and reaches across the line, in drawing order.
                std::vector<const Layer*> below;
                for (const Layer& layer : layers) {
                    if (!(*layer.order < l.order)) break;
                    if (covers(layer.fill ? layer.fill->window : layer.sprite->window)) below.push_back(&layer);
                }
                for (int32_t y = int32_t(std::floor(line.y0)); y < int32_t(std::ceil(line.y1)); ++y)
                    for (int32_t x = int32_t(std::floor(line.x0)); x < int32_t(std::ceil(line.x1)); ++x) {
                        const double cx = x + 0.5, cy = y + 0.5;
                        if (cx < line.x0 || cy < line.y0 || cx > line.x1 || cy > line.y1) continue;
                        ++pixels;
                        // What a subtracting draw over the text takes of it.
                        double left = 1;
                        for (const SpriteDraw* fade : over) {
                            const SpriteDraw& f = *fade;
                            if (cx < f.window.x0 || cy < f.window.y0 || cx >= f.window.x1 || cy >= f.window.y1) continue;
                            const int64_t px = RgbaAt(f, cx, cy);
                            if (px > 0) left *= 1 - double(px & 0xFF) / 255 * f.alpha;
                        }
                        if (left < 0.5) {
                            ++faded;
                            continue;
                        }
                        bool known = false;
                        std::array<double, 3> bg{0, 0, 0};
                        for (const Layer* layer : below) {
                            double rgb[3], tint[3], a = 0;
                            if (layer->fill) {
                                const Box& b = layer->fill->window;
                                if (cx < b.x0 || cy < b.y0 || cx >= b.x1 || cy >= b.y1) continue;
                                channels(layer->fill->colour, rgb);
                                a = layer->fill->alpha;
                            } else {
                                const SpriteDraw& s = *layer->sprite;
                                if (cx < s.window.x0 || cy < s.window.y0 || cx >= s.window.x1 || cy >= s.window.y1) continue;
                                const int64_t px = RgbaAt(s, cx, cy);
                                if (px <= 0) continue;
                                channels(s.blend, tint);
                                rgb[0] = double((px >> 24) & 0xFF) * tint[0] / 255;
                                rgb[1] = double((px >> 16) & 0xFF) * tint[1] / 255;
                                rgb[2] = double((px >> 8) & 0xFF) * tint[2] / 255;
                                a = double(px & 0xFF) / 255 * s.alpha;
                            }
                            if (a >= 0.99) {
                                known = true;
                                bg = {rgb[0], rgb[1], rgb[2]};
                            } else if (known) {
                                for (int k = 0; k < 3; ++k) bg[size_t(k)] = rgb[k] * a + bg[size_t(k)] * (1 - a);
                            }
                        }
                        if (!known) continue;
                        under.push_back({ContrastRatio(inkLight, Luminance(bg[0], bg[1], bg[2])), bg});
                    }
            }
            std::string ratio = "scene", below = "-";
            if (pixels > 0 && faded * 2 > pixels) {
                ratio = "faded";
            } else if (pixels > 0 && under.size() * 2 > size_t(pixels - faded)) {
                std::sort(under.begin(), under.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
                const auto& at = under[under.size() / 10];
                char text[16];
                std::snprintf(text, sizeof text, "%.1f", std::floor(at.first * 10) / 10);
                ratio = text;
                below = hex(at.second.data());
            }
            h_.Report("contrast " + screen + " " + Num(n++) + " = " + Shown(l.text) + " | " + ratio + " | " + hex(ink) +
                      " | " + below + " | " + l.all.Text());
        }
        h_.Report("contrasts " + screen + " = " + Num(n));
    }

    // Boxes on the window closer than this (in window pixels each way) do not overlap.
    static constexpr double kTouch = 1.0;
    // The share of a text's box an opaque sprite must hide to cover it.
    static constexpr double kCoverShare = 0.15;
    // A rectangle over this share of the game area dims what was drawn before it: a popup's backdrop.
    static constexpr double kDimShare = 0.8;

    // The data file's texture pages as read once for every probe.
    static PagePixels& Pixels() { return pixels_; }

private:
    void ReadMappings() {
        const double camera = Call(c_, "view_get_camera", {0});
        const double vw = Call(c_, "camera_get_view_width", {camera});
        const double vh = Call(c_, "camera_get_view_height", {camera});
        script::Value matrix, tx, ty;
        controllerstep::CallValue(c_, "camera_get_view_mat", {camera}, matrix);
        script::Builtin(c_, c_, tx, game::builtin::array_get, matrix, 12);
        script::Builtin(c_, c_, ty, game::builtin::array_get, matrix, 13);
        const double vx = -tx.Real() - vw / 2, vy = -ty.Real() - vh / 2;
        const double ww = Call(c_, "window_get_width", {}), wh = Call(c_, "window_get_height", {});
        const double s = std::min(ww / vw, wh / vh);
        room_ = {s, (ww - vw * s) / 2 - vx * s, s, (wh - vh * s) / 2 - vy * s};
        area_ = room_.Map({vx, vy, vx + vw, vy + vh});
        const double gw = Call(c_, "display_get_gui_width", {}), gh = Call(c_, "display_get_gui_height", {});
        const FrameState& f = Frame_State();
        if (f.guiMaximise && f.guiOffsetX != kGuiOffsetUnset && f.guiOffsetY != kGuiOffsetUnset) {
            gui_space_ = {f.guiMaxScaleX, double(f.guiOffsetX), f.guiMaxScaleY, double(f.guiOffsetY)};
        } else {
            const double g = std::min(ww / gw, wh / gh);
            gui_space_ = {g, (ww - gw * g) / 2, g, (wh - gh * g) / 2};
        }
    }

    // The space record k draws in: its place on the window, the window box it
    // can show in, and its drawing order. False when it is not shown.
    bool SpaceOf(size_t k, Affine* a, Box* clip, std::vector<size_t>* order, int32_t depth = 0) const {
        const gameharness::DrawCall& d = h_.draws[k];
        const double target = d.target;
        if (target < 0 || target == appSurface_) {
            *a = k >= gui_ ? gui_space_ : room_;
            *clip = area_;
            *order = {k};
            return true;
        }
        if (depth > 4) return false;
        for (size_t j = k + 1; j < end_; ++j) {
            const gameharness::DrawCall& s = h_.draws[j];
            if ((s.function != "draw_surface" && s.function != "draw_surface_ext") || s.numbers.size() < 3 ||
                s.numbers[0] != target)
                continue;
            const bool ext = s.function == "draw_surface_ext" && s.numbers.size() >= 8;
            if ((ext ? s.numbers[7] : s.alpha) < 0.3) return false;
            Affine outer;
            Box outerClip;
            if (!SpaceOf(j, &outer, &outerClip, order, depth + 1)) return false;
            const double xs = ext ? s.numbers[3] : 1, ys = ext ? s.numbers[4] : 1;
            *a = outer.Inner(s.numbers[1], s.numbers[2], xs, ys);
            const double w = Call(c_, "surface_get_width", {target}), h = Call(c_, "surface_get_height", {target});
            *clip = outerClip.Cut(a->Map({0, 0, w, h}));
            order->push_back(k);
            return true;
        }
        return false;
    }

    // The text and its layout numbers from a text draw's arguments.
    struct TextArgs {
        std::string text;
        double x = 0, y = 0, sep = -1, width = -1, xs = 1, ys = 1, angle = 0, alpha = 1;
    };
    static bool ReadText(const gameharness::DrawCall& d, TextArgs* t) {
        const std::string& f = d.function;
        const bool ext = f.find("_ext") != std::string::npos, turned = f.find("transformed") != std::string::npos;
        const bool colour = f.find("colour") != std::string::npos;
        std::vector<double> n = d.numbers;
        if (!d.texts.empty()) {
            t->text = d.texts.front();
        } else {
            // A number drawn as a text: the third argument.
            if (n.size() < 3) return false;
            const double v = n[2];
            char buffer[32];
            if (v == std::floor(v) && std::fabs(v) < 1e15) std::snprintf(buffer, sizeof buffer, "%.0f", v);
            else std::snprintf(buffer, sizeof buffer, "%.2f", v);
            t->text = buffer;
            n.erase(n.begin() + 2);
        }
        size_t i = 0;
        const auto next = [&n, &i](double fallback) { return i < n.size() ? n[i++] : fallback; };
        t->x = next(0);
        t->y = next(0);
        if (ext) {
            t->sep = next(-1);
            t->width = next(-1);
        }
        if (turned) {
            t->xs = next(1);
            t->ys = next(1);
            t->angle = next(0);
        }
        t->alpha = d.alpha;
        if (colour && n.size() >= i + 5) t->alpha = n[i + 4];
        return true;
    }

    // The boxes of a text's lines in its own space, laid out as the text draw lays them.
    std::vector<Box> LayOut(const gameharness::DrawCall& d, const TextArgs& t) {
        std::vector<Box> out;
        const int32_t saved = Text_GetFont();
        Text_SetFont(int32_t(d.font));
        CFontTK* font = Text_CurrentFont();
        if (!font) return out;
        TStringList list;
        Text_SplitLines(t.text.c_str(), t.width < 0 ? -1 : int32_t(t.width), &list);
        static const int32_t kM[2] = {'M', 0};
        const double lineHeight = font->TextHeight(kM);
        const bool turned = d.function.find("transformed") != std::string::npos;
        const double sep = t.sep < 0 ? lineHeight : std::floor(t.sep);
        const double gx = font->scaleX * (turned ? t.xs : 1), gy = font->scaleY * (turned ? t.ys : 1);
        const double step = turned ? t.ys * sep : sep;
        double y = t.y;
        const int32_t valign = int32_t(d.valign), halign = int32_t(d.halign);
        if (turned) {
            if (valign == 1) y -= list.count * step * 0.5;
            else if (valign == 2) y -= list.count * step;
        } else {
            const int32_t block = int32_t(list.count) * int32_t(sep);
            if (valign == 1) y -= double(block / 2);
            else if (valign == 2) y -= double(block);
        }
        for (const TStringNode* line = list.head; line; line = line->next, y += step) {
            if (line->text[0] == 0) continue;
            const int32_t width = font->TextWidth(line->text);
            double x = t.x;
            if (turned) x += halign == 1 ? -(t.xs * width * 0.5) : halign == 2 ? -(t.xs * width) : 0;
            else x += halign == 1 ? double(-(width / 2)) : halign == 2 ? double(-width) : 0;
            const double top = y - font->ascenderOffset * gy;
            Box box;
            double pen = 0;
            for (const int32_t* p = line->text; *p; ++p) {
                const FontGlyph* g = font->FindGlyph(*p);
                if (!g) continue;
                if (*p != ' ' && g->width > 0 && g->height > 0) {
                    const double left = x + pen + g->offset * gx;
                    const Box ink = pixels_.GlyphInk(*font, *g);
                    if (!ink.Empty())
                        box = box.Join({left + ink.x0 * gx, top + ink.y0 * gy, left + ink.x1 * gx, top + ink.y1 * gy});
                }
                pen += g->shift * gx;
            }
            if (!box.Empty()) out.push_back(box);
        }
        TStringList_Destroy(&list);
        Text_SetFont(saved);
        return out;
    }

    void Collect() {
        labels_.clear();
        sprites_.clear();
        fills_.clear();
        fades_.clear();
        unplaced_ = 0;
        std::vector<size_t> dim;  // the order of the last backdrop
        for (size_t k = begin_; k < end_; ++k) {
            const gameharness::DrawCall& d = h_.draws[k];
            if (StartsWith(d.function, "draw_text")) AddText(k, d);
            else if (StartsWith(d.function, "draw_rectangle")) AddRectangle(k, d, &dim);
            else AddSprite(k, d);
        }
        // What lies under a popup's backdrop is not read until it closes.
        beneath_.clear();
        std::vector<Label> shown;
        for (Label& l : labels_) (l.order < dim ? beneath_ : shown).push_back(std::move(l));
        labels_ = std::move(shown);
    }
    // A rectangle drawn: a popup's backdrop where it dims the game area (the
    // order of the last one in `dim`), and a filled rectangle that lies under
    // what is drawn after it: draw_rectangle (x1, y1, x2, y2, outline) in the
    // draw colour, draw_rectangle_colour (x1, y1, x2, y2, four corners'
    // colours, outline) in its first corner's; an outline covers nothing.
    void AddRectangle(size_t k, const gameharness::DrawCall& d, std::vector<size_t>* dim) {
        const bool backdrop = !(d.numbers.size() < 4 || d.alpha < 0.5);
        const bool corners = d.function == "draw_rectangle_colour";
        const bool filled = (corners || d.function == "draw_rectangle") && d.numbers.size() >= (corners ? 9u : 5u) &&
                            !(d.numbers[corners ? 8 : 4] > 0.5 || d.blendMode != 0);
        FillDraw f;
        Affine a;
        Box clip;
        if (!(backdrop || filled) || !SpaceOf(k, &a, &clip, &f.order)) return;
        if (backdrop) {
            const Box b = a.Map({d.numbers[0], d.numbers[1], d.numbers[2], d.numbers[3]}).Cut(clip);
            if (Size(b) >= kDimShare * AreaSize()) *dim = std::max(*dim, f.order);
        }
        if (!filled) return;
        const double x0 = std::min(d.numbers[0], d.numbers[2]), x1 = std::max(d.numbers[0], d.numbers[2]);
        const double y0 = std::min(d.numbers[1], d.numbers[3]), y1 = std::max(d.numbers[1], d.numbers[3]);
        f.window = a.Map({x0, y0, x1 + 1, y1 + 1}).Cut(clip);
        if (f.window.Empty()) return;
        f.colour = corners ? d.numbers[4] : d.colour;
        f.alpha = d.alpha;
        fills_.push_back(std::move(f));
    }
    void AddText(size_t k, const gameharness::DrawCall& d) {
        TextArgs t;
        if (!ReadText(d, &t) || t.alpha < 0.3 || t.text.find_first_not_of(" \n\r") == std::string::npos) return;
        if (std::fabs(t.angle) >= 1) {
            ++unplaced_;
            return;
        }
        Affine a;
        Box clip;
        std::vector<size_t> order;
        // Into a surface that is not shown this frame.
        if (!SpaceOf(k, &a, &clip, &order)) {
            ++unplaced_;
            return;
        }
        Label l;
        for (const Box& b : LayOut(d, t)) {
            const Box shown = a.Map(b).Cut(clip);
            if (shown.Empty()) continue;
            l.lines.push_back(shown);
            l.all = l.all.Join(shown);
        }
        if (l.lines.empty()) return;
        l.text = t.text;
        l.font = d.font;
        l.colour = d.function.find("colour") == std::string::npos ? d.colour : -1;
        l.x = t.x;
        l.y = t.y;
        l.order = order;
        // The same text again at (nearly) the same place: one label drawn twice.
        for (Label& o : labels_) {
            if (o.text != l.text || o.font != l.font || std::fabs(o.x - l.x) > 2 || std::fabs(o.y - l.y) > 2) continue;
            for (const Box& b : l.lines) o.lines.push_back(b);
            o.all = o.all.Join(l.all);
            o.colour = l.colour;
            o.order = std::max(o.order, l.order);
            return;
        }
        labels_.push_back(std::move(l));
    }
    void AddSprite(size_t k, const gameharness::DrawCall& d) {
        const std::string& f = d.function;
        const std::vector<double>& n = d.numbers;
        const bool self = f == "draw_self", ext = f == "draw_sprite_ext", plain = f == "draw_sprite";
        const bool stretched = f == "draw_sprite_stretched" || f == "draw_sprite_stretched_ext";
        // A subtracting draw fades what lies under it (a window's edges): it is kept apart.
        constexpr double kSubtract = 3;
        const bool fading = d.blendMode == kSubtract;
        if (!(self || ext || plain || stretched) || n.size() < 4 || (d.blendMode != 0 && !fading)) return;
        double xs = 1, ys = 1, angle = 0, alpha = d.alpha;
        if (self || ext) {
            if (n.size() < 9) return;
            xs = n[4];
            ys = n[5];
            angle = n[6];
            alpha = n[8];
        }
        if (f == "draw_sprite_stretched_ext" && n.size() >= 8) alpha = n[7];
        if (alpha < 0.5 || std::fabs(angle) >= 1) return;
        SpriteDraw s;
        s.alpha = alpha;
        if ((self || ext) && n.size() >= 9) s.blend = n[7];
        if (f == "draw_sprite_stretched_ext" && n.size() >= 8) s.blend = n[6];
        s.sprite = int32_t(n[0]);
        CSprite* sprite = Sprite_Get(s.sprite);
        if (!sprite || sprite->frameCount <= 0 || sprite->width <= 0 || sprite->height <= 0) return;
        double frame = n[1];
        if (frame < 0) {
            CInstance* by = d.instance >= 0 ? InstanceHash::Find(d.instance) : nullptr;
            frame = by ? script::Get(by, game::var::image_index) : 0;
        }
        s.frame = int32_t(std::floor(frame));
        double ox = sprite->xOrigin, oy = sprite->yOrigin;
        if (stretched) {
            if (n.size() < 6) return;
            xs = n[4] / sprite->width;
            ys = n[5] / sprite->height;
            ox = oy = 0;
        }
        Affine a;
        Box clip;
        if (!SpaceOf(k, &a, &clip, &s.order)) return;
        s.frameToWindow = a.Inner(n[2] - ox * xs, n[3] - oy * ys, xs, ys);
        s.window = s.frameToWindow.Map({0, 0, double(sprite->width), double(sprite->height)}).Cut(clip);
        if (s.window.Empty()) return;
        s.record = k;
        (fading ? fades_ : sprites_).push_back(s);
    }

    // The colour and alpha (0xRRGGBBAA) of the sprite's frame pixel under the
    // window point (cx, cy): 0 where the frame is clear, -1 when it cannot be read.
    static int64_t RgbaAt(const SpriteDraw& s, double cx, double cy) {
        const Affine& m = s.frameToWindow;
        return pixels_.Rgba(s.sprite, s.frame, int32_t(std::floor((cx - m.ox) / m.sx)),
                            int32_t(std::floor((cy - m.oy) / m.sy)));
    }

    double AreaSize() const { return (area_.x1 - area_.x0) * (area_.y1 - area_.y0); }
    static double Size(const Box& b) { return b.Empty() ? 0 : (b.x1 - b.x0) * (b.y1 - b.y0); }
    static bool Overlap(const Label& a, const Label& b) {
        for (const Box& p : a.lines)
            for (const Box& q : b.lines) {
                const Box cut = p.Cut(q);
                if (cut.x1 - cut.x0 >= kTouch && cut.y1 - cut.y0 >= kTouch) return true;
            }
        return false;
    }
    // The share of a label's line boxes that opaque sprites drawn after it
    // hide, and the sprites that hide it, most pixels first (with their boxes).
    struct Hidden {
        double share = 0, pixels = 0;
        std::vector<std::pair<int32_t, std::pair<int32_t, Box>>> by;
    };
    Hidden Covered(const Label& l) { return Covered(l.lines, l.order); }
    // The same of boxes drawn at `order`; with `othersOnly`, what is drawn
    // into the same surface with them does not count.
    Hidden Covered(const std::vector<Box>& boxes, const std::vector<size_t>& order, bool othersOnly = false) {
        Hidden out;
        double area = 0, hidden = 0;
        std::map<int32_t, std::pair<int32_t, Box>> counts;  // sprite -> pixels, box
        for (const Box& line : boxes) {
            area += Size(line);
            const int32_t x0 = int32_t(std::floor(line.x0)), y0 = int32_t(std::floor(line.y0));
            const int32_t w = int32_t(std::ceil(line.x1)) - x0, h = int32_t(std::ceil(line.y1)) - y0;
            if (w <= 0 || h <= 0) continue;
            std::vector<uint8_t> mask(size_t(w) * size_t(h), 0);
            for (const SpriteDraw& s : sprites_) {
                if (!(s.order > order)) continue;
                if (othersOnly && order.size() > 1 && s.order.size() == order.size() && s.order.front() == order.front())
                    continue;
                const Box cut = line.Cut(s.window);
                if (cut.Empty()) continue;
                for (int32_t y = int32_t(std::floor(cut.y0)); y < int32_t(std::ceil(cut.y1)); ++y)
                    for (int32_t x = int32_t(std::floor(cut.x0)); x < int32_t(std::ceil(cut.x1)); ++x) {
                        const double cx = x + 0.5, cy = y + 0.5;
                        if (cx < cut.x0 || cy < cut.y0 || cx > cut.x1 || cy > cut.y1) continue;
                        const int64_t px = RgbaAt(s, cx, cy);
                        if (px < 0 || (px & 0xFF) < 128) continue;
                        uint8_t& cell = mask[size_t(y - y0) * size_t(w) + size_t(x - x0)];
                        auto& count = counts[s.sprite];
                        count.first += 1;
                        count.second = count.second.Join(s.window);
                        if (!cell) hidden += 1;
                        cell = 1;
                    }
            }
        }
        out.share = area > 0 ? std::min(1.0, hidden / area) : 0;
        out.pixels = hidden;
        for (const auto& [sprite, count] : counts) out.by.push_back({count.first, {sprite, count.second}});
        std::sort(out.by.begin(), out.by.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        return out;
    }

    gameharness::GameHarness& h_;
    CInstance* c_;
    size_t begin_ = SIZE_MAX, end_ = 0, gui_ = 0;
    double appSurface_ = -1;
    Affine room_, gui_space_;
    Box area_;
    std::vector<Label> labels_, beneath_;
    std::vector<SpriteDraw> sprites_;
    std::vector<FillDraw> fills_;
    std::vector<SpriteDraw> fades_;  // subtracting draws
    int32_t unplaced_ = 0;
    static inline PagePixels pixels_;
};

}  // namespace pictureprobe
