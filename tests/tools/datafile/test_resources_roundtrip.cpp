// What the writer's resource sections write, the loader reads back to the
// same records: objects with events and parents, scripts, sprites,
// backgrounds, paths, fonts, time lines and rooms with their instances.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/code/ScriptRecord.h"
#include "engine/code/ScriptValue.h"
#include "engine/graphics/Texture.h"
#include "tests/tools/datafile/ResourceTestSupport.h"

namespace resources_roundtrip {

using dftest::g_console;
using dftest::ResourceLoadTest;

// Describes resources with the writer's structs, writes them to a data file in memory, loads that
// file and compares the engine's tables with the description. Resources refer to each other by
// name or by raw index, and the checks look for the indices, pointers and defaults that the loader
// makes of them. Several tests repeat the trip for different format or major versions, where some
// fields are expected to fall back to defaults. The tables and the loaded image are shared by the
// whole process, so such loops call FreeTables before each load.
class ResourceRoundTrip : public ResourceLoadTest {
protected:
    // The texture regions that sprites, backgrounds and fonts point at.
    static void AddRegions(GameDescription& d) {
        TextureRegionDesc a;
        a.name = "r_a";
        a.x = 3;
        a.y = 4;
        a.width = a.targetWidth = 30;
        a.height = a.targetHeight = 14;
        // The full size is larger than the 30 by 14 rectangle on the page, which shows which of
        // the two a loaded resource uses: backgrounds take the full size, fonts the smaller one.
        a.fullWidth = 32;
        a.fullHeight = 16;
        a.pageIndex = 0;
        // The copy differs in name and x alone, so reading back 3 or 40 tells which region a
        // resource points at.
        TextureRegionDesc b = a;
        b.name = "r_b";
        b.x = 40;
        d.textureRegions = {a, b};
    }
    static int16_t ImageI16(uint64_t at) {
        const uint8_t* p = GameData_Image() + at;
        // Puts the value together from its low and high byte, whatever the alignment of the
        // offset, and then reads it as signed: the bytes 0x28, 0x00 give 40.
        return int16_t(uint16_t(p[0] | (p[1] << 8)));
    }
    // Tells a pointer into the loaded file from one to a copy. The end of the image is excluded.
    static bool InImage(const void* p) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        return b >= GameData_Image() && b < GameData_Image() + GameData_ImageSize();
    }
};

// ---------------------------------------------------------------------------
// Objects

// Files before format version 6 have no physics fields; the writer refuses them there.
ResourceSections ObjectSections(bool physics) {
    ResourceSections s;
    s.sprites.resize(2);
    s.sprites[0].name = "s_player";
    s.sprites[1].name = "s_mask";

    ObjectDesc parent;
    parent.name = "o_parent";
    parent.sprite = "s_player";
    parent.depth = 10;
    parent.solid = true;
    // A collision event (type 4) names the other object instead of giving a sub-number. o_wall is
    // object 3, so this one loads as event (4, 3).
    parent.events = {{0, 0, "", "code3"}, {3, 0, "", "code4"}, {4, 0, "o_wall", "code5"}};

    ObjectDesc child;
    child.name = "o_child";
    child.parent = "o_parent";
    child.sprite = ResourceRef::Index(1);
    child.spriteMark = true;
    child.visible = false;
    child.persistent = true;
    child.mask = "s_mask";
    child.usesPhysics = true;
    child.isSensor = true;
    child.shapeKind = 2;
    // The fractions here are sums of powers of two and exact as floats, so the test can compare
    // them with plain equality.
    child.density = 0.75f;
    child.restitution = 0.25f;
    child.collisionGroup = -3;
    child.linearDamping = 0.5f;
    child.angularDamping = 0.125f;
    child.friction = 0.625f;
    child.awake = false;
    child.kinematic = true;
    child.shapePoints = {{1.5f, 2.5f}, {-4.0f, 8.0f}, {0.0f, -1.0f}};
    // For a format without physics, only the switch and the shape points are taken back. The other
    // values stay set, and the write is still expected to succeed.
    if (!physics) {
        child.usesPhysics = false;
        child.shapePoints.clear();
    }
    // The first event overrides the parent's event (3, 0), the second has no code at all, and the
    // third pairs a negative sub-number with a raw code index.
    child.events = {{3, 0, "", "code6"}, {8, 0, "", ""}, {7, -1, "", ResourceRef::Index(11)}};

    // An absent object still takes index 2, so the walls after it are objects 3 and 4.
    ObjectDesc absent;
    absent.absent = true;

    ObjectDesc wall;
    wall.name = "o_wall";
    wall.depth = -100;
    ObjectDesc wallChild;
    wallChild.name = "o_wall_small";
    // A child of the wall shows that a collision with a parent object also covers the objects
    // derived from it.
    wallChild.parent = "o_wall";

    s.objects = {parent, child, absent, wall, wallChild};
    return s;
}

