// The pickups' pictures: each thing drawn with a few filled shapes on a
// unit square inside the picture's free border, so that one drawing serves
// the 12, 14 x 7, 16 and 28 pixel sizes the game shows (see PickupArt.h).
#include "tools/gamedata/PickupArt.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "engine/code/CrMath.h"

// Named, so that a batch of the generator's sources compiled as one keeps its helpers apart.
namespace pickup_art {

// ---------------------------------------------------------------- the pen

uint32_t Mix(uint32_t a, uint32_t b, double t) { return Art_Mixed(a, b, t); }
// The sum of the three channels, 0 to 765, without weights; Rim compares it with 240, a mean of 80
// a channel.
uint32_t Bright(uint32_t c) { return ((c >> 16) & 0xff) + ((c >> 8) & 0xff) + (c & 0xff); }

// Draws on the unit square (u, v from 0 to 1, v down) mapped onto the
// picture inside its one-pixel border. Every shape fills the pixels whose
// centres it holds, and at least the one under its middle, so that a small
// part still shows at the smallest size.
struct Pen {
    // Held by reference, so the picture must outlive the pen.
    Picture& pic;
    // The size in pixels of the area inside the border. A 16 pixel side gives 14, so 0.5 maps to 1
    // + 7 = 8; Draw turns away sides under 3, which keeps both at 1 or more.
    double sx, sy;
    explicit Pen(Picture& p) : pic(p), sx(p.width - 2), sy(p.height - 2) {}
    double X(double u) const { return 1 + u * sx; }
    double Y(double v) const { return 1 + v * sy; }
    // Clips to the inside of the border. A point at exactly u = 1 maps to width - 1, which is the
    // border column, and is dropped.
    void Put(int32_t x, int32_t y, uint32_t c) {
        if (x >= 1 && y >= 1 && x < pic.width - 1 && y < pic.height - 1) pic.Set(x, y, c);
    }
    // Rounds down to the pixel that holds the point. floor rather than a bare cast, since a cast
    // would pull a slightly negative position up to 0.
    void Centre(double u, double v, uint32_t c) { Put(int32_t(std::floor(X(u))), int32_t(std::floor(Y(v))), c); }
    // Tries the pixels inside the border one by one, so the caller's test needs no clipping of its
    // own. The test gets picture coordinates, already scaled, while (u, v) stays in unit
    // coordinates and serves only as the fallback place.
    template <typename Inside>
    void Fill(double u, double v, uint32_t c, Inside inside) {
        bool any = false;
        for (int32_t y = 1; y < pic.height - 1; ++y)
            for (int32_t x = 1; x < pic.width - 1; ++x)
                if (inside(x + 0.5, y + 0.5)) {
                    pic.Set(x, y, c);
                    any = true;
                }
        // Reached when a shape is so small or thin that it falls between pixel centres. It still
        // goes through Put, so a middle on the border draws nothing.
        if (!any) Centre(u, v, c);
    }
    // An ellipse round (u, v) with half axes (ru, rv).
    void E(double u, double v, double ru, double rv, uint32_t c) {
        // Half axes are held to half a pixel, which also keeps the divisions below away from zero.
        // At 14 x 7 the inner height is 5, so rv = 0.07 would be 0.35 pixels and becomes 0.5.
        const double cx = X(u), cy = Y(v), ax = std::max(0.5, ru * sx), ay = std::max(0.5, rv * sy);
        Fill(u, v, c, [&](double x, double y) {
            const double dx = (x - cx) / ax, dy = (y - cy) / ay;
            return dx * dx + dy * dy <= 1.0;
        });
    }
    // A box from (u0, v0) to (u1, v1).
    void B(double u0, double v0, double u1, double v1, uint32_t c) {
        // Both ends count as inside. On a 16 pixel side, 0.1 to 0.9 maps to 2.4 to 13.6, which
        // holds the centres 2.5 to 13.5 and so fills pixels 2 to 13. Two boxes that share an edge
        // may both claim a pixel there, and the later one wins.
        const double x0 = X(u0), x1 = X(u1), y0 = Y(v0), y1 = Y(v1);
        Fill((u0 + u1) / 2, (v0 + v1) / 2, c,
             [&](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; });
    }
    // A filled polygon.
    void P(std::initializer_list<std::pair<double, double>> pts, uint32_t c) {
        // The mean of the corners serves as the fallback place when no pixel centre lies inside.
        // The list must not be empty, as the divisions and the step to the last corner need at
        // least one.
        double mu = 0, mv = 0;
        for (const auto& p : pts) mu += p.first, mv += p.second;
        mu /= double(pts.size()), mv /= double(pts.size());
        Fill(mu, mv, c, [&](double x, double y) {
            bool in = false;
            // Starts at the last corner, so the first edge tested is the closing one and callers
            // need not repeat their first point.
            const auto* prev = pts.end() - 1;
            for (const auto* p = pts.begin(); p != pts.end(); prev = p++) {
                const double ax = X(prev->first), ay = Y(prev->second), bx = X(p->first), by = Y(p->second);
                // Counts the edges that a ray to the right crosses; an odd count is inside. Level
                // edges fail the first test, so by - ay is not zero in the division. The rule also
                // copes with outlines that bend inwards, such as the pillow's, or cross
                // themselves, such as the tear in the torn bag.
                if ((ay > y) != (by > y) && x < ax + (y - ay) * (bx - ax) / (by - ay)) in = !in;
            }
            return in;
        });
    }
    // A stroke from (u0, v0) to (u1, v1), w wide (at least a pixel).
    void L(double u0, double v0, double u1, double v1, double w, uint32_t c) {
        const double ax = X(u0), ay = Y(v0), bx = X(u1), by = Y(v1);
        // The width follows the shorter side, so a stroke is as thick across as it is down in a 14
        // x 7 picture. An upright or level line lies at most 0.5 from a row of pixel centres, so a
        // half width of 0.62 leaves no gaps in it.
        const double half = std::max(0.62, w * std::min(sx, sy) / 2);
        Fill((u0 + u1) / 2, (v0 + v1) / 2, c, [&](double x, double y) {
            const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
            // How far along the stroke the nearest point lies, from 0 to 1. The clamp gives round
            // ends that reach half a width past both points, which lets joined strokes meet
            // without a notch. len is the squared length; a stroke of no length becomes a dot.
            const double t = len > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len, 0.0, 1.0) : 0.0;
            const double px = ax + t * dx - x, py = ay + t * dy - y;
            return px * px + py * py <= half * half;
        });
    }
    // A ring round (u, v): the ellipse's band w thick.
    void R(double u, double v, double ru, double rv, double w, uint32_t c) {
        const double cx = X(u), cy = Y(v), ax = std::max(0.5, ru * sx), ay = std::max(0.5, rv * sy);
        // The band is at least 0.9 pixels thick. Once it is thicker than the smaller half axis the
        // hole closes: a ring with ru = 0.08 on a 12 pixel side has a half axis of 0.8 and comes
        // out as a solid dot.
        const double t = std::max(0.9, w * std::min(sx, sy));
        // The fallback is the top of the ring and not its middle, which belongs to the hole.
        Fill(u, v - rv, c, [&](double x, double y) {
            const double dx = (x - cx) / ax, dy = (y - cy) / ay, d = std::sqrt(dx * dx + dy * dy);
            // d is a share of the radius, so it is turned back into pixels by the smaller half
            // axis. On a flattened ring the band is therefore wider along the longer axis.
            const double r = std::min(ax, ay);
            return d <= 1.0 && (1.0 - d) * r < t;
        });
    }
    // A dot: the pixel under (u, v).
    void D(double u, double v, uint32_t c) { Centre(u, v, c); }
};

// ------------------------------------------------------- recurring things

constexpr uint32_t kWhite = 0xffffff, kBlack = 0x1a1a22, kGold = 0xf0c838, kGoldDark = 0xb08820,
                   kSteel = 0xc0c4cc, kSteelDark = 0x70747c, kWood = 0xa8743c, kWoodDark = 0x6a4424,
                   kPaper = 0xf0ead0, kRed = 0xe03030, kGreen = 0x50c040, kBlue = 0x3878e0, kPink = 0xf088b0,
                   kBrown = 0x8a5a30, kGlass = 0xb8e0f0, kIce = 0xa8e8ff, kRust = 0xb05a28;

