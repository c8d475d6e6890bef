// Shapes on the recording device: the vertices each shape sends (positions
// with the one-unit offset, colours with the draw alpha, primitive types and
// counts), the circle precision and its tables, health bars, buttons, clears
// and the colour packers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/graphics/Batch.h"
#include "engine/code/RunState.h"
#include "engine/graphics/Display.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_primitives {

// Each shape test calls the drawing functions, then reads back what the recording device received.
// The fixture's Drawn() flushes the batch, turns the device's records into plain Draw values and
// empties the records, so a result holds just the draws made since the previous call. Tests
// compare those values with tables of corners worked out by hand, and FanAsList turns fan corners
// into the triangle list that arrives at the device. Drawing state is shared between tests, so the
// fixtures reset it before and after each one. The clear tests add a back buffer and read the raw
// records for order, while the colour packer test needs no device.
constexpr uint32_t kBlackOpaque = 0xFF000000u;

struct P {
    float x, y;
};

// One draw as the device saw it: topology, vertex size, positions, colours, depths.
struct Draw {
    uint32_t topology = 0;
    // Bytes per vertex. It decides how Drawn() reads the vertices: the size of ColourVertex means
    // that type, and any other value is read as BatchVertex.
    uint32_t stride = 0;
    // at, colours and z run in parallel: index i in each belongs to the same vertex.
    std::vector<P> at;
    std::vector<uint32_t> colours;
    std::vector<float> z;
    // True when texture stage 0 held the engine's white texture, which is how untextured shapes
    // are expected to arrive.
    bool whiteTexture = false;
};

class PrimitivesTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        // The base set-up comes first, because the last step here already uses dev.
        DeviceTest::SetUp();
        savedVersion2_ = Version2Mode;
        Draw_ResetState();
        Draw_SetCirclePrecision(24);
        // Done last, so that anything sent during set-up is not counted as a test's first draw.
        dev->ClearRecords();
    }
    void TearDown() override {
        // Vertices still waiting from the test go out while its state and the device are in place;
        // otherwise they could turn up in the next test's draws.
        Batch_Flush();
        Draw_ResetState();
        Draw_SetCirclePrecision(24);
        // The depth goes back to 0 while the test's own Version2Mode is still in force; the mode
        // is restored after it.
        GR_3D_SetDepth(0.0f);
        Version2Mode = savedVersion2_;
        DeviceTest::TearDown();
    }

    // Every draw since the last call.
    std::vector<Draw> Drawn() {
        // Shapes wait in the batch until it is flushed, so without this the latest ones would have
        // no record yet.
        Batch_Flush();
        std::vector<Draw> out;
        DevTexture2D* white = Texture_GetDeviceTexture(Texture_WhiteTexture());
        for (int32_t i = 0; i < dev->DrawCount(); ++i) {
            const GPURecord& r = dev->DrawAt(i);
            Draw d;
            d.topology = r.draw.topology;
            d.stride = r.draw.stride;
            // The null check keeps a missing white texture from matching a draw that has no
            // texture bound.
            d.whiteTexture = white != nullptr && dev->DrawTexture(i, 0) == white;
            if (d.stride == sizeof(ColourVertex)) {
                for (const ColourVertex& v : dev->DrawVertices<ColourVertex>(i)) {
                    d.at.push_back({v.x, v.y});
                    d.colours.push_back(v.colour);
                    d.z.push_back(v.z);
                }
            } else {
                for (const BatchVertex& v : dev->DrawVertices<BatchVertex>(i)) {
                    d.at.push_back({v.x, v.y});
                    d.colours.push_back(v.colour);
                    d.z.push_back(v.z);
                }
            }
            out.push_back(std::move(d));
        }
        // The vertices have been copied into out by now. Tests that draw in a loop rely on this to
        // start each round from zero.
        dev->ClearRecords();
        return out;
    }

private:
    uint8_t savedVersion2_ = 0;
};