class ObjectRoundTrip : public ResourceRoundTrip, public ::testing::WithParamInterface<int> {};

TEST_P(ObjectRoundTrip, ObjectsEventsAndParents) {
    const uint8_t format = uint8_t(GetParam());
    ASSERT_TRUE(LoadResources(Write(Describe(ObjectSections(format >= 6), format)))) << g_console;

    ASSERT_EQ(Object_Count(), 5);
    EXPECT_FALSE(Object_IsValid(2));
    EXPECT_STREQ(Object_GetName(2), "<undefined>");
    EXPECT_EQ(Object_FindIndex("o_wall_small"), 4);
    ObjectDef* parent = Object_Get(0);
    ObjectDef* child = Object_Get(1);
    ASSERT_TRUE(parent && child);
    EXPECT_STREQ(parent->Name(), "o_parent");
    EXPECT_EQ(parent->spriteIndex, 0);
    EXPECT_EQ(parent->depth, 10);
    // Only solid is set in the description. Visible is the writer's default, and the reset and
    // merged flags are added on the engine's side.
    EXPECT_EQ(parent->flags, kObjectFlagReset | kObjectFlagVisible | kObjectFlagSolid | kObjectFlagMerged);
    EXPECT_EQ(parent->parent, nullptr);

    // The sprite word 0x80000001 loads as sprite 1 and sets the overlay mark.
    EXPECT_EQ(child->spriteIndex, 1);
    EXPECT_TRUE(Object_SpriteMarkSeen());
    EXPECT_EQ(child->flags & (kObjectFlagVisible | kObjectFlagPersistent), kObjectFlagPersistent);
    EXPECT_EQ(child->maskIndex, 1);
    EXPECT_EQ(child->parentIndex, 0);
    EXPECT_EQ(child->parent, parent);
    // The parent keeps its children by object index, and o_child is object 1.
    EXPECT_EQ(parent->Children().Find(1)->value, child);

    if (format >= 6) {
        EXPECT_TRUE(child->usesPhysics);
        EXPECT_TRUE(child->isSensor);
        EXPECT_EQ(child->shapeKind, 2);
        EXPECT_EQ(child->density, 0.75f);
        EXPECT_EQ(child->restitution, 0.25f);
        EXPECT_EQ(child->collisionGroup, -3);
        EXPECT_EQ(child->linearDamping, 0.5f);
        EXPECT_EQ(child->angularDamping, 0.125f);
        ASSERT_EQ(child->shapePointCount, 3);
        EXPECT_EQ(child->shapePoints[1].x, -4.0f);
        EXPECT_EQ(child->shapePoints[1].y, 8.0f);
        EXPECT_EQ(child->shapePoints[2].y, -1.0f);
    } else {
        EXPECT_FALSE(child->usesPhysics);
        EXPECT_EQ(child->shapePointCount, 0);
    }
    // These three fields are read from format 9 on. A format 8 file has physics but still loads
    // the defaults, although the child asks for the opposite in each of them.
    if (format >= 9) {
        EXPECT_EQ(child->friction, 0.625f);
        EXPECT_FALSE(child->awake);
        EXPECT_TRUE(child->kinematic);
    } else {
        EXPECT_EQ(child->friction, 0.2f);
        EXPECT_TRUE(child->awake);
        EXPECT_FALSE(child->kinematic);
    }

    // Own events bound to their rows; inherited ones point at the parent's record.
    ObjectEvent* create = parent->FindEvent(0, 0);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(create->code, nullptr);
    EXPECT_EQ(create->code->compiled, &dftest::g_rows[3]);
    EXPECT_STREQ(create->code->name, "code3");
    EXPECT_EQ(create->definingObject, 0);
    EXPECT_EQ(child->FindEvent(0, 0), create);
    // The child's own event replaces the parent's for the child alone: code 6 here, while the
    // parent keeps code 4.
    EXPECT_EQ(child->FindEvent(3, 0)->codeIndex, 6);
    EXPECT_EQ(child->FindEvent(3, 0)->definingObject, 1);
    EXPECT_EQ(parent->FindEvent(3, 0)->codeIndex, 4);
    ASSERT_NE(child->FindEvent(8, 0), nullptr);
    EXPECT_EQ(child->FindEvent(8, 0)->code, nullptr);  // an event without actions
    EXPECT_EQ(child->FindEvent(7, -1)->codeIndex, 11);
    // The collision with o_wall reaches o_wall_small, in the parent and the child.
    ObjectEvent* hitWall = parent->FindEvent(4, 3);
    ASSERT_NE(hitWall, nullptr);
    EXPECT_EQ(hitWall->codeIndex, 5);
    EXPECT_EQ(parent->FindEvent(4, 4), hitWall);
    EXPECT_EQ(child->FindEvent(4, 4), hitWall);
    // The wall gets no event of its own; the collision stays with the object that defined it and
    // its child.
    EXPECT_EQ(Object_Get(3)->Events().Count(), 0);
}

