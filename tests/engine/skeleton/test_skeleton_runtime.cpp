// The skeleton runtime on small hand-written skeletons: atlas and JSON
// reading with their refusals, y-down world transforms, timelines and curves,
// tracks with events and crossfades, bounds and clipping.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/skeleton/Skeleton.h"
#include "engine/skeleton/SkeletonText.h"
#include "tests/engine/skeleton/SkeletonFixtures.h"

namespace {

using skeletonfixture::kAtlas;

// Four animations, each for a different test: "walk" keys a turn and an event, "up" is a single
// held key, "curves" sets stepped and bezier keys side by side, "hide" clears an attachment and
// recolours a slot. The "ik" member and the empty "deform" are there to be reported as ignored.
// The refusal tests search this string for literal fragments, so spacing and member order matter:
// a reworded fragment must be changed there too.
const std::string kSkeleton = skeletonfixture::Skeleton(
    R"("walk": {
      "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
      "events": [{"time": 0.5, "name": "step"}]
    },
    "up": {"bones": {"arm": {"rotate": [{"time": 0, "angle": 90}]}}},
    "curves": {"bones": {
      "root": {"translate": [{"time": 0, "x": 0, "curve": "stepped"}, {"time": 1, "x": 10}],
               "scale": [{"time": 0, "x": 1, "y": 1, "curve": [0.5, 0, 1, 1]}, {"time": 1, "x": 3, "y": 3}],
               "shear": [{"time": 0, "x": 0, "curve": [0.25, 0.25, 0.75, 0.75]}, {"time": 1, "x": 40}]}
    }},
    "hide": {"slots": {"body": {"attachment": [{"time": 0, "name": null}]},
                       "hand": {"color": [{"time": 0, "color": "00ff00ff"}]}},
             "deform": {}})",
    R"("skeleton": {"spine": "3.7.94"},
  "ik": [{"name": "reach", "bones": ["arm"], "target": "root"}],
  )");

// Tests declare this before the skeleton and animation state they build on it. Those are given
// references and pointers into data, and reverse destruction order then takes them down first.
struct Loaded {
    skel::Atlas atlas;
    skel::SkeletonData data;
};

// The set-up pose with the default skin, the skeleton at (100, 50).
void SetUpAt100x50(const Loaded& l, skel::Skeleton& s) {
    // The skin goes in before the slots are reset, and the position before UpdateWorldTransform,
    // because the bones' world values change only when that call works them out again.
    s.SetSkin(l.data.defaultSkin);
    s.SetSlotsToSetupPose();
    s.x = 100;
    s.y = 50;
    s.UpdateWorldTransform();
}

// Fills an out parameter because gtest's ASSERT macros need a function returning void. A failed
// ASSERT ends Load, not the test that called it.
void Load(Loaded& out, const std::string& json = kSkeleton) {
    std::string error;
    // The atlas is parsed first because the JSON reader looks up attachment regions in it. The - 1
    // drops the literal's terminating zero from the length.
    ASSERT_TRUE(out.atlas.Parse(kAtlas, sizeof kAtlas - 1, "", nullptr, nullptr, error)) << error;
    ASSERT_TRUE(skel::ReadSkeletonJson(json.data(), json.size(), out.atlas, out.data, error)) << error;
}

TEST(SkeletonAtlas, ReadsPagesAndRegions) {
    skel::Atlas atlas;
    std::string error;
    std::vector<std::string> paths;
    // Captures nothing, so the list of paths comes in through the context pointer, which is the
    // &paths given to Parse. The path it hears is the "art/" prefix joined to the page name.
    auto hook = [](void* context, skel::AtlasPage& page, const std::string& path) {
        static_cast<std::vector<std::string>*>(context)->push_back(path);
        page.texture = 7;
    };
    ASSERT_TRUE(atlas.Parse(kAtlas, sizeof kAtlas - 1, "art/", hook, &paths, error)) << error;
    ASSERT_EQ(atlas.pages.size(), 1u);
    EXPECT_EQ(paths, std::vector<std::string>{"art/page.png"});
    EXPECT_EQ(atlas.pages[0].width, 64);
    EXPECT_EQ(atlas.pages[0].texture, 7);
    const skel::AtlasRegion* head = atlas.FindRegion("head");
    ASSERT_NE(head, nullptr);
    // The head lies at 16, 8 with size 16 x 8 on a 64 x 32 page: u = 16/64, v = 8/32, u2 = 32/64
    // and v2 = 16/32.
    EXPECT_FLOAT_EQ(head->u, 0.25f);
    EXPECT_FLOAT_EQ(head->v, 0.25f);
    EXPECT_FLOAT_EQ(head->u2, 0.5f);
    EXPECT_FLOAT_EQ(head->v2, 0.5f);
}

