// Sprites and backgrounds named by an http:// or https:// address, through the
// real start-up over the real transfer back-end: the add calls answer a new
// index at once and the replace calls 0, each download fills its slot when it
// arrives, and the image-loaded event (other-event 60) carries its map. A
// server the test starts serves the images; a missing path, a refused port
// (over http and https) and bodies that are no image still deliver their
// events and leave the slots as they were.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/function/DsMap.h"
#include "engine/system/AsyncEvents.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/graphics/PngTestSupport.h"
#include "tests/host/http/LocalHttpServer.h"

namespace wiring_image_downloads {

constexpr int32_t kOtherImageLoaded = 60;

enum Ref {
    kSpriteAdd,
    kSpriteReplace,
    kSpriteExists,
    kSpriteNumber,
    kSpriteWidth,
    kSpriteHeight,
    kSpriteXOffset,
    kSpriteBBoxRight,
    kBackgroundAdd,
    kBackgroundReplace,
    kBackgroundCreateColour,
    kBackgroundWidth,
    kBackgroundHeight,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"sprite_add", -7},         {"sprite_replace", -7},     {"sprite_exists", -7},
    {"sprite_get_number", -7},  {"sprite_get_width", -7},   {"sprite_get_height", -7},
    {"sprite_get_xoffset", -7}, {"sprite_get_bbox_right", -7}, {"background_add", -7},
    {"background_replace", -7}, {"background_create_colour", -7}, {"background_get_width", -7},
    {"background_get_height", -7}};

double Call(Ref ref, CInstance* self, const std::vector<builtincall::Arg>& args) {
    return rungame::CallBoundReal(g_refs[ref], self, args);
}

// One image-loaded event as the game saw it.
struct Loaded {
    int32_t keys = -1;
    std::string filename;
    double id = -9, httpStatus = -9, status = -9;
};

// The game: `start` in the Create event, then once `expected` events have
// arrived, `check` in the next Step and the game ends.
struct Game {
    std::function<void(CInstance*)> start;
    std::function<void(CInstance*)> check;
    size_t expected = 0;
    std::vector<Loaded> events;
    int frames = 0;
};
Game g_game;

void Create(CInstance* self, CInstance*) { g_game.start(self); }

void Step(CInstance* self, CInstance*) {
    if (g_game.events.size() >= g_game.expected) {
        g_game.check(self);
        rungame::EndGame(0);
    } else if (++g_game.frames == 20000) {
        rungame::EndGame(9);  // the events never came
    }
}

void OnImageLoaded(CInstance*, CInstance*) {
    using dsmapvalues::MapReal;
    using dsmapvalues::MapText;
    const int32_t map = Async_LoadMap();
    Loaded seen;
    seen.keys = DsMap_Get(map) ? DsMap_Get(map)->Size() : -1;
    seen.filename = MapText(map, "filename");
    seen.id = MapReal(map, "id");
    seen.httpStatus = MapReal(map, "http_status");
    seen.status = MapReal(map, "status");
    g_game.events.push_back(seen);
}

// The event of the download of `url` (one that names none when it did not come).
Loaded EventOf(const std::string& url) {
    for (const Loaded& e : g_game.events)
        if (e.filename == url) return e;
    Loaded none;
    none.filename = "<no event for " + url + ">";
    return none;
}

