// Sprites as a game's instances see them, through the real start-up: boxes
// and collisions from the sprite table, per-pixel tests over the masks stored
// in the data file, the sprite variables, and the animation at the sprite's
// own playback speed.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <utility>
#include <vector>

#include "engine/object/Instance.h"

namespace wiring_sprites {

std::vector<std::pair<int32_t, int32_t>> g_hits;  // (self id, other id) of each collision event
int g_endSteps = 0;

void RecordHit(CInstance* self, CInstance* other) { g_hits.emplace_back(self->id, other->id); }
void EndAfterThreeFrames(CInstance*, CInstance*) {
    if (++g_endSteps == 3) rungame::EndGame(0);
}

int Count(int32_t self, int32_t other) {
    int n = 0;
    for (const auto& hit : g_hits) n += hit.first == self && hit.second == other;
    return n;
}

class SpriteWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        g_hits.clear();
        g_endSteps = 0;
    }
    // An object that ends the game in the End Step of the third frame, after
    // three collision passes.
    void AddTicker(RoomDesc& room) {
        AddObject("o_ticker", {{kEventStep, 2, EndAfterThreeFrames}});
        Place(room, "o_ticker", 0, 0);
    }
};

TEST_F(SpriteWiring, PlacedInstancesCollideByTheirSpritesAndBothGetTheirEvents) {
    const std::string hitA = Event("tsl_Object_o_a_Collision_o_b", RecordHit);
    const std::string hitB = Event("tsl_Object_o_b_Collision_o_a", RecordHit);
    AddSprite("s_box", 16, 16);
    ObjectDesc& a = AddObject("o_a");
    a.sprite = ResourceRef("s_box");
    ObjectDesc& b = AddObject("o_b");
    b.sprite = ResourceRef("s_box");
    On(resources.objects[0], 4, 1, hitA);
    On(resources.objects[1], 4, 0, hitB);
    RoomDesc& room = AddRoom("r_one");
    const int32_t a1 = Place(room, "o_a", 10, 10).id;
    const int32_t b1 = Place(room, "o_b", 20, 20).id;  // boxes overlap by 6 x 6 pixels
    const int32_t b2 = Place(room, "o_b", 26, 26).id;  // one pixel clear of a1's box
    AddTicker(room);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(Count(a1, b1), 3);
    EXPECT_EQ(Count(b1, a1), 3);
    EXPECT_EQ(Count(a1, b2), 0);
    EXPECT_EQ(Count(b2, a1), 0);
    EXPECT_EQ(g_hits.size(), 6u);
}

// An 8 x 8 sprite whose stored mask is solid only in its first column (the
// top bit of each row's byte) against a fully solid one: the boxes overlap in
// both pairs, the masks only in the first.
TEST_F(SpriteWiring, StoredMasksDecideWhereTheBoxesOverlap) {
    const std::string hit = Event("tsl_Object_o_dot_Collision_o_block", RecordHit);
    SpriteDesc& dot = AddSprite("s_dot", 8, 8);
    dot.masks[0].assign(8, 0x80);
    AddSprite("s_block", 8, 8);
    ObjectDesc& dotObject = AddObject("o_dot");
    dotObject.sprite = ResourceRef("s_dot");
    On(dotObject, 4, 1, hit);
    AddObject("o_block").sprite = ResourceRef("s_block");
    RoomDesc& room = AddRoom("r_one");
    const int32_t dot1 = Place(room, "o_dot", 10, 0).id;
    const int32_t block1 = Place(room, "o_block", 3, 0).id;  // covers column 10, the dot's solid column
    const int32_t dot2 = Place(room, "o_dot", 10, 40).id;
    const int32_t block2 = Place(room, "o_block", 11, 40).id;  // covers columns 11 to 17 only
    AddTicker(room);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(Count(dot1, block1), 3);
    EXPECT_EQ(Count(dot2, block2), 0);
    EXPECT_EQ(g_hits.size(), 3u);
}

struct SpriteReadings {
    double imageNumber, width, height, xoffset, left, right, top, bottom, scaledWidth, scaledRight;
};
SpriteReadings g_read;