// s shrinks the heart about the middle of the square: 0.84 leaves a margin o of 0.08 and brings
// the top of the lobes from 0.12 down to 0.18. The two lobes and the triangle share one colour and
// overlap, so no seam shows.
void Heart(Pen& p, uint32_t c, double s = 1.0) {
    const double o = (1 - s) / 2;
    p.E(o + 0.30 * s, o + 0.34 * s, 0.22 * s, 0.22 * s, c);
    p.E(o + 0.70 * s, o + 0.34 * s, 0.22 * s, 0.22 * s, c);
    p.P({{o + 0.1 * s, o + 0.42 * s}, {o + 0.9 * s, o + 0.42 * s}, {o + 0.5 * s, o + 0.92 * s}}, c);
}
// The bright face sits up and to the left of the darker disc, so the shade is thin on the left
// (0.06 to 0.10) and thick on the right (0.82 to 0.94), as if lit from the upper left.
void Coin(Pen& p, uint32_t c, uint32_t mark) {
    p.E(0.5, 0.5, 0.44, 0.44, Mix(c, 0x000000, 0.25));
    p.E(0.46, 0.46, 0.36, 0.36, c);
    p.L(0.5, 0.28, 0.5, 0.64, 0.12, mark);
}
// The whole outline goes down first and the lower triangle over it a fifth darker, which leaves
// only the crown in the plain colour. The glint lies in the crown.
void Gem(Pen& p, uint32_t c) {
    p.P({{0.2, 0.3}, {0.35, 0.12}, {0.65, 0.12}, {0.8, 0.3}, {0.5, 0.9}}, c);
    p.P({{0.2, 0.3}, {0.8, 0.3}, {0.5, 0.9}}, Mix(c, 0x000000, 0.2));
    p.D(0.4, 0.22, Mix(c, kWhite, 0.7));
}
// The liquid's ellipse is smaller than the glass and set lower: it starts 0.14 below the top of
// the belly but ends only 0.02 above its bottom, so the bottle looks not quite full.
void Bottle(Pen& p, uint32_t glass, uint32_t liquid) {
    p.B(0.4, 0.06, 0.6, 0.16, kWood);
    p.B(0.38, 0.16, 0.62, 0.34, glass);
    p.E(0.5, 0.64, 0.32, 0.3, glass);
    p.E(0.5, 0.7, 0.26, 0.22, liquid);
    p.D(0.36, 0.52, kWhite);
}
void Flask(Pen& p, uint32_t liquid) {
    p.B(0.4, 0.06, 0.6, 0.38, kGlass);
    p.P({{0.4, 0.36}, {0.6, 0.36}, {0.9, 0.9}, {0.1, 0.9}}, kGlass);
    // The liquid follows the slope of the glass just inside it: at v = 0.62 the glass begins near
    // u = 0.256 and the liquid at 0.27. Change one outline and the other has to move with it.
    p.P({{0.27, 0.62}, {0.73, 0.62}, {0.86, 0.88}, {0.14, 0.88}}, liquid);
}
void Bag(Pen& p, uint32_t c, uint32_t tie) {
    p.E(0.5, 0.64, 0.4, 0.32, c);
    p.P({{0.3, 0.18}, {0.7, 0.18}, {0.58, 0.38}, {0.42, 0.38}}, c);
    // The tie is drawn last, since it covers the place where the neck runs into the belly.
    p.L(0.36, 0.36, 0.64, 0.36, 0.08, tie);
}
void Crate(Pen& p, uint32_t c, uint32_t band) {
    p.B(0.1, 0.18, 0.9, 0.88, c);
    p.L(0.1, 0.18, 0.9, 0.88, 0.1, band);
    p.L(0.1, 0.88, 0.9, 0.18, 0.1, band);
    // The top board comes after the brace, because the round ends of its strokes would otherwise
    // run over it.
    p.B(0.1, 0.18, 0.9, 0.26, band);
}
void Ticket(Pen& p, uint32_t c, uint32_t stripe) {
    p.B(0.02, 0.16, 0.98, 0.84, c);
    // One pixel each at any size. In a picture 7 high they land on rows 2, 3 and 4 and read as one
    // line; in one 28 high, on rows 7, 14 and 20, as a perforation.
    for (const double v : {0.26, 0.5, 0.74}) p.D(0.68, v, stripe);
    p.B(0.14, 0.36, 0.52, 0.64, stripe);
}
void Card(Pen& p, uint32_t c, uint32_t stripe) {
    p.B(0.08, 0.24, 0.92, 0.76, c);
    p.B(0.08, 0.34, 0.92, 0.44, stripe);
    p.B(0.16, 0.56, 0.36, 0.66, kGold);
}
void Book(Pen& p, uint32_t cover) {
    p.B(0.16, 0.1, 0.84, 0.9, cover);
    // The page edges stop 0.04 short of the cover above and below, so the cover shows as a lip
    // round them.
    p.B(0.74, 0.14, 0.84, 0.86, kPaper);
    p.B(0.16, 0.1, 0.26, 0.9, Mix(cover, 0x000000, 0.35));
    p.B(0.36, 0.3, 0.64, 0.42, kPaper);
}
void Box(Pen& p, uint32_t c, uint32_t band) {
    p.B(0.1, 0.3, 0.9, 0.88, c);
    p.B(0.06, 0.22, 0.94, 0.36, Mix(c, kWhite, 0.2));
    // Drawn last so that the ribbon runs over both the lid and the body.
    p.B(0.44, 0.22, 0.56, 0.88, band);
}
void Plant(Pen& p, uint32_t leaf, uint32_t stem) {
    p.L(0.5, 0.92, 0.5, 0.42, 0.1, stem);
    p.E(0.3, 0.44, 0.22, 0.12, leaf);
    p.E(0.7, 0.32, 0.22, 0.12, leaf);
    p.E(0.5, 0.16, 0.12, 0.16, leaf);
}
// Overlapping ellipses of one colour merge into a single lump. Rim later works on the finished
// outline only, so no line shows where they meet.
void Blob(Pen& p, uint32_t c) {
    p.E(0.5, 0.66, 0.42, 0.26, c);
    p.E(0.38, 0.46, 0.2, 0.2, c);
    p.E(0.62, 0.5, 0.18, 0.18, c);
    p.D(0.36, 0.42, Mix(c, kWhite, 0.6));
}
void Bone(Pen& p, uint32_t c) {
    p.L(0.26, 0.74, 0.74, 0.26, 0.16, c);
    // The first pair is spelt out because the type of the list is deduced from it; the bare braces
    // after it could not be deduced by themselves.
    for (const auto& [u, v] : {std::pair{0.16, 0.72}, {0.28, 0.86}, {0.72, 0.14}, {0.86, 0.28}}) p.E(u, v, 0.11, 0.11, c);
}
void Key(Pen& p, uint32_t c) {
    // The shaft starts at 0.46, just inside the ring's right edge at 0.48, so the two join. The
    // teeth hang from the shaft's middle line and differ in length.
    p.R(0.28, 0.5, 0.2, 0.2, 0.12, c);
    p.L(0.46, 0.5, 0.92, 0.5, 0.12, c);
    p.B(0.72, 0.5, 0.8, 0.72, c);
    p.B(0.86, 0.5, 0.93, 0.66, c);
}
void Blade(Pen& p, uint32_t blade, uint32_t hilt) {
    p.P({{0.28, 0.72}, {0.86, 0.08}, {0.94, 0.16}, {0.36, 0.8}}, blade);
    // The guard and then the grip are laid over the lower end of the blade, so their order decides
    // what looks to be in front.
    p.L(0.18, 0.62, 0.42, 0.86, 0.1, hilt);
    p.L(0.1, 0.94, 0.3, 0.74, 0.12, Mix(hilt, 0x000000, 0.3));
}
void Eye(Pen& p, uint32_t white, uint32_t iris) {
    p.E(0.5, 0.5, 0.42, 0.3, white);
    p.E(0.5, 0.5, 0.18, 0.18, iris);
    // From the largest to the smallest, each over the last; the glint must stay behind these or
    // the iris would cover it.
    p.E(0.5, 0.5, 0.07, 0.07, kBlack);
    p.D(0.42, 0.42, kWhite);
}
void Pouch(Pen& p, uint32_t c, uint32_t thing) {
    Bag(p, c, kWoodDark);
    p.E(0.5, 0.66, 0.14, 0.14, thing);
}
void Orb(Pen& p, uint32_t c) {
    p.E(0.5, 0.5, 0.4, 0.4, c);
    p.E(0.38, 0.36, 0.12, 0.1, Mix(c, kWhite, 0.6));
}
// The eye alone tells the two apart: a cross of two strokes for a dead one, a single pixel for a
// living one.
void Creature(Pen& p, uint32_t c, bool dead) {
    p.E(0.5, 0.62, 0.4, 0.2, c);
    p.E(0.22, 0.52, 0.14, 0.14, c);
    if (dead) {
        p.L(0.16, 0.46, 0.26, 0.56, 0.04, kBlack);
        p.L(0.16, 0.56, 0.26, 0.46, 0.04, kBlack);
    } else {
        p.D(0.2, 0.48, kBlack);
    }
}

// ------------------------------------------------------------ the items