// One version on each side of the two limits tested: 5 has no physics, 8 has physics without
// friction, and 17 has both.
INSTANTIATE_TEST_SUITE_P(FormatVersions, ObjectRoundTrip, ::testing::Values(5, 8, 17));

// ---------------------------------------------------------------------------
// Scripts

int g_globRuns = 0;
// Counts its calls, so the test can tell how often the global list ran.
void GlobalInit(CInstance*, CInstance*) { ++g_globRuns; }

TEST_F(ResourceRoundTrip, ScriptsBindByCodeIndexAndRunTheGlobalList) {
    ResourceSections s;
    // Scripts 0 and 3 give no code, which leaves them with the code index equal to their own
    // position.
    s.scripts.resize(5);
    s.scripts[0].name = "Move";
    s.scripts[1].name = "Other";
    s.scripts[1].code = "code7";
    s.scripts[2].absent = true;
    s.scripts[3].name = "Move";  // the same name again: the later one is found
    s.scripts[4].name = "Raw";
    s.scripts[4].code = ResourceRef::Index(12);
    GameDescription d = Describe(s);
    // The same code is listed twice on purpose: each entry must run, so the counter has to reach 2
    // and not 1.
    d.globalInitCode = std::vector<std::string>{"code9", "code9"};
    ASSERT_TRUE(LoadResources(Write(d))) << g_console;

    EXPECT_EQ(Script_Count(), 5);
    EXPECT_FALSE(Script_IsValid(2));
    EXPECT_STREQ(Script_GetName(2), "<undefined>");
    EXPECT_STREQ(Script_GetName(1), "Other");
    EXPECT_EQ(Script_FindIndex("Move"), 3);
    EXPECT_EQ(Script_Get(0)->codeIndex, 0);  // script i has code index i unless told otherwise
    EXPECT_EQ(Script_Get(1)->codeIndex, 7);
    EXPECT_EQ(Script_Get(3)->codeIndex, 3);
    EXPECT_EQ(Script_Get(4)->codeIndex, 12);
    EXPECT_TRUE(InImage(Script_Get(1)->name));  // the record's name lies in the file image
    EXPECT_STREQ(Script_Get(1)->name, "Other");

    // The row gets its function after the load and before Script_Prepare, which is the step that
    // runs the global list.
    dftest::g_rows[9].event = GlobalInit;
    g_globRuns = 0;
    Code_SetRuntimeActive(true);
    EXPECT_TRUE(Script_Prepare());
    // Switched off again straight away, as the flag is shared with the tests that follow.
    Code_SetRuntimeActive(false);
    EXPECT_EQ(g_globRuns, 2);
    EXPECT_EQ(Script_Get(1)->compiledRow, &dftest::g_rows[7]);
    EXPECT_EQ(Script_Get(4)->compiledRow, &dftest::g_rows[12]);
    char* text = Script_Get(0)->GetText();
    EXPECT_STREQ(text, "");
    // The caller owns the text and must free it, even when it is empty as here.
    MM_FREE(text);
}

// ---------------------------------------------------------------------------
// Sprites

