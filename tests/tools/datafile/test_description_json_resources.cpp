// The resource sections of JSON descriptions: a description with objects,
// a script, rooms, a sprite and a path is read, written to a file as the
// command-line writer does, and loaded back; and the messages for resource
// entries that are wrong.
#include "tools/datafile/DescriptionJsonResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/code/ScriptRecord.h"
#include "tests/tools/datafile/ResourceTestSupport.h"
#include "tools/datafile/DescriptionJson.h"

namespace description_json_resources {

using dftest::g_console;
using dftest::ResourceLoadTest;

// Sends resource sections through parsing, writing and loading, and checks that names in the JSON
// end up as the right indexes, pointers and defaults in the engine. The sections are registered in
// SetUp and taken away in TearDown, so they exist during a test's parsing. The large test goes
// through files and then loads the result; the other two use ParseAndWrite, which stays in memory
// and reports the first failing step as a string. Code names have to be known by the time a
// description is written, so they come from the fixture's rows or from a "code" section.
class DescriptionJsonResourcesTest : public ResourceLoadTest {
protected:
    void SetUp() override {
        ResourceLoadTest::SetUp();
        DescriptionJsonResources_Register();
        char tmpl[] = "/tmp/description_json_resources_XXXXXX";
        // The template must be a writable array, because mkdtemp fills in the X characters in
        // place.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
    }
    void TearDown() override {
        // One test has already unregistered the sections when it gets here, so a second call in a
        // row has to be harmless.
        DescriptionJsonResources_Unregister();
        // dir_ stays empty when SetUp could not make the directory, and then there is nothing to
        // remove.
        if (!dir_.empty()) {
            EXPECT_EQ(std::system(("rm -rf '" + dir_ + "'").c_str()), 0);
        }
        ResourceLoadTest::TearDown();
    }

    // Reads the description and writes it; the first message of either step,
    // or "" when both succeed.
    static std::string ParseAndWrite(const std::string& json, std::vector<uint8_t>* bytes) {
        GameDescription d;
        std::string error;
        // The directory is empty because the texts passed in do not depend on files on disk. The
        // caller cannot tell from the message which of the two steps refused the description.
        if (!DescriptionJson_Parse(json, "", &d, &error)) return error.empty() ? "<no message>" : error;
        if (!WriteGameDataBytes(d, bytes, &error)) return error.empty() ? "<no message>" : error;
        return "";
    }

    std::string dir_;
};

// Sections come before the header on purpose: the header is read first
// whatever its place. The code table has the fixture's rows code0..code15.
const char* kGame = R"({
  "objects": [
    {"name": "o_actor", "sprite": "s_actor", "depth": 10, "solid": true,
     "events": [{"type": 0, "code": "code3"},
                {"type": 3, "subtype": 1, "code": "code4"},
                {"type": 4, "other": "o_hero", "code": "code5"},
                {"type": 7, "subtype": 10, "code": 9}]},
    null,
    {"name": "o_hero", "parent": "o_actor", "sprite": 0, "spriteMark": true, "visible": false,
     "persistent": true, "mask": "s_actor", "usesPhysics": true, "shapeKind": 1, "density": 0.75,
     "friction": 0.5, "awake": false, "shapePoints": [[1.5, 2.5], [-4, 8]],
     "events": [{"type": 3, "subtype": 1, "code": "code6"}, {"type": 8}]}
  ],
  "scripts": [{"name": "Jump", "code": "code7"}, {"name": "Land"}],
  "rooms": [
    {"name": "r_first", "caption": "First", "width": 1024, "height": 768, "speed": 60,
     "colour": 1056816, "showColour": false, "creationCode": "code10", "flags": 1,
     "instances": [{"x": 100, "y": -20, "object": "o_hero", "id": 100001, "creationCode": "code11",
                    "xscale": 2, "yscale": -1, "imageSpeed": 0.5, "imageIndex": 3,
                    "colour": 2164195328, "angle": 90, "preCreateCode": "code12"},
                   {"object": "o_actor", "id": 100002}],
     "views": [{"visible": true, "x": 10, "y": 20, "width": 320, "height": 240, "object": "o_hero"}],
     "backgrounds": [{"visible": true, "x": -8, "htiled": false}],
     "tiles": [{"x": 32, "y": 48, "left": 16, "height": 8, "depth": 500, "id": 10000042}]},
    {"name": "r_second", "persistent": true,
     "instances": [{"x": 7, "y": 8, "object": "o_actor", "id": 100003}]}
  ],
  "sprites": [{"name": "s_actor", "width": 16, "height": 2, "bboxRight": 15, "bboxBottom": 1,
               "xOrigin": 8, "yOrigin": 1, "collisionShape": 2, "masks": [[255, 1, 2, 3]]}],
  "paths": [{"name": "path_patrol", "kind": 1, "closed": false, "precision": 6,
             "points": [{"x": 0.5, "y": 1}, {"x": 64, "y": -8, "speed": 50}]}],
  "header": {"gameName": "Resources", "formatVersion": 17, "majorVersion": 2,
             "roomOrder": ["r_second", "r_first"]}
})";