// A fan of the given corners as the batcher hands it to the device: a list
// of (0, i, i + 1) triangles.
std::vector<P> FanAsList(const std::vector<P>& fan) {
    std::vector<P> out;
    // Written as i + 1 < size so that an empty fan does not wrap the unsigned size. Fans under
    // three corners give nothing; n corners give 3 * (n - 2) vertices. A rectangle closed with its
    // first corner has five corners and so nine vertices, the last triangle having no area.
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        out.push_back(fan[0]);
        out.push_back(fan[i]);
        out.push_back(fan[i + 1]);
    }
    return out;
}

void ExpectAt(const std::vector<P>& got, const std::vector<P>& want, const std::string& what) {
    // Stops before the loop can index past the shorter list. A fatal failure here leaves only this
    // helper, so the calling test goes on. The tolerance below is 0.001, fine enough to tell 11
    // from 11.01.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-3) << what << " vertex " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-3) << what << " vertex " << i;
    }
}

// ---- shapes in the current colour: one table of draws and their vertices ----

struct ShapeCase {
    const char* name;
    std::function<void()> draw;
    // One expected draw. The order in draws matters, and an empty list means that the shape must
    // send nothing at all.
    struct Want {
        uint32_t topology;
        uint32_t stride;
        std::vector<P> at;
    };
    std::vector<Want> draws;
};

