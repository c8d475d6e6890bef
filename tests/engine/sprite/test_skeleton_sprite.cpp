// Skeleton sprites on the recording device: records and files, the vertices,
// colours and blend modes of a render, frame stepping, the pose and event
// callbacks into instance events, deferred deletion, slots under a point,
// attachments made from sprites and the record refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/code/Console.h"
#include "engine/code/RunState.h"
#include "engine/function/DsList.h"
#include "engine/function/DsMap.h"
#include "engine/graphics/Batch.h"
#include "engine/graphics/DrawState.h"
#include "engine/graphics/GPUState.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Transform.h"
#include "engine/object/Instance.h"
#include "engine/room/RoomEvents.h"
#include "engine/sprite/SkeletonSprite.h"
#include "engine/sprite/Sprite.h"
#include "engine/variable/VariableServices.h"
#include "engine/skeleton/SkeletonText.h"
#include "tests/engine/graphics/GraphicsModulesTestSupport.h"
#include "tests/engine/graphics/StateManagerTestSupport.h"
#include "tests/engine/sprite/SpriteTestSupport.h"
#include "tests/engine/skeleton/SkeletonFixtures.h"

namespace test_skeleton_sprite {

using spritetest::Bytes;

using skeletonfixture::kAtlas;

// Puts the head region on a page of its own, so two pages have to be served. The version-one
// record test pairs it with a single embedded texture, leaving second.png with no picture of its
// own.
const char kTwoPageAtlas[] =
    "page.png\nsize: 64,32\nbody\n  xy: 0, 0\n  size: 16, 16\n\n"
    "second.png\nsize: 32,32\nhead\n  xy: 0, 0\n  size: 16, 8\n";

const std::string kSkeleton = skeletonfixture::Skeleton(skeletonfixture::kLoopAndOther);

// One embedded page picture as the record stores it. Width and height are written beside the PNG
// bytes and are not read from them, so a caller must keep them in step with the encoded image.
struct Texture {
    int32_t width, height;
    Bytes png;
};

// A sprite record of kind 2 at offset 16 with its skeleton payload; the
// name follows the payload. `cutShort` drops that many bytes off the end.
Bytes SkeletonRecord(int32_t version, const std::string& json, const std::string& atlas,
                     const std::vector<Texture>& textures, int32_t cutShort = 0) {
    // Image starts with 16 zero bytes, so Here() is 16 now, and that is the offset LoadRecord
    // hands to LoadFromChunk. Anything appended before the record would break that pairing.
    spritetest::Image img;
    const uint32_t record = img.Here();
    for (int i = 0; i < 14; ++i) img.Word(0);  // name, size, box, flags, mode, shape, origin
    img.Word(0xFFFFFFFFu);                     // frames -1: the extended record
    img.Word(1);                               // record version
    img.Word(2);                               // kind: skeleton
    // The scrambling works in place, so it is done on copies and the caller's text stays readable.
    // The lengths written below are those of the scrambled copies.
    std::string j = json, a = atlas;
    SkeletonText_Scramble(reinterpret_cast<uint8_t*>(j.data()), j.size());
    SkeletonText_Scramble(reinterpret_cast<uint8_t*>(a.data()), a.size());
    img.Word(uint32_t(version));
    img.Word(uint32_t(j.size()));
    img.Word(uint32_t(a.size()));
    // The two layouts differ in where the texture sizes stand. Before version 2, one texture's
    // byte count, width and height come ahead of both texts and just textures[0] is stored. From
    // version 2 on, a texture count comes first, and each picture carries its own width, height
    // and byte count after the texts. An unknown version such as 3 is written in the later layout.
    if (version < 2) {
        img.Word(uint32_t(textures[0].png.size()));
        img.Word(uint32_t(textures[0].width));
        img.Word(uint32_t(textures[0].height));
        img.Raw(Bytes(j.begin(), j.end()));
        img.Raw(Bytes(a.begin(), a.end()));
        img.Raw(textures[0].png);
    } else {
        img.Word(uint32_t(textures.size()));
        img.Raw(Bytes(j.begin(), j.end()));
        img.Raw(Bytes(a.begin(), a.end()));
        for (const Texture& t : textures) {
            img.Word(uint32_t(t.width));
            img.Word(uint32_t(t.height));
            img.Word(uint32_t(t.png.size()));
            img.Raw(t.png);
        }
    }
    // The last bytes so far belong to the last PNG, so a small cut leaves a picture whose stated
    // length runs past the end of the image. Returning here also keeps the name from being
    // appended, which would fill the gap again; the name word stays 0.
    if (cutShort > 0) {
        img.bytes.resize(img.bytes.size() - size_t(cutShort));
        return img.bytes;  // no name either
    }
    // The first word of the record was written as 0 because the name's offset is not known until
    // the payload is complete. Text appends the name and returns its position, and Put then
    // patches that word.
    img.Put(record, img.Text("s_hero"));
    return img.bytes;
}

// Gathers what is printed in one string, so tests can search for a message wherever it comes. The
// fixture installs two of these, one for debug output and one for ordinary output, and some tests
// depend on which of them got the text.
class Console final : public tagIConsole {
public:
    bool Query(int, int) override { return true; }
    void OutputV(const char* fmt, va_list args) override {
        // A single message longer than 2047 characters is cut here; the text kept across calls has
        // no such limit.
        char text[2048];
        std::vsnprintf(text, sizeof text, fmt, args);
        all += text;
    }
    std::string all;
};

// The sprites instances see: the one skeleton sprite under test, index 3.
class Sprites final : public InstanceSprites {
public:
    CSprite* sprite = nullptr;
    // An empty sprite without a skeleton, served as index 4. The tests that change sprite inside a
    // pose event switch to it, which makes the old skeleton state obsolete.
    CSprite bitmap;
    const SpriteShape* Find(int32_t index) override {
        if (index == 3) return sprite;
        if (index == 4) return &bitmap;
        return nullptr;
    }
    // Gives a new state on the heap, built over the sprite's shared skeleton, or null for another
    // index, before a load, or when the record's skeleton was refused. The state refers to that
    // skeleton, so it has to be destroyed before the sprite is.
    CSkeletonAnimation* CreateSkeleton(int32_t index) override {
        return index == 3 && sprite && sprite->skeleton ? new CSkeletonAnimation(*sprite->skeleton) : nullptr;
    }
    void DestroySkeleton(CSkeletonAnimation* state) override { CSkeletonAnimation::Destroy(state); }
};

// Records the pose (58) and event (59) callbacks; may run an action in them.
class Events final : public RoomEventDispatcher {
public:
    struct Seen {
        int32_t subtype;
        std::string name, text;
        double track, integer, real;
    };
    std::vector<Seen> seen;
    std::function<void(CInstance*, int32_t)> action;
    void Perform(CInstance* self, CInstance*, int32_t type, int32_t subtype) override {
        if (type != kEventOther) return;
        // Track starts at -1 so that a missing key can be told from track 0, which is what the
        // stepping test expects to read.
        Seen s{subtype, "", "", -1, 0, 0};
        if (subtype == kOtherEventSkeletonEvent) {
            // The values are copied out during the callback because the event's map does not
            // outlive it: the stepping test finds EventDataMap back at -1 afterwards.
            const int32_t map = VariableServices_Runner().EventDataMap();
            CDS_HashMap* m = DsMap_Get(map);
            if (m) {
                // Looks a key up with a temporary string value, which is freed before returning.
                // The pointer returned goes into the map's own entry, so it holds only while the
                // map does. Null means the key is absent, and the field then keeps its default.
                auto get = [&](const char* key) -> const ScriptValue* {
                    ScriptValue k;
                    k.SetNewString(key);
                    const DsMapEntry* e = m->Find(k);
                    k.Free();
                    return e ? &e->value : nullptr;
                };
                if (auto* v = get("name"); v && v->Kind() == kKindString) s.name = v->str->text;
                if (auto* v = get("string"); v && v->Kind() == kKindString) s.text = v->str->text;
                if (auto* v = get("track")) s.track = v->real;
                if (auto* v = get("integer")) s.integer = v->real;
                if (auto* v = get("float")) s.real = v->real;
            }
        }
        // Recorded before the action runs, so the call is counted even when the action changes the
        // sprite and so condemns the state that raised the event.
        seen.push_back(s);
        if (action) action(self, subtype);
    }
    bool HasEvent(CInstance*, int32_t, int32_t) override { return true; }
    int32_t Count(int32_t subtype) const {
        int32_t n = 0;
        for (const Seen& s : seen) n += s.subtype == subtype;
        return n;
    }
};

// Holds one skeleton sprite, the instances that use it and the replaced engine services. A test
// loads a record first and makes instances afterwards, since loading again deletes the sprite
// whose skeleton their states are built on.
class SkeletonSpriteTest : public statemanagertest::StateManagerTest {
protected:
    void SetUp() override {
        StateManagerTest::SetUp();
        ASSERT_TRUE(Batch_CreateDefaultShaders());
        Version2Mode = 0;
        GR_3D_SetDepth(0.0f);
        Draw_ResetState();
        // Each setter returns what was installed before. TearDown hands these values back, so the
        // fakes, which are members of this fixture, are not left installed once it is gone.
        savedDebug = Console_SetDebug(&debug);
        savedOutput = Console_SetOutput(&output);
        savedSprites = Instance_SetSprites(&sprites);
        savedEvents = RoomEvents_SetDispatcher(&events);
        Skeleton_BlendModesEnabled = false;
        // An opaque white page leaves the vertex colours as the sole source of tint. Its 64 by 32
        // size is the divisor behind the texture coordinates expected below.
        page = spritetest::EncodePng(std::vector<uint32_t>(64 * 32, 0xFFFFFFFFu), 64, 32);
        // Comes last so that device calls made by the set-up itself do not count in a test's
        // records.
        device->ClearRecords();
    }
    void TearDown() override {
        // Order matters here. Queued vertices are flushed while the sprite's textures still exist,
        // then the instances go before the sprite because their states refer to its skeleton. The
        // services are put back after that, so the fakes are still there to answer while instances
        // are being deleted.
        Batch_Flush();
        CurrentDrawInstance = nullptr;
        for (CInstance* i : made) delete i;
        made.clear();
        delete sprite;
        RoomEvents_SetDispatcher(savedEvents);
        Instance_SetSprites(savedSprites);
        Console_SetDebug(savedDebug);
        Console_SetOutput(savedOutput);
        Skeleton_BlendModesEnabled = false;
        Batch_ReleaseResources();
        Draw_ResetState();
        StateManagerTest::TearDown();
    }

