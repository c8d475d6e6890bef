// The sprite built-ins through the real start-up: sprite_add of a PNG strip
// in the game's folder appends a sprite after the loaded ones, whose frame
// count and width the readers give; a missing file gives -1.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/code/BuiltinTable.h"
#include "engine/code/Calls.h"
#include "tests/engine/graphics/PngTestSupport.h"

namespace wiring_sprite_builtins {

enum Ref { kAdd, kNumber, kWidth, kHeight, kRefCount };
BuiltinRefEntry g_refs[kRefCount] = {
    {"sprite_add", -7}, {"sprite_get_number", -7}, {"sprite_get_width", -7}, {"sprite_get_height", -7}};

// The bound call's result as a number (-99 for a value of another kind).
double CallBound(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

struct Seen {
    double added = -2, number = -2, width = -2, height = -2, missing = -2;
};
Seen g_seen;

double Read(Ref ref, CInstance* self, double index) { return CallBound(ref, self, {index}); }

void Probe(CInstance* self, CInstance*) {
    // file, frames, remove background, smooth, x origin, y origin
    g_seen.added = CallBound(kAdd, self, {"strip.png", 4, 0, 0, 0, 0});
    g_seen.number = Read(kNumber, self, g_seen.added);
    g_seen.width = Read(kWidth, self, g_seen.added);
    g_seen.height = Read(kHeight, self, g_seen.added);
    g_seen.missing = CallBound(kAdd, self, {"absent.png", 1, 0, 0, 0, 0});
    rungame::EndGame(0);
}

class SpriteBuiltinWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
};

TEST_F(SpriteBuiltinWiring, SpriteAddOfAPngInTheGameFolder) {
    // A 24 x 5 strip: four frames of 6 x 5.
    const std::vector<uint32_t> pixels(24 * 5, 0xFF336699u);
    const std::vector<uint8_t> png = pngtest::EncodePng(pixels, 24, 5);
    WriteGameFile("strip.png", std::string(png.begin(), png.end()));
    AddSprite("s_wall", 4, 4);
    AddSprite("s_floor", 4, 4);
    AddObject("o_probe", {{kEventStep, 0, Probe}});
    Place(AddRoom("r_main"), "o_probe", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    ASSERT_GE(g_refs[kAdd].index, 0);
    EXPECT_EQ(g_seen.added, 2) << "after the two loaded sprites";
    EXPECT_EQ(g_seen.number, 4);
    EXPECT_EQ(g_seen.width, 6);
    EXPECT_EQ(g_seen.height, 5);
    EXPECT_EQ(g_seen.missing, -1);
}

}  // namespace wiring_sprite_builtins