TEST_F(ResourceRoundTrip, SpritesInEveryRecordForm) {
    // One record form: the major version, whether the extended form is written, and the frame
    // count, which is 0 or 2.
    struct Case {
        const char* name;
        uint32_t major;
        bool extended;
        int frames;
    };
    const Case cases[] = {
        {"short form, newer tool", 2, false, 2},
        {"short form, older tool", 1, false, 2},
        {"short form without frames, newer tool", 2, false, 0},
        {"extended form, newer tool", 2, true, 2},
        {"extended form, older tool", 1, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreeTables();
        ResourceSections s;
        SpriteDesc sp;
        sp.name = "s_hero";
        // At one bit per pixel a row of 10 pixels needs 2 bytes, so with a height of 3 each mask
        // below has to be 6 bytes long.
        sp.width = 10;
        sp.height = 3;
        sp.bboxLeft = 1;
        sp.bboxRight = 8;
        sp.bboxBottom = 2;
        sp.bboxTop = 0;
        sp.transparent = false;
        sp.smooth = true;
        sp.preload = false;
        sp.bboxMode = 2;
        sp.collisionShape = 2;
        sp.xOrigin = 5;
        sp.yOrigin = -1;
        sp.extended = c.extended;
        sp.playbackSpeed = 12.5f;
        sp.playbackSpeedType = 1;
        // With a count of 0 the frame list stays empty while the two masks are still written, so
        // masks without frames are covered as well.
        if (c.frames == 2) sp.frames = {"r_a", "r_b"};
        sp.masks = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};  // 3 rows of 2 bytes each
        s.sprites = {sp};
        SpriteDesc other;
        other.name = "s_other";
        s.sprites.push_back(other);
        GameDescription d = Describe(s, 17, c.major);
        AddRegions(d);
        ASSERT_TRUE(LoadResources(Write(d))) << g_console;

        ASSERT_EQ(Sprite_Count(), 2);
        EXPECT_EQ(Sprite_FindIndex("s_other"), 1);
        const CSprite* r = Sprite_Get(0);
        ASSERT_NE(r, nullptr);
        EXPECT_STREQ(r->name, "s_hero");
        EXPECT_EQ(r->index, 0);
        EXPECT_EQ(r->width, 10);
        EXPECT_EQ(r->height, 3);
        EXPECT_EQ(r->bbox.left, 1);
        EXPECT_EQ(r->bbox.right, 8);
        EXPECT_EQ(r->bbox.bottom, 2);
        EXPECT_EQ(r->bbox.top, 0);
        EXPECT_FALSE(r->transparent);
        EXPECT_TRUE(r->smooth);
        EXPECT_FALSE(r->preload);
        EXPECT_EQ(r->bboxMode, 2);
        // Collision shape 2 comes back as two flags: precise is off and rotatedRect is on.
        EXPECT_FALSE(r->precise);
        EXPECT_TRUE(r->rotatedRect);
        EXPECT_EQ(r->xOrigin, 5);
        EXPECT_EQ(r->yOrigin, -1);
        EXPECT_EQ(r->kind, kSpriteKindBitmap);
        // The speed survives only in the extended form with a major version above 1. The extended
        // record of the older tool loads 30 like the short forms, although 12.5 was described.
        EXPECT_EQ(r->playbackSpeed, (c.extended && c.major > 1) ? 12.5f : 30.0f);
        ASSERT_EQ(r->frameCount, c.frames);
        if (c.frames == 2) {
            // Each frame points at its texture region's entry.
            EXPECT_EQ(ImageI16(uint64_t(reinterpret_cast<const uint8_t*>(r->frameEntries[0]) - GameData_Image())), 3);
            EXPECT_EQ(ImageI16(uint64_t(reinterpret_cast<const uint8_t*>(r->frameEntries[1]) - GameData_Image())), 40);
        }
        ASSERT_EQ(r->storedMaskCount, 2);
        // Two masks for two frames count as one mask per frame; the same two masks without any
        // frames do not.
        EXPECT_EQ(r->separateMasks, c.frames == 2);
        // The escapes are octal, so \10 to \14 are the bytes 8 to 12. The masks must lie one after
        // the other with no padding between them.
        EXPECT_EQ(std::memcmp(r->packedMasks, "\1\2\3\4\5\6\7\10\11\12\13\14", 12), 0);
    }
}

// ---------------------------------------------------------------------------
// Backgrounds

