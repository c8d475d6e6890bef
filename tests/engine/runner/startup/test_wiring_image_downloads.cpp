// Sprites and backgrounds named by an http:// or https:// address, through the
// real start-up over the real transfer back-end: the add calls answer a new
// index at once and the replace calls 0, each download fills its slot when it
// arrives, and the image-loaded event (other-event 60) carries its map. A
// server the test starts serves the images; a missing path, a refused port
// (over http and https) and bodies that are no image still deliver their
// events and leave the slots as they were. Images made to freeze or end the
// game (a few bytes that decode to a gigabyte) are refused, from a server and
// from a file, without a frame waiting on their decode and without the
// memory they would take; a load that runs out of memory fails, and the game
// goes on.
#include "tests/engine/runner/startup/RunnerGame.h"

#include <gif_lib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/code/OutOfMemory.h"
#include "engine/function/DsMap.h"
#include "engine/graphics/ImageLoad.h"
#include "engine/platform/MemoryManager.h"
#include "engine/sprite/ImageDownloads.h"
#include "engine/system/AsyncEvents.h"
#include "engine/system/HttpClient.h"
#include "engine/system/RunnerFiles.h"
#include "tests/engine/function/DsMapTestValues.h"
#include "tests/engine/graphics/JpegTestSupport.h"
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
    kSpriteDelete,
    kRefCount
};
BuiltinRefEntry g_refs[kRefCount] = {
    {"sprite_add", -7},         {"sprite_replace", -7},     {"sprite_exists", -7},
    {"sprite_get_number", -7},  {"sprite_get_width", -7},   {"sprite_get_height", -7},
    {"sprite_get_xoffset", -7}, {"sprite_get_bbox_right", -7}, {"background_add", -7},
    {"background_replace", -7}, {"background_create_colour", -7}, {"background_get_width", -7},
    {"background_get_height", -7}, {"sprite_delete", -7}};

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
    std::function<void(CInstance*)> onStep;  // every Step first, when set
    std::function<void(CInstance*, const Loaded&)> onLoaded;  // after each event is noted, when set
    size_t expected = 0;
    std::vector<Loaded> events;
    int frames = 0;
};
Game g_game;

void Create(CInstance* self, CInstance*) { g_game.start(self); }

void Step(CInstance* self, CInstance*) {
    if (g_game.onStep) g_game.onStep(self);
    if (g_game.events.size() >= g_game.expected) {
        g_game.check(self);
        rungame::EndGame(0);
    } else if (++g_game.frames == 20000) {
        rungame::EndGame(9);  // the events never came
    }
}

void OnImageLoaded(CInstance* self, CInstance*) {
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
    if (g_game.onLoaded) g_game.onLoaded(self, seen);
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

// ---- images made to freeze or end the game ----

using pngtest::GreyBitPng;

// kGif1x1 on a logical screen of side x side: 35 bytes whose first image
// decodes at the screen's size, 1 GiB of pixels at 16384.
std::string GifOnScreen(uint16_t side) {
    std::string gif = kGif1x1;
    gif[6] = gif[8] = char(side & 0xFF);
    gif[7] = gif[9] = char(side >> 8);
    return gif;
}

constexpr uint32_t kBombSide = 16384;

// The game's peak resident memory from a mark on (Linux: the high-water mark
// is reset to what is resident at the mark).
class PeakMemory {
public:
    bool Mark() {
        std::ofstream reset("/proc/self/clear_refs");
        reset << "5";
        reset.close();
        mark_ = StatusBytes("VmHWM:");
        return reset.good() && mark_ > 0;
    }
    int64_t Rise() const { return StatusBytes("VmHWM:") - mark_; }

private:
    static int64_t StatusBytes(const char* key) {
        std::ifstream in("/proc/self/status");
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key, 0) == 0) return std::atoll(line.c_str() + std::strlen(key)) * 1024;
        return 0;
    }
    int64_t mark_ = 0;
};

// Lowers the engine's download limits for a test; the end puts them back.
class HttpLimits {
public:
    HttpLimits(int64_t maxResponseBytes, int32_t stallTimeoutMs) {
        HttpSettings settings = HTTP_Settings();
        settings.maxResponseBytes = maxResponseBytes;
        settings.stallTimeoutMs = stallTimeoutMs;
        HTTP_SetSettings(&settings);
    }
    ~HttpLimits() { HTTP_SetSettings(nullptr); }
    HttpLimits(const HttpLimits&) = delete;
    HttpLimits& operator=(const HttpLimits&) = delete;
};

// Records a report that would end the process, instead of ending it.
std::atomic<int> g_exitsAsked{0};
void RecordExit(int) { ++g_exitsAsked; }

// While it lives, no block of `from` bytes or more can be had and a failed
// allocation that would end the process is counted instead. A bomb that got
// through then fails the test without taking the machine's memory.
class ShortOfMemory {
public:
    explicit ShortOfMemory(size_t from) : oldExit_(OutOfMemory_SetExitHook(RecordExit)) {
        g_exitsAsked = 0;
        MemoryManager::SetTestFailureSize(from);
    }
    ~ShortOfMemory() {
        MemoryManager::SetTestFailureSize(0);
        OutOfMemory_SetExitHook(oldExit_);
    }
    ShortOfMemory(const ShortOfMemory&) = delete;
    ShortOfMemory& operator=(const ShortOfMemory&) = delete;

private:
    OutOfMemoryExitHook oldExit_;
};
constexpr size_t kNoBlockPastTheBound = size_t{4} * kImageLoadPictureBytes;