void Item(Pen& p, int32_t n) {
    // n is the item's id itself, 0 to 76. Shapes are painted in order, later ones over earlier
    // ones, so swapping lines changes the picture. A new id needs a case here and a wider range in
    // Has, or it falls to the default or is refused.
    switch (n) {
        case 0: Ticket(p, 0xf0e070, 0xd05030); break;  // coupon
        case 1: Bottle(p, kGlass, 0xe02030); break;    // red juice
        case 2:                                         // bag of money
            Bag(p, 0xc8a060, kWoodDark);
            p.L(0.5, 0.5, 0.5, 0.84, 0.08, kGoldDark);
            p.L(0.4, 0.56, 0.6, 0.76, 0.08, kGoldDark);
            break;
        case 3:  // deft wings
            p.E(0.3, 0.46, 0.24, 0.3, 0xe8f4ff);
            p.E(0.7, 0.46, 0.24, 0.3, 0xe8f4ff);
            p.L(0.14, 0.62, 0.36, 0.3, 0.05, 0x90b0d0);
            p.L(0.86, 0.62, 0.64, 0.3, 0.05, 0x90b0d0);
            break;
        case 4:  // piggy bank
            p.E(0.5, 0.56, 0.4, 0.3, kPink);
            p.E(0.86, 0.52, 0.08, 0.1, 0xd86890);
            p.P({{0.3, 0.3}, {0.42, 0.16}, {0.46, 0.32}}, kPink);
            p.B(0.26, 0.8, 0.34, 0.94, 0xd86890);
            p.B(0.62, 0.8, 0.7, 0.94, 0xd86890);
            p.B(0.42, 0.28, 0.58, 0.32, kBlack);
            p.D(0.7, 0.44, kBlack);
            break;
        case 5:  // compass
            p.E(0.5, 0.5, 0.42, 0.42, kGold);
            p.E(0.5, 0.5, 0.32, 0.32, kWhite);
            p.P({{0.5, 0.2}, {0.58, 0.5}, {0.42, 0.5}}, kRed);
            p.P({{0.5, 0.8}, {0.58, 0.5}, {0.42, 0.5}}, kSteelDark);
            break;
        case 6:  // reinforced ammo
            for (const double u : {0.22, 0.5, 0.78}) {
                p.B(u - 0.1, 0.36, u + 0.1, 0.9, 0xd8a040);
                p.E(u, 0.34, 0.1, 0.18, kSteel);
            }
            // After the three rounds, so that the belt runs in front of them and ties them
            // together.
            p.B(0.08, 0.64, 0.92, 0.72, kSteelDark);
            break;
        case 7:  // voodoo doll
            p.E(0.5, 0.24, 0.18, 0.18, 0xb08850);
            p.B(0.34, 0.4, 0.66, 0.78, 0xb08850);
            p.L(0.2, 0.48, 0.8, 0.48, 0.12, 0xb08850);
            p.L(0.4, 0.78, 0.32, 0.94, 0.12, 0xb08850);
            p.L(0.6, 0.78, 0.68, 0.94, 0.12, 0xb08850);
            p.L(0.62, 0.52, 0.9, 0.3, 0.04, kSteel);
            p.D(0.9, 0.3, kRed);
            p.D(0.44, 0.22, kBlack);
            p.D(0.56, 0.22, kBlack);
            break;
        case 8:  // hourglass
            p.B(0.2, 0.08, 0.8, 0.16, kWood);
            p.B(0.2, 0.84, 0.8, 0.92, kWood);
            p.P({{0.28, 0.16}, {0.72, 0.16}, {0.52, 0.5}, {0.48, 0.5}}, kGlass);
            p.P({{0.28, 0.84}, {0.72, 0.84}, {0.52, 0.5}, {0.48, 0.5}}, kGlass);
            // The sand keeps within the lower bulb: its tip is at 0.62, below the neck at 0.5, and
            // its base is 0.02 narrower than the glass on either side.
            p.P({{0.3, 0.84}, {0.7, 0.84}, {0.5, 0.62}}, 0xe8c060);
            break;
        case 9:  // blood bag
            p.B(0.2, 0.14, 0.8, 0.78, 0xe8e8f0);
            p.B(0.26, 0.34, 0.74, 0.74, 0xc01828);
            p.L(0.5, 0.78, 0.5, 0.96, 0.06, 0xc01828);
            p.B(0.4, 0.08, 0.6, 0.14, kSteel);
            break;
        case 10:  // helmet
            p.E(0.5, 0.56, 0.4, 0.38, kSteel);
            // Colour 0 cuts: the lower half of the dome turns transparent once ClearCuts has run.
            // The brim has to follow, as it begins at 0.56 and reaches down to 0.68, into the cut.
            p.B(0.08, 0.6, 0.92, 0.92, 0x00000000);
            p.B(0.06, 0.56, 0.94, 0.68, kSteelDark);
            p.B(0.46, 0.2, 0.54, 0.56, kSteelDark);
            break;
        case 11:  // lock pick set: steel picks in a leather roll
            p.L(0.26, 0.6, 0.36, 0.06, 0.12, kSteel);
            p.L(0.5, 0.6, 0.62, 0.1, 0.12, kSteel);
            p.L(0.74, 0.6, 0.86, 0.2, 0.12, kSteel);
            p.B(0.2, 0.06, 0.4, 0.14, kSteel);
            // The roll is drawn over the picks, hiding their lower ends from 0.52 down so that
            // they look tucked in.
            p.B(0.06, 0.52, 0.94, 0.92, 0x8a5a30);
            p.B(0.06, 0.52, 0.94, 0.6, 0xa87040);
            break;
        case 12: Card(p, 0x3878e0, kBlack); break;  // loyalty card
        case 13:                                      // lost package
            Box(p, 0xc09060, 0xe0d0a0);
            p.B(0.1, 0.54, 0.9, 0.62, 0xe0d0a0);
            p.E(0.5, 0.24, 0.1, 0.06, 0xe0d0a0);
            break;
        case 14:  // mushroom
            p.B(0.4, 0.5, 0.6, 0.9, kPaper);
            p.E(0.5, 0.46, 0.42, 0.28, 0xd83030);
            p.B(0.06, 0.5, 0.94, 0.56, 0x00000000);
            p.D(0.34, 0.34, kWhite);
            p.D(0.62, 0.28, kWhite);
            p.D(0.7, 0.44, kWhite);
            break;
        case 15:  // needle
            p.L(0.14, 0.86, 0.84, 0.16, 0.07, kSteel);
            p.R(0.84, 0.16, 0.08, 0.08, 0.05, kSteel);
            p.L(0.84, 0.16, 0.96, 0.3, 0.03, kRed);
            break;
        case 16:  // rubber boots
            p.B(0.04, 0.1, 0.3, 0.76, 0xf0d020);
            p.B(0.04, 0.62, 0.44, 0.9, 0xf0d020);
            p.B(0.52, 0.1, 0.78, 0.76, 0xd8b818);
            p.B(0.52, 0.62, 0.96, 0.9, 0xd8b818);
            break;
        case 17: Coin(p, 0xb86830, 0x804020); break;  // rusted coin
        case 18: Book(p, 0x40a050); break;            // training book
        case 19:                                      // treasure map
            p.B(0.1, 0.14, 0.9, 0.86, 0xe8d8a0);
            p.L(0.24, 0.7, 0.48, 0.46, 0.04, kWoodDark);
            p.L(0.48, 0.46, 0.58, 0.6, 0.04, kWoodDark);
            p.L(0.64, 0.26, 0.8, 0.42, 0.07, kRed);
            p.L(0.8, 0.26, 0.64, 0.42, 0.07, kRed);
            break;
        case 20:  // wild berries
            for (const auto& [u, v] : {std::pair{0.32, 0.52}, {0.64, 0.5}, {0.48, 0.76}, {0.5, 0.3}})
                p.E(u, v, 0.18, 0.18, 0x7030a0);
            p.E(0.66, 0.14, 0.18, 0.08, kGreen);
            p.D(0.28, 0.46, 0xd0a0f0);
            break;
        case 21:  // bubble wrap
            p.B(0.08, 0.16, 0.92, 0.84, 0xc8ecf8);
            for (const double u : {0.28, 0.5, 0.72})
                for (const double v : {0.34, 0.66}) p.E(u, v, 0.08, 0.08, kWhite);
            break;
        case 22:  // lantern
            p.R(0.5, 0.16, 0.14, 0.12, 0.05, kSteelDark);
            p.B(0.26, 0.26, 0.74, 0.34, kSteelDark);
            p.B(0.3, 0.34, 0.7, 0.82, 0xffd860);
            p.E(0.5, 0.58, 0.1, 0.14, 0xff8020);
            p.B(0.22, 0.82, 0.78, 0.92, kSteelDark);
            break;
        case 23: Ticket(p, kPink, 0x8030a0); break;  // lottery ticket
        case 24:                                      // magic roots
            p.L(0.5, 0.1, 0.5, 0.5, 0.12, kBrown);
            p.L(0.5, 0.46, 0.2, 0.88, 0.08, kBrown);
            p.L(0.5, 0.46, 0.8, 0.9, 0.08, kBrown);
            p.L(0.5, 0.5, 0.5, 0.94, 0.08, kBrown);
            // These two pixels stand apart from the roots. With no opaque neighbour they count as
            // edge to Rim, which shows them at about half this brightness.
            p.D(0.3, 0.3, 0xe0a0ff);
            p.D(0.74, 0.24, 0xe0a0ff);
            break;
        case 25:  // medal of honor
            p.P({{0.3, 0.06}, {0.5, 0.06}, {0.56, 0.46}, {0.44, 0.46}}, kRed);
            p.P({{0.5, 0.06}, {0.7, 0.06}, {0.56, 0.46}, {0.44, 0.46}}, kBlue);
            // Over the ribbon's ends: the disc begins at 0.42 and the two halves of the ribbon
            // stop at 0.46.
            p.E(0.5, 0.68, 0.26, 0.26, kGold);
            p.D(0.5, 0.68, kGoldDark);
            break;
        case 26:  // metal detector
            p.L(0.7, 0.1, 0.38, 0.72, 0.08, kSteelDark);
            p.E(0.3, 0.8, 0.24, 0.12, kSteel);
            p.B(0.62, 0.08, 0.86, 0.2, kBlack);
            break;
        case 27:  // binoculars
            p.E(0.28, 0.62, 0.2, 0.26, kBlack);
            p.E(0.72, 0.62, 0.2, 0.26, kBlack);
            p.B(0.36, 0.4, 0.64, 0.6, 0x3a3a44);
            p.E(0.28, 0.7, 0.1, 0.1, 0x60a0e0);
            p.E(0.72, 0.7, 0.1, 0.1, 0x60a0e0);
            break;
        case 28:  // keychain
            p.R(0.36, 0.34, 0.22, 0.22, 0.07, kSteel);
            p.L(0.5, 0.5, 0.86, 0.86, 0.1, kGold);
            p.L(0.3, 0.54, 0.24, 0.92, 0.1, kSteel);
            break;
        case 29:  // blank check
            p.B(0.06, 0.26, 0.94, 0.74, 0xd8f0d0);
            p.B(0.14, 0.58, 0.86, 0.62, 0x407040);
            p.B(0.14, 0.36, 0.44, 0.42, 0x407040);
            break;
        case 30: Plant(p, 0x58a030, 0x386020); break;  // bitter herb
        case 31:                                        // cooked plump plant
            p.E(0.5, 0.6, 0.36, 0.3, 0xd87830);
            p.L(0.5, 0.34, 0.5, 0.1, 0.08, 0x608030);
            p.E(0.64, 0.14, 0.14, 0.06, 0x70a040);
            p.D(0.38, 0.5, 0xf8c080);
            break;
        case 32:  // duplicator
            p.B(0.1, 0.2, 0.9, 0.84, kSteelDark);
            p.B(0.18, 0.3, 0.46, 0.6, 0x60e0f0);
            p.B(0.54, 0.3, 0.82, 0.6, 0x60e0f0);
            p.B(0.18, 0.68, 0.82, 0.76, kGreen);
            break;
        case 33: Heart(p, kGold); break;  // golden heart
        case 34:                           // idol
            p.E(0.5, 0.24, 0.2, 0.18, kGold);
            p.P({{0.28, 0.4}, {0.72, 0.4}, {0.8, 0.82}, {0.2, 0.82}}, kGold);
            p.B(0.14, 0.82, 0.86, 0.94, kGoldDark);
            p.D(0.42, 0.22, kGoldDark);
            p.D(0.58, 0.22, kGoldDark);
            break;
        case 35:  // jar with stardust
            p.B(0.3, 0.08, 0.7, 0.2, kWood);
            p.B(0.18, 0.2, 0.82, 0.92, 0x303060);
            p.D(0.36, 0.4, 0xfff080);
            p.D(0.62, 0.54, 0xfff080);
            p.D(0.42, 0.74, 0xfff080);
            p.D(0.66, 0.32, kWhite);
            break;
        case 36: Heart(p, kPink); break;  // love
        case 37:                           // magnet
            p.R(0.5, 0.5, 0.38, 0.36, 0.22, kRed);
            // Cuts the lower half off the ring to leave an arch. The legs then continue it
            // downwards, 0.22 wide like the ring's band, and the steel tips go over the legs'
            // ends. The cut must come before the legs, which lie inside it.
            p.B(0.08, 0.5, 0.92, 0.96, 0x00000000);
            p.B(0.12, 0.5, 0.34, 0.86, kRed);
            p.B(0.66, 0.5, 0.88, 0.86, kRed);
            p.B(0.12, 0.72, 0.34, 0.86, kSteel);
            p.B(0.66, 0.72, 0.88, 0.86, kSteel);
            break;
        case 38:  // pot
            p.E(0.5, 0.58, 0.38, 0.32, 0xb85a30);
            p.B(0.22, 0.16, 0.78, 0.3, 0xc86a40);
            p.B(0.16, 0.3, 0.84, 0.36, 0x883a20);
            break;
        case 39:  // scope
            p.E(0.5, 0.5, 0.42, 0.42, 0x3a3a44);
            p.E(0.5, 0.5, 0.32, 0.32, 0x80c0f0);
            // At every size from 12 to 28 these stay at the pen's least width: even with 26 inner
            // pixels, 0.04 * 26 / 2 is 0.52, under the floor of 0.62.
            p.L(0.5, 0.2, 0.5, 0.8, 0.04, kBlack);
            p.L(0.2, 0.5, 0.8, 0.5, 0.04, kBlack);
            break;
        case 40:  // stethoscope
            p.R(0.42, 0.42, 0.3, 0.32, 0.07, kBlack);
            // Opens the top of the ring, which spans 0.10 to 0.74, down to 0.40. The two tubes
            // reach from 0.1 to 0.42 and so take up the loose ends; drawn earlier, they would be
            // cut away too.
            p.B(0.1, 0.06, 0.74, 0.4, 0x00000000);
            p.L(0.14, 0.1, 0.12, 0.42, 0.07, kBlack);
            p.L(0.7, 0.1, 0.72, 0.42, 0.07, kBlack);
            p.E(0.62, 0.84, 0.14, 0.12, kSteel);
            break;
        case 41:  // transdimensional pizza
            p.P({{0.08, 0.14}, {0.92, 0.14}, {0.5, 0.92}}, 0xf0c050);
            p.B(0.08, 0.1, 0.92, 0.22, 0xc88030);
            p.E(0.4, 0.36, 0.08, 0.08, 0xc03030);
            p.E(0.62, 0.4, 0.08, 0.08, 0xc03030);
            p.R(0.5, 0.54, 0.12, 0.12, 0.05, 0x9048d0);
            break;
        case 42: Blade(p, kSteel, kBlack); break;  // bayonet
        case 43:                                    // boomerang
            p.L(0.12, 0.8, 0.5, 0.2, 0.16, 0xd08840);
            // Both strokes end in the same point with round ends, which makes the elbow.
            p.L(0.5, 0.2, 0.88, 0.8, 0.16, 0xd08840);
            break;
        case 44:  // cloak
            p.P({{0.36, 0.1}, {0.64, 0.1}, {0.92, 0.9}, {0.08, 0.9}}, 0x6040a0);
            p.E(0.5, 0.14, 0.14, 0.08, 0x6040a0);
            p.D(0.5, 0.2, kGold);
            break;
        case 45:  // golden award
            p.E(0.5, 0.3, 0.34, 0.24, kGold);
            p.B(0.44, 0.5, 0.56, 0.74, kGold);
            p.B(0.26, 0.74, 0.74, 0.9, kGoldDark);
            p.R(0.1, 0.3, 0.1, 0.12, 0.05, kGold);
            p.R(0.9, 0.3, 0.1, 0.12, 0.05, kGold);
            break;
        case 46:  // golden bullet
            p.B(0.34, 0.4, 0.66, 0.9, kGold);
            p.E(0.5, 0.38, 0.16, 0.3, 0xffe070);
            p.B(0.34, 0.78, 0.66, 0.84, kGoldDark);
            break;
        case 47:  // lunch box
            p.R(0.5, 0.28, 0.16, 0.14, 0.06, kSteelDark);
            p.B(0.1, 0.34, 0.9, 0.88, 0xd04040);
            p.B(0.1, 0.5, 0.9, 0.56, 0xa02020);
            p.B(0.44, 0.46, 0.56, 0.6, kSteel);
            break;
        case 48:  // sandwich
            p.P({{0.08, 0.8}, {0.92, 0.8}, {0.08, 0.2}}, 0xf0d8a0);
            p.L(0.12, 0.34, 0.76, 0.7, 0.08, kGreen);
            p.L(0.12, 0.48, 0.62, 0.74, 0.06, 0xe05050);
            p.L(0.08, 0.8, 0.92, 0.8, 0.06, 0xc09050);
            break;
        case 49:  // screwdriver
            p.L(0.14, 0.86, 0.4, 0.6, 0.18, 0xe04040);
            p.L(0.4, 0.6, 0.88, 0.12, 0.06, kSteel);
            break;
        case 50:  // second wind
            p.E(0.3, 0.44, 0.22, 0.2, 0xe8f4ff);
            p.E(0.5, 0.34, 0.2, 0.2, 0xe8f4ff);
            p.B(0.1, 0.44, 0.64, 0.62, 0xe8f4ff);
            p.L(0.54, 0.52, 0.94, 0.52, 0.07, 0x90c8f0);
            p.L(0.4, 0.78, 0.9, 0.78, 0.07, 0x90c8f0);
            break;
        case 51:  // frying pan
            p.E(0.38, 0.56, 0.32, 0.3, kBlack);
            p.E(0.38, 0.56, 0.22, 0.2, 0x50505a);
            p.L(0.64, 0.4, 0.94, 0.14, 0.1, kWood);
            break;
        case 52:  // duck scout badge
            p.P({{0.5, 0.06}, {0.92, 0.3}, {0.82, 0.82}, {0.5, 0.96}, {0.18, 0.82}, {0.08, 0.3}}, 0x40a050);
            p.E(0.5, 0.48, 0.22, 0.2, 0xf0d030);
            p.P({{0.68, 0.46}, {0.86, 0.52}, {0.68, 0.56}}, 0xf07818);
            p.D(0.52, 0.42, kBlack);
            break;
        case 53: Gem(p, 0xe02040); break;  // ruby
        case 54:                            // pillow
            // The four corners alternate with points pulled in towards the middle, so the sides
            // look drawn in between them.
            p.P({{0.06, 0.2}, {0.5, 0.28}, {0.94, 0.2}, {0.86, 0.5}, {0.94, 0.8}, {0.5, 0.72}, {0.06, 0.8}, {0.14, 0.5}},
                0xf0f0ff);
            p.L(0.3, 0.5, 0.7, 0.5, 0.04, 0xc0c0e0);
            break;
        case 55:  // tag
            p.P({{0.1, 0.5}, {0.36, 0.2}, {0.9, 0.2}, {0.9, 0.8}, {0.36, 0.8}}, 0xf0d8a0);
            p.E(0.34, 0.5, 0.06, 0.06, kWoodDark);
            p.L(0.1, 0.5, 0.04, 0.2, 0.04, kRed);
            break;
        case 56:  // spring
            // The right end of each turn lies 0.12 higher than the left, and the turns are 0.2
            // apart, which reads as a winding.
            for (const double v : {0.2, 0.4, 0.6, 0.8}) p.L(0.2, v, 0.8, v - 0.12, 0.08, kSteel);
            p.B(0.16, 0.86, 0.84, 0.94, kSteelDark);
            break;
        case 57:  // sponge
            p.B(0.12, 0.28, 0.88, 0.8, 0xf0e040);
            p.B(0.12, 0.2, 0.88, 0.32, 0x40a050);
            p.D(0.32, 0.5, 0xc0b020);
            p.D(0.6, 0.62, 0xc0b020);
            p.D(0.72, 0.44, 0xc0b020);
            break;
        case 58:  // fortune cookie
            p.P({{0.08, 0.7}, {0.5, 0.2}, {0.92, 0.7}, {0.5, 0.56}}, 0xe0b060);
            p.B(0.44, 0.56, 0.8, 0.66, kWhite);
            break;
        case 59:  // bucket
            p.P({{0.14, 0.28}, {0.86, 0.28}, {0.74, 0.92}, {0.26, 0.92}}, kSteel);
            p.R(0.5, 0.3, 0.36, 0.26, 0.05, kSteelDark);
            // Only the upper half of the ring is wanted, as a handle. The cut from 0.3 to 0.6
            // takes part of the pail with it, hence the pail is drawn again straight after.
            p.B(0.06, 0.3, 0.94, 0.6, 0x00000000);
            p.P({{0.14, 0.3}, {0.86, 0.3}, {0.74, 0.92}, {0.26, 0.92}}, kSteel);
            p.B(0.14, 0.28, 0.86, 0.36, kSteelDark);
            break;
        case 60:  // gas mask
            p.E(0.5, 0.46, 0.36, 0.4, 0x606a50);
            p.E(0.34, 0.38, 0.1, 0.1, 0x90d0e0);
            p.E(0.66, 0.38, 0.1, 0.1, 0x90d0e0);
            p.E(0.5, 0.76, 0.16, 0.14, kSteelDark);
            break;
        case 61:  // gift bag
            p.B(0.16, 0.34, 0.84, 0.92, 0xe04080);
            p.R(0.5, 0.3, 0.2, 0.18, 0.06, kGold);
            // As with the bucket, the cut that turns the ring into a handle also removes the upper
            // part of the bag, which the next line puts back before the ribbon goes on.
            p.B(0.1, 0.3, 0.9, 0.6, 0x00000000);
            p.B(0.16, 0.34, 0.84, 0.92, 0xe04080);
            p.B(0.44, 0.34, 0.56, 0.92, kGold);
            break;
        case 62: Gem(p, 0x3080f0); break;                 // blue gem
        case 63: Pouch(p, 0x8a6a40, kGold); break;         // key pouch
        case 64: Pouch(p, 0x6a8a40, 0xf0d040); break;      // coin pouch
        case 65:                                           // shovel
            p.L(0.74, 0.08, 0.42, 0.56, 0.08, kWood);
            p.L(0.64, 0.08, 0.86, 0.14, 0.08, kWood);
            p.P({{0.38, 0.46}, {0.54, 0.6}, {0.22, 0.94}, {0.08, 0.78}}, kSteel);
            break;
        case 66:  // rubber gloves
            p.B(0.22, 0.42, 0.72, 0.92, 0xf0d030);
            for (const double u : {0.26, 0.4, 0.54, 0.68}) p.L(u, 0.44, u, 0.12, 0.1, 0xf0d030);
            p.L(0.74, 0.6, 0.9, 0.38, 0.1, 0xf0d030);
            break;
        case 67:  // ice cream
            p.P({{0.28, 0.48}, {0.72, 0.48}, {0.5, 0.96}}, 0xd8a050);
            p.E(0.5, 0.36, 0.26, 0.22, 0xf8c8d8);
            p.E(0.5, 0.14, 0.12, 0.1, 0xe03030);
            break;
        case 68:  // sparkly moss
            p.E(0.5, 0.7, 0.4, 0.22, 0x50a040);
            p.E(0.34, 0.56, 0.18, 0.14, 0x60b848);
            p.E(0.66, 0.56, 0.18, 0.14, 0x60b848);
            p.D(0.3, 0.24, 0xfff080);
            p.D(0.7, 0.18, 0xfff080);
            p.D(0.5, 0.62, kWhite);
            break;
        case 69:  // rubber duck
            p.E(0.46, 0.66, 0.38, 0.24, 0xf8d820);
            p.E(0.62, 0.32, 0.2, 0.2, 0xf8d820);
            p.P({{0.8, 0.3}, {0.96, 0.36}, {0.8, 0.42}}, 0xf07818);
            p.D(0.66, 0.28, kBlack);
            break;
        case 70:  // crystal ball
            p.E(0.5, 0.42, 0.36, 0.36, 0x9070e0);
            p.E(0.38, 0.3, 0.1, 0.08, 0xe0d8ff);
            p.B(0.24, 0.76, 0.76, 0.92, kWoodDark);
            break;
        case 71: Crate(p, kWood, kWoodDark); break;  // crate
        case 72:                                      // duct tape
            p.E(0.5, 0.5, 0.4, 0.4, 0xa0a4ac);
            // A cut in the middle of the disc makes the hole of the roll. The loose end of tape
            // follows, well below the hole, which ends at 0.68.
            p.E(0.5, 0.5, 0.18, 0.18, 0x00000000);
            p.B(0.5, 0.82, 0.94, 0.9, 0xa0a4ac);
            break;
        case 73:  // basket
            p.R(0.5, 0.44, 0.3, 0.32, 0.07, kWood);
            // Removes the lower half of the handle's ring, so that it does not show beside the
            // slanted sides of the body drawn next.
            p.B(0.1, 0.44, 0.9, 0.9, 0x00000000);
            p.P({{0.1, 0.44}, {0.9, 0.44}, {0.78, 0.9}, {0.22, 0.9}}, 0xc89050);
            p.L(0.16, 0.6, 0.84, 0.6, 0.04, kWoodDark);
            p.L(0.2, 0.76, 0.8, 0.76, 0.04, kWoodDark);
            break;
        case 74:  // coil
            // The rings are 0.28 wide but only 0.2 apart, so neighbours overlap like the turns of
            // a wire.
            for (const double u : {0.2, 0.4, 0.6, 0.8}) p.R(u, 0.5, 0.14, 0.34, 0.06, 0xd08040);
            break;
        case 75:  // frozen mirror
            p.E(0.5, 0.44, 0.32, 0.4, kSteelDark);
            p.E(0.5, 0.44, 0.24, 0.32, kIce);
            p.L(0.36, 0.3, 0.5, 0.18, 0.05, kWhite);
            p.B(0.44, 0.84, 0.56, 0.96, kSteelDark);
            break;
        // Catches any number without a case of its own; Has lets nothing above 76 through, so only
        // the nut arrives here.
        default:  // 76, nut
            p.E(0.5, 0.6, 0.32, 0.34, 0xb07840);
            p.E(0.5, 0.3, 0.36, 0.16, 0x7a5028);
            p.L(0.5, 0.14, 0.56, 0.04, 0.06, 0x7a5028);
            break;
    }
}