TEST(SkeletonAtlas, RefusesMalformedText) {
    const char* cases[] = {
        "size: 4,4\n",                          // a page must start with its name
        "p.png\nsize: 4\n",                     // one number
        "p.png\nsize: 4,4\nr\n  xy: a, 1\n",    // not a number
        "p.png\nsize: 4,4\nr\n  size: -1, 2\n",  // negative
    };
    for (const char* text : cases) {
        skel::Atlas atlas;
        std::string error;
        EXPECT_FALSE(atlas.Parse(text, std::strlen(text), "", nullptr, nullptr, error)) << text;
        EXPECT_FALSE(error.empty());
        // The last two cases fail after a page name and size have been read, so this also checks
        // that a refusal leaves no half-read page behind.
        EXPECT_TRUE(atlas.pages.empty());
    }
}

TEST(SkeletonJson, ReadsBonesSlotsSkinsAndNamesWhatItIgnores) {
    Loaded l;
    Load(l);
    ASSERT_EQ(l.data.bones.size(), 2u);
    EXPECT_EQ(l.data.bones[1].parent, 0);
    ASSERT_EQ(l.data.slots.size(), 3u);
    EXPECT_EQ(l.data.slots[1].blend, skel::Blend::Additive);
    // The slot's colour is ff000080, and its last byte, hex 80, is 128 of 255.
    EXPECT_FLOAT_EQ(l.data.slots[1].colour.a, 128.0f / 255.0f);
    ASSERT_NE(l.data.defaultSkin, nullptr);
    EXPECT_NE(l.data.FindSkin("red"), nullptr);
    EXPECT_EQ(l.data.animations.size(), 4u);
    // The length comes from the last rotate key at 1 s, not from the event at 0.5 s.
    EXPECT_FLOAT_EQ(l.data.FindAnimation("walk")->duration, 1.0f);
    // The comparison depends on order. An empty "deform" object is enough to be named.
    EXPECT_EQ(l.data.ignored, (std::vector<std::string>{"IK constraints", "deform timelines"}));
}

TEST(SkeletonJson, RefusesWhatRefersToNothing) {
    // One edit to a valid text: the first match of from becomes to. The edits cover unknown names,
    // a draw order offset of 9 among three slots, a negative count, a key time running backwards
    // and broken JSON syntax. In the weighted case five numbers, where 4 vertices need 8 plain
    // ones, make the list read as bone count, bone, x, y, weight.
    struct Case {
        const char* from;
        const char* to;
    } cases[] = {
        {R"("parent": "root")", R"("parent": "nobody")"},
        {R"({"name": "body", "bone": "root")", R"({"name": "body", "bone": "nobone")"},
        {R"("body": {"body": {"width": 16)", R"("body": {"missing": {"width": 16)"},
        {R"("time": 0.5, "name": "step")", R"("time": 0.5, "name": "nostep")"},
        {R"("vertexCount": 4, "vertices": [-10, -10, 10, -10, 10, 10, -10, 10])",
         R"("vertexCount": 4, "vertices": [1, 7, 1, 2, 3])"},  // weighted: bone 7 of 2
        {R"("vertexCount": 4)", R"("vertexCount": -4)"},
        {R"("arm": {"rotate")", R"("leg": {"rotate")"},
        {R"("angle": 90}]}}},)", R"("angle": 90}]}}, "drawOrder": [{"offsets": [{"slot": "body", "offset": 9}]}]},)"},
        {R"({"time": 1, "angle": 90})", R"({"time": -1, "angle": 90})"},
        {R"("skeleton")", R"(])"},
    };
    for (const Case& c : cases) {
        std::string json = kSkeleton;
        const size_t at = json.find(c.from);
        // Stops the test if the fixture's wording has moved on, since there would then be nothing
        // to replace.
        ASSERT_NE(at, std::string::npos) << c.from;
        json.replace(at, std::strlen(c.from), c.to);
        Loaded l;
        std::string error;
        ASSERT_TRUE(l.atlas.Parse(kAtlas, sizeof kAtlas - 1, "", nullptr, nullptr, error));
        EXPECT_FALSE(skel::ReadSkeletonJson(json.data(), json.size(), l.atlas, l.data, error)) << c.to;
        EXPECT_FALSE(error.empty()) << c.to;
        // Bones come first in the text and most edits fall after them, so this checks that a late
        // refusal clears what was already read.
        EXPECT_TRUE(l.data.bones.empty());
    }
}