TEST_F(ImageDownloadWiring, ServersBodiesLoadOrFailAndImageBombsAreRefusedWithinTheMemoryBound) {
    const std::vector<uint8_t> strip = Png(8, 4);
    const std::vector<uint8_t> pngBomb = GreyBitPng(kBombSide, kBombSide);
    const std::string gifBomb = GifOnScreen(kBombSide);
    ASSERT_LT(pngBomb.size(), 100000u);
    ASSERT_EQ(gifBomb.size(), 35u);
    Serve("/strip.png", Text(strip));
    httptest::ScriptedResponse moved;
    moved.status = 302;
    moved.reason = "Found";
    moved.extraHeaders = "Location: /strip.png?moved\r\n";
    server_.Respond("/moved.png", moved);
    httptest::ScriptedResponse trickle;
    trickle.mode = httptest::ResponseMode::kSlow;
    trickle.body = Text(strip);
    trickle.chunkBytes = 4;
    trickle.chunkDelayMs = 25;
    server_.Respond("/trickle.png", trickle);
    Serve("/cut.png", Text(strip).substr(0, strip.size() / 2));
    Serve("/huge.png", Text(GreyBitPng(30000, 30000, false)));
    Serve("/bomb.png", Text(pngBomb));
    Serve("/bomb.gif", gifBomb);
    Serve("/long.png", std::string(2 << 20, 'x'));
    httptest::ScriptedResponse silent;
    silent.mode = httptest::ResponseMode::kSilent;
    server_.Respond("/silent.png", silent);
    // A body past the limit and a server that never answers, at limits a test can wait for.
    const HttpLimits limits(1 << 20, 1000);
    const ShortOfMemory guard(kNoBlockPastTheBound);

    const struct Body {
        const char* path;
        double httpStatus, status;
        bool fills, failureLine;
    } spriteBodies[] = {
        {"/strip.png", 200, 0, true, false},     {"/moved.png", 200, 0, true, false},
        {"/trickle.png", 200, 0, true, false},   {"/cut.png", 200, 0, false, true},
        {"/huge.png", 200, 0, false, true},      {"/bomb.png", 200, 0, false, true},
        {"/bomb.gif", 200, 0, false, true},      {"/long.png", 200, -1, false, false},
        {"/silent.png", 200, -1, false, false},
    };
    std::vector<std::string> spriteUrls;
    for (const Body& b : spriteBodies) spriteUrls.push_back(server_.Url(b.path));
    const std::string backgroundStrip = server_.Url("/strip.png?for=background");
    const std::string backgroundPngBomb = server_.Url("/bomb.png?for=background");
    const std::string backgroundGifBomb = server_.Url("/bomb.gif?for=background");
    const std::string replacePngBomb = server_.Url("/bomb.png?for=replace");
    const std::string replaceGifBomb = server_.Url("/bomb.gif?for=replace");

    PeakMemory peak;
    bool marked = false;
    int64_t rise = -1;
    std::vector<double> added, framesAfter, widthAfter;
    double backgroundAdded = -9, backgroundPngBombAdded = -9, backgroundGifBombAdded = -9, colour = -9;
    double backgroundWidth = -9, backgroundPngBombWidth = -9, backgroundGifBombWidth = -9, colourWidth = -9;
    double oldWidth = -9, oldHeight = -9;
    g_game.expected = spriteUrls.size() + 5;
    g_game.start = [&](CInstance* self) {
        marked = peak.Mark();
        for (const std::string& url : spriteUrls) added.push_back(Call(kSpriteAdd, self, {url, 2, 0, 0, 0, 0}));
        backgroundAdded = Call(kBackgroundAdd, self, {backgroundStrip, 0, 0});
        backgroundPngBombAdded = Call(kBackgroundAdd, self, {backgroundPngBomb, 0, 0});
        backgroundGifBombAdded = Call(kBackgroundAdd, self, {backgroundGifBomb, 0, 0});
        Call(kSpriteReplace, self, {0, replacePngBomb, 1, 0, 0, 0, 0});
        colour = Call(kBackgroundCreateColour, self, {4, 4, 255});
        Call(kBackgroundReplace, self, {colour, replaceGifBomb, 0, 0});
    };
    g_game.check = [&](CInstance* self) {
        rise = peak.Rise();
        for (double index : added) {
            framesAfter.push_back(Call(kSpriteNumber, self, {index}));
            widthAfter.push_back(Call(kSpriteWidth, self, {index}));
        }
        backgroundWidth = Call(kBackgroundWidth, self, {backgroundAdded});
        backgroundPngBombWidth = Call(kBackgroundWidth, self, {backgroundPngBombAdded});
        backgroundGifBombWidth = Call(kBackgroundWidth, self, {backgroundGifBombAdded});
        colourWidth = Call(kBackgroundWidth, self, {colour});
        oldWidth = Call(kSpriteWidth, self, {0});
        oldHeight = Call(kSpriteHeight, self, {0});
    };
    ASSERT_EQ(RunGame(), 0) << output;
    ASSERT_TRUE(marked) << "the peak of resident memory could not be reset";
    EXPECT_EQ(g_exitsAsked.load(), 0) << "a block past the bound was asked for\n" << output;

    ASSERT_EQ(g_game.events.size(), g_game.expected) << output;
    ASSERT_EQ(added.size(), spriteUrls.size());
    for (size_t i = 0; i < spriteUrls.size(); ++i) {
        const Body& b = spriteBodies[i];
        const Loaded e = EventOf(spriteUrls[i]);
        EXPECT_EQ(e.id, added[i]) << b.path;
        EXPECT_EQ(e.httpStatus, b.httpStatus) << b.path;
        EXPECT_EQ(e.status, b.status) << b.path;
        // The strip's two frames of 4 x 4 when it came whole; else the slot stays empty.
        EXPECT_EQ(framesAfter[i], b.fills ? 2 : 0) << b.path;
        if (b.fills) {
            EXPECT_EQ(widthAfter[i], 4) << b.path;
        }
        EXPECT_EQ(output.find("Failed to decode data in Sprite_Add " + spriteUrls[i] + "\n") != std::string::npos,
                  b.failureLine)
            << b.path << "\n" << output;
    }
    for (const std::string& url : {backgroundPngBomb, backgroundGifBomb, replacePngBomb, replaceGifBomb}) {
        const Loaded e = EventOf(url);
        EXPECT_EQ(e.httpStatus, 200) << url;
        EXPECT_EQ(e.status, 0) << url;
        EXPECT_NE(output.find("Failed to decode data in Sprite_Add " + url + "\n"), std::string::npos) << url;
    }
    EXPECT_EQ(EventOf(backgroundStrip).status, 0);
    // The bombs are named as too large on the debug console.
    EXPECT_NE(debugLog.find("Image of 16384 x 16384 is too large to load"), std::string::npos) << debugLog;
    EXPECT_NE(debugLog.find("Image of 30000 x 30000 is too large to load"), std::string::npos) << debugLog;

    // The ordinary image beside them fills its slot; the bombs' slots stay as they were.
    EXPECT_EQ(backgroundWidth, 8);
    EXPECT_EQ(backgroundPngBombWidth, 0);
    EXPECT_EQ(backgroundGifBombWidth, 0);
    EXPECT_EQ(colourWidth, 4);
    EXPECT_EQ(oldWidth, 2);
    EXPECT_EQ(oldHeight, 2);

    // No more memory than a picture at the bound and twice the largest body.
    const int64_t bound = kImageLoadPictureBytes + 2 * (int64_t{64} << 20);
    EXPECT_GE(rise, 0);
    EXPECT_LE(rise, bound) << "resident memory rose by " << rise / (1 << 20) << " MiB";
}