TEST_F(PrimitivesTest, ShapesSendTheirVerticesWithTheOffset) {
    // The coloured rectangle adds 1 to its second corner, orders the corners, then adds 0.01 to a
    // larger coordinate that is a whole number. So 0 to 10 ends at 11.01, swapped corners give 1
    // to 10.01, and 9.5 becomes 10.5 with no nudge.
    const float w = 11.01f;  // 10 + the offset, nudged off the whole number
    // For the arrows, the half width of the head is a third of its size: size 6 gives 2 either
    // side of the shaft, and size 30 cut to the length 3 gives 1. The tip is the offset end point,
    // (21, 1) for the first arrow.
    const std::vector<ShapeCase> cases = {
        {"point", [] { Draw_Point(5, 6); }, {{kTopology_PointList, 16, {{6, 7}}}}},
        {"line", [] { Draw_Line(0, 0, 10, 5); }, {{kTopology_LineList, 16, {{1, 1}, {11, 6}}}}},
        // Half width 2 across a horizontal line.
        {"thick line",
         [] { Draw_LineWidth(0, 0, 10, 0, 4); },
         {{kTopology_TriangleList, 16, FanAsList({{1, 3}, {11, 3}, {11, -1}, {1, -1}})}}},
        {"thick line, same ends", [] { Draw_LineWidth(3, 3, 3, 3, 4); }, {}},
        // Filled: only the larger corner moves, so 0..10 covers 0 to 11.
        {"filled rectangle",
         [] { Draw_Rectangle(0, 0, 10, 10, false); },
         {{kTopology_TriangleList, 24, {{0, 0}, {11, 0}, {11, 11}, {11, 11}, {0, 11}, {0, 0}}}}},
        {"filled rectangle, corners swapped",
         [] { Draw_Rectangle(10, 10, 0, 0, false); },
         {{kTopology_TriangleList, 24, {{0, 0}, {11, 0}, {11, 11}, {11, 11}, {0, 11}, {0, 0}}}}},
        // Outline: both corners move; the corners are drawn again as points.
        {"rectangle outline",
         [] { Draw_Rectangle(0, 0, 10, 10, true); },
         {{kTopology_LineStrip, 24, {{1, 1}, {11, 1}, {11, 11}, {1, 11}, {1, 1}}},
          {kTopology_PointList, 24, {{1, 1}, {11, 1}, {11, 11}, {1, 11}}}}},
        {"filled triangle",
         [] { Draw_Triangle(0, 0, 10, 0, 0, 10, false); },
         {{kTopology_TriangleList, 24, {{1, 1}, {11, 1}, {1, 11}}}}},
        {"triangle outline",
         [] { Draw_Triangle(0, 0, 10, 0, 0, 10, true); },
         {{kTopology_LineStrip, 24, {{1, 1}, {11, 1}, {1, 11}, {1, 1}}}}},
        {"coloured rectangle",
         [] { Draw_RectangleColour(0, 0, 10, 10, 1, 2, 3, 4, false); },
         {{kTopology_TriangleList, 24, FanAsList({{0, 0}, {w, 0}, {w, w}, {0, w}, {0, 0}})}}},
        // The offset goes to the second corner as given, before the ordering.
        {"coloured rectangle, corners swapped",
         [] { Draw_RectangleColour(10, 10, 0, 0, 1, 2, 3, 4, false); },
         {{kTopology_TriangleList, 24,
           FanAsList({{1, 1}, {10.01f, 1}, {10.01f, 10.01f}, {1, 10.01f}, {1, 1}})}}},
        {"coloured rectangle, fractional corner",
         [] { Draw_RectangleColour(0, 0, 9.5f, 9.5f, 1, 2, 3, 4, true); },
         {{kTopology_LineStrip, 24, {{0, 0}, {10.5f, 0}, {10.5f, 10.5f}, {0, 10.5f}, {0, 0}}}}},
        // Size 6 along +x: the head's back corners lie 6 back and 2 either side.
        {"arrow",
         [] { Draw_Arrow(0, 0, 20, 0, 6); },
         {{kTopology_LineList, 16, {{1, 1}, {21, 1}}}, {kTopology_TriangleList, 24, {{15, 3}, {21, 1}, {15, -1}}}}},
        // A head longer than the arrow is cut to its length.
        {"short arrow",
         [] { Draw_Arrow(0, 0, 0, 3, 30); },
         {{kTopology_LineList, 16, {{1, 1}, {1, 4}}}, {kTopology_TriangleList, 24, {{0, 1}, {1, 4}, {2, 1}}}}},
        {"arrow of no length", [] { Draw_Arrow(4, 4, 4, 4, 6); }, {}},
    };
    // Any colour would do, since this test does not compare colours.
    Draw_SetColour(0x123456);
    GR_3D_SetDepth(0.0f);
    for (const ShapeCase& c : cases) {
        c.draw();
        const std::vector<Draw> got = Drawn();
        // Must hold before c.draws[i] is read below. For the shapes that send nothing, this is the
        // whole check.
        ASSERT_EQ(got.size(), c.draws.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            const std::string what = std::string(c.name) + " draw " + std::to_string(i);
            EXPECT_EQ(got[i].topology, c.draws[i].topology) << what;
            EXPECT_EQ(got[i].stride, c.draws[i].stride) << what;
            EXPECT_TRUE(got[i].whiteTexture) << what;
            ExpectAt(got[i].at, c.draws[i].at, what);
        }
    }
}

TEST_F(PrimitivesTest, ShapesTakeTheCurrentColourAndDepth) {
    Version2Mode = 1;  // the depth is kept in version-2 mode; the fixture puts the mode back
    GR_3D_SetDepth(-40.0f);
    // 0.5 * 255 is 127.5, and the fraction is cut, which gives the 0x7F expected below.
    Draw_SetAlpha(0.5f);
    Draw_SetColour(0x0000FF);
    EXPECT_EQ(Draw_GetColour(), 0x7F0000FFu) << "alpha set first stays with the new colour";
    // The rectangle and the line use different vertex layouts (24 and 16 bytes), so colour and
    // depth are checked in both.
    Draw_Rectangle(0, 0, 4, 4, false);
    Draw_Circle(10, 10, 3, false);
    Draw_Line(0, 0, 1, 1);
    for (const Draw& d : Drawn()) {
        for (uint32_t c : d.colours) EXPECT_EQ(c, 0x7F0000FFu);
        for (float z : d.z) EXPECT_FLOAT_EQ(z, -40.0f);
    }
}