std::vector<uint8_t> Png(int32_t width, int32_t height) {
    return pngtest::EncodePng(std::vector<uint32_t>(size_t(width) * size_t(height), 0xFF3366CCu), width, height);
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A 1 x 1 GIF: header, a two-colour table, one image of one pixel.
const std::string kGif1x1(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff"
    ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    35);

class ImageDownloadWiring : public rungame::RunnerGameTest {
protected:
    void SetUp() override {
        RunnerGameTest::SetUp();
        g_game = Game{};
        rungame::BindBuiltinRefs(g_refs);
        // The harness has the real transfer back-end installed.
        ASSERT_TRUE(server_.Start());
    }
    void TearDown() override {
        server_.Stop();
        RunnerGameTest::TearDown();
    }

    void Serve(const std::string& path, const std::string& body) {
        httptest::ScriptedResponse response;
        response.body = body;
        server_.Respond(path, response);
    }

    // A game of one sprite (2 x 2) and an object drawn with it, whose events
    // run g_game.
    int RunGame() {
        AddSprite("spr_old", 2, 2);
        ObjectDesc& object = AddObject(
            "o_loader",
            {{kEventCreate, 0, Create}, {kEventStep, 0, Step}, {kEventOther, kOtherImageLoaded, OnImageLoaded}});
        object.sprite = ResourceRef("spr_old");
        Place(AddRoom("r_loader"), "o_loader", 0, 0);
        desc.header.lastInstanceId += 1;
        return Run();
    }

    httptest::LocalHttpServer server_;
};

TEST_F(ImageDownloadWiring, AddAndReplaceAnswerAtOnceAndFillTheirSlotsWhenTheImagesArrive) {
    Serve("/strip.png", Text(Png(8, 4)));  // two frames of 4 x 4
    Serve("/wide.png", Text(Png(6, 4)));
    Serve("/tile.png", Text(Png(5, 3)));
    Serve("/dot.gif", kGif1x1);
    const std::string strip = server_.Url("/strip.png?for=add");
    const std::string wide = server_.Url("/wide.png");
    const std::string tile = server_.Url("/tile.png");
    const std::string dot = server_.Url("/dot.gif");

    struct AtOnce {
        double added = -9, addedExists = -9, addedFrames = -9, replaced = -9, oldWidth = -9, bboxBefore = -9;
        double colour = -9, backgroundAdded = -9, backgroundReplaced = -9, colourWidth = -9;
    } atOnce;
    struct After {
        double frames = -9, width = -9, height = -9, xOffset = -9, oldWidth = -9, oldHeight = -9, oldBBoxRight = -9;
        double bboxRight = -9, tileWidth = -9, tileHeight = -9, colourWidth = -9, colourHeight = -9;
    } after;
    g_game.expected = 4;
    g_game.start = [&](CInstance* self) {
        // file, frames, remove background, smooth, x origin, y origin
        atOnce.added = Call(kSpriteAdd, self, {strip, 2, 0, 0, 1, 2});
        atOnce.addedExists = Call(kSpriteExists, self, {atOnce.added});
        atOnce.addedFrames = Call(kSpriteNumber, self, {atOnce.added});
        atOnce.replaced = Call(kSpriteReplace, self, {0, wide, 1, 0, 0, 0, 0});
        atOnce.oldWidth = Call(kSpriteWidth, self, {0});
        atOnce.bboxBefore = rungame::ReadBuiltIn(self, "bbox_right");
        atOnce.colour = Call(kBackgroundCreateColour, self, {4, 4, 255});
        atOnce.backgroundAdded = Call(kBackgroundAdd, self, {tile, 0, 0});
        atOnce.backgroundReplaced = Call(kBackgroundReplace, self, {atOnce.colour, dot, 0, 0});
        atOnce.colourWidth = Call(kBackgroundWidth, self, {atOnce.colour});
    };
    g_game.check = [&](CInstance* self) {
        after.frames = Call(kSpriteNumber, self, {atOnce.added});
        after.width = Call(kSpriteWidth, self, {atOnce.added});
        after.height = Call(kSpriteHeight, self, {atOnce.added});
        after.xOffset = Call(kSpriteXOffset, self, {atOnce.added});
        after.oldWidth = Call(kSpriteWidth, self, {0});
        after.oldHeight = Call(kSpriteHeight, self, {0});
        after.oldBBoxRight = Call(kSpriteBBoxRight, self, {0});
        after.bboxRight = rungame::ReadBuiltIn(self, "bbox_right");
        after.tileWidth = Call(kBackgroundWidth, self, {atOnce.backgroundAdded});
        after.tileHeight = Call(kBackgroundHeight, self, {atOnce.backgroundAdded});
        after.colourWidth = Call(kBackgroundWidth, self, {atOnce.colour});
        after.colourHeight = Call(kBackgroundHeight, self, {atOnce.colour});
    };
    ASSERT_EQ(RunGame(), 0) << output;

    // At once: a new index with an empty sprite, the replace's 0, nothing loaded yet.
    EXPECT_EQ(atOnce.added, 1) << "after the loaded sprite";
    EXPECT_EQ(atOnce.addedExists, 1);
    EXPECT_EQ(atOnce.addedFrames, 0);
    EXPECT_EQ(atOnce.replaced, 0);
    EXPECT_EQ(atOnce.oldWidth, 2);
    EXPECT_EQ(atOnce.bboxBefore, 1);
    EXPECT_GE(atOnce.colour, 0);
    EXPECT_EQ(atOnce.backgroundAdded, atOnce.colour + 1);
    EXPECT_EQ(atOnce.backgroundReplaced, 0);
    EXPECT_EQ(atOnce.colourWidth, 4);

    // Each download's event: its address, the slot's index, 200 and status 0.
    ASSERT_EQ(g_game.events.size(), 4u) << output;
    const struct {
        std::string url;
        double id;
    } loads[] = {{strip, atOnce.added}, {wide, 0}, {tile, atOnce.backgroundAdded}, {dot, atOnce.colour}};
    for (const auto& load : loads) {
        const Loaded e = EventOf(load.url);
        EXPECT_EQ(e.filename, load.url);
        EXPECT_EQ(e.keys, 4) << load.url;
        EXPECT_EQ(e.id, load.id) << load.url;
        EXPECT_EQ(e.httpStatus, 200) << load.url;
        EXPECT_EQ(e.status, 0) << load.url;
    }

    // The slots hold the images, in use at once: the instance drawn with the
    // replaced sprite has the new box.
    EXPECT_EQ(after.frames, 2);
    EXPECT_EQ(after.width, 4);
    EXPECT_EQ(after.height, 4);
    EXPECT_EQ(after.xOffset, 1);
    EXPECT_EQ(after.oldWidth, 6);
    EXPECT_EQ(after.oldHeight, 4);
    EXPECT_EQ(after.oldBBoxRight, 5);
    EXPECT_EQ(after.bboxRight, 5);
    EXPECT_EQ(after.tileWidth, 5);
    EXPECT_EQ(after.tileHeight, 3);
    EXPECT_EQ(after.colourWidth, 1);
    EXPECT_EQ(after.colourHeight, 1);

    const std::vector<httptest::ReceivedRequest> received = server_.Requests();
    ASSERT_EQ(received.size(), 4u);
    for (const httptest::ReceivedRequest& r : received) EXPECT_EQ(r.method, "GET") << r.target;
    EXPECT_EQ(output.find("Failed to decode"), std::string::npos) << output;
}

TEST_F(ImageDownloadWiring, FailedDownloadsAndBodiesThatAreNoImageDeliverTheirEventsAndLeaveTheSlots) {
    const std::vector<uint8_t> png = Png(6, 4);
    // Bodies that are no image, some starting as one: each decoder meets
    // bytes it must stop inside.
    const struct {
        const char* path;
        std::string body;
    } bodies[] = {
        {"/page.png", "<html>no image here</html>"},
        {"/cut.png", Text(png).substr(0, 40)},
        {"/junk.jpg", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10) + std::string(64, '\x7f')},
        {"/junk.gif", "GIF89a\xff\xff\xff\xff\xf7" + std::string(20, '\x01')},
    };
    std::vector<std::string> noImages;
    for (const auto& b : bodies) {
        Serve(b.path, b.body);
        noImages.push_back(server_.Url(b.path));
    }
    const std::string missing = server_.Url("/missing.png");
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(httptest::LocalHttpServer::RefusedPort()) + "/sprite.png";
    // An https address is downloaded too (and refused).
    const std::string secure =
        "https://127.0.0.1:" + std::to_string(httptest::LocalHttpServer::RefusedPort()) + "/sprite.png";
    const std::string pageForBackground = server_.Url("/page.png?for=background");
    const std::string pageForReplace = server_.Url("/page.png?for=replace");
    const std::string missingBackground = server_.Url("/missing.png?for=background");

    std::vector<double> added;
    double colour = -9, backgroundAdded = -9, replaced = -9, backgroundReplaced = -9;
    struct After {
        std::vector<double> exists, frames;
        double oldWidth = -9, colourWidth = -9, backgroundWidth = -9;
    } after;
    const std::vector<std::string> spriteUrls = [&] {
        std::vector<std::string> urls = noImages;
        urls.insert(urls.end(), {missing, refused, secure});
        return urls;
    }();
    g_game.expected = spriteUrls.size() + 3;
    g_game.start = [&](CInstance* self) {
        for (const std::string& url : spriteUrls) added.push_back(Call(kSpriteAdd, self, {url, 1, 0, 0, 0, 0}));
        replaced = Call(kSpriteReplace, self, {0, pageForReplace, 1, 0, 0, 0, 0});
        colour = Call(kBackgroundCreateColour, self, {4, 4, 255});
        backgroundAdded = Call(kBackgroundAdd, self, {pageForBackground, 0, 0});
        backgroundReplaced = Call(kBackgroundReplace, self, {colour, missingBackground, 0, 0});
    };
    g_game.check = [&](CInstance* self) {
        for (double index : added) {
            after.exists.push_back(Call(kSpriteExists, self, {index}));
            after.frames.push_back(Call(kSpriteNumber, self, {index}));
        }
        after.oldWidth = Call(kSpriteWidth, self, {0});
        after.colourWidth = Call(kBackgroundWidth, self, {colour});
        after.backgroundWidth = Call(kBackgroundWidth, self, {backgroundAdded});
    };
    ASSERT_EQ(RunGame(), 0) << output;

    // Every add answered a new index; the replaces answered 0.
    ASSERT_EQ(added.size(), spriteUrls.size());
    for (size_t i = 0; i < added.size(); ++i) EXPECT_EQ(added[i], double(i + 1)) << spriteUrls[i];
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(backgroundReplaced, 0);
    EXPECT_EQ(backgroundAdded, colour + 1);

    ASSERT_EQ(g_game.events.size(), g_game.expected) << output;
    // A body that arrived: status 0 with the server's code; none: -1 with 200.
    const struct {
        std::string url;
        double id, httpStatus, status;
    } expected[] = {
        {noImages[0], added[0], 200, 0},   {noImages[1], added[1], 200, 0},
        {noImages[2], added[2], 200, 0},   {noImages[3], added[3], 200, 0},
        {missing, added[4], 404, 0},       {refused, added[5], 200, -1},
        {secure, added[6], 200, -1},       {pageForReplace, 0, 200, 0},
        {pageForBackground, backgroundAdded, 200, 0}, {missingBackground, colour, 404, 0},
    };
    for (const auto& x : expected) {
        const Loaded e = EventOf(x.url);
        EXPECT_EQ(e.filename, x.url);
        EXPECT_EQ(e.keys, 4) << x.url;
        EXPECT_EQ(e.id, x.id) << x.url;
        EXPECT_EQ(e.httpStatus, x.httpStatus) << x.url;
        EXPECT_EQ(e.status, x.status) << x.url;
    }
    // Each body that is no image is named on the console; the others are not.
    for (const std::string& url : std::vector<std::string>{noImages[0], noImages[1], noImages[2], noImages[3],
                                                           pageForReplace, pageForBackground})
        EXPECT_NE(output.find("Failed to decode data in Sprite_Add " + url + "\n"), std::string::npos)
            << url << "\n" << output;
    for (const std::string& url : {missing, refused, secure, missingBackground})
        EXPECT_EQ(output.find("Failed to decode data in Sprite_Add " + url), std::string::npos) << url;

    // The slots stay as they were: the added sprites empty, the replaced
    // sprite and background at their old size, the added background empty.
    for (size_t i = 0; i < added.size(); ++i) {
        EXPECT_EQ(after.exists[i], 1) << spriteUrls[i];
        EXPECT_EQ(after.frames[i], 0) << spriteUrls[i];
    }
    EXPECT_EQ(after.oldWidth, 2);
    EXPECT_EQ(after.colourWidth, 4);
    EXPECT_EQ(after.backgroundWidth, 0);
}

}  // namespace wiring_image_downloads
