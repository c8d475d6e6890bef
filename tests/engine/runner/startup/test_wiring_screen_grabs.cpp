// Screen grabs through the real start-up, headless: in the Draw event of a
// 320 x 240 view shown at 640 x 480, sprite_create_from_screen,
// sprite_add_from_screen and background_create_from_screen of the whole
// window cut their grab to the view's size (less x and y), and a view wider
// than its port is cut to the drawable area.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <string>
#include <vector>

#include "engine/graphics/Display.h"
#include "engine/room/Room.h"

namespace wiring_screen_grabs {

constexpr int32_t kEventDraw = 8;

enum Ref {
    kSpriteCreate,
    kSpriteAdd,
    kBackgroundCreate,
    kSpriteWidth,
    kSpriteHeight,
    kSpriteNumber,
    kBackgroundWidth,
    kBackgroundHeight,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"sprite_create_from_screen", -7}, {"sprite_add_from_screen", -7}, {"background_create_from_screen", -7},
    {"sprite_get_width", -7},          {"sprite_get_height", -7},      {"sprite_get_number", -7},
    {"background_get_width", -7},      {"background_get_height", -7}};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// Width and height of a grab (and a sprite's frame count; 1 for a background).
struct Size {
    double width = -2, height = -2, frames = -2;
    bool operator==(const Size&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Size& s) {
    return os << s.width << "x" << s.height << " (" << s.frames << " frames)";
}

struct Seen {
    int32_t drawableWidth = -1, drawableHeight = -1;
    Size created, offset, added, background;
};
Seen g_seen;
// What every grab asks for: the window's whole area, or more.
int32_t g_askWidth = 0, g_askHeight = 0;

Size SpriteSize(CInstance* self, double sprite) {
    if (sprite < 0) return Size{-1, -1, -1};
    return Size{Call(kSpriteWidth, self, {sprite}), Call(kSpriteHeight, self, {sprite}),
                Call(kSpriteNumber, self, {sprite})};
}

void GrabDraw(CInstance* self, CInstance*) {
    if (g_seen.drawableWidth >= 0) return;  // the first draw grabs
    g_seen.drawableWidth = Graphics_Display().drawableWidth;
    g_seen.drawableHeight = Graphics_Display().drawableHeight;
    const double w = g_askWidth, h = g_askHeight;
    // x, y, width, height, remove background, smooth, x origin, y origin
    g_seen.created = SpriteSize(self, Call(kSpriteCreate, self, {0, 0, w, h, 0, 0, 0, 0}));
    g_seen.offset = SpriteSize(self, Call(kSpriteCreate, self, {100, 40, w, h, 0, 0, 0, 0}));
    // Nothing grabbed off the screen: a new sprite without frames, which the
    // first added frame gives its size.
    const double empty = Call(kSpriteCreate, self, {100000, 0, 4, 4, 0, 0, 0, 0});
    if (empty >= 0) Call(kSpriteAdd, self, {empty, 0, 0, w, h, 0, 0});
    g_seen.added = SpriteSize(self, empty);
    // x, y, width, height, transparent, smooth
    const double background = Call(kBackgroundCreate, self, {0, 0, w, h, 0, 0});
    g_seen.background = background < 0 ? Size{-1, -1, -1}
                                        : Size{Call(kBackgroundWidth, self, {background}),
                                               Call(kBackgroundHeight, self, {background}), 1};
    rungame::EndGame(0);
}

class ScreenGrabWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
    }
    // A room of one visible view of (width, height) shown in a port of
    // (portWidth, portHeight); the probe grabs in its Draw event.
    void MakeGame(int32_t width, int32_t height, int32_t portWidth, int32_t portHeight) {
        On(AddObject("o_grab"), kEventDraw, 0, Event("tsl_Object_o_grab_Draw_0", GrabDraw));
        RoomDesc& room = AddRoom("r_view", 1280, 720);
        room.flags = kRoomFlagViewsEnabled;
        RoomViewDesc view;
        view.visible = true;
        view.width = width, view.height = height;  // at (0, 0): its bounds are as wide as it is
        view.portWidth = portWidth, view.portHeight = portHeight;
        room.views.push_back(view);
        Place(room, "o_grab", 40, 40);
    }
};

TEST_F(ScreenGrabWiring, GrabsInAViewsDrawAreCutToTheViewsSizeAndTheDrawableArea) {
    struct Case {
        const char* what;
        int32_t viewWidth, viewHeight, portWidth, portHeight;
        int32_t askWidth, askHeight;
    };
    // Either way the window is 640 x 480 or 320 x 240 and every grab is cut
    // to 320 x 240 less its x and y: by the view, or by the drawable area.
    const Case cases[] = {{"a small view shown large", 320, 240, 640, 480, 640, 480},
                          {"a large view shown small", 640, 480, 320, 240, 100000, 100000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (&c != cases) StartNewGame();
        MakeGame(c.viewWidth, c.viewHeight, c.portWidth, c.portHeight);
        g_askWidth = c.askWidth, g_askHeight = c.askHeight;
        ASSERT_EQ(Run(), 0) << output;
        ASSERT_EQ(g_seen.drawableWidth, c.portWidth) << output;
        ASSERT_EQ(g_seen.drawableHeight, c.portHeight);
        EXPECT_EQ(g_seen.created, (Size{320, 240, 1}));
        EXPECT_EQ(g_seen.offset, (Size{220, 200, 1})) << "less x and y";
        EXPECT_EQ(g_seen.added, (Size{320, 240, 1}));
        EXPECT_EQ(g_seen.background, (Size{320, 240, 1}));
        EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    }
}

}  // namespace wiring_screen_grabs