// ------------------------------------------------------------ the guns

// Guns lie with the muzzle to the left, as held guns do; each is drawn for
// its kind: the shape of what it fires and its colour. By weapon id (so the
// toaster, swift and drizzler stand 25, 26, 27).
enum class GunShape { Pistol, Double, Long, Blaster, Launcher, Crossbow, Melee };
// The shape picks one of seven layouts in Gun; body is the main colour and mark the accent. The
// place in the table is the weapon's number, so a row put in the middle would shift the look of
// every weapon after it.
struct GunLook {
    GunShape shape;
    uint32_t body, mark;
};
// clang-format off
constexpr GunLook kGuns[57] = {
    {GunShape::Pistol, 0x8088a0, 0x404858},   {GunShape::Double, 0x8088a0, 0x404858},   // pistol, double pistol
    {GunShape::Long, 0x8a5a30, 0x50505a},     {GunShape::Pistol, 0x60d0f0, 0xe0ffff},   // shotgun, crystal S
    {GunShape::Blaster, 0x60d0f0, 0xe0ffff},  {GunShape::Long, 0x60d0f0, 0xe0ffff},     // crystal M, crystal
    {GunShape::Blaster, 0x60c030, 0xd0ff60},  {GunShape::Blaster, 0x302040, 0xa060ff},  // acid, black matter
    {GunShape::Launcher, 0x7888a0, 0xd0e0f0}, {GunShape::Pistol, 0xa040d0, 0xf0a0ff},   // compressor, purple S
    {GunShape::Blaster, 0xa040d0, 0xf0a0ff},  {GunShape::Long, 0xa040d0, 0xf0a0ff},     // purple M, purple
    {GunShape::Long, 0x8088a0, 0x404858},     {GunShape::Blaster, 0xd0d0d8, 0xe04040},  // long pistol, razor
    {GunShape::Long, 0x4060c0, 0x80f0ff},     {GunShape::Blaster, 0x90e0ff, kWhite},    // railgun, ice gun
    {GunShape::Pistol, 0x70747c, 0xc0c4cc},   {GunShape::Blaster, 0x2860e0, 0x80c0ff},  // nail gun, azure
    {GunShape::Pistol, kGold, 0xfff0a0},      {GunShape::Launcher, 0x507030, 0x90b060}, // golden gun, grenade launcher
    {GunShape::Crossbow, kWood, kSteel},      {GunShape::Blaster, 0x70a020, 0xc0ff40},  // knife arbalest, poison
    {GunShape::Launcher, 0x605850, 0xe04030}, {GunShape::Pistol, 0xe03050, 0xff90a0},   // rocket launcher, teeny-tiny laser
    {GunShape::Blaster, 0xf0e040, 0xffffff},  {GunShape::Launcher, 0xd0d0d8, 0xe08030}, // zip, toaster
    {GunShape::Pistol, 0x40c0a0, 0xb0fff0},   {GunShape::Blaster, 0x4090e0, 0xb0e0ff},  // swift, drizzler
    {GunShape::Crossbow, 0x506070, 0xd0d8e0}, {GunShape::Launcher, 0xe8f0ff, 0x90b0d0}, // harpoon, snowball cannon
    {GunShape::Blaster, 0x30a0e0, 0xa0f0ff},  {GunShape::Melee, 0xb03030, 0x50505a},    // plasma gun, crowbar
    {GunShape::Melee, kSteel, kWood},         {GunShape::Melee, 0x8088a0, 0x50505a},    // pickaxe, chain
    {GunShape::Melee, 0x70747c, kWood},       {GunShape::Blaster, 0x201830, 0x8040e0},  // mace, void
    {GunShape::Long, 0xe06020, 0xffd060},     {GunShape::Blaster, 0x80c0f0, kWhite},    // dominator, frostbite
    {GunShape::Pistol, 0xa0e0ff, kWhite},     {GunShape::Long, 0xd8e8f0, 0x6080a0},     // icy, polar MG
    {GunShape::Blaster, 0xc0a0e0, kWhite},    {GunShape::Launcher, 0xd0a060, 0x805030}, // fracture gun, spool
    {GunShape::Launcher, 0xd0b030, 0x303030}, {GunShape::Long, 0xf0f060, 0xffffff},     // swarm gun, blitz
    {GunShape::Blaster, 0xd03030, 0xc0c4cc},  {GunShape::Launcher, 0x30a0a0, 0xf0f0f0}, // magnetic gun, piranha
    {GunShape::Pistol, 0xf08030, 0xfff060},   {GunShape::Launcher, 0x70a040, 0xe0d0f0}, // zigzag, thistle
    {GunShape::Pistol, 0x40e040, 0x103010},   {GunShape::Launcher, 0x807060, 0xb0a090}, // bit, crag
    {GunShape::Blaster, 0x5050a0, 0xd0d0ff},  {GunShape::Blaster, 0xe05020, 0xffc040},  // wane, fireball blaster
    {GunShape::Long, 0x802030, 0xff6060},     {GunShape::Launcher, 0xa8e8ff, kWhite},   // vengeance gun, iceberg
    {GunShape::Melee, 0xf0e040, 0x806020},    {GunShape::Melee, 0xa0e0ff, kWhite},      // banana, ice stick
    {GunShape::Launcher, 0x8a6a40, 0xc0c4cc},                                           // spear bomb
};
// clang-format on