// What a decode observer saw: where each decode ran and whether the game's
// frames went on while it was held.
struct DecodeSeen {
    std::string url;
    bool onMainThread = false;
    bool framesWentOn = false;
};
std::mutex g_decodesMutex;
std::vector<DecodeSeen> g_decodes;
std::thread::id g_mainThread;
std::atomic<int> g_frameCount{0};

// Holds each decode until the main thread has run three more frames: a
// decode the frame waits for would hold it for good, so a decode on the main
// thread is not held but noted.
void HoldDecode(const char* url, const std::atomic<bool>*) {
    DecodeSeen seen;
    seen.url = url ? url : "";
    seen.onMainThread = std::this_thread::get_id() == g_mainThread;
    if (!seen.onMainThread) {
        const int from = g_frameCount.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (g_frameCount.load() < from + 3 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        seen.framesWentOn = g_frameCount.load() >= from + 3;
    }
    std::lock_guard<std::mutex> lock(g_decodesMutex);
    g_decodes.push_back(seen);
}

TEST_F(ImageDownloadWiring, NoFrameWaitsForADownloadsDecode) {
    Serve("/strip.png", Text(Png(8, 4)));
    Serve("/bomb.png", Text(GreyBitPng(kBombSide, kBombSide)));
    Serve("/bomb.gif", GifOnScreen(kBombSide));
    const std::vector<std::string> spriteUrls = {server_.Url("/strip.png"), server_.Url("/bomb.png"),
                                                 server_.Url("/bomb.gif")};
    const std::string background = server_.Url("/bomb.png?for=background");
    {
        std::lock_guard<std::mutex> lock(g_decodesMutex);
        g_decodes.clear();
    }
    g_frameCount = 0;
    const ShortOfMemory guard(kNoBlockPastTheBound);
    ImageDecodeObserver observer;
    observer.started = HoldDecode;
    ImageDownload_SetDecodeObserver(&observer);

    std::vector<double> added;
    double stripFrames = -9;
    g_game.expected = spriteUrls.size() + 1;
    g_game.start = [&](CInstance* self) {
        g_mainThread = std::this_thread::get_id();
        for (const std::string& url : spriteUrls) added.push_back(Call(kSpriteAdd, self, {url, 2, 0, 0, 0, 0}));
        Call(kBackgroundAdd, self, {background, 0, 0});
    };
    // Each frame counts, while the events are awaited.
    const auto step = [&](CInstance*) { ++g_frameCount; };
    g_game.check = [&](CInstance* self) { stripFrames = Call(kSpriteNumber, self, {added[0]}); };
    g_game.onStep = step;
    const int code = RunGame();
    ImageDownload_SetDecodeObserver(nullptr);
    ASSERT_EQ(code, 0) << output;
    EXPECT_EQ(g_exitsAsked.load(), 0) << "a block past the bound was asked for\n" << output;

    std::lock_guard<std::mutex> lock(g_decodesMutex);
    ASSERT_EQ(g_decodes.size(), g_game.expected);
    for (const DecodeSeen& d : g_decodes) {
        EXPECT_FALSE(d.onMainThread) << d.url << " was decoded on the main thread, inside a frame";
        EXPECT_TRUE(d.framesWentOn) << d.url << ": the frames stopped while it was decoded";
    }
    EXPECT_EQ(stripFrames, 2);
    for (size_t i = 1; i < spriteUrls.size(); ++i)
        EXPECT_NE(output.find("Failed to decode data in Sprite_Add " + spriteUrls[i] + "\n"), std::string::npos);
}

TEST_F(ImageDownloadWiring, FileLoadsRefuseImageBombsAndFailWhenMemoryRunsOut) {
    const std::vector<uint8_t> picture = Png(1200, 1000);  // 4.8 MB once decoded
    WriteGameFile("bomb.png", Text(GreyBitPng(kBombSide, kBombSide)));
    WriteGameFile("bomb.gif", GifOnScreen(kBombSide));
    WriteGameFile("picture.png", Text(picture));
    Serve("/picture.png", Text(picture));
    const std::string url = server_.Url("/picture.png");
    const std::string backgroundUrl = server_.Url("/picture.png?for=background");
    // A block of 4 MiB or more cannot be had while the game loads the picture.
    constexpr size_t kShortFrom = size_t{4} << 20;

    struct Loads {
        double spriteAdd = -9, spriteReplace = -9, backgroundAdd = -9, backgroundReplace = -9;
    };
    Loads pngBomb, gifBomb, shortOfMemory, afterwards;
    double colour = -9, oldWidth = -9, colourWidth = -9, addedWidth = -9, backgroundWidth = -9;
    double urlAdded = -9, urlFrames = -9, backgroundUrlAdded = -9, backgroundUrlWidth = -9;
    const auto load = [&](CInstance* self, const char* file) {
        Loads l;
        l.spriteAdd = Call(kSpriteAdd, self, {file, 1, 0, 0, 0, 0});
        l.spriteReplace = Call(kSpriteReplace, self, {0, file, 1, 0, 0, 0, 0});
        l.backgroundAdd = Call(kBackgroundAdd, self, {file, 0, 0});
        l.backgroundReplace = Call(kBackgroundReplace, self, {colour, file, 0, 0});
        return l;
    };
    const ShortOfMemory guard(kNoBlockPastTheBound);
    g_game.expected = 2;
    g_game.start = [&](CInstance* self) {
        colour = Call(kBackgroundCreateColour, self, {4, 4, 255});
        pngBomb = load(self, "bomb.png");
        gifBomb = load(self, "bomb.gif");
        MemoryManager::SetTestFailureSize(kShortFrom);
        shortOfMemory = load(self, "picture.png");
        urlAdded = Call(kSpriteAdd, self, {url, 1, 0, 0, 0, 0});
        backgroundUrlAdded = Call(kBackgroundAdd, self, {backgroundUrl, 0, 0});
    };
    g_game.check = [&](CInstance* self) {
        // Both downloads were decoded short of memory too.
        MemoryManager::SetTestFailureSize(kNoBlockPastTheBound);
        oldWidth = Call(kSpriteWidth, self, {0});
        colourWidth = Call(kBackgroundWidth, self, {colour});
        urlFrames = Call(kSpriteNumber, self, {urlAdded});
        backgroundUrlWidth = Call(kBackgroundWidth, self, {backgroundUrlAdded});
        afterwards = load(self, "picture.png");
        addedWidth = Call(kSpriteWidth, self, {afterwards.spriteAdd});
        backgroundWidth = Call(kBackgroundWidth, self, {afterwards.backgroundAdd});
    };
    ASSERT_EQ(RunGame(), 0) << output;

    EXPECT_EQ(g_exitsAsked.load(), 0) << "a failed allocation would have ended the game\n" << output;
    EXPECT_EQ(output.find("Out of Memory"), std::string::npos) << output;
    // Each load of a bomb and each load short of memory fails as a file
    // that is no image does: the adds give -1, the replaces 0, the slots stay.
    for (const Loads& l : {pngBomb, gifBomb, shortOfMemory}) {
        EXPECT_EQ(l.spriteAdd, -1);
        EXPECT_EQ(l.spriteReplace, 0);
        EXPECT_EQ(l.backgroundAdd, -1);
        EXPECT_EQ(l.backgroundReplace, 0);
    }
    EXPECT_NE(debugLog.find("Image of 16384 x 16384 is too large to load"), std::string::npos) << debugLog;
    EXPECT_NE(debugLog.find("Not enough memory to decode an image of 1200 x 1000"), std::string::npos) << debugLog;
    // Each was refused, none damaged: the PNG reader's line for a damaged file is not there.
    EXPECT_EQ(debugLog.find("ReadPNG"), std::string::npos) << debugLog;
    for (const std::string& u : {url, backgroundUrl}) {
        EXPECT_EQ(EventOf(u).status, 0) << u;
        EXPECT_NE(output.find("Failed to decode data in Sprite_Add " + u + "\n"), std::string::npos) << u;
    }
    EXPECT_EQ(urlFrames, 0);
    EXPECT_EQ(backgroundUrlWidth, 0);
    EXPECT_EQ(oldWidth, 2);
    EXPECT_EQ(colourWidth, 4);
    // With the memory there, the same picture loads by every call.
    EXPECT_GE(afterwards.spriteAdd, 0);
    EXPECT_EQ(afterwards.spriteReplace, 1);
    EXPECT_GE(afterwards.backgroundAdd, 0);
    EXPECT_EQ(afterwards.backgroundReplace, 1);
    EXPECT_EQ(addedWidth, 1200);
    EXPECT_EQ(backgroundWidth, 1200);
}

// ---- pictures in flight together, bounded work, and a quit that never waits ----

int AppendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::string*>(gif->UserData);
    out->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return length;
}