    // Loads the record into the sprite under test; the load's result.
    bool LoadRecord(const Bytes& image) {
        // The source below holds a bare pointer into these bytes. Keeping the copy in the fixture
        // lets it outlast the temporary vector that callers pass in.
        recordImage = image;
        delete sprite;
        sprite = new CSprite();
        // Sprites must follow the new object at once, as its old pointer has just been deleted.
        sprites.sprite = sprite;
        SpriteChunkSource source;
        source.image = recordImage.data();
        source.size = recordImage.size();
        const bool ok = sprite->LoadFromChunk(source, 16);
        // Taken whether or not the load succeeded, and the index is set in both cases too, so a
        // refusal test can look at the message and at the sprite left behind.
        error = source.error;
        sprite->index = 3;
        return ok;
    }
    void LoadDefault() { ASSERT_TRUE(LoadRecord(SkeletonRecord(2, kSkeleton, kAtlas, {{64, 32, page}}))); }

    CInstance* MakeInstance(float x, float y) {
        auto* i = new CInstance(x, y, 100001 + int32_t(made.size()), -1, false);
        made.push_back(i);
        // Index 3 leads the instance to the sprite under test through Sprites. The ids run upwards
        // from 100001 with the number already made, and the fixture owns the instance, so a test
        // must not delete it.
        i->sprite_index = 3;
        return i;
    }
    std::vector<BatchVertex> Drawn() { return graphicstest::TakeDrawnVertices(*device); }