void Gun(Pen& p, int32_t n) {
    // Not checked here: n must be 0 to 56. Has guarantees it by accepting 600 to 656 only, so the
    // table's length and that range have to change together.
    const GunLook& g = kGuns[n];
    // The shade for grips and stocks is derived, not stored. A body of 0xd0d0d8 (208, 208, 216)
    // loses 40% and comes to about (125, 125, 130).
    const uint32_t body = g.body, mark = g.mark, dark = Mix(body, 0x000000, 0.4);
    switch (g.shape) {
        case GunShape::Pistol:
            // The guns use the full 0 to 1 span, as a 14 x 7 picture has only 12 by 5 free pixels.
            // There the body takes rows 1 to 3 of columns 3 to 10 and the grip rows 3 to 5 of
            // columns 8 to 10; both claim row 3 and the grip, drawn later, gets it.
            p.B(0.2, 0.0, 0.85, 0.5, body);
            p.B(0.62, 0.5, 0.85, 1.0, dark);
            p.B(0.28, 0.1, 0.6, 0.3, mark);
            break;
        case GunShape::Double:
            // The lower barrel is set back by 0.1 and reaches further right, so the pair shows as
            // two guns and not one thick one.
            p.B(0.0, 0.0, 0.7, 0.3, body);
            p.B(0.1, 0.4, 0.85, 0.7, body);
            p.B(0.7, 0.4, 0.95, 1.0, dark);
            break;
        case GunShape::Long:
            p.B(0.0, 0.1, 0.7, 0.45, body);
            // The stock covers the rear of the barrel from 0.5 on, so the barrel's colour shows
            // only in front.
            p.B(0.5, 0.1, 1.0, 0.7, dark);
            p.B(0.55, 0.7, 0.7, 1.0, dark);
            p.B(0.1, 0.2, 0.4, 0.35, mark);
            break;
        case GunShape::Blaster:
            p.B(0.0, 0.2, 0.3, 0.5, dark);
            // Over the muzzle, which runs 0.05 under the body so that no gap opens between them
            // when the edges are rounded to pixels.
            p.B(0.25, 0.0, 0.85, 0.7, body);
            p.B(0.35, 0.15, 0.75, 0.5, mark);
            p.B(0.65, 0.7, 0.85, 1.0, dark);
            break;
        case GunShape::Launcher:
            p.B(0.0, 0.0, 0.9, 0.6, body);
            // Here the accent is the open mouth at the left end, not a stripe on the body.
            p.B(0.0, 0.1, 0.1, 0.5, mark);
            p.B(0.55, 0.6, 0.75, 1.0, dark);
            break;
        case GunShape::Crossbow:
            p.B(0.25, 0.3, 1.0, 0.6, body);
            // The bow stands across the stock, and the bolt in the accent colour is laid over
            // both, its tip at the far left.
            p.L(0.2, 0.0, 0.2, 1.0, 0.14, dark);
            p.L(0.0, 0.45, 0.5, 0.45, 0.14, mark);
            break;
        case GunShape::Melee:
            // The colours change roles: mark is the shaft, and body the head at the left. The head
            // comes second and covers the end of the shaft.
            p.B(0.3, 0.35, 1.0, 0.65, mark);
            p.B(0.0, 0.0, 0.35, 1.0, body);
            break;
    }
}

// --------------------------------------------------------- the abilities

