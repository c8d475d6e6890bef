// Collision as a game gets it through the real start-up: the spatial index
// and its rounding from the header's major version and the options, the
// header's feature flags deciding on the object pair table, stretched room
// backgrounds scaled by their backgrounds' sizes, and the collision sections
// in the profile.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <optional>
#include <vector>

#include "engine/object/Instance.h"
#include "engine/object/ObjectDef.h"
#include "engine/room/CollisionEvents.h"
#include "engine/room/CollisionQueries.h"
#include "engine/room/EventObjectLists.h"

namespace wiring_collision {

int g_hits = 0;
int g_endSteps = 0;
int32_t g_firstStamp = 0;

struct Seen {
    bool indexed = false;    // the instance is in the spatial index
    int32_t passes = 0;      // index passes between the first and second End Step
    double fractionLeft = 0; // bbox_left at x = 10.6
    uint64_t featureFlags = 0;
    int32_t pairTable = -1;  // entries of the object pair table
};
Seen g_seen;

void CountHit(CInstance*, CInstance*) { ++g_hits; }

// End Step of o_a: looks at the index after two collision passes, then at
// how a box edge rounds, and ends the game.
void LookAtTheIndex(CInstance* self, CInstance*) {
    if (++g_endSteps == 1) {
        g_firstStamp = Collision_PassStamp;
        return;
    }
    g_seen.indexed = (self->instanceFlags & kInstanceInSpatialIndex) != 0;
    g_seen.passes = Collision_PassStamp - g_firstStamp;
    g_seen.featureFlags = ObjectLists_FeatureFlags;
    g_seen.pairTable = CollisionPairs_Count();
    rungame::WriteBuiltIn(self, "x", 10.6);
    g_seen.fractionLeft = rungame::ReadBuiltIn(self, "bbox_left");
    rungame::EndGame(0);
}

class CollisionWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        rungame::RunnerGameTest::SetUp();
        g_hits = 0;
        g_endSteps = 0;
        g_firstStamp = 0;
        g_seen = Seen{};
    }
    // o_a and o_b with 16 x 16 sprites overlapping in r_one; o_a has the
    // collision event with o_b and an End Step that runs endStep.
    void AddOverlappingPair(EventFunction endStep) {
        const std::string hit = Event("tsl_Object_o_a_Collision_o_b", CountHit);
        const std::string end = Event("tsl_Object_o_a_Step_2", endStep);
        AddSprite("s_box", 16, 16);
        ObjectDesc& a = AddObject("o_a");
        a.sprite = ResourceRef("s_box");
        On(a, 4, 1, hit);
        On(a, kEventStep, 2, end);
        AddObject("o_b").sprite = ResourceRef("s_box");
        RoomDesc& room = AddRoom("r_one");
        Place(room, "o_a", 10, 10);
        Place(room, "o_b", 20, 20);
    }
};

struct IndexCase {
    const char* name;
    uint32_t majorVersion;
    std::optional<OptionsDesc> options;
    bool indexed;
    double fractionLeft;  // 11: edges round to nearest; 10: they truncate
};

OptionsDesc Collision(bool fast, bool compatible) {
    OptionsDesc o;
    o.fastCollision = fast;
    o.fastCollisionCompat = compatible;
    return o;
}

TEST_F(CollisionWiring, TheSpatialIndexFollowsTheMajorVersionAndTheOptions) {
    const IndexCase cases[] = {
        {"newer tool", 2, std::nullopt, true, 11.0},
        {"newer tool, options off", 2, Collision(false, false), true, 11.0},
        {"older tool", 1, Collision(false, false), false, 11.0},
        {"older tool, fast collision", 1, Collision(true, false), true, 10.0},
        {"older tool, fast compatible collision", 1, Collision(true, true), true, 11.0},
        // Game after game in one process: the older tool's game without the
        // options chunk keeps the switch of the process start, off.
        {"older tool, no options", 1, std::nullopt, false, 11.0},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.name);
        StartNewGame();
        desc.header.majorVersion = c.majorVersion;
        desc.options = c.options;
        AddOverlappingPair(LookAtTheIndex);

        ASSERT_EQ(Run(), 0) << output;
        EXPECT_EQ(g_hits, 2);  // both ways find the pair, once per frame
        EXPECT_EQ(g_seen.indexed, c.indexed);
        EXPECT_EQ(g_seen.passes, c.indexed ? 1 : 0);
        EXPECT_EQ(g_seen.fractionLeft, c.fractionLeft);
    }
}

TEST_F(CollisionWiring, TheHeadersFeatureFlagsDecideOnThePairTable) {
    struct FlagsCase {
        uint64_t flags;
        int32_t pairTable;
    };
    const uint64_t pairTableBit = uint64_t(1) << kFeatureBitCollisionPairTable;
    const FlagsCase cases[] = {{~uint64_t(0), 1}, {pairTableBit, 1}, {0x4, 0}};
    for (const FlagsCase& c : cases) {
        SCOPED_TRACE(c.flags);
        StartNewGame();
        desc.header.featureFlags = c.flags;
        AddOverlappingPair(LookAtTheIndex);

        ASSERT_EQ(Run(), 0) << output;
        EXPECT_EQ(g_seen.featureFlags, c.flags);
        EXPECT_EQ(g_seen.pairTable, c.pairTable);
        EXPECT_TRUE(g_seen.indexed);
        EXPECT_EQ(g_hits, 2);
    }
}