// Colour arguments keep their 24 bits and take the current alpha byte.
TEST_F(PrimitivesTest, ColourArgumentsTakeTheDrawAlpha) {
    Draw_SetAlpha(0.2f);  // byte 51
    const uint32_t a = 51u << 24;
    // The 0xAA in the top byte must vanish: the expected colour has 51 there instead.
    Draw_PointColour(0, 0, 0xAA112233u);
    Draw_LineColour(0, 0, 5, 5, 0x000011, 0x000022);
    Draw_LineWidthColour(0, 0, 5, 0, 2, 0x000011, 0x000022);
    Draw_TriangleColour(0, 0, 5, 0, 0, 5, 1, 2, 3, false);
    Draw_RectangleColour(0, 0, 5, 5, 1, 2, 3, 4, true);
    const std::vector<Draw> d = Drawn();
    // Five calls give five separate draws, so d[i] belongs to the i-th call.
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0].colours, (std::vector<uint32_t>{a | 0x112233u}));
    EXPECT_EQ(d[1].colours, (std::vector<uint32_t>{a | 0x11, a | 0x22}));
    // Fan (1, 2, 2, 1) as a list: (0, 1, 2), (0, 2, 3).
    EXPECT_EQ(d[2].colours, (std::vector<uint32_t>{a | 0x11, a | 0x22, a | 0x22, a | 0x11, a | 0x22, a | 0x11}));
    EXPECT_EQ(d[3].colours, (std::vector<uint32_t>{a | 1, a | 2, a | 3}));
    // The outline returns to its first corner, so the first colour comes again as a fifth entry.
    EXPECT_EQ(d[4].colours, (std::vector<uint32_t>{a | 1, a | 2, a | 3, a | 4, a | 1}));
}

// ---- circle precision ----

TEST_F(PrimitivesTest, CirclePrecisionIsClampedAndRoundedDown) {
    struct Case {
        int32_t given, kept;
    };
    // The kept value is a multiple of 4 from 4 to 64: 30 goes down to 28 and 63 to 60, while 2, 7
    // and -5 all end at 4 and 100 at 64.
    const Case cases[] = {{30, 28}, {2, 4}, {100, 64}, {24, 24}, {4, 4}, {64, 64}, {7, 4}, {-5, 4}, {63, 60}};
    for (const Case& c : cases) {
        Draw_SetCirclePrecision(c.given);
        EXPECT_EQ(Draw_GetCirclePrecision(), c.kept) << c.given;
    }
    // The last case left the precision at 60, so reading 24 afterwards shows that this call set
    // it.
    Draw_InitCirclePrecision();
    EXPECT_EQ(Draw_GetCirclePrecision(), 24);
}

// n triangles (3n vertices) filled, n + 1 points outlined, at every precision.
TEST_F(PrimitivesTest, CircleVertexCountsFollowThePrecision) {
    for (int32_t n : {4, 8, 24, 64}) {
        Draw_SetCirclePrecision(n);
        Draw_Circle(50, 50, 10, false);
        std::vector<Draw> d = Drawn();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].topology, uint32_t(kTopology_TriangleList));
        // The fan is the centre plus n + 1 rim points, the last one closing the circle. That makes
        // n triangles: 72 vertices at precision 24.
        EXPECT_EQ(d[0].at.size(), size_t(3 * n)) << n;
        Draw_Circle(50, 50, 10, true);
        d = Drawn();
        ASSERT_EQ(d.size(), 1u);
        EXPECT_EQ(d[0].topology, uint32_t(kTopology_LineStrip));
        // Fatal, because front() and back() below need a strip that is not empty.
        ASSERT_EQ(d[0].at.size(), size_t(n + 1)) << n;
        // Every point on the circle around the offset centre; the strip closes.
        for (const P& p : d[0].at) EXPECT_NEAR(std::hypot(p.x - 51.0f, p.y - 51.0f), 10.0f, 1e-3) << n;
        EXPECT_NEAR(d[0].at.front().x, d[0].at.back().x, 1e-3);
        EXPECT_NEAR(d[0].at.front().y, d[0].at.back().y, 1e-3);
    }
}

