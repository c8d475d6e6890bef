// Skeleton sprites through the real start-up of a writer-made game, headless:
// the record's scrambled texts load, the instance's skeleton is posed by the
// room draw (other event 58 each draw, other event 59 with event_data for a
// keyed event; at 30 frames a second of playback and 1000 game frames a
// second, each game frame is a millisecond of animation), the built-ins read and change it, collisions use its
// bounding box, sprite_add reads ".json" files (and refuses a bad one),
// sprite_replace of the sprite in use frees and remakes the instance's state, and a
// skeleton payload cut short fails the load.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/runner/GraphicsDevice.h"
#include "engine/runstate/RunnerHost.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/SpriteTable.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/engine/skeleton/SkeletonFixtures.h"

namespace wiring_skeleton {

using skeletonfixture::kAtlas;
const std::string kSkeleton = skeletonfixture::Skeleton(
    R"("walk": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
             "events": [{"time": 0.005, "name": "step"}]},
    "idle": {"slots": {"body": {"attachment": [{"time": 0, "name": "body"}]}}})");

enum Ref {
    kAnimationGet,
    kAnimationSet,
    kAnimationList,
    kSlotColourGet,
    kAttachmentSet,
    kAttachmentGet,
    kNumBounds,
    kCollisionPoint,
    kSpriteAdd,
    kDsListCreate,
    kSpriteReplace,
    kSpritePrefetch,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"skeleton_animation_get", -7}, {"skeleton_animation_set", -7},  {"skeleton_animation_list", -7},
    {"skeleton_slot_colour_get", -7}, {"skeleton_attachment_set", -7}, {"skeleton_attachment_get", -7},
    {"skeleton_get_num_bounds", -7}, {"collision_point", -7},        {"sprite_add", -7},
    {"ds_list_create", -7}, {"sprite_replace", -7}, {"sprite_prefetch", -7},
};

struct Seen {
    int32_t steps = 0, poses = 0, events = 0;
    std::string eventName, eventText, firstAnimation, afterSet, attachment;
    double eventInteger = -2, eventDataAfter = -2, slotColour = -2, bounds = -2, hit = -2, miss = -2;
    double added = -2, bad = -2, listed = -2, replaced = -2;
};
Seen g_seen;

std::string Text(ScriptValue value) {
    std::string text = value.Kind() == kKindString && value.str && value.str->text ? value.str->text : "<none>";
    value.Free();
    return text;
}
double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

void Pose(CInstance*, CInstance*) { ++g_seen.poses; }

void AnimationEvent(CInstance* self, CInstance*) {
    ++g_seen.events;
    const int32_t map = int32_t(rungame::ReadBuiltIn(self, "event_data"));
    const CDS_HashMap* m = DsMap_Get(map);
    if (!m) return;
    if (const DsMapEntry* e = rungame::MapEntry(m, "name"); e && e->value.Kind() == kKindString)
        g_seen.eventName = e->value.str->text;
    if (const DsMapEntry* e = rungame::MapEntry(m, "string"); e && e->value.Kind() == kKindString)
        g_seen.eventText = e->value.str->text;
    g_seen.eventInteger = rungame::MapReal(m, "integer");
}