// A GIF whose first image is 1 x 1 on a 1 x 1 screen, followed by `later`
// images of side x side, each of one colour: the later image is encoded
// once and repeated, some 15 KB each at 4096.
std::string GifOfManyImages(int later, int side) {
    const auto encode = [side](bool withLater) {
        std::string out;
        int error = 0;
        GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
        EXPECT_NE(gif, nullptr);
        if (!gif) return out;
        GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
        ColorMapObject* map = GifMakeMapObject(2, colours);
        EXPECT_EQ(EGifPutScreenDesc(gif, 1, 1, 1, 0, map), GIF_OK);
        GifFreeMapObject(map);
        GifPixelType white = 1;
        EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, 1, 1, false, nullptr), GIF_OK);
        EXPECT_EQ(EGifPutLine(gif, &white, 1), GIF_OK);
        if (withLater) {
            std::vector<GifPixelType> row(static_cast<size_t>(side), 0);
            EXPECT_EQ(EGifPutImageDesc(gif, 0, 0, side, side, false, nullptr), GIF_OK);
            for (int y = 0; y < side; ++y) EXPECT_EQ(EGifPutLine(gif, row.data(), side), GIF_OK);
        }
        EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
        return out;
    };
    const std::string first = encode(false), both = encode(true);
    std::string gif = first.substr(0, first.size() - 1);  // without its trailer
    const std::string image = both.substr(first.size() - 1, both.size() - first.size());
    for (int i = 0; i < later; ++i) gif += image;
    return gif + ';';
}