void Ability(Pen& p, int32_t n) {
    // n is the id less 800, 0 to 13. As with the items, the last one is drawn by the default.
    switch (n) {
        case 0:  // feather
            p.P({{0.82, 0.04}, {0.92, 0.3}, {0.66, 0.7}, {0.36, 0.82}, {0.34, 0.56}, {0.58, 0.2}}, 0xf4f4ff);
            p.L(0.12, 0.96, 0.8, 0.14, 0.08, 0x9090b0);
            break;
        case 1:  // bubble
            p.E(0.5, 0.5, 0.44, 0.44, 0x80d0ff);
            // A smaller, darker disc inside the bright one leaves a shell; it is a painted fill
            // and not a cut, so the bubble stays opaque.
            p.E(0.5, 0.5, 0.3, 0.3, 0x306890);
            p.E(0.34, 0.34, 0.12, 0.1, kWhite);
            break;
        case 2:  // propeller
            p.E(0.26, 0.3, 0.24, 0.1, 0xe04040);
            p.E(0.74, 0.3, 0.24, 0.1, 0x4080e0);
            p.B(0.44, 0.3, 0.56, 0.72, kSteelDark);
            p.E(0.5, 0.8, 0.26, 0.14, 0xf0d030);
            break;
        case 3:  // icicle
            p.P({{0.18, 0.04}, {0.82, 0.04}, {0.5, 0.98}}, kIce);
            p.L(0.4, 0.1, 0.48, 0.6, 0.06, kWhite);
            break;
        case 4:  // teleporter
            p.E(0.5, 0.6, 0.44, 0.34, 0x40e0d0);
            p.E(0.5, 0.6, 0.26, 0.18, 0x206860);
            // The beam comes down to 0.42, just where the dark inside of the pad begins (0.6 -
            // 0.18), so with its round end it seems to stand in the pad.
            p.L(0.5, 0.04, 0.5, 0.42, 0.12, 0xa0fff0);
            break;
        case 5:  // nails
            for (const double u : {0.24, 0.5, 0.76}) {
                p.B(u - 0.14, 0.08, u + 0.14, 0.22, 0x9094a0);
                // Each shank narrows from 0.16 to a point and starts 0.02 under its head. The
                // heads are 0.28 wide at a spacing of 0.26, so they run together into a row.
                p.P({{u - 0.08, 0.2}, {u + 0.08, 0.2}, {u, 0.96}}, kSteel);
            }
            break;
        case 6:  // teddy
            p.E(0.5, 0.66, 0.3, 0.28, 0xb07840);
            p.E(0.5, 0.32, 0.24, 0.22, 0xb07840);
            p.E(0.3, 0.14, 0.1, 0.1, 0xb07840);
            p.E(0.7, 0.14, 0.1, 0.1, 0xb07840);
            p.E(0.5, 0.38, 0.1, 0.07, 0xe0c090);
            p.D(0.42, 0.28, kBlack);
            p.D(0.58, 0.28, kBlack);
            break;
        case 7:  // egg bomb
            p.E(0.5, 0.58, 0.32, 0.38, 0xf0e8d0);
            p.L(0.5, 0.2, 0.64, 0.04, 0.06, kWoodDark);
            p.D(0.66, 0.04, 0xff8020);
            p.L(0.24, 0.58, 0.76, 0.58, 0.05, 0xd04030);
            break;
        case 8:  // iron wings
            p.P({{0.5, 0.6}, {0.0, 0.06}, {0.1, 0.9}}, kSteel);
            // The mirror image of the line before, with u replaced by 1 - u; a change to one wing
            // needs the same change in the other.
            p.P({{0.5, 0.6}, {1.0, 0.06}, {0.9, 0.9}}, kSteel);
            p.L(0.14, 0.34, 0.4, 0.5, 0.04, kSteelDark);
            p.L(0.86, 0.34, 0.6, 0.5, 0.04, kSteelDark);
            break;
        case 9:  // trigger
            p.R(0.5, 0.6, 0.38, 0.34, 0.12, kSteel);
            p.L(0.44, 0.1, 0.56, 0.7, 0.16, kGold);
            break;
        case 10:  // fuser
            p.P({{0.2, 0.1}, {0.8, 0.1}, {0.56, 0.5}, {0.44, 0.5}}, 0x9048d0);
            p.E(0.5, 0.72, 0.26, 0.2, kRed);
            p.D(0.42, 0.68, kPink);
            break;
        case 11:  // absorber
            p.R(0.5, 0.5, 0.44, 0.44, 0.1, 0x60e080);
            p.E(0.5, 0.5, 0.2, 0.2, kGold);
            p.L(0.04, 0.5, 0.28, 0.5, 0.1, 0x60e080);
            p.L(0.72, 0.5, 0.96, 0.5, 0.1, 0x60e080);
            break;
        case 12:  // assist
            p.E(0.32, 0.56, 0.22, 0.26, kRed);
            p.E(0.72, 0.36, 0.14, 0.16, kRed);
            p.L(0.5, 0.5, 0.62, 0.44, 0.06, kWhite);
            break;
        default:  // 13, switch
            p.L(0.06, 0.28, 0.7, 0.28, 0.16, 0xf0d030);
            p.P({{0.62, 0.02}, {0.98, 0.28}, {0.62, 0.54}}, 0xf0d030);
            // The second arrow is the first turned half round: (u, v) becomes (1 - u, 1 - v), so
            // the tip at (0.98, 0.28) goes to (0.02, 0.72).
            p.L(0.94, 0.72, 0.3, 0.72, 0.16, 0x40c0f0);
            p.P({{0.38, 0.46}, {0.02, 0.72}, {0.38, 0.98}}, 0x40c0f0);
            break;
    }
}

// --------------------------------------------------------- the artefacts