void Step(CInstance* self, CInstance*) {
    ++g_seen.steps;
    if (g_seen.steps == 1) {
        g_seen.firstAnimation = Text(rungame::CallBound(g_refs[kAnimationGet], self, {}));
        g_seen.slotColour = Call(kSlotColourGet, self, {"hand"});
        const double list = Call(kDsListCreate, self, {});
        Call(kAnimationList, self, {rungame::ReadBuiltIn(self, "sprite_index"), list});
        if (CDS_List* l = DsList_Find(int32_t(list))) g_seen.listed = l->Size();
        // sprite_add of a skeleton file beside the game, and of one that is no skeleton.
        g_seen.added = Call(kSpriteAdd, self, {"hero.json", 1, 0, 0, 0, 0});
        g_seen.bad = Call(kSpriteAdd, self, {"broken.json", 1, 0, 0, 0, 0});
        // The atlas page reaches the device through the sprite's skeleton.
        Call(kSpritePrefetch, self, {rungame::ReadBuiltIn(self, "sprite_index")});
    }
    if (g_seen.steps == 2) {
        // Loading the sprite again frees the instance's state; the next draw makes a new one.
        g_seen.replaced = Call(kSpriteReplace, self, {rungame::ReadBuiltIn(self, "sprite_index"), "hero.json", 1, 0, 0,
                                                      0, 0});
    }
    if (g_seen.steps == 12) {
        g_seen.bounds = Call(kNumBounds, self, {});
        // object, precise, not me: the instance's bounding polygon decides.
        g_seen.hit = Call(kCollisionPoint, self, {165, 100, -3, 1, 0});
        g_seen.miss = Call(kCollisionPoint, self, {175, 100, -3, 1, 0});
        Call(kAttachmentSet, self, {"hand", 1});  // the gem sprite becomes an attachment
        g_seen.attachment = Text(rungame::CallBound(g_refs[kAttachmentGet], self, {"hand"}));
        Call(kAnimationSet, self, {"idle"});
        g_seen.afterSet = Text(rungame::CallBound(g_refs[kAnimationGet], self, {}));
        g_seen.eventDataAfter = rungame::ReadBuiltIn(self, "event_data");
        rungame::EndGame(0);
    }
}

class SkeletonWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_seen = Seen{};
        rungame::BindBuiltinRefs(g_refs);
        const std::vector<uint32_t> pixels(64 * 32, 0xFFFFFFFFu);
        page = pngtest::EncodePng(pixels, 64, 32);
    }

    // The skeleton sprite record: scrambled texts and one page image.
    SpriteDesc& AddSkeletonSprite(const std::string& name) {
        SpriteDesc sprite;
        sprite.name = name;
        sprite.kind = 2;
        sprite.extended = true;
        sprite.skeletonJson = kSkeleton;
        sprite.skeletonAtlas = kAtlas;
        sprite.skeletonTextures.push_back({64, 32, page});
        resources.sprites.push_back(sprite);
        return resources.sprites.back();
    }

    std::vector<uint8_t> page;
};