// Forty pictures at the bound asked in one frame: their decodes and their
// fills share one budget, so they take their turns (a decode waits for room
// on its download's thread) and every load fills its slot; the budget's
// bytes never pass it. The game keeps one picture at a time: it looks at
// each as its event comes and deletes it.
TEST_F(ImageDownloadWiring, FortyPicturesAtTheBoundAskedInOneFrameShareOneBudget) {
    Serve("/big.png", Text(GreyBitPng(4096, 4096)));
    std::vector<std::string> urls;
    for (int i = 0; i < 40; ++i) urls.push_back(server_.Url("/big.png?n=" + std::to_string(i)));
    const ShortOfMemory guard(kNoBlockPastTheBound);
    ImageLoadBudget_ResetPeak();

    std::vector<double> added;
    struct Seen {
        double frames = -9, width = -9, height = -9;
    };
    std::map<double, Seen> atTheirEvents;
    g_game.expected = urls.size();
    g_game.start = [&](CInstance* self) {
        for (const std::string& url : urls) added.push_back(Call(kSpriteAdd, self, {url, 1, 0, 0, 0, 0}));
    };
    g_game.onLoaded = [&](CInstance* self, const Loaded& e) {
        atTheirEvents[e.id] = {Call(kSpriteNumber, self, {e.id}), Call(kSpriteWidth, self, {e.id}),
                               Call(kSpriteHeight, self, {e.id})};
        Call(kSpriteDelete, self, {e.id});
    };
    g_game.check = [](CInstance*) {};
    ASSERT_EQ(RunGame(), 0) << output;
    EXPECT_EQ(g_exitsAsked.load(), 0) << output;

    ASSERT_EQ(g_game.events.size(), urls.size()) << output;
    for (size_t i = 0; i < urls.size(); ++i) {
        const Loaded e = EventOf(urls[i]);
        EXPECT_EQ(e.id, added[i]) << urls[i];
        EXPECT_EQ(e.httpStatus, 200) << urls[i];
        EXPECT_EQ(e.status, 0) << urls[i];
        const Seen& seen = atTheirEvents[e.id];
        EXPECT_EQ(seen.frames, 1) << urls[i];
        EXPECT_EQ(seen.width, 4096) << urls[i];
        EXPECT_EQ(seen.height, 4096) << urls[i];
    }
    EXPECT_EQ(output.find("Failed to decode"), std::string::npos) << output;
    EXPECT_GT(ImageLoadBudget_PeakBytes(), kImageLoadPictureBytes);
    EXPECT_LE(ImageLoadBudget_PeakBytes(), ImageLoadBudget_Capacity());
    EXPECT_EQ(ImageLoadBudget_HeldBytes(), 0);
}

// A picture refused wherever it is loaded: from the server as a sprite and
// as a background, and from its file by a sprite's add and replace and a
// background's add. Start runs in the Create event, Check in the last Step.
struct RefusedEverywhere {
    std::string url, backgroundUrl, file;
    double added = -9, backgroundAdded = -9, fileAdded = -9, replaced = -9, fileBackground = -9;
    double framesAfter = -9, backgroundWidth = -9, oldWidth = -9;
    void Start(CInstance* self) {
        added = Call(kSpriteAdd, self, {url, 1, 0, 0, 0, 0});
        backgroundAdded = Call(kBackgroundAdd, self, {backgroundUrl, 0, 0});
        fileAdded = Call(kSpriteAdd, self, {file, 1, 0, 0, 0, 0});
        replaced = Call(kSpriteReplace, self, {0, file, 1, 0, 0, 0, 0});
        fileBackground = Call(kBackgroundAdd, self, {file, 0, 0});
    }
    void Check(CInstance* self) {
        framesAfter = Call(kSpriteNumber, self, {added});
        oldWidth = Call(kSpriteWidth, self, {0});
        backgroundWidth = Call(kBackgroundWidth, self, {backgroundAdded});
    }
};