void Artefact(Pen& p, int32_t n) {
    // n is the id less 1000, 0 to 74, with 74 left to the default. Colour 0 is again a cut, so
    // what is to survive near one has to be drawn after it.
    switch (n) {
        case 0:  // poison spearhead
            p.P({{0.5, 0.02}, {0.9, 0.56}, {0.5, 0.74}, {0.1, 0.56}}, 0xb8c8b8);
            p.B(0.4, 0.7, 0.6, 0.98, kWood);
            p.L(0.5, 0.2, 0.5, 0.6, 0.12, 0x60e040);
            break;
        case 1:  // infected bandages
            p.E(0.5, 0.5, 0.36, 0.36, 0xe0dcc0);
            p.E(0.5, 0.5, 0.12, 0.12, 0x00000000);
            p.B(0.5, 0.8, 0.94, 0.9, 0xe0dcc0);
            p.D(0.28, 0.36, 0x90b030);
            p.D(0.7, 0.62, 0x90b030);
            break;
        case 2: Orb(p, 0x503070); break;  // oblivion stone
        case 3: Heart(p, kWood); break;   // wooden heart
        case 4:                            // eye mask
            p.E(0.3, 0.5, 0.26, 0.2, kBlack);
            p.E(0.7, 0.5, 0.26, 0.2, kBlack);
            p.L(0.04, 0.44, 0.96, 0.44, 0.06, kBlack);
            break;
        case 5:  // torn bag
            Bag(p, 0xa08060, kWoodDark);
            // The outline crosses itself, which under the pen's odd and even rule gives two thin
            // lobes, a jagged tear. The dark stroke is laid over it afterwards, since the cut
            // would have removed it.
            p.P({{0.5, 0.56}, {0.66, 0.66}, {0.52, 0.76}, {0.64, 0.9}}, 0x00000000);
            p.L(0.52, 0.58, 0.6, 0.88, 0.05, kBlack);
            break;
        case 6:  // black potato
            p.E(0.5, 0.54, 0.4, 0.3, 0x2a2430);
            p.D(0.36, 0.5, 0x605868);
            p.D(0.62, 0.6, 0x605868);
            break;
        case 7:  // broken lock
            p.B(0.16, 0.46, 0.84, 0.92, kGold);
            p.R(0.5, 0.4, 0.24, 0.28, 0.08, kSteel);
            // Takes away the right half of the shackle and stops at 0.46, where the body of the
            // lock begins, so the body stays whole.
            p.B(0.5, 0.1, 0.74, 0.46, 0x00000000);
            p.L(0.5, 0.46, 0.6, 0.92, 0.05, kBlack);
            break;
        case 8: Blade(p, 0xd0d0e0, 0x8030a0); break;  // dagger of betrayal
        case 9: Eye(p, 0xf0e0e0, 0xd03030); break;     // enemy eye
        case 10:                                        // green crystal
            p.P({{0.5, 0.04}, {0.8, 0.4}, {0.62, 0.94}, {0.38, 0.94}, {0.2, 0.4}}, 0x40e060);
            p.L(0.5, 0.1, 0.5, 0.9, 0.04, 0xb0ffc0);
            break;
        case 11:  // monster heart
            Heart(p, 0x8030a0);
            p.L(0.3, 0.36, 0.5, 0.6, 0.04, 0x40d040);
            break;
        case 12:  // nettle
            p.P({{0.5, 0.04}, {0.86, 0.5}, {0.5, 0.96}, {0.14, 0.5}}, 0x40a030);
            p.L(0.5, 0.1, 0.5, 0.9, 0.04, 0x206010);
            for (const double v : {0.3, 0.5, 0.7}) {
                p.D(0.12, v, 0x40a030);
                p.D(0.88, v, 0x40a030);
            }
            break;
        case 13:  // orb of spikes
            for (int32_t k = 0; k < 8; ++k) {
                // Steps of an eighth of a turn in radians, for eight spikes all round. They reach
                // 0.46 from the middle; the disc drawn after them has a radius of 0.28, hides
                // where they meet and leaves 0.18 of each showing.
                const double a = k * 0.785398;
                p.L(0.5, 0.5, 0.5 + 0.46 * CrMath_Cos(a), 0.5 + 0.46 * CrMath_Sin(a), 0.06, kSteel);
            }
            p.E(0.5, 0.5, 0.28, 0.28, 0x606870);
            break;
        case 14:  // small wallet
            p.B(0.12, 0.26, 0.88, 0.8, 0x6a4024);
            p.B(0.12, 0.26, 0.88, 0.42, 0x8a5a30);
            p.B(0.62, 0.46, 0.8, 0.6, kGold);
            break;
        case 15: Flask(p, 0x60e020); break;  // toxic substance
        case 16:                              // cracked clock
            p.E(0.5, 0.5, 0.42, 0.42, 0xc08040);
            p.E(0.5, 0.5, 0.32, 0.32, kPaper);
            p.L(0.5, 0.5, 0.5, 0.26, 0.06, kBlack);
            p.L(0.5, 0.5, 0.68, 0.56, 0.06, kBlack);
            p.L(0.3, 0.22, 0.4, 0.46, 0.03, kBlack);
            break;
        case 17:  // grappling hook
            p.L(0.5, 0.06, 0.5, 0.7, 0.08, kSteel);
            p.R(0.5, 0.54, 0.36, 0.34, 0.08, kSteel);
            // Leaves the lower half of the ring as the hooks. The cut goes through the shaft as
            // well, which is why the same stroke is drawn a second time.
            p.B(0.1, 0.2, 0.9, 0.54, 0x00000000);
            p.L(0.5, 0.06, 0.5, 0.7, 0.08, kSteel);
            p.R(0.5, 0.06, 0.08, 0.06, 0.04, kWood);
            break;
        case 18:  // trap
            p.R(0.5, 0.6, 0.42, 0.3, 0.08, kSteelDark);
            // Teeth with their base up and their point down, 0.16 long, set into the top of the
            // ring.
            for (const double u : {0.24, 0.38, 0.5, 0.62, 0.76}) p.P({{u - 0.05, 0.4}, {u + 0.05, 0.4}, {u, 0.56}}, kSteel);
            p.E(0.5, 0.62, 0.12, 0.08, kSteel);
            break;
        case 19:  // toy gun
            p.B(0.08, 0.3, 0.8, 0.54, 0xe04040);
            p.B(0.56, 0.54, 0.78, 0.86, 0x4080e0);
            p.B(0.04, 0.34, 0.12, 0.5, 0xf0d030);
            break;
        case 20:  // toy scanner
            p.B(0.2, 0.1, 0.8, 0.9, 0xf0a020);
            p.B(0.3, 0.2, 0.7, 0.5, 0x40e0a0);
            p.E(0.4, 0.7, 0.08, 0.08, kRed);
            p.E(0.6, 0.7, 0.08, 0.08, kBlue);
            break;
        case 21:  // venom
            p.P({{0.5, 0.06}, {0.8, 0.6}, {0.2, 0.6}}, 0x8020c0);
            // As wide as the base of the triangle above it, 0.2 to 0.8, so the two flow into one
            // drop.
            p.E(0.5, 0.64, 0.3, 0.28, 0x8020c0);
            p.D(0.4, 0.56, 0xe0a0ff);
            break;
        case 22: Bone(p, 0xe8e0c8); break;  // bogy bone
        case 23:                             // coal
            // Dark on purpose for Rim's other branch: the channels add up to 128, under 240, so
            // the edge is made paler instead of darker.
            p.P({{0.2, 0.3}, {0.6, 0.16}, {0.9, 0.5}, {0.7, 0.86}, {0.24, 0.8}, {0.08, 0.56}}, 0x282830);
            p.D(0.4, 0.4, 0x606070);
            break;
        case 24:  // shackle
            p.R(0.36, 0.36, 0.28, 0.28, 0.12, kSteel);
            p.L(0.58, 0.58, 0.94, 0.94, 0.1, 0xa0a4ac);
            break;
        case 25:  // handcuffs
            p.R(0.28, 0.6, 0.24, 0.24, 0.12, kSteel);
            p.R(0.72, 0.6, 0.24, 0.24, 0.12, kSteel);
            p.L(0.4, 0.3, 0.6, 0.3, 0.08, kSteel);
            break;
        case 26:  // empty box
            p.B(0.12, 0.4, 0.88, 0.9, 0xc09060);
            p.B(0.22, 0.46, 0.78, 0.84, 0x604020);
            p.P({{0.12, 0.4}, {0.0, 0.2}, {0.3, 0.2}, {0.42, 0.4}}, 0xd0a070);
            break;
        case 27: Coin(p, 0x9090a0, 0x505060); break;  // token
        case 28:                                       // ice cube
            p.B(0.14, 0.14, 0.86, 0.86, kIce);
            p.L(0.24, 0.3, 0.4, 0.22, 0.06, kWhite);
            break;
        case 29:  // splinter
            p.P({{0.1, 0.86}, {0.8, 0.08}, {0.92, 0.2}, {0.22, 0.94}}, 0xc08a4a);
            p.L(0.24, 0.78, 0.78, 0.2, 0.03, kWoodDark);
            break;
        case 30:  // bait
            p.R(0.5, 0.62, 0.26, 0.26, 0.07, kSteel);
            // Opens only the upper left quarter of the ring, which leaves a hook joined to the
            // shank on the right. The bait lies in that opening and must come later.
            p.B(0.22, 0.36, 0.5, 0.64, 0x00000000);
            p.L(0.76, 0.62, 0.76, 0.08, 0.07, kSteel);
            p.L(0.34, 0.4, 0.64, 0.56, 0.1, 0xe07080);
            break;
        case 31:  // small spore
            p.E(0.5, 0.5, 0.3, 0.3, 0xb0a060);
            for (int32_t k = 0; k < 6; ++k) {
                const double a = k * 1.0472;
                // Dots at 0.42 from the middle, a sixth of a turn apart, outside the disc's 0.3,
                // so they float round it.
                p.D(0.5 + 0.42 * CrMath_Cos(a), 0.5 + 0.42 * CrMath_Sin(a), 0xd0c080);
            }
            break;
        case 32:  // razor blade
            p.B(0.1, 0.26, 0.9, 0.74, kSteel);
            p.B(0.3, 0.44, 0.7, 0.56, 0x303038);
            p.B(0.1, 0.26, 0.9, 0.32, kWhite);
            break;
        case 33:  // sand
            p.P({{0.04, 0.9}, {0.5, 0.3}, {0.96, 0.9}}, 0xe8d090);
            p.D(0.5, 0.5, 0xc0a060);
            p.D(0.34, 0.76, 0xc0a060);
            p.D(0.66, 0.7, 0xc0a060);
            break;
        case 34: Blob(p, 0xf080c0); break;  // dirty bubble gum
        case 35:                             // guts
            p.R(0.36, 0.4, 0.24, 0.24, 0.12, 0xd06070);
            p.R(0.64, 0.62, 0.24, 0.24, 0.12, 0xc05060);
            break;
        case 36:  // horns
            p.P({{0.04, 0.92}, {0.44, 0.92}, {0.1, 0.06}}, 0xe0d8c0);
            p.P({{0.56, 0.92}, {0.96, 0.92}, {0.9, 0.06}}, 0xe0d8c0);
            break;
        case 37: Creature(p, 0x90a060, true); break;  // dead slug
        case 38:                                       // death
            p.E(0.5, 0.42, 0.36, 0.34, 0xf0ece0);
            p.B(0.32, 0.66, 0.68, 0.88, 0xf0ece0);
            p.E(0.36, 0.44, 0.1, 0.1, kBlack);
            p.E(0.64, 0.44, 0.1, 0.1, kBlack);
            p.B(0.42, 0.76, 0.46, 0.88, kBlack);
            p.B(0.54, 0.76, 0.58, 0.88, kBlack);
            break;
        case 39:  // hot coin
            Coin(p, 0xf06020, 0xffd040);
            // A single spark outside the disc, whose outline at the upper left lies further in.
            p.D(0.2, 0.1, 0xffa020);
            break;
        case 40: p.R(0.5, 0.5, 0.4, 0.4, 0.14, 0xc8a060); break;  // rope loop
        case 41:                                                   // sickle disk
            p.E(0.5, 0.5, 0.42, 0.42, kSteel);
            p.E(0.5, 0.5, 0.14, 0.14, kSteelDark);
            // In the colour of the disc, so the tooth seems to grow out of its edge.
            p.P({{0.5, 0.08}, {0.96, 0.3}, {0.7, 0.3}}, kSteel);
            break;
        case 42:  // shadow
            p.E(0.5, 0.56, 0.4, 0.38, 0x181020);
            p.D(0.36, 0.48, 0xf0f0f0);
            p.D(0.64, 0.48, 0xf0f0f0);
            break;
        case 43:  // cage
            p.R(0.5, 0.5, 0.38, 0.44, 0.08, kSteel);
            // Keeps the upper half of the ring as the dome. The bars start where the cut does, at
            // 0.5, and the base goes on last over their lower ends.
            p.B(0.12, 0.5, 0.88, 0.92, 0x00000000);
            for (const double u : {0.14, 0.38, 0.62, 0.86}) p.L(u, 0.5, u, 0.9, 0.07, kSteel);
            p.B(0.08, 0.86, 0.92, 0.96, kSteelDark);
            break;
        case 44:  // dead bug
            p.E(0.5, 0.5, 0.26, 0.34, 0x4a3020);
            for (const double v : {0.3, 0.5, 0.7}) {
                p.L(0.26, v, 0.08, v - 0.1, 0.04, kBlack);
                p.L(0.74, v, 0.92, v - 0.1, 0.04, kBlack);
            }
            p.D(0.42, 0.24, kWhite);
            break;
        case 45:  // tangled fingers
            // The upper ends run in the opposite order to the lower ones: 0.22 leads to 0.68 and
            // 0.82 to 0.08, so the strokes cross each other.
            for (const double u : {0.22, 0.42, 0.62, 0.82}) p.L(u, 0.9, 0.9 - u, 0.12, 0.09, 0xd0a080);
            break;
        case 46:  // deadly plant
            p.L(0.5, 0.94, 0.5, 0.56, 0.08, 0x386020);
            p.E(0.5, 0.36, 0.34, 0.28, 0x70b030);
            p.P({{0.2, 0.36}, {0.8, 0.36}, {0.5, 0.5}}, 0x601818);
            for (const double u : {0.3, 0.44, 0.58, 0.7}) p.D(u, 0.38, kWhite);
            break;
        case 47:  // invisible key
            Key(p, 0xd0e8f8);
            break;
        case 48:  // newt's tongue
            p.L(0.14, 0.8, 0.66, 0.28, 0.14, 0xf070a0);
            p.L(0.66, 0.28, 0.9, 0.1, 0.06, 0xf070a0);
            p.L(0.66, 0.28, 0.92, 0.36, 0.06, 0xf070a0);
            break;
        case 49:  // magma
            p.P({{0.16, 0.4}, {0.5, 0.16}, {0.86, 0.34}, {0.9, 0.76}, {0.5, 0.92}, {0.1, 0.74}}, 0x402020);
            p.L(0.3, 0.4, 0.5, 0.6, 0.06, 0xff8020);
            p.L(0.5, 0.6, 0.76, 0.5, 0.06, 0xffc040);
            break;
        case 50:  // old slipper
            p.E(0.5, 0.6, 0.44, 0.24, 0x9a7050);
            p.E(0.32, 0.52, 0.2, 0.16, 0x70503a);
            break;
        case 51:  // rusted bolt
            p.B(0.28, 0.06, 0.72, 0.3, kRust);
            p.B(0.4, 0.3, 0.6, 0.94, 0x905030);
            // Slanted by 0.06 and 0.02 longer than the shank is wide on either side, so the thread
            // also roughens the outline.
            for (const double v : {0.42, 0.58, 0.74}) p.L(0.38, v, 0.62, v + 0.06, 0.03, 0x603010);
            break;
        case 52: Creature(p, 0x402838, false); break;  // leech
        case 53:                                        // explosive gold
            p.P({{0.16, 0.46}, {0.84, 0.46}, {0.94, 0.84}, {0.06, 0.84}}, kGold);
            p.L(0.6, 0.46, 0.76, 0.14, 0.05, kWoodDark);
            p.D(0.8, 0.1, 0xff6020);
            break;
        case 54:  // explosive heart
            // Drawn smaller than the other hearts to leave room for the fuse, which climbs from
            // 0.28 to 0.04.
            Heart(p, 0xe02040, 0.84);
            p.L(0.5, 0.28, 0.72, 0.04, 0.05, kWoodDark);
            p.D(0.76, 0.04, 0xff8020);
            break;
        case 55:  // goblet of mire
            p.P({{0.14, 0.1}, {0.86, 0.1}, {0.6, 0.56}, {0.4, 0.56}}, kGold);
            // Covers the top of the cup from edge to edge; the cup narrows below, so the mire
            // looks level with the brim.
            p.B(0.14, 0.1, 0.86, 0.22, 0x506030);
            p.B(0.44, 0.56, 0.56, 0.8, kGold);
            p.B(0.26, 0.8, 0.74, 0.92, kGoldDark);
            break;
        case 56:  // black matter
            p.E(0.5, 0.5, 0.38, 0.38, 0x100818);
            p.R(0.5, 0.5, 0.44, 0.44, 0.05, 0x8040e0);
            break;
        case 57:  // anomaly
            p.R(0.5, 0.5, 0.42, 0.42, 0.08, 0xe040e0);
            // Nothing is drawn between the two rings, so the floor shows through there, and Rim
            // treats both sides of that gap as edges.
            p.R(0.5, 0.5, 0.24, 0.24, 0.08, 0x40e0e0);
            p.E(0.5, 0.5, 0.08, 0.08, kWhite);
            break;
        case 58:  // crutch
            p.L(0.5, 0.3, 0.5, 0.94, 0.08, kWood);
            p.L(0.3, 0.08, 0.7, 0.08, 0.1, kWood);
            p.L(0.3, 0.08, 0.5, 0.3, 0.06, kWood);
            p.L(0.7, 0.08, 0.5, 0.3, 0.06, kWood);
            break;
        case 59:  // dust
            p.E(0.3, 0.62, 0.22, 0.18, 0xc8c0b0);
            p.E(0.56, 0.5, 0.26, 0.22, 0xd8d0c0);
            p.E(0.74, 0.68, 0.18, 0.14, 0xb8b0a0);
            break;
        case 60:  // grease
            p.E(0.5, 0.72, 0.42, 0.18, 0x2a2a1a);
            p.P({{0.5, 0.14}, {0.68, 0.56}, {0.32, 0.56}}, 0x3a3a20);
            p.D(0.44, 0.6, 0x909060);
            break;
        case 61: Eye(p, kWhite, 0x30a030); break;  // paranoia
        case 62:                                    // poop
            p.E(0.5, 0.78, 0.4, 0.14, 0x7a4a20);
            p.E(0.5, 0.56, 0.3, 0.12, 0x8a5a28);
            p.E(0.5, 0.36, 0.18, 0.12, 0x7a4a20);
            p.D(0.5, 0.2, 0x7a4a20);
            break;
        case 63:  // radioactive donut
            // A thick band: at 16 x 16 it is 2.8 pixels against a smaller half axis of 5.04, which
            // leaves a hole of about 0.44 of the radius.
            p.R(0.5, 0.5, 0.42, 0.36, 0.2, 0x80f040);
            p.D(0.3, 0.4, 0xf0a0c0);
            p.D(0.66, 0.64, 0xf0a0c0);
            break;
        case 64:  // reaper
            p.L(0.3, 0.96, 0.62, 0.1, 0.08, kWoodDark);
            p.P({{0.6, 0.08}, {0.96, 0.2}, {0.94, 0.44}, {0.7, 0.22}}, kSteel);
            break;
        case 65:  // red wire
            p.L(0.08, 0.7, 0.3, 0.3, 0.08, 0xe02020);
            p.L(0.3, 0.3, 0.6, 0.7, 0.08, 0xe02020);
            p.L(0.6, 0.7, 0.92, 0.3, 0.08, 0xe02020);
            p.D(0.08, 0.7, 0xd08040);
            p.D(0.92, 0.3, 0xd08040);
            break;
        case 66: Blob(p, 0x60d040); break;  // slime
        case 67:                             // splitter
            p.P({{0.1, 0.3}, {0.9, 0.3}, {0.5, 0.94}}, kSteel);
            p.L(0.5, 0.32, 0.5, 0.88, 0.04, kSteelDark);
            p.B(0.4, 0.06, 0.6, 0.3, kWood);
            break;
        case 68:  // surprise
            Box(p, 0x8040e0, kGold);
            p.L(0.44, 0.22, 0.7, 0.04, 0.06, kGold);
            p.L(0.56, 0.22, 0.3, 0.04, 0.06, kGold);
            break;
        case 69:  // barbed wire
            p.L(0.04, 0.5, 0.96, 0.5, 0.05, kSteelDark);
            for (const double u : {0.22, 0.5, 0.78}) {
                p.L(u - 0.1, 0.34, u + 0.1, 0.66, 0.04, kSteel);
                p.L(u + 0.1, 0.34, u - 0.1, 0.66, 0.04, kSteel);
            }
            break;
        case 70:  // greed
            // A heap of three, two and one coins listed from the bottom up. They share one colour
            // and overlap, so only the paler top of the highest stands out.
            for (const auto& [u, v] : {std::pair{0.3, 0.76}, {0.7, 0.76}, {0.5, 0.76}, {0.4, 0.56}, {0.6, 0.56},
                                       {0.5, 0.36}})
                p.E(u, v, 0.18, 0.1, kGold);
            p.E(0.5, 0.36, 0.12, 0.06, 0xfff0a0);
            break;
        case 71:  // pocket ghost
            p.E(0.5, 0.4, 0.34, 0.32, 0xe8f0ff);
            p.B(0.16, 0.4, 0.84, 0.8, 0xe8f0ff);
            // Three rounded tips below the body's box make a wavy hem; the gaps between them stay
            // transparent.
            for (const double u : {0.22, 0.5, 0.78}) p.E(u, 0.84, 0.1, 0.08, 0xe8f0ff);
            p.D(0.38, 0.38, kBlack);
            p.D(0.62, 0.38, kBlack);
            break;
        case 72:  // red balloon
            p.E(0.5, 0.36, 0.32, 0.34, 0xe02030);
            p.L(0.5, 0.7, 0.44, 0.96, 0.03, kPaper);
            p.D(0.38, 0.24, 0xff9090);
            break;
        case 73:  // scrap
            p.P({{0.06, 0.64}, {0.3, 0.3}, {0.86, 0.4}, {0.94, 0.7}, {0.52, 0.9}}, 0x8a8e96);
            p.L(0.3, 0.5, 0.7, 0.64, 0.04, 0x5a5e66);
            p.D(0.4, 0.5, kRust);
            p.D(0.66, 0.62, kRust);
            break;
        default:  // 74, slag
            p.P({{0.1, 0.6}, {0.3, 0.3}, {0.66, 0.26}, {0.92, 0.56}, {0.74, 0.86}, {0.24, 0.86}}, 0x5a4a48);
            p.D(0.4, 0.5, 0xd06030);
            p.D(0.62, 0.66, 0x909090);
            break;
    }
}

