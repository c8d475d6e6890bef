// The shape, path, primitive and vector-sprite built-ins on the recording
// device: each shape built-in draws what its core draws with the arguments in
// their order, the short forms' radius, the outlines read as numbers above 0
// or as bools, the health bar's middle colour, the paths (absolute, moved,
// closed, missing), the scripted primitives through their built-ins, and the
// vector-sprite shapes (missing sprites reported, nothing drawn, a bool-kind
// miss).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/builtins/GraphicsBuiltins.h"
#include "engine/code/BuiltinTable.h"
#include "engine/code/ErrorReport.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/Primitives.h"
#include "engine/graphics/Transform.h"
#include "engine/path/PathTable.h"
#include "engine/sprite/SpriteTable.h"
#include "tests/engine/BuiltinCallTestSupport.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/TextureTestSupport.h"

namespace test_shape_builtins {

using builtincall::Arg;

// One draw as the device saw it.
struct Drawn {
    // Two draws are equal when the topology, the stride and every vertex byte agree, so a vertex
    // in another order or a slightly different colour counts as a difference.
    uint32_t topology;
    uint32_t stride;
    std::vector<uint8_t> bytes;
    bool operator==(const Drawn&) const = default;
};

class ShapeBuiltinsTest : public texturetest::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so this one has to stop by
        // itself before it uses the device.
        if (HasFatalFailure()) return;
        savedPrecision_ = Draw_GetCirclePrecision();
        // A fixed precision keeps the number of circle segments the same in each test. It is a
        // global setting, so the old value is kept for TearDown.
        Draw_SetCirclePrecision(24);
        Draw_ResetState();
        GR_3D_SetDepth(0.0f);
        // The table is emptied first, so the graphics built-ins are registered into a fresh one.
        Function_FreeTable();
        Function_Graphics_Init();
        Path_Init();
        Error_ResetState();
        // Errors and draws are cleared last, so a test starts with nothing left over from the
        // set-up.
        dev->ClearRecords();
    }
    void TearDown() override {
        // What is still batched goes out while the sprites and paths exist, and does not run into
        // the next test.
        Batch_Flush();
        Error_ResetState();
        Sprite_FreeAll();
        Path_FreeAll();
        Function_FreeTable();
        Draw_ResetState();
        Draw_SetCirclePrecision(savedPrecision_);
        DeviceTest::TearDown();
    }

    // The draws made since the last call.
    std::vector<Drawn> Draws() {
        // Shapes are batched, so without the flush the device would not yet have recorded them.
        Batch_Flush();
        std::vector<Drawn> out;
        for (int32_t i = 0; i < dev->DrawCount(); ++i) {
            const GPURecord& r = dev->DrawAt(i);
            out.push_back({r.draw.topology, r.draw.stride, r.bytes});
        }
        // The records are dropped after their bytes have been copied into out. This makes each
        // call return just what was drawn since the one before.
        dev->ClearRecords();
        return out;
    }
    // The vertex type must be the one the shape is drawn with: ColourVertex for paths, BatchVertex
    // for the health bar and the primitives.
    template <class Vertex>
    std::vector<Vertex> Vertices() { return graphicstest::TakeDrawnVertices<Vertex>(*dev); }
    // For built-ins that take only numbers and return nothing. A result other than undefined fails
    // the test.
    static void Call(const char* name, const std::vector<double>& numbers) {
        std::vector<Arg> args(numbers.begin(), numbers.end());
        builtincall::ExpectUndefined(name, args);
    }
    // The text pointer is null when no error has been set. It is turned into an empty string here,
    // as a std::string cannot be built from null.
    static std::string LastError() { return error_last.GetStringText() ? error_last.GetStringText() : ""; }

private:
    // Googletest runs TearDown even when SetUp stopped early, so this starting value is what gets
    // restored in that case.
    int32_t savedPrecision_ = 24;
};