// Each load of it failed as a file that is no image does: the events have
// status 0 and the line, the adds give -1, the replace 0, the slots stay.
void ExpectRefusedEverywhere(const RefusedEverywhere& r, const std::string& output) {
    for (const std::string& u : {r.url, r.backgroundUrl}) {
        const Loaded e = EventOf(u);
        EXPECT_EQ(e.httpStatus, 200) << u;
        EXPECT_EQ(e.status, 0) << u;
        EXPECT_NE(output.find("Failed to decode data in Sprite_Add " + u + "\n"), std::string::npos) << output;
    }
    EXPECT_EQ(r.framesAfter, 0);
    EXPECT_EQ(r.backgroundWidth, 0);
    EXPECT_EQ(r.fileAdded, -1);
    EXPECT_EQ(r.replaced, 0);
    EXPECT_EQ(r.oldWidth, 2);
    EXPECT_EQ(r.fileBackground, -1);
}

// A GIF of a 1 x 1 first image and 300 images of 4096 x 4096 is refused as
// too large, from a server and from a file alike: its images together pass
// the bound, found at the second image's description, so no decode reads
// more than the bound's pixels.
TEST_F(ImageDownloadWiring, AGifOfManyLargeImagesIsRefusedAsTooLargeHavingDecodedNoMoreThanTheBound) {
    const std::string gif = GifOfManyImages(300, 4096);
    ASSERT_LT(gif.size(), size_t{8} << 20);
    Serve("/many.gif", gif);
    WriteGameFile("many.gif", gif);
    RefusedEverywhere refused{server_.Url("/many.gif"), server_.Url("/many.gif?for=background"), "many.gif"};
    ImageDecode_ResetWork();

    g_game.expected = 2;
    g_game.start = [&](CInstance* self) { refused.Start(self); };
    g_game.check = [&](CInstance* self) { refused.Check(self); };
    ASSERT_EQ(RunGame(), 0) << output;

    ExpectRefusedEverywhere(refused, output);
    EXPECT_NE(debugLog.find("The images of a GIF of 1 x 1 hold more than 16777216 pixels together"), std::string::npos)
        << debugLog;
    // Five decodes, each reading the first image and the second's description.
    const ImageDecodeWork work = ImageDecode_Work();
    EXPECT_LE(work.gifImages, 5 * 2);
    EXPECT_LE(work.gifPixels, 5 * (kImageLoadPictureBytes / 4));
}

// A progressive JPEG whose last scan is repeated to 500 scans is refused as
// too large from its markers, from a server and from a file alike, before
// the decoder begins any of its scans: its 32nd scan takes its work past the
// 333984 units the picture's 192 blocks, its rows and the floor allow
// (337406 with its 47 markers and 5584 bytes to there, where the walk
// stops; each copy of that AC refinement of a smooth picture asks what its
// few bits can code, with a pass over each place of its band). The same
// picture with its last scan 21 times more (31 scans, 332230 units) loads
// whole both ways.
TEST_F(ImageDownloadWiring, AJpegWhoseScansPassTheBoundIsRefusedBeforeAnyScanBegins) {
    const jpegtest::JpegPicture picture{64, 64, jpegtest::JpegKind::kRgb, true};
    const jpegtest::Bytes file = jpegtest::EncodeJpeg(picture, jpegtest::JpegSamples(picture));
    ASSERT_EQ(jpegtest::Scans(file).size(), 10u);
    const std::string many = Text(jpegtest::WithScanRepeated(file, 9, 490));
    const std::string bound = Text(jpegtest::WithScanRepeated(file, 9, 21));
    Serve("/many.jpg", many);
    Serve("/bound.jpg", bound);
    WriteGameFile("many.jpg", many);
    WriteGameFile("bound.jpg", bound);
    RefusedEverywhere refused{server_.Url("/many.jpg"), server_.Url("/many.jpg?for=background"), "many.jpg"};
    const std::string boundUrl = server_.Url("/bound.jpg");
    ImageDecode_ResetWork();

    double boundAdded = -9, fileBound = -9, fileBoundWidth = -9, boundWidth = -9;
    g_game.expected = 3;
    g_game.start = [&](CInstance* self) {
        refused.Start(self);
        boundAdded = Call(kSpriteAdd, self, {boundUrl, 1, 0, 0, 0, 0});
        fileBound = Call(kSpriteAdd, self, {"bound.jpg", 1, 0, 0, 0, 0});
        fileBoundWidth = Call(kSpriteWidth, self, {fileBound});
    };
    g_game.check = [&](CInstance* self) {
        refused.Check(self);
        boundWidth = Call(kSpriteWidth, self, {boundAdded});
    };
    ASSERT_EQ(RunGame(), 0) << output;

    ExpectRefusedEverywhere(refused, output);
    // Each of the five refusals says what refused it, and only that.
    const std::string line =
        "The 32 scans, 47 markers and 5584 bytes of a JPEG of 64 x 64 ask 337406 units of work together, more than "
        "the 333984 its 192 blocks allow: too much to load\n";
    size_t lines = 0;
    for (size_t at = debugLog.find(line); at != std::string::npos; at = debugLog.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, 5u) << debugLog;
    EXPECT_EQ(debugLog.find("ReadPNG"), std::string::npos) << debugLog;
    // At the bound it loads, from the server and from the file.
    EXPECT_EQ(EventOf(boundUrl).status, 0);
    EXPECT_EQ(boundWidth, 64);
    EXPECT_EQ(fileBoundWidth, 64);
    // The scans begun: the two loads at the bound's, every one of theirs.
    EXPECT_EQ(ImageDecode_Work().jpegScans, 2 * 31);
}