// ------------------------------------------------------- edges and variants

bool Opaque(const Picture& pic, int32_t x, int32_t y) {
    // Outside the picture counts as clear, so callers can ask for neighbours without checking the
    // edges. The range tests stand first because Alpha must not be asked about a pixel that does
    // not exist.
    return x >= 0 && y >= 0 && x < pic.width && y < pic.height && pic.Alpha(x, y) != 0;
}

// The family's rim: each pixel on the thing's edge half as bright, or a
// shade paler on a thing too dark to show on a dark floor.
void Rim(Picture& pic) {
    const Picture copy = pic;
    for (int32_t y = 0; y < pic.height; ++y)
        for (int32_t x = 0; x < pic.width; ++x) {
            if (!Opaque(copy, x, y)) continue;
            // Only the four straight neighbours count; a pixel that touches clear ground at a
            // corner alone keeps its colour. The rim lies inside the thing, so the outline does
            // not grow, and the edges of holes and cuts get it too.
            if (Opaque(copy, x - 1, y) && Opaque(copy, x + 1, y) && Opaque(copy, x, y - 1) && Opaque(copy, x, y + 1))
                continue;
            // Four bytes a pixel, red, green, blue and alpha, row after row; the colour is put
            // together again as RRGGBB.
            const uint8_t* c = &copy.rgba[(size_t(y) * size_t(pic.width) + size_t(x)) * 4];
            const uint32_t rgb = uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2];
            // Steel, 0xc0c4cc, adds up to 592 and is halved to about 0x606266. Coal, 0x282830,
            // adds up to 128 and goes 45% of the way to the pale grey, about 0x696574.
            pic.Set(x, y, Bright(rgb) < 3 * 0x50 ? Mix(rgb, 0xb8b0c8, 0.45) : Mix(rgb, 0x000000, 0.5));
        }
}

// A box cleared with colour 0 means a cut: the pen writes it as transparent.
void ClearCuts(Picture& pic) {
    // Only a pure 0, 0, 0 is taken for a cut, over the whole picture. A shape meant to look black
    // therefore needs a colour slightly off it, as kBlack (0x1a1a22) is, or it turns into a hole.
    for (size_t i = 0; i + 3 < pic.rgba.size(); i += 4)
        if (pic.rgba[i] == 0 && pic.rgba[i + 1] == 0 && pic.rgba[i + 2] == 0) pic.rgba[i + 3] = 0;
}

bool Has(int32_t id) {
    // The ranges mirror the switches and the gun table: 77 items, 57 guns, 14 abilities and 75
    // artefacts. The gaps between them are refused, which is what lets Draw choose by upper bounds
    // alone.
    return (id >= 0 && id <= 76) || (id >= 600 && id <= 656) || (id >= 800 && id <= 813) ||
           (id >= 1000 && id <= 1074);
}

bool Draw(Picture& pic, int32_t id, int32_t variant) {
    // Refused before anything is written, so on false the picture is as it was. A side under 3 has
    // no pixel inside the border.
    if (!Has(id) || pic.width < 3 || pic.height < 3) return false;
    // The picture is not cleared first. The steps below work on all of it, so anything already
    // opaque would get a rim and an outline along with the thing.
    Pen pen(pic);
    // Each drawer numbers its things from 0: id 625 becomes gun 25, the toaster, and id 1013
    // artefact 13, the orb of spikes.
    if (id < 600) Item(pen, id);
    else if (id < 800) Gun(pen, id - 600);
    else if (id < 1000) Ability(pen, id - 800);
    else Artefact(pen, id - 1000);
    // Cuts before the rim: the rim looks at alpha to find edges, and would miss those along a cut
    // that is still opaque.
    ClearCuts(pic);
    Rim(pic);
    // Variant 2 paints the thing over in one dark colour at alpha 200 of 255, a slightly
    // see-through silhouette in which inner detail and rim are lost. Any variant but 1 and 2
    // leaves the plain picture.
    if (variant == 2) {
        for (int32_t y = 0; y < pic.height; ++y)
            for (int32_t x = 0; x < pic.width; ++x)
                if (Opaque(pic, x, y)) pic.Set(x, y, 0x141418, 200);
    } else if (variant == 1) {
        // The search needs the thing as it was: on the live picture each new white pixel would
        // count as opaque, and the outline would spread on to the right and down.
        const Picture thing = pic;
        for (int32_t y = 0; y < pic.height; ++y)
            for (int32_t x = 0; x < pic.width; ++x) {
                if (Opaque(thing, x, y)) continue;
                bool near = false;
                // All eight neighbours here, unlike in Rim, so the outline closes round corners.
                // It lies outside the thing and so uses the border the pen leaves free: an opaque
                // pixel at (1, 5) turns (0, 4), (0, 5) and (0, 6) white. Clear pixels inside a
                // hole are whitened as well when they touch the thing.
                for (int32_t ny = -1; ny <= 1; ++ny)
                    for (int32_t nx = -1; nx <= 1; ++nx) near = near || Opaque(thing, x + nx, y + ny);
                if (near) pic.Set(x, y, 0xffffff);
            }
    }
    return true;
}

}  // namespace pickup_art

bool PickupArt_Has(int32_t id) { return pickup_art::Has(id); }
bool PickupArt_Draw(Picture& pic, int32_t id, int32_t variant) { return pickup_art::Draw(pic, id, variant); }