TEST_F(PrimitivesTest, EllipseOutlineAndColouredFill) {
    // Four steps put the points on the axes, so they can be written down exactly. The box has
    // centre (10, 5) and radii 10 and 5; with the offset the first point is (21, 6) and the next
    // (11, 11).
    Draw_SetCirclePrecision(4);
    Draw_Ellipse(20, 10, 0, 0, true);  // corners either way round
    std::vector<Draw> d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    ExpectAt(d[0].at, {{21, 6}, {11, 11}, {1, 6}, {11, 1}, {21, 6}}, "ellipse");

    Draw_SetAlpha(1.0f);
    Draw_EllipseColour(0, 0, 20, 10, 0x0000FF, 0x00FF00, false);
    d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    ExpectAt(d[0].at, {{11, 6}, {21, 6}, {11, 11}, {11, 6}, {11, 11}, {1, 6}, {11, 6}, {1, 6}, {11, 1}, {11, 6},
                       {11, 1}, {21, 6}},
             "filled ellipse");
    // In a fan sent as a list, each third vertex starting at 0 is the centre. It carries the first
    // colour argument, and the two rim vertices after it carry the second.
    for (size_t i = 0; i < d[0].colours.size(); ++i)
        EXPECT_EQ(d[0].colours[i], i % 3 == 0 ? 0xFF0000FFu : 0xFF00FF00u) << i;

    Draw_CircleColour(0, 0, 5, 0x000001, 0x000002, true);
    d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    for (uint32_t c : d[0].colours) EXPECT_EQ(c, 0xFF000002u) << "an outline is all edge";
}

// (0, 0, 20, 10) radii (8, 4) at precision 4: the larger corner is nudged
// to 20.01, 10.01; corner radii 4 and 2; arcs around (17.01, 9.01),
// (5, 9.01), (5, 3), (17.01, 3).
TEST_F(PrimitivesTest, RoundRectangleArcsAndClosing) {
    Draw_SetCirclePrecision(4);
    // Each corner gives precision / 4 + 1 = 2 points, its arc's start and end, so there are 8 and
    // then the first again. The arc around (17.01, 9.01) with radii 4 and 2 starts at (21.01,
    // 9.01) and ends at (17.01, 11.01).
    const std::vector<P> ring = {{21.01f, 9.01f}, {17.01f, 11.01f}, {5, 11.01f}, {1, 9.01f},     {1, 3},
                                 {5, 1},          {17.01f, 1},      {21.01f, 3}, {21.01f, 9.01f}};
    Draw_RoundRectExt(0, 0, 20, 10, 8, 4, true);
    std::vector<Draw> d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].topology, uint32_t(kTopology_LineStrip));
    // The outline has as many vertices as the fan, with ring[0] standing where the centre would
    // be, so that point appears twice at the start.
    std::vector<P> outline = {ring[0]};
    outline.insert(outline.end(), ring.begin(), ring.end());
    ExpectAt(d[0].at, outline, "outline: the centre is replaced by the first arc point");

    // Swapped corners must give the same ring as above: here the corners are ordered before the
    // offset is added, unlike in the coloured rectangle.
    Draw_RoundRectColourExt(20, 10, 0, 0, 8, 4, 0x0000AA, 0x0000BB, false);
    d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    // The centre is the middle of the offset and nudged box: (1 + 21.01) / 2 = 11.005 and (1 +
    // 11.01) / 2 = 6.005.
    std::vector<P> fan = {{11.005f, 6.005f}};
    fan.insert(fan.end(), ring.begin(), ring.end());
    ExpectAt(d[0].at, FanAsList(fan), "filled");
    EXPECT_EQ(d[0].colours[0], 0xFF0000AAu);
    EXPECT_EQ(d[0].colours[1], 0xFF0000BBu);

    // Radii larger than the box: the corners become half the sides.
    Draw_SetCirclePrecision(24);
    Draw_RoundRectExt(0, 0, 20, 10, 100, 100, false);
    d = Drawn();
    ASSERT_EQ(d.size(), 1u);
    // Four corners of 24 / 4 + 1 = 7 points make 28 rim points, hence 28 triangles once the ring
    // is closed.
    EXPECT_EQ(d[0].at.size(), size_t(3 * (24 + 4)));
    // With radii this large an arc that was not limited would leave the box, so each vertex is
    // held to its edges.
    for (const P& p : d[0].at) {
        EXPECT_GE(p.x, 1.0f - 1e-3f);
        EXPECT_LE(p.x, 21.01f + 1e-3f);
        EXPECT_GE(p.y, 1.0f - 1e-3f);
        EXPECT_LE(p.y, 11.01f + 1e-3f);
    }
}