TEST_F(ResourceRoundTrip, BackgroundsWithPageAndTileset) {
    for (uint32_t major : {1u, 2u}) {
        SCOPED_TRACE(major);
        FreeTables();
        ResourceSections s;
        BackgroundDesc b;
        b.name = "bg_tiles";
        b.transparent = true;
        b.preload = true;
        b.region = "r_a";
        b.entryVersion = 2;
        b.tileWidth = 16;
        b.tileHeight = 8;
        b.borderX = 2;
        b.borderY = 1;
        b.columns = 4;
        b.framesPerTile = 2;
        b.tileCount = 3;
        b.frameTime = 66666;
        // The list holds one id per tile and frame: 3 tiles of 2 frames make 6.
        b.tileIds = {0, 1, 2, 3, 4, 5};
        BackgroundDesc plain;
        plain.name = "bg_plain";
        // Backgrounds differ from scripts here: of two scripts with the same name, the later one
        // is found.
        BackgroundDesc dup = plain;  // a second of the same name: the first is found
        s.backgrounds = {b, plain, dup};
        GameDescription d = Describe(s, 17, major);
        AddRegions(d);
        ASSERT_TRUE(LoadResources(Write(d))) << g_console;

        ASSERT_EQ(Background_Count(), 3);
        EXPECT_EQ(Background_FindIndex("bg_plain"), 1);
        const BackgroundImage* r = Background_Get(0);
        ASSERT_NE(r, nullptr);
        EXPECT_TRUE(r->transparent);
        EXPECT_FALSE(r->smooth);
        EXPECT_TRUE(r->preload);
        EXPECT_EQ(r->width, 32);  // the region's full size
        EXPECT_EQ(r->height, 16);
        // The page is the file's own entry, not a copy.
        ASSERT_NE(r->page, nullptr);
        EXPECT_FALSE(r->ownsPage);
        EXPECT_TRUE(InImage(r->page));
        EXPECT_EQ(r->page->fullWidth, 32);
        EXPECT_EQ(r->page->fullHeight, 16);
        EXPECT_EQ(r->entryVersion, 2);
        // The entry version loads either way, but the tile fields are taken over only for a major
        // version above 1.
        if (major > 1) {
            EXPECT_EQ(r->tileWidth, 16);
            EXPECT_EQ(r->tileHeight, 8);
            EXPECT_EQ(r->borderX, 2);
            EXPECT_EQ(r->borderY, 1);
            EXPECT_EQ(r->columns, 4);
            EXPECT_EQ(r->framesPerTile, 2);
            EXPECT_EQ(r->tileCount, 3);
            EXPECT_EQ(r->frameTime, 66666);
            ASSERT_NE(r->tileIds, 0u);
            // tileIds is an offset into the file image, not a pointer. The ids are 4 bytes each,
            // so the sixth lies 20 bytes in, and its value is 5.
            EXPECT_EQ(dftest::Get32(std::vector<uint8_t>(GameData_Image(), GameData_Image() + GameData_ImageSize()),
                                    r->tileIds + 20),
                      5u);
        } else {
            // The older major version leaves the tileset empty although the description has one.
            EXPECT_EQ(r->tileCount, 0);
            EXPECT_EQ(r->tileIds, 0u);
        }
        // Without a region there is no page, and the size stays 0.
        EXPECT_EQ(Background_Get(1)->page, nullptr);
        EXPECT_EQ(Background_Get(1)->width, 0);
    }
}

// ---------------------------------------------------------------------------
// Paths

TEST_F(ResourceRoundTrip, PathsKeepTheirPoints) {
    ResourceSections s;
    PathDesc p;
    p.name = "path_patrol";
    p.kind = 1;
    p.closed = false;
    p.precision = 9;  // clamped on loading, as the precision setter clamps
    p.points = {{0.5f, 1.0f, 100.0f}, {64.0f, -8.0f, 50.0f}, {3.0f, 3.0f, 0.0f}};
    PathDesc empty;
    empty.name = "path_empty";
    s.paths = {p, empty};
    ASSERT_TRUE(LoadResources(Write(Describe(s)))) << g_console;

    ASSERT_EQ(Path_Count(), 2);
    EXPECT_EQ(Path_FindIndex("path_empty"), 1);
    const PathResource* r = Path_Get(0);
    EXPECT_EQ(r->GetKind(), 1);
    EXPECT_FALSE(r->GetClosed());
    // 9 was written and 8 is the upper limit, so the clamped value comes back.
    EXPECT_EQ(r->GetPrecision(), 8);
    ASSERT_EQ(r->GetNumber(), 3);
    EXPECT_EQ(r->GetPoint(1).x, 64.0f);
    EXPECT_EQ(r->GetPoint(1).y, -8.0f);
    EXPECT_EQ(r->GetPoint(1).speed, 50.0f);
    // The description holds no length; it is computed from the points, and the test asks only that
    // it is above zero.
    EXPECT_GT(r->GetLength(), 0.0f);
    EXPECT_EQ(Path_Get(1)->GetNumber(), 0);
    // The description did not set this, so it shows the default, unlike the first path, which is
    // explicitly open.
    EXPECT_TRUE(Path_Get(1)->GetClosed());
}

