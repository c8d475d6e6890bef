// The room, view, background and game-state built-in variables.
#include "tests/engine/variable/VariableTestSupport.h"

using namespace vartest;

namespace room_variables {

class RoomVariableTest : public VariableTest {
protected:
    // Refers to the room of the fixture's own services. A test that installs other room services
    // must look at the room of those instead, because this one then sees none of the writes.
    RoomSettings& R() { return rooms.standInRoom; }
};

// Writes a value by name and reads it back at the same index. Integer settings round to nearest
// with ties to even (1024.5 gives 1024, 767.5 gives 768), flags become 1 only above 0.5, and
// coordinates pass through a float.
TEST_F(RoomVariableTest, RoomSettingsReadBackNarrowedByTheirRule) {
    struct Case {
        const char* name;
        int32_t index;
        // The value passed to the setter, before any narrowing.
        double written;
        // The value expected back. The comparison is exact, so float-backed settings list the
        // widened float, such as 0.1f, and not the double 0.1.
        double read;
    };
    const Case cases[] = {
        {"room_width", NoArrayIndex, 1024.5, 1024},
        {"room_height", NoArrayIndex, 767.5, 768},
        {"room_persistent", NoArrayIndex, 0.5, 0},
        {"room_persistent", NoArrayIndex, 0.6, 1},
        {"background_color", NoArrayIndex, 0x00FF00, 0x00FF00},
        {"background_color", NoArrayIndex, 4294967295.0, 0},  // outside the int32 range
        {"background_showcolor", NoArrayIndex, -1, 0},
        {"background_showcolour", NoArrayIndex, 2, 1},
        {"view_enabled", NoArrayIndex, 1, 1},
        {"background_visible", 3, 1, 1},
        {"background_foreground", 7, 1, 1},
        {"background_index", 2, 4.5, 4},
        {"background_x", 1, 0.1, static_cast<double>(0.1f)},
        {"background_y", 1, -5.5, -5.5},
        {"background_htiled", 0, 0.4, 0},
        {"background_vtiled", 0, 1.4, 1},
        {"background_xscale", 5, 2, 2},
        {"background_yscale", 5, -1, -1},
        {"background_hspeed", 6, 1.5, 1.5},
        {"background_vspeed", 6, -2, -2},
        {"background_blend", 4, 0xFFFFFF, 0xFFFFFF},
        {"background_blend", 4, 4294967295.0, 0},  // nearest of 0xFFFFFFFF is out of range
        {"background_blend", 4, -1, -1},           // read as signed
        {"background_alpha", 4, 0.3, static_cast<double>(0.3f)},
        {"view_visible", 1, 1, 1},
        {"view_xview", 2, 10.25, 10.25},
        {"view_yview", 2, 0.1, static_cast<double>(0.1f)},
        {"view_wview", 2, 320, 320},
        {"view_hview", 2, 240, 240},
        {"view_xport", 3, 2.5, 2},
        {"view_yport", 3, 3.5, 4},
        {"view_wport", 3, 640, 640},
        {"view_hport", 3, 480, 480},
        {"view_angle", 3, 12.5, 12.5},
        {"view_hborder", 4, 16, 16},
        {"view_vborder", 4, 17, 17},
        {"view_hspeed", 4, -1, -1},
        {"view_vspeed", 4, 5, 5},
        {"view_object", 5, 3, 3},
        {"view_surface_id", 5, 9, 9},
        {"view_camera", 5, 1, 1},
    };
    // The rows share one room, so a row that reuses a name and index overwrites the earlier
    // result. That is harmless because the read follows its own write at once.
    for (const Case& c : cases) {
        EXPECT_TRUE(SetNumber(nullptr, c.name, c.written, c.index)) << c.name;
        EXPECT_EQ(GetNumber(nullptr, c.name, c.index), c.read) << c.name << " written " << c.written;
    }
    // Landed where they name.
    EXPECT_EQ(R().width, 1024);
    // The loop alone would pass if setter and getter agreed on a wrong field. Looking at the
    // struct itself ties the name and index to the member: 4.5 written at index 2 must be 4 in
    // backgrounds[2].
    EXPECT_EQ(R().backgrounds[2].index, 4);
    EXPECT_EQ(R().views[3].xport, 2);
    EXPECT_EQ(R().views[5].camera, 1);
}

// An index outside the slots is neither refused nor clamped to the last slot; it falls back to
// slot 0. Index 7 is still a real slot in the settings table above, while 8, 100 and -1 land in
// slot 0.
TEST_F(RoomVariableTest, IndicesOutsideTheSlotsMeanSlotZero) {
    SetNumber(nullptr, "view_xview", 44);  // no index
    EXPECT_EQ(R().views[0].xview, 44.0f);
    SetNumber(nullptr, "view_yview", 55, 8);
    EXPECT_EQ(R().views[0].yview, 55.0f);
    SetNumber(nullptr, "background_x", 66, -1);
    EXPECT_EQ(R().backgrounds[0].x, 66.0f);
    SetNumber(nullptr, "background_index", 3, 100);
    EXPECT_EQ(R().backgrounds[0].index, 3);
    // Reads follow the same fallback: index 8 gives the 3 that the write at index 100 has just put
    // in slot 0.
    EXPECT_EQ(GetNumber(nullptr, "background_index", 8), 3);
}

// The position, size, port and angle of a view must invalidate the cached view bounds exactly once
// per write. Visibility, borders, speeds, followed object, surface and camera must leave them
// alone.
TEST_F(RoomVariableTest, ViewRectanglesMarkTheViewBoundsStale) {
    struct Case {
        const char* name;
        bool marks;
    };
    const Case cases[] = {
        {"view_xview", true},    {"view_yview", true},    {"view_wview", true},      {"view_hview", true},
        {"view_xport", true},    {"view_yport", true},    {"view_wport", true},      {"view_hport", true},
        {"view_angle", true},    {"view_visible", false}, {"view_hborder", false},   {"view_vborder", false},
        {"view_hspeed", false},  {"view_vspeed", false},  {"view_object", false},    {"view_surface_id", false},
        {"view_camera", false},
    };
    for (const Case& c : cases) {
        // The counter keeps growing over the rows, so the difference around a single write is what
        // counts.
        const int32_t before = graphics.viewBoundsInvalidations;
        SetNumber(nullptr, c.name, 1, 0);
        EXPECT_EQ(graphics.viewBoundsInvalidations - before, c.marks ? 1 : 0) << c.name;
    }
    // view_current comes from the graphics state and not from the room's settings.
    graphics.viewCurrent = 3;
    EXPECT_EQ(GetNumber(nullptr, "view_current"), 3);
}

class SizedRooms final : public VariableRoomServices {
public:
    bool BackgroundSize(int32_t background, int32_t& width, int32_t& height) override {
        // The outputs stay untouched on failure, so the caller has to supply the 0 that the test
        // expects for an unknown background.
        if (background != 2) return false;
        width = 256;
        height = 128;
        return true;
    }
};

// The array index picks a slot, and the slot's background index picks the size. Slot 1 holds
// background 2 and gives 256 by 128; slot 0 holds background 5, has no size and reads 0.
TEST_F(RoomVariableTest, BackgroundSizeIsThatOfTheSlotsBackground) {
    SizedRooms sized;
    // The services are installed by address and this object is local, so the fixture's rooms must
    // be put back before the test returns. The checks in between are EXPECTs, which do not leave
    // the test early.
    VariableServices_SetRooms(&sized);
    sized.standInRoom.backgrounds[1].index = 2;
    sized.standInRoom.backgrounds[0].index = 5;  // names no background
    EXPECT_EQ(GetNumber(nullptr, "background_width", 1), 256);
    EXPECT_EQ(GetNumber(nullptr, "background_height", 1), 128);
    EXPECT_EQ(GetNumber(nullptr, "background_width", 0), 0);
    EXPECT_EQ(GetNumber(nullptr, "background_height", 9), 0);  // slot 0
    VariableServices_SetRooms(&rooms);
}

TEST_F(RoomVariableTest, RoomCaptionIsCopiedInAndOut) {
    EXPECT_EQ(GetString(nullptr, "room_caption"), "");
    {
        Text caption("Level 1");
        EXPECT_TRUE(Set(nullptr, "room_caption", caption.value));
        // Compares addresses, not text: the room must own its own buffer.
        EXPECT_NE(R().caption, caption.value.GetStringText());  // a copy
    }
    // The Text that supplied the caption is gone by now, so this read depends on the room having
    // its own copy.
    EXPECT_STREQ(R().caption, "Level 1");
    EXPECT_EQ(GetString(nullptr, "room_caption"), "Level 1");
    EXPECT_TRUE(SetNumber(nullptr, "room_caption", 5));  // not a string: cleared
    EXPECT_EQ(R().caption, nullptr);
    EXPECT_EQ(GetString(nullptr, "room_caption"), "");
}

// The check works on the rounded value: 0.4 rounds to 0 and is refused, 0.6 rounds to 1 and
// passes. A refused write returns false, leaves the speed as it was and raises an error that does
// not end the run.
TEST_F(RoomVariableTest, RoomSpeedBelowOneIsRefusedWithAnError) {
    R().speed = 30;
    EXPECT_FALSE(SetNumber(nullptr, "room_speed", 0.4));
    EXPECT_EQ(R().speed, 30);
    // Must be an ASSERT, since the text of the value is read next and that needs a string.
    ASSERT_EQ(error_last.Kind(), kKindString);
    const std::string report = error_last.GetStringText();
    EXPECT_NE(report.find("Trying to set the room speed to a value <= 0."), std::string::npos);
    EXPECT_EQ(report.find("FATAL "), std::string::npos);  // not fatal
    EXPECT_TRUE(g_fatal.empty());
    EXPECT_EQ(PendingRoom, kPendingRoomNone);  // the run goes on

    // Clears the first error, so that error_occurred below can only come from the second refusal.
    Error_ResetState();
    EXPECT_FALSE(SetNumber(nullptr, "room_speed", -5));
    EXPECT_EQ(error_occurred, 1);

    // 0.6 rounds to 1, so it is accepted; the room's speed is what the check
    // passed, not the truncation 0 that no room steps at.
    EXPECT_TRUE(SetNumber(nullptr, "room_speed", 0.6));
    EXPECT_EQ(R().speed, 1);
    EXPECT_EQ(GetNumber(nullptr, "room_speed"), 1);
    // The stored speed is truncated, not rounded: 59.9 gives 59, where room_width would give 60.
    EXPECT_TRUE(SetNumber(nullptr, "room_speed", 59.9));
    EXPECT_EQ(GetNumber(nullptr, "room_speed"), 59);
}

// With Version2Mode set, room_speed reads and writes runner.fps and leaves the room's own speed at
// 30. The value is kept unrounded, yet the refusal still goes by rounding, so 0.4 fails and 0.6 is
// stored as 0.6.
TEST_F(RoomVariableTest, RoomSpeedInTheLayerFormatIsTheGameSpeed) {
    Version2Mode = 1;
    runner.fps = 60;
    R().speed = 30;
    EXPECT_EQ(GetNumber(nullptr, "room_speed"), 60);
    EXPECT_TRUE(SetNumber(nullptr, "room_speed", 0.6));
    EXPECT_EQ(runner.fps, 0.6);  // the value itself
    EXPECT_EQ(R().speed, 30);
    EXPECT_FALSE(SetNumber(nullptr, "room_speed", 0.4));
    EXPECT_EQ(runner.fps, 0.6);
}

// Writing room only records a request in PendingRoom, while reading it gives CurrentRoomIndex.
// That is why 4 is still read after 2 has been asked for.
TEST_F(RoomVariableTest, RoomAsksForTheChangeAndTakesTheNumberOfAString) {
    CurrentRoomIndex = 4;
    EXPECT_EQ(GetNumber(nullptr, "room"), 4);
    EXPECT_TRUE(SetNumber(nullptr, "room", 2.5));
    EXPECT_EQ(PendingRoom, 2);
    EXPECT_EQ(GetNumber(nullptr, "room"), 4);  // the change happens at the end of the frame

    Text three("3");
    EXPECT_TRUE(Set(nullptr, "room", three.value));
    EXPECT_EQ(PendingRoom, 3);

    rooms.firstRoom = 1;
    rooms.lastRoom = 9;
    EXPECT_EQ(GetNumber(nullptr, "room_first"), 1);
    EXPECT_EQ(GetNumber(nullptr, "room_last"), 9);
}

// A null Settings() is a valid state: numbers read 0, the caption reads as an empty string, and
// writes return false.
TEST_F(RoomVariableTest, WithoutACurrentRoomSettingsReadZeroAndRefuseWrites) {
    class NoRoom final : public VariableRoomServices {
    public:
        RoomSettings* Settings() override { return nullptr; }
    } none;
    VariableServices_SetRooms(&none);
    EXPECT_EQ(GetNumber(nullptr, "room_width"), 0);
    EXPECT_EQ(GetNumber(nullptr, "view_xview", 2), 0);
    EXPECT_EQ(GetNumber(nullptr, "background_alpha"), 0);
    EXPECT_EQ(GetString(nullptr, "room_caption"), "");
    EXPECT_FALSE(SetNumber(nullptr, "room_width", 10));
    EXPECT_FALSE(SetNumber(nullptr, "view_xview", 10));
    // 10 is an acceptable speed, so this refusal comes from the absent room and not from the range
    // check.
    EXPECT_FALSE(SetNumber(nullptr, "room_speed", 10));
    VariableServices_SetRooms(&rooms);
}

// ---------------------------------------------------------------------------
// Game state

TEST_F(RoomVariableTest, StartUpValues) {
    EXPECT_EQ(GetNumber(nullptr, "score"), 0);
    EXPECT_EQ(GetNumber(nullptr, "lives"), -1);
    EXPECT_EQ(GetNumber(nullptr, "health"), 100);
    EXPECT_EQ(GetNumber(nullptr, "show_score"), 1);
    EXPECT_EQ(GetNumber(nullptr, "show_lives"), 0);
    EXPECT_EQ(GetNumber(nullptr, "show_health"), 0);
    EXPECT_EQ(GetNumber(nullptr, "transition_kind"), 0);
    // The apostrophe belongs to the default text and makes up the length of 8 checked below.
    EXPECT_EQ(GetString(nullptr, "caption_score"), "Score: '");
    EXPECT_EQ(GetString(nullptr, "caption_lives"), "Lives: ");
    EXPECT_EQ(GetString(nullptr, "caption_health"), "Health: ");
    EXPECT_EQ(g_GameState.captionScore->length, 8);
    EXPECT_EQ(g_GameState.showScoreSet, 0);

    // Values that differ from the defaults, so that the reset can be told apart from doing
    // nothing.
    g_GameState.score = 10;
    g_GameState.lives = 3;
    g_GameState.transitionKind = 2;
    g_GameState.health = 50;
    GameState_ResetForStart();
    EXPECT_EQ(g_GameState.score, 0);
    EXPECT_EQ(g_GameState.lives, -1);
    EXPECT_EQ(g_GameState.transitionKind, 0);
    EXPECT_EQ(g_GameState.health, 50);  // not reset by a start
}

// The event is raised on the crossing from above 0 to 0 or below, judged after rounding. From 3,
// writing 0.5 stores 0 and raises, while 0.6 stores 1 and does not; from 0, writing -1 raises
// nothing.
TEST_F(RoomVariableTest, LivesRaisesNoMoreLivesWhenTheyRunOut) {
    struct Case {
        int32_t before;
        double written;
        int32_t after;
        bool raises;
    };
    const Case cases[] = {
        {1, 0, 0, true},     {0, -1, -1, false}, {3, 0.4, 0, true},  {3, 0.5, 0, true},
        {3, 0.6, 1, false},  {2, -5, -5, true},  {-1, 0, 0, false},  {5, 4, 4, false},
    };
    for (const Case& c : cases) {
        runner.events.clear();
        g_GameState.lives = c.before;
        EXPECT_TRUE(SetNumber(nullptr, "lives", c.written));
        EXPECT_EQ(g_GameState.lives, c.after) << c.before << " -> " << c.written;
        // Must stop the test on a mismatch, because events[0] is read below.
        ASSERT_EQ(runner.events.size(), c.raises ? 1u : 0u) << c.before << " -> " << c.written;
        if (c.raises) {
            EXPECT_EQ(runner.events[0].type, 7);
            EXPECT_EQ(runner.events[0].subtype, 6);
        }
    }
    // A second write of another value at or below 0 raises nothing.
    runner.events.clear();
    g_GameState.lives = 1;
    SetNumber(nullptr, "lives", 0);
    SetNumber(nullptr, "lives", -2);
    EXPECT_EQ(runner.events.size(), 1u);
}

// Follows the same crossing rule as lives, but on the unrounded double: 10 to 0.5 stays above 0
// and raises nothing, where lives would have rounded to 0.
TEST_F(RoomVariableTest, HealthRaisesNoMoreHealthWhenItRunsOut) {
    struct Case {
        double before;
        double written;
        bool raises;
    };
    const Case cases[] = {
        {10, 0, true}, {10, 0.5, false}, {10, -3, true}, {0, -1, false}, {0.1, 0, true}, {-5, 5, false},
    };
    for (const Case& c : cases) {
        runner.events.clear();
        g_GameState.health = c.before;
        EXPECT_TRUE(SetNumber(nullptr, "health", c.written));
        EXPECT_EQ(GetNumber(nullptr, "health"), c.written);  // the double itself
        ASSERT_EQ(runner.events.size(), c.raises ? 1u : 0u) << c.before << " -> " << c.written;
        if (c.raises) {
            EXPECT_EQ(runner.events[0].type, 7);
            EXPECT_EQ(runner.events[0].subtype, 9);
        }
    }
}

TEST_F(RoomVariableTest, ScoreAndShowFlags) {
    SetNumber(nullptr, "score", 2.5);
    EXPECT_EQ(GetNumber(nullptr, "score"), 2);
    SetNumber(nullptr, "score", 3.5);
    EXPECT_EQ(GetNumber(nullptr, "score"), 4);

    SetNumber(nullptr, "show_score", 0.5);
    EXPECT_EQ(GetNumber(nullptr, "show_score"), 0);
    // Records that show_score was written at all, even with a value that reads as false. It is 0
    // at start-up.
    EXPECT_EQ(g_GameState.showScoreSet, 1);
    SetNumber(nullptr, "show_lives", 1);
    EXPECT_EQ(GetNumber(nullptr, "show_lives"), 1);
    SetNumber(nullptr, "show_health", 0.6);
    EXPECT_EQ(GetNumber(nullptr, "show_health"), 1);
    SetNumber(nullptr, "show_health", -1);
    EXPECT_EQ(GetNumber(nullptr, "show_health"), 0);
    EXPECT_EQ(g_GameState.showScoreSet, 1);
}

TEST_F(RoomVariableTest, CaptionsShareTheStringTheyAreGiven) {
    // Kept for its address only and not dereferenced later, since the write may release the
    // string. The new caption is created while this one is still held, so the two addresses cannot
    // coincide.
    SharedString* old = g_GameState.captionLives;
    {
        Text caption("Ships: ");
        EXPECT_TRUE(Set(nullptr, "caption_lives", caption.value));
        EXPECT_EQ(g_GameState.captionLives, caption.value.str);
        // One reference belongs to the local Text and one to the game state.
        EXPECT_EQ(caption.value.str->refCount, 2);

        Read r;
        Get(r, nullptr, "caption_lives");
        EXPECT_EQ(r.value.str, caption.value.str);  // a new reference, not a copy
        EXPECT_EQ(caption.value.str->refCount, 3);
    }
    EXPECT_NE(g_GameState.captionLives, old);
    // The Text and the Read have both ended with the block, which leaves the game state as the
    // sole owner. A higher count would mean a leaked reference.
    EXPECT_EQ(g_GameState.captionLives->refCount, 1);
    EXPECT_EQ(GetString(nullptr, "caption_lives"), "Ships: ");

    // Another kind is not taken as a string.
    EXPECT_FALSE(SetNumber(nullptr, "caption_lives", 5));
    EXPECT_EQ(GetString(nullptr, "caption_lives"), "Ships: ");

    // Setting a caption to itself keeps it alive.
    Read self;
    Get(self, nullptr, "caption_score");
    EXPECT_TRUE(Set(nullptr, "caption_score", self.value));
    EXPECT_EQ(GetString(nullptr, "caption_score"), "Score: '");
}

// The write reports success but the value reads back as 0, with one console line explaining it.
TEST_F(RoomVariableTest, TransitionKindIsReportedAndUndone) {
    const std::string line =
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n";
    // The second pass shows that the message comes with a repeated write too, not just the first
    // time.
    for (int i = 0; i < 2; ++i) {
        g_console.clear();
        EXPECT_TRUE(SetNumber(nullptr, "transition_kind", 3));
        EXPECT_EQ(GetNumber(nullptr, "transition_kind"), 0);
        ASSERT_EQ(g_console.size(), 1u);
        EXPECT_EQ(g_console[0], line);
    }
    // transition_steps also accepts the write and still reads 0.
    EXPECT_TRUE(SetNumber(nullptr, "transition_steps", 40));
    EXPECT_EQ(GetNumber(nullptr, "transition_steps"), 0);
}

}  // namespace room_variables