TEST_F(PrimitivesTest, ButtonShadesAndFace) {
    for (bool up : {true, false}) {
        // Set again in each round, so the face colour does not depend on what the previous button
        // left as the current colour.
        Draw_SetColour(0x00AA00);
        Draw_Button(0, 0, 20, 10, up);
        // Two triangles, then the face: all triangle lists, however the batch splits them.
        std::vector<Draw> d(1);
        for (const Draw& part : Drawn()) {
            EXPECT_EQ(part.topology, uint32_t(kTopology_TriangleList));
            // Joined in the order sent, so the checks below can go by vertex index: 0 to 5 are the
            // shades and 6 to 11 the face.
            d[0].at.insert(d[0].at.end(), part.at.begin(), part.at.end());
            d[0].colours.insert(d[0].colours.end(), part.colours.begin(), part.colours.end());
        }
        // Fatal, because the slices below step six vertices into the list.
        ASSERT_EQ(d[0].at.size(), 12u);
        ExpectAt(std::vector<P>(d[0].at.begin(), d[0].at.begin() + 6), {{1, 1}, {21, 1}, {1, 11}, {1, 11}, {21, 1}, {21, 11}},
                 "shades");
        ExpectAt(std::vector<P>(d[0].at.begin() + 6, d[0].at.end()), {{2, 2}, {19, 2}, {19, 9}, {19, 9}, {2, 9}, {2, 2}},
                 "face");
        // The upper left triangle comes first, white when the button is up and grey when it is
        // down; the lower right one takes the other shade.
        const uint32_t lit = up ? 0xFFFFFFFFu : 0xFF808080u, shade = up ? 0xFF808080u : 0xFFFFFFFFu;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(d[0].colours[i], lit) << up;
        for (int i = 3; i < 6; ++i) EXPECT_EQ(d[0].colours[i], shade) << up;
        for (int i = 6; i < 12; ++i) EXPECT_EQ(d[0].colours[i], 0xFF00AA00u) << up;
    }
}

// ---- health bars ----

struct BarCase {
    const char* name;
    float amount;
    // 0 grows from the left, 1 from the right, 2 from the top and 3 from the bottom. The case with
    // 7 shows a number outside these acting like 0.
    int32_t direction;
    bool back, border;
    // The bar's corners as drawn (offset and nudged), or none.
    bool bar;
    float x1, y1, x2, y2;
    // Without alpha; the test adds an opaque top byte when it compares.
    uint32_t colour;
};