TEST(SkeletonJson, RefusesMeshIndicesPastTheVertices) {
    // Three vertices allow indices 0 to 2, so the 3 is the first one out of range.
    const std::string mesh =
        R"("body": {"body": {"type": "mesh", "uvs": [0,0, 1,0, 1,1], "triangles": [0,1,3], "vertices": [0,0, 1,0, 1,1]}})";
    std::string json = kSkeleton;
    json.replace(json.find(R"("body": {"body": {"width": 16, "height": 16}})"),
                 std::strlen(R"("body": {"body": {"width": 16, "height": 16}})"), mesh);
    Loaded l;
    std::string error;
    ASSERT_TRUE(l.atlas.Parse(kAtlas, sizeof kAtlas - 1, "", nullptr, nullptr, error));
    EXPECT_FALSE(skel::ReadSkeletonJson(json.data(), json.size(), l.atlas, l.data, error));
    // Checks the reason as well as the refusal, because a slip in the replaced JSON would also
    // make the read fail.
    EXPECT_NE(error.find("triangle index"), std::string::npos) << error;
}

TEST(SkeletonPose, WorldTransformsAreYDownWithTheRootTurnedOnScreen) {
    Loaded l;
    Load(l);
    skel::Skeleton s(l.data);
    s.x = 100;
    s.y = 50;
    s.UpdateWorldTransform();
    // The arm sits 10 along the root's x axis, turned a quarter: pointing up the screen.
    EXPECT_NEAR(s.bones[1].worldX, 110, 1e-4);
    EXPECT_NEAR(s.bones[1].worldY, 50, 1e-4);
    // a and c are the world x and y of the bone's own x axis. With y growing downwards, pointing
    // up is (0, -1).
    EXPECT_NEAR(s.bones[1].a, 0, 1e-5);
    EXPECT_NEAR(s.bones[1].c, -1, 1e-5);
    // A root rotation of 90 turns the skeleton clockwise on screen: the arm goes below.
    s.bones[0].rotation = 90;
    s.UpdateWorldTransform();
    EXPECT_NEAR(s.bones[1].worldX, 100, 1e-4);
    EXPECT_NEAR(s.bones[1].worldY, 60, 1e-4);
    // Mirrored on x: the arm is on the left.
    s.bones[0].rotation = 0;
    // Rotation is back at 0, so the arm's offset of 10 is simply mirrored: 100 - 10 = 90.
    s.scaleX = -1;
    s.UpdateWorldTransform();
    EXPECT_NEAR(s.bones[1].worldX, 90, 1e-4);
}

TEST(SkeletonPose, RegionCornersFollowTheBone) {
    Loaded l;
    Load(l);
    skel::Skeleton s(l.data);
    SetUpAt100x50(l, s);
    ASSERT_NE(s.slots[0].attachment, nullptr);
    // Four corners as x, y pairs. Entries 0 and 1 are the bottom-left and 4 and 5 the opposite
    // corner: 100 - 8 = 92 and 50 + 8 = 58, then 108 and 42.
    float v[8];
    skel::ComputeWorldVertices(s, s.slots[0], *s.slots[0].attachment, v);
    // Bottom-left of the 16 x 16 body is below and left of the root on screen.
    EXPECT_NEAR(v[0], 92, 1e-4);
    EXPECT_NEAR(v[1], 58, 1e-4);
    EXPECT_NEAR(v[4], 108, 1e-4);
    EXPECT_NEAR(v[5], 42, 1e-4);
    // Its image's bottom-left is the region's bottom-left on the page.
    const float* uv = s.slots[0].attachment->quadUVs;
    EXPECT_FLOAT_EQ(uv[0], 0.0f);
    EXPECT_FLOAT_EQ(uv[1], 0.5f);
    // Another skin replaces the set-up attachment.
    s.SetSkin(l.data.FindSkin("red"));
    EXPECT_FLOAT_EQ(s.slots[0].attachment->width, 32.0f);
}