TEST_F(SkeletonWiring, RecordSkeletonPosesDrawsAndAnswersTheBuiltins) {
    AddSkeletonSprite("s_hero");
    AddSprite("s_gem", 8, 8);
    WriteGameFile("hero.json", kSkeleton);
    WriteGameFile("hero.atlas", kAtlas);
    WriteGameFile("page.png", std::string(page.begin(), page.end()));
    WriteGameFile("broken.json", "{\"bones\": [");
    WriteGameFile("broken.atlas", kAtlas);
    ObjectDesc& hero = AddObject("o_hero", {{kEventStep, 0, Step}, {kEventOther, 58, Pose},
                                            {kEventOther, 59, AnimationEvent}});
    hero.sprite = ResourceRef("s_hero");
    Place(AddRoom("r_main"), "o_hero", 160, 100);

    ASSERT_EQ(Run(), 0) << output;
    EXPECT_EQ(g_seen.firstAnimation, "walk");
    EXPECT_EQ(g_seen.slotColour, double(int32_t(0xFF0000FFu)));
    EXPECT_EQ(g_seen.listed, 2);
    // One pose event per draw, the keyed event once with its map.
    EXPECT_GE(g_seen.poses, 10);
    EXPECT_EQ(g_seen.events, 1);
    EXPECT_EQ(g_seen.eventName, "step");
    EXPECT_EQ(g_seen.eventText, "left");
    EXPECT_EQ(g_seen.eventInteger, 3);
    EXPECT_EQ(g_seen.eventDataAfter, -1);
    EXPECT_EQ(g_seen.bounds, 1);
    EXPECT_GE(g_seen.hit, 100000) << "the instance under its bounding polygon";
    EXPECT_EQ(g_seen.miss, -4);
    EXPECT_EQ(g_seen.attachment, "s_gem");
    EXPECT_EQ(g_seen.afterSet, "idle");
    EXPECT_EQ(g_seen.added, 2) << "after the two loaded sprites";
    EXPECT_EQ(g_seen.bad, -1);
    EXPECT_EQ(g_seen.replaced, 1);
    const std::string lines = output + debugLog;
    EXPECT_NE(lines.find("Default skin name: default"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("spine sprite does not have skeleton"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("atlas texture not valid"), std::string::npos) << lines;
}

TEST_F(SkeletonWiring, PayloadLongerThanTheFileFailsTheLoad) {
    AddSkeletonSprite("s_broken");
    AddObject("o_probe", {{kEventStep, 0, Step}});
    Place(AddRoom("r_main"), "o_probe", 0, 0);
    const std::vector<uint8_t> image = page;
    patchFile = [image](std::vector<uint8_t>& bytes) {
        // The word before the page image is its byte size: claim far more.
        const auto at = std::search(bytes.begin(), bytes.end(), image.begin(), image.end());
        ASSERT_NE(at, bytes.end());
        const size_t size = size_t(at - bytes.begin()) - 4;
        bytes[size] = 0x00;
        bytes[size + 1] = 0xFF;
        bytes[size + 2] = 0xFF;
        bytes[size + 3] = 0x7F;
    };
    EXPECT_NE(Run(), 0);
    EXPECT_NE(output.find("Failed to load the game"), std::string::npos) << output;
    EXPECT_NE(output.find("sprite skeleton texture"), std::string::npos) << output;
    EXPECT_EQ(g_seen.steps, 0);
}

// A version-1 record carries one texture; its atlas's second page shares it.
// The game draws the skeleton (both pages' regions) and the shut-down frees
// the texture once.
TEST_F(SkeletonWiring, AVersionOneRecordsPagesShareItsTexture) {
    SpriteDesc& hero = AddSkeletonSprite("s_hero");
    hero.skeletonVersion = 1;
    hero.skeletonAtlas =
        "page.png\nsize: 64,32\nbody\n  xy: 0, 0\n  size: 16, 16\n\n"
        "second.png\nsize: 32,32\nhead\n  xy: 0, 0\n  size: 16, 8\n";
    static int32_t pages[2];
    pages[0] = pages[1] = -9;
    ObjectDesc& object = AddObject("o_hero", {{kEventStep, 0,
                                               [](CInstance* self, CInstance*) {
                                                   const CSprite* sprite = Sprite_Get(self->sprite_index);
                                                   pages[0] = Skeleton_SpritePageTexture(sprite, 0);
                                                   pages[1] = Skeleton_SpritePageTexture(sprite, 1);
                                                   if (++g_seen.steps == 3) rungame::EndGame(0);
                                               }},
                                              {kEventOther, 58, Pose}});
    object.sprite = ResourceRef("s_hero");
    Place(AddRoom("r_main"), "o_hero", 160, 100);
    ASSERT_EQ(Run(), 0) << output;
    EXPECT_GE(pages[0], 0);
    EXPECT_EQ(pages[1], pages[0]);
    EXPECT_GE(g_seen.poses, 2);  // drawn
}

// Sprite records whose skeleton cannot be read: after preparation one abort
// box counts them and shows the last one's line, and the run ends in its
// first frame, also where no box shows (headless, -noerrors).
TEST_F(SkeletonWiring, SkeletonLoadErrorsEndTheRunWithOneBox) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        bool headless;
    };
    const Case cases[] = {{"headless", {}, true}, {"-noerrors", {"-noerrors"}, false}};
    IRunnerWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartNewGame();
        RunnerDisplayPlatform platform;
        platform.window = &window;
        Runner_SetDisplayPlatform(&platform);
        for (const char* name : {"s_one", "s_two"}) AddSkeletonSprite(name).skeletonJson = "{\"bones\": [";
        // A game that runs on ends itself with code 9 after five frames.
        AddObject("o_probe", {{kEventStep, 0, [](CInstance*, CInstance*) {
                                   if (++g_seen.steps == 5) rungame::EndGame(9);
                               }}});
        Place(AddRoom("r_main"), "o_probe", 0, 0);
        EXPECT_EQ(Run(c.extra, c.headless), 1) << output;
        Runner_SetDisplayPlatform(nullptr);
        EXPECT_LE(g_seen.steps, 1);
        EXPECT_NE(output.find("Spine Error Detected: s_one - "), std::string::npos) << output;
        EXPECT_NE(output.find("ERROR!!! :: Spine Errors Detected: 2 errors found - last error:\nSpine Error Detected: "
                              "s_two - "),
                  std::string::npos)
            << output;
        EXPECT_NE(output.find("\n see console output for further errors"), std::string::npos) << output;
    }
}

}  // namespace wiring_skeleton