void ReadSpriteVariables(CInstance* self, CInstance*) {
    g_read.imageNumber = rungame::ReadBuiltIn(self, "image_number");
    g_read.width = rungame::ReadBuiltIn(self, "sprite_width");
    g_read.height = rungame::ReadBuiltIn(self, "sprite_height");
    g_read.xoffset = rungame::ReadBuiltIn(self, "sprite_xoffset");
    g_read.left = rungame::ReadBuiltIn(self, "bbox_left");
    g_read.right = rungame::ReadBuiltIn(self, "bbox_right");
    g_read.top = rungame::ReadBuiltIn(self, "bbox_top");
    g_read.bottom = rungame::ReadBuiltIn(self, "bbox_bottom");
    rungame::WriteBuiltIn(self, "image_xscale", 2.0);
    g_read.scaledWidth = rungame::ReadBuiltIn(self, "sprite_width");
    g_read.scaledRight = rungame::ReadBuiltIn(self, "bbox_right");
    rungame::EndGame(0);
}

TEST_F(SpriteWiring, SpriteVariablesReadTheInstancesSprite) {
    g_read = SpriteReadings{};
    SpriteDesc& wide = AddSprite("s_wide", 24, 16, 3);
    wide.xOrigin = 4;
    wide.yOrigin = 2;
    ObjectDesc& object = AddObject("o_wide", {{kEventStep, 0, ReadSpriteVariables}});
    object.sprite = ResourceRef("s_wide");
    Place(AddRoom("r_one"), "o_wide", 50, 60);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_read.imageNumber, 3.0);
    EXPECT_EQ(g_read.width, 24.0);
    EXPECT_EQ(g_read.height, 16.0);
    EXPECT_EQ(g_read.xoffset, 4.0);
    EXPECT_EQ(g_read.left, 46.0);
    EXPECT_EQ(g_read.right, 69.0);
    EXPECT_EQ(g_read.top, 58.0);
    EXPECT_EQ(g_read.bottom, 73.0);
    EXPECT_EQ(g_read.scaledWidth, 48.0);
    EXPECT_EQ(g_read.scaledRight, 89.0);  // from (0 - 4) * 2 + 50 = 42, 48 pixels wide
}

// Animation End, once per cycle of a 4-frame sprite.
int g_beginSteps = 0;
int g_stopAt = 0;
std::vector<int> g_animationEnds;  // the frames in which Animation End came

void CountFrame(CInstance*, CInstance*) {
    if (++g_beginSteps == g_stopAt) rungame::EndGame(0);
}
// The animation step runs before Begin Step, so this is the next frame's.
void RecordAnimationEnd(CInstance*, CInstance*) { g_animationEnds.push_back(g_beginSteps + 1); }

struct AnimationCase {
    const char* name;
    uint32_t majorVersion;
    int32_t speedType;
    float speed;
    int framesPerCycle;
};

TEST_F(SpriteWiring, AFourFrameSpriteEndsItsAnimationOncePerCycleAtItsPlaybackSpeed) {
    const AnimationCase cases[] = {
        // Half a sprite frame per game frame.
        {"frames per game frame", 2, 1, 0.5f, 8},
        // 250 sprite frames a second at the game speed of 1000 frames a second.
        {"frames per second", 2, 0, 250.0f, 16},
        // Files of the older tool step by image_speed alone, whatever the sprite says.
        {"older tool", 1, 0, 250.0f, 4},
    };
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartNewGame();
        desc.header.majorVersion = c.majorVersion;
        g_beginSteps = 0;
        g_stopAt = 4 * c.framesPerCycle;
        g_animationEnds.clear();
        SpriteDesc& sprite = AddSprite("s_anim", 8, 8, 4);
        sprite.extended = c.majorVersion > 1;
        sprite.playbackSpeedType = c.speedType;
        sprite.playbackSpeed = c.speed;
        // Begin Step counts the frames; Other 7 is Animation End.
        ObjectDesc& object = AddObject("o_anim", {{kEventStep, 1, CountFrame}, {kEventOther, 7, RecordAnimationEnd}});
        object.sprite = ResourceRef("s_anim");
        Place(AddRoom("r_one"), "o_anim", 0, 0);

        ASSERT_EQ(Run(), 0) << output;
        const int n = c.framesPerCycle;
        EXPECT_EQ(g_animationEnds, (std::vector<int>{n, 2 * n, 3 * n, 4 * n}));
    }
}

}  // namespace wiring_sprites