// ---------------------------------------------------------------------------
// Fonts

TEST_F(ResourceRoundTrip, FontsInBothFormats) {
    for (uint8_t format : {uint8_t(16), uint8_t(17)}) {
        SCOPED_TRACE(int(format));
        FreeTables();
        ResourceSections s;
        FontDesc f;
        f.name = "font_main";
        f.faceName = "Serif Book";
        // A fractional size is tried only in format 17; format 16 gets the whole number 12, so
        // both can be compared exactly below.
        f.size = format >= 17 ? 10.5f : 12.0f;
        f.bold = true;
        f.first = 32;
        f.last = 127;
        f.charset = 1;
        f.antialias = 2;
        f.region = "r_b";
        f.scaleX = 2.0f;
        f.scaleY = 0.5f;
        f.ascenderOffset = 3;
        FontGlyphDesc a;
        a.character = 'A';
        a.x = 1;
        a.y = 2;
        a.width = 7;
        a.height = 9;
        a.shift = 8;
        a.offset = -1;
        a.kerning = {{'V', -2}, {'W', -1}};
        FontGlyphDesc b;
        b.character = 'B';
        b.width = 6;
        f.glyphs = {a, b};
        s.fonts = {f};
        GameDescription d = Describe(s, format);
        AddRegions(d);
        ASSERT_TRUE(LoadResources(Write(d))) << g_console;

        ASSERT_EQ(Font_Count(), 1);
        EXPECT_EQ(Font_Capacity(), 1);  // a chunk load sets both to the list's count
        EXPECT_STREQ(Font_GetName(0), "font_main");
        const CFontTK* r = Font_Get(0);
        // The record carries the face name, while the resource name is reached through
        // Font_GetName.
        EXPECT_STREQ(r->name, "Serif Book");
        EXPECT_EQ(r->size, f.size);
        EXPECT_TRUE(r->bold);
        EXPECT_FALSE(r->italic);
        EXPECT_EQ(r->first, 32);
        EXPECT_EQ(r->last, 127);
        EXPECT_EQ(r->charset, 1);
        EXPECT_EQ(r->antialias, 2);
        // The page rectangle is the one in the loaded file.
        ASSERT_NE(r->page, nullptr);
        EXPECT_TRUE(InImage(r->page));
        EXPECT_EQ(r->page->x, 40);
        // The texture size is the region's rectangle on the page, 30 by 14, and not its full size
        // of 32 by 16.
        EXPECT_EQ(r->textureWidth, 30);
        EXPECT_EQ(r->textureHeight, 14);
        // Not a field of the description: it is the height of the tallest glyph, here the 9 of
        // 'A'.
        EXPECT_EQ(r->maxHeight, 9);
        EXPECT_EQ(r->scaleX, 2.0f);
        EXPECT_EQ(r->scaleY, 0.5f);
        // Format 16 loads 0 here although the description sets 3.
        EXPECT_EQ(r->ascenderOffset, format >= 17 ? 3 : 0);
        ASSERT_EQ(r->glyphCount, 2);
        EXPECT_EQ(r->glyphs[0].character, 'A');
        EXPECT_EQ(r->glyphs[0].x, 1);
        EXPECT_EQ(r->glyphs[0].y, 2);
        EXPECT_EQ(r->glyphs[0].width, 7);
        EXPECT_EQ(r->glyphs[0].height, 9);
        EXPECT_EQ(r->glyphs[0].shift, 8);
        EXPECT_EQ(r->glyphs[0].offset, -1);
        ASSERT_EQ(r->glyphs[0].kerningCount, 2);
        // The pairs lie flat as 16-bit values, a character followed by its amount, so two pairs
        // fill four places.
        const int16_t pairs[4] = {r->glyphs[0].kerning[0], r->glyphs[0].kerning[1], r->glyphs[0].kerning[2],
                                  r->glyphs[0].kerning[3]};
        EXPECT_EQ(pairs[0], 'V');
        EXPECT_EQ(pairs[1], -2);
        EXPECT_EQ(pairs[2], 'W');
        EXPECT_EQ(pairs[3], -1);
        EXPECT_EQ(r->glyphs[1].character, 'B');
        EXPECT_EQ(r->glyphs[1].kerningCount, 0);
    }
}

// ---------------------------------------------------------------------------
// Time lines