    Console debug, output;
    tagIConsole* savedDebug = nullptr;
    tagIConsole* savedOutput = nullptr;
    Sprites sprites;
    InstanceSprites* savedSprites = nullptr;
    Events events;
    RoomEventDispatcher* savedEvents = nullptr;
    Bytes page, recordImage;
    CSprite* sprite = nullptr;
    std::string error;
    std::vector<CInstance*> made;
};

TEST_F(SkeletonSpriteTest, RecordDrawsItsRegionsWithSlotColours) {
    LoadDefault();
    EXPECT_EQ(sprite->kind, kSpriteKindSkeleton);
    EXPECT_EQ(sprite->frameCount, kSpriteSkeletonFrames);
    ASSERT_NE(sprite->skeleton, nullptr);
    EXPECT_EQ(sprite->skeleton->GetAtlasPageCount(), 1);
    EXPECT_GE(sprite->skeleton->GetAtlasPageTexture(0), 0);
    // Placed at (100, 50) with scale 1, the 16 by 16 body spans 92 to 108 across and 42 to 58
    // down. Its bottom-left corner is therefore (92, 58), and the 16 rows it takes of the 32-row
    // page give v = 0.5.
    sprite->skeleton->DrawAnimation(nullptr, nullptr, 0, 100, 50, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);  // two quads; the bounding box draws nothing
    // Bottom-left corner of the body, and its texture coordinate.
    EXPECT_NEAR(v[0].x, 92, 1e-3);
    EXPECT_NEAR(v[0].y, 58, 1e-3);
    EXPECT_NEAR(v[0].u, 0.0f, 1e-6);
    EXPECT_NEAR(v[0].v, 0.5f, 1e-6);
    EXPECT_EQ(v[0].colour, 0xFFFFFFFFu);
    // The hand: red at half alpha from its slot.
    EXPECT_EQ(v[6].colour, 0x800000FFu);
    // Pixel column 16 of the 64-wide page: 16 / 64 = 0.25. Vertex 6 is the first of the second
    // quad, as each quad takes six vertices.
    EXPECT_NEAR(v[6].u, 0.25f, 1e-6);
}

TEST_F(SkeletonSpriteTest, DrawColourAndAlphaTintEverySlot) {
    LoadDefault();
    // The colour has red in its lowest byte, so 0x0000FF is red. White times red leaves the body
    // red, and its alpha is 255 * 0.5 = 127.5, cut to 0x7F. The hand is red already and starts
    // from alpha 0x80, which halves to 0x40.
    sprite->skeleton->DrawAnimation(nullptr, nullptr, 0, 100, 50, 1, 1, 0, 0x0000FF, 0.5f, nullptr);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_EQ(v[0].colour, 0x7F0000FFu);
    EXPECT_EQ(v[6].colour, 0x400000FFu);
}

TEST_F(SkeletonSpriteTest, BlendModesSplitTheBatchOnlyWhenSwitchedOn) {
    LoadDefault();
    const uint32_t source = GPUState_GetRenderState(kRSSrcBlend), destination = GPUState_GetRenderState(kRSDestBlend);
    // A first draw makes the page's texture and settles the device's state,
    // so the draws counted below are the skeleton's own.
    sprite->skeleton->DrawAnimation(nullptr, nullptr, 0, 100, 50, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    // Without this flush the first draw's vertices could still be queued and would go out with the
    // second draw, after the records were cleared.
    Batch_Flush();
    device->ClearRecords();
    sprite->skeleton->DrawAnimation(nullptr, nullptr, 0, 100, 50, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    Batch_Flush();
    EXPECT_EQ(device->DrawCount(), 1);  // every slot with the current factors
    device->ClearRecords();
    Skeleton_BlendModesEnabled = true;
    sprite->skeleton->DrawAnimation(nullptr, nullptr, 0, 100, 50, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    Batch_Flush();
    EXPECT_EQ(device->DrawCount(), 2);  // normal, then additive
    // The additive slot changes the blend factors for its own part. Both must be back at the
    // values read at the start, or whatever is drawn after the skeleton would inherit them.
    EXPECT_EQ(GPUState_GetRenderState(kRSSrcBlend), source);
    EXPECT_EQ(GPUState_GetRenderState(kRSDestBlend), destination);
}

TEST_F(SkeletonSpriteTest, FramesSteppingPastTheEndAdvanceForwards) {
    LoadDefault();
    CInstance* instance = MakeInstance(0, 0);
    CSkeletonAnimation* state = instance->GetSkeleton();
    ASSERT_NE(state, nullptr);
    // Pose is given no instance below, and the skeleton event still reaches the dispatcher while
    // this is set. TearDown clears it before the instance is deleted.
    CurrentDrawInstance = instance;
    // 30 frames a second over the 1-second loop; its event sits at frame 29.7.
    // 29 to 0 wraps forwards (crossing it); 30 to 0 is the same place; 29 to
    // 28 steps back without firing.
    const struct {
        // The second number is the running total after the step, not the count for that step. The
        // one crossing of 29.7 comes on 29 to 0, so the total stays 1 from there: 0 to 29 stops
        // short of the event and 29 to 28 goes backwards.
        float frame;
        int32_t events;
    } steps[] = {{27, 0}, {28, 0}, {29, 0}, {0, 1}, {30, 1}, {0, 1}, {29, 1}, {28, 1}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.frame);
        state->Pose(s.frame, 0, 0, 1, 1, 0, nullptr, sprite);
        EXPECT_EQ(events.Count(kOtherEventSkeletonEvent), s.events);
    }
    // One record in all also shows that these eight calls raised no pose event, since Pose had a
    // null instance.
    ASSERT_EQ(events.seen.size(), 1u);
    const Events::Seen& e = events.seen[0];
    EXPECT_EQ(e.name, "step");
    EXPECT_EQ(e.text, "right");  // the key's own text before the event's default
    EXPECT_EQ(e.track, 0.0);
    EXPECT_EQ(e.integer, 3.0);
    EXPECT_EQ(e.real, 1.5);
    EXPECT_EQ(VariableServices_Runner().EventDataMap(), -1);
}

TEST_F(SkeletonSpriteTest, SamePoseAdvancesOnceButCallsThePoseEventEachTime) {
    LoadDefault();
    CInstance* instance = MakeInstance(0, 0);
    CSkeletonAnimation* state = instance->GetSkeleton();
    ASSERT_NE(state, nullptr);
    state->Pose(5, 10, 10, 1, 1, 0, instance, sprite);
    state->Pose(5, 10, 10, 1, 1, 0, instance, sprite);
    EXPECT_EQ(events.Count(kOtherEventSkeletonPose), 2);
    // Still 5 and not 10: asking for the frame the state already stands on moves the track by
    // nothing, although the pose event ran twice.
    EXPECT_NEAR(state->GetFrame(0), 5.0f, 1e-3);
    // A bone moved in the pose event shows in the world transform.
    events.action = [&](CInstance*, int32_t subtype) {
        if (subtype == kOtherEventSkeletonPose) state->Skeleton().bones[1].x = 20;
    };
    // The event has to run after the animation has set the bones and before world positions are
    // worked out. The child bone's x of 20 added to the pose's x of 10 gives 30; in a different
    // order the change would be overwritten or would not show yet.
    state->Pose(5, 10, 10, 1, 1, 0, instance, sprite);
    EXPECT_NEAR(state->Skeleton().bones[1].worldX, 30, 1e-3);
}

TEST_F(SkeletonSpriteTest, ChangingTheSpriteInThePoseEventDeletesTheStateAfterThePose) {
    LoadDefault();
    CInstance* instance = MakeInstance(50, 50);
    ASSERT_NE(instance->GetSkeleton(), nullptr);
    // SetSprite drops the instance's skeleton while that very state is still inside Pose. The
    // deletion has to wait until the pose returns, or the rest of it would run on freed memory.
    events.action = [&](CInstance* self, int32_t subtype) {
        if (subtype == kOtherEventSkeletonPose) self->SetSprite(4);
    };
    instance->image_index = 3;
    sprite->DrawInstance(*instance);
    EXPECT_EQ(instance->skeleton, nullptr);
    EXPECT_EQ(instance->sprite_index, 4);
    EXPECT_TRUE(Drawn().empty());  // the deleted pose is not drawn
}

TEST_F(SkeletonSpriteTest, ChangingTheSpriteInThePoseEventOfABoundingBoxQueryDeletesTheStateAfterIt) {
    LoadDefault();
    CInstance* instance = MakeInstance(50, 50);
    CSkeletonAnimation* state = instance->GetSkeleton();
    ASSERT_NE(state, nullptr);
    InstanceBBox box;
    ASSERT_TRUE(state->GetBoundingBox(box, 0, 100, 50, 1, 1, 0));  // no pose event without an instance
    events.action = [&](CInstance* self, int32_t subtype) {
        if (subtype == kOtherEventSkeletonPose) self->SetSprite(4);
    };
    CurrentDrawInstance = instance;
    // Cleared so that the last check of this test can tell an untouched box from one left over by
    // the first, successful query.
    box = InstanceBBox{};
    // The state goes once the query is done with it; the box of a deleted pose is not given.
    EXPECT_FALSE(state->GetBoundingBox(box, 1, 100, 50, 1, 1, 0));
    CurrentDrawInstance = nullptr;
    EXPECT_EQ(events.Count(kOtherEventSkeletonPose), 1);
    EXPECT_EQ(instance->skeleton, nullptr);
    EXPECT_EQ(instance->sprite_index, 4);
    EXPECT_EQ(box.right, InstanceBBox{}.right);
}

TEST_F(SkeletonSpriteTest, SlotsUnderAPointListTheTopmostFirst) {
    LoadDefault();
    const int32_t list = DsList_Create();
    const int32_t hits =
        sprite->skeleton->FindSlotsAtPoint(nullptr, nullptr, nullptr, 0, 100, 50, 1, 1, 0, 107, 50, list);
    EXPECT_EQ(hits, 3);
    CDS_List* l = DsList_Find(list);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->Size(), 3);
    EXPECT_STREQ(l->GetItem(0)->str->text, "hitbox");
    EXPECT_STREQ(l->GetItem(1)->str->text, "hand");
    EXPECT_STREQ(l->GetItem(2)->str->text, "body");
    // At x = 94 the body and the hitbox are hit but the hand, which lies to the right, is not. The
    // result counts the hits of this call, although the list came in with three names.
    EXPECT_EQ(sprite->skeleton->FindSlotsAtPoint(nullptr, nullptr, nullptr, 0, 100, 50, 1, 1, 0, 94, 50, list), 2);
    // Mirrored, the point on the right misses the hand.
    EXPECT_EQ(sprite->skeleton->FindSlotsAtPoint(nullptr, nullptr, nullptr, 0, 100, 50, -1, 1, 0, 107, 50, list), 2);
    DsList_Destroy(list);
}

TEST_F(SkeletonSpriteTest, SlotColoursAlphasAndUnknownSlots) {
    LoadDefault();
    CSkeletonAnimation state(*sprite->skeleton);
    const struct {
        const char* slot;
        int32_t colour;
        // Colour and alpha are read apart: the hand's colour has a top byte of 0xFF even though
        // its alpha is 128 / 255. As a signed number, -1 is 0xFFFFFFFF, opaque white, which is the
        // body's real colour and also the answer for an unknown or null name.
        float alpha;
    } cases[] = {{"hand", int32_t(0xFF0000FFu), 128.0f / 255.0f}, {"body", -1, 1.0f}, {"nothing", -1, 1.0f},
                 {nullptr, -1, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot ? c.slot : "(null)");
        EXPECT_EQ(state.GetSlotColour(c.slot), c.colour);
        EXPECT_FLOAT_EQ(state.GetSlotAlpha(c.slot), c.alpha);
    }
    EXPECT_TRUE(state.SetSlotColour("body", 0x00FF00));
    EXPECT_TRUE(state.SetSlotAlpha("body", 0.25f));
    // The top byte stays 0xFF after the alpha was set to 0.25, so the two setters do not disturb
    // each other.
    EXPECT_EQ(state.GetSlotColour("body"), int32_t(0xFF00FF00u));
    EXPECT_FLOAT_EQ(state.GetSlotAlpha("body"), 0.25f);
    // Unlike the getters, which fall back to white, a setter reports an unknown slot.
    EXPECT_FALSE(state.SetSlotColour("nothing", 0));
}

TEST_F(SkeletonSpriteTest, AttachmentsFromSpritesWarnWhenCropped) {
    LoadDefault();
    const int32_t slot = graphicstest::MakeFilledTexture(32, 32, 0xFFFFFFFFu);
    // The frame takes 8 by 8 pixels at (4, 4) on the page, set in by 1 on a full size of 10 by 10.
    // The trimmed border is what makes it cropped; the attachment is still made, with a warning.
    TexturePageEntry entry{4, 4, 8, 8, 1, 1, 8, 8, 10, 10, int16_t(slot)};
    TexturePageEntry* entries[1] = {&entry};
    CSprite picture;
    picture.name = "s_gem";
    picture.frameCount = 1;
    picture.frameEntries = entries;
    picture.frameEntryCount = 1;
    CSkeletonAnimation state(*sprite->skeleton);
    ASSERT_TRUE(state.CreateAttachmentFromSprite("gem", &picture, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_NE(debug.all.find("WARNING: Sprite 's_gem' is cropped, sprites used by Spine must be uncropped\n"),
              std::string::npos);
    ASSERT_TRUE(state.SetAttachment("hand", "gem", true));
    EXPECT_STREQ(state.GetAttachmentName("hand"), "gem");
    // With the last argument true the search covers just attachments made at run time, so the
    // skeleton's own "head" is refused. With false both "head" and the made "gem" are found.
    EXPECT_FALSE(state.SetAttachment("hand", "head", true));  // only made ones
    EXPECT_TRUE(state.SetAttachment("hand", "head", false));
    state.SetAttachment("hand", "gem", false);
    state.Pose(0, 0, 0, 1, 1, 0, nullptr, sprite);
    sprite->skeleton->Render(state.Skeleton(), 0xFFFFFF, 1);
    const auto v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // The second quad now samples the gem's page: its left edge is column 4 of 32, where the
    // hand's own region began at u = 0.25.
    EXPECT_NEAR(v[6].u, 4.0f / 32.0f, 1e-6);  // the gem's frame on its page
    // The entries are a local array and the name a literal, neither owned by the sprite. They are
    // detached before its destructor runs; emptying the frames here also sets up the refusal
    // checked next, which prints to the ordinary output and not to the debug console.
    picture.frameEntries = nullptr;
    picture.frameEntryCount = 0;
    EXPECT_FALSE(state.CreateAttachmentFromSprite("none", &picture, 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
    EXPECT_NE(output.all.find("ERROR: Sprite 's_gem' is not valid for use as an attachment\n"), std::string::npos);
    picture.name = nullptr;
    Texture_Free(slot);
}

// Pages past the embedded textures share the last one: a version-1 record
// with two atlas pages gives both its one texture, which the sprite frees
// once (and nothing of anyone else's).
TEST_F(SkeletonSpriteTest, VersionOneRecordGivesBothPagesItsOneTexture) {
    ASSERT_TRUE(LoadRecord(SkeletonRecord(1, kSkeleton, kTwoPageAtlas, {{64, 32, page}})));
    ASSERT_NE(sprite->skeleton, nullptr);
    EXPECT_EQ(sprite->skeleton->GetAtlasPageCount(), 2);
    const int32_t texture = sprite->skeleton->GetAtlasPageTexture(0);
    EXPECT_GE(texture, 0);
    EXPECT_EQ(sprite->skeleton->GetAtlasPageTexture(1), texture);
    // Both pages' regions draw.
    sprite->skeleton->DrawAnimation(nullptr, nullptr, 0, 100, 50, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    EXPECT_EQ(Drawn().size(), 12u);
    // Sends out anything still queued with the page's texture before the sprite that owns it is
    // deleted.
    Batch_Flush();
    // Made while the sprite still holds its texture, so it has a different number. If the shared
    // texture were released in a way that touched other slots, this one would show it.
    const int32_t other = graphicstest::MakeFilledTexture(8, 8, 0xFFFFFFFFu);
    delete sprite;
    // Both pointers are cleared because TearDown deletes the fixture's sprite again, which does
    // nothing on null, and Sprites must not serve the freed object.
    sprite = nullptr;
    sprites.sprite = nullptr;
    EXPECT_FALSE(Texture_Exists(texture));
    EXPECT_TRUE(Texture_Exists(other));
    Texture_Free(other);
}

TEST_F(SkeletonSpriteTest, RecordRefusals) {
    // Lengths past the end of the file fail the load.
    EXPECT_FALSE(LoadRecord(SkeletonRecord(2, kSkeleton, kAtlas, {{64, 32, page}}, 20)));
    EXPECT_NE(error.find("sprite skeleton texture"), std::string::npos) << error;
    // Text that is no skeleton, or an unknown version, keeps the sprite and prints the banner.
    const struct {
        int32_t version;
        // The first text is sound JSON whose slot names a bone that does not exist, the second is
        // not JSON at all, and the third is a good skeleton under a version the loader does not
        // know.
        std::string json;
    } cases[] = {{2, "{\"bones\": [{\"name\": \"root\"}], \"slots\": [{\"name\": \"a\", \"bone\": \"nope\"}]}"},
                 {2, "not json"},
                 {3, kSkeleton}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // The banner is looked for at position 0, so text left by the previous case has to go
        // first.
        output.all.clear();
        ASSERT_TRUE(LoadRecord(SkeletonRecord(c.version, c.json, kAtlas, {{64, 32, page}})));
        EXPECT_EQ(sprite->kind, kSpriteKindSkeleton);
        EXPECT_EQ(sprite->frameCount, kSpriteSkeletonFrames);
        // The load succeeds and the kind stays skeleton, but the pointer is null. Code that sees
        // the kind must therefore still check the pointer before using it, as the DrawExt call
        // below exercises.
        EXPECT_EQ(sprite->skeleton, nullptr);
        const std::string rule(77, '!');
        EXPECT_EQ(output.all.find(rule + "\n" + rule + "\nSpine Error Detected: s_hero - "), 0u) << output.all;
        EXPECT_NE(std::string(Skeleton_LastError()).find("Spine Error Detected: s_hero"), std::string::npos);
        sprite->DrawExt(0, 10, 10, 1, 1, 0, 0xFFFFFF, 1);  // draws nothing, and does not fail
    }
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(SkeletonSpriteTest, FilesLoadBesideEachOtherAndBadOnesFail) {
    spritetest::FakeFiles files;
    // The array ends with a terminating zero that is not part of the file, hence the size less
    // one.
    files.bundle["art/hero.atlas"] = Bytes(kAtlas, kAtlas + sizeof kAtlas - 1);
    // An empty "ik" list is enough to bring the notice checked below; the skeleton loads all the
    // same.
    const std::string withIk = skeletonfixture::Skeleton(skeletonfixture::kLoopAndOther, R"("ik": [], )");
    files.bundle["art/hero.json"] = Bytes(withIk.begin(), withIk.end());
    files.bundle["art/page.png"] = page;
    CSprite file;
    SpriteFileArgs args;
    // The fake file names are matched by case, so this works only if the extension is recognised
    // in any case and the name is then rebuilt with the lower-case ending. The atlas is found by
    // the same base name, and page.png by the name inside the atlas, in the same folder.
    args.path = "art/hero.JSON";
    ASSERT_TRUE(file.LoadFromFile(args));
    EXPECT_EQ(file.kind, kSpriteKindSkeleton);
    ASSERT_NE(file.skeleton, nullptr);
    EXPECT_GE(file.skeleton->GetAtlasPageTexture(0), 0);
    EXPECT_NE(debug.all.find("First region name: body, x: 0, y: 0\n"), std::string::npos);
    EXPECT_NE(debug.all.find("First page name: page.png, size: 64, 32\n"), std::string::npos);
    EXPECT_NE(debug.all.find("Default skin name: default\n"), std::string::npos);
    EXPECT_NE(debug.all.find("Skeleton: ignoring IK constraints\n"), std::string::npos) << debug.all;

    // The bad skeleton gets a good atlas, so the failure comes from the broken JSON and not from
    // an absent file.
    files.bundle["art/bad.atlas"] = files.bundle["art/hero.atlas"];
    files.bundle["art/bad.json"] = Bytes{'{', '"', 'b'};
    CSprite bad;
    args.path = "art/bad.json";
    EXPECT_FALSE(bad.LoadFromFile(args));
    EXPECT_NE(debug.all.find("Error: Invalid JSON"), std::string::npos);
    EXPECT_EQ(bad.skeleton, nullptr);
    args.path = "art/missing.json";
    EXPECT_FALSE(bad.LoadFromFile(args));
}

TEST_F(SkeletonSpriteTest, BoundingBoxAndCollisionsFollowThePose) {
    LoadDefault();
    CSkeletonAnimation state(*sprite->skeleton);
    InstanceBBox box;
    ASSERT_TRUE(state.GetBoundingBox(box, 0, 100, 50, 1, 1, 0));
    // The box reaches 10 to each side of (100, 50), wider than the body's 8, because the hitbox
    // counts too.
    EXPECT_EQ(box.left, 90);
    EXPECT_EQ(box.top, 40);
    EXPECT_EQ(box.right, 110);
    EXPECT_EQ(box.bottom, 60);
    // Scale 2 doubles the reach to 20, so the skeleton spans 80 to 120 across and 30 to 70 down.
    // That puts x = 118 inside and 122 outside, and a line at y = 0 passes above it.
    const SpritePlacement at{0, 100, 50, 2, 2, 0};
    EXPECT_TRUE(state.CollidePoint(at, 118, 50));
    EXPECT_FALSE(state.CollidePoint(at, 122, 50));
    EXPECT_TRUE(state.CollideLine(at, 0, 50, 200, 50));
    EXPECT_FALSE(state.CollideLine(at, 0, 0, 200, 0));
    EXPECT_TRUE(state.CollideRectangle(at, 115, 45, 130, 55));
    EXPECT_TRUE(state.CollideEllipse(at, 110, 40, 130, 60));
    EXPECT_FALSE(state.CollideEllipse(at, 0, 0, 20, 20));
    CSkeletonAnimation other(*sprite->skeleton);
    // At scale 1 the other skeleton spans 115 to 135 when placed at 125, overlapping the first
    // from 115 to 120. Placed at 200 it starts at 190 and is well clear.
    EXPECT_TRUE(state.CollideSkeleton(at, other, SpritePlacement{0, 125, 50, 1, 1, 0}));
    EXPECT_FALSE(state.CollideSkeleton(at, other, SpritePlacement{0, 200, 50, 1, 1, 0}));
}

TEST_F(SkeletonSpriteTest, AnimationTimingAndNames) {
    LoadDefault();
    CSkeletonAnimation state(*sprite->skeleton);
    EXPECT_STREQ(state.GetAnimationName(0), "loop");
    // The frame count is the duration times the sprite's 30 frames a second: 2 seconds give 60. An
    // unknown name gives 0 and a warning.
    EXPECT_EQ(state.GetAnimationFrameCount("other"), 60);
    EXPECT_FLOAT_EQ(state.GetAnimationDuration("other"), 2.0f);
    EXPECT_EQ(state.GetAnimationFrameCount("nothing"), 0);
    EXPECT_NE(debug.all.find("WARNING: Could not find animation \"nothing\"\n"), std::string::npos);
    EXPECT_FLOAT_EQ(state.GetAnimationFrames(sprite, 0), 30.0f);
    // Track 4 has no animation, which gives a length of 0.
    EXPECT_FLOAT_EQ(state.GetAnimationFrames(sprite, 4), 0.0f);
    // Frame 40 lies past the 30-frame loop and wraps to 40 - 30 = 10.
    state.SetAnimationFrame(0, 40);
    EXPECT_NEAR(state.GetFrame(0), 10.0f, 1e-3);
    ASSERT_TRUE(state.SetAnimationOnTrack("other", 1));
    EXPECT_STREQ(state.GetAnimationName(1), "other");
    state.ClearTrack(1);
    // A cleared track answers with an empty string, not null, so the result can still be compared
    // as text.
    EXPECT_STREQ(state.GetAnimationName(1), "");
    EXPECT_STREQ(state.GetSkinName(), "default");
    EXPECT_FALSE(state.SetSkin("nothing"));
}

TEST_F(SkeletonSpriteTest, WeightedMeshesDrawClippedByTheClipPolygon) {
    // A clip over the right half of the skeleton, then a mesh whose top-right
    // vertex is weighted half on a bone 10 further right.
    const std::string json = R"({
      "bones": [{"name": "root"}, {"name": "tip", "parent": "root", "x": 10}],
      "slots": [{"name": "clip", "bone": "root", "attachment": "clip"},
                {"name": "body", "bone": "root", "attachment": "m"},
                {"name": "after", "bone": "root", "attachment": "body"}],
      "skins": {"default": {
        "clip": {"clip": {"type": "clipping", "end": "body", "vertexCount": 4,
                          "vertices": [0, -20, 20, -20, 20, 20, 0, 20]}},
        "body": {"m": {"type": "mesh", "path": "body", "uvs": [0, 1, 1, 1, 1, 0, 0, 0],
                       "triangles": [0, 1, 2, 2, 3, 0],
                       "vertices": [1, 0, -8, -8, 1, 1, 0, 8, -8, 1, 2, 0, 8, 8, 0.5, 1, -2, 8, 0.5, 1, 0, -8, 8, 1]}},
        "after": {"body": {"width": 16, "height": 16}}
      }}
    })";
    // Each mesh vertex is a bone count followed by bone, x, y and weight for each bone. The third
    // one reads 2, then root (8, 8) at 0.5 and tip (-2, 8) at 0.5. With tip standing at x = 10,
    // that is 0.5 * 8 + 0.5 * (10 - 2) = 8.
    ASSERT_TRUE(LoadRecord(SkeletonRecord(2, json, kAtlas, {{64, 32, page}}))) << error;
    ASSERT_NE(sprite->skeleton, nullptr);
    sprite->skeleton->DrawAnimation(nullptr, nullptr, 0, 100, 50, 1, 1, 0, 0xFFFFFF, 1, nullptr);
    const auto v = Drawn();
    // Guards the unsigned subtraction of 6 below, which would wrap on a shorter list. The last six
    // vertices are the unclipped quad; the clipped mesh may be cut into a varying number of
    // triangles, so its part is checked just for being a multiple of three.
    ASSERT_GT(v.size(), 6u);
    ASSERT_EQ((v.size() - 6) % 3, 0u);
    float right = 0;
    for (size_t i = 0; i + 6 < v.size(); ++i) {
        EXPECT_GE(v[i].x, 100.0f - 1e-3f) << i;  // nothing of the mesh left of the clip
        right = std::max(right, v[i].x);
    }
    EXPECT_NEAR(right, 108.0f, 1e-3);  // the weighted corner: half of 8 and half of 10 - 2
    // The slot after the clip's end draws whole: its quad reaches left of the clip.
    EXPECT_NEAR(v[v.size() - 6].x, 92.0f, 1e-3);
}

TEST_F(SkeletonSpriteTest, DrawAtTimeAndTheCollisionOutline) {
    LoadDefault();
    // Takes a time in seconds where DrawAnimation takes a frame: 1.0 is halfway through the
    // 2-second "other".
    sprite->skeleton->DrawAtTime("other", nullptr, 1.0f, 100, 50, 1, 1, 0, 0xFFFFFF, 1);
    EXPECT_EQ(Drawn().size(), 12u);
    // The outline: the box's four sides and the polygon's four, as lines.
    sprite->skeleton->DrawCollision(nullptr, 0, 100, 50, 1, 1, 0, 0x00FF00);
    Batch_Flush();
    EXPECT_GE(device->DrawCount(), 1);
    const auto lines = Drawn();
    // Each line needs two vertices, so an odd count would mean a side with an end missing.
    EXPECT_EQ(lines.size() % 2, 0u);
}

}  // namespace test_skeleton_sprite