TEST_F(ShapeBuiltinsTest, EachShapeDrawsWhatItsCoreDrawsWithTheArgumentsInOrder) {
    struct Case {
        const char* name;
        std::vector<double> args;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*core)();
    };
    // The coordinates in most rows differ from one another, so two arguments passed in the wrong
    // order change the vertices. In the health bar rows the middle colour goes channel by channel:
    // 0x0000FF and 0x00FF00 each give 127.5 in the lowest two channels, rounded to 0x80, hence
    // 0x008080.
    const Case cases[] = {
        {"draw_point", {3, 4}, [] { Draw_Point(3, 4); }},
        {"draw_point_color", {3, 4, 0x123456}, [] { Draw_PointColour(3, 4, 0x123456); }},
        {"draw_point_colour", {5, 1, 0xFF}, [] { Draw_PointColour(5, 1, 0xFF); }},
        {"draw_line", {1, 2, 30, 40}, [] { Draw_Line(1, 2, 30, 40); }},
        {"draw_line_color", {1, 2, 30, 40, 0xFF, 0xFF00}, [] { Draw_LineColour(1, 2, 30, 40, 0xFF, 0xFF00); }},
        {"draw_line_width", {1, 2, 30, 40, 3}, [] { Draw_LineWidth(1, 2, 30, 40, 3); }},
        {"draw_line_width_colour", {1, 2, 30, 40, 3, 0xFF, 0xFF0000},
         [] { Draw_LineWidthColour(1, 2, 30, 40, 3, 0xFF, 0xFF0000); }},
        {"draw_rectangle", {1, 2, 30, 40, 0}, [] { Draw_Rectangle(1, 2, 30, 40, false); }},
        {"draw_rectangle", {1, 2, 30, 40, 1}, [] { Draw_Rectangle(1, 2, 30, 40, true); }},
        // Outlines read as bools: 0.3 is not true.
        {"draw_rectangle", {1, 2, 30, 40, 0.3}, [] { Draw_Rectangle(1, 2, 30, 40, false); }},
        {"draw_rectangle_color", {1, 2, 30, 40, 1, 2, 3, 4, 1},
         [] { Draw_RectangleColour(1, 2, 30, 40, 1, 2, 3, 4, true); }},
        {"draw_rectangle_colour", {1, 2, 30, 40, 1, 2, 3, 4, 0},
         [] { Draw_RectangleColour(1, 2, 30, 40, 1, 2, 3, 4, false); }},
        // The short round rectangles take a radius of 10 whatever the size.
        {"draw_roundrect", {0, 0, 200, 120, 0}, [] { Draw_RoundRectExt(0, 0, 200, 120, 10, 10, false); }},
        {"draw_roundrect", {5, 5, 9, 8, 1}, [] { Draw_RoundRectExt(5, 5, 9, 8, 10, 10, true); }},
        {"draw_roundrect_color", {0, 0, 200, 120, 0xFF, 0xFF00, 0},
         [] { Draw_RoundRectColourExt(0, 0, 200, 120, 10, 10, 0xFF, 0xFF00, false); }},
        {"draw_roundrect_colour_ext", {0, 0, 200, 120, 30, 16, 0xFF, 0xFF00, 1},
         [] { Draw_RoundRectColourExt(0, 0, 200, 120, 30, 16, 0xFF, 0xFF00, true); }},
        // draw_roundrect_ext and draw_triangle outline for any number above 0.
        {"draw_roundrect_ext", {0, 0, 200, 120, 30, 16, 0.3}, [] { Draw_RoundRectExt(0, 0, 200, 120, 30, 16, true); }},
        {"draw_roundrect_ext", {0, 0, 200, 120, 30, 16, -1}, [] { Draw_RoundRectExt(0, 0, 200, 120, 30, 16, false); }},
        {"draw_triangle", {0, 0, 20, 0, 10, 15, 0.5}, [] { Draw_Triangle(0, 0, 20, 0, 10, 15, true); }},
        {"draw_triangle", {0, 0, 20, 0, 10, 15, 0.2}, [] { Draw_Triangle(0, 0, 20, 0, 10, 15, true); }},
        {"draw_triangle", {0, 0, 20, 0, 10, 15, -1}, [] { Draw_Triangle(0, 0, 20, 0, 10, 15, false); }},
        {"draw_triangle", {0, 0, 20, 0, 10, 15, 0}, [] { Draw_Triangle(0, 0, 20, 0, 10, 15, false); }},
        {"draw_triangle_color", {0, 0, 20, 0, 10, 15, 1, 2, 3, 0.3},
         [] { Draw_TriangleColour(0, 0, 20, 0, 10, 15, 1, 2, 3, false); }},
        {"draw_triangle_colour", {0, 0, 20, 0, 10, 15, 1, 2, 3, 1},
         [] { Draw_TriangleColour(0, 0, 20, 0, 10, 15, 1, 2, 3, true); }},
        {"draw_circle", {50, 40, 12, 0}, [] { Draw_Circle(50, 40, 12, false); }},
        {"draw_circle", {50, 40, 12, 1}, [] { Draw_Circle(50, 40, 12, true); }},
        {"draw_circle_color", {50, 40, 12, 0xFF, 0xFF00, 0}, [] { Draw_CircleColour(50, 40, 12, 0xFF, 0xFF00, false); }},
        {"draw_ellipse", {10, 20, 70, 45, 1}, [] { Draw_Ellipse(10, 20, 70, 45, true); }},
        {"draw_ellipse_colour", {10, 20, 70, 45, 0xFF, 0xFF00, 0},
         [] { Draw_EllipseColour(10, 20, 70, 45, 0xFF, 0xFF00, false); }},
        {"draw_arrow", {0, 0, 40, 30, 8}, [] { Draw_Arrow(0, 0, 40, 30, 8); }},
        {"draw_button", {0, 0, 40, 30, 1}, [] { Draw_Button(0, 0, 40, 30, true); }},
        {"draw_button", {0, 0, 40, 30, 0}, [] { Draw_Button(0, 0, 40, 30, false); }},
        // The middle colour is the halfway merge of the two ends.
        {"draw_healthbar", {0, 0, 100, 10, 30, 0x404040, 0x0000FF, 0x00FF00, 0, 1, 1},
         [] { Draw_Healthbar(0, 0, 100, 10, 30, 0x404040, 0x0000FF, 0x008080, 0x00FF00, 0, true, true); }},
        {"draw_healthbar", {0, 0, 100, 10, 75, 0x404040, 0x0000FF, 0x00FF00, 2, 0, 1},
         [] { Draw_Healthbar(0, 0, 100, 10, 75, 0x404040, 0x0000FF, 0x008080, 0x00FF00, 2, false, true); }},
    };
    for (const Case& c : cases) {
        // Several rows share a name and differ in the outline value at the end, so the trace shows
        // the last argument too.
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.args.back()));
        Call(c.name, c.args);
        // The built-in's draws are taken before the core is called. Otherwise both would end up in
        // one list, and perhaps in one batch.
        const std::vector<Drawn> byBuiltin = Draws();
        c.core();
        const std::vector<Drawn> byCore = Draws();
        // Two empty lists would be equal, so the comparison means something only when the core has
        // really drawn.
        ASSERT_FALSE(byCore.empty());
        EXPECT_TRUE(byBuiltin == byCore);
    }
    // An outline and a filled shape differ, so the table above tells them apart.
    Draw_Triangle(0, 0, 20, 0, 10, 15, true);
    // The two triangles have the same corners, so the outline flag alone makes the lists differ.
    const std::vector<Drawn> outline = Draws();
    Draw_Triangle(0, 0, 20, 0, 10, 15, false);
    EXPECT_FALSE(outline == Draws());
}