TEST_F(DescriptionJsonResourcesTest, ADescriptionIsWrittenAndLoadedBack) {
    // Indexes expected below are positions in the JSON arrays: o_actor is object 0, the null entry
    // is 1 and o_hero is 2; r_first is room 0 and r_second is room 1.
    std::ofstream(dir_ + "/game.json") << kGame;
    GameDescription d;
    std::string error;
    ASSERT_TRUE(DescriptionJson_ParseFile(dir_ + "/game.json", &d, &error)) << error;
    // The parse above succeeds without any code table, so names such as "code3" are resolved
    // during writing. The rows must therefore be set between the two steps.
    d.codeNames = names_;  // the compiled rows, which the tool takes from a "code" section
    ASSERT_TRUE(WriteGameDataFile(d, dir_ + "/data.win", &error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(DataWriter_ReadFile(dir_ + "/data.win", &bytes));
    ASSERT_TRUE(LoadResources(bytes)) << g_console;

    // Objects: the empty slot, the parent link and both event lists.
    ASSERT_EQ(Object_Count(), 3);
    // A null entry keeps its slot. If it were dropped, o_hero would move to index 1 and the
    // references to it would shift.
    EXPECT_FALSE(Object_IsValid(1));
    ObjectDef* actor = Object_Get(0);
    ObjectDef* hero = Object_Get(2);
    ASSERT_TRUE(actor && hero);
    EXPECT_STREQ(actor->Name(), "o_actor");
    // The sprite is named before the sprites section appears in the text, so references have to
    // work forwards as well as backwards.
    EXPECT_EQ(actor->spriteIndex, 0);
    EXPECT_EQ(actor->depth, 10);
    // Of these flags the JSON sets just solid. Visible is the default when its key is left out,
    // and the other two are not asked for by the description.
    EXPECT_EQ(actor->flags, kObjectFlagReset | kObjectFlagVisible | kObjectFlagSolid | kObjectFlagMerged);
    EXPECT_EQ(actor->parent, nullptr);
    EXPECT_EQ(hero->parentIndex, 0);
    EXPECT_EQ(hero->parent, actor);
    // Here the JSON gives the raw index 0 instead of a name; both forms must lead to the same
    // sprite.
    EXPECT_EQ(hero->spriteIndex, 0);
    EXPECT_TRUE(Object_SpriteMarkSeen());
    EXPECT_EQ(hero->maskIndex, 0);
    // The mask limits the comparison to two bits: visible was turned off and persistent turned on,
    // whatever the other flags hold.
    EXPECT_EQ(hero->flags & (kObjectFlagVisible | kObjectFlagPersistent), kObjectFlagPersistent);
    EXPECT_TRUE(hero->usesPhysics);
    EXPECT_EQ(hero->shapeKind, 1);
    // 0.75 and 0.5 have exact binary forms, so comparing floats for equality is sound here. A
    // value such as 0.1 would need a float literal that rounds the same way.
    EXPECT_EQ(hero->density, 0.75f);
    EXPECT_EQ(hero->friction, 0.5f);
    EXPECT_FALSE(hero->awake);
    ASSERT_EQ(hero->shapePointCount, 2);
    EXPECT_EQ(hero->shapePoints[1].x, -4.0f);
    EXPECT_EQ(hero->shapePoints[1].y, 8.0f);

    ObjectEvent* create = actor->FindEvent(0, 0);
    ASSERT_NE(create, nullptr);
    ASSERT_NE(create->code, nullptr);
    // Comparing addresses proves that the name "code3" reached row 3 of the fixture's table, not
    // merely a row with equal contents.
    EXPECT_EQ(create->code->compiled, &dftest::g_rows[3]);
    // The child returns the parent's own event object, so an inherited event is shared rather than
    // copied.
    EXPECT_EQ(hero->FindEvent(0, 0), create);  // inherited
    EXPECT_EQ(actor->FindEvent(3, 1)->codeIndex, 4);
    EXPECT_EQ(hero->FindEvent(3, 1)->codeIndex, 6);  // overridden
    // An overriding event belongs to the child, so the defining object is o_hero's index and not
    // its parent's.
    EXPECT_EQ(hero->FindEvent(3, 1)->definingObject, 2);
    // A collision event has no subtype in the JSON; the index of the object named by "other" takes
    // that place in the lookup.
    ASSERT_NE(actor->FindEvent(4, 2), nullptr);  // the collision names o_hero, index 2
    EXPECT_EQ(actor->FindEvent(4, 2)->codeIndex, 5);
    EXPECT_EQ(actor->FindEvent(7, 10)->codeIndex, 9);  // a raw code index
    // The event must exist even though it does nothing, which is different from having no event at
    // all.
    ASSERT_NE(hero->FindEvent(8, 0), nullptr);
    EXPECT_EQ(hero->FindEvent(8, 0)->code, nullptr);  // no code: no actions

    // Scripts: a named code row, and the default of the script's own index.
    ASSERT_EQ(Script_Count(), 2);
    EXPECT_STREQ(Script_GetName(0), "Jump");
    EXPECT_EQ(Script_Get(0)->codeIndex, 7);
    EXPECT_EQ(Script_Get(1)->codeIndex, 1);

    // The sprite and its mask.
    ASSERT_EQ(Sprite_Count(), 1);
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(sprite->name, "s_actor");
    // The mask in the JSON has to match this size: at one bit per pixel, 16 pixels take 2 bytes a
    // row, and 2 rows make the 4 bytes 255, 1, 2, 3.
    EXPECT_EQ(sprite->width, 16);
    EXPECT_EQ(sprite->height, 2);
    EXPECT_EQ(sprite->bbox.right, 15);
    EXPECT_EQ(sprite->xOrigin, 8);
    // The description asks for this with collisionShape 2.
    EXPECT_TRUE(sprite->rotatedRect);

    // The path.
    ASSERT_EQ(Path_Count(), 1);
    const PathResource* path = Path_Get(0);
    EXPECT_EQ(path->GetKind(), 1);
    EXPECT_FALSE(path->GetClosed());
    EXPECT_EQ(path->GetPrecision(), 6);
    ASSERT_EQ(path->GetNumber(), 2);
    EXPECT_EQ(path->GetPoint(0).speed, 100.0f);  // the default
    EXPECT_EQ(path->GetPoint(1).x, 64.0f);
    EXPECT_EQ(path->GetPoint(1).y, -8.0f);
    EXPECT_EQ(path->GetPoint(1).speed, 50.0f);

    // Rooms, their instances, views, backgrounds and tiles, and the room order.
    ASSERT_EQ(Room_Count(), 2);
    const Room* first = Room_Get(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->caption, "First");
    EXPECT_EQ(first->width, 1024);
    EXPECT_EQ(first->height, 768);
    EXPECT_EQ(first->speed, 60);
    // JSON has no hexadecimal numbers, so the colour is written there as 1056816, which is
    // 0x102030.
    EXPECT_EQ(first->colour, 0x102030u);
    EXPECT_FALSE(first->showColour);
    // The fixture's row names carry their own index, so "code10" must resolve to 10.
    EXPECT_EQ(first->creationCode, 10);
    EXPECT_TRUE(first->viewsEnabled);
    EXPECT_TRUE(first->views[0].visible);
    EXPECT_EQ(first->views[0].wview, 320.0f);
    // The view names o_hero, which resolves to 2 because the empty slot counts.
    EXPECT_EQ(first->views[0].object, 2);
    EXPECT_TRUE(first->backgrounds[0].visible);
    EXPECT_EQ(first->backgrounds[0].x, -8.0f);
    EXPECT_FALSE(first->backgrounds[0].htiled);
    ASSERT_NE(first->roomTemplate, nullptr);
    ASSERT_EQ(first->roomTemplate->instanceCount, 2);
    const RoomTemplateInstance& in = first->roomTemplate->instances[0];
    EXPECT_EQ(in.x, 100);
    EXPECT_EQ(in.y, -20);
    EXPECT_EQ(in.objectIndex, 2);
    EXPECT_EQ(in.id, 100001);
    EXPECT_EQ(in.creationCode, 11);
    EXPECT_EQ(in.xscale, 2.0f);
    EXPECT_EQ(in.yscale, -1.0f);
    EXPECT_EQ(in.imageSpeed, 0.5f);
    EXPECT_EQ(in.imageIndex, 3);
    // Written as 2164195328 in the JSON. That is above 2147483647, the largest signed 32-bit
    // value, so the colour has to be read as unsigned for its top bit to survive.
    EXPECT_EQ(in.colour, 0x80FF0000u);
    EXPECT_EQ(in.angle, 90.0f);
    EXPECT_EQ(in.preCreateCode, 12);
    EXPECT_EQ(first->roomTemplate->instances[1].objectIndex, 0);
    // No creation code is stored as -1, because 0 is a valid row of the code table.
    EXPECT_EQ(first->roomTemplate->instances[1].creationCode, -1);
    ASSERT_EQ(first->roomTemplate->tileCount, 1);
    EXPECT_EQ(first->roomTemplate->tiles[0].left, 16);
    EXPECT_EQ(first->roomTemplate->tiles[0].height, 8);
    EXPECT_EQ(first->roomTemplate->tiles[0].depth, 500);
    // The tile names no background, and -1 keeps that apart from background 0.
    EXPECT_EQ(first->roomTemplate->tiles[0].background, -1);

    const Room* second = Room_Get(1);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->persistent);
    ASSERT_EQ(second->roomTemplate->instanceCount, 1);
    EXPECT_EQ(second->roomTemplate->instances[0].x, 7);
    EXPECT_EQ(second->roomTemplate->instances[0].objectIndex, 0);
    // roomOrder lists r_second before r_first, the reverse of the rooms array, so play starts at
    // index 1 and goes on to 0. With matching orders a loader that ignored roomOrder would pass.
    EXPECT_EQ(Room_First(), 1);
    EXPECT_EQ(Room_Next(1), 0);
}

TEST_F(DescriptionJsonResourcesTest, MistakesAreNamedByTheirPlace) {
    // Each entry pairs a description with a fragment its message must contain. Positions count
    // from zero at each level, so masks[0][0] is the first byte of the first mask. The range cases
    // step outside a type: 3000000000 does not fit a signed 32-bit integer, 256 does not fit a
    // byte, 70000 does not fit 16 bits, and -1 is refused as a colour.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"objects": {}})", "objects must be an array"},
        {R"({"objects": [5]})", "objects[0] must be an object"},
        {R"({"objects": [{"depth": 1}]})", "objects[0].name is missing"},
        {R"({"objects": [{"name": ""}]})", "objects[0].name must not be empty"},
        {R"({"objects": [{"name": "o", "dpeth": 1}]})", "objects[0].dpeth is not a known field"},
        {R"({"objects": [{"name": "o", "depth": "deep"}]})", "objects[0].depth must be an integer"},
        {R"({"objects": [{"name": "o", "depth": 3000000000}]})", "objects[0].depth is out of range"},
        {R"({"objects": [{"name": "o", "solid": 1}]})", "objects[0].solid must be true or false"},
        {R"({"objects": [{"name": "o", "parent": true}]})", "objects[0].parent must be a name, an index or null"},
        {R"({"objects": [{"name": "o", "events": [{"code": "code1"}]}]})", "objects[0].events[0].type is missing"},
        {R"({"objects": [{"name": "o", "events": [{"type": -2}]}]})", "objects[0].events[0].type must not be negative"},
        {R"({"objects": [{"name": "o", "shapePoints": [[1]]}]})", "objects[0].shapePoints[0] must be an [x, y] pair"},
        {R"({"objects": [{"name": "o", "parent": "o_missing"}]})", "unknown object \"o_missing\""},
        {R"({"objects": [{"name": "o", "events": [{"type": 0, "code": "no_such_code"}]}]})",
         "unknown code \"no_such_code\""},
        {R"({"scripts": [{"name": "s", "code": 1.5}]})", "scripts[0].code must be a name, an index or null"},
        {R"({"sprites": [{"name": "s", "masks": [[256]]}]})", "sprites[0].masks[0][0] is out of range"},
        {R"({"sprites": [{"name": "s", "frames": [3]}]})", "sprites[0].frames[0] must be a string"},
        {R"({"paths": [{"name": "p", "points": [{"x": "left"}]}]})", "paths[0].points[0].x must be a number"},
        {R"({"fonts": [{"name": "f", "glyphs": [{"x": 1}]}]})", "fonts[0].glyphs[0].character is missing"},
        {R"({"fonts": [{"name": "f", "glyphs": [{"character": 65, "kerning": [[66]]}]}]})",
         "fonts[0].glyphs[0].kerning[0] must be an [other character, amount] pair"},
        {R"({"timeLines": [{"name": "t", "moments": [{"time": 1, "code": "code99"}]}]})", "unknown code \"code99\""},
        {R"({"rooms": [{"name": "r", "instances": [{"x": 1}]}]})", "rooms[0].instances[0].object is missing"},
        {R"({"rooms": [{"name": "r", "instances": [{"object": "o_ghost"}]}]})", "unknown object \"o_ghost\""},
        {R"({"rooms": [{"name": "r", "views": [{"portW": 1}]}]})", "rooms[0].views[0].portW is not a known field"},
        {R"({"rooms": [{"name": "r", "tiles": [{"colour": -1}]}]})", "rooms[0].tiles[0].colour is out of range"},
        {R"({"rooms": [{"name": "r", "flags": 70000}]})", "rooms[0].flags is out of range"},
        {R"({"backgrounds": [{"name": "b", "tileIds": [1, "two"]}]})", "backgrounds[0].tileIds[1] must be an integer"},
    };
    for (const auto& [json, message] : cases) {
        std::vector<uint8_t> bytes;
        // json + 1 skips the case's opening brace so that a code section can be put in front:
        // {"paths": []} would become {"code": ["code0", "code1"], "paths": []}. A case must
        // therefore start with the brace and hold at least one member. It also makes "code1" a
        // known name, while "code99" and "no_such_code" stay unknown.
        const std::string error = ParseAndWrite(std::string(R"({"code": ["code0", "code1"], )") + (json + 1), &bytes);
        // An accepted description is shown as such in the failure text, where an empty message
        // would be easy to overlook.
        EXPECT_NE(error.find(message), std::string::npos) << json << " -> " << (error.empty() ? "<accepted>" : error);
    }
}

// Once taken away, the sections are unknown again.
TEST_F(DescriptionJsonResourcesTest, UnregisteredSectionsAreUnknown) {
    std::vector<uint8_t> bytes;
    // The same text has to be accepted first; otherwise the refusal below could come from the
    // entry itself and not from the missing section. It also shows that a name alone is enough for
    // a path.
    ASSERT_EQ(ParseAndWrite(R"({"paths": [{"name": "p"}]})", &bytes), "");
    DescriptionJsonResources_Unregister();
    EXPECT_NE(ParseAndWrite(R"({"paths": [{"name": "p"}]})", &bytes).find("\"paths\" is not a known section"),
              std::string::npos);
}

}  // namespace description_json_resources