// A PNG of one pixel whose compressed data goes on for megabytes (that would
// inflate to gigabytes) loads as its 1 x 1 image, from a server and from a
// file: the reader stops after the last row.
TEST_F(ImageDownloadWiring, APngWithDataPastItsLastRowLoadsAsItsImageReadNoFurther) {
    const std::string png = Text(pngtest::OnePixelWithTrailingData(0xFF3366CCu, size_t{4} << 20));
    Serve("/trail.png", png);
    WriteGameFile("trail.png", png);
    const std::string url = server_.Url("/trail.png");
    ImageDecode_ResetWork();

    double added = -9, fileAdded = -9, fileWidth = -9, width = -9, height = -9;
    g_game.expected = 1;
    g_game.start = [&](CInstance* self) {
        added = Call(kSpriteAdd, self, {url, 1, 0, 0, 0, 0});
        fileAdded = Call(kSpriteAdd, self, {"trail.png", 1, 0, 0, 0, 0});
        fileWidth = Call(kSpriteWidth, self, {fileAdded});
    };
    g_game.check = [&](CInstance* self) {
        width = Call(kSpriteWidth, self, {added});
        height = Call(kSpriteHeight, self, {added});
    };
    ASSERT_EQ(RunGame(), 0) << output;
    EXPECT_EQ(EventOf(url).status, 0);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 1);
    EXPECT_GE(fileAdded, 0);
    EXPECT_EQ(fileWidth, 1);
    EXPECT_EQ(output.find("Failed to decode"), std::string::npos) << output;
    const ImageDecodeWork work = ImageDecode_Work();
    EXPECT_EQ(work.pngRows, 2);
    // Each read took the header and the first chunk of the compressed data.
    EXPECT_LE(work.pngBytesRead, 2 * 2 * 65536) << "of " << png.size() << " bytes twice";
}

// A file larger than a picture within the bound can be is refused before any
// of it is read: a sparse 1.3 GB file that starts as a PNG.
TEST_F(ImageDownloadWiring, AnImageFilePastTheFileBoundIsRefusedUnread) {
    WriteGameFile("big.png", "\x89PNG\r\n\x1a\n");
    std::filesystem::resize_file(dir_ + "/big.png", 1300000000);
    double added = -9, replaced = -9, backgroundAdded = -9, colour = -9, backgroundReplaced = -9, oldWidth = -9;
    int64_t read = -1;
    g_game.expected = 0;
    g_game.start = [&](CInstance* self) {
        const int64_t before = Runner_FileBytesRead();
        added = Call(kSpriteAdd, self, {"big.png", 1, 0, 0, 0, 0});
        replaced = Call(kSpriteReplace, self, {0, "big.png", 1, 0, 0, 0, 0});
        backgroundAdded = Call(kBackgroundAdd, self, {"big.png", 0, 0});
        colour = Call(kBackgroundCreateColour, self, {4, 4, 255});
        backgroundReplaced = Call(kBackgroundReplace, self, {colour, "big.png", 0, 0});
        read = Runner_FileBytesRead() - before;
        oldWidth = Call(kSpriteWidth, self, {0});
    };
    g_game.check = [](CInstance*) {};
    ASSERT_EQ(RunGame(), 0) << output;
    EXPECT_EQ(added, -1);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(backgroundAdded, -1);
    EXPECT_EQ(backgroundReplaced, 0);
    EXPECT_EQ(oldWidth, 2);
    EXPECT_GE(read, 0);
    EXPECT_LE(read, kImageLoadFileBytes);
    EXPECT_EQ(read, 0) << "the file was read";
    EXPECT_NE(debugLog.find("Image file big.png of 1300000000 bytes is too large to load"), std::string::npos)
        << debugLog;
}

// A downloaded picture whose fill cannot get its texture's block fails as a
// body that is no image does (status 0, the line), the slot as it was, and
// the game goes on: the fill's blocks come in the forms that may fail.
TEST_F(ImageDownloadWiring, AFillThatCannotGetItsMemoryFailsTheLoadAndLeavesTheSlot) {
    Serve("/square.png", Text(Png(64, 64)));
    const std::string add = server_.Url("/square.png?for=add");
    const std::string replace = server_.Url("/square.png?for=replace");
    const std::string background = server_.Url("/square.png?for=background");
    double added = -9, colour = -9, framesAfter = -9, oldWidth = -9, colourWidth = -9;
    g_exitsAsked = 0;
    const OutOfMemoryExitHook oldExit = OutOfMemory_SetExitHook(RecordExit);
    g_game.expected = 3;
    g_game.start = [](CInstance*) {};
    // Once the first frames have made the window's surfaces and buffers.
    int frame = 0;
    g_game.onStep = [&](CInstance* self) {
        if (++frame != 3) return;
        added = Call(kSpriteAdd, self, {add, 1, 0, 0, 0, 0});
        Call(kSpriteReplace, self, {0, replace, 1, 0, 0, 0, 0});
        colour = Call(kBackgroundCreateColour, self, {4, 4, 255});
        Call(kBackgroundReplace, self, {colour, background, 0, 0});
        // The decoded blocks (64 x 64 x 4 bytes) can be had; the textures'
        // (the same and the 16 bytes beyond) cannot.
        MemoryManager::SetTestFailureSize(64 * 64 * 4 + 16);
    };
    g_game.check = [&](CInstance* self) {
        MemoryManager::SetTestFailureSize(0);
        framesAfter = Call(kSpriteNumber, self, {added});
        oldWidth = Call(kSpriteWidth, self, {0});
        colourWidth = Call(kBackgroundWidth, self, {colour});
    };
    const int code = RunGame();
    MemoryManager::SetTestFailureSize(0);
    OutOfMemory_SetExitHook(oldExit);
    ASSERT_EQ(code, 0) << output;
    EXPECT_EQ(g_exitsAsked.load(), 0) << output;
    for (const std::string& u : {add, replace, background}) {
        EXPECT_EQ(EventOf(u).status, 0) << u;
        EXPECT_NE(output.find("Failed to decode data in Sprite_Add " + u + "\n"), std::string::npos) << output;
    }
    EXPECT_NE(debugLog.find("Not enough memory to decode an image of 64 x 64"), std::string::npos) << debugLog;
    EXPECT_EQ(framesAfter, 0);
    EXPECT_EQ(oldWidth, 2);
    EXPECT_EQ(colourWidth, 4);
}