// Box (0, 0) - (100, 20); colours: 0 red, 50 green, 100 blue, back grey.
TEST_F(PrimitivesTest, HealthBarsByAmountAndDirection) {
    // Red is the low byte and blue the third, so 0xFF0000 is blue.
    const uint32_t kBack = 0x404040, k0 = 0x0000FF, k50 = 0x00FF00, k100 = 0xFF0000;
    // The filled length is the amount in percent of the side. 75 of 100 reaches 75, then 76.01
    // with the offset and nudge; 25 from the right starts at 75. Halfway between two colours, 255
    // and 0 blend to 128 (0x80), rounded up, whereas a draw alpha of 0.5 is cut to 0x7F.
    const BarCase cases[] = {
        {"half: the 50 colour exactly", 50, 0, false, false, true, 0, 0, 51.01f, 21.01f, k50},
        {"full from the left", 100, 0, false, false, true, 0, 0, 101.01f, 21.01f, k100},
        {"over 100 is 100", 250, 0, false, false, true, 0, 0, 101.01f, 21.01f, k100},
        {"three quarters blends 50 and 100", 75, 0, false, false, true, 0, 0, 76.01f, 21.01f, 0x808000},
        {"a quarter blends 0 and 50", 25, 7, false, false, true, 0, 0, 26.01f, 21.01f, 0x008080},
        {"from the right", 25, 1, false, false, true, 75, 0, 101.01f, 21.01f, 0x008080},
        {"from the top", 50, 2, false, false, true, 0, 0, 101.01f, 11.01f, k50},
        {"from the bottom", 50, 3, false, false, true, 0, 10, 101.01f, 21.01f, k50},
        {"zero: nothing", 0, 0, false, false, false, 0, 0, 0, 0, 0},
        {"below zero: nothing", -20, 0, false, false, false, 0, 0, 0, 0, 0},
    };
    for (const BarCase& c : cases) {
        Draw_Healthbar(0, 0, 100, 20, c.amount, kBack, k0, k50, k100, c.direction, c.back, c.border);
        const std::vector<Draw> d = Drawn();
        // With no back asked for, an amount of zero or less must leave the device without a single
        // draw, not with an empty one.
        if (!c.bar) {
            EXPECT_TRUE(d.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(d.size(), 1u) << c.name;
        ExpectAt(d[0].at, FanAsList({{c.x1, c.y1}, {c.x2, c.y1}, {c.x2, c.y2}, {c.x1, c.y2}, {c.x1, c.y1}}), c.name);
        for (uint32_t col : d[0].colours) EXPECT_EQ(col, 0xFF000000u | c.colour) << c.name;
    }
}

TEST_F(PrimitivesTest, HealthBarBackAndBorders) {
    const uint32_t kBack = 0x404040;
    // Amount 0: only the back and its border.
    Draw_Healthbar(0, 0, 100, 20, 0, kBack, 1, 2, 3, 0, true, true);
    std::vector<Draw> d = Drawn();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].topology, uint32_t(kTopology_TriangleList));
    for (uint32_t c : d[0].colours) EXPECT_EQ(c, 0xFF404040u);
    EXPECT_EQ(d[1].topology, uint32_t(kTopology_LineStrip));
    for (uint32_t c : d[1].colours) EXPECT_EQ(c, kBlackOpaque);

    // A bar with back and border: back, back border, bar, bar border.
    Draw_Healthbar(0, 0, 100, 20, 40, kBack, 0x0000FF, 0x0000FF, 0x0000FF, 0, true, true);
    d = Drawn();
    // All three levels are the same red, so the bar's colour does not depend on the amount 40 and
    // its border can be told by position alone.
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[2].colours[0], 0xFF0000FFu);
    // The border follows the bar, not the whole box: its right edge is 40 + 1.01, where the back
    // would reach 101.01.
    ExpectAt(d[3].at, {{0, 0}, {41.01f, 0}, {41.01f, 21.01f}, {0, 21.01f}, {0, 0}}, "bar border");

    // A border without a back outlines the bar only.
    Draw_Healthbar(0, 0, 100, 20, 40, kBack, 0x0000FF, 0x0000FF, 0x0000FF, 0, false, true);
    d = Drawn();
    // Just the bar and its outline; leaving out the back drops the back's own border as well.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[1].topology, uint32_t(kTopology_LineStrip));
}

// ---- clears ----

class PrimitiveClearTest : public PrimitivesTest {
protected:
    void SetUp() override {
        PrimitivesTest::SetUp();
        ASSERT_TRUE(graphicstest::StartBackBuffer(*dev, 64, 32));
        // Read before it is replaced, so TearDown can hand the four values back in the same order.
        Graphics_GetViewport(&viewport_[0], &viewport_[1], &viewport_[2], &viewport_[3]);
        Graphics_SetViewport(0, 0, 64, 32);
        dev->ClearRecords();
    }
    void TearDown() override {
        // Waiting shapes go out while the test's viewport and back buffer still exist; after that,
        // set-up is undone in reverse order.
        Batch_Flush();
        Graphics_SetViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        graphicstest::StopBackBuffer(*dev);
        PrimitivesTest::TearDown();
    }
    int32_t viewport_[4] = {};
};