TEST_F(ResourceRoundTrip, TimeLinesKeepTheirMoments) {
    ResourceSections s;
    TimeLineDesc t;
    t.name = "tl_intro";
    // The times rise strictly, as the loader demands, and the last code is given by raw index
    // instead of by name.
    t.moments = {{0, "code2"}, {5, "code8"}, {60, ResourceRef::Index(15)}};
    TimeLineDesc none;
    none.absent = true;
    TimeLineDesc empty;
    empty.name = "tl_empty";
    s.timeLines = {t, none, empty};
    ASSERT_TRUE(LoadResources(Write(Describe(s)))) << g_console;

    ASSERT_EQ(TimeLine_Count(), 3);
    // The absent time line keeps index 1 but is not counted as used, so tl_empty is found at index
    // 2.
    EXPECT_EQ(TimeLine_CountUsed(), 2);
    EXPECT_EQ(TimeLine_FindIndex("tl_empty"), 2);
    EXPECT_STREQ(TimeLine_GetName(1), "<undefined>");
    const CTimeLine* r = TimeLine_Get(0);
    ASSERT_EQ(r->GetMomentCount(), 3);
    const int32_t times[] = {0, 5, 60};
    const int32_t codes[] = {2, 8, 15};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r->GetMomentTime(i), times[i]);
        ASSERT_NE(r->GetMomentEvent(i), nullptr);
        ASSERT_NE(r->GetMomentEvent(i)->code, nullptr);
        EXPECT_EQ(r->GetMomentEvent(i)->code->compiled, &dftest::g_rows[codes[i]]);
        // The moment runs its code directly and names no script, hence -1.
        EXPECT_EQ(r->GetMomentScript(i), -1);
    }
    EXPECT_EQ(TimeLine_Get(2)->GetMomentCount(), 0);
    // Preparing has to cope with the empty slot and with a time line that has no moments.
    EXPECT_TRUE(TimeLine_Prepare());
}

// ---------------------------------------------------------------------------
// Rooms

TEST_F(ResourceRoundTrip, RoomsWithInstancesAndTheRoomOrder) {
    ResourceSections s;
    // The objects are listed in the opposite order to the instances that use them: the first
    // instance is an o_enemy and must load with object index 1, the second with 0.
    ObjectDesc player;
    player.name = "o_player";
    ObjectDesc enemy;
    enemy.name = "o_enemy";
    s.objects = {player, enemy};

    RoomDesc a;
    a.name = "r_title";
    a.caption = "Title";
    a.width = 1280;
    a.height = 720;
    a.speed = 60;
    a.persistent = true;
    a.colour = 0x102030;
    a.showColour = false;
    a.creationCode = "code10";
    a.flags = 0b101;
    a.physicsWorld = true;
    a.gravityX = 1.5f;
    a.gravityY = 9.75f;
    a.pixelsToMetres = 0.25f;
    RoomInstanceDesc i1;
    i1.x = 100;
    i1.y = -20;
    i1.object = "o_enemy";
    i1.id = 100001;
    i1.creationCode = "code11";
    i1.xscale = 2.0f;
    i1.yscale = -1.0f;
    i1.imageSpeed = 0.5f;
    i1.imageIndex = 3;
    i1.colour = 0x80FF0000;
    i1.angle = 90.0f;
    i1.preCreateCode = "code12";
    // Sets only the object and the id, so its creation code comes back as -1, meaning none.
    RoomInstanceDesc i2;
    i2.object = "o_player";
    i2.id = 100002;
    a.instances = {i1, i2};
    RoomDesc b;
    b.name = "r_level";
    b.roomFormat = 2;  // with a layer list (empty)
    s.rooms = {a, b};
    GameDescription d = Describe(s);
    // The order is the reverse of the room list, so a mix-up of room index and play order would
    // show.
    d.header.roomOrder = {"r_level", "r_title"};
    ASSERT_TRUE(LoadResources(Write(d))) << g_console;

    ASSERT_EQ(Room_Count(), 2);
    EXPECT_EQ(Room_CountUsed(), 2);
    EXPECT_EQ(Room_FindIndex("r_level"), 1);
    const Room* r = Room_Get(0);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->caption, "Title");
    EXPECT_EQ(r->width, 1280);
    EXPECT_EQ(r->height, 720);
    EXPECT_EQ(r->speed, 60);
    EXPECT_TRUE(r->persistent);
    EXPECT_EQ(r->colour, 0x102030u);
    EXPECT_FALSE(r->showColour);
    EXPECT_EQ(r->creationCode, 10);
    EXPECT_TRUE(r->viewsEnabled);  // flags 0b101: views on, no display clear, view background kept
    EXPECT_FALSE(r->clearDisplayBuffer);
    EXPECT_FALSE(r->clearViewBackground);
    EXPECT_TRUE(r->physics);
    // The file's floats, kept by the room as whole numbers.
    EXPECT_EQ(r->gravityX, 1);
    // The fraction is cut off, not rounded: 9.75 gives 9, where rounding would give 10.
    // pixelsToMetres below stays a float.
    EXPECT_EQ(r->gravityY, 9);
    EXPECT_EQ(r->pixelsToMetres, 0.25f);
    ASSERT_NE(r->roomTemplate, nullptr);
    ASSERT_EQ(r->roomTemplate->instanceCount, 2);
    const RoomTemplateInstance& t = r->roomTemplate->instances[0];
    EXPECT_EQ(t.x, 100);
    EXPECT_EQ(t.y, -20);
    EXPECT_EQ(t.objectIndex, 1);
    EXPECT_EQ(t.id, 100001);
    EXPECT_EQ(t.creationCode, 11);
    EXPECT_EQ(t.xscale, 2.0f);
    EXPECT_EQ(t.yscale, -1.0f);
    EXPECT_EQ(t.imageSpeed, 0.5f);
    EXPECT_EQ(t.imageIndex, 3);
    EXPECT_EQ(t.colour, 0x80FF0000u);
    EXPECT_EQ(t.angle, 90.0f);
    EXPECT_EQ(t.preCreateCode, 12);
    EXPECT_EQ(r->roomTemplate->instances[1].objectIndex, 0);
    EXPECT_EQ(r->roomTemplate->instances[1].creationCode, -1);
    EXPECT_EQ(Room_Get(1)->roomFormat, 2);
    EXPECT_EQ(Room_Get(1)->roomTemplate->instanceCount, 0);
    EXPECT_EQ(Room_Get(1)->creationCode, -1);

    // Play order starts with r_level, which is room 1, and ends with r_title, room 0.
    EXPECT_EQ(Room_First(), 1);
    EXPECT_EQ(Room_Last(), 0);
    EXPECT_EQ(Room_Next(1), 0);
    // -1 marks the end of the order in both directions.
    EXPECT_EQ(Room_Next(0), -1);
    EXPECT_EQ(Room_Previous(0), 1);
    EXPECT_EQ(Room_Previous(1), -1);
}