TEST(SkeletonPose, CurvesEaseBetweenKeys) {
    Loaded l;
    Load(l);
    skel::Skeleton s(l.data);
    const skel::Animation& curves = *l.data.FindAnimation("curves");
    // The middle row's scale of 0 is not compared: with shearHalf set, the loop checks a range
    // instead.
    const struct {
        float time, x, scale;
        bool shearHalf;
    } cases[] = {{0.0f, 0.0f, 1.0f, false}, {0.5f, 0.0f, 0.0f, true}, {1.0f, 10.0f, 3.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // Starts each time from the set-up pose, so no result leans on the row before it.
        s.SetBonesToSetupPose();
        skel::Animation_Apply(curves, s, -1, c.time, false, nullptr, 1.0f);
        EXPECT_NEAR(s.bones[0].x, c.x, 1e-4);  // stepped: holds until the next key
        if (c.shearHalf) {
            // With control points (0.5, 0) and (1, 1), half the time gives about 0.28 of the way,
            // a scale near 1.56 where a straight line would give 2.
            EXPECT_LT(s.bones[0].scaleX, 2.0f);   // eased in: behind the straight line
            EXPECT_GT(s.bones[0].scaleX, 1.0f);
            EXPECT_NEAR(s.bones[0].shearX, 20.0f, 0.5f);  // a straight bezier stays linear
        } else {
            EXPECT_NEAR(s.bones[0].scaleX, c.scale, 1e-4);
        }
    }
}

TEST(SkeletonPose, AttachmentAndColourKeys) {
    Loaded l;
    Load(l);
    skel::Skeleton s(l.data);
    s.SetSkin(l.data.defaultSkin);
    // Gives the body its attachment first, so the null below is the work of the key.
    s.SetSlotsToSetupPose();
    skel::Animation_Apply(*l.data.FindAnimation("hide"), s, -1, 0, true, nullptr, 1.0f);
    EXPECT_EQ(s.slots[0].attachment, nullptr);
    EXPECT_FLOAT_EQ(s.slots[1].colour.g, 1.0f);
    EXPECT_FLOAT_EQ(s.slots[1].colour.r, 0.0f);
}

struct Heard {
    std::vector<std::string> names;
    std::vector<int32_t> tracks;
};

void Listen(void* context, int32_t kind, const skel::TrackEntry& entry, const skel::Event* event) {
    // The event pointer is read below, so other kinds of notice must leave here.
    if (kind != skel::kListenerEvent) return;
    auto* heard = static_cast<Heard*>(context);
    heard->names.push_back(event->data->name);
    heard->tracks.push_back(entry.track);
}

TEST(SkeletonState, EventsFireOnceWhenAnUpdateCrossesThem) {
    Loaded l;
    Load(l);
    skel::Skeleton s(l.data);
    skel::AnimationStateData stateData(l.data);
    skel::AnimationState state(stateData);
    Heard heard;
    state.listener = Listen;
    state.listenerContext = &heard;
    // Track 1 rather than 0, so the listener's track numbers can't pass by being a default.
    state.SetAnimation(1, l.data.FindAnimation("walk"), true);
    // The event sits at 0.5 s of a 1 s loop. Running time goes 0.4, 0.6 (first crossing), 0.8, 1.6
    // (crosses 1.5 in the second loop), then back to 1.3 and a standstill, neither of which fires.
    const struct {
        float delta;
        size_t total;
    } steps[] = {{0.4f, 0}, {0.2f, 1}, {0.2f, 1}, {0.8f, 2}, {-0.3f, 2}, {0.0f, 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.delta);
        state.Update(step.delta);
        state.Apply(s);
        EXPECT_EQ(heard.names.size(), step.total);
    }
    EXPECT_EQ(heard.tracks, (std::vector<int32_t>{1, 1}));
}

TEST(SkeletonState, MixTimesCrossfadeLinearly) {
    Loaded l;
    Load(l);
    skel::Skeleton s(l.data);
    skel::AnimationStateData stateData(l.data);
    // The mix is set for going from walk to up and lasts 1 s.
    stateData.SetMix(l.data.FindAnimation("walk"), l.data.FindAnimation("up"), 1.0f);
    skel::AnimationState state(stateData);
    state.SetAnimation(0, l.data.FindAnimation("walk"), true);
    state.Apply(s);
    EXPECT_NEAR(s.bones[1].rotation, 90, 1e-3);  // set-up 90 + key 0
    state.SetAnimation(0, l.data.FindAnimation("up"), true);
    state.Update(0.5f);
    state.Apply(s);
    // Half way from walk at 0.5 s (135) to up (180).
    EXPECT_NEAR(s.bones[1].rotation, 157.5, 1e-2);
    // The fade has now run 1.1 s of its 1 s, so only up counts and the entry it came from is let
    // go.
    state.Update(0.6f);
    state.Apply(s);
    EXPECT_NEAR(s.bones[1].rotation, 180, 1e-3);
    EXPECT_EQ(state.GetCurrent(0)->from, nullptr);
}

TEST(SkeletonBounds, PolygonsAnswerPointsAndSegments) {
    Loaded l;
    Load(l);
    skel::Skeleton s(l.data);
    SetUpAt100x50(l, s);
    skel::SkeletonBounds b;
    b.Update(s);
    ASSERT_EQ(b.count, 1);
    EXPECT_FLOAT_EQ(b.minX, 90);
    EXPECT_FLOAT_EQ(b.maxY, 60);
    // The answer is a polygon's index, or -1 for none. The box spans x 90 to 110 and y 40 to 60,
    // so 111 is just outside.
    EXPECT_EQ(b.ContainsPoint(100, 50), 0);
    EXPECT_EQ(b.ContainsPoint(111, 50), -1);
    // The first segment crosses the left edge at x = 90, the second stops short at 85.
    EXPECT_EQ(b.IntersectsSegment(80, 50, 95, 50), 0);
    EXPECT_EQ(b.IntersectsSegment(80, 50, 85, 50), -1);
    EXPECT_FALSE(b.AabbIntersectsSegment(0, 0, 5, 5));
    s.slots[2].attachment = nullptr;
    // The bounds are a snapshot: dropping the attachment shows only after another Update.
    b.Update(s);
    EXPECT_EQ(b.count, 0);
}

TEST(SkeletonClipping, TrianglesAreCutToTheClipPolygon) {
    Loaded l;
    Load(l);
    skel::Skeleton s(l.data);
    skel::Attachment clip;
    clip.type = skel::AttachmentType::Clipping;
    // An L-shaped clip: not convex, so it is cut into pieces first.
    clip.vertices = {5, -5, 15, -5, 15, 15, 0, 15, 0, 8, 5, 8};
    // Counts floats, not points: six corners of two.
    clip.worldLength = 12;
    s.x = 0;
    s.y = 0;
    s.scaleY = -1;  // world = local
    s.UpdateWorldTransform();
    skel::SkeletonClipping clipper;
    clipper.Start(s, s.slots[0], clip);
    ASSERT_TRUE(clipper.Active());
    const float quad[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    const float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};
    const uint16_t indices[6] = {0, 1, 2, 2, 3, 0};
    clipper.ClipTriangles(quad, uvs, indices, 6);
    float area = 0.0f;
    for (size_t t = 0; t + 2 < clipper.triangles.size(); t += 3) {
        const float* a = &clipper.vertices[clipper.triangles[t] * 2u];
        const float* b = &clipper.vertices[clipper.triangles[t + 1] * 2u];
        const float* c = &clipper.vertices[clipper.triangles[t + 2] * 2u];
        // Half the cross product is a triangle's area. The absolute value keeps pieces of opposite
        // winding from cancelling out.
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2.0f;
    }
    // The part of the 10 x 10 quad inside the L: 5 x 10 plus 5 x 2.
    EXPECT_NEAR(area, 60.0f, 1e-3);
    // The quad's texture coordinates are its positions divided by 10, so each vertex made by a cut
    // must keep that ratio. Both arrays share one index.
    for (size_t i = 0; i < clipper.vertices.size(); i += 2) {
        EXPECT_NEAR(clipper.uvs[i], clipper.vertices[i] / 10.0f, 1e-5);
        EXPECT_NEAR(clipper.uvs[i + 1], clipper.vertices[i + 1] / 10.0f, 1e-5);
    }
    clipper.End();
    EXPECT_FALSE(clipper.Active());
}

TEST(SkeletonText, ScrambleAndRestoreAreInverse) {
    std::string text = "{\"bones\": []}\n\xff\x00 tail";
    const std::string original = text;
    SkeletonText_Scramble(reinterpret_cast<uint8_t*>(text.data()), text.size());
    // Without this, two functions that did nothing would pass as inverses.
    EXPECT_NE(text, original);
    SkeletonText_Restore(reinterpret_cast<uint8_t*>(text.data()), text.size());
    EXPECT_EQ(text, original);
}

}  // namespace