TEST_F(ShapeBuiltinsTest, TheHealthBarsMiddleColourRoundsHalvesToEven) {
    // Black to red: 127.5 becomes 128, the colour the bar shows at 50.
    Call("draw_healthbar", {0, 0, 100, 10, 50, 0, 0, 0xFF, 0, 0, 0});
    // The last two arguments turn off the back and the border, so the vertices taken here belong
    // to the bar alone.
    const std::vector<BatchVertex> bar = Vertices<BatchVertex>();
    // Without this check the loop below would pass on a bar that drew nothing.
    ASSERT_FALSE(bar.empty());
    // The vertex colour has alpha in the top byte and red in the lowest, so a half red that is
    // opaque reads 0xFF000080.
    for (const BatchVertex& v : bar) EXPECT_EQ(v.colour, 0xFF000080u);

    // Past 50 the bar blends the middle and the maximum: at 75 halfway again.
    Call("draw_healthbar", {0, 0, 100, 10, 75, 0, 0, 0xFF, 0, 0, 0});
    const std::vector<BatchVertex> upper = Vertices<BatchVertex>();
    ASSERT_FALSE(upper.empty());
    for (const BatchVertex& v : upper) EXPECT_EQ(v.colour, 0xFF0000C0u);  // (128 + 255) / 2 = 191.5 -> 192
}