TEST_F(ResourceRoundTrip, ASecondLoadStartsFromEmptyTables) {
    ResourceSections s;
    s.rooms.resize(2);
    s.rooms[0].name = "r_first";
    s.rooms[1].name = "r_second";
    s.scripts.resize(3);
    for (int i = 0; i < 3; ++i) s.scripts[size_t(i)].name = "scr" + std::to_string(i);
    ASSERT_TRUE(LoadResources(Write(Describe(s)))) << g_console;
    ASSERT_EQ(Room_Count(), 2);
    ResourceSections none;
    none.paths.resize(1);
    none.paths[0].name = "p";
    // FreeTables is left out here on purpose: the load itself must drop the rooms and scripts of
    // the first file, even though the second describes none.
    ASSERT_TRUE(LoadResources(Write(Describe(none)))) << g_console;
    EXPECT_EQ(Room_Count(), 0);
    EXPECT_EQ(Script_Count(), 0);
    EXPECT_EQ(Path_Count(), 1);
}

// A physics room steps at the header's game speed; a speed no integer can
// hold (a corrupt header) leaves the room's own instead of converting it.
TEST_F(ResourceRoundTrip, PhysicsRoomsLoadWhateverTheHeadersGameSpeed) {
    // After one ordinary speed come 3.5e12, beyond 32 bits, -1e20, beyond 64 bits as well, and
    // NaN. Converting a float to an integer type that cannot hold it is undefined in C++, so the
    // range has to be checked before the conversion.
    for (const float speed : {30.0f, 3.5e12f, -1.0e20f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(speed);
        ResourceSections s;
        s.rooms.resize(1);
        s.rooms[0].name = "r_physics";
        s.rooms[0].physicsWorld = true;
        GameDescription d = Describe(s);
        d.header.gameSpeed = speed;
        ASSERT_TRUE(LoadResources(Write(d))) << g_console;
        ASSERT_EQ(Room_Count(), 1);
        // The step speed itself is not compared; the test asks that the load succeeds and that the
        // room is still a physics room.
        EXPECT_TRUE(Room_Get(0)->physics);
    }
}

}  // namespace resources_roundtrip