// A download's decode and the picture made ready on its thread ask for no
// block in the form whose failure ends the game: with every such request of
// a worker failing, sprites (frames cut, backgrounds removed, edges
// smoothed) and backgrounds still fill their slots, and the handler is
// never reached.
TEST_F(ImageDownloadWiring, ADownloadsThreadAsksForNoBlockInTheFormThatEndsTheGame) {
    Serve("/strip.png", Text(Png(8, 4)));
    Serve("/dot.gif", kGif1x1);
    const std::string strip = server_.Url("/strip.png");
    const std::string removed = server_.Url("/strip.png?removed");
    const std::string dot = server_.Url("/dot.gif");
    const std::string background = server_.Url("/strip.png?for=background");
    g_exitsAsked = 0;
    const OutOfMemoryExitHook oldExit = OutOfMemory_SetExitHook(RecordExit);
    MemoryManager::SetTestWorkerFailureSize(1, true);
    std::vector<double> added;
    double backgroundAdded = -9, backgroundWidth = -9;
    std::vector<double> frames;
    g_game.expected = 4;
    g_game.start = [&](CInstance* self) {
        added.push_back(Call(kSpriteAdd, self, {strip, 2, 0, 0, 0, 0}));
        added.push_back(Call(kSpriteAdd, self, {removed, 2, 1, 1, 0, 0}));
        added.push_back(Call(kSpriteAdd, self, {dot, 1, 0, 0, 0, 0}));
        backgroundAdded = Call(kBackgroundAdd, self, {background, 1, 1});
    };
    g_game.check = [&](CInstance* self) {
        for (double index : added) frames.push_back(Call(kSpriteNumber, self, {index}));
        backgroundWidth = Call(kBackgroundWidth, self, {backgroundAdded});
    };
    const int code = RunGame();
    MemoryManager::SetTestWorkerFailureSize(0);
    OutOfMemory_SetExitHook(oldExit);
    ASSERT_EQ(code, 0) << output;
    EXPECT_EQ(g_exitsAsked.load(), 0) << output;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], 2);
    EXPECT_EQ(frames[1], 2);
    EXPECT_EQ(frames[2], 1);
    EXPECT_EQ(backgroundWidth, 8);
    EXPECT_EQ(output.find("Failed to decode"), std::string::npos) << output;
}

// Ten of the many-image GIFs and game_end in the same frame: the run ends
// with every worker joined, and each of those decodes stopped early. The
// observer holds each decode at its start until its abort flag is up (the
// decodes are under way when the game ends, and cannot have ended before),
// then sees how it ended.
std::atomic<int> g_decodesStarted{0};
std::vector<ImageDecodeError> g_decodeOutcomes;
void HoldUntilAborted(const char*, const std::atomic<bool>* abort) {
    ++g_decodesStarted;
    // The limit only keeps a broken build from hanging: the flag ends the wait.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!(abort && abort->load()) && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
void NoteOutcome(const char*, ImageDecodeError outcome) {
    std::lock_guard<std::mutex> lock(g_decodesMutex);
    g_decodeOutcomes.push_back(outcome);
}

TEST_F(ImageDownloadWiring, GameEndWithDecodesUnderWayEndsTheRunWithEveryDecodeStoppedEarly) {
    Serve("/many.gif", GifOfManyImages(300, 4096));
    g_decodesStarted = 0;
    g_decodeOutcomes.clear();
    ImageDecodeObserver observer;
    observer.started = HoldUntilAborted;
    observer.ended = NoteOutcome;
    ImageDownload_SetDecodeObserver(&observer);
    ImageDecode_ResetWork();
    bool ended = false;
    g_game.expected = 1000;  // never: the game ends itself
    g_game.start = [&](CInstance* self) {
        for (int i = 0; i < 10; ++i)
            Call(kSpriteAdd, self, {server_.Url("/many.gif?n=" + std::to_string(i)), 1, 0, 0, 0, 0});
    };
    // Eight decodes run on the eight workers; the other two downloads wait for one.
    g_game.onStep = [&](CInstance*) {
        if (!ended && g_decodesStarted.load() == kHttpMaxThreads) {
            ended = true;
            rungame::EndGame(0);
        }
    };
    const int code = RunGame();
    ImageDownload_SetDecodeObserver(nullptr);
    ASSERT_EQ(code, 0) << output;
    EXPECT_TRUE(ended);
    EXPECT_EQ(HTTP_RunningCount(), 0);
    EXPECT_TRUE(g_game.events.empty());
    std::lock_guard<std::mutex> lock(g_decodesMutex);
    ASSERT_EQ(g_decodeOutcomes.size(), size_t(kHttpMaxThreads));
    for (ImageDecodeError outcome : g_decodeOutcomes) EXPECT_EQ(outcome, ImageDecodeError::kAborted);
    EXPECT_EQ(ImageDecode_Work().gifPixels, 0);
}

}  // namespace wiring_image_downloads