namespace {

// Reads the texts and, when they read, poses every animation with its
// events, bounds and a clip of every mesh or region: nothing may fault.
bool ReadAndUse(const std::string& atlasText, const std::string& json) {
    skel::Atlas atlas;
    skel::SkeletonData data;
    std::string error;
    // A refusal counts as a pass only if it comes with a message. The same holds for the JSON
    // below.
    if (!atlas.Parse(atlasText.data(), atlasText.size(), "", nullptr, nullptr, error)) return !error.empty();
    if (!skel::ReadSkeletonJson(json.data(), json.size(), atlas, data, error)) return !error.empty();
    skel::Skeleton s(data);
    s.SetSkin(data.defaultSkin);
    s.SetSlotsToSetupPose();
    skel::AnimationStateData stateData(data);
    skel::AnimationState state(stateData);
    // Does nothing, but having a listener lets events be delivered during the run.
    state.listener = [](void*, int32_t, const skel::TrackEntry&, const skel::Event*) {};
    for (const skel::Animation& a : data.animations) {
        state.SetAnimation(0, &a, true);
        // Time goes 0, 0.3, 1.2, 1.0, which passes walk's event and loop end and then steps
        // backwards.
        for (float step : {0.0f, 0.3f, 0.9f, -0.2f}) {
            state.Update(step);
            state.Apply(s);
            s.UpdateWorldTransform();
        }
    }
    skel::SkeletonBounds bounds;
    bounds.Update(s);
    bounds.ContainsPoint(0, 0);
    std::vector<float> world;
    for (const skel::Slot& slot : s.slots)
        if (slot.attachment) {
            // At least 8 floats, for the four corners of a region. Other attachments may need
            // more, as their worldLength says.
            world.resize(std::max<size_t>(8, size_t(slot.attachment->worldLength)));
            skel::ComputeWorldVertices(s, slot, *slot.attachment, world.data());
        }
    return true;
}

TEST(SkeletonUntrusted, CutAndChangedTextsReadOrFailButNeverFault) {
    const std::string atlas = kAtlas;
    // Every cut of the JSON, and of the atlas.
    for (size_t n = 0; n < kSkeleton.size(); n += 3) EXPECT_TRUE(ReadAndUse(atlas, kSkeleton.substr(0, n))) << n;
    for (size_t n = 0; n < atlas.size(); ++n) EXPECT_TRUE(ReadAndUse(atlas.substr(0, n), kSkeleton)) << n;
    // Digits changed at random places: counts, indices and sizes go out of range.
    uint32_t seed = 12345;
    // Unsigned overflow wraps, as this generator needs. Its low bits repeat quickly, so callers
    // shift them away before taking a remainder.
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 1500; ++round) {
        // Fresh copies each round, so damage never builds up beyond three picks.
        std::string json = kSkeleton, text = atlas;
        for (int k = 0; k < 3; ++k) {
            // About one pick in four lands in the atlas, the rest in the JSON.
            std::string& target = (next() >> 16) % 4 == 0 ? text : json;
            const size_t at = (next() >> 8) % target.size();
            // Twelve characters to draw from: the minus sign makes negative or malformed numbers,
            // and 9 comes up twice as often as other digits.
            if (target[at] >= '0' && target[at] <= '9') target[at] = "0123456789-9"[(next() >> 16) % 12];
            else if ((next() >> 16) % 8 == 0) target[at] = char((next() >> 16) & 0x7F);
        }
        EXPECT_TRUE(ReadAndUse(text, json)) << round;
    }
}

}  // namespace