TEST_F(PrimitiveClearTest, ClearsDrawWhatIsPendingFirstAndKeepOrSetTheAlpha) {
    struct Case {
        const char* name;
        std::function<void()> clear;
        uint32_t colour;
    };
    // ClearAlpha puts its own alpha in the top byte: 0.5 becomes 0x7F in place of 0xAA, 3.0 is
    // held to 0xFF and -1.0 to 0. Draw_Clear passes the top byte on, even when it is 0.
    const std::vector<Case> cases = {
        {"as given", [] { Draw_Clear(0x00123456u); }, 0x00123456u},
        {"alpha half", [] { Draw_ClearAlpha(0xAA0000FFu, 0.5f); }, 0x7F0000FFu},
        {"alpha above one", [] { Draw_ClearAlpha(0x00FF00u, 3.0f); }, 0xFF00FF00u},
        {"alpha below zero", [] { Draw_ClearAlpha(0x00FF00u, -1.0f); }, 0x0000FF00u},
    };
    for (const Case& c : cases) {
        // Left in the batch on purpose: the test does not flush, so the clear itself has to send
        // it.
        Draw_Rectangle(0, 0, 4, 4, false);
        c.clear();
        EXPECT_EQ(GR_D3D_LastClearColour(), c.colour) << c.name;
        // The rectangle reached the device before the clear.
        const auto& records = dev->Records();
        // Positions of the first draw and the first clear among the records, or -1 when there is
        // none.
        int32_t draw = -1, clear = -1;
        for (int32_t i = 0; i < int32_t(records.size()); ++i) {
            if (records[i].kind == GPURecordKind::Draw && draw < 0) draw = i;
            if (records[i].kind == GPURecordKind::ClearTarget && clear < 0) clear = i;
        }
        // Needed beside the next check, which would also hold with draw at -1, that is, if the
        // rectangle never arrived.
        EXPECT_GE(draw, 0) << c.name;
        EXPECT_GT(clear, draw) << c.name;
        dev->ClearRecords();
    }
}

// ---- colour packers ----

TEST(PrimitiveColours, MakeRGBAndPack3) {
    struct Case {
        // Signed and wider than a byte, so cases can go below 0 and above 255.
        int32_t r, g, b;
        uint32_t rgb, pack;
    };
    // Both put red in the low byte, green at bit 8 and blue at bit 16. MakeRGB lets large values
    // spill: 0x1FF in blue gives 0x1FF0000, and a red of -1 sets all 32 bits. Pack3 keeps one byte
    // of each: 300 is 0x12C, so 0x2C stays. For green, 0x1000001 modulo 2^24 is 1, which shifts to
    // 0x100.
    const Case cases[] = {
        {255, 0, 0, 0x0000FFu, 0x0000FFu},
        {0, 255, 0, 0x00FF00u, 0x00FF00u},
        {0, 0, 255, 0xFF0000u, 0xFF0000u},
        {300, 0, 0, 300u, 0x00002Cu},                  // no clamping; the packer keeps the low byte
        {0, 0x1000001, 0, 0x100u, 0x000100u},          // green modulo 2^24 before the shift
        {-1, 0, 0, 0xFFFFFFFFu, 0x0000FFu},
        {0, 0, 0x1FF, 0x1FF0000u, 0xFF0000u},
        {0x12, 0x34, 0x56, 0x563412u, 0x563412u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Colour_MakeRGB(c.r, c.g, c.b), c.rgb) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(Colour_Pack3(c.r, c.g, c.b), c.pack) << c.r << "," << c.g << "," << c.b;
    }
}

}  // namespace test_primitives