struct BackgroundReadings {
    double xscale[3], yscale[3], width;
};
BackgroundReadings g_backgrounds;

void ReadBackgrounds(CInstance* self, CInstance*) {
    for (int32_t slot = 0; slot < 3; ++slot) {
        g_backgrounds.xscale[slot] = rungame::ReadBuiltIn(self, "background_xscale", slot);
        g_backgrounds.yscale[slot] = rungame::ReadBuiltIn(self, "background_yscale", slot);
    }
    g_backgrounds.width = rungame::ReadBuiltIn(self, "background_width", 0);
    rungame::EndGame(0);
}

TEST_F(CollisionWiring, AStretchedBackgroundScalesByItsSize) {
    g_backgrounds = BackgroundReadings{};
    // A 160 x 120 background on a page of its own.
    TexturePageDesc page;
    page.name = "page_sky";
    const std::vector<uint8_t> pixels(size_t(160) * 120 * 4, 0xff);
    ASSERT_TRUE(Png_EncodeRGBA(pixels.data(), 160, 120, &page.image));
    desc.texturePages.push_back(page);
    TextureRegionDesc region;
    region.name = "region_sky";
    region.width = region.targetWidth = region.fullWidth = 160;
    region.height = region.targetHeight = region.fullHeight = 120;
    region.page = page.name;
    desc.textureRegions.push_back(region);
    BackgroundDesc sky;
    sky.name = "bg_sky";
    sky.region = region.name;
    resources.backgrounds.push_back(sky);

    AddObject("o_look", {{kEventStep, 0, ReadBackgrounds}});
    RoomDesc& room = AddRoom("r_one", 320, 480);
    RoomBackgroundDesc stretched;
    stretched.background = ResourceRef("bg_sky");
    stretched.stretch = true;
    RoomBackgroundDesc plain = stretched;
    plain.stretch = false;
    RoomBackgroundDesc missing = stretched;  // names no background: the scale stays
    missing.background = ResourceRef::Index(5);
    room.backgrounds = {stretched, plain, missing};
    Place(room, "o_look", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_backgrounds.xscale[0], 2.0);
    EXPECT_EQ(g_backgrounds.yscale[0], 4.0);
    EXPECT_EQ(g_backgrounds.xscale[1], 1.0);
    EXPECT_EQ(g_backgrounds.yscale[1], 1.0);
    EXPECT_EQ(g_backgrounds.xscale[2], 1.0);
    EXPECT_EQ(g_backgrounds.yscale[2], 1.0);
    EXPECT_EQ(g_backgrounds.width, 160.0);
}

void EndInThirdFrame(CInstance*, CInstance*) {
    if (++g_endSteps == 3) rungame::EndGame(0);
}

TEST_F(CollisionWiring, TheProfileRecordsTheCollisionSections) {
    AddOverlappingPair(EndInThirdFrame);
    desc.header.debugByte = 0;  // a game run for debugging keeps a profile
    const std::string dump = dir_ + "/profile.txt";

    ASSERT_EQ(Run({"-profiledump", dump}), 0) << output;
    EXPECT_EQ(g_hits, 3);
    const std::string profile = e2e::ReadFile(dump);
    // The instances have no Draw event and no scale: the frame draw draws their sprites the simple way.
    for (const char* section : {"[HandleCollision]", "[Collision_Instance]", "[Compute_BoundingBox]", "[PreciseCollision]",
                                "[SpriteDrawSimple]"})
        EXPECT_NE(profile.find(section), std::string::npos) << section << " missing from:\n" << profile;
}

// What a query on the parent found first at the children's place: the object
// of that instance, in the order of the walk and of the tree.
std::vector<std::string> g_firstFound;

void QueryTheParent(CInstance* self, CInstance*) {
    const int32_t parent = Object_FindIndex("o_base");
    CInstance* found = Command_CollisionPoint(self, 40, 40, parent, false, true, nullptr);
    g_firstFound.push_back(found ? Object_GetName(found->objectIndex) : "nothing");
    rungame::EndGame(0);
}

TEST_F(CollisionWiring, AQueryOnAParentWalksItsFamilyInTheOrderTheInstancesJoined) {
    g_firstFound.clear();
    // o_late comes first in the object list, but its instance is placed last.
    desc.header.majorVersion = 1;
    desc.options = Collision(false, false);  // no spatial index: the family list is walked
    AddSprite("s_box", 16, 16);
    AddObject("o_base");
    AddObject("o_late").parent = ResourceRef("o_base");
    AddObject("o_early").parent = ResourceRef("o_base");
    for (ObjectDesc& o : resources.objects)
        if (o.name != "o_base") o.sprite = ResourceRef("s_box");
    AddObject("o_probe", {{kEventStep, 0, QueryTheParent}});
    RoomDesc& room = AddRoom("r_one");
    Place(room, "o_early", 32, 32);
    Place(room, "o_late", 32, 32);
    Place(room, "o_probe", 0, 0);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_firstFound, std::vector<std::string>({"o_early"}));
}

}  // namespace wiring_collision