// A path's vertices lie on the path itself (or on it moved to its start):
// lines take the primitive offset, a path does not.
TEST_F(ShapeBuiltinsTest, PathsDrawAsOneStripAbsoluteOrMovedToTheirStart) {
    // Path_New's number is kept as a double because the script call takes doubles. Path_Get needs
    // it cast back to an integer.
    const double line = Path_New();
    PathResource* path = Path_Get(static_cast<int32_t>(line));
    ASSERT_NE(path, nullptr);
    // An open path ends at its last point, so the strip must not run back to (10, 20).
    path->SetClosed(false);
    path->AddPoint(10, 20, 100);
    path->AddPoint(50, 20, 100);  // 40 pixels: a point every 4, ends included

    Draw_SetColour(0x00FF00);
    Call("draw_path", {line, 500, 600, 1});  // absolute: x and y play no part
    std::vector<ColourVertex> v = Vertices<ColourVertex>();
    // The length of 40 at one point every 4 gives ten points. With both ends included they are
    // nine steps of 40 / 9, about 4.44, apart.
    ASSERT_EQ(v.size(), 10u);
    for (size_t i = 0; i < v.size(); ++i) {
        // Point 0 is at x = 10 and point 9 at 10 + 40 = 50, so the strip reaches both ends
        // exactly.
        EXPECT_NEAR(v[i].x, 10 + 40.0f * static_cast<float>(i) / 9.0f, 1e-3) << i;
        EXPECT_NEAR(v[i].y, 20.0f, 1e-4) << i;
        EXPECT_EQ(v[i].colour, 0xFF00FF00u);
    }

    Call("draw_path", {line, 100, 200, 0});  // moved so that it starts at (100, 200)
    v = Vertices<ColourVertex>();
    ASSERT_EQ(v.size(), 10u);
    // The whole path is moved by (100 - 10, 200 - 20) = (90, 180). Its end goes from (50, 20) to
    // (140, 200), and its length and point count stay the same.
    EXPECT_NEAR(v.front().x, 100.0f, 1e-3);
    EXPECT_NEAR(v.front().y, 200.0f, 1e-3);
    EXPECT_NEAR(v.back().x, 140.0f, 1e-3);
    EXPECT_NEAR(v.back().y, 200.0f, 1e-3);

    // A closed square comes back to its start: one point more.
    const double square = Path_New();
    PathResource* closed = Path_Get(static_cast<int32_t>(square));
    closed->SetClosed(true);
    // Four sides of 10 give a length of 40, the same as the line above, so the extra point comes
    // from the closing and not from the length.
    for (const auto& p : {std::pair{0, 0}, std::pair{10, 0}, std::pair{10, 10}, std::pair{0, 10}})
        closed->AddPoint(static_cast<float>(p.first), static_cast<float>(p.second), 100);
    Call("draw_path", {square, 0, 0, 1});
    v = Vertices<ColourVertex>();
    // Ten steps of 4 need eleven points, and the last one falls on the first again.
    ASSERT_EQ(v.size(), 11u);
    EXPECT_NEAR(v.back().x, v.front().x, 1e-3);
    EXPECT_NEAR(v.back().y, v.front().y, 1e-3);
    EXPECT_NEAR(v.front().x, 0.0f, 1e-3);
    EXPECT_NEAR(v.front().y, 0.0f, 1e-3);
    // Point 5 lies 5 * 4 = 20 along the outline, which is two whole sides.
    EXPECT_NEAR(v[5].x, 10.0f, 1e-3);  // halfway round: the opposite corner
    EXPECT_NEAR(v[5].y, 10.0f, 1e-3);

    // A path without points draws nothing and says nothing.
    const double empty = Path_New();
    // The index is valid here, so this is a different case from a missing path, which is reported.
    Call("draw_path", {empty, 0, 0, 1});
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(LastError(), "");
}

TEST_F(ShapeBuiltinsTest, AMissingPathIsReportedAndNothingIsDrawn) {
    // This test makes no path, so 0 is missing as well, next to a negative index and one further
    // up.
    for (double index : {0.0, -1.0, 12.0}) {
        Error_ResetState();
        Call("draw_path", {index, 0, 0, 0});
        EXPECT_NE(LastError().find("Trying to drawn non-existing path."), std::string::npos) << LastError();
        // The report is not a fatal one: the text is set, and the call still returns undefined as
        // Call expects.
        EXPECT_EQ(LastError().find("FATAL"), std::string::npos);
        EXPECT_TRUE(Draws().empty());
    }
}

TEST_F(ShapeBuiltinsTest, ScriptedPrimitivesGoThroughTheBuilder) {
    // draw_primitive_begin opens the primitive, the vertex calls add to it in order, and
    // draw_primitive_end hands it over for drawing.
    Call("draw_primitive_begin", {4});  // triangle list
    Call("draw_vertex", {1, 2});
    Call("draw_vertex_color", {3, 4, 0x0000FF, 0.5});
    Call("draw_vertex_colour", {5, 6, 0x00FF00, 1});
    Call("draw_vertex_texture", {7, 8, 0.25, 0.75});
    Call("draw_vertex_texture_colour", {9, 10, 0.5, 0.5, 0xFF0000, 0});
    // The builder counts vertices as they are added, so all five are there before the end call
    // cuts them to whole triangles.
    EXPECT_EQ(Primitive_VertexCount(), 5);
    Call("draw_primitive_end", {});
    const std::vector<BatchVertex> v = Vertices<BatchVertex>();
    // Five vertices make one triangle, and the last two are left out. That is why the colours of
    // the two textured vertices are not checked here.
    ASSERT_EQ(v.size(), 3u);  // whole triangles only
    EXPECT_FLOAT_EQ(v[0].x, 1.0f);
    EXPECT_FLOAT_EQ(v[0].y, 2.0f);
    // draw_vertex brings no colour of its own. The draw colour is opaque black after the reset in
    // SetUp.
    EXPECT_EQ(v[0].colour, 0xFF000000u);  // the draw colour
    // An alpha of 0.5 gives 127.5, which is cut to 127 = 0x7F here, while the health bar's colours
    // round the same half up to 0x80.
    EXPECT_EQ(v[1].colour, 0x7F0000FFu);
    EXPECT_EQ(v[2].colour, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(v[2].x, 5.0f);

    // The same textured forms are used again in a line strip, which has no whole-triangle rule, so
    // both vertices reach the device.
    Call("draw_primitive_begin_texture", {3, -1});  // line strip, no texture
    Call("draw_vertex_texture", {7, 8, 0.25, 0.75});
    Call("draw_vertex_texture_color", {9, 10, 0.5, 0.5, 0xFF0000, 0});
    Call("draw_primitive_end", {});
    const std::vector<BatchVertex> strip = Vertices<BatchVertex>();
    ASSERT_EQ(strip.size(), 2u);
    // With no texture there is no page to map into, and the coordinates arrive as the script gave
    // them.
    EXPECT_FLOAT_EQ(strip[0].u, 0.25f);
    EXPECT_FLOAT_EQ(strip[0].v, 0.75f);
    // An alpha of 0 clears the top byte, but the vertex is kept and drawn.
    EXPECT_EQ(strip[1].colour, 0x00FF0000u);
}

TEST_F(ShapeBuiltinsTest, ATextureValueGivenAsANumberMapsTheVerticesIntoItsPage) {
    const int32_t slot = graphicstest::MakeFilledTexture(48, 20, 0xFF808080u);
    ASSERT_GE(slot, 0);
    // The entry is the part of the texture that starts at (4, 2) and is 20 wide and 10 high. The
    // coordinates 0 to 1 of a vertex are meant to cover just this part.
    TexturePageEntry entry{4, 2, 20, 10, 0, 0, 20, 10, 20, 10, static_cast<int16_t>(slot)};
    const int64_t value = TextureValue_Of(&entry);
    // The value goes through the script call as a double, which holds whole numbers exactly up to
    // 2^53. The neighbouring value + 1 in the table therefore stays a different number.
    ASSERT_GT(value, int64_t(1) << 32) << "a value that a 32-bit read would cut";
    const TextureSlot* s = Texture_GetSlot(slot);
    ASSERT_NE(s, nullptr);

    struct Case {
        double texture;
        // In the first case 0.5 of the width is 10, plus 4 is texel 14, and 0.25 of the height is
        // 2.5, plus 2 is texel 4.5. Each is then scaled by the texel size of the whole texture.
        float u, v;  // expected for (0.5, 0.25)
    };
    const Case cases[] = {
        {static_cast<double>(value), (20 * 0.5f + 4) * s->texelWidth, (10 * 0.25f + 2) * s->texelHeight},
        {static_cast<double>(value + 1), 0.5f, 0.25f},  // never handed out: no texture, stored as given
        {-1, 0.5f, 0.25f},
    };
    for (const Case& c : cases) {
        Call("draw_primitive_begin_texture", {1, c.texture});  // point list
        Call("draw_vertex_texture", {3, 4, 0.5, 0.25});
        Call("draw_primitive_end", {});
        const std::vector<BatchVertex> v = Vertices<BatchVertex>();
        // One point gives one vertex, also when the texture value is unknown, so a bad value does
        // not stop the primitive.
        ASSERT_EQ(v.size(), 1u) << c.texture;
        EXPECT_NEAR(v[0].u, c.u, 1e-6) << c.texture;
        EXPECT_NEAR(v[0].v, c.v, 1e-6) << c.texture;
    }
    // The entry is a local and its value is held by the engine, so it is forgotten before the
    // entry goes out of scope and before its texture is freed.
    TextureValue_Forget(&entry, 1);
    Texture_Free(slot);
}

TEST_F(ShapeBuiltinsTest, VectorShapesReportMissingSpritesAndDrawNothing) {
    struct Case {
        const char* name;
        // The number of arguments the routine is called with. All of them are filled with 1, and
        // then the sprite and, for draw_shape_string, the text are put in their places.
        int argc;
    };
    const Case cases[] = {{"draw_shape", 12}, {"draw_shape_string", 11}, {"collision_shape", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Arg> args(static_cast<size_t>(c.argc), Arg(1));
        args[0] = Arg(7);  // no sprite 7
        // The third argument of draw_shape_string is a string, so the number put there by the
        // filling is replaced.
        if (std::string(c.name) == "draw_shape_string") args[2] = Arg("text");
        Error_ResetState();
        // The full builtincall::Call is used instead of the fixture's Call, because one argument
        // can be a string and the result's kind has to be looked at.
        ScriptValue r = builtincall::Call(c.name, args);
        // With the sprite missing, collision_shape returns undefined as well, and gives its bool
        // only when the sprite exists.
        EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
        r.Free();
        EXPECT_NE(LastError().find("Trying to draw non-existing sprite."), std::string::npos) << LastError();
        EXPECT_EQ(LastError().find("FATAL"), std::string::npos);

        // On a sprite that exists: nothing drawn, nothing said.
        const int32_t sprite = Sprite_New();
        ASSERT_TRUE(Sprite_IsValid(sprite));
        args[0] = Arg(sprite);
        // The report about sprite 7 is cleared here, or the check for an empty text below would
        // find it.
        Error_ResetState();
        r = builtincall::Call(c.name, args);
        if (std::string(c.name) == "collision_shape") {
            EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindBool));  // a bool, not a number
            // The bool is read through the real field, where false is 0.0.
            EXPECT_EQ(r.real, 0.0);
        } else {
            EXPECT_EQ(r.Kind(), static_cast<uint32_t>(kKindUndefined));
        }
        r.Free();
        EXPECT_EQ(LastError(), "");
        EXPECT_TRUE(Draws().empty());
        // The sprites are freed in each round, so the next case starts without any and its index 7
        // is missing again.
        Sprite_FreeAll();
    }
}

}  // namespace test_shape_builtins
